// The headless backend, seen from inside a test: scripted input, a virtual
// clock, recorded tones and snapshots, in the same process as the game code.
//
// The executable tervalor-headless [--tones FILE] [--no-mouse] SCRIPT runs
// the whole program on this backend (exit 0 when the program ends by itself,
// 3 when the script is used up and the program asks for input again, 2 on a
// bad command line or script).  Unit tests link the same backend and drive
// single routines:
//
//     headless::reset();
//     headless::load_script("key Enter\nclick 100 50\n");
//     try { routine_under_test(); } catch (const headless::script_ended&) {}
//
// Script, one command a line; blank lines and lines starting with # are
// skipped:
//   key K            one key: a character (UTF-8, sent as its code page 437
//                    byte) or a name: Escape Enter Space Backspace Tab Up Down
//                    Left Right Home End PageUp PageDown Insert Delete F1..F12
//                    KP_Minus KP_Plus, optionally prefixed Alt+, Ctrl+, Shift+
//                    (a combination that gives the PC keyboard nothing, such
//                    as Ctrl+1, Ctrl+Space or Alt+é, is refused)
//   type TEXT        each character of TEXT (everything after "type ") as a key
//   click X Y [B]    the pointer moves to (X, Y); the buttons B (left, right,
//                    middle, left+right; left when omitted) are down at the
//                    next mouse poll and released after it
//   press X Y [B]    the pointer moves to (X, Y); the buttons B are down from
//                    the next mouse poll on
//   release X Y [B]  the pointer moves to (X, Y); the buttons B are up from
//                    the next mouse poll on
//   move X Y         the pointer moves, no button
//   wait MS          MS ms of virtual time pass, from the next input poll, with
//                    nothing pressed
//   polls N          the next N input polls (of any kind) pass with nothing
//                    delivered; what follows comes at the poll after them
//   close            a request to close the program, as the window's close
//                    button gives it (see platform.h)
//   clock YYYY-MM-DD HH:MM:SS[.mmm]   sets the date and time of day
//   shot FILE [raw]  a 640 x 480 PNG of the screen with the visible mouse
//                    cursor (raw: the framebuffer alone)
//
// Actions (key, type, click, press, release, wait, polls, close) are
// delivered one at a time, each after the program consumed the one before: a
// key when its last byte has been read, a click, press or release when a
// mouse poll has seen it, a wait when its time has passed, polls when they
// have passed, a close when the program took notice of it.  The other
// commands take effect when they are reached; those before the first action
// take effect at load time, before the program starts.  A shot is taken at the program's next input poll (key test, key
// read, mouse read) after everything before it was consumed: it shows what
// the player sees while the program waits.
//
// A blocking key read (platform::read_key) while the next action is a click
// (not a press or a release, which wait for a mouse poll) drops the click,
// as a key wait on the PC never sees the mouse; while it is a wait, the
// wait's time passes at once.  Busy polling with no delay while
// a wait is pending lets the wait's time pass after a few thousand polls, so
// that such a loop cannot hang the run.
//
// Virtual clock: starts at 2026-01-01 12:00:00.000 and 0 ms of run time;
// every delay advances it at once and never sleeps.  Tones are recorded as
// (start in run-time ms, frequency, duration).  Free memory always reads
// 589824 bytes.  The same script over the same files gives the same shots,
// tones and files every time.
//
// The executable says on standard error when the script ran out ("script
// used up") and when the program ended before some line was used.
//
// tervalor --record FILE writes a session of the window in this language
// (polls, keys, type, click, press, release, move, close and clock, the
// clock to the millisecond), so that this runner replays it to the same
// screens and files; platform/headless/player.h is the delivery both use.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace headless {

// Thrown (in-process only) when the script is used up and the program asks
// for input again.  The executable exits with status 3 instead.
struct script_ended : std::exception {
    const char* what() const noexcept override { return "headless script used up"; }
};

// Back to a machine just switched on: framebuffer black, keyboard buffer
// empty, a mouse attached and its driver reset (cursor hidden, standard
// arrow, pointer at (320, 240), range the whole screen), no script, no tone
// recorded, clock at 2026-01-01 12:00:00 and run time 0.  The drawing state
// of graphics.h is not touched (initgraph sets it).  Call at the start of
// each test.
void reset();

// Parses a script and makes it the one to deliver (replacing any other; the
// delivery starts again from its first line).  Leading clock and move
// commands take effect at once.  On an error nothing changes, false is
// returned, and error_line / error_message (when given) say where and what
// ("unknown key name 'Foo'").
bool load_script(const std::string& text, int* error_line = nullptr,
                 std::string* error_message = nullptr);

// Every action of the script has been consumed and no command is left.
bool script_done();

// Without a mouse: mouse_reset answers false (like --no-mouse).  Takes effect
// at the next mouse_reset.
void set_no_mouse(bool no_mouse);

// Recorded tones, oldest first; a tone still sounding is not in the list.
struct tone {
    std::int64_t start_ms;
    int hz;
    std::int64_t duration_ms;
};
const std::vector<tone>& tones();
// The same as the --tones file: one "start_ms hz duration_ms" line a tone
// (a tone still sounding is ended at the current time).
std::string tones_text();

// Virtual run time in ms since reset (what platform::ticks_ms reads).
std::int64_t virtual_ms();
// Sets the virtual date and time of day, as the clock command does.
void set_clock(int year, int month, int day, int hour, int minute, int second);

// The screen as a shot would take it: 640 x 480 colour indices, with the
// visible cursor unless raw.
std::vector<std::uint8_t> screen(bool raw = false);

} // namespace headless
