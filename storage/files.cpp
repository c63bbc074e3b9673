// Data files and fixed-width number fields.
#include "storage/files.h"

#include <cstring>

#include "platform/cp437.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

// Reads and writes the game's files through two shared handles, and turns numbers and dates into
// fixed-width text. On the data handle each transfer seeks to data_file_pos and then advances it,
// so callers reach a field by setting that variable. The second handle serves CONFIGUR.MAT and
// TRAVAIL.FIC in turn, with an absolute offset for each call. Whole rewrites close the data handle
// and work on a handle of their own. Both number formatters fill number_text, so a result must be
// used or copied before the next one is made.
platform::file_handle data_file = 0;
std::int32_t data_file_size = 0;
std::int32_t data_file_pos = 0;
platform::file_handle config_file = 0;
char number_text[6] = {};

namespace {

// The default case serves both update and read_only, and also a mode that open_plain refuses as
// unknown.
const char* open_failure_message(int mode) {
    switch (mode) {
    case file_mode::append: return "Impossible d'ouvrir en ajout le fichier spécifié"_cp;
    case file_mode::create: return "Impossible de créer le fichier spécifié"_cp;
    default: return "Impossible d'ouvrir le fichier spécifié"_cp;
    }
}

const char* work_failure_message(int mode) {
    switch (mode) {
    case file_mode::append: return "Impossible d'ouvrir en ajout le fichier TRAVAIL.FIC"_cp;
    case file_mode::create: return "Impossible de créer le fichier TRAVAIL.FIC"_cp;
    default: return "Impossible d'ouvrir le fichier TRAVAIL.FIC"_cp;
    }
}

bool known_mode(int mode) {
    return mode == file_mode::update || mode == file_mode::append || mode == file_mode::create ||
           mode == file_mode::read_only;
}

// Opens name in mode, or 0.  Update, append and read never create a file.
platform::file_handle open_plain(const char* name, int mode) {
    // The name is tested before the platform sees it, so one holding a slash, a backslash or a
    // colon is refused here and cannot lead out of the current directory.
    if (!plain_file_name(name) || !known_mode(mode)) return 0;
    if (mode != file_mode::create && !platform::file_exists(name)) return 0;
    return platform::file_open(name, mode);
}

} // namespace

bool plain_file_name(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    std::size_t n = std::strlen(name);
    // The length is limited as a whole, not as 8 and 3: "ABCDEFGHIJKL" is accepted without a dot.
    if (n > 12) return false;
    int dots = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            ++dots;
            // Refusing a leading dot also rules out "." and "..".
            if (i == 0) return false;
        } else if (!letter && !digit && c != '_' && c != '-' && c != '$') {
            return false;
        }
    }
    return dots <= 1;
}

// ---------------------------------------------------------------- data handle
int open_data_file(const char* name, int mode) {
    // The previous file is closed even if the new open then fails. After a failure data_file_size
    // and data_file_pos keep their old values, so callers must test the result.
    close_data_file();
    platform::file_handle h = open_plain(name, mode);
    if (h == 0) {
        alert_bar(open_failure_message(mode));
        return -1;
    }
    data_file = h;
    // Seeking to the end gives the length. The position left there does no harm, because the field
    // helpers seek before each transfer.
    long size = platform::file_seek_end(h);
    data_file_size = size < 0 ? 0 : static_cast<std::int32_t>(size);
    data_file_pos = 0;
    return 1;
}

void close_data_file() {
    if (data_file != 0) platform::file_close(data_file);
    data_file = 0;
}

long read_data_bytes(void* buf, int width) {
    long got = 0;
    if (data_file != 0 && width > 0 && platform::file_seek(data_file, data_file_pos) >= 0) {
        got = platform::file_read(data_file, buf, width);
        if (got < 0) got = 0;
    }
    // The position advances by the full width even after a short or failed read, so the fields
    // that follow keep their places.
    data_file_pos += width;
    return got;
}

void write_data_bytes(const void* buf, int width) {
    if (data_file != 0 && width > 0 && platform::file_seek(data_file, data_file_pos) >= 0)
        platform::file_write(data_file, buf, width);
    data_file_pos += width;
}

void write_data_number(int value, int width) {
    format_field(value, width);
    // The length is taken from the text, not from width, because format_field limits the width:
    // asking for 7 writes 5 characters and advances by 5.
    write_data_bytes(number_text, static_cast<int>(std::strlen(number_text)));
}

// ---------------------------------------------------------------- whole rewrites
void work_copy_name(const char* name, char copy[13]) {
    // A stem of at most 8 characters plus ".TMP" and its zero fills the 13 bytes exactly. Names
    // with the same stem share one work copy.
    std::size_t stem = 0;
    while (name[stem] != 0 && name[stem] != '.' && stem < 8) ++stem;
    std::memcpy(copy, name, stem);
    std::memcpy(copy + stem, ".TMP", 5);
}

