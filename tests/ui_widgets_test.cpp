// Widgets: pixels of buttons, panels and cells, and the keys of the text entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// Drawn fills the screen with this colour first, so a pixel beside a widget that still reads 13 is
// taken as untouched.
constexpr int background = 13;

// A fresh screen filled with one colour, then fn draws on it.
indexed_image drawn(const std::function<void()>& fn) {
    // The image is taken inside the run, straight after fn, and from the raw framebuffer, so the
    // mouse pointer cannot appear in it.
    indexed_image out;
    run_script("", [&] {
        setfillstyle(SOLID_FILL, background);
        bar(0, 0, 639, 479);
        // The default font at size 1 has letters 8 pixels wide and high, and the button tests work
        // out text positions from that.
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        // The colour is set to something other than black so that the check for 0 after fn shows
        // that the widget itself changed it.
        setcolor(9);
        fn();
        EXPECT_EQ(getcolor(), 0) << "the drawing colour is left black";
        out = current_screen(true);
    });
    return out;
}

// Both corners belong to the area. An area whose first corner lies past its last holds no pixels
// and counts as the same.
bool same_area(const indexed_image& a, const indexed_image& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// ---------------------------------------------------------------- draw_cell
struct cell_colours {
    // Light is the bevel at the top and left, dark the bevel at the bottom and right, and face the
    // surface between them.
    int light, face, dark;
};
// Styles 7 to 13 are styles 0 to 6 one step darker: the old face becomes the light, the old dark
// becomes the face, and the dark is black. Style 1 is 15, 11, 3 and style 8 is 11, 3, 0. Style 14
// stands outside this pattern.
const cell_colours cell_table[15] = {
    {15, 7, 8}, {15, 11, 3}, {15, 9, 1}, {15, 12, 4}, {15, 10, 2}, {15, 13, 5}, {15, 14, 6},
    {7, 8, 0},  {11, 3, 0},  {9, 1, 0},  {12, 4, 0},  {10, 2, 0},  {13, 5, 0},  {14, 6, 0},
    {4, 6, 0},
};

TEST(DrawCell, BevelAndDarkCornersInEveryStyle) {
    // Width and height are distances to the far corner, which is drawn too: 30 by 24 covers 31 by
    // 25 pixels, up to (130, 104).
    const int x = 100, y = 80, w = 30, h = 24, x1 = x + w, y1 = y + h;
    for (int style = 0; style < 15; ++style) {
        const cell_colours c = cell_table[style];
        indexed_image s = drawn([&] { draw_cell(x, y, w, h, style, 0); });
        SCOPED_TRACE("style " + std::to_string(style));
        // Black outline.
        EXPECT_EQ(s.at(x, y), 0);
        EXPECT_EQ(s.at(x1, y1), 0);
        EXPECT_EQ(s.at(x + 10, y1), 0);
        EXPECT_EQ(s.at(x1 + 1, y1), background);
        // Four pixels of bevel on each side.
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(s.at(x + 12, y + i), c.light);   // top
            EXPECT_EQ(s.at(x + i, y + 12), c.light);   // left
            EXPECT_EQ(s.at(x + 12, y1 - i), c.dark);   // bottom
            EXPECT_EQ(s.at(x1 - i, y + 12), c.dark);   // right
            // Where light and dark meet, top right and bottom left: dark.
            EXPECT_EQ(s.at(x1 - i, y + i), c.dark);
            EXPECT_EQ(s.at(x + i, y1 - i), c.dark);
            EXPECT_EQ(s.at(x + i, y + i), c.light);    // top left stays light
        }
        // Five pixels in is the first place past the one-pixel outline and the four of bevel.
        EXPECT_EQ(s.at(x + 5, y + 5), c.face);
        EXPECT_EQ(s.at(x + 15, y + 12), c.face);
        EXPECT_EQ(s.at(x1 - 5, y1 - 5), c.face);
    }
}

