// Start-up checks and the splash (main itself is in main.cpp).

#include "shell/startup.h"

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/config_file.h"
#include "ui/dialogs.h"

// Checks the display, loads the settings and paints the splash. check_display asks detectgraph for
// the adapter and lets display_accepted judge it; the printer model and the configuration are
// loaded only after acceptance. Its messages go to the console and wait for a key before it
// returns 0.
int display_accepted(int driver, int mode) { return driver == VGA || mode == VGAHI ? 1 : 0; }

int check_display() {
    int driver = 0, mode = 0;
    detectgraph(&driver, &mode);
    if (graphresult() != grOk) {
        platform::console_write(" \nErreur lecture équipement vidéo.\n Appuyez sur une touche pour sortir"_cp);
        platform::console_wait_key();
        platform::console_write("\n");
        return 0;
    }
    if (display_accepted(driver, mode)) {
        // Without a printer model the start ends here, before the configuration is read.
        if (load_printer_model() == 0) return 0;
        load_configuration();
        return 1;
    }
    failure_tune();
    // The frame at text column 5, rows 5 to 8.
    platform::console_write("\n\n\n\n"
                            "    ┌────────────────────────────────────┐\n"
                            "    │ Désolé, ce programme nécessite une │\n"
                            "    │ carte et un moniteur couleur VGA   │\n"
                            "    └────────────────────────────────────┘\n"_cp);
    platform::console_wait_key();
    return 0;
}

void draw_splash() {
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    // Drawn from the outside in, each box covering the middle of the one before and leaving its
    // rim visible. The last, i = 14, runs from (280, 210) to (359, 269).
    for (int i = 0; i <= 14; ++i) {
        setfillstyle(SOLID_FILL, i);
        bar3d(20 * i, 15 * i, 639 - 20 * i, 479 - 15 * i, 0, 0);
    }
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}
