// The PC keyboard as the BIOS reports it: the scan codes of the letter keys,
// and the second byte of each extended key alone and with Shift, Ctrl or
// Alt.  Every backend turns its own key events into these bytes.
#pragma once

#include <cstdint>

namespace platform::pc {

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
    f8{66, 91, 101, 111}, f9{67, 92, 102, 112}, f10{68, 93, 103, 113};
inline constexpr key_forms home{71, 71, 119, 151}, up{72, 72, 141, 152}, page_up{73, 73, 132, 153},
    left{75, 75, 115, 155}, right{77, 77, 116, 157}, end{79, 79, 117, 159}, down{80, 80, 145, 160},
    page_down{81, 81, 118, 161}, insert{82, 82, 146, 162}, del{83, 83, 147, 163};

// The characters of the keys that type no letter, and the scan code of the
// keypad minus (0 then 0x4A, so that it is told from the "-" of the main
// keyboard).
inline constexpr std::uint8_t backspace_char = 8, tab_char = 9, ctrl_enter_char = 10, enter_char = 13,
                              escape_char = 27;
inline constexpr std::uint8_t keypad_minus_scan = 0x4A;

} // namespace platform::pc
