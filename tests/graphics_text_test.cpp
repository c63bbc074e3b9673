// Text: the 8 x 8 bitmap font anchored by its top-left pixel, sizes and the
// upward direction; the stroked fonts drawn inside the box that textwidth
// and textheight announce, for every byte; the game's titles and lines
// fitting where they are written.
#include "platform/cp437.h"
#include "platform/fonts/fonts.h"
#include "platform/graphics.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int W = platform::screen_width;
constexpr int H = platform::screen_height;

struct ink_box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN, count = 0;
};

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
    }
    static int px(int x, int y) { return platform::framebuffer()[y * W + x]; }
    static void clear(int left = 0, int top = 0, int right = W - 1, int bottom = H - 1) {
        setfillstyle(SOLID_FILL, 0);
        bar(left, top, right, bottom);
    }
    // Where pixels of a colour other than 0 lie within a region.
    static ink_box ink(int left = 0, int top = 0, int right = W - 1, int bottom = H - 1) {
        ink_box b;
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, W - 1);
        bottom = std::min(bottom, H - 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (px(x, y)) {
                    b.x0 = std::min(b.x0, x);
                    b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y);
                    b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
        return b;
    }
    static bool glyph_bit(unsigned char c, int col, int row) {
        return (fonts::bitmap_8x8[c][row] & (0x80 >> col)) != 0;
    }
};

// ---------------------------------------------------------------- font 0

TEST_F(Text, BitmapGlyphTopLeftPixelAtXY) {
    setcolor(14);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    for (int c : {int('A'), int('g'), 0xDB, 0x01, 0x82, 0xC9}) {
        SCOPED_TRACE(int(c));
        clear();
        const char text[2] = {char(c), 0};
        outtextxy(100, 50, text);
        for (int y = 45; y < 65; ++y)
            for (int x = 95; x < 115; ++x) {
                bool in = x >= 100 && x < 108 && y >= 50 && y < 58;
                int expected = in && glyph_bit(c, x - 100, y - 50) ? 14 : 0;
                ASSERT_EQ(px(x, y), expected) << x << "," << y;
            }
    }
    // The full block fills exactly the 8 x 8 cell.
    clear();
    outtextxy(0, 0, "\xDB\xDB");
    EXPECT_EQ(ink().x0, 0);
    EXPECT_EQ(ink().y0, 0);
    EXPECT_EQ(ink().x1, 15);
    EXPECT_EQ(ink().y1, 7);
    EXPECT_EQ(ink().count, 128);
}

TEST_F(Text, BitmapSizesScaleEachPixel) {
    setcolor(2);
    for (int n : {2, 3, 5}) {
        SCOPED_TRACE(n);
        clear();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, n);
        outtextxy(20, 30, "Ag");
        EXPECT_EQ(textwidth("Ag"), 16 * n);
        EXPECT_EQ(textheight("Ag"), 8 * n);
        for (int y = 30; y < 30 + 8 * n; ++y)
            for (int x = 20; x < 20 + 16 * n; ++x) {
                int u = (x - 20) / n, v = (y - 30) / n;
                unsigned char c = u < 8 ? 'A' : 'g';
                ASSERT_EQ(px(x, y), glyph_bit(c, u % 8, v) ? 2 : 0) << x << "," << y;
            }
        EXPECT_EQ(ink().count, ink(20, 30, 20 + 16 * n - 1, 30 + 8 * n - 1).count);
    }
}

