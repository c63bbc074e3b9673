// Saved games: the save dialog, the save files and the directory of saves.
#include "storage/saves.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "game/screen.h"
#include "game/state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/files.h"
#include "storage/save_list.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

char save_name[13] = {};
std::int16_t marked_count = 0;

namespace {

constexpr const char* directory_name = "LISTFICH.FIC";

const char* const open_message = "Impossible d'ouvrir le fichier spécifié"_cp;
// A save that could not be written: the file is as it was, and the game
// still counts as not saved.
const char* const save_not_written = "Impossible d'écrire le fichier spécifié. Le jeu n'est pas sauvegardé."_cp;
// A save file holding values no game can have: nothing of it is taken.
const char* const save_damaged = "Fichier de sauvegarde abîmé. Le jeu ne peut pas être repris."_cp;

// Set when the game was to be written and could not be (a message has been
// shown): the save dialog then leaves unsaved_moves at 1.
bool save_failed = false;

struct directory_record {
    unsigned char bytes[save_file::record_length];
};

// Yes to a question: O, Y or Enter.
bool is_yes(int code) { return code == letter_code('O') || code == letter_code('Y') || code == code_enter; }

bool save_name_present() { return static_cast<unsigned char>(save_name[0]) > 32; }

// "SAUVEG" + format_field_zero (n, 2) + ".SAV".
void form_save_name(int n, char name[13]) {
    std::memcpy(name, "SAUVEG", 6);
    std::memcpy(name + 6, format_field_zero(n, 2), 2);
    std::memcpy(name + 8, ".SAV", 4);
    name[12] = 0;
}

// Every field of a save file from offset 23 to 901, in file order: f (offset,
// width, field) for each.  One list for writing, reading and checking.
template <class Settings, class State, class F>
void for_each_save_field(Settings& s, State& g, F f) {
    f(23, 2, s.lost_cells);
    f(25, 2, s.board_size);
    f(27, 2, s.overlap);
    f(29, 2, s.time_limit);
    f(31, 2, s.overflow);
    f(33, 2, s.level);
    f(35, 2, s.pawn_colour[1]);
    f(37, 2, s.pawn_colour[2]);
    f(39, 2, s.board_border_colour);
    f(41, 2, s.board_fill_colour);
    f(43, 2, s.board_line_colour);
    f(45, 2, s.opponent);
    for (int r = 0; r < board_max; ++r)
        for (int c = 0; c < board_max; ++c) f(47 + 2 * (board_max * r + c), 2, g.board[r][c]);
    f(847, 3, g.board_left);
    f(850, 3, g.board_top);
    f(853, 3, g.board_right);
    f(856, 3, g.board_bottom);
    f(859, 3, g.cell_size);
    f(862, 2, s.opaque_cursor);
    f(864, 2, g.side_to_move);
    f(866, 2, g.selected_shape);
    for (int side = 1; side <= 2; ++side) {
        const int base = 868 + 10 * (side - 1);
        for (int row = 1; row <= 4; ++row) f(base + 2 * (row - 1), 2, g.side[side].row_stock[row]);
        f(base + 8, 2, g.side[side].draw_stock);
    }
    f(888, 2, g.side[1].drawn_shape);
    f(890, 2, g.side[2].drawn_shape);
    f(892, 2, g.remaining_seconds);
    f(894, 4, g.side[1].cells);
    f(898, 4, g.side[2].cells);
}

// Values that no game can hold; a save with any of them is refused whole.
bool save_in_range(const game_state_record& g) {
    for (const auto& row : g.board)
        for (std::int16_t cell : row)
            if (cell < 0 || cell > 2) return false;
    if (g.side_to_move != 1 && g.side_to_move != 2) return false;
    if (g.selected_shape < no_shape || g.selected_shape > cross) return false;
    for (int side = 1; side <= 2; ++side) {
        const side_state& p = g.side[side];
        if (p.drawn_shape < no_shape || p.drawn_shape > cross) return false;
        if (p.draw_stock < 0) return false;
        for (int row = 1; row <= 4; ++row)
            if (p.row_stock[row] < 0) return false;
    }
    return true;
}

// The record's name: its 12 characters at offset 49, ended with a zero.
void record_name(const directory_record& r, char name[13]) {
    std::memcpy(name, r.bytes + save_file::name_offset, save_file::name_length);
    name[save_file::name_length] = 0;
}

bool record_marked(const directory_record& r) { return r.bytes[save_file::mark_offset] == '*'; }

// The whole records of the open directory into a new table (count set), or
// nullptr when the memory cannot be had.
directory_record* read_directory_table(std::int32_t* count) {
    *count = data_file_size / save_file::record_length;
    auto* table = new (std::nothrow) directory_record[*count > 0 ? *count : 1];
    if (table == nullptr) return nullptr;
    data_file_pos = 0;
    for (std::int32_t i = 0; i < *count; ++i) {
        std::memset(table[i].bytes, ' ', save_file::record_length);
        read_data_bytes(table[i].bytes, save_file::record_length);
    }
    return table;
}

// The save file named by save_name, opened in update mode.  false, after the
// open message, for a name that is not a save's or a file that cannot be
// opened.
bool open_save_in_use() {
    if (!is_save_name(save_name)) {
        alert_bar(open_message);
        return false;
    }
    return open_data_file(save_name, file_mode::update) == 1;
}

// The open data file whole, into a new buffer of room bytes, or of the
// file's length when that is more, zero beyond the file; the file is then
// closed and *length holds its length.  Empty when the memory cannot be had
// or the file cannot be read whole.
std::unique_ptr<unsigned char[]> read_whole_data_file(std::int32_t room, std::int32_t* length) {
    *length = data_file_size;
    const std::int32_t size = std::max({*length, room, std::int32_t{1}});
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]());
    long got = 0;
    if (bytes && *length > 0) {
        data_file_pos = 0;
        got = read_data_bytes(bytes.get(), *length);
    }
    close_data_file();
    if (got != *length) bytes.reset();
    return bytes;
}

