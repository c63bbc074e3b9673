// The soak: games of the computer against a random person, one after the
// other in one game directory, on random sizes, levels and options, through
// the turn loop's own routines (the person's clicks go through human_turn,
// the computer plays computer_turn, next_turn ends the game and the winner
// may enter the table).  Between games: saves made, resumed and played on,
// marked and purged.  After every game the files must parse and the game
// state must hold: cells only 0, 1 and 2 (0 outside the board in play), the
// counts equal to the board, the stocks never negative.
//
// 50 games in the ordinary suite; TERVALOR_SOAK_GAMES sets how many
// (scripts/soak.sh runs a thousand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "game/computer.h"
#include "game/end.h"
#include "game/rules.h"
#include "game/turns.h"
#include "game_support.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "storage/scores.h"

namespace fs = std::filesystem;
using namespace game_test;

namespace {

int soak_games() {
    const char* n = std::getenv("TERVALOR_SOAK_GAMES");
    const int v = n != nullptr ? std::atoi(n) : 0;
    return v > 0 ? v : 50;
}

void expect_state_sound(const std::string& when, bool counted = true) {
    const game_state_record& g = game_state;
    const int n = play_size();
    int count[3] = {0, 0, 0};
    for (int r = 0; r < board_max; ++r)
        for (int c = 0; c < board_max; ++c) {
            const int v = g.board[r][c];
            ASSERT_TRUE(v >= 0 && v <= 2) << when << ": cell " << r << "," << c << " holds " << v;
            if (r >= n || c >= n) {
                ASSERT_EQ(v, 0) << when << ": cell off the board in play";
            }
            ++count[v];
        }
    for (int side = 1; side <= 2; ++side) {
        if (counted) {
            EXPECT_EQ(g.side[side].cells, count[side]) << when << ": the count of side " << side;
        }
        EXPECT_GE(g.side[side].draw_stock, 0) << when;
        for (int row = 1; row <= 4; ++row) EXPECT_GE(g.side[side].row_stock[row], 0) << when;
    }
}

// LISTFICH.FIC: whole records, each naming a save file that loads; the
// table of scores: twenty records, highest first.
void expect_files_sound(const std::string& when) {
    const std::string d = read_bytes("LISTFICH.FIC");
    ASSERT_EQ(d.size() % 80, 0u) << when;
    ASSERT_LE(d.size(), 99u * 80) << when;
    for (std::size_t p = 0; p < d.size(); p += 80) {
        const std::string name = d.substr(p + 49, 12);
        ASSERT_TRUE(is_save_name(name.c_str())) << when << ": " << name;
        const std::string save = read_bytes(name);
        ASSERT_EQ(save.size(), 1000u) << when << ": " << name;
        ASSERT_EQ(save.substr(0, 12), name) << when;
    }
    const std::string t = read_bytes("SCORES.FIC");
    ASSERT_EQ(t.size(), 600u) << when;
    for (std::size_t p = 0; p + 60 <= t.size(); p += 30)
        ASSERT_GE(t.compare(p, 5, t, p + 30, 5), 0) << when << ": the table is out of order";
}

class Soak : public in_game_dir {
protected:
    std::mt19937 rng{15};
    long moves = 0;
    int ended = 0, left = 0;
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // The random person's move for side 2 through human_turn: a row with
    // blocks left (or the pile), then a random legal cell for it.  false
    // when the side has no legal placement (the person then leaves).
    bool person_moves() {
        game_state_record& g = game_state;
        side_state& me = g.side[2];
        std::vector<int> sources;
        for (int row = 1; row <= 4; ++row)
            if (me.row_stock[row] > 0) sources.push_back(row);
        if (me.draw_stock > 0) sources.push_back(source_drawn);
        if (sources.empty()) return false;
        const int source = sources[pick(0, static_cast<int>(sources.size()) - 1)];
        std::string clicks;
        if (source == source_drawn && me.drawn_shape == no_shape) {
            // Drawing is a click of its own: the shape is known after it.
            run_more(click(panel_row(2, 0)), [] { human_turn(2); });
            if (me.drawn_shape == no_shape) return false;
        }
        const int shape = source == source_drawn ? me.drawn_shape : person_row_shape[source];
        const int n = play_size();
        std::vector<std::pair<int, int>> legal;
        const game_state_record before = g;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                g.selected_shape = static_cast<std::int16_t>(shape);
                g.target_row = static_cast<std::int16_t>(r);
                g.target_col = static_cast<std::int16_t>(c);
                if (check_placement(1) == 1) legal.emplace_back(r, c);
            }
        g = before;
        if (legal.empty()) return false;
        const auto [r, c] = legal[pick(0, static_cast<int>(legal.size()) - 1)];
        clicks = click(panel_row(2, source == source_drawn ? 0 : source)) + click(cell_centre(r, c));
        int result = 0;
        EXPECT_TRUE(run_more(clicks, [&] { result = human_turn(2); }));
        EXPECT_EQ(result, turn_done);
        return result == turn_done;
    }

