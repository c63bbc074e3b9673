// What the platform may ask of the game beside running it: two routines
// the game defines and a backend calls, never knowing the game's records.
// The web page asks them (platform/web/exchange.cpp): whether leaving now
// would lose moves (the browser's question to leave), and whether a file
// brought in from elsewhere is what its name says (its "Importer").
#pragma once

#include <cstdint>

namespace platform::from_game {

// true while a game is under way with moves made since it began or was
// last saved (game/state.cpp).
bool moves_unsaved();

// The outcomes of check_data_file.
inline constexpr int file_sound = 0;        // a file of that kind the game can use
inline constexpr int file_not_ours = 1;     // not one of the player's data files (by its name)
inline constexpr int file_wrong_length = 2; // its length is not that of its kind
inline constexpr int file_wrong_layout = 3; // its fields do not hold what its kind holds

// A file of the player's (CONFIGUR.MAT, LISTFICH.FIC, SCORES.FIC,
// SAUVEG01.SAV ... SAUVEG99.SAV, its name in any letter case) checked as the
// game reads its kind, its whole content length bytes at bytes
// (storage/file_checks.h).
int check_data_file(const char* name, const unsigned char* bytes, std::int32_t length);

} // namespace platform::from_game
