// The delivered help file AIDE.TXT: its record arithmetic, line ends, the
// topic keys the program asks for, lines that stay inside the window's well
// (measured with the real fonts, and by the ink of every drawn page), and the
// tool that builds it from its readable source.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "help/help.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace fs = std::filesystem;

namespace {

// The two paths below are built from this one. Within a single file such objects are initialised
// in the order they are written, so it must stay first.
const std::string source_dir = TERVALOR_SOURCE_DIR;
const std::string aide_path = source_dir + "/data/AIDE.TXT";
const std::string aide_source = source_dir + "/data/AIDE.src.txt";

// A record is 21 lines of 49 bytes, 1029 in all. The last one is 19 bytes short because its final
// line has 28 characters and not 47, so adding 19 makes the division exact: 29 * 1029 + 1010 =
// 30851 bytes, plus 19, gives 30 records.
int record_count(const std::string& bytes) {
    return static_cast<int>((bytes.size() + 19) / 1029);
}

std::string line_at(const std::string& bytes, int record, int line, int chars) {
    return bytes.substr(static_cast<std::size_t>(record) * 1029 + static_cast<std::size_t>(line) * 49,
                        static_cast<std::size_t>(chars));
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Runs the command through the shell and returns its exit code, or -1 if it did not exit normally,
// so that a crash is not taken for a refusal with code 1.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HelpFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assert in SetUp keeps the test body from running, so no test goes on to index
        // an empty string.
        ASSERT_TRUE(file_exists(aide_path));
        bytes = read_bytes(aide_path);
    }
    std::string bytes;
};

TEST_F(HelpFile, RecordsOf1029BytesAndALastOneOf1010) {
    // The size is unsigned and would wrap round in the subtraction below if the file were shorter
    // than 1010 bytes.
    ASSERT_GE(bytes.size(), 1010u);
    EXPECT_EQ((bytes.size() - 1010) % 1029, 0u) << "size " << bytes.size();
    EXPECT_GE(record_count(bytes), 29) << "records 0 to 28 are asked for";
}

