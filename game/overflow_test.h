// The overflow test screen: how the blocks wrap at the board's edges.
#pragma once

// Runs the screen until Escape, Q or "Quitter"; test_mode is set meanwhile.
void overflow_test();

// The "Choix bloc" panel at (510,240)-(635,360), the button of the current
// selected_shape pressed ("bloc 1:" to "bloc 4:" are numbered by shape: bar,
// upright bar, square, cross).  Draws nothing while test_mode is 0.
void draw_choice_panel();