// The new save file, 1000 bytes: its name and a zero byte, today as
// DD/MM/YYYY, then spaces.  1 when it exists whole; 0 otherwise.
int write_new_save_file() {
    unsigned char bytes[save_file::length];
    std::memset(bytes, ' ', sizeof bytes);
    std::memcpy(bytes, save_name, save_file::name_length);
    bytes[save_file::name_length] = 0;
    date_dmy();
    std::memcpy(bytes + 13, line_buffer, 10);

    // Through a work copy renamed over the name: the save file appears
    // whole or not at all, even when the program is stopped half-way (an
    // empty or cut file would keep its number taken and could not be
    // resumed).
    const int written = replace_data_file(save_name, bytes, save_file::length);
    if (written != 1) {
        if (written == 0) message_bar(save_not_written); // -1: the create message was shown
        save_failed = true;
        return 0;
    }
    return 1;
}

} // namespace

bool is_save_name(const char* name) {
    if (name == nullptr || std::strlen(name) != save_file::name_length) return false;
    if (std::memcmp(name, "SAUVEG", 6) != 0 || std::memcmp(name + 8, ".SAV", 4) != 0) return false;
    if (name[6] < '0' || name[6] > '9' || name[7] < '0' || name[7] > '9') return false;
    return !(name[6] == '0' && name[7] == '0');
}

// ---------------------------------------------------------------- the dialog
void save_game_dialog(int ask_first) {
    if (game_state.game_running == 0 || game_state.unsaved_moves == 0) {
        message_bar("Vous n'avez pas encore joué. Il n'y a donc rien à sauvegarder."_cp);
        draw_game_buttons(1);
        return;
    }

    save_failed = false;
    const bool save = ask_first == 1 || is_yes(alert_bar("Voulez-vous sauvegarder le jeu en cours ? Oui ou <Entrée>"_cp));
    if (save) {
        bool into_existing;
        if (save_name_present()) {
            into_existing =
                is_yes(alert_bar("Voulez-vous utiliser le fichier ouvert pour cette sauvegarde ? Oui ou <Entrée>"_cp));
        } else {
            into_existing = is_yes(alert_bar("Voulez-vous réutiliser une sauvegarde déjà existante ? Oui ou <Entrée>"_cp));
            if (into_existing) choose_save();
        }
        if (into_existing) {
            if (save_name_present() && write_save() != 1) save_failed = true;
        } else if (create_save_file() == 1) {
            if (write_save() != 1) save_failed = true;
        }
    }

    // Declined, abandoned or done, the question is not asked again for the
    // same moves; a save that could not be written is asked for again.
    draw_game_buttons(1);
    game_state.unsaved_moves = save_failed ? 1 : 0;
    save_failed = false;
}

