// Requests from outside the game to end the program: close requests (the
// window closed, the headless close command) and the system's end signals.

#include "platform/backend.h"
#include "platform/platform.h"

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

int close_count = 0;   // close requests received
int close_counted = 0; // of them, taken notice of by the game
volatile std::sig_atomic_t end_signal = 0;

extern "C" void on_end_signal(int) { end_signal = 1; }

} // namespace

int close_requests() {
    close_counted = close_count;
    return close_count;
}

bool end_requested() { return end_signal != 0; }

// read_key, with no key waiting: whether it ends as Escape.
bool key_read_ends() {
    if (end_signal != 0) return true;
    if (close_counted == close_count) return false;
    close_counted = close_count;
    return true;
}

namespace feed {

void close_request() { ++close_count; }

bool close_seen() { return close_counted == close_count; }

void forget_requests() {
    close_count = close_counted = 0;
    end_signal = 0;
}

void catch_end_signals() {
    struct sigaction a {};
    a.sa_handler = on_end_signal;
    sigemptyset(&a.sa_mask);
    for (int s : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(s, &a, nullptr);
}

} // namespace feed

} // namespace platform
