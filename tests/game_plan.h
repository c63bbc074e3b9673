// A game played ahead, so that a script can be written click by click: the
// screen positions a player clicks, the deal the launch makes, and a planner
// that plays the game from the dealt board with the same generator and the
// game's own rules (a person on the cell a picker chooses, the computer as
// it searches), then the clicks of each person's move.  Shared by the game
// tests and the benchmark of a whole game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/computer.h"
#include "game/rules.h"
#include "game/screen.h"
#include "game/state.h"
#include "platform/headless/headless.h"

namespace game_test {

// ---------------------------------------------------------------- positions
struct point {
    int x, y;
};
// The centre of cell (row, col) on the drawn board.
inline point cell_centre(int row, int col)
{
    const int k = game_state.cell_size;
    return {game_state.board_left + col * k + k / 2, game_state.board_top + row * k + k / 2};
}
// The middle of "Tiré" (row 0) and of the "Bloc" rows 1..4 of a side's panel.
inline point panel_row(int side, int row)
{
    const int x = side == 1 ? 67 : 570;
    return {x, row == 0 ? 105 : 129 + 20 * (row - 1)};
}
inline std::string click(point p, const std::string& button = "")
{
    return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + (button.empty() ? "" : " " + button) + "\n";
}

// ---------------------------------------------------------------- pictures
// The face colour of a tile of cell style s (a pawn colour), which is also
// the face of a raised panel or button of scheme s (0..6).
inline int face_colour(int s)
{
    constexpr int faces[15] = {7, 11, 9, 12, 10, 13, 14, 8, 3, 1, 4, 2, 5, 6, 6};
    return s >= 0 && s <= 14 ? faces[s] : 7;
}

// The colour the centre of a board cell shows: the board's fill when it is
// empty, the face of its side's tile when taken.
inline int cell_colour(int v)
{
    return v == 0 ? game_settings.board_fill_colour : face_colour(game_settings.pawn_colour[v]);
}

// ---------------------------------------------------------------- planning
// The deal the launch makes: the generator at its start, the clock at
// 12:00:<second> of the first of January (a launch takes well under a
// second, so the deal falls in that second).  Leaves the board dealt.
inline void deal_like_launch(int second)
{
    headless::reset();
    headless::set_clock(2026, 1, 1, 12, 0, second);
    random_seed = 1;
    clear_board();
    deal_start_cells();
    compute_board_geometry();
}
inline std::string clock_line(int second)
{
    return "clock 2026-01-01 12:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "\n";
}

// A legal placement as a player reads the rule, without the game's code:
// the centre cell empty and a cell of the opponent under the block or
// touching it (the footprint grown by one cell in all eight directions),
// the board wrapping when overflow is set.
inline bool legal_by_rule(const board_grid& b, int n, bool wraps, int shape, int row, int col, int opponent)
{
    if (b[row][col] != 0) return false;
    std::vector<std::array<int, 2>> cover;
    if (shape == horizontal_bar) cover = {{0, -1}, {0, 0}, {0, 1}};
    if (shape == vertical_bar) cover = {{-1, 0}, {0, 0}, {1, 0}};
    if (shape == square)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) cover.push_back({dr, dc});
    if (shape == cross) cover = {{0, -1}, {0, 0}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& f : cover)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                int r = row + f[0] + dr, c = col + f[1] + dc;
                if (wraps) {
                    r = (r + n) % n;
                    c = (c + n) % n;
                } else if (r < 0 || c < 0 || r >= n || c >= n) {
                    continue;
                }
                if (b[r][c] == opponent) return true;
            }
    return false;
}

// One move of a planned game.
struct planned_move {
    int side = 0;
    int row = 0, col = 0;    // the cell the block is laid on
    int source = 0;          // 1..4 a panel row, 5 the pile; 0 the computer passed
    int shape = 0;
    bool draws = false;      // a person draws from the pile first (no block in hand yet)
    bool computer = false;
    board_grid board_after{};              // the board once the block is laid
    std::array<side_state, 3> side_after{}; // both stocks once it is spent
};

struct planned_game {
    std::vector<planned_move> moves;
    board_grid board{};      // the board at the end
    std::array<side_state, 3> side{};
    int cells[3] = {0, 0, 0};
    int winner = 0;          // 0 equal cells
    bool complete = false;   // the game came to its end (no person was left without a legal cell)
    std::vector<std::string> faults; // computer's moves the rule does not allow
};

// A legal placement for a person: the cell and its gain for the placer.
struct legal_cell {
    int row, col, gain;
};
using picker = std::function<std::size_t(int side, const std::vector<legal_cell>& legal)>;

