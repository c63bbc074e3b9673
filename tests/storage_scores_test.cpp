// The table of the twenty best, driven in-process on the headless backend in
// a scratch directory: the bytes of SCORES.FIC after each way through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "storage/files.h"
#include "storage/scores.h"
#include "storage_support.h"
#include "support/support.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

using storage_test::score_record;

// The using-declaration above brings in the overload that takes the points as text; this one turns
// a number into the five-character field first and hands it on.
std::string score_record(int points, const std::string& name) { return score_record(format_field(points, 5), name); }

// Blank points and a blank name: 28 spaces and the two end bytes. A space is below every digit, so
// such a record compares lower than any written score, zero included.
std::string empty_record() { return score_record("     ", ""); }

std::string empty_table() {
    std::string t;
    for (int i = 0; i < 20; ++i) t += empty_record();
    return t;
}

// Twenty entries: 100, 99, ..., 81.
std::string full_table() {
    std::string t;
    // Record i starts at byte 30 * i and holds 100 - i points, so i = 0 is "Joueur 1" with 100 and
    // i = 19 is "Joueur 20" with 81, in 600 bytes altogether.
    for (int i = 0; i < 20; ++i) t += score_record(100 - i, "Joueur " + std::to_string(i + 1));
    return t;
}

// True when every action of the script has been taken: the next poll finds
// the script ended.
bool script_used_up() {
    try {
        platform::key_waiting();
    } catch (const headless::script_ended&) {
        return true;
    }
    return false;
}

// The working directory, sound_on, game_state and the open data file belong to the whole process,
// and SCORES.FIC is named relative to the working directory. Each test therefore gets a directory
// of its own and known globals before it starts.
class Scores : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        previous_ = fs::current_path();
        dir_ = previous_ / "storage_scores_scratch" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // TearDown leaves the directory on disk, so an earlier run's SCORES.FIC may still be
        // there; the missing-file test needs it gone.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        // The cues sound only when this is 1, and the announcement test reads their tones.
        sound_on = 1;
        game_state = {};
    }
    void TearDown() override {
        // script_ended can unwind the entry at any point where it reads input, so a file may still
        // be open here; it is closed before the next test begins.
        close_data_file();
        fs::current_path(previous_);
    }

    // Runs the entry with points and a script; fails when the script is not
    // used up exactly.
    void enter(int points, const std::string& script) {
        game_state.points = static_cast<std::int16_t>(points);
        // A failed ASSERT or FAIL leaves only this helper: the calling test still goes on to its
        // own checks.
        ASSERT_TRUE(headless::load_script(script));
        try {
            enter_top_twenty(1);
        } catch (const headless::script_ended&) {
            FAIL() << "the entry asked for more input than the script holds";
        }
        EXPECT_TRUE(script_used_up()) << "the entry left input unread";
        EXPECT_FALSE(fs::exists("SCORES.TMP"));
    }

    fs::path previous_, dir_;
};

TEST_F(Scores, PurgeWritesTwentyEmptyRecords) {
    write_bytes("SCORES.FIC", full_table());
    purge_scores();
    EXPECT_EQ(read_bytes("SCORES.FIC"), empty_table());
    EXPECT_EQ(data_file, 0);
}

TEST_F(Scores, AfterAPurgeOnePointEnters) {
    write_bytes("SCORES.FIC", empty_table());
    enter(1, "type Ann\nkey Enter\nkey Space\n");
    // Dropping one blank record keeps the table at twenty: 30 bytes for Ann and 570 of blanks.
    EXPECT_EQ(read_bytes("SCORES.FIC"), score_record(1, "Ann") + empty_table().substr(30));
}

TEST_F(Scores, ZeroPointsDoNotEnter) {
    write_bytes("SCORES.FIC", empty_table());
    // One key covers the final wait alone. Were a name asked for, it would take the Space, and the
    // next read would end the script and fail the test.
    enter(0, "key Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC"), empty_table());
}

TEST_F(Scores, NegativePointsNeverEnter) {
    write_bytes("SCORES.FIC", empty_table());
    enter(-5, "key Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC"), empty_table());
}

TEST_F(Scores, EqualToTheTwentiethDoesNotEnter) {
    write_bytes("SCORES.FIC", full_table());
    // The twentieth has 81 points, and a tie must leave the table untouched: strictly more is
    // needed to enter.
    enter(81, "key Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC"), full_table());
}

TEST_F(Scores, OneMorePushesTheTwentiethOut) {
    write_bytes("SCORES.FIC", full_table());
    enter(82, "type Zoé\nkey Enter\nkey Space\n");
    std::string t = full_table();
    // 82 Zoé sits beside the former 82 (in either order); 81 is gone.
    std::string a = t.substr(0, 18 * 30) + score_record(82, "Zo\x82") + t.substr(18 * 30, 30);
    // In a, the 18 records from 100 to 83 come first, then Zoé, then the old 82 taken from byte
    // 540. In b, the 19 records from 100 to 82 come first and Zoé is last.
    std::string b = t.substr(0, 19 * 30) + score_record(82, "Zo\x82");
    std::string now = read_bytes("SCORES.FIC");
    EXPECT_TRUE(now == a || now == b) << now;
    EXPECT_EQ(now.find("Joueur 20"), std::string::npos);
}

TEST_F(Scores, EscapeKeepsTheNameAsTyped) {
    write_bytes("SCORES.FIC", empty_table());
    enter(7, "type Bob\nkey Escape\nkey Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC").substr(0, 30), score_record(7, "Bob"));
}

