// F12 in the window: the screenshot folder found and the PNG written.
#include "platform/sdl/screenshot.h"

#include "platform/platform.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sdl {

namespace {

// A HOME that is set but empty counts as unset. The user database comes next, and the current
// folder is the last resort, so the result is never a null pointer turned into a string.
std::string home_folder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs ("$HOME/..." or an
// absolute path), or an empty string.
std::string configured_pictures(const std::string& home) {
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored in favour of .config under home.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/') config = c;
    else config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        // The key must be the first thing after any blanks, so a line commented out with # does
        // not match.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string v = line.substr(start + key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // Only a leading $HOME is expanded: with home /home/u, "$HOME/Pics" drops its five
        // characters and becomes /home/u/Pics.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // The first matching line decides: a value that is still not absolute gives up here
        // without reading further.
        if (v.empty() || v[0] != '/') return {};
        while (v.size() > 1 && v.back() == '/') v.pop_back();
        // A folder set to the home folder itself means "none".
        if (v == home) return {};
        return v;
    }
    return {};
}

// Creates each missing parent in turn: for /a/b it makes /a at i = 2 and /a/b at i = 4. Starting
// at 1 keeps the leading slash from yielding an empty name.
bool make_folders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the last component is
    // checked to be a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string screenshot_folder() {
    std::string home = home_folder();
    std::string pictures = configured_pictures(home);
    if (pictures.empty()) pictures = home + "/Pictures";
    return pictures + "/Tervalor";
}

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels) {
    // O_EXCL: never overwrite a file that appeared meanwhile.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // On success f owns the descriptor and fclose closes it; only the failure path closes fd
    // itself.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero and skips
    // the block. ok turns true only after the last write, so a jump leaves it false and control
    // still reaches the cleanup below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, platform::screen_width, platform::screen_height, 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color pal[16];
        // Entries are 0xRRGGBB; each cast keeps the low 8 bits after the shift.
        for (int i = 0; i < 16; ++i) {
            pal[i].red = static_cast<png_byte>(platform::palette_rgb[i] >> 16);
            pal[i].green = static_cast<png_byte>(platform::palette_rgb[i] >> 8);
            pal[i].blue = static_cast<png_byte>(platform::palette_rgb[i]);
        }
        png_set_PLTE(png, info, pal, 16);
        png_write_info(png, info);
        // Two pixels share a byte at 4 bits each, the left one in the high half: indices 3 and 10
        // pack to 0x3A.
        png_byte row[platform::screen_width / 2];
        for (int y = 0; y < platform::screen_height; ++y) {
            const std::uint8_t* s = pixels + y * platform::screen_width;
            for (int x = 0; x < platform::screen_width / 2; ++x)
                row[x] = static_cast<png_byte>(((s[2 * x] & 15) << 4) | (s[2 * x + 1] & 15));
            png_write_row(png, row);
        }
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes what stdio still buffers, so a full disk may show only here. It must come
    // before the unlink decision, which removes a partial file.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string save_screenshot(const std::uint8_t* pixels) {
    std::string folder = screenshot_folder();
    if (!make_folders(folder)) return {};
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    // The stamp is only fine to the second, so further shots within it get -2, -3 and so on up to
    // -99; after that the result is empty.
    for (int n = 1; n < 100; ++n) {
        std::string path = folder + "/tervalor-" + stamp;
        if (n > 1) path += "-" + std::to_string(n);
        path += ".png";
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) continue;
        if (write_indexed_png(path, pixels)) return path;
        // A name taken between the stat and the exclusive open fails with EEXIST, and the loop
        // moves on to the next number.
        if (errno != EEXIST) return {};
    }
    return {};
}

} // namespace platform::sdl
