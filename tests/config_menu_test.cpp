// The configuration menu driven end to end from the main menu's "Config":
// the entry, the highlight and its wrapping, the keys and clicks that choose
// or leave, the right clicks and their help topics, the two toggles, the
// free-memory screen and the purge of the score table.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "config_support.h"
#include "platform/cp437.h"
#include "support/support.h"

using namespace config_test;

namespace {

// An empty config argument leaves the game directory's own CONFIGUR.MAT in place, so an empty
// configuration file cannot be asked for through this helper. The file has to be written before
// run_headless, because the script starts the program at once.
run_result run(const std::string& name, const std::string& script, const std::string& config = "")
{
    run_result out;
    out.dir = make_game_dir(name);
    if (!config.empty())
        write_bytes(in_dir(out.dir, "CONFIGUR.MAT"), config);
    out.r = run_headless(out.dir, script);
    return out;
}

// The work panel's place below the help panel.
bool work_panel_hatched(const indexed_image& shot) { return hatched(shot, 21, 231, 449, 429); }

// The printer list is up: its first row, light cyan or (the model in force) red.
bool printer_list_shown(const indexed_image& shot)
{
    // One sample pixel stands for the whole list, and both colours are accepted because the first
    // row turns red when it holds the model in force.
    const int c = shot.at(227, 249);
    return c == 11 || c == 4;
}

// Where the pointer is: the top-left corner of what the cursor changed.
struct point {
    // Both stay -1 when the two images are identical, that is, when no pointer was drawn.
    int x = -1, y = -1;
};
// Both shots must come from the same moment, one with the pointer and one raw, or other changes on
// the screen would count as pointer. Pixels where the cursor has the colour of the background are
// not seen, so this is the corner of the visible change.
point pointer_at(const indexed_image& shot, const indexed_image& raw)
{
    point p;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (shot.at(x, y) != raw.at(x, y)) {
                // The -1 start value must be replaced outright, since std::min would keep it for
                // ever. Later rows of the shape can reach further left than the first, so x is
                // compared on every row.
                p.x = p.x < 0 ? x : std::min(p.x, x);
                // Rows are scanned from the top, so the first difference found already has the
                // smallest y.
                p.y = p.y < 0 ? y : p.y;
            }
    return p;
}

// The help window's heading: line 1 of the topic found by its key.
std::string help_heading(const std::string& key)
{
    // The help file is read as records of 1029 bytes: the key in bytes 0 to 26 and the heading in
    // bytes 49 to 94. Taking the expected heading from the data keeps the tests in step with its
    // wording.
    const std::string aide = read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/AIDE.TXT");
    for (std::size_t at = 0; at + 27 <= aide.size(); at += 1029)
        if (aide.compare(at, 27, key) == 0)
        {
            std::string heading = aide.substr(at + 49, 46);
            // For an all-blank heading find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole string is erased and the result is empty.
            heading.erase(heading.find_last_not_of(' ') + 1);
            return heading;
        }
    // ADD_FAILURE marks the test as failed without leaving it, so a value still has to be
    // returned.
    ADD_FAILURE() << "no topic " << key;
    return "";
}

// Two shots show the same screen within a rectangle.
int differing(const indexed_image& a, const indexed_image& b, int left, int top, int right, int bottom)
{
    // All four edges are inclusive, and each pixel with a different colour index adds one.
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

// ---------------------------------------------------------------- entry

TEST(ConfigMenu, EntryPressesItemOneWithItsExplanationAndPointsAtItemNine)
{
    const run_result r = run("entry", "key c\nshot entry.png\nshot raw.png raw\n");
    // Scripts that stop while the program is still running expect 3, and those that quit it expect
    // 0. A 3 here therefore also shows that the program did not end early.
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image shot = r.shot("entry.png");
    const indexed_image raw = r.shot("raw.png");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(raw.empty());

    // The menu: white frame 3 pixels thick, grey box, dark grey title bar
    // outlined and titled in yellow.
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(raw.at(560, 43 + d), 15) << d;
    EXPECT_EQ(raw.at(508, 150), 7);
    // This pixel of the title bar's yellow outline serves the later tests as the sign that the
    // configuration menu is on the screen.
    EXPECT_EQ(raw.at(510, 60), 14);
    EXPECT_EQ(raw.at(511, 52), 8);
    EXPECT_EQ(text_mismatches(raw, 513, 57, "CONFIGURATION", 14), 0);
    EXPECT_EQ(pressed_items(raw), "1");
    EXPECT_EQ(text_mismatches(raw, 516, 82, "1 Imprimante", 15), 0);
    // Item texts are 20 pixels apart: item 1 is at y 82, so item 8 is at 82 + 7 * 20 = 222.
    EXPECT_EQ(text_mismatches(raw, 516, 222, "8 Purge scor", 15), 0);
    // The two words: opaque cursors and sound on, as CONFIGUR.MAT says.
    EXPECT_EQ(text_mismatches(raw, 573, 122, "opaqu", 15), 0);
    EXPECT_EQ(text_mismatches(raw, 570, 183, "Oui", 15), 0);

    // The explanation of item 1 in the green help panel.
    EXPECT_EQ(raw.at(20, 100), 0);
    EXPECT_EQ(raw.at(300, 200), 10);
    EXPECT_EQ(text_mismatches(raw, 150, 50, "  CHOIX DE L'IMPRIMANTE", 0), 0);
    // The underline is drawn only 3 pixels below the title, so the two rows of character cells
    // overlap. Its black line falls on the last row of its cells, y 60.
    EXPECT_EQ(text_mismatches(raw, 150, 53, "  _____________________", 0), 0);
    // Explanation lines are 15 pixels apart from y 70, so the checks at 100 and 130 are the third
    // and fifth lines. The strings must match the screen letter for letter, spacing included.
    EXPECT_EQ(text_mismatches(raw, 30, 70, "Pour les sorties normales prévues par le programme"_cp, 0), 0);
    EXPECT_EQ(text_mismatches(raw, 30, 100, "si vous voulez fairedes copies d'écran, il"_cp, 0), 0);
    EXPECT_EQ(text_mismatches(raw, 30, 130, "soit sélectionnée."_cp, 0), 0);

    // Below it the hatched left area, the rest of the work area plain grey.
    EXPECT_TRUE(work_panel_hatched(raw));
    EXPECT_EQ(raw.at(20, 300), 2);
    EXPECT_EQ(raw.at(480, 300), 7);

    // The expected corner lies within the part of item 9 that accepts clicks, x 512 to 614 and y
    // 235 to 252.
    const point p = pointer_at(shot, raw);
    EXPECT_EQ(p.x, 605);
    EXPECT_EQ(p.y, 248);
}

TEST(ConfigMenu, GoldenWithItemThreeCurrent)
{
    // Entry makes item 1 current, so two steps down reach item 3. The raw shot keeps the pointer
    // out of the reference picture.
    const run_result r = run("golden", "key c\nkey Down\nkey Down\nshot three.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image shot = r.shot("three.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(pressed_items(shot), "3");
    expect_golden(shot, "config_menu_item_3");
}

// ---------------------------------------------------------------- the highlight

struct highlight_case {
    // Every script line carries its own newline, because the shot command is appended directly
    // after it.
    const char* keys;
    // The digit that pressed_items should report, or an empty string when no button is pressed.
    const char* pressed;
};

// GoogleTest finds this by argument type and uses it to print the parameter. Without it the struct
// would be dumped as raw bytes, here two pointer values that say nothing about the case.
void PrintTo(const highlight_case& c, std::ostream* os_) { auto& os = *os_; os << c.keys; }

class ConfigHighlight : public testing::TestWithParam<highlight_case> {};

TEST_P(ConfigHighlight, UpAndDownWrapAndPassThroughTheEmptyItems)
{
    const highlight_case c = GetParam();
    const run_result r = run("highlight", std::string("key c\n") + c.keys + "shot after.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image shot = r.shot("after.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(pressed_items(shot), c.pressed) << c.keys;
    // Moving the highlight must not open the item it lands on, so the work panel has to keep its
    // hatching.
    EXPECT_TRUE(work_panel_hatched(shot)) << c.keys;
}

// All cases but the last two count from item 1. Six Ups go 9, 8, 7, 6, 5, 4, and eight Downs reach
// 9 while a ninth wraps to 1. Items 4 and 7 count as steps although they have no title.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigHighlight,
    testing::Values(highlight_case{"key Up\n", "9"},
                    highlight_case{"key Up\nkey Down\n", "1"},
                    highlight_case{"key Down\nkey Down\nkey Down\n", "4"},
                    highlight_case{"key Up\nkey Up\nkey Up\n", "7"},
                    highlight_case{"key Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\n", "4"},
                    highlight_case{"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                                   "key Down\nkey Down\n",
                                   "9"},
                    highlight_case{"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                                   "key Down\nkey Down\nkey Down\n",
                                   "1"},
                    // No item current: Down gives 1, Up gives 9.
                    highlight_case{"key L\nkey Down\n", "1"},
                    highlight_case{"key Alt+L\nkey Up\n", "9"}));

TEST(ConfigMenu, EachItemsExplanationWithItsTitleAndUnderline)
{
    struct explained {
        int item;
        // Left edge of the title. Item 9 needs 70 because its 42 characters take 336 pixels: from
        // 150 they would end at 486, beyond the panel's last column checked, 448.
        int x;
        const char* title;
        const char* underline;
        int line; // index of the line checked
        const char* text;
    };
    const explained items[] = {
        {2, 150, "CHOIX CURSEUR DE SOURIS", "_______________________", 3,
         "faire défiler les choix Appuyez sur <Entrée> ou"_cp},
        {3, 150, "CHOIX CURSEUR DE JEU OPAQUE OU NON", "__________________________________", 4,
         "qu'il y a à l'écran avec les couleurs"_cp},
        {4, 150, "", "____________________________", 0, ""},
        {5, 150, "MEMOIRE DISPONIBLE", "__________________", 1, "libre,quand le programme est chargé."_cp},
        {6, 150, "SON EN SERVICE OU NON", "_____________________", 1,
         "il y a émission d'un son Si vous voulez travail-"_cp},
        {7, 150, "", "________________________________", 0, ""},
        {8, 150, "PURGE DU FICHIER DES SCORES", "___________________________", 2, "que vous n'arrivez plus à "_cp},
        {9, 70, "QUITTER LE SOUS-PROGRAMME DE CONFIGURATION", "__________________________________________", 4,
         "ou valider avec <Entrée> ou faire        <Echap>"_cp},
    };
    // One run serves all eight items. Each Down moves on by one from item 1, so the table must
    // stay in item order from 2 without gaps, or the shots would be named after the wrong item.
    std::string script = "key c\n";
    for (const explained& e : items)
        script += "key Down\nshot item" + std::to_string(e.item) + ".png raw\n";
    const run_result r = run("explanations", script);
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    for (const explained& e : items) {
        const indexed_image shot = r.shot("item" + std::to_string(e.item) + ".png");
        ASSERT_FALSE(shot.empty()) << e.item;
        EXPECT_EQ(pressed_items(shot), std::string(1, static_cast<char>('0' + e.item)));
        EXPECT_EQ(text_mismatches(shot, e.x, 50, e.title, 0), 0) << e.item;
        EXPECT_EQ(text_mismatches(shot, e.x, 53, e.underline, 0), 0) << e.item;
        EXPECT_EQ(text_mismatches(shot, 30, 70 + 15 * e.line, e.text, 0), 0) << e.item;
        // The underline is exactly as long as asked: nothing after it.
        const int end = e.x + 8 * static_cast<int>(std::string(e.underline).size());
        // For item 5 the 18 underscores take 144 pixels, so the line ends before x 294, and row 60
        // must hold no black from there to 448.
        EXPECT_EQ(count_colour(shot, end, 60, 448, 60, 0), 0) << e.item;
        // Empty strings cannot reveal stray text, so these items are checked by counting black in
        // the whole panel. An underscore gives 8 pixels in one row, and anything else drawn in
        // black would raise the total.
        if (e.item == 4 || e.item == 7) {
            // Only the underline is drawn.
            EXPECT_EQ(count_colour(shot, 22, 47, 448, 218, 0), 8 * static_cast<int>(std::string(e.underline).size()));
        }
    }
    // Item 9's empty third line and the spacing of its last lines.
    const indexed_image nine = r.shot("item9.png");
    // The third line would fill rows 100 to 107, from 70 + 2 * 15, so no black may appear there.
    EXPECT_EQ(count_colour(nine, 22, 100, 448, 107, 0), 0);
    EXPECT_EQ(text_mismatches(nine, 30, 115, "Vous pouvez entrer <9> ou bien encore     <Q>", 0), 0);
    EXPECT_EQ(text_mismatches(nine, 30, 145, "pour sortir du s/menu.", 0), 0);
}

// ---------------------------------------------------------------- keys that do nothing

TEST(ConfigMenu, AnIdleKeyRaisesItemOneButEnterStillOpensThePrinterChoice)
{
    // The idle key releases the button but keeps item 1 as the current item: its explanation
    // stays, and Enter still acts on it. Letter L, tested next, clears the current item as well.
    const run_result r = run("idle", "key c\nkey X\nshot x.png raw\nkey Enter\nshot enter.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image x = r.shot("x.png");
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(pressed_items(x), "");
    EXPECT_EQ(text_mismatches(x, 150, 50, "  CHOIX DE L'IMPRIMANTE", 0), 0);
    EXPECT_TRUE(work_panel_hatched(x));
    const indexed_image enter = r.shot("enter.png");
    ASSERT_FALSE(enter.empty());
    EXPECT_TRUE(printer_list_shown(enter));
    EXPECT_EQ(pressed_items(enter), "1");
}

TEST(ConfigMenu, LetterLLeavesNoItemCurrentAndEnterThenOpensNothing)
{
    const run_result r = run("letter_l", "key c\nkey L\nshot l.png raw\nkey Enter\nshot enter.png raw\n"
                                         "key Down\nshot down.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image l = r.shot("l.png");
    const indexed_image enter = r.shot("enter.png");
    const indexed_image down = r.shot("down.png");
    ASSERT_FALSE(enter.empty());
    EXPECT_EQ(pressed_items(l), "");
    EXPECT_EQ(pressed_items(enter), "");
    EXPECT_TRUE(work_panel_hatched(enter));
    // The explanation disappears together with the current item, which tells this state from the
    // one an idle key leaves.
    EXPECT_TRUE(help_panel_empty(enter));
    EXPECT_EQ(pressed_items(down), "1");
    EXPECT_EQ(text_mismatches(down, 150, 50, "  CHOIX DE L'IMPRIMANTE", 0), 0);
}

TEST(ConfigMenu, EmptyItemsCanBeChosenAndDoNothing)
{
    const run_result r = run("empty_items", "key c\nkey 4\nshot four.png raw\nkey 7\nshot seven.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    for (const char* name : {"four.png", "seven.png"}) {
        const indexed_image shot = r.shot(name);
        ASSERT_FALSE(shot.empty());
        // The first letter of the file name picks the expected digit: f for item 4, otherwise item
        // 7.
        EXPECT_EQ(pressed_items(shot), name[0] == 'f' ? "4" : "7");
        EXPECT_TRUE(work_panel_hatched(shot)) << name;
    }
}

// ---------------------------------------------------------------- toggles

TEST(ConfigMenu, SixTurnsSoundOffAndOnWithNoItemCurrentAfterEach)
{
    // Item 5's screen plays the prompt tune (300, 500, 700 Hz) only while
    // the sound is on.
    const run_result r = run("sound",
                             "key c\nkey 6\nshot off.png raw\n"
                             "key 5\nkey Space\n"
                             "key 6\nshot on.png raw\n"
                             "key 5\nkey Space\nkey 9\nkey q\n");
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    const indexed_image off = r.shot("off.png");
    const indexed_image on = r.shot("on.png");
    ASSERT_FALSE(off.empty());
    ASSERT_FALSE(on.empty());
    // Switching the sound leaves no item current, in contrast to item 3, which stays pressed after
    // its toggle.
    EXPECT_EQ(pressed_items(off), "");
    EXPECT_EQ(pressed_items(on), "");
    EXPECT_TRUE(help_panel_empty(off));
    EXPECT_TRUE(help_panel_empty(on));
    EXPECT_TRUE(work_panel_hatched(off));
    EXPECT_EQ(text_mismatches(off, 570, 183, "Non", 15), 0);
    EXPECT_EQ(text_mismatches(on, 570, 183, "Oui", 15), 0);
    // The script opens item 5 twice, first with the sound off and then with it on. One 700 Hz tone
    // therefore means that the first visit was silent and the second played the tune.
    EXPECT_EQ(tones_at(r.r.tones, 700), 1) << r.r.tones;

    // The sound setting is never written to the file.
    EXPECT_EQ(r.config()[183], '1');
}

TEST(ConfigMenu, LetterSAndAltSToggleTheSoundToo)
{
    // Each way gets a fresh run, so each starts with the sound on and one input must show "Non".
    // The click at y 185 falls in the middle of item 6's band.
    for (const char* way : {"key S\n", "key s\n", "key Alt+S\n", "click 560 185\n"}) {
        const run_result r = run("sound_keys", std::string("key c\n") + way + "shot off.png raw\n");
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        const indexed_image off = r.shot("off.png");
        ASSERT_FALSE(off.empty()) << way;
        EXPECT_EQ(text_mismatches(off, 570, 183, "Non", 15), 0) << way;
        EXPECT_EQ(pressed_items(off), "") << way;
    }
}

TEST(ConfigMenu, ThreeTogglesTheBlockCursorsAndLeavesItCurrent)
{
    // Three toggles are made: transparent, opaque, transparent. The odd number matters, because
    // the session then ends with a setting other than the file's " 1", and a save on leaving would
    // show.
    const run_result r = run("opaque", "key c\nkey 3\nshot trans.png raw\nkey C\nshot opaqu.png raw\n"
                                       "key Alt+C\nkey 9\nkey q\n");
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    const indexed_image trans = r.shot("trans.png");
    const indexed_image opaqu = r.shot("opaqu.png");
    ASSERT_FALSE(trans.empty());
    EXPECT_EQ(pressed_items(trans), "3");
    EXPECT_EQ(text_mismatches(trans, 573, 122, "trans", 15), 0);
    EXPECT_EQ(text_mismatches(trans, 150, 50, "CHOIX CURSEUR DE JEU OPAQUE OU NON", 0), 0);
    EXPECT_EQ(text_mismatches(opaqu, 573, 122, "opaqu", 15), 0);
    // Leaving by item 9 saves nothing: the file still holds opaque.
    EXPECT_EQ(r.config().substr(32, 2), " 1");
}

TEST(ConfigMenu, AnOpaqueSettingOutOfRangeStepsBackToTransparent)
{
    // The stored 5 is shown as opaque, and a single press must give transparent, not another
    // non-zero value.
    const run_result r = run("opaque_range", "key c\nshot before.png raw\nkey 3\nshot after.png raw\n",
                             config_with(32, " 5"));
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(text_mismatches(r.shot("before.png"), 573, 122, "opaqu", 15), 0);
    EXPECT_EQ(text_mismatches(r.shot("after.png"), 573, 122, "trans", 15), 0);
}

// ---------------------------------------------------------------- leaving

class ConfigLeave : public testing::TestWithParam<const char*> {};

TEST_P(ConfigLeave, ReturnsToTheMainMenu)
{
    // Back in the main menu, "q" leaves the program at once (in the
    // configuration it would only leave the configuration).
    const run_result r = run("leave", std::string("key c\n") + GetParam() + "shot menu.png raw\nkey q\n");
    // Had the configuration still been open, the final q would have led only to the main menu and
    // the script would have run out there with exit code 3.
    EXPECT_EQ(r.r.exit_code, 0) << GetParam() << r.r.err;
    const indexed_image menu = r.shot("menu.png");
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu.at(510, 60), 14) << "the configuration is still there";
}

// The clicks at (512, 235) and (614, 252) are opposite corners of item 9's active area, and those
// at y 10 and 24 are on the title bar. The last case wraps up from item 1 to item 9 and confirms
// with Enter.
INSTANTIATE_TEST_SUITE_P(Ways, ConfigLeave,
                         testing::Values("key Escape\n", "key Q\n", "key q\n", "key Alt+Q\n", "key 9\n",
                                         "click 560 245\n", "click 512 235\n", "click 614 252\n",
                                         "click 300 10\n", "click 300 24\n", "key Up\nkey Enter\n"));

TEST(ConfigMenu, ATitleBarClickOnAMenuButtonRunsNothing)
{
    // Into the configuration by a click, out by a click on "Nouveau": the
    // main menu starts no game and waits, as at the start.
    const run_result r = run("title_click", "shot start.png raw\nclick 540 10\nclick 30 10\nshot menu.png raw\nkey q\n");
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    const indexed_image start = r.shot("start.png");
    const indexed_image menu = r.shot("menu.png");
    ASSERT_FALSE(menu.empty());
    // The same screen but the clock cell.
    EXPECT_EQ(differing(start, menu, 0, 0, 639, 455), 0);
    EXPECT_EQ(differing(start, menu, 180, 456, 639, 479), 0);
}

TEST(ConfigMenu, ClicksBesideTheItemsOrOnTheTitleChooseNothing)
{
    // These points sit just outside the limits: x 511 and 615 on either side of the items, y 75
    // above item 1 and y 253 below item 9. At y 30 a click no longer counts as one on the title
    // bar, which would leave the menu.
    const run_result r = run("beside",
                             "key c\nclick 511 80\nclick 615 80\nclick 560 60\nclick 560 75\nclick 560 253\n"
                             "click 100 100\nclick 560 30\nshot after.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image after = r.shot("after.png");
    ASSERT_FALSE(after.empty());
    // Like an idle key, a click on nothing releases the button but keeps the explanation and the
    // hatching.
    EXPECT_EQ(pressed_items(after), "");
    EXPECT_TRUE(work_panel_hatched(after));
    EXPECT_EQ(text_mismatches(after, 150, 50, "  CHOIX DE L'IMPRIMANTE", 0), 0);
}

TEST(ConfigMenu, ClicksChooseTheItemOfTheirBand)
{
    struct band_case {
        int y;
        const char* pressed;
    };
    // Items 3, 4, 6 and 7 act at once and stay on this screen.
    for (const band_case c : {band_case{115, "3"}, band_case{134, "3"}, band_case{135, "4"},
                              band_case{154, "4"}, band_case{195, "7"}, band_case{214, "7"}, band_case{76, "1"}, band_case{94, "1"}}) {
        // Bands are 20 pixels high: item 3 takes y 115 to 134 and item 4 starts at 135. Item 1 is
        // the exception at the top, where 76 is the first row that works.
        const std::string script = "key c\nclick 560 " + std::to_string(c.y) + "\nshot after.png raw\n";
        const run_result r = run("band", script);
        EXPECT_EQ(r.r.exit_code, 3) << c.y << r.r.err;
        const indexed_image after = r.shot("after.png");
        ASSERT_FALSE(after.empty()) << c.y;
        EXPECT_EQ(pressed_items(after), c.pressed) << c.y;
        // The comparison works both ways: item 1 must open the printer list, and the other items
        // must not.
        EXPECT_EQ(printer_list_shown(after), c.pressed[0] == '1') << c.y;
    }
}

// ---------------------------------------------------------------- right clicks

TEST(ConfigMenu, RightClickOnTheTitleBarShowsTheMenuHelpAndStays)
{
    // The two runs use different directory names because both write a help.png, and the first one
    // is still read after the second run has finished.
    const run_result in_config = run("right_title", "key c\nclick 30 10 right\nshot help.png raw\nkey Escape\n"
                                                    "shot after.png raw\nkey 9\nkey q\n");
    const run_result in_menu = run("right_title_menu", "click 30 10 right\nshot help.png raw\nkey Escape\nkey q\n");
    EXPECT_EQ(in_config.r.exit_code, 0) << in_config.r.err;
    EXPECT_EQ(in_menu.r.exit_code, 0) << in_menu.r.err;
    const indexed_image help = in_config.shot("help.png");
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(text_mismatches(help, 345, 90, help_heading("NOUVEAU JEU INITIALISER    ").c_str(), 0), 0);
    // Only the help window is compared, since the screens behind it differ between the
    // configuration and the main menu.
    EXPECT_EQ(differing(help, in_menu.shot("help.png"), 323, 75, 630, 315), 0);

    // Afterwards: the menu drawn again, no item current, the left side clear.
    const indexed_image after = in_config.shot("after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.at(510, 60), 14);
    EXPECT_EQ(pressed_items(after), "");
    // Every one of the 499 * 396 = 197604 pixels must be grey, so the hatching is gone as well as
    // the panels.
    EXPECT_EQ(count_colour(after, 2, 47, 500, 442, 7), (500 - 2 + 1) * (442 - 47 + 1));
}

TEST(ConfigMenu, RightClickOnAnItemShowsItsTopic)
{
    struct topic_case {
        int item;
        // Keys are padded to 27 characters because help_heading compares exactly 27 bytes; a
        // shorter key would match no record.
        const char* key;
    };
    const topic_case topics[] = {
        {1, "IMPRIMANTE                 "}, {2, "CURSEUR DE LA SOURIS       "},
        {3, "CURSEUR SOURIS OPAQUE      "}, {4, "CONFIGURATION ENVIRONNEMENT"},
        {5, "RAM DISPONIBLE             "}, {6, "SON EN SERVICE OU NON      "},
        {7, "CONFIGURATION ENVIRONNEMENT"}, {8, "PURGE DU TOP 20            "},
        {9, "QUITTER CONFIGURATION      "},
    };
    std::string script = "key c\n";
    // The y value 65 + 20 * item hits the middle of each band: 85 for item 1, 245 for item 9.
    // Escape closes each help window before the next click, which would otherwise go to the
    // window.
    for (const topic_case& t : topics)
        script += "click 560 " + std::to_string(65 + 20 * t.item) + " right\nshot help" +
                  std::to_string(t.item) + ".png raw\nkey Escape\n";
    script += "shot after.png raw\nkey 9\nkey q\n";
    const run_result r = run("right_items", script);
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    for (const topic_case& t : topics) {
        const indexed_image help = r.shot("help" + std::to_string(t.item) + ".png");
        ASSERT_FALSE(help.empty()) << t.item;
        EXPECT_EQ(text_mismatches(help, 345, 90, help_heading(t.key).c_str(), 0), 0) << t.item;
    }
    // Nothing was chosen: the scores are still there, the sound still on.
    EXPECT_EQ(r.file("SCORES.FIC"), read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/SCORES.FIC"));
    EXPECT_EQ(text_mismatches(r.shot("after.png"), 570, 183, "Oui", 15), 0);
}

TEST(ConfigMenu, RightClickOnNothingClearsTheLeftSideOnly)
{
    // The right button differs from the left here: a left click on nothing keeps the hatching and
    // the current item, while this one clears both.
    const run_result r = run("right_nothing", "key c\nclick 100 300 right\nshot after.png raw\n"
                                              "key Enter\nshot enter.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image after = r.shot("after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(pressed_items(after), "");
    EXPECT_EQ(count_colour(after, 2, 47, 500, 442, 7), (500 - 2 + 1) * (442 - 47 + 1));
    // No item current: Enter opens nothing.
    EXPECT_FALSE(printer_list_shown(r.shot("enter.png")));
}

// ---------------------------------------------------------------- free memory

TEST(ConfigMenu, FreeMemoryIsAPlainDecimalAtX210)
{
    const run_result r = run("memory", "key c\nkey R\nshot memory.png raw\nkey Space\nshot after.png raw\n");
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    const indexed_image m = r.shot("memory.png");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(pressed_items(m), "5");
    EXPECT_EQ(text_mismatches(m, 90, 240, "MEMOIRE DISPONIBLE SOUS LE PROGRAMME", 0), 0);
    EXPECT_EQ(text_mismatches(m, 90, 243, "____________________________________", 0), 0);
    EXPECT_EQ(text_mismatches(m, 35, 260, "Cette fonction peut-être utile en cas de plantage"_cp, 0), 0);
    EXPECT_EQ(text_mismatches(m, 35, 320, "problème ne vient pas de là, les besoins à ce "_cp, 0), 0);
    EXPECT_EQ(text_mismatches(m, 35, 365, "solution à votre problème."_cp, 0), 0);
    // The headless machine always has 589824 bytes free.
    EXPECT_EQ(text_mismatches(m, 35, 390, "Mémoire disponible:"_cp, 0), 0);
    // The label's 19 characters end at 35 + 19 * 8 = 187, and the number starts at 210. No black
    // in between means no extra digit or sign stands before it.
    EXPECT_EQ(count_colour(m, 187, 390, 209, 397, 0), 0);
    EXPECT_EQ(text_mismatches(m, 210, 390, "589824", 0), 0);
    EXPECT_EQ(text_mismatches(m, 259, 390, "octets", 0), 0);
    EXPECT_EQ(text_mismatches(m, 295, 415, "Touche ou clic SVP", 0), 0);
    EXPECT_GE(tones_at(r.r.tones, 700), 1);

    // One input and the screen is gone.
    const indexed_image after = r.shot("after.png");
    // Closing the screen restores the hatching but leaves item 5 current.
    EXPECT_TRUE(work_panel_hatched(after));
    EXPECT_EQ(pressed_items(after), "5");
}

// ---------------------------------------------------------------- the purge

std::string some_scores()
{
    std::string s;
    for (int i = 0; i < 20; ++i) {
        std::string rec = std::to_string(10000 - i * 100) + "Joueur " + std::to_string(i);
        // Padding to 28 and adding the two line-end bytes gives the 30-byte record, so the table
        // is 600 bytes long.
        rec.resize(28, ' ');
        s += rec + "\x0a\x0d";
    }
    return s;
}

TEST(ConfigMenu, PPurgesTheScoresAtOnce)
{
    for (const char* way : {"key P\n", "key p\n", "key 8\n", "click 560 225\n"}) {
        // The directory is prepared by hand because run can replace CONFIGUR.MAT but not
        // SCORES.FIC.
        const std::string dir = make_game_dir("purge");
        write_bytes(in_dir(dir, "SCORES.FIC"), some_scores());
        const headless_result r = run_headless(dir, std::string("key c\n") + way + "shot after.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << way << r.err;
        // The file is already empty after this single input, which shows that no confirmation is
        // asked for.
        EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), empty_scores()) << way;
        const indexed_image after = read_png(in_dir(dir, "after.png"));
        EXPECT_EQ(pressed_items(after), "8") << way;
        EXPECT_EQ(text_mismatches(after, 150, 50, "PURGE DU FICHIER DES SCORES", 0), 0) << way;
    }
}

TEST(ConfigMenu, AltPPrintsInsteadOfPurging)
{
    const std::string dir = make_game_dir("alt_p");
    write_bytes(in_dir(dir, "SCORES.FIC"), some_scores());
    // Alt with S, C, Q or L acts like the plain letter, but Alt+P is taken for printing, so the
    // score table must come through unchanged.
    const headless_result r = run_headless(dir, "key c\nkey Alt+P\nshot prompt.png raw\nkey Enter\nkey Enter\n"
                                                "shot after.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), some_scores());
    EXPECT_EQ(read_png(in_dir(dir, "prompt.png")).at(466, 435), 14) << "no printer question";
    // The exact output is left open; the size only shows that a real amount of data was printed.
    EXPECT_GT(read_bytes(in_dir(dir, "IMPRIM.PRN")).size(), 1000u);
    EXPECT_EQ(pressed_items(read_png(in_dir(dir, "after.png"))), "");
}

TEST(ConfigMenu, APurgeMakesAShortTableWholeAndKeepsBytesBeyondIt)
{
    const std::string tail = "beyond the table\r\n";
    struct purge_case {
        std::string before, after;
    };
    // The empty file and the 45-byte one, a record and a half, must both grow to the full 600
    // bytes. The third has 618 bytes, and its last 18 must survive, so the purge has to write in
    // place without truncating the file.
    const purge_case cases[] = {
        {"", empty_scores()},
        {some_scores().substr(0, 45), empty_scores()},
        {some_scores() + tail, empty_scores() + tail},
    };
    for (const purge_case& c : cases) {
        const std::string dir = make_game_dir("purge_length");
        write_bytes(in_dir(dir, "SCORES.FIC"), c.before);
        const headless_result r = run_headless(dir, "key c\nkey P\nkey 9\nkey q\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), c.after) << c.before.size();
    }
}

TEST(ConfigMenu, APurgeWithoutAScoreFileShowsTheMessageAndGoesOn)
{
    const std::string dir = make_game_dir("purge_missing");
    std::remove(in_dir(dir, "SCORES.FIC").c_str());
    const headless_result r = run_headless(dir, "key c\nkey P\nshot message.png raw\nkey Enter\n"
                                                "shot after.png raw\nkey 9\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The purge must not create a missing file.
    EXPECT_FALSE(file_exists(in_dir(dir, "SCORES.FIC")));
    // The strip holds 637 * 22 = 14014 pixels, so more than 5000 red ones show that the message
    // bar is up without tying the test to its text.
    EXPECT_GT(count_colour(read_png(in_dir(dir, "message.png")), 2, 25, 638, 46, 4), 5000);
    // After the message is closed, item 8 is still current, as it is after a purge that succeeds.
    EXPECT_EQ(pressed_items(read_png(in_dir(dir, "after.png"))), "8");
}

} // namespace