// Style 1 has light 15, face 11 and dark 3. The diagonal runs from (51, 61) to (55, 65), over
// bevel pixels that stay light in an unframed cell, and ends at the rectangle's corner.
TEST(DrawCell, FramedAddsARectangleAndADiagonal) {
    const int x = 50, y = 60, w = 40, h = 40, x1 = x + w, y1 = y + h;
    indexed_image s = drawn([&] { draw_cell(x, y, w, h, 1, 1); });
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.at(x + i, y + i), 3) << i;
    EXPECT_EQ(s.at(x + 20, y + 5), 3);
    EXPECT_EQ(s.at(x + 5, y + 20), 3);
    EXPECT_EQ(s.at(x1 - 5, y + 20), 3);
    EXPECT_EQ(s.at(x + 20, y1 - 5), 3);
    // The pixels on either side of the rectangle's top line keep face and bevel colours, so at
    // normal width the line is one pixel thick.
    EXPECT_EQ(s.at(x + 20, y + 6), 11);
    EXPECT_EQ(s.at(x + 20, y + 4), 15);
    // The same cell without a frame shows plain face where the line was, so the 3 above came from
    // the frame flag.
    indexed_image plain = drawn([&] { draw_cell(x, y, w, h, 1, 0); });
    EXPECT_EQ(plain.at(x + 20, y + 5), 11);
}

// 15 is the first number past the table. Such styles must draw as style 0, and the area compared
// reaches ten pixels beyond the cell to catch stray drawing.
TEST(DrawCell, StylesOutsideTheTableDrawNeutral) {
    indexed_image neutral = drawn([] { draw_cell(10, 10, 20, 20, 0, 0); });
    for (int style : {15, -1, 200}) {
        indexed_image s = drawn([&] { draw_cell(10, 10, 20, 20, style, 0); });
        EXPECT_TRUE(same_area(s, neutral, 0, 0, 40, 40)) << style;
    }
}

// What draw_cell draws, stroke by stroke and pixel by pixel, onto the screen
// s in the line width given: the box filled in the face and outlined black,
// four bevel lines a side (light top and left, then dark bottom and right),
// and for a framed cell the rectangle five pixels in and the diagonal to its
// corner, dark.
struct cell_reference {
    // The strokes are painted straight into the caller's pixels, which must be a full 640 x 480
    // screen, row after row, and outlive this object.
    std::vector<std::uint8_t>& s;
    int t; // 1 for thick lines: each stroke one pixel wider on either side
    void set(int x, int y, int c) {
        // Clipping is done per pixel. Without the test on x, a pixel at (-3, 200) would land at
        // index 127997, which is column 637 of row 199, and other positions would fall outside the
        // vector.
        if (x >= 0 && x < 640 && y >= 0 && y < 480) s[y * 640 + x] = static_cast<std::uint8_t>(c);
    }
    // The ends may come in either order, because the dark strokes run from right to left and a
    // narrow or negative width turns a stroke round. Thickness is added above and below, not at
    // the ends.
    void across(int y, int xa, int xb, int c) {
        for (int x = std::min(xa, xb); x <= std::max(xa, xb); ++x)
            for (int d = -t; d <= t; ++d) set(x, y + d, c);
    }
    // The upright twin of across: a thick stroke spreads left and right, and its ends stay where
    // they are.
    void down(int x, int ya, int yb, int c) {
        for (int y = std::min(ya, yb); y <= std::max(ya, yb); ++y)
            for (int d = -t; d <= t; ++d) set(x + d, y, c);
    }
    // The corners are put in order first so that a box of negative width works. Unlike a single
    // stroke, a thick outline also grows outward past its corners, which come out square.
    void outline(int l, int tp, int r, int b, int c) {
        if (l > r) std::swap(l, r);
        if (tp > b) std::swap(tp, b);
        for (int y = tp - t; y <= b + t; ++y)
            for (int x = l - t; x <= r + t; ++x)
                if (std::abs(y - tp) <= t || std::abs(y - b) <= t || std::abs(x - l) <= t || std::abs(x - r) <= t)
                    set(x, y, c);
    }
    // The order of the steps is part of the result, since later strokes cover earlier ones: face,
    // outline, light bevel, dark bevel, then the frame on top.
    void cell(int x, int y, int w, int h, const cell_colours& c, bool framed) {
        const int x1 = x + w, y1 = y + h;
        for (int py = std::min(y, y1); py <= std::max(y, y1); ++py)
            for (int px = std::min(x, x1); px <= std::max(x, x1); ++px) set(px, py, c.face);
        outline(x, y, x1, y1, 0);
        // Stroke i is inset by i at both ends, which gives the mitred corners. In a cell less than
        // about eight pixels wide the ends cross, and the min and max in across still draw the
        // stroke.
        for (int i = 1; i <= 4; ++i) across(y + i, x + i, x1 - i, c.light);
        for (int i = 1; i <= 4; ++i) down(x + i, y + i, y1 - i, c.light);
        // Dark must follow light. The pixel (x1 - 1, y + 1) is first painted light by the top
        // stroke and then dark by the right one, and the bottom left corner goes the same way.
        for (int i = 1; i <= 4; ++i) across(y1 - i, x1 - i, x + i, c.dark);
        for (int i = 1; i <= 4; ++i) down(x1 - i, y1 - i, y + i, c.dark);
        if (!framed) return;
        outline(x + 5, y + 5, x1 - 5, y1 - 5, c.dark);
        // In thick lines the diagonal widens up and down only, so each of its five steps is a
        // column three pixels high.
        for (int k = 1; k <= 5; ++k)
            for (int d = -t; d <= t; ++d) set(x + k, y + k + d, c.dark);
    }
};