TEST_F(HelpFile, EveryLineHas47CharactersAndEndsInCarriageReturnLineFeed) {
    const int records = record_count(bytes);
    for (int r = 0; r < records; ++r)
        for (int n = 0; n < 21; ++n) {
            const bool last = r == records - 1 && n == 20;
            const int chars = last ? 28 : 47;
            const std::string line = line_at(bytes, r, n, chars + 2);
            ASSERT_EQ(line.size(), static_cast<std::size_t>(chars + 2)) << "record " << r << " line " << n;
            EXPECT_EQ(line.substr(static_cast<std::size_t>(chars)), "\r\n") << "record " << r << " line " << n;
            // Bytes are compared as unsigned because accented letters in code page 437 lie above
            // 127 and could count as negative.
            for (int i = 0; i < chars; ++i)
                EXPECT_GE(static_cast<unsigned char>(line[static_cast<std::size_t>(i)]), 32)
                    << "record " << r << " line " << n << ": every byte read is drawn";
            // The 47th character is never drawn; the text keeps to the 46 others.
            if (!last) {
                EXPECT_EQ(line[46], ' ') << "record " << r << " line " << n;
            }
        }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(HelpFile, EveryAskedTopicIsFoundAtOrAfterItsRecord) {
    const int records = record_count(bytes);
    for (const help_request& t : help_requests) {
        int found = -1;
        // Takes the first match from the asked record onwards and compares all 27 characters, so
        // the padding spaces are part of the key.
        for (int r = t.record; r < records && found < 0; ++r)
            if (line_at(bytes, r, 0, 27) == t.key) found = r;
        EXPECT_GE(found, t.record) << "\"" << t.key << "\" from record " << t.record;
        // Each sits exactly at the record its callers give (the save list's
        // search from 5 goes on to 7).
        const bool save_list = t.record == 5 && std::string(t.key) == "REPRENDRE JEU SAUVEGARDE   ";
        EXPECT_EQ(found, save_list ? 7 : t.record) << t.key;
    }
}

TEST_F(HelpFile, EveryRecordHasAKeyAHeadingAndABody) {
    const int records = record_count(bytes);
    for (int r = 0; r < records; ++r) {
        const std::string key_line = line_at(bytes, r, 0, 47);
        EXPECT_NE(trimmed(key_line.substr(0, 27)), "") << "record " << r;
        EXPECT_EQ(trimmed(key_line.substr(27)), "") << "record " << r << ": only the key on line 0";
        EXPECT_NE(trimmed(line_at(bytes, r, 1, 46)), "") << "record " << r << " has no heading";
        EXPECT_NE(trimmed(line_at(bytes, r, 2, 46)), "") << "record " << r << " has no text";
        EXPECT_EQ(trimmed(line_at(bytes, r, 20, r == records - 1 ? 28 : 47)), "") << "record " << r;
    }
}

// The well is (333, 80)-(624, 290); its face ends at x 619, inside the
// groove.  Text starts at x 345.
TEST_F(HelpFile, EveryDrawnLineFitsTheWellInItsFont) {
    const int records = record_count(bytes);
    for (int r = 0; r < records; ++r) {
        // textwidth measures in the current font, so the font must be set before each group: the
        // default one for the heading, the small one for the body.
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        const std::string heading = trimmed(line_at(bytes, r, 1, 46));
        // 620 is the first column past the face, so text that starts at 345 may be up to 275
        // pixels wide.
        EXPECT_LE(345 + textwidth(heading.c_str()), 620)
            << "record " << r << " heading \"" << cp437::to_utf8(heading) << "\"";
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        for (int n = 2; n < 20; ++n) {
            const std::string text = trimmed(line_at(bytes, r, n, 46));
            EXPECT_LE(345 + textwidth(text.c_str()), 620)
                << "record " << r << " line " << n << " \"" << cp437::to_utf8(text) << "\"";
        }
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    }
}

// What the viewer really draws: every page's ink stays on the well's face,
// clear of its groove, and the body stays above the buttons.
TEST_F(HelpFile, EveryPageDrawnKeepsItsInkInsideTheWell) {
    const std::string dir = make_game_dir("pages");
    const fs::path old_dir = fs::current_path();
    // The platform code opens plain names in the current directory only, so the test moves into
    // the game directory before the help file is opened.
    fs::current_path(dir);
    const int records = record_count(bytes);
    ASSERT_TRUE(run_script("", [&] {
        hide_mouse();
        draw_panel(333, 80, 624, 290, 4);
        show_mouse();
    }));
    // The empty well is the reference: any pixel of a page that differs from it counts as ink,
    // whatever its colour.
    const indexed_image blank = current_screen(true);
    for (int r = 0; r < records; ++r) {
        ASSERT_TRUE(run_more("", [&] {
            ASSERT_EQ(open_help_file(), 1);
            // help_offset is a byte position in the file, so the page of record r starts at r *
            // 1029.
            help_offset = r * 1029;
            draw_help_page();
            EXPECT_EQ(help_offset, r * 1029) << "draw_help_page keeps the offset";
            close_help_file();
        }));
        const indexed_image page = current_screen(true);
        int ink = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (page.at(x, y) != blank.at(x, y)) {
                    ++ink;
                    // The face lies five pixels inside the panel on each side: 333 + 5 = 338, 624
                    // - 5 = 619, 80 + 5 = 85 and 290 - 5 = 285.
                    if (x < 338 || x > 619 || y < 85 || y > 285) ++outside;
                }
        // Without this minimum a page that drew nothing would pass the check for ink outside the
        // face.
        EXPECT_GT(ink, 500) << "record " << r << " draws its text";
        EXPECT_EQ(outside, 0) << "record " << r << " draws outside the well's face";
    }
    fs::current_path(old_dir);
}

// ---------------------------------------------------------------- the tool
TEST(HelpTool, TheDeliveredFileIsTheBuildOfItsSource) {
    const std::string dir = make_game_dir("tool");
    const std::string out = in_dir(dir, "BUILT.TXT");
    ASSERT_EQ(run(std::string(TERVALOR_AIDE) + " build '" + aide_source + "' '" + out + "'"), 0);
    // Comparing inside EXPECT_TRUE makes a failure print the advice below instead of two whole
    // files.
    EXPECT_TRUE(read_bytes(out) == read_bytes(aide_path))
        << "data/AIDE.TXT is out of date: rebuild it from data/AIDE.src.txt (target aide)";
    EXPECT_EQ(run(std::string(TERVALOR_AIDE) + " check '" + aide_path + "' 2>/dev/null"), 0);
}

// A source whose file would break the viewer is refused, and nothing is written.
TEST(HelpTool, RefusesASourceThatBreaksTheLayout) {
    const std::string good = read_bytes(aide_source);
    ASSERT_FALSE(good.empty());
    // Returns the good source with the first occurrence of one text changed. If that text is gone,
    // the test fails with its name, so a case cannot quietly run on an unchanged source.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct bad_case {
        const char* what;
        std::string source;
    };
    // Each case changes the good source in one place. Width and length are separate limits: the
    // row of W is too wide in pixels, while the 47 narrow letters break the limit of 46
    // characters. The three short lines bring the topic to nineteen, one more than the body holds.
    const std::vector<bad_case> cases = {
        {"a line wider than the well",
         replaced("= LES REGLES DU JEU\n", "= LES REGLES DU JEU\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n")},
        {"a heading wider than the well",
         replaced("= LES REGLES DU JEU\n", "= LES REGLES DU JEU ET DE LEURS VARIANTES\n")},
        {"a line of more than 46 characters",
         replaced("= LES REGLES DU JEU\n", "= LES REGLES DU JEU\n" + std::string(47, 'i') + "\n")},
        {"nineteen body lines", replaced("= LES REGLES DU JEU\n", "= LES REGLES DU JEU\na\nb\nc\n")},
        {"a key the program asks for is missing", replaced("@ 9 TAILLE NOMBRE DE CASES", "@ 9 TAILLE DU PLATEAU")},
        {"a key of 28 characters", replaced("@ 1 REGLES DU JEU", "@ 1 REGLES DU JEU ET DES VARIANTES")},
        {"records out of order", replaced("@ 1 REGLES DU JEU", "@ 2 REGLES DU JEU")},
        {"a character without a code page 437 byte", replaced("= LES REGLES DU JEU\n", "= LES REGLES DU JEU\nÀ vous\n")},
        {"a topic without a heading", replaced("= LES REGLES DU JEU\n", "")},
    };
    const std::string dir = make_game_dir("refused");
    for (const bad_case& c : cases) {
        const std::string src = in_dir(dir, "bad.src.txt");
        const std::string out = in_dir(dir, "BAD.TXT");
        // All the cases share one output path, so it is cleared first; a file found afterwards can
        // only come from this run.
        fs::remove(out);
        ASSERT_TRUE(write_bytes(src, c.source));
        EXPECT_EQ(run(std::string(TERVALOR_AIDE) + " build '" + src + "' '" + out + "' 2>/dev/null"), 1)
            << c.what;
        EXPECT_FALSE(file_exists(out)) << c.what;
    }
}

