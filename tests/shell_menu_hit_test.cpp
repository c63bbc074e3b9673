// Which button of the menu bar lies under the pointer.
#include <gtest/gtest.h>

#include "shell/menu.h"
#include "ui/input.h"

namespace {

int item_at(int x, int y)
{
    mouse_x = static_cast<std::int16_t>(x);
    mouse_y = static_cast<std::int16_t>(y);
    return menu_item_at();
}

struct hit_case {
    int x, y, item;
};

class MenuItemAt : public testing::TestWithParam<hit_case> {};

TEST_P(MenuItemAt, FindsTheButtonUnderThePointer)
{
    const hit_case c = GetParam();
    EXPECT_EQ(item_at(c.x, c.y), c.item) << "at (" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MenuItemAt,
    testing::Values(
        // Row 1, one point inside each button.
        hit_case{40, 10, 1}, hit_case{100, 10, 2}, hit_case{180, 10, 3}, hit_case{270, 10, 4},
        hit_case{360, 10, 5}, hit_case{470, 10, 6}, hit_case{540, 10, 7}, hit_case{600, 10, 8},
        // Row 2.
        hit_case{40, 30, 10}, hit_case{120, 30, 11}, hit_case{210, 30, 12}, hit_case{290, 30, 13},
        hit_case{390, 30, 14}, hit_case{530, 30, 15},
        // The ranges are strict: the first and last pixel inside.
        hit_case{5, 10, 1}, hit_case{70, 10, 1}, hit_case{72, 10, 2}, hit_case{633, 10, 8},
        hit_case{5, 23, 10}, hit_case{70, 39, 10}, hit_case{633, 39, 15},
        // Above a row-1 button, on the panel's rim, still chooses it.
        hit_case{40, 0, 1}, hit_case{40, 3, 1}, hit_case{600, 2, 8},
        hit_case{40, 21, 1}));

INSTANTIATE_TEST_SUITE_P(
    Nothing, MenuItemAt,
    testing::Values(
        // Shared edges of two buttons choose nothing.
        hit_case{71, 10, 0}, hit_case{136, 10, 0}, hit_case{226, 10, 0}, hit_case{311, 10, 0},
        hit_case{420, 10, 0}, hit_case{513, 10, 0}, hit_case{569, 10, 0},
        hit_case{71, 30, 0}, hit_case{175, 30, 0}, hit_case{247, 30, 0}, hit_case{335, 30, 0},
        hit_case{440, 30, 0},
        // The outer edges and beyond.
        hit_case{4, 10, 0}, hit_case{634, 10, 0}, hit_case{2, 10, 0}, hit_case{637, 30, 0},
        hit_case{4, 30, 0}, hit_case{634, 30, 0},
        // The line between the rows, the bottom edge of row 2, and below the bar.
        hit_case{40, 22, 0}, hit_case{600, 22, 0}, hit_case{40, 40, 0}, hit_case{40, 44, 0},
        hit_case{40, 100, 0}));

} // namespace
