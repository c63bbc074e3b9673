// The main menu: a two-row bar of fourteen buttons across the top of the
// screen showing the current value of each game option, above the welcome
// screen and the F1 panel.  Every button is reached by a click and by its hot
// letter, all but "Perdus:" also by Alt with that letter; a right click asks
// for help.  The same bar, drawn grey, tops the game screen; its hit test and
// its help are shared with the game and the saved-games list.
//
// Items: 1 Nouveau, 2 Fichier, 3 Adv.:, 4 Taille:, 5 Recouvre:, 6 Perdus:,
// 7 Config, 8 Quitter (row 1, y 4..22); 9 Escape (leave after a question);
// 10 nIveau, 11 Meilleur sco, 12 cOuleurs, 13 Limite:, 14 Déborde:,
// 15 Sauvegarde: (row 2, y 22..40); 20 after a help screen.
#pragma once

#include <cstdint>

// State of the menu loop.
extern std::int16_t menu_item;      // current item, 0 none; drawn pressed (1..7, 10..15)
extern std::int16_t menu_chosen;    // an input has chosen menu_item
extern std::int16_t menu_code;      // the last input code the menu loop read
extern std::int16_t menu_pending;   // dispatch pending_item without waiting for input
extern std::int16_t pending_item;   // the value returned by the last launch routine; -1 at every dispatch
extern std::int16_t redraw_welcome; // redraw the welcome screen before waiting again

// The menu loop, from start-up until the player leaves.
void run_main_menu();
// The bar in its menu look, with the current values (menu_item pressed).
void draw_menu_bar();
// The bar in its game look: grey, "Quitter" kept in colour, nothing pressed.
void draw_game_menu_bar();
// draw_menu_bar and the F1 panel.
void draw_menu_screen();
// The item under (mouse_x, mouse_y), or 0: x strictly inside a button's
// range, y < 22 for row 1, 22 < y < 40 for row 2; shared edges give 0.
int menu_item_at();
// Shows the help topic of what lies under (mouse_x, mouse_y): a button of
// the bar or the F1 panel; anywhere else nothing.
void menu_item_help();
// The menu's handling of a left click (menu_code 100): sets menu_item and
// menu_chosen.
void menu_left_click();
