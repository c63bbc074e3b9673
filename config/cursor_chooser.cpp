// The mouse cursor chooser of the configuration menu.
#include "config/cursor_chooser.h"

#include "config/config_menu.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "print/dump.h"
#include "storage/config_file.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// Steps the mouse pointer through its shapes until the user keeps one, restores the first or
// clicks elsewhere. Each input, key or pad click, is reduced to an action, and one switch applies
// that action to user_cursor, so both devices follow the same rules. The shape is put in force
// after each step, while the value on entry is held aside for the restore. Clicks off the pad end
// the loop before any action is formed.
constexpr int lowest_cursor = 0;
constexpr int highest_cursor = 20;

// What an input asks of the chooser.
enum class action { none, forward, back, keep, restore };

action key_action(int code)
{
    switch (code) {
    case code_plus: case code_right: case code_up: return action::forward;
    case code_keypad_minus: case code_left: case code_down: return action::back;
    case code_enter: return action::keep;
    case code_escape: return action::restore;
    default: return action::none;
    }
}

// The pad's rows, by y alone: both buttons of a row act alike.
action pad_action(int y)
{
    // Relies on the caller having limited y to 321..424. The gap under a row counts with the next
    // row down from y 347, 372 and 397 on: y 350, above the second row's buttons at 352, already
    // means back.
    if (y <= 346) return action::forward;
    if (y <= 371) return action::back;
    if (y <= 396) return action::keep;
    return action::restore;
}

void filled_box(int x0, int y0, int x1, int y1, int fill, int outline)
{
    setfillstyle(SOLID_FILL, fill);
    setcolor(outline);
    bar3d(x0, y0, x1, y1, 0, 0);
}

// Paints the screen but takes no input. The pad's click limits are written separately in
// pad_action and choose_mouse_cursor, so moving a button means changing them too.
void draw_chooser()
{
    fill_work_panel();
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    outtextxy(70, 240, "MODIFIER L'ASPECT DU CURSEUR DE LA SOURIS");
    outtextxy(70, 243, "_________________________________________");
    outtextxy(35, 260, "Avec les flèches <haut> ou <bas> du clavier,faites"_cp);
    outtextxy(35, 275, "défiler les différents curseurs disponibles."_cp);
    outtextxy(35, 290, "Quand vous avez trouvé celui qui vous convient,"_cp);
    outtextxy(35, 305, "faites <Entrée> ou <Echap> pour valider le choix."_cp);
    outtextxy(50, 360, "Voici le curseur actuel:");
    show_mouse();

    draw_panel(260, 340, 300, 390, 6);

    hide_mouse();
    filled_box(345, 320, 400, 425, 7, 15);
    show_mouse();
    draw_button(350, 327, 370, 343, 1, 6, nullptr, 1, 0);
    draw_button(375, 327, 395, 343, 1, 6, nullptr, 1, 0);
    draw_button(350, 352, 370, 368, 1, 6, nullptr, 1, 0);
    draw_button(375, 352, 395, 368, 1, 6, nullptr, 1, 0);
    draw_button(350, 377, 395, 393, 1, 6, nullptr, 1, 0);
    draw_button(350, 402, 395, 418, 1, 6, nullptr, 1, 0);

    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    outtextxy(357, 332, "\x18");         // arrow up: forward
    outtextxy(382, 332, "\x1A");         // arrow right: forward
    outtextxy(357, 357, "\x19");         // arrow down: back
    outtextxy(382, 357, "\x1B");         // arrow left: back
    outtextxy(362, 383, "\x11\xC4\xD9"); // the Enter key: keep
    outtextxy(353, 407, "Echap");        // restore
    show_mouse();
}

} // namespace

int choose_mouse_cursor()
{
    const int entry_cursor = user_cursor;
    draw_chooser();
    set_mouse_position(275, 355);

    for (;;) {
        const int code = wait_event();
        if (code == alt_code('P'))
            print_screen();

        action a;
        if (code == code_left_click || code == code_right_click) {
            const int x = mouse_x;
            const int y = mouse_y;
            if (y < 30)
                return -1;
            if (x >= 512 && x <= 614 && y >= 76 && y <= 252) {
                // A click on the configuration menu: the menu's own input.
                pending_code = static_cast<std::int16_t>(code);
                // Returns without saving or restoring, so the shape last stepped to stays in force
                // while the menu handles the click.
                pending_click = 1;
                return 1;
            }
            if (x < 346 || x > 399 || y < 321 || y > 424)
                return -1;
            a = pad_action(y);
        } else {
            // After a key the pointer goes back to the preview well, where its new shape can be
            // seen; a click on the pad leaves it over the buttons for the next click.
            set_mouse_position(275, 355);
            a = key_action(code);
        }

        switch (a) {
        case action::forward:
            // Stepping stops at either end instead of wrapping: forward at 20 stays at 20, back at
            // 0 stays at 0.
            if (user_cursor < highest_cursor)
                ++user_cursor;
            break;
        case action::back:
            if (user_cursor > lowest_cursor)
                --user_cursor;
            break;
        case action::restore:
            user_cursor = static_cast<std::int16_t>(entry_cursor);
            // Needed here because the return skips the call at the bottom of the loop. Keep needs
            // no such call, as its shape is already in force.
            set_mouse_cursor(user_cursor);
            return 1;
        case action::keep:
            save_configuration();
            return 1;
        case action::none:
            break;
        }
        set_mouse_cursor(user_cursor);
    }
}
