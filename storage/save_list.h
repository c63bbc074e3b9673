// The save list screen "Gestion des sauvegardes".
#pragma once

// The list of saves: leaves save_name set to the picked save, empty, or unchanged.
void choose_save();
