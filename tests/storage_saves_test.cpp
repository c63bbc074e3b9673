// Saved games, driven in-process on the headless backend in a scratch game
// directory: the bytes of the save files and of LISTFICH.FIC after each way
// through the save dialog, the round trip of a whole game, the sort and the
// purge, and the refusals of names and values that no save can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "game/state.h"
#include "platform/headless/headless.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "storage_support.h"
#include "support/support.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

using storage_test::dir_record;
using storage_test::make_read_only;
using storage_test::make_writable;
using storage_test::save_file_name;

// ---------------------------------------------------------------- file images

// A save file written from the layout: name, creation date, then every field
// right-aligned at its offset, then spaces to 1000 bytes.
std::string expected_save(const std::string& name, const std::string& created, const game_settings_record& s,
                          const game_state_record& g) {
    // Starting from spaces gives the padding to the left of short numbers and the 98 unused bytes
    // at the end, from 902 to 999.
    std::string b(1000, ' ');
    // The name must be exactly 12 characters and the date exactly 10, because replace() would
    // otherwise change the length and shift every later offset.
    b.replace(0, 12, name);
    b[12] = '\0';
    b.replace(13, 10, created);
    // Writes value in decimal, padded on the left: put(847, 3, 55) gives " 55", and -1 fills a
    // field of two. The value must fit its width, since width - t.size() is unsigned and would
    // wrap to a huge count.
    auto put = [&b](int offset, int width, int value) {
        std::string t = std::to_string(value);
        b.replace(offset, width, std::string(width - t.size(), ' ') + t);
    };
    put(23, 2, s.lost_cells);
    put(25, 2, s.board_size);
    put(27, 2, s.overlap);
    put(29, 2, s.time_limit);
    put(31, 2, s.overflow);
    put(33, 2, s.level);
    put(35, 2, s.pawn_colour[1]);
    put(37, 2, s.pawn_colour[2]);
    put(39, 2, s.board_border_colour);
    put(41, 2, s.board_fill_colour);
    put(43, 2, s.board_line_colour);
    put(45, 2, s.opponent);
    // The grid is stored as 20 by 20 whatever the size of the board. Cell (0, 1) is at 49, and
    // cell (19, 19) at 845, right before the field at 847.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) put(47 + 2 * (20 * r + c), 2, g.board[r][c]);
    put(847, 3, g.board_left);
    put(850, 3, g.board_top);
    put(853, 3, g.board_right);
    put(856, 3, g.board_bottom);
    put(859, 3, g.cell_size);
    put(862, 2, s.opaque_cursor);
    put(864, 2, g.side_to_move);
    put(866, 2, g.selected_shape);
    // Each side takes ten bytes: four row stocks, then the draw stock. Side 1 starts at 868 and
    // side 2 at 878, so side 2's draw stock is at 886.
    for (int side = 1; side <= 2; ++side) {
        for (int row = 1; row <= 4; ++row) put(868 + 10 * (side - 1) + 2 * (row - 1), 2, g.side[side].row_stock[row]);
        put(876 + 10 * (side - 1), 2, g.side[side].draw_stock);
    }
    put(888, 2, g.side[1].drawn_shape);
    put(890, 2, g.side[2].drawn_shape);
    put(892, 2, g.remaining_seconds);
    put(894, 4, g.side[1].cells);
    // The last field ends at byte 901, which makes 902 the shortest length that holds every value.
    put(898, 4, g.side[2].cells);
    return b;
}

// ---------------------------------------------------------------- a game
// A game under way on a board of size, with every field set, stored or not.
// Without a time limit unless one is given: while a question waits, the
// move clock would otherwise count remaining_seconds down.
void sample_game(int size, int seed, int time_limit = 0) {
    // Both records are cleared first, so the cells outside a board smaller than 20 are 0.
    game_settings = {};
    game_state = {};
    auto& s = game_settings;
    s.board_size = static_cast<std::int16_t>(size);
    s.time_limit = static_cast<std::int16_t>(time_limit);
    s.overlap = 1;
    s.lost_cells = 0;
    s.level = 7;
    s.overflow = 1;
    s.opponent = 1;
    s.opaque_cursor = 1;
    s.board_line_colour = 15;
    s.board_fill_colour = 2;
    s.board_border_colour = 6;
    s.pawn_colour = {0, 4, 14};
    s.panel_scheme = {0, 3, 5};

    auto& g = game_state;
    int cells[3] = {};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            // With seed 0, row 0 holds zeros, row 1 ones and row 2 twos, and so on in turn.
            // Another seed shifts the pattern, which is how tests get a second game that differs
            // from the first; seeds that are equal modulo 3 give the same board.
            const int v = (r * 7 + c * 3 + seed) % 3;
            g.board[r][c] = static_cast<std::int16_t>(v);
            // The tally keeps each side's number of cells in agreement with the board.
            ++cells[v];
        }
    // Stocks are indexed by row from 1 to 4, so the leading 0 only fills index 0.
    g.side[1] = {static_cast<std::int16_t>(cells[1]), {0, 12, 11, 10, 9}, 13, 2};
    g.side[2] = {static_cast<std::int16_t>(cells[2]), {0, 3, 0, 8, 1}, 0, 4};
    g.side_to_move = 2;
    g.selected_shape = 3;
    g.selected_source = 4;
    g.target_row = 5;
    g.target_col = 6;
    // This and other values below are not stored in a save. They are mostly set away from 0 so
    // that a load which cleared them would be noticed.
    g.points = 77;
    g.remaining_seconds = 38;
    g.move_start_time = 1767268800;
    // The board spans 380 pixels each way, from 130 to 510 and from 55 to 435. The division drops
    // the remainder: size 12 gives cells of 31 pixels. The size must not be 0.
    g.cell_size = static_cast<std::int16_t>(380 / size);
    g.board_left = 130;
    g.board_top = 55;
    g.board_right = 510;
    g.board_bottom = 435;
    g.game_running = 1;
    g.unsaved_moves = 1;
    g.paused = 0;
    g.test_mode = 0;
    g.best_gain = 9;
    g.best_row = 3;
    g.best_col = 4;
    g.best_shape = 1;
    g.best_source = 2;
}

