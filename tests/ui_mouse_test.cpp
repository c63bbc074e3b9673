// The mouse: cursor shapes, the read with its wait, confinement and the
// start-up check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"

namespace {

TEST(CursorShape, NumbersOutsideTheTableGiveTheStandardArrow) {
    for (int n : {0, -1, 28, 100, -32768})
        EXPECT_EQ(0, std::memcmp(cursor_shape(n), cursor_shape(3), 64)) << n;
    for (int a = 1; a <= cursor_count; ++a)
        for (int b = a + 1; b <= cursor_count; ++b)
            EXPECT_NE(0, std::memcmp(cursor_shape(a), cursor_shape(b), 64)) << a << " " << b;
}

TEST(CursorShape, WordsAreStoredLowByteFirst) {
    const std::uint8_t* hand = cursor_shape(1);
    EXPECT_EQ(hand[0], 0xFF); // screen mask row 0: E1FF
    EXPECT_EQ(hand[1], 0xE1);
    EXPECT_EQ(hand[62], 0xFF); // cursor mask row 15: FFFF
    const std::uint8_t* arrow = cursor_shape(3);
    EXPECT_EQ(arrow[32 + 2], 0x00); // cursor mask row 1: 4000
    EXPECT_EQ(arrow[32 + 3], 0x40);
    const std::uint8_t* pistol = cursor_shape(27);
    EXPECT_EQ(pistol[34], 0xF6); // cursor mask row 1: 6FF6
    EXPECT_EQ(pistol[35], 0x6F);
}

// The screen filled with colour 5, the pointer at (200, 100) showing cursor n.
indexed_image cursor_over_magenta(int n) {
    indexed_image shot;
    run_script("", [&] {
        setfillstyle(SOLID_FILL, 5);
        bar(0, 0, 639, 479);
        reset_mouse();
        show_mouse();
        set_mouse_position(200, 100);
        set_mouse_cursor(n);
        shot = current_screen();
    });
    return shot;
}

TEST(CursorShape, MasksCombineAndThenXorWithTheHotSpotTopLeft) {
    // Standard arrow, row 0: screen mask 3FFF, cursor mask 0000.
    indexed_image s = cursor_over_magenta(3);
    EXPECT_EQ(s.at(200, 100), 0);  // 0 / 0: black, at the reported position
    EXPECT_EQ(s.at(201, 100), 0);
    EXPECT_EQ(s.at(202, 100), 5);  // 1 / 0: unchanged
    EXPECT_EQ(s.at(199, 100), 5);  // left of the hot spot: nothing
    EXPECT_EQ(s.at(200, 99), 5);   // above it: nothing
    // Row 1: screen 1FFF, cursor 4000.
    EXPECT_EQ(s.at(200, 101), 0);
    EXPECT_EQ(s.at(201, 101), 15); // 0 / 1: white
    EXPECT_EQ(s.at(203, 101), 5);
    // Inverting block: screen FFFF, cursor row 6 7BDE.
    indexed_image inv = cursor_over_magenta(23);
    EXPECT_EQ(inv.at(200, 106), 5);
    EXPECT_EQ(inv.at(201, 106), 5 ^ 15); // 1 / 1: inverted
    EXPECT_EQ(inv.at(205, 106), 5);      // the pixel between two cells
    // Opaque block: the cells white on a black field.
    indexed_image opq = cursor_over_magenta(19);
    EXPECT_EQ(opq.at(200, 105), 0);
    EXPECT_EQ(opq.at(201, 106), 15);
    EXPECT_EQ(opq.at(200, 104), 5);
    // The raw framebuffer never holds the cursor.
    indexed_image raw;
    run_more("", [&] { raw = current_screen(true); });
    EXPECT_EQ(raw.at(201, 106), 5);
}

TEST(ReadMouse, NoButtonNoWait) {
    // The key at the end is never read: it keeps the script from running out.
    ASSERT_TRUE(run_script("move 40 50\nkey z\n", [] {
        mouse_click = 7;
        read_mouse();
    }));
    EXPECT_EQ(mouse_click, 0);
    EXPECT_EQ(mouse_buttons, 0);
    EXPECT_EQ(mouse_x, 40);
    EXPECT_EQ(mouse_y, 50);
    EXPECT_EQ(headless::virtual_ms(), 0);
}

TEST(ReadMouse, AButtonDownWaits200Ms) {
    ASSERT_TRUE(run_script("click 300 200 right\n", [] {
        reset_mouse();
        read_mouse();
    }));
    EXPECT_EQ(mouse_buttons, 2);
    EXPECT_EQ(mouse_click, 2);
    EXPECT_EQ(mouse_x, 300);
    EXPECT_EQ(mouse_y, 200);
    EXPECT_EQ(headless::virtual_ms(), 200);
}

TEST(CheckMouse, PresentMouseIsShownConfinedAndPlaced) {
    int result = -1;
    bool visible = false;
    int x_first = 0, y_first = 0;
    ASSERT_TRUE(run_script("key z\n", [&] {
        result = check_mouse();
        visible = platform::mouse_visible();
        read_mouse();
        x_first = mouse_x;
        y_first = mouse_y;
        set_mouse_position(5000, 5000);
        read_mouse();
    }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(x_first, 425);
    EXPECT_EQ(y_first, 430);
    EXPECT_EQ(mouse_x, 639);
    EXPECT_EQ(mouse_y, 479);
    run_more("key z\n", [] {
        set_mouse_position(-20, -30);
        read_mouse();
    });
    EXPECT_EQ(mouse_x, 0);
    EXPECT_EQ(mouse_y, 0);
}

TEST(CheckMouse, NoMouseTellsTheUserAndWaitsForAKey) {
    const std::string dir = make_game_dir("nomouse");
    const std::string shot_path = in_dir(dir, "message.png");
    int result = -1;
    headless::reset();
    headless::set_no_mouse(true);
    sound_on = 1;
    ASSERT_TRUE(run_more("shot " + shot_path + "\nkey Enter\n", [&] { result = check_mouse(); }));
    sound_on = 0;
    EXPECT_EQ(result, 0);

    // The message, yellow on dark grey, while the key is awaited.
    indexed_image shot = read_png(shot_path);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.at(15, 420), 8);
    EXPECT_EQ(shot.at(365, 465), 8);
    EXPECT_GT(count_colour(shot, 15, 420, 365, 465, 14), 100);
    EXPECT_EQ(count_colour(shot, 15, 420, 365, 465, 8) + count_colour(shot, 15, 420, 365, 465, 14),
              351 * 46);
    // Afterwards the box is plain dark grey again.
    indexed_image after = current_screen(true);
    EXPECT_EQ(count_colour(after, 15, 420, 365, 465, 8), 351 * 46);

    // The failure tune was played.
    const auto& tones = headless::tones();
    ASSERT_EQ(tones.size(), 5u);
    EXPECT_EQ(tones[0].hz, 300);
    EXPECT_EQ(tones[4].hz, 150);

    // Without a mouse, a click is never reported.
    int code = 0;
    run_more("click 10 10\nkey a\n", [&] { code = wait_event(); });
    EXPECT_EQ(code, 10);
    headless::set_no_mouse(false);
}

} // namespace