    // The rest of a game, move by move; the end's questions and the name
    // of a winner answered.
    void play_on(int game) {
        for (int move = 0; move < 800; ++move) {
            const std::string when = "game " + std::to_string(game) + " move " + std::to_string(move);
            if (game_state.side_to_move == 1) {
                run_more("", [] { computer_turn(); });
            } else if (!person_moves()) {
                ++left; // no legal cell: the person leaves the game
                return;
            }
            ++moves;
            expect_state_sound(when);
            if (HasFatalFailure()) return;
            // A save now and then, into a new file or the one in use.
            if (pick(0, 60) == 0) save_now();
            int go_on = 0;
            run_more("key Enter\ntype Soak\nkey Enter\nkey Space\nkey Space\nkey Space\n",
                     [&] { go_on = next_turn(1); });
            if (go_on != 1) {
                ++ended;
                return;
            }
        }
    }

    void save_now() {
        game_state.game_running = 1;
        game_state.unsaved_moves = 1;
        if (save_name[0] != 0 && pick(0, 1) == 0) {
            run_more("key Enter\n", [] { write_save(); });
            return;
        }
        if (read_bytes("LISTFICH.FIC").size() >= 90 * 80) purge_some();
        run_more("type Soak\nkey Enter\nkey Enter\n", [] {
            if (create_save_file() == 1) write_save();
        });
    }

    // Marks some records, as the list screen does, and purges them.
    void purge_some() {
        std::string d = read_bytes("LISTFICH.FIC");
        for (std::size_t p = 0; p < d.size(); p += 80)
            if (pick(0, 2) == 0) d[p + 8] = '*';
        write_bytes("LISTFICH.FIC", d);
        run_more("key Enter\n", [] { purge_marked_saves(); });
    }
};

TEST_F(Soak, ComputerAgainstARandomPersonWithSavesResumesAndPurges) {
    const int games = soak_games();
    int resumed = 0, saved = 0;
    for (int game = 0; game < games; ++game) {
        const std::string when = "game " + std::to_string(game);
        const std::string directory = read_bytes("LISTFICH.FIC");
        bool resumed_now = false;
        if (!directory.empty() && pick(0, 2) == 0) {
            // Resume a save at random and play it on.
            const std::size_t records = directory.size() / 80;
            const std::string name = directory.substr(80 * static_cast<std::size_t>(pick(0, static_cast<int>(records) - 1)) + 49, 12);
            std::memcpy(save_name, name.c_str(), 13);
            int loaded = 0;
            run_script("key Enter\n", [&] { loaded = load_save(); });
            ASSERT_EQ(loaded, 1) << when << ": " << name;
            game_settings.opponent = 0;
            compute_board_geometry();
            ++resumed;
            resumed_now = true;
        } else {
            prepare({.size = pick(5, 20), .level = pick(1, 9), .opponent = 0, .time_limit = 0,
                     .overlap = pick(0, 1), .lost_cells = pick(0, 1), .overflow = pick(0, 1),
                     .scheme1 = pick(1, 6), .scheme2 = pick(1, 6)});
            random_seed = static_cast<std::uint32_t>(rng());
            run_script("", [] {
                clear_board();
                compute_block_stock();
                deal_start_cells();
                compute_board_geometry();
            });
            game_state.game_running = 1;
        }
        expect_state_sound(when + " start", resumed_now); // a new deal is counted at its first move
        play_on(game);
        if (HasFatalFailure()) return;
        expect_state_sound(when + " end");
        if (pick(0, 1) == 0) {
            save_now();
            ++saved;
        }
        if (pick(0, 9) == 0) purge_some();
        expect_files_sound(when);
        if (HasFatalFailure()) return;
    }
    std::printf("soak: %d games played (%d to their end, %d left by a person without a legal cell), %ld moves, "
                "%d resumed from a save, %d saves made at their end\n",
                games, ended, left, moves, resumed, saved);
    EXPECT_GT(ended, games / 2) << "most games are played to their end";
}

} // namespace
