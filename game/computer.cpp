// The computer opponent.
//
// The search gives exactly the placement that trying check_placement (2)
// and placement_gain on every cell with every candidate would give (first
// strictly greatest gain, rows then columns then candidates in order), but
// works on a padded copy of the board so that the edge rule costs nothing
// in the inner loops: a border of two cells around the board holds the
// wrapped cells when the board wraps, and an "off the board" mark when it
// has hard edges.  An occupied target is refused for every candidate, so it
// is skipped at once; each distinct shape is tried once per cell.
#include "game/computer.h"

#include <array>
#include <cstdint>

#include "game/rules.h"
#include "game/screen.h"
#include "game/state.h"
#include "game/turns.h"
#include "platform/platform.h"

namespace {

constexpr int pad = 2;
constexpr int padded_max = board_max + 2 * pad;
constexpr std::int8_t off_board = 3; // neither empty nor either side's

struct candidate {
    std::int16_t shape;
    std::int16_t source;
};

// Flat offsets into the padded board for each shape's footprint and zone.
struct flat_offsets {
    std::array<std::array<std::int16_t, 9>, 5> footprint;
    std::array<std::array<std::int16_t, 25>, 5> zone;
};

constexpr flat_offsets make_flat_offsets()
{
    flat_offsets f{};
    for (int s = 1; s <= 4; ++s) {
        for (int i = 0; i < footprint_size[s]; ++i)
            f.footprint[s][i] = static_cast<std::int16_t>(footprint[s][i].dr * padded_max + footprint[s][i].dc);
        for (int i = 0; i < contact_zone_size[s]; ++i)
            f.zone[s][i] = static_cast<std::int16_t>(contact_zone[s][i].dr * padded_max + contact_zone[s][i].dc);
    }
    return f;
}

constexpr flat_offsets flat = make_flat_offsets();

} // namespace

int find_best_placement()
{
    const int n = play_size();
    const bool wraps = game_settings.overflow != 0;
    const bool overlap = game_settings.overlap == 1;
    const bool lost = game_settings.lost_cells == 1;
    const side_state& me = game_state.side[1];

    // The candidates in their order, as the stocks allow.
    std::array<candidate, 5> candidates;
    int candidate_count = 0;
    if (me.draw_stock > 0) candidates[candidate_count++] = {me.drawn_shape, source_drawn};
    for (int row = 1; row <= 4; ++row) {
        if (me.row_stock[row] > 0)
            candidates[candidate_count++] = {computer_row_shape[row], static_cast<std::int16_t>(row)};
    }

    // The padded board: cell (r, c) of the board at [r + pad][c + pad].
    std::array<std::int8_t, padded_max * padded_max> cells;
    for (int pr = 0; pr < n + 2 * pad; ++pr) {
        for (int pc = 0; pc < n + 2 * pad; ++pc) {
            int r = pr - pad;
            int c = pc - pad;
            bool inside = r >= 0 && r < n && c >= 0 && c < n;
            std::int8_t v = off_board;
            if (inside || wraps) {
                r = r < 0 ? r + n : (r >= n ? r - n : r);
                c = c < 0 ? c + n : (c >= n ? c - n : c);
                const std::int16_t x = game_state.board[r][c];
                v = x < 0 ? -1 : (x > 2 ? 3 : static_cast<std::int8_t>(x));
            }
            cells[pr * padded_max + pc] = v;
        }
    }

    int best_gain = 0;
    int best_row = 0;
    int best_col = 0;
    int best_shape = game_state.best_shape;
    int best_source = game_state.best_source;

    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int at = (r + pad) * padded_max + (c + pad);
            if (cells[at] > 0) continue; // an occupied target is refused for every candidate

            // Gain of each shape, or -1000 when it is not legal here; 0 untried.
            std::array<int, 5> gain_of{};
            std::array<bool, 5> tried{};
            for (int k = 0; k < candidate_count; ++k) {
                const int shape = candidates[k].shape;
                if (shape < horizontal_bar || shape > cross) continue;
                if (!tried[shape]) {
                    tried[shape] = true;
                    bool legal = false;
                    for (int i = 0; i < contact_zone_size[shape]; ++i) {
                        if (cells[at + flat.zone[shape][i]] == 2) {
                            legal = true;
                            break;
                        }
                    }
                    int gain = -1000;
                    if (legal) {
                        gain = 0;
                        for (int i = 0; i < footprint_size[shape]; ++i) {
                            const std::int8_t v = cells[at + flat.footprint[shape][i]];
                            if (v == empty_cell) gain += 1;
                            else if (v == 2) gain += overlap ? 2 : 0;
                            else if (v == 1) gain -= lost ? 1 : 0;
                        }
                    }
                    gain_of[shape] = gain;
                }
                if (gain_of[shape] > best_gain) {
                    best_gain = gain_of[shape];
                    best_row = r;
                    best_col = c;
                    best_shape = shape;
                    best_source = candidates[k].source;
                }
            }
        }
    }

    game_state.best_gain = static_cast<std::int16_t>(best_gain);
    game_state.best_row = static_cast<std::int16_t>(best_row);
    game_state.best_col = static_cast<std::int16_t>(best_col);
    game_state.best_shape = static_cast<std::int16_t>(best_shape);
    game_state.best_source = static_cast<std::int16_t>(best_source);
    game_state.target_row = game_state.best_row;
    game_state.target_col = game_state.best_col;
    game_state.selected_shape = game_state.best_shape;
    game_state.selected_source = game_state.best_source;
    game_state.points = game_state.best_gain;
    return best_gain;
}

int computer_turn()
{
    side_state& me = game_state.side[1];

    game_state.selected_source = source_none;
    set_game_cursor(0);

    if (me.drawn_shape == 0 && me.draw_stock > 0) {
        me.drawn_shape = static_cast<std::int16_t>(random_index(4) + 1);
        draw_side_panel(1, 1);
    }

    const int n = play_size();
    const int gain = find_best_placement();

    if (gain <= 0) {
        // Nothing legal gains anything: the computer passes, laying and
        // spending nothing, after the same pause as a move.
        game_state.selected_shape = no_shape;
        game_state.selected_source = source_none;
        platform::delay_ms(2 * n * n + 200);
        return turn_done;
    }

    flash_cell();
    platform::delay_ms(2 * n * n + 200);
    place_block(1);

    const int source = game_state.selected_source;
    if (source >= 1 && source <= 4) {
        if (me.row_stock[source] > 0) --me.row_stock[source];
    } else if (source == source_drawn) {
        if (me.draw_stock > 0) --me.draw_stock;
        me.drawn_shape = 0;
    }
    return turn_done;
}
