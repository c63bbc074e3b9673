// One table of key presses run through every way a key reaches the game:
// the window's SDL events, the page's keydown and text (compiled here
// natively), the headless script's key names, and the shared PC keyboard
// model itself.  The bytes expected are written out here, so that a change
// to any one translation, or to any byte of the model, fails its test.
#include "platform/headless/script.h"
#include "platform/pc_keyboard.h"
#include "platform/sdl/keymap.h"
#include "platform/web/keys.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace pc = platform::pc;

// What is held with the key.
enum held : unsigned {
    plain = 0,
    shift = 1,
    ctrl = 2,
    alt = 4,            // left Alt
    altgr = 8,          // AltGr as X and the browsers report it
    windows_altgr = 16, // AltGr as Windows reports it: Ctrl with right Alt
    right_alt = 32,     // right Alt alone (a US layout, or AltGr not reported as such)
    num_lock_off = 64,
};

// Who takes the key in the window and the page: the game, or they themselves.
enum class taker { game, fullscreen, screenshot, system };

struct stroke {
    std::string what{};
    pc::key key = pc::key::other; // the model's key (the model's column skips the case when in_model is false)
    SDL_Scancode place = SDL_SCANCODE_UNKNOWN; // the window: the key's place and what it is on the layout
    SDL_Keycode sym = 0;
    std::string code{}, value{};  // the page: the event's code and key (code empty: not a case for the page)
    std::string script{};         // the headless script's name (empty: none)
    unsigned mods = plain;
    std::string text{};           // what the key types, if anything
    std::vector<int> bytes{};     // what the game reads (for the script, also for the keys a host takes)
    taker taken_by = taker::game;
    bool in_window = true;
    bool in_model = true;
    bool browsers = false;        // the page leaves it to the browser: nothing for the game, not handled
};

std::string with_prefix(unsigned mods, const std::string& name) {
    if (name.empty()) return name;
    if (mods == shift) return "Shift+" + name;
    if (mods == ctrl) return "Ctrl+" + name;
    if (mods == alt) return "Alt+" + name;
    if (mods == plain) return name;
    return "";
}

const char* mods_name(unsigned mods) {
    switch (mods) {
    case plain: return "";
    case shift: return "Shift+";
    case ctrl: return "Ctrl+";
    case alt: return "Alt+";
    default: return "(held)+";
    }
}

