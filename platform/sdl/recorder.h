// tervalor --record FILE: the session written as a headless script, so that
// tervalor-headless FILE replays it to the same screens and files.
//
// While recording, the player's input does not go straight to the game: it
// waits in a queue, and each input poll of the game lets through what the
// headless runner would deliver at that poll, one action at a time, each
// after the game consumed the one before (a key once read to its last byte,
// a click, press or release at a mouse poll, a close once noticed), and
// writes it with the count of polls since the last one ("polls N").  The
// game's clock is the runner's virtual one: the recorded start time, moved
// on by the game's own delays, and set again ("clock") when it strays a
// second from the real time.  So the game receives in the window exactly
// what it receives from the script, poll for poll.  The file holds nothing
// but that input and the clock.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <string>

namespace platform::sdl::recorder {

// Opens FILE and writes the start date and time; false when it cannot.
bool start(const std::string& path);
bool active();

// The player's input, in the order it came (screen pixels).
void key(std::uint8_t byte);
void extended(std::uint8_t scan);
void pointer(int x, int y);
void button_down(int mask);
void button_up(int mask);
void close();
// The game moved the pointer itself to (x, y): motion queued before it is
// stale.
void pointer_warped(int x, int y);

// tervalor --replay FILE: the recorded session played back, the player's
// input ignored until its end (or replay_stop, when Escape is held).  The
// game's clock is the recording's.  false and a message on a bad file.
bool replay_start(const std::string& path, std::string* error);
bool replaying();
void replay_stop();

// Every input poll of the game, after the window's events were taken in.
void at_poll(backend::poll_kind kind);
// A delay of the game: the virtual clock moves on.
void slept(int ms);

// The game's clocks while recording or replaying (a replay that ended keeps
// its clock).
bool virtual_clock();
std::int64_t ticks_ms();
date_time now();
std::int64_t calendar_seconds();

// Writes what is left and closes the file.
void finish();

} // namespace platform::sdl::recorder
