// Saving from inside a game and resuming it, through the turn loop: a move,
// the S key and a comment; the save resumed from "Fichier" exactly as it
// was left; a move more and Escape, which offers to save into the same file.
// Then, through the whole program, marks that outlive a run and the purge
// that a later exit confirms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/turns.h"
#include "game_support.h"
#include "storage/files.h"
#include "storage/saves.h"

using namespace game_test;

namespace {

// A number field of a save file.
int field(const std::string& save, int offset, int width) {
    return read_field_number(save.data() + offset, width);
}

// The parts of a save file that a game decides, against the game in memory.
void expect_save_holds_the_game(const std::string& save) {
    ASSERT_EQ(save.size(), 1000u);
    const game_settings_record& s = game_settings;
    const game_state_record& g = game_state;
    EXPECT_EQ(field(save, 25, 2), s.board_size);
    EXPECT_EQ(field(save, 33, 2), s.level);
    EXPECT_EQ(field(save, 45, 2), s.opponent);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(field(save, 47 + 2 * (20 * r + c), 2), g.board[r][c]) << "cell " << r << "," << c;
    EXPECT_EQ(field(save, 847, 3), g.board_left);
    EXPECT_EQ(field(save, 859, 3), g.cell_size);
    EXPECT_EQ(field(save, 864, 2), g.side_to_move);
    for (int side = 1; side <= 2; ++side) {
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(field(save, 868 + 10 * (side - 1) + 2 * (row - 1), 2), g.side[side].row_stock[row]);
        EXPECT_EQ(field(save, 876 + 10 * (side - 1), 2), g.side[side].draw_stock);
        EXPECT_EQ(field(save, 886 + 2 * side, 2), g.side[side].drawn_shape);
        EXPECT_EQ(field(save, 890 + 4 * side, 4), g.side[side].cells);
    }
}

class SavesInPlay : public in_game_dir {};

TEST_F(SavesInPlay, AGameSavedWithSComesBackFromFichierAndIsSavedAgainOnEscape) {
    const setup options{.size = 20, .level = 9, .opponent = 1};
    prepare(options);
    const int second = 5;
    deal_like_launch(second);
    const planned_game plan = plan_game(first_cell);
    ASSERT_GE(plan.moves.size(), 2u);
    const planned_move& first = plan.moves[0];
    const planned_move& second_move = plan.moves[1];
    // The generator as the second move's draw finds it: after the deal and
    // the first move's draw.
    deal_like_launch(second);
    if (first.draws) random_index(4);
    const std::uint32_t seed_after_first = random_seed;
    // The clicks, while the board's geometry is that of the game.
    const std::string first_clicks = move_script(first);
    const std::string second_clicks = move_script(second_move);

    // A new game, one move, S: a new save with its comment; then Escape
    // asks nothing, the moves being saved.
    prepare(options);
    ASSERT_TRUE(run(clock_line(second) + "key Space\n" + first_clicks +
                        "key S\nkey N\ntype Vingt sur vingt\nkey Enter\nkey Escape\n",
                    [] { EXPECT_EQ(launch_new_game(), 0); }));
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(std::string(save_name), "SAUVEG01.SAV");
    EXPECT_EQ(game_state.board, first.board_after);
    EXPECT_EQ(game_state.side_to_move, 3 - first.side);
    const std::string saved = read_bytes(path("SAUVEG01.SAV"));
    expect_save_holds_the_game(saved);
    EXPECT_EQ(saved.substr(13, 10), "01/01/2026");
    const std::string record = read_bytes(path("LISTFICH.FIC"));
    ASSERT_EQ(record.size(), 80u);
    EXPECT_EQ(record.substr(0, 49), "20260101 Vingt sur vingt" + std::string(25, ' '));
    const game_settings_record settings_then = game_settings;
    const game_state_record state_then = game_state;

    // Resumed from the list: everything the save holds is back, and the
    // game starts at once (no time limit), the saved side to move.
    prepare(options);
    game_settings.board_size = 8;
    ASSERT_TRUE(run("key Enter\nkey Escape\n", [] { EXPECT_EQ(launch_saved_game(), 0); }));
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(game_settings.board_size, settings_then.board_size);
    EXPECT_EQ(game_settings.level, settings_then.level);
    EXPECT_EQ(game_settings.pawn_colour, settings_then.pawn_colour);
    EXPECT_EQ(game_state.board, state_then.board);
    EXPECT_EQ(game_state.side_to_move, state_then.side_to_move);
    EXPECT_EQ(game_state.cell_size, state_then.cell_size);
    EXPECT_EQ(game_state.board_left, state_then.board_left);
    EXPECT_EQ(game_state.board_bottom, state_then.board_bottom);
    for (int side = 1; side <= 2; ++side) {
        EXPECT_EQ(game_state.side[side].row_stock, state_then.side[side].row_stock);
        EXPECT_EQ(game_state.side[side].draw_stock, state_then.side[side].draw_stock);
        EXPECT_EQ(game_state.side[side].drawn_shape, state_then.side[side].drawn_shape);
        EXPECT_EQ(game_state.side[side].cells, state_then.side[side].cells);
    }
    EXPECT_EQ(read_bytes(path("SAUVEG01.SAV")), saved);

    // Resumed again, the next move, Escape: yes to saving, yes to the file
    // in use.  The comment and the creation date stay; the record is dated
    // again.
    prepare(options);
    random_seed = seed_after_first;
    ASSERT_TRUE(run("clock 2026-03-02 08:00:00\nkey Enter\n" + second_clicks + "key Escape\nkey O\nkey O\n",
                    [] { EXPECT_EQ(launch_saved_game(), 0); }));
    EXPECT_TRUE(headless::script_done());
    EXPECT_EQ(game_state.board, second_move.board_after);
    const std::string again = read_bytes(path("SAUVEG01.SAV"));
    expect_save_holds_the_game(again);
    EXPECT_EQ(again.substr(0, 23), saved.substr(0, 23));
    EXPECT_EQ(read_bytes(path("LISTFICH.FIC")), "20260302" + record.substr(8));
    EXPECT_EQ(game_state.unsaved_moves, 0);
}

// ---------------------------------------------------------------- marks between runs
std::string dir_record(const std::string& date, const std::string& comment, int n) {
    std::string c = comment;
    c.resize(40, ' ');
    return date + " " + c + "SAUVEG0" + std::to_string(n) + ".SAV" + '\0' + std::string(16, ' ') + "\r\n";
}

TEST(SavesBetweenRuns, AMarkOutlivesTheRunAndALaterConfirmedPurgeTakesExactlyTheMarked) {
    const std::string dir = make_game_dir("marks");
    const std::string directory =
        dir_record("20251201", "un", 1) + dir_record("20251202", "deux", 2) + dir_record("20251203", "trois", 3);
    ASSERT_TRUE(write_bytes(in_dir(dir, "LISTFICH.FIC"), directory));
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(write_bytes(in_dir(dir, "SAUVEG0" + std::to_string(n) + ".SAV"), "x"));

    // First run: the first save marked, the purge declined at exit.
    headless_result r = run_headless(dir, "key F\nkey Delete\nkey O\nkey Escape\nkey Q\nkey N\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string marked = directory;
    marked[8] = '*';
    EXPECT_EQ(read_bytes(in_dir(dir, "LISTFICH.FIC")), marked);
    EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG01.SAV")));

    // Next start: still listed, with its mark; leaving asks nothing, this
    // run having marked nothing.
    r = run_headless(dir, "key F\nshot list.png raw\nkey Escape\nkey Q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const indexed_image list = read_png(in_dir(dir, "list.png"));
    EXPECT_EQ(list.at(200, 117), 4); // row 1 under the cursor
    EXPECT_GT(count_colour(list, 16, 117, 23, 128, 15), 0);
    EXPECT_EQ(count_colour(list, 16, 132, 23, 143, 15), 0);
    EXPECT_EQ(read_bytes(in_dir(dir, "LISTFICH.FIC")), marked);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG0" + std::to_string(n) + ".SAV")));

    // A third run marks the third save and confirms at exit: both marked
    // saves go, files and records; the second stays.
    r = run_headless(dir, "key F\nkey End\nkey Delete\nkey O\nkey Escape\nkey Q\nkey O\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "SAUVEG01.SAV")));
    EXPECT_TRUE(file_exists(in_dir(dir, "SAUVEG02.SAV")));
    EXPECT_FALSE(file_exists(in_dir(dir, "SAUVEG03.SAV")));
    EXPECT_EQ(read_bytes(in_dir(dir, "LISTFICH.FIC")), dir_record("20251202", "deux", 2));
    EXPECT_FALSE(file_exists(in_dir(dir, "LISTFICH.TMP")));
}

} // namespace
