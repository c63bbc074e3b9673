// The game screen: board geometry and its edges, the board, the cells and
// their counts, the side panels active and inactive, the score panels, the
// turn banner, the flash of a cell, the bar buttons, the block cursors, the
// countdown, and golden images of the whole screen at two board sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/turns.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "storage/files.h"

using namespace game_test;

namespace {

// The fixture adds nothing to in_game_dir. The tests share the globals game_state and
// game_settings, so each calls prepare first, directly or through golden_game_screen, and then
// sets only the fields it is about.
class GameScreen : public in_game_dir {};

// The screen after fn has drawn, without the cursor.
indexed_image drawn(const std::function<void()>& fn)
{
    indexed_image out;
    run_script("", [&] {
        // The whole screen is painted in colour 13 before fn runs. A pixel that still reads 13
        // afterwards was not drawn on, which is how the tests check that something stays off the
        // screen. It also wipes what an earlier call drew, so two calls in one test do not mix.
        setfillstyle(SOLID_FILL, 13);
        bar(0, 0, 639, 479);
        fn();
        // The picture has to be copied while the script is still running, as the last step after
        // fn. The argument true leaves the mouse cursor out; BlockCursorsOpaqueAndTransparent
        // passes false to keep it in.
        out = current_screen(true);
    });
    return out;
}

// ---------------------------------------------------------------- geometry
TEST_F(GameScreen, CellSizeAndEdgesForEveryBoardSize)
{
    // Indexed by board size, so the entries below 5 are only fillers. Each size is the whole part
    // of 350 / n, for example 350 / 11 = 31 and 350 / 16 = 21.
    const int sizes[21] = {0, 0, 0, 0, 0, 70, 58, 50, 43, 38, 35, 31, 29, 26, 25, 23, 21, 20, 19, 18, 17};
    for (int n = 5; n <= 20; ++n) {
        SCOPED_TRACE("N = " + std::to_string(n));
        prepare({.size = n});
        compute_board_geometry();
        const int k = sizes[n];
        // The pixels left over are split in two and the odd one goes to the right and bottom. For
        // n = 11, 11 * 31 = 341 leaves 9, so m is 4: the board runs from 149 to 490, with 4 pixels
        // free on the left and 5 on the right.
        const int m = (350 - n * k) / 2;
        EXPECT_EQ(game_state.cell_size, k);
        EXPECT_EQ(game_state.board_left, 145 + m);
        EXPECT_EQ(game_state.board_top, 80 + m);
        EXPECT_EQ(game_state.board_right, 145 + m + n * k);
        EXPECT_EQ(game_state.board_bottom, 80 + m + n * k);
        // The board always lies inside the square (145,80)-(495,430).
        EXPECT_GE(game_state.board_left, 145);
        EXPECT_LE(game_state.board_right, 495);
        EXPECT_LE(game_state.board_bottom, 430);
    }
}

TEST_F(GameScreen, FiveAndSixteenCellBoards)
{
    struct expected {
        int n, k, left, top, right, bottom;
    };
    // These edges are written out as plain numbers, so they do not depend on the formula used in
    // the test above. For 16 cells, 16 * 21 = 336 leaves 14, a margin of 7 on each side: 145 + 7 =
    // 152 and 152 + 336 = 488.
    for (const expected e : {expected{5, 70, 145, 80, 495, 430}, expected{16, 21, 152, 87, 488, 423}}) {
        prepare({.size = e.n});
        compute_board_geometry();
        EXPECT_EQ(game_state.cell_size, e.k);
        EXPECT_EQ(game_state.board_left, e.left);
        EXPECT_EQ(game_state.board_top, e.top);
        EXPECT_EQ(game_state.board_right, e.right);
        EXPECT_EQ(game_state.board_bottom, e.bottom);
    }
}

TEST_F(GameScreen, PointsOnTheBoardAndOnItsOuterEdge)
{
    prepare({.size = 16}); // board (152,87)-(488,423), cells of 21
    compute_board_geometry();
    int row = -1, col = -1;
    struct probe {
        int x, y;
        bool on;
        int row, col;
    };
    // All four outer lines count as off the board, while an inner line belongs to the cell that
    // starts there. For (173,200), (173 - 152) / 21 = 1 gives the column and (200 - 87) / 21 = 5
    // the row. For (487,422) both divisions are 335 / 21 = 15, the last cell.
    const probe probes[] = {
        {152, 200, false, 0, 0},  // the left grid line
        {488, 200, false, 0, 0},  // the right edge
        {300, 87, false, 0, 0},   // the top edge
        {300, 423, false, 0, 0},  // the bottom edge
        {153, 88, true, 0, 0},    // one pixel inside the top-left corner
        {487, 422, true, 15, 15}, // one pixel inside the bottom-right corner
        {173, 200, true, 5, 1},   // an inner grid line belongs to the cell on its right
        {151, 88, false, 0, 0},
        {600, 300, false, 0, 0},
    };
    for (const probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(board_cell_at(p.x, p.y, &row, &col), p.on ? 1 : 0);
        // The row and column of a probe off the board are fillers and are not compared. The
        // variables may then still hold the result of an earlier probe.
        if (p.on) {
            EXPECT_EQ(row, p.row);
            EXPECT_EQ(col, p.col);
        }
    }
    // Every cell's centre names that cell.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const point p = cell_centre(r, c);
            // A miss ends the test here, because row and col would otherwise be compared with
            // values left from another cell.
            ASSERT_EQ(board_cell_at(p.x, p.y, &row, &col), 1);
            EXPECT_EQ(row, r);
            EXPECT_EQ(col, c);
        }
}

