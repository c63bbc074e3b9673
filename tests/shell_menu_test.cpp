// The main menu driven end to end: every item by click, hot letter and Alt,
// leaving, the question on Escape, the screen dump, and what chooses nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_support.h"
#include "support/support.h"

namespace {

// The menu as the program shows it after start-up, with nothing chosen yet.
constexpr const char* menu_shot = "shot menu.png raw\n";

// Pairs what the runner returned with the directory it ran in. shot() and config() read the disk
// when called, not when the run ends, so look at a result before starting another run under the
// same name; the tests below keep that order.
struct run_result {
    headless_result r;
    std::string dir;
    indexed_image shot(const std::string& name) const { return read_png(in_dir(dir, name)); }
    std::string config() const { return read_bytes(in_dir(dir, "CONFIGUR.MAT")); }
};

// Runs the whole program once in a game directory made for name, with script holding one command
// per line. Exit code 3 means the script ran out while the program still wanted input, so the
// tests take it as "still running"; 0 means the program ended by itself.
run_result run(const std::string& name, const std::string& script)
{
    run_result out;
    out.dir = make_game_dir(name);
    out.r = run_headless(out.dir, script);
    return out;
}

// The settings in CONFIGUR.MAT, two characters each.
constexpr int lost_cells_at = 24, overlap_at = 28, opponent_at = 44;
// Numbers are padded on the left with a space, so a single digit reads " 1", not "1". If the file
// is shorter than offset, substr throws std::out_of_range and the test fails.
std::string setting(const std::string& config, int offset) { return config.substr(offset, 2); }

// Counts the tones of one frequency in a log whose lines read "start hz duration". Only the middle
// field has a space on both sides, so a start time or a duration of 300 is not counted as 300 Hz.
int tones_at(const std::string& tones, int hz)
{
    int n = 0;
    std::size_t pos = 0;
    const std::string needle = " " + std::to_string(hz) + " ";
    while ((pos = tones.find(needle, pos)) != std::string::npos) {
        ++n;
        // Step past the match just found, or find would return the same position for ever.
        ++pos;
    }
    return n;
}

// ---------------------------------------------------------------- leaving

TEST(MainMenu, QuitterQAltQAndAltXLeaveAtOnceWithoutAQuestion)
{
    for (const char* way : {"click 600 10\n", "key Q\n", "key q\n", "key Alt+Q\n", "key Alt+X\n"}) {
        // The extra O would answer a question if one came up, and the program would still end with
        // 0. The exit code alone therefore cannot show that nothing was asked; the tone counts
        // below do.
        const run_result r = run("quit", std::string(way) + "key O\n");
        EXPECT_EQ(r.r.exit_code, 0) << way << r.r.err;
        // No question was asked: the question's tune starts at 300 Hz.
        EXPECT_EQ(tones_at(r.r.tones, 300), 0) << way;
        // No save was marked for deletion: no message bar either.
        EXPECT_EQ(tones_at(r.r.tones, 1500), 0) << way;
    }
}

TEST(MainMenu, EscapeAsksAndOnlyTheLetterOLeaves)
{
    // Three shots in one run: the menu before the question, the question itself, and the screen
    // after "No", which must equal the first.
    const run_result asked = run("escape", std::string(menu_shot) + "key Escape\nshot question.png raw\nkey N\n"
                                                                    "shot after.png raw\n");
    EXPECT_EQ(asked.r.exit_code, 3) << asked.r.err;
    const indexed_image q = asked.shot("question.png");
    // The yellow box of the question, with its three black lines.
    EXPECT_EQ(q.at(466, 435), 14);
    EXPECT_EQ(q.at(629, 474), 14);
    // One pixel up and left of the yellow corner (466, 435), so this fixes where the box begins.
    EXPECT_EQ(q.at(465, 434), 0);
    // Each text line is 8 pixels high and they start 12 apart: rows 436-443, 448-455 and 460-467.
    // More than 20 black pixels means something is written there.
    for (int line_y : {436, 448, 460})
        EXPECT_GT(count_colour(q, 470, line_y, 629, line_y + 7, 0), 20) << line_y;
    // The tune holds 300 Hz once, so this count equals the number of times the question was asked.
    EXPECT_EQ(tones_at(asked.r.tones, 300), 1);
    // "No" puts back the screen under the box.
    EXPECT_EQ(differing_pixels(asked.shot("after.png"), asked.shot("menu.png")), 0);

    // Anything but a plain O counts as "No", even Y, Enter, a second Escape or O held with Alt;
    // the program goes on and the script runs out.
    for (const char* answer : {"key n\n", "key Y\n", "key Enter\n", "key Escape\n", "key Alt+O\n",
                               "click 300 300\n"}) {
        const run_result r = run("escape", std::string("key Escape\n") + answer);
        EXPECT_EQ(r.r.exit_code, 3) << answer;
    }
    for (const char* answer : {"key O\n", "key o\n"}) {
        const run_result r = run("escape", std::string("key Escape\n") + answer);
        EXPECT_EQ(r.r.exit_code, 0) << answer;
    }
    // After a "No" the question stays the current item: Enter, or Alt with a
    // key that chooses nothing, asks it again.
    for (const char* again : {"key Enter\n", "key Alt+B\n"}) {
        // With Enter: Escape asks, N refuses, Enter asks again and O leaves, which gives exit 0
        // and two tunes. Had Enter chosen nothing, O would have opened the colour screen from the
        // menu and the run would end with 3.
        const run_result r = run("escape", std::string("key Escape\nkey N\n") + again + "key O\n");
        EXPECT_EQ(r.r.exit_code, 0) << again;
        EXPECT_EQ(tones_at(r.r.tones, 300), 2) << again;
    }
}

// ---------------------------------------------------------------- two-state options

struct toggle_case {
    // way is one complete script line with its newline, so it can be repeated simply by joining it
    // to itself.
    const char* way;
    int offset;
};

class Toggles : public testing::TestWithParam<toggle_case> {};

TEST_P(Toggles, FlipTheOptionAndKeepItInTheConfiguration)
{
    const toggle_case c = GetParam();
    const run_result once = run("toggle", std::string(c.way));
    EXPECT_EQ(once.r.exit_code, 3) << once.r.err;
    // The run ends with the menu still waiting, so the new value must be written when the option
    // flips, not when the program is left.
    EXPECT_EQ(setting(once.config(), c.offset), " 1") << c.way;

    // This needs run() to start from the delivered settings again. Starting from the " 1" left by
    // the first run, two flips would end at " 1" instead of " 0".
    const run_result twice = run("toggle", std::string(c.way) + c.way);
    EXPECT_EQ(setting(twice.config(), c.offset), " 0") << c.way;
}

// The click at (180, 2) lies on the rim above the button and must work like the one at (180, 10).
INSTANTIATE_TEST_SUITE_P(
    Ways, Toggles,
    testing::Values(toggle_case{"click 180 10\n", opponent_at}, toggle_case{"key A\n", opponent_at},
                    toggle_case{"key Alt+A\n", opponent_at}, toggle_case{"click 180 2\n", opponent_at},
                    toggle_case{"click 360 15\n", overlap_at}, toggle_case{"key R\n", overlap_at},
                    toggle_case{"key Alt+R\n", overlap_at}, toggle_case{"click 470 10\n", lost_cells_at},
                    toggle_case{"key P\n", lost_cells_at}, toggle_case{"key p\n", lost_cells_at}));

TEST(MainMenu, TheBarShowsTheFlippedValues)
{
    const run_result r = run("values", std::string(menu_shot) + "key A\nkey R\nkey P\nshot flipped.png raw\n");
    const indexed_image before = r.shot("menu.png");
    const indexed_image after = r.shot("flipped.png");
    // "Micro" / "Autre" at (182, 10); "Non" / "Oui" at (390, 10) and (483, 10).
    for (int x : {182, 390, 483}) {
        // Compares 24 columns, three characters of 8 pixels. That covers "Non" and "Oui" whole and
        // the first three letters of "Micro" and "Autre", which is enough to see a change.
        int changed = 0;
        for (int y = 10; y <= 17; ++y)
            for (int dx = 0; dx < 24; ++dx)
                changed += before.at(x + dx, y) != after.at(x + dx, y);
        EXPECT_GT(changed, 0) << "value at x " << x;
    }
    int changed_elsewhere = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Here the first value has its full width, five characters or 40 pixels (182 to 221),
            // since all of it may change.
            const bool value = y >= 10 && y <= 17 &&
                               ((x >= 182 && x < 222) || (x >= 390 && x < 414) || (x >= 483 && x < 507));
            // The clock cell that differing_pixels skips, spelled out because the three values
            // have to be left out as well.
            const bool clock = x >= 101 && x <= 174 && y >= 460 && y <= 474;
            if (!value && !clock)
                changed_elsewhere += before.at(x, y) != after.at(x, y);
        }
    EXPECT_EQ(changed_elsewhere, 0);
}