// ---------------------------------------------------------------- a new save
int create_save_file() {
    if (open_data_file(directory_name, file_mode::update) != 1) return 0;
    const std::int32_t size = data_file_size;
    close_data_file();
    if (size >= save_file::max_saves * save_file::record_length) {
        alert_bar("Désolé, il y a déjà 99 sauvegardes, c'est le maxi autorisé"_cp);
        return 0;
    }
    if (new_save_entry() != 1) return 0;
    return write_new_save_file();
}

int new_save_entry() {
    // The prompt over the menu bar.
    hide_mouse();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setfillstyle(SOLID_FILL, 14);
    setcolor(0);
    bar3d(2, 6, 566, 44, 0, 0);
    line(175, 6, 175, 44);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(5, 8, "Entrez ci-contre vos");
    buzz();
    outtextxy(5, 20, "commentaires (réf.)"_cp);
    outtextxy(5, 32, "(maxi:40 caractères"_cp);
    show_mouse();

    std::memset(line_buffer, ' ', save_file::comment_length + 1);
    line_buffer[save_file::comment_length + 1] = 0;
    if (edit_line(190, 20, save_file::comment_length, 14) == 0) return 0;
    // Enter, Up or Down: the 40 characters as they stand, spaces included.
    char comment[save_file::comment_length];
    std::memcpy(comment, line_buffer, sizeof comment);

    draw_game_buttons(1);

    // The smallest number whose file does not exist.
    char name[13] = {};
    int n = 1;
    for (; n <= save_file::max_saves; ++n) {
        form_save_name(n, name);
        if (!platform::file_exists(name)) break;
    }
    if (n > save_file::max_saves) {
        message_bar("Vous avez atteint le maxi des 99 sauvegardes possibles. Annulez celles qui sont inutiles"_cp);
        return -1;
    }

    // The directory must take appends; the new record then goes in through a
    // whole rewrite, so that a failure never leaves part of a record at the
    // end of the directory.
    if (open_data_file(directory_name, file_mode::append) != 1) return 0;
    if (open_data_file(directory_name, file_mode::update) != 1) return 0;
    std::int32_t old_size = 0;
    const auto bytes = read_whole_data_file(data_file_size + save_file::record_length, &old_size);
    if (!bytes) {
        message_bar(save_not_written);
        save_failed = true;
        return 0;
    }

    unsigned char* record = bytes.get() + old_size;
    std::memset(record, ' ', save_file::record_length);
    date_ymd();
    std::memcpy(record, line_buffer, 8);
    std::memcpy(record + save_file::comment_offset, comment, save_file::comment_length);
    std::memcpy(record + save_file::name_offset, name, save_file::name_length);
    record[save_file::name_offset + save_file::name_length] = 0;
    record[78] = 13;
    record[79] = 10;
    // Never in place: in a folder that takes no new file the save file could
    // not be made, and the record would name a file that does not exist.
    const int written = replace_data_file(directory_name, bytes.get(), old_size + save_file::record_length, false);
    if (written != 1) {
        if (written == 0) message_bar(save_not_written);
        save_failed = true;
        return 0;
    }

    std::memcpy(save_name, name, sizeof name);
    return 1;
}

