// Drawing speed against its limit: a full-screen box, the screen in lines
// down and in small outlined boxes, a screen of 8 x 8 text, each beside a
// memset of the same bytes.
#include "platform/graphics.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int W = platform::screen_width;
constexpr int H = platform::screen_height;

void open_screen() {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
}

// bar over the whole screen, solid fill.
void BM_bar_full_screen(benchmark::State& state) {
    open_screen();
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, ++colour);
        bar(0, 0, W - 1, H - 1);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_bar_full_screen);

// The same box in the interleave pattern.
void BM_bar_full_screen_pattern(benchmark::State& state) {
    open_screen();
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(INTERLEAVE_FILL, ++colour);
        bar(0, 0, W - 1, H - 1);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_bar_full_screen_pattern);

// The limit: one memset of the frame.
void BM_memset_full_screen(benchmark::State& state) {
    int colour = 0;
    for (auto _ : state) {
        std::memset(platform::framebuffer(), ++colour & 15, std::size_t(W) * H);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_memset_full_screen);

// The whole screen in lines down, one a column (each pixel its own row).
void BM_lines_down_full_screen(benchmark::State& state) {
    open_screen();
    int colour = 0;
    for (auto _ : state) {
        setcolor(++colour);
        for (int x = 0; x < W; ++x) line(x, 0, x, H - 1);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_lines_down_full_screen);

// The whole screen in outlined 16 x 16 boxes (bar3d, depth 0), a pattern
// fill each: the look of the board's cells and the panels' boxes.
void BM_boxes_16_full_screen(benchmark::State& state) {
    open_screen();
    int colour = 0;
    for (auto _ : state) {
        ++colour;
        setcolor(colour);
        setfillstyle(INTERLEAVE_FILL, colour + 1);
        for (int y = 0; y < H; y += 16)
            for (int x = 0; x < W; x += 16) bar3d(x, y, x + 15, y + 15, 0, 0);
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_boxes_16_full_screen);

// 60 rows of 80 characters of the 8 x 8 font: the whole screen.
void BM_text_8x8_screen(benchmark::State& state) {
    open_screen();
    std::string row;
    for (int i = 0; i < 80; ++i) row += char('A' + i % 58);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    int colour = 0;
    for (auto _ : state) {
        setcolor(++colour);
        for (int r = 0; r < 60; ++r) outtextxy(0, 8 * r, row.c_str());
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_text_8x8_screen);

// A screen of stroked text, the small font of the help pages (for scale).
void BM_text_small_font_screen(benchmark::State& state) {
    open_screen();
    const char* line = "Pour jouer, cliquez sur une des quatre formes ";
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    int colour = 0;
    for (auto _ : state) {
        setcolor(++colour);
        for (int r = 0; r < 47; ++r) {
            outtextxy(0, 10 * r, line);
            outtextxy(320, 10 * r, line);
        }
        benchmark::DoNotOptimize(platform::framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_text_small_font_screen);

// Saving and restoring the rectangle of a question box (put back as it
// was, and with XOR over the screen).
void BM_getimage_putimage_dialog(benchmark::State& state) {
    open_screen();
    static unsigned char buffer[3700];
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        getimage(465, 434, 630, 475, buffer);
        putimage(465, 434, buffer, op);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_getimage_putimage_dialog)->Arg(COPY_PUT)->Arg(XOR_PUT);

} // namespace
