// The drawing operations of graphics.h, written directly into the
// framebuffer of the platform: spans for fills, a clipped Bresenham walk for
// lines, the bitmap and stroked fonts of platform/fonts/.
#include "platform/graphics.h"

#include "platform/fonts/fonts.h"
#include "platform/platform.h"
#include "platform/screen_changes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int screen_w = platform::screen_width;
constexpr int screen_h = platform::screen_height;

struct graphics_state {
    std::uint8_t colour = 15;
    int fill_pattern = SOLID_FILL;
    std::uint8_t fill_colour = 15;
    int line_style = SOLID_LINE;
    unsigned line_pattern = 0;
    int thickness = NORM_WIDTH;
    int font = DEFAULT_FONT;
    int direction = HORIZ_DIR;
    int size = 1;
};

graphics_state state;

// The framebuffer's place never changes: taken once, not a call a stroke.
std::uint8_t* const fb = platform::framebuffer();

inline bool on_screen(int x, int y) {
    return static_cast<unsigned>(x) < unsigned(screen_w) && static_cast<unsigned>(y) < unsigned(screen_h);
}

// A pixel whose place the caller marks as changed.
inline void put(int x, int y, std::uint8_t c) {
    if (on_screen(x, y)) fb[y * screen_w + x] = c;
}

inline void plot(int x, int y, std::uint8_t c) {
    if (!on_screen(x, y)) return;
    fb[y * screen_w + x] = c;
    platform::changes::mark(x, y, x, y);
}

// The fill patterns, 8 x 8, most significant bit leftmost, aligned on the
// screen (the pattern of pixel (x, y) is bit x & 7 of row y & 7).  A set bit
// takes the fill colour, a clear bit the background colour 0.
constexpr std::uint8_t fill_patterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // 0 empty: background
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // 3 light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}, // 4 thick slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}, // 5 thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // 6 light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, // 7 light hatch (grid)
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // 8 cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}, // 9 interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}, // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, // 11 close dots
};

// ---------------------------------------------------------------- spans

inline void store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
inline void store4(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void store2(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// n pixels (n >= 1) of colour c from p, in a few stores: two overlapping
// ones for up to 16 pixels, 8 bytes at a time up to 64, memset beyond.
inline void set_run(std::uint8_t* p, int n, std::uint8_t c) {
    const std::uint64_t v = 0x0101010101010101ULL * c;
    if (n >= 8) {
        if (n > 64) {
            std::memset(p, c, std::size_t(n));
            return;
        }
        for (int i = 0; i + 8 < n; i += 8) store8(p + i, v);
        store8(p + n - 8, v);
    } else if (n >= 4) {
        store4(p, std::uint32_t(v));
        store4(p + n - 4, std::uint32_t(v));
    } else if (n >= 2) {
        store2(p, std::uint16_t(v));
        store2(p + n - 2, std::uint16_t(v));
    } else {
        *p = c;
    }
}

// Clips the box (ends included) to the screen; false when nothing is left.
inline bool clip_box(int& left, int& top, int& right, int& bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen_w - 1);
    bottom = std::min(bottom, screen_h - 1);
    return left <= right && top <= bottom;
}

// Pixels x0..x1 of row y in colour c (clipped).
void solid_span(int y, int x0, int x1, std::uint8_t c) {
    if (y < 0 || y >= screen_h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, screen_w - 1);
    if (x0 > x1) return;
    set_run(fb + y * screen_w + x0, x1 - x0 + 1, c);
    platform::changes::mark(x0, y, x1, y);
}

// rows pixels of colour c down from p.
inline void set_column(std::uint8_t* p, int rows, std::uint8_t c) {
    for (; rows >= 4; rows -= 4, p += 4 * screen_w) {
        p[0] = c;
        p[screen_w] = c;
        p[2 * screen_w] = c;
        p[3 * screen_w] = c;
    }
    for (; rows > 0; --rows, p += screen_w) *p = c;
}

void wide_rows(int left, int top, int right, int bottom, std::uint8_t c);

// The rows of an already clipped box in colour c, the way of writing a
// row chosen once for the box: a column (a line down) one store a row,
// narrow rows in two overlapping stores, whole rows in one memset.
inline void solid_rows(int left, int top, int right, int bottom, std::uint8_t c) {
    if (left == right) set_column(fb + top * screen_w + left, bottom - top + 1, c);
    else wide_rows(left, top, right, bottom, c);
}

void wide_rows(int left, int top, int right, int bottom, std::uint8_t c) {
    std::uint8_t* p = fb + top * screen_w + left;
    const int width = right - left + 1;
    int rows = bottom - top + 1;
    const std::uint64_t v = 0x0101010101010101ULL * c;
    if (width == screen_w) {
        std::memset(p, c, std::size_t(rows) * screen_w);
    } else if (width < 4) {
        for (; rows > 0; --rows, p += screen_w) {
            store2(p, std::uint16_t(v));
            store2(p + width - 2, std::uint16_t(v));
        }
    } else if (width < 8) {
        for (; rows > 0; --rows, p += screen_w) {
            store4(p, std::uint32_t(v));
            store4(p + width - 4, std::uint32_t(v));
        }
    } else if (width <= 16) {
        for (; rows > 0; --rows, p += screen_w) {
            store8(p, v);
            store8(p + width - 8, v);
        }
    } else if (width <= 24) { // a board cell's rows
        for (; rows > 0; --rows, p += screen_w) {
            store8(p, v);
            store8(p + 8, v);
            store8(p + width - 8, v);
        }
    } else {
        for (; rows > 0; --rows, p += screen_w) set_run(p, width, c);
    }
}

inline void solid_box(int left, int top, int right, int bottom, std::uint8_t c) {
    if (!clip_box(left, top, right, bottom)) return;
    platform::changes::mark(left, top, right, bottom);
    solid_rows(left, top, right, bottom, c);
}

// The current fill style's 8 rows of 8 pixels, twice over, made when the
// style changes: the pixels from x on in row y are the 8 bytes at x & 7 of
// row y & 7, stored as they are 8 at a time.
struct fill_rows {
    int pattern = -1;
    std::uint8_t colour = 0;
    std::uint8_t rows[8][16];
};

fill_rows fill_cache;

const std::uint8_t* fill_row(int y) {
    if (fill_cache.pattern != state.fill_pattern || fill_cache.colour != state.fill_colour) {
        fill_cache.pattern = state.fill_pattern;
        fill_cache.colour = state.fill_colour;
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t bits = fill_patterns[state.fill_pattern][r];
            for (int x = 0; x < 16; ++x)
                fill_cache.rows[r][x] = (bits & (0x80 >> (x & 7))) ? state.fill_colour : 0;
        }
    }
    return fill_cache.rows[y & 7];
}

