// The help viewer: the topic of whatever the player right-clicked.
#pragma once

#include <cstdint>

// 1 while the help window is on screen (no move time-out meanwhile).
extern std::int16_t help_open;

// Shows the topic found by its 27-character key (compared on its first 27
// characters) at or after record; returns when the player closes the window.
void show_help(const char* key, int record);
