// The printer-file decoder (platform/printer) and the tervalor-prn tool:
// how each printer lays its dots, and what is refused.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/printer/decode.h"
#include "print_support.h"
#include "support/support.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using prn::language;

// Used in the byte lists; the text literals spell the same byte as \x1b.
constexpr std::uint8_t ESC = 0x1B;

// The left side is taken by value, so appending to it leaves the caller's bytes alone and sums can
// be chained.
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A literal passed here ends at its first zero byte, so raster data is added as bytes instead. A
// hex escape also swallows any hex digits after it, which is why "\x1b" "E" below is written in
// two pieces.
bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// Some tests decode twice into the same vector and read page 0 of the second run, so they count on
// the pages being replaced and not appended.
prn::outcome decode(const bytes& data, language lang, std::vector<prn::page>& pages,
                    prn::paper sheet = prn::paper::a4) {
    return prn::decode_all(data.data(), data.size(), lang, sheet, pages);
}

// The inked dots of a page, as (x, y) pairs in reading order.
std::vector<std::pair<int, int>> dots_of(const prn::page& p) {
    // Rows are the outer loop, so a list compared with this one must be sorted by y and then by x;
    // the vectors are compared element by element.
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.inked(x, y)) out.emplace_back(x, y);
    return out;
}

// ---------------------------------------------------------------- recognising the printer
TEST(PrintDecoder, RecognisesTheOpeningOfEachDump) {
    // The number after ESC A matters as well as the commands: 8 before ESC K opens an FX dump, 12
    // does not. A second ESC A with 0x20 leads to the X24, but with '2' to nothing known.
    struct opening {
        bytes start;
        bool known;
        language lang;
    } cases[] = {
        {{ESC, 'A', 8, ESC, 'K', 0x80, 2}, true, language::epson_fx},
        {{ESC, 'A', 7, ESC, 'L', 0x80, 2}, true, language::epson_lq},
        {{ESC, 'A', 8, ESC, 'A', 0x20, ESC, 'L'}, true, language::ibm_x24},
        {text("\x1b*t100R"), true, language::pcl},
        {text("\x1b[41280;86;100;r"), true, language::canon},
        {{ESC, 'A', 8, ESC, 'A', '2'}, false, language::epson_fx},
        {{ESC, 'A', 12, ESC, 'K'}, false, language::epson_fx},
        {text("Hello"), false, language::epson_fx},
        {{ESC}, false, language::epson_fx},
    };
    for (const opening& c : cases) {
        language found = language::epson_fx;
        EXPECT_EQ(prn::identify(c.start.data(), c.start.size(), found), c.known);
        // The language in the unknown rows is only a filler, so it is not compared.
        if (c.known) {
            EXPECT_EQ(found, c.lang);
        }
    }
}

// A printer can be given by a short name or by a number from 1 to 6. 2 and 3 both mean PCL, so the
// numbers do not map one to one onto the languages.
TEST(PrintDecoder, PrinterNamesAndModelNumbers) {
    struct name {
        const char* text;
        language lang;
    } names[] = {{"fx", language::epson_fx}, {"1", language::epson_fx}, {"pcl", language::pcl},
                 {"2", language::pcl},       {"3", language::pcl},       {"canon", language::canon},
                 {"4", language::canon},     {"lq", language::epson_lq}, {"5", language::epson_lq},
                 {"x24", language::ibm_x24}, {"6", language::ibm_x24}};
    for (const name& n : names) {
        language found;
        ASSERT_TRUE(prn::parse_language(n.text, found)) << n.text;
        EXPECT_EQ(found, n.lang) << n.text;
    }
    language found;
    // 0 and 7 lie just outside the numbers at either end, and a maker's name alone does not say
    // which of two printers is meant.
    EXPECT_FALSE(prn::parse_language("0", found));
    EXPECT_FALSE(prn::parse_language("7", found));
    EXPECT_FALSE(prn::parse_language("epson", found));
}

