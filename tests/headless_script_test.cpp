// The headless script language: keys as the PC keyboard sends them, the
// other commands, and errors that name their line.

#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using headless::command;
using headless::parse_script;

namespace {

// Gives the bytes of a key name as a list that can be compared, or {-1} for a name that is
// refused; no real byte is negative, so the two cannot be confused.
std::vector<int> bytes_of(const std::string& key) {
    std::uint8_t b[2];
    int n = 0;
    if (!headless::key_bytes(key, b, &n)) return {-1};
    // A two-byte result is an extended key, a 0 followed by its scan code; both bytes are kept so
    // that the leading 0 is checked too.
    return n == 2 ? std::vector<int>{b[0], b[1]} : std::vector<int>{b[0]};
}

struct key_case {
    const char* key;
    std::vector<int> bytes;
};

} // namespace

TEST(HeadlessScript, KeysArriveAsThePcKeyboardSendsThem) {
    // Different names may give the same bytes: Ctrl+H equals Backspace (8), Ctrl+M equals Enter
    // (13), and Shift+Up equals Up. Ctrl with a letter gives its place in the alphabet, and case
    // makes no difference with Alt or Ctrl, nor in a name such as Escape. The two keypad keys
    // differ: KP_Plus is the plain character, KP_Minus an extended code.
    const key_case cases[] = {
        {"a", {'a'}},
        {"A", {'A'}},
        {"-", {'-'}},
        {"é", {0x82}},
        {"à", {0x85}},
        {"ç", {0x87}},
        {"è", {0x8A}},
        {"#", {'#'}},
        {"Escape", {27}},
        {"Enter", {13}},
        {"Space", {32}},
        {"Backspace", {8}},
        {"Tab", {9}},
        {"Up", {0, 72}},
        {"Down", {0, 80}},
        {"Left", {0, 75}},
        {"Right", {0, 77}},
        {"Home", {0, 71}},
        {"End", {0, 79}},
        {"PageUp", {0, 73}},
        {"PageDown", {0, 81}},
        {"Insert", {0, 82}},
        {"Delete", {0, 83}},
        {"F1", {0, 59}},
        {"F6", {0, 64}},
        {"F10", {0, 68}},
        {"F11", {0, 133}},
        {"F12", {0, 134}},
        {"KP_Minus", {0, 0x4A}},
        {"KP_Plus", {'+'}},
        {"Alt+P", {0, 25}},
        {"Alt+p", {0, 25}},
        {"Alt+Q", {0, 16}},
        {"Alt+A", {0, 30}},
        {"Alt+Z", {0, 44}},
        {"Alt+M", {0, 50}},
        {"Alt+L", {0, 38}},
        {"Alt+2", {0, 121}},
        {"Alt+8", {0, 127}},
        {"Alt+F1", {0, 104}},
        {"Ctrl+H", {8}},
        {"Ctrl+M", {13}},
        {"Ctrl+a", {1}},
        {"Ctrl+F1", {0, 94}},
        {"Shift+a", {'A'}},
        {"Shift+Tab", {0, 15}},
        {"Shift+F1", {0, 84}},
        {"Shift+Up", {0, 72}},
        {"escape", {27}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(c.key), c.bytes) << "key " << c.key;
}

TEST(HeadlessScript, KeysThatDoNotExistAreRefused) {
    // These fail for different reasons: a name that is unknown, a modifier with a key it has no
    // code for or with no key at all, a character outside code page 437, and two characters where
    // one key is expected.
    for (const char* k : {"Foo", "F13", "Alt+é", "Ctrl+1", "Alt+", "€", "ab"})
        EXPECT_EQ(bytes_of(k), std::vector<int>{-1}) << "key " << k;
}

TEST(HeadlessScript, CommandsAreParsedWithTheirArguments) {
    // The text also exercises the line handling: a comment, an empty line, a CR LF ending, leading
    // spaces, and a last line without a newline.
    auto r = parse_script("# a comment\n"
                          "\n"
                          "key Alt+P\n"
                          "type aé b\n"
                          "click 10 20\n"
                          "click 1 2 right\n"
                          "click 1 2 left+right\n"
                          "click 1 2 middle\n"
                          "move 639 479\r\n"
                          "   wait 250\n"
                          "clock 2024-02-29 23:59:58\n"
                          "shot a.png\n"
                          "shot b.png raw");
    // An error_line of 0 means success. The asserts stop the test here, because the checks below
    // index the commands directly.
    ASSERT_EQ(r.error_line, 0) << r.error_message;
    // The four characters after type become four commands; with the key, four clicks, move, wait,
    // clock and two shots that makes 14.
    ASSERT_EQ(r.commands.size(), 14u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, command::key);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].byte_count, 2);
    EXPECT_EQ(c[0].bytes[1], 25);
    // type: one key a character, the space included
    EXPECT_EQ(c[1].bytes[0], 'a');
    // é takes two bytes in the UTF-8 script but is one key, with its single code page 437 byte.
    EXPECT_EQ(c[2].bytes[0], 0x82);
    EXPECT_EQ(c[3].bytes[0], ' ');
    EXPECT_EQ(c[4].bytes[0], 'b');
    EXPECT_EQ(c[4].line, 4);
    EXPECT_EQ(c[5].kind, command::click);
    EXPECT_EQ(c[5].x, 10);
    EXPECT_EQ(c[5].y, 20);
    // A click without a button name means the left one. The mask has left as 1, right as 2 and
    // middle as 4, so left+right gives 3.
    EXPECT_EQ(c[5].buttons, 1);
    EXPECT_EQ(c[6].buttons, 2);
    EXPECT_EQ(c[7].buttons, 3);
    EXPECT_EQ(c[8].buttons, 4);
    EXPECT_EQ(c[9].kind, command::move);
    EXPECT_EQ(c[9].x, 639);
    EXPECT_EQ(c[10].kind, command::wait);
    EXPECT_EQ(c[10].ms, 250);
    EXPECT_EQ(c[11].kind, command::clock);
    // Seconds since 1970 with the time taken as UTC, two seconds before 1 March 2024 begins; the
    // leap day must be accepted.
    EXPECT_EQ(c[11].seconds, 1709251198); // 2024-02-29 23:59:58
    EXPECT_EQ(c[12].kind, command::shot);
    EXPECT_EQ(c[12].file, "a.png");
    EXPECT_FALSE(c[12].raw);
    EXPECT_TRUE(c[13].raw);
}

