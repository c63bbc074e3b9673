// Input codes: the folding of keys, and the wait for input.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/input.h"

namespace {

TEST(TranslateKey, EveryOrdinaryCharacterRow) {
    const std::vector<std::pair<int, int>> rows = {
        // Digits and the French digit row.
        {'0', 0}, {0x85, 0}, {'1', 1}, {'&', 1}, {'2', 2}, {0x82, 2}, {'3', 3}, {'"', 3},
        {'4', 4}, {'\'', 4}, {'5', 5}, {'(', 5}, {'6', 6}, {'-', 6}, {'7', 7}, {0x8A, 7},
        {'8', 8}, {'_', 8}, {'9', 9}, {0x87, 9},
        {27, -1}, {13, 40}, {32, 41}, {8, 42}, {'+', 43}, {'=', 44}, {'*', 46},
        // Everything else.
        {9, 99}, {10, 99}, {1, 99}, {26, 99}, {'/', 99}, {'.', 99}, {'@', 99}, {'[', 99},
        {'`', 99}, {'{', 99}, {127, 99}, {0x80, 99}, {0x83, 99}, {0x88, 99}, {0xFF, 99},
        {')', 99}, {'!', 99}, {'<', 99},
    };
    for (auto [c, code] : rows) EXPECT_EQ(translate_key(c), code) << "character " << c;
}

TEST(TranslateKey, LettersEitherCase) {
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(translate_key('A' + i), 10 + i);
        EXPECT_EQ(translate_key('a' + i), 10 + i);
    }
}

TEST(TranslateExtendedKey, EveryScanCode) {
    for (int s = 0; s < 256; ++s) {
        int expected = 99;
        if (s >= 59 && s <= 64) expected = s;
        if (s == 71 || s == 72 || s == 73 || s == 75 || s == 77 || s == 79 || s == 80 ||
            s == 81 || s == 82 || s == 83)
            expected = s;
        if ((s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50)) expected = s + 100;
        if (s >= 121 && s <= 127) expected = s + 100;
        if (s == 0x4A) expected = 45; // keypad minus
        EXPECT_EQ(translate_extended_key(s), expected) << "scan code " << s;
    }
    // Spot checks against the Alt table.
    EXPECT_EQ(translate_extended_key(16), 116); // Alt+Q
    EXPECT_EQ(translate_extended_key(25), 125); // Alt+P: print
    EXPECT_EQ(translate_extended_key(48), 148); // Alt+B
    EXPECT_EQ(translate_extended_key(50), 150); // Alt+M
    EXPECT_EQ(translate_extended_key(65), 99);  // F7
    EXPECT_EQ(translate_extended_key(68), 99);  // F10
}

} // namespace
