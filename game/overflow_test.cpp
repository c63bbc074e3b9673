// The overflow test screen: the player picks a block shape and clicks a
// cell; the board is emptied and the block laid there for side 1, wrapping
// round the edges it passes.  No game is played and nothing is counted.
#include "game/overflow_test.h"

#include "game/rules.h"
#include "game/screen.h"
#include "game/state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// Runs an event loop that shows where a block's cells land. Each event empties and redraws the
// board; then a digit or a click in the button column picks the shape, a click on the board lays
// it, and Escape, Q or a click at the top right ends the loop. Shape and target travel through
// game_state, which the rules and screen routines read. The title is drawn again after draw_board,
// whose clock panel overlaps it when there is a time limit. The caller must have set test_mode, or
// the choice panel stays undrawn.
void draw_title()
{
    draw_panel(250, 48, 420, 68, 6);
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    outtextxy(260, 55, "Test de débordement"_cp);
    show_mouse();
}

void draw_test_screen()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_button(4, 4, 71, 22, 2, 5, "Nouveau", 3, 1);
    draw_button(335, 22, 440, 40, 2, 5, "Déborde:"_cp, 3, 1);
    draw_panel(5, 70, 125, 195, 6);
    draw_panel(250, 48, 420, 68, 6);
    draw_panel(5, 310, 125, 440, 1);

    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    outtextxy(405, 28, "Test");
    setcolor(0);
    outtextxy(260, 55, "Test de débordement"_cp);
    outtextxy(15, 80, "DEBORDEMENT");
    outtextxy(15, 83, "___________");
    outtextxy(15, 100, "Cliquez sur");
    outtextxy(15, 115, "la case et");
    outtextxy(15, 130, "observez.");
    outtextxy(15, 145, "Pour quitter:");
    outtextxy(15, 160, "- <Echap> ou");
    outtextxy(15, 175, "- <Quitter>");
    outtextxy(15, 320, "Pour revenir");
    outtextxy(15, 335, "en mode jeu");
    outtextxy(15, 350, "sélectionner"_cp);
    outtextxy(15, 365, "Oui ou Non");
    outtextxy(15, 380, "pour le débor"_cp);
    outtextxy(15, 395, "-dement.");
    outtextxy(15, 410, "(sur le menu");
    outtextxy(15, 425, "principal)");
    show_mouse();
}

// The "bloc" button a click at y chooses (x already inside the buttons'
// column), 0 for none.
int shape_at(int y)
{
    // The bounds are strict, so 285, 307 and 329 choose nothing; y 290 gives shape 2, whose button
    // spans 287 to 304.
    if (263 < y && y < 285) return 1;
    if (285 < y && y < 307) return 2;
    if (307 < y && y < 329) return 3;
    if (329 < y && y < 350) return 4;
    return 0;
}

} // namespace

void draw_choice_panel()
{
    if (game_state.test_mode <= 0) return;
    draw_panel(510, 240, 635, 360, 6);
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    outtextxy(535, 248, "Choix bloc");
    outtextxy(535, 251, "__________");
    show_mouse();

    static const char* const labels[5] = {nullptr, "bloc 1:", "bloc 2:", "bloc 3:", "bloc 4:"};
    for (int k = 1; k <= 4; ++k)
        draw_button(520, 243 + 22 * k, 625, 260 + 22 * k, 1, 5, labels[k], 1, 6);
    // A value outside 1..4 leaves all four buttons unpressed and never indexes labels.
    const int chosen = game_state.selected_shape;
    if (chosen >= 1 && chosen <= 4)
        draw_button(520, 243 + 22 * chosen, 625, 260 + 22 * chosen, 2, 5, labels[chosen], 1, 6);

    // The buttons are numbered by shape: bar, upright bar, square, cross.
    hide_mouse();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(0);
    rectangle(591, 272, 606, 277);
    line(596, 272, 596, 277);
    line(601, 272, 601, 277);
    rectangle(596, 289, 601, 301);
    line(596, 293, 601, 293);
    line(596, 297, 601, 297);
    rectangle(591, 311, 601, 323);
    // The two outlines overlap between x 596 and 601, so their sides also form the square's inner
    // column lines.
    rectangle(596, 311, 606, 323);
    line(591, 315, 606, 315);
    line(591, 319, 606, 319);
    rectangle(596, 333, 601, 345);
    rectangle(591, 337, 606, 341);
    show_mouse();
}

void overflow_test()
{
    game_state_record& g = game_state;
    draw_test_screen();
    draw_choice_panel();

    for (;;) {
        int e = wait_event();
        // Every input starts again from an empty board.
        clear_board();
        draw_board();
        draw_title();

        if (e >= digit_code(1) && e <= digit_code(4)) {
            // The event code itself is stored as the shape, so digit_code(k) has to equal k.
            g.selected_shape = static_cast<std::int16_t>(e);
            draw_choice_panel();
        }
        if (e == code_left_click) {
            // The point is copied once, so the button, board and quit tests below all judge the
            // place clicked, even after the pointer is moved.
            const int x = mouse_x, y = mouse_y;
            if (520 < x && x < 625) {
                const int shape = shape_at(y);
                if (shape) g.selected_shape = static_cast<std::int16_t>(shape);
                set_game_cursor(g.selected_shape);
                draw_choice_panel();
            }
            int row = 0, col = 0;
            if (board_cell_at(x, y, &row, &col)) {
                g.target_row = static_cast<std::int16_t>(row);
                g.target_col = static_cast<std::int16_t>(col);
                const int k = g.cell_size;
                // Moves the pointer to the middle of the cell: with 10 cells of 35 pixels from x
                // 145, column 3 gives 145 + 105 + 17 = 267.
                set_mouse_position(g.board_left + col * k + k / 2, g.board_top + row * k + k / 2);
                place_block(1);
                // place_block ends by repainting the cells, which wipes its own flash; this second
                // one leaves the target marked within the laid block.
                flash_cell();
            }
            // The click is turned into Escape to share the exit below, which leaves the board
            // empty.
            if (569 < x && x < 634 && y < 20) e = code_escape;
        }
        if (e == code_escape || e == letter_code('Q')) break;
    }
    set_game_cursor(0);
}