std::vector<stroke> table() {
    std::vector<stroke> t;
    auto add = [&](stroke s) {
        if (s.what.empty()) s.what = mods_name(s.mods) + (s.code.empty() ? s.script : s.code);
        t.push_back(std::move(s));
    };

    // The extended keys: alone, with Shift, Ctrl, Alt.
    struct extended_row {
        const char* name;
        pc::key key;
        SDL_Scancode place;
        const char* code;
        int plain, shift, ctrl, alt;
    };
    const extended_row extended[] = {
        {"F1", pc::key::f1, SDL_SCANCODE_F1, "F1", 59, 84, 94, 104},
        {"F2", pc::key::f2, SDL_SCANCODE_F2, "F2", 60, 85, 95, 105},
        {"F3", pc::key::f3, SDL_SCANCODE_F3, "F3", 61, 86, 96, 106},
        {"F4", pc::key::f4, SDL_SCANCODE_F4, "F4", 62, 87, 97, 107},
        {"F5", pc::key::f5, SDL_SCANCODE_F5, "F5", 63, 88, 98, 108},
        {"F6", pc::key::f6, SDL_SCANCODE_F6, "F6", 64, 89, 99, 109},
        {"F7", pc::key::f7, SDL_SCANCODE_F7, "F7", 65, 90, 100, 110},
        {"F8", pc::key::f8, SDL_SCANCODE_F8, "F8", 66, 91, 101, 111},
        {"F9", pc::key::f9, SDL_SCANCODE_F9, "F9", 67, 92, 102, 112},
        {"F10", pc::key::f10, SDL_SCANCODE_F10, "F10", 68, 93, 103, 113},
        {"Home", pc::key::home, SDL_SCANCODE_HOME, "Home", 71, 71, 119, 151},
        {"Up", pc::key::up, SDL_SCANCODE_UP, "ArrowUp", 72, 72, 141, 152},
        {"PageUp", pc::key::page_up, SDL_SCANCODE_PAGEUP, "PageUp", 73, 73, 132, 153},
        {"Left", pc::key::left, SDL_SCANCODE_LEFT, "ArrowLeft", 75, 75, 115, 155},
        {"Right", pc::key::right, SDL_SCANCODE_RIGHT, "ArrowRight", 77, 77, 116, 157},
        {"End", pc::key::end, SDL_SCANCODE_END, "End", 79, 79, 117, 159},
        {"Down", pc::key::down, SDL_SCANCODE_DOWN, "ArrowDown", 80, 80, 145, 160},
        {"PageDown", pc::key::page_down, SDL_SCANCODE_PAGEDOWN, "PageDown", 81, 81, 118, 161},
        {"Insert", pc::key::insert, SDL_SCANCODE_INSERT, "Insert", 82, 82, 146, 162},
        {"Delete", pc::key::del, SDL_SCANCODE_DELETE, "Delete", 83, 83, 147, 163},
    };
    for (const extended_row& x : extended) {
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(x.place);
        const int forms[4] = {x.plain, x.shift, x.ctrl, x.alt};
        const unsigned held_with[4] = {plain, shift, ctrl, alt};
        for (int i = 0; i < 4; ++i)
            add({.key = x.key, .place = x.place, .sym = sym, .code = x.code, .value = x.code,
                 .script = with_prefix(held_with[i], x.name), .mods = held_with[i], .bytes = {0, forms[i]}});
    }

    // The keypad: with Num Lock off it moves like the cursor keys, with Num
    // Lock on it types its digits.
    struct keypad_row {
        pc::key key;
        SDL_Scancode place;
        SDL_Keycode sym;
        const char* code;
        const char* moving; // the key value with Num Lock off
        const char* digit;
        int scan;
    };
    const keypad_row keypad[] = {
        {pc::key::keypad_7, SDL_SCANCODE_KP_7, SDLK_KP_7, "Numpad7", "Home", "7", 71},
        {pc::key::keypad_8, SDL_SCANCODE_KP_8, SDLK_KP_8, "Numpad8", "ArrowUp", "8", 72},
        {pc::key::keypad_9, SDL_SCANCODE_KP_9, SDLK_KP_9, "Numpad9", "PageUp", "9", 73},
        {pc::key::keypad_4, SDL_SCANCODE_KP_4, SDLK_KP_4, "Numpad4", "ArrowLeft", "4", 75},
        {pc::key::keypad_6, SDL_SCANCODE_KP_6, SDLK_KP_6, "Numpad6", "ArrowRight", "6", 77},
        {pc::key::keypad_1, SDL_SCANCODE_KP_1, SDLK_KP_1, "Numpad1", "End", "1", 79},
        {pc::key::keypad_2, SDL_SCANCODE_KP_2, SDLK_KP_2, "Numpad2", "ArrowDown", "2", 80},
        {pc::key::keypad_3, SDL_SCANCODE_KP_3, SDLK_KP_3, "Numpad3", "PageDown", "3", 81},
        {pc::key::keypad_0, SDL_SCANCODE_KP_0, SDLK_KP_0, "Numpad0", "Insert", "0", 82},
        {pc::key::keypad_period, SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, "NumpadDecimal", "Delete", ".", 83},
    };
    for (const keypad_row& k : keypad) {
        add({.key = k.key, .place = k.place, .sym = k.sym, .code = k.code, .value = k.moving,
             .mods = num_lock_off, .bytes = {0, k.scan}});
        add({.key = k.key, .place = k.place, .sym = k.sym, .code = k.code, .value = k.digit, .mods = plain,
             .text = k.digit, .bytes = {k.digit[0]}});
    }
    add({.key = pc::key::keypad_7, .place = SDL_SCANCODE_KP_7, .sym = SDLK_KP_7, .code = "Numpad7",
         .value = "Home", .mods = num_lock_off | ctrl, .bytes = {0, 119}});
    add({.key = pc::key::keypad_8, .place = SDL_SCANCODE_KP_8, .sym = SDLK_KP_8, .code = "Numpad8",
         .value = "ArrowUp", .mods = num_lock_off | alt, .bytes = {0, 152}});
    add({.key = pc::key::keypad_7, .place = SDL_SCANCODE_KP_7, .sym = SDLK_KP_7, .code = "Numpad7",
         .value = "7", .mods = ctrl, .bytes = {}});
    add({.key = pc::key::keypad_7, .place = SDL_SCANCODE_KP_7, .sym = SDLK_KP_7, .code = "Numpad7",
         .value = "7", .mods = alt, .bytes = {}});
    // The keypad's minus is an extended key (the game tells it from "-"),
    // its plus types "+" alone.
    for (unsigned m : {plain, shift, ctrl, alt}) {
        add({.key = pc::key::keypad_minus, .place = SDL_SCANCODE_KP_MINUS, .sym = SDLK_KP_MINUS,
             .code = "NumpadSubtract", .value = "-", .script = with_prefix(m, "KP_Minus"), .mods = m,
             .text = "-", .bytes = {0, m == ctrl ? 142 : 0x4A}});
    }
    add({.key = pc::key::keypad_plus, .place = SDL_SCANCODE_KP_PLUS, .sym = SDLK_KP_PLUS, .code = "NumpadAdd",
         .value = "+", .script = "KP_Plus", .text = "+", .bytes = {'+'}});
    add({.key = pc::key::keypad_plus, .place = SDL_SCANCODE_KP_PLUS, .sym = SDLK_KP_PLUS, .code = "NumpadAdd",
         .value = "+", .script = "Ctrl+KP_Plus", .mods = ctrl, .text = "+", .bytes = {0, 144}});
    add({.key = pc::key::keypad_plus, .place = SDL_SCANCODE_KP_PLUS, .sym = SDLK_KP_PLUS, .code = "NumpadAdd",
         .value = "+", .script = "Alt+KP_Plus", .mods = alt, .text = "+", .bytes = {0, 0x4E}});

    // The keys that type nothing: Enter (and the keypad's), Escape,
    // Backspace, Tab.
    struct control_row {
        const char* name;
        pc::key key;
        SDL_Scancode place;
        const char* code;
        std::vector<int> plain, shift, ctrl, alt;
    };
    const control_row control[] = {
        {"Enter", pc::key::enter, SDL_SCANCODE_RETURN, "Enter", {13}, {13}, {10}, {0, 28}},
        {"", pc::key::keypad_enter, SDL_SCANCODE_KP_ENTER, "NumpadEnter", {13}, {13}, {10}, {0, 28}},
        {"Escape", pc::key::escape, SDL_SCANCODE_ESCAPE, "Escape", {27}, {27}, {27}, {0, 1}},
        {"Backspace", pc::key::backspace, SDL_SCANCODE_BACKSPACE, "Backspace", {8}, {8}, {127}, {0, 14}},
        {"Tab", pc::key::tab, SDL_SCANCODE_TAB, "Tab", {9}, {0, 15}, {0, 148}, {0, 165}},
    };
    for (const control_row& c : control) {
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(c.place);
        const std::vector<int>* forms[4] = {&c.plain, &c.shift, &c.ctrl, &c.alt};
        const unsigned held_with[4] = {plain, shift, ctrl, alt};
        for (int i = 0; i < 4; ++i) {
            taker by = taker::game;
            if (held_with[i] == alt && c.key != pc::key::escape && c.key != pc::key::backspace)
                by = c.key == pc::key::tab ? taker::system : taker::fullscreen;
            add({.key = c.key, .place = c.place, .sym = sym, .code = c.code, .value = c.code,
                 .script = with_prefix(held_with[i], c.name), .mods = held_with[i], .bytes = *forms[i],
                 .taken_by = by});
        }
    }
    add({.what = "Esc", .key = pc::key::escape, .script = "Esc", .bytes = {27}, .in_window = false});
    add({.what = "Return", .key = pc::key::enter, .script = "Return", .bytes = {13}, .in_window = false});
    add({.what = "escape (any case)", .key = pc::key::escape, .script = "escape", .bytes = {27},
         .in_window = false});

    // The window's and the page's own keys; the script gives the PC's bytes.
    const SDL_Keycode f11 = SDLK_F11, f12 = SDLK_F12;
    for (unsigned m : {plain, shift, ctrl, alt}) {
        const int f11_forms[] = {133, 135, 137, 139}, f12_forms[] = {134, 136, 138, 140};
        const int i = m == plain ? 0 : m == shift ? 1 : m == ctrl ? 2 : 3;
        add({.key = pc::key::f11, .place = SDL_SCANCODE_F11, .sym = f11, .code = "F11", .value = "F11",
             .script = with_prefix(m, "F11"), .mods = m, .bytes = {0, f11_forms[i]}, .taken_by = taker::fullscreen});
        add({.key = pc::key::f12, .place = SDL_SCANCODE_F12, .sym = f12, .code = "F12", .value = "F12",
             .script = with_prefix(m, "F12"), .mods = m, .bytes = {0, f12_forms[i]}, .taken_by = taker::screenshot});
    }

    // The letters: their text alone and with Shift, their control
    // character with Ctrl, their scan code with Alt (US layout).
    const int letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        const char lower = static_cast<char>('a' + i), upper = static_cast<char>('A' + i);
        const pc::key key = static_cast<pc::key>(static_cast<int>(pc::key::a) + i);
        const SDL_Scancode place = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
        const std::string code = std::string("Key") + upper, lo(1, lower), up(1, upper);
        add({.key = key, .place = place, .sym = lower, .code = code, .value = lo, .script = lo, .text = lo,
             .bytes = {lower}});
        add({.key = key, .place = place, .sym = lower, .code = code, .value = up, .script = "Shift+" + lo,
             .mods = shift, .text = up, .bytes = {upper}});
        add({.key = key, .place = place, .sym = lower, .code = code, .value = lo, .script = "Ctrl+" + lo,
             .mods = ctrl, .text = lo, .bytes = {i + 1}});
        add({.key = key, .place = place, .sym = lower, .code = code, .value = lo, .script = "Alt+" + up,
             .mods = alt, .text = lo, .bytes = {0, letter_scan[i]}});
        // Ctrl and Alt together: Alt wins.
        add({.key = key, .place = place, .sym = lower, .code = code, .value = lo, .mods = ctrl | alt,
             .text = lo, .bytes = {0, letter_scan[i]}});
    }

    // The digit row, US legends: digits, and Alt by position 120..131.
    struct digit_row {
        SDL_Scancode place;
        const char* code;
        char us;        // what it types on a US layout
        const char* fr; // what it types on a French layout (UTF-8) and its byte
        int fr_byte;
    };
    const digit_row digits[12] = {
        {SDL_SCANCODE_1, "Digit1", '1', "&", '&'},    {SDL_SCANCODE_2, "Digit2", '2', "é", 0x82},
        {SDL_SCANCODE_3, "Digit3", '3', "\"", '"'},   {SDL_SCANCODE_4, "Digit4", '4', "'", '\''},
        {SDL_SCANCODE_5, "Digit5", '5', "(", '('},    {SDL_SCANCODE_6, "Digit6", '6', "-", '-'},
        {SDL_SCANCODE_7, "Digit7", '7', "è", 0x8A},   {SDL_SCANCODE_8, "Digit8", '8', "_", '_'},
        {SDL_SCANCODE_9, "Digit9", '9', "ç", 0x87},   {SDL_SCANCODE_0, "Digit0", '0', "à", 0x85},
        {SDL_SCANCODE_MINUS, "Minus", '-', ")", ')'}, {SDL_SCANCODE_EQUALS, "Equal", '=', "=", '='},
    };
    const SDL_Keycode fr_sym[12] = {'&', 0xE9, '"', '\'', '(', '-', 0xE8, '_', 0xE7, 0xE0, ')', '='};
    for (int i = 0; i < 12; ++i) {
        const digit_row& d = digits[i];
        const pc::key key = static_cast<pc::key>(static_cast<int>(pc::key::digit_1) + i);
        const std::string us(1, d.us);
        add({.key = key, .place = d.place, .sym = d.us, .code = d.code, .value = us, .script = us, .text = us,
             .bytes = {d.us}});
        add({.key = key, .place = d.place, .sym = d.us, .code = d.code, .value = us, .script = "Alt+" + us,
             .mods = alt, .text = us, .bytes = {0, 120 + i}});
        add({.key = key, .place = d.place, .sym = d.us, .code = d.code, .value = us, .mods = ctrl, .text = us,
             .bytes = {}});
        // The French digit row: its characters alone, digits with Shift,
        // the same Alt codes by position.
        add({.what = std::string("French ") + d.fr, .key = key, .place = d.place, .sym = fr_sym[i],
             .code = d.code, .value = d.fr, .script = d.fr_byte < 0x80 ? "" : d.fr, .text = d.fr,
             .bytes = {d.fr_byte}});
        if (i < 10)
            add({.what = std::string("French Shift+") + d.fr, .key = key, .place = d.place, .sym = fr_sym[i],
                 .code = d.code, .value = us, .mods = shift, .text = us, .bytes = {d.us}});
        add({.what = std::string("French Alt+") + d.fr, .key = key, .place = d.place, .sym = fr_sym[i],
             .code = d.code, .value = d.fr, .mods = alt, .text = d.fr, .bytes = {0, 120 + i}});
    }

    // Keys that only type: space, punctuation, accents, dead keys.
    add({.what = "Space", .key = pc::key::other, .place = SDL_SCANCODE_SPACE, .sym = ' ', .code = "Space",
         .value = " ", .script = "Space", .text = " ", .bytes = {' '}});
    add({.what = "Ctrl+Space", .key = pc::key::other, .place = SDL_SCANCODE_SPACE, .sym = ' ', .code = "Space",
         .value = " ", .script = "Ctrl+Space", .mods = ctrl, .text = " ", .bytes = {}});
    add({.what = "Alt+Space", .key = pc::key::other, .place = SDL_SCANCODE_SPACE, .sym = ' ', .code = "Space",
         .value = " ", .script = "Alt+Space", .mods = alt, .text = " ", .bytes = {}});
    add({.what = "*", .key = pc::key::other, .place = SDL_SCANCODE_KP_MULTIPLY, .sym = SDLK_KP_MULTIPLY,
         .code = "NumpadMultiply", .value = "*", .script = "*", .text = "*", .bytes = {'*'}});
    add({.what = "!", .key = pc::key::other, .place = SDL_SCANCODE_SLASH, .sym = '!', .code = "Slash",
         .value = "!", .script = "!", .text = "!", .bytes = {'!'}});
    add({.what = "ù", .key = pc::key::other, .place = SDL_SCANCODE_APOSTROPHE, .sym = 0xF9, .code = "Quote",
         .value = "ù", .script = "ù", .text = "ù", .bytes = {0x97}});
    add({.what = "Alt+ù", .key = pc::key::other, .place = SDL_SCANCODE_APOSTROPHE, .sym = 0xF9, .code = "Quote",
         .value = "ù", .script = "Alt+ù", .mods = alt, .text = "ù", .bytes = {}});
    add({.what = "Ctrl+ù", .key = pc::key::other, .place = SDL_SCANCODE_APOSTROPHE, .sym = 0xF9, .code = "Quote",
         .value = "ù", .script = "Ctrl+ù", .mods = ctrl, .text = "ù", .bytes = {}});
    add({.what = "²", .key = pc::key::other, .place = SDL_SCANCODE_GRAVE, .sym = 0xB2, .code = "Backquote",
         .value = "²", .script = "²", .text = "²", .bytes = {0xFD}});
    add({.what = "µ", .key = pc::key::other, .place = SDL_SCANCODE_BACKSLASH, .sym = '*', .code = "Backslash",
         .value = "µ", .script = "µ", .mods = shift, .text = "µ", .bytes = {0xE6}});
    add({.what = "£ (no Shift prefix in the script)", .key = pc::key::other, .place = SDL_SCANCODE_RIGHTBRACKET,
         .sym = '$', .code = "BracketRight", .value = "£", .script = "£", .mods = shift, .text = "£",
         .bytes = {0x9C}});
    add({.what = "§ has no code page 437 byte nor a near letter", .key = pc::key::other, .place = SDL_SCANCODE_SLASH,
         .sym = '!', .code = "Slash", .value = "§", .mods = shift, .text = "§", .bytes = {'?'}});
    add({.what = "dead ^ alone", .key = pc::key::other, .place = SDL_SCANCODE_LEFTBRACKET, .sym = SDLK_CARET,
         .code = "BracketLeft", .value = "Dead", .bytes = {}});
    add({.what = "e after dead ^", .key = pc::key::e, .place = SDL_SCANCODE_E, .sym = 'e', .code = "KeyE",
         .value = "ê", .script = "ê", .text = "ê", .bytes = {0x88}});
    add({.what = "i after dead ¨", .key = pc::key::i, .place = SDL_SCANCODE_I, .sym = 'i', .code = "KeyI",
         .value = "ï", .script = "ï", .text = "ï", .bytes = {0x8B}});
    add({.what = "u after dead ^", .key = pc::key::u, .place = SDL_SCANCODE_U, .sym = 'u', .code = "KeyU",
         .value = "û", .script = "û", .text = "û", .bytes = {0x96}});

    // AltGr types a character of its own, never an Alt code.
    add({.what = "AltGr+à gives @", .key = pc::key::digit_0, .place = SDL_SCANCODE_0, .sym = 0xE0,
         .code = "Digit0", .value = "@", .mods = altgr, .text = "@", .bytes = {'@'}});
    add({.what = "AltGr+e gives €, which code page 437 lacks: EUR", .key = pc::key::e, .place = SDL_SCANCODE_E,
         .sym = 'e', .code = "KeyE", .value = "€", .mods = altgr, .text = "€", .bytes = {'E', 'U', 'R'}});
    add({.what = "AltGr+x gives »", .key = pc::key::x, .place = SDL_SCANCODE_X, .sym = 'x', .code = "KeyX",
         .value = "»", .mods = altgr, .text = "»", .bytes = {0xAF}});
    add({.what = "Windows' AltGr+x gives »", .key = pc::key::x, .place = SDL_SCANCODE_X, .sym = 'x',
         .code = "KeyX", .value = "»", .mods = windows_altgr, .text = "»", .bytes = {0xAF}});
    add({.what = "Windows' AltGr+à gives @", .key = pc::key::digit_0, .place = SDL_SCANCODE_0, .sym = 0xE0,
         .code = "Digit0", .value = "@", .mods = windows_altgr, .text = "@", .bytes = {'@'}});

    // The window: right Alt alone waits for its text.  Text of another
    // character is AltGr typing; the letter itself, or no text, is Alt.
    add({.what = "window: right Alt+à typing @", .key = pc::key::digit_0, .place = SDL_SCANCODE_0, .sym = 0xE0,
         .mods = right_alt, .text = "@", .bytes = {'@'}, .in_model = false});
    add({.what = "window: right Alt+e typing €", .key = pc::key::e, .place = SDL_SCANCODE_E, .sym = 'e',
         .mods = right_alt, .text = "€", .bytes = {'E', 'U', 'R'}, .in_model = false});
    add({.what = "window: right Alt+q typing q", .key = pc::key::q, .place = SDL_SCANCODE_Q, .sym = 'q',
         .mods = right_alt, .text = "q", .bytes = {0, 16}});
    add({.what = "window: right Alt+q typing nothing", .key = pc::key::q, .place = SDL_SCANCODE_Q, .sym = 'q',
         .mods = right_alt, .bytes = {0, 16}});
    add({.what = "window: right Alt+2 typing nothing", .key = pc::key::digit_2, .place = SDL_SCANCODE_2,
         .sym = '2', .mods = right_alt, .bytes = {0, 121}});
    // The window: a letter key goes by the letter it types (AZERTY's A sits
    // where US has Q); on a layout without Latin letters, by its place.
    add({.what = "window: AZERTY Alt+A", .key = pc::key::a, .place = SDL_SCANCODE_Q, .sym = 'a', .mods = alt,
         .text = "a", .bytes = {0, 30}});
    add({.what = "window: AZERTY Ctrl+Q", .key = pc::key::q, .place = SDL_SCANCODE_A, .sym = 'q', .mods = ctrl,
         .text = "q", .bytes = {17}});
    add({.what = "window: AZERTY Alt+M right of L", .key = pc::key::m, .place = SDL_SCANCODE_SEMICOLON,
         .sym = 'm', .mods = alt, .text = "m", .bytes = {0, 50}});
    add({.what = "window: Cyrillic Alt+ф by place", .key = pc::key::a, .place = SDL_SCANCODE_A, .sym = 0x444,
         .mods = alt, .text = "ф", .bytes = {0, 30}});
    // The page: letters go by place, whatever the layout types.
    add({.what = "page: AZERTY Alt+A is Alt+Q", .key = pc::key::q, .code = "KeyQ", .value = "a", .mods = alt,
         .text = "a", .bytes = {0, 16}, .in_window = false});
    add({.what = "page: AZERTY Ctrl+Q is Ctrl+A", .key = pc::key::a, .code = "KeyA", .value = "q", .mods = ctrl,
         .text = "q", .bytes = {1}, .in_window = false});
    add({.what = "page: Ctrl+Alt+q without AltGr of its own is Alt+Q", .key = pc::key::q, .code = "KeyQ",
         .value = "q", .mods = ctrl | alt, .text = "q", .bytes = {0, 16}, .in_window = false});
    add({.what = "page: a keypad key typing no digit moves even with Num Lock on", .key = pc::key::keypad_8,
         .code = "Numpad8", .value = "ArrowUp", .bytes = {0, 72}, .in_window = false, .in_model = false});
    // The page leaves the browser's own keys to it (the window gives them to
    // the game): reload, the address bar, find, bookmarks, search, history,
    // zoom, the tabs, and Tab, which moves to the page's buttons.
    const struct {
        pc::key key;
        unsigned mods;
    } browsers[] = {
        {pc::key::f5, plain}, {pc::key::f5, shift}, {pc::key::f5, ctrl}, {pc::key::f5, alt},
        {pc::key::tab, plain}, {pc::key::tab, shift}, {pc::key::tab, ctrl},
        {pc::key::r, ctrl}, {pc::key::l, ctrl}, {pc::key::f, ctrl}, {pc::key::g, ctrl}, {pc::key::d, ctrl},
        {pc::key::e, ctrl}, {pc::key::k, ctrl}, {pc::key::d, alt},
        {pc::key::left, alt}, {pc::key::right, alt}, {pc::key::home, alt},
        {pc::key::minus, ctrl}, {pc::key::equals, ctrl}, {pc::key::keypad_plus, ctrl}, {pc::key::keypad_minus, ctrl},
        {pc::key::page_up, ctrl}, {pc::key::page_down, ctrl},
        {pc::key::digit_1, ctrl}, {pc::key::digit_2, ctrl}, {pc::key::digit_3, ctrl}, {pc::key::digit_4, ctrl},
        {pc::key::digit_5, ctrl}, {pc::key::digit_6, ctrl}, {pc::key::digit_7, ctrl}, {pc::key::digit_8, ctrl},
        {pc::key::digit_9, ctrl}, {pc::key::digit_0, ctrl},
    };
    for (stroke& s : t)
        for (const auto& b : browsers)
            if (!s.code.empty() && s.key == b.key && s.mods == b.mods) s.browsers = true;
    return t;
}

