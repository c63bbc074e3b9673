// F12: the screen saved as a 16-colour PNG in the player's pictures folder
// (XDG_PICTURES_DIR of ~/.config/user-dirs.dirs, else ~/Pictures), under
// Tervalor/, named after the moment it was taken.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl {

// The pictures folder for the screenshots (not created).
std::string screenshot_folder();

// Writes 640 x 480 colour indices into a new file of the folder; returns its
// path, or an empty string when it could not be written.
std::string save_screenshot(const std::uint8_t* pixels);

// Writes 640 x 480 colour indices as a 4-bit palette PNG; false on failure.
bool write_indexed_png(const std::string& path, const std::uint8_t* pixels);

} // namespace platform::sdl
