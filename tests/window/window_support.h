// Helpers of the tests of the real window: a private virtual X server,
// child processes with a time limit, window screenshots through xwd and
// ImageMagick, PNG decoding and pixel comparison, scratch game folders.
#pragma once

#include "platform/platform.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace window_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- processes
struct child {
    pid_t pid = -1;
    int out_fd = -1; // standard output, when captured
};

// Every child started and not yet reaped.  A test that stops on a failed
// check may leave one running (a game, a window manager, an X server); it is
// ended with the test's process, so that it never keeps ctest's output open
// and hangs the run.
inline std::vector<pid_t>& unreaped_children() {
    static std::vector<pid_t> pids;
    return pids;
}

inline void end_unreaped_children() {
    for (pid_t pid : unreaped_children()) {
        ::kill(-pid, SIGKILL); // its own process group, with what it started
        ::kill(pid, SIGKILL);
    }
    unreaped_children().clear();
}

inline void forget_child(pid_t pid) {
    auto& pids = unreaped_children();
    pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end());
}

// Starts argv[0] (searched on PATH) in folder cwd with the extra
// environment variables env ("NAME=value").  Standard input is /dev/null;
// standard output is captured when capture is set.
inline child spawn(const std::vector<std::string>& argv, const std::string& cwd = {},
                   const std::vector<std::string>& env = {}, bool capture = false, int keep_fd = -1,
                   const std::string& stderr_file = {}) {
    int out[2] = {-1, -1};
    if (capture && ::pipe(out) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        if (!stderr_file.empty()) {
            int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
        }
        if (capture) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
        }
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keep_fd) ::close(fd);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // The list first, so that it outlives the handler that reads it at exit.
    std::vector<pid_t>& unreaped = unreaped_children();
    static const bool ended_at_exit = std::atexit(end_unreaped_children) == 0;
    (void)ended_at_exit;
    if (pid > 0) unreaped.push_back(pid);
    child c;
    c.pid = pid;
    if (capture) {
        ::close(out[1]);
        c.out_fd = out[0];
    }
    return c;
}

// Waits for the child's end at most timeout_ms: its exit status, or -1
// when it had to be killed.
inline int wait_exit(child& c, int timeout_ms) {
    if (c.pid <= 0) return -1;
    const std::int64_t end = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(c.pid, &status, WNOHANG);
        if (r == c.pid) {
            forget_child(c.pid);
            c.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (now_ms() >= end) break;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
    forget_child(c.pid);
    c.pid = -1;
    return -1;
}

inline bool running(const child& c) {
    if (c.pid <= 0) return false;
    int status;
    const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) forget_child(c.pid);
    return r == 0;
}

// Runs a command to its end (at most timeout_ms) and returns its output.
inline std::string run_output(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                              int timeout_ms = 10000, int* status = nullptr) {
    child c = spawn(argv, {}, env, true);
    std::string out;
    const std::int64_t end = now_ms() + timeout_ms;
    char buf[65536];
    while (c.out_fd >= 0) {
        pollfd p{c.out_fd, POLLIN, 0};
        int left = static_cast<int>(end - now_ms());
        if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
        ssize_t n = ::read(c.out_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    if (c.out_fd >= 0) ::close(c.out_fd);
    int s = wait_exit(c, std::max<int>(100, static_cast<int>(end - now_ms())));
    if (status) *status = s;
    return out;
}

// ---------------------------------------------------------------- X server
// A virtual X server of its own: Xvfb picks a free display number and
// reports it once it accepts connections.
struct xvfb {
    child server;
    int number = -1;
    std::string display; // ":N"

    // depth: bits a pixel of the screen; options: more of Xvfb's
    // ("-extension", "MIT-SHM" to leave one out).
    bool start(int width = 1920, int height = 1080, int depth = 24, const std::vector<std::string>& options = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"};
        argv.insert(argv.end(), options.begin(), options.end());
        server = spawn(argv, {}, {}, false, fds[1], "/dev/null");
        ::close(fds[1]);
        // The number and its newline come in two writes: the pipe is read
        // up to the newline, for a server whose second write finds the pipe
        // closed ends there and then.
        std::string text;
        const std::int64_t end = now_ms() + 20000;
        while (text.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            int left = static_cast<int>(end - now_ms());
            if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
            char buf[64];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (text.empty()) {
            stop();
            return false;
        }
        number = std::atoi(text.c_str());
        display = ":" + std::to_string(number);
        return true;
    }

    void stop() {
        if (server.pid > 0) {
            ::kill(server.pid, SIGTERM);
            wait_exit(server, 5000);
        }
    }

    ~xvfb() { stop(); }

    std::string env() const { return "DISPLAY=" + display; }
};

// ---------------------------------------------------------------- images
struct image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel
    bool empty() const { return width == 0; }
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

inline image decode_png(const std::string& bytes) {
    image img;
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&pi, bytes.data(), bytes.size())) return img;
    pi.format = PNG_FORMAT_RGB;
    img.rgb.resize(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, img.rgb.data(), 0, nullptr)) {
        png_image_free(&pi);
        return {};
    }
    img.width = static_cast<int>(pi.width);
    img.height = static_cast<int>(pi.height);
    return img;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline image read_png_file(const fs::path& p) { return decode_png(read_file(p)); }

inline bool write_png_file(const fs::path& p, const image& img) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(img.width);
    pi.height = static_cast<png_uint_32>(img.height);
    pi.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&pi, p.c_str(), 0, img.rgb.data(), 0, nullptr) != 0;
}