pc::modifiers model_modifiers(unsigned m) {
    pc::modifiers pm;
    pm.shift = m & shift;
    pm.ctrl = m & (ctrl | windows_altgr);
    pm.alt = m & (alt | right_alt | windows_altgr);
    pm.altgr = m & (altgr | windows_altgr);
    pm.num_lock = !(m & num_lock_off);
    return pm;
}

taker taker_of(pc::host_action a) {
    switch (a) {
    case pc::host_action::toggle_fullscreen: return taker::fullscreen;
    case pc::host_action::screenshot: return taker::screenshot;
    default: return taker::game;
    }
}

std::vector<int> ints(const pc::key_bytes& b) { return std::vector<int>(b.byte, b.byte + b.count); }

// What the window or the page should give: the game's bytes, or none when
// they take the key themselves.
std::vector<int> host_bytes(const stroke& s) { return s.taken_by == taker::game ? s.bytes : std::vector<int>{}; }
taker host_action_of(const stroke& s) { return s.taken_by == taker::system ? taker::game : s.taken_by; }

// ---------------------------------------------------------------- the window
std::vector<int> through_window(const stroke& s, taker* action) {
    Uint16 mod = KMOD_NONE;
    if (s.mods & shift) mod |= KMOD_LSHIFT;
    if (s.mods & ctrl) mod |= KMOD_LCTRL;
    if (s.mods & alt) mod |= KMOD_LALT;
    if (s.mods & altgr) mod |= KMOD_MODE;
    if (s.mods & windows_altgr) mod |= KMOD_LCTRL | KMOD_RALT;
    if (s.mods & right_alt) mod |= KMOD_RALT;
    if (!(s.mods & num_lock_off)) mod |= KMOD_NUM;

    platform::sdl::key_translator t;
    pc::key_bytes out;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = s.place;
    e.key.keysym.sym = s.sym;
    e.key.keysym.mod = mod;
    *action = taker_of(platform::sdl::translate_event(t, e, out));
    if (!s.text.empty()) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", s.text.c_str());
        platform::sdl::translate_event(t, text, out);
    }
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    platform::sdl::translate_event(t, up, out);
    platform::sdl::translate_flush(t, out);
    return ints(out);
}

