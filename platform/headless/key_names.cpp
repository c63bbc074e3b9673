// The headless script's key names ("Escape", "Alt+P", "é") turned into
// presses of the PC keyboard (platform/pc_keyboard.h).
#include "platform/headless/script.h"

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

#include <cctype>
#include <charconv>
#include <initializer_list>
#include <string>

namespace headless {

namespace {

namespace pc = platform::pc;

// Turns a script's key name into the one or two bytes a PC key press gives, and such bytes back
// into a name. key_bytes reads the numeric forms first, then takes off at most one modifier, finds
// the rest as a single character or in the table, and leaves the bytes to pc::press or, when that
// declines, pc::type_text. key_name has no table of its own for the way back: it runs candidate
// names through key_bytes and returns the first that gives the same bytes, so the two stay in
// step.
struct named_key {
    const char* name;
    pc::key key;
    const char* text; // what it types, if anything
};

// Order matters to key_name, which returns the first match: byte 27 becomes "Escape", not "Esc".
// Names must differ in more than case, since the lookup ignores it.
constexpr named_key named_keys[] = {
    {"Escape", pc::key::escape, nullptr},    {"Esc", pc::key::escape, nullptr},
    {"Enter", pc::key::enter, nullptr},      {"Return", pc::key::enter, nullptr},
    {"Space", pc::key::other, " "},          {"Backspace", pc::key::backspace, nullptr},
    {"Tab", pc::key::tab, nullptr},          {"Up", pc::key::up, nullptr},
    {"Down", pc::key::down, nullptr},        {"Left", pc::key::left, nullptr},
    {"Right", pc::key::right, nullptr},      {"Home", pc::key::home, nullptr},
    {"End", pc::key::end, nullptr},          {"PageUp", pc::key::page_up, nullptr},
    {"PageDown", pc::key::page_down, nullptr}, {"Insert", pc::key::insert, nullptr},
    {"Delete", pc::key::del, nullptr},       {"F1", pc::key::f1, nullptr},
    {"F2", pc::key::f2, nullptr},            {"F3", pc::key::f3, nullptr},
    {"F4", pc::key::f4, nullptr},            {"F5", pc::key::f5, nullptr},
    {"F6", pc::key::f6, nullptr},            {"F7", pc::key::f7, nullptr},
    {"F8", pc::key::f8, nullptr},            {"F9", pc::key::f9, nullptr},
    {"F10", pc::key::f10, nullptr},          {"F11", pc::key::f11, nullptr},
    {"F12", pc::key::f12, nullptr},          {"KP_Minus", pc::key::keypad_minus, nullptr},
    {"KP_Plus", pc::key::keypad_plus, "+"},
};

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Counts UTF-8 characters, not bytes, so the two bytes of "é" are one character.
bool one_character(std::string_view s) {
    if (s.empty()) return false;
    std::size_t i = 0;
    cp437::next_utf8(s, i);
    return i == s.size();
}

// The key that types character c (of the US layout's letters and digit row).
pc::key key_typing(char c) {
    if (const pc::key letter = pc::letter_key(static_cast<unsigned char>(c)); letter != pc::key::other) return letter;
    // Position 0 is the key 1, so '7' gives position 6. The 0 key comes after 9 on the row and
    // needs its own test.
    if (c >= '1' && c <= '9') return pc::digit_row_key(c - '1');
    if (c == '0') return pc::key::digit_0;
    if (c == '-') return pc::key::minus;
    if (c == '=') return pc::key::equals;
    return pc::key::other;
}

} // namespace

// On false neither bytes nor count has been written. With a count of 1, bytes[1] is left as it
// was.
bool key_bytes(std::string_view name, std::uint8_t bytes[2], int* count) {
    // Any byte by its number: Byte+N an ordinary one, Scan+N an extended one.
    for (const char* prefix : {"Byte+", "Scan+"}) {
        std::int64_t n = 0;
        const std::string_view digits = name.size() > 5 ? name.substr(5) : std::string_view();
        if (digits.empty() || !equal_nocase(name.substr(0, 5), prefix)) continue;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Once the prefix matches, a bad number ends the search: "Byte+256" and "Scan+12x" are
        // refused.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n < 0 || n > 255) return false;
        if (prefix[0] == 'B') {
            bytes[0] = static_cast<std::uint8_t>(n);
            *count = 1;
        } else {
            bytes[0] = 0;
            bytes[1] = static_cast<std::uint8_t>(n);
            *count = 2;
        }
        return true;
    }
    pc::modifiers m;
    // A lone character is never searched for a modifier. Only one modifier comes off: "Ctrl+Alt+P"
    // leaves "Alt+P", which is not in the table, so it fails.
    if (!one_character(name)) {
        if (name.size() > 4 && equal_nocase(name.substr(0, 4), "Alt+")) {
            m.alt = true;
            name.remove_prefix(4);
        } else if (name.size() > 5 && equal_nocase(name.substr(0, 5), "Ctrl+")) {
            m.ctrl = true;
            name.remove_prefix(5);
        } else if (name.size() > 6 && equal_nocase(name.substr(0, 6), "Shift+")) {
            m.shift = true;
            name.remove_prefix(6);
        }
    }

    pc::key key = pc::key::other;
    std::string text;
    if (one_character(name)) {
        key = name.size() == 1 ? key_typing(name[0]) : pc::key::other;
        // Shift changes letters only: "Shift+a" types "A", but "Shift+1" still types "1".
        text = std::string(name);
        // Shift with a letter types its capital.
        if (m.shift && pc::is_letter(key) && text[0] >= 'a') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    } else {
        const named_key* found = nullptr;
        for (const named_key& k : named_keys)
            if (equal_nocase(name, k.name)) found = &k;
        if (found == nullptr) return false;
        key = found->key;
        if (found->text != nullptr) text = found->text;
    }

    // press can take a key and give no bytes, as for "Ctrl+1"; the count test then refuses the
    // name. "Alt+P" gives 0 and 25, "Ctrl+C" the single byte 3.
    pc::key_bytes out;
    if (!pc::press(key, m, out)) pc::type_text(text, out);
    // One key press: one byte, or 0 and a scan.  A character the keyboard
    // can only type as two letters (Þ folds to "TH") is no key of its own.
    if (out.count < 1 || out.count > 2 || (out.count == 2 && out.byte[0] != 0)) return false;
    *count = out.count;
    for (int i = 0; i < out.count; ++i) bytes[i] = out.byte[i];
    return true;
}

std::string key_name(const std::uint8_t bytes[2], int count) {
    auto same = [&](const std::string& name) {
        // b[1] is compared only for two bytes, because a one-byte key leaves it unset.
        std::uint8_t b[2];
        int n = 0;
        return key_bytes(name, b, &n) && n == count && b[0] == bytes[0] && (n == 1 || b[1] == bytes[1]);
    };
    // Space is left to the table because the parser could not read a blank back as a word. Byte
    // 127 becomes "Ctrl+Backspace".
    if (count == 1 && bytes[0] > 32 && bytes[0] != 127) {
        const char one[2] = {static_cast<char>(bytes[0]), 0};
        const std::string c = cp437::to_utf8(one);
        if (same(c)) return c;
    }
    // Plain names go first, so scan 72 is "Up" although "Shift+Up" gives it too, and byte 13 is
    // "Enter" rather than "Ctrl+M".
    for (const char* modifier : {"", "Shift+", "Ctrl+", "Alt+"}) {
        for (const named_key& k : named_keys)
            if (same(std::string(modifier) + k.name)) return std::string(modifier) + k.name;
        if (modifier[0] == 'C' || modifier[0] == 'A')
            for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-="; *c; ++c)
                if (same(std::string(modifier) + *c)) return std::string(modifier) + *c;
    }
    // Bytes that no name gives keep their number, such as "Scan+200". For two bytes the first is
    // taken to be 0.
    return (count == 1 ? "Byte+" : "Scan+") + std::to_string(count == 1 ? bytes[0] : bytes[1]);
}

} // namespace headless
