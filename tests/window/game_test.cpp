// The real game in a real window, driven through a virtual X server with
// xdotool, step by step beside the headless program run on the same
// script: at every step the window's picture, scaled down to 640 x 480,
// must equal the headless shot pixel for pixel.
//
// Both runs see the same date and time to the second.  The window's clock
// stands still, held by the test through libfaketime's time file, from
// 2026-01-01 12:00:00 on; before each action the test moves it on by one
// second (or to the second of the minute the action asks for), waits until
// the window shows it, and only then acts; the headless script sets its
// clock to the same second, one 200 ms input cycle before the action.  The
// deal of a new board depends on the second the game takes the key in, so
// the board, and the side that moves first, are the ones the moves below
// are written for however slow the machine is.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace window_test;

namespace {

struct action {
    std::vector<std::string> xdotool; // what the player does in the window
    std::string script;               // the same in the headless script
    int second = -1;                  // the second of the minute the game takes it in; -1: one after the last
};

action key(const std::string& keysym, const std::string& name, int second = -1) {
    return {{"key", keysym}, "key " + name, second};
}

// The date and time the given second after 2026-01-01 12:00:00 (within
// that hour).
std::string date_time(int second) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-01-01 12:%02d:%02d", second / 60, second % 60);
    return text;
}
std::string clock_line(int second) { return "clock " + date_time(second); }

class game_session {
public:
    explicit game_session(const std::string& name) : name_(name) {
        if (!server_.start()) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        dir_ = game_dir(name + "-window");
        home_ = dir_.parent_path() / (name + "-home");
        fs::remove_all(home_);
        fs::create_directories(home_);
        // libfaketime preloaded into the game itself (the faketime command
        // would stand between the test and the game), its time read from a
        // file at every look: a date alone is a clock that stands still.
        const std::string faketime = libfaketime_path();
        if (faketime.empty()) {
            ADD_FAILURE() << "libfaketime is not installed (Debian's faketime package)";
            return;
        }
        clock_file_ = dir_.parent_path() / (name + "-clock");
        set_clock(0);
        game_ = spawn({TERVALOR_WINDOW}, dir_.string(),
                      {server_.env(), "LD_PRELOAD=" + faketime, "FAKETIME_TIMESTAMP_FILE=" + clock_file_.string(),
                       "FAKETIME_NO_CACHE=1", "FAKETIME_DONT_FAKE_MONOTONIC=1", "SDL_AUDIODRIVER=dummy",
                       "HOME=" + home_.string()});
        window_ = find_window(server_, "^Tervalor$", 20000);
        if (window_.empty()) ADD_FAILURE() << "no window named Tervalor";
    }

    ~game_session() {
        if (game_.pid > 0) {
            ::kill(game_.pid, SIGKILL);
            wait_exit(game_, 5000);
        }
    }

    bool ready() const { return !window_.empty(); }

    // The action is taken once the one before it has been, and once the
    // game has seen its clock at the action's second.
    void act(const action& a) {
        if (!seen_) expect_same_screen("after " + entries_.back().line);
        int next = clock_ + 1;
        if (a.second >= 0)
            while (next % 60 != a.second) ++next;
        set_clock(next);
        expect_same_screen("the clock at " + date_time(next) + " before " + a.script);
        entries_.push_back({a.script, next});
        xdotool(server_, a.xdotool);
        seen_ = false;
        ++step_;
    }

    // A click at screen pixel (x, y) with button 1 (left) or 3 (right).
    void click(int x, int y, int button = 1) {
        std::string which = button == 1 ? "left" : button == 3 ? "right" : "middle";
        act({{"mousemove", "--window", window_, std::to_string(2 * x + 1), std::to_string(2 * y + 1), "click",
              std::to_string(button)},
             "click " + std::to_string(x) + " " + std::to_string(y) + " " + which});
    }

