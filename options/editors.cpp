// The in-place editors of the level, the board size, the time limit and the
// overflow choice, inside their value boxes on the menu bar.
#include "options/editors.h"

#include <cstdint>

#include "game/state.h"
#include "platform/graphics.h"
#include "shell/menu.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"

namespace {

enum editor_kind { level_editor, board_size_editor, time_limit_editor, overflow_editor };

struct editor {
    int lowest, highest;  // the range; Home sets lowest (not for the overflow)
    int box_x0, box_y0, box_x1, box_y1;
    int mouse_x, mouse_y; // where the pointer is placed
};

constexpr editor editors[4] = {
    {1, 9, 60, 24, 72, 36, 60, 42},      // level
    {5, 20, 285, 7, 307, 19, 300, 28},   // board size
    {0, 99, 309, 24, 332, 36, 310, 42},  // time limit
    {0, 2, 400, 24, 432, 36, 420, 42},   // overflow
};

constexpr int four_arrows_cursor = 2;

std::int16_t& field_of(editor_kind kind)
{
    switch (kind) {
    case level_editor: return game_settings.level;
    case board_size_editor: return game_settings.board_size;
    case time_limit_editor: return game_settings.time_limit;
    default: return game_settings.overflow;
    }
}

// The value box: red, the current value in white over it.
void draw_value_box(editor_kind kind)
{
    const editor& e = editors[kind];
    const int v = field_of(kind);
    hide_mouse();
    setfillstyle(SOLID_FILL, 4);
    setcolor(4);
    bar3d(e.box_x0, e.box_y0, e.box_x1, e.box_y1, 0, 0);
    setcolor(15);
    switch (kind) {
    case level_editor: outtextxy(62, 28, format_field(v, 1)); break;
    case board_size_editor: outtextxy(290, 10, format_field(v, 2)); break;
    case time_limit_editor:
        // As on the menu bar: no limit, or one below zero from an edited
        // file, reads "Non".
        if (v <= 0)
            outtextxy(309, 28, "Non");
        else
            outtextxy(314, 28, format_field(v, 2));
        break;
    case overflow_editor:
        if (v == 0)
            outtextxy(405, 28, "Non");
        else if (v == 1)
            outtextxy(405, 28, "Oui");
        else if (v == 2)
            outtextxy(402, 28, "Test");
        break;
    }
    setcolor(0);
    show_mouse();
}

// One step towards a bound, refused with the tone when the value is there
// already (or beyond it).
void step_up(std::int16_t& value, int highest, int by)
{
    if (value + by <= highest)
        value = static_cast<std::int16_t>(value + by);
    else
        buzz();
}

void step_down(std::int16_t& value, int lowest, int by)
{
    if (value - by >= lowest)
        value = static_cast<std::int16_t>(value - by);
    else
        buzz();
}

void run_editor(editor_kind kind)
{
    const editor& e = editors[kind];
    std::int16_t& value = field_of(kind);

    draw_menu_bar();
    set_mouse_cursor(four_arrows_cursor);
    set_mouse_position(e.mouse_x, e.mouse_y);
    draw_value_box(kind);

    for (;;) {
        const int code = wait_event();
        if (code == code_escape || code == code_enter || code == code_both_click || code == code_middle_click)
            break;
        switch (code) {
        case code_home:
            if (kind != overflow_editor)
                value = static_cast<std::int16_t>(e.lowest);
            break;
        case code_plus: case code_right: case code_up: case code_right_click:
            step_up(value, e.highest, 1);
            break;
        case code_keypad_minus: case code_left: case code_down: case code_left_click:
            step_down(value, e.lowest, 1);
            break;
        case code_page_down:
            if (kind == time_limit_editor)
                step_down(value, 0, 10);
            break;
        case code_page_up: // from 89 on the limit is reached with single steps
            if (kind == time_limit_editor)
                step_up(value, 98, 10);
            break;
        default:
            break;
        }
        draw_value_box(kind);
    }

    set_mouse_cursor(user_cursor);
    menu_item = 0;
    save_configuration();
}

} // namespace

void edit_level() { run_editor(level_editor); }
void edit_board_size() { run_editor(board_size_editor); }
void edit_time_limit() { run_editor(time_limit_editor); }
void edit_overflow() { run_editor(overflow_editor); }
