// The window's keyboard: SDL's key and text events turned into presses of
// the PC keyboard, with the window's own wait for what right Alt means.
#include "platform/sdl/keymap.h"

#include "platform/cp437.h"

#include <string_view>

namespace platform::sdl {

namespace {

struct placed_key {
    SDL_Scancode place;
    pc::key key;
};

// The keys that go by their place on the keyboard.  The letters go by what
// they type (key_letter).
constexpr placed_key placed_keys[] = {
    {SDL_SCANCODE_ESCAPE, pc::key::escape},       {SDL_SCANCODE_RETURN, pc::key::enter},
    {SDL_SCANCODE_BACKSPACE, pc::key::backspace}, {SDL_SCANCODE_TAB, pc::key::tab},
    {SDL_SCANCODE_F1, pc::key::f1},               {SDL_SCANCODE_F2, pc::key::f2},
    {SDL_SCANCODE_F3, pc::key::f3},               {SDL_SCANCODE_F4, pc::key::f4},
    {SDL_SCANCODE_F5, pc::key::f5},               {SDL_SCANCODE_F6, pc::key::f6},
    {SDL_SCANCODE_F7, pc::key::f7},               {SDL_SCANCODE_F8, pc::key::f8},
    {SDL_SCANCODE_F9, pc::key::f9},               {SDL_SCANCODE_F10, pc::key::f10},
    {SDL_SCANCODE_F11, pc::key::f11},             {SDL_SCANCODE_F12, pc::key::f12},
    {SDL_SCANCODE_HOME, pc::key::home},           {SDL_SCANCODE_UP, pc::key::up},
    {SDL_SCANCODE_PAGEUP, pc::key::page_up},      {SDL_SCANCODE_LEFT, pc::key::left},
    {SDL_SCANCODE_RIGHT, pc::key::right},         {SDL_SCANCODE_END, pc::key::end},
    {SDL_SCANCODE_DOWN, pc::key::down},           {SDL_SCANCODE_PAGEDOWN, pc::key::page_down},
    {SDL_SCANCODE_INSERT, pc::key::insert},       {SDL_SCANCODE_DELETE, pc::key::del},
    {SDL_SCANCODE_KP_7, pc::key::keypad_7},       {SDL_SCANCODE_KP_8, pc::key::keypad_8},
    {SDL_SCANCODE_KP_9, pc::key::keypad_9},       {SDL_SCANCODE_KP_4, pc::key::keypad_4},
    {SDL_SCANCODE_KP_6, pc::key::keypad_6},       {SDL_SCANCODE_KP_1, pc::key::keypad_1},
    {SDL_SCANCODE_KP_2, pc::key::keypad_2},       {SDL_SCANCODE_KP_3, pc::key::keypad_3},
    {SDL_SCANCODE_KP_0, pc::key::keypad_0},       {SDL_SCANCODE_KP_PERIOD, pc::key::keypad_period},
    {SDL_SCANCODE_KP_MINUS, pc::key::keypad_minus}, {SDL_SCANCODE_KP_PLUS, pc::key::keypad_plus},
    {SDL_SCANCODE_KP_ENTER, pc::key::keypad_enter},
};

// The digit row, by position: 1..9, 0, then the two keys after it.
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

pc::key pc_key(const SDL_Keysym& k) {
    for (const placed_key& p : placed_keys)
        if (p.place == k.scancode) return p.key;
    if (char32_t letter = key_letter(k)) return pc::letter_key(letter);
    for (int i = 0; i < 12; ++i)
        if (digit_row[i] == k.scancode) return pc::digit_row_key(i);
    return pc::key::other;
}

void emit_pending(key_translator& t, pc::key_bytes& out) {
    if (!t.alt_pending) return;
    t.alt_pending = false;
    for (int i = 0; i < t.pending.count; ++i) out.push(t.pending.byte[i]);
}

pc::host_action key_down(key_translator& t, const SDL_KeyboardEvent& e, pc::key_bytes& out) {
    const SDL_Keysym& k = e.keysym;
    const unsigned mod = k.mod;
    const bool ctrl = mod & KMOD_CTRL;
    const bool lalt = mod & KMOD_LALT;
    const bool ralt = mod & KMOD_RALT;
    pc::modifiers m;
    m.shift = mod & KMOD_SHIFT;
    m.ctrl = ctrl;
    m.alt = lalt || ralt;
    // AltGr: the mode switch of X, or Ctrl with right Alt as Windows sends it.
    m.altgr = (mod & KMOD_MODE) || (ctrl && ralt && !lalt);
    m.num_lock = mod & KMOD_NUM;

    const pc::key key = pc_key(k);
    // Right Alt alone with a letter or the digit row may be AltGr typing a
    // character of its own: the text input that follows decides.
    if (ralt && !lalt && !m.altgr && (pc::is_letter(key) || pc::is_digit_row(key))) {
        t.drop_next_text = false;
        t.pending = {};
        pc::press(key, m, t.pending);
        t.alt_pending = true;
        t.pending_letter = 0;
        if (pc::is_letter(key)) t.pending_letter = key_letter(k);
        else if (!(k.sym & SDLK_SCANCODE_MASK)) t.pending_letter = lower_case(static_cast<char32_t>(k.sym));
        return pc::host_action::none;
    }
    const pc::host_press_result r = pc::host_press(key, m, e.repeat != 0, out);
    t.drop_next_text = r.taken;
    return r.action;
}

void text_input(key_translator& t, const SDL_TextInputEvent& e, pc::key_bytes& out) {
    std::string_view text(e.text);
    if (t.alt_pending) {
        std::size_t i = 0;
        char32_t c = text.empty() ? 0 : lower_case(cp437::next_utf8(text, i));
        if (c != 0 && c != t.pending_letter) {
            // AltGr typed a character of its own.
            t.alt_pending = false;
            pc::type_text(text, out);
        } else {
            emit_pending(t, out);
        }
        return;
    }
    if (t.drop_next_text) {
        t.drop_next_text = false;
        return;
    }
    pc::type_text(text, out);
}

} // namespace

pc::host_action translate_event(key_translator& t, const SDL_Event& e, pc::key_bytes& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
        emit_pending(t, out);
        return key_down(t, e.key, out);
    case SDL_TEXTINPUT:
        text_input(t, e.text, out);
        return pc::host_action::none;
    case SDL_TEXTEDITING:
        return pc::host_action::none;
    case SDL_KEYUP:
        emit_pending(t, out);
        t.drop_next_text = false;
        return pc::host_action::none;
    default:
        emit_pending(t, out);
        return pc::host_action::none;
    }
}

void translate_flush(key_translator& t, pc::key_bytes& out) { emit_pending(t, out); }

} // namespace platform::sdl
