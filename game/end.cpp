// The end of a game and its results.
#include "game/end.h"

#include <cstdint>

#include "game/screen.h"
#include "game/state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "storage/files.h"
#include "storage/scores.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

// Blocks left over count towards the winner's score: stocks of 2, 1, 1 and 0 in rows 1 to 4 with 3
// still in the pile give 6 + 3 + 9 + 0 + 12 = 30. Any side other than 1 or 2 weighs 0.
int stock_weight(int side)
{
    if (side != 1 && side != 2) return 0;
    const side_state& s = game_state.side[side];
    return 3 * s.row_stock[1] + 3 * s.row_stock[2] + 9 * s.row_stock[3] + 5 * s.row_stock[4] +
           4 * s.draw_stock;
}

// All divisions are whole-number and run left to right, so regrouping them changes scores. With 60
// cells against 40, stock 35, n 10 and level 2, the margin is 20 + 3 = 23 and the points are 23 *
// 100 * 2 / 10 = 460.
int winner_points(int cells_won, int cells_lost, int stock, int n, int level)
{
    if (n < 1) return 0;
    const std::int32_t margin = cells_won - cells_lost + stock / n;
    std::int32_t points = margin * (1000 / n) * level / n;
    if (points > max_points) points = max_points;
    if (points < 0) points = 0;
    return points;
}

void end_game()
{
    game_state_record& g = game_state;
    set_game_cursor(0);
    g.unsaved_moves = 0;
    g.game_running = 0;

    // With depth 0 bar3d draws a flat box; outline and fill share colour 7, which blanks both side
    // areas before the winner's panel is drawn partly over one.
    hide_mouse();
    setcolor(7);
    setfillstyle(SOLID_FILL, 7);
    bar3d(10, 300, 125, 380, 0, 0);
    bar3d(513, 300, 627, 380, 0, 0);
    setcolor(0);
    show_mouse();

    const int cells1 = g.side[1].cells;
    const int cells2 = g.side[2].cells;
    int winner = 2;
    // On equal cells winner stays 2 and points keeps its earlier value; announce_result compares
    // the cells again, so that 2 is not taken for a win.
    if (cells1 != cells2) {
        winner = cells1 > cells2 ? 1 : 2;
        const int loser = 3 - winner;
        g.points = static_cast<std::int16_t>(winner_points(g.side[winner].cells, g.side[loser].cells,
                                                           stock_weight(winner), play_size(),
                                                           game_settings.level));

        const int scheme = game_settings.panel_scheme[winner];
        if (winner == 1)
            draw_panel(10, 330, 125, 410, scheme);
        else
            draw_panel(513, 330, 627, 410, scheme);
        const int x = winner == 1 ? 30 : 533;
        hide_mouse();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        setcolor(scheme_text_colour(scheme));
        outtextxy(x + 15, 344, "BRAVO");
        outtextxy(x + 5, 358, "vous avez");
        outtextxy(x, 372, "gagné avec"_cp);
        // The leading blanks leave room for the number, drawn next from the same x.
        outtextxy(x, 388, "      pts");
        outtextxy(x, 388, format_field(g.points, 4));
        setcolor(0);
        show_mouse();
    }
    announce_result(winner);
}

// Only a human winner gets as far as the top twenty: a tie, then a win by the computer as side 1,
// return early.
void announce_result(int w)
{
    game_state_record& g = game_state;
    if (g.side[1].cells == g.side[2].cells) {
        message_bar("Egalité, donc pas de jaloux. Refaites une partie pour vous départager. "
                    "Appuyez une touche ou cliquez"_cp);
        return;
    }
    if (w == 1 && game_settings.opponent == 0) {
        message_bar("Le micro a gagné. Vous ferez mieux la prochaine fois.     "
                    "Appuyez une touche ou cliquez SVP."_cp);
        return;
    }
    g.unsaved_moves = 0;
    g.game_running = 0;
    g.side_to_move = static_cast<std::int16_t>(w);
    redraw_sides();
    if (w == 1)
        message_bar("Bravo !! Le joueur 1 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp);
    else
        message_bar("Bravo !! Le joueur 2 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp);
    enter_top_twenty(1);
}