// Fields are compared one at a time so that a failure names the one that differs. panel_scheme is
// included although a save does not hold it, so a test that loads over another game must carry it
// across first.
void expect_same_settings(const game_settings_record& a, const game_settings_record& b) {
    EXPECT_EQ(a.board_size, b.board_size);
    EXPECT_EQ(a.time_limit, b.time_limit);
    EXPECT_EQ(a.overlap, b.overlap);
    EXPECT_EQ(a.lost_cells, b.lost_cells);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.overflow, b.overflow);
    EXPECT_EQ(a.opponent, b.opponent);
    EXPECT_EQ(a.opaque_cursor, b.opaque_cursor);
    EXPECT_EQ(a.board_line_colour, b.board_line_colour);
    EXPECT_EQ(a.board_fill_colour, b.board_fill_colour);
    EXPECT_EQ(a.board_border_colour, b.board_border_colour);
    EXPECT_EQ(a.pawn_colour, b.pawn_colour);
    EXPECT_EQ(a.panel_scheme, b.panel_scheme);
}

// The board is compared row by row to say where it differs. Sides are numbered 1 and 2, and index
// 0 is not looked at.
void expect_same_state(const game_state_record& a, const game_state_record& b) {
    for (int r = 0; r < 20; ++r) EXPECT_EQ(a.board[r], b.board[r]) << "board row " << r;
    for (int side = 1; side <= 2; ++side) {
        EXPECT_EQ(a.side[side].cells, b.side[side].cells) << "side " << side;
        EXPECT_EQ(a.side[side].row_stock, b.side[side].row_stock) << "side " << side;
        EXPECT_EQ(a.side[side].draw_stock, b.side[side].draw_stock) << "side " << side;
        EXPECT_EQ(a.side[side].drawn_shape, b.side[side].drawn_shape) << "side " << side;
    }
    EXPECT_EQ(a.side_to_move, b.side_to_move);
    EXPECT_EQ(a.selected_shape, b.selected_shape);
    EXPECT_EQ(a.selected_source, b.selected_source);
    EXPECT_EQ(a.target_row, b.target_row);
    EXPECT_EQ(a.target_col, b.target_col);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.remaining_seconds, b.remaining_seconds);
    EXPECT_EQ(a.move_start_time, b.move_start_time);
    EXPECT_EQ(a.cell_size, b.cell_size);
    EXPECT_EQ(a.board_left, b.board_left);
    EXPECT_EQ(a.board_top, b.board_top);
    EXPECT_EQ(a.board_right, b.board_right);
    EXPECT_EQ(a.board_bottom, b.board_bottom);
    EXPECT_EQ(a.game_running, b.game_running);
    EXPECT_EQ(a.unsaved_moves, b.unsaved_moves);
    EXPECT_EQ(a.paused, b.paused);
    EXPECT_EQ(a.test_mode, b.test_mode);
    EXPECT_EQ(a.best_gain, b.best_gain);
    EXPECT_EQ(a.best_row, b.best_row);
    EXPECT_EQ(a.best_col, b.best_col);
    EXPECT_EQ(a.best_shape, b.best_shape);
    EXPECT_EQ(a.best_source, b.best_source);
}

// While it lives, no file of this process can grow past limit bytes: the
// write that would runs into a full disk.
class disk_limit {
public:
    explicit disk_limit(rlim_t limit) {
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with an error instead, and the code under test can react to it.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit l = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        l.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    // The limit applies to all regular files the process writes, including a test log sent to a
    // file, so tests keep the object in a small block around the run. The signal stays ignored
    // afterwards.
    ~disk_limit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// ---------------------------------------------------------------- fixture
class Saves : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = make_game_dir("game");
        fs::current_path(dir_);
        headless::reset();
        // Silent by default; the test of the buzzer turns the sound on itself.
        sound_on = 0;
        save_name[0] = 0;
        marked_count = 0;
        // The sample game is running and has unsaved moves, which is the state in which the dialog
        // agrees to save.
        sample_game(12, 0);
    }
    void TearDown() override {
        close_data_file();
        fs::current_path(previous_);
    }

    // Runs fn on script; fails unless fn returns by itself having read the
    // whole script.
    void run(const std::string& script, const std::function<void()>& fn) {
        // Both checks are needed to count keys exactly: the first fails if fn wants more input
        // than the script has, the second if fn returns with input left over.
        EXPECT_TRUE(run_more(script, fn)) << "asked for more input than:\n" << script;
        EXPECT_TRUE(headless::script_done()) << "left input unread:\n" << script;
    }

