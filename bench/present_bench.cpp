// The screen to the window's pixels: colour indices through the palette
// into 32-bit pixels, at 1x and into a 2x picture, and sharp scaling to a
// fullscreen 1440 x 1080 picture, each beside the plain copy of a 32-bit
// frame of the same size (the least any presentation costs); and whole
// presents at 2x (what changed found from the drawing routines' marks,
// brought into the shown picture, converted) of one 8 x 8 cell, of the
// cursor moved by one pixel and of a full frame, each beside the copy of
// the same window pixels; and, with a display, the same presents sent to a
// real window through SDL's surface and through the window's own pixels.

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/screen_changes.h"
#include "platform/sdl/present.h"

#include <benchmark/benchmark.h>

#ifdef TERVALOR_PRESENT_WINDOW
#include "platform/sdl/x11.h"

#include <SDL.h>
#endif

#include <cstring>
#include <vector>

using namespace platform::sdl;

namespace {

std::vector<std::uint8_t> screen() {
    std::vector<std::uint8_t> s(source_width * source_height);
    for (int y = 0; y < source_height; ++y)
        for (int x = 0; x < source_width; ++x) s[y * source_width + x] = static_cast<std::uint8_t>((x / 5 + y / 3) & 15);
    return s;
}

const std::uint32_t* lut() {
    static std::uint32_t l[16];
    for (int i = 0; i < 16; ++i) l[i] = 0xFF000000u | platform::palette_rgb[i];
    return l;
}

void copy_frame(benchmark::State& state, int w, int h) {
    std::vector<std::uint32_t> from(static_cast<std::size_t>(w) * h, 0x00AA5500), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * from.size() * 4);
}

void BM_memcpy_frame_1x(benchmark::State& state) { copy_frame(state, 640, 480); }
void BM_memcpy_frame_2x(benchmark::State& state) { copy_frame(state, 1280, 960); }
void BM_memcpy_frame_1440x1080(benchmark::State& state) { copy_frame(state, 1440, 1080); }

void BM_convert_1x(benchmark::State& state) {
    auto s = screen();
    std::vector<std::uint32_t> out(source_width * source_height);
    for (auto _ : state) {
        convert_1x(s.data(), lut(), out.data(), source_width, {0, 0, source_width, source_height});
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * out.size() * 4);
}

void BM_convert_2x(benchmark::State& state) {
    auto s = screen();
    std::vector<std::uint32_t> out(4 * source_width * source_height);
    for (auto _ : state) {
        convert_scaled(s.data(), lut(), out.data(), 2 * source_width, 2, {0, 0, source_width, source_height});
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * out.size() * 4);
}

void BM_convert_sharp_1440x1080(benchmark::State& state) {
    auto s = screen();
    const int w = 1440, h = 1080;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    sample_axis xs = sharp_axis(source_width, w), ys = sharp_axis(source_height, h);
    for (auto _ : state) {
        convert_sharp(s.data(), lut(), out.data(), w, xs, ys, {0, 0, w, h});
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * out.size() * 4);
}

// A present as the window makes it at 2x: what changed is found from the
// marks of the drawing routines (and the cursor's boxes), brought into the
// shown picture and converted into the window's pixels; beside it the copy
// of the same window pixels.  Three changes: one 8 x 8 cell drawn in a new
// colour, the cursor moved by one pixel, the whole frame.
constexpr int out_w = 2 * source_width, out_h = 2 * source_height;

struct window_pixels {
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(static_cast<std::size_t>(out_w) * out_h);
};

int present_2x(platform::changes::shown_screen& shown, window_pixels& out) {
    area a[8];
    const int n = platform::changes::refresh_shown(shown, a, 8);
    for (int i = 0; i < n; ++i) convert_scaled(shown.image.data(), lut(), out.px.data(), out_w, 2, a[i]);
    return n;
}

// A copy of the window pixels of screen area a, from one picture to another.
void copy_area(benchmark::State& state, area a) {
    window_pixels from, to;
    for (auto _ : state) {
        for (int y = 2 * a.y0; y < 2 * a.y1; ++y)
            std::memcpy(to.px.data() + y * out_w + 2 * a.x0, from.px.data() + y * out_w + 2 * a.x0,
                        static_cast<std::size_t>(2 * (a.x1 - a.x0)) * 4);
        benchmark::DoNotOptimize(to.px.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * (a.x1 - a.x0) * (a.y1 - a.y0) * 4);
}

void start_screen(platform::changes::shown_screen& shown, window_pixels& out) {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    platform::feed::reset_all();
    setfillstyle(HATCH_FILL, 3);
    bar(0, 0, 639, 479);
    present_2x(shown, out);
}

// A box (ends included) filled in a new colour, then presented.
void present_box(benchmark::State& state, int pattern, area box) {
    platform::changes::shown_screen shown;
    window_pixels out;
    start_screen(shown, out);
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(pattern, ++colour & 15);
        bar(box.x0, box.y0, box.x1, box.y1);
        benchmark::DoNotOptimize(present_2x(shown, out));
    }
}

void BM_present_cell_8x8(benchmark::State& state) { present_box(state, SOLID_FILL, {200, 160, 207, 167}); }
void BM_memcpy_cell_8x8(benchmark::State& state) { copy_area(state, {200, 160, 208, 168}); }

