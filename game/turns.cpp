// The turn loop and the game flow.
#include "game/turns.h"

#include <cstdint>

#include "game/computer.h"
#include "game/end.h"
#include "game/overflow_test.h"
#include "game/rules.h"
#include "game/screen.h"
#include "game/state.h"
#include "help/help.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "print/dump.h"
#include "shell/frame.h"
#include "shell/leave.h"
#include "shell/menu.h"
#include "storage/save_list.h"
#include "storage/saves.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/widgets.h"

namespace {

// The button in the second row of the menu bar, over "Meilleur sco".
void draw_launch_button(int scheme)
{
    draw_button(71, 22, 175, 40, 1, 5, "Lance le jeu", scheme, 1);
}

void draw_pause_button(int state, int scheme)
{
    draw_button(71, 22, 175, 40, state, 5, "Pause du jeu", scheme, 1);
}

// Before a game starts: the launch button blinks, then one input.  1 when
// the player launches the game, 0 when he leaves (Escape, Q, "Quitter").
int wait_for_launch()
{
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    for (int i = 0; i < 3; ++i) {
        draw_launch_button(6);
        platform::delay_ms(30);
        beep();
        draw_launch_button(3);
        platform::delay_ms(30);
        beep();
    }
    int e = wait_event();
    if (e == code_left_click && mouse_x > 569 && mouse_x < 634 && mouse_y > 4 && mouse_y < 22) e = code_escape;
    if (e == code_escape || e == letter_code('Q')) return 0;
    draw_launch_button(0);
    return 1;
}

// The save dialogs of a game under way.  The move clock is held meanwhile:
// a move's time running out while a question is up would otherwise answer
// it ("no") and leave the player's key for the next screen.
void save_game_holding_clock(int ask_first)
{
    const std::int16_t held = game_state.paused;
    game_state.paused = 1;
    save_game_dialog(ask_first);
    game_state.paused = held;
}

// The step that begins every launch: a game under way with moves not yet
// saved is offered for saving.  The game under way ends here, so that its
// move clock no longer runs behind the next screens.
void offer_to_save_game_under_way()
{
    if (game_state.game_running && game_state.unsaved_moves) save_game_holding_clock(0);
    game_state.game_running = 0;
}

// The menu bar of a game under way: the live buttons and, with a time
// limit, the pause button.
void draw_game_bar()
{
    draw_game_menu_bar();
    draw_game_buttons(1);
    if (game_settings.time_limit > 0 && game_state.game_running) draw_pause_button(1, 2);
}

bool inside(int v, int low, int high) { return low < v && v < high; }

// The panel row under (x, y) for side: 0 "Tiré", 1..4 a "Bloc" row, -1 none.
int panel_row_at(int side, int x, int y)
{
    const bool in_x = side == 1 ? inside(x, 10, 125) : inside(x, 513, 627);
    if (!in_x) return -1;
    if (inside(y, 95, 115)) return 0;
    for (int row = 1; row <= 4; ++row)
        if (inside(y, 99 + 20 * row, 119 + 20 * row)) return row;
    return -1;
}

} // namespace

void start_move_clock()
{
    game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds());
}

void pause_game()
{
    if (game_settings.time_limit <= 0) return;
    game_state.paused = 1;
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    draw_pause_button(2, 3);
    message_bar("Appuyez sur une touche ou cliquez la souris pour reprendre le jeu");
    draw_game_buttons(1);
    draw_pause_button(1, 2);
    game_state.paused = 0;
    start_move_clock();
}

int next_turn(int hand_over)
{
    if (!board_has_empty_cell()) {
        end_game();
        return -1;
    }
    if (hand_over > 0) game_state.side_to_move = static_cast<std::int16_t>(3 - game_state.side_to_move);
    if (!side_has_blocks()) {
        end_game();
        return -1;
    }
    draw_turn_banner();
    return 1;
}

