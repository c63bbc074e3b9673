// The rules: footprints and contact zones at hard and wrapping edges,
// legality, capture, the computer's gain, the end-of-game tests.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "game/rules.h"
#include "game/state.h"
#include "game_support.h"

namespace {

using game_test::load_board;

// Draws the board in play in the notation the tests give to load_board, so a result compares
// directly with a written board: rows parted by one space, '.' for an empty cell, otherwise the
// digit of the side. It takes board_size as it stands, without bringing it into 5..20, so the size
// has to be a valid one here.
std::string board_picture()
{
    std::string out;
    int n = game_settings.board_size;
    for (int r = 0; r < n; ++r) {
        if (r) out += ' ';
        for (int c = 0; c < n; ++c) out += game_state.board[r][c] == 0 ? '.' : static_cast<char>('0' + game_state.board[r][c]);
    }
    return out;
}

// Cells as a picture of an n x n board, 'x' where a cell is listed.
template <std::size_t max>
std::string cells_picture(const std::array<board_cell, max>& cells, int count, int n)
{
    std::string grid;
    for (int r = 0; r < n; ++r) {
        if (r) grid += ' ';
        grid += std::string(n, '.');
    }
    // A row takes n characters plus the space after it, hence n + 1 per row: on a 5 x 5 board,
    // cell (2, 3) is at 2 * 6 + 3 = 15. Nothing checks the index, so the cells must lie inside the
    // n x n board. Only the first count entries are read.
    for (int i = 0; i < count; ++i) {
        char& at = grid[cells[i].row * (n + 1) + cells[i].col];
        at = at == '.' ? 'x' : '!'; // '!' would show a cell listed twice
    }
    return grid;
}

// Sets the three rules the placement functions read from game_settings. An overflow of 0 gives
// hard edges and 1 or 2 wraps; overlap and lost_cells are switches of 0 or 1, which the random
// test also uses as factors.
void set_rules(int overflow, int overlap, int lost_cells)
{
    game_settings.overflow = static_cast<std::int16_t>(overflow);
    game_settings.overlap = static_cast<std::int16_t>(overlap);
    game_settings.lost_cells = static_cast<std::int16_t>(lost_cells);
}

// check_placement, placement_gain and lay_block take the shape and target from game_state, not as
// arguments, so a test has to aim before it calls them. Values are stored unchecked, which lets
// the tests aim outside the board or with a shape that does not exist.
void aim(int shape, int row, int col)
{
    game_state.selected_shape = static_cast<std::int16_t>(shape);
    game_state.target_row = static_cast<std::int16_t>(row);
    game_state.target_col = static_cast<std::int16_t>(col);
}

// The functions under test work on the global settings and state, which would otherwise carry over
// from one test to the next. After the reset board_size is 0, so a test sets it, directly or by
// loading a board, before it draws a picture.
class Rules : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_settings = {};
        game_state = {};
    }
};

// ---------------------------------------------------------------- footprints and zones
struct zone_case {
    // The input of one placement and the two pictures it must give: the cells the block covers,
    // and the wider zone in which an opponent's cell counts as contact.
    int n, overflow, shape, row, col;
    const char* footprint;
    const char* zone;
};

