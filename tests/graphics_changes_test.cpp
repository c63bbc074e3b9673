// What a backend shows is brought up to date from the marks the drawing
// routines leave, never from a look at the whole frame: after any mix of
// drawing and cursor moves the shown picture equals the framebuffer with
// the cursor over it, and the areas answered hold every pixel that
// changed.  Lines across, down and sloped keep the pixels of the walk that
// rounds the ideal line at every step; boxes, outlines, patterned fills and
// saved rectangles put back with each operation give the pixels of a plain
// pixel-by-pixel drawing, whatever the sizes, corners and edges.
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/screen_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int W = platform::screen_width;
constexpr int H = platform::screen_height;
using screen = std::array<std::uint8_t, W * H>;
using platform::changes::area;

screen composed() {
    screen s;
    platform::feed::compose_screen(s.data());
    return s;
}

struct changes_fixture : ::testing::Test {
    platform::changes::shown_screen shown;
    area out[8];
    void SetUp() override {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        platform::feed::reset_all();
        platform::changes::refresh_shown(shown, out, 8);
    }
    // The cursor shown at (x, y), and the picture brought up to date.
    void cursor_at(int x, int y) {
        platform::mouse_reset();
        platform::mouse_show();
        platform::mouse_set_position(x, y);
        refresh("cursor shown");
    }
    // Refreshes and checks the picture; returns the areas answered.
    std::vector<area> refresh(const char* step) {
        const screen before = shown.image;
        const int n = platform::changes::refresh_shown(shown, out, 8);
        EXPECT_LE(n, 8);
        const screen now = composed();
        int wrong = 0, outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int i = y * W + x;
                if (shown.image[i] != now[i]) ++wrong;
                if (before[i] == now[i]) continue;
                bool inside = false;
                for (int k = 0; k < n; ++k)
                    inside |= x >= out[k].x0 && x < out[k].x1 && y >= out[k].y0 && y < out[k].y1;
                if (!inside) ++outside;
            }
        EXPECT_EQ(wrong, 0) << step << ": the shown picture differs from the screen";
        EXPECT_EQ(outside, 0) << step << ": changed pixels outside the areas answered";
        return {out, out + n};
    }
};

TEST_F(changes_fixture, a_random_mix_of_drawing_and_cursor_moves_is_always_shown_as_it_is) {
    std::mt19937 rng(25);
    auto coord = [&](int n) { return static_cast<int>(rng() % (n + 80)) - 40; };
    std::vector<std::uint8_t> saved(imagesize(0, 0, 99, 59));
    platform::mouse_reset();
    for (int step = 0; step < 400; ++step) {
        const int what = static_cast<int>(rng() % 10);
        setcolor(static_cast<int>(rng() % 16));
        setfillstyle(static_cast<int>(rng() % 12), static_cast<int>(rng() % 16));
        setlinestyle(SOLID_LINE, 0, rng() % 2 ? THICK_WIDTH : NORM_WIDTH);
        switch (what) {
        case 0: line(coord(W), coord(H), coord(W), coord(H)); break;
        case 1: bar(coord(W), coord(H), coord(W), coord(H)); break;
        case 2: rectangle(coord(W), coord(H), coord(W), coord(H)); break;
        case 3: bar3d(coord(W), coord(H), coord(W), coord(H), static_cast<int>(rng() % 12), 1); break;
        case 4: fillellipse(coord(W), coord(H), static_cast<int>(rng() % 60), static_cast<int>(rng() % 60)); break;
        case 5:
            settextstyle(static_cast<int>(rng() % 4), static_cast<int>(rng() % 2), 1 + static_cast<int>(rng() % 4));
            outtextxy(coord(W), coord(H), "Tervalor \x82t\x82");
            break;
        case 6: putpixel(coord(W), coord(H), static_cast<int>(rng() % 16)); break;
        case 7:
            getimage(50, 40, 149, 99, saved.data());
            putimage(coord(W), coord(H), saved.data(), static_cast<int>(rng() % 5));
            break;
        case 8: platform::feed::pointer(coord(W), coord(H)); break;
        case 9:
            if (rng() % 2) platform::mouse_show();
            else platform::mouse_hide();
            break;
        }
        refresh(("step " + std::to_string(step)).c_str());
    }
}

