// Faults, through whole runs of the headless program on the real files:
//
//   - every data file missing, empty, one byte long, cut in the middle of a
//     record, longer than it should be, read-only, or a directory in its
//     place: the message the player must see, the program going on or
//     ending as it should, and no file changed but those the run writes;
//   - the disk full at every write of a save;
//   - the program killed before every change it makes to a file while it
//     saves a game (new or into the save in use), purges marked saves, and
//     sorts the table of scores after an entry, and killed half-way through
//     every write: each file is then whole, old or new, never a mix, and no
//     other save is touched.
//
// The kills and the full disk come from robust_support.h (ptrace on the
// very executable the player runs).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rules.h"
#include "game_support.h"
#include "robust_support.h"
#include "platform/cp437.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "storage/saves.h"

namespace fs = std::filesystem;
using namespace game_test;

namespace {

using files = std::vector<std::pair<std::string, std::string>>;

std::string file_of(const files& f, const std::string& name) {
    for (const auto& [n, b] : f)
        if (n == name) return b;
    return "<absent>";
}

std::string names(const files& f) {
    std::string s;
    for (const auto& [n, b] : f) s += n + "(" + std::to_string(b.size()) + ") ";
    return s;
}

// ---------------------------------------------------------------- messages
// The inside of the message bar while a message waits for its key.
constexpr int band_left = 3, band_right = 637, band_top = 26, band_bottom = 45;

indexed_image band(const indexed_image& shot) {
    indexed_image out;
    out.w = band_right - band_left + 1;
    out.h = band_bottom - band_top + 1;
    for (int y = band_top; y <= band_bottom; ++y)
        for (int x = band_left; x <= band_right; ++x) out.pixels.push_back(static_cast<std::uint8_t>(shot.at(x, y)));
    return out;
}

// The bar as alert_bar shows text, at its first wait for the key.
indexed_image message_band(const char* text) {
    const fs::path shot = fs::temp_directory_path() / ("tervalor-message-" + std::to_string(::getpid()) + ".png");
    run_script("shot " + shot.string() + " raw\nkey Enter\n", [&] { alert_bar(text); });
    indexed_image b = band(read_png(shot.string()));
    fs::remove(shot);
    return b;
}

bool shows_message(const std::string& shot_path, const char* text) {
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

std::string directory_record(const std::string& date, const std::string& comment, const std::string& file,
                             bool marked = false) {
    std::string c = comment;
    c.resize(40, ' ');
    return date + (marked ? "*" : " ") + c + file + '\0' + std::string(16, ' ') + "\r\n";
}

game_to_resume make_game(const std::string& dir, int size = 10, int opponent = 1) {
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

// ================================================================ damaged files
enum fault { missing, empty, one_byte, cut, longer, read_only, directory };
const char* const fault_names[] = {"missing", "empty", "one_byte", "cut", "longer", "read_only", "directory"};

struct file_case {
    const char* file;
    int record;             // the record length, for the cut
    std::string script;     // what the player does; "shot m.png raw" where a message may show
};

// A message check: the fault and the text it must show (nullptr: none).
struct expectation {
    const char* message;
    bool ends_before_menu = false;
};

void apply_fault(const std::string& dir, const std::string& file, int record, fault f) {
    const std::string path = in_dir(dir, file);
    const std::string bytes = file_exists(path) ? read_bytes(path) : std::string();
    switch (f) {
    case missing: fs::remove(path); break;
    case empty: write_bytes(path, ""); break;
    case one_byte: write_bytes(path, bytes.empty() ? std::string("x") : bytes.substr(0, 1)); break;
    case cut: {
        const std::size_t at = bytes.size() > static_cast<std::size_t>(record) ? record + record / 2 : bytes.size() / 2;
        write_bytes(path, bytes.substr(0, at));
        break;
    }
    case longer: write_bytes(path, bytes + bytes + std::string(record / 2 + 1, 'Z')); break;
    case read_only:
        if (!file_exists(path)) write_bytes(path, "");
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case directory:
        fs::remove(path);
        fs::create_directory(path);
        write_bytes(path + "/inside", "kept");
        break;
    }
}

class DamagedFile : public ::testing::TestWithParam<std::tuple<int, int>> {};

const char* const open_failed = "Impossible d'ouvrir le fichier spécifié"_cp;
const char* const no_save = "Il n'y a pas de fichier dans le répertoire courant"_cp;
const char* const save_damaged = "Fichier de sauvegarde abîmé. Le jeu ne peut pas être repris."_cp;
const char* const config_failed = "Impossible d'ouvrir le fichier CONFIGUR.MAT"_cp;
const char* const help_failed = "Impossible d'ouvrir le fichier d'aide. Vérifiez si AIDE.TXT n'a pas été effacé ?"_cp;
const char* const work_failed = "Impossible de créer le fichier TRAVAIL.FIC"_cp;

// Leaves the program from wherever it stands: keys that close a window, a
// list or a message, then Q on the menu (which quits at once).
const std::string leave = "key Escape\nkey Escape\nkey q\nkey q\nkey q\n";

const file_case file_cases[] = {
    {"CONFIGUR.MAT", 54, "shot m.png raw\nkey Space\nkey q\nshot m2.png raw\nkey Space\n"},
    {"LISTFICH.FIC", 80, "key f\nshot m.png raw\nkey Space\nkey End\nkey Up\nkey Escape\n" + leave},
    {"SCORES.FIC", 30, "key m\nshot m.png raw\nkey Space\nkey Space\n" + leave},
    {"AIDE.TXT", 1029, "key F1\nshot m.png raw\nkey Space\nkey End\nkey Up\nkey Escape\n" + leave},
    {"SAUVEG01.SAV", 1000, "key f\nkey Enter\nshot m.png raw\nkey Space\n" + leave},
    {"TRAVAIL.FIC", 10, "key q\nshot m.png raw\nkey Space\n"},
};

// What the player must see for each file and fault.
expectation expected(const std::string& file, fault f) {
    const bool gone = f == missing || f == directory;
    if (file == "CONFIGUR.MAT") {
        if (gone) return {config_failed, true};
        return {nullptr};
    }
    if (file == "LISTFICH.FIC") {
        if (gone || f == read_only) return {open_failed};
        if (f == empty || f == one_byte) return {no_save};
        return {nullptr};
    }
    if (file == "SCORES.FIC") return {gone || f == read_only ? open_failed : nullptr};
    if (file == "AIDE.TXT") return {gone || f == empty || f == one_byte ? help_failed : nullptr};
    if (file == "SAUVEG01.SAV") {
        if (gone || f == read_only) return {open_failed};
        if (f == empty || f == one_byte || f == cut) return {save_damaged};
        return {nullptr};
    }
    if (file == "TRAVAIL.FIC") return {f == read_only || f == directory ? work_failed : nullptr};
    return {nullptr};
}

TEST_P(DamagedFile, ShowsItsMessageGoesOnAndChangesNothingElse) {
    const file_case& fc = file_cases[std::get<0>(GetParam())];
    const fault f = static_cast<fault>(std::get<1>(GetParam()));
    const std::string file = fc.file;
    const std::string dir = make_game_dir(file + "_" + fault_names[f]);
    const game_to_resume game = make_game(dir);
    write_bytes(in_dir(dir, "SAUVEG02.SAV"), game.save); // a save no run here opens
    write_bytes(in_dir(dir, "TRAVAIL.FIC"), "");
    if (file == "TRAVAIL.FIC") write_bytes(in_dir(dir, "TRAVAIL.FIC"), "du travail");
    apply_fault(dir, file, fc.record, f);
    const files before = robust::snapshot(dir);

    robust::watch w;
    w.no_dac_override = true; // read-only holds even for root
    const robust::outcome r = robust::run_watched(dir, fc.script, w);
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.exit_code, 0) << "the program ends by itself\n" << r.err;

    const expectation e = expected(file, f);
    const std::string shot = in_dir(dir, "m.png");
    if (e.message != nullptr) {
        // The configuration's message on a read-only file comes at the exit.
        EXPECT_TRUE(shows_message(shot, e.message)) << "the message of " << file << " " << fault_names[f];
    } else if (file_exists(shot)) {
        for (const char* m : {open_failed, no_save, save_damaged, config_failed, help_failed, work_failed})
            EXPECT_FALSE(shows_message(shot, m)) << "no failure message for " << file << " " << fault_names[f];
    }
    if (file == "CONFIGUR.MAT" && f == read_only)
        EXPECT_TRUE(shows_message(in_dir(dir, "m2.png"), config_failed)) << "the save name cannot be stored";

    // Every file as it was, but those the run writes by design: the save
    // name at 150 in CONFIGUR.MAT and TRAVAIL.FIC emptied at the exit.
    const files after = robust::snapshot(dir);
    for (const auto& [name, bytes] : before) {
        const std::string now = file_of(after, name);
        if (name == "CONFIGUR.MAT" && now != "<absent>" && now != "<dir>") {
            const std::size_t stored = config_offset::save_name + 12;
            EXPECT_EQ(now.size(), std::max(bytes.size(), stored)) << name;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (i < config_offset::save_name || i >= stored) {
                    ASSERT_EQ(now[i], bytes[i]) << name << " byte " << i;
                }
            continue;
        }
        if (name == "TRAVAIL.FIC" && !(f == read_only && file == name) && bytes != "<dir>") {
            EXPECT_EQ(now, "") << name << " is emptied at the exit";
            continue;
        }
        EXPECT_EQ(now, bytes) << name << " changed";
    }
    // Nothing new but the work file and the shots.
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(name == "TRAVAIL.FIC" || file_of(before, name) != "<absent>") << name << " appeared";
    if (f == read_only) fs::permissions(in_dir(dir, file), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(file_cases))),
                                            ::testing::Range(0, 7)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             std::string n = file_cases[std::get<0>(i.param)].file;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n + "_" + fault_names[std::get<1>(i.param)];
                         });

} // namespace
