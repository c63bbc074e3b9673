// The real game's window on desktops of several sizes: it opens at the
// largest whole multiple of 640 x 480 that fits (with room for a title
// bar), and a close request of the desktop ends the game.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace window_test;

namespace {

struct desktop_case {
    int screen_w, screen_h;
    int window_w, window_h;
};

class window_desktop : public ::testing::TestWithParam<desktop_case> {};

std::string geometry(const xvfb& x, const std::string& id) {
    std::string g = run_output({"xdotool", "getwindowgeometry", id}, {x.env()});
    auto p = g.find("Geometry: ");
    return p == std::string::npos ? g : g.substr(p + 10, g.find('\n', p) - p - 10);
}

} // namespace

TEST_P(window_desktop, opens_at_the_largest_whole_multiple_that_fits) {
    const desktop_case c = GetParam();
    xvfb x;
    ASSERT_TRUE(x.start(c.screen_w, c.screen_h));
    fs::path dir = game_dir("desktop-" + std::to_string(c.screen_w));
    child game = spawn({TERVALOR_WINDOW}, dir.string(), {x.env(), "SDL_AUDIODRIVER=dummy", "HOME=" + dir.string()});
    std::string id = find_window(x, "^Tervalor$", 20000);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(geometry(x, id), std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
    // The desktop asks the game to close (as the window's close button
    // does): it ends at once, with success.
    ::kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_exit(game, 10000), 0);
}

INSTANTIATE_TEST_SUITE_P(sizes, window_desktop,
                         ::testing::Values(desktop_case{1920, 1080, 1280, 960}, desktop_case{1024, 768, 640, 480},
                                           desktop_case{2600, 2000, 2560, 1920},
                                           desktop_case{3840, 2160, 2560, 1920}));

