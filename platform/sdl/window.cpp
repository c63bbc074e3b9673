// The game in a real window: SDL2 video, keyboard, mouse and sound behind
// the hooks of platform/backend.h.
//
// The window shows the 640 x 480 screen enlarged (nearest-neighbour at whole
// multiples, sharp scaling in between, 4:3 kept with black bars), presented
// whenever the screen changed, at every input poll and during every delay,
// so the window stays alive however the game waits.  Only what changed is
// converted and sent (platform/screen_changes.h: the drawing routines' marks
// and the cursor's boxes); a cursor that only moved is shown at most once a
// display refresh.  On X11 the window keeps its pixels itself and sends
// them without waiting for the server (platform/sdl/x11.h); elsewhere, or
// where that cannot be set up, through SDL's window surface.  The mouse
// cursor is composited into the presented picture, never into the game's
// screen; the system pointer is hidden over the window.

#include "platform/backend.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/options.h"
#include "platform/sdl/present.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/speaker.h"
#include "platform/sdl/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace platform::sdl {

namespace {

using clock_type = std::chrono::steady_clock;

struct window_state {
    SDL_Window* window = nullptr;
    // On X11 the window's pixels are ours (platform/sdl/x11.h), sent
    // without waiting for the server; elsewhere SDL's window surface.
    bool x11 = false;
    x11_pixels own;
    SDL_Surface* surface = nullptr; // the window's own; replaced on resize
    SDL_Surface* shadow = nullptr;  // 32-bit picture when the window's pixels are not
    bool laid_out = false;          // the pixels are there for the window's size
    std::uint32_t lut[16] = {};
    changes::shown_screen shown; // what the window shows
    bool redraw = true;       // the whole window must be drawn again
    bool resend = false;      // the window's pixels must be sent again
    // A cursor that only moved is shown at most once a display refresh.
    clock_type::duration refresh = std::chrono::microseconds(16667);
    clock_type::time_point presented{};
    bool cursor_due = false;  // a moved cursor waits for its refresh
    bool present_now = false; // a button went down or up: shown at once
    int x_fd = -1;            // the connection to the X server, on X
    Display* x_display = nullptr;
    // When the display server's events were last taken in, and when the
    // last of them came.
    clock_type::time_point looked{};
    clock_type::time_point events_at{};
    // The picture in the window's pixels.
    int out_w = 0, out_h = 0;
    int pic_x = 0, pic_y = 0, pic_w = source_width, pic_h = source_height;
    int factor = 1;           // whole multiple, 0 for sharp scaling
    sample_axis xs, ys;
    bool focused = false;
    bool fullscreen = false;
    bool managed_fullscreen = false; // the window manager made it full screen
    SDL_Rect windowed{};             // without a window manager: where the window was
    key_translator keys;
    // Where the system cannot warp the pointer (Wayland), the game's pointer
    // follows the relative motion from where the game put it.
    bool relative_pointer = false;
    double rel_x = 0, rel_y = 0;
    clock_type::time_point title_until{};
    bool title_message = false;
    clock_type::time_point started = clock_type::now();
    clock_type::time_point escape_down{}; // when Escape last went down
    bool escape_ends_replay = false;      // Escape held to end a replay, not yet released
};
window_state w;

void fail(const char* what) {
    std::fprintf(stderr, "tervalor: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

// The largest whole multiple of 640 x 480 that fits the desktop.
int desktop_factor() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 2;
    // Room for the window's frame and title.
    const int frame = 40;
    int k = std::min(usable.w / source_width, (usable.h - frame) / source_height);
    return k < 1 ? 1 : k;
}

// The window's pixels for its size, the picture placed in them.
void layout() {
    w.laid_out = false;
    if (w.x11) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w.window, &width, &height); // pixels, on X11
        w.x11 = x11_picture_size(width, height, &w.own);
        if (w.x11) {
            w.out_w = w.own.width;
            w.out_h = w.own.height;
        }
    }
    if (!w.x11) {
        w.surface = SDL_GetWindowSurface(w.window);
        if (w.surface == nullptr) return;
        w.out_w = w.surface->w;
        w.out_h = w.surface->h;
    }
    if (w.out_w * 3 <= w.out_h * 4) {
        w.pic_w = w.out_w;
        w.pic_h = w.out_w * 3 / 4;
    } else {
        w.pic_h = w.out_h;
        w.pic_w = w.out_h * 4 / 3;
    }
    w.pic_w = std::max(1, w.pic_w);
    w.pic_h = std::max(1, w.pic_h);
    w.pic_x = (w.out_w - w.pic_w) / 2;
    w.pic_y = (w.out_h - w.pic_h) / 2;
    if (w.pic_w % source_width == 0 && w.pic_h == w.pic_w / source_width * source_height) {
        w.factor = w.pic_w / source_width;
    } else {
        w.factor = 0;
        w.xs = sharp_axis(source_width, w.pic_w);
        w.ys = sharp_axis(source_height, w.pic_h);
    }

