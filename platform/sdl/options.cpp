/*
 * Turns the command line into a window_options in one pass, then checks the result as a whole.
 * Help, version and every error end the process inside the pass, so a caller that gets a value
 * back holds at most one of the two file names.
 */
#include "platform/sdl/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::sdl {

namespace {

constexpr const char* usage_text =
    "usage: tervalor [--record FILE | --replay FILE]\n"
    "Plays Tervalor in a window; its files are those of the current folder.\n"
    "  --record FILE  also write the session to FILE, a script for tervalor-headless\n"
    "  --replay FILE  play a recorded session back (hold Escape to stop it)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

// Goes to stderr with the usage text, while --help prints to stdout. Since it never returns, the
// checks that call it need no else branch.
[[noreturn]] void bad(const char* message, const char* what) {
    std::fprintf(stderr, "tervalor: %s%s\n%s", message, what, usage_text);
    std::exit(2);
}

} // namespace

window_options read_options(int argc, char** argv) {
    window_options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(usage_text, stdout);
            std::exit(0);
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("tervalor %s\n", TERVALOR_VERSION);
            std::exit(0);
        }
        const bool record = std::strcmp(a, "--record") == 0;
        if (record || std::strcmp(a, "--replay") == 0) {
            // Leaving here when nothing follows is what keeps the argv[++i] below in range.
            if (i + 1 >= argc) bad(a, " needs a file");
            std::string& target = record ? o.record : o.replay;
            if (!target.empty()) bad(a, " given twice");
            target = argv[++i];
            continue;
        }
        bad("unknown argument ", a);
    }
    // Tested after the loop so that either order of the two options is caught.
    if (!o.record.empty() && !o.replay.empty()) bad("--record and --replay go one at a time", "");
    return o;
}

} // namespace platform::sdl
