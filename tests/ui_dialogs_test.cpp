// Dialogs and sound cues: the notes of every cue, silence, the boxes that put
// the screen back, the yes of the confirmation box, the flashing bars.
#include <gtest/gtest.h>

#include <functional>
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
#include "ui/widgets.h"

namespace {

using ui_test::note;
using ui_test::notes_played;

// One cue and the notes it must play, each as its frequency in Hz and its length in ms.
struct cue_case {
    const char* name;
    void (*play)();
    std::vector<note> notes;
};

// The order matters: the out-of-memory test takes the notes of error_tune as cues[3].
const std::vector<cue_case> cues = {
    {"beep", beep, {{1500, 40}}},
    {"buzz", buzz, {{500, 200}}},
    {"prompt_tune", prompt_tune, {{300, 100}, {500, 200}, {700, 100}}},
    {"error_tune", error_tune, {{300, 100}, {500, 200}, {300, 100}, {700, 100}, {1000, 300}}},
    {"failure_tune", failure_tune, {{300, 100}, {500, 100}, {300, 200}, {200, 200}, {150, 200}}},
};

TEST(SoundCues, NotesAndDurationsOneAfterTheOther) {
    for (const cue_case& c : cues) {
        sound_on = 1;
        ASSERT_TRUE(run_script("", [&] { c.play(); }));
        EXPECT_EQ(notes_played(), c.notes) << c.name;
        // start adds up the lengths so far. For error_tune the notes must begin at 0, 100, 300,
        // 400 and 500, and the clock must stand at 800 afterwards, so no pause may slip in between
        // or after them.
        long long total = 0, start = 0;
        for (const auto& t : headless::tones()) {
            EXPECT_EQ(t.start_ms, start) << c.name << ": each note follows the one before";
            start += t.duration_ms;
            total += t.duration_ms;
        }
        EXPECT_EQ(headless::virtual_ms(), total) << c.name;
    }
    // sound_on outlives the test, so it is put back to silent for those that follow.
    sound_on = 0;
}

TEST(SoundCues, RecordedAsTheTonesFileWritesThem) {
    sound_on = 1;
    ASSERT_TRUE(run_script("", [] {
        beep();
        prompt_tune();
    }));
    sound_on = 0;
    // The beep fills the first 40 ms, so the tune's notes begin at 40, 40 + 100 = 140 and 140 +
    // 200 = 340.
    EXPECT_EQ(headless::tones_text(), "0 1500 40\n40 300 100\n140 500 200\n340 700 100\n");
}

TEST(SoundCues, SilentAndInstantUnlessSoundIsOne) {
    // 2 and -1 are there because they are non-zero: a plain truth test on sound_on would let them
    // play.
    for (int setting : {0, 2, -1}) {
        for (const cue_case& c : cues) {
            sound_on = static_cast<std::int16_t>(setting);
            ASSERT_TRUE(run_script("", [&] { c.play(); }));
            EXPECT_TRUE(headless::tones().empty()) << c.name << " with sound " << setting;
            EXPECT_EQ(headless::virtual_ms(), 0) << c.name << " with sound " << setting;
        }
    }
    sound_on = 0;
}

// ---------------------------------------------------------------- boxes
// A busy screen: every pixel different from its neighbours, so that a box
// put back one pixel off would show.
void paint_pattern() {
    // One step right changes the value by 7 or 8 and one step down by 3, none a multiple of 16, so
    // neighbours differ after the mask. (400, 300) gives 3780 & 15 = 4, its right neighbour 11 and
    // the one below 7.
    for (int y = 300; y < 480; ++y)
        for (int x = 400; x < 640; ++x) putpixel(x, y, (x * 7 + y * 3 + x / 5) & 15);
}

// The patterned area, which holds both boxes, is as it was.  (The status-line
// clock, elsewhere, ticks while a box waits.)
bool same_pattern_area(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (int y = 300; y < 480; ++y)
        for (int x = 400; x < 640; ++x)
            if (a[y * 640 + x] != b[y * 640 + x]) {
                ADD_FAILURE() << "differs at (" << x << ", " << y << ")";
                return false;
            }
    return true;
}

// A running game's clock can end a wait by itself, as the time-out test shows, so the dialog tests
// start without one.
void no_game() {
    game_settings = {};
    game_state = {};
    help_open = 0;
}

TEST(NoteBox, PutsTheScreenBackAndThePointer) {
    no_game();
    sound_on = 1;
    std::vector<std::uint8_t> before, after;
    int x = 0, y = 0;
    // The key at the end is never read: it keeps the script from running out.
    ASSERT_TRUE(run_script("move 123 234\nkey z\n", [&] {
        paint_pattern();
        show_mouse();
        read_mouse();
        // Raw screens leave the cursor out, so before and after differ only by what the box itself
        // did.
        before = headless::screen(true);
        note_box("Ligne 1", "Ligne 2", "Ligne 3", "Ligne 4", "Ligne 5");
        after = headless::screen(true);
        read_mouse();
        x = mouse_x;
        y = mouse_y;
    }));
    sound_on = 0;
    EXPECT_TRUE(same_pattern_area(before, after)) << "the screen under the box is back exactly";
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 234);
    EXPECT_EQ(notes_played(), (std::vector<note>{{500, 200}}));
    // The clock starts at 0 with the run: 200 ms of buzz and 3000 of display.
    EXPECT_EQ(headless::virtual_ms(), 3200) << "buzz, then three seconds";
}

