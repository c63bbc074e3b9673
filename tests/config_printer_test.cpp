// The printer choice (configuration item 1): the list and the model in
// force, the digits and the French digit row that choose at once, the
// clicks by row band, what leaves without a change, and the digit written
// at offset 20 of CONFIGUR.MAT.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "config/printer_choice.h"
#include "config_support.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "storage/config_file.h"
#include "support/support.h"
#include "ui/input.h"

using namespace config_test;
namespace fs = std::filesystem;

namespace {

// Most tests here play a key and click script through run(), which starts the program headless in
// its own game directory, then judge the screenshots, CONFIGUR.MAT and IMPRIM.PRN left there.
// Scripts open with "key c" and "key 1", which bring up the list, so what follows acts on the list
// until a choice or a leave returns to the menu. The last two tests instead call choose_printer
// and printer_row_at in this process, and share the globals printer_model and mouse_y with them.
constexpr int model_at = 20;

// The model is the character stored in the file, not a number, so a digit outside the list such as
// '9' can be planted too.
run_result run(const std::string& name, const std::string& script, char model = '1')
{
    return run_with_config(name, script, model_at, std::string(1, model));
}

// The list's rows from the top: the models 1..6, then 0.
constexpr int row_models[7] = {1, 2, 3, 4, 5, 6, 0};
// Rows are drawn 21 pixels apart, so row 0 starts at 240 and row 6 at 366. The click bands start 2
// or 3 pixels higher and are not evenly spaced, so do not derive them from this.
int row_top(int row) { return 240 + 21 * row; }

// The face of each row: 11 raised light cyan, 4 pressed red.
std::string row_faces(const indexed_image& shot)
{
    std::string s;
    for (int row = 0; row < 7; ++row) {
        // x = 227 lies just right of the labels, which start at 38 and run 23 characters of 8
        // pixels, so the sample hits the face and not the ink.
        const int c = shot.at(227, row_top(row) + 9);
        // Any other colour gives '?', which list_shown takes as proof that the list is not on
        // screen.
        s += c == 4 ? 'P' : c == 11 ? '-' : '?';
    }
    return s;
}

bool list_shown(const indexed_image& shot) { return row_faces(shot).find('?') == std::string::npos; }

// ---------------------------------------------------------------- the list

TEST(ConfigPrinter, TheListShowsEveryRowAndTheModelInForce)
{
    struct current {
        char model;
        const char* faces;
        const char* name;
    };
    // The faces follow the row order, so model 4 presses the fourth character and model 0 the last
    // one.
    for (const current c : {current{'1', "P------", "EPSON FX 100"}, current{'4', "---P---", "CANON laser LBP"},
                            current{'6', "-----P-", "IBM PRO X24E"}, current{'0', "------P", "Imprim. NON graphiq."},
                            // A digit the program does not know prints nothing: shown as model 0.
                            current{'9', "------P", "Imprim. NON graphiq."}}) {
        // Two shots of the same screen: cursor_mismatches needs the raw one as the background
        // under the pointer of the other.
        const run_result r = run("list", "key c\nkey 1\nshot list.png\nshot raw.png raw\n", c.model);
        // Scripts that stop without quitting the program are expected to end with exit code 3; the
        // one that finishes on "key 9" and "key q" expects 0.
        EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
        const indexed_image list = r.shot("raw.png");
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(row_faces(list), c.faces) << c.model;
        EXPECT_EQ(text_mismatches(list, 280, 395, "Sélection actuelle:"_cp, 0), 0);
        EXPECT_EQ(text_mismatches(list, 280, 410, c.name, 0), 0) << c.model;
        // Item 1 of the menu stays pressed while its list is open; pressed_items also checks that
        // the other items are raised.
        EXPECT_EQ(pressed_items(list), "1");
        // The pointer waits beside the leave row.
        const indexed_image shot = r.shot("list.png");
        EXPECT_EQ(cursor_mismatches(shot, list, 225, 415, 0), 0);
    }

    const run_result r = run("labels", "key c\nkey 1\nshot raw.png raw\n", '3');
    const indexed_image list = r.shot("raw.png");
    ASSERT_FALSE(list.empty());
    const char* labels[7] = {"1 - EPSON FX 100 compat", "2 - HP DESKJET 500     ", "3 - HP LASERJET II et +",
                             "4 - CANON laser LBP-8  ", "5 - EPSON LQ 850 compat", "6 - IBM PROPRINTER X24E",
                             "0 - Imprim. NON graphiq"};
    // Row 2 is model 3, the one planted for this run: its pressed face carries text in colour 15,
    // the raised rows text in colour 0.
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(text_mismatches(list, 38, row_top(row) + 5, labels[row], row == 2 ? 15 : 0), 0) << row;
    // The leave row, light green, never pressed.
    EXPECT_EQ(list.at(227, 417), 10);
    EXPECT_EQ(text_mismatches(list, 38, 413, " <Echap> = inchangé    "_cp, 0), 0);
    // The explanation of item 1 stays above the list.
    EXPECT_EQ(text_mismatches(list, 150, 50, "  CHOIX DE L'IMPRIMANTE", 0), 0);
}

// ---------------------------------------------------------------- choosing

struct key_case {
    // Spliced as it stands into the script after "key ".
    const char* key;
    char model;
};

// GoogleTest finds this by argument-dependent lookup and names the failing key instead of dumping
// the bytes of the struct.
void PrintTo(const key_case& c, std::ostream* os_) { auto& os = *os_; os << "key " << c.key; }

class ConfigPrinterKeys : public testing::TestWithParam<key_case> {};

TEST_P(ConfigPrinterKeys, ChooseAtOnceAndWriteTheDigit)
{
    const key_case c = GetParam();
    const run_result r = run("keys", std::string("key c\nkey 1\nkey ") + c.key + "\nshot after.png raw\n", '3');
    EXPECT_EQ(r.r.exit_code, 3) << c.key << r.r.err;
    std::string expected = config_with(model_at, std::string(1, c.model));
    // Comparing the whole file also shows that no byte besides the digit changed.
    EXPECT_EQ(r.config(), expected) << c.key;
    // Back in the menu, the list hatched over, item 1 current.
    const indexed_image after = r.shot("after.png");
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(hatched(after, 21, 231, 449, 429)) << c.key;
    EXPECT_EQ(pressed_items(after), "1");
}

INSTANTIATE_TEST_SUITE_P(Digits, ConfigPrinterKeys,
                         testing::Values(key_case{"1", '1'}, key_case{"2", '2'}, key_case{"3", '3'},
                                         key_case{"4", '4'}, key_case{"5", '5'}, key_case{"6", '6'},
                                         key_case{"0", '0'},
                                         // The French digit row, unshifted.
                                         key_case{"&", '1'}, key_case{"é", '2'}, key_case{"\"", '3'},
                                         key_case{"'", '4'}, key_case{"(", '5'}, key_case{"-", '6'},
                                         key_case{"à", '0'}));

TEST(ConfigPrinter, TheModelInForceIsWrittenAgain)
{
    const run_result same = run("same", "key c\nkey 1\nkey 3\n", '3');
    EXPECT_EQ(same.r.exit_code, 3) << same.r.err;
    // The content is the same whether or not the file was written, so only its date, set two days
    // back before the run, can tell.
    EXPECT_TRUE(config_written(same));
    EXPECT_EQ(same.config(), config_with(model_at, "3"));
}

TEST(ConfigPrinter, TheNewModelIsInForceAtOnce)
{
    // The next opening of the list shows it, and a dump goes out in its
    // language: model 0 sends nothing.
    const run_result r = run("in_force", "key c\nkey 1\nkey 4\nkey 1\nshot list.png raw\nkey 0\n"
                                         "key Alt+P\nkey Enter\nkey Enter\nkey 9\nkey q\n");
    EXPECT_EQ(r.r.exit_code, 0) << r.r.err;
    // The run began with model 1, so a pressed fourth row can only come from the choice just made.
    EXPECT_EQ(row_faces(r.shot("list.png")), "---P---");
    EXPECT_EQ(r.config()[model_at], '0');
    // With model 1 the same three printing keys send over 1000 bytes, as the Alt+P test below
    // checks.
    EXPECT_EQ(r.file("IMPRIM.PRN"), "");
}

TEST(ConfigPrinter, ClicksChooseByRowBandWhateverTheirX)
{
    struct click_case {
        int x, y;
        char model;
    };
    // The cases sit on the edges of the bands: 257 is the last line of model 1 and 259 the first
    // of model 2. Models 4 and 5 touch, at 320 and 321, with no dead line between them. x = 600 is
    // well outside the list and still chooses.
    for (const click_case c : {click_case{100, 238, '1'}, click_case{600, 240, '1'}, click_case{100, 257, '1'},
                               click_case{100, 259, '2'}, click_case{100, 278, '2'}, click_case{100, 280, '3'},
                               click_case{100, 301, '4'}, click_case{100, 320, '4'}, click_case{100, 321, '5'},
                               click_case{100, 340, '5'}, click_case{100, 342, '6'}, click_case{100, 361, '6'},
                               click_case{100, 363, '0'}, click_case{100, 382, '0'}, click_case{440, 370, '0'}}) {
        const run_result r = run("click", "key c\nkey 1\nclick " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                              "\nshot after.png raw\n", '3');
        EXPECT_EQ(r.r.exit_code, 3) << c.y << r.r.err;
        EXPECT_EQ(r.config(), config_with(model_at, std::string(1, c.model))) << c.x << " " << c.y;
        EXPECT_FALSE(list_shown(r.shot("after.png"))) << c.y;
    }
}

TEST(ConfigPrinter, ClicksBetweenRowsAndIdleInputsAreIgnored)
{
    std::string script = "key c\nkey 1\n";
    // The single dead lines between bands, then points between the last row and the leave row,
    // below the leave row and above the list.
    for (int y : {258, 279, 300, 341, 362, 383, 395, 406, 424, 430, 237, 100})
        script += "click 100 " + std::to_string(y) + "\n";
    // The right click falls inside the band of model 1, so it is the button that makes it idle.
    // All inputs share one run: had any of them chosen or left, the final shot or the file's date
    // would show it.
    script += "key 7\nkey 8\nkey 9\nkey A\nkey Space\nkey Up\nclick 100 245 right\nkey F1\nshot list.png raw\n";
    const run_result r = run("between", script, '3');
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_FALSE(config_written(r));
    const indexed_image list = r.shot("list.png");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(row_faces(list), "--P----");
}

TEST(ConfigPrinter, LeavingChangesNothing)
{
    // The two clicks take the first and last lines of the leave row, 407 and 423, the second one
    // far to the right.
    for (const char* way : {"key Escape\n", "key Enter\n", "key Q\n", "key q\n", "key Alt+Q\n", "click 100 407\n",
                            "click 600 423\n"}) {
        // The closing "key 1" opens the list again, to show that model 5 is still in force in
        // memory as well as in the file.
        const run_result r = run("leave", std::string("key c\nkey 1\n") + way + "shot after.png\nshot raw.png raw\n"
                                                                              "key 1\nshot again.png raw\n", '5');
        EXPECT_EQ(r.r.exit_code, 3) << way << r.r.err;
        EXPECT_FALSE(config_written(r)) << way;
        EXPECT_EQ(r.config(), config_with(model_at, "5")) << way;
        const indexed_image after = r.shot("raw.png");
        ASSERT_FALSE(after.empty()) << way;
        EXPECT_TRUE(hatched(after, 21, 231, 449, 429)) << way;
        EXPECT_EQ(pressed_items(after), "1") << way;
        EXPECT_EQ(row_faces(r.shot("again.png")), "----P--") << way;
        // The pointer back on item 1 of the menu.
        EXPECT_EQ(cursor_mismatches(r.shot("after.png"), after, 605, 83, 0), 0) << way;
    }
}

TEST(ConfigPrinter, AltPPrintsAndTheChoiceGoesOn)
{
    const run_result r = run("alt_p", "key c\nkey 1\nkey Alt+P\nshot prompt.png raw\nkey Enter\nkey Enter\n"
                                      "shot list.png raw\nkey 2\n", '1');
    EXPECT_EQ(r.r.exit_code, 3) << r.r.err;
    EXPECT_EQ(r.shot("prompt.png").at(466, 435), 14) << "no printer question";
    EXPECT_GT(r.file("IMPRIM.PRN").size(), 1000u);
    // Printing must give the list back intact, and the "key 2" that follows must still be taken as
    // a choice.
    EXPECT_TRUE(list_shown(r.shot("list.png")));
    EXPECT_EQ(r.config()[model_at], '2');
}

// ---------------------------------------------------------------- the file cannot be opened

TEST(ConfigPrinter, WithoutTheFileTheModelStays)
{
    char buf[4096];
    // The current directory belongs to the whole test process, so it is saved here and restored
    // before the checks; otherwise later tests would run from this game directory.
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    const std::string old_dir = buf;
    const std::string dir = make_game_dir("no_file");
    fs::remove(in_dir(dir, "CONFIGUR.MAT"));
    ASSERT_EQ(chdir(dir.c_str()), 0);

    // Differs from the 5 typed below, so a choice kept in memory despite the missing file would be
    // noticed.
    printer_model = 2;
    // The digit, then a key for the message.
    const bool returned = run_script("key 5\nkey Enter\n", [] { choose_printer(); });
    ASSERT_EQ(chdir(old_dir.c_str()), 0);

    EXPECT_TRUE(returned);
    EXPECT_EQ(printer_model, 2);
    // The failed attempt must not create the file either.
    EXPECT_FALSE(fs::exists(in_dir(dir, "CONFIGUR.MAT")));
}

TEST(ConfigPrinter, RowBandsOfTheHitTest)
{
    struct band {
        int y, result;
    };
    // 0 is a real answer, model 0, so a miss has its own value no_printer_row, and -1 stands for
    // the leave row, 407 to 423. Each model's band is 20 lines high, for example 342 to 361 for
    // model 6.
    for (const band b : {band{237, no_printer_row}, band{238, 1}, band{257, 1}, band{258, no_printer_row},
                         band{259, 2}, band{279, no_printer_row}, band{299, 3}, band{300, no_printer_row},
                         band{301, 4}, band{321, 5}, band{340, 5}, band{341, no_printer_row}, band{342, 6},
                         band{361, 6}, band{362, no_printer_row}, band{363, 0}, band{382, 0},
                         band{383, no_printer_row}, band{406, no_printer_row}, band{407, -1}, band{423, -1},
                         band{424, no_printer_row}}) {
        // Only the height is set before the call, in keeping with clicks that choose whatever
        // their x.
        mouse_y = static_cast<std::int16_t>(b.y);
        EXPECT_EQ(printer_row_at(), b.result) << b.y;
    }
}

} // namespace
