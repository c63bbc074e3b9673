// The window backend in this process, on a virtual X server of its own:
// what the window shows against the framebuffer, the pointer through the X
// server, keys typed through the X server (US layout) and the events an
// AZERTY keyboard produces, fed to SDL as they would arrive.

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/sdl/screenshot.h"
#include "window/window_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace window_test;

namespace {

// These globals are set once in SetUp and shared by the tests below. One backend and one window
// live through the whole run, so a pointer range, window size or waiting key left by one test is
// what the next one starts with. That is why tests drain the keyboard first and put back what they
// change.
xvfb* server = nullptr;
std::string window_id;
fs::path home;

class window_environment : public ::testing::Environment {
public:
    // A failed ASSERT here keeps googletest from running the tests, so they can use server and
    // window_id without checking them. The order matters: the window can be opened once there is a
    // display to open it on.
    void SetUp() override {
        server = new xvfb;
        ASSERT_TRUE(server->start()) << "Xvfb did not start";
        home = fs::current_path() / "window-home";
        window_id = open_window_here(*server, home);
        ASSERT_FALSE(window_id.empty()) << "no window named Tervalor";
    }
    void TearDown() override {
        // The backend goes first, while the X server its window lives on is still running.
        platform::stop();
        delete server;
        server = nullptr;
    }
};

// Runs during static initialisation, before main can start the tests; the variable is there to
// give the call a place at namespace scope. googletest takes ownership of the environment and
// deletes it.
const auto* registered = ::testing::AddGlobalTestEnvironment(new window_environment);

// One byte per pixel, a palette index, in rows of 640. Pixel (x, y) is at y * 640 + x.
std::uint8_t* fb() { return platform::framebuffer(); }

// Lets the backend present (an input poll does).
void settle() {
    // key_waiting leaves any key in the buffer for read_key. The second poll handles what came in
    // from the X server during the 30 ms.
    platform::key_waiting();
    SDL_Delay(30);
    platform::key_waiting();
}

image expected_screen(const std::uint8_t* pixels) { return screen_image(pixels); }

// Gives colours 0 to 15. For x = 4, y = 3, seed = 1 the sum is 1 + 5 + 1 + 12 % 7 = 12. A seed one
// higher moves every pixel to the next colour modulo 16, so a stale picture from another seed
// can't pass for the new one.
void draw_pattern(int seed) {
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x)
            fb()[y * platform::screen_width + x] = static_cast<std::uint8_t>((x / 3 + y / 2 * 5 + seed + x * y % 7) & 15);
    // Direct writes to the framebuffer have to be reported. The corners are inclusive, hence 639
    // and 479.
    platform::screen_changed(0, 0, 639, 479);
}

// Returns raw bytes, so an extended key shows up as two of them: 0, then its code. The limit of
// 200 ends the loop even if keys keep coming.
std::vector<std::uint8_t> drain_keys() {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 200 && platform::key_waiting(); ++i) out.push_back(platform::read_key());
    return out;
}

// Adds to out until it holds at least n bytes or five seconds have passed. It reports no failure
// itself: after a time-out out is short and the caller's comparison fails. It can also return more
// than n, since each drain takes all that is waiting.
void wait_keys(std::size_t n, std::vector<std::uint8_t>& out) {
    const std::int64_t end = now_ms() + 5000;
    while (out.size() < n && now_ms() < end) {
        auto more = drain_keys();
        out.insert(out.end(), more.begin(), more.end());
        if (out.size() < n) SDL_Delay(10);
    }
}

// Back to two window pixels per screen pixel, which the exact comparisons count on. The 20 settles
// give the resize at least 600 ms to pass through the X server and be redrawn.
void restore_window_size() {
    SDL_Window* win = SDL_GetWindowFromID(1);
    if (win) SDL_SetWindowSize(win, 1280, 960);
    for (int i = 0; i < 20; ++i) settle();
}

} // namespace

