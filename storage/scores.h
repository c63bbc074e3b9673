// SCORES.FIC: the twenty best results, 30-byte records, best first.
//
//   offset width  field
//      0     5    points, format_field (points, 5); five spaces when empty
//      5    23    name as typed (code page 437), space-padded
//     28     2    line end, 0x0A then 0x0D (never read or changed)
#pragma once

namespace score_file {
inline constexpr int record_length = 30;
inline constexpr int records = 20;
inline constexpr int points_width = 5;
inline constexpr int name_width = 23;
} // namespace score_file

// Draws "LES 20 MEILLEURS SCORES" from SCORES.FIC.  The caller waits for one
// input afterwards.
void show_top_twenty();
// Shows the table; when offer > 0 and points (game_state) beat the last entry
// drawn, takes the winner's name and sorts it in.  Then waits for one input.
void enter_top_twenty(int offer);
// Rewrites SCORES.FIC in order, highest points first.
void sort_scores();
// Twenty empty records: 28 spaces, then 0x0A and 0x0D, at offsets 0 to 570.
void purge_scores();
