// Dialogs and sound cues.
#include "ui/dialogs.h"

#include <initializer_list>
#include <new>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "shell/leave.h"
#include "shell/menu.h"
#include "ui/input.h"
#include "ui/mouse.h"

std::int16_t sound_on = 0;

namespace {

// ---------------------------------------------------------------- cues
struct note {
    int hz, ms;
};

void play(std::initializer_list<note> notes) {
    if (sound_on != 1) return;
    for (const note& n : notes) {
        platform::sound(n.hz);
        platform::delay_ms(n.ms);
    }
    platform::nosound();
}

// ---------------------------------------------------------------- message bars
// The bar over the second row of the menu bar, outlined white, the text in
// white in the small font.
void bar_phase(int fill, const char* text) {
    setfillstyle(SOLID_FILL, fill);
    setcolor(15);
    bar3d(2, 25, 638, 46, 0, 0);
    outtextxy(6, 30, text);
}
constexpr int blue = 1, red = 4;

void clear_bar() {
    setfillstyle(SOLID_FILL, 8);
    setcolor(8);
    bar3d(2, 25, 638, 46, 0, 0);
}

// ---------------------------------------------------------------- boxes
// The screen under a box is saved for the time of the dialog in a buffer
// taken from the heap; both boxes fit in it.
constexpr unsigned box_buffer_size = 3700;

// Saves the rectangle under a box (the mouse already hidden).  nullptr, after
// the out-of-memory message, when the heap cannot give the buffer.
unsigned char* save_box_area(int left, int top, int right, int bottom) {
    auto* saved = new (std::nothrow) unsigned char[box_buffer_size];
    if (!saved) {
        report_out_of_memory();
        return nullptr;
    }
    getimage(left, top, right, bottom, saved);
    return saved;
}

// Puts the saved rectangle back and releases the buffer.
void restore_box_area(int left, int top, unsigned char* saved) {
    hide_mouse();
    putimage(left, top, saved, COPY_PUT);
    show_mouse();
    delete[] saved;
}

} // namespace

void beep() { play({{1500, 40}}); }
void buzz() { play({{500, 200}}); }
void prompt_tune() { play({{300, 100}, {500, 200}, {700, 100}}); }
void error_tune() { play({{300, 100}, {500, 200}, {300, 100}, {700, 100}, {1000, 300}}); }
void failure_tune() { play({{300, 100}, {500, 100}, {300, 200}, {200, 200}, {150, 200}}); }

int alert_bar(const char* text) {
    hide_mouse();
    setcolor(15);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    // Flashes until a key is typed; clicks do not end it.
    for (;;) {
        bar_phase(blue, text);
        platform::delay_ms(200);
        bar_phase(red, text);
        platform::delay_ms(200);
        if (platform::key_waiting() || leave_check() == leave_unwinding) break;
        beep();
    }
    const int code = wait_event();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    clear_bar();
    setcolor(0);
    show_mouse();
    draw_menu_bar();
    return code;
}

int message_bar(const char* text) {
    hide_mouse();
    setcolor(15);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    for (int i = 0; i < 5; ++i) {
        bar_phase(blue, text);
        platform::delay_ms(100);
        bar_phase(red, text);
        platform::delay_ms(100);
        beep();
    }
    show_mouse();
    const int code = wait_event(); // the text stays on the red bar meanwhile
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    hide_mouse();
    clear_bar();
    show_mouse();
    setcolor(0);
    draw_menu_bar();
    return code;
}

void report_out_of_memory() {
    error_tune();
    // Row 25, column 1: the bottom line of the text screen.
    platform::console_write("\n"_cp);
    platform::console_write("Erreur d'allocation mémoire... Appuyez une touche SVP"_cp);
    platform::console_write("\n"_cp);
    if (platform::read_key() == 0) platform::read_key();
}

void note_box(const char* line1, const char* line2, const char* line3, const char* line4,
              const char* line5) {
    constexpr int left = 507, top = 368, right = 630, bottom = 421;
    hide_mouse();
    unsigned char* saved = save_box_area(left, top, right, bottom);
    if (!saved) {
        show_mouse();
        return;
    }
    setfillstyle(SOLID_FILL, 14);
    setcolor(0);
    bar3d(left, top, right, bottom, 0, 0);
    const char* lines[5] = {line1, line2, line3, line4, line5};
    for (int i = 0; i < 5; ++i)
        if (lines[i]) outtextxy(510, 370 + 10 * i, lines[i]);

    show_mouse();
    set_mouse_cursor(12);
    const std::int16_t old_x = mouse_x, old_y = mouse_y;
    set_mouse_position(570, 350);
    buzz();

    platform::delay_ms(3000);

    restore_box_area(left, top, saved);
    mouse_x = old_x;
    mouse_y = old_y;
    set_mouse_cursor(user_cursor);
    set_mouse_position(mouse_x, mouse_y);
}

void draw_prompt_box() {
    hide_mouse();
    setfillstyle(SOLID_FILL, 14);
    setcolor(0);
    bar3d(465, 434, 630, 475, 0, 0);
    setcolor(0);
    show_mouse();
}

int confirm_box(const char* line1, const char* line2) {
    constexpr int left = 465, top = 434, right = 630, bottom = 475;
    hide_mouse();
    unsigned char* saved = save_box_area(left, top, right, bottom);
    if (!saved) {
        show_mouse();
        return 0;
    }
    draw_prompt_box();
    setcolor(0);
    if (line1) outtextxy(470, 436, line1);
    if (line2) outtextxy(470, 448, line2);
    outtextxy(470, 460, "O/N touche ou clic"_cp);

    show_mouse();
    prompt_tune();
    const int code = wait_event();

    restore_box_area(left, top, saved);
    return code == letter_code('O') ? 1 : 0;
}
