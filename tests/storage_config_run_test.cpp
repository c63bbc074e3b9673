// CONFIGUR.MAT through whole runs of the headless program: what a start
// reads, what leaving an editor and leaving the program write, and what
// happens when the file is missing, read-only or full of out-of-range values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage_support.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using storage_test::make_read_only;
using storage_test::make_writable;

std::string delivered_configuration() {
    return read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/CONFIGUR.MAT");
}

// The delivered file with the two-character field at offset changed.
std::string with_field(std::string cfg, int offset, const std::string& text) {
    cfg.replace(static_cast<std::size_t>(offset), text.size(), text);
    return cfg;
}

bool has_tone(const std::string& tones, int hz, int duration_ms) {
    std::string tail = " " + std::to_string(hz) + " " + std::to_string(duration_ms) + "\n";
    for (std::size_t p = tones.find(tail); p != std::string::npos; p = tones.find(tail, p + 1)) {
        std::size_t line_start = tones.rfind('\n', p);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        if (tones.find(' ', line_start) == p) return true; // "start hz duration"
    }
    return false;
}

TEST(ConfigurationRun, LevelReadAtStartIsWhereTheEditorSteps) {
    std::string dir = make_game_dir("level");
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), with_field(delivered_configuration(), 34, " 7"));
    auto r = run_headless(dir, "key i\nkey Up\nkey Enter\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_bytes(in_dir(dir, "CONFIGUR.MAT")).substr(34, 2), " 8");
}

TEST(ConfigurationRun, SoundByteDecidesTheCues) {
    // The level editor at 9 refuses one more step with buzz.
    for (char sound : {'1', '0'}) {
        std::string dir = make_game_dir(std::string("sound") + sound);
        std::string cfg = with_field(delivered_configuration(), 34, " 9");
        cfg[183] = sound;
        write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
        auto r = run_headless(dir, "key i\nkey Up\nkey Enter\nkey q\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        if (sound == '1') {
            EXPECT_TRUE(has_tone(r.tones, 500, 200)) << r.tones;
        } else {
            EXPECT_EQ(r.tones, "") << "silent configuration played tones";
        }
        // Nothing writes the sound byte.
        EXPECT_EQ(read_bytes(in_dir(dir, "CONFIGUR.MAT"))[183], sound);
    }
}

TEST(ConfigurationRun, SoundSwitchedOffLastsOnlyForTheRun) {
    // Sound on in the file; switched off in the configuration (item 6): the
    // level editor's refusal is silent.  The next run hears it again.
    std::string dir = make_game_dir("soundrun");
    std::string cfg = with_field(delivered_configuration(), 34, " 9");
    cfg[183] = '1';
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
    auto off = run_headless(dir, "key c\nkey 6\nkey 9\nkey i\nkey Up\nkey Enter\nkey q\n");
    EXPECT_EQ(off.exit_code, 0) << off.err;
    EXPECT_FALSE(has_tone(off.tones, 500, 200)) << off.tones;
    EXPECT_EQ(read_bytes(in_dir(dir, "CONFIGUR.MAT"))[183], '1');
    auto again = run_headless(dir, "key i\nkey Up\nkey Enter\nkey q\n");
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(has_tone(again.tones, 500, 200)) << again.tones;
}

TEST(ConfigurationRun, BoardSizeChangeRewritesTheSettingsOnly) {
    std::string dir = make_game_dir("size");
    // Fields written with a leading zero read the same but come back as
    // format_field text: that shows each one was rewritten.
    std::string before = delivered_configuration();
    before = with_field(before, 26, " 9");
    before = with_field(before, 34, "03");
    before = with_field(before, 52, "02");
    before = with_field(before, 184, "00");
    before[20] = '5';
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), before);
    auto r = run_headless(dir, "key t\nkey Up\nkey Enter\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string after = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    ASSERT_EQ(after.size(), before.size());
    std::string expected = before;
    expected = with_field(expected, 26, "10");
    expected = with_field(expected, 34, " 3");
    expected = with_field(expected, 52, " 2");
    expected = with_field(expected, 184, " 0");
    // At exit, no save in use: the name's first byte is 0, the other eleven
    // are whatever its storage holds.
    EXPECT_EQ(after[150], '\0');
    for (std::size_t i = 151; i < 162; ++i) expected[i] = after[i];
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after[20], '5');
    EXPECT_EQ(after[183], before[183]);
}

TEST(ConfigurationRun, TheSaveInUseIsStoredAtExit) {
    std::string dir = make_game_dir("exitname");
    // A directory holding one save, SAUVEG04.SAV, picked from the list and
    // resumed, then the game and the program are left.
    std::string rec = "20260101 " + std::string("Partie de test") + std::string(26, ' ') +
                      std::string("SAUVEG04.SAV") + '\0' + std::string(16, ' ') + "\r\n";
    ASSERT_EQ(rec.size(), 80u);
    write_bytes(in_dir(dir, "LISTFICH.FIC"), rec);
    std::string save(1000, ' ');
    save.replace(0, 13, std::string("SAUVEG04.SAV") + '\0');
    save.replace(13, 10, "01/01/2026");
    // lost_cells .. opponent, then an empty 20 x 20 board.
    save.replace(23, 24, " 010 0 0 0 3 3 2 1 7 8 1");
    for (int i = 0; i < 400; ++i) save.replace(47 + 2 * i, 2, " 0");
    write_bytes(in_dir(dir, "SAUVEG04.SAV"), save);
    auto r = run_headless(dir,
                          "key f\n"        // "Fichier": the list of saves
                          "click 300 100\n" // the first row
                          "key Enter\n"
                          "wait 500\n"
                          "key q\nkey q\nkey q\n");
    std::string after = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    ASSERT_GE(after.size(), 186u);
    EXPECT_EQ(after.substr(150, 12), "SAUVEG04.SAV") << "exit " << r.exit_code << "\n" << r.err;
}

