#include "platform/sdl/recorder.h"

#include "platform/cp437.h"
#include "platform/headless/player.h"
#include "platform/headless/script.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <vector>

namespace platform::sdl::recorder {

namespace {

struct input {
    enum kind_t { key, move, down, up, close } kind = key;
    std::uint8_t bytes[2] = {0, 0};
    int count = 0;
    int x = 0, y = 0, mask = 0;
};

// What the game has been given and not yet consumed.
enum class in_flight { none, key, mouse, close };

struct state {
    std::FILE* file = nullptr;
    std::deque<input> queue;
    int x = 320, y = 240;          // the player's pointer, as last queued
    int held = 0;                  // the player's buttons down, as last queued
    in_flight pending = in_flight::none;
    std::int64_t polls = 0;        // polls since the last delivery point
    bool wrote_action = false;
    std::int64_t last_action_ms = 0; // real time of the last action written
    std::string text;              // printable keys not yet written (one type line)
};
state r;

// The headless runner's player: its virtual clock while recording, and the
// recording it plays back (tervalor --replay).
headless::player runner;
bool replay_on = false;      // a replay plays
bool replay_started = false; // a replay was started: its clock stays

// The real local time, in milliseconds of the runner's calendar.
std::int64_t real_ms() {
    const auto t = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::localtime_r(&secs, &tm);
    return feed::seconds_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) *
               1000 + ms;
}

std::int64_t virtual_ms() { return runner.clock_base * 1000 + (runner.ticks - runner.clock_set_ticks); }

void flush_text() {
    // Trailing spaces of a line are easily lost: they go as keys.
    std::size_t end = r.text.size();
    while (end > 0 && r.text[end - 1] == ' ') --end;
    if (end > 0) std::fprintf(r.file, "type %s\n", r.text.substr(0, end).c_str());
    for (std::size_t i = end; i < r.text.size(); ++i) std::fprintf(r.file, "key Space\n");
    r.text.clear();
}

void line(const std::string& s) {
    flush_text();
    std::fprintf(r.file, "%s\n", s.c_str());
    std::fflush(r.file); // a session that ends in a crash keeps its recording
}

void write_clock(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    date_time d = feed::civil_from_seconds(seconds, 0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "clock %04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second, static_cast<int>(ms % 1000));
    line(buf);
    runner.set_clock(seconds, ms % 1000);
}

// "polls N" before an action, unless nothing passed since the last one
// (the very first action always says so: a move before it would be taken
// before the program starts).
void write_polls() {
    // For the reader: the real time since the last action, when it is a
    // second or more.
    const std::int64_t now = real_ms();
    if (r.wrote_action && now - r.last_action_ms >= 1000) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "# %.1f s later", static_cast<double>(now - r.last_action_ms) / 1000);
        line(buf);
    }
    r.last_action_ms = now;
    if (r.polls > 0 || !r.wrote_action) line("polls " + std::to_string(r.polls));
    r.wrote_action = true;
    r.polls = 0;
}

const char* button_name(int mask) {
    switch (mask) {
    case 2: return "right";
    case 4: return "middle";
    case 3: return "left+right";
    default: return "left";
    }
}

void write_key(const input& in) {
    write_polls();
    const std::string name = headless::key_name(in.bytes, in.count);
    // Characters that read back as themselves, one after the other, make
    // one type line.
    if (in.count == 1) {
        const char one[2] = {static_cast<char>(in.bytes[0]), 0};
        const std::string c = cp437::to_utf8(one);
        if (in.bytes[0] == ' ' || (in.bytes[0] > ' ' && name == c)) {
            r.text += c;
            return;
        }
    }
    line("key " + name);
}

void queue_input(const input& in) {
    if (r.file == nullptr) return;
    r.queue.push_back(in);
}

} // namespace

bool start(const std::string& path) {
    r = state{};
    runner = headless::player{};
    r.file = std::fopen(path.c_str(), "wb");
    if (r.file == nullptr) return false;
    std::fprintf(r.file, "# Tervalor %s, a session recorded by tervalor --record; replay it with\n"
                         "# tervalor-headless FILE (the game's files as they were at its start).\n",
                 TERVALOR_VERSION);
    write_clock(real_ms());
    std::fflush(r.file);
    return true;
}

bool active() { return r.file != nullptr; }

bool replay_start(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot read " + path;
        return false;
    }
    std::string text;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    headless::parse_result parsed = headless::parse_script(text);
    if (parsed.error_line != 0) {
        *error = path + " line " + std::to_string(parsed.error_line) + ": " + parsed.error_message;
        return false;
    }
    r = state{};
    runner = headless::player{};
    runner.set_clock(real_ms() / 1000, 0); // a script that does not set the clock starts now
    runner.install(std::move(parsed.commands));
    replay_on = replay_started = true;
    return true;
}

bool replaying() { return replay_on; }

bool virtual_clock() { return r.file != nullptr || replay_started; }

void replay_stop() {
    replay_on = false;
    feed::button_up(7);
}