    // The files of the directory, by name.
    std::vector<std::string> files() const {
        // Sorted because directory_iterator promises no order. Comparing two of these lists shows
        // files added or removed, but not files whose contents changed.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::current_path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string save_name_text() const { return std::string(save_name); }

    fs::path previous_;
    std::string dir_;
};

// ---------------------------------------------------------------- new saves
TEST_F(Saves, FirstSaveIntoAnEmptyDirectory) {
    ASSERT_EQ(read_bytes("LISTFICH.FIC"), "");
    // Row 0 of the sample is all zeros, so a lone 2 in cell (0, 1) shows at bytes 49 and 50 that
    // columns and rows are not swapped.
    game_state.board[0][1] = 2;
    game_state.board_left = 150;
    // Copies are taken before the dialog runs, because it changes unsaved_moves and the file must
    // match the game as it was.
    const game_settings_record s = game_settings;
    const game_state_record g = game_state;

    // No save in use: not an existing one, a new one with its comment.
    run("key N\ntype Partie de Noël\nkey Enter\n", [] { save_game_dialog(1); });

    EXPECT_EQ(save_name_text(), "SAUVEG01.SAV");
    EXPECT_EQ(game_state.unsaved_moves, 0);
    const std::string save = read_bytes("SAUVEG01.SAV");
    ASSERT_EQ(save.size(), 1000u);
    // The save writes its creation date as day/month/year with slashes, whereas the directory
    // record uses year, month and day without separators, which lets records be ordered as text.
    EXPECT_EQ(save, expected_save("SAUVEG01.SAV", "01/01/2026", s, g));
    EXPECT_EQ(save.substr(902), std::string(98, ' '));
    EXPECT_EQ(save.substr(47 + 2, 2), " 2"); // cell (0, 1) of side 2
    EXPECT_EQ(save.substr(847, 3), "150");
    // The typed text is UTF-8 and the record holds code page 437, where the accented letter is the
    // single byte 0x89.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20260101", ' ', "Partie de No\x89l", "SAUVEG01.SAV"));
    EXPECT_FALSE(fs::exists("LISTFICH.TMP"));
    EXPECT_FALSE(fs::exists("SAUVEG01.TMP"));
}

TEST_F(Saves, TheSmallestFreeNumberIsTaken) {
    // Numbers 1 and 3 are taken by files as well as by records, so 2 is the first gap. The new
    // record still goes last, being the most recent by date.
    write_bytes("SAUVEG01.SAV", std::string(1000, ' '));
    write_bytes("SAUVEG03.SAV", std::string(1000, ' '));
    const std::string directory =
        dir_record("20251201", ' ', "un", "SAUVEG01.SAV") + dir_record("20251202", ' ', "trois", "SAUVEG03.SAV");
    write_bytes("LISTFICH.FIC", directory);

    run("key N\ntype deux\nkey Enter\n", [] { save_game_dialog(1); });

    EXPECT_EQ(save_name_text(), "SAUVEG02.SAV");
    EXPECT_EQ(read_bytes("SAUVEG02.SAV").size(), 1000u);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory + dir_record("20260101", ' ', "deux", "SAUVEG02.SAV"));
}

TEST_F(Saves, NinetyNineRecordsRefuseBeforeTheComment) {
    std::string directory;
    // Only the records exist, with no save files behind them, so it is the number of records that
    // causes the refusal.
    for (int i = 1; i <= 99; ++i) directory += dir_record("20251201", ' ', "x", save_file_name(i));
    write_bytes("LISTFICH.FIC", directory);
    const auto before = files();

    // One key ends the refusal; the comment is never asked.
    run("key N\nkey Space\n", [] { save_game_dialog(1); });

    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(save_name_text(), "");
    // The moves count as saved although nothing was written, as they do after the user declines or
    // gives up. Failed writes are different and leave the value at 1.
    EXPECT_EQ(game_state.unsaved_moves, 0);
}

TEST_F(Saves, AllNinetyNineFilesTakenAsksTheCommentFirst) {
    // Here the directory has a single record, so the check on their number passes. The lack of a
    // free file number shows only once the comment has been entered.
    for (int i = 1; i <= 99; ++i) write_bytes(save_file_name(i), "old");
    const std::string directory = dir_record("20251201", ' ', "x", "SAUVEG07.SAV");
    write_bytes("LISTFICH.FIC", directory);
    std::strcpy(save_name, "");

    run("key N\ntype encore une\nshot prompt.png raw\nkey Enter\nkey Space\n", [] { save_game_dialog(1); });

    // The comment was asked (and then the refusal took the last key).
    const indexed_image shot = read_png("prompt.png");
    // A yellow pixel inside the prompt and a black one on its separating line prove that the
    // comment was being asked at this moment.
    EXPECT_EQ(shot.at(400, 10), 14);
    EXPECT_EQ(shot.at(175, 15), 0);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory);
    // With no number free, none of the existing files may be overwritten.
    for (int i = 1; i <= 99; ++i) EXPECT_EQ(read_bytes(save_file_name(i)), "old");
    EXPECT_EQ(save_name_text(), "");
}

TEST_F(Saves, EscapeInTheCommentWritesNothingAndKeepsTheSaveInUse) {
    // No file of this name exists and none is needed, since N declines to reuse it. The name must
    // still be the one in use after the new save is abandoned.
    std::strcpy(save_name, "SAUVEG05.SAV");
    const auto before = files();

    // Not the save in use: a new one, abandoned in its comment.
    run("key N\ntype abc\nkey Escape\n", [] { save_game_dialog(1); });

    EXPECT_EQ(files(), before);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), "");
    EXPECT_EQ(save_name_text(), "SAUVEG05.SAV");
    EXPECT_EQ(game_state.unsaved_moves, 0); // counts as saved until the next move
}

TEST_F(Saves, TheCommentIsFortyCharactersSpacesIncluded) {
    // The first 40 of the 45 letters fill the field. The script command takes one space as its
    // separator, so "type  a" enters a space and an a, and the result is those two followed by 38
    // letters.
    run("key N\ntype " + std::string(45, 'x') + "\nkey Home\ntype  a\nkey Enter\n", [] { save_game_dialog(1); });
    const std::string directory = read_bytes("LISTFICH.FIC");
    ASSERT_EQ(directory.size(), 80u);
    // The comment starts at byte 9, after eight date digits and the mark.
    EXPECT_EQ(directory.substr(9, 40), " a" + std::string(38, 'x'));
}

