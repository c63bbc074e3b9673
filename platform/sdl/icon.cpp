// The game's icon drawn for the window, cell by cell.
#include "platform/sdl/icon.h"

#include "platform/platform.h"

#include <algorithm>

namespace platform::sdl {

namespace {

// Three by three cells: the blue side holds the left, the red side the
// right, and their frontier runs down the middle like a game under way.
constexpr int layout[3][3] = {
    {1, 1, 4},
    {1, 4, 4},
    {1, 1, 4},
};

struct cell_look {
    int face, light, dark;
};

cell_look look_of(int colour) {
    switch (colour) {
    case 1: return {1, 9, 0};
    case 4: return {4, 12, 0};
    default: return {7, 15, 8};
    }
}

} // namespace

std::vector<std::uint32_t> icon_pixels(int size) {
    if (size < 1) size = 1;
    std::vector<int> index(static_cast<std::size_t>(size) * size, 8);
    const int margin = size >= 32 ? size / 32 : 0;
    const int inner = size - 2 * margin;
    const int gap = inner >= 48 ? inner / 48 : 0;       // dark grey between the cells
    const int bevel = std::max(1, inner / 3 / 8);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int x0 = margin + inner * c / 3 + gap, x1 = margin + inner * (c + 1) / 3 - 1 - gap;
            const int y0 = margin + inner * r / 3 + gap, y1 = margin + inner * (r + 1) / 3 - 1 - gap;
            const cell_look k = look_of(layout[r][c]);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int dl = std::min(x - x0, y - y0); // from the top-left edges
                    int dr = std::min(x1 - x, y1 - y); // from the bottom-right edges
                    int v = k.face;
                    if (dr < bevel) v = k.dark;        // dark wins the corners
                    else if (dl < bevel) v = k.light;
                    index[static_cast<std::size_t>(y) * size + x] = v;
                }
        }
    std::vector<std::uint32_t> argb(index.size());
    for (std::size_t i = 0; i < index.size(); ++i) argb[i] = 0xFF000000u | platform::palette_rgb[index[i] & 15];
    return argb;
}

} // namespace platform::sdl