// ---------------------------------------------------------------- board and cells
TEST_F(GameScreen, BoardFrameGridAndClockPanel)
{
    prepare({.size = 5});
    // The three colours differ from each other and from the background 13, so one pixel is enough
    // to tell which part of the board was drawn there.
    game_settings.board_line_colour = 4;
    game_settings.board_fill_colour = 11;
    game_settings.board_border_colour = 1;
    indexed_image s = drawn([] { draw_board(); });
    // Frame outlined in the line colour, filled with the border colour.
    EXPECT_EQ(s.at(135, 200), 4);
    EXPECT_EQ(s.at(505, 200), 4);
    EXPECT_EQ(s.at(300, 70), 4);
    EXPECT_EQ(s.at(300, 440), 4);
    // These points lie midway between the frame's outline (x 135, y 70) and the board's first line
    // (x 145, y 80), so they hit the border's fill and neither line.
    EXPECT_EQ(s.at(140, 200), 1);
    EXPECT_EQ(s.at(300, 75), 1);
    // The lines from the frame's corners to the board's (a 5-cell board fills the square).
    EXPECT_EQ(s.at(140, 75), 4);
    EXPECT_EQ(s.at(500, 435), 4);
    // Empty board and grid: lines every 70 pixels from (145,80).
    EXPECT_EQ(s.at(180, 115), 11);
    // Five cells need six lines, hence i <= 5, the last at x 495 and y 430. The fixed coordinates
    // y 100 and x 160 fall between two crossing lines, so each probe tests one line alone.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(s.at(145 + 70 * i, 100), 4);
        EXPECT_EQ(s.at(160, 80 + 70 * i), 4);
    }
    EXPECT_EQ(s.at(146, 100), 11);
    // No time limit: no clock panel.
    EXPECT_EQ(s.at(300, 60), 13);
    EXPECT_EQ(s.at(270, 48), 13);

    game_settings.time_limit = 45;
    const auto chrono = glyph_pixels("Chrono:");
    const auto limit = glyph_pixels("45");
    s = drawn([] { draw_board(); });
    EXPECT_EQ(s.at(275, 60), 14) << "clock panel, scheme 6";
    EXPECT_TRUE(text_at(s, 285, 55, chrono, 0));
    EXPECT_TRUE(text_at(s, 345, 55, limit, 0));
}

