// A request to close the program from outside (the window's close button,
// the headless close command): every screen open is left as Escape leaves
// it, the game asks its own question on moves not saved, the menu leaves as
// "Quitter" does; a second request ends the program at once.  Each case runs
// the whole program twice on the same files, once closed and once left by
// the keys that do the same, and both must leave the same files.
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <ostream>
#include <string>

#include "shell_support.h"
#include "support/support.h"

namespace {

// Every file of a game folder, by name.
std::map<std::string, std::string> folder_files(const std::string& dir)
{
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name.find(".png") == std::string::npos)
                files[name] = read_bytes(in_dir(dir, name));
        }
        ::closedir(d);
    }
    return files;
}

// A folder whose LISTFICH.FIC lists one save, SAUVEG01.SAV.
void add_a_save(const std::string& dir)
{
    std::string record = "20260101 " + std::string("Une partie pour essayer") + std::string(17, ' ');
    record += std::string("SAUVEG01.SAV") + '\0' + std::string(16, ' ') + "\r\n";
    ASSERT_TRUE(write_bytes(in_dir(dir, "LISTFICH.FIC"), record));
    std::string save = std::string("SAUVEG01.SAV") + '\0' + "01/01/2026" + std::string(17, ' ');
    save += std::string(960, ' ');
    ASSERT_TRUE(write_bytes(in_dir(dir, "SAUVEG01.SAV"), save));
}

// A game against the computer with a limit of 3 seconds a move, launched;
// ten seconds later moves have been made (the computer's, and a person's
// whose time ran out) and not saved.
const std::string game_with_moves = "key L\nkey Right\nkey Right\nkey Right\nkey Enter\nkey N\nkey Space\nwait 10000\n";
// A game between two people, launched, no move made.
const std::string game_without_moves = "key A\nkey N\nkey Space\nwait 1000\n";

struct close_case {
    std::string name;
    std::string before;  // the same in both runs
    std::string closed;  // the close request and what the player answers
    std::string by_keys; // the keys that leave the same way
    bool with_a_save;
};

const close_case cases[] = {
    {"menu", "", "close\n", "key Q\n", false},
    {"game_unsaved_no", game_with_moves, "close\nkey N\n", "key Q\nkey N\nkey Q\n", false},
    {"game_unsaved_yes_with_a_comment", game_with_moves,
     "close\nkey O\nkey N\ntype Fermée à la fenêtre\nkey Enter\n",
     "key Q\nkey O\nkey N\ntype Fermée à la fenêtre\nkey Enter\nkey Q\n", false},
    {"game_without_moves", game_without_moves, "close\n", "key Q\nkey Q\n", false},
    {"game_waiting_for_its_launch", "key N\n", "close\n", "key Escape\nkey Q\n", false},
    {"save_list", "key F\n", "close\n", "key Escape\nkey Q\n", true},
    {"save_list_from_the_game", (game_with_moves + "key S\nkey O\n"), "close\n",
     "key Escape\nkey Q\nkey Q\n", true},
    {"comment_field", (game_with_moves + "key S\nkey N\ntype Pas fini\n"), "close\n",
     "key Escape\nkey Q\nkey Q\n", false},
    {"size_editor", "key T\nkey Right\n", "close\n", "key Escape\nkey Q\n", false},
    {"time_limit_editor", "key L\nkey Right\n", "close\n", "key Escape\nkey Q\n", false},
    {"colours", "key O\n", "close\n", "key Escape\nkey Q\n", false},
    {"configuration", "key C\n", "close\n", "key Escape\nkey Q\n", false},
    {"help", "key F1\n", "close\n", "key Escape\nkey Q\n", false},
    {"help_in_the_game", (game_with_moves + "key F1\n"), "close\nkey N\n",
     "key Escape\nkey Q\nkey N\nkey Q\n", false},
    {"top_twenty", "key M\n", "close\n", "key Escape\nkey Q\n", false},
    {"question_before_leaving", "key Escape\n", "close\n", "key Escape\nkey Q\n", false},
    {"printer_question", "key Alt+P\n", "close\n", "key Escape\nkey Q\n", false},
    {"overflow_test", "key D\nkey Right\nkey Right\nkey Enter\nkey N\n", "close\n", "key Escape\nkey Q\n", false},
    {"pause", game_with_moves + "key P\n", "close\nkey N\n", "key Escape\nkey Q\nkey N\nkey Q\n", false},
};

void PrintTo(const close_case& c, std::ostream* os) { *os << c.name; }

class Close : public ::testing::TestWithParam<close_case> {};

