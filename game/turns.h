// The turn loop and the game flow.
#pragma once

// A new game; 0, or 2 with menu_pending set (the menu then runs "Fichier").
int launch_new_game();
// Resumes a saved game; 0, or 1 with menu_pending set (the menu then runs "Nouveau").
int launch_saved_game();
