// The overflow test screen: each shape laid across the board's edges and
// corners, chosen by its key or its "bloc" button; the board emptied at every
// input; the shape left from the last game; the pointer at the cell's centre;
// the choice panel and the cursor; the ways out; the whole screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/overflow_test.h"
#include "game/screen.h"
#include "game/state.h"
#include "game/turns.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "storage/config_file.h"
#include "support/support.h"
#include "ui/mouse.h"

namespace {

using cell = std::pair<int, int>; // (row, column)

std::string click(int x, int y, const char* button = "left")
{
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}

// The centre of cell (row, col) on a board of n cells a side.
std::pair<int, int> centre(int n, int row, int col)
{
    const int k = board_cell_size(n);
    const int m = (350 - n * k) / 2;
    return {145 + m + col * k + k / 2, 80 + m + row * k + k / 2};
}
std::string click_cell(int n, int row, int col)
{
    const auto [x, y] = centre(n, row, col);
    return click(x, y);
}

// The middle of the "bloc" button of a shape (1..4).
std::string click_bloc(int shape) { return click(570, 251 + 22 * shape); }

class Overflow : public testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_dir = buf;
        begin(5);
    }
    void TearDown() override { ASSERT_EQ(chdir(old_dir.c_str()), 0); }

    // A fresh game directory; the delivered settings with the test screen
    // chosen on a board of n; nothing left from a game.
    void begin(int n)
    {
        ASSERT_EQ(chdir(old_dir.c_str()), 0);
        dir = make_game_dir("overflow");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        game_settings = {};
        game_state = {};
        load_configuration(); // pawn 1 colour 3 (cell face 12), fill 7, lines 8, opaque cursors
        game_settings.overflow = 2;
        game_settings.board_size = static_cast<std::int16_t>(n);
        this->n = n;
    }

    // "Nouveau" from the menu: true when the launch returned by itself.
    bool launch(const std::string& script)
    {
        result = -99;
        shot = {};
        return run_script(script, [this] {
            fill_screen();
            draw_screen_frame();
            show_mouse(); // as the start-up leaves it
            try {
                result = launch_new_game();
            } catch (const headless::script_ended&) {
                shot = current_screen(true);
                throw;
            }
        });
    }

    // The cells side 1 holds.
    std::set<cell> side1_cells() const
    {
        std::set<cell> cells;
        for (int r = 0; r < board_max; ++r)
            for (int c = 0; c < board_max; ++c) {
                EXPECT_TRUE(game_state.board[r][c] == 0 || game_state.board[r][c] == 1) << r << "," << c;
                if (game_state.board[r][c] == 1) cells.insert({r, c});
            }
        return cells;
    }

    // A pixel of a cell's face on the screen, inside its bevel: the face of
    // pawn colour 3 (12) for side 1, the fill (7) for an empty cell.
    int cell_face(int row, int col) const
    {
        const auto [x, y] = centre(n, row, col);
        const int k = board_cell_size(n);
        return shot.at(x - k / 2 + 8, y);
    }

    std::string old_dir, dir;
    int n = 5;
    int result = -99;
    indexed_image shot;
};

// ---------------------------------------------------------------- wrapping
struct wrap_case {
    const char* name;
    int shape;
    int row, col;
    std::vector<cell> cells;
};

const wrap_case wrap_cases[] = {
    {"square top left", 3, 0, 0, {{4, 4}, {4, 0}, {4, 1}, {0, 4}, {0, 0}, {0, 1}, {1, 4}, {1, 0}, {1, 1}}},
    {"square bottom right", 3, 4, 4, {{3, 3}, {3, 4}, {3, 0}, {4, 3}, {4, 4}, {4, 0}, {0, 3}, {0, 4}, {0, 0}}},
    {"square top right", 3, 0, 4, {{4, 3}, {4, 4}, {4, 0}, {0, 3}, {0, 4}, {0, 0}, {1, 3}, {1, 4}, {1, 0}}},
    {"square bottom left", 3, 4, 0, {{3, 4}, {3, 0}, {3, 1}, {4, 4}, {4, 0}, {4, 1}, {0, 4}, {0, 0}, {0, 1}}},
    {"bar in column 0", 1, 2, 0, {{2, 4}, {2, 0}, {2, 1}}},
    {"bar in the last column", 1, 1, 4, {{1, 3}, {1, 4}, {1, 0}}},
    {"upright bar in row 0", 2, 0, 3, {{4, 3}, {0, 3}, {1, 3}}},
    {"upright bar in the last row", 2, 4, 1, {{3, 1}, {4, 1}, {0, 1}}},
    {"cross in a corner", 4, 0, 0, {{0, 4}, {0, 0}, {0, 1}, {4, 0}, {1, 0}}},
    {"cross inside", 4, 2, 2, {{2, 1}, {2, 2}, {2, 3}, {1, 2}, {3, 2}}},
};

