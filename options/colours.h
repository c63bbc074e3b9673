// The colour settings screen.
#pragma once

void edit_colours();