// Is the current fill one colour (solid, or empty: background 0)?
bool plain_fill(std::uint8_t* colour) {
    if (state.fill_pattern == SOLID_FILL) {
        *colour = state.fill_colour;
        return true;
    }
    if (state.fill_pattern == EMPTY_FILL) {
        *colour = 0;
        return true;
    }
    return false;
}

// Pixels x0..x1 (on the screen, x0 <= x1) of row y in the pattern row
// pattern: the word of 8 pixels that starts at x0 repeated, the last 8
// pixels as the word that starts there.
void pattern_run(int y, int x0, int x1, const std::uint8_t* pattern) {
    std::uint8_t* p = fb + y * screen_w;
    const int n = x1 - x0 + 1;
    if (n < 8) {
        for (int x = x0; x <= x1; ++x) p[x] = pattern[x & 7];
        return;
    }
    std::uint64_t v;
    std::memcpy(&v, pattern + (x0 & 7), 8);
    int x = x0;
    if (n >= 64) { // long rows 32 pixels a copy
        std::uint8_t block[32];
        for (int i = 0; i < 32; i += 8) std::memcpy(block + i, &v, 8);
        for (; x + 32 <= x1; x += 32) std::memcpy(p + x, block, 32);
    }
    for (; x + 8 <= x1; x += 8) store8(p + x, v); // x - x0 a multiple of 8: the same word
    std::memcpy(&v, pattern + ((x1 - 7) & 7), 8);
    store8(p + x1 - 7, v);
}

// The rows of an already clipped box in the current fill style.
void fill_rows_of(int left, int top, int right, int bottom) {
    std::uint8_t c;
    if (plain_fill(&c)) {
        solid_rows(left, top, right, bottom, c);
        return;
    }
    for (int y = top; y <= bottom; ++y) pattern_run(y, left, right, fill_row(y));
}

// Pixels x0..x1 of row y in the current fill style (clipped).
void fill_span(int y, int x0, int x1) {
    if (y < 0 || y >= screen_h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, screen_w - 1);
    if (x0 > x1) return;
    platform::changes::mark(x0, y, x1, y);
    fill_rows_of(x0, y, x1, y);
}

// ---------------------------------------------------------------- lines

// The pixels of the line from (x1, y1) to (x2, y2), one per step along the
// major axis, the minor coordinate rounded from the ideal line; only the
// steps whose major coordinate is on the screen are walked.  With width 3
// each pixel has its two neighbours across the major axis, so that the
// 3-pixel line is centred on the 1-pixel one.
void sloped_line(int x1, int y1, int x2, int y2, std::uint8_t c, int h);

