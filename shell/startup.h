// Start-up and shutdown: main brings up the screen, paints the splash,
// checks the mouse and the display, loads the configuration, runs the main
// menu, and on the way out records the current save name and empties the
// work file before closing the screen.
#pragma once

// 1 when the display is accepted and the configuration has been loaded; 0
// when the program must end (the message has been shown and, where the
// failure calls for it, a key awaited).
int check_display();

// The display test of check_display: an adapter detected as VGA passes
// whatever its mode, and so does one detected in mode 2 under another driver
// number.
int display_accepted(int driver, int mode);

// The start-up pattern: fifteen nested boxes filled in colours 0..14, each
// framed by a 3-pixel white line; leaves the line thickness at 1.
void draw_splash();
