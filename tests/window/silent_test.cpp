// The window without a sound device: the menu comes as usual, the terminal
// gets one line saying the game runs silent and nothing from the sound
// libraries, and the game plays its cues (silently) and ends as always.

#include "window/window_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

using namespace window_test;

TEST(window_silent, without_a_sound_device_one_line_says_so_and_the_game_runs) {
    xvfb x;
    ASSERT_TRUE(x.start());
    fs::path dir = game_dir("silent");
    const fs::path err = dir / "stderr.txt";
    // ALSA asked for a device that does not exist: what a machine without a
    // sound card gets.
    child game = spawn({TERVALOR_WINDOW}, dir.string(),
                       {x.env(), "SDL_AUDIODRIVER=alsa", "AUDIODEV=tervalor-no-such-device", "HOME=" + dir.string()},
                       false, -1, err.string());
    std::string id = find_window(x, "^Tervalor$", 20000);
    ASSERT_FALSE(id.empty());
    std::string text;
    const std::int64_t end = now_ms() + 10000;
    while (text.find("silent") == std::string::npos && now_ms() < end) {
        std::this_thread::sleep_for(50ms);
        text = read_file(err);
    }
    // A cue on the menu (Escape asks whether to leave: the question beeps),
    // then the answer: the game ends by itself.
    xdotool(x, {"key", "--window", id, "Escape"});
    std::this_thread::sleep_for(500ms);
    xdotool(x, {"key", "--window", id, "o"});
    EXPECT_EQ(wait_exit(game, 10000), 0);
    text = read_file(err);
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, 1) << text;
    EXPECT_NE(text.find("the game runs silent"), std::string::npos) << text;
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}