inline void draw_line(int x1, int y1, int x2, int y2, std::uint8_t c, int width) {
    const int h = width == THICK_WIDTH ? 1 : 0;
    if (y1 == y2) { // across: one span (three rows thick)
        const int y = std::clamp(y1, -2, screen_h + 1);
        solid_box(std::min(x1, x2), y - h, std::max(x1, x2), y + h, c);
    } else if (x1 == x2) { // down: one column (three columns thick)
        const int x = std::clamp(x1, -2, screen_w + 1);
        solid_box(x - h, std::min(y1, y2), x + h, std::max(y1, y2), c);
    } else {
        sloped_line(x1, y1, x2, y2, c, h);
    }
}

void sloped_line(int x1, int y1, int x2, int y2, std::uint8_t c, int h) {
    if (std::abs(static_cast<long long>(x2) - x1) == std::abs(static_cast<long long>(y2) - y1) &&
        on_screen(x1, y1) && on_screen(x2, y2)) {
        // At 45 degrees on the screen: one pixel a step on both axes (the
        // neighbours above and below for width 3, as for any line across).
        const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
        const int n = std::abs(x2 - x1);
        platform::changes::mark(std::min(x1, x2), std::max(std::min(y1, y2) - h, 0), std::max(x1, x2),
                                std::min(std::max(y1, y2) + h, screen_h - 1));
        for (int k = 0, x = x1, y = y1; k <= n; ++k, x += sx, y += sy) {
            fb[y * screen_w + x] = c;
            if (h) {
                put(x, y - 1, c);
                put(x, y + 1, c);
            }
        }
        return;
    }
    long long dx = static_cast<long long>(x2) - x1;
    long long dy = static_cast<long long>(y2) - y1;
    long long adx = dx < 0 ? -dx : dx;
    long long ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1;
    int sy = dy < 0 ? -1 : 1;
    bool x_major = adx >= ady;
    long long major_len = x_major ? adx : ady;
    long long minor_len = x_major ? ady : adx;
    int major0 = x_major ? x1 : y1;
    int minor0 = x_major ? y1 : x1;
    int major_step = x_major ? sx : sy;
    int minor_step = x_major ? sy : sx;
    long long limit = x_major ? screen_w - 1 : screen_h - 1;
    // Steps k with 0 <= major0 + major_step * k <= limit.
    long long k0, k1;
    if (major_step > 0) {
        k0 = -static_cast<long long>(major0);
        k1 = limit - major0;
    } else {
        k0 = major0 - limit;
        k1 = major0;
    }
    k0 = std::max(k0, 0LL);
    k1 = std::min(k1, major_len);
    if (k0 > k1) return;
    {
        // The line's box, widened for width 3 (kept inside int far off the screen).
        auto near = [](long long v, int n) { return static_cast<int>(std::clamp<long long>(v, -1, n)); };
        platform::changes::mark(near(std::min(x1, x2) - 1LL * h, screen_w), near(std::min(y1, y2) - 1LL * h, screen_h),
                                near(std::max(x1, x2) + 1LL * h, screen_w), near(std::max(y1, y2) + 1LL * h, screen_h));
    }
    // The minor offset of step k is (2 k minor_len + major_len) / (2 major_len)
    // rounded down: kept as a quotient and a remainder from step to step.
    const long long den = 2 * major_len;
    const long long first = 2 * k0 * minor_len + major_len;
    long long off = first / den, rem = first % den;
    for (long long k = k0; k <= k1; ++k) {
        int major = major0 + major_step * static_cast<int>(k);
        long long minor_ll = minor0 + minor_step * off;
        rem += 2 * minor_len;
        if (rem >= den) {
            rem -= den;
            ++off;
        }
        if (minor_ll < -1 || minor_ll > 1 + (x_major ? screen_h : screen_w)) continue;
        int minor = static_cast<int>(minor_ll);
        int x = x_major ? major : minor;
        int y = x_major ? minor : major;
        put(x, y, c);
        if (h) {
            if (x_major) {
                put(x, y - 1, c);
                put(x, y + 1, c);
            } else {
                put(x - 1, y, c);
                put(x + 1, y, c);
            }
        }
    }
}