// The first legal cell, rows from the top then columns from the left.
inline std::size_t first_cell(int, const std::vector<legal_cell>&) { return 0; }
// The cell that gains the placer most (the first of equal ones).
inline std::size_t best_cell(int, const std::vector<legal_cell>& legal)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < legal.size(); ++i)
        if (legal[i].gain > legal[best].gain) best = i;
    return best;
}

inline int count_cells(const board_grid& b, int n, int v)
{
    int count = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (b[r][c] == v) ++count;
    return count;
}

// Plays the game ahead from the dealt board (deal_like_launch) with the
// stock of the settings, the same generator and the rules.  A person lays
// the block of his pile (drawing first when he holds none) while the pile
// lasts, then the rows from row 1 on, on the cell pick chooses; the
// computer (side 1 when opponent is 0) draws and searches as it does.  The
// game state and the generator are left as they were.
inline planned_game plan_moves(const picker& pick)
{
    const game_state_record saved = game_state;
    const std::uint32_t saved_seed = random_seed;
    game_state_record& g = game_state;
    const int n = play_size();
    planned_game plan;

    compute_block_stock();
    for (;;) {
        if (!board_has_empty_cell() || !side_has_blocks()) {
            plan.complete = true;
            break;
        }
        const int s = g.side_to_move;
        side_state& me = g.side[s];
        planned_move m;
        m.side = s;
        if (s == 1 && game_settings.opponent == 0) {
            m.computer = true;
            if (me.drawn_shape == 0 && me.draw_stock > 0) me.drawn_shape = static_cast<std::int16_t>(random_index(4) + 1);
            if (find_best_placement() > 0) {
                if (!legal_by_rule(g.board, n, game_settings.overflow != 0, g.selected_shape, g.target_row,
                                   g.target_col, 2))
                    plan.faults.push_back("the computer's block at " + std::to_string(g.target_row) + "," +
                                          std::to_string(g.target_col));
                m.row = g.target_row;
                m.col = g.target_col;
                m.shape = g.selected_shape;
                m.source = g.selected_source;
                lay_block(1);
            }
        } else {
            if (me.draw_stock > 0) {
                if (me.drawn_shape == 0) {
                    m.draws = true;
                    me.drawn_shape = static_cast<std::int16_t>(random_index(4) + 1);
                }
                m.source = source_drawn;
                m.shape = me.drawn_shape;
            } else {
                for (int row = 1; row <= 4 && m.source == 0; ++row)
                    if (me.row_stock[row] > 0) m.source = row;
                m.shape = person_row_shape[m.source];
            }
            g.selected_shape = static_cast<std::int16_t>(m.shape);
            std::vector<legal_cell> legal;
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    g.target_row = static_cast<std::int16_t>(r);
                    g.target_col = static_cast<std::int16_t>(c);
                    if (check_placement(3 - s) != 1) continue;
                    const board_grid before = g.board;
                    lay_block(s);
                    legal.push_back({r, c, count_cells(g.board, n, s) - count_cells(before, n, s)});
                    g.board = before;
                }
            }
            if (legal.empty()) break; // stuck: no legal cell for this person
            const legal_cell chosen = legal[pick(s, legal)];
            m.row = chosen.row;
            m.col = chosen.col;
            g.target_row = static_cast<std::int16_t>(m.row);
            g.target_col = static_cast<std::int16_t>(m.col);
            lay_block(s);
        }
        if (m.source >= 1 && m.source <= 4) {
            --me.row_stock[m.source];
        } else if (m.source == source_drawn) {
            --me.draw_stock;
            me.drawn_shape = 0;
        }
        m.board_after = g.board;
        m.side_after = g.side;
        plan.moves.push_back(m);
        if (!board_has_empty_cell()) {
            plan.complete = true;
            break;
        }
        g.side_to_move = static_cast<std::int16_t>(3 - s);
    }
    plan.board = g.board;
    plan.side = g.side;
    plan.cells[1] = count_cells(g.board, n, 1);
    plan.cells[2] = count_cells(g.board, n, 2);
    plan.winner = plan.cells[1] == plan.cells[2] ? 0 : (plan.cells[1] > plan.cells[2] ? 1 : 2);
    game_state = saved;
    random_seed = saved_seed;
    return plan;
}

// The clicks of a person's planned move: "Tiré" (twice when he draws first)
// or the row, then the cell.  Nothing for the computer's moves.
inline std::string move_script(const planned_move& m)
{
    if (m.computer) return "";
    std::string s;
    if (m.source == source_drawn) {
        if (m.draws) s += click(panel_row(m.side, 0));
        s += click(panel_row(m.side, 0));
    } else {
        s += click(panel_row(m.side, m.source));
    }
    s += click(cell_centre(m.row, m.col));
    return s;
}

} // namespace game_test
