// The headless script: its lines parsed into commands.
#include "platform/headless/script.h"

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

#include <charconv>
#include <cstdio>

namespace headless {

namespace {

// Turns the script's text into the list of commands that the player steps through in order.
// parse_script cuts the text into lines, takes the first word as the verb and checks the operands
// with the helpers above it, while key names go to key_bytes and typed text to pc::type_text. The
// first bad line ends the parse: the commands gathered so far are dropped, and the result carries
// the line number and a message passed through printable.
bool parse_int(std::string_view s, std::int64_t* out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    // The number must fill the whole word. "12x" fails but has already stored 12, so callers use
    // the value only after a true result.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The words are views into s, not copies, so the script text must outlive them.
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
    // Catches anything after the third number: a clean match converts exactly 3 items, and a
    // trailing character makes it 4.
    char tail;
    std::string ds(date), ts(time);
    *ms = 0;
    // "12:00:05.250" gives 250 ms and is then cut to "12:00:05" for the scan below.
    if (ts.size() == 12 && ts[8] == '.') { // milliseconds
        if (!parse_int(time.substr(9), ms) || *ms < 0) return false;
        ts.resize(8);
    }
    // sscanf would accept shorter fields, so the lengths are fixed first: "2026-1-5" is refused
    // here.
    if (ds.size() != 10 || ts.size() != 8) return false;
    if (std::sscanf(ds.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3) return false;
    if (std::sscanf(ts.c_str(), "%2d:%2d:%2d%c", &h, &mi, &se, &tail) != 3) return false;
    // The month must be in range before it indexes month_days. The day's upper limit waits for
    // that table.
    if (y < 1980 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        se < 0 || se > 59)
        return false;
    static constexpr int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February has 29 in the table, so other years are sorted out here: 2096-02-29 passes,
    // 2100-02-29 does not.
    if (d > month_days[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
    *seconds = platform::feed::seconds_from_civil(y, mo, d, h, mi, se);
    return true;
}

// A message about a damaged line, fit for the terminal: control bytes and
// bytes that are not UTF-8 shown as '?', and no more than 100 characters of
// a long line.
std::string printable(std::string_view s) {
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < s.size() && shown < 100; ++shown) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Length of the sequence by its lead byte; 0 for a byte that cannot start one.
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes before the loop that reads the following bytes, so a sequence cut
        // off at the end is not read past s.
        bool whole = n > 0 && i + n <= s.size() && (n > 1 || (c >= 0x20 && c != 0x7F));
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Leads 0xC0 and 0xC1 are overlong forms, and 0xC2 with 0x80 to 0x9F is a control
        // character in two bytes.
        if (whole && n == 2) whole = c >= 0xC2 && !(c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0);
        if (whole) out.append(s.substr(i, n));
        else out += '?';
        // After a bad byte only that byte is skipped, so a good character right behind it still
        // shows.
        i += whole ? n : 1;
        if (shown == 99 && i < s.size()) out += "...";
    }
    return out;
}

} // namespace

// On success error_line stays 0, even for an empty script, which gives no commands.
parse_result parse_script(std::string_view text) {
    parse_result result;
    int line_no = 0;
    std::size_t pos = 0;
    // line_no is captured by reference, so the error names the line being parsed at the time of
    // the call.
    auto fail = [&](std::string message) {
        result.commands.clear();
        result.error_line = line_no;
        result.error_message = printable(message);
        return result;
    };
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // Accepts scripts with CR LF line ends; otherwise the CR would become part of the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        line.remove_prefix(start);
        // "#" starts a comment only as the first character after blanks, so "key #" still presses
        // that key.
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::size_t sp = line.find_first_of(" \t");
        std::string_view verb = line.substr(0, sp);
        // Only one blank after the verb is dropped, because type keeps the others: "type" followed
        // by two spaces and "hi" types a space first.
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
                // Fresh for each character, so the count below belongs to that character alone.
                // One that folds to several letters is refused: œ would give two bytes.
                platform::pc::key_bytes typed;
                if (c != 0xFFFD) platform::pc::type_text(rest.substr(from, i - from), typed);
                if (typed.count != 1)
                    return fail("type: '" + std::string(rest.substr(from, i - from)) +
                                "' is not in code page 437");
                // Each character is a key command of its own, so the player waits for one to be
                // read before handing over the next. "type Hi" gives the bytes 72 and 105, both
                // with this line's number.
                command k;
                k.kind = command::key;
                k.line = line_no;
                k.bytes[0] = typed.byte[0];
                k.byte_count = 1;
                result.commands.push_back(k);
            }
        } else if (verb == "click" || verb == "move" || verb == "press" || verb == "release") {
            // True for press and release as well: all but move may name a button.
            bool click = verb != "move";
            std::int64_t x, y;
            if (args.size() < 2 || args.size() > (click ? 3u : 2u))
                return fail(click ? std::string(verb) + " takes X Y and optionally left, right, middle or left+right"
                                  : std::string("move takes X Y"));
            // x and y are unset until parse_int succeeds, so the range tests must follow it. The
            // range also makes the casts to int lossless; negative positions are allowed.
            if (!parse_int(args[0], &x) || !parse_int(args[1], &y) || x < -10000 || x > 10000 ||
                y < -10000 || y > 10000)
                return fail("bad position '" + std::string(args[0]) + " " + std::string(args[1]) + "'");
            cmd.kind = verb == "click" ? command::click : verb == "press" ? command::press
                       : verb == "release"  ? command::release : command::move;
            cmd.x = static_cast<int>(x);
            cmd.y = static_cast<int>(y);
            // Left is the default. The values are bits, so left+right is 1 + 2 = 3.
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
        } else if (verb == "wait" || verb == "polls") {
            const bool wait = verb == "wait";
            std::int64_t n;
            // Zero is allowed and holds nothing up: the player drops such a command as soon as it
            // looks at it.
            if (args.size() != 1 || !parse_int(args[0], &n) || n < 0 || n > (wait ? 100000000 : 1000000000))
                return fail(wait ? "wait takes a number of milliseconds" : "polls takes a number of input polls");
            cmd.kind = wait ? command::wait : command::polls;
            // polls keeps its count in ms too; the player reads it by kind.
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
            // The file name is a single word, so it cannot contain a blank.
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
