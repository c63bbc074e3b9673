// Widgets: buttons, panels, bevelled cells and the one-line text entry.
#include "ui/widgets.h"

#include <array>

#include "platform/graphics.h"
#include "platform/platform.h"
#include "shell/leave.h"
#include "storage/config_file.h"
#include "ui/input.h"
#include "ui/mouse.h"

char line_buffer[line_buffer_size] = {};

namespace pc = platform::pc;

namespace {

struct button_colours {
    int raised_face, pressed_face, raised_text;
};
constexpr std::array<button_colours, 7> button_styles = {{
    {7, 8, 0},   // 0 light grey
    {11, 3, 0},  // 1 light cyan
    {9, 1, 15},  // 2 light blue
    {12, 4, 15}, // 3 light red
    {10, 2, 0},  // 4 light green
    {13, 5, 0},  // 5 light magenta
    {14, 4, 0},  // 6 yellow
}};

struct panel_colours {
    int face, dark;
};
constexpr std::array<panel_colours, 7> panel_styles = {{
    {7, 8}, {11, 3}, {9, 1}, {12, 4}, {10, 2}, {13, 5}, {14, 4},
}};

struct cell_colours {
    int light, face, dark;
};
constexpr std::array<cell_colours, 15> cell_styles = {{
    {15, 7, 8}, {15, 11, 3}, {15, 9, 1}, {15, 12, 4}, {15, 10, 2}, {15, 13, 5}, {15, 14, 6},
    {7, 8, 0}, {11, 3, 0}, {9, 1, 0}, {12, 4, 0}, {10, 2, 0}, {13, 5, 0}, {14, 6, 0},
    {4, 6, 0}, // 14: the tile of the screen background
}};

// Styles outside the tables (the colour screen hands pawn and board colours
// 14 and 15 to draw_button) draw in the neutral grey look of style 0
// (panel_style_in_range, cell_style_in_range).

// A cell drawn with thin lines, its box whole on the screen, is the same
// picture wherever it stands: its fill covers the box and every stroke lies
// inside.  The last such cell of each style is kept, and the next one of the
// same size and frame is put back from it (the board's pawns, the tiles of
// the screen's background).
constexpr int kept_cell_side = 70; // up to the largest board cells

struct kept_cell {
    int w = -1, h = -1, framed = -1;
    std::array<unsigned char, 4 + (kept_cell_side + 2) / 2 * (kept_cell_side + 1)> image{};
};

std::array<kept_cell, cell_styles.size()> kept_cells;

bool cell_can_be_kept(int x, int y, int w, int h) {
    linesettingstype lines;
    getlinesettings(&lines);
    return lines.thickness == NORM_WIDTH && w >= 5 && h >= 5 && w <= kept_cell_side && h <= kept_cell_side &&
           x >= 0 && y >= 0 && x + w < platform::screen_width && y + h < platform::screen_height;
}

void filled_box(int x0, int y0, int x1, int y1, int fill, int outline) {
    setfillstyle(SOLID_FILL, fill);
    setcolor(outline);
    bar3d(x0, y0, x1, y1, 0, 0);
}

} // namespace

void draw_button(int x0, int y0, int x1, int y1, int state, int text_dx, const char* text,
                 int style, int hot) {
    if (style > 6) style -= 7;
    style = panel_style_in_range(style);
    const button_colours& c = button_styles[style];
    const bool raised = state == 1;
    const int top_left = raised ? 15 : 0;
    const int bottom_right = raised ? 0 : 15;
    const int text_colour = raised ? c.raised_text : 15;

    hide_mouse();
    filled_box(x0, y0, x1, y1, raised ? c.raised_face : c.pressed_face, 0);
    setcolor(top_left);
    line(x0 + 1, y0 + 1, x1 - 2, y0 + 1);
    line(x0 + 1, y0 + 1, x0 + 1, y1 - 1);
    setcolor(bottom_right);
    line(x0 + 2, y1 - 1, x1 - 1, y1 - 1);
    line(x1 - 1, y0 + 2, x1 - 1, y1 - 1);
    setcolor(text_colour);
    if (text) outtextxy(x0 + text_dx, y0 + 5, text);
    if (hot > 0) outtextxy(x0 + text_dx + 8 * (hot - 1) - 1, y0 + 7, "_");
    setcolor(0);
    show_mouse();
}

