// CONFIGUR.MAT: the player's settings kept between runs.
//
// A small file of fixed-position text fields, read at start-up and updated
// in place field by field; the program never creates or rewrites it as a
// whole, and every byte it does not own is left unchanged.
//
//   offset width  field
//     20     1    printer_model, one digit
//     24..52 2    lost_cells, board_size, overlap, time_limit, opaque_cursor,
//                 level, overflow, pawn_colour 1, pawn_colour 2,
//                 board_border_colour, opponent, board_fill_colour,
//                 board_line_colour, panel_scheme 1, panel_scheme 2
//    150    12    save_name at exit (never read back)
//    183     1    sound_on (read only)
//    184     2    user_cursor
#pragma once

#include <cstdint>

// 0 a printer without graphics, 1..6 the printer models.  0 at start until
// the file is read.
extern std::int16_t printer_model;

// Byte offsets and the minimum length of CONFIGUR.MAT.
namespace config_offset {
inline constexpr int printer_model = 20;
inline constexpr int first_setting = 24; // lost_cells; then every 2 bytes to 52
inline constexpr int save_name = 150;
inline constexpr int sound_on = 183;
inline constexpr int user_cursor = 184;
inline constexpr int min_length = 186;
} // namespace config_offset

// 1 when the file was opened (printer_model read from offset 20), 0 when it
// cannot be opened (its message shown).
int load_printer_model();
// sound_on, user_cursor and the fifteen settings of offsets 24..52.  When the
// file cannot be opened, only the message is shown and nothing changes.
void load_configuration();
// user_cursor at 184, then the fifteen settings at 24..52.  When the file
// cannot be opened, only the message is shown; memory keeps the change.
void save_configuration();
// "0" + n at offset 20 of the configuration file the caller has opened
// (open_config_file ... close_config_file).
void save_printer_model(int n);
// The 12 bytes of save_name at offset 150 (called once, at exit).
void store_exit_save_name();

// Values read from the file are kept as found (an editor steps them back
// into range), but nothing may index a table or the board with them.  Code
// that uses a setting as a size or an index takes it through these (the
// board size through play_size, game/state.h).
int panel_style_in_range(int style);  // 0..6 as given, anything else 0 (grey)
int cell_style_in_range(int style);   // 0..14 as given, anything else 0 (grey)
int printer_model_in_range();         // 0..6 as given, anything else 0 (no graphics)
