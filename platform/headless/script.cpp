#include "platform/headless/script.h"

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <initializer_list>

namespace headless {

namespace {

struct named_key {
    const char* name;
    int plain;          // ordinary byte, or -1
    int scan;           // extended scan code when plain is -1
    int shift_scan;     // with Shift (-1: as without)
    int ctrl;           // with Ctrl: an ordinary byte (>= 0), -(scan + 1000) for an extended one, or -1 none
    int alt_scan;       // with Alt (-1 none)
};

// ctrl field: value >= 0 is an ordinary byte; value <= -1000 is the extended
// scan code -(value + 1000); -1 means no such key.
constexpr int ext(int scan) { return -(scan + 1000); }

constexpr std::array<named_key, 31> named_keys = {{
    {"Escape", 27, 0, -1, 27, 1},
    {"Enter", 13, 0, -1, 10, 28},
    {"Space", 32, 0, -1, 32, -1},
    {"Backspace", 8, 0, -1, 127, 14},
    {"Tab", 9, 0, 15, ext(148), 165},
    {"Up", -1, 72, -1, ext(141), 152},
    {"Down", -1, 80, -1, ext(145), 160},
    {"Left", -1, 75, -1, ext(115), 155},
    {"Right", -1, 77, -1, ext(116), 157},
    {"Home", -1, 71, -1, ext(119), 151},
    {"End", -1, 79, -1, ext(117), 159},
    {"PageUp", -1, 73, -1, ext(132), 153},
    {"PageDown", -1, 81, -1, ext(118), 161},
    {"Insert", -1, 82, -1, ext(146), 162},
    {"Delete", -1, 83, -1, ext(147), 163},
    {"F1", -1, 59, 84, ext(94), 104},
    {"F2", -1, 60, 85, ext(95), 105},
    {"F3", -1, 61, 86, ext(96), 106},
    {"F4", -1, 62, 87, ext(97), 107},
    {"F5", -1, 63, 88, ext(98), 108},
    {"F6", -1, 64, 89, ext(99), 109},
    {"F7", -1, 65, 90, ext(100), 110},
    {"F8", -1, 66, 91, ext(101), 111},
    {"F9", -1, 67, 92, ext(102), 112},
    {"F10", -1, 68, 93, ext(103), 113},
    {"F11", -1, 133, 135, ext(137), 139},
    {"F12", -1, 134, 136, ext(138), 140},
    // Keypad minus arrives as an extended key (it is told from the "-" of
    // the digit row); keypad plus as the character "+".
    {"KP_Minus", -1, 0x4A, -1, ext(142), 0x4A},
    {"KP_Plus", '+', 0, -1, ext(144), 0x4E},
    {"Esc", 27, 0, -1, 27, 1},
    {"Return", 13, 0, -1, 10, 28},
}};


bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void set_plain(std::uint8_t bytes[2], int* count, int b) {
    bytes[0] = static_cast<std::uint8_t>(b);
    *count = 1;
}

void set_extended(std::uint8_t bytes[2], int* count, int scan) {
    bytes[0] = 0;
    bytes[1] = static_cast<std::uint8_t>(scan);
    *count = 2;
}

// A single UTF-8 character, or -1.
int single_character(std::string_view s) {
    if (s.empty()) return -1;
    std::size_t i = 0;
    char32_t c = cp437::next_utf8(s, i);
    if (i != s.size() || c == 0xFFFD) return -1;
    return cp437::from_unicode(c);
}

bool parse_int(std::string_view s, std::int64_t* out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parse_clock(std::string_view date, std::string_view time, std::int64_t* seconds, std::int64_t* ms) {
    int y, mo, d, h, mi, se;
    char tail;
    std::string ds(date), ts(time);
    *ms = 0;
    if (ts.size() == 12 && ts[8] == '.') { // milliseconds
        if (!parse_int(time.substr(9), ms) || *ms < 0) return false;
        ts.resize(8);
    }
    if (ds.size() != 10 || ts.size() != 8) return false;
    if (std::sscanf(ds.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3) return false;
    if (std::sscanf(ts.c_str(), "%2d:%2d:%2d%c", &h, &mi, &se, &tail) != 3) return false;
    if (y < 1980 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        se < 0 || se > 59)
        return false;
    static constexpr int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > month_days[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
    *seconds = platform::feed::seconds_from_civil(y, mo, d, h, mi, se);
    return true;
}

} // namespace

bool key_bytes(std::string_view name, std::uint8_t bytes[2], int* count) {
    // Any byte by its number: Byte+N an ordinary one, Scan+N an extended one.
    for (const char* prefix : {"Byte+", "Scan+"}) {
        std::int64_t n;
        if (name.size() > 5 && equal_nocase(name.substr(0, 5), prefix) && parse_int(name.substr(5), &n) && n >= 0 &&
            n <= 255) {
            if (prefix[0] == 'B') set_plain(bytes, count, static_cast<int>(n));
            else set_extended(bytes, count, static_cast<int>(n));
            return true;
        }
    }
    enum { none, alt, ctrl, shift } modifier = none;
    int c = single_character(name);
    if (c < 0) {
        if (name.size() > 4 && equal_nocase(name.substr(0, 4), "Alt+")) {
            modifier = alt;
            name.remove_prefix(4);
        } else if (name.size() > 5 && equal_nocase(name.substr(0, 5), "Ctrl+")) {
            modifier = ctrl;
            name.remove_prefix(5);
        } else if (name.size() > 6 && equal_nocase(name.substr(0, 6), "Shift+")) {
            modifier = shift;
            name.remove_prefix(6);
        }
        c = single_character(name);
    }

    if (c >= 0) { // one character
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        int upper = letter ? (c & ~0x20) : c;
        switch (modifier) {
        case none: set_plain(bytes, count, c); return true;
        case shift: set_plain(bytes, count, upper); return true;
        case ctrl:
            if (!letter) return false;
            set_plain(bytes, count, upper - 'A' + 1);
            return true;
        case alt:
            if (letter) {
                set_extended(bytes, count, platform::pc::letter_scan[upper - 'A']);
                return true;
            }
            if (c >= '1' && c <= '9') { set_extended(bytes, count, 120 + (c - '1')); return true; }
            if (c == '0') { set_extended(bytes, count, 129); return true; }
            if (c == '-') { set_extended(bytes, count, 130); return true; }
            if (c == '=') { set_extended(bytes, count, 131); return true; }
            return false;
        }
    }

    for (const named_key& k : named_keys) {
        if (!equal_nocase(name, k.name)) continue;
        switch (modifier) {
        case none:
        plain:
            if (k.plain >= 0) set_plain(bytes, count, k.plain);
            else set_extended(bytes, count, k.scan);
            return true;
        case shift:
            if (k.shift_scan >= 0) { set_extended(bytes, count, k.shift_scan); return true; }
            goto plain;
        case ctrl:
            if (k.ctrl >= 0) { set_plain(bytes, count, k.ctrl); return true; }
            if (k.ctrl <= -1000) { set_extended(bytes, count, -k.ctrl - 1000); return true; }
            return false;
        case alt:
            if (k.alt_scan < 0) return false;
            set_extended(bytes, count, k.alt_scan);
            return true;
        }
    }
    return false;
}

std::string key_name(const std::uint8_t bytes[2], int count) {
    auto same = [&](const std::string& name) {
        std::uint8_t b[2];
        int n = 0;
        return key_bytes(name, b, &n) && n == count && b[0] == bytes[0] && (n == 1 || b[1] == bytes[1]);
    };
    if (count == 1 && bytes[0] > 32 && bytes[0] != 127) {
        char one[2] = {static_cast<char>(bytes[0]), 0};
        std::string c = cp437::to_utf8(one);
        if (same(c)) return c;
    }
    for (const char* modifier : {"", "Shift+", "Ctrl+", "Alt+"}) {
        for (const named_key& k : named_keys)
            if (same(std::string(modifier) + k.name)) return std::string(modifier) + k.name;
        if (modifier[0] == 'C' || modifier[0] == 'A')
            for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-="; *c; ++c)
                if (same(std::string(modifier) + *c)) return std::string(modifier) + *c;
    }
    return (count == 1 ? "Byte+" : "Scan+") + std::to_string(count == 1 ? bytes[0] : bytes[1]);
}

parse_result parse_script(std::string_view text) {
    parse_result result;
    int line_no = 0;
    std::size_t pos = 0;
    auto fail = [&](std::string message) {
        result.commands.clear();
        result.error_line = line_no;
        result.error_message = std::move(message);
        return result;
    };
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        line.remove_prefix(start);
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::size_t sp = line.find_first_of(" \t");
        std::string_view verb = line.substr(0, sp);
        std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
        std::vector<std::string_view> args = words(rest);

        command cmd;
        cmd.line = line_no;
        if (verb == "key") {
            if (args.size() != 1) {
                // A lone space character is not a word: name it Space.
                return fail(args.empty() ? "key needs a key (a character or a name such as Enter)"
                                         : "key takes one key; use type for several characters");
            }
            cmd.kind = command::key;
            if (!key_bytes(args[0], cmd.bytes, &cmd.byte_count))
                return fail("unknown key '" + std::string(args[0]) + "'");
            result.commands.push_back(cmd);
        } else if (verb == "type") {
            if (rest.empty()) return fail("type needs a text");
            std::size_t i = 0;
            while (i < rest.size()) {
                std::size_t from = i;
                char32_t c = cp437::next_utf8(rest, i);
                int b = c == 0xFFFD ? -1 : cp437::from_unicode(c);
                if (b < 0)
                    return fail("type: '" + std::string(rest.substr(from, i - from)) +
                                "' is not in code page 437");
                command k;
                k.kind = command::key;
                k.line = line_no;
                set_plain(k.bytes, &k.byte_count, b);
                result.commands.push_back(k);
            }
        } else if (verb == "click" || verb == "move" || verb == "press" || verb == "release") {
            bool click = verb != "move";
            std::int64_t x, y;
            if (args.size() < 2 || args.size() > (click ? 3u : 2u))
                return fail(click ? std::string(verb) + " takes X Y and optionally left, right, middle or left+right"
                                  : std::string("move takes X Y"));
            if (!parse_int(args[0], &x) || !parse_int(args[1], &y) || x < -10000 || x > 10000 ||
                y < -10000 || y > 10000)
                return fail("bad position '" + std::string(args[0]) + " " + std::string(args[1]) + "'");
            cmd.kind = verb == "click" ? command::click : verb == "press" ? command::press
                       : verb == "release"  ? command::release : command::move;
            cmd.x = static_cast<int>(x);
            cmd.y = static_cast<int>(y);
            cmd.buttons = 1;
            if (args.size() == 3) {
                std::string_view b = args[2];
                if (b == "left") cmd.buttons = 1;
                else if (b == "right") cmd.buttons = 2;
                else if (b == "middle") cmd.buttons = 4;
                else if (b == "left+right" || b == "right+left") cmd.buttons = 3;
                else return fail("unknown button '" + std::string(b) + "'");
            }
            result.commands.push_back(cmd);
        } else if (verb == "wait") {
            std::int64_t ms;
            if (args.size() != 1 || !parse_int(args[0], &ms) || ms < 0 || ms > 100000000)
                return fail("wait takes a number of milliseconds");
            cmd.kind = command::wait;
            cmd.ms = ms;
            result.commands.push_back(cmd);
        } else if (verb == "polls") {
            std::int64_t n;
            if (args.size() != 1 || !parse_int(args[0], &n) || n < 0 || n > 1000000000)
                return fail("polls takes a number of input polls");
            cmd.kind = command::polls;
            cmd.ms = n;
            result.commands.push_back(cmd);
        } else if (verb == "close") {
            if (!args.empty()) return fail("close takes nothing");
            cmd.kind = command::close;
            result.commands.push_back(cmd);
        } else if (verb == "clock") {
            if (args.size() != 2 || !parse_clock(args[0], args[1], &cmd.seconds, &cmd.ms))
                return fail("clock takes YYYY-MM-DD HH:MM:SS[.mmm]");
            cmd.kind = command::clock;
            result.commands.push_back(cmd);
        } else if (verb == "shot") {
            if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "raw"))
                return fail("shot takes FILE.png and optionally raw");
            cmd.kind = command::shot;
            cmd.file = std::string(args[0]);
            cmd.raw = args.size() == 2;
            result.commands.push_back(cmd);
        } else {
            return fail("unknown command '" + std::string(verb) + "'");
        }
        if (end == text.size()) break;
    }
    return result;
}

} // namespace headless