// Direction 1 reads upwards: the first character at the bottom, the tops of
// the glyphs to the left; (x, y) is the top-left corner of the turned box.
TEST_F(Text, BitmapVerticalReadsUpwards) {
    setcolor(15);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        clear();
        settextstyle(DEFAULT_FONT, VERT_DIR, n);
        const char* text = "Lg";
        const int w = textwidth(text);
        EXPECT_EQ(w, 16 * n);
        outtextxy(200, 100, text);
        for (int y = 95; y < 100 + w + 5; ++y)
            for (int x = 195; x < 200 + 8 * n + 5; ++x) {
                int expected = 0;
                if (x >= 200 && x < 200 + 8 * n && y >= 100 && y < 100 + w) {
                    int u = (100 + w - 1 - y) / n; // along the text
                    int v = (x - 200) / n;         // down the glyph
                    expected = glyph_bit(text[u / 8], u % 8, v) ? 15 : 0;
                }
                ASSERT_EQ(px(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Text, BitmapFontIsCodePage437) {
    // Patched from the code page 850 font: cent, yen, right guillemet.
    const std::uint8_t cent[8] = {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18};
    const std::uint8_t yen[8] = {0x66, 0x66, 0x3C, 0x7E, 0x18, 0x7E, 0x18, 0x18};
    const std::uint8_t guillemet[8] = {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(fonts::bitmap_8x8[0x9B][r], cent[r]);
        EXPECT_EQ(fonts::bitmap_8x8[0x9D][r], yen[r]);
        EXPECT_EQ(fonts::bitmap_8x8[0xAF][r], guillemet[r]);
        EXPECT_EQ(fonts::bitmap_8x8[0xDB][r], 0xFF);  // full block
        EXPECT_EQ(fonts::bitmap_8x8[0x00][r], 0x00);
        EXPECT_EQ(fonts::bitmap_8x8[' '][r], 0x00);
    }
    EXPECT_EQ(fonts::bitmap_8x8[0xC4][3] | fonts::bitmap_8x8[0xC4][4], 0xFF); // box line ─
    // Every other glyph from 1 to 254 but the space draws something.
    for (int c = 1; c < 255; ++c) {
        if (c == ' ') continue;
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits |= fonts::bitmap_8x8[c][r];
        EXPECT_NE(bits, 0) << c;
    }
    // The accented letters differ from their base letters.
    for (auto [accented, base] : {std::pair{0x82, 'e'}, {0x8A, 'e'}, {0x88, 'e'}, {0x85, 'a'}, {0x87, 'c'}, {0x93, 'o'}, {0x90, 'E'}})
        EXPECT_NE(std::vector<std::uint8_t>(fonts::bitmap_8x8[accented], fonts::bitmap_8x8[accented] + 8),
                  std::vector<std::uint8_t>(fonts::bitmap_8x8[int(base)], fonts::bitmap_8x8[int(base)] + 8));
}

// ---------------------------------------------------------------- stroked fonts

// Every pixel of a text lies inside the box of textwidth x textheight at
// (x, y) (turned for direction 1), for every byte, every stroked font and
// the sizes from 1 to 10; and every glyph but the blanks draws something.
TEST_F(Text, StrokedGlyphsStayInsideTheirBox) {
    setcolor(15);
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT})
        for (int size : {1, 2, 3, 4, 7, 10})
            for (int dir : {HORIZ_DIR, VERT_DIR}) {
                SCOPED_TRACE(::testing::Message() << "font " << font << " size " << size << " dir " << dir);
                settextstyle(font, dir, size);
                for (int c = 1; c < 256; ++c) {
                    const char text[2] = {char(c), 0};
                    const int w = textwidth(text), h = textheight(text);
                    const int bw = dir == HORIZ_DIR ? w : h, bh = dir == HORIZ_DIR ? h : w;
                    const int x = 200, y = 100;
                    clear(x - 20, y - 20, x + bw + 20, y + bh + 20);
                    outtextxy(x, y, text);
                    ink_box b = ink(x - 20, y - 20, x + bw + 20, y + bh + 20);
                    if (b.count == 0) {
                        EXPECT_TRUE(c == ' ' || c == 0xFF || size < 4) << "byte " << c << " draws nothing";
                        continue;
                    }
                    ASSERT_GE(b.x0, x) << "byte " << c;
                    ASSERT_GE(b.y0, y) << "byte " << c;
                    ASSERT_LT(b.x1, x + bw) << "byte " << c;
                    ASSERT_LT(b.y1, y + bh) << "byte " << c;
                }
            }
}

TEST_F(Text, StrokedTextMovesWithItsAnchor) {
    setcolor(15);
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT}) {
        SCOPED_TRACE(font);
        settextstyle(font, HORIZ_DIR, 4);
        clear();
        outtextxy(10, 20, "Hé, Tervalor!"_cp);
        std::vector<std::uint8_t> a(platform::framebuffer(), platform::framebuffer() + W * H);
        clear();
        outtextxy(13, 27, "Hé, Tervalor!"_cp);
        for (int y = 0; y + 7 < H; ++y)
            for (int x = 0; x + 3 < W; ++x) ASSERT_EQ(px(x + 3, y + 7), a[y * W + x]) << x << "," << y;
    }
}

TEST_F(Text, StrokedMetricsGrowWithSize) {
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT}) {
        SCOPED_TRACE(font);
        int last_w = 0, last_h = 0;
        for (int size = 1; size <= 10; ++size) {
            settextstyle(font, HORIZ_DIR, size);
            EXPECT_GT(textwidth("Tervalor"), last_w);
            EXPECT_GE(textheight("Tervalor"), last_h);
            last_w = textwidth("Tervalor");
            last_h = textheight("Tervalor");
            EXPECT_EQ(textwidth(""), 0);
        }
        // Out-of-range sizes are taken as the nearest.
        settextstyle(font, HORIZ_DIR, 0);
        int w0 = textwidth("Tervalor");
        settextstyle(font, HORIZ_DIR, 1);
        EXPECT_EQ(w0, textwidth("Tervalor"));
        settextstyle(font, HORIZ_DIR, 99);
        int w99 = textwidth("Tervalor");
        settextstyle(font, HORIZ_DIR, 10);
        EXPECT_EQ(w99, textwidth("Tervalor"));
    }
}