void draw_panel(int x0, int y0, int x1, int y1, int style) {
    style = panel_style_in_range(style);
    const panel_colours& c = panel_styles[style];

    hide_mouse();
    filled_box(x0 + 2, y0 + 2, x1 - 3, y1 - 3, c.face, c.face);
    rectangle(x0 + 1, y0 + 1, x1 - 2, y1 - 2);
    setcolor(15);
    line(x0, y0, x1 - 2, y0);
    line(x0, y0, x0, y1 - 1);
    line(x1 - 4, y0 + 4, x1 - 4, y1 - 4);
    line(x0 + 4, y1 - 4, x1 - 4, y1 - 4);
    setcolor(c.dark);
    line(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
    line(x1 - 1, y0, x1 - 1, y1 - 1);
    line(x0 + 2, y1, x1, y1);
    line(x1, y0 + 1, x1, y1);
    line(x0 + 3, y0 + 3, x1 - 4, y0 + 3);
    line(x0 + 3, y0 + 3, x0 + 3, y1 - 4);
    line(x0 + 4, y0 + 4, x1 - 4, y0 + 4);
    line(x0 + 4, y0 + 4, x0 + 4, y1 - 4);
    setcolor(0);
    show_mouse();
}

void draw_cell(int x, int y, int w, int h, int style, int framed) {
    style = cell_style_in_range(style);
    const cell_colours& c = cell_styles[style];
    const int x1 = x + w, y1 = y + h;
    framed = framed > 0 ? 1 : 0;
    kept_cell& kept = kept_cells[style];
    const bool keep = cell_can_be_kept(x, y, w, h);

    hide_mouse();
    if (keep && kept.w == w && kept.h == h && kept.framed == framed) {
        putimage(x, y, kept.image.data(), COPY_PUT);
        setfillstyle(SOLID_FILL, c.face);
        setcolor(0);
        show_mouse();
        return;
    }
    filled_box(x, y, x1, y1, c.face, 0);
    setcolor(c.light);
    for (int i = 1; i <= 4; ++i) line(x + i, y + i, x1 - i, y + i);
    for (int i = 1; i <= 4; ++i) line(x + i, y + i, x + i, y1 - i);
    // Dark after light: the two corners where they meet come out dark.
    setcolor(c.dark);
    for (int i = 1; i <= 4; ++i) line(x1 - i, y1 - i, x + i, y1 - i);
    for (int i = 1; i <= 4; ++i) line(x1 - i, y1 - i, x1 - i, y + i);
    if (framed) {
        rectangle(x + 5, y + 5, x1 - 5, y1 - 5);
        line(x + 1, y + 1, x + 5, y + 5);
    }
    if (keep) {
        getimage(x, y, x1, y1, kept.image.data());
        kept.w = w;
        kept.h = h;
        kept.framed = framed;
    }
    setcolor(0);
    show_mouse();
}

int edit_line(int x, int y, int len, int colour) {
    // The field never reaches past the buffer.
    if (len < 1) len = 1;
    if (len > line_buffer_size - 1) len = line_buffer_size - 1;
    if (colour == 0) colour = 7;

    // The pointer waits just right of the field, so the field can be redrawn
    // without hiding it.
    set_mouse_cursor(11);
    set_mouse_position(x + 8 * len + 8, y - 2);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    int p = 0;
    line_buffer[len] = 0;

    int result = -1;
    while (result < 0) {
        filled_box(x - 2, y - 2, x + 8 * len, y + 10, 0, 0);
        setcolor(15);
        outtextxy(x + 8 * p, y + 1, "_");
        outtextxy(x, y, line_buffer);

        key_char = platform::read_key();
        // A request to leave the program ends the field as Escape.
        const int c = leave_check() == leave_unwinding ? pc::escape_char : key_char;
        if (c == pc::escape_char) {
            result = 0;
        } else if (c == pc::enter_char || c == pc::ctrl_enter_char) {
            line_buffer[len] = 0;
            result = 1;
        } else if (c > 31) {
            // Insert at the caret; the last character falls off the end.
            for (int i = len - 1; i > p; --i) line_buffer[i] = line_buffer[i - 1];
            line_buffer[p] = static_cast<char>(c);
            if (p < len - 1) ++p;
        } else if (c == pc::backspace_char) {
            if (p > 0) {
                --p;
                for (int i = p; i < len - 1; ++i) line_buffer[i] = line_buffer[i + 1];
                line_buffer[len - 1] = ' ';
            }
        } else if (c == 0) {
            key_scan = platform::read_key();
            switch (key_scan) {
            case pc::left.plain:
                if (p > 0) --p;
                break;
            case pc::right.plain:
                if (p < len - 1) ++p;
                break;
            case pc::home.plain:
                p = 0;
                break;
            case pc::end.plain: { // just after the last character that is not a space
                int end = 0;
                for (int i = 0; i < len; ++i)
                    if (line_buffer[i] != ' ') end = i + 1;
                p = end < len - 1 ? end : len - 1;
                break;
            }
            case pc::del.plain:
                for (int i = p; i < len - 1; ++i) line_buffer[i] = line_buffer[i + 1];
                line_buffer[len - 1] = ' ';
                break;
            case pc::up.plain:
                result = 2;
                break;
            case pc::down.plain:
                result = 3;
                break;
            default:
                break;
            }
        }
        // Other control characters are ignored.
    }

    filled_box(x - 2, y - 2, x + 8 * len, y + 10, colour, colour);
    setcolor(0);
    set_mouse_cursor(user_cursor);
    return result;
}
