// The game's icon, drawn in its own look: bevelled board cells of the two
// sides, blue on the left and red on the right, in the 16-colour palette.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

// size x size pixels, 0xAARRGGBB, row by row.
std::vector<std::uint32_t> icon_pixels(int size);

} // namespace platform::sdl
