// The colour settings screen.
#pragma once

// Opened from the menu's "cOuleurs": every click on a zone steps one of the
// seven colours (board fill, lines and border, both pawn colours, both panel
// schemes).  Escape, Enter, Q, both or the middle button, or the menu's
// "Quitter" leave; the colours are then written to CONFIGUR.MAT and
// menu_item is 0.
void edit_colours();
