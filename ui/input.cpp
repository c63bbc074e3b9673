// Input events: the wait for input and the folding of keys into codes.
#include "ui/input.h"

#include "game/screen.h"
#include "game/state.h"
#include "help/help.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "shell/leave.h"
#include "ui/mouse.h"

std::uint8_t key_char = 0;
std::uint8_t key_scan = 0;
std::int16_t mouse_x = 0;
std::int16_t mouse_y = 0;
std::int16_t mouse_buttons = 0;
std::int16_t mouse_click = 0;

namespace {

// The digit rows: the digit itself, and the unshifted character of the French
// keyboard's digit row (code page 437 bytes): à & é " ' ( - è _ ç
constexpr unsigned char french_digit_row[10] = {0x85, '&', 0x82, '"', '\'', '(', '-', 0x8A, '_', 0x87};

namespace pc = platform::pc;

bool is_letter_scan(int s) {
    for (std::uint8_t scan : pc::letter_scan)
        if (s == scan) return true;
    return false;
}

constexpr pc::key_forms moving_keys[] = {pc::home, pc::up,   pc::page_up, pc::left,   pc::right,
                                         pc::end,  pc::down, pc::page_down, pc::insert, pc::del};

} // namespace

int translate_key(int c) {
    for (int d = 0; d < 10; ++d)
        if (c == '0' + d || c == french_digit_row[d]) return d;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return letter_code(static_cast<char>(c));
    switch (c) {
    case pc::escape_char: return code_escape;
    case pc::enter_char: return code_enter;
    case ' ': return code_space;
    case pc::backspace_char: return code_backspace;
    case '+': return code_plus;
    case '=': return code_equals;
    case '*': return code_star;
    default: return code_other_key;
    }
}

int translate_extended_key(int s) {
    // F1..F6 and the cursor keys give their own scan code.
    if (s >= pc::f1.plain && s <= pc::f6.plain) return s;
    for (const pc::key_forms& k : moving_keys)
        if (s == k.plain) return s;
    if (s == pc::keypad_minus_scan) return code_keypad_minus;
    // Alt with the top-row keys 2..8.
    if (s >= pc::alt_digit_row_scan(1) && s <= pc::alt_digit_row_scan(7)) return s + 100;
    if (is_letter_scan(s)) return s + 100;    // Alt with a letter: alt_code
    return code_other_key;
}

int wait_event() {
    for (;;) {
        update_clock();
        platform::delay_ms(200);
        if (!help_open && !game_state.paused) show_countdown();

        // The current human move has used up its time.  Keys typed meanwhile
        // stay in the keyboard buffer.
        if (game_settings.time_limit > 0 && game_state.remaining_seconds < 0 &&
            game_state.side_to_move > 0 && !help_open && game_state.game_running &&
            !game_state.paused) {
            platform::delay_ms(1200);
            return code_time_up;
        }

        // A request to leave the program reaches every screen as Escape.
        if (leave_check() == leave_unwinding) return -1;

        // The keyboard before the mouse: a waiting key wins over a held button.
        if (platform::key_waiting()) {
            key_char = platform::read_key();
            if (key_char != 0) return translate_key(key_char);
            key_scan = platform::read_key();
            return translate_extended_key(key_scan);
        }

        read_mouse();
        if (mouse_click > 0) return mouse_click * code_left_click;
    }
}
