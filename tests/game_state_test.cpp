// The game state: the stock of blocks, the random generator, clearing and
// dealing a new board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <set>
#include <utility>

#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "storage/saves.h"

namespace {

// random_seed is constant-initialised, so this reads the state the program
// starts with, before any test has drawn a value.
const std::uint32_t seed_at_start = random_seed;

void fresh_game(int board_size, int level)
{
    // Both records go back to their defaults, but random_seed and save_name are left alone. Tests
    // that depend on those set them themselves. The size and level are stored without a range
    // check, which the out-of-range tests need.
    game_state = {};
    game_settings = {};
    game_settings.board_size = static_cast<std::int16_t>(board_size);
    game_settings.level = static_cast<std::int16_t>(level);
}

int count_cells(int value)
{
    // Counts over the whole 20 by 20 array, not only the board in play, so the counts of 0, 1 and
    // 2 add up to 400 after a deal.
    int count = 0;
    for (const auto& row : game_state.board)
        for (auto cell : row) count += cell == value;
    return count;
}

} // namespace

// ---------------------------------------------------------------- records
TEST(GameState, RecordFieldsAreSigned16Bit)
{
    static_assert(std::is_same_v<decltype(game_settings.board_size), std::int16_t>);
    // decltype of an indexed element is a reference, while a plain member gives its bare type;
    // hence the & on this line and the next only.
    static_assert(std::is_same_v<decltype(game_state.board[0][0]), std::int16_t&>);
    static_assert(std::is_same_v<decltype(game_state.side[1].row_stock[4]), std::int16_t&>);
    static_assert(std::is_same_v<decltype(game_state.points), std::int16_t>);
    static_assert(std::is_same_v<decltype(game_state.move_start_time), std::int32_t>);
    static_assert(sizeof(board_grid) == 20 * 20 * 2);
}

TEST(GameState, FootprintsCoverTheirShapes)
{
    // Each footprint as a 3 x 3 picture around the centre.
    // Rows are the vertical: the horizontal bar is one row of three.
    const char* pictures[5] = {"", "...xxx...", ".x..x..x.", "xxxxxxxxx", ".x.xxx.x."};
    for (int shape = horizontal_bar; shape <= cross; ++shape) {
        std::string got(9, '.');
        for (int i = 0; i < footprint_size[shape]; ++i) {
            auto o = footprint[shape][i];
            // Offsets beyond one cell would give an index outside the nine characters, so they end
            // the test before the write below. The offset (0,-1) becomes 1 * 3 + 0 = 3, the left
            // cell of the middle row.
            ASSERT_LE(std::abs(o.dr), 1);
            ASSERT_LE(std::abs(o.dc), 1);
            got[(o.dr + 1) * 3 + (o.dc + 1)] = 'x';
        }
        EXPECT_EQ(got, pictures[shape]) << "shape " << shape;
    }
    // The person and the computer have the square and the cross in opposite rows, so a row number
    // alone does not name a shape.
    EXPECT_EQ(person_row_shape[3], cross);
    EXPECT_EQ(person_row_shape[4], square);
    EXPECT_EQ(computer_row_shape[3], square);
    EXPECT_EQ(computer_row_shape[4], cross);
}

// ---------------------------------------------------------------- stock
TEST(BlockStock, EveryCellOfTheTable)
{
    // N^2 x k(L) + 1.5 truncated, in exact decimals (hundredths) ...
    const int k_hundredths[10] = {0, 24, 22, 20, 18, 16, 15, 14, 13, 12};
    for (int n = 5; n <= 20; ++n) {
        for (int level = 1; level <= 9; ++level) {
            // Working in hundredths keeps the sum in whole numbers. For n = 10 and level 1, (100 *
            // 24 + 150) / 100 = 2550 / 100 = 25.
            int expected = (n * n * k_hundredths[level] + 150) / 100;
            // ... except where 0.18 held in floating point falls just below.
            if (level == 4 && (n == 5 || n == 15)) --expected;
            EXPECT_EQ(block_stock_total(n, level), expected) << "N " << n << " level " << level;
        }
    }
    EXPECT_EQ(block_stock_total(5, 4), 5);
    // 225 * 0.18 + 1.5 is exactly 42 on paper, but the floating-point result falls just short and
    // is cut to 41. Changing the type or the order of the calculation can change this value.
    EXPECT_EQ(block_stock_total(15, 4), 41);
    EXPECT_EQ(block_stock_total(20, 1), 97);
    EXPECT_EQ(block_stock_total(20, 9), 49);
}

