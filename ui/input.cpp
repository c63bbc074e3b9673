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

constexpr bool is_letter_scan(int s) {
    return (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50);
}

} // namespace

int translate_key(int c) {
    for (int d = 0; d < 10; ++d)
        if (c == '0' + d || c == french_digit_row[d]) return d;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    switch (c) {
    case 27: return -1;
    case 13: return 40;
    case 32: return 41;
    case 8: return 42;
    case '+': return 43;
    case '=': return 44;
    case '*': return 46;
    default: return 99;
    }
}

int translate_extended_key(int s) {
    if (s >= 59 && s <= 64) return s; // F1..F6
    switch (s) {
    case 71: case 72: case 73: case 75: case 77: // Home, Up, Page Up, Left, Right
    case 79: case 80: case 81: case 82: case 83: // End, Down, Page Down, Insert, Delete
        return s;
    case keypad_minus_scan:
        return 45;
    default:
        break;
    }
    if (s >= 121 && s <= 127) return s + 100; // Alt with the top-row keys 2..8
    if (is_letter_scan(s)) return s + 100;    // Alt with a letter
    return 99;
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
            return -2;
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
        if (mouse_click > 0) return mouse_click * 100;
    }
}
