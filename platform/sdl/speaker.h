// The PC speaker on the sound card: a square wave at the frequency the game
// asks for, band-limited (no aliasing whistle at high notes), with a
// continuous phase from note to note and a short ramp where sound starts or
// stops, so that notes do not click.  The level is moderate: the old
// speaker was loud, a headset is not the place for it.
//
// The game times its notes with delays (sound, delay, nosound), so each
// change is stamped with the moment it was asked for on the game's own
// timeline and lands at the same distance in the sample stream: a 40 ms
// beep lasts 40 ms of samples whatever the size of the sound card's
// buffers, and whatever a busy machine added to the real wait.
//
// Without a sound device the speaker is silent; the game's timing is
// unchanged because the delays are the game's own.
#pragma once

#include <cstdint>

namespace platform::sdl {

// The square wave itself, sample by sample.
struct square_synth {
    double rate = 48000;   // samples a second
    double level = 0.25;   // peak, of full scale
    int ramp = 32;         // samples to rise from silence or fall to it
    int hz = 0;            // frequency asked for (0 = silence)
    int playing_hz = 0;    // frequency of the wave, kept while it fades out
    double phase = 0;      // 0..1 through the period
    double envelope = 0;   // 0..1
    bool silent() const { return hz == 0 && envelope <= 0; }
    void set(int new_hz);
    void render(std::int16_t* out, int n);
};

// Opens the sound device, in the background: the call returns at once.
// Without a device the speaker stays silent (one line on the terminal says
// so).  close_speaker() before SDL quits.
void open_speaker();
void close_speaker();
// A tone (hz > 0) or silence (0), from now on.
void speaker_tone(int hz);
// The game's timeline, on which tone changes are stamped: the real clock,
// except that a delay of the game moves it on by exactly its length.  The
// window calls speaker_delay_begins() as a delay starts and
// speaker_delay_ends(ms) when it is over.  A wait that ran later than the
// timeline by more than late_limit_ns puts the timeline back on the real
// clock.
void speaker_delay_begins();
void speaker_delay_ends(int ms);
constexpr long long late_limit_ns = 25'000'000;
// Called now and then from the main loop: lets the device rest after a
// while of silence, so that an idle game costs no sound processing.
void speaker_idle();

// What the device was opened with (rate 0 when there is no device).
struct speaker_format {
    int rate = 0;       // samples a second, mono, signed 16-bit
    int ramp = 0;       // samples of the rise and fall
    double peak = 0;    // highest sample value of a note
};
speaker_format speaker_output();

} // namespace platform::sdl
