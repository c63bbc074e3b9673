// The window's command line: --record FILE, --replay FILE, --help, --version.
#pragma once

#include <string>

namespace platform::sdl {

struct window_options {
    std::string record; // write the session to this file as a headless script
    std::string replay; // play this recorded session back
};

// Reads the command line.  --help and --version print and end the process
// (status 0); a bad command line ends it with a message and status 2.
window_options read_options(int argc, char** argv);

} // namespace platform::sdl
