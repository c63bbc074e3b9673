// The save list screen, driven in-process on the headless backend: which
// record each key and click leaves under the cursor and on the first row,
// the rows drawn, marking and unmarking in LISTFICH.FIC, and the ways out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "shell/menu.h"
#include "storage/files.h"
#include "storage/save_list.h"
#include "storage/saves.h"
#include "storage_support.h"
#include "support/support.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

using storage_test::dir_record;
using storage_test::save_file_name;

// n records, oldest first: record k names SAUVEG(k+1).SAV.
std::string directory_of(int n) {
    // Dates rise by one day per record in months of 28 days, so record 0 is 20250101, record 28 is
    // 20250201 and record 44 is 20250217. No two records share a date, so ordering by date keeps
    // the order in which they were built.
    std::string d;
    for (int k = 0; k < n; ++k) {
        // Eight digits and the terminating zero. Month and day keep two digits for the sizes used
        // here, the largest being 45.
        char date[9];
        std::snprintf(date, sizeof date, "2025%02d%02d", 1 + k / 28, 1 + k % 28);
        d += dir_record(date, ' ', "Partie " + std::to_string(k), save_file_name(k + 1));
    }
    return d;
}

// Rows are 15 pixels high and numbered from 1: row 1 starts at y 116 and row 21, the last, at 416.
// Row 0 would start at 101, which is the band above the list that some tests click.
int row_y(int row) { return 101 + 15 * row; }

// The colour of a row's bars (their outline), or -1 off the list.
int row_colour(const indexed_image& shot, int row) { return shot.at(16, row_y(row) + 1); }

// The rows drawn in red.
std::vector<int> red_rows(const indexed_image& shot) {
    // All 21 rows are scanned and a list is returned, so a comparison with one row fails both when
    // the cursor bar is missing and when an old one was not repainted.
    std::vector<int> rows;
    for (int r = 1; r <= 21; ++r)
        if (row_colour(shot, r) == 4) rows.push_back(r);
    return rows;
}

// Only tones of exactly 500 Hz and 200 ms count. Each comparison yields 0 or 1, which is added to
// n.
int buzzes() {
    int n = 0;
    for (const auto& t : headless::tones()) n += t.hz == 500 && t.duration_ms == 200;
    return n;
}

std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// Every test runs in a game directory of its own, made the current one because the files are named
// by relative paths. The globals the screen reads or changes are set again for each test, since
// they would otherwise carry over from the one before.
class SaveList : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = make_game_dir("game");
        fs::current_path(dir_);
        // The help test counts on this file being absent: F1 then shows a message that a single
        // key ends.
        fs::remove("AIDE.TXT");
        // Sound must be on for buzzes() to have tones to count.
        sound_on = 1;
        save_name[0] = 0;
        marked_count = 0;
        game_state = {};
        game_settings = {};
        game_settings.board_size = 10;
        headless::reset();
    }
    // The data file is closed while the test's directory is still the current one; then the
    // earlier directory is restored, so that the next SetUp starts from the same place.
    void TearDown() override {
        close_data_file();
        fs::current_path(previous_);
    }

    // choose_save on script; fails unless it returns having read all of it.
    void run(const std::string& script) {
        // The two checks cover opposite errors: a screen that wants another key after the script
        // ends, and a screen that returns too early and leaves keys unread. Tests rely on this to
        // prove how many keys a message or a question takes.
        EXPECT_TRUE(run_more(script, [] { choose_save(); })) << "asked for more input than:\n" << script;
        EXPECT_TRUE(headless::script_done()) << "left input unread:\n" << script;
    }

    std::string name() const { return save_name; }

    fs::path previous_;
    std::string dir_;
};

