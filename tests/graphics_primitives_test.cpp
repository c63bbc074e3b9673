// The drawing primitives, pixel by pixel: the colour rule, box outlines at
// both line widths, 3-pixel lines, fill patterns, ellipses, saved
// rectangles and clipping at the edges of the screen.
#include "platform/graphics.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Drawing calls write into one global framebuffer, and these tests read its bytes back to compare
// them with a formula or a count. The fixture opens the screen again before each test, so a test
// starts on black with a thin solid line style. Colour, fill style and line style are global and
// last from call to call, so a test that clears the screen halfway has to set its fill again.
// Comparing a region with a margin around it, or counting a colour over the whole screen, also
// catches pixels drawn where none belong.
constexpr int W = platform::screen_width;
constexpr int H = platform::screen_height;

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
    }
    // One byte a pixel, row after row. The index isn't checked, so x and y must lie on the screen;
    // tests that ask about points outside go through getpixel instead.
    static int px(int x, int y) { return platform::framebuffer()[y * W + x]; }
    // Leaves the fill style at solid colour 0, while the drawing colour and line style stay as
    // they were. A test that fills after this must call setfillstyle again or it paints black on
    // black.
    static void clear() {
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, W - 1, H - 1);
    }
    // Every pixel of the region compared with expected(x, y).
    static void expect_region(int x0, int y0, int x1, int y1, const std::function<int(int, int)>& expected) {
        // The count goes up inside the condition, so just the first five mismatches are printed,
        // yet the last check still gives the full number. The region must lie on the screen, as px
        // reads without bounds.
        int wrong = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px(x, y) != expected(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << px(x, y) << ", expected "
                                  << expected(x, y);
        EXPECT_EQ(wrong, 0);
    }
    // Looks at the whole screen, so an exact count proves both that the shape is complete and that
    // no pixel of that colour landed elsewhere.
    static int count(int colour) {
        int n = 0;
        for (int i = 0; i < W * H; ++i) n += platform::framebuffer()[i] == colour;
        return n;
    }
};

TEST_F(Graphics, InitgraphOpensVgaMode2AndClears) {
    // A mark to be wiped: SetUp has already cleared the screen, so without it the check for 0
    // below would hold even if the second initgraph cleared nothing.
    putpixel(5, 5, 3);
    int driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(px(5, 5), 0);
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, 9);
    EXPECT_EQ(mode, 2);
    EXPECT_GE(registerbgidriver(VGA), 0);
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT}) EXPECT_GE(registerbgifont(font), 0);
}

TEST_F(Graphics, ColourRuleUsesTheLowFourBits) {
    struct Case { int given, drawn; };
    // The drawn value is given & 15: 20 is 16 + 4 and gives 4, 56 is 48 + 8 and gives 8, and -1
    // has all bits set and gives 15.
    for (Case c : {Case{20, 4}, Case{63, 15}, Case{56, 8}, Case{16, 0}, Case{15, 15}, Case{7, 7}, Case{-1, 15}}) {
        SCOPED_TRACE(c.given);
        setcolor(c.given);
        EXPECT_EQ(getcolor(), c.drawn);
        line(10, 10, 20, 10);
        EXPECT_EQ(px(15, 10), c.drawn);
        rectangle(30, 30, 40, 40);
        EXPECT_EQ(px(30, 35), c.drawn);
        setfillstyle(SOLID_FILL, c.given);
        bar(50, 50, 60, 60);
        EXPECT_EQ(px(55, 55), c.drawn);
        putpixel(70, 70, c.given);
        EXPECT_EQ(px(70, 70), c.drawn);
        EXPECT_EQ(getpixel(70, 70), c.drawn);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        // Character DB is the full block in the PC character set, so a point one pixel inside the
        // cell at (100, 100) is sure to carry the text colour.
        outtextxy(100, 100, "\xDB");
        EXPECT_EQ(px(101, 101), c.drawn);
    }
}

TEST_F(Graphics, BarFillsInclusiveRectangleWithoutOutline) {
    setcolor(15);
    setfillstyle(SOLID_FILL, 2);
    bar(10, 20, 30, 40);
    expect_region(5, 15, 35, 45, [](int x, int y) { return x >= 10 && x <= 30 && y >= 20 && y <= 40 ? 2 : 0; });
    clear();
    setfillstyle(SOLID_FILL, 2);
    bar(30, 40, 10, 20); // corners in any order
    // Both corners belong to the bar: 30 - 10 + 1 = 21 columns and 40 - 20 + 1 = 21 rows.
    EXPECT_EQ(count(2), 21 * 21);
}

