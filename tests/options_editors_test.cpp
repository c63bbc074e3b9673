// The in-place editors of the level, board size, time limit and overflow.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/state.h"
#include "options/editors.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/menu.h"
#include "support/support.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

namespace {

// The value of each enumerator is its index into box, so the rows there must stand in this order.
// value(), edit() and stored() take it to pick the setting, the editor and the place in the file.
enum which { level, board_size, time_limit, overflow };

// Both corners belong to the box: 60..72 by 24..36 is 13 by 13, or 169 pixels.
struct bounds {
    int x0, y0, x1, y1;   // the red value box
    int mouse_x, mouse_y; // where the pointer is placed
    int config_offset;    // the setting in CONFIGUR.MAT
};
// The settings are two characters wide in the file, so the level at 34..35 ends just before the
// overflow at 36.
constexpr bounds box[4] = {
    {60, 24, 72, 36, 60, 42, 34},
    {285, 7, 307, 19, 300, 28, 26},
    {309, 24, 332, 36, 310, 42, 30},
    {400, 24, 432, 36, 420, 42, 36},
};

// Each test runs inside its own game directory and from the same settings, because the editors
// work on globals that would otherwise carry over from the test before.
class Editors : public testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        // The old directory has to be noted before the chdir below, as TearDown() goes back to it.
        old_dir = buf;
        dir = make_game_dir("editor");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        game_settings = {};
        game_settings.level = 3;
        game_settings.board_size = 10;
        game_settings.time_limit = 0;
        game_settings.overflow = 0;
        // The refusal tones are counted in most tests, so the sound starts switched on.
        sound_on = 1;
        user_cursor = 0;
    }
    // The working directory belongs to the whole process, so leaving it changed would reach the
    // next test.
    void TearDown() override { ASSERT_EQ(chdir(old_dir.c_str()), 0); }

    // Returns a reference, so the tests both set the starting value and read the result through
    // it.
    std::int16_t& value(which w)
    {
        switch (w) {
        case level: return game_settings.level;
        case board_size: return game_settings.board_size;
        case time_limit: return game_settings.time_limit;
        default: return game_settings.overflow;
        }
    }

    // Runs the editor on the script; the script must make it leave.
    void edit(which w, const std::string& script)
    {
        // Any value but 0 would do here: the check after the run then shows that 0 was set during
        // it and not left over.
        menu_item = 13;
        const bool returned = run_script(script, [w] {
            show_mouse(); // as the start-up leaves it
            switch (w) {
            case level: edit_level(); break;
            case board_size: edit_board_size(); break;
            case time_limit: edit_time_limit(); break;
            case overflow: edit_overflow(); break;
            }
        });
        // A failed ASSERT leaves this helper but not the test that called it, whose own checks
        // still run.
        ASSERT_TRUE(returned) << "the editor did not leave on:\n" << script;
        EXPECT_EQ(menu_item, 0);
    }

    // The refusal tones heard during the last edit.
    int buzzes()
    {
        // A tone counts if both its pitch and its length match; the comparison adds 1 or 0.
        int n = 0;
        for (const headless::tone& t : headless::tones())
            n += t.hz == 500 && t.duration_ms == 200;
        return n;
    }

    // The two characters of the setting in the configuration file.
    std::string stored(which w)
    {
        // Numbers are right-aligned, so 5 reads " 5". substr throws if the file is shorter than
        // the offset.
        return read_bytes(in_dir(dir, "CONFIGUR.MAT")).substr(box[w].config_offset, 2);
    }

    std::string old_dir, dir;
};

TEST_F(Editors, LevelAtNineRefusesEveryStepUpWithTheToneThenHomeGivesOne)
{
    value(level) = 9;
    edit(level, "key Up\nkey Right\nkey +\nclick 600 300 right\nkey Escape\n");
    EXPECT_EQ(value(level), 9);
    // One tone for each of the four refused steps; Escape adds none.
    EXPECT_EQ(buzzes(), 4);

    edit(level, "key Home\nkey Enter\n");
    EXPECT_EQ(value(level), 1);
    // The count starts afresh with each edit, so the four tones from before are gone.
    EXPECT_EQ(buzzes(), 0);
}

