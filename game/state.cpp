// The game state, the stock of blocks and the deal of a new game.
#include "game/state.h"

#include "platform/from_game.h"
#include "platform/platform.h"
#include "storage/saves.h"

game_settings_record game_settings;
game_state_record game_state;

// What leaving the program now would lose (platform/from_game.h).
bool platform::from_game::moves_unsaved()
{
    return game_state.game_running != 0 && game_state.unsaved_moves != 0;
}

// ---------------------------------------------------------------- chance
// The classic C library generator: a 32-bit linear congruence whose bits 16
// to 30 are handed out.  It starts from 1, as the C library's does.
std::uint32_t random_seed = 1;

int random_value()
{
    random_seed = random_seed * 1103515245u + 12345u;
    return static_cast<int>((random_seed / 65536u) % 32768u);
}

int random_index(int n)
{
    return static_cast<int>((static_cast<std::int32_t>(random_value()) * n) / 32768);
}

// ---------------------------------------------------------------- new game
int play_size()
{
    int n = game_settings.board_size;
    if (n < board_min_size) return board_min_size;
    if (n > board_max) return board_max;
    return n;
}

void clear_board()
{
    for (auto& row : game_state.board) row.fill(empty_cell);
    game_state.side[1].drawn_shape = 0;
    game_state.side[2].drawn_shape = 0;
    save_name[0] = 0;
}

namespace {

// Blocks per side, rows board size 5..20, columns level 1..9.
constexpr std::int16_t stock_table[16][9] = {
    {7, 7, 6, 5, 5, 5, 5, 4, 4},            // 5
    {10, 9, 8, 7, 7, 6, 6, 6, 5},           // 6
    {13, 12, 11, 10, 9, 8, 8, 7, 7},        // 7
    {16, 15, 14, 13, 11, 11, 10, 9, 9},     // 8
    {20, 19, 17, 16, 14, 13, 12, 12, 11},   // 9
    {25, 23, 21, 19, 17, 16, 15, 14, 13},   // 10
    {30, 28, 25, 23, 20, 19, 18, 17, 16},   // 11
    {36, 33, 30, 27, 24, 23, 21, 20, 18},   // 12
    {42, 38, 35, 31, 28, 26, 25, 23, 21},   // 13
    {48, 44, 40, 36, 32, 30, 28, 26, 25},   // 14
    {55, 51, 46, 41, 37, 35, 33, 30, 28},   // 15
    {62, 57, 52, 47, 42, 39, 37, 34, 32},   // 16
    {70, 65, 59, 53, 47, 44, 41, 39, 36},   // 17
    {79, 72, 66, 59, 53, 50, 46, 43, 40},   // 18
    {88, 80, 73, 66, 59, 55, 52, 48, 44},   // 19
    {97, 89, 81, 73, 65, 61, 57, 53, 49},   // 20
};

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Draws a column then a row until the cell is empty, and gives it to value.
void deal_one_cell(int n, std::int16_t value)
{
    for (;;) {
        int col = random_index(n);
        int row = random_index(n);
        if (game_state.board[row][col] == empty_cell) {
            game_state.board[row][col] = value;
            return;
        }
    }
}

} // namespace

int block_stock_total(int board_size, int level)
{
    return stock_table[clamp(board_size, 5, 20) - 5][clamp(level, 1, 9) - 1];
}

void compute_block_stock()
{
    int total = block_stock_total(game_settings.board_size, game_settings.level);
    for (int s = 1; s <= 2; ++s) {
        side_state& side = game_state.side[s];
        for (int row = 1; row <= 4; ++row) side.row_stock[row] = static_cast<std::int16_t>(total / 5);
        side.draw_stock = static_cast<std::int16_t>(total - 4 * (total / 5));
    }
}

void deal_start_cells()
{
    int n = play_size();
    int second = platform::now().second;
    for (int i = 0; i < second; ++i) random_value();

    // The board is empty: the first cell needs no test.
    int col = random_index(n);
    int row = random_index(n);
    game_state.board[row][col] = 1;
    deal_one_cell(n, 2);
    if (n > 12) {
        deal_one_cell(n, 1);
        deal_one_cell(n, 2);
    }
    game_state.side_to_move = static_cast<std::int16_t>(random_index(2) + 1);
}
