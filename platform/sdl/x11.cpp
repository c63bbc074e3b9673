#include "platform/sdl/x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include <sys/ipc.h>
#include <sys/shm.h>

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

// ---------------------------------------------------------------- the picture
namespace {

struct picture_state {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;                  // over pixels
    std::unique_ptr<std::uint32_t[]> pixels;  // the window's picture
    x11_pixels format;
    // Two shared segments: the large rectangles of a present are copied
    // into one, packed, and put from there; a segment is written again only
    // once the server has read it (it answers each put with a completion
    // event: the connection has seen the answer to the segment's last put,
    // or to anything after it).  While both wait, everything goes through
    // the connection.
    struct segment {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
        unsigned long last_put = 0; // sequence number of the last put from it
        bool busy = false;
    };
    segment shm[2];
    int shm_count = 0;
    std::size_t shm_bytes = 0; // each
};
picture_state pic;

// Rectangles of at least this many pixels go through a shared segment.
constexpr long shm_least_pixels = 128 * 128;

// The X errors of a request tried at set-up, instead of Xlib's handler,
// which ends the program.
int setup_errors = 0;
int count_error(Display*, XErrorEvent*) {
    ++setup_errors;
    return 0;
}

// Runs what() against the server and waits for its answer: whether no error
// came back.
template <typename F> bool tried(Display* display, F what) {
    XSync(display, False);
    setup_errors = 0;
    auto* before = XSetErrorHandler(count_error);
    const bool done = what();
    XSync(display, False);
    XSetErrorHandler(before);
    return done && setup_errors == 0;
}

int shift_of(unsigned long mask) {
    for (int s : {0, 8, 16})
        if (mask == 0xFFul << s) return s;
    return -1;
}

XImage* image_over(std::uint32_t* data, int width, int height, int pitch) {
    XImage* im = XCreateImage(pic.display, pic.visual, static_cast<unsigned>(pic.depth), ZPixmap, 0,
                              reinterpret_cast<char*>(data), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 32, pitch * 4);
    if (im == nullptr) return nullptr;
    if (im->bits_per_pixel != 32) {
        im->data = nullptr;
        XDestroyImage(im);
        return nullptr;
    }
    // The pixels are this machine's 32-bit words: Xlib swaps them for a
    // server of the other byte order.
    const std::uint32_t one = 1;
    im->byte_order = *reinterpret_cast<const unsigned char*>(&one) == 1 ? LSBFirst : MSBFirst;
    return im;
}

void drop_image(XImage*& im) {
    if (im == nullptr) return;
    im->data = nullptr; // the pixels are not Xlib's
    XDestroyImage(im);
    im = nullptr;
}

void drop_shm() {
    for (int i = 0; i < pic.shm_count; ++i) {
        picture_state::segment& g = pic.shm[i];
        XShmDetach(pic.display, &g.info);
        ::shmdt(g.info.shmaddr);
        drop_image(g.image);
    }
    pic.shm_count = 0;
}

// One segment of pic.shm_bytes; false when the server does not take it.
bool open_segment(picture_state::segment& g) {
    g = {};
    g.info.shmid = ::shmget(IPC_PRIVATE, pic.shm_bytes, IPC_CREAT | 0600);
    if (g.info.shmid < 0) return false;
    void* at = ::shmat(g.info.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        ::shmctl(g.info.shmid, IPC_RMID, nullptr);
        return false;
    }
    g.info.shmaddr = static_cast<char*>(at);
    g.info.readOnly = True;
    g.image = XShmCreateImage(pic.display, pic.visual, static_cast<unsigned>(pic.depth), ZPixmap, g.info.shmaddr,
                              &g.info, 1, 1);
    const bool attached = g.image != nullptr && g.image->bits_per_pixel == 32 &&
                          tried(pic.display, [&g] { return XShmAttach(pic.display, &g.info) != 0; });
    // Gone with the last process that has it (the server holds it now).
    ::shmctl(g.info.shmid, IPC_RMID, nullptr);
    if (attached) return true;
    drop_image(g.image);
    ::shmdt(g.info.shmaddr);
    return false;
}

// Two segments as large as the screen, when the server shares memory with
// us.
void open_shm(int screen_w, int screen_h) {
    int major = 0, minor = 0;
    Bool shared_pixmaps = False;
    int opcode = 0, event = 0, error = 0; // (asked first: Xext says on the terminal when it is missing)
    if (!XQueryExtension(pic.display, "MIT-SHM", &opcode, &event, &error) ||
        !XShmQueryVersion(pic.display, &major, &minor, &shared_pixmaps))
        return;
    pic.shm_bytes = static_cast<std::size_t>(screen_w) * screen_h * 4;
    for (picture_state::segment& g : pic.shm) {
        if (!open_segment(g)) break;
        ++pic.shm_count;
    }
}

// A segment the server has read, or nullptr.
picture_state::segment* free_segment() {
    for (int i = 0; i < pic.shm_count; ++i) {
        picture_state::segment& g = pic.shm[i];
        if (g.busy && static_cast<long>(LastKnownRequestProcessed(pic.display) - g.last_put) >= 0) g.busy = false;
        if (!g.busy) return &g;
    }
    return nullptr;
}

} // namespace

