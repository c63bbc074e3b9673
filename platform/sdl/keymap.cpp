#include "platform/sdl/keymap.h"

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

#include <string_view>

namespace platform::sdl {

namespace {


// An extended key in its four forms: alone, with Shift, Ctrl, Alt.
struct extended_key {
    SDL_Scancode key;
    pc::key_forms forms;
};

constexpr extended_key extended_keys[] = {
    {SDL_SCANCODE_F1, pc::f1},   {SDL_SCANCODE_F2, pc::f2},
    {SDL_SCANCODE_F3, pc::f3},   {SDL_SCANCODE_F4, pc::f4},
    {SDL_SCANCODE_F5, pc::f5},   {SDL_SCANCODE_F6, pc::f6},
    {SDL_SCANCODE_F7, pc::f7},  {SDL_SCANCODE_F8, pc::f8},
    {SDL_SCANCODE_F9, pc::f9},  {SDL_SCANCODE_F10, pc::f10},
    {SDL_SCANCODE_HOME, pc::home}, {SDL_SCANCODE_UP, pc::up},
    {SDL_SCANCODE_PAGEUP, pc::page_up}, {SDL_SCANCODE_LEFT, pc::left},
    {SDL_SCANCODE_RIGHT, pc::right}, {SDL_SCANCODE_END, pc::end},
    {SDL_SCANCODE_DOWN, pc::down}, {SDL_SCANCODE_PAGEDOWN, pc::page_down},
    {SDL_SCANCODE_INSERT, pc::insert}, {SDL_SCANCODE_DELETE, pc::del},
};

// The keypad with Num Lock off moves like the cursor keys.
constexpr extended_key keypad_keys[] = {
    {SDL_SCANCODE_KP_7, pc::home}, {SDL_SCANCODE_KP_8, pc::up},
    {SDL_SCANCODE_KP_9, pc::page_up}, {SDL_SCANCODE_KP_4, pc::left},
    {SDL_SCANCODE_KP_6, pc::right}, {SDL_SCANCODE_KP_1, pc::end},
    {SDL_SCANCODE_KP_2, pc::down}, {SDL_SCANCODE_KP_3, pc::page_down},
    {SDL_SCANCODE_KP_0, pc::insert}, {SDL_SCANCODE_KP_PERIOD, pc::del},
};

// Alt with the digit row, by key position: 1..9, 0, then the two keys
// after it.
constexpr SDL_Scancode digit_row[12] = {
    SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
    SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
    SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS,
};

char32_t lower_case(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32; // Latin-1 capitals
    return c;
}

// The letter a key types on the player's layout; on a layout that types no
// Latin letter, the letter of the key's position.
char32_t key_letter(const SDL_Keysym& k) {
    if (k.sym >= 'a' && k.sym <= 'z') return static_cast<char32_t>(k.sym);
    if (k.sym >= 0x80 && !(k.sym & SDLK_SCANCODE_MASK) && k.scancode >= SDL_SCANCODE_A &&
        k.scancode <= SDL_SCANCODE_Z)
        return 'a' + (k.scancode - SDL_SCANCODE_A);
    return 0;
}

int digit_row_index(SDL_Scancode s) {
    for (int i = 0; i < 12; ++i)
        if (digit_row[i] == s) return i;
    return -1;
}

void emit_pending(key_translator& t, key_bytes& out) {
    if (!t.alt_pending) return;
    t.alt_pending = false;
    out.push(0);
    out.push(t.pending_scan);
}

void push_text(std::string_view text, key_bytes& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = cp437::next_utf8(text, i);
        if (c == 0) continue;
        std::uint8_t folded[3];
        const int n = cp437::fold(c, folded);
        for (int k = 0; k < n; ++k) out.push(folded[k]);
    }
}

window_action key_down(key_translator& t, const SDL_KeyboardEvent& e, key_bytes& out) {
    const SDL_Keysym& k = e.keysym;
    const unsigned mod = k.mod;
    const bool shift = mod & KMOD_SHIFT;
    const bool ctrl_key = mod & KMOD_CTRL;
    const bool lalt = mod & KMOD_LALT;
    const bool ralt = mod & KMOD_RALT;
    // AltGr: the mode switch of X, or Ctrl with right Alt as Windows sends it.
    const bool altgr = (mod & KMOD_MODE) || (ctrl_key && ralt && !lalt);
    const bool alt = (lalt || ralt) && !altgr;
    const bool ctrl = ctrl_key && !altgr;

    t.drop_next_text = false;

    // The window's own keys: they never reach the game.
    if (k.scancode == SDL_SCANCODE_F11 ||
        (alt && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER))) {
        t.drop_next_text = true;
        return e.repeat ? window_action::none : window_action::toggle_fullscreen;
    }
    if (k.scancode == SDL_SCANCODE_F12) {
        t.drop_next_text = true;
        return e.repeat ? window_action::none : window_action::screenshot;
    }