// The bar at (2, 0) shows the difference between the edges. Its footprint is columns -1, 0 and 1:
// a hard edge leaves 0 and 1, while wrapping turns -1 into column 4. The zone spans columns -2 to
// 2, so a hard edge keeps 0 to 2, and on a wrapping 5 x 5 board it fills whole rows. On 6 x 6 the
// wrapped square's zone misses one row and one column, here row 3 and column 3.
const zone_case zone_cases[] = {
    // Hard edges: cells beyond an edge are left out.
    {5, 0, square, 0, 0,
     "xx... xx... ..... ..... .....",
     "xxx.. xxx.. xxx.. ..... ....."},
    {5, 0, square, 4, 4,
     "..... ..... ..... ...xx ...xx",
     "..... ..... ..xxx ..xxx ..xxx"},
    {5, 0, horizontal_bar, 2, 0,
     "..... ..... xx... ..... .....",
     "..... xxx.. xxx.. xxx.. ....."},
    {5, 0, vertical_bar, 0, 3,
     "...x. ...x. ..... ..... .....",
     "..xxx ..xxx ..xxx ..... ....."},
    // The cross in the last and second-to-last columns keeps its arms.
    {5, 0, cross, 2, 4,
     "..... ....x ...xx ....x .....",
     "...xx ..xxx ..xxx ..xxx ...xx"},
    {5, 0, cross, 2, 3,
     "..... ...x. ..xxx ...x. .....",
     "..xxx .xxxx .xxxx .xxxx ..xxx"},
    {5, 0, cross, 0, 0,
     "xx... x.... ..... ..... .....",
     "xxx.. xxx.. xx... ..... ....."},
    {7, 0, horizontal_bar, 6, 6,
     "....... ....... ....... ....... ....... ....... .....xx",
     "....... ....... ....... ....... ....... ....xxx ....xxx"},
    // Wrapping: a cell past an edge is taken on the opposite edge.
    {5, 1, horizontal_bar, 1, 0,
     "..... xx..x ..... ..... .....",
     "xxxxx xxxxx xxxxx ..... ....."},
    {5, 1, horizontal_bar, 1, 4,
     "..... x..xx ..... ..... .....",
     "xxxxx xxxxx xxxxx ..... ....."},
    {5, 1, square, 0, 0,
     "xx..x xx..x ..... ..... xx..x",
     "xxxxx xxxxx xxxxx xxxxx xxxxx"},
    {5, 1, square, 2, 2,
     "..... .xxx. .xxx. .xxx. .....",
     "xxxxx xxxxx xxxxx xxxxx xxxxx"},
    {6, 1, square, 0, 0,
     "xx...x xx...x ...... ...... ...... xx...x",
     "xxx.xx xxx.xx xxx.xx ...... xxx.xx xxx.xx"},
    // Overflow 2 (the test screen) wraps like 1.
    {6, 2, vertical_bar, 5, 5,
     ".....x ...... ...... ...... .....x .....x",
     "x...xx x...xx ...... x...xx x...xx x...xx"},
    {6, 1, cross, 0, 5,
     "x...xx .....x ...... ...... ...... .....x",
     "xx.xxx xx.xxx x...xx ...... x...xx xx.xxx"},
    {6, 1, cross, 5, 0,
     "x..... ...... ...... ...... x..... xx...x",
     "xxx.xx xx...x ...... xx...x xxx.xx xxx.xx"},
};

// Both functions depend on the size and overflow in the settings and on their arguments, so no
// board is loaded. They fill the front of the array and return how many cells they wrote; entries
// past that count are not initialised.
TEST_F(Rules, FootprintAndContactZoneTable)
{
    for (const zone_case& t : zone_cases) {
        game_settings.board_size = static_cast<std::int16_t>(t.n);
        game_settings.overflow = static_cast<std::int16_t>(t.overflow);
        std::array<board_cell, 9> fp;
        std::array<board_cell, 25> zone;
        int fp_count = footprint_cells(t.shape, t.row, t.col, fp);
        int zone_count = contact_cells(t.shape, t.row, t.col, zone);
        std::string where = "N " + std::to_string(t.n) + " overflow " + std::to_string(t.overflow) + " shape " +
                            std::to_string(t.shape) + " at (" + std::to_string(t.row) + "," + std::to_string(t.col) + ")";
        EXPECT_EQ(cells_picture(fp, fp_count, t.n), t.footprint) << where;
        EXPECT_EQ(cells_picture(zone, zone_count, t.n), t.zone) << where;
    }
}

