// The configuration sub-program: a nine-item menu at the right of the work
// area, headed "CONFIGURATION", with the explanation of the current item in
// the help panel at the left and, below it, the work panel used by the
// printer choice, the mouse cursor chooser and the free-memory screen.
//
//   menu frame   (505, 44)-(622, 258)   white, 3 pixels thick
//   menu box     (507, 46)-(620, 256)   light grey, black outline
//   title bar    (510, 50)-(617, 68)    dark grey, yellow outline and text
//   item k       (511, 57 + 20k)-(615, 74 + 20k), k = 1..9
//   help panel   (20, 45)-(450, 220)    light green, black outline
//   work panel   (20, 230)-(450, 430)   light green, black outline
//   left area    (20, 45)-(450, 430)    green cross-hatch at rest
//
// Items: 1 printer choice, 2 mouse cursor chooser, 3 opaque or transparent
// block cursors, 4 and 7 empty places, 5 free memory, 6 sound on or off,
// 8 purge of the score table, 9 leave.
#pragma once

#include <cstdint>

// State of the sub-program.
extern std::int16_t config_item;   // current item 1..9; 0 none; 20 the title bar was clicked
extern std::int16_t previous_item; // current when the last input arrived
extern std::int16_t item_chosen;   // an input has chosen config_item
// Set by the cursor chooser when the menu was clicked while it was open:
// pending_code (the click's input code, 100 or 200) is then the menu's next
// input, with mouse_x and mouse_y still those of the click.
extern std::int16_t pending_click;
extern std::int16_t pending_code;

// The whole sub-program, from the main menu's "Config".  On return the main
// menu's menu_item, menu_code and menu_pending are set: 0, 0, 0 when left by
// item 9; after a click on the title bar menu_pending 1 and menu_code 100.
void run_configuration();

// The frame, the box, the nine items raised, the words of items 3 and 6 and
// the title bar.
void draw_config_menu();
// The help panel afresh with the explanation of config_item (empty for 0
// and 20).
void show_item_help();
// Up (72) and Down (80) move config_item, wrapping; then previous_item is
// drawn raised, config_item pressed, and its explanation shown.
void highlight_item(int code);
// previous_item drawn raised, with its word for items 3 and 6.
void unhighlight_item();
// Hit tests at (mouse_x, mouse_y).
void config_left_click();
void config_right_click();
// Item 5: the bytes this process could still allocate; waits for one input.
void show_free_memory();
// The help panel and the work panel under the green cross-hatch.
void hatch_left_area();
// The work panel afresh: light green, black outline.
void fill_work_panel();
