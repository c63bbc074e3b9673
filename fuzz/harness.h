// What the fuzz targets do with one input, shared by the libFuzzer targets
// (fuzz/*_fuzz.cpp) and by the test that replays their corpora and
// regression cases in every build (tests/robust_fuzz_replay_test.cpp).
//
// Every reader of outside bytes has one entry here.  An input is the bytes
// of the file under test, followed by the player's actions on the screen
// that reads it:
//
//     [ file bytes ... ][ action bytes (n of them) ][ n ]
//
// The last byte says how many action bytes come before it (as many as there
// are when it says more).  Each action byte picks one key or click from the
// screen's own table; they become a headless script, and the routine runs
// under it in process until it returns or the script is used up.
//
// The routines run in the current directory, which must be a scratch game
// directory: each input starts from the delivered data files (read once by
// init from the data folder) and nothing else.  A routine that goes wrong
// crashes, trips a sanitizer or fails a check here (abort, so that the
// fuzzer keeps the input).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/state.h"
#include "game/turns.h"
#include "help/help.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "print/dump.h"
#include "shell/menu.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "storage/save_list.h"
#include "storage/saves.h"
#include "storage/scores.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

namespace fuzz_harness {

// ---------------------------------------------------------------- checks
// A broken promise of the code under test: says what, then aborts.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
inline void check(bool ok, const char* what) {
    if (!ok) broken(what);
}

// ---------------------------------------------------------------- input
struct input {
    std::string file;
    std::string_view actions;
};

inline input split(const std::uint8_t* data, std::size_t size) {
    input in;
    if (size == 0) return in;
    std::size_t n = data[size - 1];
    if (n > size - 1) n = size - 1;
    in.file.assign(reinterpret_cast<const char*>(data), size - 1 - n);
    in.actions = std::string_view(reinterpret_cast<const char*>(data) + size - 1 - n, n);
    return in;
}

// The script of the action bytes: each picks a line of table.
template <std::size_t N>
std::string script_of(std::string_view actions, const char* const (&table)[N]) {
    std::string s;
    for (unsigned char b : actions) {
        s += table[b % N];
        s += '\n';
    }
    return s;
}

// ---------------------------------------------------------------- the directory
inline std::map<std::string, std::string>& delivered() {
    static std::map<std::string, std::string> files;
    return files;
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string get(const std::string& name) { return slurp(name); }

// Reads the delivered data files once (CONFIGUR.MAT, LISTFICH.FIC,
// SCORES.FIC, AIDE.TXT) from data_dir.
inline void init(const std::string& data_dir) {
    for (const char* name : {"CONFIGUR.MAT", "LISTFICH.FIC", "SCORES.FIC", "AIDE.TXT"})
        delivered()[name] = slurp(std::filesystem::path(data_dir) / name);
}

// The current directory back to the delivered files alone.
inline void fresh_dir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
        if (e.is_directory(ec)) std::filesystem::remove_all(e.path(), ec);
        else std::filesystem::remove(e.path(), ec);
    }
    for (const auto& [name, bytes] : delivered()) put(name, bytes);
}

// The program as it stands after start-up on the delivered configuration:
// records, shared state and the headless machine afresh.
inline void fresh_program() {
    headless::reset();
    headless::load_script("");
    game_settings = {};
    game_state = {};
    random_seed = 1;
    save_name[0] = 0;
    marked_count = 0;
    menu_item = 0;
    menu_pending = 0;
    help_open = 0;
    printer_model = 0;
    try {
        load_printer_model();
        load_configuration();
    } catch (const headless::script_ended&) {
    }
    sound_on = 0; // no tones to record: faster, same paths
}

// Runs fn under script; the script running out ends it.  Files the routine
// had open when it was stopped are closed.
template <class F>
void run(const std::string& script, F fn) {
    headless::reset();
    if (!headless::load_script(script)) broken("an action table line is not a valid script line");
    try {
        fn();
    } catch (const headless::script_ended&) {
    }
    close_data_file();
    close_config_file();
    close_help_file();
}

