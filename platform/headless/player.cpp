// A script played at the program's input polls, as headless.h describes
// it: actions delivered one at a time, the virtual clock.  The headless
// backend plays its script with it, the window a recording (tervalor
// --replay).
#include "platform/headless/player.h"

#include "platform/headless/headless.h"

#include "platform/png.h"

#include <cstring>

namespace headless {

namespace {

// Polls in a row without any time passing, while a wait is pending, after
// which the wait's time is let pass.
constexpr int idle_poll_limit = 5000;
constexpr int key_only_poll_limit = 50;

} // namespace

std::vector<std::uint8_t> screen(bool raw) {
    std::vector<std::uint8_t> image(platform::screen_width * platform::screen_height);
    if (raw) std::memcpy(image.data(), platform::framebuffer(), image.size());
    else platform::feed::compose_screen(image.data());
    return image;
}

bool player::take_shot(const command& c) {
    std::vector<std::uint8_t> image = screen(c.raw);
    return platform::png::write_indexed(c.file.c_str(), image.data(), platform::screen_width,
                                        platform::screen_height);
}

bool player::apply(const command& c) {
    switch (c.kind) {
    case command::move: platform::feed::pointer(c.x, c.y); break;
    case command::clock:
        clock_base = c.seconds;
        clock_set_ticks = ticks - c.ms; // ms into that second
        break;
    case command::shot: return take_shot(c);
    default: break;
    }
    return true;
}

player::result player::deliver(platform::backend::poll_kind kind) {
    using platform::backend::poll_kind;
    for (;;) {
        if (pending != nullptr) {
            const command& a = *pending;
            switch (a.kind) {
            case command::key:
                if (!key_pushed) {
                    if (a.byte_count == 2) platform::feed::extended(a.bytes[1]);
                    else platform::feed::key(a.bytes[0]);
                    key_pushed = true;
                    return result::more;
                }
                if (platform::feed::keys_pending()) return result::more;
                pending = nullptr; // read to its last byte
                continue;
            case command::polls:
                if (polls_left == 0) {
                    pending = nullptr;
                    continue;
                }
                --polls_left;
                return result::more;
            case command::press:
            case command::release:
                if (kind != poll_kind::mouse) return result::more; // kept for the next mouse poll
                platform::feed::pointer(a.x, a.y);
                if (a.kind == command::press) platform::feed::button_down(a.buttons);
                else platform::feed::button_up(a.buttons);
                pending = nullptr;
                return result::more; // what follows waits for the next poll
            case command::click:
                if (kind == poll_kind::mouse) {
                    platform::feed::pointer(a.x, a.y);
                    platform::feed::button_down(a.buttons);
                    platform::feed::button_up(a.buttons);
                    pending = nullptr;
                    return result::more; // what follows waits for the next poll
                }
                // A key wait never sees the mouse; nor does a loop that only
                // ever tests the keyboard (a flashing message): the click is
                // dropped after that many keyboard tests in a row.
                if (kind == poll_kind::key_wait || ++key_polls > key_only_poll_limit) {
                    pending = nullptr;
                    continue;
                }
                return result::more;
            case command::close:
                if (!key_pushed) {
                    platform::feed::close_request();
                    key_pushed = true;
                    return result::more;
                }
                if (!platform::feed::close_seen()) return result::more;
                pending = nullptr; // the program took notice of it
                continue;
            case command::wait:
                if (ticks >= wait_until) {
                    pending = nullptr;
                    continue;
                }
                if (kind == poll_kind::key_wait || ++idle_polls > idle_poll_limit) {
                    ticks = wait_until;
                    pending = nullptr;
                    continue;
                }
                return result::more;
            default:
                pending = nullptr;
                continue;
            }
        }
        if (next >= script.size()) return result::used_up;
        const command& c = script[next++];
        if (!c.is_action()) {
            if (!apply(c)) {
                failed_shot = &c;
                return result::shot_failed;
            }
            continue;
        }
        pending = &c;
        key_pushed = false;
        idle_polls = 0;
        key_polls = 0;
        if (c.kind == command::click) platform::feed::pointer(c.x, c.y);
        if (c.kind == command::wait) wait_until = ticks + c.ms;
        if (c.kind == command::polls) polls_left = c.ms;
    }
}

const command* player::undelivered() const {
    if (pending != nullptr && pending->kind == command::key && key_pushed && !platform::feed::keys_pending())
        return nullptr;
    if (pending != nullptr && pending->kind == command::close && key_pushed && platform::feed::close_seen())
        return nullptr;
    return pending;
}

void player::install(std::vector<command> commands) {
    script = std::move(commands);
    next = 0;
    pending = nullptr;
    key_pushed = false;
    // Clock and move before the first action: before the program starts.
    while (next < script.size()) {
        const command& c = script[next];
        if (c.kind != command::clock && c.kind != command::move) break;
        apply(c);
        ++next;
    }
}

void player::sleep(int ms) {
    if (ms > 0) {
        ticks += ms;
        idle_polls = 0;
    }
}

std::int64_t player::calendar_seconds() const { return clock_base + (ticks - clock_set_ticks) / 1000; }

platform::date_time player::now() const {
    const std::int64_t elapsed = ticks - clock_set_ticks;
    return platform::feed::civil_from_seconds(clock_base + elapsed / 1000, static_cast<int>(elapsed % 1000 / 10));
}

void player::set_clock(std::int64_t seconds, std::int64_t ms) {
    clock_base = seconds;
    clock_set_ticks = ticks - ms;
}

} // namespace headless
