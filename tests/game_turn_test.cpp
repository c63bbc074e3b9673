// A person's move and the flow around it: wrong clicks and their tunes, the
// "Tiré" pile, the time limit with its countdown, tone and time-out, the
// pause, leaving a game, the launch, and the computer's move and its pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/computer.h"
#include "game/turns.h"
#include "help/help.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "ui/widgets.h"

using namespace game_test;

namespace {

// The tones since index `from`.
std::vector<headless::tone> tones_from(std::size_t from)
{
    const auto& all = headless::tones();
    return from < all.size() ? std::vector<headless::tone>(all.begin() + static_cast<long>(from), all.end())
                             : std::vector<headless::tone>{};
}

// Side 2 to move on a 5 x 5 board holding one cell of each side, (0,0) for
// side 1 and (4,4) for side 2; side 2 has one block, in row 2 (the upright
// bar), and an empty pile.
class PersonsMove : public in_game_dir {
protected:
    void set_position(int time_limit = 0)
    {
        prepare({.size = 5, .level = 9, .opponent = 1, .time_limit = time_limit});
        game_state.board[0][0] = 1;
        game_state.board[4][4] = 2;
        game_state.side_to_move = 2;
        game_state.side[1] = {0, {0, 1, 1, 1, 1}, 4, 0};
        game_state.side[2] = {0, {0, 0, 1, 0, 0}, 0, 0};
        game_state.game_running = 1;
        compute_board_geometry();
    }

    // The game screen as play_game leaves it before side 2's move, then
    // human_turn (2) under the script.  Leaves the move's result in result,
    // the tones of the move in move_tones and the virtual time it took.
    bool play_move(const std::string& script)
    {
        return run(script, [&] {
            draw_game_buttons(1);
            draw_board();
            if (game_settings.time_limit > 0) draw_button(71, 22, 175, 40, 1, 5, "Pause du jeu", 2, 1);
            redraw_sides();
            draw_turn_banner();
            if (game_settings.time_limit > 0) start_move_clock();
            first_tone = headless::tones().size();
            start_ms = headless::virtual_ms();
            result = human_turn(2);
            took_ms = headless::virtual_ms() - start_ms;
            move_tones = tones_from(first_tone);
        });
    }

