// The whole program in its real window, on a virtual X server of its own:
// from start-up into the main menu, options changed with key presses, the
// question on Escape, and the exit.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace window_test;

namespace {

// Pixels that differ inside a rectangle of two 640 x 480 pictures.
long differing_in(const image& a, const image& b, int x0, int y0, int x1, int y1)
{
    if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480)
        return -1;
    long n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

// Waits until the window shows the expected picture inside the rectangle.
bool wait_for_picture(const xvfb& x, const std::string& id, const image& expected, int x0, int y0, int x1,
                      int y1, int timeout_ms)
{
    const std::int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        if (differing_in(window_shot(x, id), expected, x0, y0, x1, y1) == 0)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

void key(const xvfb& x, const std::string& name)
{
    xdotool(x, {"key", name});
    std::this_thread::sleep_for(500ms); // more than two input cycles
}

TEST(window_loop, runs_from_start_up_through_the_menu_to_the_exit)
{
    xvfb server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";

    // What the menu should look like, from the headless program.
    const fs::path reference = game_dir("loop-reference");
    ASSERT_EQ(run_headless(reference, "shot welcome.png raw\nkey A\nkey T\nkey Up\n"
                                      "shot editing.png raw\nkey Escape\nshot after.png raw\n"),
              3);
    const image welcome = read_png_file(reference / "welcome.png");
    const image editing = read_png_file(reference / "editing.png");
    const image after = read_png_file(reference / "after.png");
    ASSERT_FALSE(welcome.empty());

    const fs::path dir = game_dir("loop");
    const fs::path home = fs::current_path() / "window-home";
    fs::create_directories(home);
    child game = spawn({TERVALOR_WINDOW}, dir.string(),
                       {server.env(), "HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"});
    const std::string id = find_window(server, "^Tervalor$");
    ASSERT_FALSE(id.empty()) << "no window named Tervalor";

    // The work area of the welcome screen (the pointer stands on "Quitter").
    EXPECT_TRUE(wait_for_picture(server, id, welcome, 1, 46, 638, 443, 15000)) << "the welcome screen never showed";

    key(server, "a");     // "Adv.:" flips to "Autre"
    key(server, "t");     // the board size editor
    key(server, "Up");
    // The size's value box, red with "11" (the pointer is placed below it),
    // and the opponent's value beside it.
    EXPECT_TRUE(wait_for_picture(server, id, editing, 136, 4, 307, 21, 5000)) << "no editor on the bar";
    key(server, "Escape"); // leaves the editor
    EXPECT_TRUE(wait_for_picture(server, id, after, 136, 4, 307, 21, 5000)) << "the bar is not drawn again";

    key(server, "Escape"); // the question
    key(server, "n");      // ... answered no: the menu stays
    EXPECT_TRUE(running(game));
    key(server, "Escape");
    key(server, "o");      // ... answered yes: the program ends

    EXPECT_EQ(wait_exit(game, 10000), 0);
    const std::string config = read_file(dir / "CONFIGUR.MAT");
    ASSERT_GE(config.size(), 54u);
    EXPECT_EQ(config.substr(44, 2), " 1") << "opponent";
    EXPECT_EQ(config.substr(26, 2), "11") << "board size";
}

} // namespace
