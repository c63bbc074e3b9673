// The game screen: board, cells, side panels, score panels, the clock panel
// with the move countdown, the banner of the side to move.
//
// Layout (x from the left, y from the top, both inclusive):
//   menu bar            (0,0)-(639,45)
//   pawn tile 30 x 30   side 1 at (96,50), side 2 at (511,50)
//   name panel          (10,54)-(87,76)      (550,54)-(627,76)
//   score panel         (140,48)-(250,68)    (388,48)-(497,68)
//   clock panel         (270,48)-(370,68), only with a time limit
//   block panel         (10,90)-(125,204)    (513,90)-(627,204)
//   "Tiré", "Bloc" x 4  (15,95)-(120,115), then rows of 20 pixels from y 119
//   turn banner, result (10,330)-(125,410)   (513,330)-(627,410)
//   board frame         (135,70)-(505,440); the board centred in (145,80)-(495,430)
//
// Every routine hides the mouse cursor while it draws and shows it again
// after; texts are in the 8 x 8 font.
#pragma once

// Recomputes remaining_seconds from the move clock and shows it in the clock
// panel (beep at 10 seconds left).  Called on every cycle of wait_event; does
// nothing without a time limit or while no game is running.
void show_countdown();

// Blinks the cell (target_row, target_col): four times a white-on-black and a
// black-on-yellow interleave box, 30 ms each; the last pattern stays.
void flash_cell();
// Draws every cell of the board, recounts both sides' cells, then the score panels.
void draw_cells();
// One side's panels, buttons, icons and stock counts; active 1 or 0.
void draw_side_panel(int side, int active);
// Mouse cursor for shape 0 (the general pointer) to 4.
void set_game_cursor(int shape);

// cell_size and the four board edges from board_size.
void compute_board_geometry();
// The cell size of a board of n cells a side (n clamped to 5..20).
int board_cell_size(int n);
// The geometry, the frame, the empty board and its grid; the clock panel
// ("Chrono:" and the limit) when there is a time limit.
void draw_board();
// Both score panels with the names and cell counts (nothing in the overflow test).
void draw_score_panels();
// The five stock counts of a side: the pile, then rows 1 to 4.
void draw_stock_counts(int side);
// The side to move active, the other inactive, all cells, then beep.
void redraw_sides();
// Clears both banner areas and tells the side to move that it is its turn.
void draw_turn_banner();
// The game look of the menu bar, then "Nouveau" and "Fichier" when
// with_new_and_file is 1, and always "Sauvegarde:" with the save in use.
void draw_game_buttons(int with_new_and_file);

// 1 when (x, y) lies strictly inside the board's edges; then *row and *col
// (when given) receive the cell under it.  0 elsewhere, grid lines of the
// outer edge included.
int board_cell_at(int x, int y, int* row, int* col);

// The colours that go with a panel scheme: the text (white on schemes 2, 3
// and 5, black on the others) and the accent line of the block panel.
int scheme_text_colour(int scheme);
int scheme_accent_colour(int scheme);
// The name a side's panels show: " Micro  " or "Joueur 1", "Joueur 2".
const char* side_name(int side);