// ---------------------------------------------------------------- dot matrix
TEST(PrintDecoder, EpsonFxColumnsAndLineFeeds) {
    // Two columns, the second on the next band after an 8/72 line feed.
    const bytes data = bytes{ESC, 'A', 8, ESC, 'K', 2, 0, 0x80, 0x01, 0x0D, 0x0A} +
                       bytes{ESC, 'K', 1, 0, 0xC0, 0x0D, 0x0A, 0x0C};
    std::vector<prn::page> pages;
    const prn::outcome r = decode(data, language::epson_fx, pages);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(pages.size(), 1u);
    const prn::geometry g = prn::page_geometry(language::epson_fx, prn::paper::a4);
    EXPECT_EQ(pages[0].dpi_x, 60);
    EXPECT_EQ(pages[0].dpi_y, 72);
    // The forms are 11 inches long at 72 rows per inch, 792 rows, although the sheet passed in is
    // A4.
    EXPECT_EQ(pages[0].height, 11 * 72);
    // The line feed of 8/72 is 8 rows at this resolution, so 0xC0, the two top dots, lands on rows
    // 8 and 9.
    const std::vector<std::pair<int, int>> want = {
        {g.origin_x, 0}, {g.origin_x + 1, 7}, {g.origin_x, 8}, {g.origin_x, 9}};
    EXPECT_EQ(dots_of(pages[0]), want);
    EXPECT_TRUE(pages[0].ejected);
}

TEST(PrintDecoder, BitImagesFollowOneAnotherOnTheLine) {
    // There is no carriage return between the two images, so the second starts at the column where
    // the first ended. There is no form feed either, and the page is still handed over at the end
    // of the data.
    const bytes data = bytes{ESC, 'K', 1, 0, 0x80, ESC, 'K', 1, 0, 0x80};
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(data, language::epson_fx, pages).ok);
    const int x0 = prn::page_geometry(language::epson_fx, prn::paper::a4).origin_x;
    EXPECT_EQ(dots_of(pages.at(0)), (std::vector<std::pair<int, int>>{{x0, 0}, {x0 + 1, 0}}));
}

TEST(PrintDecoder, EpsonLqBandsOverlapByOneRowUnderSevenSixtieths) {
    // ESC A 7 on the LQ is 7/60 inch, one dot row less than the 8-dot band.
    const bytes data = bytes{ESC, 'A', 7, ESC, 'L', 1, 0, 0x01, 0x0D, 0x0A, ESC, 'L', 1, 0, 0x80};
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(data, language::epson_lq, pages).ok);
    const int x0 = prn::page_geometry(language::epson_lq, prn::paper::a4).origin_x;
    EXPECT_EQ(pages.at(0).dpi_y, 60);
    EXPECT_EQ(pages.at(0).dpi_x, 120);
    // 7/60 inch is 7 rows here, so the bottom dot of the first band (0x01, row 7) and the top dot
    // of the second (0x80, row 0 + 7) are one and the same, and a single dot is expected.
    EXPECT_EQ(dots_of(pages[0]), (std::vector<std::pair<int, int>>{{x0, 7}}));
}

// At 72 rows per inch the feed can be read straight off the dot: row 12 for the 12/72 feed, row 8
// once the stored value is in force.
TEST(PrintDecoder, ProprinterStoresEscAUntilEsc2) {
    const int x0 = prn::page_geometry(language::ibm_x24, prn::paper::a4).origin_x;
    std::vector<prn::page> pages;
    // Without ESC 2 the line feed stays at 12/72.
    ASSERT_TRUE(decode(bytes{ESC, 'A', 8, 0x0A, ESC, 'L', 1, 0, 0x80}, language::ibm_x24, pages).ok);
    EXPECT_EQ(dots_of(pages.at(0)), (std::vector<std::pair<int, int>>{{x0, 12}}));
    // ESC 2 makes the stored 8/72 the line feed.
    ASSERT_TRUE(decode(bytes{ESC, 'A', 8, ESC, '2', 0x0A, ESC, 'L', 1, 0, 0x80}, language::ibm_x24, pages).ok);
    EXPECT_EQ(dots_of(pages.at(0)), (std::vector<std::pair<int, int>>{{x0, 8}}));
}