TEST_F(GameScreen, CellsAreDrawnAndCountedEveryTime)
{
    prepare({.size = 5});
    game_state.board[0][0] = 1;
    game_state.board[2][3] = 2;
    game_state.board[4][4] = 2;
    game_state.board[5][5] = 1; // outside the board in play: neither drawn nor counted
    // A stale count that the drawing must replace. If cells were added to it instead, side 1 would
    // end at 78 and not at 1.
    game_state.side[1].cells = 77;
    const auto three = glyph_pixels("   2");
    indexed_image s = drawn([] {
        draw_board();
        draw_cells();
    });
    EXPECT_EQ(game_state.side[1].cells, 1);
    EXPECT_EQ(game_state.side[2].cells, 2);
    // Side 1's pawn colour 3 (face 12), side 2's 2 (face 9), framed tiles with a black outline.
    EXPECT_EQ(s.at(145 + 35, 80 + 35), 12);
    // The column moves x and the row moves y: board[2][3] has its centre at (390,255). Swapping
    // the two would look at board[3][2], which is empty.
    EXPECT_EQ(s.at(145 + 3 * 70 + 35, 80 + 2 * 70 + 35), 9);
    EXPECT_EQ(s.at(145, 80 + 35), 0);
    EXPECT_EQ(s.at(145 + 2, 80 + 35), 15) << "light bevel";
    EXPECT_EQ(s.at(145 + 70 - 2, 80 + 35), 4) << "dark bevel";
    // An empty cell: outlined in the line colour, filled with the fill colour.
    EXPECT_EQ(s.at(145 + 70 + 35, 80 + 35), 7);
    EXPECT_EQ(s.at(145 + 70, 80 + 35), 8);
    // The score panels show the counts.
    EXPECT_TRUE(text_at(s, 455, 55, three, 15)) << "side 2's count, white on its scheme 2";
}

TEST_F(GameScreen, ScorePanelsNamesAndTestMode)
{
    prepare({.size = 10, .opponent = 0, .scheme1 = 6, .scheme2 = 5});
    game_state.side[1].cells = 123;
    game_state.side[2].cells = 4;
    // Padded to eight characters, the length of "Joueur 1" and "Joueur 2", and looked for at the
    // same place as "Joueur 1" further down.
    const auto micro = glyph_pixels(" Micro  ");
    const auto player2 = glyph_pixels("Joueur 2");
    const auto score = glyph_pixels("Score:");
    // The counts are right-aligned in four characters, so the leading spaces are part of the
    // expected text.
    const auto c123 = glyph_pixels(" 123");
    const auto c4 = glyph_pixels("   4");
    indexed_image s = drawn([] { draw_score_panels(); });
    EXPECT_EQ(s.at(145, 60), 14) << "side 1's score panel in scheme 6";
    EXPECT_EQ(s.at(390, 60), 13) << "side 2's score panel in scheme 5 (face 13)";
    EXPECT_TRUE(text_at(s, 17, 62, micro, 0));
    EXPECT_TRUE(text_at(s, 155, 55, score, 0));
    EXPECT_TRUE(text_at(s, 207, 55, c123, 0));
    EXPECT_TRUE(text_at(s, 557, 62, player2, 15)) << "scheme 5 writes white";
    EXPECT_TRUE(text_at(s, 403, 55, score, 15));
    EXPECT_TRUE(text_at(s, 455, 55, c4, 15));

    // The opponent option changes the name on side 1 only: "Micro" for 0 and "Joueur 1" for 1.
    // Side 2 reads "Joueur 2" in both cases.
    game_settings.opponent = 1;
    const auto player1 = glyph_pixels("Joueur 1");
    s = drawn([] { draw_score_panels(); });
    EXPECT_TRUE(text_at(s, 17, 62, player1, 0));

    game_state.test_mode = 5;
    s = drawn([] { draw_score_panels(); });
    // count_colour includes both corners, so this area is the full 640 by 480 pixels. All of them
    // must still have the background colour.
    EXPECT_EQ(count_colour(s, 0, 0, 639, 479, 13), 640 * 480) << "nothing drawn in the overflow test";
}

