// The headless script: its text parsed into commands (see headless.h for the
// language).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

struct command {
    enum kind_t { key, click, move, wait, clock, shot, close, polls, press, release } kind = key;
    int line = 0;                  // 1-based line of the script
    std::uint8_t bytes[2] = {0, 0}; // key: the byte, or 0 and the scan code
    int byte_count = 0;
    int x = 0, y = 0;              // click, move
    int buttons = 0;               // click, press, release: bit 0 left, 1 right, 2 middle
    std::int64_t ms = 0;           // wait; polls: the count; clock: milliseconds into the second
    std::int64_t seconds = 0;      // clock: local calendar seconds
    std::string file;              // shot
    bool raw = false;              // shot
    bool is_action() const { return kind != move && kind != clock && kind != shot; }
};

struct parse_result {
    std::vector<command> commands;
    int error_line = 0;            // 0 when the script is good
    std::string error_message;
};

parse_result parse_script(std::string_view text);

// One key of the script language ("Escape", "Alt+P", "é") to its bytes;
// false when there is no such key.  Shared with the parser's type command.
bool key_bytes(std::string_view name, std::uint8_t bytes[2], int* count);

// The other way: the script's name of a key's bytes (one byte, or 0 and a
// scan code), which key_bytes reads back as the same bytes.
std::string key_name(const std::uint8_t bytes[2], int count);

} // namespace headless