class Bar3dOutline : public Graphics, public ::testing::WithParamInterface<int> {};

// Depth 0, no top: the box filled, then outlined in the current colour; a
// 3-pixel outline is centred on the edges (one pixel outside, one inside),
// corners full.
TEST_P(Bar3dOutline, FilledThenOutlined) {
    const int thickness = GetParam();
    // How far the outline reaches to either side of an edge. With h = 1 the left side covers x =
    // 9, 10 and 11 and the fill starts at 12; with h = 0 it is x = 10 alone and the fill starts at
    // 11.
    const int h = thickness == THICK_WIDTH ? 1 : 0;
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, thickness);
    setfillstyle(SOLID_FILL, 2);
    bar3d(10, 20, 30, 40, 0, 0);
    expect_region(4, 14, 36, 46, [h](int x, int y) {
        bool in_outer = x >= 10 - h && x <= 30 + h && y >= 20 - h && y <= 40 + h;
        bool in_inner = x > 10 + h && x < 30 - h && y > 20 + h && y < 40 - h;
        return in_inner ? 2 : in_outer ? 15 : 0;
    });
}

INSTANTIATE_TEST_SUITE_P(Widths, Bar3dOutline, ::testing::Values(NORM_WIDTH, THICK_WIDTH));

// The line style reads back as set, the width as lines are drawn with it
// (anything from 3 up thick, anything else thin), and initgraph sets it back.
TEST_F(Graphics, LineSettingsReadBackAsLinesAreDrawn) {
    struct {
        int thickness, reads;
    } widths[] = {{THICK_WIDTH, THICK_WIDTH}, {NORM_WIDTH, NORM_WIDTH}, {7, THICK_WIDTH}, {2, NORM_WIDTH}, {0, NORM_WIDTH}};
    for (const auto& w : widths) {
        setlinestyle(SOLID_LINE, 0x00FF, w.thickness);
        // Start values that differ from what is expected, so a field getlinesettings leaves
        // untouched fails the checks.
        linesettingstype now{-1, 1, -1};
        getlinesettings(&now);
        EXPECT_EQ(now.linestyle, SOLID_LINE);
        EXPECT_EQ(now.upattern, 0x00FFu);
        EXPECT_EQ(now.thickness, w.reads) << w.thickness;
        setcolor(4);
        line(100, 100, 200, 100);
        // Row 101 lies just below the line, so it is coloured when the line is three pixels wide
        // and stays black when it is one.
        EXPECT_EQ(px(150, 101), w.reads == THICK_WIDTH ? 4 : 0) << w.thickness;
        // The line is painted out again in colour 0, row 101 included, because the next width in
        // the table may be a thin one that expects black there.
        setcolor(0);
        line(100, 100, 200, 100);
        line(100, 101, 200, 101);
    }
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    linesettingstype now{-1, 1, -1};
    getlinesettings(&now);
    EXPECT_EQ(now.thickness, NORM_WIDTH);
    EXPECT_EQ(now.linestyle, SOLID_LINE);
    getlinesettings(nullptr); // nothing to fill in: no harm
}

// The splash of the start-up: nested boxes, each outlined with a 3-pixel line.
TEST_F(Graphics, NestedThickBoxesLeaveThreePixelFrames) {
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    for (int i = 0; i < 15; ++i) {
        setfillstyle(SOLID_FILL, i);
        // Each box is inset by 20 columns and 15 rows from the one before and covers its middle.
        // The last, i = 14, runs from (280, 210) to (359, 269), so the centre of the screen shows
        // colour 14.
        bar3d(20 * i, 15 * i, 639 - 20 * i, 479 - 15 * i, 0, 0);
    }
    // Along the middle row: frame pixels at 20i-1 .. 20i+1, colour i between.
    const int y = 240;
    // Starts at 1 because the frame of box 0 is cut by the screen edge and 20 * i - 2 would be
    // negative. For i = 3 the row reads 2 at x = 58, 15 at 59 to 61, then 3 at 62.
    for (int i = 1; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(px(20 * i - 2, y), i - 1);
        EXPECT_EQ(px(20 * i - 1, y), 15);
        EXPECT_EQ(px(20 * i, y), 15);
        EXPECT_EQ(px(20 * i + 1, y), 15);
        EXPECT_EQ(px(20 * i + 2, y), i);
    }
    // Box 0 has its corner at (0, 0), so of its three-pixel frame the screen keeps columns and
    // rows 0 and 1; (2, 2) is already its fill, colour 0.
    EXPECT_EQ(px(0, 0), 15);
    EXPECT_EQ(px(1, 1), 15);
    EXPECT_EQ(px(2, 2), 0);
    EXPECT_EQ(px(320, 240), 14);
}

