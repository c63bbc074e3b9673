// CONFIGUR.MAT: the player's settings kept between runs.
#include "storage/config_file.h"

#include <array>
#include <cstring>

#include "game/state.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

// Moves the settings between fixed text fields of CONFIGUR.MAT and global variables, through the
// second file handle of storage/files. Loading and saving walk the same list of pointers while an
// offset advances by two, so the order of that list is the layout of the file. Each load or save
// opens the handle, moves its fields and closes it, whereas save_printer_model writes through a
// handle its caller has opened. Values are kept as read; the range functions at the end return a
// usable number without changing the variable.
std::int16_t printer_model = 0;

namespace {

// A number field of the open configuration file; a field the file is too
// short to hold reads as spaces, that is 0.
std::int16_t read_setting(long offset, int width) {
    // Four characters is the limit for width; the calls here pass 1 or 2.
    char text[4] = {' ', ' ', ' ', ' '};
    read_config_bytes(offset, text, width);
    return static_cast<std::int16_t>(read_field_number(text, width));
}

void write_setting(long offset, int value) {
    // Two characters are written whatever the value: 7 gives " 7", 123 gives "23" and -12 gives
    // "-9".
    write_config_bytes(offset, format_field(value, 2), 2);
}

// The fifteen two-character settings of offsets 24, 26, ..., 52, in order.
std::array<std::int16_t*, 15> settings_in_file_order() {
    auto& s = game_settings;
    // Entry k, counted from 0, lives at offset 24 + 2k, so panel_scheme[2], entry 14, falls at 52.
    // Inserting or moving an entry shifts the fields after it and misreads existing files.
    return {&s.lost_cells,       &s.board_size,     &s.overlap,           &s.time_limit,
            &s.opaque_cursor,    &s.level,          &s.overflow,          &s.pawn_colour[1],
            &s.pawn_colour[2],   &s.board_border_colour, &s.opponent,     &s.board_fill_colour,
            &s.board_line_colour, &s.panel_scheme[1], &s.panel_scheme[2]};
}

} // namespace

int load_printer_model() {
    if (open_config_file_for_reading() == 0) return 0;
    printer_model = read_setting(config_offset::printer_model, 1);
    close_config_file();
    return 1;
}

void load_configuration() {
    if (open_config_file_for_reading() == 0) return;
    sound_on = read_setting(config_offset::sound_on, 1);
    user_cursor = read_setting(config_offset::user_cursor, 2);
    long offset = config_offset::first_setting;
    for (std::int16_t* field : settings_in_file_order()) {
        *field = read_setting(offset, 2);
        offset += 2;
    }
    close_config_file();
}

void save_configuration() {
    if (open_config_file() == 0) return;
    write_setting(config_offset::user_cursor, user_cursor);
    long offset = config_offset::first_setting;
    for (std::int16_t* field : settings_in_file_order()) {
        write_setting(offset, *field);
        offset += 2;
    }
    close_config_file();
}

void save_printer_model(int n) {
    // The field has room for one digit, so a number such as 12 or -1 is stored as '0'.
    char digit = (n >= 0 && n <= 9) ? static_cast<char>('0' + n) : '0';
    write_config_bytes(config_offset::printer_model, &digit, 1);
}

void store_exit_save_name() {
    if (open_config_file() == 0) return;
    write_config_bytes(config_offset::save_name, save_name, 12);
    close_config_file();
}

int panel_style_in_range(int style) { return style >= 0 && style <= 6 ? style : 0; }

int cell_style_in_range(int style) { return style >= 0 && style <= 14 ? style : 0; }

int printer_model_in_range() { return printer_model >= 0 && printer_model <= 6 ? printer_model : 0; }