int human_turn(int side)
{
    game_state_record& g = game_state;
    g.selected_source = source_none;
    set_game_cursor(0);
    if (side == 1 && game_settings.opponent == 0) return computer_turn();
    if (side != 1 && side != 2) return -1;

    side_state& me = g.side[side];
    const int opponent = 3 - side;
    for (;;) {
        const int e = wait_event();
        if (e == code_time_up) return turn_done; // the time is up: nothing spent, a drawn block stays drawn
        if (e == code_escape || e == letter_code('Q')) return e;
        if (e == letter_code('P')) {
            pause_game();
            continue;
        }
        if (e == letter_code('S') || e == code_f1 || e == alt_code('P') || e == code_right_click) return e;
        if (e != code_left_click) continue;

        const int x = mouse_x;
        const int y = mouse_y;
        int row = 0;
        int col = 0;
        const int panel_row = panel_row_at(side, x, y);
        if (x > 569 && y < 25) return code_escape; // "Quitter"
        if (inside(x, 71, 175) && inside(y, 22, 40)) {
            pause_game();
        } else if (panel_row == 0) {
            if (me.drawn_shape > 0) {
                g.selected_shape = me.drawn_shape;
                g.selected_source = source_drawn;
                set_game_cursor(me.drawn_shape);
            } else if (me.draw_stock < 1) {
                error_tune();
            } else {
                // Drawing shows the block; a second click on "Tiré" chooses it.
                me.drawn_shape = static_cast<std::int16_t>(random_index(4) + 1);
                draw_side_panel(side, 1);
            }
        } else if (panel_row >= 1) {
            if (me.row_stock[panel_row] < 1) {
                prompt_tune();
            } else {
                g.selected_shape = person_row_shape[panel_row];
                g.selected_source = static_cast<std::int16_t>(panel_row);
                set_game_cursor(g.selected_shape);
            }
        } else if (y < 45) {
            switch (menu_item_at()) {
            case 1: return 1;
            case 2: return 2;
            case 8: return code_escape;
            case 15: return 15;
            default: break; // nothing else is live during a game
            }
        } else if (board_cell_at(x, y, &row, &col)) {
            if (g.selected_source < 1) {
                error_tune();
            } else {
                g.target_col = static_cast<std::int16_t>(col);
                g.target_row = static_cast<std::int16_t>(row);
                if (check_placement(opponent) == 1) break;
                failure_tune(); // the choice stays: another cell may be clicked
            }
        }
    }

    place_block(side);
    const int source = g.selected_source;
    if (source >= 1 && source <= 4) {
        --me.row_stock[source];
    } else if (source == source_drawn) {
        // The drawn block counts in the pile; a resumed save that held a
        // drawn block with an empty pile never takes the pile below 0.
        if (me.draw_stock > 0) --me.draw_stock;
        me.drawn_shape = 0;
    }
    return turn_done;
}

int play_game(int new_game)
{
    game_state_record& g = game_state;
    if (new_game > 0) compute_block_stock();
    g.game_running = 1;
    set_mouse_position(320, 240);
    if (game_settings.time_limit > 0) {
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        draw_pause_button(1, 2);
    }
    if (next_turn(0) < 1) return 0;

    for (;;) {
        redraw_sides();
        if (game_settings.time_limit > 0) start_move_clock();
        int e = human_turn(g.side_to_move);
        if (e == 15 || e == letter_code('S')) { // "Sauvegarde:" or S
            save_game_holding_clock(1);
            e = 0;
            draw_game_bar();
            // Saving into an existing save goes through the save list, which
            // leaves the work area cleared: the board and the banner of the
            // side to move come back, the panels and cells with the next pass.
            draw_board();
            draw_turn_banner();
        }
        if (e == code_f1) {
            show_help("PARCOURS LIBRE OU IMPOSE   ", 5);
            draw_board();
            redraw_sides();
        }
        if (e == alt_code('P')) {
            // The printer's questions, like the save questions, are not
            // answered by the move's time running out.
            const std::int16_t held = g.paused;
            g.paused = 1;
            print_screen();
            g.paused = held;
        }
        if (e == code_right_click) {
            menu_item_help();
            draw_board();
            redraw_sides();
        }
        if (e == 1 || e == 2) return e;
        if (e == code_escape || e == letter_code('Q')) break;
        if (e == turn_done) {
            if (next_turn(1) < 1) break;
            g.unsaved_moves = 1;
        }
    }

    // A request to leave the program from outside leaves as "Quitter" does:
    // the question on moves not saved is the player's.
    take_leave_request();
    if (g.unsaved_moves && g.game_running) save_game_holding_clock(0);
    g.unsaved_moves = 0;
    g.game_running = 0;
    return -1;
}

int launch_new_game()
{
    game_state_record& g = game_state;
    for (;;) {
        offer_to_save_game_under_way();
        clear_board();
        draw_game_menu_bar();
        clear_work_area();
        draw_board();
        if (game_settings.overflow >= 2) {
            g.test_mode = 5;
            overflow_test();
            g.test_mode = 0;
            return 0;
        }
        draw_game_buttons(1);
        draw_side_panel(1, 0);
        draw_side_panel(2, 0);
        if (!wait_for_launch()) return 0;

        deal_start_cells();
        menu_pending = 0;
        draw_game_menu_bar();
        draw_game_buttons(1);
        const int r = play_game(1);
        if (r == -1) {
            g.game_running = 0;
            menu_pending = 0;
            return 0;
        }
        if (r == 2) {
            menu_pending = 1;
            return 2;
        }
    }
}

int launch_saved_game()
{
    game_state_record& g = game_state;
    for (;;) {
        offer_to_save_game_under_way();
        choose_save();
        if (static_cast<unsigned char>(save_name[0]) <= ' ') return 0;
        if (load_save() < 1) return 0;

        clear_work_area();
        draw_board();
        draw_game_menu_bar();
        draw_game_buttons(1);
        draw_side_panel(1, 0);
        draw_side_panel(2, 0);
        if (game_settings.time_limit > 0 && !wait_for_launch()) return 0;

        draw_game_menu_bar();
        draw_game_buttons(1);
        menu_pending = 0;
        const int r = play_game(0);
        if (r == -1) {
            g.game_running = 0;
            menu_pending = 0;
            return 0;
        }
        if (r == 1) {
            menu_pending = 1;
            return 1;
        }
    }
}
