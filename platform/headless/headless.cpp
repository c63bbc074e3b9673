// The headless backend: a virtual clock, scripted keys and mouse, recorded
// tones and PNG shots.

#include "platform/headless/headless.h"

#include "platform/backend.h"
#include "platform/headless/script.h"
#include "platform/png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace headless {

namespace {

constexpr std::int64_t default_clock = 1767268800; // 2026-01-01 12:00:00, taken as local time
constexpr std::int64_t fixed_free_memory = 589824;
// Polls in a row without any time passing, while a wait is pending, after
// which the wait's time is let pass.
constexpr int idle_poll_limit = 5000;
constexpr int key_only_poll_limit = 50;

struct state {
    // clock
    std::int64_t ticks = 0;               // run time, ms
    std::int64_t clock_base = default_clock; // calendar seconds at clock_set_ticks
    std::int64_t clock_set_ticks = 0;
    // mouse
    bool no_mouse = false;
    // speaker
    int tone_hz = 0;
    std::int64_t tone_start = 0;
    std::vector<tone> tones;
    // script
    std::vector<command> script;
    std::size_t next = 0;
    const command* pending = nullptr;     // the action being delivered
    bool key_pushed = false;
    std::int64_t wait_until = 0;
    std::int64_t polls_left = 0;          // polls: input polls still to pass
    int idle_polls = 0;
    int key_polls = 0; // keyboard polls while a click waits for a mouse poll
    // executable
    bool executable = false;
    std::string tones_file;
};
state s;

void end_tone() {
    if (s.tone_hz > 0) s.tones.push_back({s.tone_start, s.tone_hz, s.ticks - s.tone_start});
    s.tone_hz = 0;
}

bool write_tones_file() {
    if (s.tones_file.empty()) return true;
    std::ofstream out(s.tones_file, std::ios::binary | std::ios::trunc);
    out << tones_text();
    return static_cast<bool>(out);
}

[[noreturn]] void script_error(int line, const std::string& message) {
    std::fprintf(stderr, "tervalor-headless: script line %d: %s\n", line, message.c_str());
    std::fflush(stderr);
    std::exit(2);
}

void finish_run() {
    end_tone();
    platform::feed::flush_printer();
    if (!write_tones_file()) std::fprintf(stderr, "tervalor-headless: cannot write %s\n", s.tones_file.c_str());
}

[[noreturn]] void script_used_up() {
    if (s.executable) {
        std::fprintf(stderr, "tervalor-headless: script used up; the program asks for input again\n");
        finish_run();
        std::fflush(nullptr);
        std::exit(3);
    }
    throw script_ended();
}

void take_shot(const command& c) {
    std::vector<std::uint8_t> image = screen(c.raw);
    if (platform::png::write_indexed(c.file.c_str(), image.data(), platform::screen_width,
                                     platform::screen_height))
        return;
    std::string message = "cannot write the shot " + c.file;
    if (s.executable) script_error(c.line, message);
    throw std::runtime_error("headless script line " + std::to_string(c.line) + ": " + message);
}

void apply(const command& c) {
    switch (c.kind) {
    case command::move: platform::feed::pointer(c.x, c.y); break;
    case command::clock:
        s.clock_base = c.seconds;
        s.clock_set_ticks = s.ticks - c.ms; // ms into that second
        break;
    case command::shot: take_shot(c); break;
    default: break;
    }
}

// Delivers the script at an input poll.
void deliver(platform::backend::poll_kind kind) {
    using platform::backend::poll_kind;
    for (;;) {
        if (s.pending != nullptr) {
            const command& a = *s.pending;
            switch (a.kind) {
            case command::key:
                if (!s.key_pushed) {
                    if (a.byte_count == 2) platform::feed::extended(a.bytes[1]);
                    else platform::feed::key(a.bytes[0]);
                    s.key_pushed = true;
                    return;
                }
                if (platform::feed::keys_pending()) return;
                s.pending = nullptr; // read to its last byte
                continue;
            case command::polls:
                if (s.polls_left == 0) {
                    s.pending = nullptr;
                    continue;
                }
                --s.polls_left;
                return;
            case command::press:
            case command::release:
                if (kind != poll_kind::mouse) return; // kept for the next mouse poll
                platform::feed::pointer(a.x, a.y);
                if (a.kind == command::press) platform::feed::button_down(a.buttons);
                else platform::feed::button_up(a.buttons);
                s.pending = nullptr;
                return; // what follows waits for the next poll
            case command::click:
                if (kind == poll_kind::mouse) {
                    platform::feed::pointer(a.x, a.y);
                    platform::feed::button_down(a.buttons);
                    platform::feed::button_up(a.buttons);
                    s.pending = nullptr;
                    return; // what follows waits for the next poll
                }
                // A key wait never sees the mouse; nor does a loop that only
                // ever tests the keyboard (a flashing message): the click is
                // dropped after that many keyboard tests in a row.
                if (kind == poll_kind::key_wait || ++s.key_polls > key_only_poll_limit) {
                    s.pending = nullptr;
                    continue;
                }
                return;
            case command::close:
                if (!s.key_pushed) {
                    platform::feed::close_request();
                    s.key_pushed = true;
                    return;
                }
                if (!platform::feed::close_seen()) return;
                s.pending = nullptr; // the program took notice of it
                continue;
            case command::wait:
                if (s.ticks >= s.wait_until) {
                    s.pending = nullptr;
                    continue;
                }
                if (kind == poll_kind::key_wait || ++s.idle_polls > idle_poll_limit) {
                    s.ticks = s.wait_until;
                    s.pending = nullptr;
                    continue;
                }
                return;
            default:
                s.pending = nullptr;
                continue;
            }
        }
        if (s.next >= s.script.size()) script_used_up();
        const command& c = s.script[s.next++];
        if (!c.is_action()) {
            apply(c);
            continue;
        }
        s.pending = &c;
        s.key_pushed = false;
        s.idle_polls = 0;
        s.key_polls = 0;
        if (c.kind == command::click) platform::feed::pointer(c.x, c.y);
        if (c.kind == command::wait) s.wait_until = s.ticks + c.ms;
        if (c.kind == command::polls) s.polls_left = c.ms;
    }
}

// The action being delivered, unless it is a key already read to its last
// byte or a close already noticed (which the next poll would see).
const command* undelivered() {
    if (s.pending != nullptr && s.pending->kind == command::key && s.key_pushed && !platform::feed::keys_pending())
        return nullptr;
    if (s.pending != nullptr && s.pending->kind == command::close && s.key_pushed && platform::feed::close_seen())
        return nullptr;
    return s.pending;
}

void install(std::vector<command> commands) {
    s.script = std::move(commands);
    s.next = 0;
    s.pending = nullptr;
    s.key_pushed = false;
    // Clock and move before the first action: before the program starts.
    while (s.next < s.script.size()) {
        const command& c = s.script[s.next];
        if (c.kind != command::clock && c.kind != command::move) break;
        apply(c);
        ++s.next;
    }
}

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "tervalor-headless: %s\nusage: tervalor-headless [--tones FILE] [--no-mouse] SCRIPT\n",
                 message);
    std::exit(2);
}

} // namespace