    auto extended = [&](const extended_key& x) {
        out.push(0);
        out.push(x.forms.with(shift, ctrl, alt));
        t.drop_next_text = true;
    };
    for (const auto& x : extended_keys)
        if (x.key == k.scancode) {
            extended(x);
            return window_action::none;
        }
    if (!(mod & KMOD_NUM))
        for (const auto& x : keypad_keys)
            if (x.key == k.scancode) {
                extended(x);
                return window_action::none;
            }

    auto one = [&](std::uint8_t b) {
        out.push(b);
        t.drop_next_text = true;
    };
    auto two = [&](std::uint8_t scan) {
        out.push(0);
        out.push(scan);
        t.drop_next_text = true;
    };
    switch (k.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: one(ctrl ? 10 : 13); return window_action::none;
    case SDL_SCANCODE_ESCAPE:
        if (alt) two(1); else one(27);
        return window_action::none;
    case SDL_SCANCODE_BACKSPACE:
        if (alt) two(14); else one(ctrl ? 127 : 8);
        return window_action::none;
    case SDL_SCANCODE_TAB:
        if (alt) return window_action::none;
        if (ctrl) two(148); else if (shift) two(15); else one(9);
        return window_action::none;
    case SDL_SCANCODE_KP_MINUS:
        two(ctrl ? 142 : 0x4A);
        return window_action::none;
    case SDL_SCANCODE_KP_PLUS:
        // Alone it types "+" (text input); with Ctrl or Alt it is a key code.
        if (ctrl) two(144);
        else if (alt) two(0x4E);
        return window_action::none;
    default: break;
    }

    if (ctrl && !alt) {
        t.drop_next_text = true;
        if (char32_t letter = key_letter(k)) out.push(static_cast<std::uint8_t>(letter - 'a' + 1));
        return window_action::none;
    }
    if (alt) {
        std::uint8_t scan = 0;
        char32_t own = 0;
        if (char32_t letter = key_letter(k)) {
            scan = pc::letter_scan[letter - 'a'];
            own = letter;
        } else if (int i = digit_row_index(k.scancode); i >= 0) {
            scan = static_cast<std::uint8_t>(120 + i);
            own = (k.sym & SDLK_SCANCODE_MASK) ? 0 : lower_case(static_cast<char32_t>(k.sym));
        }
        if (scan == 0) {
            // Alt with any other key gives nothing to the game.
            t.drop_next_text = true;
        } else if (ralt && !lalt) {
            t.alt_pending = true;
            t.pending_scan = scan;
            t.pending_letter = own;
        } else {
            two(scan);
        }
        return window_action::none;
    }
    // Everything else that types arrives as text input.
    return window_action::none;
}

void text_input(key_translator& t, const SDL_TextInputEvent& e, key_bytes& out) {
    std::string_view text(e.text);
    if (t.alt_pending) {
        std::size_t i = 0;
        char32_t c = text.empty() ? 0 : lower_case(cp437::next_utf8(text, i));
        if (c != 0 && c != t.pending_letter) {
            // AltGr typed a character of its own.
            t.alt_pending = false;
            push_text(text, out);
        } else {
            emit_pending(t, out);
        }
        return;
    }
    if (t.drop_next_text) {
        t.drop_next_text = false;
        return;
    }
    push_text(text, out);
}

} // namespace

std::uint8_t letter_scan_code(char32_t letter) {
    letter = lower_case(letter);
    return letter >= 'a' && letter <= 'z' ? pc::letter_scan[letter - 'a'] : 0;
}

window_action translate_event(key_translator& t, const SDL_Event& e, key_bytes& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
        emit_pending(t, out);
        return key_down(t, e.key, out);
    case SDL_TEXTINPUT:
        text_input(t, e.text, out);
        return window_action::none;
    case SDL_TEXTEDITING:
        return window_action::none;
    case SDL_KEYUP:
        emit_pending(t, out);
        t.drop_next_text = false;
        return window_action::none;
    default:
        emit_pending(t, out);
        return window_action::none;
    }
}

void translate_flush(key_translator& t, key_bytes& out) { emit_pending(t, out); }

} // namespace platform::sdl