TEST(BlockStock, SplitIntoFourRowsAndThePile)
{
    for (int n = 5; n <= 20; ++n) {
        for (int level = 1; level <= 9; ++level) {
            fresh_game(n, level);
            game_state.side[1].drawn_shape = 3;
            game_state.side[2].drawn_shape = 1;
            compute_block_stock();
            int total = block_stock_total(n, level);
            for (int s = 1; s <= 2; ++s) {
                const side_state& side = game_state.side[s];
                for (int row = 1; row <= 4; ++row) EXPECT_EQ(side.row_stock[row], total / 5);
                // The pile takes what the division leaves over, so no block is lost. A total of 97
                // gives 19 to each row and 97 - 76 = 21 to the pile.
                EXPECT_EQ(side.draw_stock, total - 4 * (total / 5));
                EXPECT_EQ(side.row_stock[0], 0);
            }
            // The drawn shapes are not touched here.
            EXPECT_EQ(game_state.side[1].drawn_shape, 3);
            EXPECT_EQ(game_state.side[2].drawn_shape, 1);
        }
    }
}

TEST(BlockStock, Examples)
{
    fresh_game(10, 1);
    compute_block_stock();
    EXPECT_EQ(game_state.side[2].row_stock[1], 5);
    EXPECT_EQ(game_state.side[2].draw_stock, 5);

    // The smallest board at the top levels: everything comes from the pile.
    for (int level : {8, 9}) {
        // At level 8 the total is 25 * 0.13 + 1.5 = 4.75 and at level 9 it is 4.5, both cut to 4.
        // Divided by 5 that leaves nothing for the rows.
        fresh_game(5, level);
        compute_block_stock();
        for (int row = 1; row <= 4; ++row) EXPECT_EQ(game_state.side[1].row_stock[row], 0);
        EXPECT_EQ(game_state.side[1].draw_stock, 4);
    }
}

TEST(BlockStock, OutOfRangeOptionsAreClamped)
{
    // The size is held to 5 to 20 and the level to 1 to 9, each on its own: (-3, 12) becomes (5,
    // 9).
    EXPECT_EQ(block_stock_total(0, 0), block_stock_total(5, 1));
    EXPECT_EQ(block_stock_total(-3, 12), block_stock_total(5, 9));
    EXPECT_EQ(block_stock_total(300, 5), block_stock_total(20, 5));
}

// ---------------------------------------------------------------- chance
TEST(Random, StartsFromTheFixedDefaultState)
{
    EXPECT_EQ(seed_at_start, 1u);
    // The first values a program draws, every time it starts.
    random_seed = 1;
    // The order counts as well as the values, because each draw continues from the state left by
    // the one before.
    const int first[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int v : first) EXPECT_EQ(random_value(), v);
}

TEST(Random, ValuesInRangeAndIndexRule)
{
    random_seed = 12345;
    int lowest = 32767, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        for (int n : {2, 4, 5, 13, 20}) {
            // The state is saved and put back so that random_index works from the same draw as v.
            // Without this the two results could not be compared.
            std::uint32_t before = random_seed;
            int v = random_value();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 32767);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            random_seed = before;
            int index = random_index(n);
            // The product is divided by 32768, one more than the largest value, so the index stays
            // below n: for v = 32767 and n = 20, 655340 / 32768 gives 19.
            ASSERT_EQ(index, (v * n) / 32768);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, n);
        }
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

// ---------------------------------------------------------------- clear, deal
TEST(ClearBoard, ZeroesAllCellsWhateverTheSize)
{
    fresh_game(5, 1);
    // Fills all 400 cells although the board in play is 5 by 5, so clearing only the part in use
    // would be noticed.
    for (auto& row : game_state.board) row.fill(2);
    game_state.side[1].drawn_shape = 4;
    game_state.side[2].drawn_shape = 2;
    game_state.side[2].draw_stock = 7;
    std::strcpy(save_name, "SAUVEG07.SAV");
    clear_board();
    EXPECT_EQ(count_cells(0), 400);
    EXPECT_EQ(game_state.side[1].drawn_shape, 0);
    EXPECT_EQ(game_state.side[2].drawn_shape, 0);
    // Clearing removes the drawn shapes and the save's name but not the stock, which
    // compute_block_stock fills separately.
    EXPECT_EQ(game_state.side[2].draw_stock, 7);
    EXPECT_EQ(save_name[0], 0);
}

