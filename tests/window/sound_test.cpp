// The speaker for real: the game's cues played through SDL's disk audio
// driver, which writes the very samples a sound card would get into a file,
// then analysed: the frequencies and lengths of the notes, and no click
// where sound starts, changes or stops.

#include "platform/platform.h"
#include "platform/sdl/speaker.h"
#include "ui/dialogs.h"
#include "window/window_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace window_test;

namespace {

fs::path audio_file;
std::vector<std::int16_t> samples;
platform::sdl::speaker_format format;

struct note {
    double hz;
    double ms;
};

// One stretch of sound between silences.
struct segment {
    std::size_t begin = 0, end = 0; // samples [begin, end)
    std::vector<note> notes;
};

std::vector<std::int16_t> read_samples(const fs::path& p) {
    std::string bytes = read_file(p);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// The notes of a stretch of sound, from the zero crossings of the wave.
std::vector<note> notes_of(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end, double rate) {
    std::vector<double> crossings;
    for (std::size_t i = begin + 1; i < end; ++i) {
        double a = s[i - 1], b = s[i];
        if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    struct group {
        std::size_t first, last; // crossings [first, last]
        double mean;
    };
    std::vector<group> groups;
    for (std::size_t j = 0; j + 1 < crossings.size(); ++j) {
        double len = crossings[j + 1] - crossings[j];
        if (!groups.empty() && groups.back().last == j && std::abs(len - groups.back().mean) <= 0.02 * groups.back().mean) {
            group& g = groups.back();
            std::size_t n = g.last - g.first;
            g.mean = (g.mean * n + len) / (n + 1);
            g.last = j + 1;
        } else {
            groups.push_back({j, j + 1, len});
        }
    }
    // Half-periods that straddle a change of note form groups of one.
    std::vector<group> real;
    for (const group& g : groups)
        if (g.last - g.first >= 3) real.push_back(g);
    std::vector<double> bounds{static_cast<double>(begin)};
    for (std::size_t k = 0; k + 1 < real.size(); ++k) {
        const group &a = real[k], &b = real[k + 1];
        double c0 = crossings[a.last], c1 = crossings[b.first];
        double t = c0;
        if (b.first > a.last) {
            // The change at t inside [c0, c1]: the wave ran (t - c0) at the
            // old period and (c1 - t) at the new one, half a period in all.
            double lo = a.mean, ln = b.mean;
            if (std::abs(1 / lo - 1 / ln) > 1e-9) t = (1 - c1 / ln + c0 / lo) / (1 / lo - 1 / ln);
            t = std::clamp(t, c0, c1);
        }
        bounds.push_back(t);
    }
    bounds.push_back(static_cast<double>(end));
    std::vector<note> out;
    for (std::size_t k = 0; k < real.size(); ++k)
        out.push_back({rate / (2 * real[k].mean), (bounds[k + 1] - bounds[k]) * 1000.0 / rate});
    return out;
}

std::vector<segment> segments_of(const std::vector<std::int16_t>& s, double rate) {
    std::vector<segment> out;
    const std::size_t quiet = static_cast<std::size_t>(rate * 0.005); // 5 ms of silence ends a stretch
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == 0) ++i;
        if (i >= s.size()) break;
        segment g;
        g.begin = i;
        std::size_t last = i, zeros = 0;
        for (; i < s.size() && zeros < quiet; ++i) {
            if (s[i] != 0) {
                last = i;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
        g.end = last + 1;
        g.notes = notes_of(s, g.begin, g.end, rate);
        out.push_back(g);
    }
    return out;
}

// The cues recorded once for the tests of this process that need them.
void record() {
    static bool done = false;
    if (done) return;
    done = true;
    fs::path dir = fs::current_path() / "window-sound";
    fs::remove_all(dir);
    fs::create_directories(dir);
    audio_file = dir / "speaker.raw";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 1);
    platform::start(0, nullptr);
    format = platform::sdl::speaker_output();
    // The cues as the game plays them, apart; then the same with the
    // sound setting off, which must stay silent.
    sound_on = 1;
    platform::delay_ms(100);
    beep();
    platform::delay_ms(300);
    buzz();
    platform::delay_ms(300);
    prompt_tune();
    platform::delay_ms(300);
    error_tune();
    platform::delay_ms(300);
    failure_tune();
    platform::delay_ms(300);
    sound_on = 0;
    beep();
    failure_tune();
    platform::delay_ms(300);
    platform::stop();
    samples = read_samples(audio_file);
}

const std::vector<std::vector<note>> expected_cues = {
    {{1500, 40}},
    {{500, 200}},
    {{300, 100}, {500, 200}, {700, 100}},
    {{300, 100}, {500, 200}, {300, 100}, {700, 100}, {1000, 300}},
    {{300, 100}, {500, 100}, {300, 200}, {200, 200}, {150, 200}},
};

} // namespace

TEST(window_sound, the_cues_have_their_frequencies_and_lengths_within_two_percent) {
    record();
    ASSERT_GT(format.rate, 0) << "the disk audio driver did not open";
    std::vector<segment> segs = segments_of(samples, format.rate);
    ASSERT_EQ(segs.size(), expected_cues.size()) << "the sound setting off must keep the speaker silent";
    for (std::size_t c = 0; c < segs.size(); ++c) {
        const auto& got = segs[c].notes;
        const auto& want = expected_cues[c];
        ASSERT_EQ(got.size(), want.size()) << "cue " << c;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k].hz, want[k].hz, want[k].hz * 0.02) << "cue " << c << " note " << k;
            EXPECT_NEAR(got[k].ms, want[k].ms, want[k].ms * 0.02) << "cue " << c << " note " << k;
        }
    }
}

