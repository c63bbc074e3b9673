// What changed on the screen since a backend last showed it, found without
// looking at the whole frame.
//
// Everything that writes into the framebuffer says where (the drawing
// routines of graphics.h, the reset; anything else that writes into
// platform::framebuffer() directly calls platform::screen_changed).  The
// marks are kept per row, as the leftmost and rightmost pixel touched.  A
// backend keeps a shown_screen: refresh_shown() brings it up to date with
// the framebuffer and the mouse cursor, looking only at the marked rows and
// at the cursor's old and new boxes, and answers the areas whose pixels
// really changed, which the backend converts and sends.  The window and the
// web page share this one piece.
//
// Only platform/ includes this header.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>

namespace platform::changes {

// A rectangle of screen pixels, right and bottom excluded.
struct area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The last box marked, ends excluded: a box inside it is marked already
// (a cell's strokes inside the cell's box cost one comparison each).
extern area last_marked;
void mark_rows(int left, int top, int right, int bottom);

// Pixels (left..right, top..bottom), ends included, were written.  Clipped
// to the screen; nothing for an empty box.
inline void mark(int left, int top, int right, int bottom) {
    if (left >= last_marked.x0 && right < last_marked.x1 && top >= last_marked.y0 && bottom < last_marked.y1)
        return;
    mark_rows(left, top, right, bottom);
}
void mark_all();
// Something was written since the last take().
bool pending();
// The marked rows as at most max rectangles (runs of marked rows, joined
// when fewer than gap unmarked rows lie between, with the columns marked in
// them; the rest in one when there are more), and the marks forgotten.
int take(area* out, int max, int gap = 4);

// The cursor as it is composited over the screen.
struct cursor_look {
    bool visible = false;
    int x = 0, y = 0;
    std::array<std::uint16_t, 32> shape{};
    bool operator==(const cursor_look&) const = default;
    area box() const; // its 16 x 16 pixels, clipped to the screen (empty when hidden)
};

// The cursor as the mouse driver shows it now.
cursor_look current_cursor();
// Composites cursor c onto image (640 x 480 colour indices), inside clip only.
void composite(const cursor_look& c, std::uint8_t* image, area clip);

// The picture a backend shows: the framebuffer with the cursor over it.
struct shown_screen {
    std::array<std::uint8_t, screen_width * screen_height> image{};
    cursor_look cursor; // the cursor as image has it
    bool fresh = false;  // image has been made from the framebuffer once
};

// The cursor would look different from what s shows.
bool cursor_moved(const shown_screen& s);

// Brings s.image up to date; returns how many areas of it changed (written
// into out, at most max; when there are more, the last one holds the rest).
// The first call makes the whole image and answers it whole.
int refresh_shown(shown_screen& s, area* out, int max);

} // namespace platform::changes