// ---------------------------------------------------------------- paging
struct paging_case {
    // Records count from 0 and rows from 1, so in each case cursor_row is cursor_record -
    // first_record + 1. With 45 records, rows_drawn is the smaller of 21 and 45 - first_record: a
    // page that starts at 25 draws 20 rows.
    const char* what;
    std::string keys;   // script lines
    int cursor_record;  // the record under the cursor at the end
    int first_record;   // the record on row 1
    int cursor_row;     // the red row
    int rows_drawn;     // rows showing a record
    int buzzes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label in place of the
// raw bytes of the struct.
void PrintTo(const paging_case& c, std::ostream* os) { *os << c.what; }

class SaveListPaging : public SaveList, public ::testing::WithParamInterface<paging_case> {};

// Each case runs twice because one run can reveal only one name: Enter gives the record under the
// cursor, and a click on row 1 gives the record that starts the page.
TEST_P(SaveListPaging, FortyFiveSaves) {
    const paging_case c = GetParam();
    write_bytes("LISTFICH.FIC", directory_of(45));

    // The picture is taken before Enter, while the list is still on the screen.
    run(c.keys + "shot list.png raw\nkey Enter\n");
    // File numbers start at 1, so record 40 is SAUVEG41.SAV.
    EXPECT_EQ(name(), save_file_name(c.cursor_record + 1)) << c.what;
    EXPECT_EQ(buzzes(), c.buzzes) << c.what;
    const indexed_image shot = read_png("list.png");
    EXPECT_EQ(red_rows(shot), std::vector<int>{c.cursor_row}) << c.what;
    for (int r = 1; r <= 21; ++r)
        if (r != c.cursor_row) {
            // A row that shows a record has colour 1 and a blank one colour 9. The cursor row is
            // left out because its bar is red. After End, rows 1 to 19 must be 1 and row 21 must
            // be 9.
            EXPECT_EQ(row_colour(shot, r), r <= c.rows_drawn ? 1 : 9) << c.what << " row " << r;
        }

    // The same keys, then a click on row 1: the first record of the page.
    headless::reset();
    // Emptied again, so the name compared below can only come from the second run.
    save_name[0] = 0;
    run(c.keys + "click 200 " + std::to_string(row_y(1) + 5) + "\n");
    EXPECT_EQ(name(), save_file_name(c.first_record + 1)) << c.what;
}

// Page Down keeps one record in common: from records 0 to 20 it goes to 20 to 40, with the cursor
// on the last row. A second one ends where End does, on records 25 to 44, which leaves row 21
// blank. Down from row 21 starts a new page at record 20 with the cursor on row 1, while Up from
// row 1 scrolls by a single record, from 20 to 19. A key that cannot move further buzzes, except
// End followed by Page Down.
INSTANTIATE_TEST_SUITE_P(
    Keys, SaveListPaging,
    ::testing::Values(
        paging_case{"start", "", 0, 0, 1, 21, 0},
        paging_case{"page down", "key PageDown\n", 40, 20, 21, 21, 0},
        paging_case{"page down twice", "key PageDown\nkey PageDown\n", 44, 25, 20, 20, 0},
        paging_case{"page down twice, page up", "key PageDown\nkey PageDown\nkey PageUp\n", 24, 24, 1, 21, 0},
        paging_case{"end", "key End\n", 44, 25, 20, 20, 0},
        paging_case{"end, page down", "key End\nkey PageDown\n", 44, 25, 20, 20, 0},
        paging_case{"end, home", "key End\nkey Home\n", 0, 0, 1, 21, 0},
        paging_case{"down to the last row", repeat("key Down\n", 20), 20, 0, 21, 21, 0},
        paging_case{"down past the last row", repeat("key Down\n", 21), 20, 20, 1, 21, 0},
        paging_case{"and down again", repeat("key Down\n", 22), 21, 20, 2, 21, 0},
        paging_case{"then up from row 1", repeat("key Down\n", 21) + "key Up\n", 19, 19, 1, 21, 0},
        paging_case{"right and left", "key Right\nkey Right\nkey Left\n", 1, 0, 2, 21, 0},
        paging_case{"up at the first record", "key Up\n", 0, 0, 1, 21, 1},
        paging_case{"page up at the start", "key Down\nkey PageUp\n", 0, 0, 1, 21, 1},
        paging_case{"down at the last record", "key End\nkey Down\n", 44, 25, 20, 20, 1}),
    [](const ::testing::TestParamInfo<paging_case>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "end, page
        // down" becomes end__page_down. The labels must stay distinct after the replacement, or
        // the suite cannot be registered.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SaveList, AFewSavesLeaveTheOtherRowsBlank) {
    write_bytes("LISTFICH.FIC", directory_of(3));
    run("key PageDown\nshot list.png raw\nkey Enter\n");
    // Page down with less than a page: from the start, cursor on the last.
    EXPECT_EQ(name(), save_file_name(3));
    // The move from record 0 to record 2 still buzzes, since there is no further page to turn to.
    EXPECT_EQ(buzzes(), 1);
    const indexed_image shot = read_png("list.png");
    EXPECT_EQ(red_rows(shot), std::vector<int>{3});
    EXPECT_EQ(row_colour(shot, 1), 1);
    for (int r = 4; r <= 21; ++r) EXPECT_EQ(row_colour(shot, r), 9) << r;
}

TEST_F(SaveList, AFragmentAtTheEndIsNeverARow) {
    // The file is 3 * 80 + 30 = 270 bytes long, which makes three whole records and a remainder
    // that must not count as a fourth.
    write_bytes("LISTFICH.FIC", directory_of(3) + std::string(30, 'x'));
    run("key End\nkey Down\nkey Down\nshot list.png raw\nkey Enter\n");
    EXPECT_EQ(name(), save_file_name(3));
    // End lands on the third record in silence; each of the two Downs that follow is refused with
    // a buzz.
    EXPECT_EQ(buzzes(), 2);
    EXPECT_EQ(red_rows(read_png("list.png")), std::vector<int>{3});

    // End and Page Down count whole records: no page starts inside one.
    headless::reset();
    write_bytes("LISTFICH.FIC", directory_of(45) + std::string(30, 'x'));
    run("key End\nclick 200 " + std::to_string(row_y(1) + 5) + "\n");
    EXPECT_EQ(name(), save_file_name(26));
    headless::reset();
    // Two Page Downs bring the cursor to record 44, then Delete and O mark it. Escape leaves the
    // list.
    run("key PageDown\nkey PageDown\nkey Delete\nkey O\nkey Escape\n");
    const std::string after = read_bytes("LISTFICH.FIC");
    // A record is 80 bytes and its mark is byte 8, just after the eight digits of the date. For
    // record 44 that is byte 3528; a position counted back from the end of the file would be 30
    // bytes off.
    EXPECT_EQ(after[44 * 80 + 8], '*');
    std::string want = directory_of(45) + std::string(30, 'x');
    want[44 * 80 + 8] = '*';
    // The whole file is compared, so the 30 stray bytes must also survive the marking.
    EXPECT_EQ(after, want);
}

// ---------------------------------------------------------------- the button column
TEST_F(SaveList, TheButtonColumnActsAsTheKeys) {
    write_bytes("LISTFICH.FIC", directory_of(45));
    // Page Down, then a click on the line between two buttons: nothing.
    run("click 356 280\nclick 356 262\nshot list.png raw\nkey Enter\n");
    EXPECT_EQ(name(), save_file_name(41));
    headless::reset();
    run("click 356 280\nclick 356 100\nkey Enter\n"); // Page Down, Home
    EXPECT_EQ(name(), save_file_name(1));
    headless::reset();
    // End puts the cursor on record 44 and Up on record 43, whose file is number 44.
    run("click 356 320\nclick 356 200\nkey Enter\n"); // End, Up
    EXPECT_EQ(name(), save_file_name(44));
}

TEST_F(SaveList, TheButtonOfTheLastKeyIsPressed) {
    write_bytes("LISTFICH.FIC", directory_of(45));
    // Left lights button 2, the one that a click at y 200 uses for Up. Space is no command of the
    // list, so it releases the button without pressing another.
    run("key PageDown\nshot down.png raw\nkey Left\nshot left.png raw\nkey Space\nshot none.png raw\nkey Escape\n");
    // The left bevel: white when raised, black when pressed.
    auto top_left = [](const indexed_image& shot, int button) { return shot.at(348, 97 + 42 * button); };
    const indexed_image down = read_png("down.png");
    const indexed_image left = read_png("left.png");
    const indexed_image none = read_png("none.png");
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(top_left(down, b), b == 4 ? 0 : 15) << b;
        EXPECT_EQ(top_left(left, b), b == 2 ? 0 : 15) << b;
        EXPECT_EQ(top_left(none, b), 15) << b;
    }
}

// ---------------------------------------------------------------- clicks on rows
TEST_F(SaveList, AClickOnARowPicksItsSave) {
    write_bytes("LISTFICH.FIC", directory_of(45));
    // After Page Down the page starts at record 20, so row 3 is record 22 and file 23. The band
    // above it is treated as row 0, hence record 19 and file 20.
    run("key PageDown\nclick 300 " + std::to_string(row_y(3) + 2) + "\n");
    EXPECT_EQ(name(), save_file_name(23));
    // The band above row 1 names the record before the page.
    headless::reset();
    run("key PageDown\nclick 100 105\n");
    EXPECT_EQ(name(), save_file_name(20));
}

TEST_F(SaveList, AClickWhereNoRecordLiesLeavesTheNameAsItWas) {
    write_bytes("LISTFICH.FIC", directory_of(3));
    // The name is one that the directory does not list, so any pick from the list would show.
    std::strcpy(save_name, "SAUVEG09.SAV");
    // Row 10 lies beyond the three records. The click still ends the screen, as run() requires,
    // but picks nothing.
    run("click 100 " + std::to_string(row_y(10)) + "\n");
    EXPECT_EQ(name(), "SAUVEG09.SAV");
    headless::reset();
    run("click 100 105\n"); // above row 1 of the first page
    EXPECT_EQ(name(), "SAUVEG09.SAV");
}

// ---------------------------------------------------------------- marks
TEST_F(SaveList, MarkingAndUnmarkingWriteTheFileAtOnce) {
    const std::string directory = directory_of(3);
    write_bytes("LISTFICH.FIC", directory);
    // Down moves to the second record, whose mark is byte 80 + 8 = 88. Delete raises the question
    // and O confirms it.
    run("shot before.png raw\nkey Down\nkey Delete\nkey O\nshot marked.png raw\nkey Escape\n");
    EXPECT_EQ(marked_count, 1);
    std::string want = directory;
    want[80 + 8] = '*';
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), want);

    // The row shows the mark; the question's bar is replaced by the list's.
    const indexed_image before = read_png("before.png");
    const indexed_image marked = read_png("marked.png");
    // This small area at the left of row 2 is where the mark is drawn in white, colour 15. It must
    // hold none before, so that the count after proves the mark.
    EXPECT_EQ(count_colour(before, 16, row_y(2) + 1, 23, row_y(2) + 12, 15), 0);
    EXPECT_GT(count_colour(marked, 16, row_y(2) + 1, 23, row_y(2) + 12, 15), 0);
    EXPECT_EQ(red_rows(marked), std::vector<int>{2});
    int differing = 0;
    for (int y = 0; y <= 45; ++y)
        for (int x = 0; x < 640; ++x) differing += before.at(x, y) != marked.at(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SaveList, MarkingTwiceCountsTwiceAndOneUnmarkTakesOneBack) {
    const std::string directory = directory_of(3);
    write_bytes("LISTFICH.FIC", directory);
    // A raises the same question as Delete, and Y answers it as O does. The second mark falls on a
    // record already marked: the byte stays the same but the count still rises to 2.
    run("key Delete\nkey O\nkey A\nkey Y\nkey Escape\n");
    EXPECT_EQ(marked_count, 2);
    run("key Insert\nkey Escape\n");
    EXPECT_EQ(marked_count, 1);
    // The single mark byte is cleared although the count still says 1: marked_count follows the
    // confirmations and not the marks on disk.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory);
    // A record not marked is left alone; the count never goes below zero.
    run("key R\nkey Insert\nkey Escape\n");
    EXPECT_EQ(marked_count, 1);
    // The mark in this file was not made in this run, as after a restart. Removing it must clear
    // the byte and leave the count at 0, not -1.
    marked_count = 0;
    write_bytes("LISTFICH.FIC", dir_record("20251201", '*', "ancienne", "SAUVEG01.SAV"));
    run("key Insert\nkey Escape\n");
    EXPECT_EQ(marked_count, 0);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20251201", ' ', "ancienne", "SAUVEG01.SAV"));
}

