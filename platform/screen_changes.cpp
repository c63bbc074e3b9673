// The marks of what was drawn, and the picture a backend shows brought up
// to date from them.

#include "platform/screen_changes.h"

#include <algorithm>
#include <cstring>

namespace platform::changes {

namespace {

// Remembers which pixels were written and turns them into the few rectangles a backend must
// redraw. Drawing code reports boxes through mark(), which widens the per-row spans in the shared
// m; take() gathers those spans into rectangles and clears them. refresh_shown() marks the
// cursor's old and new boxes, takes the rectangles, builds each one with its cursor in scratch,
// and copies into the shown image only what differs.
constexpr int W = screen_width, H = screen_height;

// Row y is marked from left[y] to right[y] (ends included); a row with
// left > right is clean.  Rows top..bottom hold every mark.
struct marks {
    std::int16_t left[H];
    std::int16_t right[H];
    int top = H, bottom = -1;
    // A clean row holds W and -1, so the first min and max against it give the new span with no
    // special case.
    marks() {
        std::fill(std::begin(left), std::end(left), std::int16_t(W));
        std::fill(std::begin(right), std::end(right), std::int16_t(-1));
    }
};
marks m;

// The framebuffer with the cursor over it, made area by area before it is
// compared with what is shown.
std::array<std::uint8_t, W * H> scratch;

area intersect(area a, area b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

} // namespace

// Must never cover a pixel that is not marked, since mark() skips any box inside it.
area last_marked{};

void mark_rows(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, W - 1);
    bottom = std::min(bottom, H - 1);
    if (left > right || top > bottom) return;
    // Tested again after clipping: a box reaching off the screen can fail the test in mark() and
    // still fit once cut.
    if (left >= last_marked.x0 && right < last_marked.x1 && top >= last_marked.y0 && bottom < last_marked.y1) return;
    last_marked = {left, top, right + 1, bottom + 1};
    const std::int16_t l = std::int16_t(left), r = std::int16_t(right);
    for (int y = top; y <= bottom; ++y) {
        m.left[y] = std::min(m.left[y], l);
        m.right[y] = std::max(m.right[y], r);
    }
    m.top = std::min(m.top, top);
    m.bottom = std::max(m.bottom, bottom);
}

void mark_all() { mark(0, 0, W - 1, H - 1); }

bool pending() { return m.top <= m.bottom; }

int take(area* out, int max, int gap) {
    int count = 0;
    int y = m.top;
    const int last = m.bottom;
    while (y <= last && count < max) {
        while (y <= last && m.left[y] > m.right[y]) ++y;
        if (y > last) break;
        area a{W, y, 0, y};
        const bool rest = count == max - 1; // the last rectangle takes everything left
        // With gap 4, marked rows 10 and 14 share a rectangle (three clean rows between), while 10
        // and 15 are split: the fourth clean row ends the first, whose y1 stays 11.
        for (int quiet = 0; y <= last && (rest || quiet < gap); ++y) {
            if (m.left[y] > m.right[y]) {
                ++quiet;
                continue;
            }
            quiet = 0;
            a.x0 = std::min<int>(a.x0, m.left[y]);
            a.x1 = std::max<int>(a.x1, m.right[y] + 1);
            a.y1 = y + 1;
        }
        out[count++] = a;
    }
    for (int r = std::max(m.top, 0); r <= last; ++r) {
        m.left[r] = W;
        m.right[r] = -1;
    }
    m.top = H;
    m.bottom = -1;
    // Must be cleared along with the marks, or new drawing inside the old box would be skipped and
    // not shown.
    last_marked = {};
    return count;
}

area cursor_look::box() const {
    if (!visible) return {};
    return intersect({x, y, x + 16, y + 16}, {0, 0, W, H});
}

// The first 16 words of shape keep (1) or blacken (0) the pixel, the next 16 then invert its four
// colour bits, so 1 and 1 turns colour 1 into 14. Bit 15 is the leftmost column; with c.x at -3
// drawing starts at column 0 with bit 12.
void composite(const cursor_look& c, std::uint8_t* image, area clip) {
    const area a = intersect(c.box(), clip);
    for (int py = a.y0; py < a.y1; ++py) {
        const std::uint16_t and_mask = c.shape[py - c.y];
        const std::uint16_t xor_mask = c.shape[16 + py - c.y];
        for (int px = a.x0; px < a.x1; ++px) {
            const int bit = 15 - (px - c.x);
            std::uint8_t& p = image[py * W + px];
            std::uint8_t v = ((and_mask >> bit) & 1) ? p : 0;
            if ((xor_mask >> bit) & 1) v ^= 0x0F;
            p = v;
        }
    }
}

// Asked separately from pending(), because a cursor move is marked only inside refresh_shown().
bool cursor_moved(const shown_screen& s) { return !(current_cursor() == s.cursor); }

int refresh_shown(shown_screen& s, area* out, int max) {
    const cursor_look now = current_cursor();
    if (!s.fresh) {
        mark_all();
    } else if (!(now == s.cursor)) {
        const area was = s.cursor.box(), is = now.box();
        // A hidden cursor gives the box 0, 0, -1, -1, which marks nothing.
        mark(was.x0, was.y0, was.x1 - 1, was.y1 - 1);
        mark(is.x0, is.y0, is.x1 - 1, is.y1 - 1);
    }
    area marked[8];
    const int n = take(marked, 8);
    const std::uint8_t* frame = framebuffer();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const area a = marked[i];
        const std::size_t width = static_cast<std::size_t>(a.x1 - a.x0);
        for (int y = a.y0; y < a.y1; ++y)
            std::memcpy(scratch.data() + y * W + a.x0, frame + y * W + a.x0, width);
        composite(now, scratch.data(), a);
        // Only what really differs from the picture shown.
        area changed{W, H, 0, 0};
        for (int y = a.y0; y < a.y1; ++y) {
            const std::uint8_t* p = scratch.data() + y * W;
            std::uint8_t* q = s.image.data() + y * W;
            if (std::memcmp(p + a.x0, q + a.x0, width) == 0) continue;
            // The row is known to differ, so both scans stop within it.
            int l = a.x0, r = a.x1 - 1;
            while (p[l] == q[l]) ++l;
            while (p[r] == q[r]) --r;
            std::memcpy(q + l, p + l, static_cast<std::size_t>(r - l + 1));
            changed = {std::min(changed.x0, l), std::min(changed.y0, y), std::max(changed.x1, r + 1), y + 1};
        }
        // On the first call even pixels equal to the initial zeros are reported.
        if (!s.fresh) changed = a;
        if (changed.empty()) continue;
        // Needs max to be at least 1.
        if (count == max) { // no room: the last area takes this one in
            area& last = out[max - 1];
            last = {std::min(last.x0, changed.x0), std::min(last.y0, changed.y0), std::max(last.x1, changed.x1),
                    std::max(last.y1, changed.y1)};
        } else {
            out[count++] = changed;
        }
    }
    s.cursor = now;
    s.fresh = true;
    return count;
}

} // namespace platform::changes

namespace platform {

void screen_changed(int left, int top, int right, int bottom) { changes::mark(left, top, right, bottom); }

} // namespace platform