    if (w.shadow) {
        SDL_FreeSurface(w.shadow);
        w.shadow = nullptr;
    }
    if (w.x11) {
        for (int i = 0; i < 16; ++i) w.lut[i] = w.own.rgb(platform::palette_rgb[i]);
        w.laid_out = true;
        w.redraw = true;
        return;
    }
    // Pixels are drawn straight into SDL's surface when they are 32-bit with
    // 8-bit channels at the usual places; otherwise into a 32-bit copy.
    const Uint32 f = w.surface->format->format;
    const bool direct = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888 ||
                        f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888;
    if (!direct) {
        w.shadow = SDL_CreateRGBSurfaceWithFormat(0, w.out_w, w.out_h, 32, SDL_PIXELFORMAT_RGB888);
        if (w.shadow) SDL_SetSurfaceBlendMode(w.shadow, SDL_BLENDMODE_NONE);
    }
    const SDL_PixelFormat* pf = w.shadow ? w.shadow->format : w.surface->format;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t c = platform::palette_rgb[i];
        w.lut[i] = SDL_MapRGB(pf, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    w.laid_out = true;
    w.redraw = true;
}

// The next pump takes the events in, however recent the last look: a
// round trip to the server (sending the picture, moving the pointer) may
// have read them off the connection into Xlib's or XCB's queue.
void look_again() { w.looked = {}; }

// The window pixels that a screen area covers.
SDL_Rect window_area(area a) {
    if (w.factor > 0)
        return {w.pic_x + a.x0 * w.factor, w.pic_y + a.y0 * w.factor, (a.x1 - a.x0) * w.factor,
                (a.y1 - a.y0) * w.factor};
    // Sharp scaling blends across the edges of screen pixels: one more
    // pixel of the picture on each side.
    int x0 = std::max(0, a.x0 * w.pic_w / source_width - 1);
    int x1 = std::min(w.pic_w, (a.x1 * w.pic_w + source_width - 1) / source_width + 1);
    int y0 = std::max(0, a.y0 * w.pic_h / source_height - 1);
    int y1 = std::min(w.pic_h, (a.y1 * w.pic_h + source_height - 1) / source_height + 1);
    return {w.pic_x + x0, w.pic_y + y0, x1 - x0, y1 - y0};
}

// Shows what changed since the last present: what was drawn at once, a
// cursor that only moved at the next display refresh.
// Returns whether something was sent.
bool present() {
    if (w.window == nullptr) return false;
    if (!w.laid_out) layout();
    if (!w.laid_out) return false;
    const bool whole = w.redraw || w.resend;
    const auto now = clock_type::now();
    if (!whole && !changes::pending()) {
        w.cursor_due = changes::cursor_moved(w.shown);
        if (!w.cursor_due) return false;
        if (!w.present_now && now < w.presented + w.refresh) return false;
    }
    area areas[8];
    int n = changes::refresh_shown(w.shown, areas, 8);
    w.cursor_due = false;
    w.present_now = false;
    if (n == 0 && !whole) return false;
    if (w.redraw) {
        areas[0] = {0, 0, source_width, source_height};
        n = 1;
    }
    w.presented = now;
    const std::uint8_t* image = w.shown.image.data();

    SDL_Surface* target = w.x11 ? nullptr : w.shadow ? w.shadow : w.surface;
    std::uint32_t* pixels = w.own.pixels;
    int pitch = w.own.pitch;
    if (target) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        if (w.redraw) SDL_FillRect(target, nullptr, w.lut[0]);
        pixels = static_cast<std::uint32_t*>(target->pixels);
        pitch = target->pitch / 4;
    } else if (w.redraw) {
        std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(pitch) * w.out_h, w.lut[0]);
    }
    std::uint32_t* picture = pixels + static_cast<std::ptrdiff_t>(w.pic_y) * pitch + w.pic_x;
    SDL_Rect rects[8];
    for (int i = 0; i < n; ++i) {
        rects[i] = window_area(areas[i]);
        if (w.factor > 0) {
            convert_scaled(image, w.lut, picture, pitch, w.factor, areas[i]);
        } else {
            area pic{rects[i].x - w.pic_x, rects[i].y - w.pic_y, rects[i].x - w.pic_x + rects[i].w,
                     rects[i].y - w.pic_y + rects[i].h};
            convert_sharp(image, w.lut, picture, pitch, w.xs, w.ys, pic);
        }
    }
    if (w.x11) {
        const SDL_Rect all{0, 0, w.out_w, w.out_h};
        if (whole) x11_picture_send(&all, 1);
        else x11_picture_send(rects, n);
        w.redraw = false;
        w.resend = false;
        look_again();
        return true;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (w.shadow) {
        if (w.redraw || w.resend) {
            SDL_BlitSurface(w.shadow, nullptr, w.surface, nullptr);
        } else {
            for (int i = 0; i < n; ++i) {
                SDL_Rect r = rects[i];
                SDL_BlitSurface(w.shadow, &r, w.surface, &r);
            }
        }
    }
    if (w.redraw || w.resend) SDL_UpdateWindowSurface(w.window);
    else SDL_UpdateWindowSurfaceRects(w.window, rects, n);
    w.redraw = false;
    w.resend = false;
    look_again();
    return true;
}

