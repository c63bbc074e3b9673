// Keyboard events of the page turned into the bytes a PC keyboard buffer
// holds: an ordinary character is one code page 437 byte, an extended key is
// 0 followed by its scan code.
//
// Typed characters come from the hidden text field's input event (its text,
// once any dead key or accent composition is done), so that the layout,
// Shift, AltGr and dead keys are honoured as the player's system composes
// them.  Keys that type nothing (Escape, Enter, cursor and function keys)
// and the combinations with Alt or Ctrl come from keydown, by physical key
// (the event's code): Alt with the key in the place of the US Q gives 0, 16
// whatever its legend, as the PC keyboard gave its scan code.
//
// No browser here: the routines take the event's fields and are plain C++.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::web {

// What a key asks of the page rather than of the game.
enum class page_action { none, toggle_fullscreen, screenshot };

struct key_result {
    std::uint8_t bytes[4] = {};
    int count = 0;            // bytes for the keyboard buffer
    bool handled = false;     // the browser must not act on the key (no text, no shortcut)
    page_action action = page_action::none;
    void push(std::uint8_t b) {
        if (count < 4) bytes[count++] = b;
    }
};

struct key_modifiers {
    bool shift = false, ctrl = false, alt = false, meta = false;
    bool altgr = false;       // AltGraph held (reported by the browser)
    bool num_lock = true;
    bool repeat = false;
};

// A keydown: code is the physical key ("KeyQ", "F1", "Numpad7"...), key
// the value the layout gives it ("q", "Home", "Dead", "€"...).
key_result key_down(std::string_view code, std::string_view key, const key_modifiers& m);

// Typed text (UTF-8) to code page 437 bytes, one call per character;
// characters the code page lacks are folded to the nearest letters
// (cp437::fold).  Returns the bytes written to
// out (at most max).
int text_bytes(std::string_view utf8, std::uint8_t* out, int max);

} // namespace platform::web
