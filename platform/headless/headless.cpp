// The headless backend: a virtual clock, scripted keys and mouse, recorded
// tones and PNG shots.

#include "platform/headless/headless.h"

#include "platform/backend.h"
#include "platform/headless/player.h"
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

// Implements the platform backend hooks and the in-process test API over one shared state object,
// so both see the same script, clock and tones. In the executable, start parses the command line
// and installs the script, each poll hands control to the player, and stop reports leftover
// commands and writes the tones. In a test, reset and load_script take the place of start. The
// executable flag decides how a run ends early: the process exits with a status, or an exception
// reaches the test.
constexpr std::int64_t fixed_free_memory = 589824;

struct state {
    player p; // the script and the virtual clock
    // mouse
    bool no_mouse = false;
    // speaker
    int tone_hz = 0;
    // Meaningful only while tone_hz is above 0, which is what marks a tone as sounding.
    std::int64_t tone_start = 0;
    std::vector<tone> tones;
    // executable
    bool executable = false;
    // Empty when no file was asked for; write_tones_file then does nothing and reports success.
    std::string tones_file;
};
state s;

// Closes the sounding tone at the current virtual time; with none sounding it records nothing, so
// repeated calls are harmless. A 440 Hz tone begun at 100 ms and ended at 350 ms is stored as
// {100, 440, 250}.
void end_tone() {
    if (s.tone_hz > 0) s.tones.push_back({s.tone_start, s.tone_hz, s.p.ticks - s.tone_start});
    s.tone_hz = 0;
}

bool write_tones_file() {
    if (s.tones_file.empty()) return true;
    // The whole file is rewritten from the recorded list on each call, so the call in start and
    // the one in finish_run do not add up.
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
    // Must come before the file is written: the last tone moves into the list and gets its final
    // length.
    end_tone();
    platform::feed::flush_printer();
    if (!write_tones_file()) std::fprintf(stderr, "tervalor-headless: cannot write %s\n", s.tones_file.c_str());
}

[[noreturn]] void script_used_up() {
    if (s.executable) {
        std::fprintf(stderr, "tervalor-headless: script used up; the program asks for input again\n");
        // std::exit does not return to the caller, so the last tone and the printer output have to
        // be finished here.
        finish_run();
        std::fflush(nullptr);
        std::exit(3);
    }
    throw script_ended();
}

[[noreturn]] void shot_failed(const command& c) {
    std::string message = "cannot write the shot " + c.file;
    if (s.executable) script_error(c.line, message);
    throw std::runtime_error("headless script line " + std::to_string(c.line) + ": " + message);
}

// Delivers the script at an input poll.
void deliver(platform::backend::poll_kind kind) {
    // The used_up and shot_failed cases need no break because their handlers never return.
    switch (s.p.deliver(kind)) {
    case player::result::more: return;
    case player::result::used_up: script_used_up();
    case player::result::shot_failed: shot_failed(*s.p.failed_shot);
    }
}

constexpr const char* usage_line = "usage: tervalor-headless [--tones FILE] [--no-mouse] SCRIPT\n";

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "tervalor-headless: %s\n%s", message, usage_line);
    std::exit(2);
}

} // namespace

// ---------------------------------------------------------------- in-process API
void reset() {
    // The tones file and the executable flag describe how the process was launched, not the
    // simulated machine, so they survive the reset.
    std::string tones_file = s.tones_file;
    bool executable = s.executable;
    s = state{};
    s.tones_file = tones_file;
    s.executable = executable;
    platform::feed::reset_all();
    // Comes after the state is replaced, when no_mouse is false again and mouse_attached answers
    // true.
    platform::mouse_reset(); // the driver loaded and reset: cursor hidden, pointer centred
}

bool load_script(const std::string& text, int* error_line, std::string* error_message) {
    parse_result r = parse_script(text);
    if (error_line) *error_line = r.error_line;
    if (error_message) *error_message = r.error_message;
    // Returning before install keeps the previous script and its progress intact when the text
    // does not parse.
    if (r.error_line != 0) return false;
    s.p.install(std::move(r.commands));
    return true;
}

// Both tests are needed: the last command may have been reached while its action still waits to be
// consumed.
bool script_done() { return s.p.undelivered() == nullptr && s.p.next >= s.p.script.size(); }

void set_no_mouse(bool no_mouse) { s.no_mouse = no_mouse; }

const std::vector<tone>& tones() { return s.tones; }

std::string tones_text() {
    std::ostringstream out;
    for (const tone& t : s.tones) out << t.start_ms << ' ' << t.hz << ' ' << t.duration_ms << '\n';
    // A sounding tone is printed with its length so far but not closed, so a later call can show
    // it longer.
    if (s.tone_hz > 0) out << s.tone_start << ' ' << s.tone_hz << ' ' << (s.p.ticks - s.tone_start) << '\n';
    return out.str();
}

std::int64_t virtual_ms() { return s.p.ticks; }

void set_clock(int year, int month, int day, int hour, int minute, int second) {
    s.p.set_clock(platform::feed::seconds_from_civil(year, month, day, hour, minute, second), 0);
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
        if (a == "--version") {
            std::printf("tervalor-headless %s\n", TERVALOR_VERSION);
            std::exit(0);
        } else if (a == "--help" || a == "-h") {
            std::printf("%s"
                        "Runs Tervalor on a script of keys and clicks with a virtual clock, in the\n"
                        "current directory, and writes the shots the script asks for.\n"
                        "  --tones FILE  write every tone played: start (ms), frequency (Hz), length (ms)\n"
                        "  --no-mouse    run as on a PC without a mouse\n"
                        "  --version     print the version and exit\n"
                        "Exit status: 0 the program ended by itself, 3 the script was used up,\n"
                        "2 bad command line or script error.\n",
                        headless::usage_line);
            std::exit(0);
        } else if (a == "--tones") {
            // The next argument is taken as the file name whatever it looks like, even if it
            // starts with a dash.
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
    // Parse errors exit before the tones file is opened, so an existing one is left untouched.
    if (r.error_line != 0) headless::script_error(r.error_line, r.error_message);
    s.p.install(std::move(r.commands));
    // The tones file exists (empty) even when nothing plays.
    if (!headless::write_tones_file()) headless::usage(("cannot write " + s.tones_file).c_str());
}

void stop() {
    if (!s.executable) return;
    const headless::command* left = s.p.undelivered();
    // A pending action takes precedence; only without one is the next unreached command the first
    // unused line.
    if (left == nullptr && s.p.next < s.p.script.size()) left = &s.p.script[s.p.next];
    if (left != nullptr)
        std::fprintf(stderr, "tervalor-headless: the program ended before script line %d was used\n", left->line);
    headless::finish_run();
}

void poll(poll_kind kind) { headless::deliver(kind); }

void sleep_ms(int ms) { s.p.sleep(ms); }

std::int64_t ticks_ms() { return s.p.ticks; }

std::int64_t calendar_seconds() { return s.p.calendar_seconds(); }

date_time now() { return s.p.now(); }

void tone(int hz) {
    // The old tone must be closed before tone_start is overwritten. Asking for the same frequency
    // again therefore gives two entries, and 0 or less only silences.
    headless::end_tone();
    if (hz > 0) {
        s.tone_hz = hz;
        s.tone_start = s.p.ticks;
    }
}

bool mouse_attached() { return !s.no_mouse; }

void warp_pointer(int, int) {}

std::int64_t free_memory() { return headless::fixed_free_memory; }

} // namespace platform::backend
