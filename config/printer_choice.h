// Item 1 of the configuration: the printer that receives the screen dumps.
//
// A list of eight rows in the work panel, x 30..229: the six printer models,
// the printer without graphics (0) and the leave row; the model in force is
// drawn pressed and named under "Sélection actuelle:".  A digit 0..6 (or a
// click on its row) writes the model's digit at offset 20 of CONFIGUR.MAT at
// once and puts it in force; Escape, Enter, Q, Alt+Q and the leave row
// change nothing.
#pragma once

// The whole item, from the configuration menu.
void choose_printer();
// The eight rows, the current model's row pressed, its name; the pointer
// placed at (225, 415).
void draw_printer_list();
// What a click at mouse_y chooses: the model 0..6, -1 the leave row, or
// no_printer_row between rows.  The x coordinate is not tested.
inline constexpr int no_printer_row = -100;
int printer_row_at();