TEST(window_screen, opens_at_twice_the_screen_on_a_1080_line_desktop) {
    // Three times the screen would need 3 * 480 = 1440 lines, more than the desktop has, so two is
    // the largest whole factor that fits.
    image full = window_shot_full(*server, window_id);
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 960);
}

TEST(window_screen, shows_the_framebuffer_pixel_for_pixel) {
    draw_pattern(0);
    settle();
    image full = window_shot_full(*server, window_id);
    // Ends the test on a wrong width, since the loop below reads columns up to 1279.
    ASSERT_EQ(full.width, 1280);
    // Every screen pixel is a 2 x 2 square of its palette colour.
    long wrong = 0;
    // Mismatches are counted so that a broken picture gives one failure and not over a million.
    // Halving rounds down: window pixel (901, 601) must show screen pixel (450, 300).
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            if (full.at(x, y) != platform::palette_rgb[fb()[(y / 2) * 640 + x / 2]]) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_screen(fb())), 0);
}

TEST(window_screen, presents_what_changed_since_the_last_frame) {
    draw_pattern(1);
    // The full pattern has to be on the window before the small changes. Were its full-screen
    // rectangle still waiting, it would cover them and the test would prove nothing about partial
    // updates.
    settle();
    // Small changes far apart, and one at each corner.
    for (int x = 100; x < 140; ++x) fb()[50 * 640 + x] ^= 5;
    // A rectangle one pixel high. XOR with a value from 1 to 15 is sure to change a pixel and
    // keeps it within the 16 colours.
    platform::screen_changed(100, 50, 139, 50);
    for (int y = 300; y < 420; ++y) fb()[y * 640 + 600] ^= 9;
    platform::screen_changed(600, 300, 600, 419);
    fb()[0] ^= 1;
    fb()[639] ^= 2;
    fb()[479 * 640] ^= 3;
    fb()[479 * 640 + 639] ^= 4;
    // Each corner is reported as a 1 x 1 rectangle of its own, the smallest change there is, at
    // the limits of the picture.
    for (int corner : {0, 639}) platform::screen_changed(corner, 0, corner, 0), platform::screen_changed(corner, 479, corner, 479);
    settle();
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_screen(fb())), 0);
}

TEST(window_screen, draws_the_cursor_over_the_picture_but_never_into_the_framebuffer) {
    // Colour 1 differs from both cursor colours, 0 and 15, so outline, fill and untouched
    // background can be told apart.
    std::fill(fb(), fb() + 640 * 480, 1);
    platform::screen_changed(0, 0, 639, 479);
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_show();
    platform::mouse_set_position(300, 200);
    settle();
    // This copy is the background of the expected picture and, further down, the proof that the
    // framebuffer kept its bytes.
    std::array<std::uint8_t, 640 * 480> seen{};
    std::copy(fb(), fb() + seen.size(), seen.begin());
    // The standard arrow: its tip white pixel at (1, 1), black outline at (0, 0).
    std::array<std::uint8_t, 640 * 480> with_cursor = seen;
    // Build the expected picture from the arrow's masks.
    static const std::uint16_t arrow[32] = {
        0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
        0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
        0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
    // Words 0 to 15 are the AND mask, 16 to 31 the XOR mask, one word per row with bit 15 as the
    // leftmost column.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            std::uint8_t& p = with_cursor[(200 + r) * 640 + 300 + c];
            int bit = 15 - c;
            // A clear AND bit makes the pixel 0, a set one keeps it; a set XOR bit then inverts
            // it. Row 1 has 0x1FFF and 0x4000: columns 0 to 2 become 0, column 1 turns to 15, and
            // column 3 onward stays background.
            std::uint8_t v = (arrow[r] >> bit & 1) ? p : 0;
            if (arrow[16 + r] >> bit & 1) v ^= 15;
            p = v;
        }
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_screen(with_cursor.data())), 0);
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), fb())) << "the cursor went into the framebuffer";
    platform::mouse_hide();
    settle();
    // With the cursor hidden, the pixels it covered must be back.
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_screen(fb())), 0);
}