// Works out the expected cells from the offset tables by plain arithmetic, so the edge handling is
// checked independently for sizes 5 to 20. The offset tables themselves are taken as given here;
// the picture table above checks their shapes.
TEST_F(Rules, EdgesOnEveryBoardSize)
{
    // Every size, edge mode, shape and cell: the cells listed are exactly the
    // offsets taken modulo N (wrapping) or those inside the board (hard
    // edges), each once, always inside the board in play.
    for (int n = 5; n <= 20; ++n) {
        game_settings.board_size = static_cast<std::int16_t>(n);
        for (int overflow = 0; overflow <= 2; ++overflow) {
            game_settings.overflow = static_cast<std::int16_t>(overflow);
            for (int shape = horizontal_bar; shape <= cross; ++shape) {
                for (int r = 0; r < n; ++r) {
                    for (int c = 0; c < n; ++c) {
                        // Pass 0 checks the footprint and pass 1 the contact zone, with the same
                        // edge arithmetic for both.
                        for (int pass = 0; pass < 2; ++pass) {
                            std::set<std::pair<int, int>> expected;
                            int size = pass == 0 ? footprint_size[shape] : contact_zone_size[shape];
                            for (int i = 0; i < size; ++i) {
                                cell_offset o = pass == 0 ? footprint[shape][i] : contact_zone[shape][i];
                                int rr = r + o.dr, cc = c + o.dc;
                                if (overflow == 0) {
                                    if (rr < 0 || rr >= n || cc < 0 || cc >= n) continue;
                                } else {
                                    // Adding n once is enough because offsets reach at most 2
                                    // cells and n is at least 5: with n = 5, row -2 becomes 3 and
                                    // row 6 becomes 1. Without the addition, % would leave a
                                    // negative row negative.
                                    rr = (rr + n) % n;
                                    cc = (cc + n) % n;
                                }
                                expected.insert({rr, cc});
                            }
                            std::array<board_cell, 25> got;
                            std::array<board_cell, 9> got_fp;
                            int count = pass == 0 ? footprint_cells(shape, r, c, got_fp) : contact_cells(shape, r, c, got);
                            // A set swallows duplicates, so it ends up smaller than count if a
                            // cell was listed twice. Comparing the sets also makes the order of
                            // the list irrelevant.
                            std::set<std::pair<int, int>> listed;
                            for (int i = 0; i < count; ++i) {
                                board_cell b = pass == 0 ? got_fp[i] : got[i];
                                listed.insert({b.row, b.col});
                            }
                            ASSERT_EQ(static_cast<int>(listed.size()), count) << "a cell listed twice";
                            ASSERT_EQ(listed, expected) << "N " << n << " overflow " << overflow << " shape " << shape
                                                        << " at " << r << "," << c << (pass ? " zone" : " footprint");
                            // With wrapping no cell drops out, and none coincide either: the
                            // widest zone spans 5 cells, which is just the smallest board. On a
                            // narrower board two offsets would fall on the same cell and the count
                            // would be below the table's size.
                            if (overflow != 0) {
                                ASSERT_EQ(count, size);
                            }
                        }
                    }
                }
            }
        }
    }
}

// The contact zone table is written out separately from the footprint table, so a change to one
// needs the matching change to the other. Growing by one includes diagonals and the block's own
// cells: a bar of 3 gives 3 x 5 = 15 cells, and the cross gives 5 x 5 less the four corners, 21.
TEST_F(Rules, ContactZonesAreTheFootprintsGrownByOne)
{
    for (int shape = horizontal_bar; shape <= cross; ++shape) {
        std::set<std::pair<int, int>> grown, zone;
        for (int i = 0; i < footprint_size[shape]; ++i)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) grown.insert({footprint[shape][i].dr + dr, footprint[shape][i].dc + dc});
        for (int i = 0; i < contact_zone_size[shape]; ++i) zone.insert({contact_zone[shape][i].dr, contact_zone[shape][i].dc});
        EXPECT_EQ(zone, grown) << "shape " << shape;
        // The set comparison would not notice an offset entered twice in the table; the size does.
        EXPECT_EQ(static_cast<int>(zone.size()), contact_zone_size[shape]);
    }
}

// Numbers just below and above the shapes 1 to 4, and some far off, must give a count of 0 instead
// of being used as an index into the offset tables.
TEST_F(Rules, NoShapeCoversNothing)
{
    game_settings.board_size = 5;
    std::array<board_cell, 9> fp;
    std::array<board_cell, 25> zone;
    for (int shape : {0, 5, -1, 300}) {
        EXPECT_EQ(footprint_cells(shape, 2, 2, fp), 0);
        EXPECT_EQ(contact_cells(shape, 2, 2, zone), 0);
    }
}