// The outline of a box in colour c: 1-pixel lines on its edges, or 3-pixel
// bands centred on them (full corners).
void outline_box(int left, int top, int right, int bottom, std::uint8_t c, int width) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int h = width == THICK_WIDTH ? 1 : 0;
    // Every row of the box is touched from its left band to its right one.
    int l = left - h, t = top - h, r = right + h, b = bottom + h;
    if (!clip_box(l, t, r, b)) return;
    platform::changes::mark(l, t, r, b);
    if (!h && l == left && t == top && r == right && b == bottom) { // thin, on the screen
        std::uint8_t* p = fb + top * screen_w + left;
        set_run(p, right - left + 1, c);
        if (bottom == top) return;
        set_run(p + (bottom - top) * screen_w, right - left + 1, c);
        set_column(p + screen_w, bottom - top - 1, c);
        set_column(p + screen_w + (right - left), bottom - top - 1, c);
        return;
    }
    auto band = [](int x0, int y0, int x1, int y1, std::uint8_t colour) {
        if (clip_box(x0, y0, x1, y1)) solid_rows(x0, y0, x1, y1, colour);
    };
    band(left - h, top - h, right + h, top + h, c);
    band(left - h, bottom - h, right + h, bottom + h, c);
    band(left - h, top - h, left + h, bottom + h, c);
    band(right - h, top - h, right + h, bottom + h, c);
}

// A box on the screen, at most 64 pixels wide, filled in colour fill and
// outlined in colour c (thin), each pixel written once: the first and the
// last row in c, and each row between in 8-pixel words made once for the
// box (its first 8 pixels, c then fill; its last 8, fill then c; fill
// between), the way of writing a row chosen once for the box.
void small_outlined_box(int left, int top, int right, int bottom, std::uint8_t fill, std::uint8_t c) {
    platform::changes::mark(left, top, right, bottom);
    const int width = right - left + 1;
    std::uint8_t* p = fb + top * screen_w + left;
    std::uint8_t* const last = fb + bottom * screen_w + left;
    set_run(p, width, c);
    if (bottom == top) return;
    set_run(last, width, c);
    p += screen_w;
    if (width < 9) { // a few pixels: the fill, then its edges
        if (width > 2) wide_rows(left + 1, top + 1, right - 1, bottom - 1, fill);
        set_column(p, bottom - top - 1, c);
        set_column(p + width - 1, bottom - top - 1, c);
        return;
    }
    std::uint8_t ends[16];
    std::memset(ends, fill, sizeof ends);
    ends[0] = c;
    ends[15] = c;
    std::uint64_t first, end;
    std::memcpy(&first, ends, 8);
    std::memcpy(&end, ends + 8, 8);
    const std::uint64_t between = 0x0101010101010101ULL * fill;
    if (width <= 16) {
        for (; p < last; p += screen_w) {
            store8(p, first);
            store8(p + width - 8, end);
        }
    } else if (width <= 24) { // a board cell's rows
        for (; p < last; p += screen_w) {
            store8(p, first);
            store8(p + 8, between);
            store8(p + width - 8, end);
        }
    } else {
        for (; p < last; p += screen_w) {
            store8(p, first);
            for (int i = 8; i < width - 8; i += 8) store8(p + i, between);
            store8(p + width - 8, end);
        }
    }
}

// ---------------------------------------------------------------- ellipses

// Half-width of row dy of the ellipse with radii rx, ry; -1 outside it.
int ellipse_half_width(int dy, int rx, int ry) {
    if (dy < -ry || dy > ry) return -1;
    if (ry == 0) return rx;
    // w = round(rx * sqrt(1 - dy^2 / ry^2))
    const double rest = 1.0 - (double(dy) * dy) / (double(ry) * ry);
    return std::min(rx, static_cast<int>(std::floor(rx * std::sqrt(rest) + 0.5)));
}

void ellipse_outline(int cx, int cy, int rx, int ry, std::uint8_t c) {
    if (rx < 0 || ry < 0) return;
    for (int dy = -ry; dy <= ry; ++dy) {
        int outer = ellipse_half_width(dy, rx, ry);
        int inner = std::min(ellipse_half_width(dy - 1, rx, ry), ellipse_half_width(dy + 1, rx, ry));
        int from = std::min(inner + 1, outer);
        solid_span(cy + dy, cx + from, cx + outer, c);
        solid_span(cy + dy, cx - outer, cx - from, c);
    }
}

// ---------------------------------------------------------------- text

struct stroke_scale {
    int num, den; // pixels per font unit at size 1
};

// Chosen so that the texts of the game fit where they are placed: the small
// font at size 4 writes lines 10 pixels apart (the help pages, the message
// bars, the rows of the save list); the sans-serif title of the welcome panel
// at size 4; the triplex title of the bottom cell at size 1.
constexpr stroke_scale stroke_scales[4] = {
    {0, 1},   // font 0 is the bitmap
    {3, 5},   // triplex: 0.6 px a unit at size 1
    {1, 12},  // small: 1/3 px a unit at size 4
    {19, 80}, // sans-serif: 0.95 px a unit at size 4
};

