// The headless program run as a child under watch, for the fault tests:
//
//   - killed (SIGKILL) just before its Nth change to a file of the game
//     directory, or half-way through its Nth write (half the bytes reach
//     the file, then the kill), as a power cut would;
//   - on a full disk: from its Nth write to a file of the game directory
//     on, every write fails with ENOSPC;
//   - without the power of root over file permissions, so that a read-only
//     file stays read-only even when the tests run as root.
//
// The watch is ptrace: each system call of the child stops it on the way in
// and out.  A change to a file is a write (write, pwrite64, writev,
// pwritev) to a file of the game directory, an open that creates or
// truncates one, a rename, an unlink or a truncate there; PNG shots do not
// count.  Nothing of the program is changed for the test: it is the very
// executable the player runs headless.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/support.h"

namespace robust {

struct watch {
    long kill_before_step = 0; // SIGKILL on entering the Nth change (1..), 0 never
    long tear_write = 0;       // the Nth write (1..) writes half its bytes, then SIGKILL; 0 never
    long full_from_write = 0;  // from the Nth write (1..) on, writes fail with ENOSPC; 0 never
    bool no_dac_override = false; // file permissions bind the child even as root
    int timeout_s = 60;
    std::atomic<int>* child = nullptr; // when given, the program's process id once it runs
};

struct outcome {
    int exit_code = -1;        // the program's exit status; -1 when it was killed
    bool killed = false;       // killed by the watch (or by the time-out)
    bool timed_out = false;
    long steps = 0;            // changes to game files seen (up to the kill)
    long writes = 0;           // of them, writes
    std::vector<std::string> log; // each change: "write SAUVEG01.TMP 1000", "rename ..."
    std::string err;           // the program's standard error
};

namespace detail {

inline std::string read_child_string(pid_t pid, unsigned long long addr) {
    std::string s;
    char buf[256];
    for (int chunk = 0; chunk < 16; ++chunk) {
        iovec local{buf, sizeof buf};
        iovec remote{reinterpret_cast<void*>(addr + chunk * sizeof buf), sizeof buf};
        const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (n <= 0) break;
        const void* end = std::memchr(buf, 0, static_cast<std::size_t>(n));
        if (end != nullptr) {
            s.append(buf, static_cast<const char*>(end) - buf);
            return s;
        }
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

// The file an open descriptor of the child names, or "".
inline std::string fd_path(pid_t pid, long long fd) {
    char link[64], target[PATH_MAX + 1];
    std::snprintf(link, sizeof link, "/proc/%d/fd/%lld", static_cast<int>(pid), fd);
    const ssize_t n = ::readlink(link, target, PATH_MAX);
    if (n <= 0) return "";
    return std::string(target, static_cast<std::size_t>(n));
}

// The name inside dir of a path the child gave (relative to its current
// directory, the game directory), or "" when it lies elsewhere.
inline std::string game_name(const std::string& dir, const std::string& path) {
    if (path.empty()) return "";
    std::string name;
    if (path[0] != '/') {
        name = path;
    } else {
        if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
            return "";
        name = path.substr(dir.size() + 1);
    }
    if (name.find('/') != std::string::npos) return "";
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return "";
    return name;
}

} // namespace detail

// Runs tervalor-headless in dir on script_text under the watch.  Its script
// and standard error are kept beside dir (dir + tag + ".script", ".err"), so
// that runs side by side in one directory take different tags.
inline outcome run_watched(const std::string& dir_in, const std::string& script_text, const watch& w,
                           const std::vector<std::string>& extra_args = {}, const std::string& tag = "") {
    outcome out;
    const std::string dir = std::filesystem::weakly_canonical(dir_in).string();
    const std::string script_path = dir + tag + ".script", err_path = dir + tag + ".err";
    write_bytes(script_path, script_text);
    const bool traced = w.kill_before_step > 0 || w.tear_write > 0 || w.full_from_write > 0;

    std::vector<std::string> args = {TERVALOR_HEADLESS};
    for (const auto& a : extra_args) args.push_back(a);
    args.push_back(script_path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return out;
    if (pid > 0 && w.child != nullptr) *w.child = pid;
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(120);
        const int in = ::open("/dev/null", O_RDONLY);
        const int er = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || er < 0) ::_exit(121);
        ::dup2(in, 0);
        ::dup2(er, 1);
        ::dup2(er, 2);
        // A sanitized program under ptrace: its leak check at exit cannot
        // stop the world while it is itself traced.
        if (traced) ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (w.no_dac_override) {
            // Out of the bounding set: not even root's exec gets them back.
            for (int cap : {1 /* CAP_DAC_OVERRIDE */, 2 /* CAP_DAC_READ_SEARCH */, 3 /* CAP_FOWNER */})
                ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        }
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(122);
        ::execv(argv[0], argv.data());
        ::_exit(123);
    }

    std::atomic<bool> done{false}, timed_out{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(w.timeout_s);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            timed_out = true;
            ::kill(pid, SIGKILL);
        }
    });

