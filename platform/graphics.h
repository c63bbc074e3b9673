// Drawing on the 640 x 480, 16-colour screen, with the operations and the
// behaviour the game was written against (the VGA graphics library of the
// PC): current colour, fill style, line style and text style; boxes, lines,
// ellipses, stroked and bitmap text; saving and restoring rectangles.
// Everything draws into platform::framebuffer() and is clipped to the screen.
//
// Colour rule: a colour value is used through its low four bits (20 draws as
// 4, 63 as 15).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- set-up
// Driver and fonts are linked into the program: registration always
// succeeds (returns 0 or more); initgraph opens the screen (driver 9, VGA,
// mode 2, 640 x 480 x 16) and clears it; detectgraph reports VGA mode 2.
inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;
inline constexpr int grOk = 0;
int registerbgidriver(int driver);          // the linked VGA driver
int registerbgifont(int font);              // 1 triplex, 2 small, 3 sans-serif
void initgraph(int* driver, int* mode, const char* path);
int graphresult();                          // result of the last set-up call; 0 ok
void detectgraph(int* driver, int* mode);
void closegraph();

// ---------------------------------------------------------------- styles
inline constexpr int SOLID_LINE = 0;
inline constexpr int NORM_WIDTH = 1;
inline constexpr int THICK_WIDTH = 3;
inline constexpr int EMPTY_FILL = 0, SOLID_FILL = 1, LINE_FILL = 2, LTSLASH_FILL = 3,
                     SLASH_FILL = 4, BKSLASH_FILL = 5, LTBKSLASH_FILL = 6, HATCH_FILL = 7,
                     XHATCH_FILL = 8, INTERLEAVE_FILL = 9, WIDE_DOT_FILL = 10, CLOSE_DOT_FILL = 11;
void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void setlinestyle(int style, unsigned pattern, int thickness);
// The line style as last set: lines are drawn solid whatever the style and
// pattern; thickness reads NORM_WIDTH or THICK_WIDTH, as lines are drawn.
struct linesettingstype {
    int linestyle;
    unsigned upattern;
    int thickness;
};
void getlinesettings(linesettingstype* lineinfo);

// Fonts: 0 the 8 x 8 bitmap font (size 1 = 8 x 8 pixels a character, size n
// = 8n x 8n), 1 triplex, 2 small, 3 sans-serif (stroked, scaled by size).
// Direction 0 horizontal, 1 vertical reading upwards.
inline constexpr int DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3;
inline constexpr int HORIZ_DIR = 0, VERT_DIR = 1;
void settextstyle(int font, int direction, int size);

// ---------------------------------------------------------------- drawing
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);                 // colour index 0..15; 0 off screen
void line(int x1, int y1, int x2, int y2);  // current colour and thickness
void rectangle(int left, int top, int right, int bottom); // outline
void bar(int left, int top, int right, int bottom);       // filled, no outline
// depth 0, no top: the box filled with the current fill and outlined in the
// current colour and line thickness.
void bar3d(int left, int top, int right, int bottom, int depth, int top_flag);
// Filled with the current fill, outlined in the current colour.
void fillellipse(int x, int y, int x_radius, int y_radius);

// Text, top-left corner at (x, y); for direction 1 the text reads upwards
// and (x, y) is the top-left corner of the rotated box.  Every pixel of a
// text lies inside its box of textwidth x textheight (turned for direction
// 1); textheight is the font's line box, the same for every text.  Heights
// of the stroked fonts: triplex 24 at size 1, small 12 at size 4,
// sans-serif 37 at size 4.  Any byte may be drawn; each font has a glyph
// for all 256.
void outtextxy(int x, int y, const char* cp437_text);
int textwidth(const char* cp437_text);      // in the current text style
int textheight(const char* cp437_text);

// ---------------------------------------------------------------- images
// A saved rectangle: a 4-byte header (width, height) and the pixels packed
// two a byte, as compact as the VGA's 4 bits a pixel, so that the box
// (507, 368)-(630, 421) fits in a 3700-byte buffer (3352 bytes).  Pixels
// off the screen read as 0 and are not written back.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* buffer);
inline constexpr int COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;
void putimage(int left, int top, const void* buffer, int op);
