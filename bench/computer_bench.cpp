// The computer's search on a 20 x 20 board in mid-game with every stock
// full, beside a loop that only reads the cells such a search looks at:
// every cell with each of the five candidates, its contact zone (up to 25
// cells) and its footprint (up to 9).
//
//   computer_search/0     the search, hard edges
//   computer_search/1     the search, wrapping edges
//   plain_search/0        the same search written as check_placement then
//                         placement_gain for every cell and candidate
//   read_cells_baseline   the reading loop alone, the floor for any search
//
// The search must not allocate: each benchmark counts calls of operator new
// while it runs and fails when there was one.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "game/computer.h"
#include "game/rules.h"
#include "game/state.h"

namespace {
std::atomic<long> allocations{0};
}

// Out of line, so that the compiler never pairs an inlined new with free.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A board half full, both sides' cells in patches, as in the middle of a
// game; the same board on every run.
void set_mid_game(int overflow)
{
    game_settings = {};
    game_state = {};
    game_settings.board_size = 20;
    game_settings.level = 1;
    game_settings.overflow = static_cast<std::int16_t>(overflow);
    game_settings.overlap = 1;
    game_settings.lost_cells = 1;
    std::uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return (x >> 16) & 0x7fff;
    };
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 20; ++c) {
            if (next() % 100 < 50) game_state.board[r][c] = static_cast<std::int16_t>(((r / 4 + c / 5) % 2) + 1);
        }
    }
    compute_block_stock();
    game_state.side[1].drawn_shape = cross;
}

void check_no_allocation(benchmark::State& state, long before)
{
    long made = allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("the search allocated");
}

void computer_search(benchmark::State& state)
{
    set_mid_game(static_cast<int>(state.range(0)));
    long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_best_placement());
        benchmark::ClobberMemory();
    }
    check_no_allocation(state, before);
    state.counters["gain"] = game_state.best_gain;
}
BENCHMARK(computer_search)->Arg(0)->Arg(1);

void plain_search(benchmark::State& state)
{
    set_mid_game(static_cast<int>(state.range(0)));
    const side_state& me = game_state.side[1];
    const int shapes[5] = {me.drawn_shape, horizontal_bar, vertical_bar, square, cross};
    long before = allocations.load();
    for (auto _ : state) {
        int best = 0;
        for (int r = 0; r < 20; ++r) {
            for (int c = 0; c < 20; ++c) {
                for (int shape : shapes) {
                    game_state.target_row = static_cast<std::int16_t>(r);
                    game_state.target_col = static_cast<std::int16_t>(c);
                    game_state.selected_shape = static_cast<std::int16_t>(shape);
                    game_state.points = 0;
                    if (check_placement(2) == 1) placement_gain();
                    if (game_state.points > best) best = game_state.points;
                }
            }
        }
        benchmark::DoNotOptimize(best);
    }
    check_no_allocation(state, before);
}
BENCHMARK(plain_search)->Arg(0);

void read_cells_baseline(benchmark::State& state)
{
    set_mid_game(0);
    const side_state& me = game_state.side[1];
    const int shapes[5] = {me.drawn_shape, horizontal_bar, vertical_bar, square, cross};
    // Flat indices of the board, the edge rule already applied.
    static std::array<std::array<std::array<std::int16_t, 25>, 5>, 400> zone_at;
    static std::array<std::array<std::array<std::int16_t, 9>, 5>, 400> fp_at;
    std::array<std::array<int, 5>, 400> zone_n{}, fp_n{};
    for (int cell = 0; cell < 400; ++cell) {
        for (int k = 0; k < 5; ++k) {
            std::array<board_cell, 25> zone;
            std::array<board_cell, 9> fp;
            zone_n[cell][k] = contact_cells(shapes[k], cell / 20, cell % 20, zone);
            fp_n[cell][k] = footprint_cells(shapes[k], cell / 20, cell % 20, fp);
            for (int i = 0; i < zone_n[cell][k]; ++i) zone_at[cell][k][i] = static_cast<std::int16_t>(zone[i].row * 20 + zone[i].col);
            for (int i = 0; i < fp_n[cell][k]; ++i) fp_at[cell][k][i] = static_cast<std::int16_t>(fp[i].row * 20 + fp[i].col);
        }
    }
    const std::int16_t* cells = &game_state.board[0][0];
    long before = allocations.load();
    for (auto _ : state) {
        int sum = 0;
        for (int cell = 0; cell < 400; ++cell) {
            for (int k = 0; k < 5; ++k) {
                for (int i = 0; i < zone_n[cell][k]; ++i) sum += cells[zone_at[cell][k][i]];
                for (int i = 0; i < fp_n[cell][k]; ++i) sum += cells[fp_at[cell][k][i]];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    check_no_allocation(state, before);
}
BENCHMARK(read_cells_baseline);

} // namespace