    int status = 0;
    if (!traced) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        // The stop at exec, then every system call in and out.
        ::waitpid(pid, &status, 0);
        if (WIFSTOPPED(status)) {
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
            bool entering = true;
            bool tear_pending = false, fail_pending = false;
            int deliver = 0;
            for (;;) {
                if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver))) != 0)
                    break;
                deliver = 0;
                if (::waitpid(pid, &status, 0) < 0) break;
                if (WIFEXITED(status) || WIFSIGNALED(status)) break;
                if (!WIFSTOPPED(status)) continue;
                if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                    deliver = WSTOPSIG(status); // the program's own signal
                    continue;
                }
                user_regs_struct r{};
                ::ptrace(PTRACE_GETREGS, pid, nullptr, &r);
                if (!entering) {
                    entering = true;
                    if (fail_pending) {
                        r.rax = static_cast<unsigned long long>(-ENOSPC);
                        ::ptrace(PTRACE_SETREGS, pid, nullptr, &r);
                        fail_pending = false;
                    }
                    if (tear_pending) {
                        out.killed = true;
                        ::kill(pid, SIGKILL);
                        tear_pending = false;
                    }
                    continue;
                }
                entering = false;
                // What this call would change, if anything.
                const long nr = static_cast<long>(r.orig_rax);
                std::string what, name;
                bool is_write = false;
                switch (nr) {
                case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev:
                    name = detail::game_name(dir, detail::fd_path(pid, static_cast<long long>(r.rdi)));
                    what = "write";
                    is_write = true;
                    break;
                case SYS_ftruncate:
                    name = detail::game_name(dir, detail::fd_path(pid, static_cast<long long>(r.rdi)));
                    what = "truncate";
                    break;
                case SYS_open: case SYS_creat: {
                    const long flags = nr == SYS_creat ? (O_CREAT | O_TRUNC) : static_cast<long>(r.rsi);
                    if (flags & (O_CREAT | O_TRUNC)) {
                        name = detail::game_name(dir, detail::read_child_string(pid, r.rdi));
                        what = "open";
                    }
                    break;
                }
                case SYS_openat:
                    if (static_cast<long>(r.rdx) & (O_CREAT | O_TRUNC)) {
                        name = detail::game_name(dir, detail::read_child_string(pid, r.rsi));
                        what = "open";
                    }
                    break;
                case SYS_rename:
                    name = detail::game_name(dir, detail::read_child_string(pid, r.rdi));
                    if (!name.empty()) name += " " + detail::read_child_string(pid, r.rsi);
                    what = "rename";
                    break;
                case SYS_renameat: case SYS_renameat2:
                    name = detail::game_name(dir, detail::read_child_string(pid, r.rsi));
                    if (!name.empty()) name += " " + detail::read_child_string(pid, r.r10);
                    what = "rename";
                    break;
                case SYS_unlink:
                    name = detail::game_name(dir, detail::read_child_string(pid, r.rdi));
                    what = "unlink";
                    break;
                case SYS_unlinkat:
                    name = detail::game_name(dir, detail::read_child_string(pid, r.rsi));
                    what = "unlink";
                    break;
                case SYS_truncate:
                    name = detail::game_name(dir, detail::read_child_string(pid, r.rdi));
                    what = "truncate";
                    break;
                default: break;
                }
                if (name.empty()) continue;
                ++out.steps;
                if (is_write) ++out.writes;
                out.log.push_back(what + " " + name + (is_write ? " " + std::to_string(r.rdx) : ""));
                if (w.kill_before_step > 0 && out.steps == w.kill_before_step) {
                    out.killed = true;
                    ::kill(pid, SIGKILL);
                    continue;
                }
                if (is_write && w.tear_write > 0 && out.writes == w.tear_write && nr == SYS_write) {
                    r.rdx = r.rdx / 2;
                    ::ptrace(PTRACE_SETREGS, pid, nullptr, &r);
                    tear_pending = true;
                }
                if (is_write && w.full_from_write > 0 && out.writes >= w.full_from_write) {
                    r.orig_rax = static_cast<unsigned long long>(-1); // the call is skipped...
                    ::ptrace(PTRACE_SETREGS, pid, nullptr, &r);
                    fail_pending = true; // ...and answers ENOSPC
                }
            }
        }
        while (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            if (::waitpid(pid, &status, 0) < 0) break;
        }
    }
    done = true;
    watchdog.join();
    out.timed_out = timed_out;
    if (timed_out) out.killed = true;
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.err = read_bytes(err_path);
    return out;
}

// A point the test holds a run at: the script takes a shot into a first
// named pipe, then one into a second (both outside the game directory).
// Once the first is drained the program has passed it and waits, touching
// nothing, to open the second, until release.
struct hold {
    std::string first, second;
    explicit hold(const std::string& base) : first(base + ".hold1"), second(base + ".hold2") {
        for (const std::string& p : {first, second}) {
            ::unlink(p.c_str());
            ::mkfifo(p.c_str(), 0600);
        }
    }
    std::string script() const { return "shot " + first + " raw\nshot " + second + " raw\n"; }
    // false when the program did not come to the hold within timeout_ms,
    // or ended before it (when *ended, set once its run is over, is given).
    bool reached(int timeout_ms, const std::atomic<bool>* ended = nullptr) const {
        return drain(first, timeout_ms, ended);
    }
    bool release(int timeout_ms) const { return drain(second, timeout_ms, nullptr); }

    // Reads the shot a program writes into the pipe until the program has
    // closed it.  Only the wait for the writer ends at timeout_ms or when
    // the run is over: a reader that left while the program still meant to
    // write would make its shot fail.
    static bool drain(const std::string& path, int timeout_ms, const std::atomic<bool>* ended) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        bool writer_seen = false, done = false;
        char buf[65536];
        while (!done) {
            if (!writer_seen && (std::chrono::steady_clock::now() >= until || (ended != nullptr && *ended))) break;
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, 20);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) continue;
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) writer_seen = true;
            else if (got == 0 && (p.revents & POLLHUP)) done = true;
        }
        ::close(fd);
        return done;
    }
};

// The files of a game directory and their bytes (PNG shots left out).
inline std::vector<std::pair<std::string, std::string>> snapshot(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) continue;
        files.emplace_back(name, e.is_regular_file() ? read_bytes(e.path().string()) : std::string("<dir>"));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace robust