TEST_F(Saves, TheCommentPromptSitsOverTheMenuBar) {
    run("key N\nshot prompt.png raw\nkey Escape\n", [] { save_game_dialog(1); });
    const indexed_image shot = read_png("prompt.png");
    EXPECT_EQ(shot.at(2, 6), 0);     // outline
    EXPECT_EQ(shot.at(566, 44), 0);
    EXPECT_EQ(shot.at(100, 42), 14); // yellow inside
    EXPECT_EQ(shot.at(175, 30), 0);  // the separating line
    EXPECT_GT(count_colour(shot, 5, 8, 170, 40, 0), 100); // the three lines of text
}

TEST_F(Saves, ThePromptBuzzes) {
    // SetUp turned the sound off, so without this no tone would be recorded.
    sound_on = 1;
    run("key N\nkey Escape\n", [] { save_game_dialog(1); });
    bool buzzed = false;
    for (const auto& t : headless::tones()) buzzed = buzzed || (t.hz == 500 && t.duration_ms == 200);
    EXPECT_TRUE(buzzed);
}

// ---------------------------------------------------------------- the questions
TEST_F(Saves, NothingToSaveBeforeTheFirstMove) {
    // Two separate reasons to refuse: in the first pass no game is running though a move is
    // unsaved, in the second a game is running but has nothing unsaved. One key closes the
    // message, and the flag must not change.
    for (int running : {0, 1}) {
        game_state.game_running = static_cast<std::int16_t>(running);
        game_state.unsaved_moves = static_cast<std::int16_t>(1 - running);
        const auto before = files();
        run("key Space\n", [] { save_game_dialog(1); });
        EXPECT_EQ(files(), before);
        EXPECT_EQ(game_state.unsaved_moves, 1 - running);
    }
}

TEST_F(Saves, DecliningTheFirstQuestionStillCountsAsSaved) {
    for (const char* no : {"N", "Escape", "Space"}) {
        game_state.unsaved_moves = 1;
        // With argument 0 the dialog first asks whether to save at all, and a refusal ends it
        // there. With 1, as in most tests here, it goes straight to the question about reusing a
        // save.
        run(std::string("key ") + no + "\n", [] { save_game_dialog(0); });
        EXPECT_EQ(read_bytes("LISTFICH.FIC"), "") << no;
        EXPECT_EQ(game_state.unsaved_moves, 0) << no;
    }
}

TEST_F(Saves, YesIsTheLetterOorYorEnter) {
    int n = 0;
    for (const char* yes : {"O", "o", "Y", "Enter"}) {
        ++n;
        game_state.unsaved_moves = 1;
        // The name is emptied on each pass so that the dialog asks the same questions every time.
        // Each pass then adds a new save, which is why the nth answer leads to file number n.
        save_name[0] = 0;
        run(std::string("key ") + yes + "\nkey N\ntype c\nkey Enter\n", [] { save_game_dialog(0); });
        EXPECT_EQ(save_name_text(), save_file_name(n)) << yes;
    }
}

// ---------------------------------------------------------------- saving again
TEST_F(Saves, SavingAgainKeepsTheCommentAndCreationDateAndMovesTheRecordLast) {
    // The first save is made in November 2025, so its creation date differs from the date of the
    // second save and the two cannot be confused.
    headless::set_clock(2025, 11, 3, 10, 0, 0);
    run("key N\ntype la plus vieille\nkey Enter\n", [] { save_game_dialog(1); });
    ASSERT_EQ(save_name_text(), "SAUVEG01.SAV");
    const std::string first = read_bytes("LISTFICH.FIC");
    // Two later saves by others.
    const std::string others =
        dir_record("20251201", ' ', "deux", "SAUVEG02.SAV") + dir_record("20251215", '*', "trois", "SAUVEG03.SAV");
    write_bytes("LISTFICH.FIC", first + others);

    headless::set_clock(2026, 2, 14, 9, 30, 0);
    // A seed of 1 changes the board, so the file compared below cannot be the first version left
    // untouched.
    sample_game(12, 1);
    const game_settings_record s = game_settings;
    const game_state_record g = game_state;
    std::strcpy(save_name, "SAUVEG01.SAV");
    run("key O\n", [] { save_game_dialog(1); });

    EXPECT_EQ(read_bytes("SAUVEG01.SAV"), expected_save("SAUVEG01.SAV", "03/11/2025", s, g));
    // The record gets the date of the new save and therefore moves behind the other two. Its
    // comment is kept, and the other records keep their order and their marks.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), others + dir_record("20260214", ' ', "la plus vieille", "SAUVEG01.SAV"));
    EXPECT_EQ(game_state.unsaved_moves, 0);
}

TEST_F(Saves, RewritingLeavesTheHeadAndTheTailAsTheyWere) {
    // A save whose head and tail are not what the program writes: they stay.
    sample_game(12, 0, 45);
    // The filler is a character the program does not write, so any byte of the head or tail that
    // was rewritten would stand out.
    std::string old(1000, '#');
    old.replace(0, 13, std::string("SAUVEG04.SAV") + '\0');
    old += "tail beyond a thousand";
    write_bytes("SAUVEG04.SAV", old);
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "quatre", "SAUVEG04.SAV"));
    std::strcpy(save_name, "SAUVEG04.SAV");
    ASSERT_EQ(write_save(), 1);
    const std::string now = read_bytes("SAUVEG04.SAV");
    // The expected bytes take only 23 to 901 from the layout, and the head and the tail from the
    // old file. The extra text after byte 1000 must stay too, so the rewrite may not cut the file
    // to its standard length.
    std::string want = expected_save("SAUVEG04.SAV", "##########", game_settings, game_state);
    want.replace(13, 10, old.substr(13, 10));
    want.replace(902, 98, old.substr(902, 98));
    want += "tail beyond a thousand";
    EXPECT_EQ(now, want);
}