// ---------------------------------------------------------------- legality
struct legality_case {
    // The expected value is what check_placement returns: -1 for a target that is occupied or
    // outside the board, 0 for a free target with no opponent's cell in the contact zone, 1 for a
    // legal placement. The field opponent is the cell value looked for, so the side placing is the
    // other one.
    const char* board;
    int overflow, overlap, shape, row, col, opponent, expected;
};

// The cross shows how the zone decides. From (2, 2) its zone lacks the far corners, so a 2 at (4,
// 4) gives 0 where the square gives 1, while a 2 at (3, 4), offset (1, 2), is inside and gives 1.
// Likewise the vertical bar at (2, 3) reaches columns 2 to 4 and misses a cell in column 1, which
// the horizontal bar reaches.
const legality_case legality_cases[] = {
    // An occupied target is refused, by either side, even with overlap.
    {"..... ..... ..1.. ..... .....", 0, 1, square, 2, 2, 2, -1},
    {"..... ..... ..2.. ..... .....", 0, 1, square, 2, 2, 2, -1},
    {"..... ..... ..2.. ..... .....", 0, 0, cross, 2, 2, 1, -1},
    // Touching by a corner is enough; the footprint may hold anything.
    {"2.... ..... ..... ..... .....", 0, 0, horizontal_bar, 1, 2, 2, 1},
    {"..... ..... ..... ..... ....2", 0, 0, square, 2, 2, 2, 1},
    {"..... ..... ..... ..... ....2", 0, 0, cross, 2, 2, 2, 0},
    {"..... ..... ..... ....2 .....", 0, 0, cross, 2, 2, 2, 1},
    // Own cells do not count; only the opponent's value does.
    {"..... .111. .1.1. .111. .....", 0, 0, square, 2, 2, 2, 0},
    {"..... .111. .1.1. .111. .....", 0, 0, square, 2, 2, 1, 1},
    {"..... ..... .1... ..... .....", 0, 0, vertical_bar, 2, 3, 1, 0},
    {"..... ..... .1... ..... .....", 0, 0, horizontal_bar, 2, 3, 1, 1},
    // Just out of reach on a hard-edged board, in reach when it wraps.
    {"....2 ..... ..... ..... .....", 0, 0, horizontal_bar, 1, 1, 2, 0},
    {"....2 ..... ..... ..... .....", 1, 0, horizontal_bar, 1, 1, 2, 1},
    {"...... ...... ...... ...... ...... .....2", 0, 0, square, 0, 0, 2, 0},
    {"...... ...... ...... ...... ...... .....2", 1, 0, square, 0, 0, 2, 1},
    {"...... ...... ...... ...... ...... .....2", 2, 0, square, 0, 0, 2, 1},
    {"...... ...... ...... 2..... ...... ......", 1, 0, square, 0, 0, 2, 0},
    // On 5 x 5 the wrapped square reaches every cell.
    {"..... ..... ..... ..... .....", 1, 0, square, 0, 0, 2, 0},
    {"..... ..... ..... ...2. .....", 1, 0, square, 0, 0, 2, 1},
    {"..... ..2.. ..... ..... .....", 1, 0, square, 4, 4, 2, 1},
    // A target outside the board in play is never legal.
    {"..... ..... ..... ..... .....", 0, 0, square, 5, 0, 2, -1},
    {"..... ..... ..... ..... .....", 0, 0, square, 0, 7, 2, -1},
    {"..... ..... ..... ..... .....", 0, 0, square, -1, 0, 2, -1},
};

TEST_F(Rules, CheckPlacementTable)
{
    for (const legality_case& t : legality_cases) {
        load_board(t.board);
        set_rules(t.overflow, t.overlap, 0);
        aim(t.shape, t.row, t.col);
        EXPECT_EQ(check_placement(t.opponent), t.expected)
            << t.board << " overflow " << t.overflow << " shape " << t.shape << " at " << t.row << "," << t.col;
    }
}

