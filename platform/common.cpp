// The platform routines the three backends share: the framebuffer, the
// keyboard buffer, the mouse driver, the speaker and clock forwarding, the
// printer port, files, the console and free memory.  The backend supplies
// only the hooks of backend.h.

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/screen_changes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace platform {

namespace {

std::array<std::uint8_t, screen_width * screen_height> frame{};

// ---------------------------------------------------------------- keyboard buffer
constexpr std::size_t key_buffer_size = 32;
std::array<std::uint8_t, key_buffer_size> keys{};
std::size_t key_head = 0, key_count = 0;

void push_key_byte(std::uint8_t b) {
    keys[(key_head + key_count) % key_buffer_size] = b;
    ++key_count;
}

// ---------------------------------------------------------------- mouse driver
// The shape of a reset driver: the standard arrow.
constexpr std::array<std::uint16_t, 32> arrow_words = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

struct mouse_driver {
    bool present = false;       // a reset found a mouse
    int show_count = -1;        // visible at 0
    int x = screen_width / 2, y = screen_height / 2;
    int x_min = 0, x_max = screen_width - 1, y_min = 0, y_max = screen_height - 1;
    int held = 0;               // buttons down now
    int latched = 0;            // pressed since the last read
    std::array<std::uint16_t, 32> shape = arrow_words;
};
mouse_driver mouse;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---------------------------------------------------------------- printer
constexpr const char* printer_file = "IMPRIM.PRN";
std::vector<std::uint8_t> printer_buffer;

// ---------------------------------------------------------------- files
// A handle is the descriptor plus one, so that 0 never names a file.
int fd_of(file_handle h) { return h > 0 ? h - 1 : -1; }

bool plain_name(const char* name) {
    // Only plain names of the current directory: no path, no parent.
    if (name == nullptr || name[0] == 0) return false;
    if (std::strchr(name, '/') != nullptr) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return true;
}

void write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_apart_from_case(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (ascii_upper(*a) != ascii_upper(*b)) return false;
    return *a == *b;
}

// The name a file goes by in the current directory: the name itself when
// the directory holds anything of that name, else the entry that matches it
// apart from letter case (the first in byte order, should there be several),
// else the name itself.
std::string folder_name(const char* name) {
    struct stat st {};
    if (::lstat(name, &st) == 0) return name;
    std::string found;
    if (DIR* d = ::opendir(".")) {
        while (const dirent* e = ::readdir(d))
            if (same_apart_from_case(e->d_name, name) && (found.empty() || found > e->d_name)) found = e->d_name;
        ::closedir(d);
    }
    return found.empty() ? std::string(name) : found;
}

// Opens a file of the folder with flags, never blocking on it (a pipe
// without a writer, a device) and only when it is a regular file; the
// descriptor then blocks as usual.  -1 on failure.
int open_regular(const char* name, int flags) {
    const std::string real = folder_name(name);
    int fd = ::open(real.c_str(), flags | O_BINARY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int now = ::fcntl(fd, F_GETFL);
    if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

// The printer file, for appending: created when missing, never through a link.
int open_printer_file() { return open_regular(printer_file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW); }

// The directory held by claim_folder; -1 when none.
int claimed_folder = -1;

} // namespace

// ---------------------------------------------------------------- screen
std::uint8_t* framebuffer() { return frame.data(); }

// ---------------------------------------------------------------- keyboard
bool key_waiting() {
    feed::flush_printer();
    backend::poll(backend::poll_kind::key_test);
    return key_count > 0;
}

bool key_read_ends(); // leaving.cpp

std::uint8_t read_key() {
    feed::flush_printer();
    while (key_count == 0) {
        if (key_read_ends()) return 27; // a request to leave ends the read as Escape
        backend::poll(backend::poll_kind::key_wait);
    }
    std::uint8_t b = keys[key_head];
    key_head = (key_head + 1) % key_buffer_size;
    --key_count;
    return b;
}

// ---------------------------------------------------------------- mouse
bool mouse_reset() {
    mouse = mouse_driver{};
    mouse.present = backend::mouse_attached();
    if (mouse.present) backend::warp_pointer(mouse.x, mouse.y);
    return mouse.present;
}

void mouse_show() {
    if (mouse.show_count < 0) ++mouse.show_count;
}

void mouse_hide() { --mouse.show_count; }

bool mouse_visible() { return mouse.present && mouse.show_count >= 0; }

void mouse_read(int* buttons, int* x, int* y) {
    feed::flush_printer();
    backend::poll(backend::poll_kind::mouse);
    int b = 0;
    if (mouse.present) {
        b = mouse.held | mouse.latched;
        mouse.latched = 0;
    }
    if (buttons) *buttons = b;
    if (x) *x = mouse.x;
    if (y) *y = mouse.y;
}

void mouse_set_position(int x, int y) {
    mouse.x = clamp(x, mouse.x_min, mouse.x_max);
    mouse.y = clamp(y, mouse.y_min, mouse.y_max);
    if (mouse.present) backend::warp_pointer(mouse.x, mouse.y);
}

void mouse_set_range(int x_min, int x_max, int y_min, int y_max) {
    if (x_min > x_max) std::swap(x_min, x_max);
    if (y_min > y_max) std::swap(y_min, y_max);
    mouse.x_min = x_min;
    mouse.x_max = x_max;
    mouse.y_min = y_min;
    mouse.y_max = y_max;
    mouse.x = clamp(mouse.x, x_min, x_max);
    mouse.y = clamp(mouse.y, y_min, y_max);
}

void mouse_set_shape(const std::uint8_t shape[64]) {
    for (int i = 0; i < 32; ++i)
        mouse.shape[i] = static_cast<std::uint16_t>(shape[2 * i] | (shape[2 * i + 1] << 8));
}

changes::cursor_look changes::current_cursor() {
    cursor_look c;
    c.visible = mouse_visible();
    if (!c.visible) return c;
    c.x = mouse.x;
    c.y = mouse.y;
    c.shape = mouse.shape;
    return c;
}

// ---------------------------------------------------------------- speaker
void sound(int hz) { backend::tone(hz > 0 ? hz : 0); }
void nosound() { backend::tone(0); }

// ---------------------------------------------------------------- time
void delay_ms(int ms) {
    feed::flush_printer();
    backend::sleep_ms(ms > 0 ? ms : 0);
}

date_time now() { return backend::now(); }
std::int64_t calendar_seconds() { return backend::calendar_seconds(); }
std::int64_t ticks_ms() { return backend::ticks_ms(); }

// ---------------------------------------------------------------- printer
std::uint8_t printer_status() {
    feed::flush_printer();
    int fd = open_printer_file();
    if (fd < 0) return 0x08; // I/O error, not ready
    ::close(fd);
    return 0x90; // not busy, selected
}

void printer_write(std::uint8_t byte) {
    printer_buffer.push_back(byte);
    if (printer_buffer.size() >= 4096) feed::flush_printer();
}

void printer_flush() { feed::flush_printer(); }

// ---------------------------------------------------------------- files
file_handle file_open(const char* name, int mode) {
    if (!plain_name(name)) return 0;
    int flags;
    switch (mode) {
    case open_update: flags = O_RDWR | O_NOFOLLOW; break;
    case open_append: flags = O_WRONLY | O_APPEND | O_NOFOLLOW; break;
    case open_create: flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    case open_read: flags = O_RDONLY; break;
    default: return 0;
    }
    int fd = open_regular(name, flags);
    return fd < 0 ? 0 : fd + 1;
}

file_handle file_create_new(const char* name) {
    if (!plain_name(name)) return 0;
    bool refused = false;
    struct stat st {};
    if (::lstat(name, &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(name) != 0)
        refused = errno == EACCES || errno == EPERM || errno == EROFS;
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_BINARY | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd + 1;
    if (errno == EACCES || errno == EPERM || errno == EROFS) refused = true;
    return refused ? -1 : 0;
}

void file_close(file_handle h) {
    if (h > 0) ::close(fd_of(h));
}

long file_seek(file_handle h, long offset) {
    if (h <= 0 || offset < 0) return -1;
    return static_cast<long>(::lseek(fd_of(h), offset, SEEK_SET));
}

long file_seek_end(file_handle h) {
    if (h <= 0) return -1;
    return static_cast<long>(::lseek(fd_of(h), 0, SEEK_END));
}

long file_read(file_handle h, void* buf, long n) {
    if (h <= 0 || n <= 0) return 0;
    long done = 0;
    auto* p = static_cast<std::uint8_t*>(buf);
    while (done < n) {
        ssize_t r = ::read(fd_of(h), p + done, static_cast<std::size_t>(n - done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += r;
    }
    return done;
}

long file_write(file_handle h, const void* buf, long n) {
    if (h <= 0 || n <= 0) return 0;
    long done = 0;
    auto* p = static_cast<const std::uint8_t*>(buf);
    while (done < n) {
        ssize_t w = ::write(fd_of(h), p + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += w;
    }
    return done;
}

bool file_truncate(file_handle h, long length) {
    return h > 0 && length >= 0 && ::ftruncate(fd_of(h), static_cast<off_t>(length)) == 0;
}

bool file_sync(file_handle h) { return h > 0 && ::fsync(fd_of(h)) == 0; }

bool file_exists(const char* name) {
    struct stat st {};
    return plain_name(name) && ::stat(folder_name(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool file_remove(const char* name) { return plain_name(name) && ::unlink(folder_name(name).c_str()) == 0; }

bool file_rename(const char* from, const char* to) {
    return plain_name(from) && plain_name(to) && ::rename(from, folder_name(to).c_str()) == 0;
}

bool file_discard(const char* name) {
    struct stat st {};
    return plain_name(name) && ::lstat(name, &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(name) == 0;
}

bool claim_folder() {
    if (claimed_folder >= 0) ::close(claimed_folder); // a new claim drops the one before
    claimed_folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (claimed_folder < 0) return true; // nothing to lock: the program runs as it always did
    while (::flock(claimed_folder, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held_elsewhere = errno == EWOULDBLOCK;
        ::close(claimed_folder);
        claimed_folder = -1;
        return !held_elsewhere;
    }
    return true;
}

// ---------------------------------------------------------------- memory, console
std::int64_t free_memory() { return backend::free_memory(); }

void console_write(const char* cp437_text) {
    if (cp437_text == nullptr) return;
    std::string utf8 = cp437::to_utf8(cp437_text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

void console_wait_key() {
    if (!::isatty(STDIN_FILENO)) return;
    termios saved{};
    bool raw = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        termios t = saved;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    char c;
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
    if (raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// ---------------------------------------------------------------- life
void start(int argc, char** argv) {
    feed::catch_end_signals();
    backend::start(argc, argv);
}

void stop() {
    backend::tone(0);
    feed::flush_printer();
    backend::stop();
}

// ================================================================ feed
namespace feed {

void key(std::uint8_t ch) {
    if (key_count < key_buffer_size) push_key_byte(ch);
}

void extended(std::uint8_t scan) {
    if (key_count + 2 <= key_buffer_size) {
        push_key_byte(0);
        push_key_byte(scan);
    }
}

void keys(const pc::key_bytes& bytes) {
    for (int i = 0; i < bytes.count; ++i) {
        if (bytes.byte[i] == 0 && i + 1 < bytes.count) extended(bytes.byte[++i]);
        else key(bytes.byte[i]);
    }
}

bool keys_pending() { return key_count > 0; }

void clear_keys() { key_head = key_count = 0; }

void pointer(int x, int y) {
    mouse.x = clamp(x, mouse.x_min, mouse.x_max);
    mouse.y = clamp(y, mouse.y_min, mouse.y_max);
}

void button_down(int mask) {
    mask &= 7;
    mouse.held |= mask;
    mouse.latched |= mask;
}

void button_up(int mask) { mouse.held &= ~(mask & 7); }

int pointer_x() { return mouse.x; }
int pointer_y() { return mouse.y; }

void draw_cursor(std::uint8_t* image) {
    changes::composite(changes::current_cursor(), image, {0, 0, screen_width, screen_height});
}

void compose_screen(std::uint8_t* out) {
    std::memcpy(out, frame.data(), frame.size());
    draw_cursor(out);
}

void flush_printer() {
    if (printer_buffer.empty()) return;
    int fd = open_printer_file();
    if (fd >= 0) {
        write_all(fd, printer_buffer.data(), printer_buffer.size());
        ::close(fd);
    }
    // A printer that is not there loses what it was sent, as a real one would.
    printer_buffer.clear();
}

void reset_all() {
    frame.fill(0);
    changes::mark_all();
    clear_keys();
    mouse = mouse_driver{};
    backend::tone(0);
    flush_printer();
    forget_requests();
}

// Days from the civil date (proleptic Gregorian), after H. Hinnant.
static std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t seconds_from_civil(int year, int month, int day, int hour, int minute, int second) {
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

date_time civil_from_seconds(std::int64_t seconds, int hundredths) {
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t rest = seconds - days * 86400;
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    date_time t{};
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.hundredths = hundredths;
    return t;
}

} // namespace feed

} // namespace platform
