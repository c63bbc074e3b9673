// The computer opponent: its search against the plain search of every cell
// with every candidate, the tie-break, the move itself (draw, pause, lay,
// spend), the pass, and whole games against a random person.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "game/computer.h"
#include "game/rules.h"
#include "game/state.h"
#include "game_support.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using game_test::load_board;

void set_rules(int overflow, int overlap, int lost_cells)
{
    game_settings.overflow = static_cast<std::int16_t>(overflow);
    game_settings.overlap = static_cast<std::int16_t>(overlap);
    game_settings.lost_cells = static_cast<std::int16_t>(lost_cells);
}

void set_stock(int side, int r1, int r2, int r3, int r4, int pile, int drawn)
{
    side_state& s = game_state.side[side];
    s.row_stock = {0, static_cast<std::int16_t>(r1), static_cast<std::int16_t>(r2), static_cast<std::int16_t>(r3),
                   static_cast<std::int16_t>(r4)};
    s.draw_stock = static_cast<std::int16_t>(pile);
    s.drawn_shape = static_cast<std::int16_t>(drawn);
}

struct choice {
    int gain, row, col, shape, source;
    bool operator==(const choice&) const = default;
};

std::ostream& operator<<(std::ostream& out, const choice& c)
{
    return out << "{gain " << c.gain << " at " << c.row << "," << c.col << " shape " << c.shape << " source "
               << c.source << "}";
}

choice chosen()
{
    return {game_state.best_gain, game_state.target_row, game_state.target_col, game_state.selected_shape,
            game_state.selected_source};
}

// The search as the game describes it: every cell, rows then columns, every
// candidate in order, check_placement (2) then placement_gain, and only a
// strictly greater gain replaces the best.
choice plain_search()
{
    const side_state& me = game_state.side[1];
    struct cand { int shape, source, stock; };
    const cand candidates[] = {
        {me.drawn_shape, 5, me.draw_stock},
        {horizontal_bar, 1, me.row_stock[1]},
        {vertical_bar, 2, me.row_stock[2]},
        {square, 3, me.row_stock[3]},
        {cross, 4, me.row_stock[4]},
    };
    choice best{0, 0, 0, game_state.best_shape, game_state.best_source};
    int n = play_size();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            for (const cand& k : candidates) {
                if (k.stock <= 0) continue;
                game_state.target_row = static_cast<std::int16_t>(r);
                game_state.target_col = static_cast<std::int16_t>(c);
                game_state.points = 0;
                game_state.selected_shape = static_cast<std::int16_t>(k.shape);
                game_state.selected_source = static_cast<std::int16_t>(k.source);
                if (check_placement(2) == 1) placement_gain();
                if (game_state.points > best.gain) best = {game_state.points, r, c, k.shape, k.source};
            }
        }
    }
    return best;
}

class Computer : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::reset();
        game_settings = {};
        game_state = {};
        game_settings.level = 1;
        random_seed = 1;
    }
};

// ---------------------------------------------------------------- the search
TEST_F(Computer, SearchAgreesWithThePlainSearchOnRandomBoards)
{
    std::mt19937 rng(7);
    int played = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        game_state = {};
        int n = 5 + static_cast<int>(rng() % 16);
        game_settings.board_size = static_cast<std::int16_t>(n);
        set_rules(static_cast<int>(rng() % 3), static_cast<int>(rng() % 2), static_cast<int>(rng() % 2));
        int fill = static_cast<int>(rng() % 101);
        int twos = static_cast<int>(rng() % 101);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (static_cast<int>(rng() % 100) < fill)
                    game_state.board[r][c] = static_cast<std::int16_t>(static_cast<int>(rng() % 100) < twos ? 2 : 1);
        auto stock = [&] { return static_cast<int>(rng() % 3) - (rng() % 8 == 0 ? 1 : 0); };
        set_stock(1, stock(), stock(), stock(), stock(), stock(), static_cast<int>(rng() % 5));
        game_state.best_shape = static_cast<std::int16_t>(rng() % 5);
        game_state.best_source = static_cast<std::int16_t>(rng() % 6);

        game_state_record before = game_state;
        choice expected = plain_search();
        game_state = before;
        int gain = find_best_placement();
        choice got = chosen();
        ASSERT_EQ(got, expected) << "trial " << trial << " N " << n;
        ASSERT_EQ(gain, expected.gain);
        ASSERT_EQ(game_state.points, expected.gain);
        ASSERT_EQ(game_state.best_row, expected.row);
        ASSERT_EQ(game_state.best_col, expected.col);
        ASSERT_EQ(game_state.best_shape, expected.shape);
        ASSERT_EQ(game_state.best_source, expected.source);
        ASSERT_EQ(game_state.board, before.board) << "the search never changes the board";
        played += gain > 0;
    }
    EXPECT_GT(played, 1000);
}