TEST(window_pointer, follows_the_x_pointer_in_screen_pixels) {
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_set_range(0, 639, 0, 479);
    // wx and wy are window pixels, x and y the screen pixel they fall on: half, rounded down. The
    // last case is the far corner, 1279 / 2 = 639 and 959 / 2 = 479.
    struct {
        int wx, wy, x, y;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 3, 1, 1}, {901, 601, 450, 300}, {1279, 959, 639, 479}};
    for (const auto& c : cases) {
        xdotool(*server, {"mousemove", "--window", window_id, std::to_string(c.wx), std::to_string(c.wy)});
        int b, x = -1, y = -1;
        const std::int64_t end = now_ms() + 3000;
        // Motion reaches the backend some time after xdotool has sent it, so the loop polls until
        // the position is right or three seconds are over. The expectations then show the last
        // position read.
        do {
            SDL_Delay(10);
            platform::mouse_read(&b, &x, &y);
        } while ((x != c.x || y != c.y) && now_ms() < end);
        EXPECT_EQ(x, c.x) << "window x " << c.wx;
        EXPECT_EQ(y, c.y) << "window y " << c.wy;
    }
}

TEST(window_pointer, is_kept_in_the_range_the_game_sets) {
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_set_range(100, 200, 50, 60);
    // Window (1000, 900) is screen (500, 450), beyond the range on both axes, so both upper limits
    // must hold.
    xdotool(*server, {"mousemove", "--window", window_id, "1000", "900"});
    int b, x, y;
    const std::int64_t end = now_ms() + 3000;
    do {
        SDL_Delay(10);
        platform::mouse_read(&b, &x, &y);
    } while ((x != 200 || y != 60) && now_ms() < end);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 60);
    platform::mouse_set_range(0, 639, 0, 479);
}

TEST(window_pointer, a_move_by_the_game_moves_the_system_pointer) {
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_set_range(0, 639, 0, 479);
    // Starts the pointer at screen (320, 240), away from the target, so that finding it at (100,
    // 200) proves it was moved.
    xdotool(*server, {"mousemove", "--window", window_id, "640", "480"});
    settle();
    platform::mouse_set_position(100, 200);
    settle();
    // The X pointer now lies on screen pixel (100, 200) of the window.
    std::string geo = run_output({"xdotool", "getwindowgeometry", window_id}, {server->env()});
    int wx = 0, wy = 0;
    auto p = geo.find("Position: ");
    ASSERT_NE(p, std::string::npos) << geo;
    std::sscanf(geo.c_str() + p, "Position: %d,%d", &wx, &wy);
    std::string loc = run_output({"xdotool", "getmouselocation"}, {server->env()});
    int mx = 0, my = 0;
    std::sscanf(loc.c_str(), "x:%d y:%d", &mx, &my);
    // The mouse location is in desktop pixels, so the window's position is taken off first. The
    // halving accepts either window pixel of the screen pixel, 200 or 201 across.
    EXPECT_EQ((mx - wx) / 2, 100) << loc << geo;
    EXPECT_EQ((my - wy) / 2, 200) << loc << geo;
    int b, x, y;
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
}

TEST(window_pointer, a_click_of_twenty_milliseconds_between_two_polls_is_seen_once) {
    ASSERT_TRUE(platform::mouse_reset());
    xdotool(*server, {"mousemove", "--window", window_id, "400", "400"});
    settle();
    int b, x, y;
    platform::mouse_read(&b, &x, &y);
    ASSERT_EQ(b, 0);
    for (int button : {1, 3, 2}) {
        // Press, pause and release go in one xdotool run; starting a process for each would
        // stretch the 20 ms.
        xdotool(*server, {"mousedown", std::to_string(button), "sleep", "0.02", "mouseup", std::to_string(button)});
        SDL_Delay(50); // both are over before the game looks
        platform::mouse_read(&b, &x, &y);
        // X numbers the buttons left 1, middle 2, right 3, while mouse_read sets bit 1 for left, 2
        // for right and 4 for middle.
        int mask = button == 1 ? 1 : button == 3 ? 2 : 4;
        EXPECT_EQ(b, mask) << "button " << button;
        // The first reading must report a press that is already over, the second must have
        // forgotten it.
        platform::mouse_read(&b, &x, &y);
        EXPECT_EQ(b, 0) << "button " << button << " seen twice";
    }
}