TEST_F(SaveList, OnlyOorYConfirmAMark) {
    const std::string directory = directory_of(2);
    write_bytes("LISTFICH.FIC", directory);
    // N, Enter and the first Escape each decline a question; the last Escape leaves the list.
    // Enter does not mean yes here, although it does in the first question of the save dialog.
    run("key Delete\nkey N\nkey A\nkey Enter\nkey Delete\nkey Escape\nkey Escape\n");
    EXPECT_EQ(marked_count, 0);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory);
}

// ---------------------------------------------------------------- ways out
TEST_F(SaveList, EscapeEightAndQEmptyTheName) {
    write_bytes("LISTFICH.FIC", directory_of(3));
    for (const char* key : {"Escape", "8", "q"}) {
        std::strcpy(save_name, "SAUVEG02.SAV");
        headless::reset();
        // Down comes first so that the cursor is on a record; leaving this way must neither pick
        // it nor keep the earlier name.
        run(std::string("key Down\nkey ") + key + "\n");
        EXPECT_EQ(save_name[0], 0) << key;
    }
}

TEST_F(SaveList, QuitterInTheMenuBarKeepsTheName) {
    write_bytes("LISTFICH.FIC", directory_of(3));
    std::strcpy(save_name, "SAUVEG02.SAV");
    // Set to a value other than 0, so that the 0 expected at the end proves that the screen reset
    // it.
    menu_item = 2;
    // "Nouveau" does nothing here; "Quitter" leaves.
    run("key Down\nclick 30 12\nclick 600 12\n");
    EXPECT_EQ(name(), "SAUVEG02.SAV");
    EXPECT_EQ(menu_item, 0);
}