TEST_F(Graphics, RectangleIsAnOutlineOnly) {
    setcolor(5);
    rectangle(100, 100, 104, 103);
    expect_region(98, 98, 106, 105, [](int x, int y) {
        bool edge = (x == 100 || x == 104) && y >= 100 && y <= 103;
        edge |= (y == 100 || y == 103) && x >= 100 && x <= 104;
        return edge ? 5 : 0;
    });
}

// Thin line: both end points, one pixel per step of the major axis.
TEST_F(Graphics, ThinLinesHaveOnePixelPerStep) {
    setcolor(1);
    struct L { int x1, y1, x2, y2; };
    for (L l : {L{10, 10, 50, 20}, L{50, 20, 10, 10}, L{100, 10, 110, 60}, L{200, 200, 200, 200},
                L{300, 100, 250, 100}, L{400, 50, 430, 80}}) {
        clear();
        setcolor(1);
        line(l.x1, l.y1, l.x2, l.y2);
        // The longer of the two distances plus one for the starting point: (10, 10) to (50, 20)
        // gives 40 + 1 = 41. A line whose ends coincide gives one pixel.
        const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
        EXPECT_EQ(count(1), steps) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
        EXPECT_EQ(px(l.x1, l.y1), 1);
        EXPECT_EQ(px(l.x2, l.y2), 1);
    }
}