void BM_present_cursor_moved_1px(benchmark::State& state) {
    platform::changes::shown_screen shown;
    window_pixels out;
    start_screen(shown, out);
    platform::mouse_reset();
    platform::mouse_show();
    int x = 300;
    for (auto _ : state) {
        x = x == 300 ? 301 : 300;
        platform::feed::pointer(x, 200);
        benchmark::DoNotOptimize(present_2x(shown, out));
    }
    platform::mouse_hide();
}
void BM_memcpy_cursor_moved_1px(benchmark::State& state) { copy_area(state, {300, 200, 317, 216}); }

void BM_present_full_frame(benchmark::State& state) { present_box(state, HATCH_FILL, {0, 0, 639, 479}); }
void BM_memcpy_full_frame(benchmark::State& state) { copy_area(state, {0, 0, source_width, source_height}); }

#ifdef TERVALOR_PRESENT_WINDOW
// Presents into a 1280 x 960 window as the game's window makes them: the
// conversion straight into the window's pixels, then the window's update,
// either SDL's (on X, a shared-memory put and a round trip to the server,
// XSync, every time) or the window's own (platform/sdl/x11.h: a put, large
// areas through a shared segment once the server has read the last one,
// and a flush, no wait).  Three changes: a whole new frame, one 8 x 8 cell
// and the cursor's two 16 x 16 boxes (moved by one pixel).  The server's
// events are taken between presents, as the game does.  Needs a display
// (DISPLAY, e.g. Xvfb).
struct bench_window {
    SDL_Window* win = nullptr;
    bool own = false; // the window's own pixels, else SDL's surface
    x11_pixels pixels;
    std::uint32_t lut[16] = {};

    bool open(bool own_pixels) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        win = SDL_CreateWindow("Tervalor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * source_width,
                               2 * source_height, 0);
        if (win == nullptr) return false;
        own = own_pixels;
        if (own) {
            if (!x11_picture_start(win) || !x11_picture_size(2 * source_width, 2 * source_height, &pixels))
                return false;
            for (int i = 0; i < 16; ++i) lut[i] = pixels.rgb(platform::palette_rgb[i]);
            return true;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(win);
        if (!surface || surface->format->BytesPerPixel != 4) return false;
        pixels.pixels = static_cast<std::uint32_t*>(surface->pixels);
        pixels.pitch = surface->pitch / 4;
        for (int i = 0; i < 16; ++i) {
            std::uint32_t c = platform::palette_rgb[i];
            lut[i] = SDL_MapRGB(surface->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
        return true;
    }
    void close() {
        x11_picture_stop();
        if (win) SDL_DestroyWindow(win);
        SDL_Quit();
    }
    // Converts screen areas a[0..n) of s and sends them.
    void present(const std::uint8_t* s, const area* a, int n) {
        SDL_Rect rects[2];
        for (int i = 0; i < n; ++i) {
            convert_scaled(s, lut, pixels.pixels, pixels.pitch, 2, a[i]);
            rects[i] = {2 * a[i].x0, 2 * a[i].y0, 2 * (a[i].x1 - a[i].x0), 2 * (a[i].y1 - a[i].y0)};
        }
        if (own) x11_picture_send(rects, n);
        else SDL_UpdateWindowSurfaceRects(win, rects, n);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
};

// Presents areas a[0..n) changed in the screen, again and again.
void window_present(benchmark::State& state, bool own, std::vector<area> a) {
    bench_window bw;
    if (!bw.open(own)) {
        state.SkipWithError(own ? "no X11 window of 24 or 32 bits" : "no 32-bit window (DISPLAY set?)");
        bw.close();
        return;
    }
    auto s = screen();
    const area whole{0, 0, source_width, source_height};
    bw.present(s.data(), &whole, 1);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (const area& r : a) s[r.y0 * source_width + r.x0] = static_cast<std::uint8_t>(frame & 15);
        bw.present(s.data(), a.data(), static_cast<int>(a.size()));
    }
    bw.close();
}

const std::vector<area> full_frame{{0, 0, source_width, source_height}};
const std::vector<area> one_cell{{200, 160, 208, 168}};
const std::vector<area> cursor_boxes{{300, 200, 316, 216}, {301, 200, 317, 216}};

void BM_window_sdl_full_frame(benchmark::State& state) { window_present(state, false, full_frame); }
void BM_window_own_full_frame(benchmark::State& state) { window_present(state, true, full_frame); }
void BM_window_sdl_cell_8x8(benchmark::State& state) { window_present(state, false, one_cell); }
void BM_window_own_cell_8x8(benchmark::State& state) { window_present(state, true, one_cell); }
void BM_window_sdl_cursor_moved_1px(benchmark::State& state) { window_present(state, false, cursor_boxes); }
void BM_window_own_cursor_moved_1px(benchmark::State& state) { window_present(state, true, cursor_boxes); }
BENCHMARK(BM_window_sdl_full_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_own_full_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_sdl_cell_8x8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_own_cell_8x8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_sdl_cursor_moved_1px)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_own_cursor_moved_1px)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

BENCHMARK(BM_memcpy_frame_1x);
BENCHMARK(BM_convert_1x);
BENCHMARK(BM_memcpy_frame_2x);
BENCHMARK(BM_convert_2x);
BENCHMARK(BM_memcpy_frame_1440x1080);
BENCHMARK(BM_convert_sharp_1440x1080);
BENCHMARK(BM_present_cell_8x8);
BENCHMARK(BM_memcpy_cell_8x8);
BENCHMARK(BM_present_cursor_moved_1px);
BENCHMARK(BM_memcpy_cursor_moved_1px);
BENCHMARK(BM_present_full_frame);
BENCHMARK(BM_memcpy_full_frame);
