// The main menu: its bar, its loop and the dispatch of every item.
#include "shell/menu.h"

#include "config/config_menu.h"
#include "game/state.h"
#include "game/turns.h"
#include "help/help.h"
#include "options/colours.h"
#include "options/editors.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "print/dump.h"
#include "shell/frame.h"
#include "shell/leave.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "storage/saves.h"
#include "storage/scores.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

// Runs the main menu as a loop that draws the bar, obtains one item and dispatches it. The passes
// share these globals: read_menu_input turns an input code into menu_item and raises menu_chosen,
// then run_main_menu clears menu_chosen and switches on menu_item, which the bar also shows
// pressed. The cases steer the next pass through menu_item, pending_item and redraw_welcome. One
// table of buttons serves both drawing and hit testing, so a button and its click area stay
// together. A request to leave from outside overrides whatever the player chose.
std::int16_t menu_item = 0;
std::int16_t menu_chosen = 0;
std::int16_t menu_code = 0;
std::int16_t menu_pending = 0;
std::int16_t pending_item = 0;
std::int16_t redraw_welcome = 0;

namespace {

// One button of the bar.
struct menu_button {
    int item;
    const char* label;
    int x0, x1;
    int row; // 1 (y 4..22) or 2 (y 22..40)
    int hot; // 1-based position of the underlined letter
};

// Neighbours in a row share an edge. The ranges are wider than the labels because the values are
// written inside them: "Taille:" spans x 226 to 311 and its value goes at 290, so moving a button
// means moving its outtextxy position too. Item 9 has no button, hence the jump from 8 to 10.
const menu_button buttons[14] = {
    {1, "Nouveau", 4, 71, 1, 1},
    {2, "Fichier", 71, 136, 1, 1},
    {3, "Adv.:", 136, 226, 1, 1},
    {4, "Taille:", 226, 311, 1, 1},
    {5, "Recouvre:", 311, 420, 1, 1},
    {6, "Perdus:", 420, 513, 1, 1},
    {7, "Config", 513, 569, 1, 1},
    {8, "Quitter", 569, 634, 1, 1},
    {10, "nIveau", 4, 71, 2, 2},
    {11, "Meilleur sco", 71, 175, 2, 1},
    {12, "cOuleurs", 175, 247, 2, 2},
    {13, "Limite:", 247, 335, 2, 1},
    {14, "Déborde:"_cp, 335, 440, 2, 1},
    {15, "Sauvegarde:", 440, 634, 2, 1},
};

int row_top(int row) { return row == 1 ? 4 : 22; }
int row_bottom(int row) { return row == 1 ? 22 : 40; }

void draw_bar_button(const menu_button& b, int state, int style)
{
    draw_button(b.x0, row_top(b.row), b.x1, row_bottom(b.row), state, 5, b.label, style, b.hot);
}

// The codes that choose an item: its letter, then Alt with that letter's key
// (Q also with Alt+X).  "Perdus:" has no Alt code: Alt+P prints the screen.
struct item_code {
    int code;
    int item;
};

// The hot positions in buttons are used for drawing alone; the keys work through this table, so
// the two must agree. nIveau has hot 2, and its letter here is I.
constexpr item_code item_codes[] = {
    {letter_code('N'), 1},  {alt_code('N'), 1},                          // Nouveau
    {letter_code('F'), 2},  {alt_code('F'), 2},                          // Fichier
    {letter_code('A'), 3},  {alt_code('A'), 3},                          // Adv.:
    {letter_code('T'), 4},  {alt_code('T'), 4},                          // Taille:
    {letter_code('R'), 5},  {alt_code('R'), 5},                          // Recouvre:
    {letter_code('P'), 6},                                               // Perdus:
    {letter_code('C'), 7},  {alt_code('C'), 7},                          // Config
    {letter_code('Q'), 8},  {alt_code('Q'), 8}, {alt_code('X'), 8},      // Quitter
    {code_escape, 9},                                                    // leave after a question
    {letter_code('I'), 10}, {alt_code('I'), 10},                         // nIveau
    {letter_code('M'), 11}, {alt_code('M'), 11},                         // Meilleur sco
    {letter_code('O'), 12}, {alt_code('O'), 12},                         // cOuleurs
    {letter_code('L'), 13}, {alt_code('L'), 13},                         // Limite:
    {letter_code('D'), 14}, {alt_code('D'), 14},                         // Déborde:
    {letter_code('S'), 15}, {alt_code('S'), 15},                         // Sauvegarde:
};

// Help topic of each item: key of 27 characters and record number.
struct help_topic {
    const char* key;
    int record;
};

const help_topic general_topic = {"GENERALITES SUR PROGRAMME  ", 0};

// Two items change topic while a game runs, since the game screen shares this bar. A null key
// means that there is no topic, as for the 0 that menu_item_at returns off the buttons.
help_topic item_topic(int item)
{
    const bool running = game_state.game_running >= 1;
    switch (item) {
    case 1: return {"NOUVEAU JEU INITIALISER    ", 6};
    case 2: return {"REPRENDRE JEU SAUVEGARDE   ", 7};
    case 3: return {"ADVERSAIRE MICRO OU AUTRE  ", 8};
    case 4: return {"TAILLE NOMBRE DE CASES     ", 9};
    case 5: return {"RECOUVREMENT DES CASES     ", 10};
    case 6: return {"PERDUS OUI OU NON          ", 11};
    case 7: return {"CONFIGURATION ENVIRONNEMENT", 21};
    case 8:
        return running ? help_topic{"QUITTER LA PARTIE EN COURS ", 12}
                       : help_topic{"QUITTER LE JEU VERS DOS    ", 13};
    case 10: return {"NIVEAU DE DIFFICULTE       ", 14};
    case 11:
        return running ? help_topic{"LANCER JEU PAUSE SUR JEU   ", 15}
                       : help_topic{"AFFICHE MEILLEUR SCORE     ", 16};
    case 12: return {"CHOIX DES COULEURS PIONS   ", 17};
    case 13: return {"TEMPORISATION ATTENTE      ", 18};
    case 14: return {"DEBORDEMENT DU PLATEAU     ", 19};
    case 15: return {"SAUVEGARDE JEU EN COURS    ", 20};
    default: return {nullptr, 0};
    }
}

const char* yes_no(int value) { return value == 0 ? "Non" : "Oui"; }

// The values of the bar but the opponent's, in the current colour.
void write_values_after_opponent()
{
    const auto& s = game_settings;
    outtextxy(290, 10, format_field(s.board_size, 2));
    // A value other than 0 or 1 writes nothing, so the button then shows its label alone.
    if (s.overlap == 0 || s.overlap == 1)
        outtextxy(390, 10, yes_no(s.overlap));
    if (s.lost_cells == 0 || s.lost_cells == 1)
        outtextxy(483, 10, yes_no(s.lost_cells));
    outtextxy(62, 28, format_field(s.level, 1));
    if (s.time_limit <= 0)
        outtextxy(309, 28, "Non");
    else
        outtextxy(314, 28, format_field(s.time_limit, 2));
    if (s.overflow == 0 || s.overflow == 1)
        outtextxy(405, 28, yes_no(s.overflow));
    else if (s.overflow == 2)
        outtextxy(402, 28, "Test");
    // The cast matters where char is signed: a name beginning with a code page 437 letter such as
    // é (130) would otherwise compare as -126 and be shown as "Aucun". An empty name or a leading
    // space does give "Aucun".
    if (static_cast<unsigned char>(save_name[0]) > 32)
        outtextxy(535, 28, save_name);
    else
        outtextxy(535, 28, "Aucun");
}

const char* opponent_text() { return game_settings.opponent > 0 ? "Autre" : "Micro"; }

// Leaving the program: the question on the saves marked for deletion.
void leave_menu()
{
    if (marked_count > 0) {
        const int answer = message_bar(
            "Des fichiers ont été marqués pour annulation. Faut-il les éliminer définitivement ? O/N"_cp);
        // Any other answer, Escape included, keeps the marked saves; the program leaves either
        // way.
        if (answer == letter_code('O') || answer == letter_code('Y'))
            purge_marked_saves();
    }
}

// One input of the menu loop, with the menu's rules applied in order, each
// to the same code.
void read_menu_input()
{
    // Kept in a local so that the rules below all test this one input, even after a handler has
    // opened a help screen.
    const int code = wait_event();
    menu_code = static_cast<std::int16_t>(code);
    if (code == code_left_click)
        menu_left_click();
    if (code == code_right_click) {
        menu_item_help();
        menu_item = 0;
        redraw_welcome = 1;
    }
    // Enter names no item: it dispatches what menu_item still holds. After most cases that is 0,
    // which falls to the default and does nothing.
    if (code == code_enter)
        menu_chosen = 1;
    if (code > code_left_click && code < code_right_click) // Alt with a key
        menu_chosen = 1;
    // Must follow the Alt rule, which has just set menu_chosen; clearing it here keeps the loop
    // waiting instead of dispatching a leftover menu_item.
    if (code == alt_code('P')) {
        print_screen();
        menu_chosen = 0;
    }
    // Item 20 has no case of its own. Choosing it ends the wait, so that the next pass redraws the
    // welcome screen the help covered.
    if (code == code_right_click) {
        menu_item = 20;
        menu_chosen = 1;
    }
    if (code == code_f1) {
        show_help(general_topic.key, general_topic.record);
        menu_chosen = 1;
        menu_item = 0;
        redraw_welcome = 1;
    }
    // Comes last, so a listed code replaces the item left by the earlier rules. An Alt key that is
    // not listed has still set menu_chosen and dispatches the old menu_item.
    for (const item_code& c : item_codes)
        if (c.code == code) {
            menu_item = static_cast<std::int16_t>(c.item);
            menu_chosen = 1;
        }
}

// A two-state option flips between 0 and 1.
void flip(std::int16_t& value)
{
    // 0 becomes 1, and 1 becomes 2 and wraps to 0; a larger stored value also returns to 0.
    value = static_cast<std::int16_t>(value + 1);
    if (value > 1)
        value = 0;
}

} // namespace