namespace {

// The file rewritten where it stands, as when the folder takes no new file:
// the bytes from offset 0, the file cut to their length, flushed.  1 when
// done; 0 when a write failed (the file may then be part old, part new);
// -1 after the create mode's message when the file cannot be opened for it.
int rewrite_in_place(const char* name, const void* bytes, std::int32_t length) {
    if (!plain_file_name(name) || !platform::file_exists(name)) {
        alert_bar(open_failure_message(file_mode::create));
        return -1;
    }
    // Update mode leaves the old content in place until it is overwritten; create mode would empty
    // the file at once.
    platform::file_handle h = platform::file_open(name, file_mode::update);
    if (h == 0) {
        alert_bar(open_failure_message(file_mode::create));
        return -1;
    }
    const long written = length > 0 && platform::file_seek(h, 0) == 0 ? platform::file_write(h, bytes, length) : 0;
    // The order matters: the file is cut only after a complete write, which removes the old tail
    // when the new content is shorter, and the flush then covers both. With length 0 nothing is
    // written and the cut alone empties the file.
    const bool whole = written == length && platform::file_truncate(h, length) && platform::file_sync(h);
    platform::file_close(h);
    return whole ? 1 : 0;
}

} // namespace

int replace_data_file(const char* name, const void* bytes, std::int32_t length, bool in_place) {
    // The file about to be replaced may be the one open on the data handle, so that handle is
    // released before the rename.
    close_data_file();
    char copy[13] = {};
    work_copy_name(name, copy);

    const platform::file_handle h = plain_file_name(copy) ? platform::file_create_new(copy) : 0;
    // A negative handle is the case that allows rewriting in place. Zero, which also stands for an
    // unsuitable copy name, is reported as a failure even when in_place is true.
    if (h < 0 && in_place) return rewrite_in_place(name, bytes, length);
    if (h <= 0) {
        alert_bar(open_failure_message(file_mode::create));
        return -1;
    }
    long written = length > 0 ? platform::file_write(h, bytes, length) : 0;
    // The copy is flushed and closed before the rename, so that the final name is not given to
    // content still waiting to reach the disk.
    bool whole = written == length && platform::file_sync(h);
    platform::file_close(h);
    if (whole && platform::file_rename(copy, name)) return 1;
    // Reached when the write, the flush or the rename failed; the file called name has not been
    // written to.
    platform::file_remove(copy);
    return 0;
}

int claim_game_folder() {
    // The folder must be claimed before the clean-up below, which could otherwise delete a work
    // copy that another running game is still writing.
    if (!platform::claim_folder()) {
        alert_bar(folder_in_use_message);
        return 0;
    }
    // The work copies a run stopped half-way left behind (only names the
    // game itself gives them).
    char copy[13] = {};
    for (const char* name : {"SCORES.FIC", "LISTFICH.FIC"}) {
        work_copy_name(name, copy);
        platform::file_discard(copy);
    }
    for (int n = 1; n <= 99; ++n) {
        char save[13] = "SAUVEG00.SAV";
        // The two digits replace the zeros at positions 6 and 7: n = 7 gives "SAUVEG07.SAV", whose
        // work copy is "SAUVEG07.TMP".
        save[6] = static_cast<char>('0' + n / 10);
        save[7] = static_cast<char>('0' + n % 10);
        work_copy_name(save, copy);
        platform::file_discard(copy);
    }
    return 1;
}

// ---------------------------------------------------------------- second handle
namespace {

int open_config_in(int mode) {
    // The handle is shared, so opening CONFIGUR.MAT also closes TRAVAIL.FIC if that was open, and
    // the reverse holds in open_work_file.
    close_config_file();
    config_file = open_plain("CONFIGUR.MAT", mode);
    if (config_file == 0) {
        alert_bar("Impossible d'ouvrir le fichier CONFIGUR.MAT"_cp);
        return 0;
    }
    return 1;
}

} // namespace

int open_config_file() { return open_config_in(file_mode::update); }

int open_config_file_for_reading() { return open_config_in(file_mode::read_only); }

// Failure is -1 here but 0 for the configuration file, so callers compare with 1 rather than test
// for nonzero.
int open_work_file(int mode) {
    close_config_file();
    config_file = open_plain("TRAVAIL.FIC", mode);
    if (config_file == 0) {
        alert_bar(work_failure_message(mode));
        return -1;
    }
    return 1;
}

void close_config_file() {
    if (config_file != 0) platform::file_close(config_file);
    config_file = 0;
}

