// The help viewer in the whole program, through the headless runner: F1 and
// right clicks in the main menu, F1 in a game with a time limit (the
// countdown waits and the move is not lost), F1 in the save list.  Each page
// shown is compared with the page the viewer draws for that record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "help/help.h"
#include "platform/headless/headless.h"
#include "support/support.h"
#include "ui_support.h"
#include "ui/mouse.h"

namespace fs = std::filesystem;

namespace {

constexpr int record = 1029;

// The page of record k as the viewer draws it, rendered in-process from
// the AIDE.TXT of dir.
indexed_image page_of(const std::string& dir, int k) {
    const fs::path old_dir = fs::current_path();
    fs::current_path(dir);
    indexed_image page = ui_test::help_page(k);
    fs::current_path(old_dir);
    return page;
}

bool same_rect(const indexed_image& a, const indexed_image& b, int left, int top, int right, int bottom) {
    if (a.empty() || b.empty()) return false;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The whole window: grey box, well, buttons.
bool shows_page(const indexed_image& shot, const indexed_image& page) {
    return same_rect(shot, page, 323, 75, 630, 315);
}

TEST(HelpRun, F1InTheMainMenuShowsTheGeneralTopicAndEscapeClosesIt) {
    const std::string dir = make_game_dir("f1");
    const auto r = run_headless(dir, "key F1\nshot help.png raw\nkey Escape\nshot menu.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image page = page_of(dir, 0);
    EXPECT_TRUE(shows_page(read_png(in_dir(dir, "help.png")), page));
    EXPECT_FALSE(shows_page(read_png(in_dir(dir, "menu.png")), page)) << "the menu is drawn again";
}

TEST(HelpRun, RightClicksInTheMainMenuShowTheTopicOfWhatIsClicked) {
    struct click_case {
        const char* click;
        int topic;
    };
    const std::vector<click_case> cases = {
        {"click 40 10 right", 6},    // Nouveau
        {"click 100 10 right", 7},   // Fichier
        {"click 180 10 right", 8},   // Adv.:
        {"click 260 10 right", 9},   // Taille:
        {"click 350 10 right", 10},  // Recouvre:
        {"click 460 10 right", 11},  // Perdus:
        {"click 540 10 right", 21},  // Config
        {"click 600 10 right", 13},  // Quitter, no game under way
        {"click 30 30 right", 14},   // nIveau
        {"click 120 30 right", 16},  // Meilleur sco, no game under way
        {"click 210 30 right", 17},  // cOuleurs
        {"click 290 30 right", 18},  // Limite:
        {"click 380 30 right", 19},  // Déborde:
        {"click 500 30 right", 20},  // Sauvegarde:
        {"click 50 140 right", 0},   // the F1 panel
        {"click 50 140", 0},         // the F1 panel, left button
    };
    const std::string dir = make_game_dir("clicks");
    for (const click_case& c : cases) {
        const auto r = run_headless(dir, std::string(c.click) + "\nshot help.png raw\nkey Escape\n");
        EXPECT_EQ(r.exit_code, 3) << c.click << r.err;
        EXPECT_TRUE(shows_page(read_png(in_dir(dir, "help.png")), page_of(dir, c.topic)))
            << c.click << " shows topic " << c.topic;
    }
}

TEST(HelpRun, PagingInTheProgramWithKeysAndClicks) {
    const std::string dir = make_game_dir("paging");
    const auto r = run_headless(dir,
                                "click 260 10 right\n"   // topic 9
                                "click 520 302 right\n"  // next, right button
                                "shot next.png raw\n"
                                "click 480 302\n"        // previous, left button
                                "click 480 302 right\n"  // previous, right button
                                "shot back.png raw\n"
                                "key End\nkey Left\nshot end.png raw\n"
                                "click 600 302\nshot closed.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const int records = static_cast<int>((read_bytes(in_dir(dir, "AIDE.TXT")).size() + 19) / record);
    EXPECT_TRUE(shows_page(read_png(in_dir(dir, "next.png")), page_of(dir, 10)));
    EXPECT_TRUE(shows_page(read_png(in_dir(dir, "back.png")), page_of(dir, 8)));
    EXPECT_TRUE(shows_page(read_png(in_dir(dir, "end.png")), page_of(dir, records - 2)));
    EXPECT_FALSE(shows_page(read_png(in_dir(dir, "closed.png")), page_of(dir, records - 2)));
}

// A game between two people with 9 seconds a move.  F1 during the first move
// opens the game's topic; twenty seconds with the window open neither move
// the countdown nor end the move: the same side is still to play after.
TEST(HelpRun, InATimedGameTheCountdownWaitsWhileTheHelpIsOpen) {
    const std::string dir = make_game_dir("timed");
    std::string config = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
    ASSERT_GE(config.size(), 186u);
    config.replace(30, 2, " 9"); // time_limit
    config.replace(44, 2, " 1"); // opponent: another person
    ASSERT_TRUE(write_bytes(in_dir(dir, "CONFIGUR.MAT"), config));
    const auto r = run_headless(dir,
                                "key N\n"
                                "key Space\n"
                                "shot move.png raw\n"
                                "key F1\n"
                                "wait 2000\n"
                                "shot early.png raw\n"
                                "wait 20000\n"
                                "shot late.png raw\n"
                                "key Escape\n"
                                "shot after.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image move = read_png(in_dir(dir, "move.png"));
    const indexed_image early = read_png(in_dir(dir, "early.png"));
    const indexed_image late = read_png(in_dir(dir, "late.png"));
    const indexed_image after = read_png(in_dir(dir, "after.png"));
    EXPECT_TRUE(shows_page(late, page_of(dir, 5)));
    // The countdown's box (340, 54)-(362, 64): yellow, and the same figures
    // all the while the window is open.
    EXPECT_GT(count_colour(early, 340, 54, 362, 64, 14), 0);
    EXPECT_TRUE(same_rect(early, late, 340, 54, 362, 64)) << "the countdown moved under the help";
    // No time-out: the banner of the side to move is where it was.
    EXPECT_TRUE(same_rect(move, after, 10, 330, 125, 410));
    EXPECT_TRUE(same_rect(move, after, 513, 330, 627, 410));
}

// A right click on an item of the configuration menu shows its topic.
TEST(HelpRun, RightClicksOnTheConfigurationItems) {
    struct click_case {
        int y, topic;
    };
    const std::vector<click_case> cases = {
        {85, 22}, {105, 23}, {125, 24}, {145, 21}, {165, 25},
        {185, 26}, {205, 21}, {225, 27}, {245, 28},
    };
    const std::string dir = make_game_dir("config");
    for (const click_case& c : cases) {
        const std::string script = "key C\nclick 560 " + std::to_string(c.y) +
                                   " right\nshot help.png raw\nkey Escape\n";
        const auto r = run_headless(dir, script);
        EXPECT_EQ(r.exit_code, 3) << "y " << c.y << r.err;
        EXPECT_TRUE(shows_page(read_png(in_dir(dir, "help.png")), page_of(dir, c.topic)))
            << "item at y " << c.y << " shows topic " << c.topic;
    }
}

// The save list asks for its topic from record 5; it is found at record 7.
TEST(HelpRun, F1InTheSaveListShowsTheTopicOfResumingAGame) {
    const std::string dir = make_game_dir("list");
    std::string entry = "20260101 Partie d'essai";
    entry.resize(49, ' ');
    entry += std::string("SAUVEG01.SAV") + '\0';
    entry.resize(78, ' ');
    entry += "\r\n";
    ASSERT_TRUE(write_bytes(in_dir(dir, "LISTFICH.FIC"), entry));
    const auto r = run_headless(dir, "key F\nkey F1\nshot help.png raw\nkey Escape\nshot list.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image page = page_of(dir, 7);
    EXPECT_TRUE(shows_page(read_png(in_dir(dir, "help.png")), page));
    EXPECT_FALSE(shows_page(read_png(in_dir(dir, "list.png")), page)) << "the list is drawn again";
}

} // namespace