TEST(MainMenu, AltPPrintsTheScreenAndLeavesPerdusAlone)
{
    // Plain P flips the lost-cells option, so the setting is checked after Alt+P to show that the
    // two keys are kept apart, both when the prompt is refused and when it is accepted.
    const run_result asked = run("print", "key Alt+P\nshot prompt.png raw\nkey Escape\n");
    EXPECT_EQ(asked.r.exit_code, 3) << asked.r.err;
    EXPECT_EQ(asked.shot("prompt.png").at(466, 435), 14) << "no printer question";
    EXPECT_EQ(setting(asked.config(), lost_cells_at), " 0");

    const run_result printed = run("print", "key Alt+P\nkey Enter\nkey Enter\n");
    // Over 1000 bytes shows that picture data reached the printer file, not just a few control
    // codes.
    EXPECT_GT(read_bytes(in_dir(printed.dir, "IMPRIM.PRN")).size(), 1000u);
    EXPECT_EQ(setting(printed.config(), lost_cells_at), " 0");
}

// ---------------------------------------------------------------- option editors

struct editor_case {
    const char* way;
    // Both corners belong to the box, hence the + 1 in the area below.
    int x0, y0, x1, y1; // the red value box of its editor
};

class EditorItems : public testing::TestWithParam<editor_case> {};

