// The colour settings screen: every zone and its edges, the stepping of each
// colour round its values, values found out of range, the ways out, the
// configuration file written on leaving, what the screen shows after each
// click, and the chosen colours in the next game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/state.h"
#include "options/colours.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shell/frame.h"
#include "shell/menu.h"
#include "storage/config_file.h"
#include "support/support.h"
#include "ui/mouse.h"

namespace {

// The seven colours, in the order of their fields in CONFIGUR.MAT.
enum field { pawn1, pawn2, border, fill, lines, scheme1, scheme2, none };
const char* const field_names[] = {"pawn 1", "pawn 2", "border", "fill", "lines", "scheme 1", "scheme 2", "none"};

std::int16_t& value_of(field f)
{
    game_settings_record& s = game_settings;
    switch (f) {
    case pawn1: return s.pawn_colour[1];
    case pawn2: return s.pawn_colour[2];
    case border: return s.board_border_colour;
    case fill: return s.board_fill_colour;
    case lines: return s.board_line_colour;
    case scheme1: return s.panel_scheme[1];
    default: return s.panel_scheme[2];
    }
}
// Byte offset of each field in CONFIGUR.MAT.
constexpr int offset_of[] = {38, 40, 42, 46, 48, 50, 52};
// first and last value of each field.
constexpr int first_of[] = {0, 0, 0, 0, 0, 1, 1};
constexpr int last_of[] = {14, 14, 15, 15, 15, 6, 6};

std::string click(int x, int y, const char* button = "left")
{
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class Colours : public testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_dir = buf;
        begin();
    }
    void TearDown() override { ASSERT_EQ(chdir(old_dir.c_str()), 0); }

    // A fresh game directory and the settings read from its file.
    void begin()
    {
        ASSERT_EQ(chdir(old_dir.c_str()), 0);
        dir = make_game_dir("colours");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        original = read_bytes("CONFIGUR.MAT");
        game_settings = {};
        game_state = {};
        load_configuration(); // the delivered colours: pawns 3 and 2, border 1, fill 7, lines 8, schemes 3 and 2
        menu_item = 12;
    }

    // Runs the screen as the menu opens it; true when it left by itself.
    bool colours(const std::string& script)
    {
        return run_script(script, [] {
            fill_screen();
            draw_screen_frame();
            show_mouse(); // as the start-up leaves it
            edit_colours();
        });
    }

    // The seven colours now.
    std::vector<int> values() const
    {
        std::vector<int> v;
        for (int f = pawn1; f < none; ++f) v.push_back(value_of(static_cast<field>(f)));
        return v;
    }

    std::string old_dir, dir, original;
};

// ---------------------------------------------------------------- zones
struct zone_case {
    int x, y;
    field steps;   // none: the click changes nothing
};

class Zones : public Colours, public testing::WithParamInterface<zone_case> {};

TEST_P(Zones, AClickStepsTheFieldOfItsZoneAndNothingElse)
{
    const zone_case c = GetParam();
    std::vector<int> expected = values();
    if (c.steps != none) expected[c.steps] += 1;
    ASSERT_TRUE(colours(click(c.x, c.y) + "key Escape\n"));
    EXPECT_EQ(values(), expected) << "click at " << c.x << "," << c.y << " should step " << field_names[c.steps];
}