// ---------------------------------------------------------------- the readers' invariants
inline bool cells_sound(const game_state_record& g) {
    for (const auto& row : g.board)
        for (std::int16_t c : row)
            if (c < 0 || c > 2) return false;
    return true;
}

// LISTFICH.FIC after a sort: whole records, in order of their first 9 bytes.
inline void check_sorted_directory(bool marked_dropped) {
    const std::string d = get("LISTFICH.FIC");
    if (d.size() <= 1) return; // a sort never ran on it
    check(d.size() % save_file::record_length == 0, "a sorted directory holds whole records only");
    for (std::size_t p = 0; p + 2 * save_file::record_length <= d.size(); p += save_file::record_length)
        check(std::memcmp(d.data() + p, d.data() + p + save_file::record_length, save_file::sort_key_length) <= 0,
              "the directory is sorted by date and mark");
    if (marked_dropped)
        for (std::size_t p = 0; p < d.size(); p += save_file::record_length)
            check(d[p + save_file::mark_offset] != '*', "a purge leaves no marked record");
}

inline void check_sorted_scores() {
    const std::string t = get("SCORES.FIC");
    for (std::size_t p = 0; p + 2 * score_file::record_length <= t.size(); p += score_file::record_length)
        check(std::memcmp(t.data() + p, t.data() + p + score_file::record_length, score_file::points_width) >= 0,
              "the table is sorted, highest first");
}

// ================================================================ the targets

// CONFIGUR.MAT: read at start-up, then the main menu driven by the actions
// (its editors and switches write the settings back, Alt+P prints with the
// printer model of the file, and leaving stores the save name).
inline int configuration(const std::uint8_t* data, std::size_t size) {
    static const char* const actions[] = {
        "key i", "key t", "key l", "key d", "key o", "key r", "key p", "key a", "key s", "key m",
        "key Up", "key Down", "key Left", "key Right", "key +", "key KP_Minus", "key PageUp", "key PageDown",
        "key Home", "key Enter", "key Escape", "key Space", "key Alt+P", "key n", "key F1", "key 1",
        "click 20 30", "click 200 30 right", "click 350 30", "click 560 12", "wait 1000", "key q"};
    input in = split(data, size);
    fresh_dir();
    put("CONFIGUR.MAT", in.file);
    fresh_program();
    run("", [] {
        if (load_printer_model() == 0) return;
        load_configuration();
    });
    run(script_of(in.actions, actions), [] { run_main_menu(); });
    run("", [] { store_exit_save_name(); });
    const std::string after = get("CONFIGUR.MAT");
    check(after.size() >= in.file.size(), "the configuration file never shrinks");
    check(after.compare(0, config_offset::printer_model, in.file, 0, config_offset::printer_model) == 0 ||
              in.file.size() < config_offset::printer_model,
          "the bytes before the printer model are never written");
    return 0;
}

// LISTFICH.FIC through the save list screen and its paging, marks and
// picks, then the pick resumed, the directory sorted and purged.
inline int save_list(const std::uint8_t* data, std::size_t size) {
    static const char* const actions[] = {
        "key Down", "key Up", "key Left", "key Right", "key PageDown", "key PageUp", "key Home", "key End",
        "key Delete", "key O", "key N", "key Insert", "key A", "key R", "key Y", "key Enter", "key Escape",
        "key 8", "key q", "key Alt+P", "key F1", "click 356 100", "click 356 150", "click 356 200",
        "click 356 240", "click 356 280", "click 356 320", "click 356 360", "click 356 400", "click 356 136",
        "click 100 120", "click 100 200", "click 100 300", "click 100 433", "click 100 105", "click 100 30",
        "click 600 12", "click 200 200 right", "click 500 300"};
    input in = split(data, size);
    fresh_dir();
    put("LISTFICH.FIC", in.file);
    // The saves the delivered files do not have: one whole, one cut short.
    std::string save(1000, ' ');
    std::memcpy(save.data(), "SAUVEG01.SAV", 13);
    put("SAUVEG01.SAV", save);
    put("SAUVEG02.SAV", save.substr(0, 400));
    fresh_program();
    run(script_of(in.actions, actions), [] { choose_save(); });
    check(save_name[0] == 0 || std::strlen(save_name) <= 12, "save_name holds at most 12 characters");
    run("key Enter\n", [] {
        if (save_name[0] != 0) load_save();
    });
    check(cells_sound(game_state), "a resumed board holds only 0, 1 and 2");
    run("key Enter\n", [] { sort_directory(0); });
    check_sorted_directory(false);
    run("key Enter\n", [] { purge_marked_saves(); });
    check_sorted_directory(true);
    return 0;
}