// ---------------------------------------------------------------- side panels
TEST_F(GameScreen, ActiveSidePanel)
{
    prepare({.size = 10, .opponent = 1, .scheme1 = 3});
    // The values are the cells, the stock of each row, the pile and the drawn shape. Entry 0 of
    // the row stock is unused, as rows count from 1. All the shown numbers differ, so a count
    // printed in the wrong row is noticed.
    game_state.side[1] = {17, {0, 1, 2, 3, 4}, 12, 0};
    const auto name = glyph_pixels("Joueur 1");
    const auto tire = glyph_pixels("Tiré"_cp);
    const auto bloc = glyph_pixels("Bloc");
    const auto marks = glyph_pixels("??");
    const auto pile = glyph_pixels("12");
    const auto row4 = glyph_pixels(" 4");
    indexed_image s = drawn([] { draw_side_panel(1, 1); });

    EXPECT_EQ(s.at(96 + 15, 50 + 15), 12) << "pawn tile in pawn colour 3";
    EXPECT_EQ(s.at(20, 80), 13) << "below the name panel nothing";
    EXPECT_EQ(s.at(12, 70), 12) << "name panel, scheme 3";
    EXPECT_EQ(s.at(11, 150), 12) << "block panel, scheme 3";
    EXPECT_EQ(s.at(114, 112), 12) << "the Tiré button, raised, scheme 3";
    EXPECT_EQ(s.at(15, 95), 0);
    EXPECT_EQ(s.at(16, 96), 15);
    // Buttons texts in white (scheme 3's raised text), 5 pixels in.
    EXPECT_TRUE(text_at(s, 20, 100, tire, 15));
    // The rows are 20 pixels apart. Their counts sit two pixels below the word: row 1 at y 126 and
    // row 4 at 126 + 3 * 20 = 186.
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(text_at(s, 20, 124 + 20 * row, bloc, 15));
    EXPECT_TRUE(text_at(s, 17, 62, name, 15));
    EXPECT_TRUE(text_at(s, 60, 102, marks, 15)) << "nothing drawn yet";
    // Stock counts: the pile and row 4.
    EXPECT_TRUE(text_at(s, 95, 102, pile, 15));
    EXPECT_TRUE(text_at(s, 95, 186, row4, 15));
    // Row icons as outlines in the text colour: row 1 bar, row 4 square.
    EXPECT_EQ(s.at(60, 129), 15);
    EXPECT_EQ(s.at(72, 129), 15);
    // The icon is only an outline, so its middle keeps the button's face colour.
    EXPECT_EQ(s.at(66, 129), 12) << "inside the bar";
    EXPECT_EQ(s.at(60, 189), 15);
    EXPECT_EQ(s.at(64, 193), 15);
    // Lines across the block panel: white at 116 and 200, the accent at 117, black at 118 from x 16.
    EXPECT_EQ(s.at(15, 116), 15);
    EXPECT_EQ(s.at(120, 200), 15);
    EXPECT_EQ(s.at(60, 117), 12) << "scheme 3's accent";
    EXPECT_EQ(s.at(16, 118), 0);
    EXPECT_EQ(s.at(120, 118), 0);
    // The black line begins one pixel to the right of the white one, so x 15 must not be black at
    // this height.
    EXPECT_NE(s.at(15, 118), 0);
}

TEST_F(GameScreen, InactiveSidePanelIsGreyWithCountsInItsOwnTextColour)
{
    prepare({.size = 10, .opponent = 1, .scheme2 = 2});
    game_state.side[2] = {9, {0, 5, 6, 7, 8}, 3, 4};
    const auto name = glyph_pixels("Joueur 2");
    const auto pile = glyph_pixels(" 3");
    const auto row1 = glyph_pixels(" 5");
    const auto nine = glyph_pixels("   9");
    // The second argument tells whether the side is active. With 0 the panel is grey with a black
    // name, but the stock counts keep the text colour of the side's own scheme.
    indexed_image s = drawn([] { draw_side_panel(2, 0); });
    EXPECT_EQ(s.at(511 + 15, 50 + 15), 7) << "grey pawn tile";
    // Side 2's panels are side 1's moved right, but not all by the same distance: the name panel
    // by 540 (12 to 552, text 17 to 557) and the block panel by 503 (11 to 514, counts 95 to 598).
    EXPECT_EQ(s.at(552, 70), 7);
    EXPECT_EQ(s.at(514, 150), 7);
    EXPECT_EQ(s.at(617, 110), 7) << "grey buttons";
    EXPECT_TRUE(text_at(s, 557, 62, name, 0)) << "black on grey";
    EXPECT_TRUE(text_at(s, 455, 55, nine, 0)) << "side 2's score panel shows side 2's cells";
    EXPECT_TRUE(text_at(s, 598, 102, pile, 15)) << "counts in scheme 2's white";
    EXPECT_TRUE(text_at(s, 598, 126, row1, 15));
    EXPECT_EQ(s.at(560, 117), 7) << "grey accent";
    EXPECT_EQ(s.at(519, 118), 0);
    EXPECT_NE(s.at(518, 118), 0);
    // The drawn cross on "Tiré", side 1's icon moved 503 to the right.
    EXPECT_EQ(s.at(64 + 503, 99), 0);
    EXPECT_EQ(s.at(60 + 503, 105), 0);
    EXPECT_EQ(s.at(62 + 503, 101), 7) << "outside the cross";
}

