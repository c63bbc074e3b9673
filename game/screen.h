// The game screen: board, cells, side panels, score panels, the clock panel
// with the move countdown, the banner of the side to move.
#pragma once

// Recomputes remaining_seconds from the move clock and shows it in the clock
// panel (beep at 10 seconds left).  Called on every cycle of wait_event.
void show_countdown();

// Blinks the cell (target_row, target_col).
void flash_cell();
// Draws every cell of the board, recounts both sides' cells, then the score panels.
void draw_cells();
// One side's panels, buttons, icons and stock counts; active 1 or 0.
void draw_side_panel(int side, int active);
// Mouse cursor for shape 0 (the general pointer) to 4.
void set_game_cursor(int shape);
