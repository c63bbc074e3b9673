// A whole 20 x 20 game through the headless runner, against the computer
// to its end, beside start-and-quit of the same runner: the processor time
// (user and system, from wait4) of each run.
//
// The person's clicks are planned ahead with the game's own rules and
// generator (tests/game_plan.h): the options as the delivered configuration
// holds them, the board size set to 20 by its editor, the launch in a
// second whose deal makes a game that ends; the person lays his block on
// the cell that gains most.  Each run starts from a fresh copy of the
// delivered data files.  TERVALOR_HEADLESS_RUNNER names another runner (a
// build of another version) to measure with the same script.
#include "game_plan.h"

#include "platform/platform.h"
#include "storage/config_file.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace game_test;

std::string runner() {
    const char* other = std::getenv("TERVALOR_HEADLESS_RUNNER");
    return other && *other ? other : TERVALOR_HEADLESS_RUNNER;
}

// A scratch game folder holding a fresh copy of the delivered data files.
struct game_folder {
    fs::path dir = fs::temp_directory_path() / ("tervalor-game-bench-" + std::to_string(::getpid()));
    game_folder() { refill(); }
    ~game_folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void refill() const {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(fs::path(TERVALOR_SOURCE_DIR) / "data"))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// One run of the runner on the script in the folder: its processor time in
// seconds, and its exit status (-1 when it did not exit); what it says on
// standard error goes to the file errors when one is named.
double run_once(const game_folder& folder, const std::string& script, int* status, const char* errors = "/dev/null") {
    const std::string program = runner();
    const std::string script_path = (folder.dir.parent_path() / (folder.dir.filename().string() + ".script")).string();
    std::ofstream(script_path) << script;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || err < 0 || ::chdir(folder.dir.c_str()) != 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execl(program.c_str(), program.c_str(), script_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int st = 0;
    struct rusage use {};
    if (pid < 0 || ::wait4(pid, &st, 0, &use) != pid) {
        *status = -1;
        return 0;
    }
    std::error_code ec;
    fs::remove(script_path, ec);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

// The board a shot of the screen shows (read at the cells' centres) is b.
bool shot_shows(const fs::path& file, const board_grid& b) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    const int width = static_cast<int>(image.width);
    png_image_free(&image);
    if (!read || width != platform::screen_width) return false;
    for (int r = 0; r < play_size(); ++r)
        for (int c = 0; c < play_size(); ++c) {
            const point p = cell_centre(r, c);
            const std::uint8_t* px = rgb.data() + 3 * (p.y * width + p.x);
            const std::uint32_t colour = std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2];
            if (colour != platform::palette_rgb[cell_colour(b[r][c]) & 15]) return false;
        }
    return true;
}

// The keys that set the board to 20 x 20 (its editor from the smallest
// size up) and start a new game.
std::string size_20_and_new_game() {
    std::string s = "key t\nkey Home\n";
    for (int i = 5; i < 20; ++i) s += "key Right\n";
    return s + "key Enter\nkey n\n";
}

// The whole game: set-up, the launch in its second, every move of the
// person, the keys after the end (the top twenty when the person won), quit.
struct whole_game {
    std::string moves_script; // up to the last move
    std::string end_script;   // what follows it
    board_grid board{};       // the board at the end
    std::string name;        // the name the winning person enters ("" when the computer won)
    int moves = 0, computer_moves = 0;
    bool ok = false;
};

whole_game plan_whole_game() {
    whole_game game;
    const game_folder folder;
    const fs::path home = fs::current_path();
    fs::current_path(folder.dir);
    load_configuration();
    fs::current_path(home);
    game_settings.board_size = 20;
    const game_settings_record settings = game_settings;
    // A game the person wins, so that its end shows in the table of the
    // best; any game that ends when there is none.
    for (int pass = 0; pass < 2 && !game.ok; ++pass) {
        for (int second = 0; second < 60 && !game.ok; ++second) {
            game_settings = settings;
            deal_like_launch(second);
            const planned_game plan = plan_moves(best_cell);
            if (!plan.complete || !plan.faults.empty()) continue;
            const bool person_won = plan.winner == 2 || (plan.winner == 1 && game_settings.opponent != 0);
            if (pass == 0 && !person_won) continue;
            game.ok = true;
            game.board = plan.board;
            game.moves_script = size_20_and_new_game() + clock_line(second) + "key Space\n";
            for (const planned_move& m : plan.moves) {
                game.moves_script += move_script(m);
                ++game.moves;
                game.computer_moves += m.computer;
            }
            game.name = person_won ? "Banc" : "";
            game.end_script = person_won ? "key Space\ntype " + game.name + "\nkey Enter\nkey Space\n" : "key Space\n";
            game.end_script += "key q\n";
        }
    }
    return game;
}

void report(benchmark::State& state, const game_folder& folder, const std::string& script) {
    for (auto _ : state) {
        state.PauseTiming();
        folder.refill();
        state.ResumeTiming();
        int status = 0;
        const double cpu = run_once(folder, script, &status);
        if (status != 0) {
            state.SkipWithError(("the runner ended with status " + std::to_string(status)).c_str());
            return;
        }
        state.SetIterationTime(cpu);
    }
}

// The whole game, checked once: the screen at its end shows the planned
// board, the runner ends by itself on the last line of the script, and a
// winning person's name is in the table of the best.
void BM_headless_game_20(benchmark::State& state) {
    static const whole_game game = plan_whole_game();
    if (!game.ok) {
        state.SkipWithError("no deal gives a game that ends");
        return;
    }
    const game_folder folder;
    int status = 0;
    const std::string errors = folder.dir.string() + ".err";
    run_once(folder, game.moves_script + "shot end.png raw\n" + game.end_script, &status, errors.c_str());
    std::ifstream said(errors);
    const std::string complaint{std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>()};
    std::error_code ec;
    fs::remove(errors, ec);
    if (status != 0 || !complaint.empty() || !shot_shows(folder.dir / "end.png", game.board) ||
        (!game.name.empty() && folder.read("SCORES.FIC").find(game.name) == std::string::npos)) {
        state.SkipWithError("the planned game did not play to its end in the runner");
        return;
    }
    report(state, folder, game.moves_script + game.end_script);
    state.counters["moves"] = game.moves;
    state.counters["computer_moves"] = game.computer_moves;
    state.counters["person_won"] = !game.name.empty();
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_headless_game_20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

// The peer: the runner started, the menu drawn, and quit at once.
void BM_headless_start_and_quit(benchmark::State& state) {
    const game_folder folder;
    report(state, folder, "key q\n");
}
BENCHMARK(BM_headless_start_and_quit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

} // namespace
