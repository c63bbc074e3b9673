// The real game in a real window, driven through a virtual X server with
// xdotool, step by step beside the headless program run on the same
// script: at every step the window's picture, scaled down to 640 x 480,
// must equal the headless shot pixel for pixel.
//
// Both runs see the same date: the window runs under faketime from
// 2026-01-01 12:00:00 at the real pace; the headless script sets its clock
// to the second the window shows before each shot, and to the second at
// which a key was sent where the game reads the clock (the deal of a new
// board depends on the current second).

#include "window/window_support.h"

#include <gtest/gtest.h>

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

action key(const std::string& keysym, const std::string& name) { return {{"key", keysym}, "key " + name}; }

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
        started_ = now_ms();
        game_ = spawn({"faketime", "-f", "@2026-01-01 12:00:00", TERVALOR_WINDOW}, dir_.string(),
                      {server_.env(), "FAKETIME_DONT_FAKE_MONOTONIC=1", "SDL_AUDIODRIVER=dummy",
                       "HOME=" + home_.string()});
        window_ = find_window(server_, "^Tervalor$", 20000);
        if (window_.empty()) ADD_FAILURE() << "no window named Tervalor";
        script_.push_back("clock 2026-01-01 12:00:00");
    }

    ~game_session() {
        if (running(game_)) {
            ::kill(game_.pid, SIGKILL);
            wait_exit(game_, 5000);
        }
    }

    bool ready() const { return !window_.empty(); }

    // The second the window's clock shows now.
    int second_now() const { return static_cast<int>((now_ms() - started_) / 1000); }

    void act(const action& a) {
        if (a.reads_clock) {
            // The game takes the key within a poll cycle of its sending:
            // the headless run tries the seconds around it.
            pending_clock_ = second_now();
        }
        xdotool(server_, a.xdotool);
        if (a.reads_clock) clock_index_.push_back(script_.size());
        script_.push_back(a.script);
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
        const std::int64_t end = now_ms() + timeout_ms;
        image last;
        image best_headless;
        while (now_ms() < end) {
            last = window_shot(server_, window_);
            int s = second_now();
            for (int shown : {s, s - 1, s + 1}) {
                for (int launch : launch_candidates()) {
                    const image& h = headless_shot(shown, launch);
                    if (best_headless.empty()) best_headless = h;
                    if (!last.empty() && differing_pixels(last, h) == 0) {
                        if (launch >= 0) fixed_launch_ = launch;
                        return;
                    }
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        fs::path out = dir_.parent_path() / (name_ + "-" + std::to_string(step_));
        write_png_file(out.string() + "-window.png", last);
        write_png_file(out.string() + "-headless.png", best_headless);
        ADD_FAILURE() << what << ": the window never showed the headless screen ("
                      << differing_pixels(last, best_headless) << " pixels differ); see " << out.string()
                      << "-window.png and -headless.png";
    }

    // The game ends by itself: its exit status (-1 if it does not end).
    int wait_end(int timeout_ms = 10000) { return wait_exit(game_, timeout_ms); }

    const fs::path& dir() const { return dir_; }

    // The headless program's folder after the whole script.
    fs::path headless_dir_after_all() {
        fs::path d = game_dir(name_ + "-headless-end");
        std::string text;
        for (std::size_t i = 0; i < script_.size(); ++i) text += line(i, -1, fixed_launch_) + "\n";
        last_status_ = run_headless(d, text);
        return d;
    }
    int last_status() const { return last_status_; }

private:
    std::vector<int> launch_candidates() const {
        if (clock_index_.empty()) return {-1};
        if (fixed_launch_ >= 0 && pending_clock_ < 0) return {fixed_launch_};
        int p = pending_clock_ >= 0 ? pending_clock_ : fixed_launch_;
        return {p, p + 1};
    }

    std::string line(std::size_t i, int /*shown*/, int launch) const {
        for (std::size_t k : clock_index_)
            if (k == i && launch >= 0) return clock_line(launch) + "\n" + script_[i];
        return script_[i];
    }

    const image& headless_shot(int shown, int launch) {
        std::string text;
        for (std::size_t i = 0; i < script_.size(); ++i) text += line(i, shown, launch) + "\n";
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
    std::vector<std::string> script_;
    std::vector<std::size_t> clock_index_;
    int pending_clock_ = -1;
    int fixed_launch_ = -1;
    int step_ = 0;
    int last_status_ = -1;
    std::map<std::string, image> cache_;
};

} // namespace

TEST(game, the_first_screen_then_q_ends_the_program) {
    game_session g("quit");
    ASSERT_TRUE(g.ready());
    g.expect_same_screen("the first screen that waits for input");
    g.act(key("q", "q"));
    EXPECT_EQ(g.wait_end(), 0) << "Q did not end the program";
    // Leaving empties the work file.
    EXPECT_TRUE(fs::exists(g.dir() / "TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size(g.dir() / "TRAVAIL.FIC"), 0u);
}

TEST(game, options_by_keys_and_clicks_then_escape_and_o) {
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
    g.click(600, 30, 3); // help on "Sauvegarde:" asked with the right button
    g.expect_same_screen("after a right click");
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
