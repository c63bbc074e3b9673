// The in-place editors of four game options.  Each edits its value inside
// the value box of its button on the menu bar, with the four-way arrow
// cursor: Right, Up, "+" or the right button step up; Left, Down or the left
// button step down (a tone at the bounds); Home sets the lowest value; Page
// Up / Page Down step the time limit by ten.  Escape, Enter, both buttons or
// the middle button leave, keeping the edited value; the configuration file
// is written on every exit and menu_item is set back to 0.
#pragma once

void edit_level();      // game_settings.level, 1..9
void edit_board_size(); // game_settings.board_size, 5..20
void edit_time_limit(); // game_settings.time_limit, 0..99, 0 shown "Non"
void edit_overflow();   // game_settings.overflow, 0 "Non", 1 "Oui", 2 "Test"
