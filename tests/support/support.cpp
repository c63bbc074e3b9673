// The tests' shared helpers: scratch game folders, headless runs, PNG shots, golden images.
#include "support/support.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes one path component of any name: "Programs/ToolVersion" becomes "Programs_ToolVersion", so
// a slash cannot open a further directory level. Different names can give the same result, as
// "a/b" and "a_b" do. The cast is needed because isalnum is undefined for negative char values.
std::string sanitize(std::string s) {
    for (char& c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) c = '_';
    return s;
}

fs::path absolute_path(const std::string& p) { return fs::absolute(fs::path(p)); }

} // namespace

// ---------------------------------------------------------------- game directory
std::string make_game_dir(const std::string& name) {
    fs::path base = fs::current_path() / "scratch";
    // The pointer is null when no test is running; the directory is then scratch/<name>, without
    // the level that keeps tests apart.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        base /= sanitize(std::string(info->test_suite_name()) + "." + info->name());
    fs::path dir = base / sanitize(name);
    std::error_code ec;
    // Errors of the removal are ignored, while create_directories throws on failure and so stops
    // the test.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fs::path data = fs::path(TERVALOR_SOURCE_DIR) / "data";
    // Without a data folder the game directory simply stays empty. Subdirectories of data are not
    // copied.
    if (fs::is_directory(data)) {
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    return dir.string();
}

std::string in_dir(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// ---------------------------------------------------------------- the headless program
headless_result run_headless(const std::string& dir, const std::string& script_text,
                             const std::vector<std::string>& extra_args, int timeout_s) {
    headless_result result;
    // The path is made absolute while the parent's working directory still applies: the child
    // changes directory before it starts the program, and relative script and tones paths would
    // then point elsewhere.
    fs::path d = absolute_path(dir);
    std::string script_path = d.string() + ".script";
    std::string tones_path = d.string() + ".tones";
    std::string err_path = d.string() + ".err";
    write_bytes(script_path, script_text);
    std::error_code ec;
    // A program that dies before writing its tones would otherwise leave those of the previous run
    // to be read as its own.
    fs::remove(tones_path, ec);

    std::vector<std::string> args = {TERVALOR_HEADLESS, "--tones", tones_path};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    args.push_back(script_path);
    // These pointers lead into the strings of args, so args must not change from here until execv.
    // The closing null pointer is how execv finds the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Empties the stdio buffers so that the child does not inherit a copy of output still pending.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "run_headless: fork failed: " << std::strerror(errno);
        return result;
    }
    // The child makes only system calls and leaves by _exit, which skips the exit handlers and
    // stream flushing that belong to the test process. An exit_code of 127 thus covers a failed
    // open, chdir or execv.
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::chdir(d.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    bool timed_out = false;
    // waitpid has no time limit of its own, so the child is polled every 2 ms without blocking. An
    // interrupted call is simply tried again.
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // After SIGKILL the blocking wait has collected the child, so no zombie stays. The
            // flag lets the result name the timeout rather than the signal.
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The child has ended by now, so nothing more is being added to either file. A missing one
    // reads as "".
    result.tones = read_bytes(tones_path);
    result.err = read_bytes(err_path);
    if (timed_out) {
        result.exit_code = -1;
        result.err += "\n[run_headless: killed after " + std::to_string(timeout_s) + " s]\n";
    } else if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else {
        result.exit_code = -1;
        if (WIFSIGNALED(status))
            result.err += "\n[run_headless: killed by signal " + std::to_string(WTERMSIG(status)) + "]\n";
    }
    return result;
}

// ---------------------------------------------------------------- images
indexed_image read_png(const std::string& path) {
    // Stays empty until every pixel has been mapped; each failure below returns it as it is, and
    // callers test empty().
    indexed_image out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "read_png: cannot read " << path << ": " << image.message;
        return out;
    }
    // libpng converts whatever the file holds to three bytes per pixel, so palette and RGBA images
    // take the same path below.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "read_png: cannot decode " << path << ": " << image.message;
        png_image_free(&image);
        return out;
    }
    int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    png_image_free(&image);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Packs the pixel as 0xRRGGBB, the form compared with palette_rgb: bytes 170, 0, 0 give
        // 0xAA0000.
        std::uint32_t c = (std::uint32_t(rgb[3 * i]) << 16) | (std::uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
        int index = -1;
        for (int k = 0; k < 16; ++k)
            if (platform::palette_rgb[k] == c) index = k;
        if (index < 0) {
            ADD_FAILURE() << "read_png: " << path << ": pixel (" << i % w << ", " << i / w << ") has colour #"
                          << std::hex << c << ", not one of the 16";
            return out;
        }
        pixels[i] = static_cast<std::uint8_t>(index);
    }
    out.w = w;
    out.h = h;
    out.pixels = std::move(pixels);
    return out;
}

