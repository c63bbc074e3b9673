// The save list screen "Gestion des sauvegardes".
#include "storage/save_list.h"

#include <cstring>

#include "help/help.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "print/dump.h"
#include "shell/frame.h"
#include "shell/menu.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

constexpr const char* directory_name = "LISTFICH.FIC";
constexpr const char* help_key = "REPRENDRE JEU SAUVEGARDE   ";
constexpr int help_record = 5;

constexpr std::int32_t record_length = save_file::record_length;
constexpr int page_length = 21;                      // rows on a page
constexpr std::int32_t page_step = 20 * record_length; // Page Up, Page Down, End

// The list as it stands on screen.
std::int32_t list_end = 0;   // the directory's whole records end here
std::int32_t page_start = 0; // directory position of row 1
std::int32_t cursor_pos = 0; // directory position of the record under the cursor
int cursor_row = 1;          // 1..21
int page_rows = 0;           // rows drawn on this page
int clicked_item = 0;        // menu-bar item under the last click above the list

constexpr int plain_colour = 1;  // blue
constexpr int cursor_colour = 4; // red
constexpr int blank_colour = 9;  // light blue

int row_y(int row) { return 101 + 15 * row; }

bool record_at(std::int32_t pos) { return pos >= 0 && pos + record_length <= list_end; }

// A bar filled and outlined in one colour.
void flat_bar(int x0, int y0, int x1, int y1, int colour) {
    setfillstyle(SOLID_FILL, colour);
    setcolor(colour);
    bar3d(x0, y0, x1, y1, 0, 0);
}

void row_bars(int row, int colour) {
    const int y = row_y(row);
    flat_bar(16, y + 1, 23, y + 12, colour);
    flat_bar(26, y + 1, 90, y + 12, colour);
    flat_bar(94, y + 1, 335, y + 12, colour);
}

// The record at pos on row: its mark, date and comment over bars of colour.
// false, and nothing drawn, when no whole record lies there.
bool draw_row(int row, std::int32_t pos, int colour) {
    if (!record_at(pos)) return false;
    char date[9] = {}, mark[2] = {}, comment[save_file::comment_length + 1] = {};
    data_file_pos = pos;
    read_data_bytes(date, 8);
    read_data_bytes(mark, 1);
    read_data_bytes(comment, save_file::comment_length);

    hide_mouse();
    row_bars(row, colour);
    const int y = row_y(row);
    setcolor(15);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    char part[5] = {};
    outtextxy(18, y, mark);
    std::memcpy(part, date + 6, 2);
    outtextxy(28, y, part);
    outtextxy(40, y, "/");
    std::memcpy(part, date + 4, 2);
    outtextxy(47, y, part);
    outtextxy(59, y, "/");
    std::memcpy(part, date, 4);
    outtextxy(66, y, part);
    outtextxy(97, y, comment);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    show_mouse();
    return true;
}

void blank_row(int row) {
    hide_mouse();
    row_bars(row, blank_colour);
    setcolor(0);
    show_mouse();
}

// Rows from start, 80 bytes apart, until the page is full or the records
// end; the cursor on row 1 (last false) or on the last row drawn.
void draw_page(std::int32_t start, bool last) {
    page_start = start;
    page_rows = 0;
    std::int32_t last_pos = start;
    for (int row = 1; row <= page_length; ++row) {
        const std::int32_t pos = start + (row - 1) * record_length;
        if (!draw_row(row, pos, plain_colour)) break;
        page_rows = row;
        last_pos = pos;
    }
    if (last && page_rows > 0) {
        cursor_row = page_rows;
        cursor_pos = last_pos;
    } else {
        cursor_row = 1;
        cursor_pos = start;
    }
    draw_row(cursor_row, cursor_pos, cursor_colour);
    for (int row = page_rows + 1; row <= page_length; ++row) blank_row(row);
}