namespace {

// The 640 x 480 screen read back from a picture of any size that fills the
// height (4:3, centred): for each screen pixel, the window pixel at the
// middle of its footprint.
image screen_from_picture(const image& full) {
    image out;
    const int pic_h = full.height, pic_w = full.height * 4 / 3, pic_x = (full.width - pic_w) / 2;
    out.width = 640;
    out.height = 480;
    out.rgb.resize(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int wx = pic_x + static_cast<int>((x + 0.5) * pic_w / 640);
            int wy = static_cast<int>((y + 0.5) * pic_h / 480);
            std::memcpy(&out.rgb[(y * 640 + x) * 3], &full.rgb[(static_cast<std::size_t>(wy) * full.width + wx) * 3], 3);
        }
    return out;
}

// The screen with its clock cell blanked: the seconds may tick between two
// looks.
image without_clock(image s) {
    for (int y = 460; y <= 474; ++y)
        for (int x = 101; x <= 174; ++x) std::memset(&s.rgb[(static_cast<std::size_t>(y) * s.width + x) * 3], 0, 3);
    return s;
}

bool wait_geometry(const xvfb& x, const std::string& id, const std::string& want) {
    const std::int64_t end = now_ms() + 5000;
    while (now_ms() < end) {
        if (geometry(x, id) == want) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// A window manager runs on the display: windows mapped from now on are
// framed and given the keyboard.
bool wait_window_manager(const xvfb& x) {
    const std::int64_t end = now_ms() + 15000;
    while (now_ms() < end) {
        if (run_output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {x.env()}).find("window id") != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Openbox has framed the window and given it the keyboard: keys typed
// now reach the game.
bool wait_managed(const xvfb& x, const std::string& id) {
    const std::int64_t end = now_ms() + 15000;
    while (now_ms() < end) {
        if (run_output({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}, {x.env()}).find(" = ") != std::string::npos &&
            run_output({"xdotool", "getwindowfocus"}, {x.env()}).find(id) == 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The window's screen once the game has drawn what it had to: the same
// (the clock aside) in two shots a moment apart.
image settled_screen(const xvfb& x, const std::string& id) {
    image last = without_clock(window_shot(x, id));
    const std::int64_t end = now_ms() + 10000;
    while (now_ms() < end) {
        std::this_thread::sleep_for(100ms);
        image next = without_clock(window_shot(x, id));
        if (!next.empty() && differing_pixels(next, last) == 0) break;
        last = std::move(next);
    }
    return last;
}

} // namespace

TEST(window_fullscreen, f11_and_alt_enter_fill_the_desktop_sharply_and_come_back) {
    if (std::system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs a window manager (openbox)";
    xvfb x;
    ASSERT_TRUE(x.start(1920, 1080));
    child wm = spawn({"openbox"}, {}, {x.env()}, false, -1, "/dev/null");
    ASSERT_TRUE(wait_window_manager(x)) << "openbox did not start";
    fs::path dir = game_dir("fullscreen");
    child game = spawn({TERVALOR_WINDOW}, dir.string(), {x.env(), "SDL_AUDIODRIVER=dummy", "HOME=" + dir.string()});
    std::string id = find_window(x, "^Tervalor$", 20000);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(wait_managed(x, id)) << "openbox never framed and focused the window";
    ASSERT_TRUE(wait_geometry(x, id, "1280x960"));
    // The clock may tick between two looks, and a stale windowed shot
    // (taken before the game drew the pointer) never matches: a few tries.
    long differ = -1;
    for (int attempt = 0; attempt < 3 && differ != 0; ++attempt) {
        // The pointer on screen pixel (450, 300) in both pictures.
        xdotool(x, {"mousemove", "--window", id, "901", "601"});
        const image windowed = settled_screen(x, id);
        xdotool(x, {"key", "F11"});
        ASSERT_TRUE(wait_geometry(x, id, "1920x1080"));
        xdotool(x, {"mousemove", "--window", id, std::to_string(240 + static_cast<int>(450.5 * 2.25)),
                    std::to_string(static_cast<int>(300.5 * 2.25))});
        // The game redraws at the new size and moves its pointer: until the
        // picture shows the windowed screen, or a while has passed.
        image full;
        const std::int64_t end = now_ms() + 5000;
        do {
            full = window_shot_full(x, id);
            ASSERT_EQ(full.width, 1920);
            differ = differing_pixels(without_clock(screen_from_picture(full)), windowed);
            if (differ != 0) std::this_thread::sleep_for(50ms);
        } while (differ != 0 && now_ms() < end);
        long bars = 0;
        for (int yy = 0; yy < 1080; yy += 7)
            for (int xx : {0, 100, 239, 1680, 1800, 1919}) bars += full.at(xx, yy) != 0;
        EXPECT_EQ(bars, 0) << "the bars beside the picture are black";
        xdotool(x, {"key", "alt+Return"});
        ASSERT_TRUE(wait_geometry(x, id, "1280x960"));
    }
    EXPECT_EQ(differ, 0) << "the fullscreen picture shows the same screen";
    ::kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_exit(game, 10000), 0);
    ::kill(wm.pid, SIGTERM);
    wait_exit(wm, 5000);
}

namespace {

// The palette index nearest to a colour.
int nearest_index(std::uint32_t rgb) {
    static const std::uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (int sh : {0, 8, 16}) {
            long c = static_cast<long>((rgb >> sh) & 0xFF) - static_cast<long>((palette[i] >> sh) & 0xFF);
            d += c * c;
        }
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

} // namespace

TEST(window_desktop_depth, a_16_bit_display_shows_the_same_colours) {
    std::string faketime = libfaketime_path();
    ASSERT_FALSE(faketime.empty()) << "libfaketime is not installed (Debian's faketime package)";
    // A display of 16 bits a pixel: the window's pixels are not 32-bit.
    xvfb x;
    ASSERT_TRUE(x.start(1920, 1080, 16)) << "Xvfb did not start";

    fs::path dir = game_dir("depth16");
    // The clock stands still at the headless program's default time.
    child game = spawn({TERVALOR_WINDOW}, dir.string(),
                       {x.env(), "SDL_AUDIODRIVER=dummy", "HOME=" + dir.string(), "LD_PRELOAD=" + faketime,
                        "FAKETIME=2026-01-01 12:00:00", "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    std::string id = find_window(x, "^Tervalor$", 20000);
    fs::path hdir = game_dir("depth16-headless");
    run_headless(hdir, "shot first.png\n");
    image expected = read_png_file(hdir / "first.png");
    if (id.empty() || expected.width != 640) {
        // The game goes too: left running, it would hold the test's output.
        ::kill(game.pid, SIGKILL);
        wait_exit(game, 5000);
        FAIL() << (id.empty() ? "no window named Tervalor" : "no headless shot");
    }
    long wrong = -1;
    const std::int64_t end = now_ms() + 10000;
    while (wrong != 0 && now_ms() < end) {
        image got = window_shot(x, id);
        if (got.width != 640) continue;
        wrong = 0;
        for (int yy = 0; yy < 480; ++yy)
            for (int xx = 0; xx < 640; ++xx)
                wrong += nearest_index(got.at(xx, yy)) != nearest_index(expected.at(xx, yy));
        if (wrong) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(wrong, 0);
    ::kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_exit(game, 10000), 0);
}