// ---------------------------------------------------------------- the player's input
// To the game; while recording, to the recorder, which lets it through poll
// by poll; while a replay plays, nowhere.
namespace player {
void keys(const pc::key_bytes& bytes) {
    if (recorder::replaying()) return;
    if (!recorder::active()) {
        feed::keys(bytes);
        return;
    }
    for (int i = 0; i < bytes.count; ++i) {
        if (bytes.byte[i] == 0 && i + 1 < bytes.count) recorder::extended(bytes.byte[++i]);
        else recorder::key(bytes.byte[i]);
    }
}
void pointer(int x, int y) {
    if (recorder::replaying()) return;
    if (recorder::active()) recorder::pointer(x, y);
    else feed::pointer(x, y);
}
void button_down(int mask) {
    if (recorder::replaying()) return;
    if (recorder::active()) recorder::button_down(mask);
    else feed::button_down(mask);
}
void button_up(int mask) {
    if (recorder::replaying()) return;
    if (recorder::active()) recorder::button_up(mask);
    else feed::button_up(mask);
}
void close() {
    if (recorder::replaying()) recorder::replay_stop(); // closing the window is never ignored
    if (recorder::active()) recorder::close();
    else feed::close_request();
}
} // namespace player

// ---------------------------------------------------------------- pointer
void window_size(int* ww, int* wh) {
    SDL_GetWindowSize(w.window, ww, wh);
    if (*ww <= 0) *ww = w.out_w > 0 ? w.out_w : 1;
    if (*wh <= 0) *wh = w.out_h > 0 ? w.out_h : 1;
}

// A point of the window (in its own units, which are not pixels on a
// high-density display) to screen pixels, clamped to the screen.
void to_screen(int wx, int wy, int* sx, int* sy) {
    int ww, wh;
    window_size(&ww, &wh);
    if (w.out_w <= 0) {
        *sx = wx * source_width / ww;
        *sy = wy * source_height / wh;
    } else {
        double px = (wx + 0.5) * w.out_w / ww - w.pic_x;
        double py = (wy + 0.5) * w.out_h / wh - w.pic_y;
        *sx = static_cast<int>(std::floor(px * source_width / w.pic_w));
        *sy = static_cast<int>(std::floor(py * source_height / w.pic_h));
    }
    *sx = std::clamp(*sx, 0, source_width - 1);
    *sy = std::clamp(*sy, 0, source_height - 1);
}

// The centre of a screen pixel as a point of the window.
void to_window(int sx, int sy, int* wx, int* wy) {
    int ww, wh;
    window_size(&ww, &wh);
    if (w.out_w <= 0 || w.pic_w <= 0) {
        *wx = sx * ww / source_width;
        *wy = sy * wh / source_height;
        return;
    }
    double px = w.pic_x + (sx + 0.5) * w.pic_w / source_width;
    double py = w.pic_y + (sy + 0.5) * w.pic_h / source_height;
    *wx = static_cast<int>(std::floor(px * ww / w.out_w));
    *wy = static_cast<int>(std::floor(py * wh / w.out_h));
}

void pointer_at(int wx, int wy) {
    int sx, sy;
    to_screen(wx, wy, &sx, &sy);
    player::pointer(sx, sy);
}

