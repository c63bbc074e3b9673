// One copy of the game to a folder, the window too: started in a folder
// another program holds, the window shows the game's message, as the
// headless program does in a folder held the same way, waits for a key and
// ends without touching any file.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/file.h>

using namespace window_test;

namespace {

// The folder held as a running copy of the game holds it; -1 on failure.
int hold_folder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::map<std::string, std::string> files_of(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
    return files;
}

} // namespace

TEST(window_folder, a_second_copy_shows_the_message_waits_for_a_key_and_ends) {
    const fs::path headless_dir = game_dir("held-headless");
    const int headless_hold = hold_folder(headless_dir);
    ASSERT_GE(headless_hold, 0);
    ASSERT_EQ(run_headless(headless_dir, "shot message.png raw\nkey Space\n"), 0)
        << read_file(headless_dir / "stderr.txt");
    ::close(headless_hold);
    const image message = read_png_file(headless_dir / "message.png");
    ASSERT_FALSE(message.empty());

    const fs::path dir = game_dir("held-window");
    const fs::path home = dir.parent_path() / "held-window-home";
    fs::remove_all(home);
    fs::create_directories(home);
    const int hold = hold_folder(dir);
    ASSERT_GE(hold, 0);
    const auto before = files_of(dir);
    xvfb x;
    ASSERT_TRUE(x.start());
    child game = spawn({TERVALOR_WINDOW}, dir.string(), {x.env(), "SDL_AUDIODRIVER=dummy", "HOME=" + home.string()});
    const std::string id = find_window(x, "^Tervalor$", 20000);
    ASSERT_FALSE(id.empty()) << "no window";
    // The bar flashes: wait for the picture of the message.
    bool shown = false;
    for (const std::int64_t end = now_ms() + 15000; !shown && now_ms() < end;)
        shown = differing_pixels(window_shot(x, id), message) == 0;
    EXPECT_TRUE(shown) << "the message of a folder in use";
    EXPECT_TRUE(running(game)) << "it waits for a key";
    xdotool(x, {"key", "space"});
    EXPECT_EQ(wait_exit(game, 10000), 0);
    ::close(hold);
    EXPECT_EQ(files_of(dir), before) << "a file was touched";
}
