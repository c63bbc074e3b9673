// Item 2 of the configuration: the shape of the general mouse pointer.
//
// Each step puts the new shape (user_cursor, 0..20) in force at once, so the
// pointer, parked in the preview well, is its own preview.  Up, Right and
// "+" step forward; Down, Left and keypad minus step back; Enter keeps the
// shape and saves the configuration record; Escape restores the shape in
// force on entry.  A pad of six buttons offers the same to the mouse.
//
//   preview well  (260, 340)-(300, 390), pointer parked at (275, 355)
//   pad box       (345, 320)-(400, 425): rows by y 321..346 forward,
//                 347..371 back, 372..396 keep, 397..424 restore
#pragma once

// The whole item, from the configuration menu.  1 to stay in the
// configuration, -1 to leave it (a click above y 30 or outside the pad and
// the menu).  A click on the configuration menu returns 1 with
// pending_click set: the menu takes that click as its next input.
int choose_mouse_cursor();
