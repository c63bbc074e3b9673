// The window's picture on X servers of three kinds: one that shares memory
// (the picture sent by the window itself, large areas through a shared
// segment; SDL's DirectColor visual and a TrueColor one), one without
// MIT-SHM (sent through the connection alone) and a 16-bit screen (SDL's
// surface, as before).  On each the window shows the
// framebuffer after whole frames drawn one after another faster than they
// can be shown, after small changes, and after another window covered it
// and went away.

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/x11.h"
#include "window/window_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h> // after gtest, whose names its macros would take

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

using namespace window_test;

namespace {

struct server_case {
    const char* name;
    int depth;
    std::vector<std::string> options;
    const char* path; // what carries the picture: platform::sdl::x11_picture_path()
    bool true_colour = false; // SDL told to take a TrueColor visual rather than a DirectColor one
};

void PrintTo(const server_case& c, std::ostream* os) { *os << c.name; }

class window_x11_picture : public ::testing::TestWithParam<server_case> {
protected:
    void SetUp() override {
        const server_case& c = GetParam();
        if (c.true_colour) ::setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 1);
        else ::unsetenv("SDL_VIDEO_X11_NODIRECTCOLOR");
        ASSERT_TRUE(server_.start(1920, 1080, c.depth, c.options)) << "Xvfb did not start";
        id_ = open_window_here(server_, fs::current_path() / (std::string("x11-picture-home-") + c.name));
        ASSERT_FALSE(id_.empty()) << "no window named Tervalor";
        opened_ = true;
    }
    void TearDown() override {
        if (other_) XCloseDisplay(other_);
        if (opened_) platform::stop();
    }

    // A connection of the test's own to the server.
    Display* other_client() {
        if (other_ == nullptr) other_ = XOpenDisplay(server_.display.c_str());
        return other_;
    }

    // Lets the backend present (an input poll does).
    void settle() {
        platform::key_waiting();
        SDL_Delay(30);
        platform::key_waiting();
    }

    // Window pixels (sampled down to the screen) that are not the
    // framebuffer's.  On a 16-bit screen the colours are the nearest the
    // screen has: each pixel must be nearer its own palette colour than
    // any other.
    long wrong_pixels() {
        const image shot = window_shot(server_, id_);
        const image want = screen_image(platform::framebuffer());
        if (GetParam().depth == 24) return differing_pixels(shot, want);
        if (shot.width != want.width || shot.height != want.height) return long(want.width) * want.height;
        long wrong = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                const std::uint32_t seen = shot.at(x, y);
                auto distance = [seen](std::uint32_t c) {
                    int d = 0;
                    for (int s : {0, 8, 16}) d += std::abs(int(seen >> s & 0xFF) - int(c >> s & 0xFF));
                    return d;
                };
                const int own = platform::framebuffer()[y * 640 + x] & 15;
                for (int i = 0; i < 16; ++i)
                    if (i != own && platform::palette_rgb[i] != platform::palette_rgb[own] &&
                        distance(platform::palette_rgb[i]) <= distance(platform::palette_rgb[own])) {
                        ++wrong;
                        break;
                    }
            }
        return wrong;
    }

    xvfb server_;
    std::string id_;
    bool opened_ = false;
    Display* other_ = nullptr;
};

void draw_pattern(int seed) {
    std::uint8_t* fb = platform::framebuffer();
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x)
            fb[y * platform::screen_width + x] = static_cast<std::uint8_t>((x / 7 + y / 5 * 3 + seed + x * y % 11) & 15);
    platform::screen_changed(0, 0, platform::screen_width - 1, platform::screen_height - 1);
}


// Fills a square of side screen pixels from (x0, y0) with colour c.
void fill_square(int x0, int y0, int side, std::uint8_t c) {
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) platform::framebuffer()[y * 640 + x] = c;
    platform::screen_changed(x0, y0, x0 + side - 1, y0 + side - 1);
}

} // namespace

TEST_P(window_x11_picture, is_carried_as_the_server_allows) {
    EXPECT_STREQ(platform::sdl::x11_picture_path(), GetParam().path);
    if (GetParam().depth != 24) return;
    Display* d = other_client();
    ASSERT_NE(d, nullptr);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(d, std::stoul(id_), &a));
    EXPECT_EQ(a.visual->c_class, GetParam().true_colour ? TrueColor : DirectColor) << "the visual SDL took";
}