const fonts::stroked_font& stroked(int font) {
    switch (font) {
    case TRIPLEX_FONT: return fonts::triplex_font;
    case SMALL_FONT: return fonts::small_font;
    default: return fonts::sans_serif_font;
    }
}

inline long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Font units (from the origin of the text box) to pixels: across the text
// rounded down, and the width rounded up, so that every glyph, whose strokes
// stop short of its right edge, lies inside textwidth; down the text rounded
// to the nearest pixel, so that ink on the bottom line of the box lies on its
// last row.
inline long long units_num() { return static_cast<long long>(stroke_scales[state.font].num) * state.size; }
inline long long units_den() { return stroke_scales[state.font].den; }

inline int across(long long units) { return static_cast<int>(floor_div(units * units_num(), units_den())); }

inline int width_of(long long units) { return static_cast<int>(-floor_div(-units * units_num(), units_den())); }

inline int down(long long units) {
    return static_cast<int>(floor_div(2 * units * units_num() + units_den(), 2 * units_den()));
}

long long advance_units(const char* text) {
    const fonts::stroked_font& f = stroked(state.font);
    long long total = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const fonts::stroked_glyph& g = f.glyphs[*p];
        total += g.right - g.left;
    }
    return total;
}

int text_length(const char* text) { return static_cast<int>(std::strlen(text)); }

// A point (u, v) of the horizontal text box, u across, v down, to the screen.
struct text_frame {
    int x, y, width; // width: textwidth of the whole text (for direction 1)
    bool vertical;
    int sx(int u, int v) const { return vertical ? x + v : x + u; }
    int sy(int u, int v) const { return vertical ? y + width - 1 - u : y + v; }
};

// For each row byte of a glyph, the 8 pixels it sets as a mask of bytes
// (the leftmost pixel first in memory).
struct row_masks {
    std::uint64_t of[256];
    row_masks() {
        for (int bits = 0; bits < 256; ++bits) {
            std::uint8_t bytes[8];
            for (int b = 0; b < 8; ++b) bytes[b] = (bits & (0x80 >> b)) ? 0xFF : 0x00;
            std::memcpy(&of[bits], bytes, 8);
        }
    }
};

const row_masks masks;

void bitmap_text(int x, int y, const char* text) {
    const int n = state.size;
    const int len = text_length(text);
    const std::uint8_t c = state.colour;
    const text_frame frame{x, y, 8 * n * len, state.direction == VERT_DIR};
    std::uint64_t colour8;
    std::memset(&colour8, c, 8);
    // The rows of the whole text marked at once (for text across in the 8 x 8
    // size; each glyph's own mark then lies inside).
    if (!frame.vertical && n == 1 && len > 0) platform::changes::mark(x, y, x + 8 * len - 1, y + 7);
    for (int i = 0; i < len; ++i) {
        const std::uint8_t* rows = fonts::bitmap_8x8[static_cast<unsigned char>(text[i])];
        const int u0 = 8 * n * i;
        if (!frame.vertical && n == 1 && x + u0 >= 0 && x + u0 + 7 < screen_w && y >= 0 && y + 7 < screen_h) {
            // The common case: a whole 8 x 8 glyph on the screen.
            std::uint8_t* p = fb + y * screen_w + x + u0;
            platform::changes::mark(x + u0, y, x + u0 + 7, y + 7);
            for (int r = 0; r < 8; ++r, p += screen_w) {
                const std::uint8_t bits = rows[r];
                if (!bits) continue;
                const std::uint64_t m = masks.of[bits];
                std::uint64_t v;
                std::memcpy(&v, p, 8);
                v = (v & ~m) | (colour8 & m);
                std::memcpy(p, &v, 8);
            }
            continue;
        }
        for (int r = 0; r < 8; ++r) {
            std::uint8_t bits = rows[r];
            for (int b = 0; b < 8; ++b) {
                if (!(bits & (0x80 >> b))) continue;
                const int u = u0 + b * n, v = r * n;
                // The n x n block of this bit.
                if (!frame.vertical) {
                    solid_box(x + u, y + v, x + u + n - 1, y + v + n - 1, c);
                } else {
                    solid_box(frame.sx(u, v), frame.sy(u + n - 1, v), frame.sx(u, v + n - 1), frame.sy(u, v), c);
                }
            }
        }
    }
}

