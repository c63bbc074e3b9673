// Games played through the turn loop: a whole two-person game click by
// click, games against the computer to their end, wrong clicks and their
// tunes, the "Tiré" pile, the time limit and the pause, leaving a game, and
// the launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/computer.h"
#include "game/turns.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "storage/files.h"

using namespace game_test;

namespace {

class GamePlay : public in_game_dir {
protected:
    // Plays a planned game through the launch (the deal at the given second)
    // and checks the board and the counts after every move of the person, the
    // computer's answer included.  ending is the script after the last move;
    // check_end looks at the shot taken as the game ended.
    void play_planned(const setup& options, const planned_game& plan, int second, const std::string& ending,
                      const std::function<void(const indexed_image&)>& check_end);
};

// The board in a shot, read at the cells' centres: 0 empty (the fill
// colour), 1 or 2 the tile colour of that side, -1 anything else.
board_grid board_in(const indexed_image& shot)
{
    board_grid b{};
    const int n = play_size();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const point p = cell_centre(r, c);
            const int colour = shot.at(p.x, p.y);
            b[r][c] = static_cast<std::int16_t>(colour == game_settings.board_fill_colour ? 0
                                                : colour == face_colour(game_settings.pawn_colour[1]) ? 1
                                                : colour == face_colour(game_settings.pawn_colour[2]) ? 2
                                                                                                    : -1);
        }
    return b;
}

std::string board_text(const board_grid& b)
{
    std::string s;
    const int n = play_size();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) s += b[r][c] < 0 ? '?' : static_cast<char>('0' + b[r][c]);
        s += '\n';
    }
    return s;
}

// The banner of the side to move shows; the other banner area is grey.
void expect_banner(const indexed_image& shot, int side)
{
    const int own = side == 1 ? 15 : 520, other = side == 1 ? 520 : 15;
    EXPECT_EQ(shot.at(own, 400), face_colour(game_settings.panel_scheme[side])) << "banner of side " << side;
    EXPECT_EQ(shot.at(other, 400), 7);
    const auto line = glyph_pixels("de jouer");
    EXPECT_TRUE(text_at(shot, side == 1 ? 35 : 535, 375, line, scheme_text_colour(game_settings.panel_scheme[side])));
}

// Both score panels show these counts.
void expect_scores(const indexed_image& shot, int cells1, int cells2)
{
    EXPECT_TRUE(text_at(shot, 207, 55, glyph_pixels(format_field(cells1, 4)),
                        scheme_text_colour(game_settings.panel_scheme[1])))
        << "side 1's count " << cells1;
    EXPECT_TRUE(text_at(shot, 455, 55, glyph_pixels(format_field(cells2, 4)),
                        scheme_text_colour(game_settings.panel_scheme[2])))
        << "side 2's count " << cells2;
}

// The pile count of a side, in its configured scheme's text colour.
void expect_pile(const indexed_image& shot, int side, int count)
{
    EXPECT_TRUE(text_at(shot, side == 1 ? 95 : 598, 102, glyph_pixels(format_field(count, 2)),
                        scheme_text_colour(game_settings.panel_scheme[side])))
        << "side " << side << "'s pile " << count;
}

int count_cells_of(const board_grid& b, int v)
{
    return count_cells(b, play_size(), v);
}

