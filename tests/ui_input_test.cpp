// Input codes: the folding of keys, and the wait for input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/state.h"
#include "help/help.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui/input.h"
#include "ui/mouse.h"

namespace {

// The table pairs a character with its code: a digit keeps its own value, and the French unshifted
// key in the same place gives the same digit, so '-' is 6 and not a minus sign. 99 is the answer
// for a character without a code of its own. Letters are left to the next test.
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

// Letters fill the codes from 10 to 35, after the digits and before Enter at 40. 'C' and 'c' both
// give 12.
TEST(TranslateKey, LettersEitherCase) {
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(translate_key('A' + i), 10 + i);
        EXPECT_EQ(translate_key('a' + i), 10 + i);
    }
}

// The expected code starts as 99 and is replaced when the scan code falls in one of the groups
// below. The groups do not overlap, so their order does not matter.
TEST(TranslateExtendedKey, EveryScanCode) {
    for (int s = 0; s < 256; ++s) {
        int expected = 99;
        if (s >= 59 && s <= 64) expected = s;
        if (s == 71 || s == 72 || s == 73 || s == 75 || s == 77 || s == 79 || s == 80 ||
            s == 81 || s == 82 || s == 83)
            expected = s;
        // The added 100 keeps these keys apart from the ordinary codes: scan code 30 unshifted
        // would read as the letter U, which is 10 + 20.
        if ((s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50)) expected = s + 100;
        // Scan codes 121 to 127 become 221 to 227, which the script test below reaches as Alt+2 to
        // Alt+8. Their neighbours 120 and 128 stay at 99.
        if (s >= 121 && s <= 127) expected = s + 100;
        // 0x4A is 74, which lies in none of the groups above. It needs a code of its own because
        // the '-' character already stands for 6.
        if (s == 0x4A) expected = 45; // keypad minus
        EXPECT_EQ(translate_extended_key(s), expected) << "scan code " << s;
    }
    // Spot checks against the Alt table.
    EXPECT_EQ(translate_extended_key(16), 116); // Alt+Q
    EXPECT_EQ(translate_extended_key(25), 125); // Alt+P: print
    EXPECT_EQ(translate_extended_key(48), 148); // Alt+B
    EXPECT_EQ(translate_extended_key(50), 150); // Alt+M
    // 65 is the first scan code past the range 59 to 64 that passes through unchanged.
    EXPECT_EQ(translate_extended_key(65), 99);  // F7
    EXPECT_EQ(translate_extended_key(68), 99);  // F10
}

// No game under way, no help window: wait_event only waits for input.
void quiet_state() {
    // These globals outlive a test, so a game or time limit left by an earlier one could make
    // wait_event answer with a time-out instead of the key.
    game_settings = {};
    game_state = {};
    help_open = 0;
}

// The script text is borrowed, not copied: the string behind the pointer must live as long as the
// table.
struct scripted_key {
    const char* script; // what follows "key " in the script
    int code;
};

