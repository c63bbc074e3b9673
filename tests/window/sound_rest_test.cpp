// After a long silence the window lets the sound device go (so that an idle
// game costs nothing) and takes it again at the next note, which still
// sounds, at its length.

#include "platform/platform.h"
#include "platform/sdl/speaker.h"
#include "ui/dialogs.h"
#include "window/window_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace window_test;

TEST(window_sound_rest, a_note_after_a_long_silence_still_sounds) {
    fs::path dir = fs::current_path() / "window-sound-rest";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "speaker.raw";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    platform::start(0, nullptr);
    const platform::sdl::speaker_format f = platform::sdl::speaker_output();
    ASSERT_GT(f.rate, 0) << "the disk audio driver did not open";
    sound_on = 1;
    beep();
    platform::delay_ms(10500); // the device rests
    EXPECT_EQ(platform::sdl::speaker_output().rate, 0) << "the device was not let go";
    buzz();                    // 500 Hz, 200 ms, on a device opened again
    platform::delay_ms(200);
    platform::stop();
    // Reopened, the disk driver starts its file again: it holds the buzz.
    std::string bytes = read_file(file);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) {
            if (first == 0) first = i;
            last = i;
        }
    for (std::size_t i = first + 1; i <= last; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    const double ms = (last + 1 - first) * 1000.0 / f.rate;
    EXPECT_NEAR(ms, 200, 4);
    EXPECT_NEAR(crossings / 2.0 / (ms / 1000.0), 500, 10);
}
