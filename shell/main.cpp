// The program's entry: start-up, the main menu, shutdown.

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "shell/leave.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "ui/mouse.h"

namespace {

// The driver or a font could not be had, or the screen would not open.
void report_driver_failure() {
    platform::console_write("\n Erreur Pilote graphique non trouvé ou invalide"_cp);
    platform::console_write("\n Appuyez sur une touche pour sortir."_cp);
    platform::console_wait_key();
    platform::console_write("\n");
}

int end_program() {
    platform::stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    platform::start(argc, argv);

    int driver = VGA, mode = VGAHI;
    if (registerbgidriver(VGA) < 0 || registerbgifont(TRIPLEX_FONT) < 0 || registerbgifont(SMALL_FONT) < 0 ||
        registerbgifont(SANS_SERIF_FONT) < 0) {
        report_driver_failure();
        closegraph();
        return end_program();
    }
    initgraph(&driver, &mode, "");
    if (graphresult() < 0) {
        report_driver_failure(); // the screen never opened: nothing to close
        return end_program();
    }

    draw_splash();
    check_mouse(); // without a mouse the program goes on, on the keyboard alone
    if (claim_game_folder() == 0) { // another copy plays in this folder
        closegraph();
        return end_program();
    }
    if (!check_display()) {
        closegraph();
        return end_program();
    }
    set_mouse_position(450, 300);

    run_main_menu();

    finish_program();
    return end_program();
}