// Pixels that differ (all of them when the sizes differ).
inline long differing_pixels(const image& a, const image& b) {
    if (a.width != b.width || a.height != b.height) return std::max<long>(1, long(a.width) * a.height);
    long n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        if (std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0) ++n;
    return n;
}

// ---------------------------------------------------------------- the window
// The id of the first window whose name matches, waiting at most timeout_ms.
inline std::string find_window(const xvfb& x, const std::string& name, int timeout_ms = 15000) {
    const std::int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        std::string out = run_output({"xdotool", "search", "--name", name}, {x.env()}, 5000);
        if (!out.empty()) {
            std::string id = out.substr(0, out.find('\n'));
            if (!id.empty()) return id;
        }
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// The window's picture scaled down to 640 x 480 by sampling, as ImageMagick
// gives it (its own convert: another may come first on PATH).
inline image window_shot(const xvfb& x, const std::string& id, int width = 640, int height = 480) {
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
    std::string cmd = "xwd -silent -id " + std::to_string(std::stoul(id)) + " | /usr/bin/convert xwd:- -sample " +
                      size + " png:-";
    return decode_png(run_output({"sh", "-c", cmd}, {x.env()}, 15000));
}

// The window's picture at its own size.
inline image window_shot_full(const xvfb& x, const std::string& id) {
    std::string cmd = "xwd -silent -id " + std::to_string(std::stoul(id)) + " | /usr/bin/convert xwd:- png:-";
    return decode_png(run_output({"sh", "-c", cmd}, {x.env()}, 15000));
}

inline void xdotool(const xvfb& x, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_output(argv, {x.env()}, 10000);
}

// ---------------------------------------------------------------- the window in this process
// Opens the window backend in the test's own process on server x, with
// HOME the folder home (made empty) and no sound device: the id of its
// window, empty when it did not show.
inline std::string open_window_here(const xvfb& x, const fs::path& home) {
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("DISPLAY", x.display.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::start(0, nullptr);
    return find_window(x, "^Tervalor$");
}

// A 640 x 480 image of colour indices in the palette's colours.
inline image screen_image(const std::uint8_t* pixels) {
    image img;
    img.width = platform::screen_width;
    img.height = platform::screen_height;
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    for (int i = 0; i < img.width * img.height; ++i) {
        const std::uint32_t c = platform::palette_rgb[pixels[i] & 15];
        img.rgb[i * 3] = static_cast<std::uint8_t>(c >> 16);
        img.rgb[i * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
        img.rgb[i * 3 + 2] = static_cast<std::uint8_t>(c);
    }
    return img;
}

// ---------------------------------------------------------------- a clock of the test's
// Debian's libfaketime, to preload into the game so that it sees the date
// and time the test gives it (empty when the package is not installed).
inline std::string libfaketime_path() {
    for (const auto& d : fs::directory_iterator("/usr/lib"))
        if (fs::exists(d.path() / "faketime" / "libfaketime.so.1"))
            return (d.path() / "faketime" / "libfaketime.so.1").string();
    return {};
}

// ---------------------------------------------------------------- game folders
// A fresh folder under the test's working folder, holding the delivered
// data files.
inline fs::path game_dir(const std::string& name) {
    fs::path dir = fs::current_path() / "window-games" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fs::path(TERVALOR_SOURCE_DIR) / "data"))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    return dir;
}

// Runs the headless program on a script in dir; returns its exit status.
inline int run_headless(const fs::path& dir, const std::string& script, const std::vector<std::string>& args = {}) {
    std::ofstream(dir / "script.txt") << script;
    std::vector<std::string> argv{TERVALOR_HEADLESS};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("script.txt");
    child c = spawn(argv, dir.string(), {}, false, -1, (dir / "stderr.txt").string());
    return wait_exit(c, 60000);
}

} // namespace window_test
