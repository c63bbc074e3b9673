// Helpers shared by the tests of the program's shell: two shots of the
// running program compared with the clock left aside, and the start-up
// splash as it must look.
#pragma once

#include "support/support.h"

// Pixels in which two shots differ, the clock cell (101, 460)-(174, 474) left
// out since time runs between them; -1 when a shot is missing.  With
// skip_bar_edge, the line y 46 is left out too: a message bar clears
// (2, 25)-(638, 46) and the menu draws only its bar again, down to y 45.
inline int differing_pixels(const indexed_image& a, const indexed_image& b, bool skip_bar_edge = false)
{
    if (a.empty() || b.empty())
        return -1;
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool clock = x >= 101 && x <= 174 && y >= 460 && y <= 474;
            if (!clock && !(skip_bar_edge && y == 46))
                n += a.at(x, y) != b.at(x, y);
        }
    return n;
}

// The colour of (x, y) in the splash: box i (0..14) from (20i, 15i) to
// (639 - 20i, 479 - 15i) filled in colour i, its edges under a white line
// 3 pixels thick centred on them.
inline int expected_splash(int x, int y)
{
    int colour = 0;
    for (int i = 0; i <= 14; ++i) {
        const int l = 20 * i, t = 15 * i, r = 639 - 20 * i, b = 479 - 15 * i;
        const bool in_frame = x >= l - 1 && x <= r + 1 && y >= t - 1 && y <= b + 1;
        const bool inside = x >= l + 2 && x <= r - 2 && y >= t + 2 && y <= b - 2;
        if (inside)
            colour = i;
        else if (in_frame)
            colour = 15;
    }
    return colour;
}
