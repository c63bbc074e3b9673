#include "platform/sdl/x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace platform::sdl {

namespace {

bool x11_of(SDL_Window* window, Display** display, Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

} // namespace

bool window_manager_running(SDL_Window* window) {
    Display* display;
    Window xwindow;
    if (!x11_of(window, &display, &xwindow)) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

void set_window_title(SDL_Window* window, const std::string& utf8) {
    if (window == nullptr) return;
    SDL_SetWindowTitle(window, utf8.c_str());
    Display* display;
    Window xwindow;
    if (!x11_of(window, &display, &xwindow)) return;
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8_string, 8, PropModeReplace, bytes,
                        length);
    XChangeProperty(display, xwindow, XA_WM_NAME, utf8_string, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, xwindow, XA_WM_ICON_NAME, utf8_string, 8, PropModeReplace, bytes, length);
    XFlush(display);
}

} // namespace platform::sdl
