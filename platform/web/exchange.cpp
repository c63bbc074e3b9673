// What the page asks of the game beside the screen and the keys: whether
// leaving now would lose moves (the browser's question to leave), and whether
// a file brought in (the page's "Importer") is what its name says, by the
// game's own reading of its files (platform/from_game.h).

#include "platform/from_game.h"

#include <emscripten.h>

#include <cstdint>

extern "C" {

// 1 while a game is under way with moves not saved.
EMSCRIPTEN_KEEPALIVE int web_moves_unsaved() { return platform::from_game::moves_unsaved() ? 1 : 0; }

// A file of the import (its name in any letter case, length bytes at bytes):
// 0 sound, 1 not one of the player's data files, 2 a wrong length, 3 a
// wrong layout.
EMSCRIPTEN_KEEPALIVE int web_check_file(const char* name, const unsigned char* bytes, int length) {
    return platform::from_game::check_data_file(name, bytes, static_cast<std::int32_t>(length));
}

} // extern "C"