// SAUVEGnn.SAV through load_save; a save that loads is written back and
// read again (the same game), then played on from the actions.
inline int saved_game(const std::uint8_t* data, std::size_t size) {
    static const char* const actions[] = {
        "click 67 105", "click 67 129", "click 67 149", "click 67 169", "click 67 189", "click 570 105",
        "click 570 129", "click 570 149", "click 570 169", "click 570 189", "click 200 150", "click 250 200",
        "click 300 250", "click 350 300", "click 400 350", "click 320 240", "click 280 180", "click 360 290",
        "click 320 240 right", "key p", "key Space", "key s", "key O", "key N", "key Enter", "key Escape",
        "key q", "key F1", "wait 5000", "key Alt+P", "type AB", "click 100 30"};
    input in = split(data, size);
    fresh_dir();
    put("SAUVEG01.SAV", in.file);
    std::string record = "20260101 " + std::string(40, 'c') + "SAUVEG01.SAV" + std::string(1, '\0') +
                         std::string(16, ' ') + "\r\n";
    put("LISTFICH.FIC", record);
    fresh_program();
    std::memcpy(save_name, "SAUVEG01.SAV", 13);
    int loaded = 0;
    run("key Enter\n", [&] { loaded = load_save(); });
    if (loaded != 1) return 0;
    check(cells_sound(game_state), "a loaded board holds only 0, 1 and 2");
    check(game_settings.board_size >= board_min_size && game_settings.board_size <= board_max,
          "a loaded board size is 5 to 20");

    // Written back and read again: the same game.
    const game_settings_record s1 = game_settings;
    const game_state_record g1 = game_state;
    game_state.game_running = 1;
    game_state.unsaved_moves = 1;
    int written = 0;
    run("key Enter\n", [&] { written = write_save(); });
    check(written == 1, "a loaded save can be written back");
    game_settings = {};
    game_state = {};
    run("key Enter\n", [&] { loaded = load_save(); });
    check(loaded == 1, "a save just written loads");
    check(game_settings.board_size == s1.board_size && game_settings.level == s1.level &&
              game_settings.opponent == s1.opponent && game_settings.time_limit == s1.time_limit,
          "the options come back as written");
    check(game_state.board == g1.board && game_state.side_to_move == g1.side_to_move &&
              game_state.side[1].cells == g1.side[1].cells && game_state.side[2].cells == g1.side[2].cells &&
              game_state.side[1].row_stock == g1.side[1].row_stock &&
              game_state.side[2].draw_stock == g1.side[2].draw_stock &&
              game_state.remaining_seconds == g1.remaining_seconds && game_state.cell_size == g1.cell_size,
          "the game comes back as written");

    // Played on as the resumed game it is.
    run(script_of(in.actions, actions), [] { play_game(0); });
    check(cells_sound(game_state), "a board in play holds only 0, 1 and 2");
    for (int side = 1; side <= 2; ++side) {
        const side_state& p = game_state.side[side];
        check(p.draw_stock >= 0, "a pile never goes below 0");
        for (int row = 1; row <= 4; ++row) check(p.row_stock[row] >= 0, "a stock never goes below 0");
    }
    return 0;
}