TEST(HeadlessScript, ErrorsNameTheirLine) {
    struct bad {
        const char* script;
        int line;
        // Only a part of the message, searched for with find, so the rest of the wording may
        // change.
        const char* says;
    };
    // The wrong dates include 30 February and hour 24, so the clock's values are checked against
    // the calendar and not just for their form.
    const bad cases[] = {
        {"key Enter\nprss A\n", 2, "unknown command"},
        {"key Enter\n\n# c\nkey Foo\n", 4, "unknown key 'Foo'"},
        {"key \xc3\x9e\n", 1, "unknown key"}, // Þ: typed as two letters, not one key
        {"key\n", 1, "key needs"},
        {"key a b\n", 1, "one key"},
        {"wait 10\nclick 10\n", 2, "click takes"},
        {"click 10 x\n", 1, "bad position"},
        {"click 1 2 both\n", 1, "unknown button"},
        {"move 1\n", 1, "move takes"},
        {"wait -5\n", 1, "milliseconds"},
        {"wait soon\n", 1, "milliseconds"},
        {"clock 2026-02-30 12:00:00\n", 1, "clock takes"},
        {"clock 2026-01-01 24:00:00\n", 1, "clock takes"},
        {"clock 2026-01-01\n", 1, "clock takes"},
        {"shot\n", 1, "shot takes"},
        {"shot a.png cooked\n", 1, "shot takes"},
        {"type\n", 1, "type needs"},
        {"type 5€\n", 1, "code page 437"},
    };
    for (const auto& b : cases) {
        auto r = parse_script(b.script);
        EXPECT_EQ(r.error_line, b.line) << b.script;
        EXPECT_NE(r.error_message.find(b.says), std::string::npos) << b.script << " -> " << r.error_message;
        EXPECT_TRUE(r.commands.empty());
    }
}

// A damaged file (a recording cut short, binary bytes): the message names
// the line and shows it fit for the terminal, without its control bytes.
TEST(HeadlessScript, ADamagedLineIsShownWithoutControlBytes) {
    // The first line is valid and the second is not. It holds escape sequences a terminal would
    // act on and bytes that are not UTF-8.
    std::string binary = "key Enter\n\x1b]0;x\x07\x1b[2J\xff\xfe";
    // The 500 extra bytes make the line far longer than the 200 characters allowed for the
    // message, so it has to be cut.
    binary += std::string(500, '\x9b') + "\n";
    for (const std::string& text : {binary, std::string("key \x1b[31m\n"), std::string("type \xe9t\xe9\n")}) {
        const auto r = parse_script(text);
        ASSERT_NE(r.error_line, 0);
        EXPECT_LT(r.error_message.size(), 200u);
        // The bytes are read as unsigned, because those from 0x80 up could otherwise be negative
        // and fail the comparison with 0x20.
        for (unsigned char c : r.error_message) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int(c);
        EXPECT_NE(r.error_message.find('?'), std::string::npos) << r.error_message;
    }
    // A character that is valid UTF-8 but has no code page 437 byte is shown whole, all three
    // bytes of it, and not as a question mark.
    EXPECT_EQ(parse_script("type 5\xe2\x82\xac\n").error_message, "type: '\xe2\x82\xac' is not in code page 437");
}
