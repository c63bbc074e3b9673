// The real game in a real window, driven through a virtual X server with
// xdotool, step by step beside the headless program run on the same
// script: at every step the window's picture, scaled down to 640 x 480,
// must equal the headless shot pixel for pixel.
//
// Both runs see the same date: the window runs under faketime from
// 2026-01-01 12:00:00, counted from the moment the test starts it, at the
// real pace; the headless script sets its clock to the second each action
// was taken in (or the one before or after, which are tried too), and to
// the second the window shows before each shot.  The deal of
// a new board depends on the current second: the key that deals is sent
// early in a second.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace window_test;

namespace {

struct action {
    std::vector<std::string> xdotool; // what the player does in the window
    std::string script;               // the same in the headless script
    bool reads_clock = false;         // the game reads the current second on it
};

action key(const std::string& keysym, const std::string& name, bool reads_clock = false) {
    return {{"key", keysym}, "key " + name, reads_clock};
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string clock_line(int second) {
    return "clock 2026-01-01 12:" + two_digits(second / 60) + ":" + two_digits(second % 60);
}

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
        // The game's clock is the real one moved to 2026-01-01 12:00:00 at
        // this moment: an offset, not a start time (which libfaketime would
        // count from whenever the game got going, late on a loaded machine).
        std::tm noon{};
        noon.tm_year = 2026 - 1900;
        noon.tm_mday = 1;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        const auto real = std::chrono::system_clock::now();
        started_ = now_ms();
        const double offset =
            static_cast<double>(std::mktime(&noon)) -
            std::chrono::duration<double>(real.time_since_epoch()).count();
        char faked[32];
        std::snprintf(faked, sizeof faked, "FAKETIME=%+.3f", offset);
        // libfaketime preloaded into the game itself (the faketime command
        // would stand between the test and the game).
        std::string faketime;
        for (const auto& d : fs::directory_iterator("/usr/lib"))
            if (fs::exists(d.path() / "faketime" / "libfaketime.so.1"))
                faketime = (d.path() / "faketime" / "libfaketime.so.1").string();
        if (faketime.empty()) {
            ADD_FAILURE() << "libfaketime is not installed (Debian's faketime package)";
            return;
        }
        game_ = spawn({TERVALOR_WINDOW}, dir_.string(),
                      {server_.env(), "LD_PRELOAD=" + faketime, faked,
                       "FAKETIME_DONT_FAKE_MONOTONIC=1", "SDL_AUDIODRIVER=dummy", "HOME=" + home_.string()});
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

    // The second the window's clock shows now.
    int second_now() const { return static_cast<int>((now_ms() - started_) / 1000); }

    void act(const action& a) {
        if (a.reads_clock) {
            // Sent early in a second, the key is taken within that second.
            const std::int64_t end = now_ms() + 1500;
            while ((now_ms() - started_) % 1000 < 200 || (now_ms() - started_) % 1000 >= 300) {
                if (now_ms() > end) break;
                std::this_thread::sleep_for(5ms);
            }
        }
        entries_.push_back({a.script, second_now(), -1});
        xdotool(server_, a.xdotool);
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
        // The actions not matched yet.  The status line shows the second
        // of the game's last look at its clock before it took the action,
        // which is the second the action was sent in, the one after, or
        // the one before (the game looks, then waits 200 ms for input).
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].chosen < 0) open.push_back(i);
        const std::int64_t end = now_ms() + timeout_ms;
        image last, closest;
        long closest_diff = -1;
        while (now_ms() < end) {
            // The shot takes a while on a loaded machine: the clock it shows
            // lies between the seconds before and after it, give or take one.
            const int before = second_now();
            last = window_shot(server_, window_);
            const int after = second_now();
            closest_diff = -1;
            unsigned combos = 1;
            for (std::size_t k = 0; k < open.size(); ++k) combos *= 3;
            for (unsigned combo = 0; combo < combos; ++combo) {
                // The clock never goes back: each action's second is at
                // least the one of the action before it.
                std::vector<int> clocks;
                int previous = 0;
                const std::size_t first_open = open.empty() ? entries_.size() : open[0];
                for (std::size_t i = 0; i < first_open; ++i) previous = std::max(previous, entries_[i].chosen);
                bool forward = true;
                for (unsigned k = 0, c = combo; k < open.size(); ++k, c /= 3) {
                    clocks.push_back(entries_[open[k]].sent - 1 + static_cast<int>(c % 3));
                    forward = forward && clocks.back() >= previous;
                    previous = clocks.back();
                }
                if (!forward) continue;
                for (int shown = before - 1; shown <= after + 1; ++shown) {
                    const image& h = headless_shot(open, clocks, shown);
                    const long d = differing_pixels(last, h);
                    if (closest_diff < 0 || d < closest_diff) {
                        closest_diff = d;
                        closest = h;
                    }
                    if (!last.empty() && d == 0) {
                        for (std::size_t k = 0; k < open.size(); ++k) entries_[open[k]].chosen = clocks[k];
                        return;
                    }
                }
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
        write_png_file(out.string() + "-headless.png", closest);
        ADD_FAILURE() << what << ": the window never showed the headless screen (" << closest_diff
                      << " pixels differ at best); see " << out.string()
                      << "-window.png and -headless.png";
        for (std::size_t i : open) entries_[i].chosen = entries_[i].sent;
    }

    // The game ends by itself: its exit status (-1 if it does not end).
    int wait_end(int timeout_ms = 10000) { return wait_exit(game_, timeout_ms); }

    const fs::path& dir() const { return dir_; }

    // The headless program's folder after the whole script.
    fs::path headless_dir_after_all() {
        fs::path d = game_dir(name_ + "-headless-end");
        last_status_ = run_headless(d, script_text({}, {}));
        return d;
    }
    int last_status() const { return last_status_; }

private:
    struct entry {
        std::string line;
        int sent;   // the second it was sent in
        int chosen; // the second it was taken in, once a screen matched
    };

    std::string script_text(const std::vector<std::size_t>& open, const std::vector<int>& clocks) const {
        std::string text = clock_line(0) + "\n";
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            int c = entries_[i].chosen >= 0 ? entries_[i].chosen : entries_[i].sent;
            for (std::size_t k = 0; k < open.size(); ++k)
                if (open[k] == i) c = clocks[k];
            // A cycle of the input wait at that time before the action, as
            // the window waited before the test sent it: the status line
            // shows the second the action came in.
            text += clock_line(c) + "\nwait 200\n" + entries_[i].line + "\n";
        }
        return text;
    }

    const image& headless_shot(const std::vector<std::size_t>& open, const std::vector<int>& clocks, int shown) {
        std::string text = script_text(open, clocks);
        text += clock_line(std::max(0, shown)) + "\nwait 200\nshot shot.png\n";
        auto it = cache_.find(text);
        if (it != cache_.end()) return it->second;
        fs::path d = game_dir(name_ + "-headless");
        run_headless(d, text);
        return cache_[text] = read_png_file(d / "shot.png");
    }

    std::string name_;
    xvfb server_;
    fs::path dir_, home_;
    child game_;
    std::string window_;
    std::int64_t started_ = 0;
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
    g.act(key("Return", "Enter", true)); // the board is dealt: the second counts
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
