// Help from the main menu: the topic of each button on a right click, the
// general topic on F1 and on the F1 panel, and the welcome screen drawn again
// once the help window is closed.  Also the launch of a new game.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell_support.h"
#include "support/support.h"

namespace {

// A help file of 29 topics with the keys the program asks for.  Only the
// topic under test has a heading, ten full blocks, so that a shot shows
// whether the viewer found that topic.
const char* const topic_keys[29] = {
    "GENERALITES SUR PROGRAMME  ", "TOPIC 1", "TOPIC 2", "TOPIC 3", "TOPIC 4",
    "PARCOURS LIBRE OU IMPOSE   ", "NOUVEAU JEU INITIALISER    ", "REPRENDRE JEU SAUVEGARDE   ",
    "ADVERSAIRE MICRO OU AUTRE  ", "TAILLE NOMBRE DE CASES     ", "RECOUVREMENT DES CASES     ",
    "PERDUS OUI OU NON          ", "QUITTER LA PARTIE EN COURS ", "QUITTER LE JEU VERS DOS    ",
    "NIVEAU DE DIFFICULTE       ", "LANCER JEU PAUSE SUR JEU   ", "AFFICHE MEILLEUR SCORE     ",
    "CHOIX DES COULEURS PIONS   ", "TEMPORISATION ATTENTE      ", "DEBORDEMENT DU PLATEAU     ",
    "SAUVEGARDE JEU EN COURS    ", "CONFIGURATION ENVIRONNEMENT", "IMPRIMANTE                 ",
    "CURSEUR DE LA SOURIS       ", "CURSEUR SOURIS OPAQUE      ", "RAM DISPONIBLE             ",
    "SON EN SERVICE OU NON      ", "PURGE DU TOP 20            ", "QUITTER CONFIGURATION      ",
};

std::string help_file(int marked_topic)
{
    std::string out;
    for (int k = 0; k < 29; ++k) {
        std::string record;
        for (int line = 0; line < 21; ++line) {
            std::string text(47, ' ');
            if (line == 0) {
                const std::string key = topic_keys[k];
                text.replace(0, key.size(), key);
            }
            if (line == 1 && k == marked_topic)
                text.replace(0, 10, std::string(10, '\xDB'));
            record += text + "\r\n";
        }
        if (k == 28)
            record.resize(1010);
        out += record;
    }
    return out;
}

std::string game_dir_with_help(const std::string& name, int marked_topic)
{
    const std::string dir = make_game_dir(name);
    EXPECT_TRUE(write_bytes(in_dir(dir, "AIDE.TXT"), help_file(marked_topic)));
    return dir;
}

// The help window is up and shows the marked topic's heading.
bool shows_marked_topic(const indexed_image& s)
{
    return s.at(325, 77) == 7 && count_colour(s, 345, 90, 424, 97, 0) == 80 * 8;
}
bool shows_help_window(const indexed_image& s) { return s.at(325, 77) == 7 && s.at(340, 87) == 10; }

struct topic_case {
    const char* input;
    int record;
};

void PrintTo(const topic_case& c, std::ostream* os) { *os << c.input << " -> topic " << c.record; }

class ButtonHelp : public testing::TestWithParam<topic_case> {};

TEST_P(ButtonHelp, ShowsTheButtonsTopicThenTheWelcomeAgain)
{
    const topic_case c = GetParam();
    const std::string dir = game_dir_with_help("help", c.record);
    const headless_result r = run_headless(dir, std::string("shot menu.png raw\n") + c.input +
                                                    "shot help.png raw\nkey Escape\nshot back.png raw\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const indexed_image help = read_png(in_dir(dir, "help.png"));
    EXPECT_TRUE(shows_marked_topic(help)) << c.input << " should show topic " << c.record;
    EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "back.png")), read_png(in_dir(dir, "menu.png"))), 0)
        << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ButtonHelp,
    testing::Values(topic_case{"click 40 10 right\n", 6}, topic_case{"click 100 10 right\n", 7},
                    topic_case{"click 180 10 right\n", 8}, topic_case{"click 270 10 right\n", 9},
                    topic_case{"click 360 10 right\n", 10}, topic_case{"click 470 10 right\n", 11},
                    topic_case{"click 540 10 right\n", 21}, topic_case{"click 600 10 right\n", 13},
                    topic_case{"click 40 30 right\n", 14}, topic_case{"click 120 30 right\n", 16},
                    topic_case{"click 210 30 right\n", 17}, topic_case{"click 290 30 right\n", 18},
                    topic_case{"click 390 30 right\n", 19}, topic_case{"click 530 30 right\n", 20},
                    topic_case{"click 40 0 right\n", 6},
                    // The general topic: F1, and both buttons on the F1 panel.
                    topic_case{"key F1\n", 0}, topic_case{"click 50 150 right\n", 0},
                    topic_case{"click 50 150\n", 0}, topic_case{"click 120 180\n", 0}));

TEST(MenuHelp, NoTopicOnAnEdgeOrOutsideTheF1PanelsHelpArea)
{
    for (const char* input : {"click 71 10 right\n", "click 40 22 right\n", "click 110 150 right\n",
                              "click 50 175 right\n", "click 300 300 right\n", "click 130 150\n"}) {
        const std::string dir = game_dir_with_help("nohelp", 0);
        const headless_result r =
            run_headless(dir, std::string("shot menu.png raw\n") + input + "shot after.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << input << r.err;
        const indexed_image after = read_png(in_dir(dir, "after.png"));
        EXPECT_FALSE(shows_help_window(after)) << input;
        EXPECT_EQ(differing_pixels(after, read_png(in_dir(dir, "menu.png"))), 0) << input;
    }
}

// During a game the same bar gives the topics of a game under way.
TEST(MenuHelp, DuringAGameQuitterAndTheLaunchButtonHaveTheirGameTopics)
{
    for (const topic_case c : {topic_case{"click 600 10 right\n", 12}, topic_case{"click 120 30 right\n", 15}}) {
        const std::string dir = game_dir_with_help("gamehelp", c.record);
        // N opens the game screen, Space launches the game; the person on
        // the right waits for the right click.
        const headless_result r =
            run_headless(dir, std::string("key N\nkey Space\nwait 5000\n") + c.input + "shot help.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        EXPECT_TRUE(shows_marked_topic(read_png(in_dir(dir, "help.png")))) << c.input;
    }
}

// ---------------------------------------------------------------- Nouveau

TEST(MenuLaunch, NouveauOpensTheGameScreenAndLeavingItGivesTheWelcomeAgain)
{
    for (const char* way : {"click 40 10\n", "key N\n", "key n\n", "key Alt+N\n"}) {
        const std::string dir = make_game_dir("nouveau");
        const headless_result r = run_headless(
            dir, std::string("shot menu.png raw\n") + way + "shot game.png raw\nkey Escape\nshot back.png raw\n");
        EXPECT_EQ(r.exit_code, 3) << way << r.err;
        const indexed_image game = read_png(in_dir(dir, "game.png"));
        const indexed_image menu = read_png(in_dir(dir, "menu.png"));
        // The bar in its grey game look ("Adv.:" is grey, "Quitter" blue).
        EXPECT_EQ(game.at(223, 7), 7) << way;
        EXPECT_EQ(game.at(631, 7), 9) << way;
        EXPECT_GT(differing_pixels(game, menu), 10000) << way;
        EXPECT_EQ(differing_pixels(read_png(in_dir(dir, "back.png")), menu), 0) << way;
    }
}

} // namespace