    // Waits until the window shows what the headless program shows at this
    // point of the script.
    void expect_same_screen(const std::string& what, int timeout_ms = 15000) {
        const image& expected = headless_shot();
        const std::int64_t end = now_ms() + timeout_ms;
        image last;
        while (now_ms() < end) {
            last = window_shot(server_, window_);
            if (!last.empty() && differing_pixels(last, expected) == 0) {
                seen_ = true;
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
        // Whether the window still changes, and where the game is.
        std::this_thread::sleep_for(500ms);
        const long moving = differing_pixels(last, window_shot(server_, window_));
        const std::string wchan = read_file("/proc/" + std::to_string(game_.pid) + "/wchan");
        ADD_FAILURE() << "the window changed by " << moving << " pixels in half a second; the game waits in "
                      << wchan;
        fs::path out = dir_.parent_path() / (name_ + "-" + std::to_string(step_));
        write_png_file(out.string() + "-window.png", last);
        write_png_file(out.string() + "-headless.png", expected);
        ADD_FAILURE() << what << ": the window never showed the headless screen ("
                      << differing_pixels(last, expected) << " pixels differ); see " << out.string()
                      << "-window.png and -headless.png";
        seen_ = true;
    }

    // The game ends by itself: its exit status (-1 if it does not end).
    int wait_end(int timeout_ms = 10000) { return wait_exit(game_, timeout_ms); }

    const fs::path& dir() const { return dir_; }

    // The headless program's folder after the whole script.
    fs::path headless_dir_after_all() {
        fs::path d = game_dir(name_ + "-headless-end");
        last_status_ = run_headless(d, script_text());
        return d;
    }
    int last_status() const { return last_status_; }

private:
    struct entry {
        std::string line;
        int second; // the second the game's clock showed when it was sent
    };

    // The window's clock from now on, written whole under another name and
    // then put in place, so that the game never reads half of it.
    void set_clock(int second) {
        const fs::path part = clock_file_.string() + ".new";
        std::ofstream(part) << date_time(second) << "\n";
        fs::rename(part, clock_file_);
        clock_ = second;
    }

    std::string script_text() const {
        std::string text = clock_line(0) + "\n";
        // A cycle of the input wait at that time before the action, as
        // the window waited before the test sent it: the status line
        // shows the second the action came in.
        for (const entry& e : entries_) text += clock_line(e.second) + "\nwait 200\n" + e.line + "\n";
        return text;
    }

    // What the headless program shows after the script so far, once a
    // cycle of its input wait has seen the clock as it is now.
    const image& headless_shot() {
        const std::string text = script_text() + clock_line(clock_) + "\nwait 200\nshot shot.png\n";
        auto it = cache_.find(text);
        if (it != cache_.end()) return it->second;
        fs::path d = game_dir(name_ + "-headless");
        run_headless(d, text);
        return cache_[text] = read_png_file(d / "shot.png");
    }

    std::string name_;
    xvfb server_;
    fs::path dir_, home_, clock_file_;
    child game_;
    std::string window_;
    int clock_ = 0;     // the second the window's clock stands at
    bool seen_ = true;  // the last action's screen was seen
    std::vector<entry> entries_;
    int step_ = 0;
    int last_status_ = -1;
    std::map<std::string, image> cache_;
};

} // namespace

TEST(window_game, the_first_screen_then_q_ends_the_program) {
    game_session g("quit");
    ASSERT_TRUE(g.ready());
    g.expect_same_screen("the first screen that waits for input");
    g.act(key("q", "q"));
    EXPECT_EQ(g.wait_end(), 0) << "Q did not end the program";
    // Leaving empties the work file.
    EXPECT_TRUE(fs::exists(g.dir() / "TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size(g.dir() / "TRAVAIL.FIC"), 0u);
}

TEST(window_game, options_by_keys_and_clicks_then_escape_and_o) {
    game_session g("options");
    ASSERT_TRUE(g.ready());
    g.expect_same_screen("the main menu");
    g.act(key("a", "a")); // the opponent: another person
    g.expect_same_screen("after A");
    g.click(360, 12); // "Recouvre:" flips
    g.expect_same_screen("after a click on Recouvre");
    g.act(key("t", "t")); // the board size editor
    g.expect_same_screen("the size editor");
    g.act(key("Right", "Right"));
    g.act(key("Right", "Right"));
    g.expect_same_screen("the size two up");
    g.act(key("Return", "Enter"));
    g.expect_same_screen("the size editor closed");
    g.act(key("c", "c")); // the configuration
    g.expect_same_screen("the configuration menu");
    g.click(560, 185); // the sound setting flips
    g.expect_same_screen("after a click on the sound setting");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("back from the configuration");
    g.click(600, 30, 3); // help on "Sauvegarde:" asked with the right button
    g.expect_same_screen("after a right click");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("help closed");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("the question before leaving");
    g.act(key("o", "o"));
    EXPECT_EQ(g.wait_end(), 0) << "Escape and O did not end the program";
    // Both runs leave the same files.
    fs::path h = g.headless_dir_after_all();
    EXPECT_EQ(g.last_status(), 0);
    for (const char* f : {"CONFIGUR.MAT", "LISTFICH.FIC", "SCORES.FIC", "TRAVAIL.FIC"})
        EXPECT_EQ(read_file(g.dir() / f), read_file(h / f)) << f;
}

TEST(window_game, two_people_play_a_few_moves_ask_for_help_and_leave) {
    game_session g("play");
    ASSERT_TRUE(g.ready());
    g.expect_same_screen("the main menu");
    g.act(key("a", "a")); // two people
    g.expect_same_screen("the opponent is another person");
    g.act(key("n", "n"));
    g.expect_same_screen("a new game waits for its launch");
    g.act(key("Return", "Enter", 1)); // the board is dealt in second 1 of a minute, the left side first
    g.expect_same_screen("the game is launched");
    // The left side chooses the row of three and lays it; then the right
    // side chooses the same shape and tries a cell.
    g.click(60, 128);
    g.expect_same_screen("the left side holds a block");
    g.click(337, 377);
    g.expect_same_screen("the left side's block on the board");
    g.click(570, 128);
    g.expect_same_screen("the right side holds a block");
    g.click(200, 200);
    g.expect_same_screen("the right side's move");
    g.act(key("F1", "F1"));
    g.expect_same_screen("help");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("help closed");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("the question to save the game");
    g.act(key("n", "n"));
    g.expect_same_screen("back at the menu");
    g.act(key("Escape", "Escape"));
    g.expect_same_screen("the question before leaving");
    g.act(key("o", "o"));
    EXPECT_EQ(g.wait_end(), 0);
    fs::path h = g.headless_dir_after_all();
    EXPECT_EQ(g.last_status(), 0);
    for (const char* f : {"CONFIGUR.MAT", "LISTFICH.FIC", "SCORES.FIC", "TRAVAIL.FIC"})
        EXPECT_EQ(read_file(g.dir() / f), read_file(h / f)) << f;
}
