// The window while the game waits, in this process on a virtual X server of
// its own: the display server's events are taken in only when it sent some,
// yet nothing typed or clicked waits longer for the game than before.

#include "platform/platform.h"
#include "window/window_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace window_test;

namespace {

xvfb* server = nullptr;
std::string window_id;

class window_environment : public ::testing::Environment {
public:
    void SetUp() override {
        server = new xvfb;
        ASSERT_TRUE(server->start()) << "Xvfb did not start";
        window_id = open_window_here(*server, fs::current_path() / "window-waiting-home");
        ASSERT_FALSE(window_id.empty()) << "no window named Tervalor";
        ASSERT_TRUE(platform::mouse_reset());
        // The pointer over the window: the keys go to it (no window manager
        // gives it the focus).
        xdotool(*server, {"mousemove", "--window", window_id, "400", "400"});
    }
    void TearDown() override {
        platform::stop();
        delete server;
        server = nullptr;
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new window_environment);

std::vector<std::uint8_t> drain_keys() {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 200 && platform::key_waiting(); ++i) out.push_back(platform::read_key());
    return out;
}

// Quiet for a while: the window has taken everything in, and nothing came
// since (so that it looks again only when the server sends something).
void rest() {
    drain_keys();
    platform::delay_ms(700);
    drain_keys();
}

// The game's cycle while it waits: a delay, then the keyboard, then the
// mouse.
struct cycle_result {
    std::int64_t delay_ms = 0;
    bool key = false;
    int buttons = 0;
};
cycle_result one_cycle(int ms) {
    cycle_result r;
    const std::int64_t t0 = now_ms();
    platform::delay_ms(ms);
    r.delay_ms = now_ms() - t0;
    r.key = platform::key_waiting();
    int x, y;
    platform::mouse_read(&r.buttons, &x, &y);
    return r;
}

TEST(window_waiting, a_key_typed_during_a_delay_is_there_when_it_ends_and_the_delay_keeps_its_length) {
    rest();
    // Typed a little after the delay began, and once more near its end.
    child typist = spawn({"xdotool", "sleep", "0.1", "key", "a", "sleep", "0.15", "key", "b"}, {}, {server->env()});
    const cycle_result r = one_cycle(400);
    wait_exit(typist, 10000);
    EXPECT_GE(r.delay_ms, 400) << "a key ended the delay early";
    EXPECT_TRUE(r.key) << "the keys typed during the delay were not there at its end";
    EXPECT_EQ(drain_keys(), (std::vector<std::uint8_t>{'a', 'b'}));
}

TEST(window_waiting, what_comes_right_after_a_look_is_seen_at_the_next_poll) {
    for (const char* what : {"key", "click"}) {
        rest();
        // A look that found nothing; the event comes a moment later, well
        // before the next look of the game.
        EXPECT_FALSE(platform::key_waiting());
        int b, x, y;
        platform::mouse_read(&b, &x, &y);
        ASSERT_EQ(b, 0);
        if (std::string(what) == "key") xdotool(*server, {"key", "c"});
        else xdotool(*server, {"click", "1"});
        std::this_thread::sleep_for(20ms); // (not the game's: no look meanwhile)
        if (std::string(what) == "key") {
            EXPECT_TRUE(platform::key_waiting()) << "the key waits for a later look";
            EXPECT_EQ(drain_keys(), (std::vector<std::uint8_t>{'c'}));
        } else {
            platform::mouse_read(&b, &x, &y);
            EXPECT_EQ(b, 1) << "the click waits for a later look";
        }
    }
}

} // namespace
