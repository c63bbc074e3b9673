// SCORES.FIC: the table of the twenty best results.
#include "storage/scores.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "game/state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/files.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

constexpr const char* score_file_name = "SCORES.FIC";

// Rows below the screen are neither drawn nor read.
constexpr int first_row_y = 104;
constexpr int row_height = 15;
constexpr int screen_bottom = 479;

// Points of the last record drawn: what a new result must beat.  It stays
// from one showing to the next when the file cannot be opened.
int score_threshold = 0;

struct score_record {
    unsigned char bytes[score_file::record_length];
};

// Byte i of an empty record: 28 spaces, then 0x0A and 0x0D.
const unsigned char& empty_record_byte(int i) {
    static const unsigned char line_feed = 0x0A, carriage_return = 0x0D, space = ' ';
    return i == 28 ? line_feed : i == 29 ? carriage_return : space;
}

void yellow_box(int x0, int y0, int x1, int y1) {
    setfillstyle(SOLID_FILL, 14);
    setcolor(0);
    bar3d(x0, y0, x1, y1, 0, 0);
}

} // namespace

void show_top_twenty() {
    hide_mouse();

    setcolor(0);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setfillstyle(SOLID_FILL, 3);
    bar3d(120, 50, 515, 440, 0, 0);
    setfillstyle(SOLID_FILL, 11);
    bar3d(205, 70, 455, 405, 0, 0);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(200, 65, 460, 410);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(205, 84, 455, 84);
    line(205, 85, 455, 85);
    line(205, 100, 455, 100);
    line(260, 85, 260, 405);

    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(220, 75, "LES 20 MEILLEURS SCORES");
    outtextxy(210, 88, "Points");
    outtextxy(270, 88, "Coordonnées"_cp);

    if (open_data_file(score_file_name, file_mode::update) != 1) {
        show_mouse();
        return;
    }

    // A file without a record leaves nothing to beat.
    score_threshold = 0;
    std::int32_t record_pos = 0;
    for (int i = 0; record_pos < data_file_size; ++i) {
        int y = first_row_y + row_height * i;
        if (y > screen_bottom) break;
        char points[score_file::points_width + 1];
        std::memset(points, ' ', sizeof points);
        std::memset(line_buffer, ' ', score_file::name_width);
        data_file_pos = record_pos;
        read_data_bytes(points, score_file::points_width);
        read_data_bytes(line_buffer, score_file::name_width);
        points[score_file::points_width] = 0;
        line_buffer[score_file::name_width] = 0;
        setcolor(0);
        outtextxy(215, y, points);
        outtextxy(265, y, line_buffer);
        score_threshold = read_field_number(points, score_file::points_width);
        record_pos += score_file::record_length;
    }

    close_data_file();
    show_mouse();
}

void enter_top_twenty(int offer) {
    show_top_twenty();
    hide_mouse();

    if (offer > 0) {
        const int points = game_state.points;
        yellow_box(210, 410, 455, 440);
        outtextxy(215, 420, format_field(points, score_file::points_width));
        std::memset(line_buffer, ' ', score_file::name_width);

        if (points > score_threshold) {
            if (open_data_file(score_file_name, file_mode::update) != 1) {
                show_mouse();
                return;
            }
            // A table cut short is first completed with empty records, so
            // that the twentieth place exists and the new result sorts in.
            const std::int32_t full = score_file::records * score_file::record_length;
            for (std::int32_t pos = data_file_size; pos < full; ++pos) {
                data_file_pos = pos;
                write_data_bytes(&empty_record_byte(pos % score_file::record_length), 1);
            }
            // The new result takes the place of the twentieth.
            data_file_pos = (score_file::records - 1) * score_file::record_length;
            write_data_number(points, score_file::points_width);

            buzz();
            beep();
            yellow_box(10, 410, 200, 440);
            outtextxy(15, 420, "Entrez vos coordonnées"_cp);
            edit_line(265, 420, score_file::name_width, 14);

            // Whatever ended the entry, the name stands as it was typed.
            write_data_bytes(line_buffer, score_file::name_width);
            close_data_file();
            sort_scores();
            show_top_twenty();
        }
    }

    yellow_box(200, 410, 500, 440);
    outtextxy(220, 415, "Appuyez une touche ou cliquez SVP");
    wait_event();
    show_mouse();
}

void sort_scores() {
    if (open_data_file(score_file_name, file_mode::update) != 1) return;
    if (data_file_size == 0) {
        close_data_file();
        return;
    }

    const std::int32_t count = data_file_size / score_file::record_length;
    score_record* table = new (std::nothrow) score_record[count > 0 ? count : 1];
    if (table == nullptr) {
        message_bar("Il y a un problème d'allocation de mémoire. Le répertoire ne sera pas trié."_cp);
        close_data_file();
        return;
    }

    data_file_pos = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::memset(table[i].bytes, ' ', score_file::record_length);
        read_data_bytes(table[i].bytes, score_file::record_length);
    }
    close_data_file();

    // Highest points field first, byte by byte; equal fields in any order.
    std::sort(table, table + count, [](const score_record& a, const score_record& b) {
        return std::memcmp(a.bytes, b.bytes, score_file::points_width) > 0;
    });

    // Through SCORES.TMP: a failure half-way leaves SCORES.FIC as it was.
    if (replace_data_file(score_file_name, table, count * score_file::record_length) == 0)
        message_bar(unsorted_message);
    delete[] table;
}

void purge_scores() {
    if (open_data_file(score_file_name, file_mode::update) != 1) return;
    score_record empty;
    for (int i = 0; i < score_file::record_length; ++i) empty.bytes[i] = empty_record_byte(i);
    data_file_pos = 0;
    for (int i = 0; i < score_file::records; ++i) write_data_bytes(empty.bytes, score_file::record_length);
    close_data_file();
}
