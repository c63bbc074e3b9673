// The turn loop and the game flow.
//
// Result codes of a turn (human_turn, computer_turn) and of play_game:
//   turn_done (50) the move is over (a block was laid, or the time ran out)
//    1 "Nouveau" in the menu bar     2 "Fichier"     15 "Sauvegarde:"
//   28 the S key   59 F1   125 Alt+P   200 a right click   26 the Q key
//   -1 Escape or "Quitter" (from play_game: the game is over or was left)
//    0 (play_game only) the game did not start: it was already over
#pragma once

inline constexpr int turn_done = 50;

// A new game; 0, or 2 with menu_pending set (the menu then runs "Fichier").
int launch_new_game();
// Resumes a saved game; 0, or 1 with menu_pending set (the menu then runs "Nouveau").
int launch_saved_game();

// The moves of a game until it ends or is left; new_game 1 deals the stock
// first, 0 keeps the stock of a resumed game.  Returns -1, 0, 1 or 2.
int play_game(int new_game);
// Between moves: ends the game when the board is full, passes the turn when
// hand_over is 1, ends the game when the side now to move has no block, and
// shows whose turn it is.  1 when play goes on, -1 when the game is over.
int next_turn(int hand_over);
// One move of side: a person's clicks and keys, or the computer's move for
// side 1 when it plays.  Returns a result code.
int human_turn(int side);
// With a time limit: the pause message until a key or a click, then the
// move's whole time again.  Without a limit it does nothing.
void pause_game();
// move_start_time = now, in calendar seconds.
void start_move_clock();
