// The PC keyboard's rules: which key, alone or with Shift, Ctrl or Alt,
// gives which bytes.
#include "platform/pc_keyboard.h"

#include "platform/cp437.h"

namespace platform::pc {

namespace {

// The extended keys in the order of the key list, from F1 to Delete.
constexpr key_forms extended_forms[] = {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    home, up, page_up, left, right, end, down, page_down, insert, del,
};

// The keypad keys that move, in the order of the key list, from 7 to the point.
constexpr key_forms keypad_forms[] = {home, up, page_up, left, right, end, down, page_down, insert, del};

constexpr int index_in(key k, key first) { return static_cast<int>(k) - static_cast<int>(first); }

void push_extended(key_bytes& out, std::uint8_t scan) {
    out.push(0);
    out.push(scan);
}

} // namespace

bool press(key k, const modifiers& m, key_bytes& out) {
    const bool alt = m.alt && !m.altgr;
    const bool ctrl = m.ctrl && !m.altgr;
    const bool shift = m.shift;

    if (k >= key::f1 && k <= key::del) {
        push_extended(out, extended_forms[index_in(k, key::f1)].with(shift, ctrl, alt));
        return true;
    }
    if (k >= key::keypad_7 && k <= key::keypad_period && !m.num_lock) {
        push_extended(out, keypad_forms[index_in(k, key::keypad_7)].with(shift, ctrl, alt));
        return true;
    }
    switch (k) {
    case key::enter:
    case key::keypad_enter:
        if (alt) push_extended(out, 28);
        else out.push(ctrl ? ctrl_enter_char : enter_char);
        return true;
    case key::escape:
        if (alt) push_extended(out, 1);
        else out.push(escape_char);
        return true;
    case key::backspace:
        if (alt) push_extended(out, 14);
        else out.push(ctrl ? 127 : backspace_char);
        return true;
    case key::tab:
        if (alt) push_extended(out, 165);
        else if (ctrl) push_extended(out, 148);
        else if (shift) push_extended(out, 15);
        else out.push(tab_char);
        return true;
    case key::keypad_minus:
        push_extended(out, ctrl ? 142 : keypad_minus_scan);
        return true;
    case key::keypad_plus:
        // Alone it types "+" (its text); with Ctrl or Alt it is a key code.
        if (ctrl) push_extended(out, 144);
        else if (alt) push_extended(out, 0x4E);
        return ctrl || alt;
    default:
        break;
    }

    if (alt) {
        // Alt with a letter: its scan code; with the digit row: 120.. by
        // position; with any other key nothing.
        if (is_letter(k)) push_extended(out, letter_scan[index_in(k, key::a)]);
        else if (is_digit_row(k)) push_extended(out, alt_digit_row_scan(index_in(k, key::digit_1)));
        return true;
    }
    if (ctrl) {
        // Ctrl with a letter: its control character; with any other key nothing.
        if (is_letter(k)) out.push(static_cast<std::uint8_t>(1 + index_in(k, key::a)));
        return true;
    }
    // Everything else gives the text it types.
    return false;
}

host_press_result host_press(key k, const modifiers& m, bool repeat, key_bytes& out) {
    const bool alt = m.alt && !m.altgr;
    host_press_result r;
    r.taken = true;
    if (k == key::f11 || (alt && (k == key::enter || k == key::keypad_enter))) {
        if (!repeat) r.action = host_action::toggle_fullscreen;
        return r;
    }
    if (k == key::f12) {
        if (!repeat) r.action = host_action::screenshot;
        return r;
    }
    if (alt && k == key::tab) return r;
    r.taken = press(k, m, out);
    return r;
}

void type_text(std::string_view utf8, key_bytes& out) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t c = cp437::next_utf8(utf8, i);
        if (c == '\n' || c == '\r' || c == 0) continue;
        std::uint8_t folded[3];
        const int n = cp437::fold(c, folded);
        for (int k = 0; k < n; ++k) out.push(folded[k]);
    }
}

} // namespace platform::pc