// Here the codes are checked from the key's name in a script through to wait_event, with a
// separate run for each key so that nothing is left over from the one before.
TEST(WaitEvent, EveryKeyThroughTheScript) {
    std::vector<scripted_key> keys = {
        {"a", 10}, {"A", 10}, {"z", 35}, {"Z", 35}, {"m", 22}, {"o", 24}, {"O", 24},
        {"0", 0}, {"à", 0}, {"1", 1}, {"&", 1}, {"2", 2}, {"é", 2}, {"3", 3}, {"\"", 3},
        {"4", 4}, {"'", 4}, {"5", 5}, {"(", 5}, {"6", 6}, {"-", 6}, {"7", 7}, {"è", 7},
        {"8", 8}, {"_", 8}, {"9", 9}, {"ç", 9},
        {"Escape", -1}, {"Enter", 40}, {"Space", 41}, {"Backspace", 42}, {"+", 43},
        {"=", 44}, {"*", 46}, {"KP_Minus", 45}, {"KP_Plus", 43},
        {"Tab", 99}, {"Shift+Tab", 99}, {"/", 99}, {"!", 99}, {"ê", 99},
        {"Ctrl+H", 42}, {"Ctrl+M", 40}, {"Ctrl+A", 99}, {"Ctrl+Z", 99}, {"Ctrl+Enter", 99},
        {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64},
        {"F7", 99}, {"F8", 99}, {"F9", 99}, {"F10", 99}, {"F11", 99}, {"F12", 99},
        {"Shift+F1", 99},
        {"Home", 71}, {"Up", 72}, {"PageUp", 73}, {"Left", 75}, {"Right", 77}, {"End", 79},
        {"Down", 80}, {"PageDown", 81}, {"Insert", 82}, {"Delete", 83},
        {"Alt+1", 99}, {"Alt+2", 221}, {"Alt+3", 222}, {"Alt+4", 223}, {"Alt+5", 224},
        {"Alt+6", 225}, {"Alt+7", 226}, {"Alt+8", 227}, {"Alt+9", 99}, {"Alt+0", 99},
        {"Alt+Enter", 99}, {"Alt+Escape", 99},
    };
    // Alt with each letter: 100 + the key's scan code (US legends).
    const int letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    std::vector<std::string> alt_names;
    // The names are all built before a pointer to one is taken. Growing the vector can move its
    // strings, and a short string's characters may move with it, which would leave the pointers in
    // keys dangling.
    for (int i = 0; i < 26; ++i) alt_names.push_back(std::string("Alt+") + char('A' + i));
    // Alt+A has scan code 30 and so expects 130; Alt+B has 48 and expects 148.
    for (int i = 0; i < 26; ++i) keys.push_back({alt_names[i].c_str(), 100 + letter_scan[i]});

    quiet_state();
    for (const scripted_key& k : keys) {
        // 1000 is not a code in the table, so a run in which wait_event never answered cannot
        // pass.
        int code = 1000;
        EXPECT_TRUE(run_script(std::string("key ") + k.script + "\n", [&] { code = wait_event(); }))
            << k.script;
        EXPECT_EQ(code, k.code) << "key " << k.script;
    }
    // Named spot checks of the table above.
    int code = 0;
    run_script("key Alt+B\n", [&] { code = wait_event(); });
    EXPECT_EQ(code, 148);
    run_script("key Alt+P\n", [&] { code = wait_event(); });
    EXPECT_EQ(code, 125);
}

// An extended key is told by key_char being 0 with the scan code in key_scan; an ordinary key puts
// its character in key_char, as é shows.
TEST(WaitEvent, AnExtendedKeyLeavesItsScanCode) {
    quiet_state();
    int code = 0;
    ASSERT_TRUE(run_script("key F3\n", [&] { code = wait_event(); }));
    EXPECT_EQ(code, 61);
    EXPECT_EQ(key_char, 0);
    EXPECT_EQ(key_scan, 61);
    ASSERT_TRUE(run_script("key é\n", [&] { code = wait_event(); }));
    EXPECT_EQ(key_char, 0x82);
}

TEST(WaitEvent, AKeyIsAnsweredAfterOneCycle) {
    quiet_state();
    ASSERT_TRUE(run_script("key a\n", [] { wait_event(); }));
    // The key is there from the start and still costs a full 200 ms cycle. The clock starts from
    // zero again with each script.
    EXPECT_EQ(headless::virtual_ms(), 200);
    // Two idle cycles, then the key.
    ASSERT_TRUE(run_script("wait 300\nkey a\n", [] { wait_event(); }));
    EXPECT_GE(headless::virtual_ms(), 500);
    // With the bound above, this makes 600 ms the earliest answer: the key arrives at 300, and the
    // time must be a whole number of cycles.
    EXPECT_EQ(headless::virtual_ms() % 200, 0);
}

