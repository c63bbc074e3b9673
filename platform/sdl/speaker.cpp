// The window's speaker: the square wave synthesised for SDL's audio device.
#include "platform/sdl/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include <dlfcn.h>

namespace platform::sdl {

namespace {

// PolyBLEP: the step of a square wave smoothed over the sample on either
// side of it, which removes most of the aliasing of a naive square.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct change {
    std::int64_t at; // sample index
    int hz;
};

constexpr int queue_size = 64;

struct speaker_device {
    SDL_AudioDeviceID id = 0;
    bool paused = true;
    int buffer = 480;
    square_synth synth;
    // Guarded by the device lock:
    std::int64_t rendered = 0;  // samples produced so far
    change queue[queue_size];
    int head = 0, count = 0;
    // Where the stamps of the main thread meet the sample stream.
    std::int64_t base_sample = 0;
    std::int64_t base_ns = 0;
    std::int64_t last_sound_ns = 0;
};
speaker_device dev;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The game's timeline: the real clock less what the game's delays
// overran (0 <= behind_ns <= late_limit_ns).
struct game_timeline {
    std::int64_t behind_ns = 0;
    std::int64_t delay_began_ns = 0;
};
game_timeline timeline;

void SDLCALL fill(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    int n = len / static_cast<int>(sizeof(std::int16_t));
    while (n > 0) {
        int run = n;
        if (dev.count > 0) {
            std::int64_t until = dev.queue[dev.head].at - dev.rendered;
            if (until <= 0) {
                dev.synth.set(dev.queue[dev.head].hz);
                dev.head = (dev.head + 1) % queue_size;
                --dev.count;
                continue;
            }
            if (until < run) run = static_cast<int>(until);
        }
        dev.synth.render(out, run);
        out += run;
        n -= run;
        dev.rendered += run;
    }
}

// Puts a change into the queue: stamped t on the game's timeline, real the
// real clock now.  out_of_silence: nothing sounds nor waits to sound; the
// note starts a little ahead of what the card has taken (less what it was
// asked for before now), and the notes after it keep their distances from
// it.  Under the device's lock.
void place(std::int64_t t, int hz, std::int64_t real, bool out_of_silence) {
    const std::int64_t rate = static_cast<std::int64_t>(dev.synth.rate);
    if (out_of_silence) {
        dev.base_sample = dev.rendered + 3 * dev.buffer - (real - t) * rate / 1000000000;
        dev.base_ns = t;
    }
    std::int64_t at = dev.base_sample + (t - dev.base_ns) * rate / 1000000000;
    if (at < dev.rendered) {
        // The card took its samples sooner than the clock says: this change
        // comes now, and the later ones keep their distances from it.
        dev.base_sample += dev.rendered - at;
        at = dev.rendered;
    }
    if (dev.count == queue_size) { // full: the oldest change takes effect now
        dev.synth.set(dev.queue[dev.head].hz);
        dev.head = (dev.head + 1) % queue_size;
        --dev.count;
    }
    dev.queue[(dev.head + dev.count) % queue_size] = {at, hz};
    ++dev.count;
}

} // namespace

void square_synth::set(int new_hz) {
    hz = new_hz > 0 ? new_hz : 0;
    if (hz > 0) {
        if (envelope <= 0) phase = 0; // a note out of silence starts its period
        playing_hz = hz;
    }
}

void square_synth::render(std::int16_t* out, int n) {
    const double step = ramp > 0 ? 1.0 / ramp : 1.0;
    const double peak = level * 32767.0;
    for (int i = 0; i < n; ++i) {
        if (hz > 0) envelope = std::min(1.0, envelope + step);
        else envelope = std::max(0.0, envelope - step);
        if (envelope <= 0 || playing_hz <= 0) {
            out[i] = 0;
            continue;
        }
        double dt = playing_hz / rate;
        if (dt > 0.5) dt = 0.5; // above half the sample rate: as loud as it gets
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += blep(phase, dt);
        double half = phase + 0.5;
        if (half >= 1.0) half -= 1.0;
        v -= blep(half, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        out[i] = static_cast<std::int16_t>(std::lround(v * peak * envelope));
    }
}

namespace {

bool open_device() {
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 10 ms a buffer: a whole number of milliseconds, which also keeps
    // SDL's disk writer (used to test the sound) at the pace of the clock.
    want.samples = 480;
    want.callback = fill;
    dev.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev.id == 0) return false;
    dev.synth = square_synth{};
    dev.synth.rate = have.freq;
    dev.synth.ramp = std::max(8, have.freq / 1500); // about two thirds of a millisecond
    dev.buffer = have.samples > 0 ? have.samples : 480;
    dev.rendered = 0;
    dev.head = dev.count = 0;
    dev.paused = true;
    dev.last_sound_ns = now_ns();
    return true;
}

// The device was let go after a long silence, and the sound system with it
// (SDL's ALSA driver, for one, looks for new devices ten times a second as
// long as it runs): both taken again at the next note.
bool resting = false;

// The device opens on a thread of its own, so that the first frames never
// wait for it (a sound system that is not there can take a tenth of a
// second to say so, and as long again to shut down).  Until it is done the
// speaker is silent; a note asked for meanwhile waits for it.
std::thread opener;
std::atomic<bool> opener_done{false};

// Done opening (false while the opener still works).
bool settled() {
    if (!opener.joinable()) return true;
    if (!opener_done.load(std::memory_order_acquire)) return false;
    opener.join();
    return true;
}

void wait_settled() {
    if (opener.joinable()) opener.join();
}

// The ALSA library writes every failure to the terminal ("ALSA lib
// pcm.c:...") unless told otherwise; SDL loads it by this name, so the
// handler set here is the one it uses.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void silence_sound_libraries() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(quiet_alsa);
    // (kept loaded: the library keeps the handler)
}

