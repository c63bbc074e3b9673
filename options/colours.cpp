// The colour settings screen: the empty board and both side panels as a game
// shows them, with seven buttons over them; each click on a zone steps one
// colour and the screen is drawn again at once.
#include "options/colours.h"

#include <cstdint>

#include "game/screen.h"
#include "game/state.h"
#include "platform/graphics.h"
#include "shell/frame.h"
#include "shell/menu.h"
#include "storage/config_file.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// A zone of the screen, edges included.
struct zone {
    int x0, y0, x1, y1;
};

bool inside(const zone& z, int x, int y)
{
    return x >= z.x0 && x <= z.x1 && y >= z.y0 && y <= z.y1;
}

// The lower zones of the panel schemes reach down to the bottom of the screen.
constexpr zone scheme1_upper = {141, 0, 249, 69};
constexpr zone scheme1_lower = {11, 96, 124, 479};
constexpr zone scheme2_upper = {389, 0, 496, 69};
constexpr zone scheme2_lower = {514, 96, 626, 479};
constexpr zone pawn1_zone = {11, 0, 125, 69};
constexpr zone pawn2_zone = {512, 0, 624, 69};
constexpr zone fill_zone = {161, 201, 389, 219};
constexpr zone lines_zone = {161, 226, 389, 244};
constexpr zone border_zone = {161, 251, 389, 269};
constexpr zone quit_zone = {570, 0, 633, 21};

// The places of the buttons, cleared in black before they are drawn.
constexpr zone black_boxes[7] = {
    {155, 195, 395, 225}, {155, 220, 395, 250}, {155, 245, 395, 275}, {10, 395, 195, 425},
    {440, 395, 625, 425}, {5, 45, 90, 85},      {545, 45, 630, 85},
};

// One step: the next value, back to `first` after `last` (and from any
// value outside first..last, as an edited file may leave).
void step(std::int16_t& value, int first, int last)
{
    if (value >= first && value < last)
        ++value;
    else
        value = static_cast<std::int16_t>(first);
}

// A button in the look of a colour value.  The values 0..13 are button
// styles; the colours 14 (yellow) and 15 (white) are not, and show as a
// plain raised button whose face is that colour, with black text.  Anything
// else takes the widget's neutral grey.
void draw_colour_button(int x0, int y0, int x1, int y1, const char* text, int value)
{
    if (value != 14 && value != 15) {
        draw_button(x0, y0, x1, y1, 1, 5, text, value, 0);
        return;
    }
    hide_mouse();
    setfillstyle(SOLID_FILL, value);
    setcolor(0);
    bar3d(x0, y0, x1, y1, 0, 0);
    setcolor(15);
    line(x0 + 1, y0 + 1, x1 - 2, y0 + 1);
    line(x0 + 1, y0 + 1, x0 + 1, y1 - 1);
    setcolor(0);
    line(x0 + 2, y1 - 1, x1 - 1, y1 - 1);
    line(x1 - 1, y0 + 2, x1 - 1, y1 - 1);
    outtextxy(x0 + 5, y0 + 5, text);
    show_mouse();
}

void draw_colour_screen()
{
    const game_settings_record& s = game_settings;
    draw_board();
    draw_side_panel(1, 1);
    draw_side_panel(2, 1);

    hide_mouse();
    setfillstyle(SOLID_FILL, 0);
    setcolor(0);
    for (const zone& b : black_boxes) bar3d(b.x0, b.y0, b.x1, b.y1, 0, 0);
    show_mouse();

    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_colour_button(160, 200, 390, 220, "Changer le fond du plateau", s.board_fill_colour);
    draw_colour_button(160, 225, 390, 245, "Modifier les lignes plateau", s.board_line_colour);
    draw_colour_button(160, 250, 390, 270, "Modifier le bord du plateau", s.board_border_colour);
    draw_colour_button(15, 400, 190, 420, "Tableau joueur gauche", s.panel_scheme[1]);
    draw_colour_button(445, 400, 620, 420, "Tableau joueur droite", s.panel_scheme[2]);
    draw_colour_button(10, 50, 85, 80, "Joueur 1", s.pawn_colour[1]);
    draw_colour_button(550, 50, 625, 80, "Joueur 2", s.pawn_colour[2]);

    hide_mouse();
    setcolor(0);
    outtextxy(70, 67, "\x1a");
    outtextxy(560, 67, "\x1b");
    show_mouse();
}

// Steps the colour of the zone under (x, y); nothing outside every zone.
void step_zone_at(int x, int y)
{
    game_settings_record& s = game_settings;
    if (inside(scheme1_upper, x, y) || inside(scheme1_lower, x, y))
        step(s.panel_scheme[1], 1, 6);
    else if (inside(scheme2_upper, x, y) || inside(scheme2_lower, x, y))
        step(s.panel_scheme[2], 1, 6);
    else if (inside(pawn1_zone, x, y))
        step(s.pawn_colour[1], 0, 14);
    else if (inside(pawn2_zone, x, y))
        step(s.pawn_colour[2], 0, 14);
    else if (inside(fill_zone, x, y))
        step(s.board_fill_colour, 0, 15);
    else if (inside(lines_zone, x, y))
        step(s.board_line_colour, 0, 15);
    else if (inside(border_zone, x, y))
        step(s.board_border_colour, 0, 15);
}

} // namespace

void edit_colours()
{
    draw_game_menu_bar();
    clear_work_area();
    for (;;) {
        draw_colour_screen();
        const int e = wait_event();
        if (e == code_escape || e == code_enter || e == letter_code('Q') || e == code_both_click || e == code_middle_click)
            break;
        if (e == code_left_click) {
            if (inside(quit_zone, mouse_x, mouse_y)) break;
            step_zone_at(mouse_x, mouse_y);
        }
    }
    save_configuration();
    menu_item = 0;
}