TEST_F(Editors, BoardSizeAtFiveRefusesEveryStepDownAndHomeGivesFive)
{
    value(board_size) = 5;
    edit(board_size, "key Down\nkey Left\nclick 10 300\nkey KP_Minus\nkey Escape\n");
    EXPECT_EQ(value(board_size), 5);
    EXPECT_EQ(buzzes(), 4);

    // 17 is far from the lower end, so a 5 can come only from Home.
    value(board_size) = 17;
    edit(board_size, "key Home\nkey Escape\n");
    EXPECT_EQ(value(board_size), 5);
    EXPECT_EQ(stored(board_size), " 5");
}

TEST_F(Editors, StepsFollowKeysAndButtonsWhereverThePointerIs)
{
    value(board_size) = 10;
    // Up, Right, "+", a right click anywhere: four up; Down, Left, a left
    // click on the menu bar itself: three down.
    edit(board_size, "key Up\nkey Right\nkey +\nclick 5 470 right\nkey Down\nkey Left\n"
                     "click 40 10\nkey Escape\n");
    // 10 + 4 - 3 = 11, and no step on the way meets an end of the range, so there is no tone.
    EXPECT_EQ(value(board_size), 11);
    EXPECT_EQ(buzzes(), 0);
}

// The keys leave out the closing Escape, which the test body appends; tones is the number of
// refused steps.
struct time_case {
    int start;
    const char* keys;
    int result;
    int tones;
};

class TimeLimit : public Editors, public testing::WithParamInterface<time_case> {};

TEST_P(TimeLimit, PageKeysStepByTenWithinTheRange)
{
    const time_case c = GetParam();
    value(time_limit) = static_cast<std::int16_t>(c.start);
    edit(time_limit, std::string(c.keys) + "key Escape\n");
    EXPECT_EQ(value(time_limit), c.result);
    EXPECT_EQ(buzzes(), c.tones);
}

// A page step is taken whole or refused, not cut to fit: 9 stays 9 on PageDown while 10 goes to 0.
// PageUp takes 88 to 98 but is refused at 89, although single steps go on to 99.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLimit,
    testing::Values(time_case{88, "key PageUp\n", 98, 0}, time_case{89, "key PageUp\n", 89, 1},
                    time_case{95, "key PageUp\n", 95, 1}, time_case{9, "key PageDown\n", 9, 1},
                    time_case{10, "key PageDown\n", 0, 0}, time_case{0, "key Up\n", 1, 0},
                    time_case{0, "key Down\n", 0, 1}, time_case{98, "key Up\nkey Up\n", 99, 1},
                    time_case{89, "key PageUp\nkey Up\nkey Up\n", 91, 1},
                    time_case{42, "key Home\n", 0, 0}));

TEST_F(Editors, TimeLimitZeroIsShownAsNonAndOneAsANumber)
{
    value(time_limit) = 0;
    edit(time_limit, "key Escape\n");
    const indexed_image non = current_screen(true);
    value(time_limit) = 1;
    edit(time_limit, "key Escape\n");
    const indexed_image one = current_screen(true);
    // "Non" starts at x 309, " 1" has its digit at 322..329.
    EXPECT_GT(count_colour(non, 309, 28, 316, 35, 15), 0);
    // The tens place of " 1" is a space, so no white may stand left of the digit, just where "Non"
    // has its first letter.
    EXPECT_EQ(count_colour(one, 309, 28, 321, 35, 15), 0);
    EXPECT_GT(count_colour(one, 322, 28, 329, 35, 15), 0);
}

TEST_F(Editors, OverflowGoesNonOuiTestAndStopsAndIgnoresHome)
{
    value(overflow) = 0;
    edit(overflow, "key Up\nkey Escape\n");
    EXPECT_EQ(value(overflow), 1);
    // The second edit goes on from 1: the first Up gives 2, the next is refused with a tone, and
    // Home neither moves the value nor sounds.
    edit(overflow, "key Up\nkey Up\nkey Home\nkey Escape\n");
    EXPECT_EQ(value(overflow), 2);
    EXPECT_EQ(buzzes(), 1);
    EXPECT_EQ(stored(overflow), " 2");
}

