// The PC keyboard, written once for every backend: a key by its place on the
// keyboard and the modifiers held give the bytes the BIOS put in its
// keyboard buffer (an ordinary character is one code page 437 byte, an
// extended key is 0 followed by its scan code), and the text a key types
// gives its code page 437 bytes.
//
// The window (platform/sdl/keymap.cpp), the page (platform/web/keys.cpp)
// and the headless script (platform/headless/key_names.cpp) only turn their
// own key names into the keys below; none of them holds a byte of the PC's
// rules.  The scan codes the game itself reads (ui/input.cpp, the text
// field of ui/widgets.cpp) are named here too.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::pc {

// ---------------------------------------------------------------- bytes the game reads
// Scan codes of the letter keys a..z (by position, US legends).
inline constexpr std::uint8_t letter_scan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // n..z
};

// The second byte of an extended key (after the 0) in its four forms.
struct key_forms {
    std::uint8_t plain, shift, ctrl, alt;
    constexpr std::uint8_t with(bool shift_down, bool ctrl_down, bool alt_down) const {
        return alt_down ? alt : ctrl_down ? ctrl : shift_down ? shift : plain;
    }
};

inline constexpr key_forms f1{59, 84, 94, 104}, f2{60, 85, 95, 105}, f3{61, 86, 96, 106},
    f4{62, 87, 97, 107}, f5{63, 88, 98, 108}, f6{64, 89, 99, 109}, f7{65, 90, 100, 110},
    f8{66, 91, 101, 111}, f9{67, 92, 102, 112}, f10{68, 93, 103, 113}, f11{133, 135, 137, 139},
    f12{134, 136, 138, 140};
inline constexpr key_forms home{71, 71, 119, 151}, up{72, 72, 141, 152}, page_up{73, 73, 132, 153},
    left{75, 75, 115, 155}, right{77, 77, 116, 157}, end{79, 79, 117, 159}, down{80, 80, 145, 160},
    page_down{81, 81, 118, 161}, insert{82, 82, 146, 162}, del{83, 83, 147, 163};

// The characters of the keys that type no letter, and the scan code of the
// keypad minus (0 then 0x4A, so that it is told from the "-" of the main
// keyboard).
inline constexpr std::uint8_t backspace_char = 8, tab_char = 9, ctrl_enter_char = 10, enter_char = 13,
                              escape_char = 27;
inline constexpr std::uint8_t keypad_minus_scan = 0x4A;

// Alt with a key of the digit row: 120 + the key's position (1..9, 0, then
// the two keys after it).
constexpr std::uint8_t alt_digit_row_scan(int position) { return static_cast<std::uint8_t>(120 + position); }

// ---------------------------------------------------------------- the keys
// Every key whose bytes are not simply the text it types.  Any other key
// (space, punctuation, a dead key, a letter of another alphabet) is other:
// it gives its text, and nothing with Ctrl or Alt.
enum class key : std::uint8_t {
    other,
    escape, enter, backspace, tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    home, up, page_up, left, right, end, down, page_down, insert, del,
    // The keypad: with Num Lock off its digits and point move like the
    // cursor keys; with Num Lock on they type.
    keypad_7, keypad_8, keypad_9, keypad_4, keypad_6, keypad_1, keypad_2, keypad_3, keypad_0,
    keypad_period, keypad_minus, keypad_plus, keypad_enter,
    // The digit row by position: 1..9, 0, then the two keys after it.
    digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9, digit_0,
    minus, equals,
    // The letter keys a..z.
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
};

// The key of a letter 'a'..'z' or 'A'..'Z'; other for anything else.
constexpr key letter_key(char32_t letter) {
    if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    if (letter < 'a' || letter > 'z') return key::other;
    return static_cast<key>(static_cast<int>(key::a) + static_cast<int>(letter - 'a'));
}

// The key at position 0..11 of the digit row (1..9, 0, then the two keys after it).
constexpr key digit_row_key(int position) {
    return position >= 0 && position < 12 ? static_cast<key>(static_cast<int>(key::digit_1) + position)
                                          : key::other;
}

constexpr bool is_letter(key k) { return k >= key::a && k <= key::z; }
constexpr bool is_digit_row(key k) { return k >= key::digit_1 && k <= key::equals; }

struct modifiers {
    bool shift = false, ctrl = false, alt = false;
    bool altgr = false;    // AltGr types a character of its own: neither Ctrl nor Alt then
    bool num_lock = true;
};

// The bytes of one press, or of a batch of them.
struct key_bytes {
    std::uint8_t byte[64] = {};
    int count = 0;
    void push(std::uint8_t b) {
        if (count < 64) byte[count++] = b;
    }
};

// One press of k with m held: appends its bytes to out.  True when the key
// is taken by that: the text it may also type must not reach the game (it
// gave bytes of its own, or it is a Ctrl or Alt combination).  False when
// its text is all it gives.
bool press(key k, const modifiers& m, key_bytes& out);

// What a key asks of the window or the page rather than of the game.  The
// values are the page's (platform/web/page.js).
enum class host_action { none = 0, toggle_fullscreen = 1, screenshot = 2 };

struct host_press_result {
    bool taken = false;
    host_action action = host_action::none;
};

// A press in the window or the page: their own keys first (F11 and
// Alt+Enter switch full screen, F12 takes a screenshot, Alt+Tab is the
// system's), which never reach the game, then the PC's.  A repeated press
// of their own keys does nothing.
host_press_result host_press(key k, const modifiers& m, bool repeat, key_bytes& out);

// Typed text (UTF-8) as code page 437 bytes appended to out; characters the
// code page lacks are folded to the nearest letters (cp437::fold: œ gives
// oe, € EUR), line ends are dropped (Enter comes from its key).
void type_text(std::string_view utf8, key_bytes& out);

} // namespace platform::pc