TEST_F(changes_fixture, the_same_pixels_drawn_again_or_a_cursor_that_stays_answer_nothing) {
    setfillstyle(SOLID_FILL, 4);
    bar(100, 100, 200, 150);
    cursor_at(300, 200);
    bar(100, 100, 200, 150);
    EXPECT_TRUE(refresh("the same bar").empty());
    platform::feed::pointer(300, 200);
    EXPECT_TRUE(refresh("the cursor where it was").empty());
    // A hidden cursor that moves changes nothing either.
    platform::mouse_hide();
    EXPECT_FALSE(refresh("hidden").empty());
    platform::feed::pointer(10, 10);
    EXPECT_TRUE(refresh("moved while hidden").empty());
}

TEST_F(changes_fixture, a_cursor_moved_by_one_pixel_answers_only_its_two_boxes) {
    cursor_at(300, 200);
    platform::feed::pointer(301, 200);
    auto areas = refresh("moved");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_GE(areas[0].x0, 300);
    EXPECT_LE(areas[0].x1, 317);
    EXPECT_GE(areas[0].y0, 200);
    EXPECT_LE(areas[0].y1, 216);
    // A new shape at the same place is a change too.
    std::uint8_t block[64] = {};
    for (int i = 32; i < 64; ++i) block[i] = 0xFF;
    platform::mouse_set_shape(block);
    EXPECT_FALSE(refresh("new shape").empty());
}

TEST_F(changes_fixture, a_drawing_that_a_cursor_covers_is_shown_under_it) {
    cursor_at(320, 240);
    setfillstyle(SOLID_FILL, 9);
    bar(310, 230, 330, 250); // under the cursor and around it
    refresh("bar under the cursor");
    platform::mouse_hide();
    refresh("cursor gone");
    EXPECT_EQ(shown.image[245 * W + 325], 9);
}

TEST_F(changes_fixture, many_changes_far_apart_fit_in_eight_areas) {
    setfillstyle(SOLID_FILL, 14);
    for (int y = 0; y < H; y += 20) bar(3 * y / 2 % W, y, 3 * y / 2 % W + 3, y + 2);
    EXPECT_LE(refresh("twenty-four small bars").size(), 8u);
}

// The walk that defines a line: one pixel a step along the major axis, the
// minor coordinate rounded from the ideal line (width 3: the neighbours
// across the major axis too).
// Drawn into s in colour c (1 by default, on a black screen).
void reference_line_into(screen& s, int x1, int y1, int x2, int y2, int width, std::uint8_t c) {
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const long long major_len = x_major ? adx : ady, minor_len = x_major ? ady : adx;
    const int major_step = (x_major ? dx : dy) < 0 ? -1 : 1, minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
    auto put = [&](long long x, long long y) {
        if (x >= 0 && x < W && y >= 0 && y < H) s[y * W + x] = c;
    };
    for (long long k = 0; k <= major_len; ++k) {
        const long long off = major_len == 0 ? 0 : (2 * k * minor_len + major_len) / (2 * major_len);
        const long long major = (x_major ? x1 : y1) + major_step * k;
        const long long minor = (x_major ? y1 : x1) + minor_step * off;
        const long long x = x_major ? major : minor, y = x_major ? minor : major;
        put(x, y);
        if (width == THICK_WIDTH) {
            if (x_major) put(x, y - 1), put(x, y + 1);
            else put(x - 1, y), put(x + 1, y);
        }
    }
}

screen reference_line(int x1, int y1, int x2, int y2, int width) {
    screen s{};
    reference_line_into(s, x1, y1, x2, y2, width, 1);
    return s;
}

