// Fixed-width number fields and the date texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "storage/files.h"
#include "ui/widgets.h"

namespace {

// One table row: a value, a field width and the exact text expected, with the padding counted in
// the width.
struct field_case {
    int value;
    int width;
    const char* text;
};

TEST(NumberField, SpacePaddedFields) {
    const field_case cases[] = {
        {0, 1, "0"},       {0, 2, " 0"},      {5, 5, "    5"},   {99, 1, "9"},
        {100, 2, "00"},    {7, 2, " 7"},      {123, 2, "23"},    {42, 5, "   42"},
        {150, 5, "  150"}, {32767, 5, "32767"}, {1234, 4, "1234"}, {1234, 5, " 1234"},
        {0, 5, "    0"},
        // Negative values: their signed text, right-aligned; too long for the
        // field, the most negative value that fits.
        {-1, 2, "-1"},     {-3, 5, "   -3"},  {-42, 4, " -42"},  {-12, 2, "-9"},
        {-150, 3, "-99"},  {-5, 1, "0"},
    };
    for (const auto& c : cases) {
        // A positive value too long for its field keeps its last digits: 123 at width 2 gives
        // "23", and 100 gives "00".
        const char* out = format_field(c.value, c.width);
        EXPECT_EQ(std::string(out), c.text) << c.value << " at width " << c.width;
        // Compares addresses, not text. The result lives in the shared number_text buffer, so a
        // caller must copy it before formatting another number.
        EXPECT_EQ(out, number_text);
    }
}

TEST(NumberField, ZeroPaddedFields) {
    const field_case cases[] = {
        {3, 2, "03"}, {15, 1, "5"}, {2026, 4, "2026"}, {7, 2, "07"}, {0, 4, "0000"},
        {42, 3, "042"}, {123, 4, "0123"}, {31, 2, "31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(format_field_zero(c.value, c.width)), c.text)
            << c.value << " at width " << c.width;
}

// Reading skips leading spaces, accepts a sign and stops at the width or at the first character
// that is no digit: "1234" at width 2 gives 12, "7x" gives 7. A field without digits gives 0.
TEST(NumberField, ReadBack) {
    struct read_case {
        const char* text;
        int width;
        int value;
    };
    const read_case cases[] = {
        {"  7", 3, 7},      {"   ", 3, 0},      {" 7", 2, 7},      {"99", 2, 99},
        {"  150", 5, 150},  {"     ", 5, 0},    {"-1", 2, -1},     {" -3", 3, -3},
        {"+4", 2, 4},       {"ab", 2, 0},       {"7x", 2, 7},      {"1234", 2, 12},
        {"\0" "5", 2, 0},   {"32767", 5, 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_field_number(c.text, c.width), c.value) << '"' << c.text << '"';
}

TEST(NumberField, EveryWrittenValueReadsBack) {
    for (int width = 1; width <= 5; ++width) {
        int limit = 1;
        for (int i = 0; i < width; ++i) limit *= 10;
        // A minus sign costs one column, so width 3 runs from -99 to 999 and width 1 starts at 0.
        // Widths 4 and 5 go in steps of 7 to keep the loop short.
        for (int v = -(limit / 10 - 1); v < limit; v += (limit > 1000 ? 7 : 1))
            ASSERT_EQ(read_field_number(format_field(v, width), width), v) << v << " width " << width;
    }
}

TEST(Dates, TodayAsText) {
    headless::reset();
    headless::set_clock(2026, 3, 7, 9, 5, 0);
    int y = 0, m = 0, d = 0;
    read_date(&y, &m, &d);
    EXPECT_EQ(y, 2026);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 7);
    // Both date functions write into line_buffer, so each text is checked before the next call
    // replaces it.
    date_dmy();
    EXPECT_EQ(std::string(line_buffer), "07/03/2026");
    date_ymd();
    EXPECT_EQ(std::string(line_buffer), "20260307");
    headless::set_clock(1999, 12, 31, 23, 59, 59);
    date_dmy();
    EXPECT_EQ(std::string(line_buffer), "31/12/1999");
}

} // namespace
