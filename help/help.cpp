// The help viewer: a window over the right half of the screen showing one
// topic record of AIDE.TXT, paged with the arrow buttons and keys.
#include "help/help.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

std::int16_t help_open = 0;
std::int32_t help_offset = 0;
std::int32_t last_topic_offset = 0;
platform::file_handle help_file = 0;

namespace {

constexpr const char* help_file_name = "AIDE.TXT";

// The window and its parts.
constexpr int window_left = 323, window_top = 75, window_right = 630, window_bottom = 315;
constexpr int well_left = 333, well_top = 80, well_right = 624, well_bottom = 290;
constexpr int well_style = 4;
constexpr int text_x = 345, heading_y = 90, body_y = 100, body_step = 10;
constexpr int close_x = 620, close_y = 305; // the pointer, on the close button

// One line as it is drawn: 46 bytes and an end mark.  A line that cannot be
// read in full keeps the bytes of the line read before it.
char help_line[help_line_shown + 1];

// Reads the 46 drawn bytes of line n of the record at help_offset.
const char* read_help_line(int n) {
    platform::file_seek(help_file, help_offset + static_cast<std::int32_t>(help_line_size) * n);
    platform::file_read(help_file, help_line, help_line_shown);
    help_line[help_line_shown] = 0;
    return help_line;
}

void position_help_file() { platform::file_seek(help_file, help_offset); }

// The close of the window: the grey box without its contents.
void clear_help_window() {
    hide_mouse();
    setfillstyle(SOLID_FILL, 7);
    setcolor(7);
    bar3d(window_left, window_top, window_right, window_bottom, 0, 0);
    setcolor(0);
    show_mouse();
}

// What an input does in the viewer.
enum help_action { no_action, previous_topic, next_topic, first_topic, last_topic, close_viewer };

help_action click_action() {
    if (mouse_y < 296 || mouse_y > 309) return no_action;
    if (mouse_x >= 471 && mouse_x <= 504) return previous_topic;
    if (mouse_x >= 511 && mouse_x <= 544) return next_topic;
    if (mouse_x >= 551 && mouse_x <= 624) return close_viewer;
    return no_action;
}

help_action key_action(int code) {
    switch (code) {
    case code_up: case code_left: case code_page_up: case letter_code('R'): case alt_code('R'):
        return previous_topic;
    case code_right: case code_down: case code_page_down: case letter_code('A'): case alt_code('A'):
        return next_topic;
    case code_home:
        return first_topic;
    case code_end:
        return last_topic;
    case code_escape: case letter_code('Q'): case alt_code('Q'):
        return close_viewer;
    default:
        return no_action;
    }
}

// Finds the key from the record at help_offset onwards, never backwards; 1
// when help_offset is then the record of the key.
int find_topic(const char* key, std::int32_t start) {
    const long size = platform::file_seek_end(help_file);
    if (start < 0) start = 0; // a seek before the start leaves the file at 0
    if (start >= size) return 0;
    help_offset = start;
    if (help_offset > last_topic_offset) help_offset = last_topic_offset;
    while (help_offset < size) {
        if (std::strncmp(read_help_line(0), key, help_key_size) == 0) return 1;
        help_offset += help_record_size;
    }
    return 0;
}

} // namespace

int open_help_file() {
    close_help_file();
    help_file = platform::file_open(help_file_name, platform::open_read);
    long size = help_file != 0 ? platform::file_seek_end(help_file) : -1;
    // A file shorter than one record holds no topic: it is as unreadable as
    // a missing one.
    if (help_file == 0 || size < help_last_record_size) {
        close_help_file();
        alert_bar("Impossible d'ouvrir le fichier d'aide. Vérifiez si AIDE.TXT n'a pas été effacé ?"_cp);
        return 0;
    }
    last_topic_offset = static_cast<std::int32_t>(size - help_last_record_size);
    help_offset = 0;
    position_help_file();
    return 1;
}

void close_help_file() {
    if (help_file != 0) platform::file_close(help_file);
    help_file = 0;
}

void draw_help_window() {
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setfillstyle(SOLID_FILL, 7);
    setcolor(7);
    bar3d(window_left, window_top, window_right, window_bottom, 0, 0);
    draw_panel(well_left, well_top, well_right, well_bottom, well_style);
    const char up[2] = {24, 0}, down[2] = {25, 0};
    draw_button(470, 295, 505, 310, 1, 5, "", 4, 0);
    setcolor(0);
    outtextxy(480, 300, up);
    outtextxy(490, 300, up);
    draw_button(510, 295, 545, 310, 1, 5, "", 4, 0);
    setcolor(0);
    outtextxy(520, 300, down);
    outtextxy(530, 300, down);
    draw_button(550, 295, 625, 310, 1, 6, "Quitter", 4, 1);
    setcolor(0);
    show_mouse();
}

void draw_help_page() {
    hide_mouse();
    draw_panel(well_left, well_top, well_right, well_bottom, well_style);
    setcolor(0);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(text_x, heading_y, read_help_line(1));
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    for (int i = 0; i < help_body_lines; ++i)
        outtextxy(text_x, body_y + body_step * i, read_help_line(i + 2));
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    position_help_file();
    show_mouse();
}

void show_help(const char* key, int record) {
    if (!open_help_file()) return;
    const std::int32_t start = static_cast<std::int32_t>(record) * help_record_size;
    help_open = 1;
    set_mouse_position(close_x, close_y);

    if (!find_topic(key, start)) {
        note_box("Pas d'aide pour"_cp, "cette référence"_cp, "Vous serez mis"_cp, "au début du"_cp,
                 "fichier d'aide"_cp);
        help_offset = 0;
        set_mouse_position(close_x, close_y);
    }
    draw_help_window();
    draw_help_page();

    for (;;) {
        const int code = wait_event();
        const help_action action = code == code_left_click || code == code_right_click ? click_action() : key_action(code);
        if (action == close_viewer) break;
        switch (action) {
        case previous_topic:
            help_offset -= help_record_size;
            if (help_offset <= 0) {
                prompt_tune();
                help_offset = 0;
            }
            draw_help_page();
            break;
        case next_topic:
            if (help_offset < last_topic_offset) {
                help_offset += help_record_size;
                draw_help_page();
            } else {
                prompt_tune();
                help_offset = last_topic_offset;
            }
            break;
        case first_topic:
            help_offset = 0;
            draw_help_page();
            break;
        case last_topic:
            help_offset = last_topic_offset;
            draw_help_page();
            break;
        default:
            break;
        }
        position_help_file();
    }

    clear_help_window();
    help_open = 0;
    close_help_file();
}
