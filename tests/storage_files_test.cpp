// Data files in their three modes, the work file and CONFIGUR.MAT, driven
// in-process on the headless backend in a scratch directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "game/state.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "storage_support.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using storage_test::make_read_only;
using storage_test::make_writable;

// A configuration of 190 bytes: a readable filler everywhere, the settings
// at their offsets.
std::string sample_configuration() {
    std::string c(190, '.');
    // Neighbouring filler bytes differ, so a write that lands one byte off, or spills past its
    // field, changes the file visibly.
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<char>('a' + i % 26);
    c.replace(20, 1, "4");
    // lost_cells, board_size, overlap, time_limit, opaque_cursor, level,
    // overflow, pawns, border, opponent, fill, lines, schemes: 24, 26, ... 52
    const char* fields[15] = {" 1", "12", " 0", "30", " 1", " 7", " 2", " 3",
                              " 4", " 5", " 1", "10", " 9", " 2", " 6"};
    // Fifteen two-column fields fill offsets 24 to 53; i = 1 puts "12" at 26, the board size.
    for (int i = 0; i < 15; ++i) c.replace(24 + 2 * i, 2, fields[i]);
    // The sound flag is a single byte at 183, directly before the two columns of the cursor number
    // at 184.
    c[183] = '1';
    c.replace(184, 2, "17");
    return c;
}

// Gives each test its own empty directory as the current one, because the storage code opens plain
// names relative to it. It also compares messages by their screens: the action under test and a
// direct alert_bar call are each run from a fresh headless state, and the two raw shots must be
// equal byte for byte.
class StorageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        // Must be read before the directory changes: TearDown returns to it, and the scratch path
        // is built on it.
        previous_ = fs::current_path();
        dir_ = previous_ / "storage_files_scratch" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that stopped early may have left read-only files here, which some systems refuse
        // to delete, so they are made writable before remove_all.
        if (fs::exists(dir_))
            for (const auto& e : fs::recursive_directory_iterator(dir_))
                if (e.is_regular_file()) make_writable(e.path());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        // These globals outlive a test, since the tests can share one process; without the reset,
        // a value loaded by one could satisfy the next.
        game_settings = {};
        sound_on = 0;
        user_cursor = 0;
        printer_model = 0;
    }
    void TearDown() override {
        // Runs even after a failed ASSERT, so a handle left open by a test cut short is closed
        // before the directory is left.
        close_data_file();
        close_config_file();
        fs::current_path(previous_);
    }

    // Runs action with a script that takes a raw shot at the first input
    // poll and then presses Enter; returns the shot's bytes ("" when no
    // input was asked for, i.e. no message was shown).
    std::string shot_during(const std::function<void()>& action) {
        // Counts across calls, so that no shot takes the name of an earlier one.
        static int n = 0;
        std::string name = "shot" + std::to_string(++n) + ".png";
        // Clears the screen and any script left from the previous call; otherwise the shot would
        // depend on what ran before, and two equal messages could differ.
        headless::reset();
        EXPECT_TRUE(headless::load_script("shot " + name + " raw\nkey Enter\n"));
        try {
            // Enter dismisses the message. An action that asks for more input runs out of script,
            // and the exception is turned into a test failure instead of ending the program.
            action();
        } catch (const headless::script_ended&) {
            ADD_FAILURE() << "more input asked for than one key";
        }
        // With no input poll there is no shot, and the empty string tells the caller that no
        // message came up.
        std::string shot = fs::exists(name) ? read_bytes(name) : std::string();
        fs::remove(name);
        return shot;
    }

    // The screen shown while the given message flashes.
    std::string message_screen(const char* text) {
        return shot_during([&] { alert_bar(text); });
    }

    fs::path previous_, dir_;
};

