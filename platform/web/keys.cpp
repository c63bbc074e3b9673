// The page's keyboard: a keydown's physical key and value turned into a
// press of the PC keyboard.
#include "platform/web/keys.h"

#include "platform/cp437.h"

namespace platform::web {

namespace {

struct placed_key {
    std::string_view code;
    pc::key key;
};

// Every key that counts, by its place on the keyboard (the event's code).
constexpr placed_key placed_keys[] = {
    {"Escape", pc::key::escape},      {"Enter", pc::key::enter},
    {"Backspace", pc::key::backspace}, {"Tab", pc::key::tab},
    {"F1", pc::key::f1},   {"F2", pc::key::f2},   {"F3", pc::key::f3},   {"F4", pc::key::f4},
    {"F5", pc::key::f5},   {"F6", pc::key::f6},   {"F7", pc::key::f7},   {"F8", pc::key::f8},
    {"F9", pc::key::f9},   {"F10", pc::key::f10}, {"F11", pc::key::f11}, {"F12", pc::key::f12},
    {"Home", pc::key::home},          {"ArrowUp", pc::key::up},
    {"PageUp", pc::key::page_up},     {"ArrowLeft", pc::key::left},
    {"ArrowRight", pc::key::right},   {"End", pc::key::end},
    {"ArrowDown", pc::key::down},     {"PageDown", pc::key::page_down},
    {"Insert", pc::key::insert},      {"Delete", pc::key::del},
    {"Numpad7", pc::key::keypad_7},   {"Numpad8", pc::key::keypad_8},
    {"Numpad9", pc::key::keypad_9},   {"Numpad4", pc::key::keypad_4},
    {"Numpad6", pc::key::keypad_6},   {"Numpad1", pc::key::keypad_1},
    {"Numpad2", pc::key::keypad_2},   {"Numpad3", pc::key::keypad_3},
    {"Numpad0", pc::key::keypad_0},   {"NumpadDecimal", pc::key::keypad_period},
    {"NumpadSubtract", pc::key::keypad_minus}, {"NumpadAdd", pc::key::keypad_plus},
    {"NumpadEnter", pc::key::keypad_enter},
    {"Digit1", pc::key::digit_1}, {"Digit2", pc::key::digit_2}, {"Digit3", pc::key::digit_3},
    {"Digit4", pc::key::digit_4}, {"Digit5", pc::key::digit_5}, {"Digit6", pc::key::digit_6},
    {"Digit7", pc::key::digit_7}, {"Digit8", pc::key::digit_8}, {"Digit9", pc::key::digit_9},
    {"Digit0", pc::key::digit_0}, {"Minus", pc::key::minus},    {"Equal", pc::key::equals},
};

pc::key pc_key(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key") return pc::letter_key(static_cast<char32_t>(code[3]));
    for (const placed_key& p : placed_keys)
        if (p.code == code) return p.key;
    return pc::key::other;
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

// The browser's own keys, which the game does not use: reload (F5), the
// address bar (Ctrl+L, Alt+D), find (Ctrl+F, Ctrl+G), bookmarks (Ctrl+D),
// search (Ctrl+E, Ctrl+K), history (Alt with Left, Right, Home), zoom (Ctrl
// with +, -, 0, on the main keyboard or the keypad), the tabs (Ctrl with a
// digit, Tab, Page Up, Page Down), and Tab and Shift+Tab, which move to the
// page's buttons.  Ctrl+H, Ctrl+J and Ctrl+M stay the game's (Backspace, a
// line feed, Enter), as do Alt and Ctrl with any other letter.
bool browsers_key(pc::key k, const pc::modifiers& m) {
    using pc::key;
    const bool ctrl = m.ctrl && !m.alt && !m.altgr, alt = m.alt && !m.ctrl && !m.altgr;
    if (k == key::f5) return true;
    if (k == key::tab) return !m.alt;
    if (ctrl) {
        switch (k) {
        case key::r: case key::l: case key::f: case key::g: case key::d: case key::e: case key::k:
        case key::minus: case key::equals: case key::keypad_plus: case key::keypad_minus: case key::keypad_0:
        case key::page_up: case key::page_down:
            return true;
        default:
            return k >= key::digit_1 && k <= key::digit_0;
        }
    }
    return alt && (k == key::d || k == key::left || k == key::right || k == key::home);
}

} // namespace

key_result key_down(std::string_view code, std::string_view key, const key_modifiers& m) {
    key_result r;
    // The system's own keys (the Windows or Command key) are left to it.
    if (m.meta) return r;

    pc::modifiers pm;
    pm.shift = m.shift;
    pm.ctrl = m.ctrl;
    pm.alt = m.alt;
    // AltGr types a character of its own (€, @, [ on many layouts): text.
    // Windows reports it as Ctrl with Alt.
    pm.altgr = m.altgr || (m.ctrl && m.alt && types_character(key) && !plain_ascii(key));
    // A keypad key that does not type its digit moves, whatever Num Lock says.
    pm.num_lock = m.num_lock && !(code.substr(0, 6) == "Numpad" && !types_character(key));

    const pc::key k = pc_key(code);
    if (browsers_key(k, pm)) return r; // nothing for the game, the browser acts
    const pc::host_press_result p = pc::host_press(k, pm, m.repeat, r.bytes);
    r.handled = p.taken;
    r.action = p.action;
    return r;
}

} // namespace platform::web
