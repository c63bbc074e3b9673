#include "platform/web/keys.h"

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

namespace platform::web {

namespace {


// An extended key in its four forms: alone, with Shift, Ctrl, Alt.
struct extended_key {
    std::string_view code;
    pc::key_forms forms;
};

constexpr extended_key extended_keys[] = {
    {"F1", pc::f1},       {"F2", pc::f2},      {"F3", pc::f3},
    {"F4", pc::f4},       {"F5", pc::f5},      {"F6", pc::f6},
    {"F7", pc::f7},      {"F8", pc::f8},     {"F9", pc::f9},
    {"F10", pc::f10},     {"Home", pc::home},   {"ArrowUp", pc::up},
    {"PageUp", pc::page_up},  {"ArrowLeft", pc::left}, {"ArrowRight", pc::right},
    {"End", pc::end},     {"ArrowDown", pc::down}, {"PageDown", pc::page_down},
    {"Insert", pc::insert},  {"Delete", pc::del},
};

// The keypad with Num Lock off moves like the cursor keys.
constexpr extended_key keypad_keys[] = {
    {"Numpad7", pc::home}, {"Numpad8", pc::up}, {"Numpad9", pc::page_up},
    {"Numpad4", pc::left}, {"Numpad6", pc::right}, {"Numpad1", pc::end},
    {"Numpad2", pc::down}, {"Numpad3", pc::page_down}, {"Numpad0", pc::insert},
    {"NumpadDecimal", pc::del},
};

// Alt with the digit row, by key position: 1..9, 0, then the two keys after it.
constexpr std::string_view digit_row[12] = {
    "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6",
    "Digit7", "Digit8", "Digit9", "Digit0", "Minus",  "Equal",
};

// The letter of a "KeyA".."KeyZ" code, or 0.
char letter_of(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    return 0;
}

int digit_row_index(std::string_view code) {
    for (int i = 0; i < 12; ++i)
        if (digit_row[i] == code) return i;
    return -1;
}

// A key value of one character (what the key types).
bool types_character(std::string_view key) {
    if (key.empty()) return false;
    std::size_t i = 0;
    cp437::next_utf8(key, i);
    return i == key.size();
}

// A letter or digit of ASCII: what Ctrl+Alt with a letter key reports
// when the layout gives that combination nothing of its own.
bool plain_ascii(std::string_view key) {
    if (key.size() != 1) return false;
    char c = key[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

key_result key_down(std::string_view code, std::string_view key, const key_modifiers& m) {
    key_result r;
    // AltGr types a character of its own (€, @, [ on many layouts): text.
    // Windows reports it as Ctrl with Alt.
    const bool altgr = m.altgr || (m.ctrl && m.alt && types_character(key) && !plain_ascii(key));
    const bool alt = m.alt && !altgr;
    const bool ctrl = m.ctrl && !altgr;
    const bool shift = m.shift;

    // The system's own keys (the Windows or Command key) are left to it.
    if (m.meta) return r;

    // The page's own keys: they never reach the game.
    if (code == "F11" || (alt && (code == "Enter" || code == "NumpadEnter"))) {
        r.handled = true;
        if (!m.repeat) r.action = page_action::toggle_fullscreen;
        return r;
    }
    if (code == "F12") {
        r.handled = true;
        if (!m.repeat) r.action = page_action::screenshot;
        return r;
    }

    auto extended = [&](const extended_key& x) {
        r.push(0);
        r.push(x.forms.with(shift, ctrl, alt));
        r.handled = true;
    };
    for (const auto& x : extended_keys)
        if (x.code == code) {
            extended(x);
            return r;
        }
    // A keypad key that does not type its digit (Num Lock off) moves.
    const bool keypad_moves = !m.num_lock || (code.substr(0, 6) == "Numpad" && !types_character(key));
    if (keypad_moves)
        for (const auto& x : keypad_keys)
            if (x.code == code) {
                extended(x);
                return r;
            }

    auto one = [&](std::uint8_t b) {
        r.push(b);
        r.handled = true;
    };
    auto two = [&](std::uint8_t scan) {
        r.push(0);
        r.push(scan);
        r.handled = true;
    };
    if (code == "Enter" || code == "NumpadEnter") {
        one(ctrl ? 10 : 13);
        return r;
    }
    if (code == "Escape") {
        if (alt) two(1);
        else one(27);
        return r;
    }
    if (code == "Backspace") {
        if (alt) two(14);
        else one(ctrl ? 127 : 8);
        return r;
    }
    if (code == "Tab") {
        r.handled = true; // focus never leaves the game by Tab
        if (alt) return r;
        if (ctrl) two(148);
        else if (shift) two(15);
        else one(9);
        return r;
    }
    if (code == "NumpadSubtract") {
        two(ctrl ? 142 : 0x4A);
        return r;
    }
    if (code == "NumpadAdd") {
        // Alone it types "+" (text); with Ctrl or Alt it is a key code.
        if (ctrl) two(144);
        else if (alt) two(0x4E);
        return r;
    }

    if (ctrl && !alt) {
        r.handled = true; // the browser's shortcuts stay out of the game (those it lets go)
        if (char letter = letter_of(code)) r.push(static_cast<std::uint8_t>(letter - 'a' + 1));
        return r;
    }
    if (alt) {
        r.handled = true; // Alt with anything else gives nothing to the game
        if (char letter = letter_of(code)) two(pc::letter_scan[letter - 'a']);
        else if (int i = digit_row_index(code); i >= 0) two(static_cast<std::uint8_t>(120 + i));
        return r;
    }
    // Everything else that types arrives as text.
    return r;
}

int text_bytes(std::string_view utf8, std::uint8_t* out, int max) {
    int n = 0;
    std::size_t i = 0;
    while (i < utf8.size() && n < max) {
        char32_t c = cp437::next_utf8(utf8, i);
        if (c == 0xFFFD || c == 0) continue;
        if (c == '\n' || c == '\r') continue; // Enter comes from keydown
        std::uint8_t folded[3];
        const int k = cp437::fold(c, folded);
        for (int j = 0; j < k && n < max; ++j) out[n++] = folded[j];
    }
    return n;
}

} // namespace platform::web