TEST(ConfigurationRun, WithoutTheFileTheMenuIsNeverReached) {
    std::string dir = make_game_dir("missing");
    fs::remove(in_dir(dir, "CONFIGUR.MAT"));
    auto r = run_headless(dir, "shot message.png raw\nkey Enter\n");
    // The program ends by itself after the message's key: a menu would have
    // asked for more input (exit 3).
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "CONFIGUR.MAT")));
    indexed_image shot = read_png(in_dir(dir, "message.png"));
    ASSERT_FALSE(shot.empty());
    // The flashing bar is up (red phase at the first poll), white text on it.
    EXPECT_GT(count_colour(shot, 2, 25, 638, 46, 4), 5000);
    EXPECT_GT(count_colour(shot, 6, 30, 400, 44, 15), 50);
}

TEST(ConfigurationRun, ReadOnlyFileKeepsTheChangeForTheRun) {
    // The same change on a writable and on a read-only file: the menu bar
    // shows the same value afterwards; the read-only run also shows the
    // message (one key more), and again when the save name cannot be
    // stored at exit.
    std::string writable = make_game_dir("writable");
    auto a = run_headless(writable, "key t\nkey Up\nkey Enter\nshot bar.png raw\nkey q\n");
    EXPECT_EQ(a.exit_code, 0) << a.err;

    std::string dir = make_game_dir("readonly");
    std::string cfg = in_dir(dir, "CONFIGUR.MAT");
    const std::string before = read_bytes(cfg);
    if (!make_read_only(cfg)) {
        make_writable(cfg);
        GTEST_SKIP() << "no way to make a file read-only here";
    }
    auto b = run_headless(dir,
                          "key t\nkey Up\nkey Enter\n"
                          "shot message.png raw\nkey Space\n"
                          "shot bar.png raw\n"
                          "key q\nkey Space\n");
    make_writable(cfg);
    EXPECT_EQ(b.exit_code, 0) << b.err;
    EXPECT_EQ(read_bytes(cfg), before);

    indexed_image message = read_png(in_dir(dir, "message.png"));
    ASSERT_FALSE(message.empty());
    EXPECT_GT(count_colour(message, 2, 25, 638, 46, 4), 5000);

    indexed_image wa = read_png(in_dir(writable, "bar.png"));
    indexed_image wb = read_png(in_dir(dir, "bar.png"));
    ASSERT_FALSE(wa.empty());
    ASSERT_FALSE(wb.empty());
    int differing = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 640; ++x) differing += wa.at(x, y) != wb.at(x, y);
    EXPECT_EQ(differing, 0) << "the menu bar differs after the change on a read-only file";
    EXPECT_TRUE(file_exists(in_dir(dir, "TRAVAIL.FIC")));
}

// 99 in every field of the file: the values are kept as found, and every
// screen that uses them draws and plays without reaching outside a table or
// the board (the board in play is 20 x 20, unknown styles draw grey).
std::string nines_configuration() {
    std::string cfg = delivered_configuration();
    cfg[20] = '9';
    for (int off = 24; off <= 52; off += 2) cfg = with_field(cfg, off, "99");
    cfg[183] = '9';
    return with_field(cfg, 184, "99");
}

TEST(ConfigurationRun, OutOfRangeValuesEverywhereDrawSafely) {
    std::string dir = make_game_dir("nines");
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), nines_configuration());
    // The menu, the colour screen, the score table, a screen dump, the
    // overflow test screen ("Déborde:" 99 counts as "Test") with a click on
    // a cell and a block chosen, then leave.
    auto r = run_headless(dir,
                          "shot menu.png raw\n"
                          "key o\nshot colours.png raw\nkey Escape\n"
                          "key m\nkey Space\n"
                          "key Alt+P\nkey Enter\nkey Enter\n" // printer 9: nothing printed, the page ejected
                          "key n\nwait 500\nclick 320 240\nclick 570 295\nclick 200 150\n"
                          "shot test.png raw\nkey Escape\n"
                          "key q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* name : {"menu.png", "colours.png", "test.png"})
        EXPECT_TRUE(file_exists(in_dir(dir, name))) << name << " never shown\n" << r.err;
    // Leaving the colour screen wrote the values back as they were.
    std::string after = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    for (int off = 24; off <= 52; off += 2) EXPECT_EQ(after.substr(off, 2), "99") << off;
}

TEST(ConfigurationRun, OutOfRangeValuesPlaySafely) {
    std::string dir = make_game_dir("ninesgame");
    std::string cfg = nines_configuration();
    cfg = with_field(cfg, 36, " 0"); // a game, not the overflow test
    cfg = with_field(cfg, 44, " 0"); // against the computer
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
    // A game on the board in play (20 x 20): the person draws from the pile
    // and clicks across the board, the computer answers, several rounds.
    std::string script = "key n\nkey Space\n";
    for (int round = 0; round < 4; ++round) {
        script += "click 570 105\nclick 570 105\n";
        for (int y = 90; y < 430; y += 34)
            for (int x = 155; x < 495; x += 34) script += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    script += "shot played.png raw\nkey Escape\nkey n\nkey q\n";
    auto r = run_headless(dir, script);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 3) << "exit " << r.exit_code << "\n" << r.err;
    EXPECT_TRUE(file_exists(in_dir(dir, "played.png"))) << r.err;
}

} // namespace
