// After a long silence the window lets the sound device go, and the sound
// system with it (so that an idle game costs nothing), and takes them again
// at the next note, which still sounds, on time and at its length.

#include "platform/platform.h"
#include "platform/sdl/speaker.h"
#include "ui/dialogs.h"
#include "window/window_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace window_test;

namespace {

// Starts the platform with its sound written by SDL's disk driver into a
// file of a fresh folder under the working folder: the file.
fs::path start_on_disk(const std::string& folder) {
    const fs::path dir = fs::current_path() / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "speaker.raw";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    platform::start(0, nullptr);
    return file;
}

std::vector<std::int16_t> samples_of(const fs::path& file) {
    const std::string bytes = read_file(file);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

} // namespace

TEST(window_sound_rest, a_note_after_a_long_silence_still_sounds) {
    const fs::path file = start_on_disk("window-sound-rest");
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
    const std::vector<std::int16_t> s = samples_of(file);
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

// At rest nothing of the sound system runs (no device thread, no driver
// looking for devices); the first note after it starts as soon after it
// was asked for as any note out of silence (the card's lead of three
// buffers, less the moment the device took to open, more what the card took
// before the note was asked for) and lasts its length.
TEST(window_sound_rest, nothing_of_the_sound_runs_at_rest_and_the_next_note_starts_on_time) {
    const fs::path file = start_on_disk("window-sound-rest-threads");
    const platform::sdl::speaker_format f = platform::sdl::speaker_output();
    ASSERT_GT(f.rate, 0) << "the disk audio driver did not open";
    auto sound_threads = [] {
        int n = 0;
        for (const auto& t : fs::directory_iterator("/proc/self/task")) {
            const std::string name = read_file(t.path() / "comm");
            if (name.rfind("SDLAudio", 0) == 0 || name.rfind("SDLHotplug", 0) == 0) ++n;
        }
        return n;
    };
    EXPECT_GT(sound_threads(), 0) << "(the device's thread is not where it is looked for)";
    sound_on = 1;
    beep();
    platform::delay_ms(10500);
    EXPECT_EQ(sound_threads(), 0) << "a thread of the sound system runs at rest";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the sound system was kept at rest";
    const int lead = 3 * 480;  // samples of the card's lead, buffers of 10 ms
    platform::sound(1000);
    platform::delay_ms(100);
    platform::nosound();
    platform::delay_ms(100);
    platform::stop();
    const std::vector<std::int16_t> s = samples_of(file);
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) {
            if (first == s.size()) first = i;
            last = i;
        }
    ASSERT_LT(first, s.size()) << "the note after the rest is silent";
    // The file starts again with the device opened for the note, a moment
    // after the note was asked for.
    EXPECT_GE(static_cast<int>(first), lead - 480) << "the note starts before the card's lead";
    EXPECT_LE(static_cast<int>(first), lead + 3 * 480) << "the note starts late";
    EXPECT_NEAR((last + 1 - first) * 1000.0 / f.rate, 100, 3);
}