TEST(keyboard_table, window) {
    for (const stroke& s : table()) {
        if (!s.in_window) continue;
        SCOPED_TRACE(s.what);
        taker action = taker::game;
        EXPECT_EQ(through_window(s, &action), host_bytes(s));
        EXPECT_EQ(action, host_action_of(s));
    }
}

// ---------------------------------------------------------------- the page
std::vector<int> through_page(const stroke& s, taker* action, bool* handled) {
    platform::web::key_modifiers m;
    m.shift = s.mods & shift;
    m.ctrl = s.mods & (ctrl | windows_altgr);
    m.alt = s.mods & (alt | right_alt | windows_altgr);
    m.altgr = s.mods & altgr;
    m.num_lock = !(s.mods & num_lock_off);
    platform::web::key_result r = platform::web::key_down(s.code, s.value, m);
    *action = taker_of(r.action);
    *handled = r.handled;
    // The browser types the key's text when the page leaves the key to it.
    if (!r.handled && !s.text.empty()) pc::type_text(s.text, r.bytes);
    return ints(r.bytes);
}

TEST(keyboard_table, page) {
    for (const stroke& s : table()) {
        if (s.code.empty()) continue;
        SCOPED_TRACE(s.what);
        taker action = taker::game;
        bool handled = false;
        if (s.browsers) {
            // Left to the browser, which acts on it: nothing of it for the game.
            platform::web::key_modifiers m;
            m.shift = s.mods & shift;
            m.ctrl = s.mods & ctrl;
            m.alt = s.mods & alt;
            const platform::web::key_result r = platform::web::key_down(s.code, s.value, m);
            EXPECT_FALSE(r.handled);
            EXPECT_EQ(r.bytes.count, 0);
            EXPECT_EQ(r.action, pc::host_action::none);
            continue;
        }
        const std::vector<int> bytes = through_page(s, &action, &handled);
        EXPECT_EQ(bytes, host_bytes(s));
        EXPECT_EQ(action, host_action_of(s));
        // Whatever gives the game bytes of its own, or is the page's, is kept from the browser.
        if (s.taken_by != taker::game || (!s.bytes.empty() && s.text.empty())) {
            EXPECT_TRUE(handled);
        }
    }
}

