// Full screen on and off (F11), on a virtual X server with no window manager
// and then with one (openbox): at every step the window is its real size and
// its picture is the framebuffer at that size's scale.  The display is 1920
// x 1440, so that the window opens at twice the screen and full screen is
// three times it, both whole multiples with no bar.

#include "platform/platform.h"
#include "window/window_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace window_test;

namespace {

xvfb* server = nullptr;
std::string window_id;

class fullscreen_environment : public ::testing::Environment {
public:
    void SetUp() override {
        server = new xvfb;
        ASSERT_TRUE(server->start(1920, 1440)) << "Xvfb did not start";
        window_id = open_window_here(*server, fs::current_path() / "fullscreen-home");
        ASSERT_FALSE(window_id.empty()) << "no window named Tervalor";
    }
    void TearDown() override {
        platform::stop();
        delete server;
        server = nullptr;
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new fullscreen_environment);


void draw_pattern() {
    std::uint8_t* fb = platform::framebuffer();
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x)
            fb[y * platform::screen_width + x] = static_cast<std::uint8_t>((x / 5 + y / 3 * 7 + x * y % 5) & 15);
    platform::screen_changed(0, 0, platform::screen_width - 1, platform::screen_height - 1); // written directly
}

// Presses F11 and lets the window take it in until it is width x height and
// shows the framebuffer at that scale; false after 10 s.
bool f11_gives(int width, int height, std::string* seen) {
    xdotool(*server, {"key", "--window", window_id, "F11"});
    const image want = screen_image(platform::framebuffer());
    const std::int64_t end = now_ms() + 10000;
    while (now_ms() < end) {
        platform::key_waiting(); // an input poll: events taken in, the window presented
        platform::delay_ms(30);
        platform::key_waiting();
        const image full = window_shot_full(*server, window_id);
        *seen = std::to_string(full.width) + " x " + std::to_string(full.height);
        if (full.width == width && full.height == height &&
            differing_pixels(window_shot(*server, window_id), want) == 0)
            return true;
    }
    return false;
}

void twice_over() {
    draw_pattern();
    std::string seen;
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(f11_gives(1920, 1440, &seen)) << "full screen, round " << round << ": " << seen;
        EXPECT_TRUE(f11_gives(1280, 960, &seen)) << "back in a window, round " << round << ": " << seen;
    }
    while (platform::key_waiting()) platform::read_key(); // F11 never reaches the game
}

} // namespace

TEST(window_full_screen_size, on_and_off_twice_without_a_window_manager) { twice_over(); }

TEST(window_full_screen_size, on_and_off_twice_under_openbox) {
    child wm = spawn({"openbox"}, {}, {server->env()}, false, -1, "/dev/null");
    // Openbox manages the window once it has framed it.
    const std::int64_t end = now_ms() + 15000;
    while (now_ms() < end && run_output({"xprop", "-id", window_id, "_NET_FRAME_EXTENTS"}, {server->env()})
                                     .find(" = ") == std::string::npos) {
        platform::key_waiting();
        std::this_thread::sleep_for(50ms);
    }
    twice_over();
    ::kill(wm.pid, SIGTERM);
    wait_exit(wm, 5000);
}