// The vertical text is the horizontal one turned: same extent, turned box.
TEST_F(Text, StrokedVerticalIsTheTurnedHorizontal) {
    setcolor(15);
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT}) {
        SCOPED_TRACE(font);
        settextstyle(font, HORIZ_DIR, 4);
        const char* text = "début";
        const std::string t = cp437::from_utf8(text);
        const int w = textwidth(t.c_str());
        clear();
        outtextxy(100, 100, t.c_str());
        ink_box h = ink();
        clear();
        settextstyle(font, VERT_DIR, 4);
        outtextxy(100, 100, t.c_str());
        ink_box v = ink();
        // (u, v) of the horizontal box goes to (100 + v, 100 + w - 1 - u).
        EXPECT_NEAR(v.x0, 100 + (h.y0 - 100), 1);
        EXPECT_NEAR(v.x1, 100 + (h.y1 - 100), 1);
        EXPECT_NEAR(v.y0, 100 + w - 1 - (h.x1 - 100), 1);
        EXPECT_NEAR(v.y1, 100 + w - 1 - (h.x0 - 100), 1);
        EXPECT_NEAR(v.count, h.count, h.count / 10);
    }
}

// French letters are their base letter with an accent: the same strokes and
// more above (or, for the cedilla, below).
TEST_F(Text, AccentedLettersAddAccentToTheBase) {
    setcolor(15);
    struct Case { const char* accented; char base; bool below; };
    const Case cases[] = {{"é", 'e', false}, {"è", 'e', false}, {"ê", 'e', false}, {"ë", 'e', false},
                          {"à", 'a', false}, {"â", 'a', false}, {"ä", 'a', false}, {"ô", 'o', false},
                          {"ö", 'o', false}, {"û", 'u', false}, {"ù", 'u', false}, {"ü", 'u', false},
                          {"É", 'E', false}, {"ç", 'c', true},  {"Ç", 'C', true},  {"ñ", 'n', false}};
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT}) {
        settextstyle(font, HORIZ_DIR, 4);
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << "font " << font << " " << k.accented);
            const char base[2] = {k.base, 0};
            clear();
            outtextxy(100, 100, base);
            ink_box b = ink();
            std::vector<std::uint8_t> plain(platform::framebuffer(), platform::framebuffer() + W * H);
            clear();
            outtextxy(100, 100, cp437::from_utf8(k.accented).c_str());
            ink_box a = ink();
            EXPECT_EQ(textwidth(base), textwidth(cp437::from_utf8(k.accented).c_str()));
            for (int i = 0; i < W * H; ++i) {
                if (plain[i]) {
                    ASSERT_TRUE(platform::framebuffer()[i]) << "base stroke missing at " << i % W << "," << i / W;
                }
            }
            if (k.below) {
                EXPECT_GT(a.y1, b.y1);
            } else {
                EXPECT_LT(a.y0, b.y0 - 1);
            }
        }
        // Dotless base: the dot of the i is not between the two dots of ï.
        clear();
        outtextxy(100, 100, "i");
        std::vector<std::uint8_t> dotted(platform::framebuffer(), platform::framebuffer() + W * H);
        const int stem_top = [] {
            // the i's stem: the longest run of its column
            int best = 0, best_top = 0;
            for (int x = 0; x < W; ++x)
                for (int y = 0, run = 0; y < H; ++y) {
                    run = platform::framebuffer()[y * W + x] ? run + 1 : 0;
                    if (run > best) {
                        best = run;
                        best_top = y - run + 1;
                    }
                }
            return best_top;
        }();
        for (const char* accented : {"ï"}) {
            SCOPED_TRACE(accented);
            clear();
            outtextxy(100, 100, cp437::from_utf8(accented).c_str());
            int dot = 0, kept = 0;
            for (int i = 0; i < stem_top * W; ++i)
                if (dotted[i]) {
                    ++dot;
                    kept += platform::framebuffer()[i] != 0;
                }
            EXPECT_GT(dot, 0);
            EXPECT_LT(kept, dot);
        }
    }
}

