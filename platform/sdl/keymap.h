// Keyboard events of the window turned into keys of the PC keyboard
// (platform/pc_keyboard.h), which give the bytes of the PC's keyboard buffer.
//
// Typed characters come from SDL's text input, so that the layout, Shift,
// AltGr and dead keys (^ then e) are honoured as the player's system
// composes them.  Keys that type nothing (Escape, Enter, cursor keys,
// function keys) and the combinations with Alt or Ctrl come from the key
// events; the text input SDL may send for such a combination is dropped.
//
// A letter key is the PC key of the letter it types on the player's layout
// (on AZERTY, Alt with the key labelled Q gives the code of Alt+Q, 0, 16);
// on a layout that types no Latin letter, the letter of its position.  The
// digit row, the keypad and the keys that type nothing go by position.
#pragma once

#include "platform/pc_keyboard.h"

#include <SDL.h>

namespace platform::sdl {

struct key_translator {
    // A key event produced bytes of its own: the text input that follows it
    // belongs to the same key and is dropped.
    bool drop_next_text = false;
    // Alt (right Alt alone, which is AltGr on many layouts) with a letter:
    // decided by the next event.  When it is text input of another character
    // (AltGr+E giving €), the text wins; otherwise the Alt code.
    bool alt_pending = false;
    pc::key_bytes pending;
    char32_t pending_letter = 0;
};

// Feeds one event; appends the bytes it gives to out.  Events other than
// key and text events only settle a pending Alt.
pc::host_action translate_event(key_translator& t, const SDL_Event& e, pc::key_bytes& out);

// Settles a pending Alt at the end of a batch of events.
void translate_flush(key_translator& t, pc::key_bytes& out);

} // namespace platform::sdl