void pointer_moved(const SDL_MouseMotionEvent& m) {
    if (!w.relative_pointer) {
        pointer_at(m.x, m.y);
        return;
    }
    int ww, wh;
    window_size(&ww, &wh);
    w.rel_x += m.xrel * (static_cast<double>(w.out_w) / ww) * source_width / w.pic_w;
    w.rel_y += m.yrel * (static_cast<double>(w.out_h) / wh) * source_height / w.pic_h;
    player::pointer(static_cast<int>(std::floor(w.rel_x)), static_cast<int>(std::floor(w.rel_y)));
    // The driver keeps the pointer in its range: so does the motion (the
    // recorder's queue takes it later: kept to the screen meanwhile).
    if (recorder::active()) {
        w.rel_x = std::clamp(w.rel_x, 0.0, source_width - 0.5);
        w.rel_y = std::clamp(w.rel_y, 0.0, source_height - 0.5);
        return;
    }
    if (static_cast<int>(std::floor(w.rel_x)) != feed::pointer_x()) w.rel_x = feed::pointer_x() + 0.5;
    if (static_cast<int>(std::floor(w.rel_y)) != feed::pointer_y()) w.rel_y = feed::pointer_y() + 0.5;
}

int button_mask(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// ---------------------------------------------------------------- window keys
void set_title(const std::string& title) {
    set_window_title(w.window, title);
    look_again(); // (its flush may have read events)
}

void toggle_fullscreen() {
    w.fullscreen = !w.fullscreen;
    w.laid_out = false; // the size changes
    if (w.fullscreen && window_manager_running(w.window)) {
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        w.managed_fullscreen = true;
        return;
    }
    if (!w.fullscreen && w.managed_fullscreen) {
        SDL_SetWindowFullscreen(w.window, 0);
        w.managed_fullscreen = false;
        return;
    }
    // No window manager to ask: the window itself covers its display,
    // without a border, and comes back to where it was.
    if (w.fullscreen) {
        SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
        SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &display) != 0) return;
        SDL_SetWindowBordered(w.window, SDL_FALSE);
        SDL_SetWindowPosition(w.window, display.x, display.y);
        SDL_SetWindowSize(w.window, display.w, display.h);
        SDL_RaiseWindow(w.window);
    } else {
        SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
        SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
        SDL_SetWindowBordered(w.window, SDL_TRUE);
    }
}

void take_screenshot() {
    std::string path = save_screenshot(platform::framebuffer());
    std::string title;
    if (path.empty()) {
        title = "Tervalor — capture d'écran impossible dans " + screenshot_folder();
    } else {
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        if (!home.empty() && path.rfind(home + "/", 0) == 0) path = "~" + path.substr(home.size());
        title = "Tervalor — capture enregistrée : " + path;
    }
    set_title(title);
    w.title_message = true;
    w.title_until = clock_type::now() + std::chrono::seconds(4);
}

// ---------------------------------------------------------------- events
// Alt+F4 closes the window where no window manager takes it first.
bool is_close_key(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F4 && (e.key.keysym.mod & KMOD_ALT) &&
           !(e.key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT));
}

void handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        if (!e.key.repeat) w.escape_down = clock_type::now();
        if (w.escape_ends_replay) return; // the Escape that ended a replay stays the window's
    }
    if (e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) w.escape_ends_replay = false;
    if (is_close_key(e)) {
        if (!e.key.repeat) player::close();
        return;
    }
    pc::key_bytes bytes;
    const pc::host_action action = translate_event(w.keys, e, bytes);
    player::keys(bytes);
    if (action == pc::host_action::toggle_fullscreen) toggle_fullscreen();
    else if (action == pc::host_action::screenshot) take_screenshot();

    switch (e.type) {
    case SDL_QUIT: player::close(); break; // the game leaves as its "Quitter" does
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: w.laid_out = false; break;
        case SDL_WINDOWEVENT_EXPOSED: w.resend = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: w.focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            w.focused = false;
            // A release the window will never see (the player switched
            // away with a button held) must not leave the button down.
            if ((SDL_GetMouseState(nullptr, nullptr) & 7) == 0) player::button_up(7);
            break;
        case SDL_WINDOWEVENT_ENTER:
            if (w.relative_pointer) { // take up the system pointer where it came in
                int x, y;
                SDL_GetMouseState(&x, &y);
                pointer_at(x, y);
                w.rel_x = feed::pointer_x() + 0.5;
                w.rel_y = feed::pointer_y() + 0.5;
            }
            break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        pointer_moved(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!w.relative_pointer) pointer_at(e.button.x, e.button.y);
        w.present_now = true;
        int mask = button_mask(e.button.button);
        if (mask == 0) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) player::button_down(mask);
        else player::button_up(mask);
        break;
    }
    default: break;
    }
}