// The reference above is painted on a copy of the screen and draw_cell on the screen itself, and
// the two must agree pixel for pixel whatever was drawn before.
TEST(DrawCell, EveryCellDrawsThePixelsOfItsStrokesWhenTheLookOfAnEarlierOneIsPutBack) {
    // Runs of cells of one look (the first drawn, the next ones put back from
    // it), broken by a change of size, frame, style or line width, or by a
    // cell that does not lie whole on the screen.
    struct cell_case {
        int x, y, w, h, style, framed, thick;
    };
    // Neighbouring rows differ in what matters: 17 x 17 followed by 17 x 18 changes the height
    // alone, and 622 + 17 = 639 just fits the screen while 630 + 17 does not. The 4 and 5 pixel
    // cells have crossing bevel strokes, a width of -20 draws leftwards, and styles 15, 0 and -1
    // in a row should share one look.
    std::vector<cell_case> cases = {
        {145, 80, 17, 17, 4, 1, 0}, {162, 80, 17, 17, 4, 1, 0}, {179, 97, 17, 17, 1, 1, 0},
        {196, 97, 17, 17, 4, 1, 0}, {213, 97, 17, 17, 4, 0, 0}, {230, 97, 17, 17, 4, 1, 0},
        {230, 97, 17, 18, 4, 1, 0}, {231, 98, 18, 17, 4, 1, 0}, {250, 98, 20, 17, 4, 1, 0}, {96, 50, 30, 30, 4, 1, 0},
        {511, 50, 30, 30, 4, 1, 0}, {300, 300, 17, 17, 4, 1, 1}, {320, 300, 17, 17, 4, 1, 1},
        {340, 300, 17, 17, 4, 1, 0}, {-3, 200, 17, 17, 4, 1, 0},  {630, 200, 17, 17, 4, 1, 0},
        {100, 470, 17, 17, 4, 1, 0}, {100, -1, 17, 17, 4, 1, 0},  {622, 462, 17, 17, 4, 1, 0},
        {0, 0, 17, 17, 4, 1, 0},
        // A new look first drawn across an edge, then whole on the screen.
        {630, 200, 19, 19, 6, 1, 0}, {300, 200, 19, 19, 6, 1, 0}, {-5, 200, 20, 20, 6, 1, 0},
        {300, 200, 20, 20, 6, 1, 0}, {300, -7, 21, 21, 6, 1, 0},  {300, 200, 21, 21, 6, 1, 0},
        {300, 470, 22, 22, 6, 1, 0}, {300, 200, 22, 22, 6, 1, 0}, {100, 100, 5, 5, 2, 1, 0},    {120, 100, 5, 5, 2, 1, 0},
        {140, 100, 4, 4, 2, 1, 0},  {160, 100, 4, 4, 2, 1, 0},    {200, 200, 70, 70, 3, 1, 0},
        {300, 200, 70, 70, 3, 1, 0}, {200, 200, 71, 71, 3, 1, 0}, {300, 200, 71, 71, 3, 1, 0},
        {400, 300, -20, 30, 5, 1, 0}, {450, 300, -20, 30, 5, 1, 0}, {4, 49, 18, 17, 14, 0, 0},
        {22, 49, 18, 17, 14, 0, 0},  {16, 115, 110, 70, 1, 1, 0}, {16, 215, 110, 70, 1, 1, 0},
        {50, 50, 20, 20, 15, 1, 0},  {80, 50, 20, 20, 0, 1, 0},   {110, 50, 20, 20, -1, 1, 0},
    };
    // Every board's cells, a few of each size in either pawn colour.
    for (int k : {70, 58, 50, 43, 38, 35, 31, 29, 26, 25, 23, 21, 20, 19, 18, 17})
        for (int i = 0; i < 4; ++i) cases.push_back({145 + i * k, 80 + (i % 2) * k, k, k, i < 3 ? 4 : 1, 1, 0});
    // The whole list goes through a single run, so that anything draw_cell keeps from one call is
    // still there for the next. A run for each cell would not test the reuse.
    run_script("", [&] {
        int n = 0;
        for (const cell_case& c : cases) {
            SCOPED_TRACE("cell " + std::to_string(n) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                         ") " + std::to_string(c.w) + " x " + std::to_string(c.h) + " style " +
                         std::to_string(c.style) + (c.framed ? " framed" : "") + (c.thick ? " thick" : ""));
            // The backdrop steps through colours 8 to 15, so one cell and the next lie on
            // different colours. Pixels carried over from the earlier surroundings would then show
            // up as wrong.
            setfillstyle(SOLID_FILL, 8 + n++ % 8);
            bar(0, 0, 639, 479);
            // The width is set before both drawings; the reference learns of it through its t, the
            // screen through the line style.
            setlinestyle(SOLID_LINE, 0, c.thick ? THICK_WIDTH : NORM_WIDTH);
            // The copy has to be taken after the backdrop is filled and before draw_cell runs, so
            // that both drawings start from the same pixels.
            std::vector<std::uint8_t> want(platform::framebuffer(), platform::framebuffer() + 640 * 480);
            // Styles outside the table are turned into 0 here, both because that is the look
            // expected and because they must not index cell_table.
            const int style = c.style >= 0 && c.style <= 14 ? c.style : 0;
            cell_reference{want, c.thick}.cell(c.x, c.y, c.w, c.h, cell_table[style], c.framed);
            draw_cell(c.x, c.y, c.w, c.h, c.style, c.framed);
            // Mismatches are counted and checked once, so a bad cell gives one failure with its
            // number of wrong pixels and not thousands of messages.
            int wrong = 0;
            for (int i = 0; i < 640 * 480; ++i) wrong += platform::framebuffer()[i] != want[i];
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(getcolor(), 0);
            // The fill style is left solid in the face: a bar drawn next shows it.
            bar(0, 0, 0, 0);
            // The bar covers the single pixel (0, 0). It spoils that pixel, but the next round
            // fills the whole screen again.
            EXPECT_EQ(getpixel(0, 0), cell_table[style].face);
        }
        // The last cells may have changed the line style, so normal width is put back before the
        // run ends.
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    });
}

