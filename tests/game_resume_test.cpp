// Saved games in the game flow: the S key saves the game under way, a
// resumed game starts at once without a time limit (after the launch button
// with one), the side that was to move moves first, the stock is not dealt
// again, and "Nouveau" and "Fichier" during a resumed game.
#include <gtest/gtest.h>

#include <string>

#include "game/turns.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "storage/files.h"

using namespace game_test;

namespace {

class GameResume : public in_game_dir {
protected:
    // A two-person game on 5 x 5 at level 9, dealt at 12:00:03, with one move
    // made and saved by the S key under a new save file; then left.  Leaves
    // the game as saved in `saved`.
    void save_one_move(int time_limit)
    {
        options = {.size = 5, .level = 9, .opponent = 1, .time_limit = time_limit};
        prepare(options);
        deal_like_launch(3);
        const planned_game plan = plan_game(first_cell);
        mover = plan.moves.at(0).side;
        const std::string script = clock_line(3) + "key Space\n" + move_script(plan.moves.at(0)) +
                                   "key S\nkey N\ntype Une partie\nkey Enter\nshot saved.png raw\nkey Escape\n";
        prepare(options);
        ASSERT_TRUE(run(script, [] { launch_new_game(); }));
        ASSERT_TRUE(headless::script_done());
        ASSERT_TRUE(file_exists(path("SAUVEG01.SAV")));
        EXPECT_EQ(plan.moves.at(0).board_after, game_state.board);
        saved = game_state;
        // After the save the game's bar is back, its pause button too.
        const indexed_image bar = read_png(path("saved.png"));
        ASSERT_FALSE(bar.empty());
        EXPECT_EQ(bar.at(68, 19), 9) << "Nouveau";
        EXPECT_TRUE(text_at(bar, 535, 28, glyph_pixels("SAUVEG01.SAV"), 15));
        EXPECT_EQ(bar.at(172, 37), time_limit > 0 ? 9 : 7) << "Pause du jeu with a limit";
    }

    // launch_saved_game under the script, the records as the menu leaves
    // them; result and the tones of the run.
    bool resume(const std::string& script)
    {
        prepare(options);
        game_settings.time_limit = 0; // the save brings its own
        return run(script, [&] {
            first_tone = headless::tones().size();
            result = launch_saved_game();
        });
    }

