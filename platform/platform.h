// The platform: everything the game asks of the machine it runs on.
//
// On the PC this was the VGA card, the INT 33h mouse driver, the BIOS
// keyboard buffer, the speaker, the clock, the first parallel port and the
// DOS file system.  Here one header states every contract; three backends
// fulfil it, chosen at link time (one program each):
//   sdl       - a real window, real time, real sound (tervalor)
//   headless  - a virtual clock, scripted input, PNG snapshots (tervalor-headless)
//   web       - a web page: canvas, WebAudio, IndexedDB (tervalor-web, Emscripten)
// Game code includes this header (or graphics.h, built on top of it) and
// never knows which backend runs.  Nothing outside platform/ calls SDL,
// emscripten or the operating system directly (scripts/check-seams.sh).
//
// All texts are code page 437 bytes.  All coordinates are 640 x 480 screen
// pixels.  Nothing here throws (but see headless.h: in-process test runs end
// a used-up script with an exception).
//
// Every routine here is defined once, in platform/common.cpp; a backend
// supplies only the narrow hooks of platform/backend.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------- screen
inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;

// The one framebuffer: 640 x 480 colour indices 0..15, row by row, top row
// first.  The drawing routines of graphics.h write here; the backend shows it
// (with the mouse cursor composited on top, never written into it) whenever
// it changed, at the next delay or input poll.
std::uint8_t* framebuffer();
// Whoever writes into framebuffer() other than through graphics.h says
// which pixels (ends included), so that the backend shows them.
void screen_changed(int left, int top, int right, int bottom);

// The default 16-colour VGA palette, as 0xRRGGBB.  Never changed.
inline constexpr std::uint32_t palette_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ---------------------------------------------------------------- keyboard
// Like the BIOS keyboard buffer: one byte per read; an extended key (function
// keys, cursor keys, Alt+letter) arrives as 0 followed by its scan code.
bool key_waiting();      // a byte is ready to read (never blocks)
std::uint8_t read_key(); // blocks until a byte is ready; unechoed

// ---------------------------------------------------------------- mouse
// The INT 33h driver as the game sees it.  The driver itself (counting of
// hide/show, range clamp, cursor compositing) is common code in platform/;
// backends supply the pointer and buttons.
bool mouse_reset();                 // function 0: true when a mouse is there; leaves the cursor hidden
void mouse_show();                  // function 1 (counted)
void mouse_hide();                  // function 2 (counted)
// Function 3.  buttons: bit 0 left, bit 1 right, bit 2 middle.  A button
// pressed and released since the previous read still reads as down once, so
// that a quick click is never lost between two polls.
void mouse_read(int* buttons, int* x, int* y);
void mouse_set_position(int x, int y);                   // function 4
void mouse_set_range(int x_min, int x_max, int y_min, int y_max); // functions 7 and 8
// Function 9: the 64-byte shape (16 screen-mask words then 16 cursor-mask
// words, low byte first, most significant bit leftmost), hot spot (0, 0).
void mouse_set_shape(const std::uint8_t shape[64]);
bool mouse_visible();               // shows have caught up with hides

// ---------------------------------------------------------------- speaker
void sound(int hz); // start a square wave; replaces any tone playing
void nosound();     // silence

// ---------------------------------------------------------------- time
// Blocking delay.  The screen is presented and the window or the page kept
// alive during it; headless runs advance the virtual clock and return at once.
void delay_ms(int ms);

struct date_time {
    int year, month, day;          // 2026, 1..12, 1..31
    int hour, minute, second;      // 0..23, 0..59, 0..59
    int hundredths;                // 0..99
};
date_time now();                   // local date and time of day
std::int64_t calendar_seconds();   // seconds since the epoch (the move clock)
std::int64_t ticks_ms();           // monotonic milliseconds (virtual when headless)

// ---------------------------------------------------------------- printer
// The first parallel port.  Status as the PC printer service reports it:
// bit 7 not busy, bit 6 acknowledge.  Bytes go, in order, to the printer
// file IMPRIM.PRN of the current directory; printer_flush() pushes them out.
std::uint8_t printer_status();
void printer_write(std::uint8_t byte);
void printer_flush();

// ---------------------------------------------------------------- files
// Raw bytes in the current directory.  Names are plain file names (the game's
// own upper-case names); callers check names before they get here.
// Modes: update (existing, read and write), append (existing, every write at
// the end), create (new or emptied, write only), read (existing, read only).
// (The values are those of the game's file modes, storage/files.h.)
//
// Names as on a DOS disk: a name the folder does not hold is looked for
// apart from letter case ("configur.mat" for CONFIGUR.MAT); the exact name
// wins where both exist, and a file that exists in neither form is created
// under the name given.  Only regular files are opened, and an open never
// blocks: a pipe, a device, a socket or a directory in a file's place fails
// to open.  A file opened for writing (update, append, create) must be the
// file itself: a symbolic link there fails to open, so that no write ever
// reaches a file outside the folder.  Reading follows links.
enum file_open_mode { open_update = 1, open_append = 2, open_create = 3, open_read = 4 };
using file_handle = int;                      // 0 = none
file_handle file_open(const char* name, int mode);
// A work copy: a new, empty file of exactly this name, open for writing,
// created exclusively (whatever was there of that name, a file, a link or a
// pipe, is removed first, a link without its target).  Its handle; 0 when it
// could not be made; -1 when the folder refuses new files (its permissions,
// a read-only disk).
file_handle file_create_new(const char* name);
void file_close(file_handle h);
long file_seek(file_handle h, long offset);   // absolute; returns the new position or -1
long file_seek_end(file_handle h);            // returns the length, or -1
long file_read(file_handle h, void* buf, long n);       // bytes read
long file_write(file_handle h, const void* buf, long n); // bytes written
bool file_truncate(file_handle h, long length); // the file cut to length; false on error
bool file_sync(file_handle h);                // flush to the disk; false on error
bool file_exists(const char* name);           // a regular file (or a link to one) of that name
bool file_remove(const char* name);           // a link is removed, never its target
bool file_rename(const char* from, const char* to); // replaces 'to' atomically
// Removes what the folder holds under exactly this name, unless it is a
// directory (a link is removed, never its target).  false when nothing of
// that name was there or it could not be removed.
bool file_discard(const char* name);

// One copy of the game to a folder: the current directory is taken for this
// run of the program (an advisory lock, which the system drops when the
// process ends, however it ends).  false when another running program holds
// it; true when it was taken, or when the folder's file system has no such
// locks.
bool claim_folder();

// ---------------------------------------------------------------- memory, console
std::int64_t free_memory(); // bytes this process could still allocate
// Text on the console (standard error), before or outside graphics.
void console_write(const char* cp437_text);
// Waits for one key on the terminal; returns at once when there is none.
void console_wait_key();

// ---------------------------------------------------------------- leaving
// Requests from outside the game to end the program.  A close request is the
// player asking to leave: the window's close button, Alt+F4, the end of the
// desktop session, the headless close command.  An end request is the
// system's: SIGTERM, SIGHUP or SIGINT; the program then ends without a
// question.  Both arrive at input polls and delays; the game asks for them
// where it waits for input.  A read_key that finds no key waiting returns
// Escape (27), reading nothing, after an end request and for a close request
// that close_requests() has not counted yet.
int close_requests();  // close requests received since start
bool end_requested();  // an end request was received

// ---------------------------------------------------------------- life
// Called once by main before anything else, with main's arguments (the
// headless backend reads its options and script from them, the window the
// recording and replay of a session), and stop() at the very end.  start() ends the process itself on a
// bad command line.
void start(int argc, char** argv);
void stop();

} // namespace platform