TEST(window_pointer, a_held_button_reads_down_at_every_poll) {
    ASSERT_TRUE(platform::mouse_reset());
    xdotool(*server, {"mousedown", "1"});
    SDL_Delay(50);
    int b, x, y;
    for (int i = 0; i < 3; ++i) {
        platform::mouse_read(&b, &x, &y);
        EXPECT_EQ(b, 1);
    }
    xdotool(*server, {"mouseup", "1"});
    SDL_Delay(50);
    platform::mouse_read(&b, &x, &y);
    // Only this second reading is checked; the one before it may still report the button.
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(b, 0);
}

// What the window must show now: the framebuffer with the cursor over it.
image expected_now() {
    // The backend composes this picture itself, cursor included. Comparing with it shows that the
    // window is up to date, not that the cursor has the right shape; the test with the arrow's
    // masks covers that.
    std::array<std::uint8_t, 640 * 480> seen{};
    platform::feed::compose_screen(seen.data());
    return expected_screen(seen.data());
}

// One xdotool run of quick moves through the window (window pixels), the
// last one to (x, y).
std::vector<std::string> quick_moves(int from, int count, int x, int y) {
    std::vector<std::string> a;
    for (int i = 0; i < count; ++i) {
        // Counting on from `from` lets a second call continue the path of the first. The positions
        // stay inside the window, x from 100 to 1099 and y from 80 to 879: k = 28 gives (136,
        // 724).
        const int k = from + i;
        for (std::string s : {std::string("mousemove"), std::string("--window"), window_id,
                              std::to_string(100 + (k * 37) % 1000), std::to_string(80 + (k * 23) % 800)})
            a.push_back(s);
    }
    for (std::string s : {std::string("mousemove"), std::string("--window"), window_id, std::to_string(x),
                          std::to_string(y)})
        a.push_back(s);
    return a;
}

// Polls as the game does until the pointer is at screen pixel (x, y).
void poll_until_at(int x, int y) {
    int b, px = -1, py = -1;
    const std::int64_t end = now_ms() + 5000;
    do {
        SDL_Delay(5);
        platform::mouse_read(&b, &px, &py);
    } while ((px != x || py != y) && now_ms() < end);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
    // picture comparison.
    ASSERT_EQ(px, x);
    ASSERT_EQ(py, y);
}

TEST(window_pointer, after_fast_motion_the_window_shows_the_cursor_where_it_stopped) {
    draw_pattern(3);
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_show();
    settle();
    for (int round = 0; round < 3; ++round) {
        // Odd window positions, so halving has to round down: (201, 151), (501, 351) and (801,
        // 551) are screen (100, 75), (250, 175) and (400, 275).
        const int wx = 201 + 300 * round, wy = 151 + 200 * round;
        xdotool(*server, quick_moves(200 * round, 200, wx, wy));
        poll_until_at(wx / 2, wy / 2);
        // Drawing while the pointer moves: shown at once, the cursor over it.
        setfillstyle(SOLID_FILL, 9 + round);
        // The box reaches 5 pixels right of and below the pointer, so it lies partly under the
        // arrow. No screen_changed follows, unlike after direct writes: what bar draws has to
        // reach the window by itself.
        bar(wx / 2 - 20, wy / 2 - 20, wx / 2 + 5, wy / 2 + 5);
        settle();
        EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_now()), 0) << "round " << round;
    }
    platform::mouse_hide();
    settle();
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_now()), 0) << "cursor hidden";
}