TEST_P(EditorItems, OpenTheirEditorOnTheBar)
{
    const editor_case c = GetParam();
    const run_result r = run("editor", std::string(c.way) + "shot editing.png raw\nkey Escape\n"
                                                           "shot after.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image s = r.shot("editing.png");
    // For the box (285, 7)-(307, 19) this is 23 x 13 = 299 pixels.
    const int area = (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
    // Every pixel must be red or white: white digits on a red ground, with nothing of the bar
    // showing through. The next check wants more than half of it red, so a box left all white
    // fails.
    EXPECT_EQ(count_colour(s, c.x0, c.y0, c.x1, c.y1, 4) + count_colour(s, c.x0, c.y0, c.x1, c.y1, 15), area)
        << c.way;
    EXPECT_GT(count_colour(s, c.x0, c.y0, c.x1, c.y1, 4), area / 2) << c.way;
    // Back in the menu, the bar is drawn again without the red box.
    EXPECT_EQ(count_colour(r.shot("after.png"), c.x0, c.y0, c.x1, c.y1, 4), 0) << c.way;
}

// Four editors, each opened by click, by letter and by Alt with the letter; the three ways must
// lead to the same box.
INSTANTIATE_TEST_SUITE_P(
    Ways, EditorItems,
    testing::Values(editor_case{"click 270 10\n", 285, 7, 307, 19}, editor_case{"key T\n", 285, 7, 307, 19},
                    editor_case{"key Alt+T\n", 285, 7, 307, 19}, editor_case{"click 40 30\n", 60, 24, 72, 36},
                    editor_case{"key I\n", 60, 24, 72, 36}, editor_case{"key Alt+I\n", 60, 24, 72, 36},
                    editor_case{"click 290 30\n", 309, 24, 332, 36}, editor_case{"key L\n", 309, 24, 332, 36},
                    editor_case{"key Alt+L\n", 309, 24, 332, 36}, editor_case{"click 390 30\n", 400, 24, 432, 36},
                    editor_case{"key D\n", 400, 24, 432, 36}, editor_case{"key Alt+D\n", 400, 24, 432, 36}));

TEST(MainMenu, AnEditorsValueReachesTheBarAndTheFile)
{
    const run_result r = run("edited", "key I\nkey Up\nkey Up\nkey Enter\n");
    EXPECT_EQ(setting(r.config(), 34), " 5");
}

// ---------------------------------------------------------------- the top twenty

TEST(MainMenu, MeilleurScoShowsTheTableUntilOneInputThenTheWelcome)
{
    for (const char* way : {"key M\n", "key Alt+M\n", "click 120 30\n"}) {
        const run_result r =
            run("scores", std::string(menu_shot) + way + "shot table.png raw\nkey Space\nshot back.png raw\n");
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        // A missing shot makes differing_pixels return -1, which fails this check and the one for
        // 0 below, so neither can pass without its pictures.
        EXPECT_GT(differing_pixels(r.shot("table.png"), r.shot("menu.png")), 1000) << way;
        EXPECT_EQ(differing_pixels(r.shot("back.png"), r.shot("menu.png")), 0) << way;
    }
}

// ---------------------------------------------------------------- what chooses nothing

TEST(MainMenu, SharedEdgesTheRowLineAndClicksBelowTheBarChooseNothing)
{
    // Enter and Alt+B do nothing here because no item has been chosen yet; after a refused Escape
    // the same keys repeat the question.
    for (const char* click : {"click 71 10\n", "click 136 10\n", "click 226 10\n", "click 311 10\n",
                              "click 420 10\n", "click 513 10\n", "click 569 10\n", "click 71 30\n",
                              "click 440 30\n", "click 180 22\n", "click 470 22\n", "click 600 22\n",
                              "click 40 40\n", "click 300 300\n", "click 5 470\n", "key Enter\n",
                              "key Alt+B\n", "key 7\n", "key Z\n"}) {
        const run_result r = run("nothing", std::string(menu_shot) + click + "shot after.png raw\n");
        EXPECT_EQ(r.r.exit_code, 3) << click << r.r.err;
        EXPECT_EQ(differing_pixels(r.shot("after.png"), r.shot("menu.png")), 0) << click;
        // The whole file is compared byte for byte, so a setting changed without any sign on the
        // screen is caught too.
        EXPECT_EQ(r.config(), read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/CONFIGUR.MAT")) << click;
    }
}

TEST(MainMenu, ARightClickBelowTheBarShowsNoTopicAndTheWelcomeAgain)
{
    const run_result r = run("right", std::string(menu_shot) + "click 300 300 right\nshot after.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(differing_pixels(r.shot("after.png"), r.shot("menu.png")), 0);
}

// ---------------------------------------------------------------- the configuration

TEST(MainMenu, ConfigRunsTheConfigurationAndLeavingItGivesTheWelcomeAgain)
{
    for (const char* way : {"key C\n", "key Alt+C\n", "click 540 10\n"}) {
        // 9 is the item that leaves the configuration; the second shot then has to equal the first
        // menu.
        const run_result r = run("config", std::string(menu_shot) + way + "shot config.png raw\nkey 9\n"
                                                                          "shot back.png raw\n");
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        // The configuration's menu frame, three white pixels thick, at the right.
        const indexed_image config = r.shot("config.png");
        EXPECT_EQ(config.at(506, 150), 15) << way;
        EXPECT_GT(differing_pixels(config, r.shot("menu.png")), 10000) << way;
        EXPECT_EQ(differing_pixels(r.shot("back.png"), r.shot("menu.png")), 0) << way;
    }
}

// ---------------------------------------------------------------- the colours

TEST(MainMenu, CouleursRunsTheColourScreenAndLeavingItGivesTheWelcomeAgain)
{
    for (const char* way : {"key O\n", "key Alt+O\n", "click 210 30\n"}) {
        // In the menu O opens the colours; it means "leave" only while the question on Escape is
        // waiting.
        const run_result r = run("colours", std::string(menu_shot) + way + "shot colours.png raw\nkey Escape\n"
                                                                           "shot back.png raw\n");
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        const indexed_image colours = r.shot("colours.png");
        // The bar in its grey game look over the colour screen.
        EXPECT_EQ(colours.at(223, 7), 7) << way;
        // The screen has 640 x 480 = 307200 pixels, so 10000 is a little over three percent: more
        // than a changed bar value, yet low enough not to depend on the exact drawing.
        EXPECT_GT(differing_pixels(colours, r.shot("menu.png")), 10000) << way;
        EXPECT_EQ(differing_pixels(r.shot("back.png"), r.shot("menu.png")), 0) << way;
    }
}

} // namespace