// ---------------------------------------------------------------- in-process API
void reset() {
    std::string tones_file = s.tones_file;
    bool executable = s.executable;
    s = state{};
    s.tones_file = tones_file;
    s.executable = executable;
    platform::feed::reset_all();
    platform::mouse_reset(); // the driver loaded and reset: cursor hidden, pointer centred
}

bool load_script(const std::string& text, int* error_line, std::string* error_message) {
    parse_result r = parse_script(text);
    if (error_line) *error_line = r.error_line;
    if (error_message) *error_message = r.error_message;
    if (r.error_line != 0) return false;
    install(std::move(r.commands));
    return true;
}

bool script_done() { return undelivered() == nullptr && s.next >= s.script.size(); }

void set_no_mouse(bool no_mouse) { s.no_mouse = no_mouse; }

const std::vector<tone>& tones() { return s.tones; }

std::string tones_text() {
    std::ostringstream out;
    for (const tone& t : s.tones) out << t.start_ms << ' ' << t.hz << ' ' << t.duration_ms << '\n';
    if (s.tone_hz > 0) out << s.tone_start << ' ' << s.tone_hz << ' ' << (s.ticks - s.tone_start) << '\n';
    return out.str();
}

std::int64_t virtual_ms() { return s.ticks; }

void set_clock(int year, int month, int day, int hour, int minute, int second) {
    s.clock_base = platform::feed::seconds_from_civil(year, month, day, hour, minute, second);
    s.clock_set_ticks = s.ticks;
}

std::vector<std::uint8_t> screen(bool raw) {
    std::vector<std::uint8_t> image(platform::screen_width * platform::screen_height);
    if (raw) std::memcpy(image.data(), platform::framebuffer(), image.size());
    else platform::feed::compose_screen(image.data());
    return image;
}

} // namespace headless

// ---------------------------------------------------------------- backend hooks
namespace platform::backend {

using headless::s;

void start(int argc, char** argv) {
    s.executable = true;
    const char* script_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tones") {
            if (++i >= argc) headless::usage("--tones needs a file");
            s.tones_file = argv[i];
        } else if (a == "--no-mouse") {
            s.no_mouse = true;
        } else if (a.size() > 1 && a[0] == '-') {
            headless::usage(("unknown option " + a).c_str());
        } else if (script_path == nullptr) {
            script_path = argv[i];
        } else {
            headless::usage("only one script");
        }
    }
    if (script_path == nullptr) headless::usage("no script");
    std::ifstream in(script_path, std::ios::binary);
    if (!in) headless::usage((std::string("cannot read the script ") + script_path).c_str());
    std::ostringstream text;
    text << in.rdbuf();
    headless::parse_result r = headless::parse_script(text.str());
    if (r.error_line != 0) headless::script_error(r.error_line, r.error_message);
    headless::install(std::move(r.commands));
    // The tones file exists (empty) even when nothing plays.
    if (!headless::write_tones_file()) headless::usage(("cannot write " + s.tones_file).c_str());
}

void stop() {
    if (!s.executable) return;
    const headless::command* left = headless::undelivered();
    if (left == nullptr && s.next < s.script.size()) left = &s.script[s.next];
    if (left != nullptr)
        std::fprintf(stderr, "tervalor-headless: the program ended before script line %d was used\n", left->line);
    headless::finish_run();
}

void poll(poll_kind kind) { headless::deliver(kind); }

void sleep_ms(int ms) {
    if (ms > 0) {
        s.ticks += ms;
        s.idle_polls = 0;
    }
}

std::int64_t ticks_ms() { return s.ticks; }

std::int64_t calendar_seconds() {
    return s.clock_base + (s.ticks - s.clock_set_ticks) / 1000;
}

date_time now() {
    std::int64_t elapsed = s.ticks - s.clock_set_ticks;
    return feed::civil_from_seconds(s.clock_base + elapsed / 1000, static_cast<int>(elapsed % 1000 / 10));
}

void tone(int hz) {
    headless::end_tone();
    if (hz > 0) {
        s.tone_hz = hz;
        s.tone_start = s.ticks;
    }
}

bool mouse_attached() { return !s.no_mouse; }

void warp_pointer(int, int) {}

std::int64_t free_memory() { return headless::fixed_free_memory; }

} // namespace platform::backend