TEST_F(Computer, TieBreakRowThenColumnThenCandidateOrder)
{
    // Only isolated empty cells among own cells: every legal placement gains
    // exactly 1, so the first legal one found wins.
    struct tie_case {
        const char* board;
        std::array<int, 6> stock; // rows 1..4, pile, drawn shape
        choice expected;
    };
    const tie_case cases[] = {
        // (1, 4) before (2, 0): the row decides before the column.
        {"111111 1111.2 .21111 111111 111111 111111", {1, 1, 1, 1, 1, cross}, {1, 1, 4, cross, 5}},
        // On one row the left cell wins.
        {"111111 .2111. 111112 111111 111111 111111", {1, 1, 1, 1, 1, square}, {1, 1, 0, square, 5}},
        // On one cell: the drawn block, then row 1, row 2, row 3 (square), row 4 (cross).
        {"111111 .2111. 111112 111111 111111 111111", {1, 1, 1, 1, 0, square}, {1, 1, 0, horizontal_bar, 1}},
        {"111111 .2111. 111112 111111 111111 111111", {0, 1, 1, 1, 0, 0}, {1, 1, 0, vertical_bar, 2}},
        {"111111 .2111. 111112 111111 111111 111111", {0, 0, 1, 1, 0, 0}, {1, 1, 0, square, 3}},
        {"111111 .2111. 111112 111111 111111 111111", {0, 0, 0, 1, 0, 0}, {1, 1, 0, cross, 4}},
        // A strictly greater gain later on the board wins.
        {"111111 1111.2 .21111 .11111 111111 111111", {1, 1, 0, 0, 0, 0}, {2, 2, 0, vertical_bar, 2}},
    };
    for (const tie_case& t : cases) {
        game_state = {};
        load_board(t.board);
        set_rules(0, 0, 0);
        set_stock(1, t.stock[0], t.stock[1], t.stock[2], t.stock[3], t.stock[4], t.stock[5]);
        find_best_placement();
        EXPECT_EQ(chosen(), t.expected) << t.board;
    }
}

TEST_F(Computer, OverlapMakesTakingCellsWorthTwo)
{
    // Three empty cells in a row at the top, or a bar over two of the
    // person's cells further down.
    const char* board = "..... 21111 11111 2.211 11111";
    load_board(board);
    set_stock(1, 1, 0, 0, 0, 0, 0);
    set_rules(0, 0, 0);
    find_best_placement();
    EXPECT_EQ(chosen(), (choice{3, 0, 1, horizontal_bar, 1}));

    set_rules(0, 1, 0);
    find_best_placement();
    EXPECT_EQ(chosen(), (choice{5, 3, 1, horizontal_bar, 1}));
}

