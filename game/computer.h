// The computer opponent: side 1, a greedy search one move ahead.
#pragma once

// The computer's whole move: draws a block from its pile when it holds none,
// searches, shows the chosen cell, waits 2 x N x N + 200 ms, lays the block
// and takes it from its stock.  When no placement gains anything it passes:
// nothing is laid and nothing spent.  Returns turn_done (the move is over).
int computer_turn();

// The search alone, without drawing or waiting: tries every cell (rows from
// the top, then columns from the left) with every block side 1 has (the
// drawn block, then rows 1 to 4: bar, bar, square, cross) and keeps the
// legal placement of strictly greatest gain in best_gain, best_row,
// best_col, best_shape and best_source, then copies them to target_row,
// target_col, selected_shape and selected_source, and the gain to points.
// Returns the best gain: 0 when nothing gains (best_shape and best_source
// then keep their values from the previous move).  Allocates nothing.
int find_best_placement();