TEST(DealStartCells, FollowsTheGenerator)
{
    // Replays the deal from the generator: the discard of as many values as
    // the clock's current second, a column then a row for each cell, retries
    // on an occupied cell, and the side to move.
    headless::reset();
    for (int n = 5; n <= 20; ++n) {
        for (std::uint32_t seed : {1u, 77u, 4242u, 99999u}) {
            // The second varies with the seed and the size, so discards of different lengths are
            // tried. Seed 77 with n = 5 gives 112 % 60 = 52.
            int second = static_cast<int>((seed + static_cast<std::uint32_t>(n) * 7) % 60);
            headless::set_clock(2026, 3, 14, 15, 9, second);
            ASSERT_EQ(platform::now().second, second);
            fresh_game(n, 1);
            clear_board();
            random_seed = seed;
            deal_start_cells();
            // Kept before the replay below sets the generator back. Comparing it at the end shows
            // that the deal made exactly as many draws as the replay, retries included.
            std::uint32_t after = random_seed;

            board_grid expected{};
            random_seed = seed;
            for (int i = 0; i < second; ++i) random_value();
            const int values[] = {1, 2, 1, 2};
            for (int k = 0; k < (n > 12 ? 4 : 2); ++k) {
                for (;;) {
                    // Column and row must be drawn in this order. Swapping them would use the same
                    // number of draws but place the cells differently. A retry draws both again.
                    int col = random_index(n);
                    int row = random_index(n);
                    if (expected[row][col] == 0) {
                        expected[row][col] = static_cast<std::int16_t>(values[k]);
                        break;
                    }
                }
            }
            int side = random_index(2) + 1;
            EXPECT_EQ(game_state.board, expected) << "N " << n << " seed " << seed;
            EXPECT_EQ(game_state.side_to_move, side);
            EXPECT_EQ(random_seed, after);
        }
    }
}

TEST(DealStartCells, OneCellEachUpTo12TwoFrom13)
{
    headless::reset();
    std::set<int> movers;
    for (int n = 5; n <= 20; ++n) {
        // The seed is not set again between games, so the generator runs on and the 200 games of
        // each size start from different states.
        for (int game = 0; game < 200; ++game) {
            fresh_game(n, 1);
            clear_board();
            deal_start_cells();
            int per_side = n > 12 ? 2 : 1;
            ASSERT_EQ(count_cells(1), per_side);
            ASSERT_EQ(count_cells(2), per_side);
            ASSERT_EQ(count_cells(0), 400 - 2 * per_side);
            // Only the board in play is dealt.
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 20; ++c)
                    if (r >= n || c >= n) {
                        ASSERT_EQ(game_state.board[r][c], 0);
                    }
            ASSERT_TRUE(game_state.side_to_move == 1 || game_state.side_to_move == 2);
            movers.insert(game_state.side_to_move);
        }
    }
    // Both sides must have had the first move at least once over the 3200 games; how often is not
    // tested.
    EXPECT_EQ(movers.size(), 2u);
}

TEST(DealStartCells, SameSecondSameDealAfterStart)
{
    headless::reset();
    fresh_game(13, 1);
    clear_board();
    random_seed = 1;
    deal_start_cells();
    board_grid first = game_state.board;
    int first_mover = game_state.side_to_move;

    fresh_game(13, 1);
    clear_board();
    // The deal depends on the seed and on the clock's second. Setting the seed back is enough here
    // only while the headless clock shows the same second for both deals.
    random_seed = 1;
    deal_start_cells();
    EXPECT_EQ(game_state.board, first);
    EXPECT_EQ(game_state.side_to_move, first_mover);
}

TEST(DealStartCells, BoardSizeOutOfRangeStaysOnTheBoard)
{
    headless::reset();
    for (int size : {-7, 0, 4, 21, 400, 32767}) {
        fresh_game(size, 1);
        clear_board();
        deal_start_cells();
        // None of the sizes tried lies between 5 and 20, so two outcomes are enough: too small
        // becomes 5, too large becomes 20. The number of cells follows the corrected size, two for
        // 5 and four for 20.
        int n = size < 5 ? 5 : 20;
        int dealt = 0;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c)
                if (game_state.board[r][c] != 0) {
                    ++dealt;
                    EXPECT_LT(r, n);
                    EXPECT_LT(c, n);
                }
        EXPECT_EQ(dealt, n > 12 ? 4 : 2);
    }
}
