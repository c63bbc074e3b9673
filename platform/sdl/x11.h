// What the window asks of X11 directly: its title in UTF-8 wherever the
// desktop reads it, whether a window manager runs, and its picture sent to
// the X server without waiting for it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform::sdl {

// Sets the title.  Under X11 both _NET_WM_NAME and WM_NAME hold the exact
// UTF-8 text as UTF8_STRING (SDL would pass WM_NAME through the C locale's
// character set and leave _NET_WM_NAME as it was).
void set_window_title(SDL_Window* window, const std::string& utf8);

// A window manager runs on the window's X display (one that says so on the
// root window, as the desktop's managers do).  Off X11 (Wayland), the
// compositor is the window manager: true.
bool window_manager_running(SDL_Window* window);

// ---------------------------------------------------------------- the picture
// The window's pixels kept in this process and sent to the X server by the
// window itself: only the rectangles asked for, then a flush, never a wait
// for the server's answer (SDL's update of a window surface ends in a round
// trip, XSync, every time).  Large rectangles go through one of two shared
// memory segments when the server offers them (MIT-SHM), one the server has
// read since it was last written; everything else is written into the
// connection.
//
// Only for a window on X11 whose visual is TrueColor (or DirectColor, as
// SDL sets it up: each channel passed through) of depth 24 or 32, with 8-bit
// channels at bits 0, 8 and 16, 32 bits a pixel: x11_picture_start says
// false otherwise (another video driver, another visual, anything that
// fails), and the window uses SDL's surface as before.
struct x11_pixels {
    std::uint32_t* pixels = nullptr; // row after row, pitch pixels apart
    int width = 0, height = 0, pitch = 0;
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    std::uint32_t opaque = 0; // bits set in every pixel (alpha of a 32-bit visual)
    std::uint32_t rgb(std::uint32_t c) const {
        return opaque | ((c >> 16 & 0xFF) << red_shift) | ((c >> 8 & 0xFF) << green_shift) |
               ((c & 0xFF) << blue_shift);
    }
};

// Takes the window's picture over; false leaves it to SDL.
bool x11_picture_start(SDL_Window* window);
// Pixels for a window of width x height (the window's size in pixels):
// their contents are undefined until drawn.  False when there is no memory
// for them (the picture stops: SDL's surface takes over).
bool x11_picture_size(int width, int height, x11_pixels* out);
// Sends rects (window pixels) of the picture and flushes the connection.
void x11_picture_send(const SDL_Rect* rects, int n);
void x11_picture_stop();
// What carries the picture now: "x11-shm", "x11" or "" (SDL's surface).
const char* x11_picture_path();

} // namespace platform::sdl