namespace {

void replay_at_poll(backend::poll_kind kind) {
    for (;;) {
        switch (runner.deliver(kind)) {
        case headless::player::result::more: return;
        case headless::player::result::used_up: // played to its end: the player takes over
            replay_on = false;
            return;
        case headless::player::result::shot_failed:
            std::fprintf(stderr, "tervalor: replay line %d: cannot write the shot %s\n", runner.failed_shot->line,
                         runner.failed_shot->file.c_str());
            break;
        }
    }
}

} // namespace

void key(std::uint8_t byte) {
    input in;
    in.bytes[0] = byte;
    in.count = 1;
    queue_input(in);
}

void extended(std::uint8_t scan) {
    input in;
    in.bytes[1] = scan;
    in.count = 2;
    queue_input(in);
}

void pointer(int x, int y) {
    if (x == r.x && y == r.y) return; // where it already is
    r.x = x;
    r.y = y;
    if (!r.queue.empty() && r.queue.back().kind == input::move) {
        r.queue.back().x = x;
        r.queue.back().y = y;
        return;
    }
    input in;
    in.kind = input::move;
    in.x = x;
    in.y = y;
    queue_input(in);
}

namespace {

// A button going down or up where the pointer was last queued.
void queue_button(input::kind_t kind, int mask) {
    input in;
    in.kind = kind;
    in.mask = mask;
    in.x = r.x;
    in.y = r.y;
    queue_input(in);
}

} // namespace

void button_down(int mask) {
    r.held |= mask;
    queue_button(input::down, mask);
}

// Only buttons that are down go up, one at a time (the window lets all of
// them go when it loses the focus).
void button_up(int mask) {
    for (int bit : {1, 2, 4})
        if (mask & r.held & bit) queue_button(input::up, bit);
    r.held &= ~mask;
}

void close() {
    input in;
    in.kind = input::close;
    queue_input(in);
}

void pointer_warped(int x, int y) {
    r.x = x;
    r.y = y;
    std::deque<input> kept;
    for (const input& in : r.queue)
        if (in.kind != input::move) kept.push_back(in);
    r.queue.swap(kept);
}

void at_poll(backend::poll_kind kind) {
    if (replay_on) replay_at_poll(kind);
    if (r.file == nullptr) return;
    // The action given before: consumed yet?  This poll is then the one the
    // runner goes on from.
    switch (r.pending) {
    case in_flight::key:
        if (feed::keys_pending()) return;
        break;
    case in_flight::close:
        if (!feed::close_seen()) return;
        break;
    case in_flight::mouse:
    case in_flight::none:
        break;
    }
    if (r.pending != in_flight::none) {
        r.pending = in_flight::none;
        r.polls = 0;
    }

    while (!r.queue.empty()) {
        input in = r.queue.front();
        if (in.kind == input::move) {
            r.queue.pop_front();
            write_polls();
            line("move " + std::to_string(in.x) + " " + std::to_string(in.y));
            feed::pointer(in.x, in.y);
            continue; // the runner goes on at the same poll
        }
        if (in.kind == input::key) {
            r.queue.pop_front();
            write_key(in);
            if (in.count == 2) feed::extended(in.bytes[1]);
            else feed::key(in.bytes[0]);
            r.pending = in_flight::key;
            return;
        }
        if (in.kind == input::close) {
            r.queue.pop_front();
            write_polls();
            line("close");
            feed::close_request();
            r.pending = in_flight::close;
            return;
        }
        // A button: at a mouse poll only.  Pressed and released before it,
        // a click.
        if (kind != backend::poll_kind::mouse) break;
        r.queue.pop_front();
        write_polls();
        const std::string at = std::to_string(in.x) + " " + std::to_string(in.y) + " " + button_name(in.mask);
        feed::pointer(in.x, in.y);
        if (in.kind == input::down && !r.queue.empty() && r.queue.front().kind == input::up &&
            r.queue.front().mask == in.mask && r.queue.front().x == in.x && r.queue.front().y == in.y) {
            r.queue.pop_front();
            line("click " + at);
            feed::button_down(in.mask);
            feed::button_up(in.mask);
        } else if (in.kind == input::down) {
            line("press " + at);
            feed::button_down(in.mask);
        } else {
            line("release " + at);
            feed::button_up(in.mask);
        }
        r.pending = in_flight::mouse; // the runner goes on from the next poll
        return;
    }

    // Nothing in flight: the clock is set again when it strayed from the
    // real time by half a second or more (the game's work between its
    // delays, a text field's wait, take real time the delays do not count).
    // Not while a key read waits: nothing looks at the clock there.
    const std::int64_t real = real_ms();
    if (r.queue.empty() && kind != backend::poll_kind::key_wait &&
        (real - virtual_ms() >= 500 || virtual_ms() - real >= 500)) {
        write_polls();
        write_clock(real);
    }
    ++r.polls;
}

void slept(int ms) {
    runner.sleep(ms);
}

std::int64_t ticks_ms() { return runner.ticks; }

date_time now() { return runner.now(); }

std::int64_t calendar_seconds() { return runner.calendar_seconds(); }

void finish() {
    if (r.file == nullptr) return;
    flush_text();
    std::fclose(r.file);
    r.file = nullptr;
}

} // namespace platform::sdl::recorder
