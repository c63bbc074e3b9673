// What the game tests share: a fixture that runs game routines in process in
// a scratch game directory, settings for a game, the planner of game_plan.h
// (the screen positions a player clicks, a game played ahead with the same
// generator so that a script can be written click by click), and checks of
// texts and tunes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game_plan.h"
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
// The planner of game_plan.h, each move of the computer checked against the
// rule as a player reads it.
inline planned_game plan_game(const picker& pick)
{
    planned_game plan = plan_moves(pick);
    for (const std::string& fault : plan.faults) ADD_FAILURE() << fault;
    return plan;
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