TEST(window_pointer, a_click_in_the_middle_of_fast_motion_is_seen_and_the_picture_follows) {
    draw_pattern(4);
    ASSERT_TRUE(platform::mouse_reset());
    platform::mouse_show();
    settle();
    // Everything goes in one run: 100 moves, the press, 100 more moves, the release. The press
    // thus sits among motion events with no pause around it.
    std::vector<std::string> run = quick_moves(0, 100, 500, 300);
    for (std::string s : {"mousedown", "1"}) run.push_back(s);
    std::vector<std::string> after = quick_moves(100, 100, 777, 555);
    run.insert(run.end(), after.begin(), after.end());
    for (std::string s : {"mouseup", "1"}) run.push_back(s);
    xdotool(*server, run);
    int b = 0, x, y, downs = 0;
    const std::int64_t end = now_ms() + 5000;
    do {
        SDL_Delay(5);
        platform::mouse_read(&b, &x, &y);
        // Counts the polls that saw the button down, which can be several as it is held for 100
        // moves. The loop ends when a press was seen and the pointer is at (777 / 2, 555 / 2) =
        // (388, 277).
        downs += b & 1;
    } while ((x != 388 || y != 277 || downs == 0) && now_ms() < end);
    EXPECT_GE(downs, 1) << "the click was lost";
    EXPECT_EQ(x, 388);
    EXPECT_EQ(y, 277);
    // The release comes after the last move, so the poll that ended the loop may still have
    // reported the button.
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(b, 0) << "the button stayed down";
    settle();
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_now()), 0);
    platform::mouse_hide();
    settle();
}

TEST(window_keyboard, keys_typed_on_a_us_layout_give_pc_bytes) {
    drain_keys();
    // Typed while the game reads: the keyboard buffer holds 32 bytes only.
    child typist = spawn({"xdotool", "key", "--delay", "20", "a", "shift+a", "1", "Escape", "Return", "BackSpace", "Tab", "F1",
                      "F10", "alt+q", "alt+p", "ctrl+h", "ctrl+m", "KP_Subtract", "minus", "Up", "Down", "Left",
                      "Right", "Home", "End", "Prior", "Next", "Insert", "Delete", "space", "alt+2"},
                         {}, {server->env()});
    // Keys without a character give 0 and a scan code: F1 is 0, 59. Ctrl+H and Ctrl+M give the
    // same bytes as BackSpace and Return, and the keypad minus differs from the main one. These
    // are 43 bytes, more than the buffer holds, so they are read while xdotool types.
    const std::vector<std::uint8_t> expected = {'a', 'A', '1', 27, 13, 8, 9, 0, 59, 0, 68, 0, 16, 0, 25, 8, 13,
                                                0, 0x4A, '-', 0, 72, 0, 80, 0, 75, 0, 77, 0, 71, 0, 79, 0, 73,
                                                0, 81, 0, 82, 0, 83, ' ', 0, 121};
    std::vector<std::uint8_t> got;
    wait_keys(expected.size(), got);
    wait_exit(typist, 10000);
    EXPECT_EQ(got, expected);
}

TEST(window_keyboard, window_keys_never_reach_the_game) {
    drain_keys();
    xdotool(*server, {"key", "--delay", "50", "F11", "F11", "alt+Return", "alt+Return", "F12", "b"});
    std::vector<std::uint8_t> got;
    // The b was typed last, so once it is here the keys before it have been handled. The further
    // 100 ms catch any byte that comes after it.
    wait_keys(1, got);
    SDL_Delay(100);
    auto more = drain_keys();
    got.insert(got.end(), more.begin(), more.end());
    EXPECT_EQ(got, std::vector<std::uint8_t>{'b'});
    restore_window_size();
}

