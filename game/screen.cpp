// The game screen.
#include "game/screen.h"

#include <array>
#include <cstdint>

#include "game/state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "shell/menu.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// Cell size by board size, index N (5..20).
constexpr std::array<int, 21> cell_sizes = {0,  0,  0,  0,  0,  70, 58, 50, 43, 38, 35,
                                            31, 29, 26, 25, 23, 21, 20, 19, 18, 17};

// Where one side's parts of the screen lie.
struct side_layout {
    int pawn_x;                        // pawn tile at (pawn_x, 50)
    int name_x0, name_x1;              // name panel, y 54..76
    int name_text_x;                   // name at (name_text_x, 62)
    int score_x0, score_x1;            // score panel, y 48..68
    int score_text_x, score_count_x;   // "Score:" and the count at y 55
    int block_x0, block_x1;            // block panel, y 90..204; banner and result areas
    int button_x0, button_x1;          // "Tiré" and "Bloc" buttons
    int count_x;                       // stock counts
    // The icon tables hold side 1 coordinates; 503 is the distance between the two block panels,
    // 513 - 10, so x 60 becomes 563 for side 2.
    int icon_dx;                       // added to the icons' x
};

// Entry 0 is a blank filler so that the side number is the index; code taking a side from outside
// checks it with valid_side first.
constexpr std::array<side_layout, 3> layouts = {{
    {},
    {96, 10, 87, 17, 140, 250, 155, 207, 10, 125, 15, 120, 95, 0},
    {511, 550, 627, 557, 388, 497, 403, 455, 513, 627, 518, 622, 598, 503},
}};

// The y of the stock counts: pile, then rows 1 to 4.
constexpr std::array<int, 5> count_y = {102, 126, 146, 166, 186};

struct icon_rect {
    int x0, y0, x1, y1;
};
// An icon is up to three overlapping outlines, of which the first count are drawn. The overlaps
// make the inner lines: 60..68 and 64..72 together show a bar of three cells, each 4 pixels wide.
struct icon {
    int count;
    std::array<icon_rect, 3> rects;
};

// Row icons, side 1 coordinates: row 1 bar, row 2 upright bar, row 3 cross, row 4 square.
constexpr std::array<icon, 5> row_icons = {{
    {},
    {2, {{{60, 127, 68, 131}, {64, 127, 72, 131}}}},
    {2, {{{64, 143, 68, 151}, {64, 147, 68, 155}}}},
    {2, {{{64, 163, 68, 175}, {60, 167, 72, 171}}}},
    {3, {{{60, 183, 68, 195}, {64, 183, 72, 195}, {60, 187, 72, 191}}}},
}};
// The drawn block on "Tiré", by shape (1 bar, 2 upright bar, 3 square, 4 cross).
constexpr std::array<icon, 5> drawn_icons = {{
    {},
    {2, {{{60, 103, 68, 107}, {64, 103, 72, 107}}}},
    {2, {{{64, 99, 68, 107}, {64, 103, 68, 111}}}},
    {3, {{{60, 99, 68, 111}, {64, 99, 72, 111}, {60, 103, 72, 107}}}},
    {2, {{{64, 99, 68, 111}, {60, 103, 72, 107}}}},
}};

// Serves for side numbers and for board values alike; it keeps 0 and stray values from indexing
// the per-side arrays.
bool valid_side(int side) { return side == 1 || side == 2; }

// Draws in the current colour and line style, which the caller sets beforehand.
void draw_icon(const icon& i, int dx)
{
    for (int k = 0; k < i.count; ++k)
        rectangle(i.rects[k].x0 + dx, i.rects[k].y0, i.rects[k].x1 + dx, i.rects[k].y1);
}

void text_style()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
}

// Top-left corner of cell (row, col).
int cell_x(int col) { return game_state.board_left + col * game_state.cell_size; }
// Rows go with y and columns with x. Both helpers read the stored geometry, so
// compute_board_geometry must have run for the current board size.
int cell_y(int row) { return game_state.board_top + row * game_state.cell_size; }

} // namespace

int board_cell_size(int n)
{
    // The clamp keeps the index inside the table and away from its zero entries below 5.
    if (n < board_min_size) n = board_min_size;
    if (n > board_max) n = board_max;
    return cell_sizes[n];
}

int scheme_text_colour(int scheme)
{
    return scheme == 2 || scheme == 3 || scheme == 5 ? 15 : 0;
}

int scheme_accent_colour(int scheme)
{
    constexpr std::array<int, 7> accents = {7, 11, 9, 12, 10, 13, 14};
    return scheme >= 0 && scheme <= 6 ? accents[scheme] : 7;
}