INSTANTIATE_TEST_SUITE_P(
    EveryZoneAndItsEdges, Zones,
    testing::Values(
        // Side 1 pawn: "Joueur 1" and the pawn tile, x 11..125, y 0..69, the menu bar included.
        zone_case{70, 60, pawn1}, zone_case{11, 0, pawn1}, zone_case{125, 69, pawn1}, zone_case{10, 30, none},
        zone_case{60, 70, none}, zone_case{130, 60, none},
        // Side 1 scheme: over its score panel, and below its block panel down to the screen's bottom.
        zone_case{200, 60, scheme1}, zone_case{141, 0, scheme1}, zone_case{249, 69, scheme1},
        zone_case{250, 60, none}, zone_case{60, 300, scheme1}, zone_case{11, 96, scheme1},
        zone_case{124, 479, scheme1}, zone_case{125, 300, none}, zone_case{60, 95, none},
        // Side 2 scheme.
        zone_case{440, 60, scheme2}, zone_case{389, 0, scheme2}, zone_case{496, 69, scheme2},
        zone_case{388, 60, none}, zone_case{570, 300, scheme2}, zone_case{514, 96, scheme2},
        zone_case{626, 479, scheme2}, zone_case{513, 300, none}, zone_case{627, 300, none},
        // Side 2 pawn, the menu's "Config" button (514..568, 4..22) included.
        zone_case{600, 60, pawn2}, zone_case{540, 10, pawn2}, zone_case{514, 4, pawn2},
        zone_case{568, 22, pawn2}, zone_case{512, 0, pawn2}, zone_case{624, 69, pawn2},
        zone_case{569, 21, pawn2}, zone_case{600, 22, pawn2}, zone_case{625, 30, none},
        zone_case{505, 60, none},
        // The three board buttons, their black outlines outside.
        zone_case{275, 210, fill}, zone_case{161, 201, fill}, zone_case{389, 219, fill},
        zone_case{160, 210, none}, zone_case{390, 210, none}, zone_case{275, 200, none},
        zone_case{275, 222, none}, zone_case{275, 235, lines}, zone_case{161, 226, lines},
        zone_case{389, 244, lines}, zone_case{275, 247, none}, zone_case{275, 260, border},
        zone_case{161, 251, border}, zone_case{389, 269, border}, zone_case{275, 270, none},
        // The rest of the board.
        zone_case{300, 150, none}, zone_case{300, 350, none}));

// ---------------------------------------------------------------- cycles
struct cycle_case {
    field f;
    int x, y;   // a point of its zone
    int count;  // clicks that bring it back
};

class Cycles : public Colours, public testing::WithParamInterface<cycle_case> {};

TEST_P(Cycles, EveryValueInTurnThenBackToTheStart)
{
    const cycle_case c = GetParam();
    const int start = value_of(c.f);
    // The values after 1, 2, ... count clicks: up to the last, then the first again.
    for (int k = 1; k <= c.count; ++k) {
        begin();
        ASSERT_EQ(value_of(c.f), start);
        ASSERT_TRUE(colours(repeat(click(c.x, c.y), k) + "key Escape\n"));
        const int span = last_of[c.f] - first_of[c.f] + 1;
        const int expected = first_of[c.f] + (start - first_of[c.f] + k) % span;
        EXPECT_EQ(value_of(c.f), expected) << field_names[c.f] << " after " << k << " clicks";
        EXPECT_GE(value_of(c.f), first_of[c.f]);
        EXPECT_LE(value_of(c.f), last_of[c.f]);
    }
    EXPECT_EQ(value_of(c.f), start);
}

INSTANTIATE_TEST_SUITE_P(SixteenFifteenAndSix, Cycles,
                         testing::Values(cycle_case{fill, 275, 210, 16}, cycle_case{lines, 275, 235, 16},
                                         cycle_case{border, 275, 260, 16}, cycle_case{pawn1, 70, 60, 15},
                                         cycle_case{pawn2, 600, 60, 15}, cycle_case{scheme1, 200, 60, 6},
                                         cycle_case{scheme2, 570, 300, 6}));

// ---------------------------------------------------------------- out of range
struct range_case {
    field f;
    int x, y;
    int before, after;
};

class Ranges : public Colours, public testing::WithParamInterface<range_case> {};

TEST_P(Ranges, TheLastValueAndValuesOutsideGoToTheFirst)
{
    const range_case c = GetParam();
    value_of(c.f) = static_cast<std::int16_t>(c.before);
    ASSERT_TRUE(colours(click(c.x, c.y) + "key Escape\n"));
    EXPECT_EQ(value_of(c.f), c.after) << field_names[c.f] << " from " << c.before;
}

