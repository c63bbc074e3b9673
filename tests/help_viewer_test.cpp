// The help viewer driven in-process on the headless backend, in a game
// directory holding the delivered AIDE.TXT (or a damaged one): the search by
// key, the note and topic 0, paging by every key and click, the tune at the
// ends, the close, the open failures, and the move countdown held while the
// window is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/state.h"
#include "help/help.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui_support.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"

namespace fs = std::filesystem;

namespace {

constexpr int record = 1029;

using ui_test::count_of;
using ui_test::notes_played;

const std::vector<ui_test::note>& prompt = ui_test::prompt_cue;
const std::vector<ui_test::note>& note_buzz = ui_test::buzz_cue;

// The well of the window, (333, 80)-(624, 290).
bool same_well(const indexed_image& a, const indexed_image& b) {
    for (int y = 80; y <= 290; ++y)
        for (int x = 333; x <= 624; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_game_dir("viewer");
        old_dir = fs::current_path();
        fs::current_path(dir);
        aide = read_bytes("AIDE.TXT");
        records = static_cast<int>((aide.size() + 19) / record);
        last = static_cast<int>(aide.size()) - 1010;
        sound_on = 1;
        help_open = 0;
        game_settings = {};
        game_state = {};
    }
    void TearDown() override {
        // A viewer left waiting by a used-up script.
        close_help_file();
        help_open = 0;
        fs::current_path(old_dir);
    }

    // Runs show_help(key, rec) on the script; true when it returned by itself.
    bool view(const std::string& script, const char* key, int rec) {
        return run_script(script, [&] {
            show_mouse(); // the pointer is on screen, as in the program
            show_help(key, rec);
        });
    }

    // The page of record k as draw_help_page draws it, on a fresh window.
    indexed_image page_of(int k) { return ui_test::help_page(k); }

    std::string dir;
    fs::path old_dir;
    std::string aide;
    int records = 0;
    int last = 0;
};

// ---------------------------------------------------------------- the search
TEST_F(HelpViewer, EachTopicIsShownFromItsOwnRecord) {
    struct asked {
        const char* key;
        int record, shown;
    };
    const std::vector<asked> cases = {
        {"GENERALITES SUR PROGRAMME  ", 0, 0},  {"PARCOURS LIBRE OU IMPOSE   ", 5, 5},
        {"REPRENDRE JEU SAUVEGARDE   ", 7, 7},  {"REPRENDRE JEU SAUVEGARDE   ", 5, 7},
        {"TAILLE NOMBRE DE CASES     ", 9, 9},  {"CONFIGURATION ENVIRONNEMENT", 21, 21},
        {"QUITTER CONFIGURATION      ", 28, 28}, {"QUITTER CONFIGURATION      ", 0, 28},
    };
    for (const asked& c : cases) {
        EXPECT_FALSE(view("", c.key, c.record)) << c.key;
        EXPECT_EQ(help_offset, c.shown * record) << c.key << " from record " << c.record;
        EXPECT_EQ(help_open, 1) << "open while the viewer waits";
        EXPECT_EQ(count_of(notes_played(), note_buzz), 0) << c.key << ": no note";
        const indexed_image shown = current_screen(true);
        close_help_file();
        EXPECT_TRUE(same_well(shown, page_of(c.shown))) << c.key;
    }
}

TEST_F(HelpViewer, AKeyAskedPastItsRecordShowsTheNoteThenTopicZero) {
    EXPECT_FALSE(view("", "NOUVEAU JEU INITIALISER    ", 7));
    EXPECT_EQ(help_offset, 0);
    EXPECT_EQ(count_of(notes_played(), note_buzz), 1) << "the note box's tone";
    EXPECT_GE(headless::virtual_ms(), 3000) << "the note stays three seconds";
    const indexed_image shown = current_screen(true);
    close_help_file();
    EXPECT_TRUE(same_well(shown, page_of(0)));
}

TEST_F(HelpViewer, UnknownKeysAndRecordsBeyondTheFileShowTopicZero) {
    struct asked {
        const char* key;
        int record;
    };
    const std::vector<asked> cases = {
        {"PAS DE TEL SUJET           ", 0},
        {"GENERALITES SUR PROGRAMME  ", 1},
        {"QUITTER CONFIGURATION      ", 200}, // starts far beyond the end of the file
        {"GENERALITES SUR PROGRAMME  ", 32767},
    };
    for (const asked& c : cases) {
        EXPECT_FALSE(view("", c.key, c.record)) << c.key;
        EXPECT_EQ(help_offset, 0) << c.key;
        EXPECT_EQ(count_of(notes_played(), note_buzz), 1) << c.key;
        close_help_file();
    }
}

// The key is compared on its first 27 characters only.
TEST_F(HelpViewer, TheKeyIsComparedOnItsFirst27Characters) {
    EXPECT_FALSE(view("", "TAILLE NOMBRE DE CASES     et la suite", 9));
    EXPECT_EQ(help_offset, 9 * record);
}

TEST_F(HelpViewer, ThePointerIsPlacedOnTheCloseButton) {
    EXPECT_FALSE(view("", "RECOUVREMENT DES CASES     ", 10));
    // The visible arrow's top-left corner, its hot spot.
    const indexed_image raw = current_screen(true), seen = current_screen(false);
    int left = 640, top = 480;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (raw.at(x, y) != seen.at(x, y)) {
                if (x < left) left = x;
                if (y < top) top = y;
            }
    EXPECT_EQ(left, 620);
    EXPECT_EQ(top, 305);
}

// ---------------------------------------------------------------- paging
TEST_F(HelpViewer, EveryKeyOfTheTable) {
    struct key_case {
        const char* script;
        int expected; // record shown afterwards; -1: the viewer closed
    };
    const std::vector<key_case> cases = {
        {"key Up\n", 9},         {"key Left\n", 9},     {"key PageUp\n", 9},
        {"key r\n", 9},          {"key R\n", 9},        {"key Alt+R\n", 9},
        {"key Right\n", 11},     {"key Down\n", 11},    {"key PageDown\n", 11},
        {"key a\n", 11},         {"key A\n", 11},       {"key Alt+A\n", 11},
        {"key Home\n", 0},       {"key End\n", -2},
        {"key Escape\n", -1},    {"key q\n", -1},       {"key Alt+Q\n", -1},
        // Inputs that do nothing.
        {"key Enter\n", 10},     {"key Space\n", 10},   {"key x\n", 10},
        {"key F1\n", 10},        {"key Alt+P\n", 10},   {"key Tab\n", 10},
        {"click 400 200\n", 10}, {"click 490 302 middle\n", 10},
        {"click 490 302 left+right\n", 10},
    };
    for (const key_case& c : cases) {
        const bool closed = view(c.script, "RECOUVREMENT DES CASES     ", 10);
        if (c.expected == -1) {
            EXPECT_TRUE(closed) << c.script;
            EXPECT_EQ(help_open, 0) << c.script;
            EXPECT_EQ(help_file, 0) << c.script << ": the file is closed";
        } else {
            EXPECT_FALSE(closed) << c.script;
            const int expected = c.expected == -2 ? last : c.expected * record;
            EXPECT_EQ(help_offset, expected) << c.script;
            const indexed_image shown = current_screen(true);
            close_help_file();
            EXPECT_TRUE(same_well(shown, page_of(expected / record))) << c.script;
        }
        EXPECT_EQ(count_of(notes_played(), prompt), 0) << c.script << ": no tune in mid-file";
    }
}

// The hit boxes of the three buttons, both mouse buttons alike.
TEST_F(HelpViewer, ClicksOnTheButtonsEitherMouseButton) {
    struct click_case {
        int x, y, expected; // -1 closed
    };
    const std::vector<click_case> cases = {
        {471, 302, 9},  {504, 302, 9},   {490, 296, 9},  {490, 309, 9},
        {470, 302, 10}, {505, 302, 10},  {490, 295, 10}, {490, 310, 10},
        {511, 302, 11}, {544, 302, 11},  {530, 296, 11}, {530, 309, 11},
        {510, 302, 10}, {545, 302, 10},  {507, 302, 10},
        {551, 302, -1}, {624, 302, -1},  {600, 296, -1}, {600, 309, -1},
        {550, 302, 10}, {625, 302, 10},  {600, 310, 10}, {600, 295, 10},
    };
    for (const char* button : {"left", "right"})
        for (const click_case& c : cases) {
            const std::string script = "click " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                       " " + button + "\n";
            const bool closed = view(script, "RECOUVREMENT DES CASES     ", 10);
            if (c.expected < 0) {
                EXPECT_TRUE(closed) << script;
            } else {
                EXPECT_FALSE(closed) << script;
                EXPECT_EQ(help_offset, c.expected * record) << script;
            }
            close_help_file();
        }
}

TEST_F(HelpViewer, PreviousOnRecordOneShowsRecordZeroWithTheTune) {
    EXPECT_FALSE(view("key Up\n", "REGLES DU JEU              ", 1));
    EXPECT_EQ(help_offset, 0);
    EXPECT_EQ(count_of(notes_played(), prompt), 1);
    close_help_file();

    // On record 0: the tune again, and record 0 again.
    EXPECT_FALSE(view("key Up\nshot zero.png raw\nkey Up\nshot again.png raw\n", "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_offset, 0);
    EXPECT_EQ(count_of(notes_played(), prompt), 2);
    close_help_file();
    const indexed_image reference = page_of(0);
    EXPECT_TRUE(same_well(read_png("zero.png"), reference));
    EXPECT_TRUE(same_well(read_png("again.png"), reference));
}

TEST_F(HelpViewer, NextOnTheLastRecordPlaysTheTuneAndKeepsThePage) {
    EXPECT_FALSE(view("key End\nshot end.png raw\nkey Down\nshot kept.png raw\nkey PageDown\n",
                      "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_offset, last);
    EXPECT_EQ(count_of(notes_played(), prompt), 2);
    close_help_file();
    const indexed_image end = read_png("end.png");
    EXPECT_TRUE(same_well(end, read_png("kept.png")));
    EXPECT_TRUE(same_well(end, page_of(records - 1)));
}

TEST_F(HelpViewer, EndThenPreviousShowsTheNextToLastRecord) {
    EXPECT_FALSE(view("key End\nkey Up\n", "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_offset, last - record);
    EXPECT_EQ(count_of(notes_played(), prompt), 0);
    const indexed_image shown = current_screen(true);
    close_help_file();
    EXPECT_TRUE(same_well(shown, page_of(records - 2)));
}

TEST_F(HelpViewer, PagingThroughTheWholeFileAndBack) {
    std::string script;
    for (int k = 1; k < records; ++k) script += "key Down\n";
    EXPECT_FALSE(view(script, "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_offset, last);
    EXPECT_EQ(count_of(notes_played(), prompt), 0);
    close_help_file();
    script.clear();
    for (int k = 1; k < records; ++k) script += "key PageUp\n";
    EXPECT_FALSE(view("key End\n" + script, "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_offset, 0);
    EXPECT_EQ(count_of(notes_played(), prompt), 1) << "the tune on reaching record 0";
}

// ---------------------------------------------------------------- the close
TEST_F(HelpViewer, TheCloseLeavesAGreyBoxAndNoOpenFile) {
    EXPECT_TRUE(view("key Down\nkey Escape\n", "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_open, 0);
    EXPECT_EQ(help_file, 0);
    const indexed_image screen = current_screen(true);
    EXPECT_EQ(count_colour(screen, 323, 75, 630, 315, 7), (630 - 323 + 1) * (315 - 75 + 1));
    EXPECT_EQ(count_colour(screen, 0, 0, 639, 74, 0), 640 * 75) << "nothing outside the window";
    EXPECT_TRUE(platform::mouse_visible()) << "hides and shows stay paired";
}

TEST_F(HelpViewer, TheWindowAndItsButtons) {
    EXPECT_FALSE(view("", "GENERALITES SUR PROGRAMME  ", 0));
    const indexed_image s = current_screen(true);
    EXPECT_EQ(s.at(323, 75), 7);
    EXPECT_EQ(s.at(630, 315), 7);
    EXPECT_EQ(s.at(322, 75), 0);
    EXPECT_EQ(s.at(631, 315), 0);
    EXPECT_EQ(s.at(340, 287), 10) << "light green face of the well";
    EXPECT_EQ(s.at(333, 80), 15) << "white rim of the well";
    // The three light green buttons with their black outline.
    for (int x0 : {470, 510, 550}) {
        EXPECT_EQ(s.at(x0, 295), 0) << x0;
        EXPECT_EQ(s.at(x0 + 4, 308), 10) << x0;
    }
    // Two up arrows, two down arrows, and "Quitter" with its hot letter.
    EXPECT_GT(count_colour(s, 480, 300, 487, 307, 0), 4);
    EXPECT_GT(count_colour(s, 490, 300, 497, 307, 0), 4);
    EXPECT_GT(count_colour(s, 520, 300, 527, 307, 0), 4);
    EXPECT_GT(count_colour(s, 530, 300, 537, 307, 0), 4);
    EXPECT_GT(count_colour(s, 556, 300, 611, 307, 0), 40);
    // The heading in the 8 x 8 font from (345, 90), the body from x 345.
    EXPECT_GT(count_colour(s, 345, 90, 352, 97, 0), 5) << "the T of the heading";
    EXPECT_GT(count_colour(s, 345, 90, 619, 97, 0), 100);
    EXPECT_EQ(count_colour(s, 338, 85, 344, 285, 0), 0) << "no ink left of x 345";
}

// ---------------------------------------------------------------- open failures
TEST_F(HelpViewer, AMissingFileIsToldAndNothingIsDrawn) {
    fs::remove("AIDE.TXT");
    // The message insists until a key; then nothing else waits.
    EXPECT_TRUE(view("key Escape\n", "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(help_open, 0);
    EXPECT_EQ(help_file, 0);
    const indexed_image s = current_screen(true);
    EXPECT_EQ(count_colour(s, 323, 75, 630, 315, 0), (630 - 323 + 1) * (315 - 75 + 1));
}

// A file shorter than one record holds no topic: the same message, never a
// read from a negative offset.
TEST_F(HelpViewer, AFileShorterThanOneRecordIsUnreadable) {
    for (std::size_t size : {std::size_t{0}, std::size_t{46}, std::size_t{1009}}) {
        ASSERT_TRUE(write_bytes("AIDE.TXT", aide.substr(0, size)));
        EXPECT_TRUE(view("key Escape\n", "GENERALITES SUR PROGRAMME  ", 0)) << size;
        EXPECT_EQ(help_open, 0) << size;
        const indexed_image s = current_screen(true);
        EXPECT_EQ(count_colour(s, 323, 75, 630, 315, 0), (630 - 323 + 1) * (315 - 75 + 1)) << size;
    }
}

// One record of 1010 bytes is a whole help file.
TEST_F(HelpViewer, AFileOfOneRecord) {
    ASSERT_TRUE(write_bytes("AIDE.TXT", aide.substr(0, 1029 - 19)));
    EXPECT_FALSE(view("key Down\nkey Up\n", "GENERALITES SUR PROGRAMME  ", 0));
    EXPECT_EQ(last_topic_offset, 0);
    EXPECT_EQ(help_offset, 0);
    EXPECT_EQ(count_of(notes_played(), prompt), 2);
}

// ---------------------------------------------------------------- line offsets
// Record 1 of a made-up file: only the line under test holds text.  The
// heading is read at 1029 + 49, body line i at 1029 + 49 (i + 2); line 20
// is never drawn.
TEST_F(HelpViewer, EachLineIsReadFromItsOffset) {
    auto file_with = [](int line) {
        std::string f;
        for (int r = 0; r < 3; ++r)
            for (int n = 0; n < 21; ++n) {
                std::string text = n == 0 ? (r == 1 ? "SUJET D'ESSAI" : "AUTRE") : "";
                if (r == 1 && n == line) text = "MMMMMMMMMM";
                text.resize(r == 2 && n == 20 ? 28 : 47, ' ');
                f += text + "\r\n";
            }
        return f;
    };
    struct line_case {
        int line;
        int top, bottom; // rows of ink; top -1: no ink at all
    };
    const std::vector<line_case> cases = {
        {1, 90, 97}, {2, 100, 111}, {3, 110, 121}, {11, 190, 201}, {19, 270, 281}, {20, -1, -1},
    };
    for (const line_case& c : cases) {
        ASSERT_TRUE(write_bytes("AIDE.TXT", file_with(c.line)));
        EXPECT_FALSE(view("", "SUJET D'ESSAI              ", 0));
        EXPECT_EQ(help_offset, record);
        const indexed_image s = current_screen(true);
        const int ink = count_colour(s, 338, 85, 619, 285, 0);
        if (c.top < 0) {
            EXPECT_EQ(ink, 0) << "line " << c.line;
        } else {
            EXPECT_GT(ink, 20) << "line " << c.line;
            EXPECT_EQ(count_colour(s, 338, c.top, 619, c.bottom, 0), ink) << "line " << c.line;
            EXPECT_GT(count_colour(s, 345, c.top, 350, c.top + 3, 0), 0) << "line " << c.line << " starts at x 345";
        }
        close_help_file();
    }
}

// ---------------------------------------------------------------- the countdown
// A move whose time has run out: without the viewer, wait_event ends it.
// With the viewer open the countdown is neither redrawn nor does it end the
// move.
TEST_F(HelpViewer, TheCountdownWaitsWhileTheWindowIsOpen) {
    auto set_up_timed_out_move = [] {
        game_settings.time_limit = 5;
        game_state.game_running = 1;
        game_state.side_to_move = 2;
        game_state.paused = 0;
        game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 60);
        game_state.remaining_seconds = -55;
    };
    ASSERT_TRUE(run_script("wait 20000\nkey Escape\n", [&] {
        set_up_timed_out_move();
        show_help("TEMPORISATION ATTENTE      ", 18);
    }));
    EXPECT_EQ(help_offset, 18 * record);
    const indexed_image s = current_screen(true);
    EXPECT_EQ(count_colour(s, 340, 54, 362, 64, 14), 0) << "the countdown was not redrawn";
    // Twenty seconds of waiting: about a hundred cycles of 200 ms, none of
    // them lengthened by a time-out.
    EXPECT_LT(headless::virtual_ms(), 20000 + 3000);

    // The same move once the window is closed: the time-out comes at once.
    int code = 0;
    ASSERT_TRUE(run_more("", [&] { code = wait_event(); }));
    EXPECT_EQ(code, -2);
    EXPECT_GT(count_colour(current_screen(true), 340, 54, 362, 64, 14), 0) << "countdown shown again";
}

// ---------------------------------------------------------------- golden
TEST_F(HelpViewer, GoldenPageOfHowAMoveWorks) {
    EXPECT_FALSE(view("", "DEROULEMENT D'UN COUP      ", 2));
    EXPECT_EQ(help_offset, 2 * record);
    // The window alone, (323, 75)-(630, 315): nothing else on the screen
    // belongs to the viewer.
    const indexed_image s = current_screen(true);
    indexed_image window;
    window.w = 630 - 323 + 1;
    window.h = 315 - 75 + 1;
    for (int y = 75; y <= 315; ++y)
        for (int x = 323; x <= 630; ++x) window.pixels.push_back(static_cast<std::uint8_t>(s.at(x, y)));
    expect_golden(window, "help_page");
}

} // namespace
