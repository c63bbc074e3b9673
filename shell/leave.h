// Leaving on a request from outside the game: the window closed (its close
// button, Alt+F4, the end of the desktop session), the headless close
// command, and the system's end signals.
//
// A first close request is carried through whatever is open when it comes:
// each screen, text field, editor or question is left as Escape leaves it
// (wait_event returns -1, a text field ends as on Escape), up to the game's
// move or the main menu, which take it over.  The game then leaves as its
// "Quitter" does, asking whether to save moves not yet saved; the main menu
// leaves as its "Quitter" does, with the question on the saves marked for
// deletion.  A second close request, or an end request at any time, ends the
// program at once after the exit steps that write no save.
#pragma once

enum leave_state {
    leave_none = 0,      // no request
    leave_unwinding = 1, // every wait is answered as Escape until the game or the menu takes over
    leave_taken = 2,     // the game or the menu leaves; its questions are the player's
};

// Every wait for input asks here: takes in new requests (ending the program
// at once on a second one or on an end request) and returns the state.
int leave_check();

// The game's move loop or the main menu has the request: what follows is
// its own way out, questions asked to the player.
void take_leave_request();

// The exit steps: the save in use named in CONFIGUR.MAT, TRAVAIL.FIC left
// existing and empty, the screen closed.
void finish_program();

// The exit steps, then the end of the process with status 0.
[[noreturn]] void end_program_now();
