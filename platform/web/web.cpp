// The game in a web page: the hooks of platform/backend.h on the browser's
// own interfaces, through emscripten/html5.h and small pieces of JavaScript
// (EM_JS) that talk to the page's script (platform/web/page.js).
//
// - Screen: the 640 x 480 colour indices (with the mouse cursor composited,
//   never written into the game's screen) go through the 16-colour table
//   into the page's 640 x 480 canvas with putImageData, only what changed;
//   the page draws that at the picture's size (platform/web/layout.js).
// - Keyboard: keydown gives the keys that type nothing and the Alt and Ctrl
//   combinations (platform/web/keys.h); typed text, accents and dead keys
//   come from the hidden text field that keeps the focus.
// - Mouse and touch: the page's pointer events (platform/web/touch.js), in
//   screen pixels.
// - Speaker: a WebAudio square wave, let out on the first key or click.
// - Time: every delay and the wait for a key give the browser its turn
//   (emscripten_sleep), so the page stays alive and the game keeps its own
//   timing.
// - Files: the current directory is in IndexedDB (page.js), written through
//   after every change; fsync waits until the browser has stored it.

#include "platform/backend.h"
#include "platform/screen_changes.h"
#include "platform/web/keys.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>

#include <unistd.h>

// ================================================================ the page's side
// Module.tervalor is the page's object (page.js): the canvas, the sound, the
// files, the test hooks.

EM_JS(void, web_put_pixels, (const std::uint32_t* rgba, int x, int y, int w, int h), {
    Module.tervalor.putPixels(rgba, x, y, w, h);
});

EM_JS(void, web_install_input, (), { Module.tervalor.installInput(); });

EM_JS(double, web_clock_ms, (), { return Module.tervalor.clockMs(); });

EM_JS(void, web_tone, (int hz), { Module.tervalor.tone(hz); });

EM_JS(int, web_files_dirty, (), { return Module.tervalor.files.dirty() ? 1 : 0; });

EM_ASYNC_JS(int, web_sync_files, (), { return await Module.tervalor.files.sync() ? 1 : 0; });

// Waits until an input event comes, at most ms milliseconds.
EM_ASYNC_JS(void, web_wait_input, (int ms), { await Module.tervalor.waitInput(ms); });

EM_JS(void, web_page_action, (int action), { Module.tervalor.pageAction(action); });

// At every input poll: the test hooks learn whether everything sent so far
// has been read.  Returns 1 when they want a shot of the canvas.
EM_JS(int, web_polled, (int settled), { return Module.tervalor.polled(settled); });

// The canvas holds the shot: as the player sees it (raw 0), or the game's
// screen alone (raw 1).
EM_JS(void, web_shot_taken, (int raw), { Module.tervalor.shotTaken(raw); });

EM_JS(void, web_ended, (), { Module.tervalor.ended(); });

// An input event came: a wait for input ends.
EM_JS(void, web_wake, (), { Module.tervalor.wake(); });

namespace platform::web {

namespace {

constexpr int width = screen_width, height = screen_height;

struct page_state {
    changes::shown_screen shown;                        // what the canvas shows
    std::array<std::uint32_t, width * height> rgba{};  // canvas pixels (R, G, B, A in memory order)
    std::uint32_t lut[16] = {};
    bool redraw = true;                 // the whole canvas must be drawn again
    bool started = false;
    bool click_unread = false;          // a button went down since the last mouse poll
    double last_yield = 0;
    double start_ms = 0;
};
page_state page;

// Area a of a screen image (colour indices) onto the canvas.
void put_area(const std::uint8_t* image, changes::area a) {
    for (int y = a.y0; y < a.y1; ++y) {
        const std::uint8_t* s = image + y * width;
        std::uint32_t* d = page.rgba.data() + y * width;
        for (int x = a.x0; x < a.x1; ++x) d[x] = page.lut[s[x] & 15];
    }
    web_put_pixels(page.rgba.data(), a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
}

void present_full(const std::uint8_t* image) { put_area(image, {0, 0, width, height}); }

// Draws what changed since the last time on the canvas.
void present() {
    if (!page.started) return;
    changes::area areas[8];
    const int n = changes::refresh_shown(page.shown, areas, 8);
    if (page.redraw) {
        present_full(page.shown.image.data());
        page.redraw = false;
        return;
    }
    for (int i = 0; i < n; ++i) put_area(page.shown.image.data(), areas[i]);
}

// ---------------------------------------------------------------- mouse
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // A release the page will never see (the player switched away with a
    // button held) must not leave the button down.
    feed::button_up(7);
    return EM_FALSE;
}

void yield_now() {
    emscripten_sleep(0);
    page.last_yield = emscripten_get_now();
}

void sync_files() {
    if (web_files_dirty()) web_sync_files();
}

} // namespace

} // namespace platform::web