// ---------------------------------------------------------------- draw_panel
TEST(DrawPanel, RaisedRimAndEngravedGroove) {
    // A panel is given by two opposite corners, where a cell takes a corner and a size.
    const int x0 = 40, y0 = 50, x1 = 200, y1 = 150;
    const int faces[7] = {7, 11, 9, 12, 10, 13, 14};
    // These match the dark colours of cell styles 0 to 5, but style 6 uses 4 here and 6 in a cell.
    const int darks[7] = {8, 3, 1, 4, 2, 5, 4};
    for (int style = 0; style < 7; ++style) {
        const int face = faces[style], dark = darks[style];
        indexed_image s = drawn([&] { draw_panel(x0, y0, x1, y1, style); });
        SCOPED_TRACE("style " + std::to_string(style));
        // Rim: one white pixel top and left, two dark pixels bottom and right.
        EXPECT_EQ(s.at(x0, y0), 15);
        EXPECT_EQ(s.at(x0 + 50, y0), 15);
        EXPECT_EQ(s.at(x0, y0 + 50), 15);
        EXPECT_EQ(s.at(x0 + 50, y1), dark);
        EXPECT_EQ(s.at(x0 + 50, y1 - 1), dark);
        EXPECT_EQ(s.at(x1, y0 + 50), dark);
        EXPECT_EQ(s.at(x1 - 1, y0 + 50), dark);
        // The two dark columns at the right do not start level: the inner one begins in the top
        // row, the outer one a row lower.
        EXPECT_EQ(s.at(x1 - 1, y0), dark);
        EXPECT_EQ(s.at(x1, y0), background);   // the dark edge starts one pixel down
        // The lowest row likewise leaves its first two pixels undrawn, so the dark edge is stepped
        // at the bottom left as well.
        EXPECT_EQ(s.at(x0, y1), background);
        EXPECT_EQ(s.at(x0 + 1, y1), background);
        // Face between rim and groove.
        EXPECT_EQ(s.at(x0 + 1, y0 + 50), face);
        EXPECT_EQ(s.at(x0 + 2, y0 + 50), face);
        EXPECT_EQ(s.at(x0 + 50, y0 + 1), face);
        EXPECT_EQ(s.at(x1 - 2, y0 + 50), face);
        EXPECT_EQ(s.at(x1 - 3, y0 + 50), face);
        // Groove four pixels in: two dark top and left, one white bottom and right.
        EXPECT_EQ(s.at(x0 + 50, y0 + 3), dark);
        EXPECT_EQ(s.at(x0 + 50, y0 + 4), dark);
        EXPECT_EQ(s.at(x0 + 3, y0 + 50), dark);
        EXPECT_EQ(s.at(x0 + 4, y0 + 50), dark);
        // The groove turns the rim's shading round, dark at the top left and white at the bottom
        // right, which makes it look cut in. Its white line is a single pixel, with face again at
        // y1 - 3.
        EXPECT_EQ(s.at(x0 + 50, y1 - 4), 15);
        EXPECT_EQ(s.at(x1 - 4, y0 + 50), 15);
        EXPECT_EQ(s.at(x0 + 50, y1 - 3), face);
        EXPECT_EQ(s.at(x1 - 3, y0 + 50), face);
        // Inside the groove.
        EXPECT_EQ(s.at(x0 + 5, y0 + 5), face);
        EXPECT_EQ(s.at(x0 + 80, y0 + 50), face);
    }
}