TEST_F(SaveList, LeavingClearsTheWorkArea) {
    write_bytes("LISTFICH.FIC", directory_of(3));
    run("key Enter\n");
    const indexed_image screen = current_screen(true);
    // Both corners are included: x 2 to 637 gives 636 columns and y 47 to 442 gives 396 lines, all
    // of which must have colour 7.
    EXPECT_EQ(count_colour(screen, 2, 47, 637, 442, 7), 636 * 396);
}

TEST_F(SaveList, HelpRedrawsThePageFromTheCursor) {
    write_bytes("LISTFICH.FIC", directory_of(10));
    // Without AIDE.TXT the help says so and waits for one key.
    run("key Down\nkey Down\nkey Down\nkey F1\nkey Space\nshot help.png raw\nclick 200 " +
        std::to_string(row_y(1) + 5) + "\n");
    EXPECT_EQ(name(), save_file_name(4));
    EXPECT_EQ(red_rows(read_png("help.png")), std::vector<int>{1});
}

// ---------------------------------------------------------------- small directories
TEST_F(SaveList, ADirectoryOfOneByteOrLessHasNoSave) {
    for (const std::string& bytes : {std::string(), std::string("x")}) {
        write_bytes("LISTFICH.FIC", bytes);
        std::strcpy(save_name, "SAUVEG02.SAV");
        headless::reset();
        // One key closes the message. The name in use must survive, unlike when Escape leaves a
        // list that has records.
        run("key Space\n"); // the message, then the screen is left
        EXPECT_EQ(name(), "SAUVEG02.SAV");
        EXPECT_EQ(read_bytes("LISTFICH.FIC"), bytes);
    }
}