class Wraps : public Overflow, public testing::WithParamInterface<std::tuple<wrap_case, bool>> {};

TEST_P(Wraps, TheBlockIsLaidForSide1AcrossTheEdges)
{
    const auto& [c, by_button] = GetParam();
    SCOPED_TRACE(std::string(c.name) + (by_button ? ", by its button" : ", by its key"));
    const std::string choose = by_button ? click_bloc(c.shape) : "key " + std::to_string(c.shape) + "\n";
    EXPECT_FALSE(launch(choose + click_cell(n, c.row, c.col)));
    EXPECT_EQ(game_state.selected_shape, c.shape);
    EXPECT_EQ(game_state.test_mode, 5);
    EXPECT_EQ(game_state.target_row, c.row);
    EXPECT_EQ(game_state.target_col, c.col);
    const std::set<cell> expected(c.cells.begin(), c.cells.end());
    EXPECT_EQ(side1_cells(), expected);
    // Drawn in side 1's pawn colour; the target cell keeps the flash.
    ASSERT_FALSE(shot.empty());
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) {
            if (r == c.row && col == c.col) continue;
            EXPECT_EQ(cell_face(r, col), expected.count({r, col}) ? 12 : 7) << r << "," << col;
        }
    const auto [x, y] = centre(n, c.row, c.col);
    EXPECT_GT(count_colour(shot, x - 20, y - 20, x + 20, y + 20, 14), 100);
    // Nothing counted: no score panel is drawn.
    EXPECT_EQ(shot.at(200, 58), 7);
    EXPECT_EQ(shot.at(450, 58), 7);
    EXPECT_EQ(game_state.game_running, 0);
}

INSTANTIATE_TEST_SUITE_P(EdgesAndCorners, Wraps, testing::Combine(testing::ValuesIn(wrap_cases), testing::Bool()));

TEST_F(Overflow, OnTheLargestBoardTheSquareWrapsToo)
{
    begin(20);
    EXPECT_FALSE(launch("key 3\n" + click_cell(20, 19, 0)));
    const std::set<cell> expected = {{18, 19}, {18, 0}, {18, 1}, {19, 19}, {19, 0}, {19, 1}, {0, 19}, {0, 0}, {0, 1}};
    EXPECT_EQ(side1_cells(), expected);
}

// ---------------------------------------------------------------- every input empties the board
TEST_F(Overflow, KeysAndClicksElsewhereOnlyEmptyTheBoard)
{
    for (const std::string& other : {std::string("key A\n"), std::string("key 5\n"), std::string("key Enter\n"),
                                     click(60, 250), click(300, 300, "right"), click(450, 58), click(570, 255),
                                     click(520, 273), click(625, 273), click(569, 10), click(634, 10),
                                     click(600, 20), std::string("key Alt+Q\n")}) {
        SCOPED_TRACE(other);
        begin(5);
        EXPECT_FALSE(launch("key 3\n" + click_cell(5, 0, 0) + other));
        EXPECT_TRUE(side1_cells().empty());
        EXPECT_EQ(game_state.selected_shape, 3);
        ASSERT_FALSE(shot.empty());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) EXPECT_EQ(cell_face(r, c), 7) << r << "," << c;
        // No flash left: the target cell is empty too.
        EXPECT_EQ(count_colour(shot, 146, 81, 494, 429, 14), 0);
        // The title panel drawn again.
        EXPECT_EQ(shot.at(415, 58), 14);
    }
}

TEST_F(Overflow, AClickOnTheBoardEmptiesItBeforeLayingTheNextBlock)
{
    EXPECT_FALSE(launch("key 3\n" + click_cell(5, 0, 0) + "key 1\n" + click_cell(5, 2, 2)));
    EXPECT_EQ(side1_cells(), (std::set<cell>{{2, 1}, {2, 2}, {2, 3}}));
}