// Panels have seven styles, so 7 and 14, which are valid for a cell, must here fall back to style
// 0.
TEST(DrawPanel, StylesOutsideTheTableDrawNeutral) {
    indexed_image neutral = drawn([] { draw_panel(10, 10, 60, 60, 0); });
    for (int style : {7, 14, -1, 99}) {
        indexed_image s = drawn([&] { draw_panel(10, 10, 60, 60, style); });
        EXPECT_TRUE(same_area(s, neutral, 0, 0, 70, 70)) << style;
    }
}

// ---------------------------------------------------------------- draw_button
struct button_colours {
    // There is no pressed text colour because pressed text is white in each style.
    int raised_face, pressed_face, raised_text;
};
// Only the raised faces 9 and 12, in styles 2 and 3, carry white text; the others use black.
const button_colours button_table[7] = {
    {7, 8, 0}, {11, 3, 0}, {9, 1, 15}, {12, 4, 15}, {10, 2, 0}, {13, 5, 0}, {14, 4, 0},
};

// State 1 is raised and state 2 pressed. The text is empty so that no letter can cover the pixels
// that are checked.
TEST(DrawButton, RaisedAndPressedBevels) {
    const int x0 = 100, y0 = 40, x1 = 180, y1 = 58;
    for (int style = 0; style < 7; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        const button_colours c = button_table[style];
        indexed_image up = drawn([&] { draw_button(x0, y0, x1, y1, 1, 5, "", style, 0); });
        EXPECT_EQ(up.at(x0, y0), 0);
        EXPECT_EQ(up.at(x1, y1), 0);
        EXPECT_EQ(up.at(x0 + 1, y0 + 1), 15);
        // The white top edge stops at x1 - 2. The next pixel belongs to neither edge and keeps the
        // face colour, and the black right edge starts a row below it.
        EXPECT_EQ(up.at(x1 - 2, y0 + 1), 15);
        EXPECT_EQ(up.at(x0 + 1, y1 - 1), 15);
        EXPECT_EQ(up.at(x1 - 1, y0 + 1), c.raised_face);
        // The white left edge runs down to y1 - 1, so the black bottom edge can start only at x0 +
        // 2.
        EXPECT_EQ(up.at(x0 + 2, y1 - 1), 0);
        EXPECT_EQ(up.at(x1 - 1, y1 - 1), 0);
        EXPECT_EQ(up.at(x1 - 1, y0 + 2), 0);
        EXPECT_EQ(up.at(x0 + 20, y0 + 8), c.raised_face);

        // Pressed, the edges keep their places and swap colours: black at the top and left, white
        // at the bottom and right.
        indexed_image down = drawn([&] { draw_button(x0, y0, x1, y1, 2, 5, "", style, 0); });
        EXPECT_EQ(down.at(x0, y0), 0);
        EXPECT_EQ(down.at(x0 + 1, y0 + 1), 0);
        EXPECT_EQ(down.at(x0 + 1, y1 - 1), 0);
        EXPECT_EQ(down.at(x0 + 2, y1 - 1), 15);
        EXPECT_EQ(down.at(x1 - 1, y1 - 1), 15);
        EXPECT_EQ(down.at(x1 - 1, y0 + 2), 15);
        EXPECT_EQ(down.at(x0 + 20, y0 + 8), c.pressed_face);
    }
}

