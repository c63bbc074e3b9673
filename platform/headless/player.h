// A script played at the program's input polls, as headless.h describes
// it: actions delivered one at a time, each after the program consumed the
// one before, and the virtual clock, moved on by the program's delays.  The
// headless backend plays its script with it; the window plays a recording
// back with it (tervalor --replay).
#pragma once

#include "platform/backend.h"
#include "platform/headless/script.h"

#include <cstdint>
#include <vector>

namespace headless {

struct player {
    // The virtual clock: run time, and the calendar seconds at clock_set_ticks.
    std::int64_t ticks = 0;
    std::int64_t clock_base = 1767268800; // 2026-01-01 12:00:00, taken as local time
    std::int64_t clock_set_ticks = 0;

    // The script.
    std::vector<command> script;
    std::size_t next = 0;
    const command* pending = nullptr; // the action being delivered
    bool key_pushed = false;          // a key or close: handed to the program
    std::int64_t wait_until = 0;
    std::int64_t polls_left = 0;      // polls: input polls still to pass
    int idle_polls = 0;
    int key_polls = 0;                // keyboard polls while a click waits for a mouse poll
    const command* failed_shot = nullptr;

    // Makes commands the script, from its first line; leading clock and move
    // commands take effect at once.
    void install(std::vector<command> commands);

    // At an input poll: delivers what is due.  used_up when every command
    // has been consumed and the program asks for more; shot_failed when a
    // shot could not be written (failed_shot says which).
    enum class result { more, used_up, shot_failed };
    result deliver(platform::backend::poll_kind kind);

    // The action being delivered, unless it is a key already read to its
    // last byte or a close already noticed (which the next poll would see).
    const command* undelivered() const;

    // A delay of the program.
    void sleep(int ms);

    std::int64_t calendar_seconds() const;
    platform::date_time now() const;
    void set_clock(std::int64_t seconds, std::int64_t ms);

private:
    bool apply(const command& c); // a command that is no action; false when a shot failed
    bool take_shot(const command& c);
};

} // namespace headless
