// The status-line clock: its text, and which of its parts each cycle redraws.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "ui/widgets.h"

namespace {

// A test plants a pixel of this colour inside a part, runs update_clock, then looks whether it
// survived: a part that is redrawn covers it with its own blue or white.
constexpr int marker = 5; // magenta: drawn nowhere on the status line

// The framebuffer is one array, row after row, and the index isn't checked, so x and y must lie on
// the screen.
int pixel(int x, int y) { return platform::framebuffer()[y * platform::screen_width + x]; }
void mark(int x, int y) { platform::framebuffer()[y * platform::screen_width + x] = marker; }

// One marker inside each part of the status line that update_clock may redraw.
struct markers {
    // The hour and minute markers sit beside the digits, at 103 left of the text that starts at
    // 107 and at 127 in the first colon; 168 falls in the last seconds digit.
    static constexpr int hour_x = 103, minute_x = 127, second_x = 168, y = 471;
    static constexpr int date_x = 8, date_y = 462;
    void place()
    {
        mark(hour_x, y);
        mark(minute_x, y);
        mark(second_x, y);
        mark(date_x, date_y);
    }
    // Kept means not redrawn. The struct stores nothing: each query reads the framebuffer as it is
    // now, so ask before the next drawing or the next cycle_at.
    bool hour_kept() const { return pixel(hour_x, y) == marker; }
    bool minute_kept() const { return pixel(minute_x, y) == marker; }
    bool second_kept() const { return pixel(second_x, y) == marker; }
    bool date_kept() const { return pixel(date_x, date_y) == marker; }
};

class Clock : public testing::Test {
protected:
    void SetUp() override
    {
        headless::reset();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    }
    // The clock as a whole, drawn at that time, then one cycle at another.
    markers cycle_at(int hour, int minute, int second, int day = 1)
    {
        // The time has to be set first, as update_clock chooses the parts to redraw from it.
        headless::set_clock(2026, 1, day, hour, minute, second);
        markers m;
        // Marking comes right before the cycle, so a marker that is gone was painted over by
        // update_clock.
        m.place();
        update_clock();
        return m;
    }
};

struct clock_text_case {
    int hour, minute, second;
    const char* text;
};

class ClockText : public testing::TestWithParam<clock_text_case> {};

TEST_P(ClockText, HourPaddedWithASpaceMinutesAndSecondsWithAZero)
{
    // This suite doesn't derive from Clock, so it resets the headless platform itself.
    headless::reset();
    const clock_text_case c = GetParam();
    headless::set_clock(2026, 3, 14, c.hour, c.minute, c.second);
    draw_clock();
    // draw_clock leaves the text it wrote in the shared line_buffer.
    EXPECT_STREQ(line_buffer, c.text);
}

INSTANTIATE_TEST_SUITE_P(Times, ClockText,
                         testing::Values(clock_text_case{9, 5, 7, " 9:05:07"},
                                         clock_text_case{0, 0, 0, " 0:00:00"},
                                         clock_text_case{23, 59, 59, "23:59:59"},
                                         clock_text_case{12, 30, 0, "12:30:00"}));

TEST_F(Clock, TheWholeCellIsBlueWithAWhiteOutlineAndWhiteText)
{
    headless::set_clock(2026, 1, 1, 9, 5, 7);
    draw_clock();
    EXPECT_EQ(pixel(101, 460), 15);
    EXPECT_EQ(pixel(174, 474), 15);
    EXPECT_EQ(pixel(103, 462), 1);
    // The eight characters of 8 by 8 pixels fill x 107 to 170 and y 464 to 471.
    int white = 0;
    for (int y = 464; y < 472; ++y)
        for (int x = 107; x < 171; ++x)
            white += pixel(x, y) == 15;
    EXPECT_GT(white, 40);
}

TEST_F(Clock, InTheMiddleOfAMinuteOnlyTheSecondsAreRedrawn)
{
    const markers m = cycle_at(9, 5, 30);
    EXPECT_FALSE(m.second_kept());
    EXPECT_TRUE(m.minute_kept());
    EXPECT_TRUE(m.hour_kept());
    EXPECT_TRUE(m.date_kept());
}

TEST_F(Clock, TheMinutesAreRedrawnInTheFirstTwoSecondsOfAMinute)
{
    for (int second : {0, 1}) {
        const markers m = cycle_at(9, 6, second);
        EXPECT_FALSE(m.minute_kept()) << second;
        EXPECT_FALSE(m.second_kept()) << second;
        EXPECT_TRUE(m.hour_kept()) << second;
    }
    // A cycle that comes later leaves the old minutes on the screen.
    EXPECT_TRUE(cycle_at(9, 6, 2).minute_kept());
}

// A cycle that redraws parts of the clock leaves it as a whole redraw would.
TEST_F(Clock, PartialRedrawsLeaveTheWholeClockText)
{
    struct step {
        int from_h, from_m, from_s, to_h, to_m, to_s;
    };
    // The steps cover a new minute, a new hour that also gains a digit (" 9" to "10"), a plain
    // second, a jump of three seconds and the last seconds of a day.
    for (const step st : {step{9, 5, 59, 9, 6, 0}, step{9, 59, 59, 10, 0, 0}, step{10, 0, 0, 10, 0, 1},
                          step{10, 0, 1, 10, 0, 4}, step{23, 59, 58, 23, 59, 59}}) {
        headless::set_clock(2026, 1, 1, st.from_h, st.from_m, st.from_s);
        draw_clock();
        headless::set_clock(2026, 1, 1, st.to_h, st.to_m, st.to_s);
        update_clock();
        // Taken before draw_clock runs again, since that call overwrites the cell being compared.
        const std::vector<std::uint8_t> updated = headless::screen(true);
        draw_clock();
        const std::vector<std::uint8_t> whole = headless::screen(true);
        int differing = 0;
        for (int y = 460; y <= 474; ++y)
            for (int x = 101; x <= 174; ++x)
                differing += updated[y * 640 + x] != whole[y * 640 + x];
        EXPECT_EQ(differing, 0) << st.to_h << ":" << st.to_m << ":" << st.to_s;
    }
}

TEST_F(Clock, TheHourIsRedrawnInTheFirstFiveSecondsOfAnHour)
{
    for (int second = 0; second < 5; ++second) {
        const markers m = cycle_at(10, 0, second);
        EXPECT_FALSE(m.hour_kept()) << second;
    }
    EXPECT_TRUE(cycle_at(10, 0, 5).hour_kept());
    // Second 0 alone isn't enough: at 10:01:00 the minute is no longer 0, so the hour stays.
    EXPECT_TRUE(cycle_at(10, 1, 0).hour_kept());
}

TEST_F(Clock, TheDateCellFollowsTheNewDayDuringTheFirstMinute)
{
    headless::set_clock(2026, 1, 1, 23, 59, 59);
    draw_status_cells();
    std::vector<std::uint8_t> before = headless::screen(true);

    headless::set_clock(2026, 1, 2, 0, 0, 30);
    update_clock();
    std::vector<std::uint8_t> after = headless::screen(true);
    int changed = 0;
    // Ten date characters, 8 pixels wide each, fill x 11 to 90.
    for (int y = 464; y < 472; ++y)
        for (int x = 11; x < 91; ++x)
            changed += before[y * 640 + x] != after[y * 640 + x];
    EXPECT_GT(changed, 0) << "the date cell still shows the day before";

    EXPECT_FALSE(cycle_at(0, 0, 59, 2).date_kept());
    EXPECT_TRUE(cycle_at(0, 1, 0, 2).date_kept());
    // Noon has minute 0 too, but the date is redrawn only in the minute after midnight.
    EXPECT_TRUE(cycle_at(12, 0, 0, 2).date_kept());
}

// The message bars wait with the small font selected.
TEST_F(Clock, TheClockIsWrittenInTheEightByEightFontWhateverTheScreenUses)
{
    for (const bool whole : {true, false}) {
        // At second 1 of an hour update_clock redraws hour, minutes and seconds, so the partial
        // path writes all its parts in the font under test.
        headless::set_clock(2026, 1, 1, 12, 0, 1);
        draw_clock();
        const std::vector<std::uint8_t> expected = headless::screen(true);
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        if (whole)
            draw_clock();
        else
            update_clock();
        const std::vector<std::uint8_t> got = headless::screen(true);
        int differing = 0;
        for (int y = 460; y <= 474; ++y)
            for (int x = 101; x <= 174; ++x)
                differing += got[y * 640 + x] != expected[y * 640 + x];
        EXPECT_EQ(differing, 0) << (whole ? "draw_clock" : "update_clock");
    }
}

TEST_F(Clock, TheDateIsWrittenDayMonthYear)
{
    // Day 4 and month 7 differ, so swapped fields would show, and both need their leading zero.
    headless::set_clock(2026, 7, 4, 8, 0, 0);
    draw_status_cells();
    EXPECT_STREQ(line_buffer, "04/07/2026");
    EXPECT_EQ(pixel(6, 460), 15);
    EXPECT_EQ(pixel(8, 462), 1);
    EXPECT_EQ(pixel(402, 460), 15);
    EXPECT_EQ(pixel(633, 473), 1);
}

TEST_F(Clock, TheCreditLineStaysInsideItsCell)
{
    // textwidth measures in the font chosen by SetUp, 8 pixels a character: 28 characters take 224
    // of the 226 pixels, 29 would take 232.
    EXPECT_LE(textwidth(credit_line), 634 - 408);
    EXPECT_LE(std::strlen(credit_line), 28u);
}

} // namespace