TEST_F(Saves, ReusingAnExistingSavePicksItInTheList) {
    write_bytes("SAUVEG02.SAV", std::string(1000, ' '));
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "deux", "SAUVEG02.SAV"));
    // No save is in use, so O opens the list, and Enter takes the record under the cursor.
    run("key O\nkey Enter\n", [] { save_game_dialog(1); });
    EXPECT_EQ(save_name_text(), "SAUVEG02.SAV");
    // Only the 879 bytes from 23 to 901 are compared, because the name and creation date in this
    // file were spaces and a rewrite leaves them as found.
    EXPECT_EQ(read_bytes("SAUVEG02.SAV").substr(23, 879),
              expected_save("SAUVEG02.SAV", "01/01/2026", game_settings, game_state).substr(23, 879));
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20260101", ' ', "deux", "SAUVEG02.SAV"));
}

TEST_F(Saves, LeavingTheListWritesNothing) {
    write_bytes("SAUVEG02.SAV", std::string(1000, ' '));
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "deux", "SAUVEG02.SAV"));
    // Escape leaves the list with an empty name. The save must keep its bytes, and the moves again
    // count as saved.
    run("key O\nkey Escape\n", [] { save_game_dialog(1); });
    EXPECT_EQ(save_name_text(), "");
    EXPECT_EQ(read_bytes("SAUVEG02.SAV"), std::string(1000, ' '));
    EXPECT_EQ(game_state.unsaved_moves, 0);
}

// ---------------------------------------------------------------- round trip
class SavesRoundTrip : public Saves, public ::testing::WithParamInterface<int> {};

TEST_P(SavesRoundTrip, AGameComesBackIdenticalInEveryField) {
    const int size = GetParam();
    sample_game(size, size);
    // A negative value exactly fills the field of two characters, which checks that the sign is
    // written and read back.
    game_state.remaining_seconds = -1; // the time has just run out
    const game_settings_record s = game_settings;
    const game_state_record g = game_state;

    run("key N\ntype aller et retour\nkey Enter\n", [] { save_game_dialog(1); });
    ASSERT_EQ(save_name_text(), "SAUVEG01.SAV");
    EXPECT_EQ(read_bytes("SAUVEG01.SAV").substr(892, 2), "-1");
    expect_same_settings(game_settings, s);

    // Saved again straight away, under a time limit.
    game_settings.time_limit = 45;
    game_state.remaining_seconds = -3;
    // These second copies are what the load is compared with, since the file is about to be
    // written again with the new time limit and -3 seconds.
    const game_settings_record timed = game_settings;
    const game_state_record later = game_state;
    ASSERT_EQ(write_save(), 1);
    EXPECT_EQ(read_bytes("SAUVEG01.SAV").substr(29, 2), "45");

    // Another game in memory, then the save read back.  The fields a save
    // does not hold are put back as they were, so that every field compares.
    sample_game(size == 20 ? 7 : 20, 2);
    clear_board();
    game_settings.panel_scheme = s.panel_scheme;
    game_state.points = g.points;
    game_state.selected_source = g.selected_source;
    game_state.target_row = g.target_row;
    game_state.target_col = g.target_col;
    game_state.move_start_time = g.move_start_time;
    game_state.game_running = g.game_running;
    game_state.unsaved_moves = g.unsaved_moves;
    game_state.best_gain = g.best_gain;
    std::strcpy(save_name, "SAUVEG01.SAV");
    // Replaces the value set three lines above: the dialog had already cleared the flag when the
    // later copy was taken, so 0 is expected here and not the 1 held in g.
    game_state.unsaved_moves = later.unsaved_moves;
    ASSERT_EQ(load_save(), 1);

    expect_same_settings(game_settings, timed);
    expect_same_state(game_state, later);
    EXPECT_EQ(game_state.board[size - 1][size - 1], g.board[size - 1][size - 1]);
}

// Size 20 fills the whole stored grid; size 15 leaves unused cells that must come back as zeros.
INSTANTIATE_TEST_SUITE_P(BoardSizes, SavesRoundTrip, ::testing::Values(15, 20));

TEST_F(Saves, LoadingLeavesTheFieldsASaveDoesNotHold) {
    sample_game(9, 0);
    std::strcpy(save_name, "SAUVEG01.SAV");
    write_bytes("SAUVEG01.SAV", expected_save("SAUVEG01.SAV", "01/01/2026", game_settings, game_state));
    // Changed after the file was written, to values that differ from the sample, so a load that
    // reset or replaced them would be caught.
    game_settings.panel_scheme = {0, 6, 1};
    game_state.points = -4;
    game_state.paused = 1;
    game_state.test_mode = 5;
    ASSERT_EQ(load_save(), 1);
    EXPECT_EQ(game_settings.panel_scheme, (std::array<std::int16_t, 3>{0, 6, 1}));
    EXPECT_EQ(game_state.points, -4);
    EXPECT_EQ(game_state.paused, 1);
    EXPECT_EQ(game_state.test_mode, 5);
}

TEST_F(Saves, AMissingSaveFileCannotBeResumed) {
    std::strcpy(save_name, "SAUVEG08.SAV");
    const game_state_record g = game_state;
    int result = -1;
    // The single key is for the message that reports the failure. The result starts at -1 so that
    // the 0 below must come from load_save.
    run("key Space\n", [&] { result = load_save(); });
    EXPECT_EQ(result, 0);
    expect_same_state(game_state, g);
}

// ---------------------------------------------------------------- values out of range
struct damage {
    const char* what;
    // Where text overwrites the file. A negative offset means that the file is cut short instead.
    int offset;
    const char* text;
};

void PrintTo(const damage& d, std::ostream* os) { *os << d.what; }

class SavesDamaged : public Saves, public ::testing::WithParamInterface<damage> {};