void stroked_text(int x, int y, const char* text) {
    const fonts::stroked_font& f = stroked(state.font);
    const std::uint8_t c = state.colour;
    const long long total = advance_units(text);
    const text_frame frame{x, y, width_of(total), state.direction == VERT_DIR};
    long long pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const fonts::stroked_glyph& g = f.glyphs[*p];
        const std::int8_t* pt = f.points + 2 * g.first;
        bool have_prev = false;
        int pu = 0, pv = 0;
        for (int i = 0; i < g.count; ++i, pt += 2) {
            if (pt[0] == fonts::pen_up) {
                have_prev = false;
                continue;
            }
            int u = across(pen + pt[0] - g.left);
            int v = down(pt[1] - f.top);
            if (have_prev) {
                draw_line(frame.sx(pu, pv), frame.sy(pu, pv), frame.sx(u, v), frame.sy(u, v), c, NORM_WIDTH);
            } else if (i + 1 >= g.count || pt[2] == fonts::pen_up) {
                plot(frame.sx(u, v), frame.sy(u, v), c); // a stroke of one point
            }
            pu = u;
            pv = v;
            have_prev = true;
        }
        pen += g.right - g.left;
    }
}

// ---------------------------------------------------------------- images

// Image buffers: width and height as two little-endian 16-bit words, then
// the rows, two pixels a byte (the left one in the high half), each row
// starting on a new byte.
constexpr unsigned image_header = 4;

unsigned image_row_bytes(unsigned w) { return (w + 1) / 2; }

// Pixels from..to - 1 of a saved row (two a byte) put at screen row row,
// columns left + from .. left + to - 1, by op(screen pixel, image pixel):
// the operation chosen once a row.
template <typename Op>
inline void put_row(std::uint8_t* row, long long left, const std::uint8_t* packed, long long from, long long to, Op op) {
    std::uint8_t* d = row + (left + from);
    long long i = from;
    if (i & 1) {
        *d = op(*d, std::uint8_t(packed[i / 2] & 15));
        ++d, ++i;
    }
    for (; i + 1 < to; i += 2, d += 2) {
        const std::uint8_t two = packed[i / 2];
        d[0] = op(d[0], std::uint8_t(two >> 4));
        d[1] = op(d[1], std::uint8_t(two & 15));
    }
    if (i < to) *d = op(*d, std::uint8_t(packed[i / 2] >> 4));
}

// Sixteen pixels from eight saved bytes, the high halves and the low halves
// interleaved: in the vectors of GCC and Clang, a few instructions where the
// machine has vector registers.
using pixels_16 = std::uint8_t __attribute__((vector_size(16)));
using pairs_8 = std::uint16_t __attribute__((vector_size(16)));
using words_2 = std::uint64_t __attribute__((vector_size(16)));

inline void sixteen_pixels(std::uint8_t* d, const std::uint8_t* packed) {
    std::uint64_t eight;
    std::memcpy(&eight, packed, 8);
    const pixels_16 v = (pixels_16)(words_2{eight, 0});
    const pixels_16 low = v & 15;
    const pixels_16 high = (pixels_16)((pairs_8)v >> 4) & 15; // a byte's high half: shifted by 4 in pairs of bytes
    const pixels_16 out =
        __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    std::memcpy(d, &out, 16);
}

// COPY_PUT of rows of a saved image (row_bytes apart), its columns
// from..to - 1, put down from d, the screen place of column from in the
// first row: the columns' layout worked out once, then each row sixteen
// pixels a store, its last sixteen whole pairs as one more store over the
// ones before.
void copy_rows(std::uint8_t* d, const std::uint8_t* packed, unsigned row_bytes, long long rows, long long from,
               long long to) {
    const long long odd = from & 1; // the first pixel is the low half of its byte
    const long long first = from + odd;
    const long long pairs = (to - first) / 2;
    const bool last = first + 2 * pairs < to; // a high half after the pairs
    const std::uint8_t* s = packed + first / 2;
    if (!odd && !last && pairs >= 8 && pairs <= 16) { // 16 to 32 pixels (a board's cells): two stores a row
        for (; rows > 0; --rows, d += screen_w, s += row_bytes) {
            sixteen_pixels(d, s);
            sixteen_pixels(d + 2 * (pairs - 8), s + pairs - 8);
        }
        return;
    }
    for (; rows > 0; --rows, d += screen_w, s += row_bytes) {
        if (odd) *d = std::uint8_t(s[-1] & 15);
        std::uint8_t* e = d + odd;
        if (pairs >= 8) {
            for (long long k = 0; k + 8 < pairs; k += 8) sixteen_pixels(e + 2 * k, s + k);
            sixteen_pixels(e + 2 * (pairs - 8), s + pairs - 8);
        } else {
            for (long long k = 0; k < pairs; ++k) {
                e[2 * k] = std::uint8_t(s[k] >> 4);
                e[2 * k + 1] = std::uint8_t(s[k] & 15);
            }
        }
        if (last) e[2 * pairs] = std::uint8_t(s[pairs] >> 4);
    }
}

} // namespace

