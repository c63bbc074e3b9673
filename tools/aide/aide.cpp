// tervalor-aide: the help file AIDE.TXT, built from its readable source and
// checked, so that editing the help never breaks the record arithmetic the
// viewer relies on.
//
//   tervalor-aide build SOURCE OUTPUT   source (UTF-8) -> AIDE.TXT (code page 437)
//   tervalor-aide check AIDE.TXT        the layout of an existing file
//
// Exit 0 when the file is sound (and, for build, written); 1 with one line
// on standard error for each problem found; 2 on a bad command line.
//
// The source, one topic after the other, in record order:
//   # ...          a comment (a '#' in the first column), skipped anywhere
//   @ N KEY        a topic record: its number N (0, 1, 2, ... in order) and
//                  its key, at most 27 characters, padded with spaces
//   = HEADING      the heading (the 8 x 8 font), right after the "@" line
//   any other line the body, at most 18 lines (the small font); empty lines
//                  count, those at the end of a topic are dropped
//
// AIDE.TXT: every line 47 characters (the text padded with spaces) then CR
// LF, 21 lines a record: 1029 bytes.  Line 0 the key, line 1 the heading,
// lines 2..19 the body, line 20 blank.  The last record's line 20 is 28
// spaces and CR LF, so that the last record is 1010 bytes long and the file
// size minus 1010 is the offset of the last record.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "help/help.h"
#include "platform/cp437.h"
#include "platform/graphics.h"

