// The help viewer: the topic of whatever the player right-clicked.
#pragma once

#include <cstdint>

// Shows the topic found by its 27-character key (compared on its first 27
// characters) at or after record; returns when the player closes the window.
void show_help(const char* key, int record);
