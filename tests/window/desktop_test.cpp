// The real game's window on desktops of several sizes: it opens at the
// largest whole multiple of 640 x 480 that fits (with room for a title
// bar), and a close request of the desktop ends the game.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace window_test;

namespace {

struct desktop_case {
    int screen_w, screen_h;
    int window_w, window_h;
};

class desktop : public ::testing::TestWithParam<desktop_case> {};

std::string geometry(const xvfb& x, const std::string& id) {
    std::string g = run_output({"xdotool", "getwindowgeometry", id}, {x.env()});
    auto p = g.find("Geometry: ");
    return p == std::string::npos ? g : g.substr(p + 10, g.find('\n', p) - p - 10);
}

} // namespace

TEST_P(desktop, opens_at_the_largest_whole_multiple_that_fits) {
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

INSTANTIATE_TEST_SUITE_P(sizes, desktop,
                         ::testing::Values(desktop_case{1920, 1080, 1280, 960}, desktop_case{1024, 768, 640, 480},
                                           desktop_case{2600, 2000, 2560, 1920},
                                           desktop_case{3840, 2160, 2560, 1920}));