namespace {

constexpr int record_size = help_record_size, last_record_size = help_last_record_size;
constexpr int line_size = help_line_size, line_chars = 47, shown = help_line_shown;
constexpr int key_size = help_key_size;
constexpr int lines_per_record = 21, body_lines = help_body_lines;
constexpr int last_line_chars = 28; // line 20 of the last record
// The text starts at x 345; the face of the well ends at x 619, inside its
// groove: a line may take 275 pixels.
constexpr int text_x = 345, text_right_limit = 620;

std::vector<std::string> problems;

void problem(const std::string& where, const std::string& what) {
    problems.push_back(where + ": " + what);
}

std::string trimmed(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

int width_in(int font, int size, const std::string& cp437_text) {
    settextstyle(font, HORIZ_DIR, size);
    const int w = textwidth(cp437_text.c_str());
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    return w;
}

// ---------------------------------------------------------------- check
// Every byte of a shown line is drawn: printable bytes only.
void check_text(const std::string& where, std::string_view text) {
    for (unsigned char c : text)
        if (c < 32 || c == 127) {
            problem(where, "control byte " + std::to_string(c) + " in the text");
            return;
        }
}

void check_file(const std::string& bytes, const std::string& name) {
    const long size = static_cast<long>(bytes.size());
    if (size < last_record_size || (size + record_size - last_record_size) % record_size != 0) {
        problem(name, "size " + std::to_string(size) +
                          " is not a whole number of 1029-byte records with a last one of 1010");
        return;
    }
    const int records = static_cast<int>((size + record_size - last_record_size) / record_size);
    for (int r = 0; r < records; ++r) {
        const long base = static_cast<long>(r) * record_size;
        const std::string rec = "record " + std::to_string(r);
        for (int n = 0; n < lines_per_record; ++n) {
            const bool short_last = r == records - 1 && n == lines_per_record - 1;
            const int chars = short_last ? last_line_chars : line_chars;
            const std::string where = rec + " line " + std::to_string(n);
            std::string_view line(bytes.data() + base + static_cast<long>(n) * line_size, chars + 2);
            if (line[chars] != '\r' || line[chars + 1] != '\n') {
                problem(where, "does not end in CR LF after its " + std::to_string(chars) + " characters");
                continue;
            }
            std::string_view text = line.substr(0, chars);
            check_text(where, text);
            if (n == 0) {
                if (text.substr(key_size).find_first_not_of(' ') != std::string_view::npos)
                    problem(where, "holds more than the 27-character key");
                if (trimmed(text.substr(0, key_size)).empty()) problem(where, "no key");
            } else if (n == 20) {
                if (text.find_first_not_of(' ') != std::string_view::npos)
                    problem(where, "line 20 is never shown and must be blank");
            } else {
                if (text.substr(shown).find_first_not_of(' ') != std::string_view::npos)
                    problem(where, "text beyond its 46 shown characters");
                const std::string drawn = trimmed(text.substr(0, shown));
                const int w = n == 1 ? width_in(DEFAULT_FONT, 1, drawn) : width_in(SMALL_FONT, 4, drawn);
                if (text_x + w > text_right_limit)
                    problem(where, std::string(n == 1 ? "heading" : "body line") + " " +
                                       std::to_string(w) + " pixels wide overflows the well by " +
                                       std::to_string(text_x + w - text_right_limit) + ": \"" +
                                       cp437::to_utf8(drawn) + "\"");
            }
        }
    }
    // Each topic is found by the viewer's forward search from its record.
    for (const help_request& t : help_requests) {
        bool found = false;
        for (int r = t.record; r < records && !found; ++r)
            found = bytes.compare(static_cast<std::size_t>(r) * record_size, key_size, t.key) == 0;
        if (!found)
            problem(name, std::string("topic \"") + t.key + "\" not found at or after record " +
                              std::to_string(t.record));
    }
}

// ---------------------------------------------------------------- build
struct record {
    int line_no = 0; // of its "@" line in the source
    std::string key, heading;
    std::vector<std::string> body;
    bool has_heading = false;
};

// UTF-8 to code page 437; a character the code page lacks is a problem.
std::string to_cp437(const std::string& where, std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t c = cp437::next_utf8(utf8, i);
        const int b = cp437::from_unicode(c);
        if (b < 0 || c == 0xFFFD) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
            problem(where, std::string("character ") + hex + " is not in code page 437");
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

std::string padded(std::string text, int chars) {
    text.resize(static_cast<std::size_t>(chars), ' ');
    return text;
}

std::vector<record> parse_source(const std::string& source, const std::string& name) {
    std::vector<record> records;
    int line_no = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = name + ":" + std::to_string(line_no);
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == '@') {
            record r;
            r.line_no = line_no;
            int number = -1, used = 0;
            if (std::sscanf(line.c_str(), "@ %d %n", &number, &used) < 1 || used == 0) {
                problem(where, "expected \"@ NUMBER KEY\"");
                continue;
            }
            if (number != static_cast<int>(records.size()))
                problem(where, "record " + std::to_string(number) + " where record " +
                                   std::to_string(records.size()) + " comes");
            r.key = to_cp437(where, trimmed(line.substr(static_cast<std::size_t>(used))));
            if (r.key.empty() || r.key.size() > static_cast<std::size_t>(key_size))
                problem(where, "a key has 1 to 27 characters");
            records.push_back(r);
            continue;
        }
        if (records.empty()) {
            if (!trimmed(line).empty()) problem(where, "text before the first topic");
            continue;
        }
        record& r = records.back();
        if (!r.has_heading) {
            if (line.empty() || line[0] != '=') {
                problem(where, "the heading (\"= ...\") comes first in a topic");
                r.has_heading = true;
                continue;
            }
            std::size_t from = 1;
            if (from < line.size() && line[from] == ' ') ++from;
            r.heading = to_cp437(where, trimmed(line.substr(from)));
            r.has_heading = true;
            continue;
        }
        r.body.push_back(to_cp437(where, trimmed(line)));
        if (r.body.back().size() > static_cast<std::size_t>(shown))
            problem(where, "body line of " + std::to_string(r.body.back().size()) +
                               " characters; 46 at most");
    }
    for (record& r : records) {
        while (!r.body.empty() && r.body.back().empty()) r.body.pop_back();
        const std::string where = name + ":" + std::to_string(r.line_no);
        if (!r.has_heading) problem(where, "topic without a heading");
        if (r.heading.size() > static_cast<std::size_t>(shown)) problem(where, "heading too long");
        if (r.body.size() > static_cast<std::size_t>(body_lines))
            problem(where, "topic of " + std::to_string(r.body.size()) + " body lines; 18 at most");
    }
    if (records.empty()) problem(name, "no topic");
    return records;
}

std::string build_file(const std::vector<record>& records) {
    std::string out;
    auto put = [&](const std::string& text, int chars) { out += padded(text, chars) + "\r\n"; };
    for (std::size_t k = 0; k < records.size(); ++k) {
        const record& r = records[k];
        put(r.key, line_chars);
        put(r.heading, line_chars);
        for (int i = 0; i < body_lines; ++i)
            put(i < static_cast<int>(r.body.size()) ? r.body[static_cast<std::size_t>(i)] : "", line_chars);
        put("", k + 1 == records.size() ? last_line_chars : line_chars);
    }
    return out;
}

bool read_whole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int report() {
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--version" && argc == 2) {
        std::printf("tervalor-aide %s\n", TERVALOR_VERSION);
        return 0;
    }
    if (mode == "check" && argc == 3) {
        std::string bytes;
        if (!read_whole(argv[2], bytes)) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
            return 1;
        }
        check_file(bytes, argv[2]);
        return report();
    }
    if (mode == "build" && argc == 4) {
        std::string source;
        if (!read_whole(argv[2], source)) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
            return 1;
        }
        const std::vector<record> records = parse_source(source, argv[2]);
        if (!problems.empty()) return report();
        const std::string bytes = build_file(records);
        check_file(bytes, argv[3]);
        if (!problems.empty()) return report();
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: tervalor-aide build SOURCE OUTPUT\n"
                         "       tervalor-aide check AIDE.TXT\n"
                         "       tervalor-aide --version\n");
    return 2;
}
