// Round trip of the screen dump: a screen dumped for each printer model and
// read back by the printer-file decoder (and by tervalor-prn) gives back the
// screen under the model's ink rule, dot for dot, where each printer lays it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/printer/decode.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "print/dump.h"
#include "print_support.h"
#include "storage/config_file.h"
#include "support/support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

const int all_models[] = {1, 2, 3, 4, 5, 6};

bool inks(int model, int colour) {
    if (model == 2 || model == 3) return colour == 0 || colour == 15;
    return colour == 7 || (colour >= 9 && colour <= 15);
}

prn::language language_of(int model) {
    switch (model) {
    case 1: return prn::language::epson_fx;
    case 2:
    case 3: return prn::language::pcl;
    case 4: return prn::language::canon;
    case 5: return prn::language::epson_lq;
    default: return prn::language::ibm_x24;
    }
}

// The page the printer should give for a 640 x 480 screen of colour
// indices: each inked pixel's dot where that printer lays it.
//   FX-100: one dot a pixel, the bands of 8 rows 8/72 inch apart.
//   LQ-850: one dot a pixel, the bands 7/60 inch apart: the last row of a
//           band and the first of the next fall on the same dot row.
//   X24E:   one dot a pixel, the bands 12/72 inch apart (the line feed of
//           1/6 inch it is never told to change).
//   PCL, Canon: a 3 x 3 block a pixel (100 of 300 dots per inch), after the
//           48-dot margin of the row buffer.
struct expected_page {
    int width = 0, height = 0;
    std::vector<std::uint8_t> dots;
};

expected_page expected(int model, const std::uint8_t* screen) {
    const prn::geometry g = prn::page_geometry(language_of(model), prn::paper::a4);
    expected_page page;
    page.width = g.width;
    page.height = g.height;
    page.dots.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    auto set = [&](int x, int y) { page.dots[static_cast<std::size_t>(y) * g.width + x] = 1; };
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!inks(model, screen[y * 640 + x])) continue;
            const int band = y / 8, row = y % 8;
            switch (model) {
            case 1: set(g.origin_x + x, g.origin_y + 8 * band + row); break;
            case 5: set(g.origin_x + x, g.origin_y + 7 * band + row); break;
            case 6: set(g.origin_x + x, g.origin_y + 12 * band + row); break;
            default:
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) set(g.origin_x + 3 * (48 + x) + dx, g.origin_y + 3 * y + dy);
            }
        }
    return page;
}

// The first differing dot, for the failure message.
::testing::AssertionResult same_dots(const expected_page& want, int width, int height,
                                     const std::function<bool(int, int)>& inked) {
    if (width != want.width || height != want.height)
        return ::testing::AssertionFailure() << "page of " << width << " x " << height << " dots, expected "
                                             << want.width << " x " << want.height;
    long differ = 0;
    int fx = -1, fy = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inked(x, y) != (want.dots[static_cast<std::size_t>(y) * width + x] != 0)) {
                if (differ++ == 0) fx = x, fy = y;
            }
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " dots differ, the first at (" << fx << ", " << fy << ")";
}

using print_test::gray_image;
using print_test::read_gray_png;
using print_test::run_tool;

// The printer file read back by tervalor-prn: one PNG page, compared.
::testing::AssertionResult tool_gives(const std::string& dir, int model, const expected_page& want) {
    std::filesystem::remove(dir + "/IMPRIM-1.png");
    const int status = run_tool(dir, "IMPRIM.PRN");
    if (status != 0)
        return ::testing::AssertionFailure() << "tervalor-prn exit " << status << ": " << read_bytes(dir + "/prn.err");
    if (file_exists(dir + "/IMPRIM-2.png")) return ::testing::AssertionFailure() << "more than one page";
    const gray_image png = read_gray_png(dir + "/IMPRIM-1.png");
    if (png.pixels.empty()) return ::testing::AssertionFailure() << "no readable IMPRIM-1.png";
    const std::string out = read_bytes(dir + "/prn.out");
    if (out.find(prn::printer_description(language_of(model))) == std::string::npos)
        return ::testing::AssertionFailure() << "printer not recognised: " << out;
    return same_dots(want, png.w, png.h,
                     [&](int x, int y) { return png.pixels[static_cast<std::size_t>(y) * png.w + x] == 0; });
}

// ---------------------------------------------------------------- in process
// Screens drawn with the game's own drawing routines, and noise.
void draw_test_screen(int which) {
    std::uint8_t* fb = platform::framebuffer();
    if (which == 0) {
        std::mt19937 random(2024);
        for (int i = 0; i < 640 * 480; ++i) fb[i] = static_cast<std::uint8_t>(random() % 16);
        return;
    }
    std::memset(fb, 8, 640 * 480);
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, c);
        setcolor(15 - c);
        bar3d(8 + 39 * c, 10, 40 + 39 * c, 200, 0, 0);
    }
    setcolor(15);
    line(0, 479, 639, 0);
    line(0, 0, 639, 479);
    setcolor(0);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(20, 300, "Problème résolu ?"_cp);
    setcolor(14);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(20, 472, "Derniere ligne 472..479");
}

class PrintRoundTrip : public print_test::print_fixture {};