// ---------------------------------------------------------------- the shape in hand
TEST_F(Overflow, RightAfterStartNoShapeIsInHandAndOnlyTheFlashShows)
{
    EXPECT_FALSE(launch(click_cell(5, 2, 2)));
    EXPECT_EQ(game_state.selected_shape, 0);
    EXPECT_TRUE(side1_cells().empty());
    ASSERT_FALSE(shot.empty());
    const auto [x, y] = centre(5, 2, 2);
    EXPECT_GT(count_colour(shot, x - 20, y - 20, x + 20, y + 20, 14), 100);
    EXPECT_EQ(count_colour(shot, 146, 81, 494, 429, 12), 0);
    // No "bloc" button pressed.
    for (int shape = 1; shape <= 4; ++shape) EXPECT_EQ(shot.at(618, 247 + 22 * shape), 11) << shape;
}

TEST_F(Overflow, AClickBeforeAnyChoiceUsesTheShapeLeftFromTheLastGame)
{
    game_state.selected_shape = vertical_bar;
    EXPECT_FALSE(launch(click_cell(5, 0, 2)));
    EXPECT_EQ(side1_cells(), (std::set<cell>{{4, 2}, {0, 2}, {1, 2}}));
    ASSERT_FALSE(shot.empty());
    // Its button is pressed from the start.
    EXPECT_EQ(shot.at(618, 291), 3);
}

TEST_F(Overflow, TheChoicePanelPressesTheChosenButtonOnly)
{
    for (int chosen = 1; chosen <= 4; ++chosen) {
        for (bool by_button : {false, true}) {
            SCOPED_TRACE(std::to_string(chosen) + (by_button ? " by button" : " by key"));
            begin(5);
            EXPECT_FALSE(launch(by_button ? click_bloc(chosen) : "key " + std::to_string(chosen) + "\n"));
            ASSERT_FALSE(shot.empty());
            EXPECT_EQ(game_state.selected_shape, chosen);
            for (int shape = 1; shape <= 4; ++shape) {
                const int y0 = 243 + 22 * shape;
                EXPECT_EQ(shot.at(618, y0 + 4), shape == chosen ? 3 : 11) << shape;
                // Raised: white top-left; pressed: black.
                EXPECT_EQ(shot.at(530, y0 + 1), shape == chosen ? 0 : 15) << shape;
            }
        }
    }
}

