// What a backend supplies to the common platform code, and what the common
// code offers the backends.  Only platform/ includes this header.
//
// platform/common.cpp defines every routine of platform.h once, for the
// three programs: the framebuffer and palette, the keyboard buffer, the mouse
// driver (hide/show counting, range, shape, the latch that keeps a quick
// click, the cursor compositing), the printer port, files, the console and
// free memory.  A backend (platform/sdl/, platform/headless/, platform/web/)
// defines the routines of namespace platform::backend below and feeds the
// keyboard buffer and the pointer through the routines of namespace
// platform::feed.
#pragma once

#include "platform/pc_keyboard.h"
#include "platform/platform.h"

#include <cstdint>

namespace platform::backend {

// ------------------------------------------------------------ supplied by each backend

// platform::start / platform::stop call these.  start() reads the backend's
// own command line (the window takes --record, --replay, --help and
// --version; headless its options and script) and ends the process itself
// on a bad one.
void start(int argc, char** argv);
void stop();

// Every input poll of the game comes here first, so that the backend can
// pump its events, present the screen when it changed, and (headless)
// deliver the next scripted action or take a snapshot.
enum class poll_kind {
    key_test,  // key_waiting(): must not block
    key_wait,  // read_key() found the keyboard buffer empty: may block until
               // something happens (a key, a window event), then return;
               // read_key() calls it again until a byte is there
    mouse,     // mouse_read(), just before the buttons are read
};
void poll(poll_kind kind);

// A blocking delay: real time in the window and the page (keeping them alive
// and presented; the page gives the browser its turn), virtual time when
// headless.
void sleep_ms(int ms);

// Clocks.
std::int64_t ticks_ms();          // monotonic milliseconds
date_time now();                  // local date and time of day
std::int64_t calendar_seconds();  // seconds since the epoch

// The speaker: a square wave at hz, or silence when hz is 0.  Replaces any
// tone playing.
void tone(int hz);

// A mouse is attached (asked by mouse_reset).
bool mouse_attached();

// The driver moved the pointer (mouse_set_position): the window warps the
// system pointer; the page (a browser cannot move it) and headless just take
// note.  x, y already clamped to the
// range.
void warp_pointer(int x, int y);

// Bytes the process could still allocate (free_memory).  Headless answers a
// fixed figure so that runs are repeatable.
std::int64_t free_memory();

} // namespace platform::backend

namespace platform::feed {

// ------------------------------------------------------------ offered to the backends

// Keyboard buffer (like the BIOS one, 32 bytes deep: further keys are
// dropped).  key() puts one ordinary character; extended() puts 0 and the
// scan code.
void key(std::uint8_t ch);
void extended(std::uint8_t scan);
// The bytes of key presses as the PC keyboard gives them (pc_keyboard.h): a
// 0 and the byte after it are one extended key, any other byte a character.
void keys(const pc::key_bytes& bytes);
bool keys_pending();   // bytes wait in the buffer
void clear_keys();

// The physical pointer, in screen pixels (any values: the driver clamps
// them to its range).
void pointer(int x, int y);
// Button events: mask bit 0 left, bit 1 right, bit 2 middle.  A button
// pressed and released before the next mouse_read still reads as down once.
void button_down(int mask);
void button_up(int mask);
int pointer_x();       // the driver's position (clamped to the range)
int pointer_y();

// The screen as the player sees it: copies the framebuffer into out
// (640 x 480 colour indices) and composites the mouse cursor when it is
// visible and a mouse is attached.  The cursor is never drawn into the
// framebuffer itself.
void compose_screen(std::uint8_t* out);
// Composites the visible cursor onto an image already holding a copy of the
// framebuffer (for a backend that copies the frame its own way).
void draw_cursor(std::uint8_t* image);

// A close request (see platform.h): the window closed, the headless close
// command.  close_seen() says the game took notice of the latest one (it
// counted it, or a key read ended on it).
void close_request();
bool close_seen();
// The system's signals that end the program (SIGTERM, SIGHUP, SIGINT) become
// end requests from here on.
void catch_end_signals();
// No request received yet (reset_all does it too).
void forget_requests();

// Pushes buffered printer bytes to IMPRIM.PRN (also done at every poll and
// delay, and at stop).
void flush_printer();

// Back to the state of a machine just switched on: framebuffer black,
// keyboard buffer empty, mouse driver reset (hidden, full range, standard
// arrow, no button), speaker silent, printer buffer flushed and closed.
void reset_all();

// Civil date and time of a count of seconds (no time zone: the count is
// taken as local time).  For a backend with a virtual clock.
date_time civil_from_seconds(std::int64_t seconds, int hundredths);
std::int64_t seconds_from_civil(int year, int month, int day, int hour, int minute, int second);

} // namespace platform::feed
