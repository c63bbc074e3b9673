// The window's title, in UTF-8 wherever the desktop reads it.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

// Sets the title.  Under X11 both _NET_WM_NAME and WM_NAME hold the exact
// UTF-8 text as UTF8_STRING (SDL would pass WM_NAME through the C locale's
// character set and leave _NET_WM_NAME as it was).
void set_window_title(SDL_Window* window, const std::string& utf8);

} // namespace platform::sdl
