// The end of a game: the winner's points, the result panel under the
// winner's block panel, the closing message and the hand-over to the table
// of the twenty best scores.
#pragma once

// Points never go beyond what the 4-character display and the 5-character
// score field hold.
inline constexpr int max_points = 9999;

// The weighted sum of the blocks a side has left: rows 1 and 2 count 3,
// row 3 counts 9, row 4 counts 5, the pile 4 (a drawn block still counts).
int stock_weight(int side);
// The winner's points for a margin of cells_won over cells_lost on a board
// of n cells a side at level, with stock S left:
//   ((W - L + S / n) x (1000 / n) x level) / n, truncated,
// in 32-bit arithmetic and kept within 0..max_points.
int winner_points(int cells_won, int cells_lost, int stock, int n, int level);

// The game is over: no block cursor, nothing left to save, the result panel
// with the winner's points (none on equal cells), then announce_result.
void end_game();
// The closing message for winner w (2 on equal cells); a person who won is
// taken to the top twenty, the computer's win and a draw are not.
void announce_result(int w);