TEST_F(StorageFiles, AppendToMissingFileFailsAndCreatesNothing) {
    int result = 0;
    // The shot is taken while the message waits for its key, and the result is stored through the
    // captured reference once the call returns.
    std::string shown = shot_during([&] { result = open_data_file("LISTFICH.FIC", file_mode::append); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(data_file, 0);
    EXPECT_FALSE(fs::exists("LISTFICH.FIC"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, message_screen("Impossible d'ouvrir en ajout le fichier spécifié"_cp));
}

TEST_F(StorageFiles, EachModeHasItsMessage) {
    struct mode_case {
        int mode;
        const char* name;
        const char* message;
    };
    // A directory of that name cannot be opened or created as a file.
    fs::create_directory("BLOQUE.FIC");
    // Update and append fail on a missing file, but create would simply make one, so its case
    // needs a name already taken by a directory.
    const mode_case cases[] = {
        {file_mode::update, "ABSENT.FIC", "Impossible d'ouvrir le fichier spécifié"_cp},
        {file_mode::append, "ABSENT.FIC", "Impossible d'ouvrir en ajout le fichier spécifié"_cp},
        {file_mode::create, "BLOQUE.FIC", "Impossible de créer le fichier spécifié"_cp},
    };
    for (const auto& c : cases) {
        int result = 0;
        std::string shown = shot_during([&] { result = open_data_file(c.name, c.mode); });
        EXPECT_EQ(result, -1) << c.mode;
        EXPECT_EQ(shown, message_screen(c.message)) << c.mode;
    }
    // Neither failed open may leave an empty file behind.
    EXPECT_FALSE(fs::exists("ABSENT.FIC"));
}

TEST_F(StorageFiles, UpdateOpenLeavesThePositionAtTheEnd) {
    write_bytes("SCORES.FIC", "0123456789");
    ASSERT_EQ(open_data_file("SCORES.FIC", file_mode::update), 1);
    EXPECT_EQ(data_file_size, 10);
    // data_file_pos says 0 although the file itself stands at its end. The raw write below
    // therefore lands after the ten digits; only the data helpers go by data_file_pos.
    EXPECT_EQ(data_file_pos, 0);
    platform::file_write(data_file, "XY", 2); // no seek first
    close_data_file();
    EXPECT_EQ(data_file, 0);
    EXPECT_EQ(read_bytes("SCORES.FIC"), "0123456789XY");
}

TEST_F(StorageFiles, AppendWritesAtTheEndWhateverWasSought) {
    write_bytes("LISTFICH.FIC", "abc");
    ASSERT_EQ(open_data_file("LISTFICH.FIC", file_mode::append), 1);
    EXPECT_EQ(data_file_size, 3);
    // Append mode ignores this position: the two bytes still go after "abc".
    data_file_pos = 0;
    write_data_bytes("XY", 2);
    close_data_file();
    EXPECT_EQ(read_bytes("LISTFICH.FIC"), "abcXY");
}

TEST_F(StorageFiles, CreateEmptiesAndOpeningAnotherClosesTheFirst) {
    write_bytes("SAUVEG01.SAV", "old content");
    ASSERT_EQ(open_data_file("SAUVEG01.SAV", file_mode::create), 1);
    EXPECT_EQ(data_file_size, 0);
    platform::file_handle first = data_file;
    ASSERT_EQ(open_data_file("SAUVEG01.SAV", file_mode::append), 1);
    // The platform may hand out the same handle value again, and then a seek on the old one would
    // reach the new file. Only when the values differ can the closed handle be recognised, by the
    // -1 of its seek.
    if (first != data_file) {
        EXPECT_EQ(platform::file_seek(first, 0), -1) << "the create handle is still open";
    }
    write_data_bytes("new", 3);
    close_data_file();
    close_data_file(); // nothing open: nothing done
    EXPECT_EQ(read_bytes("SAUVEG01.SAV"), "new");
}

TEST_F(StorageFiles, FieldHelpersMoveThePosition) {
    write_bytes("SCORES.FIC", "  150Bob  ");
    ASSERT_EQ(open_data_file("SCORES.FIC", file_mode::update), 1);
    char points[5];
    // Each read starts at data_file_pos and advances it by the bytes obtained: 0 to 5 for the
    // points, then 5 to 10 for the name.
    EXPECT_EQ(read_data_bytes(points, 5), 5);
    EXPECT_EQ(read_field_number(points, 5), 150);
    EXPECT_EQ(data_file_pos, 5);
    char name[5] = {'?', '?', '?', '?', '?'};
    EXPECT_EQ(read_data_bytes(name, 5), 5);
    EXPECT_EQ(std::string(name, 5), "Bob  ");
    // A short read at the end leaves the rest of the buffer alone.
    std::fill(std::begin(name), std::end(name), '?');
    EXPECT_EQ(read_data_bytes(name, 5), 0);
    EXPECT_EQ(std::string(name, 5), "?????");
    // Moving the position back is enough to rewrite the first field: 7 at width 5 becomes "    7",
    // and the name after it stays.
    data_file_pos = 0;
    write_data_number(7, 5);
    close_data_file();
    EXPECT_EQ(read_bytes("SCORES.FIC"), "    7Bob  ");
}

TEST_F(StorageFiles, NamesOutsideTheCurrentDirectoryAreRefused) {
    // Refused are names with a directory part, "..", the empty name, a second dot and an extension
    // of more than three letters. Create mode is used because it would otherwise make the file.
    for (const char* name : {"../SCORES.FIC", "SUB/X.FIC", "/tmp/X.FIC", "..", "", "A.B.C", "TROPLONG.NOMS"}) {
        int result = 0;
        std::string shown = shot_during([&] { result = open_data_file(name, file_mode::create); });
        EXPECT_EQ(result, -1) << name;
        EXPECT_FALSE(shown.empty()) << name;
    }
    // The first name points one level above the scratch directory, so that is where a stray file
    // would appear.
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "SCORES.FIC"));
    EXPECT_TRUE(plain_file_name("SAUVEG07.SAV"));
    EXPECT_TRUE(plain_file_name("TRAVAIL.FIC"));
}

TEST_F(StorageFiles, WorkFileIsLeftEmpty) {
    write_bytes("TRAVAIL.FIC", "leftovers");
    empty_work_file();
    EXPECT_TRUE(fs::exists("TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size("TRAVAIL.FIC"), 0u);
    // The second round starts without the file: emptying it must also create it.
    fs::remove("TRAVAIL.FIC");
    empty_work_file();
    EXPECT_TRUE(fs::exists("TRAVAIL.FIC"));
    // The handle must be closed again once the work file has been emptied.
    EXPECT_EQ(config_file, 0);
}

TEST_F(StorageFiles, WorkFileMessages) {
    // A directory under this name makes all three modes fail, create included.
    fs::create_directory("TRAVAIL.FIC");
    const std::pair<int, const char*> cases[] = {
        {file_mode::update, "Impossible d'ouvrir le fichier TRAVAIL.FIC"},
        {file_mode::append, "Impossible d'ouvrir en ajout le fichier TRAVAIL.FIC"},
        {file_mode::create, "Impossible de créer le fichier TRAVAIL.FIC"_cp},
    };
    for (const auto& [mode, message] : cases) {
        int result = 0;
        std::string shown = shot_during([&] { result = open_work_file(mode); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(shown, message_screen(message)) << mode;
    }
}

// ---------------------------------------------------------------- CONFIGUR.MAT

TEST_F(StorageFiles, SettingsAreReadAtTheirOffsets) {
    write_bytes("CONFIGUR.MAT", sample_configuration());
    // Reads the printer digit at offset 20 and returns 1 for success, not the model, which is 4
    // here.
    EXPECT_EQ(load_printer_model(), 1);
    load_configuration();
    EXPECT_EQ(printer_model, 4);
    const auto& s = game_settings;
    EXPECT_EQ(s.lost_cells, 1);
    EXPECT_EQ(s.board_size, 12);
    EXPECT_EQ(s.overlap, 0);
    EXPECT_EQ(s.time_limit, 30);
    EXPECT_EQ(s.opaque_cursor, 1);
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.overflow, 2);
    // The entries for the two sides are 1 and 2; entry 0 has no field in the file.
    EXPECT_EQ(s.pawn_colour[1], 3);
    EXPECT_EQ(s.pawn_colour[2], 4);
    EXPECT_EQ(s.board_border_colour, 5);
    EXPECT_EQ(s.opponent, 1);
    EXPECT_EQ(s.board_fill_colour, 10);
    EXPECT_EQ(s.board_line_colour, 9);
    EXPECT_EQ(s.panel_scheme[1], 2);
    EXPECT_EQ(s.panel_scheme[2], 6);
    EXPECT_EQ(sound_on, 1);
    EXPECT_EQ(user_cursor, 17);
    EXPECT_EQ(config_file, 0);
}

TEST_F(StorageFiles, SoundByteOtherThanOneIsSilent) {
    for (char c : {'0', '2', ' ', 'x'}) {
        std::string cfg = sample_configuration();
        cfg[183] = c;
        write_bytes("CONFIGUR.MAT", cfg);
        // Preset to 1, so a load that left the flag untouched would be caught.
        sound_on = 1;
        load_configuration();
        EXPECT_NE(sound_on, 1) << c;
    }
}

TEST_F(StorageFiles, SavingRewritesOnlyItsFields) {
    const std::string before = sample_configuration();
    write_bytes("CONFIGUR.MAT", before);
    load_configuration();
    game_settings.board_size = 15;
    sound_on = 0;        // never written
    printer_model = 2;   // written only by the printer choice
    save_configuration();
    const std::string after = read_bytes("CONFIGUR.MAT");
    ASSERT_EQ(after.size(), before.size());
    // The expected file is the old one with two bytes changed. The changed sound and printer
    // values must not show up in it, and the other settings are written back with the text they
    // had.
    std::string expected = before;
    expected.replace(26, 2, "15");
    EXPECT_EQ(after, expected);
    // Names the offset of a stray change. Only 24 to 53 and 184 to 185 belong to the save.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!((i >= 24 && i <= 53) || i == 184 || i == 185)) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
}

TEST_F(StorageFiles, SavingWritesEveryField) {
    // 186 bytes is the shortest file that holds every field, the last one ending at 185. Any '#'
    // inside a field afterwards means it was not written.
    write_bytes("CONFIGUR.MAT", std::string(186, '#'));
    auto& s = game_settings;
    s.lost_cells = 1; s.board_size = 20; s.overlap = 1; s.time_limit = 5; s.opaque_cursor = 0;
    s.level = 9; s.overflow = 1; s.pawn_colour = {0, 14, 0}; s.board_border_colour = 15;
    s.opponent = 0; s.board_fill_colour = 7; s.board_line_colour = 8; s.panel_scheme = {0, 1, 5};
    user_cursor = 3;
    save_configuration();
    const std::string after = read_bytes("CONFIGUR.MAT");
    // Read it in pairs: " 1", "20", " 1", " 5" and so on. The "114 015" in the middle is overflow
    // 1, pawn colours 14 and 0, then border 15.
    EXPECT_EQ(after.substr(24, 30), " 120 1 5 0 9 114 015 0 7 8 1 5");
    EXPECT_EQ(after.substr(184, 2), " 3");
    EXPECT_EQ(after.substr(0, 24), std::string(24, '#'));
    EXPECT_EQ(after.substr(54, 130), std::string(130, '#'));
}

TEST_F(StorageFiles, PrinterModelAndExitSaveName) {
    write_bytes("CONFIGUR.MAT", sample_configuration());
    // save_printer_model writes through a file the caller has already opened, whereas
    // store_exit_save_name is called with none open.
    ASSERT_EQ(open_config_file(), 1);
    save_printer_model(6);
    close_config_file();
    std::strcpy(save_name, "SAUVEG04.SAV");
    store_exit_save_name();
    std::string after = read_bytes("CONFIGUR.MAT");
    EXPECT_EQ(after[20], '6');
    EXPECT_EQ(after.substr(150, 12), "SAUVEG04.SAV");
    // The name fills exactly 12 bytes, 150 to 161; a terminating zero written after it would show
    // here.
    EXPECT_EQ(after.substr(162), sample_configuration().substr(162));
    // SetUp does not clear save_name, so the test does it itself.
    save_name[0] = 0;
}

TEST_F(StorageFiles, MissingConfigurationStopsTheStart) {
    // Starts at 1 so that the 0 for failure must come from the call.
    int result = 1;
    std::string shown = shot_during([&] { result = load_printer_model(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown, message_screen("Impossible d'ouvrir le fichier CONFIGUR.MAT"));
    EXPECT_FALSE(fs::exists("CONFIGUR.MAT"));
}

TEST_F(StorageFiles, ReadOnlyConfigurationStillLoadsAndKeepsChangesInMemory) {
    const std::string before = sample_configuration();
    write_bytes("CONFIGUR.MAT", before);
    if (!make_read_only("CONFIGUR.MAT")) {
        // Undone before skipping, so the next run can clear the directory.
        make_writable("CONFIGUR.MAT");
        GTEST_SKIP() << "no way to make a file read-only here";
    }
    // Loading needs no write access, so both loads must succeed on the read-only file.
    EXPECT_EQ(load_printer_model(), 1);
    load_configuration();
    EXPECT_EQ(game_settings.level, 7);
    game_settings.level = 3;
    // Saving does need write access: it shows the message, leaves the file as it was and keeps the
    // new level in memory.
    std::string shown = shot_during([] { save_configuration(); });
    EXPECT_EQ(shown, message_screen("Impossible d'ouvrir le fichier CONFIGUR.MAT"));
    EXPECT_EQ(game_settings.level, 3);
    EXPECT_EQ(config_file, 0);
    make_writable("CONFIGUR.MAT");
    EXPECT_EQ(read_bytes("CONFIGUR.MAT"), before);
}

TEST_F(StorageFiles, NinetyNineEverywhereIsKeptAsFound) {
    std::string cfg(186, ' ');
    cfg[20] = '9';
    // The last field starts at 52, so the bound is inclusive.
    for (int off = 24; off <= 52; off += 2) cfg.replace(off, 2, "99");
    cfg[183] = '9';
    cfg.replace(184, 2, "99");
    write_bytes("CONFIGUR.MAT", cfg);
    EXPECT_EQ(load_printer_model(), 1);
    load_configuration();
    // Loading does not correct the numbers. They are brought into range only where they are used,
    // so saving again would not alter what the file holds.
    EXPECT_EQ(game_settings.board_size, 99);
    EXPECT_EQ(game_settings.panel_scheme[2], 99);
    EXPECT_EQ(user_cursor, 99);
    EXPECT_EQ(printer_model, 9);
    // What the program indexes with stays inside its tables.
    EXPECT_EQ(play_size(), 20);
    EXPECT_EQ(printer_model_in_range(), 0);
    EXPECT_EQ(panel_style_in_range(game_settings.panel_scheme[1]), 0);
    EXPECT_EQ(cell_style_in_range(game_settings.pawn_colour[1]), 0);
    EXPECT_EQ(cell_style_in_range(14), 14);
    EXPECT_EQ(panel_style_in_range(6), 6);
}

TEST_F(StorageFiles, ShortConfigurationReadsMissingFieldsAsZero) {
    // Forty bytes end just after the field at 38. The board size at 26 is still there; the border
    // colour at 42, the sound flag and the cursor are not.
    write_bytes("CONFIGUR.MAT", sample_configuration().substr(0, 40));
    // Set to values other than 0, so the zeros below prove that missing fields are assigned and
    // not skipped.
    sound_on = 1;
    user_cursor = 5;
    load_configuration();
    EXPECT_EQ(game_settings.board_size, 12);
    EXPECT_EQ(game_settings.board_border_colour, 0);
    EXPECT_EQ(sound_on, 0);
    EXPECT_EQ(user_cursor, 0);
}

// Checks the files in the source tree themselves, without the fixture: nothing is written and no
// scratch directory is needed.
TEST(DeliveredFiles, HoldWhatTheProgramExpects) {
    const fs::path data = fs::path(TERVALOR_SOURCE_DIR) / "data";
    const std::string cfg = read_bytes(data / "CONFIGUR.MAT");
    // Fatal, because the reads below index up to offset 185 and would run past a shorter file.
    ASSERT_GE(cfg.size(), 186u);
    int printer = read_field_number(cfg.data() + 20, 1);
    EXPECT_GE(printer, 1);
    EXPECT_LE(printer, 6);
    auto field = [&](int off) { return read_field_number(cfg.data() + off, 2); };
    EXPECT_TRUE(field(24) == 0 || field(24) == 1);
    EXPECT_GE(field(26), 5);
    EXPECT_LE(field(26), 20);
    EXPECT_TRUE(field(28) == 0 || field(28) == 1);
    EXPECT_GE(field(30), 0);
    EXPECT_LE(field(30), 99);
    EXPECT_TRUE(field(32) == 0 || field(32) == 1);
    EXPECT_GE(field(34), 1);
    EXPECT_LE(field(34), 9);
    EXPECT_GE(field(36), 0);
    EXPECT_LE(field(36), 1);
    // Pawn styles stop at 14, while the board colours below go up to 15.
    for (int off : {38, 40}) {
        EXPECT_GE(field(off), 0);
        EXPECT_LE(field(off), 14);
    }
    for (int off : {42, 46, 48}) {
        EXPECT_GE(field(off), 0);
        EXPECT_LE(field(off), 15);
    }
    EXPECT_TRUE(field(44) == 0 || field(44) == 1);
    for (int off : {50, 52}) {
        EXPECT_GE(field(off), 1);
        EXPECT_LE(field(off), 6);
    }
    // The save name stored on exit starts here; a zero byte means none is recorded yet.
    EXPECT_EQ(cfg[150], '\0');
    EXPECT_EQ(cfg[183], '1');
    EXPECT_GE(field(184), 0);
    EXPECT_LE(field(184), 20);

    EXPECT_EQ(fs::file_size(data / "LISTFICH.FIC"), 0u);

    // An empty score record is 28 spaces followed by 0A 0D, in that order: 30 bytes, and 600 for
    // the table of twenty.
    std::string empty_record(28, ' ');
    empty_record += "\x0a\x0d";
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += empty_record;
    EXPECT_EQ(read_bytes(data / "SCORES.FIC"), twenty);
}

} // namespace
