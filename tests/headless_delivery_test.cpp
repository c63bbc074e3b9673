// The headless backend in process: actions delivered one at a time, shots
// at the next input poll, the virtual clock, tones, the end of the script.

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a wait_event-like loop reads: one key or one click, polling every
// 200 ms.  Key bytes come back as "k<byte>", clicks as "c<mask>@x,y".
std::string next_input() {
    // There is no exit for "no input": once the script is used up, a poll in here throws
    // headless::script_ended, which is what gets a caller out of an endless loop.
    for (;;) {
        platform::delay_ms(200);
        // Keys are asked for first. A click at the head of the script makes this false and stays
        // pending, so the mouse poll below can still pick it up.
        if (platform::key_waiting()) {
            int b = platform::read_key();
            // A zero byte announces an extended key whose code is the next byte, so both are read
            // at once; F1 comes back as "k0,59". Left unread, the 59 would pass for a key of its
            // own on the next call.
            if (b == 0) return "k0," + std::to_string(platform::read_key());
            return "k" + std::to_string(b);
        }
        int buttons, x, y;
        platform::mouse_read(&buttons, &x, &y);
        if (buttons) return "c" + std::to_string(buttons) + "@" + std::to_string(x) + "," + std::to_string(y);
    }
}

} // namespace

TEST(HeadlessDelivery, ActionsArriveOneAtATimeInOrder) {
    std::vector<std::string> got;
    // The callback never returns by itself, so run_script can only come back with false, when the
    // script ends. The typed é arrives as the single code page 437 byte 130, and the button mask
    // is 1 for left, 2 for right, 3 for both.
    bool returned = run_script("key a\nkey F1\nclick 100 50 right\ntype é\nclick 3 4 left+right\n", [&] {
        for (;;) got.push_back(next_input());
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(got, (std::vector<std::string>{"k97", "k0,59", "c2@100,50", "k130", "c3@3,4"}));
    EXPECT_TRUE(headless::script_done());
}

TEST(HeadlessDelivery, TheNextKeyWaitsUntilThePreviousIsRead) {
    run_script("key a\nkey b\n", [] {
        ASSERT_TRUE(platform::key_waiting());
        ASSERT_TRUE(platform::key_waiting()); // polling does not consume
        EXPECT_EQ(platform::read_key(), 'a');
        EXPECT_TRUE(platform::key_waiting());
        EXPECT_EQ(platform::read_key(), 'b');
        // Both keys are read, so this poll finds nothing left and ends the run.
        platform::key_waiting();
    });
    EXPECT_TRUE(headless::script_done());
}

TEST(HeadlessDelivery, AClickIsDownAtOneMousePollAndReleasedAfter) {
    run_script("click 10 20\nkey x\n", [] {
        int b, x, y;
        EXPECT_FALSE(platform::key_waiting()); // a pending click is no key
        platform::mouse_read(&b, &x, &y);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        // The click lasts for exactly one mouse poll: the second reports no button but keeps the
        // position, and the key behind the click can then be read.
        platform::mouse_read(&b, &x, &y);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(platform::read_key(), 'x');
    });
}

TEST(HeadlessDelivery, AMousePollDoesNotTakeAPendingKey) {
    run_script("key q\n", [] {
        int b, x, y;
        platform::mouse_read(&b, &x, &y);
        EXPECT_EQ(b, 0);
        EXPECT_TRUE(platform::key_waiting());
        EXPECT_EQ(platform::read_key(), 'q');
    });
}

TEST(HeadlessDelivery, AKeyWaitDropsAClickAndLetsAWaitPass) {
    run_script("click 5 5\nwait 1000\nkey z\n", [] {
        std::int64_t t0 = headless::virtual_ms();
        // The blocking read gets past everything in front of the key: the click is dropped, and
        // the wait is passed by moving the virtual clock on its full 1000 ms.
        EXPECT_EQ(platform::read_key(), 'z');
        EXPECT_EQ(headless::virtual_ms() - t0, 1000);
    });
}

TEST(HeadlessDelivery, AWaitHoldsBackWhatFollowsForItsTime) {
    run_script("wait 1000\nkey k\n", [] {
        std::int64_t t0 = headless::virtual_ms();
        int polls = 0;
        // The first poll comes at t0 and starts the wait. Ten delays of 100 ms make up the 1000
        // ms, and the eleventh poll sees the key; polling at this pace adds no time of its own.
        while (!platform::key_waiting()) {
            platform::delay_ms(100);
            ++polls;
        }
        EXPECT_EQ(headless::virtual_ms() - t0, 1000);
        EXPECT_EQ(polls, 10);
        EXPECT_EQ(platform::read_key(), 'k');
    });
}

TEST(HeadlessDelivery, BusyPollingCannotHangOnAWait) {
    bool returned = run_script("wait 500\nkey k\n", [] {
        // Nothing in this loop advances the clock, so polling alone has to get past the wait, or
        // the test would never finish.
        while (!platform::key_waiting()) {
        }
        EXPECT_EQ(platform::read_key(), 'k');
    });
    // True because the callback ran to its end: reading the last key does not end the run, only a
    // further poll would.
    EXPECT_TRUE(returned);
}

TEST(HeadlessDelivery, TheUsedUpScriptEndsTheRunAtTheNextPoll) {
    int reached = 0;
    bool returned = run_script("key a\n", [&] {
        platform::read_key();
        reached = 1;
        platform::delay_ms(5000); // delays are no input: the run goes on
        reached = 2;
        platform::key_waiting();
        reached = 3;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(reached, 2);
}

TEST(HeadlessDelivery, AnEmptyScriptEndsAtTheFirstPoll) {
    EXPECT_FALSE(run_script("", [] {
        int b, x, y;
        platform::mouse_read(&b, &x, &y);
    }));
    // A script holding only a comment is just as empty, but this callback never polls for input,
    // so it returns normally.
    EXPECT_TRUE(run_script("# nothing\n", [] { platform::delay_ms(10); }));
}

TEST(HeadlessDelivery, AShotShowsTheScreenAtTheNextPollAfterThePreviousAction) {
    std::string dir = make_game_dir("shots");
    std::string a = in_dir(dir, "a.png"), b = in_dir(dir, "b.png");
    run_script("key x\nshot " + a + "\nkey y\nshot " + b + " raw\n", [&] {
        platform::framebuffer()[0] = 1;
        EXPECT_EQ(platform::read_key(), 'x');
        platform::framebuffer()[0] = 2; // drawn after the key, before the next wait
        // Reading x leaves the shot pending; the file is only written by the poll that follows.
        EXPECT_FALSE(file_exists(a));
        EXPECT_TRUE(platform::key_waiting()); // the poll takes shot a
        platform::framebuffer()[0] = 3;
        EXPECT_EQ(platform::read_key(), 'y');
        platform::framebuffer()[0] = 4;
        // This poll takes shot b while the pixel is 4, and only then ends the run.
        platform::key_waiting();
    });
    indexed_image ia = read_png(a), ib = read_png(b);
    ASSERT_EQ(ia.w, 640);
    ASSERT_EQ(ia.h, 480);
    EXPECT_EQ(ia.at(0, 0), 2);
    EXPECT_EQ(ib.at(0, 0), 4);
}

TEST(HeadlessDelivery, AShotCompositesTheVisibleCursorUnlessRaw) {
    std::string dir = make_game_dir("cursor");
    std::string a = in_dir(dir, "a.png"), b = in_dir(dir, "b.png");
    run_script("move 100 100\nshot " + a + "\nshot " + b + " raw\n", [] {
        // Colour 7 differs from the arrow's 0 and 15, so any cursor pixel stands out against the
        // background.
        std::fill_n(platform::framebuffer(), 640 * 480, 7);
        platform::mouse_show();
        // The move took effect at load, so this single poll takes both shots, with the pointer at
        // (100, 100).
        platform::key_waiting();
    });
    indexed_image ia = read_png(a), ib = read_png(b);
    // The standard arrow: its tip is black outline, then white inside.
    EXPECT_EQ(ia.at(100, 100), 0);
    EXPECT_EQ(ia.at(101, 102), 15);
    EXPECT_EQ(ia.at(99, 100), 7);
    EXPECT_EQ(count_colour(ib, 0, 0, 639, 479, 7), 640 * 480);
}

TEST(HeadlessDelivery, ClockAndMoveBeforeTheFirstActionTakeEffectAtLoad) {
    headless::reset();
    ASSERT_TRUE(headless::load_script("clock 2030-06-15 08:30:05\nmove 200 300\nkey a\nclock 2031-01-01 00:00:00\n"));
    platform::date_time t = platform::now();
    EXPECT_EQ(t.year, 2030);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 5);
    // The clock time is counted as UTC, with no zone offset: 22080 days * 86400 + 30605 seconds =
    // 1907742605.
    EXPECT_EQ(platform::calendar_seconds(), 1907742605);
    int b, x, y;
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(platform::read_key(), 'a');
    EXPECT_EQ(platform::now().year, 2030); // the second clock waits for the next poll
    // The poll first applies the queued clock and then throws as the script is used up, so the new
    // year is in force despite the exception.
    EXPECT_THROW(platform::key_waiting(), headless::script_ended);
    EXPECT_EQ(platform::now().year, 2031);
}

TEST(HeadlessDelivery, TheVirtualClockStartsAtNoonOnNewYearsDayAndAdvancesWithDelays) {
    headless::reset();
    platform::date_time t = platform::now();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(platform::ticks_ms(), 0);
    std::int64_t s0 = platform::calendar_seconds();
    // 1250 ms is one whole calendar second and 25 hundredths.
    platform::delay_ms(1250);
    EXPECT_EQ(platform::ticks_ms(), 1250);
    EXPECT_EQ(platform::calendar_seconds(), s0 + 1);
    EXPECT_EQ(platform::now().hundredths, 25);
    // From 12:00:01.25, twelve hours lead past midnight to 00:00:01.25 on the 2nd.
    platform::delay_ms(12 * 3600 * 1000);
    t = platform::now();
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 1);
}

TEST(HeadlessDelivery, TonesAreRecordedWithStartAndDuration) {
    headless::reset();
    platform::delay_ms(100);
    platform::sound(1500);
    platform::delay_ms(40);
    platform::nosound();
    platform::delay_ms(10);
    platform::sound(300);
    platform::delay_ms(100);
    platform::sound(500); // replaces the tone playing
    platform::delay_ms(200);
    platform::nosound();
    // Silence while nothing sounds records nothing, hence three tones and not four.
    platform::nosound();
    ASSERT_EQ(headless::tones().size(), 3u);
    // Each line is start, frequency and duration. The second tone starts at 100 + 40 + 10 = 150
    // and is closed by the third at 250, without a nosound between them.
    EXPECT_EQ(headless::tones_text(), "100 1500 40\n150 300 100\n250 500 200\n");
}

TEST(HeadlessDelivery, NoMouseMeansNoButtonEver) {
    headless::reset();
    headless::set_no_mouse(true);
    EXPECT_FALSE(platform::mouse_reset());
    ASSERT_TRUE(headless::load_script("click 10 10\nkey a\n"));
    // Starting b at -1 shows that mouse_read really writes the 0.
    int b = -1, x, y;
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(platform::read_key(), 'a');
    // The setting is switched back so that later tests in the same process have a mouse again.
    headless::set_no_mouse(false);
}

TEST(HeadlessDelivery, ABadScriptChangesNothing) {
    headless::reset();
    ASSERT_TRUE(headless::load_script("key a\n"));
    int line = 0;
    std::string message;
    // The first line is valid and the second lacks its coordinates; lines are counted from 1.
    EXPECT_FALSE(headless::load_script("key b\nclick\n", &line, &message));
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(message.empty());
    // Reading 'a' and not 'b' shows that the earlier script is still in place and that not even
    // the valid line of the rejected one was queued.
    EXPECT_EQ(platform::read_key(), 'a');
}

TEST(HeadlessDelivery, FreeMemoryIsAFixedFigure) {
    EXPECT_EQ(platform::free_memory(), 589824);
}
