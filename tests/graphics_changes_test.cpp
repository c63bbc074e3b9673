// What a backend shows is brought up to date from the marks the drawing
// routines leave, never from a look at the whole frame: after any mix of
// drawing and cursor moves the shown picture equals the framebuffer with
// the cursor over it, and the areas answered hold every pixel that
// changed.  Lines across, down and sloped keep the pixels of the walk that
// rounds the ideal line at every step.
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/screen_changes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
screen reference_line(int x1, int y1, int x2, int y2, int width) {
    screen s{};
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const long long major_len = x_major ? adx : ady, minor_len = x_major ? ady : adx;
    const int major_step = (x_major ? dx : dy) < 0 ? -1 : 1, minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
    auto put = [&](long long x, long long y) {
        if (x >= 0 && x < W && y >= 0 && y < H) s[y * W + x] = 1;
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
        if (i % 3 == 0) l[3] = l[1];      // across
        else if (i % 3 == 1) l[2] = l[0]; // down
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

} // namespace
