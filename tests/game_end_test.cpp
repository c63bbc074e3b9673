// The end of a game: the winner's points (the rule, 32-bit arithmetic, the
// cap), the result panel under the winner's block panel, the three closing
// messages, and the hand-over to the top twenty for a person's win only.
#include <gtest/gtest.h>

#include <string>

#include "game/end.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "storage/files.h"

using namespace game_test;

namespace {

// ---------------------------------------------------------------- points
TEST(WinnerPoints, TheRuleWithItsExample)
{
    EXPECT_EQ(winner_points(60, 40, 14, 10, 3), 630); // (20 + 1) x 100 x 3 / 10
    // Each division truncates where it stands.
    struct row {
        int w, l, s, n, level, points;
    };
    const row rows[] = {
        {13, 12, 0, 5, 1, 40},     // 1 x 200 x 1 / 5
        {13, 12, 4, 5, 9, 360},    // S / N = 0
        {14, 11, 16, 5, 4, 960},   // (3 + 3) x 200 x 4 / 5
        {200, 199, 0, 20, 1, 2},   // 1 x 50 x 1 / 20 = 2.5
        {52, 48, 0, 7, 2, 162},    // 1000 / 7 = 142; 4 x 142 x 2 / 7 = 162.3
        {52, 48, 6, 7, 2, 162},    // S / N = 0
        {52, 48, 7, 7, 2, 202},    // S / N = 1: 5 x 142 x 2 / 7 = 202.9
    };
    for (const row& r : rows)
        EXPECT_EQ(winner_points(r.w, r.l, r.s, r.n, r.level), r.points)
            << r.w << " " << r.l << " " << r.s << " " << r.n << " " << r.level;
}

TEST(WinnerPoints, WideArithmeticAndTheCap)
{
    // 40 x 100 x 9 leaves 16 bits; computed wide it is simply 3600.
    EXPECT_EQ(winner_points(70, 30, 0, 10, 9), 3600);
    EXPECT_EQ(winner_points(65, 25, 5, 10, 9), 3600);
    // Beyond 9999 the points stop at 9999: they fit the 4-character display
    // and the 5-character score field.
    EXPECT_EQ(winner_points(25, 0, 100, 5, 9), max_points); // (25 + 20) x 200 x 9 / 5 = 16200
    EXPECT_EQ(winner_points(23, 1, 0, 5, 9), 7920);
    EXPECT_EQ(winner_points(24, 1, 0, 5, 9), 8280);
    EXPECT_EQ(winner_points(25, 0, 45, 5, 9), 9999);   // 34 x 200 x 9 / 5 = 12240
    EXPECT_EQ(winner_points(25, 0, 20, 5, 9), 9999);   // 29 x 360 = 10440
    EXPECT_EQ(winner_points(25, 0, 10, 5, 9), 9720);   // 27 x 360
}

TEST(WinnerPoints, StockWeights)
{
    game_state = {};
    game_state.side[2] = {0, {0, 1, 2, 3, 4}, 5, 3};
    EXPECT_EQ(stock_weight(2), 3 * 1 + 3 * 2 + 9 * 3 + 5 * 4 + 4 * 5);
    game_state.side[1] = {0, {0, 0, 0, 0, 0}, 1, 2}; // a drawn block still counts in the pile
    EXPECT_EQ(stock_weight(1), 4);
}

// ---------------------------------------------------------------- the end on screen
class GameEnd : public in_game_dir {
protected:
    // A 5 x 5 board with `ones` cells of side 1 and `twos` of side 2 (row by
    // row from the top-left), drawn with both side panels and the banner of
    // the side to move.
    void set_board(int ones, int twos)
    {
        for (int i = 0; i < 25; ++i) {
            const int v = i < ones ? 1 : (i < ones + twos ? 2 : 0);
            game_state.board[i / 5][i % 5] = static_cast<std::int16_t>(v);
        }
    }
    static void draw_game()
    {
        draw_board();
        game_state.side_to_move = 1;
        redraw_sides();
        draw_turn_banner();
    }
};

// The message bar covers (2, 25)-(638, 46).
bool same_bar(const indexed_image& a, const indexed_image& b)
{
    return same_area(a, b, 2, 25, 638, 46);
}

const char* const micro_won = "Le micro a gagné. Vous ferez mieux la prochaine fois.     Appuyez une touche ou cliquez SVP."_cp;
const char* const draw_text = "Egalité, donc pas de jaloux. Refaites une partie pour vous départager. Appuyez une touche ou cliquez"_cp;
const char* const player1_won = "Bravo !! Le joueur 1 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp;
const char* const player2_won = "Bravo !! Le joueur 2 a gagné la partie. Appuyez une touche ou cliquez pour accéder au TOP 20"_cp;

TEST_F(GameEnd, PersonsWinResultPanelMessageAndTopTwenty)
{
    prepare({.size = 5, .level = 9, .opponent = 0, .scheme2 = 5});
    set_board(10, 15);
    game_state.side[2].row_stock = {0, 0, 1, 0, 2};
    game_state.side[2].draw_stock = 3; // S = 3 + 10 + 12 = 25, S / N = 5
    const indexed_image expected_bar = red_bar(player2_won);
    const auto bravo = glyph_pixels("BRAVO");
    const auto avez = glyph_pixels("vous avez");
    const auto avec = glyph_pixels("gagné avec"_cp);
    const auto pts = glyph_pixels("3600  pts");
    const auto micro = glyph_pixels(" Micro  ");
    const std::string scores_before = read_bytes(path("SCORES.FIC"));

    const bool returned = run("shot result.png raw\nkey Space\ntype Martine\nkey Enter\nkey Space\n", [] {
        draw_game();
        game_state.game_running = 1;
        game_state.unsaved_moves = 1;
        end_game();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(game_state.game_running, 0);
    EXPECT_EQ(game_state.unsaved_moves, 0);
    EXPECT_EQ(game_state.points, 3600); // (5 + 5) x 200 x 9 / 5
    EXPECT_EQ(game_state.side_to_move, 2) << "the winner's panel is made the active one";

    indexed_image s = read_png(path("result.png"));
    ASSERT_FALSE(s.empty());
    // The result panel in side 2's scheme 5, white text, x = 533.
    EXPECT_EQ(s.at(515, 335), 13);
    EXPECT_TRUE(text_at(s, 548, 344, bravo, 15));
    EXPECT_TRUE(text_at(s, 538, 358, avez, 15));
    EXPECT_TRUE(text_at(s, 533, 372, avec, 15));
    EXPECT_TRUE(text_at(s, 533, 388, pts, 15));
    // Above it, both banner areas cleared grey from y 300.
    EXPECT_EQ(count_colour(s, 10, 300, 125, 329, 7), 116 * 30);
    EXPECT_EQ(count_colour(s, 513, 300, 627, 329, 7), 115 * 30);
    // Side 1's banner, below y 380, is still there; no panel for the loser.
    EXPECT_EQ(s.at(15, 400), 12);
    EXPECT_EQ(s.at(15, 370), 7);
    // The closing message, with side 2's panel now active.
    EXPECT_TRUE(same_bar(s, expected_bar));
    EXPECT_EQ(s.at(511 + 15, 50 + 15), 9) << "side 2's pawn tile in its colour";
    EXPECT_EQ(s.at(96 + 15, 50 + 15), 7) << "side 1 inactive";
    EXPECT_TRUE(text_at(s, 17, 62, micro, 15)) << "the score panels name the computer";

    // The top twenty took the points and the name.
    const std::string scores = read_bytes(path("SCORES.FIC"));
    ASSERT_EQ(scores.size(), scores_before.size());
    EXPECT_EQ(scores.substr(0, 5), " 3600");
    EXPECT_EQ(scores.substr(5, 7), "Martine");
}

TEST_F(GameEnd, ComputersWinShowsItsPointsButEntersNoScore)
{
    prepare({.size = 5, .level = 2, .opponent = 0, .scheme1 = 3});
    set_board(14, 11);
    game_state.side[1].row_stock = {0, 0, 0, 0, 0};
    game_state.side[1].draw_stock = 2; // S = 8, S / N = 1
    const indexed_image expected_bar = red_bar(micro_won);
    const auto pts = glyph_pixels(" 320  pts");
    const std::string scores_before = read_bytes(path("SCORES.FIC"));

    const bool returned = run("shot result.png raw\nkey Space\n", [] {
        draw_game();
        game_state.game_running = 1;
        end_game();
    });
    EXPECT_TRUE(returned) << "one key ends it: no table of scores";
    EXPECT_EQ(game_state.points, 320); // (3 + 1) x 200 x 2 / 5
    EXPECT_EQ(game_state.game_running, 0);
    EXPECT_EQ(read_bytes(path("SCORES.FIC")), scores_before);

    indexed_image s = read_png(path("result.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(15, 335), 12) << "the result panel on the left, scheme 3";
    EXPECT_TRUE(text_at(s, 30, 388, pts, 15));
    EXPECT_TRUE(same_bar(s, expected_bar));
}

TEST_F(GameEnd, EqualCellsNoPanelNoPointsNoScore)
{
    prepare({.size = 5, .level = 5, .opponent = 1, .scheme1 = 4, .scheme2 = 2});
    set_board(12, 12);
    const indexed_image expected_bar = red_bar(draw_text);
    const std::string scores_before = read_bytes(path("SCORES.FIC"));
    const bool returned = run("shot result.png raw\nkey Space\n", [] {
        draw_game();
        game_state.points = 1234;
        game_state.game_running = 1;
        end_game();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(game_state.points, 1234) << "no points computed";
    EXPECT_EQ(read_bytes(path("SCORES.FIC")), scores_before);
    indexed_image s = read_png(path("result.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(count_colour(s, 10, 300, 125, 380, 7), 116 * 81);
    EXPECT_EQ(count_colour(s, 513, 300, 627, 380, 7), 115 * 81);
    EXPECT_EQ(s.at(15, 400), 10) << "below y 380 side 1's banner is left";
    EXPECT_EQ(s.at(520, 400), 7);
    EXPECT_TRUE(same_bar(s, expected_bar));
}

TEST_F(GameEnd, PlayerOneWinsAgainstPlayerTwo)
{
    prepare({.size = 5, .level = 1, .opponent = 1, .scheme1 = 6});
    set_board(13, 12);
    const indexed_image expected_bar = red_bar(player1_won);
    const auto pts = glyph_pixels("  40  pts");
    const bool returned = run("shot result.png raw\nkey Space\nkey Enter\nkey Space\n", [] {
        draw_game();
        game_state.side_to_move = 2;
        end_game();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(game_state.points, 40); // 1 x 200 x 1 / 5
    EXPECT_EQ(game_state.side_to_move, 1);
    indexed_image s = read_png(path("result.png"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.at(15, 335), 14) << "scheme 6";
    EXPECT_TRUE(text_at(s, 30, 388, pts, 0)) << "black on scheme 6";
    EXPECT_TRUE(same_bar(s, expected_bar));
    EXPECT_EQ(read_bytes(path("SCORES.FIC")).substr(0, 5), "   40");
}

} // namespace
