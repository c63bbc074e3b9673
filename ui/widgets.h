// Widgets: drawing routines that give every screen its look, and the
// one-line text entry.  They hold no state; each screen redraws a widget when
// its look must change and hit-tests clicks itself.  All draw with the mouse
// cursor hidden (edit_line moves the pointer away instead) and leave the
// drawing colour black.
#pragma once

// Shared text buffer: edited by edit_line, and a scratch area for texts that
// other screens build (status-line date and time, names read from files).
inline constexpr int line_buffer_size = 82;
extern char line_buffer[line_buffer_size];

// Bevelled text button over (x0, y0)-(x1, y1); state 1 raised, any other value
// pressed.  Text at (x0 + text_dx, y0 + 5) in the current text style; hot is
// the 1-based position of the underlined hot letter, 0 for none.  Styles 0..6
// (7..13 draw as 0..6); other styles draw a neutral grey look.
void draw_button(int x0, int y0, int x1, int y1, int state, int text_dx, const char* text,
                 int style, int hot);

// Raised panel with an engraved groove, over (x0, y0)-(x1, y1); styles 0..6.
void draw_panel(int x0, int y0, int x1, int y1, int style);

// Tile with a four-pixel bevel over (x, y)-(x + w, y + h); styles 0..14;
// framed > 0 adds an inner frame.
void draw_cell(int x, int y, int w, int h, int style, int framed);

// Edits the first len characters of line_buffer in place, text top-left at
// (x, y); colour fills the field when done (0 stands for 7).
// Returns 0 Escape, 1 Enter, 2 Up arrow, 3 Down arrow.
int edit_line(int x, int y, int len, int colour);