// ---------------------------------------------------------------- a whole game
TEST_F(GamePlay, TwoPeopleOnFiveCellsAtLevelNineToTheEnd)
{
    const setup options{.size = 5, .level = 9, .opponent = 1};
    prepare(options);
    // Side 1 plays its best cell, side 2 the first legal one: a deal whose
    // game comes to an end with a winner.
    const picker pick = [](int side, const std::vector<legal_cell>& legal) {
        return side == 1 ? best_cell(side, legal) : first_cell(side, legal);
    };
    planned_game plan;
    int second = -1;
    for (int s = 0; s < 60 && second < 0; ++s) {
        deal_like_launch(s);
        plan = plan_game(pick);
        if (plan.complete && plan.winner != 0) second = s;
    }
    ASSERT_GE(second, 0) << "no deal ends with a winner";
    deal_like_launch(second);
    const board_grid dealt = game_state.board;
    const int first_side = game_state.side_to_move;

    std::string script = clock_line(second) + "shot launch.png raw\nkey Space\nshot start.png raw\n";
    for (std::size_t i = 0; i < plan.moves.size(); ++i) {
        EXPECT_EQ(plan.moves[i].source, source_drawn) << "at level 9 every block comes from the pile";
        script += move_script(plan.moves[i]) + "shot move" + std::to_string(i) + ".png raw\n";
    }
    script += "key Space\ntype Alice\nkey Enter\nkey Space\n";

    prepare(options);
    int result = -9;
    const bool returned = run(script, [&] { result = launch_new_game(); });
    ASSERT_TRUE(returned) << "the game asked for more input";
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game_state.game_running, 0);
    EXPECT_EQ(game_state.unsaved_moves, 0);
    EXPECT_EQ(board_text(game_state.board), board_text(plan.board));

    // Before the launch: the empty board, both panels grey, the launch button in scheme 3.
    indexed_image s = read_png(path("launch.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(board_text(board_in(s)), board_text(board_grid{}));
    EXPECT_EQ(s.at(172, 37), 12) << "Lance le jeu";
    EXPECT_EQ(s.at(11, 150), 7);
    EXPECT_EQ(s.at(514, 150), 7);

    // Launched: the deal, the first side's panel active and its banner; every count 4 in the pile.
    s = read_png(path("start.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(board_text(board_in(s)), board_text(dealt));
    expect_banner(s, first_side);
    expect_scores(s, 1, 1);
    expect_pile(s, 1, 4);
    expect_pile(s, 2, 4);
    EXPECT_EQ(s.at(first_side == 1 ? 11 : 514, 150), face_colour(game_settings.panel_scheme[first_side]));
    EXPECT_EQ(s.at(first_side == 1 ? 514 : 11, 150), 7);
    EXPECT_EQ(s.at(172, 37), 7) << "no time limit: no pause button, the grey bar button";

    // After every move: the board, the counts, the piles, the next side's banner.
    for (std::size_t i = 0; i + 1 < plan.moves.size(); ++i) {
        SCOPED_TRACE("after move " + std::to_string(i));
        const planned_move& m = plan.moves[i];
        s = read_png(path("move" + std::to_string(i) + ".png"));
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(board_text(board_in(s)), board_text(m.board_after));
        expect_scores(s, count_cells_of(m.board_after, 1), count_cells_of(m.board_after, 2));
        expect_pile(s, 1, m.side_after[1].draw_stock);
        expect_pile(s, 2, m.side_after[2].draw_stock);
        expect_banner(s, plan.moves[i + 1].side);
    }

    // The end: the winner's result panel with its points, the message, the table.
    const int w = plan.winner;
    const int points = expected_points(plan.cells[w], plan.cells[3 - w], plan.side[w], 5, 9);
    EXPECT_EQ(game_state.points, points);
    s = read_png(path("move" + std::to_string(plan.moves.size() - 1) + ".png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(board_text(board_in(s)), board_text(plan.board));
    const int x = w == 1 ? 30 : 533;
    const int text = scheme_text_colour(game_settings.panel_scheme[w]);
    EXPECT_EQ(s.at(w == 1 ? 15 : 520, 335), face_colour(game_settings.panel_scheme[w]));
    EXPECT_TRUE(text_at(s, x + 15, 344, glyph_pixels("BRAVO"), text));
    EXPECT_TRUE(text_at(s, x, 388, glyph_pixels(std::string(format_field(points, 4)) + "  pts"), text));
    expect_scores(s, plan.cells[1], plan.cells[2]);
    EXPECT_TRUE(same_area(s,
                          red_bar(w == 1 ? "Bravo !! Le joueur 1 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp
                                         : "Bravo !! Le joueur 2 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp),
                          2, 25, 638, 46));
    const std::string scores = read_bytes(path("SCORES.FIC"));
    EXPECT_EQ(scores.substr(0, 5), format_field(points, 5));
    EXPECT_EQ(scores.substr(5, 5), "Alice");
}

// ---------------------------------------------------------------- against the computer
void GamePlay::play_planned(const setup& options, const planned_game& plan, int second, const std::string& ending,
                            const std::function<void(const indexed_image&)>& check_end)
{
    prepare(options);
    deal_like_launch(second);
    std::string script = clock_line(second) + "key Space\nshot start.png raw\n";
    // The board each shot shows: the one after the last move before the person's next turn.
    std::vector<std::pair<std::string, board_grid>> expected;
    std::size_t i = 0;
    board_grid board = game_state.board;
    while (i < plan.moves.size() && plan.moves[i].computer) board = plan.moves[i++].board_after;
    expected.push_back({"start.png", board});
    int shots = 0;
    while (i < plan.moves.size()) {
        const planned_move& m = plan.moves[i++];
        board = m.board_after;
        while (i < plan.moves.size() && plan.moves[i].computer) board = plan.moves[i++].board_after;
        const std::string name = "p" + std::to_string(shots++) + ".png";
        script += move_script(m) + "shot " + name + " raw\n";
        expected.push_back({name, board});
    }
    script += ending;

    prepare(options);
    int result = -9;
    const bool returned = run(script, [&] { result = launch_new_game(); });
    ASSERT_TRUE(returned) << "the game asked for more input";
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game_state.game_running, 0);
    EXPECT_EQ(board_text(game_state.board), board_text(plan.board));
    for (const auto& [name, b] : expected) {
        SCOPED_TRACE(name);
        const indexed_image s = read_png(path(name));
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(board_text(board_in(s)), board_text(b));
        expect_scores(s, count_cells_of(b, 1), count_cells_of(b, 2));
    }
    check_end(read_png(path(expected.back().first)));
}

// A deal on which the game against the computer, the person choosing by
// pick, ends with the wanted winner; the second of the deal, -1 for none.
int find_game(const setup& options, const picker& pick, int wanted_winner, planned_game& plan)
{
    for (int s = 0; s < 60; ++s) {
        prepare(options);
        deal_like_launch(s);
        plan = plan_game(pick);
        if (plan.complete && plan.winner == wanted_winner) return s;
    }
    return -1;
}

const setup against_computer{.size = 10, .level = 9, .opponent = 0};

TEST_F(GamePlay, TheComputerWinsOnTenCells)
{
    planned_game plan;
    const int second = find_game(against_computer, first_cell, 1, plan);
    ASSERT_GE(second, 0);
    int computer_moves = 0;
    for (const planned_move& m : plan.moves) computer_moves += m.computer && m.source > 0;
    EXPECT_GT(computer_moves, 5);
    const std::string scores_before = read_bytes(path("SCORES.FIC"));
    // One key after the message, and the game is over: no table of scores.
    play_planned(against_computer, plan, second, "key Space\n", [&](const indexed_image& s) {
        const int points = expected_points(plan.cells[1], plan.cells[2], plan.side[1], 10, 9);
        EXPECT_EQ(game_state.points, points);
        EXPECT_EQ(s.at(15, 335), face_colour(game_settings.panel_scheme[1])) << "the computer's result panel";
        EXPECT_TRUE(text_at(s, 30, 388, glyph_pixels(std::string(format_field(points, 4)) + "  pts"),
                            scheme_text_colour(game_settings.panel_scheme[1])));
        EXPECT_TRUE(same_area(s,
                              red_bar("Le micro a gagné. Vous ferez mieux la prochaine fois.     Appuyez une touche ou cliquez SVP."_cp),
                              2, 25, 638, 46));
    });
    EXPECT_EQ(read_bytes(path("SCORES.FIC")), scores_before);
}

TEST_F(GamePlay, ThePersonWinsOnTenCells)
{
    planned_game plan;
    const int second = find_game(against_computer, best_cell, 2, plan);
    ASSERT_GE(second, 0);
    play_planned(against_computer, plan, second, "key Space\ntype Bob\nkey Enter\nkey Space\n",
                 [&](const indexed_image& s) {
                     const int points = expected_points(plan.cells[2], plan.cells[1], plan.side[2], 10, 9);
                     EXPECT_EQ(game_state.points, points);
                     EXPECT_EQ(s.at(520, 335), face_colour(game_settings.panel_scheme[2]));
                     EXPECT_TRUE(same_area(s,
                                           red_bar("Bravo !! Le joueur 2 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp),
                                           2, 25, 638, 46));
                     EXPECT_EQ(read_bytes(path("SCORES.FIC")).substr(0, 8),
                               std::string(format_field(points, 5)) + "Bob");
                 });
}

} // namespace