INSTANTIATE_TEST_SUITE_P(
    FromAnEditedFile, Ranges,
    testing::Values(range_case{pawn1, 70, 60, 14, 0}, range_case{pawn2, 600, 60, 14, 0},
                    range_case{pawn1, 70, 60, 13, 14}, range_case{pawn1, 70, 60, 15, 0},
                    range_case{pawn2, 600, 60, -3, 0}, range_case{fill, 275, 210, 15, 0},
                    range_case{fill, 275, 210, 14, 15}, range_case{lines, 275, 235, 99, 0},
                    range_case{border, 275, 260, -1, 0}, range_case{scheme1, 200, 60, 6, 1},
                    range_case{scheme1, 200, 60, 0, 1}, range_case{scheme2, 440, 60, 7, 1},
                    range_case{scheme2, 440, 60, -5, 1}));

// ---------------------------------------------------------------- leaving
TEST_F(Colours, EveryWayOutKeepsTheClicksAndWritesTheFile)
{
    for (const char* way : {"key Escape\n", "key Enter\n", "key Q\n", "key q\n", "click 300 300 left+right\n",
                            "click 300 300 middle\n", "click 600 10\n", "click 570 0\n", "click 633 21\n"}) {
        begin();
        ASSERT_TRUE(colours(click(275, 210) + click(70, 60) + way)) << way;
        EXPECT_EQ(menu_item, 0) << way;
        EXPECT_EQ(game_settings.board_fill_colour, 8) << way;
        EXPECT_EQ(game_settings.pawn_colour[1], 4) << way;
        std::string expected = original;
        expected.replace(46, 2, " 8");
        expected.replace(38, 2, " 4");
        EXPECT_EQ(read_bytes("CONFIGUR.MAT"), expected) << way;
    }
}

TEST_F(Colours, OtherInputsChangeNothingAndDoNotLeave)
{
    // Keys, a right click, Alt+Q, a click right of "Quitter" and one on the board.
    const std::vector<int> before = values();
    EXPECT_FALSE(colours("key A\nkey 5\nkey Space\nkey Alt+Q\nkey F2\n" + click(300, 300, "right") +
                         click(634, 10) + click(300, 150)));
    EXPECT_EQ(values(), before);
    EXPECT_EQ(read_bytes("CONFIGUR.MAT"), original); // written only on leaving
}

TEST_F(Colours, EveryColourWrittenAtItsOffsetAndNothingElseChanged)
{
    // One click on each zone, two on the scheme of side 2.
    ASSERT_TRUE(colours(click(70, 60) + click(600, 60) + click(275, 260) + click(275, 210) + click(275, 235) +
                        click(200, 60) + click(440, 60) + click(570, 300) + "key Enter\n"));
    std::string expected = original;
    const char* const written[] = {" 4", " 3", " 2", " 8", " 9", " 4", " 4"};
    for (int f = pawn1; f < none; ++f) expected.replace(offset_of[f], 2, written[f]);
    EXPECT_EQ(read_bytes("CONFIGUR.MAT"), expected);
}

TEST_F(Colours, AMissingFileKeepsTheColoursInMemory)
{
    ASSERT_EQ(unlink("CONFIGUR.MAT"), 0);
    // The message bar of the configuration file waits for a key.
    colours(click(275, 210) + "key Escape\nkey Escape\n");
    EXPECT_EQ(game_settings.board_fill_colour, 8);
    EXPECT_FALSE(file_exists("CONFIGUR.MAT"));
}

// ---------------------------------------------------------------- the screen
// The screen while it waits after the clicks, without the cursor.
indexed_image waiting_screen(const std::string& clicks)
{
    indexed_image shot;
    run_script(clicks, [&] {
        fill_screen();
        draw_screen_frame();
        show_mouse();
        try {
            edit_colours();
        } catch (const headless::script_ended&) {
            shot = current_screen(true);
            throw;
        }
    });
    return shot;
}