    setup options;
    int mover = 0;
    game_state_record saved{};
    int result = -99;
    std::size_t first_tone = 0;
};

TEST_F(GameResume, TheSaveListDuringAGameLeavesTheWholeGameScreenBehind)
{
    // S, then yes to reusing a save: the list (here only its message that
    // the directory is empty) takes the work area; once it is left the board with its frame, the clock panel and the banner of
    // the side to move are back, not only the bar and the cells.
    options = {.size = 5, .level = 9, .opponent = 1, .time_limit = 20};
    prepare(options);
    deal_like_launch(3);
    const planned_game plan = plan_game(first_cell);
    const int next = 3 - plan.moves.at(0).side;
    const std::string script = clock_line(3) + "key Space\n" + move_script(plan.moves.at(0)) +
                               "key S\nkey O\nkey Space\nshot back.png raw\nkey Escape\n";
    prepare(options);
    ASSERT_TRUE(run(script, [] { launch_new_game(); }));
    EXPECT_TRUE(headless::script_done()) << "nothing left to save on leaving";
    EXPECT_FALSE(file_exists(path("SAUVEG01.SAV"))) << "no save to reuse: nothing written";

    const indexed_image s = read_png(path("back.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(140, 255), game_settings.board_border_colour) << "the board's frame";
    EXPECT_EQ(s.at(320, 255), game_settings.board_fill_colour) << "an empty cell";
    EXPECT_TRUE(text_at(s, 285, 55, glyph_pixels("Chrono:"), 0)) << "the clock panel";
    EXPECT_EQ(s.at(next == 1 ? 15 : 520, 400), next == 1 ? 12 : 9) << "the banner of the side to move";
    EXPECT_EQ(s.at(172, 37), 9) << "Pause du jeu";
}

TEST_F(GameResume, AFinishedGameResumedShowsItsEndThenTheListAgain)
{
    // A save of a game against the computer whose board is full, the
    // computer ahead by 13 cells to 12.
    options = {.size = 5, .level = 9, .opponent = 0};
    prepare(options);
    for (int i = 0; i < 25; ++i) game_state.board[i / 5][i % 5] = static_cast<std::int16_t>(i < 13 ? 1 : 2);
    game_state.side_to_move = 2;
    game_state.side[1] = {13, {0, 0, 0, 0, 0}, 1, 0};
    game_state.side[2] = {12, {0, 0, 0, 0, 0}, 2, 0};
    compute_board_geometry();
    ASSERT_TRUE(run("type Partie finie\nkey Enter\n", [] {
        ASSERT_EQ(create_save_file(), 1);
        ASSERT_EQ(write_save(), 1);
    }));

    // Picked from the list, it ends at once: the computer's win, then the
    // list is offered again, and Escape there goes back to the menu.
    ASSERT_TRUE(resume("key Enter\nshot end.png raw\nkey Space\nshot list.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(game_state.game_running, 0);
    EXPECT_EQ(save_name[0], 0) << "the list was left";
    const indexed_image end = read_png(path("end.png"));
    ASSERT_FALSE(end.empty());
    EXPECT_TRUE(same_area(end, red_bar("Le micro a gagné. Vous ferez mieux la prochaine fois.     "
                                       "Appuyez une touche ou cliquez SVP."_cp),
                          2, 25, 638, 46));
    EXPECT_EQ(end.at(15, 335), face_colour(options.scheme1)) << "the computer's result panel";
    const indexed_image list = read_png(path("list.png"));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.at(90, 70), face_colour(4)) << "the list's title panel";
}

TEST_F(GameResume, WithoutALimitTheSavedGameStartsAtOnceWithTheSideThatWasToMove)
{
    save_one_move(0);
    const int next = 3 - mover;
    ASSERT_TRUE(resume("key Enter\nshot resumed.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done()) << "no launch wait, no question on leaving";
    EXPECT_EQ(game_state.board, saved.board);
    EXPECT_EQ(game_state.side_to_move, next);
    EXPECT_EQ(game_state.side[mover].draw_stock, 3) << "the stock is the saved one";
    EXPECT_EQ(game_state.side[next].draw_stock, 4);
    EXPECT_EQ(game_state.game_running, 0);
    // No blinking launch button: the only tone before the move is the hand-over's beep.
    const auto& tones = headless::tones();
    int beeps = 0;
    for (std::size_t i = first_tone; i < tones.size(); ++i) beeps += tones[i].hz == 1500;
    EXPECT_LE(beeps, 2);

    const indexed_image s = read_png(path("resumed.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(next == 1 ? 15 : 520, 400), next == 1 ? 12 : 9) << "the banner of the side to move";
    EXPECT_TRUE(text_at(s, 535, 28, glyph_pixels("SAUVEG01.SAV"), 15)) << "the save in use";
    EXPECT_EQ(s.at(172, 37), 7) << "no pause button";
}

TEST_F(GameResume, WithALimitTheLaunchButtonComesFirst)
{
    save_one_move(20);
    ASSERT_TRUE(resume("key Enter\nshot waiting.png raw\nkey Space\nshot resumed.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(game_settings.time_limit, 20);
    indexed_image s = read_png(path("waiting.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 12) << "Lance le jeu";
    s = read_png(path("resumed.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 9) << "Pause du jeu";
    EXPECT_EQ(game_state.board, saved.board);
}

TEST_F(GameResume, LeavingAtTheListOrTheLaunchGoesBackToTheMenu)
{
    save_one_move(20);
    ASSERT_TRUE(resume("key Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(save_name[0], 0) << "the list was left";
    ASSERT_TRUE(resume("key Enter\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
}

TEST_F(GameResume, NouveauDuringAResumedGameGoesThroughTheMenu)
{
    save_one_move(0);
    ASSERT_TRUE(resume("key Enter\n" + click({30, 10})));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(menu_pending, 1);
}

TEST_F(GameResume, FichierDuringAResumedGameOffersToSaveThenTheListAgain)
{
    save_one_move(0);
    // One more move in the resumed game, then "Fichier": the question, then the list.
    prepare(options);
    game_state = saved;
    random_seed = 1; // as the resumed game will have it
    compute_board_geometry();
    const planned_game plan = plan_game(first_cell);
    const std::string move = move_script(plan.moves.at(0));
    ASSERT_TRUE(resume("key Enter\n" + move + click({100, 10}) + "shot question.png raw\nkey N\n" +
                       "shot list.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    const indexed_image s = read_png(path("question.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(630, 44), 4) << "the question's bar";
    EXPECT_FALSE(read_png(path("list.png")).empty());
}

} // namespace
