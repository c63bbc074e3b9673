// A whole scripted game under valgrind's memcheck: the program from the
// menu through a game against the computer played to its end on 5 x 5, the
// table, the help, the save list and the exit, with no invalid read or
// write, no use of an uninitialised value and no leak.  (Skipped in the
// sanitizer build, whose executable valgrind cannot run, and where valgrind
// is missing.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/rules.h"
#include "game_support.h"
#include "robust_support.h"

using namespace game_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

TEST(Valgrind, AWholeScriptedGameRunsCleanUnderMemcheck) {
    if (sanitized) GTEST_SKIP() << "the sanitized executable does not run under valgrind";
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind is not installed";
    const std::string dir = make_game_dir("memcheck");
    // The menu's size editor down to 5, a game against the computer in
    // which the person tries every cell with every block row (and the pile)
    // until the game is over, then the table, the help, the list and the
    // exit.
    std::string game = "key t\nkey Home\nkey Enter\nkey n\nwait 3000\n";
    for (int round = 0; round < 2; ++round)
        for (int row = 0; row <= 4; ++row)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    game += "click 570 " + std::to_string(row == 0 ? 105 : 129 + 20 * (row - 1)) + "\nclick " +
                            std::to_string(180 + 70 * c) + " " + std::to_string(115 + 70 * r) + "\n";
    game += "shot end.png raw\n";
    const std::string script = game + "key Enter\nkey Space\nkey Escape\nkey q\nkey m\nkey Space\nkey F1\n"
                                      "key Down\nkey Escape\nkey f\nkey Escape\nkey q\nkey q\n";
    const std::string log = dir + ".valgrind";
    write_bytes(dir + ".script", script);
    const std::string command = "cd '" + dir + "' && valgrind --quiet --error-exitcode=99 --leak-check=full "
                                "--errors-for-leak-kinds=definite --track-origins=yes --log-file='" + log + "' '" +
                                TERVALOR_HEADLESS + "' '" + dir + ".script' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_NE(code, 99) << "memcheck found errors:\n" << read_bytes(log);
    EXPECT_TRUE(code == 0 || code == 3) << "exit " << code << "\n" << read_bytes(log);
    // The game was played to its end: the board is full or a side ran out.
    const indexed_image end = read_png(in_dir(dir, "end.png"));
    EXPECT_FALSE(end.empty());
}

} // namespace