// The wrapped 5 x 5 zone of the square has 25 different cells, the whole board, so a single
// opponent's cell is in contact from any target. The one refusal is the target on that cell
// itself, since occupation is tested ahead of contact.
TEST_F(Rules, FiveByFiveWrappedSquareIsLegalAnywhereWhileTheOpponentHasACell)
{
    for (int opp_r = 0; opp_r < 5; ++opp_r) {
        for (int opp_c = 0; opp_c < 5; ++opp_c) {
            load_board("..... ..... ..... ..... .....");
            game_state.board[opp_r][opp_c] = 2;
            set_rules(1, 0, 0);
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c) {
                    aim(square, r, c);
                    ASSERT_EQ(check_placement(2), (r == opp_r && c == opp_c) ? -1 : 1);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- capture
struct capture_case {
    // The two rules in force, the side that lays the block, and the whole board expected
    // afterwards.
    int overlap, lost_cells, side;
    const char* after;
};

TEST_F(Rules, CaptureUnderEveryCombinationOfOverlapAndLostCells)
{
    // A square on (2, 2) over two own cells, two of the opponent and five
    // empty ones; the cells around it never change.
    const char* before = "1...2 .12.. ..... .2.1. 2...1";
    // Empty cells under the block go to the placer in every case. Overlap decides whether the
    // opponent's cells are taken, lost_cells whether the placer's own cells go to the opponent.
    // With both on, the sides swap under the block: for side 1 the covered row "12." becomes
    // "211". With only lost_cells on it becomes "221".
    const capture_case cases[] = {
        {0, 0, 1, "1...2 .121. .111. .211. 2...1"},
        {1, 0, 1, "1...2 .111. .111. .111. 2...1"},
        {0, 1, 1, "1...2 .221. .111. .212. 2...1"},
        {1, 1, 1, "1...2 .211. .111. .112. 2...1"},
        {0, 0, 2, "1...2 .122. .222. .221. 2...1"},
        {1, 0, 2, "1...2 .222. .222. .222. 2...1"},
        {0, 1, 2, "1...2 .112. .222. .121. 2...1"},
        {1, 1, 2, "1...2 .212. .222. .122. 2...1"},
    };
    for (const capture_case& t : cases) {
        // lay_block changes the board in place, so each case starts from a fresh copy.
        load_board(before);
        set_rules(0, t.overlap, t.lost_cells);
        aim(square, 2, 2);
        lay_block(t.side);
        EXPECT_EQ(board_picture(), t.after) << "overlap " << t.overlap << " lost " << t.lost_cells << " side " << t.side;
    }
}

// With overlap and lost_cells both on, each covered cell that was taken changes hands, so a cell
// missed or handled twice at the edge shows in the picture. In row 4 the block covers columns 3, 4
// and 0: the empty cell and the 2 become 1, and the 1 becomes 2, giving "2..11".
TEST_F(Rules, CaptureAcrossAWrappingEdge)
{
    load_board("2.... ..... ..... ..... 1...2");
    set_rules(1, 1, 1);
    aim(square, 0, 4);  // rows 4, 0, 1 x columns 3, 4, 0
    lay_block(1);
    EXPECT_EQ(board_picture(), "1..11 1..11 ..... ..... 2..11");

    load_board("..... ..... 1...1 ..... .....");
    set_rules(0, 1, 1);
    aim(horizontal_bar, 2, 0); // the hard edge keeps column 4 out
    // The target holds a cell of side 1, which check_placement would refuse. lay_block does not
    // ask that question; it applies the capture rules to whatever lies under the block, so
    // legality is for the caller to settle first.
    lay_block(2);
    EXPECT_EQ(board_picture(), "..... ..... 22..1 ..... .....");
}

// The target itself must be in play; leaving out the cells beyond the edge is not enough. A square
// aimed at (-1, 2) would still reach row 0, columns 1 to 3. The target (6, 6) is within the 20 x
// 20 array but off the 5 x 5 board, so marks left there would not show in the picture and the
// array is searched as well.
TEST_F(Rules, LayBlockOutsideTheBoardChangesNothing)
{
    load_board("..... ..... ..2.. ..... .....");
    aim(square, 6, 6);
    lay_block(1);
    aim(square, -1, 2);
    lay_block(1);
    aim(9, 2, 1);
    lay_block(1);
    EXPECT_EQ(board_picture(), "..... ..... ..2.. ..... .....");
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            if (r >= 5 || c >= 5) {
                ASSERT_EQ(game_state.board[r][c], 0);
            }
}

// ---------------------------------------------------------------- gain
struct gain_case {
    // placement_gain takes no side: it counts for side 1, the computer, so 2 is the cell value
    // that can be taken and 1 the one that can be lost.
    const char* board;
    int overflow, overlap, lost_cells, shape, row, col, expected;
};

// The gain is the number of empty cells, plus 2 for each taken cell if overlap is on, less 1 for
// each own cell if lost_cells is on. The first board gives 5, 5 + 4 = 9, 5 - 2 = 3 and 5 + 4 - 2 =
// 7. The wrapped corner square with three 2s under it gives 6 + 2 * 3 = 12.
const gain_case gain_cases[] = {
    // The square over five empty cells, two of side 2 and two of side 1.
    {"..... .12.. ..... .2.1. .....", 0, 0, 0, square, 2, 2, 5},
    {"..... .12.. ..... .2.1. .....", 0, 1, 0, square, 2, 2, 9},
    {"..... .12.. ..... .2.1. .....", 0, 0, 1, square, 2, 2, 3},
    {"..... .12.. ..... .2.1. .....", 0, 1, 1, square, 2, 2, 7},
    // +2 for a taken cell, -1 for a lost one; the gain may fall below zero.
    {"..... ..... .2.2. ..... .....", 0, 1, 0, horizontal_bar, 2, 2, 5},
    {"..... ..... .1.1. ..... .....", 0, 0, 1, horizontal_bar, 2, 2, -1},
    {"..... ..... .1.1. ..... .....", 0, 1, 0, horizontal_bar, 2, 2, 1},
    {"..... ..1.. ..... ..1.. .....", 0, 0, 1, vertical_bar, 2, 2, -1},
    // A corner square on hard edges counts its four cells only.
    {"..... ..... ..... ..... .....", 0, 0, 0, square, 0, 0, 4},
    {"..... ..... ..... ..... .....", 1, 0, 0, square, 0, 0, 9},
    {"....2 ..... ..... ..... 2...2", 1, 1, 0, square, 0, 0, 12},
    {"..... ..... ..... ..... .....", 0, 0, 0, cross, 4, 4, 3},
};

TEST_F(Rules, PlacementGainTable)
{
    for (const gain_case& t : gain_cases) {
        load_board(t.board);
        set_rules(t.overflow, t.overlap, t.lost_cells);
        aim(t.shape, t.row, t.col);
        // A value no case expects, so the check on points below proves that the function stores
        // its result as well as returning it.
        game_state.points = 99;
        board_grid before = game_state.board;
        EXPECT_EQ(placement_gain(), t.expected) << t.board << " shape " << t.shape;
        EXPECT_EQ(game_state.points, t.expected);
        EXPECT_EQ(game_state.board, before) << "the gain never changes the board";
    }
}

// ---------------------------------------------------------------- end of the game
TEST_F(Rules, BoardHasEmptyCellLooksAtTheBoardInPlayOnly)
{
    load_board("12121 21212 12121 21212 12121");
    EXPECT_EQ(board_has_empty_cell(), 0);  // the cells beyond the board stay 0
    game_state.board[4][4] = 0;
    EXPECT_EQ(board_has_empty_cell(), 1);
    game_state.board[4][4] = 1;
    // The same cells at size 6 bring row 5 and column 5 into play, and those are still 0.
    game_settings.board_size = 6;
    EXPECT_EQ(board_has_empty_cell(), 1);

    // With the whole array filled, an answer of 1 could only come from reading beyond it, whatever
    // the size in the settings.
    for (auto& row : game_state.board) row.fill(1);
    for (int size : {5, 20, 0, -3, 99, 32767}) {
        game_settings.board_size = static_cast<std::int16_t>(size);
        EXPECT_EQ(board_has_empty_cell(), 0) << size;
    }
    game_state.board[19][19] = 0;
    game_settings.board_size = 99; // taken as 20: the corner is in play
    EXPECT_EQ(board_has_empty_cell(), 1);
}

TEST_F(Rules, SideHasBlocksLooksAtTheSideToMoveOnly)
{
    // One side's stock: the rows for shapes 1 to 4, with index 0 unused, the count of its drawing
    // pile, and the shape drawn from it, 0 for none.
    struct stock_case {
        int side_to_move;
        std::array<int, 5> rows;
        int pile;
        int drawn;
        int expected;
    };
    // Only a count above zero is a block, so negative counts are as good as none. The last case
    // has no side to move: both sides hold blocks and the answer is still 0.
    const stock_case cases[] = {
        {1, {0, 0, 0, 0, 0}, 0, 0, 0},
        {1, {0, 0, 0, 0, 0}, 0, 3, 0}, // a drawn shape with an empty pile is nothing
        {1, {0, 1, 0, 0, 0}, 0, 0, 1},
        {1, {0, 0, 0, 0, 1}, 0, 0, 1},
        {1, {0, 0, 0, 0, 0}, 1, 2, 1}, // the drawn block still counts in the pile
        {2, {0, 0, 0, 1, 0}, 0, 0, 1},
        {2, {0, 0, 0, 0, 0}, 0, 0, 0},
        {1, {0, -1, -2, 0, 0}, -5, 0, 0},
        {0, {0, 3, 3, 3, 3}, 3, 0, 0},
    };
    for (const stock_case& t : cases) {
        game_state = {};
        game_state.side_to_move = static_cast<std::int16_t>(t.side_to_move);
        // With side_to_move at 0 the stock goes to side 1, so that the case does not pass merely
        // because the stocks are empty.
        int s = t.side_to_move == 0 ? 1 : t.side_to_move;
        for (int k = 1; k <= 4; ++k) game_state.side[s].row_stock[k] = static_cast<std::int16_t>(t.rows[k]);
        game_state.side[s].draw_stock = static_cast<std::int16_t>(t.pile);
        game_state.side[s].drawn_shape = static_cast<std::int16_t>(t.drawn);
        // The opponent is full of blocks: it must not matter.
        side_state& other = game_state.side[3 - s];
        other.row_stock = {0, 9, 9, 9, 9};
        other.draw_stock = 9;
        EXPECT_EQ(side_has_blocks(), t.expected) << "case side " << t.side_to_move;
    }
}

// ---------------------------------------------------------------- board size out of range
TEST_F(Rules, BoardSizeOutOfRangeNeverReachesOutsideTheBoard)
{
    // A size from an edited file is taken as 5..20; a wrapped block on the
    // last cell of a 20-cell board stays inside the array.
    for (int size : {-32768, -1, 0, 4, 21, 255, 32767}) {
        game_state = {};
        game_settings.board_size = static_cast<std::int16_t>(size);
        set_rules(1, 1, 1);
        int n = play_size();
        // Sizes below 5 count as 5 and sizes above 20 as 20; the list holds no size in between.
        EXPECT_EQ(n, size < 5 ? 5 : 20);
        for (int shape = horizontal_bar; shape <= cross; ++shape) {
            // Cleared for each shape, because the block laid for the previous one would occupy
            // (19, 19) and make the next placement illegal.
            game_state.board = {};
            game_state.board[0][0] = 2;
            aim(shape, 19, 19);
            int legal = check_placement(2);
            // On a board taken as 20, the 2 at (0, 0) lies at offset (1, 1) across the corner,
            // which is in the contact zone of all four shapes. On one taken as 5 the target is off
            // the board, so the calls after this one must leave it alone.
            EXPECT_EQ(legal, n == 20 ? 1 : -1);
            placement_gain();
            lay_block(1);
        }
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c) ASSERT_TRUE(game_state.board[r][c] >= 0 && game_state.board[r][c] <= 2);
    }
}

// ---------------------------------------------------------------- property
TEST_F(Rules, RandomLegalPlacementsKeepTheBoardSoundAndCellsMoveOneForOne)
{
    // The fixed seed makes a failure repeatable. Adding or removing a draw shifts all the games
    // that follow.
    std::mt19937 rng(20260101);
    int laid = 0;
    for (int game = 0; game < 400; ++game) {
        game_state = {};
        int n = 5 + static_cast<int>(rng() % 16);
        game_settings.board_size = static_cast<std::int16_t>(n);
        set_rules(static_cast<int>(rng() % 3), static_cast<int>(rng() % 2), static_cast<int>(rng() % 2));
        int fill = static_cast<int>(rng() % 90);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (static_cast<int>(rng() % 100) < fill) game_state.board[r][c] = static_cast<std::int16_t>(1 + rng() % 2);
        // Most placements need an opponent's cell to touch, so a thinly filled board is given one
        // of each side. If both draws hit the same cell the 2 stays; attempts without contact are
        // then simply skipped.
        game_state.board[rng() % n][rng() % n] = 1;
        game_state.board[rng() % n][rng() % n] = 2;

        for (int move = 0; move < 60; ++move) {
            int p = 1 + static_cast<int>(rng() % 2);
            int o = 3 - p;
            aim(1 + static_cast<int>(rng() % 4), static_cast<int>(rng() % n), static_cast<int>(rng() % n));
            // The 60 moves are attempts, not blocks laid: an occupied target or one without
            // contact is passed over.
            if (check_placement(o) != 1) continue;

            // Counted over the whole array, so that a cell written outside the board in play would
            // upset the totals too. The values serve as indices, which holds because they are 0, 1
            // or 2 at the start and are checked again after each block.
            int count[3] = {0, 0, 0};
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 20; ++c) ++count[game_state.board[r][c]];
            std::array<board_cell, 9> fp;
            int covered = footprint_cells(game_state.selected_shape, game_state.target_row, game_state.target_col, fp);
            int under[3] = {0, 0, 0};
            // What lies under the block has to be counted before lay_block overwrites it; both the
            // gain and the changes in the totals are derived from it.
            for (int i = 0; i < covered; ++i) ++under[game_state.board[fp[i].row][fp[i].col]];
            ASSERT_GE(under[0], 1) << "the target cell itself is empty";

            int gain = placement_gain();
            // The gain is worked out from side 1's point of view, so the formula does not apply
            // when side 2 places.
            if (p == 1) {
                ASSERT_EQ(gain, under[0] + 2 * under[2] * game_settings.overlap - under[1] * game_settings.lost_cells);
            }
            lay_block(p);
            ++laid;

            int after[3] = {0, 0, 0};
            for (int r = 0; r < 20; ++r) {
                for (int c = 0; c < 20; ++c) {
                    int v = game_state.board[r][c];
                    ASSERT_TRUE(v >= 0 && v <= 2);
                    if (r >= n || c >= n) {
                        ASSERT_EQ(v, 0);
                    }
                    ++after[v];
                }
            }
            // The rules are 0 or 1, so multiplying switches each effect on or off. With 5 empty
            // cells, 2 own and 2 of the opponent's under the block, no overlap and lost_cells on,
            // the placer's total rises by 5 - 2 = 3, the opponent's by 2, and the empty cells fall
            // by 5. The three changes add up to 0, which keeps the sum at 20 * 20 = 400.
            int taken = under[o] * game_settings.overlap;
            int lost = under[p] * game_settings.lost_cells;
            ASSERT_EQ(after[p] - count[p], under[0] + taken - lost);
            ASSERT_EQ(after[o] - count[o], lost - taken);
            ASSERT_EQ(after[0] - count[0], -under[0]);
            ASSERT_EQ(after[0] + after[1] + after[2], 400);
            ASSERT_EQ(game_state.board[game_state.target_row][game_state.target_col], p)
                << "the centre always becomes the placer's";
        }
    }
    // Guards against a run that proves nothing: if check_placement refused nearly everything, the
    // checks above would hardly be reached. There are 400 * 60 = 24000 attempts.
    EXPECT_GT(laid, 5000);
}

} // namespace
