// Writes the game's icon at the sizes of the hicolor icon theme:
//     tervalor-icons FOLDER  ->  FOLDER/hicolor/NxN/apps/org.tervalor.Tervalor.png
// The icon is the one the window shows (platform/sdl/icon.cpp).

#include "platform/sdl/icon.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tervalor-icons FOLDER\n");
        return 2;
    }
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    for (int size : sizes) {
        std::filesystem::path dir = std::filesystem::path(argv[1]) / "hicolor" /
                                    (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir);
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
        std::string file = (dir / "org.tervalor.Tervalor.png").string();
        if (!png_image_write_to_file(&pi, file.c_str(), 0, rgba.data(), 0, nullptr)) {
            std::fprintf(stderr, "tervalor-icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
