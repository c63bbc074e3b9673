/*
 * Gives SDL the title first, then on X11 replaces the window's name properties with the raw UTF-8
 * bytes, an order that keeps SDL's own version from being the last written.
 */
#include "platform/sdl/title.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace platform::sdl {

void set_window_title(SDL_Window* window, const std::string& utf8) {
    if (window == nullptr) return;
    SDL_SetWindowTitle(window, utf8.c_str());
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct; left unset, the query fails.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    // Counted in bytes, as format 8 below expects: "é" counts for 2.
    const int length = static_cast<int>(utf8.size());
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8_string, 8, PropModeReplace, bytes,
                        length);
    XChangeProperty(display, xwindow, XA_WM_NAME, utf8_string, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, xwindow, XA_WM_ICON_NAME, utf8_string, 8, PropModeReplace, bytes, length);
    // Xlib only queues the changes; without this the new title could wait for a later request.
    XFlush(display);
}

} // namespace platform::sdl