TEST(PrintDecoder, ContinuousFormsSplitABandAtThePerforation) {
    // 98 line feeds of 8/72 reach 784; the band 784..791 is the last of the
    // first form, one more line feed and the next band starts the second.
    bytes data = {ESC, 'A', 8};
    // The feed is 8 rows and a form has 792, so 98 feeds leave room for exactly one band of 8.
    for (int i = 0; i < 98; ++i) data.push_back(0x0A);
    // The feed is now 4/72, so the two line feeds after the band move 8 rows, from 784 to 792,
    // which is row 0 of the second form.
    data = data + bytes{ESC, 'A', 4, ESC, 'K', 1, 0, 0xFF, 0x0D, 0x0A, 0x0A, ESC, 'K', 1, 0, 0xFF};
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(data, language::epson_fx, pages).ok);
    ASSERT_EQ(pages.size(), 2u);
    const int x0 = prn::page_geometry(language::epson_fx, prn::paper::a4).origin_x;
    std::vector<std::pair<int, int>> first, second;
    for (int r = 0; r < 8; ++r) first.emplace_back(x0, 784 + r);
    for (int r = 0; r < 8; ++r) second.emplace_back(x0, r);
    EXPECT_EQ(dots_of(pages[0]), first);
    EXPECT_EQ(dots_of(pages[1]), second);
    // Passing the perforation counts as ejecting the first form. The second is just where the data
    // stops, with no form feed after it.
    EXPECT_TRUE(pages[0].ejected);
    EXPECT_FALSE(pages[1].ejected);
}

TEST(PrintDecoder, AFormFeedStartsTheNextFormAndBlankFormsAreNotPages) {
    // The second form feed falls on a form without ink. That form is neither handed over nor
    // counted, so the next printed one has number 2 and not 3.
    const bytes data = bytes{ESC, 'K', 1, 0, 0x80, 0x0C, 0x0C, ESC, 'K', 1, 0, 0x80, 0x0C};
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(data, language::epson_fx, pages).ok);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[1].number, 2);
}

TEST(PrintDecoder, DotsPastTheEndOfTheLineAreLost) {
    // The FX-100 line is 816 dots at 60 per inch.
    bytes data = {ESC, 'K', 0x30, 0x03}; // 816 columns
    // The zero columns carry the print position along without inking anything.
    data.resize(data.size() + 816, 0);
    // The last of the 816 columns is number 815, the final place on the line, so this dot is kept.
    // The image after it would start at 816 and is lost.
    data.back() = 0x80;
    data = data + bytes{ESC, 'K', 1, 0, 0x80};
    std::vector<prn::page> pages;
    const prn::outcome r = decode(data, language::epson_fx, pages);
    ASSERT_TRUE(r.ok);
    const int x0 = prn::page_geometry(language::epson_fx, prn::paper::a4).origin_x;
    EXPECT_EQ(dots_of(pages.at(0)), (std::vector<std::pair<int, int>>{{x0 + 815, 0}}));
    // Lost dots do not make the decoding fail; they are reported in a note beside a result that is
    // still ok.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("1 dot fell"), std::string::npos) << r.notes[0];
}

// ---------------------------------------------------------------- PCL and Canon
TEST(PrintDecoder, PclRasterRowsAreThreeByThreeAt100DotsPerInch) {
    const bytes data = text("\x1b*t100R\x1b*r0A\x1b*b2W") + bytes{0x80, 0x01} + text("\x1b*r0A\x1b*b1W") +
                       bytes{0x40} + text("\x1b*rB\x0c");
    std::vector<prn::page> pages;
    const prn::outcome r = decode(data, language::pcl, pages);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(pages.size(), 1u);
    const prn::geometry g = prn::page_geometry(language::pcl, prn::paper::a4);
    EXPECT_EQ(pages[0].width, 2480);
    EXPECT_EQ(pages[0].height, 3508);
    std::vector<std::pair<int, int>> want;
    // Turns a raster dot into the nine page dots it covers, counted from the origin of the
    // printable area.
    auto block = [&](int col, int row) {
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) want.emplace_back(g.origin_x + 3 * col + dx, g.origin_y + 3 * row + dy);
    };
    block(0, 0);
    block(15, 0);
    block(1, 1);
    // The blocks were added one after another, but blocks 0 and 15 share their three rows, so the
    // list has to be put into the row by row order of dots_of() before the comparison.
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(dots_of(pages[0]), want);
    EXPECT_TRUE(pages[0].ejected);
}

