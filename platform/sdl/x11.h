// What the window asks of X11 directly: its title in UTF-8 wherever the
// desktop reads it, and whether a window manager runs.
#pragma once

#include <SDL.h>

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

} // namespace platform::sdl
