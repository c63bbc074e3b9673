// The configuration menu: its nine items, the explanations, the hit tests,
// the free-memory screen and the loop that runs the chosen items.
#include "config/config_menu.h"

#include <array>
#include <cstdio>

#include "config/cursor_chooser.h"
#include "config/printer_choice.h"
#include "game/state.h"
#include "help/help.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "print/dump.h"
#include "shell/frame.h"
#include "shell/menu.h"
#include "storage/scores.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

// Lets the user pick one of nine items and runs it, with two nested loops in run_configuration.
// The inner loop turns each input into config_item, the current item, and item_chosen, which ends
// that loop; the outer loop then runs the item and repaints the left area. Keys are decoded in the
// loop itself, while clicks go through hit tests that write the same two variables. previous_item
// keeps the item current before the input, so that its button can be raised again.
std::int16_t config_item = 0;
std::int16_t previous_item = 0;
std::int16_t item_chosen = 0;
std::int16_t pending_click = 0;
std::int16_t pending_code = 0;

namespace {

// One item of the menu.
struct config_entry {
    const char* label;
    int style;
    int hot; // 1-based position of the underlined letter, 0 for none
};

// Index 0 is a filler, so an item number indexes the table directly. In "2 cUrs.souri", for
// example, hot 4 is the U. The labels of items 3 and 6 are short, which leaves room on the button
// for the setting's word.
const std::array<config_entry, 10> entries = {{
    {nullptr, 0, 0},
    {"1 Imprimante", 2, 3},
    {"2 cUrs.souri", 2, 4},
    {"3 Curs.", 2, 3},
    {"4 ", 0, 0},
    {"5 RAM dispon", 2, 3},
    {"6 Son", 2, 3},
    {"7 ", 0, 0},
    {"8 Purge scor", 2, 3},
    {"9 Quitter", 2, 3},
}};

// The keys that choose an item besides its digit.
struct item_code {
    int code;
    int item;
};

constexpr item_code letter_codes[] = {
    {letter_code('I'), 1}, {alt_code('I'), 1},                       // Imprimante
    {letter_code('U'), 2}, {alt_code('U'), 2},                       // cUrs.souri
    {letter_code('C'), 3}, {alt_code('C'), 3},                       // Curs.
    {letter_code('R'), 5}, {alt_code('R'), 5},                       // RAM dispon
    {letter_code('S'), 6}, {alt_code('S'), 6},                       // Son
    {letter_code('P'), 8},                                           // Purge scor (Alt+P prints)
    {letter_code('Q'), 9}, {alt_code('Q'), 9}, {code_escape, 9},     // Quitter
};

// The help topic of each item: key of 27 characters and record number.
struct help_topic {
    const char* key;
    int record;
};

constexpr std::array<help_topic, 10> topics = {{
    {nullptr, 0},
    {"IMPRIMANTE                 ", 22},
    {"CURSEUR DE LA SOURIS       ", 23},
    {"CURSEUR SOURIS OPAQUE      ", 24},
    {"CONFIGURATION ENVIRONNEMENT", 21},
    {"RAM DISPONIBLE             ", 25},
    {"SON EN SERVICE OU NON      ", 26},
    {"CONFIGURATION ENVIRONNEMENT", 21},
    {"PURGE DU TOP 20            ", 27},
    {"QUITTER CONFIGURATION      ", 28},
}};

// The explanation of an item: its title, the underline and the lines, one
// every 15 pixels from y 70 (an empty line leaves its place blank).
struct explanation {
    const char* title;
    const char* underline;
    // Places left out of an initialiser are null and are skipped when drawing. The seventh line
    // falls at y 70 + 15 * 6 = 160, inside the panel that ends at 220.
    std::array<const char*, 7> lines;
};

const std::array<explanation, 10> explanations = {{
    {nullptr, nullptr, {}},
    {"  CHOIX DE L'IMPRIMANTE",
     "  _____________________",
     {"Pour les sorties normales prévues par le programme"_cp,
      "le choix a peu d'importance (tableaux). Mais",
      "si vous voulez fairedes copies d'écran, il"_cp,
      "faut impérativement que l'imprimante correcte"_cp,
      "soit sélectionnée."_cp}},
    {"CHOIX CURSEUR DE SOURIS",
     "_______________________",
     {"Avec cette option vous pouvez choisir le modèle"_cp,
      "de curseur de la souris parmi 16",
      "Utilisez les flèches <haut> et <bas> pour"_cp,
      "faire défiler les choix Appuyez sur <Entrée> ou"_cp,
      "<Echap> pour terminer."}},
    {"CHOIX CURSEUR DE JEU OPAQUE OU NON",
     "__________________________________",
     {"Lors du jeu, le curseur prend la forme",
      "du pion sélectionné."_cp,
      "Ce curseur peut alors être opaque ou"_cp,
      "transparent (en fait vous voyez ce",
      "qu'il y a à l'écran avec les couleurs"_cp,
      "complémentaires."_cp}},
    {"", "____________________________", {"", "", "", "", "", ""}},
    {"MEMOIRE DISPONIBLE",
     "__________________",
     {"Il peut être intéressant de connaître la mémoire"_cp,
      "libre,quand le programme est chargé."_cp,
      "C'est l'objet de cette fonction."}},
    {"SON EN SERVICE OU NON",
     "_____________________",
     {"Quand le programme veut attirer votre attention",
      "il y a émission d'un son Si vous voulez travail-"_cp,
      "ler en silence, vous coupez le son. Attention",
      "alors à bien surveiller votre écran pour entrer"_cp,
      "les données attendues."_cp}},
    {"", "________________________________", {"", "", "", "", "", "", ""}},
    {"PURGE DU FICHIER DES SCORES",
     "___________________________",
     {"Si vous voulez redonner une",
      "virginité à ce fichier, parce"_cp,
      "que vous n'arrivez plus à "_cp,
      "améliorer les scores."_cp,
      "Ou parce que ce n'est pas",
      "votre nom qui se trouve en",
      "tête."_cp}},
    {"QUITTER LE SOUS-PROGRAMME DE CONFIGURATION",
     "__________________________________________",
     {"Quitter le sous programme pour revenir sur le menu",
      "principal.",
      "",
      "Vous pouvez entrer <9> ou bien encore     <Q>",
      "ou valider avec <Entrée> ou faire        <Echap>"_cp,
      "pour sortir du s/menu."}},
}};

// Guards the ten-entry tables: config_item may also be 0 or 20, and 20 would index past their end.
bool real_item(int k) { return k >= 1 && k <= 9; }

// The last input code the menu read.
int config_code = 0;

void filled_box(int x0, int y0, int x1, int y1, int fill, int outline)
{
    setfillstyle(SOLID_FILL, fill);
    setcolor(outline);
    bar3d(x0, y0, x1, y1, 0, 0);
}

// k must be 1 to 9, since it is not checked here. State 1 is raised, 2 pressed. The button covers
// the words of items 3 and 6, so they must be written again after it.
void item_button(int k, int state)
{
    const config_entry& e = entries[k];
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_button(511, 57 + 20 * k, 615, 74 + 20 * k, state, 5, e.label, e.style, e.hot);
}

// The setting's word over items 3 and 6, in white.
void write_cursor_word()
{
    // outtextxy draws letters without clearing behind them, so the button has to be repainted
    // first, or "opaqu" would land on top of "trans".
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    outtextxy(573, 122, game_settings.opaque_cursor <= 0 ? "trans" : "opaqu");
    setcolor(0);
    show_mouse();
}

void write_sound_word()
{
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    outtextxy(570, 183, sound_on != 0 ? "Oui" : "Non");
    setcolor(0);
    show_mouse();
}

// Item k in the given state, with its word for items 3 and 6.
void draw_item(int k, int state)
{
    if (!real_item(k))
        return;
    item_button(k, state);
    if (k == 3)
        write_cursor_word();
    if (k == 6)
        write_sound_word();
}

// The item under (mouse_x, mouse_y) on the menu, or 0.
int item_at_pointer()
{
    const int x = mouse_x;
    const int y = mouse_y;
    // The x limits leave out the buttons' edge columns, 511 and 615. The cursor chooser tests the
    // same rectangle to recognise a menu click, so the two must agree.
    if (x < 512 || x > 614 || y < 76 || y > 252)
        return 0;
    int item = 1;
    // Each threshold is the first row of the gap between two buttons, so a gap belongs to the item
    // below it. At y 150, the thresholds 95, 115 and 135 are passed, giving item 4, drawn from 137
    // to 154.
    for (int threshold = 95; threshold <= 235; threshold += 20)
        if (y >= threshold)
            ++item;
    return item;
}

// Leaving through item 9 (also from the cursor chooser).
void leave_by_item_9()
{
    item_button(9, 2);
    menu_item = 0;
    menu_code = 0;
    menu_pending = 0;
    set_mouse_position(620, 15);
}

} // namespace