void draw_menu_bar()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_panel(0, 0, 639, 45, 2);
    for (const menu_button& b : buttons)
        draw_bar_button(b, 1, 2);
    // Draws the current item a second time, pressed, over its normal look. This has to come before
    // the values are written, since the button would cover them. Quitter (8) is left out and is
    // not shown pressed.
    if ((menu_item >= 1 && menu_item <= 7) || (menu_item >= 10 && menu_item <= 15))
        for (const menu_button& b : buttons)
            if (b.item == menu_item)
                draw_bar_button(b, 2, 3);
    hide_mouse();
    setcolor(15);
    outtextxy(182, 10, opponent_text());
    write_values_after_opponent();
    setcolor(0);
    show_mouse();
}

void draw_game_menu_bar()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_panel(0, 0, 639, 45, 0);
    // Style 2 is the one draw_menu_bar gives its unpressed buttons, so Quitter alone keeps its
    // menu look here.
    for (const menu_button& b : buttons)
        draw_bar_button(b, 1, b.item == 8 ? 2 : 0);
    setcolor(0);
    outtextxy(182, 10, opponent_text());
    hide_mouse();
    setcolor(15);
    write_values_after_opponent();
    setcolor(0);
    show_mouse();
}

void draw_menu_screen()
{
    draw_menu_bar();
    hide_mouse();
    draw_cell(16, 115, 110, 70, 1, 1);
    setcolor(0);
    outtextxy(50, 130, "<F1>");
    outtextxy(35, 145, "manuel du");
    outtextxy(35, 160, "programme");
    show_mouse();
}