TEST_F(GameScreen, TheDrawnBlockOnTheTireButton)
{
    prepare({.size = 10, .opponent = 1, .scheme1 = 1});
    struct lit {
        int shape;
        int x, y;     // a pixel of the icon's outline
        int gap_x, gap_y; // a pixel inside the button left in its face
    };
    // Each shape has one pixel that its outline must cover and one that it must leave free. The
    // pairs tell similar icons apart: (60,105) is on the horizontal bar but free for the vertical
    // one, and (61,100) lies in the corner that the cross leaves open.
    for (const lit l : {lit{1, 60, 105, 66, 100}, lit{2, 66, 99, 60, 105}, lit{3, 60, 99, 58, 105}, lit{4, 64, 99, 61, 100}}) {
        SCOPED_TRACE("shape " + std::to_string(l.shape));
        game_state.side[1].drawn_shape = static_cast<std::int16_t>(l.shape);
        indexed_image s = drawn([] { draw_side_panel(1, 1); });
        EXPECT_EQ(s.at(l.x, l.y), 0);
        EXPECT_EQ(s.at(l.gap_x, l.gap_y), 11);
    }
}

// ---------------------------------------------------------------- banner, flash, bar
TEST_F(GameScreen, TurnBannerOfTheSideToMove)
{
    prepare({.size = 10, .opponent = 1, .scheme1 = 4, .scheme2 = 3});
    const auto line1 = glyph_pixels(" C'est");
    const auto line2 = glyph_pixels(" à vous"_cp);
    const auto line3 = glyph_pixels("de jouer");
    for (int side = 1; side <= 2; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        game_state.side_to_move = static_cast<std::int16_t>(side);
        indexed_image s = drawn([] { draw_turn_banner(); });
        // These are probe columns in the left and right banner areas. Which one is the mover's
        // depends on the side, so the loop checks both that its banner appears and that the
        // opposite area is cleared.
        const int own = side == 1 ? 15 : 520, other = side == 1 ? 520 : 15;
        const int x = side == 1 ? 35 : 535, colour = side == 1 ? 0 : 15;
        EXPECT_EQ(s.at(own, 400), side == 1 ? 10 : 12) << "the banner in the side's scheme";
        EXPECT_EQ(s.at(other, 400), 7) << "the other banner area cleared grey";
        EXPECT_EQ(s.at(other == 15 ? 10 : 627, 330), 7);
        EXPECT_TRUE(text_at(s, x, 345, line1, colour));
        EXPECT_TRUE(text_at(s, x, 360, line2, colour));
        EXPECT_TRUE(text_at(s, x, 375, line3, colour));
        // Side 1's score panel is checked on both turns, so it has to keep scheme 4 (face 10)
        // while side 2 is to move.
        EXPECT_EQ(s.at(145, 60), 10) << "the score panels too";
    }
}

