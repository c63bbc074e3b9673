// Keyboard events of the page turned into keys of the PC keyboard
// (platform/pc_keyboard.h), which give the bytes of the PC's keyboard buffer.
//
// Typed characters come from the hidden text field's input event (its text,
// once any dead key or accent composition is done), so that the layout,
// Shift, AltGr and dead keys are honoured as the player's system composes
// them; pc::type_text turns it into bytes.  Keys that type nothing (Escape,
// Enter, cursor and function keys) and the combinations with Alt or Ctrl
// come from keydown, by physical key (the event's code): Alt with the key in
// the place of the US Q gives 0, 16 whatever its legend, as the PC keyboard
// gave its scan code.
//
// No browser here: the routines take the event's fields and are plain C++.
#pragma once

#include "platform/pc_keyboard.h"

#include <string_view>

namespace platform::web {

struct key_result {
    pc::key_bytes bytes;      // for the keyboard buffer
    bool handled = false;     // the browser must not act on the key (no text, no shortcut)
    pc::host_action action = pc::host_action::none;
};

struct key_modifiers {
    bool shift = false, ctrl = false, alt = false, meta = false;
    bool altgr = false;       // AltGraph held (reported by the browser)
    bool num_lock = true;
    bool repeat = false;
};

// A keydown: code is the physical key ("KeyQ", "F1", "Numpad7"...), key
// the value the layout gives it ("q", "Home", "Dead", "€"...).  The
// browser's own keys (reload, zoom, the address bar, find, history,
// bookmarks, the tabs, and Tab, which moves to the page's buttons) give the
// game nothing and are not handled: the browser acts on them.
key_result key_down(std::string_view code, std::string_view key, const key_modifiers& m);

} // namespace platform::web