int menu_item_at()
{
    const int x = mouse_x;
    const int y = mouse_y;
    int row;
    // There is no lower bound, so the margin above the buttons (y 0 to 3) counts as row 1. At x 71
    // neither Nouveau nor Fichier is hit; x 72 gives Fichier.
    if (y < 22)
        row = 1;
    else if (y > 22 && y < 40)
        row = 2;
    else
        return 0;
    for (const menu_button& b : buttons)
        if (b.row == row && b.x0 < x && x < b.x1)
            return b.item;
    return 0;
}

void menu_item_help()
{
    const int x = mouse_x;
    const int y = mouse_y;
    if (y < 45) {
        const help_topic t = item_topic(menu_item_at());
        if (t.key != nullptr)
            show_help(t.key, t.record);
    } else if (y > 110 && y < 170 && x > 16 && x < 103) {
        show_help(general_topic.key, general_topic.record);
    }
}

void menu_left_click()
{
    // Cleared before the test of menu_code, so a call for another code also drops the item. The
    // caller must have stored the code in menu_code first.
    menu_item = 0;
    menu_chosen = 0;
    if (menu_code != code_left_click)
        return;
    if (mouse_y < 45) {
        menu_item = static_cast<std::int16_t>(menu_item_at());
        // Set even when menu_item_at found 0: a click between buttons ends the wait, and the
        // dispatch then does nothing.
        menu_chosen = 1;
    } else if (mouse_y > 115 && mouse_y < 185 && mouse_x > 16 && mouse_x < 126) {
        show_help(general_topic.key, general_topic.record);
        menu_item = 20;
        menu_chosen = 1;
        // The help window was drawn over the welcome screen, as after every
        // other help screen.
        redraw_welcome = 1;
    }
}

