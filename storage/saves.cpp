// Saved games.
#include "storage/saves.h"

char save_name[13] = {};
std::int16_t marked_count = 0;