// A 3-pixel line is the 1-pixel line with its two neighbours across the
// major axis: centred on the ideal line, ends not extended.
TEST_F(Graphics, ThickLinesAreCentredOnTheThinLine) {
    struct L { int x1, y1, x2, y2; };
    for (L l : {L{100, 100, 200, 100}, L{100, 100, 100, 200}, L{10, 10, 60, 30}, L{300, 50, 320, 150},
                L{400, 400, 350, 380}, L{500, 100, 550, 150}}) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        clear();
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setcolor(1);
        line(l.x1, l.y1, l.x2, l.y2);
        // A copy, since the framebuffer is about to be cleared and drawn over with the thick line.
        std::vector<std::uint8_t> thin(platform::framebuffer(), platform::framebuffer() + W * H);
        clear();
        setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
        setcolor(1);
        line(l.x1, l.y1, l.x2, l.y2);
        // Equal distances count as x-major, so the line at 45 degrees from (500, 100) to (550,
        // 150) is widened above and below, not left and right.
        const bool x_major = std::abs(l.x2 - l.x1) >= std::abs(l.y2 - l.y1);
        int wrong = 0;
        // The outermost rows and columns are left out so that the neighbours looked up in thin
        // stay inside the copy.
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x) {
                auto on = [&](int a, int b) { return thin[b * W + a] == 1; };
                bool expected = on(x, y) || (x_major ? on(x, y - 1) || on(x, y + 1) : on(x - 1, y) || on(x + 1, y));
                if ((px(x, y) == 1) != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
    // A horizontal one covers exactly three rows.
    clear();
    // The thick line style from the last pass of the loop is still set here.
    setcolor(4);
    line(100, 100, 200, 100);
    expect_region(98, 97, 202, 103, [](int x, int y) { return x >= 100 && x <= 200 && y >= 99 && y <= 101 ? 4 : 0; });
}

TEST_F(Graphics, LineWidthZeroOrOneIsThin) {
    for (int t : {0, 1}) {
        clear();
        setlinestyle(SOLID_LINE, 0, t);
        setcolor(3);
        line(10, 10, 20, 10);
        EXPECT_EQ(count(3), 11);
    }
}

// Pattern 8 cross-hatch and 9 interleave: set bits in the fill colour, clear
// bits in the background colour 0, anchored on the screen (not on the box).
TEST_F(Graphics, FillPatternsCrossHatchAndInterleave) {
    struct P { int pattern; std::uint8_t rows[8]; };
    const P patterns[] = {
        {XHATCH_FILL, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {INTERLEAVE_FILL, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
    };
    for (const P& p : patterns) {
        SCOPED_TRACE(p.pattern);
        setfillstyle(SOLID_FILL, 7);
        // Colour 7 lies underneath so that clear pattern bits are seen to be painted as 0, not
        // left transparent. It also shows that the bar stops at its edges.
        bar(0, 0, 100, 100);
        setcolor(14);
        setfillstyle(p.pattern, 3);
        // Neither 13 nor 21 is a multiple of 8, so a pattern that started at the corner of the box
        // would come out shifted and fail.
        bar(13, 21, 60, 50);
        expect_region(10, 18, 63, 53, [&](int x, int y) {
            if (x < 13 || x > 60 || y < 21 || y > 50) return 7;
            // The top bit belongs to x & 7 == 0. For the cross-hatch at (18, 21) the row is 21 & 7
            // = 5, value 0x24, and the bit is 0x80 >> 2 = 0x20, which is set, so 3 is expected; at
            // (14, 21) the bit is 0x02, which is clear, so 0.
            return (p.rows[y & 7] & (0x80 >> (x & 7))) ? 3 : 0;
        });
    }
}

TEST_F(Graphics, EveryPatternUsesOnlyFillAndBackground) {
    // Runs past both ends of the pattern numbers, since values out of range must fill solid.
    for (int pattern = -1; pattern <= 13; ++pattern) {
        SCOPED_TRACE(pattern);
        clear();
        setcolor(14);
        setfillstyle(pattern, 35); // drawn as 3
        // Colour 9 goes down first, so the pattern has to overwrite all of it: a pixel of 9 left
        // over makes fill + back fall short of the whole screen.
        setfillstyle(SOLID_FILL, 9);
        bar(0, 0, 40, 40);
        setfillstyle(pattern, 35);
        bar(0, 0, 40, 40);
        const int fill = count(3), back = count(0);
        EXPECT_EQ(fill + back, W * H);
        if (pattern == EMPTY_FILL) {
            EXPECT_EQ(fill, 0);
        } else {
            EXPECT_GT(fill, 0);
        }
        if (pattern == SOLID_FILL || pattern < 0 || pattern > CLOSE_DOT_FILL) {
            EXPECT_EQ(fill, 41 * 41);
        }
    }
}

TEST_F(Graphics, FillellipseIsFilledAndOutlined) {
    setcolor(15);
    setfillstyle(SOLID_FILL, 1);
    const int cx = 200, cy = 150, rx = 30, ry = 12;
    fillellipse(cx, cy, rx, ry);
    // Extremes on the outline, nothing beyond.
    for (auto [x, y] : {std::pair{cx - rx, cy}, {cx + rx, cy}, {cx, cy - ry}, {cx, cy + ry}}) EXPECT_EQ(px(x, y), 15);
    for (auto [x, y] : {std::pair{cx - rx - 1, cy}, {cx + rx + 1, cy}, {cx, cy - ry - 1}, {cx, cy + ry + 1}})
        EXPECT_EQ(px(x, y), 0);
    EXPECT_EQ(px(cx, cy), 1);
    EXPECT_EQ(px(cx - rx + 2, cy), 1);
    // Symmetric, and each row is one run: outline, fill, outline.
    for (int y = cy - ry; y <= cy + ry; ++y) {
        // Goes one column past the radius, so the black just outside is compared as well.
        for (int d = 0; d <= rx + 1; ++d) {
            ASSERT_EQ(px(cx - d, y), px(cx + d, y)) << d << "," << y;
            ASSERT_EQ(px(cx + d, y), px(cx + d, 2 * cy - y)) << d << "," << y;
        }
        // Walks in from the right: over black to the outline, through the outline, then over fill
        // to the centre. In a row that is all outline the second walk stops at cx. The left half
        // needs no walk, as the symmetry was checked just above.
        int x = cx + rx + 1;
        while (px(x, y) == 0) --x;
        EXPECT_EQ(px(x, y), 15);
        while (px(x, y) == 15 && x > cx) --x;
        for (; x > cx; --x) ASSERT_EQ(px(x, y), 1) << x << "," << y;
    }
    // The outline has no gaps: every outline pixel touches another one.
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            if (px(x, y) != 15) continue;
            // Counts outline pixels among the eight neighbours, leaving out the pixel itself. Two
            // are asked for because the loose end of a broken thin curve would have just one.
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) n += (dx || dy) && px(x + dx, y + dy) == 15;
            EXPECT_GE(n, 2) << x << "," << y;
        }
}

// ---------------------------------------------------------------- images

TEST_F(Graphics, ImagesFitTheDialogBuffers) {
    // The note box and the confirmation box save their rectangles in 3700 bytes.
    EXPECT_LE(imagesize(507, 368, 630, 421), 3700u);
    // This box is 166 by 42 pixels. At two pixels a byte that is 83 * 42 = 3486 bytes before any
    // header, so the limit leaves little to spare.
    EXPECT_LE(imagesize(465, 434, 630, 475), 3700u);
    // The size depends on width and height alone, not on the place or the order of the corners.
    EXPECT_EQ(imagesize(0, 0, 0, 0), imagesize(5, 5, 5, 5));
    EXPECT_EQ(imagesize(10, 10, 20, 30), imagesize(20, 30, 10, 10));
}

TEST_F(Graphics, GetimagePutimageRoundTrip) {
    std::srand(7);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) putpixel(x, y, std::rand() % 16);
    // Covers an ordinary box, a single pixel, a single column, a short row and the whole random
    // area.
    for (auto [l, t, r, b] : {std::tuple{3, 4, 50, 60}, {0, 0, 0, 0}, {10, 10, 10, 40}, {5, 7, 8, 7}, {0, 0, 99, 99}}) {
        SCOPED_TRACE(::testing::Message() << l << "," << t << " - " << r << "," << b);
        // Sixteen bytes of 0xEE follow the size imagesize reports; they must survive getimage,
        // which shows that it writes no more than was promised.
        std::vector<std::uint8_t> buffer(imagesize(l, t, r, b) + 16, 0xEE);
        getimage(l, t, r, b, buffer.data());
        for (std::size_t i = imagesize(l, t, r, b); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
        std::vector<std::uint8_t> before(platform::framebuffer(), platform::framebuffer() + W * H);
        // Elsewhere, then back in place after the area was painted over.
        putimage(300, 200, buffer.data(), COPY_PUT);
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) ASSERT_EQ(px(300 + x - l, 200 + y - t), before[y * W + x]);
        // The column just right of the copy must still be black. This relies on the bar at the end
        // of each pass, which clears the place for the next, possibly smaller image.
        EXPECT_EQ(px(300 + r - l + 1, 200), 0);
        // The source is blanked first, as otherwise putting the image back could do nothing and
        // the comparison would still hold.
        setfillstyle(SOLID_FILL, 0);
        bar(l, t, r, b);
        putimage(l, t, buffer.data(), COPY_PUT);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(px(x, y), before[y * W + x]);
        setfillstyle(SOLID_FILL, 0);
        bar(300, 200, 400, 300);
    }
}