const char* side_name(int side)
{
    // The computer's name is padded to the eight characters of the others, so it fills the same
    // width. Any side other than 1 gets the second name.
    if (side == 1) return game_settings.opponent == 0 ? " Micro  " : "Joueur 1";
    return "Joueur 2";
}

void compute_board_geometry()
{
    const int n = play_size();
    const int k = board_cell_size(n);
    // Centres the board in a 350-pixel square. For 16 cells of 21 pixels, 336 in all, the margin
    // is 7, giving left 152, top 87, right 488 and bottom 423. Each table size keeps n * k at 350
    // or less, so the margin is never negative.
    const int m = (350 - n * k) / 2;
    game_state.cell_size = static_cast<std::int16_t>(k);
    game_state.board_left = static_cast<std::int16_t>(m + 145);
    game_state.board_top = static_cast<std::int16_t>(m + 80);
    game_state.board_right = static_cast<std::int16_t>(game_state.board_left + n * k);
    game_state.board_bottom = static_cast<std::int16_t>(game_state.board_top + n * k);
}

int board_cell_at(int x, int y, int* row, int* col)
{
    const game_state_record& g = game_state;
    // The cell size is 0 until a geometry has been computed, and the divisions below need it
    // positive.
    if (g.cell_size <= 0) return 0;
    if (!(g.board_left < x && x < g.board_right && g.board_top < y && y < g.board_bottom)) return 0;
    // A grid line belongs to the cell on its right or below: with 10 cells from x 145, x 250 gives
    // 105 / 35 = column 3.
    int c = (x - g.board_left) / g.cell_size;
    int r = (y - g.board_top) / g.cell_size;
    // Geometry read back from a save file may not match the board in play.
    const int n = play_size();
    if (r >= n || c >= n) return 0;
    // A caller may pass null for an index it does not need; on a miss neither one is written.
    if (row) *row = r;
    if (col) *col = c;
    return 1;
}

void draw_board()
{
    // Comes first because the frame, the grid and later draw_cells all use the stored geometry.
    compute_board_geometry();
    const game_state_record& g = game_state;
    const game_settings_record& s = game_settings;
    const int n = play_size();

    hide_mouse();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(s.board_line_colour);
    setfillstyle(SOLID_FILL, s.board_border_colour);
    // With depth 0, bar3d gives a flat filled box outlined in the current line colour, so each
    // fill also draws its border.
    bar3d(135, 70, 505, 440, 0, 0);
    setfillstyle(SOLID_FILL, s.board_fill_colour);
    bar3d(g.board_left, g.board_top, g.board_right, g.board_bottom, 0, 0);
    // Four diagonals join the corners of the frame to those of the board, like a bevel.
    line(135, 70, g.board_left, g.board_top);
    line(135, 440, g.board_left, g.board_bottom);
    line(505, 70, g.board_right, g.board_top);
    line(505, 440, g.board_right, g.board_bottom);
    // Draws the left and top lines and the inner ones; the right and bottom edges come from the
    // outline of the box above.
    for (int i = 0; i < n; ++i) {
        const int x = g.board_left + i * g.cell_size;
        const int y = g.board_top + i * g.cell_size;
        line(x, g.board_top, x, g.board_bottom);
        line(g.board_left, y, g.board_right, y);
    }
    show_mouse();

    if (s.time_limit > 0) {
        draw_panel(270, 48, 370, 68, 6);
        hide_mouse();
        text_style();
        setcolor(0);
        outtextxy(285, 55, "Chrono:");
        // Shows the full limit at first; show_countdown later writes the seconds left at the same
        // place.
        outtextxy(345, 55, format_field(s.time_limit, 2));
        show_mouse();
    }
}

void draw_cells()
{
    game_state_record& g = game_state;
    const game_settings_record& s = game_settings;
    const int n = play_size();
    const int k = g.cell_size;

    // The counts are rebuilt from the board rather than adjusted move by move. lay_block leaves
    // them alone, so they are out of date after it until this routine runs.
    g.side[1].cells = 0;
    g.side[2].cells = 0;
    hide_mouse();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int x = cell_x(c);
            const int y = cell_y(r);
            const int v = g.board[r][c];
            // Any value other than 1 or 2 is painted as an empty cell.
            if (valid_side(v)) {
                draw_cell(x, y, k, k, s.pawn_colour[v], 1);
                ++g.side[v].cells;
            } else {
                setcolor(s.board_line_colour);
                setfillstyle(SOLID_FILL, s.board_fill_colour);
                // The box includes both border lines, so neighbours share an edge and the grid is
                // restored along with the cell.
                bar3d(x, y, x + k, y + k, 0, 0);
            }
        }
    }
    setcolor(0);
    show_mouse();
    // Must follow the loop, as it prints the counts just made.
    draw_score_panels();
}