// ---------------------------------------------------------------- AZERTY
// The events SDL gives for a French keyboard: key events with the layout's
// key codes at the keys' positions, text input for what they type.
namespace {

// Queues what one key press yields: key down, its text if it has one, key up. text is UTF-8 and is
// cut to the event's fixed buffer; null stands for a key that types nothing, such as a dead key. A
// repeat gets no key up, as the key is still held.
void push_key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, const char* text = nullptr, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
        SDL_PushEvent(&t);
    }
    // Copied from the key down, so position, key code and modifiers match.
    SDL_Event u = e;
    u.type = SDL_KEYUP;
    u.key.state = SDL_RELEASED;
    if (!repeat) SDL_PushEvent(&u);
}

// Needs no waiting, unlike wait_keys: the events are already in this process's own queue.
std::vector<std::uint8_t> typed() {
    std::vector<std::uint8_t> out = drain_keys();
    return out;
}

} // namespace

TEST(window_azerty, the_digit_row_gives_its_characters_unshifted_and_digits_shifted) {
    drain_keys();
    // & é " ' ( - è _ ç à, then Shift+& ... as digits.
    struct {
        SDL_Scancode sc;
        SDL_Keycode sym;
        const char* plain;
        const char* shifted;
    } row[] = {{SDL_SCANCODE_1, '&', "&", "1"},      {SDL_SCANCODE_2, 0xE9, "é", "2"},
               {SDL_SCANCODE_3, '"', "\"", "3"},     {SDL_SCANCODE_4, '\'', "'", "4"},
               {SDL_SCANCODE_5, '(', "(", "5"},      {SDL_SCANCODE_6, '-', "-", "6"},
               {SDL_SCANCODE_7, 0xE8, "è", "7"},     {SDL_SCANCODE_8, '_', "_", "8"},
               {SDL_SCANCODE_9, 0xE7, "ç", "9"},     {SDL_SCANCODE_0, 0xE0, "à", "0"}};
    for (const auto& k : row) push_key(k.sc, k.sym, KMOD_NONE, k.plain);
    // The key code is still the unshifted character here; the digit appears only in the text, so
    // the text has to decide.
    for (const auto& k : row) push_key(k.sc, k.sym, KMOD_LSHIFT, k.shifted);
    // The accented letters are expected as code page 437 bytes: é 0x82, è 0x8A, ç 0x87, à 0x85.
    const std::vector<std::uint8_t> expected = {'&', 0x82, '"', '\'', '(', '-', 0x8A, '_', 0x87, 0x85,
                                                '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    EXPECT_EQ(typed(), expected);
}

TEST(window_azerty, alt_with_a_letter_gives_that_letters_code_whatever_key_it_is_on) {
    drain_keys();
    // On AZERTY: A sits where US has Q, Z where W, Q where A, W where Z, M
    // right of L.
    push_key(SDL_SCANCODE_Q, 'a', KMOD_LALT, "a");
    push_key(SDL_SCANCODE_A, 'q', KMOD_LALT, "q");
    push_key(SDL_SCANCODE_W, 'z', KMOD_LALT, "z");
    push_key(SDL_SCANCODE_Z, 'w', KMOD_LALT, "w");
    push_key(SDL_SCANCODE_SEMICOLON, 'm', KMOD_LALT, "m");
    push_key(SDL_SCANCODE_P, 'p', KMOD_LALT | KMOD_LSHIFT, "P");
    // The codes belong to the letters' places on a US keyboard. The first press is at the US Q
    // position but means a, so it gives 30 and not 16. The text sent along must add no byte, and
    // Shift changes nothing for P.
    const std::vector<std::uint8_t> expected = {0, 30, 0, 16, 0, 44, 0, 17, 0, 50, 0, 25};
    EXPECT_EQ(typed(), expected);
}

TEST(window_azerty, altgr_types_its_characters_and_right_alt_alone_is_alt) {
    drain_keys();
    push_key(SDL_SCANCODE_0, 0xE0, KMOD_RALT, "@");     // AltGr+à on AZERTY
    push_key(SDL_SCANCODE_E, 'e', KMOD_RALT, "€");      // no code page 437 byte: folded to EUR
    push_key(SDL_SCANCODE_Q, 'a', KMOD_RALT, "a");      // right Alt that types the letter itself: Alt
    push_key(SDL_SCANCODE_A, 'q', KMOD_RALT);           // Alt with no text at all
    push_key(SDL_SCANCODE_X, 'x', KMOD_LCTRL | KMOD_RALT, "»"); // Windows' AltGr
    // Right Alt counts as AltGr when the text is something other than the key's own letter. In the
    // last press the text also wins over Ctrl, which with x would otherwise give 24; » is 0xAF.
    const std::vector<std::uint8_t> expected = {'@', 'E', 'U', 'R', 0, 30, 0, 16, 0xAF};
    EXPECT_EQ(typed(), expected);
}

TEST(window_keyboard, text_outside_code_page_437_is_folded_to_the_nearest_letters) {
    drain_keys();
    // As an input method or a paste hands them over: one text event each.
    push_key(SDL_SCANCODE_C, 'c', KMOD_NONE, "c");
    push_key(SDL_SCANCODE_O, 'o', KMOD_NONE, "œ");
    push_key(SDL_SCANCODE_U, 'u', KMOD_NONE, "ur À “l’été”");
    push_key(SDL_SCANCODE_5, '5', KMOD_NONE, " – 5€");
    // é has a byte of its own, 0x82, and stays; À has none and becomes A. Take care when editing:
    // a \x escape swallows any hex digits that follow, and here t and the quote end it.
    const std::string want = "coeur A \"l'\x82t\x82\" - 5EUR";
    EXPECT_EQ(typed(), std::vector<std::uint8_t>(want.begin(), want.end()));
}

TEST(window_azerty, dead_keys_compose_accented_letters) {
    drain_keys();
    // ^ is a dead key: no text of its own; the next key brings the letter.
    push_key(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE);
    push_key(SDL_SCANCODE_E, 'e', KMOD_NONE, "ê");
    // With Shift the same key is the dead diaeresis, though its key code is still the caret.
    push_key(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_LSHIFT);
    push_key(SDL_SCANCODE_I, 'i', KMOD_NONE, "ï");
    push_key(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE);
    push_key(SDL_SCANCODE_O, 'o', KMOD_NONE, "ô");
    push_key(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE);
    push_key(SDL_SCANCODE_U, 'u', KMOD_NONE, "û");
    push_key(SDL_SCANCODE_APOSTROPHE, 0xF9, KMOD_NONE, "ù");
    // Nine presses give five bytes: the four dead ones leave nothing behind, not even a ^. The ù
    // has a key of its own.
    const std::vector<std::uint8_t> expected = {0x88, 0x8B, 0x93, 0x96, 0x97};
    EXPECT_EQ(typed(), expected);
}

TEST(window_azerty, ctrl_letters_and_repeats) {
    drain_keys();
    // Ctrl with a letter gives its control code, h = 8 and m = 13, and the text h must not follow.
    // The m is at the US semicolon position, so the letter counts here too.
    push_key(SDL_SCANCODE_H, 'h', KMOD_LCTRL, "h");
    push_key(SDL_SCANCODE_SEMICOLON, 'm', KMOD_LCTRL);
    // A held key: one byte per repeat.
    push_key(SDL_SCANCODE_Q, 'a', KMOD_NONE, "a", true);
    push_key(SDL_SCANCODE_Q, 'a', KMOD_NONE, "a", true);
    push_key(SDL_SCANCODE_Q, 'a', KMOD_NONE, "a", true);
    // The keypad minus gives 0, 0x4A although it has text, while plus gives its character. Keypad
    // 8 types a digit with Num Lock on and is the up arrow, 0, 72, without it.
    push_key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NUM, "-");
    push_key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, "+");
    push_key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8");
    push_key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE);
    const std::vector<std::uint8_t> expected = {8, 13, 'a', 'a', 'a', 0, 0x4A, '+', '8', 0, 72};
    EXPECT_EQ(typed(), expected);
}

