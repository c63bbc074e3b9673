// The rules of placement and capture.
#include "game/rules.h"

#include "game/screen.h"

namespace {

// Turns a shape and a target cell into the board cells concerned, then tests, applies or scores a
// placement on them. footprint_cells and contact_cells both go through resolve, which adds fixed
// offsets to the target and applies the edge rule. check_placement reads the contact zone,
// lay_block changes the footprint, and placement_gain scores that footprint without touching the
// board. lay_block does not test legality, so a caller that wants a legal move must ask
// check_placement first.
bool valid_shape(int shape)
{
    return shape >= horizontal_bar && shape <= cross;
}

// A row or column index after the edge rule: wrapped onto the board when the
// board wraps, -1 when it falls off a hard-edged board.  Offsets never exceed
// 2 and the board has at least 5 cells, so one correction suffices.
int edge_index(int v, int n, bool wraps)
{
    if (v >= 0 && v < n) return v;
    if (!wraps) return -1;
    // With 10 cells, -1 becomes 9 and 11 becomes 1.
    return v < 0 ? v + n : v - n;
}

template <std::size_t max>
int resolve(const std::array<cell_offset, max>& offsets, int count, int row, int col,
            std::array<board_cell, max>& cells)
{
    int n = play_size();
    bool wraps = game_settings.overflow != 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        int r = edge_index(row + offsets[i].dr, n, wraps);
        int c = edge_index(col + offsets[i].dc, n, wraps);
        // One index off the board drops the cell: with hard edges, a square at (0, 0) keeps 9 of
        // its 25 contact cells. Kept cells are packed at the front, and entries past the returned
        // count stay unwritten.
        if (r < 0 || c < 0) continue;
        cells[found++] = {static_cast<std::int8_t>(r), static_cast<std::int8_t>(c)};
    }
    return found;
}

bool target_on_board()
{
    int n = play_size();
    return game_state.target_row >= 0 && game_state.target_row < n &&
           game_state.target_col >= 0 && game_state.target_col < n;
}

} // namespace

int footprint_cells(int shape, int row, int col, std::array<board_cell, 9>& cells)
{
    if (!valid_shape(shape)) return 0;
    return resolve(footprint[shape], footprint_size[shape], row, col, cells);
}

int contact_cells(int shape, int row, int col, std::array<board_cell, 25>& cells)
{
    if (!valid_shape(shape)) return 0;
    return resolve(contact_zone[shape], contact_zone_size[shape], row, col, cells);
}

int check_placement(int opponent)
{
    if (!target_on_board()) return -1;
    int row = game_state.target_row;
    int col = game_state.target_col;
    // Only the target cell has to be empty; the other covered cells may belong to either side.
    if (game_state.board[row][col] > 0) return -1;
    std::array<board_cell, 25> zone;
    // An invalid shape gives an empty zone and therefore the answer 0.
    int count = contact_cells(game_state.selected_shape, row, col, zone);
    for (int i = 0; i < count; ++i) {
        if (game_state.board[zone[i].row][zone[i].col] == opponent) return 1;
    }
    return 0;
}

void lay_block(int p)
{
    if (!target_on_board()) return;
    const std::int16_t mine = static_cast<std::int16_t>(p);
    // Names the other side only when p is 1 or 2.
    const std::int16_t theirs = static_cast<std::int16_t>(3 - p);
    std::array<board_cell, 9> cells;
    int count = footprint_cells(game_state.selected_shape, game_state.target_row, game_state.target_col, cells);
    for (int i = 0; i < count; ++i) {
        // Wrapped offsets never meet on 5 or more cells, so no cell comes twice; a second visit
        // could hand a cell just taken to the opponent.
        std::int16_t& cell = game_state.board[cells[i].row][cells[i].col];
        if (cell == empty_cell) {
            cell = mine;
        } else if (cell == theirs) {
            if (game_settings.overlap == 1) cell = mine;
        } else if (cell == mine) {
            if (game_settings.lost_cells == 1) cell = theirs;
        }
    }
}

void place_block(int p)
{
    flash_cell();
    lay_block(p);
    // Has to come last: it paints over the flash and recounts both sides.
    draw_cells();
}

int placement_gain()
{
    int gain = 0;
    if (target_on_board()) {
        std::array<board_cell, 9> cells;
        int count = footprint_cells(game_state.selected_shape, game_state.target_row, game_state.target_col, cells);
        for (int i = 0; i < count; ++i) {
            std::int16_t cell = game_state.board[cells[i].row][cells[i].col];
            // Mirrors the cases of lay_block for side 1, so change both together. With both
            // options on, one empty cell, one of side 2 and one of side 1 give 1 + 2 - 1 = 2.
            if (cell == empty_cell) gain += 1;
            else if (cell == 2 && game_settings.overlap == 1) gain += 2;
            else if (cell == 1 && game_settings.lost_cells == 1) gain -= 1;
        }
    }
    game_state.points = static_cast<std::int16_t>(gain);
    return gain;
}

int board_has_empty_cell()
{
    int n = play_size();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            if (game_state.board[r][c] == empty_cell) return 1;
        }
    }
    return 0;
}

int side_has_blocks()
{
    int s = game_state.side_to_move;
    if (s != 1 && s != 2) return 0;
    const side_state& side = game_state.side[s];
    for (int row = 1; row <= 4; ++row) {
        if (side.row_stock[row] > 0) return 1;
    }
    return side.draw_stock > 0 ? 1 : 0;
}
