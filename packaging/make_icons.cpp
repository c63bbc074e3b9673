// Writes the game's icon at the sizes of the hicolor icon theme:
//     tervalor-icons FOLDER  ->  FOLDER/hicolor/NxN/apps/org.tervalor.Tervalor.png
// or at the sizes a web page's manifest names (the web build):
//     tervalor-icons --web FOLDER  ->  FOLDER/tervalor-N.png (N 48, 192, 512)
// The icon is the one the window shows (platform/sdl/icon.cpp).

#include "platform/sdl/icon.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool write_icon(const std::filesystem::path& file, int size) {
    std::filesystem::create_directories(file.parent_path());
    std::vector<std::uint32_t> argb = platform::sdl::icon_pixels(size);
    std::vector<std::uint8_t> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(argb[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(size);
    pi.height = static_cast<png_uint_32>(size);
    pi.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&pi, file.string().c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "tervalor-icons: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool web = argc == 3 && std::strcmp(argv[1], "--web") == 0;
    if (argc != 2 && !web) {
        std::fprintf(stderr, "usage: tervalor-icons FOLDER\n       tervalor-icons --web FOLDER\n");
        return 2;
    }
    if (web) {
        for (int size : {48, 192, 512})
            if (!write_icon(std::filesystem::path(argv[2]) / ("tervalor-" + std::to_string(size) + ".png"), size))
                return 1;
        return 0;
    }
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    for (int size : sizes) {
        std::filesystem::path file = std::filesystem::path(argv[1]) / "hicolor" /
                                     (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                                     "org.tervalor.Tervalor.png";
        if (!write_icon(file, size)) return 1;
    }
    return 0;
}