TEST(HelpTool, CheckFindsADamagedFile) {
    const std::string good = read_bytes(aide_path);
    const std::string dir = make_game_dir("damaged");
    struct bad_case {
        const char* what;
        std::string bytes;
    };
    std::string lf_only = good;
    // Offset 47 comes right after the 47 characters of the first line. Overwriting the byte keeps
    // the file's length, so only the line end is wrong.
    lf_only[47] = ' '; // the CR of line 0 of record 0
    // Only the final line feed is dropped, the smallest cut possible.
    std::string cut = good.substr(0, good.size() - 1);
    std::string moved = good;
    // The new key is 27 characters long like the old one, so no later byte moves and the layout
    // stays right; only the search for record 9's topic can show the damage.
    moved.replace(9 * 1029, 27, "TAILLE DU PLATEAU          ");
    const std::vector<bad_case> cases = {
        {"a line without its carriage return", lf_only},
        {"a file cut short", cut},
        {"a key moved away", moved},
        {"a file shorter than one record", good.substr(0, 1000)},
    };
    for (const bad_case& c : cases) {
        const std::string path = in_dir(dir, "AIDE.TXT");
        ASSERT_TRUE(write_bytes(path, c.bytes));
        EXPECT_EQ(run(std::string(TERVALOR_AIDE) + " check '" + path + "' 2>/dev/null"), 1) << c.what;
    }
}

} // namespace