// ================================================================ called by the page
extern "C" {

// A keydown of the hidden text field.  Returns 1 when the browser must not
// act on it.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, const char* key, int mods) {
    using namespace platform::web;
    key_modifiers m;
    m.shift = mods & 1;
    m.ctrl = mods & 2;
    m.alt = mods & 4;
    m.meta = mods & 8;
    m.altgr = mods & 16;
    m.num_lock = mods & 32;
    m.repeat = mods & 64;
    key_result r = key_down(code ? code : "", key ? key : "", m);
    platform::feed::keys(r.bytes);
    if (r.action != platform::pc::host_action::none) web_page_action(static_cast<int>(r.action));
    return r.handled ? 1 : 0;
}

// Text typed into the hidden field (UTF-8).
EMSCRIPTEN_KEEPALIVE void web_text(const char* utf8) {
    platform::pc::key_bytes bytes;
    platform::pc::type_text(utf8 ? utf8 : "", bytes);
    platform::feed::keys(bytes);
}

// The pointer on the picture (mouse or touch, platform/web/touch.js): the
// screen pixel under it (x below 0: it did not move), then the buttons that
// went down and those that came up (bit 0 left, 1 right, 2 middle).  A
// button that goes down and comes up in one call still reads as one click.
EMSCRIPTEN_KEEPALIVE void web_mouse(int x, int y, int down, int up) {
    using namespace platform::web;
    if (x >= 0) platform::feed::pointer(x, y);
    if (down) {
        platform::feed::button_down(down);
        page.click_unread = true;
    }
    if (up) platform::feed::button_up(up);
    present();
    web_wake();
}

// For the test hooks: the game's pointer, x in the high 16 bits, y in the low.
EMSCRIPTEN_KEEPALIVE int web_pointer() { return platform::feed::pointer_x() << 16 | platform::feed::pointer_y(); }

// The game's screen (640 x 480 colour indices), for the screenshot.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_framebuffer() { return platform::framebuffer(); }

// For the test hooks: bytes waiting in the keyboard buffer.
EMSCRIPTEN_KEEPALIVE int web_keys_pending() { return platform::feed::keys_pending() ? 1 : 0; }

} // extern "C"

// ================================================================ backend hooks
namespace platform::backend {

using namespace platform::web;

void start(int, char**) {
    for (int i = 0; i < 16; ++i) {
        std::uint32_t c = platform::palette_rgb[i];
        // Canvas pixels are R, G, B, A bytes in memory: little-endian words.
        page.lut[i] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    page.start_ms = emscripten_get_now();
    page.last_yield = page.start_ms;
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_blur);
    web_install_input();
    page.started = true;
    // The whole screen goes to the canvas at the first present, when the
    // game first waits (its first screen): the black screen before it would
    // only be drawn over before the browser ever shows it.
    page.redraw = true;
}

void stop() {
    web_tone(0);
    sync_files();
    present();
    web_ended();
}

void poll(poll_kind kind) {
    sync_files();
    present();
    const bool reading_click = kind == poll_kind::mouse && page.click_unread;
    if (reading_click) page.click_unread = false;
    const bool settled = !feed::keys_pending() && !page.click_unread && !reading_click;
    if (web_polled(settled ? 1 : 0)) {
        // A shot for the tests: the canvas as the player sees it, then with
        // the game's screen alone.
        page.redraw = true;
        present();
        web_shot_taken(0);
        present_full(platform::framebuffer());
        web_shot_taken(1);
        page.redraw = true;
        present();
    }
    if (kind == poll_kind::key_wait && !feed::keys_pending()) {
        // Nothing typed yet: the browser's turn until something happens.
        web_wait_input(1000);
        page.last_yield = emscripten_get_now();
        present();
        return;
    }
    // A game that only tests the keyboard, without any delay, still lets
    // the page live.
    if (emscripten_get_now() - page.last_yield > 20) yield_now();
}

void sleep_ms(int ms) {
    sync_files();
    present();
    emscripten_sleep(ms > 0 ? static_cast<unsigned>(ms) : 0);
    page.last_yield = emscripten_get_now();
}

std::int64_t ticks_ms() { return static_cast<std::int64_t>(emscripten_get_now() - page.start_ms); }

std::int64_t calendar_seconds() { return static_cast<std::int64_t>(std::floor(web_clock_ms() / 1000)); }

date_time now() {
    double ms = web_clock_ms();
    std::time_t secs = static_cast<std::time_t>(std::floor(ms / 1000));
    std::tm tm{};
    ::localtime_r(&secs, &tm);
    int hundredths = static_cast<int>(std::fmod(ms, 1000) / 10);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

void tone(int hz) { web_tone(hz); }

bool mouse_attached() { return true; }

// The browser cannot move the system pointer: the game's pointer jumps where
// the game puts it, and follows the system pointer again at its next move.
void warp_pointer(int, int) {}

std::int64_t free_memory() {
    std::size_t max = emscripten_get_heap_max();
    auto used = reinterpret_cast<std::uintptr_t>(sbrk(0));
    return max > used ? static_cast<std::int64_t>(max - used) : 0;
}

} // namespace platform::backend
