// What surrounds every screen: the dark background, the work area between
// the menu bar and the bottom strip, the title cell, the status line with the
// date, the running clock and the credit cell; and the welcome screen the
// main menu shows in the work area when nothing else is there.
//
// Screen regions, in pixels:
//   menu bar     (0, 0)-(639, 45)        drawn by the main menu
//   work area    (1, 46)-(638, 443)
//   bottom line  (1, 444)-(638, 444)
//   side strips  (1, 444)-(179, 456) and (397, 444)-(638, 456)
//   title cell   (179, 445)-(397, 475)
//   date cell    (6, 460)-(94, 474)
//   clock cell   (101, 460)-(174, 474)
//   credit cell  (402, 460)-(634, 474)
//
// Every routine hides the mouse while it draws and shows it again after.
#pragma once

// The whole screen dark grey (8) with a white border line.
void fill_screen();
// Box (1, 46)-(638, 443) light grey (7), white outline; leaves the drawing
// colour black.
void clear_work_area();
// The work area tiled with 35 x 23 brown tiles of 18 x 17 pixels.
void draw_tiled_background();
// Tiles, bottom strip, title cell, clock and status cells.
void draw_screen_frame();
// The date cell and the credit cell.
void draw_status_cells();
// The whole clock cell, " H:MM:SS" at (107, 464).
void draw_clock();
// Redraws only the parts of the clock that may have changed: the seconds
// always, the minutes in the first two seconds of a minute, the hour in the
// first five seconds of an hour, and the date cell during the first minute
// of the day.  Called on every cycle of wait_event.
void update_clock();
// The screen frame and the welcome panels.
void draw_welcome();

// The credit texts: one line of the 8 x 8 font for the credit cell, two lines
// of the small font for the second welcome panel (code page 437).
extern const char* const credit_line;
extern const char* const credit_panel_line1;
extern const char* const credit_panel_line2;
