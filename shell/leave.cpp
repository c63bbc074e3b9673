// Leaving on a request from outside the game, and the exit steps.

#include "shell/leave.h"

#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/config_file.h"
#include "storage/files.h"

#include <cstdlib>

namespace {

int state = leave_none;
int requests_seen = 0; // close requests taken in so far
bool ending = false;   // the exit steps of end_program_now run

} // namespace

int leave_check() {
    // A message of the exit steps themselves (a file that cannot be opened)
    // is not waited on, nor does it start them again.
    if (ending) return leave_unwinding;
    if (platform::end_requested()) end_program_now();
    const int n = platform::close_requests();
    if (n < requests_seen) { // the platform was reset (tests run one after another)
        requests_seen = n;
        state = leave_none;
    }
    if (n > requests_seen) {
        const bool first = state == leave_none && n == requests_seen + 1;
        requests_seen = n;
        if (!first) end_program_now();
        state = leave_unwinding;
    }
    return state;
}

void take_leave_request() {
    if (leave_check() == leave_unwinding) state = leave_taken;
}

void finish_program() {
    store_exit_save_name();
    empty_work_file(); // TRAVAIL.FIC left existing and empty
    closegraph();
}

void end_program_now() {
    ending = true;
    finish_program();
    platform::stop();
    std::exit(0);
}