bool write_png(const std::string& path, const indexed_image& image) {
    return platform::png::write_indexed(path.c_str(), image.pixels.data(), image.w, image.h);
}

indexed_image current_screen(bool raw) {
    indexed_image out;
    out.w = platform::screen_width;
    out.h = platform::screen_height;
    out.pixels = headless::screen(raw);
    return out;
}

bool expect_golden(const indexed_image& image, const std::string& name) {
    fs::path dir = fs::path(TERVALOR_TESTS_DIR) / "golden";
    fs::path golden = dir / (name + ".png");
    fs::path actual = dir / (name + "-ACTUAL.png");
    std::error_code ec;
    // Even a golden written successfully returns false, so a new image cannot pass in the run that
    // created it.
    if (!fs::exists(golden)) {
        fs::create_directories(dir, ec);
        bool written = write_png(golden.string(), image);
        ADD_FAILURE() << "golden image " << golden.filename().string()
                      << (written ? " was missing: written now; look at it and commit it" : " missing and cannot be written");
        return false;
    }
    indexed_image expected = read_png(golden.string());
    // read_png has already failed the test with its reason, so nothing is added here.
    if (expected.empty()) return false;
    // Sizes are compared first because the loop below uses one index for both pixel vectors.
    if (expected.w != image.w || expected.h != image.h) {
        write_png(actual.string(), image);
        ADD_FAILURE() << "golden " << name << ": size " << image.w << "x" << image.h << ", expected " << expected.w
                      << "x" << expected.h << "; see " << actual.filename().string();
        return false;
    }
    long differing = 0;
    int first = -1;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] != expected.pixels[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differing;
        }
    }
    if (differing == 0) {
        // Clears away the picture left by an earlier failing run, which would otherwise suggest a
        // difference that is gone.
        fs::remove(actual, ec);
        return true;
    }
    write_png(actual.string(), image);
    // The index turns back into coordinates by the width: 1285 in an image 640 wide is x = 5, y =
    // 2.
    ADD_FAILURE() << "golden " << name << ": " << differing << " pixels differ; first at (" << first % image.w << ", "
                  << first / image.w << "): colour " << int(image.pixels[first]) << ", expected "
                  << int(expected.pixels[first]) << "; see " << actual.filename().string();
    return false;
}

// With both edges included, 466..629 by 435..474 covers 164 * 40 = 6560 pixels. Points outside the
// image read as -1, so they match no colour index.
int count_colour(const indexed_image& image, int left, int top, int right, int bottom, int c) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (image.at(x, y) == c) ++n;
    return n;
}

// ---------------------------------------------------------------- files
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    // For an empty file this insertion sets the fail state of s, but str() still returns "".
    s << in.rdbuf();
    return s.str();
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool file_exists(const std::string& path) {
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// ---------------------------------------------------------------- in process
bool run_more(const std::string& script_text, const std::function<void()>& fn) {
    int line = 0;
    std::string message;
    if (!headless::load_script(script_text, &line, &message)) {
        ADD_FAILURE() << "script line " << line << ": " << message;
        return false;
    }
    // Only the end of the script is caught; other exceptions pass on to the test. When it is
    // thrown, the rest of fn has not run, so results it was to store may still have their initial
    // values. The false does not fail the test by itself: the caller must check it.
    try {
        fn();
    } catch (const headless::script_ended&) {
        return false;
    }
    return true;
}

bool run_script(const std::string& script_text, const std::function<void()>& fn) {
    headless::reset();
    return run_more(script_text, fn);
}
