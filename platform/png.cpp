// The screen written as a 16-colour PNG file with libpng.
#include "platform/png.h"

#include "platform/platform.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace platform::png {

// Writes the screen through libpng's simplified write interface: null pointers and empty sizes are
// refused first, then the palette and a masked copy of the pixels are built and handed to the
// library, whose success is the result.
bool write_indexed(const char* path, const std::uint8_t* indices, int width, int height) {
    if (path == nullptr || indices == nullptr || width <= 0 || height <= 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;

    std::uint8_t colormap[16 * 3];
    for (int i = 0; i < 16; ++i) {
        // Red, green, blue, one byte each: 0xAA5500 is stored as AA, 55, 00.
        colormap[3 * i] = static_cast<std::uint8_t>(palette_rgb[i] >> 16);
        colormap[3 * i + 1] = static_cast<std::uint8_t>(palette_rgb[i] >> 8);
        colormap[3 * i + 2] = static_cast<std::uint8_t>(palette_rgb[i]);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    // The mask keeps each index inside the 16-entry colour map: 0x1F becomes 15.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = indices[i] & 0x0F;

    int ok = png_image_write_to_file(&image, path, 0, pixels.data(), width, colormap);
    png_image_free(&image);
    return ok != 0;
}

} // namespace platform::png
