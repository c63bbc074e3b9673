// The mouse cursor chooser (configuration item 2): its panel, the steps by
// key and by pad and their bounds, the shape really in force at the pointer,
// Escape restoring, Enter saving, and the clicks that leave it or hand
// themselves to the configuration menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config_support.h"
#include "platform/cp437.h"
#include "support/support.h"

using namespace config_test;

namespace {

constexpr int cursor_at = 184;
constexpr int opaque_at = 32;

std::string field(int value) { return value < 10 ? " " + std::to_string(value) : std::to_string(value); }

run_result run(const std::string& name, const std::string& script, int cursor)
{
    return run_with_config(name, script, cursor_at, field(cursor));
}

std::string saved_cursor(const run_result& r) { return r.config().substr(cursor_at, 2); }

// The chooser's panel is up: its yellow preview well.
bool chooser_shown(const indexed_image& shot) { return shot.at(280, 375) == 14; }

// The shape of cursor n at (x, y), from a shot and the raw screen of the
// same moment.
int shape_mismatches(const run_result& r, const std::string& shot, const std::string& raw, int x, int y, int n)
{
    const indexed_image s = r.shot(shot);
    const indexed_image w = r.shot(raw);
    if (s.empty() || w.empty())
        return -1;
    return cursor_mismatches(s, w, x, y, n);
}

// ---------------------------------------------------------------- the panel

TEST(ConfigCursor, ThePanelThePadAndThePointerInTheWell)
{
    const run_result r = run("panel", "key c\nkey 2\nshot panel.png\nshot raw.png raw\n", 0);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image p = r.shot("raw.png");
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(pressed_items(p), "2");
    EXPECT_EQ(text_mismatches(p, 150, 50, "CHOIX CURSEUR DE SOURIS", 0), 0);
    EXPECT_EQ(text_mismatches(p, 70, 240, "MODIFIER L'ASPECT DU CURSEUR DE LA SOURIS", 0), 0);
    EXPECT_EQ(text_mismatches(p, 70, 243, "_________________________________________", 0), 0);
    EXPECT_EQ(text_mismatches(p, 35, 260, "Avec les flèches <haut> ou <bas> du clavier,faites"_cp, 0), 0);
    EXPECT_EQ(text_mismatches(p, 35, 275, "défiler les différents curseurs disponibles."_cp, 0), 0);
    EXPECT_EQ(text_mismatches(p, 35, 290, "Quand vous avez trouvé celui qui vous convient,"_cp, 0), 0);
    EXPECT_EQ(text_mismatches(p, 35, 305, "faites <Entrée> ou <Echap> pour valider le choix."_cp, 0), 0);
    EXPECT_EQ(text_mismatches(p, 50, 360, "Voici le curseur actuel:", 0), 0);
    // The well, the pad box (grey, white outline) and its six light cyan
    // buttons with their glyphs.
    EXPECT_TRUE(chooser_shown(p));
    EXPECT_EQ(p.at(345, 370), 15);
    EXPECT_EQ(p.at(347, 370), 7);
    for (const auto& [x, y] : {std::pair{352, 340}, {392, 340}, {352, 365}, {392, 365}, {352, 390}, {352, 415}})
        EXPECT_EQ(p.at(x, y), 11) << x << " " << y;
    EXPECT_EQ(text_mismatches(p, 357, 332, "\x18", 0), 0);
    EXPECT_EQ(text_mismatches(p, 382, 332, "\x1A", 0), 0);
    EXPECT_EQ(text_mismatches(p, 357, 357, "\x19", 0), 0);
    EXPECT_EQ(text_mismatches(p, 382, 357, "\x1B", 0), 0);
    EXPECT_EQ(text_mismatches(p, 362, 383, "\x11\xC4\xD9", 0), 0);
    EXPECT_EQ(text_mismatches(p, 353, 407, "Echap", 0), 0);
    // The pointer in the well: cursor 0 is the standard arrow.
    EXPECT_EQ(shape_mismatches(r, "panel.png", "raw.png", 275, 355, 3), 0);
}

// ---------------------------------------------------------------- steps and bounds

struct step_case {
    int start;
    const char* inputs;
    int saved;
};

void PrintTo(const step_case& c, std::ostream* os_) { auto& os = *os_; os << c.start << ": " << c.inputs; }

class ConfigCursorSteps : public testing::TestWithParam<step_case> {};

TEST_P(ConfigCursorSteps, StayWithinZeroAndTwenty)
{
    const step_case c = GetParam();
    const run_result r = run("steps", std::string("key c\nkey 2\n") + c.inputs + "shot after.png raw\n", c.start);
    EXPECT_EQ(r.r.exit_code, 3) << c.inputs << r.r.err;
    EXPECT_EQ(saved_cursor(r), field(c.saved)) << c.inputs;
    // Back in the configuration menu.
    const indexed_image after = r.shot("after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_FALSE(chooser_shown(after));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConfigCursorSteps,
    testing::Values(
        // At the top: forward stays at 20.
        step_case{19, "key Up\nkey Up\nkey Down\nkey Enter\n", 19},
        step_case{19, "key Right\nkey Right\nkey Left\nkey Enter\n", 19},
        step_case{19, "key +\nkey +\nkey KP_Minus\nkey Enter\n", 19},
        step_case{19, "click 360 335\nclick 385 335\nclick 360 360\nkey Enter\n", 19},
        step_case{19, "key Up\nkey Enter\n", 20},
        // At the bottom: back stays at 0.
        step_case{1, "key Down\nkey Down\nkey Up\nkey Enter\n", 1},
        step_case{1, "key Left\nkey Left\nkey Right\nkey Enter\n", 1},
        step_case{1, "click 360 360\nclick 385 360\nclick 360 335\nclick 372 385\n", 1},
        step_case{1, "key Down\nkey Enter\n", 0},
        // The pad by y alone: between the buttons of a row, and its edges.
        step_case{5, "click 372 330\nkey Enter\n", 6},
        step_case{5, "click 346 321\nclick 399 346\nkey Enter\n", 7},
        step_case{5, "click 346 347\nclick 399 371\nkey Enter\n", 3},
        step_case{5, "click 372 330\nclick 399 372\n", 6},
        step_case{5, "click 372 330\nclick 346 396\n", 6},
        // Inputs that change nothing: letters, digits, both buttons.
        step_case{5, "key A\nkey 7\nkey Space\nclick 372 330 left+right\nkey Enter\n", 5}));

TEST(ConfigCursor, EveryStepPutsTheShapeInForceAtThePointer)
{
    const run_result r = run("shapes",
                             "key c\nkey 2\nshot s17.png\nshot r17.png raw\n"
                             "key Up\nshot s18.png\nshot r18.png raw\n"
                             "key Up\nshot s19.png\nshot r19.png raw\n"
                             "key Up\nshot s20.png\nshot r20.png raw\n"
                             "key Up\nshot t20.png\nshot u20.png raw\n",
                             17);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    for (int n : {17, 18, 19, 20}) {
        const std::string k = std::to_string(n);
        EXPECT_EQ(shape_mismatches(r, "s" + k + ".png", "r" + k + ".png", 275, 355, n), 0) << n;
    }
    EXPECT_EQ(shape_mismatches(r, "t20.png", "u20.png", 275, 355, 20), 0);
    // The shapes really differ: 19 is not 20.
    EXPECT_GT(shape_mismatches(r, "s19.png", "r19.png", 275, 355, 20), 0);
}

TEST(ConfigCursor, ZeroAndThreeShowTheSameArrow)
{
    const run_result r = run("arrow", "key c\nkey 2\nkey Up\nkey Up\nkey Up\nshot s3.png\nshot r3.png raw\n"
                                      "key Down\nkey Down\nkey Down\nshot s0.png\nshot r0.png raw\n",
                             0);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(shape_mismatches(r, "s3.png", "r3.png", 275, 355, 3), 0);
    EXPECT_EQ(shape_mismatches(r, "s0.png", "r0.png", 275, 355, 3), 0);
}

TEST(ConfigCursor, AKeyParksThePointerInTheWellAgain)
{
    const run_result r = run("park", "key c\nkey 2\nclick 372 330\nshot pad.png\nshot padraw.png raw\n"
                                     "key A\nshot well.png\nshot wellraw.png raw\n",
                             4);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(shape_mismatches(r, "pad.png", "padraw.png", 372, 330, 5), 0);
    EXPECT_EQ(shape_mismatches(r, "well.png", "wellraw.png", 275, 355, 5), 0);
}

// ---------------------------------------------------------------- keep and restore

TEST(ConfigCursor, EscapeRestoresTheEntryShapeAndSavesNothing)
{
    for (const char* way : {"key Escape\n", "click 372 410\n", "click 346 424\n"}) {
        const run_result r = run("escape", std::string("key c\nkey 2\nkey Up\nkey Up\nkey Up\n") + way +
                                               "shot after.png\nshot raw.png raw\n",
                                 5);
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        EXPECT_FALSE(config_written(r)) << way;
        EXPECT_EQ(saved_cursor(r), " 5") << way;
        // Back in the menu, the pointer on item 2 with the entry shape.
        EXPECT_EQ(shape_mismatches(r, "after.png", "raw.png", 605, 103, 5), 0) << way;
        const indexed_image after = r.shot("raw.png");
        EXPECT_FALSE(chooser_shown(after)) << way;
        EXPECT_EQ(pressed_items(after), "2") << way;
    }
}

TEST(ConfigCursor, EnterSavesTheWholeConfigurationRecord)
{
    // Item 3 changes the block cursors; the chooser's Enter stores them with
    // the pointer's shape.
    for (const char* way : {"key Enter\n", "click 372 385\n"}) {
        const run_result r = run("enter", std::string("key c\nkey 3\nkey 2\nkey Up\nkey Up\n") + way +
                                              "shot after.png\nshot raw.png raw\nkey 9\nkey q\n",
                                 7);
        EXPECT_EQ(r.r.exit_code, 0) << way << r.r.err;
        EXPECT_EQ(saved_cursor(r), " 9") << way;
        EXPECT_EQ(r.config().substr(opaque_at, 2), " 0") << way;
        EXPECT_EQ(shape_mismatches(r, "after.png", "raw.png", 605, 103, 9), 0) << way;
    }
}

// ---------------------------------------------------------------- leaving by a click

class ConfigCursorLeave : public testing::TestWithParam<const char*> {};

TEST_P(ConfigCursorLeave, AClickOutsideThePadLeavesTheConfiguration)
{
    // The shape stays in force in the main menu, but only Enter saves it.
    const run_result r = run("leave", std::string("key c\nkey 2\nkey Up\n") + GetParam() +
                                          "shot menu.png\nshot raw.png raw\nkey q\n",
                             5);
    EXPECT_EQ(r.r.exit_code, 0) << GetParam() << r.r.err;
    const indexed_image menu = r.shot("raw.png");
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu.at(510, 60), 14) << "the configuration is still there";
    EXPECT_EQ(shape_mismatches(r, "menu.png", "raw.png", 625, 15, 6), 0) << GetParam();
    EXPECT_EQ(saved_cursor(r), " 5");
}

INSTANTIATE_TEST_SUITE_P(Clicks, ConfigCursorLeave,
                         testing::Values("click 280 360\n",        // the preview well
                                         "click 100 300\n",        // the work panel
                                         "click 345 330\n",        // just left of the pad
                                         "click 400 330\n",        // just right of it
                                         "click 372 320\n",        // just above it
                                         "click 372 425\n",        // just below it
                                         "click 511 80\n",         // beside the menu
                                         "click 300 29\n",         // above y 30
                                         "click 300 29 right\n",   // above y 30, right button
                                         "click 100 300 right\n"));

TEST(ConfigCursor, AClickOnTheMenuStartsThatItemAtOnce)
{
    const run_result r = run("menu_click", "key c\nkey 2\nkey Up\nclick 560 165\nshot memory.png raw\nkey Space\n"
                                           "shot after.png raw\n",
                             5);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image memory = r.shot("memory.png");
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(text_mismatches(memory, 90, 240, "MEMOIRE DISPONIBLE SOUS LE PROGRAMME", 0), 0);
    EXPECT_EQ(pressed_items(memory), "5");
    EXPECT_EQ(pressed_items(r.shot("after.png")), "5");
    EXPECT_FALSE(config_written(r));
}

TEST(ConfigCursor, AClickOnItemNineLeavesAsItemNine)
{
    const run_result r = run("menu_nine", "key c\nkey 2\nclick 560 245\nshot menu.png raw\nkey q\n", 5);
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    EXPECT_NE(r.shot("menu.png").at(510, 60), 14);
}

TEST(ConfigCursor, ARightClickOnTheMenuShowsThatItemsHelpOnce)
{
    const run_result r = run("menu_right", "key c\nkey 2\nclick 560 165 right\nshot help.png raw\nkey Escape\n"
                                           "shot after.png raw\n",
                             5);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image help = r.shot("help.png");
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(text_mismatches(help, 345, 90, "LA MEMOIRE DISPONIBLE", 0), 0);
    // Closed once, the help is gone: the menu again, the left side cleared,
    // no item current.
    const indexed_image after = r.shot("after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.at(510, 60), 14);
    EXPECT_EQ(pressed_items(after), "");
    EXPECT_EQ(count_colour(after, 2, 47, 500, 442, 7), (500 - 2 + 1) * (442 - 47 + 1));
}

TEST(ConfigCursor, AltPPrintsAndTheChooserGoesOn)
{
    const run_result r = run("alt_p", "key c\nkey 2\nkey Alt+P\nshot prompt.png raw\nkey Enter\nkey Enter\n"
                                      "shot chooser.png raw\nkey Up\nkey Enter\n",
                             5);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(r.shot("prompt.png").at(466, 435), 14) << "no printer question";
    EXPECT_GT(r.file("IMPRIM.PRN").size(), 1000u);
    EXPECT_TRUE(chooser_shown(r.shot("chooser.png")));
    EXPECT_EQ(saved_cursor(r), " 6");
}

} // namespace
