// The menu's items on saved games: "Fichier", "Sauvegarde:", and the
// question on the saves marked for deletion when the program ends.
#include <gtest/gtest.h>

#include <string>

#include "shell_support.h"
#include "support/support.h"

namespace {

int beeps(const std::string& tones)
{
    int n = 0;
    for (std::size_t pos = 0; (pos = tones.find(" 1500 40", pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

// A directory of one save, and the save file itself.
std::string game_dir_with_a_save(const std::string& name)
{
    const std::string dir = make_game_dir(name);
    std::string record = "20260101 ";
    record += std::string("Une partie pour essayer") + std::string(40 - 23, ' ');
    record += std::string("SAUVEG01.SAV") + '\0';
    record += std::string(16, ' ') + "\r\n";
    EXPECT_EQ(record.size(), 80u);
    EXPECT_TRUE(write_bytes(in_dir(dir, "LISTFICH.FIC"), record));
    std::string save = std::string("SAUVEG01.SAV") + '\0' + "01/01/2026" + std::string(17, ' ');
    save += std::string(960, ' ');
    EXPECT_EQ(save.size(), 1000u);
    EXPECT_TRUE(write_bytes(in_dir(dir, "SAUVEG01.SAV"), save));
    return dir;
}

TEST(MenuFiles, FichierShowsTheEmptyDirectoryThenTheWelcomeAgain)
{
    for (const char* way : {"key F\n", "key Alt+F\n", "click 100 10\n"}) {
        const std::string dir = make_game_dir("fichier");
        const headless_result r = run_headless(
            dir, std::string("shot menu.png raw\n") + way + "shot list.png raw\nkey Space\nshot back.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << way << r.err;
        const indexed_image list = read_png(in_dir(dir, "list.png"));
        // The grey game look of the bar, its "Fichier" button pressed, and
        // the flashing bar telling that there is nothing to resume.
        EXPECT_EQ(list.at(223, 7), 7) << way;
        EXPECT_EQ(list.at(133, 7), 4) << way;
        EXPECT_GT(count_colour(list, 3, 26, 637, 45, 4) + count_colour(list, 3, 26, 637, 45, 1), 8000) << way;
        EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "back.png")), read_png(in_dir(dir, "menu.png"))), 0)
            << way;
    }
}

TEST(MenuFiles, FichierListsTheSavesAndEscapeComesBack)
{
    const std::string dir = game_dir_with_a_save("list");
    const headless_result r =
        run_headless(dir, "shot menu.png raw\nkey F\nshot list.png raw\nkey Escape\nshot back.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image list = read_png(in_dir(dir, "list.png"));
    // The first row of the list, red under the cursor.
    EXPECT_EQ(list.at(200, 117), 4);
    EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "back.png")), read_png(in_dir(dir, "menu.png"))), 0);
}

TEST(MenuFiles, SauvegardeWithoutAGameSaysThereIsNothingToSave)
{
    for (const char* way : {"key S\n", "key Alt+S\n", "click 530 30\n"}) {
        const std::string dir = make_game_dir("sauvegarde");
        const headless_result r = run_headless(
            dir, std::string("shot menu.png raw\n") + way + "shot bar.png raw\nkey Space\nshot back.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << way << r.err;
        EXPECT_EQ(beeps(r.tones), 5) << way;
        EXPECT_EQ(count_colour(read_png(in_dir(dir, "bar.png")), 3, 26, 637, 45, 1), 0) << way;
        EXPECT_GT(count_colour(read_png(in_dir(dir, "bar.png")), 3, 26, 637, 45, 4), 8000) << way;
        // Only the bar is drawn again: the welcome screen was never covered.
        EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "back.png")), read_png(in_dir(dir, "menu.png")), true), 0)
            << way;
        EXPECT_FALSE(file_exists(in_dir(dir, "SAUVEG01.SAV"))) << way;
    }
}

// ---------------------------------------------------------------- leaving with marked saves

// F opens the list, Delete marks the save under the cursor (O confirms),
// Escape goes back to the menu; then the program is left.
constexpr const char* mark_the_save = "key F\nkey Delete\nkey O\nkey Escape\n";

TEST(MenuFiles, LeavingWithAMarkedSaveAsksAndOErasesIt)
{
    for (const char* leave : {"key Q\n", "key Escape\nkey O\n"}) {
        for (const char* answer : {"key O\n", "key Y\n"}) {
            const std::string dir = game_dir_with_a_save("purge");
            const headless_result r = run_headless(dir, std::string(mark_the_save) + leave + answer);
            EXPECT_EQ(r.exit_code, 0) << leave << answer << r.err;
            EXPECT_FALSE(file_exists(in_dir(dir, "SAUVEG01.SAV"))) << leave << answer;
            // The five flashes of the question.
            EXPECT_GE(beeps(r.tones), 5) << leave << answer;
        }
    }
}

TEST(MenuFiles, AnyOtherAnswerKeepsTheMarkedSave)
{
    for (const char* answer : {"key N\n", "key Enter\n", "click 300 300\n"}) {
        const std::string dir = game_dir_with_a_save("keep");
        const headless_result r = run_headless(dir, std::string(mark_the_save) + "key Q\n" + answer);
        EXPECT_EQ(r.exit_code, 0) << answer << r.err;
        EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG01.SAV"))) << answer;
    }
}

TEST(MenuFiles, WithoutAMarkedSaveLeavingAsksNothing)
{
    const std::string dir = game_dir_with_a_save("nomark");
    const headless_result r = run_headless(dir, "key F\nkey Escape\nkey Q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(beeps(r.tones), 0);
    EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG01.SAV")));
}

} // namespace