TEST(PrintDecoder, PclParametersCombinedInOneSequence) {
    // ESC*t100R then ESC*r0A written as one sequence is not possible (other
    // group), but one group may chain: ESC*b1w<byte> ... ESC*b1W<byte>.
    const bytes data = text("\x1b*t300R\x1b*r0A\x1b*b1w") + bytes{0x80} + text("1W") + bytes{0x80} + text("\x1b*rB");
    std::vector<prn::page> pages;
    const prn::outcome r = decode(data, language::pcl, pages);
    ASSERT_TRUE(r.ok) << r.error;
    const prn::geometry g = prn::page_geometry(language::pcl, prn::paper::a4);
    EXPECT_EQ(dots_of(pages.at(0)),
              (std::vector<std::pair<int, int>>{{g.origin_x, g.origin_y}, {g.origin_x, g.origin_y + 1}}));
    // Without a form feed the page is still handed over, but not marked as ejected, and at least
    // one note goes with it.
    EXPECT_FALSE(pages[0].ejected);
    ASSERT_FALSE(r.notes.empty());
}

TEST(PrintDecoder, KeptPagesGoOnBelowOnTheSameSheet) {
    // Row, end of raster, CR LF (1/6 inch), another row.
    const bytes one_row = text("\x1b*t100R\x1b*r0A\x1b*b1W") + bytes{0x80} + text("\x1b*rB");
    const bytes data = one_row + text("\r\n") + one_row + text("\x0c");
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(data, language::pcl, pages).ok);
    ASSERT_EQ(pages.size(), 1u);
    const prn::geometry g = prn::page_geometry(language::pcl, prn::paper::a4);
    const auto d = dots_of(pages[0]);
    // Two raster dots of 3 by 3 make 18.
    ASSERT_EQ(d.size(), 18u);
    EXPECT_EQ(d.front(), std::make_pair(g.origin_x, g.origin_y));
    // Index 9 is the first dot of the lower block. That block starts after the 3 rows of the upper
    // one and the line feed, which is 300 / 6 = 50 rows.
    EXPECT_EQ(d[9], std::make_pair(g.origin_x, g.origin_y + 3 + 50));
}

TEST(PrintDecoder, LetterPaper) {
    std::vector<prn::page> pages;
    // The raster row has no bytes and so no ink, yet it is enough to make a page, unlike a form
    // feed alone.
    ASSERT_TRUE(decode(text("\x1b*t100R\x1b*b0W\x1b*rB\x0c"), language::pcl, pages, prn::paper::letter).ok);
    ASSERT_EQ(pages.size(), 1u);
    // 8.5 by 11 inches at 300 dots per inch.
    EXPECT_EQ(pages[0].width, 2550);
    EXPECT_EQ(pages[0].height, 3300);
}

// The numbers in the command are the bytes in total, the bytes in a row and the resolution: 4
// bytes at 2 a row give 2 rows of 16 dots.
TEST(PrintDecoder, CanonRasterCommand) {
    const bytes data = text("\x1b[4;2;100;r") + bytes{0x80, 0x00, 0x00, 0x01} + text("\r\n\x0c");
    std::vector<prn::page> pages;
    const prn::outcome r = decode(data, language::canon, pages);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(pages.size(), 1u);
    const prn::geometry g = prn::page_geometry(language::canon, prn::paper::a4);
    const auto d = dots_of(pages[0]);
    ASSERT_EQ(d.size(), 18u);
    EXPECT_EQ(d.front(), std::make_pair(g.origin_x, g.origin_y));
    // 0x01 in the last byte is dot 15 of row 1. Its block starts at 45, 3 and ends two further on
    // each way, at 47, 5 from the origin.
    EXPECT_EQ(d.back(), std::make_pair(g.origin_x + 3 * 15 + 2, g.origin_y + 3 + 2));
}

TEST(PrintDecoder, AFormFeedOnABlankSheetPrintsNothing) {
    // The line end after the form feeds does not mark the sheet either, so no page comes out.
    std::vector<prn::page> pages;
    ASSERT_TRUE(decode(text("\x0c\x0c\r\n"), language::pcl, pages).ok);
    EXPECT_TRUE(pages.empty());
}

