// Saved games and the directory of saves.
//
// LISTFICH.FIC, the directory, is a run of 80-byte records, kept sorted by
// their first 9 bytes (oldest first), at most 99 of them:
//
//   offset width  field
//      0     8    date of the last save into the file, YYYYMMDD
//      8     1    mark: a space, "*" while marked for deletion
//      9    40    comment typed at creation, space-padded (code page 437)
//     49    13    the save file's name, 12 characters and a zero byte
//     62    16    spaces
//     78     2    bytes 13 and 10
//
// SAUVEGnn.SAV (nn 01..99), one saved game, 1000 bytes: its own name and a
// zero byte, the creation date DD/MM/YYYY at 13, then from offset 23 to 901
// the options and the game as format_field texts (the board's 400 cells row
// by row, 20 to a row, at 47), and 98 spaces that are never changed.
//
// Only names of the exact form SAUVEGnn.SAV are ever opened, written or
// deleted; any other name found in the directory counts as a missing save.
#pragma once

#include <cstdint>

namespace save_file {
inline constexpr int record_length = 80;   // one directory record
inline constexpr int max_saves = 99;
inline constexpr int sort_key_length = 9;  // date and mark
inline constexpr int mark_offset = 8;
inline constexpr int comment_offset = 9;
inline constexpr int comment_length = 40;
inline constexpr int name_offset = 49;
inline constexpr int name_length = 12;
inline constexpr int length = 1000;        // a save file as created
inline constexpr int fields_start = 23;    // the game's fields: 23..901
inline constexpr int fields_end = 902;
} // namespace save_file

extern std::int16_t marked_count; // saves marked for deletion at exit
// The save file in use: 12 characters and a zero byte, or empty (first byte 0).
extern char save_name[13];

// true for exactly "SAUVEG" + two digits 01..99 + ".SAV" (12 characters).
bool is_save_name(const char* name);

// true when the first 902 bytes of a save file hold values a game can have
// (what load_save checks before it takes a save).
bool save_fields_sound(const char* bytes);

// ask_first 0 asks whether to save first, 1 saves without that question.
void save_game_dialog(int ask_first);
// 1 when the save file named by save_name was read into game_settings and
// game_state, 0 when it cannot be opened or holds values out of range (then
// nothing of it is taken and a message has been shown).
int load_save();
// Writes the game into the existing save file named by save_name, dates its
// directory record and sorts the directory.  1 when the game was written;
// 0 when it was not (a message has been shown; the file is as it was).
int write_save();
// 1 when a new save file exists and save_name names it, 0 otherwise.
int create_save_file();
// The comment prompt over the menu bar, the first free number and the new
// directory record: 1 done (save_name names the new save); 0 the comment
// abandoned or the directory not writable; -1 all 99 numbers taken.
int new_save_entry();
// Rewrites LISTFICH.FIC sorted; drop_marked 1 leaves out the marked records.
void sort_directory(int drop_marked);
// Deletes the save files of all marked records and rewrites the directory.
void purge_marked_saves();
