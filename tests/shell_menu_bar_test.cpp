// The menu bar in its two looks, its pressed button and its values.
#include <gtest/gtest.h>

#include <cstring>

#include "game/state.h"
#include "platform/headless/headless.h"
#include "shell/menu.h"
#include "storage/saves.h"
#include "support/support.h"

namespace {

struct button_box {
    int item, x0, y0, x1, y1;
};
constexpr button_box bar_buttons[] = {
    {1, 4, 4, 71, 22},      {2, 71, 4, 136, 22},    {3, 136, 4, 226, 22},   {4, 226, 4, 311, 22},
    {5, 311, 4, 420, 22},   {6, 420, 4, 513, 22},   {7, 513, 4, 569, 22},   {8, 569, 4, 634, 22},
    {10, 4, 22, 71, 40},    {11, 71, 22, 175, 40},  {12, 175, 22, 247, 40}, {13, 247, 22, 335, 40},
    {14, 335, 22, 440, 40}, {15, 440, 22, 634, 40},
};

// The face of a button, away from its text and its bevel.
int face(const indexed_image& s, const button_box& b) { return s.at(b.x1 - 3, b.y0 + 3); }

class MenuBar : public testing::Test {
protected:
    void SetUp() override
    {
        headless::reset();
        game_settings = {};
        game_settings.board_size = 10;
        game_settings.level = 3;
        std::memset(save_name, 0, sizeof save_name);
        menu_item = 0;
    }
    indexed_image bar()
    {
        draw_menu_bar();
        return current_screen(true);
    }
    // White pixels of the text row of a value.
    static int white(const indexed_image& s, int x0, int x1, int y) { return count_colour(s, x0, y, x1, y + 7, 15); }
};

TEST_F(MenuBar, EveryButtonRaisedAndTheCurrentItemPressedInRed)
{
    for (int current : {0, 1, 4, 7, 8, 9, 10, 15, 20}) {
        menu_item = static_cast<std::int16_t>(current);
        const indexed_image s = bar();
        for (const button_box& b : bar_buttons) {
            const bool pressed = b.item == current && b.item != 8;
            EXPECT_EQ(face(s, b), pressed ? 4 : 9) << "item " << b.item << " with menu_item " << current;
        }
    }
    // The panel round the buttons.
    const indexed_image s = bar();
    EXPECT_EQ(s.at(0, 0), 15);
    EXPECT_EQ(s.at(639, 45), 1);
    EXPECT_EQ(s.at(2, 43), 9);
}

TEST_F(MenuBar, TheGameLookIsGreyButQuitter)
{
    menu_item = 4;
    draw_game_menu_bar();
    const indexed_image s = current_screen(true);
    for (const button_box& b : bar_buttons)
        EXPECT_EQ(face(s, b), b.item == 8 ? 9 : 7) << "item " << b.item;
    EXPECT_EQ(s.at(2, 43), 7);
    // The opponent's value in black, the others in white.
    EXPECT_GT(count_colour(s, 182, 10, 221, 17, 0), 20);
    EXPECT_EQ(white(s, 182, 221, 10), 0);
    EXPECT_GT(white(s, 290, 305, 10), 10);
    EXPECT_GT(white(s, 62, 69, 28), 5);
}

TEST_F(MenuBar, NumbersAreRightAlignedAndATimeLimitOfZeroOrLessReadsNon)
{
    game_settings.board_size = 5; // " 5": the digit at 298..305
    game_settings.time_limit = 7; // " 7" at 314: the digit at 322..329
    indexed_image s = bar();
    EXPECT_EQ(white(s, 290, 297, 10), 0);
    EXPECT_GT(white(s, 298, 305, 10), 0);
    EXPECT_EQ(white(s, 309, 321, 28), 0);
    EXPECT_GT(white(s, 322, 329, 28), 0);

    game_settings.time_limit = 0;
    const indexed_image non = bar();
    EXPECT_GT(white(non, 309, 316, 28), 0);
    game_settings.time_limit = -4;
    s = bar();
    EXPECT_EQ(count_colour(s, 300, 24, 334, 36, 15), count_colour(non, 300, 24, 334, 36, 15));
}

TEST_F(MenuBar, TheOverflowTestIsWrittenFurtherLeft)
{
    game_settings.overflow = 0;
    const indexed_image non = bar();
    game_settings.overflow = 2;
    const indexed_image test = bar();
    // "Non" and "Oui" start at 405, "Test" at 402.
    EXPECT_EQ(white(non, 402, 404, 28), 0);
    EXPECT_GT(white(test, 402, 404, 28), 0);
}

TEST_F(MenuBar, TheSaveInUseOrAucun)
{
    const indexed_image none = bar();
    std::strcpy(save_name, " SAUVEG01.S");
    const indexed_image space = bar();
    std::strcpy(save_name, "SAUVEG07.SAV");
    const indexed_image named = bar();
    EXPECT_EQ(count_colour(space, 535, 28, 631, 35, 15), count_colour(none, 535, 28, 631, 35, 15));
    EXPECT_NE(count_colour(named, 535, 28, 631, 35, 15), count_colour(none, 535, 28, 631, 35, 15));
    // Twelve characters fit before the bar's right edge.
    EXPECT_GT(white(named, 623, 630, 28), 0);
}

TEST_F(MenuBar, TheF1PanelComesWithTheMenuScreen)
{
    draw_menu_screen();
    const indexed_image s = current_screen(true);
    EXPECT_EQ(s.at(16, 115), 0);   // the tile's black outline
    EXPECT_EQ(s.at(30, 170), 11);  // its light cyan face
    EXPECT_GT(count_colour(s, 50, 130, 81, 137, 0), 20); // "<F1>"
    EXPECT_GT(count_colour(s, 35, 145, 106, 167, 0), 60); // "manuel du" / "programme"
}

} // namespace