TEST_F(Graphics, PutimageOperations) {
    setfillstyle(SOLID_FILL, 0b1010);
    bar(0, 0, 3, 0);
    std::vector<std::uint8_t> image(imagesize(0, 0, 3, 0));
    getimage(0, 0, 3, 0, image.data());
    struct Case { int op, under, result; };
    // The image is 1010 throughout and lies over 0110: XOR gives 1100, OR 1110, AND 0010. NOT
    // ignores what is underneath and gives the inverted image, 0101.
    for (Case c : {Case{COPY_PUT, 0b0110, 0b1010}, Case{XOR_PUT, 0b0110, 0b1100}, Case{OR_PUT, 0b0110, 0b1110},
                   Case{AND_PUT, 0b0110, 0b0010}, Case{NOT_PUT, 0b0110, 0b0101}}) {
        SCOPED_TRACE(c.op);
        setfillstyle(SOLID_FILL, c.under);
        bar(10, 10, 20, 10);
        // The image covers x = 11 to 14, so the pixels at 10 and 15 show that neither neighbour is
        // touched.
        putimage(11, 10, image.data(), c.op);
        EXPECT_EQ(px(10, 10), c.under);
        for (int x = 11; x <= 14; ++x) EXPECT_EQ(px(x, 10), c.result);
        EXPECT_EQ(px(15, 10), c.under);
    }
}

// ---------------------------------------------------------------- clipping