TEST_F(PrintRoundTrip, DrawnScreensComeBackDotForDot) {
    for (int which : {0, 1})
        for (int model : all_models) {
            SCOPED_TRACE("screen " + std::to_string(which) + ", model " + std::to_string(model));
            std::filesystem::remove("IMPRIM.PRN");
            printer_model = static_cast<std::int16_t>(model);
            std::vector<std::uint8_t> screen;
            // The page question answered Enter: the page is ejected.
            ASSERT_TRUE(run_script("key Enter\n", [&] {
                draw_test_screen(which);
                screen.assign(platform::framebuffer(), platform::framebuffer() + 640 * 480);
                print_test::run_dump(model);
            }));
            const std::string file = read_bytes("IMPRIM.PRN");
            const bytes data(file.begin(), file.end());
            prn::language lang;
            ASSERT_TRUE(prn::identify(data.data(), data.size(), lang));
            EXPECT_EQ(lang, language_of(model));
            std::vector<prn::page> pages;
            const prn::outcome r = prn::decode_all(data.data(), data.size(), lang, prn::paper::a4, pages);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(r.notes.empty());
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_TRUE(pages[0].ejected);
            const expected_page want = expected(model, screen.data());
            EXPECT_TRUE(same_dots(want, pages[0].width, pages[0].height,
                                  [&](int x, int y) { return pages[0].inked(x, y); }));
            EXPECT_TRUE(tool_gives(dir_, model, want));
        }
}

TEST_F(PrintRoundTrip, PageSizesOfThePrinters) {
    struct size {
        prn::language lang;
        prn::paper sheet;
        int width, height, dpi_x, dpi_y;
    } sizes[] = {
        {prn::language::epson_fx, prn::paper::a4, 15 * 60, 11 * 72, 60, 72},
        {prn::language::epson_lq, prn::paper::a4, 1020, 11 * 60, 120, 60},
        {prn::language::ibm_x24, prn::paper::a4, 1020, 11 * 72, 120, 72},
        {prn::language::pcl, prn::paper::a4, 2480, 3508, 300, 300},
        {prn::language::pcl, prn::paper::letter, 2550, 3300, 300, 300},
        {prn::language::canon, prn::paper::a4, 2480, 3508, 300, 300},
    };
    for (const size& s : sizes) {
        const prn::geometry g = prn::page_geometry(s.lang, s.sheet);
        EXPECT_EQ(g.width, s.width);
        EXPECT_EQ(g.height, s.height);
        EXPECT_EQ(g.dpi_x, s.dpi_x);
        EXPECT_EQ(g.dpi_y, s.dpi_y);
    }
}

TEST_F(PrintRoundTrip, KeptPagesTakeTheNextDumpBelow) {
    // Two Epson FX dumps, the first kept in the printer: the second starts
    // 3 line feeds of 12/72 inch below the first (after ESC A 12), so it
    // runs over the perforation onto the second form.
    printer_model = 1;
    std::filesystem::remove("IMPRIM.PRN");
    ASSERT_TRUE(run_script("key Space\nkey Enter\n", [&] {
        std::memset(platform::framebuffer(), 15, 640 * 480);
        dump_epson_fx();
        dump_epson_fx();
    }));
    const std::string file = read_bytes("IMPRIM.PRN");
    std::vector<prn::page> pages;
    const prn::outcome r = prn::decode_all(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                           prn::language::epson_fx, prn::paper::a4, pages);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(pages.size(), 2u);
    const prn::geometry g = prn::page_geometry(prn::language::epson_fx, prn::paper::a4);
    // The second dump starts at 480 + 36 = 516 and ends at 996, 204 rows
    // into the second form.
    auto inked_rows = [&](const prn::page& p) {
        std::vector<int> rows;
        for (int y = 0; y < p.height; ++y)
            if (p.inked(g.origin_x, y)) rows.push_back(y);
        return rows;
    };
    const std::vector<int> first = inked_rows(pages[0]), second = inked_rows(pages[1]);
    ASSERT_EQ(first.size(), 480u + (792u - 516u));
    EXPECT_EQ(first[479], 479);
    EXPECT_EQ(first[480], 516);
    EXPECT_EQ(first.back(), 791);
    ASSERT_EQ(second.size(), 204u);
    EXPECT_EQ(second.back(), 203);
    EXPECT_TRUE(pages[1].ejected);
}

// ---------------------------------------------------------------- end to end
// Screens of the program, printed with Alt+P.  The screen is taken just
// before Alt+P (a) and while "<Entrée> lancer impr" waits (b): the dump is b
// with the box put back from a.
struct screen_case {
    const char* name;
    const char* to_the_screen; // script lines that bring the program there
};
const screen_case program_screens[] = {
    {"welcome", ""},
    // A new game against the computer, launched; the computer has made its
    // first move and the person's turn is shown.
    {"game", "key N\nkey Enter\nwait 10000\n"},
};

TEST(PrintEndToEnd, ProgramScreensThroughAltP) {
    for (const screen_case& screen_case : program_screens)
        for (int model : all_models) {
            SCOPED_TRACE(std::string(screen_case.name) + ", model " + std::to_string(model));
            const std::string dir = make_game_dir(screen_case.name + std::to_string(model));
            std::string config = read_bytes(dir + "/CONFIGUR.MAT");
            ASSERT_GT(config.size(), 20u);
            config[20] = static_cast<char>('0' + model);
            ASSERT_TRUE(write_bytes(dir + "/CONFIGUR.MAT", config));
            const headless_result run =
                run_headless(dir, std::string(screen_case.to_the_screen) +
                                      "shot a.png raw\nkey Alt+P\nshot b.png raw\nkey Enter\nkey Enter\n");
            ASSERT_EQ(run.exit_code, 3) << run.err;
            const indexed_image a = read_png(dir + "/a.png"), b = read_png(dir + "/b.png");
            ASSERT_FALSE(a.empty());
            ASSERT_FALSE(b.empty());
            std::vector<std::uint8_t> screen(b.pixels);
            for (int y = 434; y <= 475; ++y)
                for (int x = 465; x <= 630; ++x) screen[y * 640 + x] = a.pixels[y * 640 + x];
            EXPECT_TRUE(tool_gives(dir, model, expected(model, screen.data())));
        }
}

} // namespace
