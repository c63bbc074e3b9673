// The commands a recording of the window is written in (tervalor --record):
// polls, press and release, close, the clock to the millisecond, and key
// names for every byte the keyboard gives.

#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Polls the way the program does, one kind a step, and notes what each
// poll shows: "K<byte>" a key read, "B<mask>@x,y" the buttons and pointer at
// a mouse poll, "-" a key test that found nothing.
// Until the script is used up.
void polls_seen(std::vector<std::string>& seen) {
    for (int i = 0;; ++i) {
        if (i % 2 == 0) {
            if (platform::key_waiting()) seen.push_back("K" + std::to_string(platform::read_key()));
            else seen.push_back("-");
        } else {
            int b, x, y;
            platform::mouse_read(&b, &x, &y);
            seen.push_back("B" + std::to_string(b) + "@" + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

} // namespace

TEST(HeadlessRecording, PollsHoldBackWhatFollowsForThatManyPolls) {
    std::vector<std::string> seen;
    run_script("polls 0\nmove 10 20\npolls 3\nkey a\n", [&] { polls_seen(seen); });
    // The move at the first poll; the key three polls after it, at the
    // fourth (a mouse poll), read at the next key test.
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "B0@10,20", "-", "B0@10,20", "K97"}));
}

TEST(HeadlessRecording, APressHoldsTheButtonUntilItsRelease) {
    std::vector<std::string> seen;
    run_script("polls 0\npress 100 50 right\npolls 2\nrelease 101 51 right\n", [&] { polls_seen(seen); });
    // Down from the first mouse poll, at the next too, up at the mouse poll
    // after the two polls.
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "B2@100,50", "-", "B2@100,50", "-", "B0@101,51"}));
}

TEST(HeadlessRecording, APressWaitsForAMousePollThroughKeyReads) {
    // A blocking key read drops a click, never a press.
    std::vector<std::string> seen;
    run_script("polls 0\npress 7 8\nkey z\n", [&] {
        int b, x, y;
        platform::mouse_read(&b, &x, &y);
        seen.push_back("B" + std::to_string(b));
        seen.push_back("K" + std::to_string(platform::read_key()));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"B1", "K122"}));
}

TEST(HeadlessRecording, ACloseIsTakenWhenTheProgramAsksForIt) {
    int before = -1, after = -1;
    std::uint8_t read = 0;
    run_script("close\nkey b\n", [&] {
        platform::key_waiting(); // the close is delivered
        before = platform::close_requests();
        after = platform::close_requests();
        read = platform::read_key();
    });
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(read, 'b');
    // A blocking key read ends as Escape on a request not yet counted.
    run_script("close\n", [&] { read = platform::read_key(); });
    EXPECT_EQ(read, 27);
    EXPECT_TRUE(headless::script_done());
}

TEST(HeadlessRecording, TheClockIsSetToTheMillisecond) {
    platform::date_time t{};
    run_script("clock 2026-03-04 05:06:07.890\nkey a\n", [&] {
        platform::delay_ms(120);
        t = platform::now();
        platform::read_key();
    });
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 4);
    EXPECT_EQ(t.hour, 5);
    EXPECT_EQ(t.minute, 6);
    EXPECT_EQ(t.second, 8); // 890 ms + 120 ms
    EXPECT_EQ(t.hundredths, 1);
    int line = 0;
    std::string message;
    EXPECT_FALSE(headless::load_script("clock 2026-03-04 05:06:07.8x9\n", &line, &message));
    EXPECT_EQ(line, 1);
}

TEST(HeadlessRecording, EveryKeyByteHasANameThatReadsBackTheSame) {
    // Every ordinary byte and every extended scan code, named and read back.
    for (int count = 1; count <= 2; ++count)
        for (int b = 0; b < 256; ++b) {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(count == 1 ? b : 0), static_cast<std::uint8_t>(b)};
            const std::string name = headless::key_name(bytes, count);
            std::uint8_t back[2] = {0, 0};
            int n = 0;
            ASSERT_TRUE(headless::key_bytes(name, back, &n)) << name;
            EXPECT_EQ(n, count) << name;
            EXPECT_EQ(back[0], bytes[0]) << name;
            if (count == 2) {
                EXPECT_EQ(back[1], bytes[1]) << name;
            }
        }
    const std::uint8_t escape[1] = {27}, alt_q[2] = {0, 16}, e_acute[1] = {0x82}, f1[2] = {0, 59};
    EXPECT_EQ(headless::key_name(escape, 1), "Escape");
    EXPECT_EQ(headless::key_name(alt_q, 2), "Alt+Q");
    EXPECT_EQ(headless::key_name(e_acute, 1), "é");
    EXPECT_EQ(headless::key_name(f1, 2), "F1");
}