// ---------------------------------------------------------------- writing and reading
int write_save() {
    if (!open_save_in_use()) return 0;

    // The file as it stands, its head and its tail kept; the fields written
    // over it as a write at each field's offset would.
    std::int32_t old_size = 0;
    const auto bytes = read_whole_data_file(save_file::fields_end, &old_size);
    if (!bytes) {
        message_bar(save_not_written);
        return 0;
    }
    const std::int32_t size = std::max(old_size, static_cast<std::int32_t>(save_file::fields_end));
    unsigned char* out = bytes.get();
    for_each_save_field(game_settings, game_state, [out](int offset, int width, std::int16_t value) {
        std::memcpy(out + offset, format_field(value, width), width);
    });
    const int written = replace_data_file(save_name, out, size);
    if (written != 1) {
        if (written == 0) message_bar(save_not_written);
        return 0;
    }

    // The directory record of this save takes today's date.
    if (open_data_file(directory_name, file_mode::update) != 1) return 1;
    for (std::int32_t pos = 0; pos + save_file::record_length <= data_file_size; pos += save_file::record_length) {
        char name[save_file::name_length] = {};
        data_file_pos = pos + save_file::name_offset;
        read_data_bytes(name, save_file::name_length);
        if (std::memcmp(name, save_name, save_file::name_length) == 0) {
            date_ymd();
            data_file_pos = pos;
            write_data_bytes(line_buffer, 8);
            break;
        }
    }
    close_data_file();
    sort_directory(0);
    return 1;
}

namespace {

// The fields of a save file's first 902 bytes into s and g; true when they
// hold a game that can be played on.
bool read_save_fields(const char* bytes, game_settings_record& s, game_state_record& g) {
    for_each_save_field(s, g, [bytes](int offset, int width, std::int16_t& field) {
        field = static_cast<std::int16_t>(read_field_number(bytes + offset, width));
    });
    return save_in_range(g);
}

} // namespace

bool save_fields_sound(const char* bytes) {
    game_settings_record s = game_settings;
    game_state_record g = game_state;
    return read_save_fields(bytes, s, g);
}

int load_save() {
    if (!open_save_in_use()) return 0;
    char bytes[save_file::fields_end];
    std::memset(bytes, ' ', sizeof bytes);
    data_file_pos = 0;
    const long got = read_data_bytes(bytes, save_file::fields_end);
    close_data_file();

    // Read into copies: the game in memory changes only when the whole save
    // is sound.
    game_settings_record s = game_settings;
    game_state_record g = game_state;
    const bool sound = read_save_fields(bytes, s, g);
    if (got < save_file::fields_end || !sound) {
        message_bar(save_damaged);
        return 0;
    }
    // A board size outside 5..20 comes from a configuration file that held
    // one (its values are kept as found): the game was played on the board
    // of play_size, and comes back as that board.
    s.board_size = std::clamp<std::int16_t>(s.board_size, board_min_size, board_max);
    game_settings = s;
    game_state = g;
    return 1;
}

// ---------------------------------------------------------------- the directory
void sort_directory(int drop_marked) {
    if (open_data_file(directory_name, file_mode::update) != 1) return;
    if (data_file_size == 0) {
        close_data_file();
        return;
    }
    std::int32_t count = 0;
    std::unique_ptr<directory_record[]> table(read_directory_table(&count));
    close_data_file();
    if (!table) {
        message_bar("Il y a un problème d'allocation de mémoire. Le répertoire ne sera pas trié."_cp);
        return;
    }

    directory_record* end = table.get() + count;
    if (drop_marked == 1) end = std::remove_if(table.get(), end, record_marked);
    // By date, then mark, byte by byte; equal keys in any order.
    std::sort(table.get(), end, [](const directory_record& a, const directory_record& b) {
        return std::memcmp(a.bytes, b.bytes, save_file::sort_key_length) < 0;
    });
    const std::int32_t kept = static_cast<std::int32_t>(end - table.get());
    if (replace_data_file(directory_name, table.get(), kept * save_file::record_length) == 0)
        message_bar(unsorted_message);
}

void purge_marked_saves() {
    if (open_data_file(directory_name, file_mode::update) != 1) return;
    std::int32_t count = 0;
    std::unique_ptr<directory_record[]> table(read_directory_table(&count));
    close_data_file();
    if (!table) return;

    for (std::int32_t i = 0; i < count; ++i) {
        if (!record_marked(table[i])) continue;
        char name[13];
        record_name(table[i], name);
        // Only a save file, and never one that a record kept still names.
        if (!is_save_name(name)) continue;
        bool kept_elsewhere = false;
        for (std::int32_t j = 0; j < count; ++j) {
            char other[13];
            record_name(table[j], other);
            if (!record_marked(table[j]) && std::strcmp(name, other) == 0) kept_elsewhere = true;
        }
        if (!kept_elsewhere && platform::file_exists(name)) platform::file_remove(name);
    }
    sort_directory(1);
}
