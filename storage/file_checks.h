// Whether a file brought in from elsewhere (another copy of the game, an old
// DOS copy, an archive of this one) is what its name says: the layouts of
// the player's data files, checked as the game reads them, before anything
// replaces the files of the current directory.
// The web page asks it through platform/from_game.h.
#pragma once

#include <cstdint>

#include "platform/from_game.h"

// The outcome of check_data_file.
namespace file_check {
inline constexpr int sound = platform::from_game::file_sound;
inline constexpr int not_ours = platform::from_game::file_not_ours;
inline constexpr int wrong_length = platform::from_game::file_wrong_length;
inline constexpr int wrong_layout = platform::from_game::file_wrong_layout;
} // namespace file_check

// name: a file name in any letter case (CONFIGUR.MAT, LISTFICH.FIC,
// SCORES.FIC or SAUVEG01.SAV ... SAUVEG99.SAV; anything else is not_ours);
// bytes: its whole content, length bytes.
//   CONFIGUR.MAT  at least 186 bytes; the settings' fields hold numbers.
//   LISTFICH.FIC  at most 99 records of 80 bytes (a trailing fragment, which
//                 the game never reads, is let be); each record dated with
//                 8 digits, marked with a space or "*", naming a save file
//                 SAUVEGnn.SAV followed by a zero byte.
//   SCORES.FIC    20 records of 30 bytes whose points fields hold numbers.
//   SAUVEGnn.SAV  1000 bytes, headed by a save file's name and a zero byte,
//                 its fields holding a game that can be played on.
int check_data_file(const char* name, const unsigned char* bytes, std::int32_t length);