TEST(graphics_lines, across_down_and_sloped_keep_the_pixels_of_the_rounded_walk) {
    std::mt19937 rng(23);
    struct { int x1, y1, x2, y2; } fixed[] = {
        {10, 10, 20, 10}, {20, 10, 10, 10}, {5, 5, 5, 5},       {639, 0, 639, 479},  {0, 479, 0, 0},
        {-50, 3, 700, 3}, {4, -20, 4, 500}, {-100, -50, 700, 550}, {700, 0, 900, 479}, {0, 0, 639, 1},
        {0, 0, 1, 479},   {630, 470, 3, 2}, {-3, 479, 642, 480}, {-1, -1, -1, 30},  {640, 100, 640, 200},
    };
    std::vector<std::array<int, 4>> cases;
    for (auto& f : fixed) cases.push_back({f.x1, f.y1, f.x2, f.y2});
    for (int i = 0; i < 300; ++i) {
        auto c = [&](int n) { return static_cast<int>(rng() % (n + 200)) - 100; };
        std::array<int, 4> l{c(W), c(H), c(W), c(H)};
        if (i % 4 == 0) l[3] = l[1];      // across
        else if (i % 4 == 1) l[2] = l[0]; // down
        else if (i % 4 == 2) l[3] = l[1] + (l[2] - l[0]) * (rng() % 2 ? 1 : -1); // at 45 degrees
        cases.push_back(l);
    }
    int driver = VGA, mode = VGAHI;
    for (int width : {NORM_WIDTH, THICK_WIDTH})
        for (const auto& l : cases) {
            initgraph(&driver, &mode, "");
            setcolor(1);
            setlinestyle(SOLID_LINE, 0, width);
            line(l[0], l[1], l[2], l[3]);
            const screen want = reference_line(l[0], l[1], l[2], l[3], width);
            int wrong = 0;
            for (int i = 0; i < W * H; ++i) wrong += platform::framebuffer()[i] != want[i];
            EXPECT_EQ(wrong, 0) << "line (" << l[0] << ", " << l[1] << ") - (" << l[2] << ", " << l[3]
                                << ") width " << width;
        }
}

// ---------------------------------------------------------------- boxes
// The fill patterns, as the drawing routines' users know them: row y & 7,
// most significant bit at x & 7 == 0; a set bit the fill colour, a clear
// one the background 0.  Patterns outside 0..11 fill solid.
constexpr std::uint8_t patterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0},
    {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},
};

// What one call draws, pixel by pixel, onto the screen s.
struct reference {
    screen s;
    int pattern = SOLID_FILL, fill = 15, colour = 15, width = NORM_WIDTH;
    void set(long long x, long long y, int c) {
        if (x >= 0 && x < W && y >= 0 && y < H) s[y * W + x] = static_cast<std::uint8_t>(c & 15);
    }
    int fill_at(long long x, long long y) const {
        if (pattern < 0 || pattern > 11) return fill & 15;
        return (patterns[pattern][y & 7] & (0x80 >> (x & 7))) ? fill & 15 : 0;
    }
    void bar(long long l, long long t, long long r, long long b) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        for (long long y = std::max(t, 0LL); y <= std::min(b, H - 1LL); ++y)
            for (long long x = std::max(l, 0LL); x <= std::min(r, W - 1LL); ++x) set(x, y, fill_at(x, y));
    }
    void rectangle(long long l, long long t, long long r, long long b) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        const long long h = width == THICK_WIDTH ? 1 : 0;
        for (long long y = std::max(t - h, 0LL); y <= std::min(b + h, H - 1LL); ++y)
            for (long long x = std::max(l - h, 0LL); x <= std::min(r + h, W - 1LL); ++x) {
                const bool edge = std::llabs(y - t) <= h || std::llabs(y - b) <= h || std::llabs(x - l) <= h ||
                                  std::llabs(x - r) <= h;
                if (edge) set(x, y, colour);
            }
    }
    void bar3d(int l, int t, int r, int b, int depth, int top) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        bar(l, t, r, b);
        rectangle(l, t, r, b);
        if (depth <= 0) return;
        const int up = depth * 3 / 4;
        const auto c = static_cast<std::uint8_t>(colour & 15);
        reference_line_into(s, r, b, r + depth, b - up, width, c);
        reference_line_into(s, r + depth, b - up, r + depth, t - up, width, c);
        if (!top) return;
        reference_line_into(s, r, t, r + depth, t - up, width, c);
        reference_line_into(s, l, t, l + depth, t - up, width, c);
        reference_line_into(s, l + depth, t - up, r + depth, t - up, width, c);
    }
    // The saved rectangle image (header and two pixels a byte) put at (l, t).
    void put(int l, int t, const std::vector<std::uint8_t>& image, int op) {
        const int w = image[0] | image[1] << 8, h = image[2] | image[3] << 8;
        const int row_bytes = (w + 1) / 2;
        for (int r = 0; r < h; ++r)
            for (int i = 0; i < w; ++i) {
                const long long x = static_cast<long long>(l) + i, y = static_cast<long long>(t) + r;
                if (x < 0 || x >= W || y < 0 || y >= H) continue;
                const std::uint8_t byte = image[4 + r * row_bytes + i / 2];
                const int src = i % 2 ? byte & 15 : byte >> 4, dst = s[y * W + x];
                set(x, y, op == XOR_PUT ? dst ^ src : op == OR_PUT ? dst | src : op == AND_PUT ? dst & src
                          : op == NOT_PUT ? ~src : src);
            }
    }
};