// The file is correct except for one value. The load must refuse it before changing anything in
// memory, so every field of the other game is compared afterwards.
TEST_P(SavesDamaged, IsRefusedWholeWithOneMessage) {
    const damage d = GetParam();
    sample_game(10, 0);
    std::string bytes = expected_save("SAUVEG01.SAV", "01/01/2026", game_settings, game_state);
    if (d.offset >= 0)
        bytes.replace(d.offset, std::strlen(d.text), d.text);
    else
        bytes.resize(901);
    write_bytes("SAUVEG01.SAV", bytes);

    // Another game in memory: it must stay as it is.
    sample_game(16, 1);
    const game_settings_record s = game_settings;
    const game_state_record g = game_state;
    std::strcpy(save_name, "SAUVEG01.SAV");
    int result = -1;
    // A script of one key proves that there is one message, even if more than one check could
    // fail.
    run("key Space\n", [&] { result = load_save(); });

    EXPECT_EQ(result, 0) << d.what;
    expect_same_settings(game_settings, s);
    expect_same_state(game_state, g);
}

// Offsets follow the layout above. Cell 45 is row 2, column 5, inside the board of 10, while cell
// 399 is (19, 19), far outside it, so the whole stored grid is checked. Byte 872 is 868 + 2 * 2,
// side 1's row 3, and 886 is side 2's draw stock. Each text has the two characters of its field,
// so nothing else moves.
INSTANTIATE_TEST_SUITE_P(
    Values, SavesDamaged,
    ::testing::Values(damage{"a cell of 3", 47 + 2 * 45, " 3"},
                      damage{"a cell of -1", 47 + 2 * 399, "-1"}, damage{"side to move 0", 864, " 0"},
                      damage{"side to move 3", 864, " 3"}, damage{"selected shape 5", 866, " 5"},
                      damage{"side 1 drawn shape -1", 888, "-1"}, damage{"side 2 drawn shape 7", 890, " 7"},
                      damage{"side 1 row 3 stock -2", 872, "-2"}, damage{"side 2 draw stock -1", 886, "-1"},
                      damage{"a file of 901 bytes", -1, ""}),
    [](const ::testing::TestParamInfo<damage>& info) {
        // Names may hold only letters, digits and underscores, so "a cell of -1" becomes
        // a_cell_of__1. The cast is needed because isalnum is undefined for negative values.
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// A board size outside 5..20 comes from the configuration file, which keeps
// values as found; the game is played on the board of play_size, and its save
// comes back as that board.
TEST_F(Saves, ABoardSizeKeptFromTheConfigurationComesBack) {
    for (int size : {99, 4, 0}) {
        // The save, the records and the name are cleared on each pass, so that every size is saved
        // as SAUVEG01.SAV.
        fs::remove("SAUVEG01.SAV");
        write_bytes("LISTFICH.FIC", "");
        save_name[0] = 0;
        // The board is filled at the full size, and only then is the size field changed, so cells
        // beyond a small board are also in play.
        sample_game(20, size);
        game_settings.board_size = static_cast<std::int16_t>(size);
        const game_settings_record s = game_settings;
        const game_state_record g = game_state;
        run("key N\ntype hors bornes\nkey Enter\n", [] { save_game_dialog(1); });
        ASSERT_EQ(save_name_text(), "SAUVEG01.SAV") << size;

        sample_game(9, 1);
        game_settings.panel_scheme = s.panel_scheme;
        std::strcpy(save_name, "SAUVEG01.SAV");
        int result = -1;
        // The empty script proves that the load shows no message, since one would wait for a key.
        run("", [&] { result = load_save(); });
        EXPECT_EQ(result, 1) << size;
        // The size is brought to the nearest bound: 99 becomes 20, while 4 and 0 become 5. All 400
        // cells still come back as saved.
        EXPECT_EQ(game_settings.board_size, size > 20 ? 20 : 5) << size;
        EXPECT_EQ(game_state.board, g.board) << size;
    }
}

TEST_F(Saves, TheSmallestSoundSaveIsTaken) {
    // 902 bytes, every value at an edge of its range.
    sample_game(5, 0);
    game_state.side[1].row_stock = {0, 0, 0, 0, 0};
    game_state.side[2].draw_stock = 0;
    game_state.selected_shape = 4;
    // The 98 bytes of padding are dropped, which leaves exactly the stored fields. Such a file
    // must load just like one of 1000 bytes.
    std::string bytes = expected_save("SAUVEG01.SAV", "01/01/2026", game_settings, game_state).substr(0, 902);
    write_bytes("SAUVEG01.SAV", bytes);
    const game_settings_record s = game_settings;
    const game_state_record g = game_state;
    sample_game(20, 1);
    game_settings.panel_scheme = s.panel_scheme;
    std::strcpy(save_name, "SAUVEG01.SAV");
    ASSERT_EQ(load_save(), 1);
    expect_same_settings(game_settings, s);
    EXPECT_EQ(game_state.board, g.board);
    EXPECT_EQ(game_state.side[1].row_stock, g.side[1].row_stock);
}

// ---------------------------------------------------------------- names from the directory
TEST_F(Saves, OnlySaveFileNamesAreSaveNames) {
    // The lowest and highest numbers accepted, and one between them.
    for (const char* good : {"SAUVEG01.SAV", "SAUVEG10.SAV", "SAUVEG99.SAV"}) EXPECT_TRUE(is_save_name(good)) << good;
    // Each name breaks the form in its own way: number 00, one or three digits, small letters, a
    // letter among the digits, another extension, a path, another game file, nothing, a trailing
    // space. "../SAUVEG01." has the right length of 12, so a check of length alone would let it
    // through.
    for (const char* bad : {"SAUVEG00.SAV", "SAUVEG1.SAV", "SAUVEG100.SAV", "sauveg01.sav", "SAUVEG0A.SAV",
                            "SAUVEG01.SAW", "../SAUVEG01.", "SCORES.FIC", "", "SAUVEG01.SAV "})
        EXPECT_FALSE(is_save_name(bad)) << bad;
}

TEST_F(Saves, ANameOutsideTheSavesIsNeverOpenedNorWritten) {
    // A crafted directory points at a file of the parent and at the scores.
    write_bytes("../VICTIM.SA", "precious");
    const std::string scores = read_bytes("SCORES.FIC");
    for (const char* name : {"../VICTIM.SA", "SCORES.FIC", "CONFIGUR.MAT"}) {
        const std::string config = read_bytes("CONFIGUR.MAT");
        std::strcpy(save_name, name);
        const game_state_record g = game_state;
        int loaded = -1, written = -1;
        // Loading and writing are tried separately, and each must refuse with one message. The
        // files named do exist, so the refusal must come from the name and not from a failed
        // opening.
        run("key Space\n", [&] { loaded = load_save(); });
        run("key Space\n", [&] { written = write_save(); });
        EXPECT_EQ(loaded, 0) << name;
        EXPECT_EQ(written, 0) << name;
        expect_same_state(game_state, g);
        EXPECT_EQ(read_bytes("CONFIGUR.MAT"), config);
    }
    EXPECT_EQ(read_bytes("../VICTIM.SA"), "precious");
    EXPECT_EQ(read_bytes("SCORES.FIC"), scores);
}

TEST_F(Saves, SavingIntoACraftedNameIsAskedForAgain) {
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "scores", "SCORES.FIC"));
    const std::string scores = read_bytes("SCORES.FIC");
    // Reuse an existing save: the one listed names the score table.
    run("key O\nkey Enter\nkey Space\n", [] { save_game_dialog(1); });
    EXPECT_EQ(read_bytes("SCORES.FIC"), scores);
    // The moves stay unsaved, so the question can be put again later.
    EXPECT_EQ(game_state.unsaved_moves, 1);
}