TEST_F(GameScreen, FlashLeavesTheLastPatternAfterEightWaits)
{
    prepare({.size = 10});
    compute_board_geometry(); // cells of 35 from (145,80)
    game_state.target_row = 2;
    game_state.target_col = 3;
    std::int64_t took = 0;
    indexed_image s = drawn([&] {
        // The time is read inside the script, directly around the call, so setting up the screen
        // is not counted. The clock is the headless virtual one, and eight waits of 30 add up to
        // 240 ms on it.
        const std::int64_t t0 = headless::virtual_ms();
        flash_cell();
        took = headless::virtual_ms() - t0;
    });
    EXPECT_EQ(took, 8 * 30);
    const int x = 145 + 3 * 35, y = 80 + 2 * 35;
    EXPECT_EQ(s.at(x + 1, y + 10), 15) << "outer box outlined white";
    EXPECT_EQ(s.at(x + 4, y + 10), 0) << "inner box outlined black";
    // The grid was not drawn in this test, so the cell's first column still has the background
    // colour unless the flash reaches too far. The outer box starts one pixel further in.
    EXPECT_EQ(s.at(x, y + 10), 13) << "the cell's own outline untouched";
    // Inside the inner box the interleave pattern of yellow on black.
    int yellow = count_colour(s, x + 5, y + 5, x + 35 - 5, y + 35 - 5, 14);
    int black = count_colour(s, x + 5, y + 5, x + 35 - 5, y + 35 - 5, 0);
    EXPECT_GT(yellow, 100);
    EXPECT_GT(black, 100);
    // Between the boxes the white-on-black pattern.
    EXPECT_GT(count_colour(s, x + 2, y + 2, x + 33, y + 3, 0), 0);
}

TEST_F(GameScreen, GameButtonsAndTheSaveInUse)
{
    prepare({.size = 10});
    const auto none = glyph_pixels("Aucun");
    const auto name = glyph_pixels("SAUVEG07.SAV");
    // The argument switches the two menu buttons between scheme 2 and grey. The panel with the
    // save's name stays in scheme 2 for both values.
    indexed_image s = drawn([] { draw_game_buttons(1); });
    EXPECT_EQ(s.at(68, 19), 9) << "Nouveau in scheme 2";
    EXPECT_EQ(s.at(133, 19), 9) << "Fichier in scheme 2";
    EXPECT_EQ(s.at(600, 37), 9) << "Sauvegarde: in scheme 2";
    EXPECT_TRUE(text_at(s, 535, 28, none, 15));

    // Copies twelve characters and the terminator, so save_name needs room for at least 13 bytes.
    std::strcpy(save_name, "SAUVEG07.SAV");
    s = drawn([] { draw_game_buttons(0); });
    EXPECT_EQ(s.at(68, 19), 7) << "Nouveau stays in the grey of the bar";
    EXPECT_EQ(s.at(600, 37), 9);
    EXPECT_TRUE(text_at(s, 535, 28, name, 15));
}

TEST_F(GameScreen, BlockCursorsOpaqueAndTransparent)
{
    prepare({.size = 10});
    auto pointer_with = [](const std::function<void()>& set) {
        indexed_image out;
        // The script puts the mouse at one fixed place, so two pictures can differ only through
        // the cursor that set has chosen.
        run_script("move 300 250\n", [&] {
            setfillstyle(SOLID_FILL, 13);
            bar(0, 0, 639, 479);
            show_mouse();
            set();
            out = current_screen(false);
        });
        return out;
    };
    for (int opaque = 0; opaque <= 1; ++opaque) {
        game_settings.opaque_cursor = static_cast<std::int16_t>(opaque);
        for (int shape = 1; shape <= 4; ++shape) {
            SCOPED_TRACE("opaque " + std::to_string(opaque) + " shape " + std::to_string(shape));
            // Opaque cursors are numbers 19 to 22 and transparent ones 23 to 26, in the order of
            // the shapes. Shape 3 is 18 + 3 = 21 when opaque and 22 + 3 = 25 when transparent.
            const int cursor = opaque ? 18 + shape : 22 + shape;
            // Whole screens are compared, one with the cursor chosen by shape and one with it
            // chosen by number. No stored picture is needed, and the test still holds if a
            // cursor's drawing changes.
            EXPECT_EQ(pointer_with([&] { set_game_cursor(shape); }).pixels,
                      pointer_with([&] { set_mouse_cursor(cursor); }).pixels);
        }
    }
    user_cursor = 5;
    // Shape 0 means no block is held: the pointer goes back to the one in user_cursor.
    EXPECT_EQ(pointer_with([] { set_game_cursor(0); }).pixels, pointer_with([] { set_mouse_cursor(5); }).pixels);
}