long read_config_bytes(long offset, void* buf, int width) {
    // When nothing can be read the result is 0 and buf is untouched; read_setting depends on this
    // for its spaces.
    if (config_file == 0 || width <= 0 || platform::file_seek(config_file, offset) < 0) return 0;
    long got = platform::file_read(config_file, buf, width);
    return got < 0 ? 0 : got;
}

void write_config_bytes(long offset, const void* buf, int width) {
    if (config_file == 0 || width <= 0 || platform::file_seek(config_file, offset) < 0) return;
    platform::file_write(config_file, buf, width);
}

void empty_work_file() {
    // Create mode empties the file as it opens it, so closing straight away is enough.
    if (open_work_file(file_mode::create) == 1) close_work_file();
}

// ---------------------------------------------------------------- number fields
const char* format_field(int value, int width) {
    // Limiting the width to 5 keeps the text and its zero inside number_text.
    if (width < 1) width = 1;
    if (width > 5) width = 5;
    char field[6];
    if (value >= 0) {
        // Right-aligned in five characters, then the last width of them.
        unsigned v = static_cast<unsigned>(value);
        for (int i = 4; i >= 0; --i) {
            // The test i < 4 keeps the last digit even when the value is 0, which gives "0" and
            // not a blank field.
            if (v == 0 && i < 4) {
                field[i] = ' ';
            } else {
                field[i] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        }
        // For 1234 in width 2, field holds " 1234" and its last two characters, "34", are kept.
        std::memcpy(number_text, field + 5 - width, width);
    } else {
        // The signed text, right-aligned; a value too long for the field
        // becomes the most negative one that fits, so that it reads back
        // negative (width 1 has no room for a sign: 0).
        long magnitude = -static_cast<long>(value);
        // One place is kept for the sign. In width 3 the limit goes 1, 10, 100 and then 99, so
        // -250 is written as "-99".
        long limit = 1;
        for (int i = 1; i < width; ++i) limit *= 10;
        limit -= 1; // 0, 9, 99, 999, 9999
        if (magnitude > limit) magnitude = limit;
        // Only width 1 gets here, since its limit is 0; wider fields have a magnitude of at least
        // 1.
        if (magnitude == 0) {
            std::memset(number_text, ' ', width);
            number_text[width - 1] = '0';
        } else {
            // Filled from the right: -3 in width 4 puts '3' at index 3, '-' at 2 and spaces at 1
            // and 0.
            int p = width;
            while (magnitude > 0) {
                number_text[--p] = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            }
            number_text[--p] = '-';
            while (p > 0) number_text[--p] = ' ';
        }
    }
    number_text[width] = 0;
    return number_text;
}

const char* format_field_zero(int value, int width) {
    if (width < 1) width = 1;
    if (width > 4) width = 4;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    char field[4];
    // Four digits are produced first and the last width of them kept: 7 in width 2 goes through
    // "0007" to "07", and 2024 gives "24".
    for (int i = 3; i >= 0; --i) {
        field[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    std::memcpy(number_text, field + 4 - width, width);
    number_text[width] = 0;
    return number_text;
}

int read_field_number(const char* text, int width) {
    int i = 0;
    // A zero byte ends the field as well as width does, so a terminated text shorter than width is
    // not read past its end.
    auto at_end = [&] { return i >= width || text[i] == 0; };
    while (!at_end() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (!at_end() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    while (!at_end() && text[i] >= '0' && text[i] <= '9') {
        if (value < 1000000000L) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (value > 2147483647L) value = 2147483647L;
    return static_cast<int>(negative ? -value : value);
}

// ---------------------------------------------------------------- dates
void read_date(int* year, int* month, int* day) {
    platform::date_time t = platform::now();
    // A caller passes null for a part of the date it does not need.
    if (year) *year = t.year;
    if (month) *month = t.month;
    if (day) *day = t.day;
}

void date_dmy() {
    int y = 0, m = 0, d = 0;
    read_date(&y, &m, &d);
    // Each part is copied out at once because the next format_field_zero call overwrites the same
    // buffer. 5 March 2024 becomes "05/03/2024".
    std::memcpy(line_buffer, format_field_zero(d, 2), 2);
    line_buffer[2] = '/';
    std::memcpy(line_buffer + 3, format_field_zero(m, 2), 2);
    line_buffer[5] = '/';
    std::memcpy(line_buffer + 6, format_field_zero(y, 4), 4);
    line_buffer[10] = 0;
}

void date_ymd() {
    int y = 0, m = 0, d = 0;
    read_date(&y, &m, &d);
    // With the year first and the parts zero-padded, comparing two such texts compares their
    // dates: 5 March 2024 gives "20240305".
    std::memcpy(line_buffer, format_field_zero(y, 4), 4);
    std::memcpy(line_buffer + 4, format_field_zero(m, 2), 2);
    std::memcpy(line_buffer + 6, format_field_zero(d, 2), 2);
    line_buffer[8] = 0;
}
