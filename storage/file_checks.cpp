// The layouts of the player's data files, checked before a file brought in
// replaces one of the current directory.
#include "storage/file_checks.h"

#include <cstring>

#include "storage/config_file.h"
#include "storage/saves.h"
#include "storage/scores.h"

namespace {

// A number field as the game writes it: spaces, then an optional minus
// sign, then digits, right-aligned (no space after a digit); or spaces only.
bool number_field(const unsigned char* text, int width) {
    // The index only moves forward through spaces, sign and digits, so a space after a digit meets
    // the digit test and fails: " 7" passes, "7 " does not.
    int i = 0;
    while (i < width && text[i] == ' ') ++i;
    if (i < width && text[i] == '-') ++i;
    for (; i < width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Stricter than number_field: no space or sign is accepted, so a date padded as "2024 101" fails.
bool digits(const unsigned char* text, int width) {
    for (int i = 0; i < width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A save file's name (12 characters) and its zero byte at text.
bool names_a_save(const unsigned char* text) {
    // The name is copied to get a terminator of its own, since is_save_name takes a plain string.
    // The function reads 13 bytes, so callers first make sure that many are there.
    char name[save_file::name_length + 1];
    std::memcpy(name, text, save_file::name_length);
    name[save_file::name_length] = 0;
    return text[save_file::name_length] == 0 && is_save_name(name);
}

int check_configuration(const unsigned char* bytes, std::int32_t length) {
    // This test comes first because it keeps the reads below within bytes: the last field,
    // user_cursor, takes bytes 184 and 185. A longer file passes.
    if (length < config_offset::min_length) return file_check::wrong_length;
    bool ok = number_field(bytes + config_offset::printer_model, 1) &&
              number_field(bytes + config_offset::sound_on, 1) &&
              number_field(bytes + config_offset::user_cursor, 2);
    // The last field starts at 52, which makes fifteen fields, the same ones load_configuration
    // reads. Only their form is tested; a number out of range passes.
    for (int offset = config_offset::first_setting; offset <= 52; offset += 2)
        ok = ok && number_field(bytes + offset, 2);
    return ok ? file_check::sound : file_check::wrong_layout;
}

int check_directory(const unsigned char* bytes, std::int32_t length) {
    // The division drops a trailing fragment: 170 bytes make 2 records and the last 10 bytes are
    // not looked at. An empty file has no record and passes.
    const std::int32_t records = length / save_file::record_length;
    if (records > save_file::max_saves) return file_check::wrong_length;
    for (std::int32_t i = 0; i < records; ++i) {
        const unsigned char* r = bytes + i * save_file::record_length;
        const unsigned char mark = r[save_file::mark_offset];
        if (!digits(r, 8) || (mark != ' ' && mark != '*') || !names_a_save(r + save_file::name_offset))
            return file_check::wrong_layout;
    }
    return file_check::sound;
}

int check_scores(const unsigned char* bytes, std::int32_t length) {
    // The length must match exactly, 20 times 30 or 600 bytes, so the loop cannot read past the
    // end.
    if (length != score_file::records * score_file::record_length) return file_check::wrong_length;
    for (int i = 0; i < score_file::records; ++i)
        if (!number_field(bytes + i * score_file::record_length, score_file::points_width))
            return file_check::wrong_layout;
    return file_check::sound;
}

int check_save(const unsigned char* bytes, std::int32_t length) {
    // The exact length is required before the name and the fields are read, as neither of those
    // steps checks bounds itself.
    if (length != save_file::length) return file_check::wrong_length;
    if (!names_a_save(bytes)) return file_check::wrong_layout;
    char fields[save_file::fields_end];
    std::memcpy(fields, bytes, sizeof fields);
    return save_fields_sound(fields) ? file_check::sound : file_check::wrong_layout;
}

} // namespace

int check_data_file(const char* name, const unsigned char* bytes, std::int32_t length) {
    // The limit of 12 characters leaves room for the terminator in upper. A null bytes is accepted
    // only with length 0, where the checks below return before reading any content.
    if (name == nullptr || std::strlen(name) > 12 || length < 0 || (length > 0 && bytes == nullptr))
        return file_check::not_ours;
    char upper[13] = {};
    // Only a to z change, so "sauveg07.sav" is compared as "SAUVEG07.SAV". The terminator comes
    // from the zero-filled array.
    for (std::size_t i = 0; name[i]; ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (std::strcmp(upper, "CONFIGUR.MAT") == 0) return check_configuration(bytes, length);
    if (std::strcmp(upper, "LISTFICH.FIC") == 0) return check_directory(bytes, length);
    if (std::strcmp(upper, "SCORES.FIC") == 0) return check_scores(bytes, length);
    if (is_save_name(upper)) return check_save(bytes, length);
    return file_check::not_ours;
}

int platform::from_game::check_data_file(const char* name, const unsigned char* bytes, std::int32_t length) {
    // The leading :: selects the global function. Without it the name would find this function
    // itself and the call would never end.
    return ::check_data_file(name, bytes, length);
}