TEST_F(Computer, LostCellsCostOneEach)
{
    // One empty cell among own cells: each block takes it and covers 2, 8
    // or 4 own cells, each costing 1 with lost_cells.  Nothing pays.
    load_board("11111 1.111 11211 11111 11111");
    set_rules(0, 0, 1);
    set_stock(1, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(find_best_placement(), 0);
    // Without lost_cells the empty cell is worth 1 to any block.
    set_rules(0, 0, 0);
    EXPECT_EQ(find_best_placement(), 1);
    EXPECT_EQ(chosen(), (choice{1, 1, 1, horizontal_bar, 1}));
}

TEST_F(Computer, NothingToTryGivesNoGain)
{
    load_board("..... ..2.. ..... ..... .....");
    set_stock(1, 0, 0, 0, 0, 0, 3); // a drawn shape but an empty pile
    game_state.best_shape = cross;
    game_state.best_source = 4;
    EXPECT_EQ(find_best_placement(), 0);
    // The best cell is reset, the best block is kept from the last move.
    EXPECT_EQ(chosen(), (choice{0, 0, 0, cross, 4}));
}

// ---------------------------------------------------------------- the move
TEST_F(Computer, MoveDrawsPausesLaysAndSpends)
{
    for (int n : {5, 10, 20}) {
        game_state = {};
        game_settings.board_size = static_cast<std::int16_t>(n);
        set_rules(0, 0, 0);
        game_state.board[n / 2][n / 2] = 2;
        set_stock(1, 2, 2, 2, 2, 2, 0);
        random_seed = 99;
        int expected_draw = random_index(4) + 1;
        random_seed = 99;

        std::int64_t start = platform::ticks_ms();
        EXPECT_EQ(computer_turn(), 50);
        std::int64_t spent = platform::ticks_ms() - start;
        EXPECT_GE(spent, 2 * n * n + 200);

        // A square is worth most (8 on the 5-cell board, where every full
        // square covers the person's cell, else 9): the drawn one when the
        // draw gave a square, tried first, else the square of row 3.
        const side_state& me = game_state.side[1];
        int source = game_state.selected_source;
        ASSERT_TRUE(source == 3 || source == 5) << source;
        EXPECT_EQ(game_state.selected_shape, square);
        if (expected_draw == square) {
            EXPECT_EQ(source, 5);
            EXPECT_EQ(me.draw_stock, 1);
            EXPECT_EQ(me.drawn_shape, 0);
            EXPECT_EQ(me.row_stock[3], 2);
        } else {
            EXPECT_EQ(source, 3);
            EXPECT_EQ(me.row_stock[3], 1);
            EXPECT_EQ(me.draw_stock, 2);
            EXPECT_EQ(me.drawn_shape, expected_draw) << "the drawn block is kept";
        }
        int own = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) own += game_state.board[r][c] == 1;
        EXPECT_EQ(own, n == 5 ? 8 : 9);
    }
}

TEST_F(Computer, KeepsADrawnBlockUntilASearchChoosesIt)
{
    load_board("..... ..... ..2.. ..... .....");
    set_rules(0, 0, 0);
    set_stock(1, 0, 0, 5, 0, 3, horizontal_bar);
    for (int move = 0; move < 3; ++move) {
        std::uint32_t seed = random_seed;
        computer_turn();
        EXPECT_EQ(random_seed, seed) << "no new draw while a block is held";
        EXPECT_EQ(game_state.side[1].drawn_shape, horizontal_bar);
        EXPECT_EQ(game_state.side[1].draw_stock, 3);
        EXPECT_EQ(game_state.side[1].row_stock[3], 4 - move);
        EXPECT_EQ(game_state.selected_source, 3);
        load_board("..... ..... ..2.. ..... .....");
    }
    // With no squares left the bar is laid, and the next move draws again.
    set_stock(1, 0, 0, 0, 0, 3, horizontal_bar);
    computer_turn();
    EXPECT_EQ(game_state.selected_source, 5);
    EXPECT_EQ(game_state.side[1].drawn_shape, 0);
    EXPECT_EQ(game_state.side[1].draw_stock, 2);
    std::uint32_t seed = random_seed;
    load_board("..... ..... ..2.. ..... .....");
    computer_turn();
    EXPECT_NE(random_seed, seed);
}