// ---------------------------------------------------------------- failed writes
TEST_F(Saves, AReadOnlySaveIsNotPassedOffAsSaved) {
    const std::string old = expected_save("SAUVEG01.SAV", "01/12/2025", game_settings, game_state);
    write_bytes("SAUVEG01.SAV", old);
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "un", "SAUVEG01.SAV"));
    // Skipped where the protection cannot be applied, because the write would then succeed and the
    // test would prove nothing.
    if (!make_read_only("SAUVEG01.SAV")) GTEST_SKIP() << "no way to make a file read-only here";
    // A different board from the old save, so any byte written would change the file.
    sample_game(12, 2);
    std::strcpy(save_name, "SAUVEG01.SAV");
    run("key O\nkey Space\n", [] { save_game_dialog(1); });
    make_writable("SAUVEG01.SAV");
    EXPECT_EQ(read_bytes("SAUVEG01.SAV"), old);
    // The record keeps its old date: the directory is not brought up to date for a save that
    // failed.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20251201", ' ', "un", "SAUVEG01.SAV"));
    EXPECT_EQ(game_state.unsaved_moves, 1);
}

TEST_F(Saves, AFullDiskLeavesTheOldSaveWholeAndAsksAgain) {
    const std::string old = expected_save("SAUVEG01.SAV", "01/12/2025", game_settings, game_state);
    write_bytes("SAUVEG01.SAV", old);
    write_bytes("LISTFICH.FIC", dir_record("20251201", ' ', "un", "SAUVEG01.SAV"));
    sample_game(12, 2);
    std::strcpy(save_name, "SAUVEG01.SAV");
    {
        // A limit of 600 bytes stops the 1000-byte save midway, while a directory of one 80-byte
        // record could still be written. The old file must survive because the new bytes go to a
        // work copy first, which has to be removed after the failure.
        disk_limit full(600);
        run("key O\nkey Space\n", [] { save_game_dialog(1); });
    }
    EXPECT_EQ(read_bytes("SAUVEG01.SAV"), old);
    EXPECT_FALSE(fs::exists("SAUVEG01.TMP"));
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20251201", ' ', "un", "SAUVEG01.SAV"));
    EXPECT_EQ(game_state.unsaved_moves, 1);
}

TEST_F(Saves, AWorkCopyThatCannotBeCreatedLeavesTheOldSave) {
    const std::string old = expected_save("SAUVEG01.SAV", "01/12/2025", game_settings, game_state);
    write_bytes("SAUVEG01.SAV", old);
    // A directory of that name makes the creation fail whatever rights the process has, so this
    // case needs no change of permissions.
    fs::create_directory("SAUVEG01.TMP"); // stands where the work copy would go
    sample_game(12, 2);
    std::strcpy(save_name, "SAUVEG01.SAV");
    run("key O\nkey Space\n", [] { save_game_dialog(1); });
    EXPECT_EQ(read_bytes("SAUVEG01.SAV"), old);
    EXPECT_EQ(game_state.unsaved_moves, 1);
}

TEST_F(Saves, ANewSaveCutShortByAFullDiskIsNotKept) {
    {
        // The 80-byte record fits under 500 bytes and the save does not. For a new save the record
        // is written first, which is why it is there although the save failed.
        disk_limit full(500);
        run("key N\ntype plein\nkey Enter\nkey Space\n", [] { save_game_dialog(1); });
    }
    EXPECT_FALSE(fs::exists("SAUVEG01.SAV"));
    EXPECT_EQ(game_state.unsaved_moves, 1);
    // Its record names a save that does not exist: resuming it says so.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), dir_record("20260101", ' ', "plein", "SAUVEG01.SAV"));
}