TEST_F(Colours, TheScreenShowsTheCurrentColours)
{
    const indexed_image s = waiting_screen("");
    ASSERT_FALSE(s.empty());
    // The grey game bar and the light grey work area.
    EXPECT_EQ(s.at(68, 15), 7);  // "Nouveau" grey
    EXPECT_EQ(s.at(300, 44), 8);  // the bar's dark rim
    EXPECT_EQ(s.at(60, 230), 7);
    // The empty board of 10 x 10 in fill 7, lines 8, border 1.
    EXPECT_EQ(s.at(150, 85), 7);
    EXPECT_EQ(s.at(180, 100), 8);
    EXPECT_EQ(s.at(140, 300), 1);
    // Both panels active: the pawn tiles in the pawn colours (cell faces 12 and 9),
    // the block panels in schemes 3 and 2 (faces 12 and 9).
    EXPECT_EQ(s.at(111, 65), 12);
    EXPECT_EQ(s.at(526, 65), 9);
    EXPECT_EQ(s.at(12, 150), 12);
    EXPECT_EQ(s.at(624, 150), 9);
    // The seven black boxes round the buttons.
    for (const auto& p : std::vector<std::pair<int, int>>{{156, 196}, {394, 224}, {156, 249}, {394, 274},
                                                         {11, 396}, {194, 424}, {441, 396}, {624, 424},
                                                         {6, 46}, {89, 84}, {546, 46}, {629, 84}})
        EXPECT_EQ(s.at(p.first, p.second), 0) << p.first << "," << p.second;
    // The buttons raised in the style of their value: fill 7 is style 0 (face 7),
    // lines 8 and border 1 style 1 (11), schemes 3 and 2 (12, 9), pawns 3 and 2 (12, 9).
    EXPECT_EQ(s.at(385, 205), 7);
    EXPECT_EQ(s.at(385, 230), 11);
    EXPECT_EQ(s.at(385, 255), 11);
    EXPECT_EQ(s.at(185, 405), 12);
    EXPECT_EQ(s.at(615, 405), 9);
    EXPECT_EQ(s.at(80, 75), 12);
    EXPECT_EQ(s.at(620, 75), 9);
    EXPECT_EQ(s.at(161, 201), 15); // raised: white top-left bevel
    EXPECT_EQ(s.at(389, 219), 0);  // black bottom-right
    // The arrows in black: character 26 at (70, 67), 27 at (560, 67).
    EXPECT_GT(count_colour(s, 70, 67, 77, 74, 0), 4);
    EXPECT_GT(count_colour(s, 560, 67, 567, 74, 0), 4);
    // The score panels in their schemes.
    EXPECT_EQ(s.at(243, 58), 12);
    EXPECT_EQ(s.at(490, 58), 9);
}

TEST_F(Colours, EachClickIsSeenAtOnce)
{
    // Fill 7 -> 8, border 1 -> 2, pawn 1 3 -> 4, scheme 2 2 -> 3.
    const indexed_image s = waiting_screen(click(275, 210) + click(275, 260) + click(70, 60) + click(440, 60));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(150, 85), 8);
    EXPECT_EQ(s.at(140, 300), 2);
    EXPECT_EQ(s.at(111, 65), 10);   // pawn 4: cell face 10
    EXPECT_EQ(s.at(624, 150), 12);  // scheme 3: face 12
    EXPECT_EQ(s.at(385, 205), 11);  // fill 8: style 1
    EXPECT_EQ(s.at(385, 255), 9);   // border 2: style 2
    EXPECT_EQ(s.at(80, 75), 10);    // pawn 4: style 4
    EXPECT_EQ(s.at(615, 405), 12);  // scheme 3
    // The buttons and arrows are drawn again over the board.
    EXPECT_EQ(s.at(156, 196), 0);
    EXPECT_GT(count_colour(s, 70, 67, 77, 74, 0), 4);
}

TEST_F(Colours, ColoursThatAreNoButtonStyleShowOnANeutralButton)
{
    game_settings.board_fill_colour = 14;
    game_settings.board_line_colour = 15;
    game_settings.pawn_colour[1] = 14;
    game_settings.board_border_colour = 99; // from an edited file
    const indexed_image s = waiting_screen("");
    ASSERT_FALSE(s.empty());
    // The face in the colour itself, black text, black outline.
    EXPECT_EQ(s.at(385, 205), 14);
    EXPECT_EQ(s.at(385, 230), 15);
    EXPECT_EQ(s.at(80, 75), 14);
    EXPECT_EQ(s.at(160, 225), 0);
    EXPECT_GT(count_colour(s, 165, 230, 380, 237, 0), 50);   // "Modifier les lignes plateau" in black
    EXPECT_EQ(count_colour(s, 165, 230, 380, 237, 7), 0);
    // Out of every range: the widget's grey.
    EXPECT_EQ(s.at(385, 255), 7);
}