void hatch_left_area()
{
    hide_mouse();
    setfillstyle(XHATCH_FILL, 2);
    setcolor(2);
    bar3d(20, 45, 450, 430, 0, 0);
    setcolor(0);
    show_mouse();
}

void fill_work_panel()
{
    hide_mouse();
    filled_box(20, 230, 450, 430, 10, 0);
    show_mouse();
}

void draw_config_menu()
{
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(505, 44, 622, 258);
    // bar3d draws its outline in the current line style, so the thin line must be restored before
    // the box, or its border would be thick too.
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    filled_box(507, 46, 620, 256, 7, 0);
    show_mouse();
    for (int k = 1; k <= 9; ++k)
        item_button(k, 1);
    write_cursor_word();
    write_sound_word();
    hide_mouse();
    filled_box(510, 50, 617, 68, 8, 14);
    setcolor(14);
    outtextxy(513, 57, "CONFIGURATION");
    setcolor(0);
    show_mouse();
}

void show_item_help()
{
    hide_mouse();
    filled_box(20, 45, 450, 220, 10, 0);
    if (real_item(config_item)) {
        const explanation& e = explanations[config_item];
        // At 8 pixels a character, item 9's 42-character title is 336 pixels wide: from x 150 it
        // would run to 486, past the panel's edge at 450, but from 70 it ends at 406.
        const int x = config_item == 9 ? 70 : 150;
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        setcolor(0);
        outtextxy(x, 50, e.title);
        outtextxy(x, 53, e.underline);
        for (std::size_t i = 0; i < e.lines.size(); ++i)
            if (e.lines[i] != nullptr)
                outtextxy(30, 70 + 15 * static_cast<int>(i), e.lines[i]);
    }
    setcolor(0);
    show_mouse();
}

