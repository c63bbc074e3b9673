// The screen frame, the status line with its clock, and the welcome screen.
#include "shell/frame.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/files.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

// The credit cell holds at most 28 characters of the 8 x 8 font from x 408,
// so that the text ends before the cell's right edge at 634.
const char* const credit_line = "Tervalor, jeu de territoire"_cp;
const char* const credit_panel_line1 = "Tervalor, jeu de conquête"_cp;
const char* const credit_panel_line2 = "par l'équipe Tervalor"_cp;

namespace {

// A box filled with a solid colour and outlined in another.
void solid_box(int x0, int y0, int x1, int y1, int fill, int outline)
{
    setfillstyle(SOLID_FILL, fill);
    setcolor(outline);
    bar3d(x0, y0, x1, y1, 0, 0);
}

// One part of the clock, built in line_buffer: its two characters, then a
// colon unless it is the seconds; written in white at (x, 464).
void write_clock_part(int x, const char* digits, bool colon)
{
    std::strcpy(line_buffer, digits);
    if (colon)
        std::strcat(line_buffer, ":");
    setcolor(15);
    outtextxy(x, 464, line_buffer);
}

} // namespace

void fill_screen()
{
    hide_mouse();
    solid_box(0, 0, 639, 479, 8, 15);
    show_mouse();
}

void clear_work_area()
{
    hide_mouse();
    solid_box(1, 46, 638, 443, 7, 15);
    setcolor(0);
    show_mouse();
}

void draw_tiled_background()
{
    hide_mouse();
    for (int j = 0; j < 23; ++j)
        for (int i = 0; i < 35; ++i)
            draw_cell(4 + 18 * i, 49 + 17 * j, 18, 17, 14, 0);
    show_mouse();
}

void draw_screen_frame()
{
    hide_mouse();
    draw_tiled_background();

    // The title cell, three frames round a blue box.
    setcolor(15);
    line(1, 444, 638, 444);
    solid_box(182, 447, 394, 473, 1, 15);
    rectangle(180, 446, 396, 474);
    rectangle(179, 445, 397, 475);
    setcolor(0);
    rectangle(181, 446, 395, 474);

    // The title and its shadow.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    setcolor(3);
    outtextxy(239, 448, " Tervalor ");
    outtextxy(240, 449, " Tervalor ");
    setcolor(15);
    outtextxy(237, 446, " Tervalor ");

    // The side strips.
    setfillstyle(INTERLEAVE_FILL, 3);
    setcolor(15);
    bar3d(1, 444, 179, 456, 0, 0);
    bar3d(397, 444, 638, 456, 0, 0);

    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_clock();
    draw_status_cells();
    show_mouse();
}

void draw_status_cells()
{
    hide_mouse();
    solid_box(402, 460, 634, 474, 1, 15);
    solid_box(6, 460, 94, 474, 1, 15);
    setcolor(15);
    outtextxy(408, 464, credit_line);
    date_dmy();
    outtextxy(11, 464, line_buffer);
    show_mouse();
}

void draw_clock()
{
    const platform::date_time t = platform::now();
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    solid_box(101, 460, 174, 474, 1, 15);
    std::strcpy(line_buffer, format_field(t.hour, 2));
    std::strcat(line_buffer, ":");
    std::strcat(line_buffer, format_field_zero(t.minute, 2));
    std::strcat(line_buffer, ":");
    std::strcat(line_buffer, format_field_zero(t.second, 2));
    setcolor(15);
    outtextxy(107, 464, line_buffer);
    setcolor(0);
    show_mouse();
}

// The clock is always written in the 8 x 8 font, whatever font the screen
// that waits has selected (the message bars wait with the small font); the
// 8 x 8 font stays selected.
void update_clock()
{
    const platform::date_time t = platform::now();
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    // In the first minute of the day the date cell follows the new day.
    if (t.hour == 0 && t.minute == 0)
        draw_status_cells();
    // The hour: a cycle within the first five seconds of the hour.
    if (t.minute == 0 && t.second < 5) {
        solid_box(102, 463, 122, 472, 1, 1);
        write_clock_part(107, format_field(t.hour, 2), true);
    }
    // The minutes: a cycle within the first two seconds of the minute.
    if (t.second < 2) {
        solid_box(126, 463, 154, 472, 1, 1);
        write_clock_part(131, format_field_zero(t.minute, 2), true);
        // The minutes' box reaches into the character cell of the hour's
        // colon (x 123..130): write the colon again so that it never
        // vanishes from the clock.
        setcolor(15);
        outtextxy(123, 464, ":");
    }
    solid_box(154, 463, 169, 472, 1, 1);
    write_clock_part(155, format_field_zero(t.second, 2), false);
    setcolor(0);
    show_mouse();
}

void draw_welcome()
{
    hide_mouse();
    draw_screen_frame();
    draw_status_cells();
    draw_clock();

    // "Bienvenue sur TERVALOR" standing on a stepped shadow.
    draw_panel(190, 95, 450, 215, 2);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    static constexpr int step_colour[6] = {10, 9, 10, 11, 14, 15};
    for (int k = 0; k < 6; ++k) {
        setcolor(step_colour[k]);
        outtextxy(223 - k, 115 - k, "Bienvenue sur");
        outtextxy(235 - k, 160 - k, " TERVALOR ");
    }

    // The credit panel.
    draw_panel(200, 265, 440, 320, 2);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    setcolor(15);
    outtextxy(217, 277, credit_panel_line1);
    outtextxy(217, 296, credit_panel_line2);

    // The help lines on their engraved panel.
    draw_panel(20, 365, 620, 435, 4);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    line(25, 399, 615, 399);
    setcolor(0);
    line(26, 400, 616, 400);
    outtextxy(35, 375, "Pour obtenir l'aide en ligne, cliquez avec le bouton droit de la souris");
    outtextxy(35, 387, "sur le bouton,ou la zone de l'écran, pour laquelle vous désirez l'aide."_cp);
    outtextxy(35, 406, "To get on line help, click, with the right mouse button, the function,");
    outtextxy(35, 418, "the area or the button for which you want the help.");
    show_mouse();
}