TEST(window_sound, notes_rise_and_fall_over_the_ramp_without_a_click) {
    record();
    ASSERT_GT(format.rate, 0) << "the disk audio driver did not open";
    std::vector<segment> segs = segments_of(samples, format.rate);
    ASSERT_FALSE(segs.empty());
    const double slope = format.peak / format.ramp * 1.05 + 1; // the most one sample may add
    for (const segment& g : segs) {
        // (k + 2: the first sample of the ramp may sit on the wave's zero.)
        for (int k = 0; k < format.ramp && g.begin + k < g.end; ++k) {
            EXPECT_LE(std::abs(samples[g.begin + k]), slope * (k + 2)) << "rise, sample " << k;
            EXPECT_LE(std::abs(samples[g.end - 1 - k]), slope * (k + 2)) << "fall, sample " << k;
        }
    }
}

TEST(window_sound, a_change_of_note_keeps_the_wave_continuous) {
    record();
    ASSERT_GT(format.rate, 0) << "the disk audio driver did not open";
    // Within a stretch the steps between samples stay those of a
    // band-limited square at its level: never more than twice the peak.
    std::vector<segment> segs = segments_of(samples, format.rate);
    for (const segment& g : segs)
        for (std::size_t i = g.begin + 1; i < g.end; ++i)
            ASSERT_LE(std::abs(samples[i] - samples[i - 1]), 2 * format.peak + 2) << "at sample " << i;
}

TEST(window_sound, the_level_is_moderate) {
    record();
    ASSERT_GT(format.rate, 0) << "the disk audio driver did not open";
    int highest = 0;
    for (std::int16_t v : samples) highest = std::max(highest, std::abs(static_cast<int>(v)));
    EXPECT_GT(highest, 32767 / 10);
    EXPECT_LT(highest, 32767 / 2);
}

TEST(window_sound, the_synthesised_square_starts_each_note_out_of_silence_at_its_period_start) {
    platform::sdl::square_synth s;
    s.rate = 48000;
    s.set(1000);
    std::vector<std::int16_t> a(480);
    s.render(a.data(), static_cast<int>(a.size()));
    // 1000 Hz: 48 samples a period, the first half positive.
    EXPECT_GT(a[10], 0);
    EXPECT_LT(a[10 + 24], 0);
    EXPECT_GT(a[10 + 48], 0);
    s.set(0);
    std::vector<std::int16_t> b(200);
    s.render(b.data(), static_cast<int>(b.size()));
    for (std::size_t i = s.ramp; i < b.size(); ++i) EXPECT_EQ(b[i], 0);
}
