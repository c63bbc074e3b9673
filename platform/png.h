// PNG files of the 640 x 480 screen: colour indices 0..15 written as a
// palette image in the 16 colours of platform::palette_rgb.  Used by the
// headless shots and the window's screenshots.
#pragma once

#include <cstdint>

namespace platform::png {

// Writes width x height colour indices (row by row, top row first; values
// taken through their low four bits) to path.  Same pixels, same bytes: no
// time stamp or other varying chunk is written.  false when the file cannot
// be written.
bool write_indexed(const char* path, const std::uint8_t* indices, int width, int height);

} // namespace platform::png