// ---------------------------------------------------------------- refusals
TEST(PrintDecoder, RefusesWhatItDoesNotUnderstand) {
    // Commands are judged for each printer apart: ESC L is good on the LQ and refused on the FX.
    // The messages also fix the counts, such as 0x80, 0x02 read as 128 + 2 * 256 = 640 columns.
    struct refused {
        const char* what;
        language lang;
        bytes data;
        const char* message; // a part of the error
    } cases[] = {
        {"a text byte", language::epson_fx, bytes{'H', 'i'}, "offset 0: byte 0x48 'H'"},
        {"ESC L on the FX", language::epson_fx, bytes{ESC, 'L', 1, 0, 0xFF}, "ESC 0x4C 'L' is not a command"},
        {"ESC K on the LQ", language::epson_lq, bytes{ESC, 'K', 1, 0, 0xFF}, "ESC 0x4B 'K'"},
        {"ESC @", language::ibm_x24, bytes{ESC, '@'}, "ESC 0x40 '@'"},
        {"a cut bit image", language::epson_fx, bytes{ESC, 'K', 0x80, 0x02, 0, 0}, "announces 640 columns but only 2"},
        {"a cut ESC K", language::epson_fx, bytes{ESC, 'K', 0x80}, "ends inside ESC K"},
        {"ESC at the end", language::epson_lq, bytes{0x0D, ESC}, "offset 1: the file ends after ESC"},
        {"ESC A out of range", language::epson_fx, bytes{ESC, 'A', 200}, "out of range"},
        {"PCL reset", language::pcl, text("\x1b" "E"), "ESC 0x45 'E'"},
        {"PCL font selection", language::pcl, text("\x1b(s3T"), "ESC 0x28 '('"},
        {"PCL compression", language::pcl, text("\x1b*b2M"), "ESC * b ... M"},
        {"PCL odd resolution", language::pcl, text("\x1b*t120R"), "resolution 120"},
        {"PCL cut row", language::pcl, text("\x1b*b86W") + bytes(10, 0), "announces 86 bytes but only 10"},
        {"PCL text", language::pcl, text("\x1b*rBHello"), "byte 0x48 'H'"},
        {"PCL form feed in raster", language::pcl, text("\x1b*r0A\x0c"), "form feed inside raster graphics"},
        {"PCL sequence cut", language::pcl, text("\x1b*t10"), "ends inside ESC * t"},
        {"Canon without the last ;", language::canon, text("\x1b[4;2;100r"), "is not the Canon raster command"},
        {"Canon other command", language::canon, text("\x1b[2J"), "is not the Canon raster command"},
        {"Canon rows not whole", language::canon, text("\x1b[5;2;100;r") + bytes(5, 0), "not a whole number"},
        {"Canon resolution", language::canon, text("\x1b[2;2;90;r") + bytes(2, 0), "resolution 90"},
        {"Canon cut image", language::canon, text("\x1b[41280;86;100;r") + bytes(100, 0), "only 100 follow"},
        {"Canon ESC other", language::canon, text("\x1b*t100R"), "ESC 0x2A '*'"},
    };
    for (const refused& c : cases) {
        // The rows share one test, so a failure has to name the row it came from.
        SCOPED_TRACE(c.what);
        std::vector<prn::page> pages;
        const prn::outcome r = decode(c.data, c.lang, pages);
        EXPECT_FALSE(r.ok);
        // Only a part of the message is compared, so the wording around it may change without
        // touching the table.
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST(PrintDecoder, StopsAtAThousandPages) {
    bytes one = {ESC, 'K', 1, 0, 0x80, 0x0C};
    bytes data;
    // Each copy prints one dot and ejects, so the data holds one page more than the limit.
    for (int i = 0; i < prn::max_pages + 1; ++i) data = data + one;
    int handed = 0;
    const prn::outcome r =
        prn::decode(data.data(), data.size(), language::epson_fx, prn::paper::a4, [&](prn::page&&) { ++handed; });
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("more than 1000 pages"), std::string::npos);
    // The pages up to the limit have been handed over before the refusal, so a caller of the
    // callback form can hold pages from a file that fails in the end.
    EXPECT_EQ(handed, prn::max_pages);
}

TEST(PrintDecoder, DamagedFilesAreReadOrRefusedNeverMisread) {
    // Small valid streams of each language, damaged at random: each decoding
    // either succeeds or says why not, and the pages stay the paper's size.
    const std::pair<language, bytes> streams[] = {
        {language::epson_fx, bytes{ESC, 'A', 8, ESC, 'K', 3, 0, 0xFF, 0x81, 0x7E, 0x0D, 0x0A, ESC, 'A', 12, 0x0C}},
        {language::epson_lq, bytes{ESC, 'A', 7, ESC, 'L', 2, 0, 0xAA, 0x55, 0x0D, 0x0A, 0x0D, 0x0A, 0x0A, 0x0A}},
        {language::ibm_x24, bytes{ESC, 'A', 8, ESC, 'A', 0x20, ESC, 'L', 1, 0, 0xF0, 0x0D, 0x0A, 0x0C}},
        {language::pcl, text("\x1b*t100R\x1b*r0A\x1b*b3W") + bytes{0xFF, 0x00, 0x81} + text("\x1b*rB\x0c")},
        {language::canon, text("\x1b[4;2;100;r") + bytes{0xFF, 0x01, 0x80, 0x7F} + text("\r\n\x0c")},
    };
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(77);
    for (const auto& [lang, original] : streams) {
        const prn::geometry g = prn::page_geometry(lang, prn::paper::a4);
        std::vector<prn::page> pages;
        // The whole stream has to decode first, or refusals of the damaged ones would prove
        // nothing.
        ASSERT_TRUE(decode(original, lang, pages).ok) << prn::language_name(lang);
        for (int trial = 0; trial < 3000; ++trial) {
            bytes damaged = original;
            // One to three changes, each of which overwrites, removes or inserts a byte.
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int c = 0; c < changes; ++c) {
                const std::size_t at = random() % damaged.size();
                switch (random() % 3) {
                // The new byte may happen to equal the old one, which is one reason why a damaged
                // stream may still decode.
                case 0: damaged[at] = static_cast<std::uint8_t>(random()); break;
                case 1: damaged.erase(damaged.begin() + static_cast<long>(at)); break;
                default: damaged.insert(damaged.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random()));
                }
                // Removing bytes could leave nothing, and the next position is taken modulo the
                // size, so one byte is put back.
                if (damaged.empty()) damaged.push_back(ESC);
            }
            const prn::outcome r = decode(damaged, lang, pages);
            if (!r.ok) {
                EXPECT_FALSE(r.error.empty());
                // rfind from position 0 can match only at the start, so the message must begin
                // with an offset or with the page limit.
                EXPECT_EQ(r.error.rfind("offset ", 0) == 0 || r.error.rfind("more than", 0) == 0, true) << r.error;
            }
            // Checked after refusals too, since pages finished before the error may be in the
            // list.
            for (const prn::page& p : pages) {
                EXPECT_EQ(p.width, g.width);
                EXPECT_EQ(p.height, g.height);
                // The dots are stored one element each, row after row, without packing.
                EXPECT_EQ(p.dots.size(), static_cast<std::size_t>(g.width) * g.height);
            }
        }
    }
}

