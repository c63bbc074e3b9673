// The real program in a window on a virtual X server: closing the window
// (WM_DELETE_WINDOW, as a window manager sends it) during a game asks the
// game's own question; SIGTERM at the menu runs the exit steps; the title
// after F12 reads back in UTF-8; --help and --version; and a session played
// through the window with --record replays in the headless program to the
// same screen and the same files.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xlib.h> // after gtest, whose names its macros would take

using namespace window_test;

namespace {

// What a window manager sends when the player closes the window.
void send_delete_window(const xvfb& x, const std::string& id) {
    Display* d = XOpenDisplay(x.display.c_str());
    ASSERT_NE(d, nullptr);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = std::stoul(id);
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
}

constexpr std::uint32_t grey = 0xAAAAAA, blue = 0x0000AA, red = 0xAA0000;

// The flashing bar of a question over the menu bar's second row.
bool question_shown(const image& s) {
    if (s.empty()) return false;
    int n = 0;
    for (int y = 27; y <= 44; ++y)
        for (int x = 4; x <= 636; ++x) n += s.at(x, y) == blue || s.at(x, y) == red;
    return n > 8000;
}

// The score of the left side (the computer's), as its box shows it.
std::vector<std::uint32_t> left_score(const image& s) {
    std::vector<std::uint32_t> box;
    if (s.empty()) return box;
    for (int y = 51; y <= 65; ++y)
        for (int x = 141; x <= 249; ++x) box.push_back(s.at(x, y));
    return box;
}

// The game screen: the turn's box beside the board.
bool game_shown(const image& s) { return !s.empty() && s.at(570, 340) == 0x5555FF && s.at(570, 380) == 0x5555FF; }

// The help window over the board.
bool help_shown(const image& s) {
    if (s.empty()) return false;
    int n = 0;
    for (int y = 80; y <= 290; ++y)
        for (int x = 335; x <= 625; ++x) n += s.at(x, y) == 0x55FF55;
    return n > 20000;
}

// The main menu: the F1 panel of its welcome screen.
bool menu_shown(const image& s) { return !s.empty() && s.at(50, 140) == 0x55FFFF && !question_shown(s); }

class window_program {
public:
    explicit window_program(const std::string& name, const std::vector<std::string>& args = {}) {
        if (!server_.start()) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        dir_ = game_dir(name);
        home_ = dir_.parent_path() / (name + "-home");
        fs::remove_all(home_);
        fs::create_directories(home_);
        std::vector<std::string> argv{TERVALOR_WINDOW};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ = spawn(argv, dir_.string(), {server_.env(), "SDL_AUDIODRIVER=dummy", "HOME=" + home_.string()}, false,
                      -1, (dir_.parent_path() / (name + "-stderr.txt")).string());
        window_ = find_window(server_, "^Tervalor$", 20000);
        if (window_.empty()) ADD_FAILURE() << "no window named Tervalor";
    }
    ~window_program() {
        if (game_.pid > 0) {
            ::kill(game_.pid, SIGKILL);
            wait_exit(game_, 5000);
        }
    }
    bool ready() const { return !window_.empty(); }
    image shot() { return window_shot(server_, window_); }
    // Waits until the window shows what test() looks for.
    template <typename F> image wait_for(F test, int timeout_ms = 20000) {
        const std::int64_t end = now_ms() + timeout_ms;
        image s;
        while (now_ms() < end) {
            s = shot();
            if (test(s)) return s;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the window never showed what was awaited";
        return s;
    }
    void keys(const std::vector<std::string>& k) {
        std::vector<std::string> args{"key", "--window", window_, "--delay", "60"};
        args.insert(args.end(), k.begin(), k.end());
        xdotool(server_, args);
    }
    // A click at screen pixel (x, y) with X button 1 (left) or 3 (right).
    void click(int x, int y, int button) {
        xdotool(server_, {"mousemove", "--window", window_, std::to_string(2 * x + 1), std::to_string(2 * y + 1),
                          "click", std::to_string(button)});
    }
    void type(const std::string& text) { xdotool(server_, {"type", "--window", window_, "--delay", "60", text}); }
    // Waits for a move of the computer: its score changes from what it was
    // before, and from the one cell of the deal.
    void wait_for_a_move(const image& before) {
        const auto was = left_score(before);
        const auto dealt = left_score(dealt_screen());
        wait_for([&](const image& s) { return game_shown(s) && left_score(s) != was && left_score(s) != dealt; });
    }
    // The screen of a game just dealt, no move made (two people).
    static const image& dealt_screen() {
        static image dealt;
        if (dealt.empty()) {
            fs::path h = game_dir("dealt");
            run_headless(h, "key A\nkey N\nkey Space\nshot dealt.png\n");
            dealt = read_png_file(h / "dealt.png");
        }
        return dealt;
    }
    void close() { send_delete_window(server_, window_); }
    int wait_end(int timeout_ms = 15000) { return wait_exit(game_, timeout_ms); }
    // The exit status when the program ended within timeout_ms, else -1
    // (the program goes on).
    int ended_within(int timeout_ms) {
        const std::int64_t end = now_ms() + timeout_ms;
        while (now_ms() < end) {
            int st = 0;
            if (::waitpid(game_.pid, &st, WNOHANG) == game_.pid) {
                forget_child(game_.pid);
                game_.pid = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    pid_t pid() const { return game_.pid; }
    const fs::path& dir() const { return dir_; }
    const fs::path& home() const { return home_; }
    const xvfb& server() const { return server_; }
    const std::string& window() const { return window_; }

private:
    xvfb server_;
    fs::path dir_, home_;
    child game_;
    std::string window_;
};

// The menu's look, its clock cell left aside.
long differing_outside_clock(const image& a, const image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const bool clock = x >= 101 && x <= 174 && y >= 460 && y <= 474;
            if (!clock && a.at(x, y) != b.at(x, y)) ++n;
        }
    return n;
}

} // namespace

TEST(window_leave, closing_the_window_during_a_game_asks_to_save_and_non_ends_it) {
    window_program g("close-game");
    ASSERT_TRUE(g.ready());
    g.wait_for(menu_shown);
    // Against the computer, a limit of one second a move: the moves pass by
    // themselves.
    g.keys({"l", "Right", "Return", "n", "space"});
    g.wait_for_a_move(g.dealt_screen());
    // Saved under a comment, then another move not saved.
    g.keys({"s", "n"});
    g.type("Essai");
    g.keys({"Return"});
    const image saved = g.wait_for([&](const image&) { return fs::exists(g.dir() / "SAUVEG01.SAV"); });
    g.wait_for_a_move(saved);
    g.close();
    g.wait_for(question_shown);
    EXPECT_TRUE(fs::exists(g.dir() / "SAUVEG01.SAV"));
    g.keys({"n"});
    EXPECT_EQ(g.wait_end(), 0);
    const std::string config = read_file(g.dir() / "CONFIGUR.MAT");
    EXPECT_NE(config.find("SAUVEG01.SAV"), std::string::npos) << "the save in use is not named in CONFIGUR.MAT";
    ASSERT_TRUE(fs::exists(g.dir() / "TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size(g.dir() / "TRAVAIL.FIC"), 0u);
}

TEST(window_leave, sigterm_or_sighup_at_the_menu_runs_the_exit_steps_and_ends_with_status_0) {
    fs::path h = game_dir("signal-headless");
    ASSERT_EQ(run_headless(h, "key Q\n"), 0);
    for (int sig : {SIGTERM, SIGHUP}) {
        window_program g("signal-" + std::to_string(sig));
        ASSERT_TRUE(g.ready());
        g.wait_for(menu_shown);
        ::kill(g.pid(), sig);
        EXPECT_EQ(g.wait_end(), 0) << "signal " << sig;
        for (const char* f : {"CONFIGUR.MAT", "LISTFICH.FIC", "SCORES.FIC", "TRAVAIL.FIC"}) {
            ASSERT_TRUE(fs::exists(g.dir() / f)) << f;
            EXPECT_EQ(read_file(g.dir() / f), read_file(h / f)) << f << ", signal " << sig;
        }
    }
}

// The exit steps' own message (CONFIGUR.MAT cannot be opened) neither holds
// up nor starts again the ending on a signal: the program ends, status 0.
TEST(window_leave, sigterm_while_the_configuration_cannot_be_opened_still_ends_with_status_0) {
    fs::path dir = game_dir("signal-no-configuration");
    fs::remove(dir / "CONFIGUR.MAT");
    fs::create_directory(dir / "CONFIGUR.MAT");
    // The start's message about the file flashes until a key is typed.
    std::ofstream(dir / "script.txt") << "wait 1000\nshot shown.png\nwait 100000000\n";
    child c = spawn({TERVALOR_HEADLESS, "script.txt"}, dir.string(), {}, false, -1, (dir / "stderr.txt").string());
    const std::int64_t end = now_ms() + 20000;
    while (!fs::exists(dir / "shown.png") && now_ms() < end) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(dir / "shown.png"));
    ::kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c, 15000), 0);
    ASSERT_TRUE(fs::exists(dir / "TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size(dir / "TRAVAIL.FIC"), 0u);
}

TEST(window_title, the_f12_title_reads_back_exactly_in_utf8) {
    window_program g("title");
    ASSERT_TRUE(g.ready());
    g.wait_for(menu_shown);
    g.keys({"F12"});
    // The screenshot's file, once written.
    fs::path folder = g.home() / "Pictures" / "Tervalor";
    const std::int64_t end = now_ms() + 10000;
    std::string file;
    while (file.empty() && now_ms() < end) {
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) file = e.path().filename().string();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(file.empty()) << "no screenshot written";
    const std::string title = "Tervalor — capture enregistrée : ~/Pictures/Tervalor/" + file;
    std::string net, wm;
    const std::int64_t until = now_ms() + 5000;
    while (now_ms() < until) {
        net = run_output({"xprop", "-id", g.window(), "_NET_WM_NAME"}, {g.server().env(), "LC_ALL=C.UTF-8"});
        wm = run_output({"xprop", "-id", g.window(), "WM_NAME"}, {g.server().env(), "LC_ALL=C.UTF-8"});
        if (net.find("capture") != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(net, "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"\n");
    EXPECT_EQ(wm, "WM_NAME(UTF8_STRING) = \"" + title + "\"\n");
}

TEST(window_options, help_and_version_print_and_end_and_other_arguments_are_refused) {
    int status = -1;
    const std::string help = run_output({TERVALOR_WINDOW, "--help"}, {}, 10000, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("usage: tervalor [--record FILE | --replay FILE]\n", 0), 0u) << help;
    EXPECT_NE(help.find("--version"), std::string::npos);
    const std::string version = run_output({TERVALOR_WINDOW, "--version"}, {}, 10000, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version, std::string("tervalor ") + TERVALOR_VERSION + "\n");
    for (std::vector<std::string> bad : {std::vector<std::string>{TERVALOR_WINDOW, "--frobnicate"},
                                         {TERVALOR_WINDOW, "--record"},
                                         {TERVALOR_WINDOW, "extra"},
                                         {TERVALOR_WINDOW, "--record", "a", "--replay", "b"}}) {
        EXPECT_EQ(run_output(bad, {"DISPLAY=:nowhere"}, 10000, &status), "");
        EXPECT_EQ(status, 2) << bad[1];
    }
}

TEST(window_record, a_session_recorded_in_the_window_replays_headless_to_the_same_screen_and_files) {
    const fs::path recording = fs::current_path() / "window-games" / "session.rec";
    fs::create_directories(recording.parent_path());
    fs::remove(recording);
    window_program g("record", {"--record", recording.string()});
    ASSERT_TRUE(g.ready());
    g.wait_for(menu_shown);
    // The time limit editor: 3 seconds; a game against the computer.
    g.keys({"l", "Right", "Right", "Right", "Return", "n", "space"});
    g.wait_for_a_move(g.dealt_screen());
    // Saved with a comment typed with accents.
    g.keys({"s", "n"});
    g.type("Fermée à l'écran");
    g.keys({"Return"});
    g.wait_for([&](const image& s) { return fs::exists(g.dir() / "SAUVEG01.SAV") && game_shown(s); });
    // A help page, then back to the game, and out of it.
    g.keys({"F1"});
    g.wait_for(help_shown);
    g.keys({"Escape"});
    g.wait_for([](const image& s) { return game_shown(s) && !help_shown(s); });
    g.keys({"q"});
    image s = g.wait_for([](const image& s) { return question_shown(s) || menu_shown(s); });
    if (question_shown(s)) g.keys({"n"});
    // Help on "Sauvegarde:" by the right button, left by its "Quitter"
    // button with the left one.
    g.wait_for(menu_shown);
    g.click(600, 30, 3);
    g.wait_for(help_shown);
    g.click(590, 302, 1);
    // The menu waits: its picture, then the window closed.
    g.wait_for([](const image& s) { return menu_shown(s) && !help_shown(s); });
    std::this_thread::sleep_for(300ms); // the pointer's last move drawn
    const image window_end = g.shot();
    g.close();
    EXPECT_EQ(g.wait_end(), 0);

    // The recording, a shot added before its close.
    std::string script = read_file(recording);
    const std::size_t close_at = script.rfind("\nclose\n");
    ASSERT_NE(close_at, std::string::npos) << script;
    script.insert(close_at + 1, "shot end.png\n");
    EXPECT_NE(script.find("Fermée à l'écran\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" 600 30 right\n"), std::string::npos) << script;
    fs::path h = game_dir("record-headless");
    EXPECT_EQ(run_headless(h, script), 0) << read_file(h / "stderr.txt");
    const image headless_end = read_png_file(h / "end.png");
    EXPECT_EQ(differing_outside_clock(window_end, headless_end), 0);
    if (differing_outside_clock(window_end, headless_end) != 0) {
        write_png_file(h.parent_path() / "record-window-end.png", window_end);
        ADD_FAILURE() << "see " << (h.parent_path() / "record-window-end.png") << " and " << (h / "end.png");
    }
    for (const char* f : {"CONFIGUR.MAT", "LISTFICH.FIC", "SAUVEG01.SAV", "SCORES.FIC", "TRAVAIL.FIC"}) {
        ASSERT_TRUE(fs::exists(g.dir() / f)) << f;
        EXPECT_EQ(read_file(g.dir() / f), read_file(h / f)) << f;
    }
}

TEST(window_record, a_replay_plays_the_script_in_the_window_and_ignores_the_player) {
    // A game against the computer with a limit of a second a move, saved
    // with a comment, then closed and "non" to the question.
    const std::string script = "clock 2026-02-03 10:20:30.400\nkey L\nkey Right\nkey Enter\nkey N\nkey Space\n"
                               "wait 3000\nkey S\nkey N\ntype Rejouée\nkey Enter\nwait 3000\nclose\nkey N\n";
    fs::path h = game_dir("replay-headless");
    ASSERT_EQ(run_headless(h, script), 0) << read_file(h / "stderr.txt");
    const fs::path file = fs::current_path() / "window-games" / "replay.txt";
    std::ofstream(file) << script;
    window_program g("replay", {"--replay", file.string()});
    ASSERT_TRUE(g.ready());
    // The player's keys and clicks change nothing while it plays.
    g.keys({"q", "a", "Escape"});
    EXPECT_EQ(g.wait_end(30000), 0);
    for (const char* f : {"CONFIGUR.MAT", "LISTFICH.FIC", "SAUVEG01.SAV", "SCORES.FIC", "TRAVAIL.FIC"}) {
        ASSERT_TRUE(fs::exists(g.dir() / f)) << f;
        EXPECT_EQ(read_file(g.dir() / f), read_file(h / f)) << f;
    }
}

TEST(window_record, escape_held_for_a_second_ends_a_replay_and_the_player_takes_over) {
    const fs::path file = fs::current_path() / "window-games" / "long-replay.txt";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "wait 600000\nkey A\n";
    window_program g("replay-escape", {"--replay", file.string()});
    ASSERT_TRUE(g.ready());
    g.wait_for(menu_shown);
    const std::string config_before = read_file(g.dir() / "CONFIGUR.MAT");
    xdotool(g.server(), {"keydown", "--window", g.window(), "Escape"});
    // Q leaves the program once the replay has let the player in.
    int status = -1;
    const std::int64_t end = now_ms() + 15000;
    while (status < 0 && now_ms() < end) {
        g.keys({"q"});
        status = g.ended_within(200);
    }
    xdotool(g.server(), {"keyup", "--window", g.window(), "Escape"});
    EXPECT_EQ(status, 0) << "Q never reached the game";
    // The replay's own key never came: the opponent is as it was.
    EXPECT_EQ(read_file(g.dir() / "CONFIGUR.MAT").substr(0, 60), config_before.substr(0, 60));
}

TEST(window_leave, alt_f4_with_no_window_manager_closes_as_quitter_does) {
    window_program g("alt-f4");
    ASSERT_TRUE(g.ready());
    g.wait_for(menu_shown);
    g.keys({"alt+F4"});
    EXPECT_EQ(g.wait_end(), 0);
    ASSERT_TRUE(fs::exists(g.dir() / "TRAVAIL.FIC"));
    EXPECT_EQ(fs::file_size(g.dir() / "TRAVAIL.FIC"), 0u);
}