// Random pixels everywhere, a different screen each time: every call draws
// over something.
void scramble(std::mt19937& rng) {
    static const std::vector<std::uint8_t> noise = [] {
        std::mt19937 n(41);
        std::vector<std::uint8_t> v(2 * W * H);
        for (auto& p : v) p = static_cast<std::uint8_t>(n() % 16);
        return v;
    }();
    const auto from = noise.begin() + static_cast<long>(rng() % (W * H));
    std::copy(from, from + W * H, platform::framebuffer());
    platform::screen_changed(0, 0, W - 1, H - 1);
}

screen framebuffer_now() {
    screen s;
    std::copy(platform::framebuffer(), platform::framebuffer() + W * H, s.begin());
    return s;
}

int differences(const screen& want) {
    int wrong = 0;
    for (int i = 0; i < W * H; ++i) wrong += platform::framebuffer()[i] != want[i];
    return wrong;
}

TEST(graphics_boxes, bars_outlines_and_boxes_keep_the_pixels_of_a_plain_drawing) {
    std::mt19937 rng(31);
    // Corners near and beyond every edge, in either order, sizes from nothing
    // (one pixel) up to wider than the screen, and every width of a short row.
    auto coord = [&](int n) {
        switch (rng() % 4) {
        case 0: return static_cast<int>(rng() % 12) - 6;         // near the left or top edge
        case 1: return n - 6 + static_cast<int>(rng() % 12);     // near the right or bottom edge
        case 2: return static_cast<int>(rng() % (n + 400)) - 200; // anywhere, off the screen too
        default: return static_cast<int>(rng() % n);
        }
    };
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    for (int i = 0; i < 1500; ++i) {
        int l = coord(W), t = coord(H), r, b;
        if (i % 3 == 0) { // small boxes: every width and height of a few pixels, either way round
            r = l + static_cast<int>(rng() % 70) - 35;
            b = t + static_cast<int>(rng() % 70) - 35;
        } else {
            r = coord(W);
            b = coord(H);
        }
        if (i % 50 == 0) l = r; // a single column
        if (i % 50 == 1) t = b; // a single row
        scramble(rng);
        reference ref;
        ref.s = framebuffer_now();
        ref.pattern = static_cast<int>(rng() % 14) - 1;
        ref.fill = static_cast<int>(rng() % 40);
        ref.colour = static_cast<int>(rng() % 40);
        ref.width = rng() % 2 ? THICK_WIDTH : NORM_WIDTH;
        setfillstyle(ref.pattern, ref.fill);
        setcolor(ref.colour);
        setlinestyle(SOLID_LINE, 0, ref.width);
        const int what = i % 4;
        const int depth = static_cast<int>(rng() % 3) * static_cast<int>(rng() % 20);
        const int top = static_cast<int>(rng() % 2);
        if (what == 0) ref.bar(l, t, r, b), bar(l, t, r, b);
        if (what == 1) ref.rectangle(l, t, r, b), rectangle(l, t, r, b);
        if (what == 2) ref.bar3d(l, t, r, b, depth, top), bar3d(l, t, r, b, depth, top);
        if (what == 3) { // a row or a column as a line
            ref.s = framebuffer_now();
            if (rng() % 2) b = t;
            else r = l;
            reference_line_into(ref.s, l, t, r, b, ref.width, static_cast<std::uint8_t>(ref.colour & 15));
            line(l, t, r, b);
        }
        EXPECT_EQ(differences(ref.s), 0) << "call " << what << " (" << l << ", " << t << ") - (" << r << ", " << b
                                         << ") pattern " << ref.pattern << " fill " << ref.fill << " colour "
                                         << ref.colour << " width " << ref.width << " depth " << depth;
    }
}