// ---------------------------------------------------------------- screenshots
TEST(window_screenshot, f12_saves_the_screen_as_a_16_colour_png_in_the_pictures_folder) {
    fs::path pictures = home / "Images";
    // The stream below can't create the folder itself. Its temporary is closed at the end of the
    // statement, so the file is complete before screenshot_folder is asked.
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         "XDG_PICTURES_DIR=\"$HOME/Images\"\n";
    EXPECT_EQ(platform::sdl::screenshot_folder(), (pictures / "Tervalor").string());
    draw_pattern(3);
    drain_keys();
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    settle();
    // F12 is used up by the window and gives the game no byte.
    EXPECT_TRUE(drain_keys().empty());
    std::vector<fs::path> files;
    // Without this check a missing folder would throw; now it leaves the list empty and the count
    // below fails.
    if (fs::exists(pictures / "Tervalor"))
        for (const auto& e : fs::directory_iterator(pictures / "Tervalor")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    EXPECT_EQ(differing_pixels(read_png_file(files[0]), expected_screen(fb())), 0);
    SDL_Window* win = SDL_GetWindowFromID(1);
    ASSERT_NE(win, nullptr);
    // After saving, the window title tells the player the folder and file name.
    EXPECT_NE(std::string(SDL_GetWindowTitle(win)).find("Tervalor/tervalor-"), std::string::npos)
        << SDL_GetWindowTitle(win);
}

// ---------------------------------------------------------------- sizes
TEST(window_screen, other_sizes_fill_the_window_sharply_and_keep_four_by_three) {
    SDL_Window* win = SDL_GetWindowFromID(1);
    ASSERT_NE(win, nullptr);
    // Screen pixels in 8 x 8 squares of one colour each: inside a square
    // every window pixel is exactly that colour; blends only at the edges.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) fb()[y * 640 + x] = static_cast<std::uint8_t>((x / 8 * 3 + y / 8 * 5) & 15);
    platform::screen_changed(0, 0, 639, 479);
    // Wider than four by three, so the height sets the scale and black bars fill the sides.
    SDL_SetWindowSize(win, 1100, 700);
    for (int i = 0; i < 20; ++i) settle();
    image full = window_shot_full(*server, window_id);
    ASSERT_EQ(full.width, 1100);
    ASSERT_EQ(full.height, 700);
    // 700 * 4 / 3 is 933 rounded down. That leaves 167 columns: 83 on the left, 84 on the right.
    const int pic_w = 933, pic_x = (1100 - pic_w) / 2; // 700 * 4 / 3
    long bars = 0, inside = 0;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < pic_x; ++x) bars += full.at(x, y) != 0;
        for (int x = pic_x + pic_w; x < 1100; ++x) bars += full.at(x, y) != 0;
    }
    for (int sy = 0; sy < 480; sy += 8)
        for (int sx = 0; sx < 640; sx += 8) {
            // The window pixel at the middle of the square.
            int x = pic_x + static_cast<int>((sx + 4) * pic_w / 640.0);
            // A square is nearly 12 window pixels wide, so its middle is well away from the
            // blended edges. The first square is sampled at x = 83 + 5 = 88, y = 5.
            int y = static_cast<int>((sy + 4) * 700 / 480.0);
            inside += full.at(x, y) != platform::palette_rgb[fb()[sy * 640 + sx]];
        }
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(inside, 0);
    restore_window_size();
    // Going back to the double size must bring back the exact picture, with nothing left of the
    // bars or blends.
    EXPECT_EQ(differing_pixels(window_shot(*server, window_id), expected_screen(fb())), 0);
}