bool x11_picture_start(SDL_Window* window) {
    x11_picture_stop();
    Display* display;
    Window xwindow;
    if (!x11_of(window, &display, &xwindow)) return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, xwindow, &a) || a.visual == nullptr) return false;
    const Visual* v = a.visual;
    const int rs = shift_of(v->red_mask), gs = shift_of(v->green_mask), bs = shift_of(v->blue_mask);
    // (SDL takes a DirectColor visual where the server has one, with a
    // colour map that passes every channel through as it is: the same
    // pixels as TrueColor.)
    if ((v->c_class != TrueColor && v->c_class != DirectColor) || (a.depth != 24 && a.depth != 32) || rs < 0 ||
        gs < 0 || bs < 0 || rs == gs || gs == bs || rs == bs)
        return false;
    pic.display = display;
    pic.window = xwindow;
    pic.visual = a.visual;
    pic.depth = a.depth;
    pic.format.red_shift = rs;
    pic.format.green_shift = gs;
    pic.format.blue_shift = bs;
    pic.format.opaque = a.depth == 32 ? 0xFF000000u : 0;
    XGCValues values{};
    values.graphics_exposures = False;
    pic.gc = XCreateGC(display, xwindow, GCGraphicsExposures, &values);
    // One black pixel put at the corner, to see that the server takes our
    // pictures.
    std::uint32_t black = pic.format.opaque;
    XImage* probe = pic.gc ? image_over(&black, 1, 1, 1) : nullptr;
    const bool works = probe != nullptr && tried(display, [probe] {
                           XPutImage(pic.display, pic.window, pic.gc, probe, 0, 0, 0, 0, 1, 1);
                           return true;
                       });
    drop_image(probe);
    if (!works) {
        if (pic.gc) XFreeGC(display, pic.gc);
        pic = picture_state{};
        return false;
    }
    open_shm(WidthOfScreen(a.screen), HeightOfScreen(a.screen));
    return true;
}

bool x11_picture_size(int width, int height, x11_pixels* out) {
    if (pic.display == nullptr) return false;
    width = std::max(width, 1);
    height = std::max(height, 1);
    drop_image(pic.image);
    pic.pixels.reset();
    pic.pixels.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]);
    if (pic.pixels) pic.image = image_over(pic.pixels.get(), width, height, width);
    if (pic.image == nullptr) {
        x11_picture_stop();
        return false;
    }
    pic.format.pixels = pic.pixels.get();
    pic.format.width = width;
    pic.format.height = height;
    pic.format.pitch = width;
    *out = pic.format;
    return true;
}

void x11_picture_send(const SDL_Rect* rects, int n) {
    if (pic.image == nullptr) return;
    picture_state::segment* g = nullptr; // the shared segment of this present
    std::size_t used = 0;                // of it
    for (int i = 0; i < n; ++i) {
        const int x = std::max(rects[i].x, 0), y = std::max(rects[i].y, 0);
        const int rw = std::min(rects[i].x + rects[i].w, pic.format.width) - x;
        const int rh = std::min(rects[i].y + rects[i].h, pic.format.height) - y;
        if (rw <= 0 || rh <= 0) continue;
        const std::size_t bytes = static_cast<std::size_t>(rw) * rh * 4;
        const bool large = static_cast<long>(rw) * rh >= shm_least_pixels && used + bytes <= pic.shm_bytes;
        if (large && g == nullptr) g = free_segment();
        if (large && g) {
            auto* to = reinterpret_cast<std::uint32_t*>(g->info.shmaddr + used);
            for (int r = 0; r < rh; ++r)
                std::memcpy(to + static_cast<std::size_t>(r) * rw,
                            pic.pixels.get() + static_cast<std::size_t>(y + r) * pic.format.pitch + x,
                            static_cast<std::size_t>(rw) * 4);
            XImage* im = g->image;
            im->data = reinterpret_cast<char*>(to);
            im->width = rw;
            im->height = rh;
            im->bytes_per_line = rw * 4;
            XShmPutImage(pic.display, pic.window, pic.gc, im, 0, 0, x, y, static_cast<unsigned>(rw),
                         static_cast<unsigned>(rh), True);
            g->last_put = NextRequest(pic.display) - 1;
            g->busy = true;
            used += bytes;
        } else {
            XPutImage(pic.display, pic.window, pic.gc, pic.image, x, y, x, y, static_cast<unsigned>(rw),
                      static_cast<unsigned>(rh));
        }
    }
    XFlush(pic.display);
}

void x11_picture_stop() {
    if (pic.display == nullptr) return;
    drop_shm();
    drop_image(pic.image);
    if (pic.gc) XFreeGC(pic.display, pic.gc);
    XFlush(pic.display);
    pic = picture_state{};
}

const char* x11_picture_path() {
    if (pic.display == nullptr) return "";
    return pic.shm_count > 0 ? "x11-shm" : "x11";
}

} // namespace platform::sdl