TEST(graphics_boxes, outlined_boxes_of_every_small_width_keep_the_pixels_of_a_plain_drawing) {
    // Every width and a few heights of the boxes the screens are made of (a
    // board's cells, the panels' frames), at the edges of the screen and
    // across them, filled solid, empty, in a pattern or in a style beyond the
    // patterns, outlined thin or thick, flat or with depth.
    std::mt19937 rng(47);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    const int fills[] = {SOLID_FILL, EMPTY_FILL, 12, -1, INTERLEAVE_FILL, SOLID_FILL};
    int n = 0;
    for (int w = 1; w <= 70; ++w)
        for (const int h : {1, 2, 3, 18}) {
            const int places[][2] = {{0, 0}, {W - w, H - h}, {101 + static_cast<int>(rng() % 400), 50}, {-1, 100}, {W - w + 1, 100}};
            for (const auto& at : places) {
                reference ref;
                ref.s = framebuffer_now();
                ref.pattern = fills[n % 6];
                ref.fill = static_cast<int>(rng() % 40);
                ref.colour = static_cast<int>(rng() % 40);
                ref.width = n % 7 == 3 ? THICK_WIDTH : NORM_WIDTH;
                const int depth = n % 5 == 2 ? 4 : 0, top = n % 2;
                ++n;
                setfillstyle(ref.pattern, ref.fill);
                setcolor(ref.colour);
                setlinestyle(SOLID_LINE, 0, ref.width);
                const int l = at[0], t = at[1], r = l + w - 1, b = t + h - 1;
                ref.bar3d(l, t, r, b, depth, top);
                if (n % 3) bar3d(l, t, r, b, depth, top);
                else bar3d(r, b, l, t, depth, top); // corners either way round
                EXPECT_EQ(differences(ref.s), 0) << w << " x " << h << " at (" << l << ", " << t << ") pattern "
                                                 << ref.pattern << " width " << ref.width << " depth " << depth;
            }
        }
}

TEST(graphics_boxes, saved_rectangles_put_back_with_each_operation_keep_the_pixels) {
    std::mt19937 rng(37);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    for (int i = 0; i < 600; ++i) {
        scramble(rng);
        // An image of random pixels, odd and even widths, from one pixel up.
        const int w = 1 + static_cast<int>(rng() % (i % 4 == 0 ? 5 : 90)), h = 1 + static_cast<int>(rng() % 40);
        const int sx = static_cast<int>(rng() % (W - w)), sy = static_cast<int>(rng() % (H - h));
        std::vector<std::uint8_t> image(imagesize(sx, sy, sx + w - 1, sy + h - 1));
        getimage(sx, sy, sx + w - 1, sy + h - 1, image.data());
        const int x = static_cast<int>(rng() % (W + 2 * w + 20)) - w - 10;
        const int y = static_cast<int>(rng() % (H + 2 * h + 20)) - h - 10;
        const int op = static_cast<int>(rng() % 5);
        reference ref;
        ref.s = framebuffer_now();
        ref.put(x, y, image, op);
        putimage(x, y, image.data(), op);
        EXPECT_EQ(differences(ref.s), 0) << w << " x " << h << " at (" << x << ", " << y << ") op " << op;
    }
}

TEST(graphics_boxes, saved_rectangles_of_every_width_put_back_whole_or_cut_by_any_edge_keep_the_pixels) {
    // Every width up to a few times sixteen, the widths just around a
    // multiple of sixteen beyond; the image whole on the screen at an odd
    // and an even column, and cut by each edge so that an odd or an even
    // count of its columns or rows is left out.
    std::vector<int> widths;
    for (int w = 1; w <= 50; ++w) widths.push_back(w);
    for (int w : {63, 64, 65, 95, 96, 97, 124}) widths.push_back(w);
    std::mt19937 rng(43);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    for (const int w : widths)
        for (const int h : {1, 18}) {
            scramble(rng);
            const int sx = static_cast<int>(rng() % (W - w)), sy = static_cast<int>(rng() % (H - h));
            std::vector<std::uint8_t> image(imagesize(sx, sy, sx + w - 1, sy + h - 1));
            getimage(sx, sy, sx + w - 1, sy + h - 1, image.data());
            const int places[][2] = {
                {101, 50}, {100, 51}, {-1, 60}, {-2, 60}, {-3, 60}, {W - w + 1, 70}, {W - w + 2, 70},
                {W - 1, 80}, {200, -1}, {200, -2}, {200, H - 1}, {200, H - h + 1}, {-w + 1, -h + 1},
            };
            for (const auto& at : places)
                // A copy, and one of the other operations or one beyond the five, which copies.
                for (const int op : {COPY_PUT, 1 + static_cast<int>(rng() % 5)}) {
                    reference ref;
                    ref.s = framebuffer_now();
                    ref.put(at[0], at[1], image, op > NOT_PUT ? COPY_PUT : op);
                    putimage(at[0], at[1], image.data(), op);
                    EXPECT_EQ(differences(ref.s), 0) << w << " x " << h << " at (" << at[0] << ", " << at[1] << ") op " << op;
                }
        }
}

} // namespace