void draw_score_panels()
{
    // In the test, side 2's score panel, which starts at x 388, would cover the end of the title
    // panel, which runs to 420.
    if (game_state.test_mode) return;
    for (int side = 1; side <= 2; ++side) {
        const side_layout& l = layouts[side];
        const int scheme = game_settings.panel_scheme[side];
        draw_panel(l.score_x0, 48, l.score_x1, 68, scheme);
        hide_mouse();
        text_style();
        setcolor(scheme_text_colour(scheme));
        // Writes only the name's text; its panel is drawn by draw_side_panel.
        outtextxy(l.name_text_x, 62, side_name(side));
        outtextxy(l.score_text_x, 55, "Score:");
        outtextxy(l.score_count_x, 55, format_field(game_state.side[side].cells, 4));
        setcolor(0);
        show_mouse();
    }
}

void draw_side_panel(int side, int active)
{
    if (!valid_side(side)) return;
    const side_layout& l = layouts[side];
    const side_state& st = game_state.side[side];
    // An inactive side falls back to scheme 0, which gives black text, and its pawn tile takes
    // colour 0.
    const int scheme = active ? game_settings.panel_scheme[side] : 0;
    const int text = scheme_text_colour(scheme);

    text_style();
    draw_cell(l.pawn_x, 50, 30, 30, active ? game_settings.pawn_colour[side] : 0, 1);
    draw_panel(l.name_x0, 54, l.name_x1, 76, scheme);
    draw_panel(l.score_x0, 48, l.score_x1, 68, scheme);
    draw_panel(l.block_x0, 90, l.block_x1, 204, scheme);
    draw_button(l.button_x0, 95, l.button_x1, 115, 1, 5, "Tiré"_cp, scheme, 0);
    // The loop counts from 0 but stands for stock rows 1 to 4: the buttons start at y 119, 139,
    // 159 and 179, each sharing an edge with the next.
    for (int row = 0; row < 4; ++row)
        draw_button(l.button_x0, 119 + 20 * row, l.button_x1, 139 + 20 * row, 1, 5, "Bloc", scheme, 0);

    hide_mouse();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    // Set before the icons as well as the texts, because draw_icon uses the current colour.
    setcolor(text);
    outtextxy(l.name_text_x, 62, side_name(side));
    outtextxy(l.score_text_x, 55, "Score:");
    outtextxy(l.score_count_x, 55, format_field(st.cells, 4));

    for (int row = 1; row <= 4; ++row) draw_icon(row_icons[row], l.icon_dx);
    // With no drawn block recorded, drawn_shape is 0 and question marks take the icon's place; the
    // test also guards the table index.
    if (st.drawn_shape >= 1 && st.drawn_shape <= 4)
        draw_icon(drawn_icons[st.drawn_shape], l.icon_dx);
    else
        outtextxy(60 + l.icon_dx, 102, "??");

    setcolor(15);
    // The lines at 116, 117 and 118 fill the gap between the pile's button, ending at 115, and the
    // first row's, starting at 119; the one at 200 closes the column.
    line(l.button_x0, 116, l.button_x1, 116);
    line(l.button_x0, 200, l.button_x1, 200);
    setcolor(active ? scheme_accent_colour(scheme) : 7);
    line(l.button_x0, 117, l.button_x1, 117);
    setcolor(0);
    line(l.button_x0 + 1, 118, l.button_x1, 118);
    show_mouse();

    draw_stock_counts(side);
}

void draw_stock_counts(int side)
{
    if (!valid_side(side)) return;
    const side_layout& l = layouts[side];
    const side_state& st = game_state.side[side];
    hide_mouse();
    text_style();
    setcolor(scheme_text_colour(game_settings.panel_scheme[side]));
    outtextxy(l.count_x, count_y[0], format_field(st.draw_stock, 2));
    // count_y keeps the pile at index 0, so the stock row number serves directly as the index.
    for (int row = 1; row <= 4; ++row) outtextxy(l.count_x, count_y[row], format_field(st.row_stock[row], 2));
    setcolor(0);
    show_mouse();
}

