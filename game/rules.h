// The rules: where a block may be laid, what laying it does to the cells
// under it, the computer's gain of a placement, and the end of the game.
//
// All of them work on game_state.board, the board size (clamped to 5..20,
// see play_size), overlap, lost_cells, overflow, selected_shape, target_row
// and target_col.  With overflow 0 the board has hard edges: cells beyond
// an edge are left out.  With overflow 1 or 2 it wraps: a block or a contact
// zone passing an edge continues on the opposite edge.
#pragma once

#include <array>
#include <cstdint>

#include "game/state.h"

// Contact zone: the footprint grown by one cell in all eight directions,
// as offsets from the target cell.  Indexed by block_shape.
inline constexpr std::array<int, 5> contact_zone_size = {0, 15, 15, 25, 21};
inline constexpr std::array<std::array<cell_offset, 25>, 5> contact_zone = [] {
    std::array<std::array<cell_offset, 25>, 5> zone{};
    std::array<int, 5> count{};
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
            bool wide = dr >= -1 && dr <= 1;   // rows -1..+1 x columns -2..+2
            bool tall = dc >= -1 && dc <= 1;   // rows -2..+2 x columns -1..+1
            cell_offset o{static_cast<std::int8_t>(dr), static_cast<std::int8_t>(dc)};
            if (wide) zone[horizontal_bar][count[horizontal_bar]++] = o;
            if (tall) zone[vertical_bar][count[vertical_bar]++] = o;
            zone[square][count[square]++] = o;
            if (wide || tall) zone[cross][count[cross]++] = o;
        }
    }
    return zone;
}();

struct board_cell {
    std::int8_t row;
    std::int8_t col;
};

// The board cells a block of `shape` centred on (row, col) covers, after the
// edge rule; returns how many (at most 9).  Nothing for a shape outside 1..4.
int footprint_cells(int shape, int row, int col, std::array<board_cell, 9>& cells);
// The board cells of its contact zone, after the edge rule (at most 25).
int contact_cells(int shape, int row, int col, std::array<board_cell, 25>& cells);

// -1: the target cell is not empty (or lies outside the board in play);
//  0: no cell of the contact zone of selected_shape holds `opponent`;
//  1: the placement is legal.
int check_placement(int opponent);

// Lays selected_shape for side p at the target cell, without legality test:
// flashes the cell, converts the covered cells, redraws the cells.
void place_block(int p);
// The same change of the covered cells, without any drawing:
//   empty -> p;  opponent's -> p when overlap is 1;  own -> opponent's when lost_cells is 1.
void lay_block(int p);

// The computer's gain (side 1 against side 2) of laying selected_shape at
// the target cell, left in game_state.points and returned; the board is not
// changed.  +1 per empty cell, +2 per side-2 cell with overlap, -1 per
// side-1 cell with lost_cells.
int placement_gain();

// 1 when some cell of the board in play is empty, else 0.
int board_has_empty_cell();
// 1 when side_to_move has a block left in one of its rows or its pile, else 0.
int side_has_blocks();
