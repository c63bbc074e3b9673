// What the game tests share: a fixture that runs game routines in process in
// a scratch game directory, settings for a game, the screen positions a
// player clicks, a planner that plays a game ahead with the same generator
// so that a script can be written click by click, and checks of texts and
// tunes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/computer.h"
#include "game/rules.h"
#include "game/screen.h"
#include "game/state.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shell/frame.h"
#include "shell/menu.h"
#include "storage/saves.h"
#include "support/support.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

namespace game_test {

struct setup {
    int size = 5;
    int level = 9;
    int opponent = 1;   // 1 two people, 0 the computer on side 1
    int time_limit = 0;
    int overlap = 0;
    int lost_cells = 0;
    int overflow = 0;
    int scheme1 = 3;
    int scheme2 = 2;
};

// Both records as the program holds them after reading the delivered
// configuration, with the given options; the generator back at its start.
inline void prepare(const setup& s)
{
    game_settings = {};
    game_state = {};
    game_settings.board_size = static_cast<std::int16_t>(s.size);
    game_settings.level = static_cast<std::int16_t>(s.level);
    game_settings.opponent = static_cast<std::int16_t>(s.opponent);
    game_settings.time_limit = static_cast<std::int16_t>(s.time_limit);
    game_settings.overlap = static_cast<std::int16_t>(s.overlap);
    game_settings.lost_cells = static_cast<std::int16_t>(s.lost_cells);
    game_settings.overflow = static_cast<std::int16_t>(s.overflow);
    game_settings.opaque_cursor = 1;
    game_settings.board_line_colour = 8;
    game_settings.board_fill_colour = 7;
    game_settings.board_border_colour = 1;
    game_settings.pawn_colour = {0, 3, 2};
    game_settings.panel_scheme = {0, static_cast<std::int16_t>(s.scheme1), static_cast<std::int16_t>(s.scheme2)};
    random_seed = 1;
    sound_on = 1;
    user_cursor = 0;
    save_name[0] = 0;
    menu_pending = 0;
}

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

// ---------------------------------------------------------------- the fixture
// Runs in a fresh game directory (the current directory while the test runs).
class in_game_dir : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = std::filesystem::current_path();
        dir_ = make_game_dir("game");
        std::filesystem::current_path(dir_);
    }
    void TearDown() override { std::filesystem::current_path(home_); }

    std::string path(const std::string& name) const { return in_dir(dir_, name); }

    // The whole screen as the menu leaves it, then fn under the script.
    // true when fn returned by itself.
    bool run(const std::string& script, const std::function<void()>& fn)
    {
        return run_script(script, [&] {
            fill_screen();
            draw_screen_frame();
            fn();
        });
    }

    std::filesystem::path home_;
    std::string dir_;
};

// ---------------------------------------------------------------- texts
// The pixels that outtextxy lights for text in the 8 x 8 font, as offsets
// from its top-left corner (drawn on a scratch screen: call it outside a run).
inline std::vector<point> glyph_pixels(const std::string& text)
{
    headless::reset();
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 639, 479);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    outtextxy(8, 8, text.c_str());
    const indexed_image shot = current_screen(true);
    std::vector<point> lit;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 640; ++x)
            if (shot.at(x, y) == 15) lit.push_back({x - 8, y - 8});
    return lit;
}

// Every pixel that the text lights at (x, y) has colour c in image (and the
// text lights some).
inline bool text_at(const indexed_image& image, int x, int y, const std::vector<point>& glyphs, int c)
{
    if (glyphs.empty()) return false;
    for (const point& p : glyphs)
        if (image.at(x + p.x, y + p.y) != c) return false;
    return true;
}

// ---------------------------------------------------------------- pictures
// a and b agree on every pixel of the rectangle (x0, y0)-(x1, y1), edges
// included (false when either is empty).
inline bool same_area(const indexed_image& a, const indexed_image& b, int x0, int y0, int x1, int y1)
{
    if (a.empty() || b.empty()) return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The message bar as it stands while it waits: red, outlined white, the text
// in white in the small font at (6, 30); it covers (2, 25)-(638, 46).
// Drawn on a scratch screen: call it outside a run.
inline indexed_image red_bar(const char* text)
{
    headless::reset();
    setfillstyle(SOLID_FILL, 4);
    setcolor(15);
    bar3d(2, 25, 638, 46, 0, 0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(6, 30, text);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    return current_screen(true);
}

// The face colour of a tile of cell style s (a pawn colour), which is also
// the face of a raised panel or button of scheme s (0..6).
inline int face_colour(int s)
{
    constexpr int faces[15] = {7, 11, 9, 12, 10, 13, 14, 8, 3, 1, 4, 2, 5, 6, 6};
    return s >= 0 && s <= 14 ? faces[s] : 7;
}

// A board as a picture: rows separated by spaces, '.' empty, '1', '2'.
// Sets board_size to the number of rows; every other cell stays 0.
inline void load_board(const std::string& picture)
{
    game_state.board = {};
    std::istringstream in(picture);
    std::string row;
    int r = 0;
    while (in >> row) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c)
            game_state.board[r][c] = static_cast<std::int16_t>(row[c] == '.' ? 0 : row[c] - '0');
        ++r;
    }
    game_settings.board_size = static_cast<std::int16_t>(r);
}

// ---------------------------------------------------------------- tunes
struct note {
    int hz, ms;
};
inline const std::vector<note> beep_notes = {{1500, 40}};
inline const std::vector<note> prompt_notes = {{300, 100}, {500, 200}, {700, 100}};
inline const std::vector<note> error_notes = {{300, 100}, {500, 200}, {300, 100}, {700, 100}, {1000, 300}};
inline const std::vector<note> failure_notes = {{300, 100}, {500, 100}, {300, 200}, {200, 200}, {150, 200}};

// How many times the notes follow one another in tones, from index `from` on.
inline int count_tune(const std::vector<headless::tone>& tones, const std::vector<note>& notes,
                      std::size_t from = 0)
{
    int found = 0;
    for (std::size_t i = from; i + notes.size() <= tones.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < notes.size() && all; ++k)
            all = tones[i + k].hz == notes[k].hz && tones[i + k].duration_ms == notes[k].ms;
        if (all) {
            ++found;
            i += notes.size() - 1;
        }
    }
    return found;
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
inline planned_game plan_game(const picker& pick)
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
                EXPECT_TRUE(legal_by_rule(g.board, n, game_settings.overflow != 0, g.selected_shape, g.target_row,
                                          g.target_col, 2))
                    << "the computer's block at " << g.target_row << "," << g.target_col;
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

// The points of a winner as the rule gives them:
// ((W - L + S / N) x (1000 / N) x level) / N, S weighted 3 3 9 5 and 4 the pile.
inline int expected_points(int w, int l, const side_state& winner_stock, int n, int level)
{
    const int s = 3 * winner_stock.row_stock[1] + 3 * winner_stock.row_stock[2] + 9 * winner_stock.row_stock[3] +
                  5 * winner_stock.row_stock[4] + 4 * winner_stock.draw_stock;
    const long p = static_cast<long>(w - l + s / n) * (1000 / n) * level / n;
    return static_cast<int>(p > 9999 ? 9999 : p);
}

} // namespace game_test