// The display server's events are taken in at every input poll and after
// every wait of a delay, through SDL's pump, which reads the connection
// twice and runs through SDL's, Xlib's and XCB's code even when nothing
// came: at rest, that was most of what a wake-up of the game cost.  On X
// the window asks first whether anything came (one call that reads
// nothing, or none when the wait has just said so) and pumps only when
// something did, so no event waits longer than it did: besides the
// connection, Xlib's queue and SDL's are looked at (a request to SDL or to
// the server, the window's own or anyone's in the process, may have put
// events there without a pump), and a request of the window's that may have read
// the connection into XCB's queue asks for a pump (look_again).  SDL also
// passes some things on a moment after they came (a change of focus, the
// events of a request handled within a pump) and holds the screen saver off
// every 30 s: for a while after any event, and once a second anyway, it
// pumps.
constexpr auto events_settle = std::chrono::milliseconds(500);
constexpr auto quiet_look_interval = std::chrono::seconds(1);

// Something may wait to be taken in.  connection_quiet: the caller has
// just found nothing to read on the connection.  Off X, always.
bool events_may_wait(bool connection_quiet) {
    if (w.x_fd < 0) return true;
    const auto now = clock_type::now();
    if (now - w.looked >= quiet_look_interval || now - w.events_at < events_settle) return true;
    if (QLength(w.x_display) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (connection_quiet) return false;
    pollfd p{w.x_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

void take_events() {
    SDL_Event e;
    bool any = false;
    while (SDL_PollEvent(&e)) {
        handle(e);
        any = true;
    }
    w.looked = clock_type::now();
    if (any) w.events_at = w.looked;
}

void pump(bool connection_quiet = false) {
    if (events_may_wait(connection_quiet)) take_events();
    pc::key_bytes bytes;
    translate_flush(w.keys, bytes);
    player::keys(bytes);
    // Escape held for a second ends a replay: the player takes over.
    if (recorder::replaying() && SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] &&
        clock_type::now() - w.escape_down >= std::chrono::seconds(1)) {
        recorder::replay_stop();
        w.escape_ends_replay = true;
    }
    if (w.title_message && clock_type::now() >= w.title_until) {
        w.title_message = false;
        set_title("Tervalor");
    }
    speaker_idle();
}

// Waits for the next event at most ms milliseconds (less when a moved
// cursor is due before); handles it and any that follow.
void wait_event(int ms) {
    if (w.cursor_due) {
        auto due = std::chrono::ceil<std::chrono::milliseconds>(w.presented + w.refresh - clock_type::now()).count();
        ms = static_cast<int>(std::clamp<long long>(due, 1, ms));
    }
    SDL_Event e;
    if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) {
        handle(e);
        w.events_at = clock_type::now();
    }
    look_again();
    pump();
}

// The display's refresh rate, 60 Hz when it says none.
clock_type::duration refresh_period() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w.window);
    int hz = 0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    if (hz <= 0) hz = 60;
    return std::chrono::microseconds(1000000 / hz);
}

} // namespace

} // namespace platform::sdl

// ================================================================ backend hooks
namespace platform::backend {

using namespace platform::sdl;

void start(int argc, char** argv) {
    const window_options options = read_options(argc, argv);
    if (!options.record.empty() && !recorder::start(options.record)) {
        std::fprintf(stderr, "tervalor: cannot write %s\n", options.record.c_str());
        std::exit(1);
    }
    std::string error;
    if (!options.replay.empty() && !recorder::replay_start(options.replay, &error)) {
        std::fprintf(stderr, "tervalor: %s\n", error.c_str());
        std::exit(1);
    }
    // The desktop finds the game's launcher and icon by this name.
    ::setenv("SDL_VIDEO_X11_WMCLASS", "org.tervalor.Tervalor", 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.tervalor.Tervalor", 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Tervalor");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // a software window: no GPU context
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the platform takes SIGTERM and SIGINT itself
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("cannot open the window");

    const int k = desktop_factor();
    w.window = SDL_CreateWindow("Tervalor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, source_width * k,
                                source_height * k, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w.window == nullptr) fail("cannot open the window");
    SDL_SetWindowMinimumSize(w.window, source_width / 2, source_height / 2);

    std::vector<std::uint32_t> icon = icon_pixels(64);
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4,
                                                             SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(w.window, s);
        SDL_FreeSurface(s);
    }

    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    const char* driver = SDL_GetCurrentVideoDriver();
    w.relative_pointer = driver && std::string(driver) == "wayland";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        w.x_display = info.info.x11.display;
        w.x_fd = ConnectionNumber(w.x_display);
    }
    w.focused = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    w.refresh = refresh_period();
    w.x11 = x11_picture_start(w.window);
    layout();
    // The sound device opens beside the first frames: a missing or slow one
    // never holds up the start.
    open_speaker();
    present();
    pump();
}