TEST(DrawButton, TextColourRaisedAndWhitePressed) {
    const int x0 = 100, y0 = 40, x1 = 180, y1 = 58;
    for (int style = 0; style < 7; ++style) {
        const button_colours c = button_table[style];
        // Four letters of 8 pixels fill x0 + 5 to x0 + 36, which is the width of the rectangle
        // counted below.
        indexed_image up = drawn([&] { draw_button(x0, y0, x1, y1, 1, 5, "MMMM", style, 0); });
        indexed_image down = drawn([&] { draw_button(x0, y0, x1, y1, 2, 5, "MMMM", style, 0); });
        // The text lies within (x0 + 5, y0 + 5) and the next 32 x 8 pixels.
        const int lit_up = count_colour(up, x0 + 5, y0 + 5, x0 + 36, y0 + 12, c.raised_text);
        const int lit_down = count_colour(down, x0 + 5, y0 + 5, x0 + 36, y0 + 12, 15);
        // A lower bound is enough to show that text is there, without tying the test to the exact
        // shape of the letter M.
        EXPECT_GT(lit_up, 20) << style;
        EXPECT_GT(lit_down, 20) << style;
        // The rectangle is x 137 to 177 and y 43 to 55, so 41 x 13 = 533 pixels must all be face.
        // It stays three pixels clear of the button's edges.
        EXPECT_EQ(count_colour(up, x0 + 37, y0 + 3, x1 - 3, y1 - 3, c.raised_face),
                  (x1 - 3 - x0 - 37 + 1) * (y1 - 3 - y0 - 3 + 1))
            << "nothing drawn right of the text";
    }
}

// The pixels that differ between two images, within a rectangle.
std::vector<std::pair<int, int>> differences(const indexed_image& a, const indexed_image& b,
                                             int x0, int y0, int x1, int y1) {
    // The points are gathered row by row, both corners included, and an empty list means the areas
    // are equal.
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (a.at(x, y) != b.at(x, y)) out.push_back({x, y});
    return out;
}

TEST(DrawButton, HotLetterUnderline) {
    const int x0 = 100, y0 = 40, x1 = 220, y1 = 58;
    for (int hot : {1, 3}) {
        // The two buttons differ in the hot letter alone, so the letters cancel out in the
        // comparison and what remains is the mark. Where the mark crosses a letter of the same
        // colour, no difference is seen.
        indexed_image plain = drawn([&] { draw_button(x0, y0, x1, y1, 1, 5, "Abcdef", 2, 0); });
        indexed_image marked = drawn([&] { draw_button(x0, y0, x1, y1, 1, 5, "Abcdef", 2, hot); });
        // Hot letters count from 1, and 0 means none. For the third letter ux is 100 + 5 + 16 - 1
        // = 120 and uy is 47, so the mark must stay within (120, 47) to (127, 54).
        const int ux = x0 + 5 + 8 * (hot - 1) - 1, uy = y0 + 7;
        auto diff = differences(plain, marked, 0, 0, 639, 479);
        ASSERT_FALSE(diff.empty()) << hot;
        int below_text = 0;
        for (auto [x, y] : diff) {
            EXPECT_GE(x, ux);
            EXPECT_LE(x, ux + 7);
            EXPECT_GE(y, uy);
            EXPECT_LE(y, uy + 7);
            EXPECT_EQ(marked.at(x, y), 15) << "the underline is in the text colour";
            // The letters end at row y0 + 12, so differences further down belong to a mark that
            // can be seen under them.
            if (y > y0 + 12) ++below_text;
        }
        EXPECT_GT(below_text, 0) << "the mark shows below the letters";
    }
    // Pressed: the underline is white like the text.
    indexed_image pressed = drawn([&] { draw_button(x0, y0, x1, y1, 2, 5, "  ", 0, 1); });
    EXPECT_GT(count_colour(pressed, x0 + 4, y0 + 7, x0 + 11, y0 + 14, 15), 0);
}