// A code other than Up or Down moves nothing and just redraws, which run_configuration uses to
// refresh the display after an item has run. Up from 0, 1 or 20 gives 9; Down from 0, 9 or 20
// gives 1.
void highlight_item(int code)
{
    if (code == code_up)
        config_item = static_cast<std::int16_t>(config_item <= 1 || config_item > 9 ? 9 : config_item - 1);
    else if (code == code_down)
        config_item = static_cast<std::int16_t>(config_item >= 9 || config_item < 0 ? 1 : config_item + 1);
    // The old button is raised before the new one is pressed: when both are the same item, the
    // pressed state must be drawn last to remain visible.
    draw_item(previous_item, 1);
    draw_item(config_item, 2);
    show_item_help();
}

void unhighlight_item() { draw_item(previous_item, 1); }

void config_left_click()
{
    const int item = item_at_pointer();
    if (item != 0) {
        config_item = static_cast<std::int16_t>(item);
        item_chosen = 1;
    } else if (mouse_y < 25) {
        config_item = 20;
        item_chosen = 1;
    }
}

// Shows help instead of choosing an item, then rebuilds the menu. With config_item back at 0,
// Enter runs nothing, Down leads to item 1 and Up to item 9.
void config_right_click()
{
    if (mouse_y < 25) {
        menu_item_help();
    } else {
        const int item = item_at_pointer();
        if (item != 0)
            show_help(topics[item].key, topics[item].record);
    }
    // The help window was drawn over the menu.
    clear_work_area();
    set_mouse_position(605, 248);
    config_item = 0;
    item_chosen = 0;
    draw_config_menu();
}

void show_free_memory()
{
    static const char* const lines[] = {
        "Cette fonction peut-être utile en cas de plantage"_cp,
        "de votre micro lors de l'exécution du programme."_cp,
        "En vérifiant la mémoire disponible avec le pro-"_cp,
        "gramme chargé, vous aurez la certitude que le"_cp,
        "problème ne vient pas de là, les besoins à ce "_cp,
        "niveau sont assez faibles (disons 30 Ko).",
        "Il vous faudra dond aller chercher ailleurs la",
        "solution à votre problème."_cp,
    };
    fill_work_panel();
    hide_mouse();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(0);
    outtextxy(90, 240, "MEMOIRE DISPONIBLE SOUS LE PROGRAMME");
    outtextxy(90, 243, "____________________________________");
    int y = 260;
    for (const char* line : lines) {
        outtextxy(35, y, line);
        y += 15;
    }

    // The label keeps a blank run for the count; a count longer than the
    // run pushes "octets" to its right instead of writing over it.
    std::int64_t bytes = platform::free_memory();
    // A negative result is shown as 0. Without a sign, a 64-bit count has at most 19 digits, so it
    // fits in 24 characters with its terminator.
    if (bytes < 0)
        bytes = 0;
    char count[24];
    const int digits = std::snprintf(count, sizeof count, "%lld", static_cast<long long>(bytes));
    outtextxy(35, 390, "Mémoire disponible:"_cp);
    outtextxy(210, 390, count);
    // At 8 pixels a digit, six digits from x 210 reach 258, so 259 clears them. Eight digits move
    // the word to 210 + 8 * 9 = 282, one blank after the count.
    outtextxy(digits <= 6 ? 259 : 210 + 8 * (digits + 1), 390, "octets");
    outtextxy(295, 415, "Touche ou clic SVP");
    show_mouse();

    prompt_tune();
    wait_event();
}