TEST_F(Scores, EmptyNameIsTwentyThreeSpaces) {
    write_bytes("SCORES.FIC", empty_table());
    enter(150, "key Enter\nkey Space\n");
    std::string first = read_bytes("SCORES.FIC").substr(0, 30);
    // The bytes are spelled out rather than built by score_record, so the layout is checked
    // independently: 5 + 23 + 2 = 30.
    EXPECT_EQ(first, "  150" + std::string(23, ' ') + "\x0a\x0d");
}

TEST_F(Scores, AccentedNamesAreStoredAsCodePage437) {
    write_bytes("SCORES.FIC", empty_table());
    enter(12, "type Éloïse à Orléans\nkey Enter\nkey Space\n");
    // The name has 16 characters but 20 bytes in UTF-8. Stored one byte per character, it leaves 7
    // of the 23 name bytes as padding; unconverted text would leave 3.
    EXPECT_EQ(read_bytes("SCORES.FIC").substr(0, 30),
              score_record(12, std::string("Éloïse à Orléans"_cp)));
}

TEST_F(Scores, FiveDigitPointsFillTheField) {
    write_bytes("SCORES.FIC", full_table());
    enter(12345, "type Max\nkey Enter\nkey Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC").substr(0, 30), score_record("12345", "Max"));
}

TEST_F(Scores, TheEntryIsAnnouncedByABuzzThenABeep) {
    write_bytes("SCORES.FIC", empty_table());
    enter(3, "key Enter\nkey Space\n");
    const auto& t = headless::tones();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].hz, 500);
    EXPECT_EQ(t[0].duration_ms, 200);
    EXPECT_EQ(t[1].hz, 1500);
    EXPECT_EQ(t[1].duration_ms, 40);
}

TEST_F(Scores, SortOrdersByThePointsFieldAndDropsAFragment) {
    std::vector<std::string> records = {
        score_record(5, "cinq"),   score_record(1200, "mille"), score_record("     ", ""), score_record(40, "quarante"),
        score_record(9, "neuf"),   score_record(10000, "max"),  score_record(0, "zero"),   score_record(300, "trois cents"),
    };
    std::string file;
    for (const auto& r : records) file += r;
    // Eight records and 5 stray bytes make 245 bytes; the sorted file must have 240.
    write_bytes("SCORES.FIC", file + "  7ab"); // a trailing fragment
    sort_scores();
    std::vector<std::string> expected = records;
    // Comparing bytes orders the numbers because the fields are right-aligned: "10000" beats "
    // 1200" since '1' is above a space. The blank field falls below "    0" for the same reason,
    // hence its place at index 7.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::memcmp(a.data(), b.data(), 5) > 0;
    });
    std::string want;
    for (const auto& r : expected) want += r;
    EXPECT_EQ(read_bytes("SCORES.FIC"), want);
    EXPECT_EQ(want.substr(0, 30), score_record(10000, "max"));
    EXPECT_EQ(want.substr(7 * 30, 30), empty_record());
    EXPECT_FALSE(fs::exists("SCORES.TMP"));
}

TEST_F(Scores, SortOfAnEmptyFileChangesNothing) {
    write_bytes("SCORES.FIC", "");
    sort_scores();
    EXPECT_TRUE(fs::exists("SCORES.FIC"));
    // Sorting does not fill the table up to twenty, unlike the entry, which completes a short one.
    EXPECT_EQ(fs::file_size("SCORES.FIC"), 0u);
}

TEST_F(Scores, MissingFileShowsTheMessageAndCreatesNothing) {
    // The table's message, then the entry's own open fails the same way:
    // one key for each, and no final wait.
    enter(5, "key Enter\nkey Enter\n");
    EXPECT_FALSE(fs::exists("SCORES.FIC"));
    // Showing alone: one message, nothing created.
    ASSERT_TRUE(headless::load_script("key Enter\n"));
    show_top_twenty();
    EXPECT_TRUE(script_used_up());
    EXPECT_FALSE(fs::exists("SCORES.FIC"));
}

TEST_F(Scores, EmptyFileLeavesNothingToBeat) {
    // A table without a record: a positive result enters.
    write_bytes("SCORES.FIC", "");
    enter(1, "type Un\nkey Enter\nkey Space\n");
    EXPECT_EQ(read_bytes("SCORES.FIC"), score_record(1, "Un") + empty_table().substr(30));
}

TEST_F(Scores, ShortTableIsCompletedBeforeTheEntry) {
    // Five records and half of a sixth: completed to twenty, then sorted.
    std::string t = full_table().substr(0, 5 * 30 + 12);
    write_bytes("SCORES.FIC", t);
    enter(200, "type Top\nkey Enter\nkey Space\n");
    // The cut falls after 5 bytes of points and the 7 of "Joueur ", so the half record keeps its
    // 95 points and loses only its number. Blanks from byte 12 on complete it.
    std::string want = score_record(200, "Top") + full_table().substr(0, 5 * 30) +
                       full_table().substr(5 * 30, 12) + empty_record().substr(12);
    // Seven records are already in want, so 13 blanks make twenty. The completed table had 14; the
    // new entry pushed one out.
    for (int i = 7; i < 20; ++i) want += empty_record();
    EXPECT_EQ(read_bytes("SCORES.FIC"), want);
}

TEST_F(Scores, ShowingAloneAsksForNothing) {
    write_bytes("SCORES.FIC", full_table());
    // With nothing in the script, a single request for input would throw script_ended and fail the
    // test.
    ASSERT_TRUE(headless::load_script(""));
    show_top_twenty();
    EXPECT_EQ(read_bytes("SCORES.FIC"), full_table());
}

} // namespace