TEST_F(Graphics, ClippedAtEveryEdgeWithoutWrapping) {
    // Boxes, lines and ellipses hanging over each edge draw their on-screen
    // part only; nothing reappears at the other side of a row.
    setcolor(15);
    setfillstyle(SOLID_FILL, 2);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    bar3d(-20, 100, 5, 120, 0, 0);     // left
    bar3d(630, 200, 700, 220, 0, 0);   // right
    bar3d(300, -30, 320, 3, 0, 0);     // top
    bar3d(400, 470, 420, 600, 0, 0);   // bottom
    EXPECT_EQ(px(0, 110), 2);
    EXPECT_EQ(px(5, 110), 15);
    EXPECT_EQ(px(6, 110), 15);
    EXPECT_EQ(px(7, 110), 0);
    EXPECT_EQ(px(639, 210), 2);
    EXPECT_EQ(px(630, 210), 15);
    // In the framebuffer the place after (639, 210) is (0, 211), so a row drawn past the right
    // edge would show up here.
    EXPECT_EQ(px(0, 211), 0);          // no wrap from the right edge
    EXPECT_EQ(px(310, 0), 2);
    EXPECT_EQ(px(310, 3), 15);
    EXPECT_EQ(px(410, 479), 2);
    EXPECT_EQ(px(410, 470), 15);
    clear();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(4);
    line(-100, -50, 700, 550);
    line(700, 10, -100, 10);
    EXPECT_EQ(px(0, 10), 4);
    EXPECT_EQ(px(639, 10), 4);
    // The fill is still the solid 0 that clear left, so of these ellipses just the outline shows,
    // in colour 4. Their centres lie on the edges, so the points checked are the extremes that
    // remain on the screen.
    fillellipse(0, 0, 20, 20);
    fillellipse(639, 479, 20, 20);
    fillellipse(320, 479, 50, 30);
    EXPECT_EQ(px(20, 0), 4);
    EXPECT_EQ(px(639, 459), 4);
    EXPECT_EQ(px(619, 479), 4);
    rectangle(-5, -5, 10, 10);
    EXPECT_EQ(px(10, 0), 4);
    EXPECT_EQ(px(0, 11), 0);
    // Far away, huge and negative coordinates: nothing drawn, nothing broken.
    clear();
    setcolor(4);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(-100000, -5, 100000, -5);
    line(700, 0, 900, 479);
    bar(-1000, -1000, -1, 479);
    bar(640, 0, 100000, 100000);
    bar3d(-50, -50, -10, -10, 0, 0);
    rectangle(1000, 1000, 2000, 2000);
    fillellipse(-100, 240, 50, 50);
    putpixel(-1, 0, 4);
    putpixel(640, 0, 4);
    putpixel(0, 480, 4);
    EXPECT_EQ(count(0), W * H);
    // getpixel has to answer 0 outside the screen, one step beyond each of the four edges.
    EXPECT_EQ(getpixel(-1, 0), 0);
    EXPECT_EQ(getpixel(640, 479), 0);
    EXPECT_EQ(getpixel(0, -1), 0);
    EXPECT_EQ(getpixel(0, 480), 0);
    // A whole-screen box (and more) covers every pixel.
    setfillstyle(SOLID_FILL, 6);
    bar(-10, -10, 700, 500);
    EXPECT_EQ(count(6), W * H);
}

TEST_F(Graphics, ImagesClippedAtTheEdges) {
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 9, 9);
    std::vector<std::uint8_t> image(imagesize(0, 0, 9, 9));
    getimage(0, 0, 9, 9, image.data());
    clear();
    putimage(635, 475, image.data(), COPY_PUT);
    putimage(-5, -5, image.data(), COPY_PUT);
    // The image is 10 by 10. At 635, 475 its first five columns and rows fit; at -5, -5 its last
    // five do, landing on 0 to 4. Each leaves 5 * 5 = 25 pixels.
    EXPECT_EQ(count(9), 25 + 25);
    EXPECT_EQ(px(639, 479), 9);
    EXPECT_EQ(px(0, 0), 9);
    EXPECT_EQ(px(4, 4), 9);
    EXPECT_EQ(px(5, 5), 0);
    // Off-screen pixels of a saved rectangle read as 0.
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, W - 1, H - 1);
    // A 20 by 20 rectangle of which the first 10 columns and rows are on the screen, so 100 of its
    // pixels hold 9 and the rest must be stored as 0.
    std::vector<std::uint8_t> edge(imagesize(630, 470, 649, 489));
    getimage(630, 470, 649, 489, edge.data());
    clear();
    putimage(100, 100, edge.data(), COPY_PUT);
    EXPECT_EQ(count(9), 100);
    EXPECT_EQ(px(109, 109), 9);
    // The first column saved from beyond the right edge, put back as black.
    EXPECT_EQ(px(110, 109), 0);
}

} // namespace