TEST_F(SaveList, TheNoSaveMessageIsWrittenInCodePage437) {
    write_bytes("LISTFICH.FIC", "");
    run("shot message.png raw\nkey Space\n");
    const indexed_image shown = read_png("message.png");
    // The same bar drawn straight from the text.
    headless::reset();
    // The reference picture comes from alert_bar itself, with the accented text converted by _cp.
    // A message passed on without that conversion would differ in the pixels of its accented
    // letter.
    EXPECT_TRUE(run_more("shot expected.png raw\nkey Space\n",
                         [] { alert_bar("Il n'y a pas de fichier dans le répertoire courant"_cp); }));
    const indexed_image expected = read_png("expected.png");
    // Both pictures must have loaded before pixels are compared, since two failed reads could look
    // alike.
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(expected.empty());
    int differing = 0;
    for (int y = 25; y <= 46; ++y)
        for (int x = 2; x <= 638; ++x) differing += shown.at(x, y) != expected.at(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SaveList, ADirectoryShorterThanARecordShowsNoRow) {
    write_bytes("LISTFICH.FIC", std::string(79, 'x'));
    std::strcpy(save_name, "SAUVEG02.SAV");
    // With 79 bytes the file is long enough to avoid the message but holds no whole record. Down
    // gives the one buzz. Delete must raise no question, or it would take Enter as its answer and
    // the screen would wait for more input.
    run("shot empty.png raw\nkey Down\nkey Delete\nkey Enter\n");
    EXPECT_EQ(name(), "SAUVEG02.SAV");
    EXPECT_EQ(buzzes(), 1);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), std::string(79, 'x'));
    const indexed_image shot = read_png("empty.png");
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(row_colour(shot, r), 9) << r;
}

TEST_F(SaveList, AMissingDirectoryLeavesAtOnce) {
    fs::remove("LISTFICH.FIC");
    std::strcpy(save_name, "SAUVEG02.SAV");
    run("key Space\n");
    EXPECT_EQ(name(), "SAUVEG02.SAV");
    // Looking for the directory must not create it.
    EXPECT_FALSE(fs::exists("LISTFICH.FIC"));
}

// ---------------------------------------------------------------- the look
TEST_F(SaveList, TheScreen) {
    // The text is given in code page 437, where 0x82 is an accented e. The literal is split before
    // the last letter because e is a hexadecimal digit and would otherwise be read as part of the
    // escape.
    write_bytes("LISTFICH.FIC", dir_record("20251224", ' ', "R\x82veillon, partie serr\x82" "e", "SAUVEG01.SAV") +
                                    dir_record("20260101", '*', "Nouvel an", "SAUVEG02.SAV") +
                                    dir_record("20260101", ' ', "Revanche", "SAUVEG03.SAV"));
    run("key Down\nshot list.png raw\nkey Escape\n");
    // Down leaves the cursor on the second record, which is also the marked one, so the reference
    // picture covers a mark on the red bar as well as plain rows.
    expect_golden(read_png("list.png"), "save_list");
}

} // namespace