// ---------------------------------------------------------------- the tool
#ifdef TERVALOR_PRN
using print_test::gray_image;
using print_test::read_gray_png;
using print_test::run_tool;

// The first page has two dots and a form feed; the second has a full column of eight and simply
// ends, so the tool must write a last page that was never ejected.
TEST(PrintTool, WritesPngPagesAndAPdf) {
    const std::string dir = make_game_dir("tool");
    const bytes data = bytes{ESC, 'A', 8, ESC, 'K', 2, 0, 0x80, 0x01, 0x0D, 0x0A, 0x0C} +
                       bytes{ESC, 'K', 1, 0, 0xFF, 0x0D, 0x0A, 0x0A, 0x0A};
    ASSERT_TRUE(write_bytes(dir + "/IMPRIM.PRN", std::string(data.begin(), data.end())));
    ASSERT_EQ(run_tool(dir, "--pdf all.pdf IMPRIM.PRN"), 0) << read_bytes(dir + "/prn.err");
    const gray_image first = read_gray_png(dir + "/IMPRIM-1.png");
    // 15 inches at 60 dots and 11 inches at 72 rows. These are ASSERTs because the pixel positions
    // below rely on the size.
    ASSERT_EQ(first.w, 900);
    ASSERT_EQ(first.h, 792);
    const int x0 = prn::page_geometry(language::epson_fx, prn::paper::a4).origin_x;
    EXPECT_EQ(first.pixels[x0], 0);          // ink
    EXPECT_EQ(first.pixels[x0 + 1], 255);    // paper
    // Row 7 of an image 900 pixels wide, second column: the dot of 0x01.
    EXPECT_EQ(first.pixels[7 * 900 + x0 + 1], 0);
    // The two dots checked above are the whole ink of the page.
    EXPECT_EQ(std::count(first.pixels.begin(), first.pixels.end(), 0), 2);
    const gray_image second = read_gray_png(dir + "/IMPRIM-2.png");
    EXPECT_EQ(std::count(second.pixels.begin(), second.pixels.end(), 0), 8);
    EXPECT_FALSE(file_exists(dir + "/IMPRIM-3.png"));
    const std::string pdf = read_bytes(dir + "/all.pdf");
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Two pages of 15 x 11 inches.
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // The box is in PDF points of 1/72 inch: 15 * 72 = 1080 and 11 * 72 = 792.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 1080 792 ]"), std::string::npos);
    const std::string out = read_bytes(dir + "/prn.out");
    EXPECT_NE(out.find("2 pages"), std::string::npos);
}

