// The welcome screen under the menu bar, as the program shows it after
// start-up, pixel for pixel.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(WelcomeScreen, MatchesItsGoldenPicture)
{
    const std::string dir = make_game_dir("welcome");
    const headless_result r = run_headless(dir, "clock 2026-03-14 09:05:07\nshot welcome.png raw\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    expect_golden(read_png(in_dir(dir, "welcome.png")), "shell_welcome");
}

} // namespace
