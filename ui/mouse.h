// The mouse, as the INT 33h driver offers it: reset, show, hide, read,
// place, confine and cursor shape, plus the start-up check.  The driver
// counts hides and shows: the cursor is visible when shows have caught up
// with hides; every drawing sequence is bracketed by hide_mouse/show_mouse.
#pragma once

#include <cstdint>

// The general pointer's cursor number (0..20), from the configuration.
// Numbers outside 1..27 give the standard arrow (shape 3).
extern std::int16_t user_cursor;

int reset_mouse();  // 1 when a mouse and its driver answer, else 0; leaves the cursor hidden
void show_mouse();
void hide_mouse();
// Sets mouse_click to 0, then mouse_buttons, mouse_x and mouse_y (ui/input.h);
// when a button is down, mouse_click = mouse_buttons and waits 200 ms.
void read_mouse();
void set_mouse_position(int x, int y);
void set_mouse_range(int x_min, int x_max, int y_min, int y_max);
void set_mouse_cursor(int n);   // cursor 1..27; any other number gives 3
// Start-up: 1 when a mouse is usable (shown, confined to the screen, placed
// at (425, 430)); else tells the user, waits for a key and gives 0.
int check_mouse();

// The 64-byte shape of cursor n (numbers outside 1..27 give shape 3): 16
// screen-mask words then 16 cursor-mask words, low byte first, most
// significant bit leftmost; hot spot at the top-left pixel.
const std::uint8_t* cursor_shape(int n);
inline constexpr int cursor_count = 27;