TEST(NoteBox, SilentWithSoundOffStillStaysThreeSeconds) {
    no_game();
    sound_on = 0;
    // No input is needed: the box goes away by time alone, and a read on this empty script would
    // make run_script return false.
    ASSERT_TRUE(run_script("", [] { note_box("", "", "", "", ""); }));
    EXPECT_TRUE(headless::tones().empty());
    EXPECT_EQ(headless::virtual_ms(), 3000);
}

TEST(ConfirmBox, YesOnlyForTheLetterO) {
    no_game();
    // Besides the plain refusals, these are the near misses: Y for an English yes, the digit 0
    // that looks like the letter, and Alt+O, which shares its key. Either mouse button also counts
    // as a no.
    const std::pair<const char*, int> answers[] = {
        {"key o", 1},      {"key O", 1},       {"key n", 0},     {"key N", 0},
        {"key Escape", 0}, {"key Enter", 0},   {"key Y", 0},     {"key y", 0},
        {"key Alt+O", 0},  {"key 0", 0},       {"click 500 450", 0},
        {"click 500 450 right", 0},
    };
    for (auto [script, expected] : answers) {
        std::vector<std::uint8_t> before, after;
        // Starts at a value that is neither answer, so a box that never returned one is noticed.
        int answer = -1;
        ASSERT_TRUE(run_script(std::string(script) + "\n", [&] {
            paint_pattern();
            reset_mouse();
            show_mouse();
            before = headless::screen(true);
            answer = confirm_box("Voulez-vous", "vraiment ?");
            after = headless::screen(true);
        })) << script;
        EXPECT_EQ(answer, expected) << script;
        EXPECT_TRUE(same_pattern_area(before, after)) << script << ": the screen is put back";
    }
}

TEST(ConfirmBox, TimeOutAnswersNo) {
    no_game();
    int answer = -1;
    ASSERT_TRUE(run_script("key o\n", [&] {
        // Sets up a running game whose time is already spent when the box opens: the move began
        // ten seconds ago and the seconds remaining are below zero.
        game_settings.time_limit = 5;
        game_state.game_running = 1;
        game_state.side_to_move = 1;
        game_state.remaining_seconds = -1;
        game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 10);
        answer = confirm_box("a", "b");
        // The pending key is still there.
        EXPECT_TRUE(platform::key_waiting());
        platform::read_key();
    }));
    no_game();
    EXPECT_EQ(answer, 0);
}

TEST(ConfirmBox, QuestionOnTheYellowBoxAfterTheTune) {
    no_game();
    const std::string dir = make_game_dir("confirm");
    const std::string shot = in_dir(dir, "question.png");
    sound_on = 1;
    // The shot comes before the key in the script, so it is taken while the box is still waiting,
    // before the screen is put back.
    ASSERT_TRUE(run_script("shot " + shot + " raw\nkey o\n", [] {
        paint_pattern();
        confirm_box("Ligne un", "Ligne deux");
    }));
    sound_on = 0;
    EXPECT_EQ(notes_played(), (std::vector<note>{{300, 100}, {500, 200}, {700, 100}}));
    indexed_image s = read_png(shot);
    ASSERT_FALSE(s.empty());
    // The first two points lie on the black outline, at opposite corners; the next two are one
    // pixel further in, where the yellow starts.
    EXPECT_EQ(s.at(465, 434), 0);
    EXPECT_EQ(s.at(630, 475), 0);
    EXPECT_EQ(s.at(466, 435), 14);
    EXPECT_EQ(s.at(629, 474), 14);
    // Three lines of black text at y 436, 448 and 460.
    EXPECT_GT(count_colour(s, 470, 436, 629, 443, 0), 10);
    EXPECT_GT(count_colour(s, 470, 448, 629, 455, 0), 10);
    EXPECT_GT(count_colour(s, 470, 460, 629, 467, 0), 10);
    // Black and yellow together must fill the whole inside, 164 * 40 = 6560 pixels, so no pixel of
    // the pattern shows through.
    EXPECT_EQ(count_colour(s, 466, 435, 629, 474, 0) + count_colour(s, 466, 435, 629, 474, 14),
              164 * 40);
}

