// Input events: every screen waits for the user through wait_event, which
// polls the keyboard and the mouse in 200 ms cycles, keeps the status-line
// clock and the move countdown moving, ends a human move whose time is up,
// and folds keys and clicks into one small input code.
//
// Input codes:
//   0..9      digits, and the French digit row  à & é " ' ( - è _ ç
//   10..35    letters A..Z, either case
//   -1 Escape, 40 Enter, 41 Space, 42 Backspace, 43 "+", 44 "=", 45 keypad
//   minus, 46 "*", 99 any other key
//   59..64    F1..F6; 71 Home, 72 Up, 73 Page Up, 75 Left, 77 Right, 79 End,
//             80 Down, 81 Page Down, 82 Insert, 83 Delete
//   116..150  Alt with a letter key: 100 + its scan code
//   221..227  Alt with the top-row keys 2..8: 100 + scan code
//   100, 200, 300, 400  a click: 100 x the button mask (left, right, both, middle)
//   -2        the current human move has used up its time limit
#pragma once

#include "platform/pc_keyboard.h"

#include <cstdint>

// Shared input state, written by wait_event and read_mouse.
extern std::uint8_t key_char;      // character of the last key read; 0 for an extended key
extern std::uint8_t key_scan;      // scan code of the last extended key
extern std::int16_t mouse_x;       // pointer position at the last poll
extern std::int16_t mouse_y;
extern std::int16_t mouse_buttons; // bit 0 left, bit 1 right, bit 2 middle
extern std::int16_t mouse_click;   // mouse_buttons when a button was down, else 0

// Blocks until a key, a click or the time-out; returns its input code.
int wait_event();

// The code of an ordinary character c (a code page 437 byte).
int translate_key(int c);

// The code of an extended key, from its second byte s (the scan code).
int translate_extended_key(int s);

// ---------------------------------------------------------------- input codes
// The names every screen tests the result of wait_event against.
inline constexpr int code_escape = -1;
inline constexpr int code_time_up = -2;       // the current human move has used up its time
inline constexpr int code_enter = 40;
inline constexpr int code_space = 41;
inline constexpr int code_backspace = 42;
inline constexpr int code_plus = 43;          // "+": increase
inline constexpr int code_equals = 44;
inline constexpr int code_keypad_minus = 45;  // decrease (the "-" of the main keyboard is the digit 6)
inline constexpr int code_star = 46;
inline constexpr int code_other_key = 99;
inline constexpr int code_f1 = 59;            // F1..F6 are 59..64
inline constexpr int code_home = 71;
inline constexpr int code_up = 72;
inline constexpr int code_page_up = 73;
inline constexpr int code_left = 75;
inline constexpr int code_right = 77;
inline constexpr int code_end = 79;
inline constexpr int code_down = 80;
inline constexpr int code_page_down = 81;
inline constexpr int code_insert = 82;
inline constexpr int code_delete = 83;
// Clicks: 100 x the button mask.  Every Alt code lies between the left and
// the right click.
inline constexpr int code_left_click = 100;
inline constexpr int code_right_click = 200;
inline constexpr int code_both_click = 300;
inline constexpr int code_middle_click = 400;

// The code of a digit 0..9 (of either digit row) is the digit itself.
constexpr int digit_code(int digit) { return digit; }

// The code of a letter 'A'..'Z', either case.
constexpr int letter_code(char letter) {
    return letter >= 'a' ? letter - 'a' + 10 : letter - 'A' + 10;
}

// The code of Alt with the key of a letter 'A'..'Z': 100 + the key's scan code.
constexpr int alt_code(char letter) {
    return 100 + platform::pc::letter_scan[letter >= 'a' ? letter - 'a' : letter - 'A'];
}