// For buttons, seven more gives the same picture, where for cells styles 7 to 13 are darker
// colours of their own. Both states are compared over the whole screen, with text and underline.
TEST(DrawButton, StylesSevenToThirteenDrawAsZeroToSix) {
    for (int state : {1, 2})
        for (int style = 0; style < 7; ++style) {
            indexed_image low = drawn([&] { draw_button(20, 20, 120, 38, state, 6, "Quitter", style, 1); });
            indexed_image high = drawn([&] { draw_button(20, 20, 120, 38, state, 6, "Quitter", style + 7, 1); });
            EXPECT_TRUE(same_area(low, high, 0, 0, 639, 479)) << style << " state " << state;
        }
}

// 14 is the first number past the doubled range. The negative ones matter because a plain
// remainder by seven would leave -1 as -1, and that is no table index.
TEST(DrawButton, StylesOutsideTheTablesDrawNeutral) {
    indexed_image neutral = drawn([] { draw_button(20, 20, 120, 38, 1, 5, "Rouge", 0, 1); });
    for (int style : {14, 15, -1, -8, 1000}) {
        indexed_image s = drawn([&] { draw_button(20, 20, 120, 38, 1, 5, "Rouge", style, 1); });
        EXPECT_TRUE(same_area(s, neutral, 0, 0, 639, 479)) << style;
    }
}

// ---------------------------------------------------------------- edit_line
struct edit_case {
    // The name is printed when a case fails, so it should say what the keys are meant to show.
    const char* name;
    std::string before; // the field's characters before the call
    std::string script;
    // 1 means ended by Enter or a line feed, 0 by Escape, 2 by Up and 3 by Down.
    int result;
    std::string after;
};

// The length of before is also the length of the field, so spaces at its end count. It must fit in
// line_buffer.
std::string field_after(const std::string& before, const std::string& script, int* result) {
    // The buffer is filled with q, and the copy below brings no terminator. The zero that strlen
    // looks for must therefore come from edit_line, and one put too late would leave a q in the
    // result.
    std::memset(line_buffer, 'q', sizeof line_buffer);
    std::memcpy(line_buffer, before.data(), before.size());
    *result = -9;
    const int len = static_cast<int>(before.size());
    // -9 is none of the four results, so it stays visible if edit_line does not return.
    run_script(script, [&] { *result = edit_line(100, 200, len, 14); });
    return std::string(line_buffer, std::strlen(line_buffer));
}

