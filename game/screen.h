// The game screen: board, cells, side panels, score panels, the clock panel
// with the move countdown, the banner of the side to move.
#pragma once

// Recomputes remaining_seconds from the move clock and shows it in the clock
// panel (beep at 10 seconds left).  Called on every cycle of wait_event.
void show_countdown();
