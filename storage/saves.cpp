// Saved games.
#include "storage/saves.h"

char save_name[13] = {};