TEST_F(Editors, ValuesOutsideTheRangeAreKeptAndStepBackTowardsIt)
{
    // 12 lies above the highest level, 9. A step up is refused without pulling the value back to
    // 9, and a step down gives 11, still outside but accepted.
    value(level) = 12;
    edit(level, "key Up\nkey Escape\n");
    EXPECT_EQ(value(level), 12);
    EXPECT_EQ(buzzes(), 1);
    edit(level, "key Down\nkey Escape\n");
    EXPECT_EQ(value(level), 11);
    EXPECT_EQ(buzzes(), 0);
}

TEST_F(Editors, EveryLeavingCodeLeavesAndTheValueStaysAsEdited)
{
    for (const char* leave : {"key Escape\n", "key Enter\n", "click 300 300 left+right\n",
                              "click 300 300 middle\n"}) {
        // Set again for each way of leaving, so every round runs from 4 to 6. Both buttons
        // together, or the middle one, leave instead of stepping.
        value(level) = 4;
        edit(level, std::string("key Up\nkey Up\n") + leave);
        EXPECT_EQ(value(level), 6) << leave;
        EXPECT_EQ(stored(level), " 6") << leave;
    }
}

TEST_F(Editors, TheConfigurationIsWrittenEvenWhenNothingChanged)
{
    std::string bytes = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    // Offset 34 is the level. The file now says 8 and the memory 5, so " 5" can appear only if the
    // editor writes on leaving.
    bytes.replace(34, 2, " 8");
    ASSERT_TRUE(write_bytes(in_dir(dir, "CONFIGUR.MAT"), bytes));
    value(level) = 5;
    edit(level, "key Escape\n");
    EXPECT_EQ(stored(level), " 5");
}

TEST_F(Editors, OtherKeysChangeNothing)
{
    value(level) = 5;
    edit(level, "key 7\nkey A\nkey F1\nkey PageUp\nkey Space\nkey Escape\n");
    EXPECT_EQ(value(level), 5);
    // Ignored keys differ from refused steps in that they make no tone.
    EXPECT_EQ(buzzes(), 0);
}

TEST_F(Editors, TheValueStandsInARedBoxAndThePointerIsPlacedBesideIt)
{
    for (which w : {level, board_size, time_limit, overflow}) {
        edit(w, "key Escape\n");
        const indexed_image s = current_screen(true);
        const bounds& b = box[w];
        const int area = (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
        const int red = count_colour(s, b.x0, b.y0, b.x1, b.y1, 4);
        const int white = count_colour(s, b.x0, b.y0, b.x1, b.y1, 15);
        // Red and white together fill the area, so no third colour is left inside the box.
        EXPECT_EQ(red + white, area) << "box " << w;
        EXPECT_GT(white, 0) << "box " << w;
        // The outline is red too.
        EXPECT_EQ(s.at(b.x0, b.y0), 4);
        EXPECT_EQ(s.at(b.x1, b.y1), 4);
        // The visible pointer (the arrow again after the editor) is drawn
        // from the position the editor gave it, its hot spot top left.
        const indexed_image seen = current_screen(false);
        // The limits start outside the screen and shrink onto the differing pixels. If no pointer
        // is drawn, left stays 640 and the last check below fails.
        int left = 640, top = 480, right = -1, bottom = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (seen.at(x, y) != s.at(x, y)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        EXPECT_GE(left, b.mouse_x) << "box " << w;
        EXPECT_GE(top, b.mouse_y) << "box " << w;
        // The pointer image may reach at most 16 pixels from its position in each direction.
        EXPECT_LE(right, b.mouse_x + 15) << "box " << w;
        EXPECT_LE(bottom, b.mouse_y + 15) << "box " << w;
        EXPECT_LE(left, b.mouse_x + 2) << "box " << w;
    }
}

TEST_F(Editors, NoToneWhenTheSoundIsOff)
{
    sound_on = 0;
    value(level) = 9;
    // The same refused step gives a tone in the tests above, where the sound is on.
    edit(level, "key Up\nkey Escape\n");
    EXPECT_EQ(buzzes(), 0);
}

} // namespace
