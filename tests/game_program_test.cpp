// The game inside the whole program: from the main menu to a game and back,
// and the menu item a game hands back to the menu ("Fichier" during a new game).
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

// Two shots show the same screen, the clock cell aside (time runs between them).
int differing_pixels(const indexed_image& a, const indexed_image& b)
{
    if (a.empty() || b.empty()) return -1;
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x >= 101 && x <= 174 && y >= 460 && y <= 474) continue;
            n += a.at(x, y) != b.at(x, y);
        }
    return n;
}

// The delivered settings: 10 x 10, pawn colours 3 (face 12) and 2 (face 9),
// empty cells in 7.  Cells of each colour at the cells' centres.
int tiles_of(const indexed_image& s, int face)
{
    int n = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) n += s.at(145 + 35 * c + 17, 80 + 35 * r + 17) == face;
    return n;
}

TEST(GameInProgram, FromTheMenuToATwoPersonGameAndBack)
{
    const std::string dir = make_game_dir("back");
    // "A" makes it a game of two people; then a new game, launched, left at once.
    const headless_result r = run_headless(dir, "key A\nshot menu0.png raw\nkey N\nshot launch.png raw\nkey Space\n"
                                                "shot game.png raw\nkey Escape\nshot menu1.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image launch = read_png(in_dir(dir, "launch.png"));
    ASSERT_FALSE(launch.empty());
    EXPECT_EQ(tiles_of(launch, 7), 100) << "an empty board before the launch";
    EXPECT_EQ(launch.at(172, 37), 12) << "Lance le jeu";
    const indexed_image game = read_png(in_dir(dir, "game.png"));
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(tiles_of(game, 12), 1) << "side 1's starting cell";
    EXPECT_EQ(tiles_of(game, 9), 1) << "side 2's starting cell";
    EXPECT_EQ(tiles_of(game, 7), 98);
    // Back in the menu, the screen is the one the player left.
    EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "menu0.png")), read_png(in_dir(dir, "menu1.png"))), 0);
}

TEST(GameInProgram, FichierDuringANewGameOpensTheSaveListAtOnce)
{
    const std::string dir = make_game_dir("fichier");
    // The delivered LISTFICH.FIC is empty: the save list says so at once.
    const headless_result r =
        run_headless(dir, "key A\nkey N\nkey Space\nclick 100 10\nshot list.png raw\nkey Space\nshot menu.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image list = read_png(in_dir(dir, "list.png"));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.at(630, 44), 4) << "the bar that there is no save";
    const indexed_image menu = read_png(in_dir(dir, "menu.png"));
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(tiles_of(menu, 12) + tiles_of(menu, 9), 2) << "the game screen is gone";
}

TEST(GameInProgram, NouveauDuringAGameStartsANewSetUp)
{
    const std::string dir = make_game_dir("nouveau");
    const headless_result r =
        run_headless(dir, "key A\nkey N\nkey Space\nclick 30 10\nshot again.png raw\nkey Escape\nshot menu.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image again = read_png(in_dir(dir, "again.png"));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(tiles_of(again, 7), 100) << "a new, empty board";
    EXPECT_EQ(again.at(172, 37), 12) << "waiting for the launch";
}

TEST(GameInProgram, NouveauWithTheOverflowTestOpensItsScreenInsteadOfAGame)
{
    const std::string dir = make_game_dir("overflow");
    std::string config = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    ASSERT_GE(config.size(), 38u);
    config.replace(36, 2, " 2"); // "Déborde:" on "Test"
    ASSERT_TRUE(write_bytes(in_dir(dir, "CONFIGUR.MAT"), config));
    const headless_result r = run_headless(dir, "key N\nshot test.png raw\nkey Escape\nshot menu.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image test = read_png(in_dir(dir, "test.png"));
    ASSERT_FALSE(test.empty());
    EXPECT_EQ(tiles_of(test, 7), 100) << "the empty board";
    EXPECT_EQ(test.at(255, 60), 14) << "the test's yellow title panel";
    EXPECT_EQ(test.at(145, 60), 7) << "no score panels";
    EXPECT_EQ(test.at(460, 60), 7);
    EXPECT_EQ(test.at(520, 150), 7) << "no side panels";
    EXPECT_EQ(test.at(60, 62), 7) << "no name panels";
    const indexed_image menu = read_png(in_dir(dir, "menu.png"));
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(tiles_of(menu, 7), 100) << "back in the menu";
}

} // namespace