void stop() {
    recorder::finish();
    close_speaker();
    if (w.shadow) SDL_FreeSurface(w.shadow);
    w.shadow = nullptr;
    x11_picture_stop();
    w.x11 = false;
    w.own = {};
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    w.surface = nullptr;
    w.laid_out = false;
    SDL_Quit();
}

void poll(poll_kind kind) {
    pump();
    recorder::at_poll(kind);
    present();
    if (kind != poll_kind::key_wait || feed::keys_pending()) return;
    // Nothing typed yet: sleep until something happens (or the title must
    // be put back).
    int ms = recorder::replaying() ? 50 : 500; // a replay types at about the pace it was typed
    if (w.title_message) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.title_until - clock_type::now()).count();
        ms = static_cast<int>(std::clamp<long long>(left, 1, 500));
    }
    wait_event(ms);
    present();
}

void sleep_ms(int ms) {
    speaker_delay_begins();
    recorder::slept(ms);
    const auto deadline = clock_type::now() + std::chrono::milliseconds(ms);
    pump();
    if (present()) pump();
    for (;;) {
        auto left = deadline - clock_type::now();
        if (left <= std::chrono::nanoseconds(0)) break;
        if (w.cursor_due) {
            // The pointer is moving: the game reads nothing before the
            // delay ends, so its events are taken once a refresh, all at
            // once, rather than waking for each of them.
            std::this_thread::sleep_until(std::min(deadline, w.presented + w.refresh));
            pump();
            if (present()) pump();
        } else if (w.x_fd >= 0) {
            // On X, one wake-up: for the server's next message or at the
            // deadline, to the microsecond (SDL's wait counts whole
            // milliseconds, which takes a second wake-up to end on time).
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            pollfd p{w.x_fd, POLLIN, 0};
            const bool readable = ::ppoll(&p, 1, &ts, nullptr) > 0;
            pump(!readable);
            // Sending the picture may take the server's events in
            // meanwhile (while it waits to write): handled now, not at
            // the deadline.
            if (present()) pump();
        } else if (left > std::chrono::milliseconds(2)) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() - 1;
            wait_event(static_cast<int>(wait));
            present();
        } else {
            std::this_thread::sleep_until(deadline);
        }
    }
    speaker_delay_ends(ms);
}

std::int64_t ticks_ms() {
    if (recorder::virtual_clock()) return recorder::ticks_ms();
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - w.started).count();
}

date_time now() {
    if (recorder::virtual_clock()) return recorder::now();
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    // (the calendar's fields change once a second: worked out once for it)
    static std::time_t worked_out = -1;
    static std::tm tm{};
    if (secs != worked_out) {
        ::localtime_r(&secs, &tm);
        worked_out = secs;
    }
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(ms / 10)};
}

std::int64_t calendar_seconds() {
    if (recorder::virtual_clock()) return recorder::calendar_seconds();
    return static_cast<std::int64_t>(std::time(nullptr));
}

void tone(int hz) { speaker_tone(hz); }

bool mouse_attached() { return true; }

void warp_pointer(int x, int y) {
    if (w.window == nullptr) return;
    // Motion already on its way happened before the move: take it first.
    pump();
    feed::pointer(x, y);
    recorder::pointer_warped(feed::pointer_x(), feed::pointer_y());
    x = feed::pointer_x();
    y = feed::pointer_y();
    w.rel_x = x + 0.5;
    w.rel_y = y + 0.5;
    if (w.focused && !w.relative_pointer) {
        if (!w.laid_out) layout();
        int wx, wy;
        to_window(x, y, &wx, &wy);
        SDL_WarpMouseInWindow(w.window, wx, wy);
        look_again();
    }
}

std::int64_t free_memory() {
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::int64_t>(pages) * size;
}

} // namespace platform::backend
