// Scenes of the fault tests: a game directory with a game under way saved
// in it, the messages the player must see and how to tell them on a shot.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/rules.h"
#include "game_support.h"
#include "platform/cp437.h"
#include "robust_support.h"
#include "storage/saves.h"

namespace robust_scenes {

namespace fs = std::filesystem;
using namespace game_test;

using files = std::vector<std::pair<std::string, std::string>>;

inline std::string file_of(const files& f, const std::string& name) {
    for (const auto& [n, b] : f)
        if (n == name) return b;
    return "<absent>";
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// ---------------------------------------------------------------- messages
// The inside of the message bar while a message waits for its key.
inline constexpr int band_left = 3, band_right = 637, band_top = 26, band_bottom = 45;

inline indexed_image band(const indexed_image& shot) {
    indexed_image out;
    out.w = band_right - band_left + 1;
    out.h = band_bottom - band_top + 1;
    for (int y = band_top; y <= band_bottom; ++y)
        for (int x = band_left; x <= band_right; ++x) out.pixels.push_back(static_cast<std::uint8_t>(shot.at(x, y)));
    return out;
}

// The bar as alert_bar shows text, at its first wait for the key.
inline indexed_image message_band(const char* text) {
    const fs::path shot = fs::temp_directory_path() / ("tervalor-message-" + std::to_string(::getpid()) + ".png");
    run_script("shot " + shot.string() + " raw\nkey Enter\n", [&] { alert_bar(text); });
    indexed_image b = band(read_png(shot.string()));
    fs::remove(shot);
    return b;
}

inline bool shows_message(const std::string& shot_path, const char* text) {
    if (!file_exists(shot_path)) return false;
    const indexed_image shot = read_png(shot_path);
    return !shot.empty() && band(shot).pixels == message_band(text).pixels;
}

// ---------------------------------------------------------------- a game to save
// A two-person game on 10 x 10 under way, saved as SAUVEG01.SAV with its
// directory record, and the clicks of a legal next move.
struct game_to_resume {
    std::string save, directory, move_clicks;
};

inline std::string directory_record(const std::string& date, const std::string& comment, const std::string& file,
                             bool marked = false) {
    std::string c = comment;
    c.resize(40, ' ');
    return date + (marked ? "*" : " ") + c + file + '\0' + std::string(16, ' ') + "\r\n";
}

inline game_to_resume make_game(const std::string& dir, int size = 10, int opponent = 1) {
    game_to_resume g;
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    prepare({.size = size, .level = 5, .opponent = opponent});
    headless::reset();
    clear_board();
    compute_block_stock();
    deal_start_cells();
    compute_board_geometry();
    game_state.game_running = 1;
    game_state.unsaved_moves = 1;
    // The next move: the side to move lays a bar by an opponent's cell.
    const int side = game_state.side_to_move;
    const game_state_record before = game_state;
    for (int r = 0; r < size && g.move_clicks.empty(); ++r)
        for (int c = 0; c < size && g.move_clicks.empty(); ++c) {
            game_state.selected_shape = person_row_shape[1];
            game_state.target_row = static_cast<std::int16_t>(r);
            game_state.target_col = static_cast<std::int16_t>(c);
            if (check_placement(3 - side) == 1) g.move_clicks = click(panel_row(side, 1)) + click(cell_centre(r, c));
        }
    game_state = before;
    std::string head(1000, ' ');
    std::memcpy(head.data(), "SAUVEG01.SAV", 13);
    std::memcpy(head.data() + 13, "01/12/2025", 10);
    write_bytes("SAUVEG01.SAV", head);
    write_bytes("LISTFICH.FIC", directory_record("20251201", "partie en cours", "SAUVEG01.SAV"));
    std::memcpy(save_name, "SAUVEG01.SAV", 13);
    run_script("", [] { EXPECT_EQ(write_save(), 1); });
    g.save = read_bytes("SAUVEG01.SAV");
    g.directory = read_bytes("LISTFICH.FIC");
    fs::current_path(home);
    EXPECT_FALSE(g.move_clicks.empty());
    return g;
}

// ---------------------------------------------------------------- the messages
inline const char* const open_failed = "Impossible d'ouvrir le fichier spécifié"_cp;
inline const char* const no_save = "Il n'y a pas de fichier dans le répertoire courant"_cp;
inline const char* const save_damaged = "Fichier de sauvegarde abîmé. Le jeu ne peut pas être repris."_cp;
inline const char* const config_failed = "Impossible d'ouvrir le fichier CONFIGUR.MAT"_cp;
inline const char* const help_failed = "Impossible d'ouvrir le fichier d'aide. Vérifiez si AIDE.TXT n'a pas été effacé ?"_cp;
inline const char* const work_failed = "Impossible de créer le fichier TRAVAIL.FIC"_cp;

// ---------------------------------------------------------------- a scene to save in
// SAUVEG03.SAV listed after it, and the table of scores.
struct save_scene {
    std::string dir;
    game_to_resume game;
    files before;
};

inline save_scene make_save_scene(const std::string& name) {
    save_scene sc;
    sc.dir = make_game_dir(name);
    sc.game = make_game(sc.dir);
    std::string other = sc.game.save;
    std::memcpy(other.data(), "SAUVEG03.SAV", 12);
    write_bytes(in_dir(sc.dir, "SAUVEG03.SAV"), other);
    write_bytes(in_dir(sc.dir, "LISTFICH.FIC"),
                sc.game.directory + directory_record("20260102", "une autre", "SAUVEG03.SAV"));
    write_bytes(in_dir(sc.dir, "TRAVAIL.FIC"), "");
    sc.before = robust::snapshot(sc.dir);
    return sc;
}

// Resumes SAUVEG01.SAV from the list, plays the move, then asks to save.
inline std::string resume_and_save(const save_scene& sc, const std::string& answers) {
    return "key f\nkey Enter\n" + sc.game.move_clicks + "key s\n" + answers + "key q\nkey q\n";
}
inline const std::string into_new_save = "key N\ntype Nouvelle partie\nkey Enter\n";
inline const std::string into_open_save = "key O\n";

} // namespace robust_scenes