TEST_F(Overflow, TheBlocButtonsAndTheirEdges)
{
    struct probe {
        int x, y, shape;
    };
    // 520 < x < 625 and the bands 263..285, 285..307, 307..329, 329..350 (ends excluded).
    for (const probe p : {probe{521, 264, 1}, probe{624, 284, 1}, probe{570, 286, 2}, probe{570, 306, 2},
                          probe{570, 308, 3}, probe{570, 328, 3}, probe{570, 330, 4}, probe{570, 349, 4},
                          probe{570, 263, 0}, probe{570, 285, 0}, probe{570, 307, 0}, probe{570, 329, 0},
                          probe{570, 350, 0}, probe{520, 273, 0}, probe{625, 273, 0}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        begin(5);
        EXPECT_FALSE(launch(click(p.x, p.y)));
        EXPECT_EQ(game_state.selected_shape, p.shape);
    }
}

// Where the pointer is now (a script that keeps the reading from running
// out of input).
std::pair<int, int> pointer()
{
    headless::load_script("wait 1000\n");
    int buttons = 0, x = 0, y = 0;
    platform::mouse_read(&buttons, &x, &y);
    return {x, y};
}

// The cursor the program shows now, compared by drawing with cursor n.
bool cursor_is(int n)
{
    const std::vector<std::uint8_t> now = headless::screen();
    set_mouse_cursor(n);
    return headless::screen() == now;
}

TEST_F(Overflow, AButtonSetsTheBlockCursorAndLeavingTheGeneralPointer)
{
    user_cursor = 5;
    EXPECT_FALSE(launch("move 400 400\n" + click_bloc(4) + "move 400 400\n"));
    EXPECT_TRUE(cursor_is(18 + 4)); // opaque cursors in the delivered file
    EXPECT_FALSE(cursor_is(user_cursor));

    begin(5);
    user_cursor = 5;
    game_settings.opaque_cursor = 0;
    EXPECT_FALSE(launch(click_bloc(1) + "move 400 400\n"));
    EXPECT_TRUE(cursor_is(22 + 1));

    begin(5);
    user_cursor = 5;
    EXPECT_TRUE(launch(click_bloc(2) + "key Escape\nmove 400 400\n"));
    EXPECT_TRUE(cursor_is(5));
}

TEST_F(Overflow, ThePointerMovesToTheCentreOfTheClickedCell)
{
    for (const auto& [x, y, row, col] : std::vector<std::array<int, 4>>{
             {146, 81, 0, 0}, {214, 149, 0, 0}, {494, 429, 4, 4}, {300, 300, 3, 2}}) {
        begin(5);
        EXPECT_FALSE(launch("key 1\n" + click(x, y)));
        EXPECT_EQ(pointer(), centre(5, row, col)) << x << "," << y;
    }
    // A click on the board's outer edge is no click on a cell.
    begin(5);
    EXPECT_FALSE(launch("key 1\n" + click(145, 200)));
    EXPECT_TRUE(side1_cells().empty());
    EXPECT_EQ(pointer(), (std::pair<int, int>{145, 200}));
}

// ---------------------------------------------------------------- leaving
TEST_F(Overflow, EscapeQAndQuitterLeaveWithOverflowStillTest)
{
    for (const std::string& way : {std::string("key Escape\n"), std::string("key Q\n"), std::string("key q\n"),
                                   click(600, 10), click(570, 0), click(633, 19)}) {
        SCOPED_TRACE(way);
        begin(5);
        EXPECT_TRUE(launch("key 3\n" + click_cell(5, 1, 1) + way));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(game_state.test_mode, 0);
        EXPECT_EQ(game_settings.overflow, 2);
        EXPECT_EQ(game_state.game_running, 0);
        EXPECT_TRUE(side1_cells().empty());
    }
}

TEST_F(Overflow, TheChoicePanelIsDrawnOnlyInTheTestScreen)
{
    indexed_image before, after;
    run_script("", [&] {
        setfillstyle(SOLID_FILL, 13);
        bar(0, 0, 639, 479);
        before = current_screen(true);
        game_state.test_mode = 0;
        draw_choice_panel();
        after = current_screen(true);
    });
    EXPECT_EQ(after.pixels, before.pixels);
    run_script("", [&] {
        game_state.test_mode = 5;
        draw_choice_panel();
        after = current_screen(true);
    });
    EXPECT_EQ(after.at(630, 355), 14);
    EXPECT_EQ(count_colour(after, 511, 241, 634, 359, 13), 0);
}

// ---------------------------------------------------------------- whole program
std::string with_settings(const std::string& config, int overflow, int size)
{
    std::string c = config;
    c.replace(36, 2, " " + std::to_string(overflow));
    c.replace(26, 2, (size < 10 ? " " : "") + std::to_string(size));
    return c;
}

TEST(OverflowProgram, LeavingAndNouveauAgainOpensTheTestScreen)
{
    for (const char* leave : {"key Escape\n", "key Q\n", "click 600 10\n"}) {
        const std::string dir = make_game_dir("again");
        const std::string file = in_dir(dir, "CONFIGUR.MAT");
        const std::string config = with_settings(read_bytes(file), 2, 10);
        ASSERT_TRUE(write_bytes(file, config));
        const headless_result r = run_headless(dir, std::string("key N\nkey 3\n") + click(300, 300) + leave +
                                                        "shot menu.png raw\nclick 30 10\nshot again.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << leave << r.err;
        const indexed_image menu = read_png(in_dir(dir, "menu.png"));
        const indexed_image again = read_png(in_dir(dir, "again.png"));
        // Back in the menu: no choice panel; then the test screen again, its board empty.
        EXPECT_LT(count_colour(menu, 515, 245, 630, 355, 11), 100) << leave;
        EXPECT_GT(count_colour(again, 515, 245, 630, 355, 11), 3 * 1000) << leave;
        EXPECT_EQ(count_colour(again, 146, 81, 494, 429, 12), 0) << leave;
        EXPECT_EQ(count_colour(again, 146, 81, 494, 429, 14), 0) << leave;
        // Leaving writes nothing.
        EXPECT_EQ(read_bytes(file), config) << leave;
    }
}

TEST(OverflowProgram, GoldenScreens)
{
    {
        const std::string dir = make_game_dir("golden");
        const std::string file = in_dir(dir, "CONFIGUR.MAT");
        ASSERT_TRUE(write_bytes(file, with_settings(read_bytes(file), 2, 10)));
        const headless_result r = run_headless(dir, "key N\nshot overflow.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        expect_golden(read_png(in_dir(dir, "overflow.png")), "overflow_screen");
    }
    {
        // A square in the top left corner of a 5 x 5 board, chosen by its button.
        const std::string dir = make_game_dir("golden");
        const std::string file = in_dir(dir, "CONFIGUR.MAT");
        ASSERT_TRUE(write_bytes(file, with_settings(read_bytes(file), 2, 5)));
        const headless_result r =
            run_headless(dir, "key N\n" + click_bloc(3) + click(150, 85) + "shot overflow.png\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        expect_golden(read_png(in_dir(dir, "overflow.png")), "overflow_square_corner");
    }
}

} // namespace
