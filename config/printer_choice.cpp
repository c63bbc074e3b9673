// The printer choice of the configuration menu.
#include "config/printer_choice.h"

#include <array>

#include "config/config_menu.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "print/dump.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// One row of the list: its model, its place, its label and the name shown
// as the current selection.
struct printer_row {
    int model;
    int y0, y1;
    const char* label;
    const char* name;
};

const std::array<printer_row, 7> rows = {{
    {1, 240, 257, "1 - EPSON FX 100 compat", "EPSON FX 100"},
    {2, 261, 278, "2 - HP DESKJET 500     ", "HP DESKJET 500"},
    {3, 282, 299, "3 - HP LASERJET II et +", "HP LASERJET II"},
    {4, 303, 320, "4 - CANON laser LBP-8  ", "CANON laser LBP"},
    {5, 324, 341, "5 - EPSON LQ 850 compat", "EPSON LQ 850"},
    {6, 345, 362, "6 - IBM PROPRINTER X24E", "IBM PRO X24E"},
    {0, 366, 383, "0 - Imprim. NON graphiq", "Imprim. NON graphiq."},
}};

// What a click on each band of y chooses.
struct row_band {
    int y0, y1, result;
};

constexpr std::array<row_band, 8> bands = {{
    {238, 257, 1}, {259, 278, 2}, {280, 299, 3}, {301, 320, 4},
    {321, 340, 5}, {342, 361, 6}, {363, 382, 0}, {407, 423, -1},
}};

void leave_choice()
{
    hatch_left_area();
    set_mouse_position(590, 252);
}

} // namespace

void draw_printer_list()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    for (const printer_row& r : rows)
        draw_button(30, r.y0, 229, r.y1, 1, 8, r.label, 1, 1);
    draw_button(30, 408, 229, 425, 1, 8, " <Echap> = inchangé    "_cp, 4, 0);

    // A model outside 0..6 read from the file dumps as no graphics: it is
    // shown as such.
    const int model = printer_model_in_range();
    for (const printer_row& r : rows)
        if (r.model == model)
            draw_button(30, r.y0, 229, r.y1, 2, 8, r.label, 3, 1);
    hide_mouse();
    setcolor(0);
    outtextxy(280, 395, "Sélection actuelle:"_cp);
    for (const printer_row& r : rows)
        if (r.model == model)
            outtextxy(280, 410, r.name);
    show_mouse();
    set_mouse_position(225, 415);
}

int printer_row_at()
{
    for (const row_band& b : bands)
        if (mouse_y >= b.y0 && mouse_y <= b.y1)
            return b.result;
    return no_printer_row;
}

void choose_printer()
{
    fill_work_panel();
    set_mouse_position(210, 415);
    draw_printer_list();

    for (;;) {
        int code = wait_event();
        if (code == alt_code('P')) {
            print_screen();
            continue;
        }
        if (code == code_left_click) {
            const int row = printer_row_at();
            if (row != no_printer_row)
                code = row;
        }
        if (code == code_escape || code == code_enter || code == letter_code('Q') || code == alt_code('Q')) {
            leave_choice();
            return;
        }
        if (code < digit_code(0) || code > digit_code(6))
            continue;

        // The new model: its digit goes to the file at once.
        if (open_config_file() != 1)
            return;
        save_printer_model(code);
        close_config_file();
        printer_model = static_cast<std::int16_t>(code);
        set_mouse_position(590, 252);
        hatch_left_area();
        return;
    }
}