// ---------------------------------------------------------------- countdown
TEST_F(GameScreen, CountdownInTheClockPanelWithTheToneAtTenSeconds)
{
    prepare({.size = 10, .time_limit = 30});
    const auto ten = glyph_pixels("10");
    const auto eleven = glyph_pixels("11");
    run_script("", [&] {
        draw_board();
        game_state.game_running = 1;
        // The remaining time is the limit less the seconds since this moment: 30 - 19 = 11, one
        // second before the tone is due.
        game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 19);
        show_countdown();
        EXPECT_EQ(game_state.remaining_seconds, 11);
        EXPECT_TRUE(headless::tones().empty());
        indexed_image s = current_screen(true);
        EXPECT_TRUE(text_at(s, 345, 55, eleven, 0));
        EXPECT_EQ(s.at(341, 63), 14);

        // Moving the start back has the same effect as letting time pass. Twenty seconds are now
        // used, so 10 remain and the tone sounds.
        game_state.move_start_time -= 1;
        show_countdown();
        EXPECT_EQ(game_state.remaining_seconds, 10);
        // Checked with ASSERT because the next line reads the first entry, which does not exist if
        // no tone was played.
        ASSERT_EQ(headless::tones().size(), 1u);
        EXPECT_EQ(headless::tones()[0].hz, 1500);
        s = current_screen(true);
        EXPECT_TRUE(text_at(s, 345, 55, ten, 0));
        EXPECT_FALSE(text_at(s, 345, 55, eleven, 0)) << "the old count is wiped";

        // Forty seconds are used out of 30, which gives -10. The count has to go below zero rather
        // than stop there.
        game_state.move_start_time -= 20;
        show_countdown();
        EXPECT_LT(game_state.remaining_seconds, 0);
    });
}

TEST_F(GameScreen, NoCountdownWithoutALimitOrAGame)
{
    for (int limit : {0, 30}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        prepare({.size = 10, .time_limit = limit});
        // Each round breaks one of the two conditions: no limit while a game runs, then a limit of
        // 30 with no game running.
        game_state.game_running = static_cast<std::int16_t>(limit == 0 ? 1 : 0);
        game_state.remaining_seconds = 55;
        indexed_image s = drawn([] {
            // With a limit of 30 these 20 seconds would leave 10, the very count that sounds the
            // tone in the test above. Silence and the untouched 55 therefore show that the
            // countdown did not run at all.
            game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 20);
            show_countdown();
            EXPECT_TRUE(headless::tones().empty());
        });
        EXPECT_EQ(game_state.remaining_seconds, 55);
        EXPECT_EQ(count_colour(s, 0, 0, 639, 479, 13), 640 * 480);
    }
}

// ---------------------------------------------------------------- the whole screen
// The screen while the player is asked to launch the game, and once launched.
void golden_game_screen(int n, const std::string& name)
{
    prepare({.size = n, .level = 3, .opponent = 1, .time_limit = 30});
    const std::string launch_shot = name + "-launch.png";
    const std::string play_shot = name + "-play.png";
    // The order of the script matters. The first shot is taken while launch_new_game waits for the
    // player, then Space starts the game and the second shot shows the dealt board.
    run_script(clock_line(7) + "shot " + launch_shot + " raw\nkey Space\nshot " + play_shot + " raw\n", [] {
        fill_screen();
        draw_screen_frame();
        launch_new_game();
    });
    for (const std::string& shot : {launch_shot, play_shot}) {
        indexed_image s = read_png(shot);
        // A failed ASSERT returns from the function, which is possible only because it returns
        // void. It also keeps the copy below from reading an empty picture.
        ASSERT_FALSE(s.empty());
        // The game's part of the screen: the bar and the work area.
        indexed_image part;
        part.w = 640;
        part.h = 444;
        // The pixels are stored row by row, so the first 640 * 444 entries are the top 444 rows
        // and no copying line by line is needed.
        part.pixels.assign(s.pixels.begin(), s.pixels.begin() + 640 * 444);
        // Dropping the four characters of ".png" turns "screen5-launch.png" into the golden name
        // "game_screen5-launch".
        expect_golden(part, "game_" + shot.substr(0, shot.size() - 4));
    }
}

TEST_F(GameScreen, GoldenFiveCellBoard)
{
    golden_game_screen(5, "screen5");
}

TEST_F(GameScreen, GoldenSixteenCellBoard)
{
    // Unlike five cells, sixteen do not fill the square, so these images also cover the margin of
    // 7 pixels around the board.
    golden_game_screen(16, "screen16");
}

} // namespace