// The button of an input code in the column: 0..7, or -1.
int button_of(int code) {
    switch (code) {
    case code_home: return 0;
    case code_page_up: return 1;
    case code_up: case code_left: return 2;
    case code_down: case code_right: return 3;
    case code_page_down: return 4;
    case code_end: return 5;
    case code_delete: return 6;
    case code_insert: return 7;
    default: return -1;
    }
}

// Eight label-less buttons, the one of code pressed, and their upward labels.
void draw_button_column(int code) {
    const int pressed = button_of(code);
    for (int i = 0; i < 8; ++i) {
        const bool down = i == pressed;
        draw_button(347, 94 + 42 * i, 365, 136 + 42 * i, down ? 2 : 1, 0, "", down ? 3 : 2, 0);
    }
    hide_mouse();
    setcolor(15);
    settextstyle(SMALL_FONT, VERT_DIR, 4);
    outtextxy(350, 100, "début"_cp);
    outtextxy(350, 315, "Fin");
    outtextxy(350, 348, "Annule");
    outtextxy(350, 390, "Rappel");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const char up[2] = {24, 0}, down[2] = {25, 0};
    outtextxy(353, 147, up);
    outtextxy(353, 162, up);
    outtextxy(353, 195, up);
    outtextxy(353, 235, down);
    outtextxy(353, 272, down);
    outtextxy(353, 287, down);
    setcolor(0);
    show_mouse();
}

void draw_frame() {
    clear_work_area();
    draw_panel(85, 58, 297, 83, 4);
    draw_panel(10, 90, 342, 435, 2);
    draw_panel(342, 90, 370, 435, 2);
    draw_button_column(0);
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(0);
    outtextxy(100, 67, "Gestion des sauvegardes");
    setcolor(7);
    for (int i = 0; i < 20; ++i) line(15, 130 + 15 * i, 337, 130 + 15 * i);
    setcolor(15);
    outtextxy(40, 100, "Date");
    outtextxy(120, 100, "Commentaires personnels");
    setcolor(0);
    line(25, 95, 25, 430);
    line(92, 95, 92, 430);
    line(15, 114, 337, 114);
    line(15, 115, 337, 115);
    show_mouse();
}

// The game look of the menu bar, "Fichier" pressed.
void draw_list_menu_bar() {
    draw_game_menu_bar();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_button(71, 4, 136, 22, 2, 5, "Fichier", 3, 1);
}

// The 12-character name of the record at pos into save_name; nothing when
// no whole record lies there.
void take_name_at(std::int32_t pos) {
    if (!record_at(pos)) return;
    char name[save_file::name_length] = {};
    data_file_pos = pos + save_file::name_offset;
    read_data_bytes(name, save_file::name_length);
    std::memcpy(save_name, name, save_file::name_length);
    save_name[save_file::name_length] = 0;
}

// The list's own codes for a left click on a row of the list or on the menu
// bar (no key gives them).
constexpr int bar_clicked = 198;
constexpr int row_clicked = 199;

// A left click as the input code it stands for.
int click_code() {
    const int x = mouse_x, y = mouse_y;
    if (x >= 348 && x <= 364 && y >= 95 && y <= 429) {
        constexpr int codes[8] = {code_home, code_page_up, code_up,     code_down,
                                  code_page_down, code_end, code_delete, code_insert};
        if ((y - 95) % 42 == 41) return 0; // the line between two buttons
        return codes[(y - 95) / 42];
    }
    if (y < 40) {
        clicked_item = menu_item_at();
        return bar_clicked;
    }
    if (x >= 16 && x <= 339 && y >= 101 && y <= 434) {
        const int row = (y - 100) / 15;
        take_name_at(page_start + (row - 1) * record_length);
        return row_clicked;
    }
    return 0;
}