void run_main_menu()
{
    menu_item = 0;
    menu_pending = 0;
    game_state.game_running = 0;
    marked_count = 0;
    redraw_welcome = 1;
    set_mouse_position(625, 20);
    fill_screen();

    for (;;) {
        // The screen.
        if (redraw_welcome) {
            clear_work_area();
            draw_welcome();
            redraw_welcome = 0;
        }
        set_mouse_cursor(user_cursor);
        draw_menu_screen();

        // The input: an item handed back by a launch, or one chosen by the
        // player.  A request to leave the program from outside leaves as
        // "Quitter" does.
        if (leave_check() != leave_none) {
            menu_item = 8;
            menu_pending = 0;
        } else if (menu_pending) {
            menu_item = pending_item;
            menu_pending = 0;
        } else {
            // A request arriving during the wait makes wait_event return -1, which chooses
            // nothing; the second test is what ends the loop then.
            do
                read_menu_input();
            while (!menu_chosen && leave_check() == leave_none);
            // Also replaces an item chosen in the same moment as the request.
            if (leave_check() != leave_none) menu_item = 8;
        }

        // The dispatch.
        menu_chosen = 0;
        // Reset before each dispatch, so that only cases 1 and 2, which store a launch's return
        // value, leave something else here.
        pending_item = -1;
        // Drawn again so that the chosen button shows pressed while its editor or dialog is open.
        draw_menu_screen();
        auto& s = game_settings;
        switch (menu_item) {
        case 1:
            pending_item = static_cast<std::int16_t>(launch_new_game());
            game_state.game_running = 0;
            menu_item = 0;
            redraw_welcome = 1;
            break;
        case 2:
            pending_item = static_cast<std::int16_t>(launch_saved_game());
            game_state.game_running = 0;
            menu_item = 0;
            redraw_welcome = 1;
            break;
        case 3:
        case 5:
        case 6:
            // menu_item is still needed here to pick the option, so it is cleared only afterwards.
            // The new value is saved at once and appears when the next pass redraws the bar.
            flip(menu_item == 3 ? s.opponent : menu_item == 5 ? s.overlap : s.lost_cells);
            save_configuration();
            menu_item = 0;
            redraw_welcome = 0;
            break;
        case 4:
            edit_board_size();
            menu_item = 0;
            redraw_welcome = 0;
            break;
        case 13:
            edit_time_limit();
            menu_item = 0;
            redraw_welcome = 0;
            break;
        case 14:
            edit_overflow();
            menu_item = 0;
            redraw_welcome = 0;
            break;
        case 10:
            // menu_item is not cleared here as in the other editors: while it stays 10 the button
            // remains pressed, and Enter opens the level editor again.
            edit_level();
            redraw_welcome = 0;
            break;
        case 7:
            run_configuration();
            set_mouse_position(625, 15);
            fill_screen();
            menu_item = 0;
            redraw_welcome = 1;
            break;
        case 8:
            // Must precede leave_menu: while a request is still unwinding, waits are answered as
            // Escape, and the question on the marked saves would be gone before the player could
            // reply. Without a request it changes nothing.
            take_leave_request();
            leave_menu();
            return;
        case 9:
            // If a close request arrives during this question, it ends as on Escape, and the next
            // pass leaves through case 8 instead.
            if (confirm_box("Voulez-vous quitter", "le jeu. Confirmez") == 1) {
                leave_menu();
                return;
            }
            break;
        case 11:
            show_top_twenty();
            // Holds the score table on screen until some input comes; which one does not matter,
            // as the result is dropped.
            wait_event();
            menu_item = 0;
            redraw_welcome = 1;
            break;
        case 12:
            edit_colours();
            menu_item = 0;
            redraw_welcome = 1;
            break;
        case 15:
            save_game_dialog(1);
            menu_item = 0;
            redraw_welcome = 0;
            break;
        default: // 0, 20 and anything else
            break;
        }
    }
}
