// Saved games and the directory of saves.
#pragma once

#include <cstdint>

extern std::int16_t marked_count; // saves marked for deletion at exit
// The save file in use: 12 characters and a zero byte, or empty (first byte 0).
extern char save_name[13];

// ask_first 0 asks whether to save first, 1 saves without that question.
void save_game_dialog(int ask_first);
// 1 when the save file named by save_name was read into game_settings and
// game_state, 0 when it cannot be opened.
int load_save();
// Deletes the save files of all marked records and rewrites the directory.
void purge_marked_saves();