    int result = -99;
    std::size_t first_tone = 0;
    std::int64_t start_ms = 0;
    std::int64_t took_ms = 0;
    std::vector<headless::tone> move_tones;
};

// ---------------------------------------------------------------- wrong clicks
TEST_F(PersonsMove, WrongClicksPlayTheirTuneAndChangeNothing)
{
    struct wrong {
        const char* what;
        std::string clicks;           // after which the move is left with Escape
        const std::vector<note>* tune; // nullptr: no sound at all
        int selected_source;          // the choice afterwards
    };
    set_position(); // the board's geometry for the clicks
    const std::string row2 = click(panel_row(2, 2));
    const wrong cases[] = {
        {"a row with no block left", click(panel_row(2, 1)), &prompt_notes, 0},
        {"Tiré with an empty pile", click(panel_row(2, 0)), &error_notes, 0},
        {"the board with no block chosen", click({180, 300}), &error_notes, 0},
        {"a cell where the block touches no opponent", row2 + click(cell_centre(3, 3)), &failure_notes, 2},
        {"an occupied cell", row2 + click(cell_centre(0, 0)), &failure_notes, 2},
        {"the board's outer grid line", row2 + click({145, 300}), nullptr, 2},
        {"the board's outer grid line at the bottom", row2 + click({200, 430}), nullptr, 2},
        {"the other side's panel", click(panel_row(1, 1)) + click(panel_row(1, 0)), nullptr, 0},
        {"the panel's frame between two rows", click({570, 139}), nullptr, 0},
        {"the work area off the board", click({600, 300}), nullptr, 0},
    };
    for (const wrong& w : cases) {
        SCOPED_TRACE(w.what);
        set_position();
        const board_grid board_before = game_state.board;
        const auto sides_before = game_state.side;
        ASSERT_TRUE(play_move("shot before.png raw\n" + w.clicks + "shot after.png raw\nkey Escape\n"));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(game_state.board, board_before);
        for (int s = 1; s <= 2; ++s) {
            EXPECT_EQ(game_state.side[s].row_stock, sides_before[s].row_stock);
            EXPECT_EQ(game_state.side[s].draw_stock, sides_before[s].draw_stock);
            EXPECT_EQ(game_state.side[s].drawn_shape, sides_before[s].drawn_shape);
        }
        EXPECT_EQ(game_state.selected_source, w.selected_source);
        if (w.tune) {
            EXPECT_EQ(count_tune(move_tones, *w.tune), 1);
            EXPECT_EQ(move_tones.size(), w.tune->size()) << "that tune and nothing else";
        } else {
            EXPECT_TRUE(move_tones.empty());
        }
        EXPECT_TRUE(same_area(read_png(path("before.png")), read_png(path("after.png")), 0, 0, 639, 443))
            << "the screen is as it was";
    }
}

TEST_F(PersonsMove, TheChoiceStaysAfterARefusedCell)
{
    set_position();
    ASSERT_TRUE(play_move(click(panel_row(2, 2)) + click(cell_centre(3, 3)) + click(cell_centre(1, 0))));
    EXPECT_EQ(result, turn_done);
    EXPECT_EQ(count_tune(move_tones, failure_notes), 1);
    // The upright bar on (1,0): (0,0) stays side 1's, (1,0) and (2,0) are side 2's.
    EXPECT_EQ(game_state.board[0][0], 1);
    EXPECT_EQ(game_state.board[1][0], 2);
    EXPECT_EQ(game_state.board[2][0], 2);
    EXPECT_EQ(game_state.side[2].row_stock[2], 0);
    EXPECT_EQ(game_state.side[2].cells, 3) << "recounted as the cells were drawn";
    EXPECT_GE(took_ms, 8 * 30) << "the cell flashed";
}

TEST_F(PersonsMove, TireDrawsOnTheFirstClickAndChoosesOnTheSecond)
{
    set_position();
    game_state.side[2].draw_stock = 2;
    const std::uint32_t seed = random_seed;
    const int drawn = random_index(4) + 1;
    random_seed = seed;
    const auto marks = glyph_pixels("??");
    ASSERT_TRUE(play_move(click(panel_row(2, 0)) + "shot drawn.png raw\n" + click(cell_centre(1, 1)) +
                          click(panel_row(2, 0)) + click(cell_centre(1, 1))));
    EXPECT_EQ(result, turn_done);
    EXPECT_EQ(count_tune(move_tones, error_notes), 1) << "drawing does not choose: the board click is refused";
    EXPECT_EQ(game_state.side[2].draw_stock, 1);
    EXPECT_EQ(game_state.side[2].drawn_shape, 0);
    EXPECT_EQ(game_state.selected_shape, drawn);
    EXPECT_EQ(game_state.board[1][1], 2);
    EXPECT_EQ(game_state.side[2].row_stock[2], 1) << "the row is untouched";
    const indexed_image s = read_png(path("drawn.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_FALSE(text_at(s, 563, 102, marks, 15)) << "the drawn block shows on Tiré";
    EXPECT_EQ(s.at(563 + 4, 103), 15) << "an outline of its icon, in side 2's white";
}

TEST_F(PersonsMove, ADrawnBlockInHandIsChosenByOneClick)
{
    set_position();
    game_state.side[2].draw_stock = 1;
    game_state.side[2].drawn_shape = square;
    ASSERT_TRUE(play_move(click(panel_row(2, 0)) + click(cell_centre(1, 1))));
    EXPECT_EQ(result, turn_done);
    EXPECT_EQ(game_state.selected_source, source_drawn);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c) EXPECT_EQ(game_state.board[r][c], r == 0 && c == 0 ? 1 : 2);
    EXPECT_EQ(game_state.side[2].draw_stock, 0);
    EXPECT_EQ(game_state.side[2].drawn_shape, 0);
}

TEST_F(PersonsMove, KeysThatEndTheMove)
{
    struct key_case {
        const char* key;
        int code;
    };
    for (const key_case& k : {key_case{"Escape", -1}, key_case{"Q", 26}, key_case{"S", 28}, key_case{"F1", 59},
                             key_case{"Alt+P", 125}}) {
        SCOPED_TRACE(k.key);
        set_position();
        ASSERT_TRUE(play_move(std::string("key A\nkey 7\nkey ") + k.key + "\n"));
        EXPECT_EQ(result, k.code);
    }
    struct click_case {
        point at;
        std::string button;
        int code;
    };
    for (const click_case& c : {click_case{{300, 300}, "right", 200}, click_case{{600, 10}, "", -1},
                               click_case{{575, 24}, "", -1}, click_case{{30, 10}, "", 1},
                               click_case{{100, 10}, "", 2}, click_case{{500, 30}, "", 15}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        set_position();
        ASSERT_TRUE(play_move(click({300, 300}, "middle") + click(c.at, c.button)));
        EXPECT_EQ(result, c.code);
    }
    // The other buttons of the bar do nothing during a game.
    set_position();
    ASSERT_TRUE(play_move(click({180, 10}) + click({270, 10}) + click({30, 30}) + click({210, 30}) + "key Escape\n"));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(headless::script_done());
}

// ---------------------------------------------------------------- time limit
TEST_F(PersonsMove, CountdownToneAtTenSecondsAndTimeOut)
{
    set_position(12);
    game_state.side[2].draw_stock = 2;
    ASSERT_TRUE(play_move(click(panel_row(2, 0)) + "wait 5000\nshot five.png raw\nwait 30000\n"));
    EXPECT_EQ(result, turn_done) << "the time ran out";
    // The move clock started at 12:00:00: 13 seconds until the count is
    // below 0, one cycle to see it, then 1.2 s more.
    EXPECT_LT(start_ms, 1000);
    EXPECT_GE(start_ms + took_ms, 13000 + 1200);
    EXPECT_LE(start_ms + took_ms, 13000 + 200 + 40 + 1200);
    EXPECT_LT(game_state.remaining_seconds, 0);
    // The tone at 10 seconds left, on each cycle of that second, and at no other time.
    int beeps = 0;
    for (const auto& t : move_tones) {
        EXPECT_EQ(t.hz, 1500);
        EXPECT_GE(t.start_ms, 2000);
        EXPECT_LT(t.start_ms, 3000);
        ++beeps;
    }
    EXPECT_GE(beeps, 4);
    EXPECT_LE(beeps, 5);
    // Nothing was spent; the drawn block stays drawn.
    EXPECT_NE(game_state.side[2].drawn_shape, 0);
    EXPECT_EQ(game_state.side[2].draw_stock, 2);
    EXPECT_EQ(game_state.board[0][0], 1);
    const indexed_image s = read_png(path("five.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(text_at(s, 345, 55, glyph_pixels(" 7"), 0)) << "12 - 5 seconds left";
    EXPECT_EQ(s.at(341, 63), 14);
    EXPECT_EQ(s.at(275, 60), 14) << "the clock panel";
}

TEST_F(PersonsMove, PauseByKeyOrButtonRestartsTheWholeTime)
{
    for (const std::string& pause : {std::string("key P\n"), click({100, 30})}) {
        SCOPED_TRACE(pause);
        set_position(12);
        ASSERT_TRUE(play_move("wait 5000\n" + pause + "shot paused.png raw\nwait 30000\nkey Space\n" +
                              "shot resumed.png raw\nwait 30000\n"));
        EXPECT_EQ(result, turn_done);
        EXPECT_EQ(game_state.paused, 0);
        // 5 s, the pause (its flashes and 30 s), then the whole 12 s again and the time-out.
        // The pause ends after 36.2 s, in the second 36 or later.
        EXPECT_GE(start_ms + took_ms, 36000 + 13000 + 1200);
        EXPECT_LE(start_ms + took_ms, 5000 + 1200 + 30000 + 1000 + 13000 + 1200 + 500);

        indexed_image s = read_png(path("paused.png"));
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(same_area(s, red_bar("Appuyez sur une touche ou cliquez la souris pour reprendre le jeu"), 2, 25,
                              638, 46));
        EXPECT_EQ(s.at(100, 24), 4) << "the pause button pressed, scheme 3";
        s = read_png(path("resumed.png"));
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.at(172, 37), 9) << "the pause button raised again, scheme 2";
        EXPECT_EQ(s.at(68, 19), 9) << "the game buttons redrawn";
        // The whole time again (11 when the clock's second turned in the first cycle).
        EXPECT_TRUE(text_at(s, 345, 55, glyph_pixels("12"), 0) || text_at(s, 345, 55, glyph_pixels("11"), 0))
            << "the whole time again";
    }
}

TEST_F(PersonsMove, WithoutALimitPauseDoesNothing)
{
    set_position(0);
    ASSERT_TRUE(play_move("shot before.png raw\nkey P\n" + click({100, 30}) + "wait 200000\nshot after.png raw\nkey Escape\n"));
    EXPECT_EQ(result, -1) << "no time-out without a limit";
    EXPECT_TRUE(move_tones.empty()) << "no message bar";
    EXPECT_EQ(game_state.paused, 0);
    const indexed_image before = read_png(path("before.png"));
    EXPECT_TRUE(same_area(before, read_png(path("after.png")), 0, 0, 639, 443));
    EXPECT_NE(before.at(275, 60), 14) << "no clock panel";
}

// ---------------------------------------------------------------- the game flow
class GameFlow : public in_game_dir {
protected:
    bool launch(const setup& options, int second, const std::string& script,
                const std::function<void()>& before = [] {})
    {
        prepare(options);
        before();
        return run(clock_line(second) + script, [&] {
            first_tone = headless::tones().size();
            result = launch_new_game();
        });
    }
    int result = -99;
    std::size_t first_tone = 0;
};

const setup two_people{.size = 5, .level = 9, .opponent = 1};

TEST_F(GameFlow, TheLaunchButtonBlinksAndAnyInputLaunches)
{
    ASSERT_TRUE(launch(two_people, 3, "shot waiting.png raw\nclick 300 300 right\nshot launched.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    const auto tones = tones_from(first_tone);
    ASSERT_GE(tones.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tones[i].hz, 1500) << "three blinks, two beeps each";
    indexed_image s = read_png(path("waiting.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 12) << "the blinks end in scheme 3";
    EXPECT_TRUE(text_at(s, 76, 27, glyph_pixels("Lance le jeu"), 15));
    s = read_png(path("launched.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 7) << "the bar in its game look again";
    EXPECT_EQ(count_cells(game_state.board, 5, 1), 1);
    EXPECT_EQ(count_cells(game_state.board, 5, 2), 1);
}

TEST_F(GameFlow, LeavingAtTheLaunch)
{
    for (const std::string& leave : {std::string("key Escape\n"), std::string("key Q\n"), click({600, 10})}) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(launch(two_people, 3, leave));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(game_state.game_running, 0);
        EXPECT_EQ(count_cells(game_state.board, 20, 0), 400) << "nothing dealt";
    }
    // A click on the bar's "Quitter" row edge (y 4) launches instead.
    ASSERT_TRUE(launch(two_people, 3, click({600, 4}) + "key Escape\n"));
    EXPECT_EQ(count_cells(game_state.board, 5, 0), 23);
}

TEST_F(GameFlow, LeavingDuringAMoveEndsTheGameAtOnce)
{
    for (const std::string& leave : {std::string("key Escape\n"), std::string("key Q\n"), click({600, 10}),
                                    click({620, 24})}) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(launch(two_people, 3, "key Space\n" + leave));
        EXPECT_TRUE(headless::script_done()) << "no question: no move was made";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(game_state.game_running, 0);
        EXPECT_EQ(game_state.unsaved_moves, 0);
        EXPECT_EQ(menu_pending, 0);
    }
}

// One legal move of the side to move after the deal at `second`, from its pile.
std::string one_move(int second)
{
    prepare(two_people);
    deal_like_launch(second);
    const planned_game plan = plan_game(first_cell);
    return move_script(plan.moves.at(0));
}

TEST_F(GameFlow, LeavingAfterAMoveAsksWhetherToSave)
{
    const char* question = "Voulez-vous sauvegarder le jeu en cours ? Oui ou <Entrée>"_cp;
    const indexed_image expected_bar = red_bar(question);
    for (const std::string& leave : {std::string("key Escape\n"), click({600, 10})}) {
        SCOPED_TRACE(leave);
        const std::string move = one_move(3);
        const std::string listing = read_bytes(path("LISTFICH.FIC"));
        ASSERT_TRUE(launch(two_people, 3, "key Space\n" + move + leave + "shot question.png raw\nkey N\n"));
        EXPECT_TRUE(headless::script_done());
        EXPECT_EQ(result, 0);
        EXPECT_EQ(game_state.game_running, 0);
        EXPECT_EQ(game_state.unsaved_moves, 0);
        EXPECT_EQ(read_bytes(path("LISTFICH.FIC")), listing) << "nothing saved";
        const indexed_image s = read_png(path("question.png"));
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(same_area(s, expected_bar, 2, 25, 638, 46));
    }
}

TEST_F(GameFlow, TheMovesTimeRunningOutDoesNotAnswerTheSaveQuestion)
{
    // Leaving a timed game after a move, the player takes longer than the
    // move's time to answer yes: the game is saved all the same.
    const std::string move = one_move(3);
    ASSERT_TRUE(launch({.size = 5, .level = 9, .opponent = 1, .time_limit = 5}, 3,
                       "key Space\n" + move + "key Escape\nwait 10000\nkey O\nkey N\ntype Vite\nkey Enter\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_TRUE(file_exists(path("SAUVEG01.SAV")));
    EXPECT_EQ(game_state.paused, 0);
}

TEST_F(GameFlow, TheMovesTimeRunningOutDoesNotAnswerThePrinter)
{
    // Alt+P during a timed move, and the player takes longer than the
    // move's time to abandon the print: nothing is printed.
    ASSERT_TRUE(launch({.size = 5, .level = 9, .opponent = 1, .time_limit = 5}, 3,
                       "key Space\nkey Alt+P\nwait 10000\nkey Escape\nkey Escape\n", [] { printer_model = 1; }));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(read_bytes(path("IMPRIM.PRN")), "") << "the print was abandoned";
    EXPECT_EQ(game_state.paused, 0);
}

TEST_F(GameFlow, NouveauDuringAGameSetsUpANewOne)
{
    // Without a move: no question, a new set-up at once.
    ASSERT_TRUE(launch(two_people, 3, "key Space\n" + click({30, 10}) + "shot again.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(count_cells(game_state.board, 20, 0), 400) << "the board cleared for the new game";
    const indexed_image s = read_png(path("again.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 12) << "waiting for the launch again";

    // After a move: the question first.
    const std::string move = one_move(3);
    ASSERT_TRUE(launch(two_people, 3, "key Space\n" + move + click({30, 10}) + "key N\nshot again.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(read_png(path("again.png")).at(172, 37), 12);
}

TEST_F(GameFlow, FichierDuringANewGameGoesThroughTheMenu)
{
    ASSERT_TRUE(launch(two_people, 3, "key Space\n" + click({100, 10})));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(menu_pending, 1);
    EXPECT_EQ(game_state.game_running, 1) << "left for the menu to clear";
}

TEST_F(GameFlow, ANewSetUpDoesNotRunTheOldMovesClock)
{
    // "Nouveau" in a timed game, then a long wait before the launch: the
    // old move's time runs out meanwhile, yet nothing launches by itself.
    ASSERT_TRUE(launch({.size = 5, .level = 9, .opponent = 1, .time_limit = 5},
                       3, "key Space\n" + click({30, 10}) + "wait 20000\nshot waiting.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(count_cells(game_state.board, 20, 0), 400) << "not launched";
    const indexed_image s = read_png(path("waiting.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 12);
    EXPECT_TRUE(text_at(s, 345, 55, glyph_pixels(" 5"), 0)) << "the clock panel shows the limit, not a count";
}

TEST_F(GameFlow, HelpAndRightClicksLeaveTheMoveToTheSameSide)
{
    prepare(two_people);
    deal_like_launch(3);
    const board_grid dealt = game_state.board;
    const int side = game_state.side_to_move;
    ASSERT_TRUE(launch(two_people, 3, "key Space\nkey F1\nkey Escape\nclick 300 300 right\nshot after.png raw\nkey Escape\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(game_state.board, dealt);
    EXPECT_EQ(game_state.side_to_move, side);
    const indexed_image s = read_png(path("after.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(side == 1 ? 11 : 514, 150), face_colour(game_settings.panel_scheme[side]));
}

// The help window showing record k of the game directory's AIDE.TXT, as
// the viewer draws it (call it outside a run).
indexed_image help_page(int k)
{
    EXPECT_TRUE(run_script("", [&] {
        ASSERT_EQ(open_help_file(), 1);
        draw_help_window();
        help_offset = k * help_record_size;
        draw_help_page();
        close_help_file();
    }));
    return current_screen(true);
}

TEST_F(GameFlow, RightClicksDuringAGameShowTheTopicsOfAGameUnderWay)
{
    struct right_click {
        point at;
        int topic; // -1 no help
    };
    const std::vector<right_click> cases = {
        {{600, 10}, 12},  // Quitter: leaving the game under way
        {{120, 30}, 15},  // the launch and pause button
        {{40, 10}, 6},    // Nouveau
        {{500, 30}, 20},  // Sauvegarde:
        {{50, 140}, 0},   // where the menu's F1 panel lies, over side 1's panel
        {{300, 300}, -1}, // the board
    };
    for (const right_click& c : cases) {
        SCOPED_TRACE("right click at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const indexed_image page = help_page(c.topic < 0 ? 0 : c.topic);
        ASSERT_TRUE(launch(two_people, 3, "key Space\n" + click(c.at, "right") + "shot help.png raw\nkey Escape\n" +
                                              (c.topic < 0 ? "" : "key Escape\n")));
        EXPECT_TRUE(headless::script_done());
        const indexed_image shot = read_png(path("help.png"));
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(same_area(shot, page, 323, 75, 630, 315), c.topic >= 0);
    }
}

TEST_F(GameFlow, TimedGameShowsThePauseButtonAndPassesTheTurnWhenTimeRunsOut)
{
    const setup timed{.size = 5, .level = 9, .opponent = 1, .time_limit = 12};
    prepare(timed);
    deal_like_launch(3);
    const int first = game_state.side_to_move;
    const int other = 3 - first;
    const std::string tire = click(panel_row(first, 0));
    // The first side draws and chooses its block, lets the time run out, so
    // does the other side; back to the first, the block is still drawn but
    // no longer chosen.
    ASSERT_TRUE(launch(timed, 3,
                       "key Space\nshot start.png raw\n" + tire + tire + "wait 16000\nshot second.png raw\n" +
                           "wait 16000\nshot first.png raw\n" + click({180, 300}) + "key Escape\nkey N\n"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless::script_done());
    EXPECT_NE(game_state.side[first].drawn_shape, 0);
    EXPECT_EQ(game_state.side[first].draw_stock, 4);
    EXPECT_EQ(count_tune(tones_from(first_tone), error_notes), 1) << "the board click: nothing chosen";

    indexed_image s = read_png(path("start.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(172, 37), 9) << "Pause du jeu, raised, scheme 2";
    EXPECT_TRUE(text_at(s, 76, 27, glyph_pixels("Pause du jeu"), 15));
    s = read_png(path("second.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(other == 1 ? 15 : 520, 400), face_colour(game_settings.panel_scheme[other]))
        << "the turn passed";
    s = read_png(path("first.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(first == 1 ? 15 : 520, 400), face_colour(game_settings.panel_scheme[first]));
    EXPECT_FALSE(text_at(s, first == 1 ? 60 : 563, 102, glyph_pixels("??"), 15)) << "the drawn block kept";
}

// ---------------------------------------------------------------- the computer's move
TEST_F(GameFlow, TheComputersMoveBlinksTheCellTwiceAroundItsPause)
{
    for (const int n : {5, 10, 20}) {
        SCOPED_TRACE("N = " + std::to_string(n));
        prepare({.size = n, .level = 1, .opponent = 0});
        game_state.board[n - 1][n - 1] = 2;
        game_state.side[1] = {0, {0, 0, 0, 1, 0}, 0, 0}; // one square, in row 3
        game_state.side_to_move = 1;
        std::int64_t took = -1;
        int code = 0;
        std::size_t tones = 0;
        ASSERT_TRUE(run("", [&] {
            draw_board();
            redraw_sides();
            tones = headless::tones().size();
            const std::int64_t t0 = headless::virtual_ms();
            code = human_turn(1);
            took = headless::virtual_ms() - t0;
            tones = headless::tones().size() - tones;
        }));
        EXPECT_EQ(code, turn_done);
        // Two flashes of 8 x 30 ms around the pause of 2 N^2 + 200 ms.
        EXPECT_EQ(took, 2 * 240 + 2 * n * n + 200);
        EXPECT_EQ(tones, 0u);
        // The square on the first cell of greatest gain: the one that covers most empty cells.
        EXPECT_EQ(game_state.target_row, n - 3);
        EXPECT_EQ(game_state.target_col, n - 3);
        EXPECT_EQ(game_state.side[1].row_stock[3], 0);
        EXPECT_EQ(game_state.side[1].cells, 9);
    }
}

} // namespace