TEST(PromptBox, YellowOutlinedBlackColourLeftBlack) {
    indexed_image s;
    ASSERT_TRUE(run_script("", [&] {
        // Any colour but black will do here: the 0 read afterwards can then only come from
        // draw_prompt_box.
        setcolor(12);
        draw_prompt_box();
        EXPECT_EQ(getcolor(), 0);
        s = current_screen(true);
    }));
    EXPECT_EQ(count_colour(s, 466, 435, 629, 474, 14), 164 * 40);
    EXPECT_EQ(s.at(465, 450), 0);
    EXPECT_EQ(s.at(630, 450), 0);
    EXPECT_EQ(s.at(500, 434), 0);
    EXPECT_EQ(s.at(500, 475), 0);
}

// ---------------------------------------------------------------- bars
TEST(AlertBar, FlashesUntilAKeyAndReturnsItsCode) {
    no_game();
    sound_on = 1;
    int code = 0;
    ASSERT_TRUE(run_script("wait 2000\nkey Escape\n", [&] { code = alert_bar("Attention"); }));
    sound_on = 0;
    EXPECT_EQ(code, -1);
    const auto& tones = headless::tones();
    // Each cycle takes 400 ms of colour and 40 of beep, so beeps begin at 400, 840, 1280 and 1720,
    // four of them within the 2000 ms before the key.
    ASSERT_GE(tones.size(), 4u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].hz, 1500);
        EXPECT_EQ(tones[i].duration_ms, 40);
        // Blue 200 ms, red 200 ms, then the beep.
        EXPECT_EQ(tones[i].start_ms, 400 + 440 * static_cast<long long>(i));
    }
}

TEST(AlertBar, SilentCyclesOf400Ms) {
    no_game();
    sound_on = 0;
    int code = 0;
    ASSERT_TRUE(run_script("wait 1000\nkey a\n", [&] { code = alert_bar("Attention"); }));
    EXPECT_EQ(code, 10);
    EXPECT_TRUE(headless::tones().empty());
    // Whole flashing cycles, then one cycle of wait_event.
    EXPECT_EQ((headless::virtual_ms() - 200) % 400, 0);
}

TEST(AlertBar, RedBarWithWhiteTextWhileWaiting) {
    no_game();
    const std::string dir = make_game_dir("alert");
    const std::string shot = in_dir(dir, "bar.png");
    ASSERT_TRUE(run_script("shot " + shot + " raw\nkey a\n", [] { alert_bar("Fichier absent"); }));
    indexed_image s = read_png(shot);
    ASSERT_FALSE(s.empty());
    // Two points on the white border, near opposite corners of the bar, then one in the red well
    // to the right of the text.
    EXPECT_EQ(s.at(2, 25), 15);
    EXPECT_EQ(s.at(638, 46), 15);
    EXPECT_EQ(s.at(600, 35), 4);
    EXPECT_GT(count_colour(s, 6, 28, 200, 45, 15), 10) << "the text";
}

TEST(MessageBar, FiveFlashesThenAnyInput) {
    no_game();
    sound_on = 1;
    int code = 0;
    ASSERT_TRUE(run_script("click 300 300\n", [&] {
        reset_mouse();
        code = message_bar("Partie sauvegardée"_cp);
    }));
    sound_on = 0;
    EXPECT_EQ(code, 100);
    const auto& tones = headless::tones();
    // The count is exact, not a minimum: unlike alert_bar, this bar stops flashing by itself while
    // input is already waiting.
    ASSERT_EQ(tones.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tones[i].hz, 1500);
        // Each flash is 200 ms of colour, then a 40 ms beep: beeps at 200, 440, 680, 920 and 1160,
        // with the last ending at 1200.
        EXPECT_EQ(tones[i].start_ms, 200 + 240 * static_cast<long long>(i));
    }
    // Five flashes, one cycle, the wait after a press.
    EXPECT_EQ(headless::virtual_ms(), 5 * 240 + 200 + 200);
}

TEST(OutOfMemory, TuneMessageAndAKey) {
    sound_on = 1;
    no_game();
    int next = 0;
    // The message goes to standard error, so capturing must begin before the run.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run_script("key F2\nkey a\n", [&] {
        report_out_of_memory();
        next = wait_event();
    }));
    const std::string err = testing::internal::GetCapturedStderr();
    sound_on = 0;
    EXPECT_NE(err.find("Erreur d'allocation mémoire... Appuyez une touche SVP"), std::string::npos);
    // Entry 3 of the table is error_tune.
    EXPECT_EQ(notes_played(), cues[3].notes);
    // 10 is the code of the a. Had part of F2 been left behind, wait_event would have returned
    // that instead.
    EXPECT_EQ(next, 10) << "the whole extended key was read";
}

} // namespace