// Any byte, any font, any direction and size, anywhere: drawn without
// harm, in the text colour only.
TEST_F(Text, EveryByteInEveryFontDrawsSafely) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    for (int font = -1; font <= 4; ++font)
        for (int dir : {HORIZ_DIR, VERT_DIR, 7})
            for (int size = 0; size <= 11; ++size) {
                settextstyle(font, dir, size);
                clear();
                setcolor(9);
                for (auto [x, y] : {std::pair{0, 0}, {-3, -3}, {630, 470}, {-5000, 200}, {300, -5000},
                                    {100000, 100000}, {-100000, -100000}, {635, 100}, {100, 475}})
                    outtextxy(x, y, all.c_str());
                int other = 0;
                for (int i = 0; i < W * H; ++i) other += platform::framebuffer()[i] != 0 && platform::framebuffer()[i] != 9;
                ASSERT_EQ(other, 0);
                EXPECT_GE(textwidth(all.c_str()), 0);
                EXPECT_GT(textheight(all.c_str()), 0);
            }
    outtextxy(10, 10, nullptr);
    EXPECT_EQ(textwidth(nullptr), 0);
}

TEST_F(Text, BitmapTextClippedWithoutWrapping) {
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(636, 10, "\xDB\xDB");
    EXPECT_EQ(ink().count, 4 * 8);
    EXPECT_EQ(ink().x0, 636);
    clear();
    outtextxy(-4, 476, "\xDB");
    EXPECT_EQ(ink().count, 4 * 4);
    clear();
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    outtextxy(632, -8, "\xDB\xDB");
    EXPECT_EQ(ink().count, 8 * 24);
}

// ---------------------------------------------------------------- the game's texts

// The triplex title in the bottom cell (182, 447)-(394, 473), with its two
// shadows one and two pixels down and right.
TEST_F(Text, TriplexTitleFitsTheTitleCell) {
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    setcolor(3);
    outtextxy(239, 448, " Tervalor ");
    outtextxy(240, 449, " Tervalor ");
    setcolor(15);
    outtextxy(237, 446, " Tervalor ");
    ink_box b = ink();
    EXPECT_GE(b.x0, 183);
    EXPECT_LE(b.x1, 393);
    EXPECT_GE(b.y0, 448);
    EXPECT_LE(b.y1, 472);
    // Roughly centred across the cell.
    EXPECT_NEAR((b.x0 + b.x1) / 2, (182 + 394) / 2, 12);
}

// The welcome panel (190, 95)-(450, 215): two lines of the sans-serif font
// at size 4, each with a shadow five pixels deep.
TEST_F(Text, SansSerifWelcomeFitsThePanel) {
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    for (int i = 0; i < 6; ++i) {
        setcolor(10 + i % 5);
        outtextxy(223 - i, 115 - i, "Bienvenue sur");
        outtextxy(235 - i, 160 - i, " TERVALOR ");
    }
    ink_box b = ink();
    EXPECT_GE(b.x0, 193);
    EXPECT_LE(b.x1, 447);
    EXPECT_GE(b.y0, 98);
    EXPECT_LE(b.y1, 212);
    // The two lines do not touch.
    clear();
    outtextxy(218, 110, "Bienvenue sur");
    ink_box first = ink();
    clear();
    outtextxy(235, 160, " TERVALOR ");
    EXPECT_LT(first.y1, ink().y0);
}

TEST_F(Text, SmallFontLinesFitTheirPlaces) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(15);
    // Help pages: 46 characters a line at (345, 100 + 10 i), inside x 345..634.
    for (const char* line : {"Pour jouer, cliquez sur une des quatre formes ",
                             "TERVALOR : Règles du jeu, Options et Fichiers.",
                             "Déborde: le plateau se referme sur lui-même.  "}) {
        const std::string t = cp437::from_utf8(line);
        ASSERT_EQ(t.size(), 46u);
        EXPECT_LE(textwidth(t.c_str()), 290) << line;
    }
    // Message bars: the text at (6, 30) inside the bar (2, 25)-(638, 46).
    for (const char* text : {"Egalité, donc pas de jaloux. Refaites une partie pour vous départager. Appuyez une touche ou cliquez",
                             "Bravo !! Le joueur 1 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20",
                             "Des fichiers ont été marqués pour annulation. Faut-il les éliminer définitivement ? O/N"}) {
        clear();
        outtextxy(6, 30, cp437::from_utf8(text).c_str());
        ink_box b = ink();
        EXPECT_LE(b.x1, 637) << text;
        EXPECT_GE(b.y0, 26) << text;
        EXPECT_LE(b.y1, 45) << text;
    }
    // A row of the save list: text at (97, y) inside its bar y+1 .. y+12.
    clear();
    outtextxy(97, 200, cp437::from_utf8("Partie gagnée de Paul, niveau 3, jeudi").c_str());
    ink_box row = ink();
    EXPECT_GE(row.y0, 201);
    EXPECT_LE(row.y1, 212);
    EXPECT_LE(row.x1, 335);
    // Lines 10 pixels apart: capitals and descenders of neighbouring lines
    // do not meet.
    clear();
    outtextxy(345, 100, "gjpqy");
    ink_box upper = ink();
    clear();
    outtextxy(345, 110, "HTE");
    EXPECT_LT(upper.y1, ink().y0);
}

} // namespace
