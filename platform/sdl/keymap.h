// Keyboard events of the window turned into the bytes a PC keyboard buffer
// holds: an ordinary character is one code page 437 byte, an extended key is
// 0 followed by its scan code.
//
// Typed characters come from SDL's text input, so that the layout, Shift,
// AltGr and dead keys (^ then e) are honoured as the player's system
// composes them.  Keys that type nothing (Escape, Enter, cursor keys,
// function keys) and the combinations with Alt or Ctrl come from the key
// events; the text input SDL may send for such a combination is dropped.
//
// Alt with a letter gives 0 and the PC scan code of that letter (the letter
// the key types on the player's layout: on AZERTY the key labelled Q gives
// 0, 16).  Alt with the digit row gives 0 and 120..131 by key position.
// The keypad minus gives 0, 0x4A, so that the game can tell it from "-".
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// What a key event asks of the window itself rather than of the game.
enum class window_action { none, toggle_fullscreen, screenshot };

struct key_translator {
    // A key event produced bytes of its own: the text input that follows it
    // belongs to the same key and is dropped.
    bool drop_next_text = false;
    // Alt (right Alt alone, which is AltGr on many layouts) with a letter:
    // decided by the next event.  When it is text input of another character
    // (AltGr+E giving €), the text wins; otherwise the Alt code.
    bool alt_pending = false;
    std::uint8_t pending_scan = 0;
    char32_t pending_letter = 0;
};

// Bytes produced by one event (at most a few).
struct key_bytes {
    std::uint8_t byte[16];
    int count = 0;
    void push(std::uint8_t b) {
        if (count < 16) byte[count++] = b;
    }
};

// Feeds one event; appends the bytes it gives to out.  Events other than
// key and text events only settle a pending Alt.
window_action translate_event(key_translator& t, const SDL_Event& e, key_bytes& out);

// Settles a pending Alt at the end of a batch of events.
void translate_flush(key_translator& t, key_bytes& out);

// The PC scan code of a letter 'a'..'z' (US legends), 0 for anything else.
std::uint8_t letter_scan_code(char32_t letter);

} // namespace platform::sdl
