// Data files and fixed-width number fields.
//
// Every data file of the game lives in the current directory and is read and
// written in place as raw bytes: a field is reached by seeking to its
// absolute position and moving exactly its width.  Numbers are decimal text,
// right-aligned in a fixed width and padded with spaces.
//
// Two handles exist: the data handle (open_data_file, at most one data file
// open at a time) and the second handle, used only for CONFIGUR.MAT and
// TRAVAIL.FIC.  All file access goes through platform/platform.h.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "platform/platform.h"

// The three ways a data file is opened (same values as platform's modes).
namespace file_mode {
inline constexpr int update = 1; // existing file, read and write, position anywhere
inline constexpr int append = 2; // existing file, write only, every write at the end
inline constexpr int create = 3; // new file or existing one emptied, write only
inline constexpr int read_only = 4; // existing file, read only (how the settings are read)
} // namespace file_mode

// ---------------------------------------------------------------- data handle
extern platform::file_handle data_file; // 0 when no data file is open
extern std::int32_t data_file_size;     // length of the file just opened
extern std::int32_t data_file_pos;      // where the next field is read or written

// A plain file name of the current directory: 1 to 12 characters, letters,
// digits, '_', '-', '$' and at most one '.' (not first).  Names from a file
// (a save name in LISTFICH.FIC) are checked with it before any use; the
// opens below refuse any other name as a failure to open.
bool plain_file_name(const char* name);

// Closes the data file open before, opens name in mode.  1 on success
// (data_file_size set, data_file_pos 0, file position left at the end);
// -1 on failure, after the mode's message through alert_bar.
int open_data_file(const char* name, int mode);
// Closes the data handle; nothing open, nothing done.
void close_data_file();

// Field helpers on the data handle: seek to data_file_pos, move exactly
// width bytes, then add width to data_file_pos.
// A short read leaves the rest of buf as it was; returns the bytes read.
long read_data_bytes(void* buf, int width);
void write_data_bytes(const void* buf, int width);
// A number field of width characters (format_field (value, width)); read
// back with read_data_bytes and read_field_number.
void write_data_number(int value, int width);

// ---------------------------------------------------------------- whole rewrites
// A file rewritten as a whole (a sorted table, a save file) never ends up
// half old, half new: the new content goes to a work copy beside it, the same
// name with the extension .TMP ("SCORES.FIC" gives "SCORES.TMP"), created
// new (never through a link or into a file already there), is flushed to
// the disk and only then renamed over the file.  At every moment the file is
// either the old one or the new one whole.  In a folder that takes no new
// file but whose files are writable, the file is rewritten where it stands
// instead, as a write in create mode would.
// in_place false keeps to the work copy: a folder that takes no new file is
// then a copy that cannot be created.
// 1 when done.  0 when the copy (or the file in place) could not be written,
// flushed or renamed: no message, the copy removed.  -1 when the copy could
// not be created, nor the file opened in its place, after the create mode's
// message.  No data file is left open.
int replace_data_file(const char* name, const void* bytes, std::int32_t length, bool in_place = true);
// The work copy's name of name (up to 12 characters and a zero).
void work_copy_name(const char* name, char copy[13]);

// A rewrite that failed: the file as it was, the table left unsorted.
inline constexpr const char* unsorted_message =
    "Impossible d'écrire le fichier spécifié. Le répertoire ne sera pas trié."_cp;

// ---------------------------------------------------------------- the folder
// Another copy of the game running in the current directory.
inline constexpr const char* folder_in_use_message = "Désolé, le programme est déjà lancé dans le répertoire courant"_cp;
// The start of a run: the current directory taken for this copy of the
// program, then the work copies a run killed half-way left there removed.
// 1 when this copy may go on; 0, after folder_in_use_message through
// alert_bar, when another copy holds the directory (no file touched).
int claim_game_folder();

// ---------------------------------------------------------------- second handle
extern platform::file_handle config_file; // the second handle; 0 when closed

// Closes the second handle if open, opens CONFIGUR.MAT in update mode.
// 1 or 0 after "Impossible d'ouvrir le fichier CONFIGUR.MAT".
int open_config_file();
// The same, read only: how the settings are read, so that a read-only
// CONFIGUR.MAT still starts the program (only the writes then fail).
int open_config_file_for_reading();
// Closes the second handle if open, opens TRAVAIL.FIC in mode.  1 or -1
// after the mode's TRAVAIL.FIC message.
int open_work_file(int mode);
// Closes the second handle; nothing open, nothing done.
void close_config_file();
// The work file's close: the same second handle.
inline void close_work_file() { close_config_file(); }

// Field helpers on the second handle at an absolute offset.
long read_config_bytes(long offset, void* buf, int width);
void write_config_bytes(long offset, const void* buf, int width);

// TRAVAIL.FIC emptied (or created empty) and closed: the last file step of
// a normal exit.
void empty_work_file();

// ---------------------------------------------------------------- number fields
// Up to 5 characters and a terminating zero: the output of format_field and
// format_field_zero (both also return it).
extern char number_text[6];

// value right-aligned in width (1..5) characters, padded with spaces; a value
// with more digits than the width loses its leading digits.  A negative value
// is written as its signed text ("-3", " -3"), cut the same way.
const char* format_field(int value, int width);
// value right-aligned in width (1..4) characters, padded with zeros.
const char* format_field_zero(int value, int width);

// The field reader: exactly width bytes of text (no terminator needed), read
// as a decimal number: leading spaces skipped, an optional sign, then digits;
// anything else ends the number.  A field without digits reads as 0.
int read_field_number(const char* text, int width);

// ---------------------------------------------------------------- dates
// Today from the system clock: year (four digits), month 1..12, day 1..31.
void read_date(int* year, int* month, int* day);
// line_buffer = today as "DD/MM/YYYY" (10 characters).
void date_dmy();
// line_buffer = today as "YYYYMMDD" (8 characters).
void date_ymd();
