// Drawing the 20 x 20 board again (the border, the grid lines; then every
// cell: empty ones as outlined boxes, taken ones as raised pawns), and its
// cells alone as the game redraws them after every move, beside a memset of
// the board's area (371 x 371 pixels), the least any redraw of it costs.
#include "game/screen.h"
#include "game/state.h"
#include "platform/graphics.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void half_taken_board() {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    game_settings = {};
    game_state = {};
    game_settings.board_size = 20;
    game_settings.board_line_colour = 0;
    game_settings.board_border_colour = 1;
    game_settings.board_fill_colour = 7;
    game_settings.pawn_colour = {0, 4, 1};
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) game_state.board[r][c] = static_cast<std::int16_t>((r * 7 + c * 3) % 3);
}

// The board itself: its border, its ground and the 40 lines of the grid.
void BM_board_lines_20(benchmark::State& state) {
    half_taken_board();
    for (auto _ : state) {
        draw_board();
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_board_lines_20);

// The board and its 400 cells, each a box or a pawn of some twenty strokes.
void BM_board_redraw_20(benchmark::State& state) {
    half_taken_board();
    for (auto _ : state) {
        draw_board();
        draw_cells();
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_board_redraw_20);

// The cells alone, as the game redraws them after every move.
void BM_board_cells_20(benchmark::State& state) {
    half_taken_board();
    draw_board();
    for (auto _ : state) {
        draw_cells();
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_board_cells_20);

void BM_memset_board_area(benchmark::State& state) {
    int colour = 0;
    for (auto _ : state) {
        std::uint8_t* p = platform::framebuffer() + 70 * platform::screen_width + 135;
        ++colour;
        for (int y = 70; y <= 440; ++y, p += platform::screen_width) std::memset(p, colour & 15, 371);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memset_board_area);

} // namespace