void open_in_background() {
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok && !open_device()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "tervalor: no sound device (%s): the game runs silent\n", SDL_GetError());
    opener_done.store(true, std::memory_order_release);
}

// Changes asked for while the device is taken again after its rest, with
// their stamps on the game's timeline; the opener places them.
struct stamped {
    std::int64_t t;
    int hz;
};
std::mutex handover;
bool handing_over = false; // guarded by handover, as the two below
stamped handed[queue_size];
int handed_count = 0;

void reopen_in_background() {
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok && !open_device()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    std::lock_guard<std::mutex> lock(handover);
    if (ok) {
        SDL_LockAudioDevice(dev.id);
        const std::int64_t real = now_ns();
        for (int i = 0; i < handed_count; ++i) place(handed[i].t, handed[i].hz, real, i == 0);
        dev.last_sound_ns = real;
        SDL_UnlockAudioDevice(dev.id);
        SDL_PauseAudioDevice(dev.id, 0); // (the first is a note)
        dev.paused = false;
    }
    handed_count = 0;
    handing_over = false;
    opener_done.store(true, std::memory_order_release);
}

} // namespace

void open_speaker() {
    silence_sound_libraries();
    opener_done = false;
    opener = std::thread(open_in_background);
}

void close_speaker() {
    wait_settled();
    if (dev.id != 0) SDL_CloseAudioDevice(dev.id);
    if (dev.id != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    dev.id = 0;
    resting = false;
}

void speaker_tone(int hz) {
    if (opener.joinable()) {
        std::unique_lock<std::mutex> lock(handover);
        if (handing_over) {
            if (handed_count == queue_size) { // (full: the latest change wins)
                std::copy(handed + 1, handed + queue_size, handed);
                --handed_count;
            }
            handed[handed_count++] = {now_ns() - timeline.behind_ns, hz};
            return;
        }
    }
    if (!settled()) {
        if (hz == 0) return; // silent already
        wait_settled();
    }
    if (dev.id == 0 && resting && hz > 0) {
        // Taken again in the background, so that the game never waits for
        // it: the note and the changes after it are stamped meanwhile and
        // handed over, each where it would have been on a device kept open
        // (when the sound system answers within the card's lead; later, the
        // first note starts as soon as it can, at its length).
        resting = false;
        timeline.behind_ns = 0; // (out of silence, as below)
        handed[0] = {now_ns(), hz};
        handed_count = 1;
        handing_over = true;
        opener_done = false;
        opener = std::thread(reopen_in_background);
        return;
    }
    if (dev.id == 0) return;
    const std::int64_t real = now_ns();
    SDL_LockAudioDevice(dev.id);
    const bool out_of_silence = dev.paused || (dev.count == 0 && dev.synth.silent());
    // Nothing sounds, so the timeline goes back on the real clock here
    // without a note heard longer or shorter.
    if (out_of_silence) timeline.behind_ns = 0;
    place(real - timeline.behind_ns, hz, real, out_of_silence);
    dev.last_sound_ns = real;
    SDL_UnlockAudioDevice(dev.id);
    if (dev.paused && hz > 0) {
        SDL_PauseAudioDevice(dev.id, 0);
        dev.paused = false;
    }
}

void speaker_delay_begins() { timeline.delay_began_ns = now_ns(); }

void speaker_delay_ends(int ms) {
    // The real wait is never shorter than asked; what it ran over is kept
    // off the timeline while it stays small.  Past the limit the notes
    // would come later than the card's lead allows: the timeline goes back
    // on the real clock (the note playing then is heard longer).
    const std::int64_t over = now_ns() - timeline.delay_began_ns - std::int64_t{ms} * 1'000'000;
    timeline.behind_ns += std::max<std::int64_t>(over, 0);
    if (timeline.behind_ns > late_limit_ns) timeline.behind_ns = 0;
}

speaker_format speaker_output() {
    wait_settled();
    if (dev.id == 0) return {};
    return {static_cast<int>(dev.synth.rate), dev.synth.ramp, dev.synth.level * 32767.0};
}

void speaker_idle() {
    if (!settled() || dev.id == 0) return;
    SDL_LockAudioDevice(dev.id);
    bool quiet = dev.count == 0 && dev.synth.silent();
    SDL_UnlockAudioDevice(dev.id);
    if (!quiet) return;
    const std::int64_t silent_for = now_ns() - dev.last_sound_ns;
    if (!dev.paused && silent_for > 2'000'000'000LL) {
        SDL_PauseAudioDevice(dev.id, 1);
        dev.paused = true;
    }
    // A paused device still feeds silence to the sound system, on a thread
    // that wakes for every buffer: after a longer while it is let go, so
    // that an idle game costs nothing.
    if (silent_for > 10'000'000'000LL) {
        SDL_CloseAudioDevice(dev.id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        dev.id = 0;
        resting = true;
    }
}

} // namespace platform::sdl