TEST_P(window_x11_picture, shows_the_last_of_whole_frames_drawn_one_after_another) {
    draw_pattern(0);
    settle();
    EXPECT_EQ(wrong_pixels(), 0);
    // Each frame presented at once (an input poll), none waited for: the
    // shared segment is still being read when the next comes.
    for (int frame = 1; frame <= 12; ++frame) {
        draw_pattern(frame);
        platform::key_waiting();
    }
    settle();
    EXPECT_EQ(wrong_pixels(), 0);
}

TEST_P(window_x11_picture, shows_small_changes_beside_large_ones) {
    draw_pattern(3);
    settle();
    std::uint8_t* fb = platform::framebuffer();
    // A large area (through the shared segment, where there is one) and
    // small ones far from it in the same present.
    for (int y = 100; y < 400; ++y)
        for (int x = 50; x < 450; ++x) fb[y * 640 + x] = static_cast<std::uint8_t>((x + y) / 9 & 15);
    platform::screen_changed(50, 100, 449, 399);
    fb[0] ^= 7;
    platform::screen_changed(0, 0, 0, 0);
    for (int x = 600; x < 640; ++x) fb[470 * 640 + x] ^= 5;
    platform::screen_changed(600, 470, 639, 470);
    settle();
    EXPECT_EQ(wrong_pixels(), 0);
}

TEST_P(window_x11_picture, redraws_what_another_window_covered) {
    draw_pattern(5);
    settle();
    ASSERT_EQ(wrong_pixels(), 0);
    // A window of the test's over the whole screen, then gone: the server
    // keeps nothing of what it covered and asks the game's window to draw
    // it again.
    Display* d = other_client();
    ASSERT_NE(d, nullptr);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(d, DefaultScreen(d));
    Window cover = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, cover);
    XSync(d, False);
    XUnmapWindow(d, cover);
    XSync(d, False);
    // Nothing polled yet: the window still shows what the cover left.
    EXPECT_GT(wrong_pixels(), 100000) << "the server kept the covered picture: nothing to redraw";
    settle();
    EXPECT_EQ(wrong_pixels(), 0);
    XDestroyWindow(d, cover);
}

// The window's own pixels only: SDL's surface waits for the server at every
// update.
class window_x11_own_picture : public window_x11_picture {};

TEST_P(window_x11_own_picture, presents_while_the_server_reads_nothing_and_shows_all_once_it_does) {
    draw_pattern(7);
    settle();
    ASSERT_EQ(wrong_pixels(), 0);
    // Another client holds the server: it reads nothing from the game.  A
    // present that waited for the server would never return (the watch
    // ends the test instead).
    Display* d = other_client();
    ASSERT_NE(d, nullptr);
    XGrabServer(d);
    XSync(d, False);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            std::fprintf(stderr, "a present waited for the X server\n");
            end_unreaped_children();
            std::abort();
        }
    });
    // Three areas in three presents.  With shared memory, 128 x 128 window
    // pixels each (as few as go through a segment): the first two through
    // the two segments, which the server has not read when the next
    // comes; none may take another's place there.  Without, smaller ones:
    // everything a present sends waits in the connection, which holds
    // less than two of those.
    const int side = std::string(GetParam().path) == "x11-shm" ? 64 : 32;
    fill_square(100, 100, side, 1);
    platform::key_waiting();
    fill_square(400, 250, side, 2);
    platform::key_waiting();
    fill_square(200, 300, side, 4);
    platform::key_waiting();
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watch.join();
    XUngrabServer(d);
    XSync(d, False);
    settle();
    EXPECT_EQ(wrong_pixels(), 0);
}

namespace {
const server_case shared_memory{"shared_memory", 24, {}, "x11-shm"};
const server_case no_shared_memory{"no_shared_memory", 24, {"-extension", "MIT-SHM"}, "x11"};
const server_case true_colour{"true_colour", 24, {}, "x11-shm", true};
const server_case sixteen_bits{"sixteen_bits", 16, {}, ""};

std::string case_name(const ::testing::TestParamInfo<server_case>& info) { return info.param.name; }
} // namespace

INSTANTIATE_TEST_SUITE_P(servers, window_x11_picture, ::testing::Values(shared_memory, no_shared_memory, true_colour, sixteen_bits),
                         case_name);
INSTANTIATE_TEST_SUITE_P(servers, window_x11_own_picture, ::testing::Values(shared_memory, no_shared_memory),
                         case_name);
