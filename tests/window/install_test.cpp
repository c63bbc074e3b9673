// Installing and launching: cmake --install into a scratch prefix puts the
// game, its launcher, the data files and the desktop files in place; the
// launcher seeds the player's game folder once and never overwrites it, and
// the installed game starts from an empty home folder.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <sys/stat.h>

using namespace window_test;

namespace {

// Both paths come from the source tree named at build time. The window_launcher tests run the
// script straight from there, with no install before them, and the window_install tests compare
// installed data with the same tree.
const fs::path source = TERVALOR_SOURCE_DIR;
const fs::path launcher = source / "scripts" / "tervalor-launch";
// The files delivered with the game.
const char* const delivered[] = {"CONFIGUR.MAT", "LISTFICH.FIC", "SCORES.FIC", "AIDE.TXT"};

// A stand-in for the game: writes where it was started and exits.
fs::path fake_game(const fs::path& dir) {
    fs::create_directories(dir);
    fs::path p = dir / "fake-tervalor";
    // The temporary stream closes at the end of this statement, so the script is whole on disk
    // before it gets its mode and runs. FAKE_OUT is left for the shell to expand: its value comes
    // from the environment given to launch().
    std::ofstream(p) << "#!/bin/sh\npwd > \"$FAKE_OUT\"\n";
    // A file made by a stream has no execute bit, and without one the launcher could not start it.
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

// Runs the launcher through sh, so the script needs no execute bit in the source tree. The result
// is its exit status; the text it printed goes to out when the caller gives one.
int launch(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* out = nullptr) {
    std::vector<std::string> argv{"sh", launcher.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // No program exits with -1, so a status that was never filled in cannot pass for a real one.
    int status = -1;
    std::string o = run_output(argv, env, 20000, &status);
    if (out) *out = o;
    return status;
}

fs::path build_dir() {
    // The tests run in BUILD/tests.
    fs::path b = fs::current_path().parent_path();
    // The cache file marks the top of a build tree. Anywhere else the result is an empty path,
    // which install_into turns into status -1.
    return fs::exists(b / "CMakeCache.txt") ? b : fs::path();
}

// cmake --install of this build into a fresh prefix; the log on failure.
std::string install_into(const fs::path& prefix, int* status) {
    fs::path build = build_dir();
    if (build.empty()) {
        *status = -1;
        return "not run from the build tree";
    }
    // Files left by an earlier run would satisfy the existence checks even if the install no
    // longer delivered them.
    fs::remove_all(prefix);
    return run_output({"cmake", "--install", build.string(), "--prefix", prefix.string()}, {}, 120000, status);
}

} // namespace

// Two starts in the same home: the first fills an empty folder; before the second, one file is
// changed and another removed, to tell "keep" from "put back".
TEST(window_launcher, seeds_the_game_folder_once_and_never_overwrites_the_players_files) {
    fs::path root = fs::current_path() / "window-launch" / "seed";
    // A folder seeded by an earlier run would hide a first start that copies nothing.
    fs::remove_all(root);
    fs::path home = root / "home", out = root / "where.txt";
    fs::create_directories(home);
    fs::path game = fake_game(root);
    // The empty XDG_DATA_HOME replaces whatever the tester's own session has set, so the launcher
    // falls back to .local/share under the scratch home.
    std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=", "FAKE_OUT=" + out.string()};
    ASSERT_EQ(launch({"--game", game.string(), "--data", (source / "data").string()}, env), 0);
    fs::path folder = home / ".local" / "share" / "tervalor";
    // The newline is the one pwd prints. where.txt lies outside the game folder, so it never mixes
    // with the seeded files.
    EXPECT_EQ(read_file(out), folder.string() + "\n") << "the game runs inside its folder";
    for (const char* name : delivered) {
        ASSERT_TRUE(fs::exists(folder / name)) << name;
        EXPECT_EQ(read_file(folder / name), read_file(source / "data" / name));
    }
    EXPECT_FALSE(fs::exists(folder / "AIDE.src.txt")) << "only the delivered files";
    // The player's settings change; a later start keeps them, and puts back
    // only a file that went missing.
    std::ofstream(folder / "CONFIGUR.MAT", std::ios::trunc) << "the player's own";
    fs::remove(folder / "SCORES.FIC");
    ASSERT_EQ(launch({"--game", game.string(), "--data", (source / "data").string()}, env), 0);
    // Presence decides, not content: the file that differs from the delivered one stays as it is,
    // while the missing one comes back.
    EXPECT_EQ(read_file(folder / "CONFIGUR.MAT"), "the player's own");
    EXPECT_EQ(read_file(folder / "SCORES.FIC"), read_file(source / "data" / "SCORES.FIC"));
}

// Files copied from a DOS disk in lower case are the player's: none of them
// gets a delivered copy beside it in capitals.
TEST(window_launcher, seeds_no_file_the_folder_holds_in_another_letter_case) {
    fs::path root = fs::current_path() / "window-launch" / "case";
    fs::remove_all(root);
    fs::path home = root / "home", out = root / "where.txt";
    fs::path folder = home / ".local" / "share" / "tervalor";
    // The folder exists before the first start here, so the launcher must look at each name and
    // not just at whether there is a folder.
    fs::create_directories(folder);
    // One name is all lower case and the next is mixed, so a launcher that tried only the capital
    // and lower-case spellings would fail on the second.
    std::ofstream(folder / "configur.mat") << "settings from a DOS disk";
    std::ofstream(folder / "Scores.Fic") << "scores from a DOS disk";
    fs::path game = fake_game(root);
    ASSERT_EQ(launch({"--game", game.string(), "--data", (source / "data").string()},
                     {"HOME=" + home.string(), "XDG_DATA_HOME=", "FAKE_OUT=" + out.string()}),
              0);
    // On a file system that tells letter case apart, the capital name is a separate file, there
    // only if the launcher made it.
    EXPECT_FALSE(fs::exists(folder / "CONFIGUR.MAT"));
    EXPECT_FALSE(fs::exists(folder / "SCORES.FIC"));
    EXPECT_EQ(read_file(folder / "configur.mat"), "settings from a DOS disk");
    EXPECT_EQ(read_file(folder / "LISTFICH.FIC"), read_file(source / "data" / "LISTFICH.FIC")) << "the others are seeded";
}

// Both starts write to the same where.txt. The shell's > empties it first, so each check reads the
// place of the latest start, and the two expected places differ.
TEST(window_launcher, takes_xdg_data_home_when_it_is_an_absolute_path) {
    fs::path root = fs::current_path() / "window-launch" / "xdg";
    fs::remove_all(root);
    fs::path home = root / "home", data_home = root / "data-home", out = root / "where.txt";
    fs::create_directories(home);
    fs::path game = fake_game(root);
    ASSERT_EQ(launch({"--game", game.string(), "--data", (source / "data").string()},
                     {"HOME=" + home.string(), "XDG_DATA_HOME=" + data_home.string(), "FAKE_OUT=" + out.string()}),
              0);
    EXPECT_TRUE(fs::exists(data_home / "tervalor" / "CONFIGUR.MAT"));
    EXPECT_EQ(read_file(out), (data_home / "tervalor").string() + "\n");
    // A relative one is not a place: the default is taken.
    ASSERT_EQ(launch({"--game", game.string(), "--data", (source / "data").string()},
                     {"HOME=" + home.string(), "XDG_DATA_HOME=relative/path", "FAKE_OUT=" + out.string()}),
              0);
    EXPECT_EQ(read_file(out), (home / ".local" / "share" / "tervalor").string() + "\n");
}

TEST(window_launcher, says_what_is_missing) {
    std::string out;
    // Without a display: the message on the terminal only.
    int status = launch({"--game", "/nonexistent/tervalor"}, {"HOME=/tmp", "DISPLAY", "WAYLAND_DISPLAY"}, &out);
    // Status 1 is a start that failed, here with a game path that does not exist; status 2 is an
    // option the launcher does not know. With both display variables taken away, no window can
    // open and hold the launcher until the time limit.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(launch({"--bogus"}, {"HOME=/tmp", "DISPLAY", "WAYLAND_DISPLAY"}), 2);
}

// The id of the top-level window titled title, waiting at most timeout_ms
// (xdotool's search does not match titles outside Latin-1's ASCII part).
std::string window_titled(const xvfb& x, const std::string& title, int timeout_ms) {
    const std::int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        const std::string tree = run_output({"xwininfo", "-root", "-children"}, {x.env()}, 5000);
        // xwininfo prints each title between quotes. Searching with them matches the whole title,
        // not a longer one that contains it.
        const std::size_t at = tree.find(" \"" + title + "\"");
        if (at != std::string::npos) {
            // From the match back to the start of its line, past the indent, then up to the next
            // space: a line such as `     0x400001 "Title": ...` gives 0x400001. On the first line
            // rfind finds nothing, and npos + 1 wraps to 0, the start of the text.
            const std::size_t line = tree.rfind('\n', at) + 1;
            const std::size_t id = tree.find_first_not_of(' ', line);
            return tree.substr(id, tree.find(' ', id) - id);
        }
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// The command lines of the children of process pid.
std::vector<std::string> children_commands(pid_t pid) {
    std::vector<std::string> out;
    // Linux lists here the children of one thread, as process numbers separated by spaces. The
    // main thread's list is enough for a shell, which has no other.
    std::istringstream kids(read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    for (std::string kid; kids >> kid;) {
        std::string cmd = read_file("/proc/" + kid + "/cmdline");
        // The kernel separates the arguments with null bytes. As spaces they make one readable
        // line, and a message passed as a single argument stays in one piece for the search.
        std::replace(cmd.begin(), cmd.end(), '\0', ' ');
        out.push_back(cmd);
    }
    return out;
}

// The player's folder cannot be made: a window says so in French, beside
// the terminal's text, until the player closes it; then the launcher ends
// with status 1.
TEST(window_launcher, shows_its_failures_in_a_window) {
    fs::path root = fs::current_path() / "window-launch" / "failures";
    fs::remove_all(root);
    fs::create_directories(root / "file-home" / ".local");
    // The parent itself is a plain file, so no folder can be made under it.
    std::ofstream(root / "file-home" / ".local" / "share") << "a file where the folder should be";
    fs::create_directories(root / "taken-home" / ".local" / "share");
    // Here the parent is fine and only the last name is taken, the one case whose message gains an
    // explanation at its end.
    std::ofstream(root / "taken-home" / ".local" / "share" / "tervalor") << "a file of the game folder's name";
    fs::create_directories(root / "locked-home" / ".local" / "share");
    // Read and execute without write: the launcher can enter the parent but make nothing in it.
    // The folder stays empty, so the remove_all of the next run can still delete it.
    fs::permissions(root / "locked-home" / ".local" / "share",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec);
    struct failure {
        const char* name;
        std::string home;     // "" : HOME unset
        std::string message;  // on the terminal and in the window
    } failures[] = {
        {"a file where the folder should be", (root / "file-home").string(),
         "Impossible de créer le dossier de jeu " + (root / "file-home/.local/share/tervalor").string()},
        {"a file of the game folder's own name", (root / "taken-home").string(),
         "Impossible de créer le dossier de jeu " + (root / "taken-home/.local/share/tervalor").string() +
             " : un fichier porte déjà ce nom."},
        {"an unwritable parent", (root / "locked-home").string(),
         "Impossible de créer le dossier de jeu " + (root / "locked-home/.local/share/tervalor").string()},
        {"HOME unset", "", "Impossible de trouver le dossier de jeu : la variable HOME n'est pas définie."},
    };
    xvfb x;
    ASSERT_TRUE(x.start(1024, 768));
    // The real game is given, so that the folder is the only thing that can fail.
    const std::string game = TERVALOR_WINDOW;
    for (const failure& f : failures) {
        SCOPED_TRACE(f.name);
        const fs::path err = root / "err.txt";
        // Without root's power over permissions, as a player runs it.
        child c = spawn({"setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner", "sh",
                         launcher.string(), "--game", game, "--data", (source / "data").string()},
                        root.string(),
                        {x.env(), f.home.empty() ? "HOME" : "HOME=" + f.home, "XDG_DATA_HOME=", "WAYLAND_DISPLAY"},
                        false, -1, err.string());
        const std::string id = window_titled(x, "Tervalor ne peut pas démarrer", 15000);
        ASSERT_FALSE(id.empty()) << "no window\n" << read_file(err);
        EXPECT_TRUE(running(c)) << "the window waits for the player";
        // The window shows what the launcher gave it.
        bool shown = false;
        // setpriv replaces itself with sh, so c.pid is the launcher's own process and the program
        // showing the window is looked for among its direct children.
        for (const std::string& cmd : children_commands(c.pid)) shown = shown || cmd.find(f.message) != std::string::npos;
        EXPECT_TRUE(shown) << "the window's text";
        // With --window the key goes straight to that window, so no window manager has to give it
        // the keyboard.
        run_output({"xdotool", "key", "--window", id, "Return"}, {x.env()}, 5000);
        // This wait also keeps the cases apart: they share one display and one title, so a window
        // still open would be taken for the next case's.
        EXPECT_EQ(wait_exit(c, 10000), 1);
        // The whole file is compared: the launcher may print this one line and nothing more.
        EXPECT_EQ(read_file(err), "tervalor-launch: " + f.message + "\n");
    }
}

TEST(window_install, puts_the_game_its_launcher_data_and_desktop_files_under_the_prefix) {
    fs::path prefix = fs::current_path() / "window-install" / "files";
    int status = -1;
    std::string log = install_into(prefix, &status);
    ASSERT_EQ(status, 0) << log;
    for (const char* f : {"bin/tervalor", "bin/tervalor-launch", "bin/tervalor-prn", "bin/tervalor-headless",
                          "libexec/tervalor/tervalor-message",
                          "share/man/man6/tervalor.6", "share/man/man6/tervalor-launch.6",
                          "share/man/man1/tervalor-prn.1", "share/man/man1/tervalor-headless.1",
                          "share/man/fr/man6/tervalor.6", "share/man/fr/man6/tervalor-launch.6",
                          "share/man/fr/man1/tervalor-prn.1", "share/man/fr/man1/tervalor-headless.1",
                          "share/applications/org.tervalor.Tervalor.desktop",
                          "share/metainfo/org.tervalor.Tervalor.metainfo.xml",
                          "share/icons/hicolor/16x16/apps/org.tervalor.Tervalor.png",
                          "share/icons/hicolor/48x48/apps/org.tervalor.Tervalor.png",
                          "share/icons/hicolor/256x256/apps/org.tervalor.Tervalor.png"})
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    for (const char* name : delivered) {
        ASSERT_TRUE(fs::exists(prefix / "share" / "tervalor" / name)) << name;
        EXPECT_EQ(read_file(prefix / "share" / "tervalor" / name), read_file(source / "data" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(prefix / "share" / "tervalor" / "AIDE.src.txt"));
    // The installed launcher and pages carry the project's version.
    EXPECT_EQ(run_output({(prefix / "bin" / "tervalor-launch").string(), "--version"}, {}, 20000, &status),
              std::string("tervalor-launch ") + TERVALOR_VERSION + "\n");
    EXPECT_EQ(status, 0);
    // The closing quote is part of the search, so a version 1.2 would not be found in a page that
    // says 1.20.
    EXPECT_NE(read_file(prefix / "share/man/fr/man6/tervalor.6").find(std::string("\"Tervalor ") + TERVALOR_VERSION + "\""),
              std::string::npos);
    // The width is read from the picture itself, since the folder's name alone does not prove the
    // icon's size.
    EXPECT_EQ(read_png_file(prefix / "share/icons/hicolor/48x48/apps/org.tervalor.Tervalor.png").width, 48);

    // The desktop files pass their validators where these are installed.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        std::string v = run_output({"desktop-file-validate",
                                    (prefix / "share/applications/org.tervalor.Tervalor.desktop").string()},
                                   {}, 20000, &status);
        EXPECT_EQ(status, 0) << v;
    }
    if (std::system("command -v appstreamcli >/dev/null 2>&1") == 0) {
        // Without --no-net the result would also depend on the network and on the addresses the
        // file names.
        std::string v = run_output({"appstreamcli", "validate", "--no-net",
                                    (prefix / "share/metainfo/org.tervalor.Tervalor.metainfo.xml").string()},
                                   {}, 20000, &status);
        EXPECT_EQ(status, 0) << v;
    }
}

// The launcher gets neither --game nor --data here, so it has to find the installed game and data
// by itself.
TEST(window_install, the_installed_launcher_starts_the_game_from_an_empty_home) {
    fs::path prefix = fs::current_path() / "window-install" / "launch";
    int status = -1;
    std::string log = install_into(prefix, &status);
    ASSERT_EQ(status, 0) << log;
    fs::path home = fs::current_path() / "window-install" / "home";
    fs::remove_all(home);
    fs::create_directories(home);
    xvfb x;
    ASSERT_TRUE(x.start());
    child game = spawn({(prefix / "bin" / "tervalor-launch").string()}, home.string(),
                       {x.env(), "HOME=" + home.string(), "XDG_DATA_HOME=", "SDL_AUDIODRIVER=dummy"});
    std::string id = find_window(x, "^Tervalor$", 20000);
    // Not an ASSERT: the test must go on to its end, where the game is told to stop.
    EXPECT_FALSE(id.empty()) << "no window";
    fs::path folder = home / ".local" / "share" / "tervalor";
    // Checked only after the wait for the window, because the launcher runs beside the test and
    // fills the folder before it starts the game.
    EXPECT_TRUE(fs::exists(folder / "CONFIGUR.MAT"));
    EXPECT_TRUE(running(game)) << "the game ended by itself";
    ::kill(game.pid, SIGTERM);
    wait_exit(game, 5000);
}
