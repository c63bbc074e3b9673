// The dump of the screen to the printer.
#pragma once

int print_screen();