// SCORES.FIC through show_top_twenty, an entry by a winner (points from
// the first action byte, the name typed from the others) and the sort.
inline int scores(const std::uint8_t* data, std::size_t size) {
    static const char* const actions[] = {"type A", "type é", "type 7", "key Space", "key Backspace",
                                          "key Enter", "key Escape", "key Left", "key Home", "type ZZ"};
    input in = split(data, size);
    fresh_dir();
    put("SCORES.FIC", in.file);
    fresh_program();
    run("key Space\n", [] { show_top_twenty(); });
    int points = 0;
    std::string_view rest = in.actions;
    if (!rest.empty()) {
        // 0, small, middling, the cap, and the wrapped negatives of the game end.
        static const int values[] = {0, 1, 5, 150, 999, 9999, 32767, -1, -32768, 12345, 42, 600};
        points = values[static_cast<unsigned char>(rest[0]) % std::size(values)];
        rest.remove_prefix(1);
    }
    game_state.points = static_cast<std::int16_t>(points);
    run(script_of(rest, actions) + "key Enter\nkey Space\n", [] { enter_top_twenty(1); });
    run("key Enter\n", [] { sort_scores(); });
    check_sorted_scores();
    return 0;
}

// AIDE.TXT through show_help: a topic found by its key from a record
// (first action byte), then paged by the other actions.
inline int help(const std::uint8_t* data, std::size_t size) {
    static const char* const keys[] = {"GENERALITES                ", "REPRENDRE JEU SAUVEGARDE   ",
                                       "NOUVEAU JEU                ", "NO SUCH TOPIC AT ALL       ", ""};
    static const char* const actions[] = {"key Up", "key Down", "key Left", "key Right", "key PageUp",
                                          "key PageDown", "key Home", "key End", "key r", "key a",
                                          "key Alt+R", "key Alt+A", "click 480 300", "click 520 300",
                                          "click 480 300 right", "key Space", "key Escape", "key q",
                                          "click 600 300"};
    input in = split(data, size);
    fresh_dir();
    put("AIDE.TXT", in.file);
    fresh_program();
    std::string_view rest = in.actions;
    const char* key = keys[0];
    int record = 0;
    if (!rest.empty()) {
        const unsigned char b = static_cast<unsigned char>(rest[0]);
        key = keys[b % std::size(keys)];
        record = b / std::size(keys) % 40;
        rest.remove_prefix(1);
    }
    run(script_of(rest, actions), [&] { show_help(key, record); });
    help_open = 0; // stays 1 when the script ran out with the window up
    return 0;
}

// The headless script parser: any text; a script that parses has sound
// commands, and loads.
inline int script(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const headless::parse_result r = headless::parse_script(text);
    if (r.error_line != 0) {
        check(r.commands.empty(), "a script with an error gives no command");
        check(!r.error_message.empty(), "an error says what is wrong");
        return 0;
    }
    int last_line = 0;
    for (const headless::command& c : r.commands) {
        check(c.line >= last_line && c.line >= 1, "commands come in line order");
        last_line = c.line;
        switch (c.kind) {
        case headless::command::key:
            check(c.byte_count == 1 || (c.byte_count == 2 && c.bytes[0] == 0), "a key is one byte or 0 and a scan");
            break;
        case headless::command::click:
            check(c.buttons >= 1 && c.buttons <= 7, "a click presses a button");
            [[fallthrough]];
        case headless::command::move:
            check(c.x >= -10000 && c.x <= 10000 && c.y >= -10000 && c.y <= 10000, "positions are bounded");
            break;
        case headless::command::wait: check(c.ms >= 0, "a wait is never negative"); break;
        case headless::command::shot: check(!c.file.empty(), "a shot names its file"); break;
        case headless::command::clock: break;
        case headless::command::close: break;
        case headless::command::polls: check(c.ms >= 0, "polls are never negative"); break;
        case headless::command::press:
        case headless::command::release: check(c.buttons >= 1 && c.buttons <= 7, "a button is named"); break;
        }
    }
    // Loaded for delivery (nothing is run: a shot would write a file).
    headless::reset();
    check(headless::load_script(std::string(text)), "a script that parses loads");
    headless::load_script("");
    return 0;
}

} // namespace fuzz_harness
