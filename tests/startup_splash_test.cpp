// Start-up in process: the splash pattern, the display test, and a missing
// configuration file.

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "storage/config_file.h"
#include "shell_support.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// First pixel of img, outside the rectangle skipped (left, top, right,
// bottom, inclusive), that differs from the splash; "" when none.
std::string first_difference(const indexed_image& img, int sl = 1, int st = 1, int sr = 0, int sb = 0) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x >= sl && x <= sr && y >= st && y <= sb) continue;
            if (img.at(x, y) != expected_splash(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(img.at(x, y)) +
                       ", expected " + std::to_string(expected_splash(x, y));
        }
    return "";
}

} // namespace

TEST(Splash, FifteenNestedBoxesInColoursZeroToFourteenFramedInWhite) {
    headless::reset();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    draw_splash();
    indexed_image img = current_screen(true);
    EXPECT_EQ(first_difference(img), "");
    // A few pixels named outright, in case the model above were wrong too.
    EXPECT_EQ(img.at(0, 0), 15);    // the outer frame lies on the screen's edge
    EXPECT_EQ(img.at(2, 2), 0);     // inside box 0
    EXPECT_EQ(img.at(19, 14), 15);  // frame of box 1, outer corner
    EXPECT_EQ(img.at(22, 17), 1);   // inside box 1
    EXPECT_EQ(img.at(320, 240), 14); // the innermost box is yellow
    EXPECT_EQ(img.at(281, 211), 15); // frame of box 14 at (280, 210)
    EXPECT_EQ(img.at(282, 212), 14);
    // The line thickness is back to 1 afterwards.
    setcolor(4);
    line(0, 100, 50, 100);
    EXPECT_EQ(getpixel(10, 100), 4);
    EXPECT_EQ(getpixel(10, 99), 0);
    EXPECT_EQ(getpixel(10, 101), 0);
    closegraph();
}

TEST(Splash, TheDisplayTestPassesVgaInAnyModeAndAnyDriverInModeTwo) {
    struct display_case {
        int driver, mode, accepted;
    };
    const display_case cases[] = {
        {9, 2, 1}, {9, 0, 1}, {9, 1, 1}, {3, 2, 1}, {1, 2, 1}, {3, 1, 0}, {1, 0, 0}, {-2, 0, 0}, {10, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display_accepted(c.driver, c.mode), c.accepted) << "driver " << c.driver << " mode " << c.mode;
}

TEST(Splash, WithoutTheConfigurationFileTheDisplayCheckEndsTheProgram) {
    auto old_dir = std::filesystem::current_path();
    std::string dir = make_game_dir("noconfig");
    std::filesystem::remove(in_dir(dir, "CONFIGUR.MAT"));
    std::filesystem::current_path(dir);
    int result = -1;
    bool returned = run_script("key Enter\n", [&] {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        result = check_display();
    });
    std::filesystem::current_path(old_dir);
    EXPECT_TRUE(returned); // one key is all the message takes
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
}

TEST(Splash, WithTheConfigurationFileTheDisplayCheckPassesAndLoadsIt) {
    auto old_dir = std::filesystem::current_path();
    std::string dir = make_game_dir("config");
    std::filesystem::current_path(dir);
    int result = -1;
    bool returned = run_script("", [&] {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        result = check_display();
    });
    std::filesystem::current_path(old_dir);
    EXPECT_TRUE(returned); // nothing asked of the player
    EXPECT_EQ(result, 1);
    EXPECT_EQ(printer_model, read_bytes(in_dir(dir, "CONFIGUR.MAT"))[20] - '0');
}