void redraw_sides()
{
    // Any value other than 1 is treated as side 2 to move.
    if (game_state.side_to_move == 1) {
        draw_side_panel(1, 1);
        draw_side_panel(2, 0);
    } else {
        draw_side_panel(2, 1);
        draw_side_panel(1, 0);
    }
    // The side panels print the cell counts as they stood; this recounts them and, outside the
    // test, draws the score panels again with the new figures.
    draw_cells();
    beep();
}

void draw_turn_banner()
{
    hide_mouse();
    setcolor(7);
    setfillstyle(SOLID_FILL, 7);
    // Both areas are cleared first, so the banner disappears from the side that has just played.
    // With side_to_move outside 1..2 both stay blank.
    bar3d(10, 330, 125, 410, 0, 0);
    bar3d(513, 330, 627, 410, 0, 0);
    show_mouse();

    const int side = game_state.side_to_move;
    if (valid_side(side)) {
        const side_layout& l = layouts[side];
        const int scheme = game_settings.panel_scheme[side];
        draw_panel(l.block_x0, 330, l.block_x1, 410, scheme);
        const int x = side == 1 ? 35 : 535;
        hide_mouse();
        text_style();
        setcolor(scheme_text_colour(scheme));
        outtextxy(x, 345, " C'est");
        outtextxy(x, 360, " à vous"_cp);
        outtextxy(x, 375, "de jouer");
        setcolor(0);
        show_mouse();
    }
    draw_score_panels();
}

void flash_cell()
{
    // The target is not checked here, and place_block flashes before lay_block tests it, so
    // callers must set a cell on the board.
    const int x = cell_x(game_state.target_col);
    const int y = cell_y(game_state.target_row);
    const int k = game_state.cell_size;
    // Four rounds of two 30 ms waits hold the program for about 240 ms.
    for (int i = 0; i < 4; ++i) {
        hide_mouse();
        setcolor(15);
        setfillstyle(INTERLEAVE_FILL, 0);
        // The first box stays one pixel inside the grid lines and the second four, so the grid
        // itself is not overwritten.
        bar3d(x + 1, y + 1, x + k - 1, y + k - 1, 0, 0);
        show_mouse();
        platform::delay_ms(30);
        hide_mouse();
        setcolor(0);
        setfillstyle(INTERLEAVE_FILL, 14);
        bar3d(x + 4, y + 4, x + k - 4, y + k - 4, 0, 0);
        show_mouse();
        platform::delay_ms(30);
    }
}

void draw_game_buttons(int with_new_and_file)
{
    // The bar is drawn first because the buttons lie on top of it.
    draw_game_menu_bar();
    text_style();
    if (with_new_and_file == 1) {
        draw_button(4, 4, 71, 22, 1, 5, "Nouveau", 2, 1);
        draw_button(71, 4, 136, 22, 1, 5, "Fichier", 2, 1);
    }
    draw_button(440, 22, 634, 40, 1, 5, "Sauvegarde:", 2, 1);
    hide_mouse();
    setcolor(15);
    // An empty name, as clear_board leaves it, or one starting with a space counts as none. The
    // unsigned cast keeps accented first letters, whose codes are above 127, from comparing as
    // negative.
    const bool named = static_cast<unsigned char>(save_name[0]) > ' ';
    outtextxy(535, 28, named ? save_name : "Aucun");
    setcolor(0);
    show_mouse();
}

void set_game_cursor(int shape)
{
    if (shape >= 1 && shape <= 4)
        set_mouse_cursor(game_settings.opaque_cursor ? 18 + shape : 22 + shape);
    else
        set_mouse_cursor(user_cursor);
}

void show_countdown()
{
    const game_settings_record& s = game_settings;
    game_state_record& g = game_state;
    if (s.time_limit <= 0 || !g.game_running) return;

    // A limit of 30 with 12 seconds gone leaves 18. The value goes below zero once the time is up;
    // this routine only shows it and does not end the move.
    std::int64_t left = s.time_limit - (platform::calendar_seconds() - g.move_start_time);
    // Passes 99 when the limit is larger or the clock was set back after the move began. Limiting
    // before the cast also keeps the value within 16 bits.
    if (left > 99) left = 99;
    if (left < -9) left = -9; // shown in two characters
    g.remaining_seconds = static_cast<std::int16_t>(left);
    if (g.remaining_seconds == 10) beep();

    hide_mouse();
    setcolor(14);
    setfillstyle(SOLID_FILL, 14);
    // Paints over the old digits first, since outtextxy draws the characters without clearing what
    // lies behind them.
    bar3d(340, 54, 362, 64, 0, 0);
    text_style();
    setcolor(0);
    outtextxy(345, 55, format_field(g.remaining_seconds, 2));
    show_mouse();
}