TEST_F(Saves, ADirectoryThatCannotGrowTakesNoRecord) {
    std::string directory;
    // Seven records take 560 bytes, and an eighth would make 640, above the limit of 600. They use
    // numbers 21 to 27, so number 1 is free and only the size of the directory stands in the way.
    for (int i = 1; i <= 7; ++i) directory += dir_record("20251201", ' ', "x", save_file_name(i + 20));
    write_bytes("LISTFICH.FIC", directory);
    {
        disk_limit full(600);
        run("key N\ntype huit\nkey Enter\nkey Space\n", [] { save_game_dialog(1); });
    }
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), directory);
    EXPECT_FALSE(fs::exists("LISTFICH.TMP"));
    // The record comes before the save, so its failure means that no save file is started, and the
    // name in use stays empty.
    EXPECT_FALSE(fs::exists("SAUVEG01.SAV"));
    EXPECT_EQ(save_name_text(), "");
    EXPECT_EQ(game_state.unsaved_moves, 1);
}

TEST_F(Saves, AMissingDirectoryStopsTheSave) {
    fs::remove("LISTFICH.FIC");
    // After N the next key already closes the message, so the comment is not asked when the
    // directory is missing.
    run("key N\nkey Space\n", [] { save_game_dialog(1); });
    EXPECT_FALSE(fs::exists("LISTFICH.FIC"));
    EXPECT_FALSE(fs::exists("SAUVEG01.SAV"));
    EXPECT_EQ(save_name_text(), "");
}

// ---------------------------------------------------------------- sort and purge
TEST_F(Saves, TheSortOrdersByDateThenMarkAndDropsAFragment) {
    // Two records share the date 20251201 and differ in their mark. A space comes before an
    // asterisk in character order, so the unmarked one must sort first.
    const std::vector<std::string> records = {
        dir_record("20251203", ' ', "c", "SAUVEG03.SAV"), dir_record("20251201", '*', "a*", "SAUVEG02.SAV"),
        dir_record("20260101", ' ', "d", "SAUVEG04.SAV"), dir_record("20251201", ' ', "a", "SAUVEG01.SAV"),
    };
    std::string all;
    for (const auto& r : records) all += r;
    write_bytes("LISTFICH.FIC", all + "fragment");
    sort_directory(0);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), records[3] + records[1] + records[0] + records[2]);
    EXPECT_FALSE(fs::exists("LISTFICH.TMP"));

    write_bytes("LISTFICH.FIC", all);
    // With 1 the sort also drops marked records, so records[1] is missing from the result. With 0
    // above, it was kept.
    sort_directory(1);
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), records[3] + records[0] + records[2]);
}

TEST_F(Saves, ThePurgeDeletesExactlyTheMarkedSaves) {
    fs::create_directory("sub");
    // Another name of 12 characters, this time leading into a subdirectory. It ends in digits like
    // a real save but does not have the form of a save name.
    write_bytes("sub/SAUVEG01", "not the game's");
    write_bytes("../VICTIM.SA", "precious");
    // There is no file number 4 although a marked record names it. The purge must pass over the
    // missing file and still remove the record.
    for (int i : {1, 2, 3, 5}) write_bytes(save_file_name(i), "save " + std::to_string(i));
    const std::string scores = read_bytes("SCORES.FIC");
    const std::string config = read_bytes("CONFIGUR.MAT");
    const std::string kept1 = dir_record("20251202", ' ', "deux", "SAUVEG02.SAV");
    const std::string kept2 = dir_record("20251201", ' ', "cinq", "SAUVEG05.SAV");
    write_bytes("LISTFICH.FIC", dir_record("20251201", '*', "un", "SAUVEG01.SAV") + kept1 +
                                    dir_record("20251203", '*', "trois", "SAUVEG03.SAV") +
                                    dir_record("20251204", '*', "deja efface", "SAUVEG04.SAV") +
                                    dir_record("20251205", '*', "parent", "../VICTIM.SA") +
                                    dir_record("20251206", '*', "scores", "SCORES.FIC") +
                                    dir_record("20251207", '*', "config", "CONFIGUR.MAT") +
                                    dir_record("20251208", '*', "sous-dossier", "sub/SAUVEG01") +
                                    dir_record("20251209", '*', "minuscules", "sauveg05.sav") + kept2 +
                                    dir_record("20251210", '*', "doublon de 5", "SAUVEG05.SAV"));

    purge_marked_saves();

    EXPECT_FALSE(fs::exists("SAUVEG01.SAV"));
    EXPECT_FALSE(fs::exists("SAUVEG03.SAV"));
    EXPECT_EQ(read_bytes("SAUVEG02.SAV"), "save 2");
    // Two records name this file, one marked and one not. The marked record goes, but the file
    // stays because the other still needs it.
    EXPECT_EQ(read_bytes("SAUVEG05.SAV"), "save 5"); // still named by a kept record
    EXPECT_EQ(read_bytes("../VICTIM.SA"), "precious");
    EXPECT_EQ(read_bytes("sub/SAUVEG01"), "not the game's");
    EXPECT_EQ(read_bytes("SCORES.FIC"), scores);
    EXPECT_EQ(read_bytes("CONFIGUR.MAT"), config);
    // All marked records go, including those whose names were refused and whose files were left
    // alone. The two kept ones come out sorted by date, 20251201 before 20251202.
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), kept2 + kept1);
}

TEST_F(Saves, APurgeWithNothingMarkedOnlySorts) {
    const std::string a = dir_record("20251202", ' ', "deux", "SAUVEG02.SAV");
    const std::string b = dir_record("20251201", ' ', "un", "SAUVEG01.SAV");
    write_bytes("SAUVEG01.SAV", "1");
    write_bytes("SAUVEG02.SAV", "2");
    // The records are written out of date order, so the swap below shows that the directory was
    // sorted even with nothing to delete.
    write_bytes("LISTFICH.FIC", a + b);
    purge_marked_saves();
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), b + a);
    EXPECT_TRUE(fs::exists("SAUVEG01.SAV"));
    EXPECT_TRUE(fs::exists("SAUVEG02.SAV"));
}

} // namespace