// ---------------------------------------------------------------- set-up

int registerbgidriver(int) { return VGA; }

int registerbgifont(int font) { return font >= 0 ? font : 0; }

void initgraph(int* driver, int* mode, const char*) {
    if (driver) *driver = VGA;
    if (mode) *mode = VGAHI;
    state = graphics_state{};
    std::memset(fb, 0, std::size_t(screen_w) * screen_h);
    platform::changes::mark_all();
}

int graphresult() { return grOk; }

void detectgraph(int* driver, int* mode) {
    if (driver) *driver = VGA;
    if (mode) *mode = VGAHI;
}

void closegraph() { state = graphics_state{}; }

// ---------------------------------------------------------------- styles

void setcolor(int colour) { state.colour = static_cast<std::uint8_t>(colour & 15); }

int getcolor() { return state.colour; }

void setfillstyle(int pattern, int colour) {
    // Patterns beyond the standard ones (the user pattern 12 included) fill solid.
    state.fill_pattern = pattern >= EMPTY_FILL && pattern <= CLOSE_DOT_FILL ? pattern : SOLID_FILL;
    state.fill_colour = static_cast<std::uint8_t>(colour & 15);
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    state.line_style = style;
    state.line_pattern = pattern;
    state.thickness = thickness >= THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void getlinesettings(linesettingstype* lineinfo) {
    if (lineinfo) *lineinfo = {state.line_style, state.line_pattern, state.thickness};
}

void settextstyle(int font, int direction, int size) {
    state.font = font >= DEFAULT_FONT && font <= SANS_SERIF_FONT ? font : DEFAULT_FONT;
    state.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
    state.size = std::clamp(size, 1, 10);
}

// ---------------------------------------------------------------- drawing

void putpixel(int x, int y, int colour) { plot(x, y, static_cast<std::uint8_t>(colour & 15)); }

int getpixel(int x, int y) { return on_screen(x, y) ? fb[y * screen_w + x] & 15 : 0; }

void line(int x1, int y1, int x2, int y2) {
    if (state.thickness == NORM_WIDTH) { // the common thin line across or down, without detours
        if (x1 == x2 && static_cast<unsigned>(x1) < unsigned(screen_w)) {
            const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screen_h - 1);
            if (top > bottom) return;
            platform::changes::mark(x1, top, x1, bottom);
            set_column(fb + top * screen_w + x1, bottom - top + 1, state.colour);
            return;
        }
        if (y1 == y2 && static_cast<unsigned>(y1) < unsigned(screen_h)) {
            const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screen_w - 1);
            if (left > right) return;
            platform::changes::mark(left, y1, right, y1);
            set_run(fb + y1 * screen_w + left, right - left + 1, state.colour);
            return;
        }
    }
    draw_line(x1, y1, x2, y2, state.colour, state.thickness);
}

void rectangle(int left, int top, int right, int bottom) {
    outline_box(left, top, right, bottom, state.colour, state.thickness);
}

void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (!clip_box(left, top, right, bottom)) return;
    platform::changes::mark(left, top, right, bottom);
    fill_rows_of(left, top, right, bottom);
}

void bar3d(int left, int top, int right, int bottom, int depth, int top_flag) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    std::uint8_t fill;
    if (state.thickness == NORM_WIDTH && right - left < 64 && plain_fill(&fill) && left >= 0 && top >= 0 &&
        right < screen_w && bottom < screen_h) {
        small_outlined_box(left, top, right, bottom, fill, state.colour);
    } else {
        bar(left, top, right, bottom);
        outline_box(left, top, right, bottom, state.colour, state.thickness);
    }
    if (depth > 0) {
        const int up = depth * 3 / 4;
        const std::uint8_t c = state.colour;
        const int w = state.thickness;
        draw_line(right, bottom, right + depth, bottom - up, c, w);
        draw_line(right + depth, bottom - up, right + depth, top - up, c, w);
        if (top_flag) {
            draw_line(right, top, right + depth, top - up, c, w);
            draw_line(left, top, left + depth, top - up, c, w);
            draw_line(left + depth, top - up, right + depth, top - up, c, w);
        }
    }
}

void fillellipse(int x, int y, int x_radius, int y_radius) {
    const int rx = x_radius < 0 ? -x_radius : x_radius;
    const int ry = y_radius < 0 ? -y_radius : y_radius;
    for (int dy = -ry; dy <= ry; ++dy) {
        const int w = ellipse_half_width(dy, rx, ry);
        fill_span(y + dy, x - w, x + w);
    }
    ellipse_outline(x, y, rx, ry, state.colour);
    if (state.thickness == THICK_WIDTH) {
        ellipse_outline(x, y, rx + 1, ry + 1, state.colour);
        if (rx > 0 && ry > 0) ellipse_outline(x, y, rx - 1, ry - 1, state.colour);
    }
}