TEST(PrintTool, RefusesAndWritesNothing) {
    const std::string dir = make_game_dir("tool");
    // The first page is complete when the form feed at offset 8 ends it. The unknown command
    // follows at offset 9.
    const bytes data = bytes{ESC, 'A', 8, ESC, 'K', 1, 0, 0x80, 0x0C, ESC, 'E'};
    ASSERT_TRUE(write_bytes(dir + "/IMPRIM.PRN", std::string(data.begin(), data.end())));
    EXPECT_EQ(run_tool(dir, "--pdf all.pdf IMPRIM.PRN"), 1);
    const std::string err = read_bytes(dir + "/prn.err");
    EXPECT_NE(err.find("offset 9"), std::string::npos) << err;
    // Although page 1 was good, neither it nor the PDF may exist, so the tool has to hold back its
    // output until the whole file has been decoded.
    EXPECT_FALSE(file_exists(dir + "/IMPRIM-1.png"));
    EXPECT_FALSE(file_exists(dir + "/all.pdf"));
}

TEST(PrintTool, AFileOfUnknownStartNeedsThePrinterNamed) {
    const std::string dir = make_game_dir("tool");
    // The raster row comes without the resolution command that opens a PCL dump, so the printer
    // cannot be recognised from the start of the data.
    ASSERT_TRUE(write_bytes(dir + "/dump.prn", "\x1b*b1W\x80\x1b*rB\x0c"));
    EXPECT_EQ(run_tool(dir, "dump.prn"), 1);
    EXPECT_NE(read_bytes(dir + "/prn.err").find("--printer"), std::string::npos);
    // The same file passes once the language is given, and --out replaces the dump's own name as
    // the stem of the page files.
    EXPECT_EQ(run_tool(dir, "--printer pcl --out page dump.prn"), 0) << read_bytes(dir + "/prn.err");
    EXPECT_TRUE(file_exists(dir + "/page-1.png"));
}

// Status 2 stands for a wrong command line or a file that is not there, and status 1 for a file
// whose contents are refused.
TEST(PrintTool, CommandLineErrors) {
    const std::string dir = make_game_dir("tool");
    EXPECT_EQ(run_tool(dir, ""), 2);
    EXPECT_EQ(run_tool(dir, "missing.prn"), 2);
    EXPECT_EQ(run_tool(dir, "--printer epson x.prn"), 2);
    EXPECT_EQ(run_tool(dir, "--paper a3 x.prn"), 2);
    EXPECT_EQ(run_tool(dir, "--frobnicate x.prn"), 2);
    ASSERT_TRUE(write_bytes(dir + "/empty.prn", ""));
    // The empty file exists and can be opened, so it counts as refused contents and gives 1, not
    // 2.
    EXPECT_EQ(run_tool(dir, "empty.prn"), 1);
}
#endif

} // namespace