TEST(EditLine, EveryKey) {
    // Typing inserts at the caret and pushes the rest right, losing what leaves the field. In the
    // left and right case the caret goes 1, 2, 1, and Z turns abcd into aZbcd, cut to aZbc. In a
    // three-column field abcde leaves abe, since c, d and e all land in the last column. Deleting
    // pulls the rest left and adds a space. End goes just past the last character that is not a
    // space, but no further than the last column.
    const std::vector<edit_case> cases = {
        {"typing", "     ", "type ab\nkey Enter\n", 1, "ab   "},
        {"line feed ends too", "     ", "type ab\nkey Ctrl+Enter\n", 1, "ab   "},
        {"escape keeps the text", "     ", "type xy\nkey Escape\n", 0, "xy   "},
        {"up", "     ", "type x\nkey Up\n", 2, "x    "},
        {"down", "     ", "key Down\n", 3, "     "},
        {"a full field pushes the last character out", "abcde", "type X\nkey Enter\n", 1, "Xabcd"},
        {"the caret stops at the last column", "   ", "type abcde\nkey Enter\n", 1, "abe"},
        {"accented letters", "    ", "type éç\nkey Enter\n", 1, "\x82\x87  "},
        {"backspace at column 0", "abc", "key Backspace\nkey Enter\n", 1, "abc"},
        {"left at column 0", "abc", "key Left\ntype X\nkey Enter\n", 1, "Xab"},
        {"right stops at len - 1", "abc", "key Right\nkey Right\nkey Right\nkey Right\ntype Z\nkey Enter\n", 1, "abZ"},
        {"left and right", "abcd", "key Right\nkey Right\nkey Left\ntype Z\nkey Enter\n", 1, "aZbc"},
        {"backspace", "abcde", "key Right\nkey Right\nkey Backspace\nkey Enter\n", 1, "acde "},
        {"backspace after typing", "     ", "type abc\nkey Backspace\nkey Backspace\ntype z\nkey Enter\n", 1, "az   "},
        {"delete", "abcde", "key Right\nkey Delete\nkey Enter\n", 1, "acde "},
        {"delete at the last column", "abcde", "key End\nkey Delete\nkey Enter\n", 1, "abcd "},
        {"home", "     ", "type abc\nkey Home\ntype X\nkey Enter\n", 1, "Xabc "},
        {"end after two letters", "ab   ", "key End\ntype X\nkey Enter\n", 1, "abX  "},
        {"end on spaces only", "     ", "key Right\nkey Right\nkey End\ntype X\nkey Enter\n", 1, "X    "},
        {"end on a full field", "abcde", "key End\ntype X\nkey Enter\n", 1, "abcdX"},
        {"end skips inner spaces", "a b  ", "key End\ntype X\nkey Enter\n", 1, "a bX "},
        {"control characters are ignored", "   ", "key Tab\nkey Ctrl+A\ntype a\nkey Enter\n", 1, "a  "},
        {"other extended keys are ignored", "   ", "key F1\nkey PageUp\nkey Insert\nkey Alt+X\ntype a\nkey Enter\n", 1, "a  "},
    };
    for (const edit_case& c : cases) {
        int result = 0;
        std::string after = field_after(c.before, c.script, &result);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }
}

// The picture taken by the script shows the field in mid-edit, and the screen after the run shows
// how it is left.
TEST(EditLine, FieldDrawnBlackWhileEditingThenFilledWithColour) {
    const std::string dir = make_game_dir("edit");
    const std::string shot = in_dir(dir, "editing.png");
    std::memcpy(line_buffer, "     ", 5);
    int result = -1;
    // Shot comes before Enter, so edit_line is still waiting when it is taken. The last key is
    // left unread, and keeps the script from running out before read_mouse.
    ASSERT_TRUE(run_script("type ab\nshot " + shot + " raw\nkey Enter\nkey z\n", [&] {
        setfillstyle(SOLID_FILL, 3);
        bar(0, 0, 639, 479);
        user_cursor = 0;
        reset_mouse();
        show_mouse();
        result = edit_line(100, 200, 5, 0);
        // This read brings mouse_x and mouse_y up to date with the place where edit_line left the
        // pointer.
        read_mouse();
    }));
    EXPECT_EQ(result, 1);
    indexed_image during = read_png(shot);
    ASSERT_FALSE(during.empty());
    // Box (98, 198)-(140, 210) black, the text and the caret in white.
    EXPECT_EQ(during.at(98, 198), 0);
    // The box reaches two pixels left of and above the text start, and ends at 100 + 8 x 5 = 140.
    // The pixel at 141 still has the backdrop's 3.
    EXPECT_EQ(during.at(140, 210), 0);
    EXPECT_EQ(during.at(141, 210), 3);
    EXPECT_GT(count_colour(during, 100, 200, 115, 207, 15), 5);     // "ab"
    // After two letters the caret column starts at 100 + 2 x 8 = 116. The rows counted begin one
    // lower than those of the text.
    EXPECT_GT(count_colour(during, 116, 201, 123, 208, 15), 0);     // caret at column 2
    EXPECT_EQ(count_colour(during, 124, 199, 139, 209, 15), 0);     // nothing after it
    // Afterwards: colour 0 stands for 7; the pointer waits right of the field.
    indexed_image after = current_screen(true);
    // The box is 43 pixels wide and 13 high, both ends included, and all 559 must be colour 7, so
    // the typed letters are painted over too.
    EXPECT_EQ(count_colour(after, 98, 198, 140, 210, 7), 43 * 13);
    // The pointer is 8 pixels past the end of five columns, at x 148, level with the top of the
    // box.
    EXPECT_EQ(mouse_x, 100 + 8 * 5 + 8);
    EXPECT_EQ(mouse_y, 198);
}

} // namespace