void outtextxy(int x, int y, const char* cp437_text) {
    if (!cp437_text) return;
    if (state.font == DEFAULT_FONT) bitmap_text(x, y, cp437_text);
    else stroked_text(x, y, cp437_text);
}

int textwidth(const char* cp437_text) {
    if (!cp437_text) return 0;
    if (state.font == DEFAULT_FONT) return 8 * state.size * text_length(cp437_text);
    return width_of(advance_units(cp437_text));
}

int textheight(const char*) {
    if (state.font == DEFAULT_FONT) return 8 * state.size;
    const fonts::stroked_font& f = stroked(state.font);
    return down(f.bottom - f.top) + 1;
}

// ---------------------------------------------------------------- images

unsigned imagesize(int left, int top, int right, int bottom) {
    const long long w = std::llabs(static_cast<long long>(right) - left) + 1;
    const long long h = std::llabs(static_cast<long long>(bottom) - top) + 1;
    if (w > 0xFFFF || h > 0xFFFF) return 0;
    return image_header + image_row_bytes(static_cast<unsigned>(w)) * static_cast<unsigned>(h);
}

void getimage(int left, int top, int right, int bottom, void* buffer) {
    if (!buffer || imagesize(left, top, right, bottom) == 0) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const unsigned w = unsigned(right - left + 1), h = unsigned(bottom - top + 1);
    auto* out = static_cast<std::uint8_t*>(buffer);
    out[0] = std::uint8_t(w & 0xFF);
    out[1] = std::uint8_t(w >> 8);
    out[2] = std::uint8_t(h & 0xFF);
    out[3] = std::uint8_t(h >> 8);
    std::uint8_t* p = out + image_header;
    const unsigned row_bytes = image_row_bytes(w);
    for (unsigned r = 0; r < h; ++r, p += row_bytes) {
        std::memset(p, 0, row_bytes);
        const int y = top + int(r);
        if (y < 0 || y >= screen_h) continue;
        const std::uint8_t* row = fb + y * screen_w;
        const int from = std::max(0, -left), to = std::min(int(w), screen_w - left); // on-screen i
        for (int i = from; i < to; ++i) {
            const std::uint8_t px = row[left + i] & 15;
            p[i / 2] |= std::uint8_t((i & 1) ? px : px << 4);
        }
    }
}

void putimage(int left, int top, const void* buffer, int op) {
    if (!buffer) return;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const unsigned w = in[0] | unsigned(in[1]) << 8;
    const unsigned h = in[2] | unsigned(in[3]) << 8;
    const std::uint8_t* p = in + image_header;
    const unsigned row_bytes = image_row_bytes(w);
    if (w > 0 && h > 0) {
        const long long right = static_cast<long long>(left) + w - 1, bottom = static_cast<long long>(top) + h - 1;
        platform::changes::mark(left, top, static_cast<int>(std::min<long long>(right, screen_w)),
                                static_cast<int>(std::min<long long>(bottom, screen_h)));
    }
    // The image's columns on the screen, the same for every row.
    const long long from = std::max(0LL, -static_cast<long long>(left));
    const long long to = std::min(static_cast<long long>(w), static_cast<long long>(screen_w) - left);
    if (from >= to) return;
    // And its rows.
    const long long r0 = std::max(0LL, -static_cast<long long>(top));
    const long long r1 = std::min(static_cast<long long>(h), static_cast<long long>(screen_h) - top);
    if (r0 >= r1) return;
    if (op < XOR_PUT || op > NOT_PUT) {
        copy_rows(fb + (top + r0) * screen_w + left + from, p + r0 * row_bytes, row_bytes, r1 - r0, from, to);
        return;
    }
    for (long long r = r0; r < r1; ++r) {
        std::uint8_t* row = fb + (top + r) * screen_w;
        p = in + image_header + r * row_bytes;
        switch (op) {
        case XOR_PUT: put_row(row, left, p, from, to, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t((d ^ s) & 15); }); break;
        case OR_PUT: put_row(row, left, p, from, to, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t((d | s) & 15); }); break;
        case AND_PUT: put_row(row, left, p, from, to, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d & s & 15); }); break;
        default: put_row(row, left, p, from, to, [](std::uint8_t, std::uint8_t s) { return std::uint8_t(~s & 15); }); break;
        }
    }
}