// The buttons are bits, left 1, right 2 and middle 4, so left and right together are 3 and give
// 300.
TEST(WaitEvent, ClicksGiveOneHundredTimesTheButtons) {
    quiet_state();
    const std::pair<const char*, int> clicks[] = {
        {"left", 100}, {"right", 200}, {"left+right", 300}, {"middle", 400}};
    for (auto [buttons, expected] : clicks) {
        int code = 0;
        ASSERT_TRUE(run_script(std::string("click 123 234 ") + buttons + "\n", [&] {
            reset_mouse();
            show_mouse();
            code = wait_event();
        }));
        EXPECT_EQ(code, expected) << buttons;
        EXPECT_EQ(mouse_x, 123);
        EXPECT_EQ(mouse_y, 234);
        EXPECT_EQ(mouse_click, expected / 100);
        // One cycle, and the 200 ms that follow a press.
        EXPECT_EQ(headless::virtual_ms(), 400) << buttons;
    }
}

// One event is taken per call, in script order: x is 10 + 23, a click that names no button counts
// as left, and Escape is -1.
TEST(WaitEvent, KeyThenClickComeInTurn) {
    quiet_state();
    std::vector<int> codes;
    run_script("key x\nclick 10 20\nkey Escape\n", [&] {
        reset_mouse();
        for (int i = 0; i < 3; ++i) codes.push_back(wait_event());
    });
    EXPECT_EQ(codes, (std::vector<int>{33, 100, -1}));
}

// A person's move whose time has run out: 5 seconds allowed, started 10
// seconds ago.
void time_is_up() {
    quiet_state();
    game_settings.time_limit = 5;
    game_state.game_running = 1;
    game_state.side_to_move = 2;
    game_state.remaining_seconds = -1;
}

// The time-out is reported as -2 and the wait starts over at the next call, so three calls end at
// 1400, 2800 and 4200 ms.
TEST(WaitEvent, TimeOutAfterOnePointFourSecondsAndAgain) {
    std::vector<int> codes;
    std::vector<long long> times;
    bool key_left = false;
    run_script("key a\n", [&] {
        time_is_up();
        // Ten seconds used of five allowed: the move is overdue before the first wait begins.
        game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 10);
        for (int i = 0; i < 3; ++i) {
            codes.push_back(wait_event());
            times.push_back(headless::virtual_ms());
        }
        // This is asked inside the run, while the script's key is still pending.
        key_left = platform::key_waiting();
    });
    EXPECT_EQ(codes, (std::vector<int>{-2, -2, -2}));
    EXPECT_EQ(times, (std::vector<long long>{1400, 2800, 4200}));
    EXPECT_TRUE(key_left) << "a pending key stays unread";
}

// The key comes after 2000 ms, later than the 1400 ms a time-out takes, so an answer of 10 shows
// that the time-out was held back. The second pass tests the pause alone, because time_is_up
// closes help again through quiet_state.
TEST(WaitEvent, NoTimeOutWhileHelpIsOpenOrPaused) {
    for (int which = 0; which < 2; ++which) {
        int code = 0;
        std::int16_t remaining = 0;
        ASSERT_TRUE(run_script("wait 2000\nkey a\n", [&] {
            time_is_up();
            game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 10);
            // A value the countdown would never compute: it must stay.
            game_state.remaining_seconds = -77;
            if (which == 0) help_open = 1;
            else game_state.paused = 1;
            code = wait_event();
            remaining = game_state.remaining_seconds;
        }));
        EXPECT_EQ(code, 10) << (which == 0 ? "help open" : "paused");
        EXPECT_EQ(remaining, -77) << "the countdown is not refreshed";
        EXPECT_GE(headless::virtual_ms(), 2000);
    }
    help_open = 0;
}

// Each pass starts from an overdue move and takes away one condition: the limit, the running game
// or the person to move. As above, the key comes too late to win against a time-out.
TEST(WaitEvent, NoTimeOutWithoutALimitOrAGame) {
    for (int which = 0; which < 3; ++which) {
        int code = 0;
        ASSERT_TRUE(run_script("wait 2000\nkey a\n", [&] {
            time_is_up();
            game_state.move_start_time = static_cast<std::int32_t>(platform::calendar_seconds() - 10);
            if (which == 0) game_settings.time_limit = 0;
            if (which == 1) game_state.game_running = 0;
            if (which == 2) game_state.side_to_move = 0;
            code = wait_event();
        }));
        EXPECT_EQ(code, 10) << which;
    }
}

} // namespace