// ---------------------------------------------------------------- whole program
int setting(const std::string& config, int offset) { return std::stoi(config.substr(offset, 2)); }

TEST(ColoursProgram, FromTheMenuToTheFileAndBack)
{
    // "cOuleurs" by its letter, by Alt+O and by a click; Enter and Escape leave.
    for (const char* open : {"key O\n", "key Alt+O\n", "click 200 30\n"}) {
        for (const char* leave : {"key Enter\n", "key Escape\n"}) {
            const std::string dir = make_game_dir("program");
            const std::string script = std::string(open) + click(275, 210) + click(275, 210) + click(600, 60) +
                                       leave + "shot menu.png raw\n";
            const headless_result r = run_headless(dir, script);
            EXPECT_EQ(r.exit_code, 3) << open << leave << r.err;
            const std::string config = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
            EXPECT_EQ(setting(config, 46), 9) << open << leave;
            EXPECT_EQ(setting(config, 40), 3) << open << leave;
            EXPECT_EQ(config.substr(46, 2), " 9");
            // Back in the menu: the welcome screen's tiles again (no board frame).
            const indexed_image menu = read_png(in_dir(dir, "menu.png"));
            EXPECT_NE(menu.at(140, 300), 1) << open << leave;
        }
    }
}

TEST(ColoursProgram, TheChosenColoursShowInTheNextGame)
{
    const std::string dir = make_game_dir("next_game");
    // Two people; fill 7 -> 11, border 1 -> 2, pawn 1 3 -> 4 (face 10), pawn 2 2 -> 5 (face 13),
    // scheme 1 3 -> 4, scheme 2 2 -> 5; then a new game launched.
    const std::string script = "key A\nkey O\n" + repeat(click(275, 210), 4) + click(275, 260) + click(70, 60) +
                               repeat(click(600, 60), 3) + click(200, 60) + repeat(click(440, 60), 3) +
                               "key Escape\nkey N\nclick 120 30\nshot game.png raw\n";
    const headless_result r = run_headless(dir, script);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image g = read_png(in_dir(dir, "game.png"));
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.at(140, 300), 2);                                // border
    EXPECT_GT(count_colour(g, 146, 81, 494, 429, 11), 1000);     // empty cells
    EXPECT_EQ(count_colour(g, 146, 81, 494, 429, 7), 0);         // none in the old fill
    EXPECT_GT(count_colour(g, 146, 81, 494, 429, 10), 100);      // side 1's cells
    EXPECT_GT(count_colour(g, 146, 81, 494, 429, 13), 100);      // side 2's cells
    EXPECT_EQ(count_colour(g, 146, 81, 494, 429, 12), 0);        // the old pawn colours
    EXPECT_EQ(count_colour(g, 146, 81, 494, 429, 9), 0);
    // The score panels in the new schemes (faces 10 and 13).
    EXPECT_EQ(g.at(243, 58), 10);
    EXPECT_EQ(g.at(490, 58), 13);
    const std::string config = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    EXPECT_EQ(config.substr(38, 16), " 4 5 2 111 8 4 5");
}

TEST(ColoursProgram, GoldenScreens)
{
    {
        const std::string dir = make_game_dir("golden");
        const headless_result r = run_headless(dir, "key O\nshot colours.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        expect_golden(read_png(in_dir(dir, "colours.png")), "colours_screen");
    }
    {
        // Yellow and white, which no button style has, and the last schemes.
        const std::string dir = make_game_dir("golden");
        const headless_result r = run_headless(
            dir, "key O\n" + repeat(click(275, 210), 8) + repeat(click(275, 235), 6) + repeat(click(70, 60), 11) +
                     repeat(click(200, 60), 3) + repeat(click(440, 60), 4) + "shot colours.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        expect_golden(read_png(in_dir(dir, "colours.png")), "colours_bright");
    }
}

} // namespace