TEST_F(Computer, PassesWhenNothingGains)
{
    struct pass_case {
        const char* board;
        int overlap, lost_cells;
        std::array<int, 6> stock;
    };
    const pass_case cases[] = {
        // The person owns nothing: no placement is legal.
        {"..... .111. ..... ..... .....", 0, 0, {2, 2, 2, 2, 2, 1}},
        // Every legal placement costs as much as it gains.
        {"11111 11211 11.11 11111 11111", 0, 1, {1, 1, 0, 0, 0, 0}},
        // Nothing left to lay but a pile with no drawn block.
        {"..... ..2.. ..... ..... .....", 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const pass_case& t : cases) {
        game_state = {};
        load_board(t.board);
        set_rules(0, t.overlap, t.lost_cells);
        set_stock(1, t.stock[0], t.stock[1], t.stock[2], t.stock[3], t.stock[4], t.stock[5]);
        // What the previous move left behind must not be laid or spent.
        game_state.best_shape = square;
        game_state.best_source = 5;
        game_state_record before = game_state;

        std::int64_t start = platform::ticks_ms();
        EXPECT_EQ(computer_turn(), 50);
        EXPECT_EQ(platform::ticks_ms() - start, 2 * 5 * 5 + 200) << "the same pause as a move, no flash";

        EXPECT_EQ(game_state.board, before.board) << t.board;
        const side_state& me = game_state.side[1];
        EXPECT_EQ(me.row_stock, before.side[1].row_stock);
        EXPECT_EQ(me.draw_stock, before.side[1].draw_stock);
        EXPECT_EQ(me.drawn_shape, before.side[1].drawn_shape);
        EXPECT_EQ(game_state.selected_source, 0);
        EXPECT_EQ(game_state.selected_shape, 0);
    }

    // With overlap the bar over the person's cell pays: 1 + 2 - 1.
    game_state = {};
    load_board("11111 11211 11.11 11111 11111");
    set_rules(0, 1, 1);
    set_stock(1, 1, 1, 0, 0, 0, 0);
    computer_turn();
    EXPECT_EQ(game_state.board[1][2], 1);
    EXPECT_EQ(game_state.board[2][2], 1);
    EXPECT_EQ(game_state.board[3][2], 2);
    EXPECT_EQ(game_state.side[1].row_stock[2], 0);
}

// ---------------------------------------------------------------- whole games
TEST_F(Computer, EveryBlockItLaysIsLegalOverManyGames)
{
    std::mt19937 rng(31);
    int computer_moves = 0;
    for (int game = 0; game < 120; ++game) {
        game_state = {};
        game_settings.board_size = static_cast<std::int16_t>(5 + game % 16);
        game_settings.level = static_cast<std::int16_t>(1 + game % 9);
        set_rules(static_cast<int>(rng() % 2), static_cast<int>(rng() % 2), static_cast<int>(rng() % 2));
        random_seed = static_cast<std::uint32_t>(game * 7919 + 1);
        clear_board();
        deal_start_cells();
        compute_block_stock();
        const int n = play_size();

        for (int turn = 0; turn < 400; ++turn) {
            if (!board_has_empty_cell() || !side_has_blocks()) break;
            if (game_state.side_to_move == 1) {
                game_state_record before = game_state;
                ASSERT_EQ(computer_turn(), 50);
                const side_state& me = game_state.side[1];
                for (int k = 1; k <= 4; ++k) ASSERT_GE(me.row_stock[k], 0);
                ASSERT_GE(me.draw_stock, 0);
                if (me.drawn_shape != 0) {
                    ASSERT_GT(me.draw_stock, 0);
                }
                if (game_state.board != before.board) {
                    // Replay the chosen placement on the board as it was.
                    game_state_record after = game_state;
                    game_state.board = before.board;
                    ASSERT_EQ(check_placement(2), 1) << "game " << game << " turn " << turn;
                    lay_block(1);
                    ASSERT_EQ(game_state.board, after.board);
                    game_state = after;
                    int source = game_state.selected_source;
                    ASSERT_TRUE(source >= 1 && source <= 5);
                    int spent = 0;
                    for (int k = 1; k <= 4; ++k) spent += before.side[1].row_stock[k] - me.row_stock[k];
                    spent += before.side[1].draw_stock - me.draw_stock;
                    ASSERT_EQ(spent, 1);
                    ++computer_moves;
                }
            } else {
                // The person: a random legal placement of a block it has.
                side_state& me = game_state.side[2];
                bool laid = false;
                for (int attempt = 0; attempt < 200 && !laid; ++attempt) {
                    int source = 1 + static_cast<int>(rng() % 5);
                    if (source == 5 ? me.draw_stock <= 0 : me.row_stock[source] <= 0) continue;
                    game_state.selected_shape =
                        source == 5 ? static_cast<std::int16_t>(1 + rng() % 4) : person_row_shape[source];
                    game_state.target_row = static_cast<std::int16_t>(rng() % n);
                    game_state.target_col = static_cast<std::int16_t>(rng() % n);
                    if (check_placement(1) != 1) continue;
                    lay_block(2);
                    if (source == 5) --me.draw_stock;
                    else --me.row_stock[source];
                    laid = true;
                }
            }
            game_state.side_to_move = static_cast<std::int16_t>(3 - game_state.side_to_move);
        }
    }
    EXPECT_GT(computer_moves, 1000);
}

} // namespace