void mark_cursor_record() {
    // A directory shorter than one record has no row to mark: nothing is
    // asked and nothing is written into the fragment.
    if (!record_at(cursor_pos)) return;
    const int answer =
        alert_bar("Confirmez-vous la suppression du fichier de sauvegarde qui est sous le curseur: O/N"_cp);
    if (answer == letter_code('O') || answer == letter_code('Y')) {
        data_file_pos = cursor_pos + save_file::mark_offset;
        write_data_bytes("*", 1);
        ++marked_count;
        draw_row(cursor_row, cursor_pos, cursor_colour);
    }
    draw_list_menu_bar();
}

void unmark_cursor_record() {
    if (!record_at(cursor_pos)) return;
    char mark = ' ';
    data_file_pos = cursor_pos + save_file::mark_offset;
    read_data_bytes(&mark, 1);
    if (mark != '*') return;
    data_file_pos = cursor_pos + save_file::mark_offset;
    write_data_bytes(" ", 1);
    if (marked_count > 0) --marked_count;
    draw_row(cursor_row, cursor_pos, cursor_colour);
}

// Acts on one input code; true when it leaves the screen.
bool act_on(int code) {
    switch (code) {
    case code_up: case code_left:
        if (cursor_pos < record_length) {
            buzz();
        } else {
            draw_row(cursor_row, cursor_pos, plain_colour);
            cursor_pos -= record_length;
            if (cursor_row == 1) {
                draw_page(cursor_pos, false);
            } else {
                --cursor_row;
                draw_row(cursor_row, cursor_pos, cursor_colour);
            }
        }
        return false;
    case code_down: case code_right:
        if (cursor_pos >= list_end - record_length) {
            buzz();
        } else if (cursor_row == page_rows) {
            draw_page(cursor_pos, false);
        } else {
            draw_row(cursor_row, cursor_pos, plain_colour);
            cursor_pos += record_length;
            ++cursor_row;
            draw_row(cursor_row, cursor_pos, cursor_colour);
        }
        return false;
    case code_home:
        draw_page(0, false);
        return false;
    case code_end:
        draw_page(list_end - page_step > 0 ? list_end - page_step : 0, true);
        return false;
    case code_page_up:
        if (cursor_pos >= page_step) {
            cursor_pos -= page_step;
        } else {
            cursor_pos = 0;
            buzz();
        }
        draw_page(cursor_pos, false);
        return false;
    case code_page_down:
        if (cursor_pos < list_end - page_step) {
            cursor_pos += page_step;
        } else {
            cursor_pos = list_end - page_step;
            if (cursor_pos <= 0) {
                cursor_pos = 0;
                buzz();
            }
        }
        draw_page(cursor_pos, true);
        return false;
    case code_delete: case letter_code('A'):
        mark_cursor_record();
        return false;
    case code_insert: case letter_code('R'):
        unmark_cursor_record();
        return false;
    case code_enter:
        take_name_at(cursor_pos);
        return true;
    case row_clicked: // save_name already says which
        return true;
    case bar_clicked: // the menu bar: only "Quitter" leaves
        if (clicked_item == 8) {
            menu_item = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

void choose_save() {
    draw_list_menu_bar();
    if (open_data_file(directory_name, file_mode::update) != 1) return;

    if (data_file_size <= 1) {
        alert_bar("Il n'y a pas de fichier dans le répertoire courant"_cp);
    } else {
        // Whole records only: a fragment at the end is never a row, and no
        // page starts inside a record.
        list_end = data_file_size - data_file_size % record_length;
        draw_frame();
        draw_page(0, false);
        for (;;) {
            int code = wait_event();
            if (code == alt_code('P')) print_screen();
            if (code == code_left_click) code = click_code();
            if (code == code_right_click || code == code_f1) {
                if (code == code_right_click && mouse_y < 40)
                    menu_item_help();
                else
                    show_help(help_key, help_record);
                draw_frame();
                draw_page(cursor_pos, false);
            }
            if (code == code_escape || code == digit_code(8) || code == letter_code('Q')) {
                save_name[0] = 0;
                break;
            }
            draw_button_column(code);
            if (act_on(code)) break;
        }
    }

    close_data_file();
    clear_work_area();
}