// The page's system key (Windows, Command) is left to the system.
TEST(keyboard_table, page_leaves_the_system_key_alone) {
    platform::web::key_modifiers m;
    m.meta = true;
    platform::web::key_result r = platform::web::key_down("KeyQ", "q", m);
    EXPECT_EQ(r.bytes.count, 0);
    EXPECT_FALSE(r.handled);
}

// ---------------------------------------------------------------- the headless script
TEST(keyboard_table, script) {
    for (const stroke& s : table()) {
        if (s.script.empty()) continue;
        SCOPED_TRACE(s.what + " (key " + s.script + ")");
        std::uint8_t b[2] = {};
        int n = 0;
        const bool known = headless::key_bytes(s.script, b, &n);
        // A key that gives the game nothing is refused by the script.
        if (s.bytes.empty()) {
            EXPECT_FALSE(known);
        } else {
            ASSERT_TRUE(known);
            EXPECT_EQ(std::vector<int>(b, b + n), s.bytes);
        }
    }
}

// ---------------------------------------------------------------- the model
TEST(keyboard_table, model) {
    for (const stroke& s : table()) {
        if (!s.in_model) continue;
        SCOPED_TRACE(s.what);
        const pc::modifiers m = model_modifiers(s.mods);
        pc::key_bytes pc_bytes;
        if (!pc::press(s.key, m, pc_bytes)) pc::type_text(s.text, pc_bytes);
        EXPECT_EQ(ints(pc_bytes), s.bytes) << "the PC's bytes";
        pc::key_bytes on_host;
        const pc::host_press_result r = pc::host_press(s.key, m, false, on_host);
        if (!r.taken) pc::type_text(s.text, on_host);
        EXPECT_EQ(ints(on_host), host_bytes(s)) << "in the window or the page";
        EXPECT_EQ(taker_of(r.action), host_action_of(s));
    }
}

// A held key repeats its bytes, never the window's or the page's actions.
TEST(keyboard_table, repeated_host_keys_do_nothing_more) {
    pc::key_bytes out;
    EXPECT_EQ(pc::host_press(pc::key::f11, {}, true, out).action, pc::host_action::none);
    EXPECT_EQ(pc::host_press(pc::key::f12, {}, true, out).action, pc::host_action::none);
    EXPECT_TRUE(pc::host_press(pc::key::f2, {}, true, out).taken);
    EXPECT_EQ(ints(out), (std::vector<int>{0, 60}));
}

} // namespace
