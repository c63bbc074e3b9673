// The game state: the options the player chooses, the game under way, the
// board, the block shapes and each side's stock.
//
// There is exactly one instance of each record (`game_settings`,
// `game_state`), with static storage, zero when the program starts; every
// subsystem reads and writes their fields directly.  Every game field is a
// signed 16-bit integer.
//
// Sides are 1 (left) and 2 (right); the computer, when it plays, is side 1.
// Per-side arrays are indexed by the side number itself: index 0 is unused
// and stays 0 (`game_state.side[1]`, `game_settings.pawn_colour[2]`).
// Likewise `row_stock` is indexed by the panel row 1..4.
#pragma once

#include <array>
#include <cstdint>

// ---------------------------------------------------------------- board
inline constexpr int board_max = 20;      // the board array is always 20 x 20
inline constexpr int board_min_size = 5;  // smallest board in play
inline constexpr std::int16_t empty_cell = 0;

// 20 rows of 20 cells, row by row: board[row][col], row 0 at the top.
// Only the top-left board_size x board_size square is in play; the rest
// stays 0.  A cell holds 0 (empty), 1 (side 1) or 2 (side 2).
using board_grid = std::array<std::array<std::int16_t, board_max>, board_max>;

// ---------------------------------------------------------------- shapes
enum block_shape : std::int16_t {
    no_shape = 0,
    horizontal_bar = 1,
    vertical_bar = 2,
    square = 3,
    cross = 4,
};

struct cell_offset {
    std::int8_t dr; // row offset from the target cell
    std::int8_t dc; // column offset from the target cell
};

// Footprint: the cells a block covers, as offsets from its centre.
// Indexed by block_shape (entry 0, no shape, covers nothing).
inline constexpr std::array<int, 5> footprint_size = {0, 3, 3, 9, 5};
inline constexpr std::array<std::array<cell_offset, 9>, 5> footprint = {{
    {{}},
    {{{0, -1}, {0, 0}, {0, 1}}},                                   // horizontal_bar
    {{{-1, 0}, {0, 0}, {1, 0}}},                                   // vertical_bar
    {{{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1},
      {1, -1}, {1, 0}, {1, 1}}},                                   // square
    {{{0, -1}, {0, 0}, {0, 1}, {-1, 0}, {1, 0}}},                  // cross
}};

// The fixed shape of each panel row for a person (rows 1..4), and the shape
// the computer lays when it spends a row (it uses rows 3 and 4 the other way
// round).  Index 0 unused.
inline constexpr std::array<std::int16_t, 5> person_row_shape = {0, horizontal_bar, vertical_bar, cross, square};
inline constexpr std::array<std::int16_t, 5> computer_row_shape = {0, horizontal_bar, vertical_bar, square, cross};

// Block sources (selected_source): 1..4 a panel row, 5 the drawn block.
inline constexpr std::int16_t source_none = 0;
inline constexpr std::int16_t source_drawn = 5;

// ---------------------------------------------------------------- records
struct game_settings_record {
    std::int16_t board_size;          // 5..20 ("Taille:")
    std::int16_t time_limit;          // 0..99 seconds per move, 0 no limit ("Limite:")
    std::int16_t overlap;             // 1: covered opponent cells are taken ("Recouvre:")
    std::int16_t lost_cells;          // 1: own cells covered again pass to the opponent ("Perdus:")
    std::int16_t level;               // 1..9 ("nIveau")
    std::int16_t overflow;            // 0 hard edges, 1 wrapping, 2 test screen ("Déborde:")
    std::int16_t opponent;            // 0 the computer ("Micro"), 1 two people ("Autre")
    std::int16_t opaque_cursor;       // 1 opaque block cursors, 0 transparent
    std::int16_t board_line_colour;   // 0..15
    std::int16_t board_fill_colour;   // 0..15
    std::int16_t board_border_colour; // 0..15
    std::array<std::int16_t, 3> pawn_colour;  // per side [1], [2]: 0..14
    std::array<std::int16_t, 3> panel_scheme; // per side [1], [2]: 1..6
};

struct side_state {
    std::int16_t cells;                     // board cells holding the side's value ("Score:")
    std::array<std::int16_t, 5> row_stock;  // blocks left in panel rows [1]..[4]
    std::int16_t draw_stock;                // blocks left in the "Tiré" pile (a drawn block still counts)
    std::int16_t drawn_shape;               // 0 nothing drawn, else the shape drawn and not yet laid
};

struct game_state_record {
    board_grid board;
    std::array<side_state, 3> side;   // [1] and [2]
    std::int16_t side_to_move;        // 1 or 2 (0 only before the first deal)
    std::int16_t selected_shape;      // 0..4
    std::int16_t selected_source;     // 0 nothing, 1..4 panel row, 5 drawn block
    std::int16_t target_row;          // 0..19
    std::int16_t target_col;          // 0..19
    std::int16_t points;              // gain of a trial placement; after the game the winner's points
    std::int16_t remaining_seconds;   // seconds left for this move; negative once the time is up
    std::int32_t move_start_time;     // calendar seconds at which this move began
    std::int16_t cell_size;           // geometry of the drawn board, in pixels
    std::int16_t board_left;
    std::int16_t board_top;
    std::int16_t board_right;
    std::int16_t board_bottom;
    std::int16_t game_running;        // 1 while a game is under way
    std::int16_t unsaved_moves;       // 1 once a move was completed since launch or the last save
    std::int16_t paused;              // 1 while the pause message is up
    std::int16_t test_mode;           // 5 while the overflow test screen runs, else 0
    // The computer's search.  best_gain and the best cell are reset at the
    // start of each of its moves; best_shape and best_source are not.
    std::int16_t best_gain;
    std::int16_t best_row;
    std::int16_t best_col;
    std::int16_t best_shape;
    std::int16_t best_source;
};

extern game_settings_record game_settings;
extern game_state_record game_state;

// ---------------------------------------------------------------- chance
// One pseudo-random generator for all chance in the game, values 0..32767.
// The program never seeds it: it starts from the same state at every start.
// (Tests may set random_seed to replay a game.)
extern std::uint32_t random_seed;
int random_value();           // 0..32767
int random_index(int n);      // (value * n) / 32768: 0..n-1

// ---------------------------------------------------------------- new game
// board_size clamped to 5..20: the rules and the deal never reach outside
// the 20 x 20 board, whatever a file or an editor left in board_size.
int play_size();

void clear_board();           // all 400 cells 0, both drawn shapes 0, save_name emptied
int block_stock_total(int board_size, int level); // T of the stock table (clamped to 5..20, 1..9)
void compute_block_stock();   // both sides' stocks from board_size and level
void deal_start_cells();      // starting cells and the side that moves first