void run_configuration()
{
    clear_work_area();
    set_mouse_position(605, 248);
    config_item = 1;
    previous_item = 0;
    item_chosen = 0;
    pending_click = 0;
    config_code = 0;
    draw_config_menu();

    for (;;) {
        hatch_left_area();
        // Must follow the hatching, which has just covered the help panel. config_code is 0 at
        // first and later the input that chose an item, so config_item does not move here.
        highlight_item(config_code);

        while (!item_chosen) {
            show_mouse();
            previous_item = config_item;
            // A click handed over by the cursor chooser replaces the wait, and the hit tests below
            // use its position. The flag is cleared at once, or the same click would be taken
            // again.
            if (pending_click) {
                config_code = pending_code;
                pending_click = 0;
            } else {
                config_code = wait_event();
            }
            const int code = config_code;
            unhighlight_item();

            if (code >= digit_code(1) && code <= digit_code(9)) {
                // The code is stored without conversion, so the digit codes must equal the item
                // numbers 1 to 9.
                config_item = static_cast<std::int16_t>(code);
                item_chosen = 1;
            }
            if (code == code_up || code == code_down)
                highlight_item(code);
            if (code == alt_code('P'))
                print_screen();
            if (code == code_left_click)
                config_left_click();
            if (code == code_right_click)
                config_right_click();
            for (const item_code& c : letter_codes)
                if (c.code == code) {
                    config_item = static_cast<std::int16_t>(c.item);
                    item_chosen = 1;
                }
            // L leaves no item current without choosing one. A following Enter then chooses item
            // 0, which reaches the default case and runs nothing.
            if (code == letter_code('L') || code == alt_code('L'))
                config_item = 0;
            if (code == code_enter)
                item_chosen = 1;
        }

        // Reset before the item runs: if it stayed 1, the inner loop would be skipped and an item
        // that does not leave the menu would run again without end.
        item_chosen = 0;
        show_item_help();
        switch (config_item) {
        case 1:
            item_button(1, 2);
            choose_printer();
            set_mouse_position(605, 83);
            break;
        case 2:
            item_button(2, 2);
            // -1 asks to leave the whole configuration, so it takes the same way out as item 9. A
            // return of 1 may come with pending_click set, which the inner loop picks up next.
            if (choose_mouse_cursor() == -1) {
                config_item = 9;
                leave_by_item_9();
                return;
            }
            set_mouse_position(605, 103);
            break;
        case 3:
            item_button(3, 2);
            // Adding 1 and wrapping above 1 toggles the setting: 0 becomes 1, while 1 becomes 2
            // and then 0. Item 6 toggles the sound in the same way.
            game_settings.opaque_cursor = static_cast<std::int16_t>(game_settings.opaque_cursor + 1);
            if (game_settings.opaque_cursor > 1)
                game_settings.opaque_cursor = 0;
            write_cursor_word();
            break;
        case 4:
        case 7:
            item_button(config_item, 2);
            break;
        case 5:
            item_button(5, 2);
            show_free_memory();
            break;
        case 6:
            item_button(6, 2);
            sound_on = static_cast<std::int16_t>(sound_on + 1);
            if (sound_on > 1)
                sound_on = 0;
            write_sound_word();
            // The button stays pressed for 200 milliseconds, then is raised with no item current,
            // so the next pass of the outer loop draws an empty help panel.
            platform::delay_ms(200);
            config_item = 0;
            draw_item(6, 1);
            break;
        case 8:
            purge_scores();
            break;
        case 9:
            leave_by_item_9();
            return;
        case 20:
            // Unlike item 9, which clears the main menu's variables, this way out leaves the click
            // pending there as its next input.
            menu_left_click();
            menu_pending = 1;
            menu_code = code_left_click;
            set_mouse_position(620, 15);
            return;
        default:
            break;
        }
    }
}