TEST_P(Close, LeavesTheFilesAsTheKeysThatLeaveTheSameWay)
{
    const close_case& c = GetParam();
    const std::string closed = make_game_dir(c.name + "-closed");
    const std::string by_keys = make_game_dir(c.name + "-keys");
    if (c.with_a_save) {
        add_a_save(closed);
        add_a_save(by_keys);
    }
    const headless_result r1 = run_headless(closed, c.before + c.closed);
    const headless_result r2 = run_headless(by_keys, c.before + c.by_keys);
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_EQ(r1.err.find("ended before"), std::string::npos) << r1.err;
    const auto a = folder_files(closed), b = folder_files(by_keys);
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : b) {
        ASSERT_TRUE(a.count(name)) << name << " missing after the close";
        EXPECT_EQ(a.at(name), bytes) << name;
    }
    ASSERT_TRUE(a.count("TRAVAIL.FIC"));
    EXPECT_EQ(a.at("TRAVAIL.FIC"), "");
}

INSTANTIATE_TEST_SUITE_P(Everywhere, Close, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<close_case>& i) { return i.param.name; });

// The question on moves not saved is the game's own, shown as after Q.
TEST(CloseQuestions, TheGameAsksItsOwnQuestionOnMovesNotSaved)
{
    const std::string closed = make_game_dir("closed");
    const std::string by_keys = make_game_dir("keys");
    run_headless(closed, game_with_moves + "close\nshot question.png raw\nkey N\n");
    run_headless(by_keys, game_with_moves + "key Q\nshot question.png raw\nkey N\nkey Q\n");
    const indexed_image a = read_png(in_dir(closed, "question.png"));
    const indexed_image b = read_png(in_dir(by_keys, "question.png"));
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The flashing bar over the menu bar's second row, in either phase.
    EXPECT_GT(count_colour(a, 3, 26, 637, 45, 1) + count_colour(a, 3, 26, 637, 45, 4), 8000);
    int differ = 0;
    for (int y = 25; y <= 46; ++y)
        for (int x = 0; x < 640; ++x)
            differ += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differ, 0);
}

// The question on the saves marked for deletion is asked, and its answer
// counts.
TEST(CloseQuestions, TheMenuAsksAboutTheSavesMarkedForDeletion)
{
    for (const char* answer : {"key O\n", "key N\n"}) {
        const std::string closed = make_game_dir("marked-closed");
        const std::string by_keys = make_game_dir("marked-keys");
        add_a_save(closed);
        add_a_save(by_keys);
        // The save list: the first save marked for deletion (Delete, then O).
        const std::string mark = "key F\nkey Delete\nkey O\nkey Escape\n";
        const headless_result r1 = run_headless(closed, mark + "close\n" + answer);
        const headless_result r2 = run_headless(by_keys, mark + "key Q\n" + answer);
        EXPECT_EQ(r1.exit_code, 0) << r1.err;
        EXPECT_EQ(r2.exit_code, 0) << r2.err;
        EXPECT_EQ(folder_files(closed), folder_files(by_keys)) << answer;
        EXPECT_EQ(file_exists(in_dir(closed, "SAUVEG01.SAV")), std::string(answer) == "key N\n") << answer;
    }
}

// A second request while the game's question is up ends the program at once:
// nothing saved, the exit steps done.
TEST(CloseQuestions, ASecondRequestEndsTheProgramAtOnceWithoutSaving)
{
    const std::string twice = make_game_dir("twice");
    const std::string declined = make_game_dir("declined");
    const headless_result r1 = run_headless(twice, game_with_moves + "close\nwait 1000\nclose\n");
    const headless_result r2 = run_headless(declined, game_with_moves + "close\nkey N\n");
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_FALSE(file_exists(in_dir(twice, "SAUVEG01.SAV")));
    EXPECT_EQ(folder_files(twice), folder_files(declined));
    EXPECT_EQ(read_bytes(in_dir(twice, "TRAVAIL.FIC")), "");
}

// Ended at once, the program asks nothing more: not about the saves marked
// for deletion either, which stay.
TEST(CloseQuestions, ASecondRequestAsksNothingMoreAndKeepsTheSavesMarkedForDeletion)
{
    const std::string dir = make_game_dir("twice-marked");
    add_a_save(dir);
    const std::string mark = "key F\nkey Delete\nkey O\nkey Escape\n";
    const headless_result r = run_headless(dir, mark + game_with_moves + "close\nwait 1000\nclose\nkey O\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("ended before"), std::string::npos) << r.err;
    EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG01.SAV")));
    EXPECT_EQ(read_bytes(in_dir(dir, "TRAVAIL.FIC")), "");
}

// While the player types the comment of the save the game offered, a second
// request ends the program: the comment is abandoned, no save written.
TEST(CloseQuestions, ASecondRequestInTheCommentOfTheExitSaveWritesNoSave)
{
    const std::string dir = make_game_dir("comment");
    const headless_result r = run_headless(dir, game_with_moves + "close\nkey O\nkey N\ntype Presque\nclose\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "SAUVEG01.SAV")));
    EXPECT_EQ(read_bytes(in_dir(dir, "LISTFICH.FIC")), "");
    EXPECT_EQ(read_bytes(in_dir(dir, "TRAVAIL.FIC")), "");
}

} // namespace
