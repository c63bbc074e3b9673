// The rows of the save list as a player sees them: each date stays inside
// its bar, so that a row blanked after paging keeps no trace of the date
// that stood there.
#include <gtest/gtest.h>

#include <string>

#include "tests/storage_support.h"
#include "tests/support/support.h"

namespace {

using storage_test::dir_record;
using storage_test::save_file_name;

// The directory of 25 saves, dated in December 2026 (wide digits: 2, 6, 8).
std::string directory_of_25()
{
    std::string list;
    for (int n = 1; n <= 25; ++n) {
        char date[9];
        std::snprintf(date, sizeof date, "202612%02d", n);
        list += dir_record(date, ' ', "Partie " + std::to_string(n), save_file_name(n));
    }
    return list;
}

// The white pixels of row r (y = 101 + 15 r) between the mark's bar and the
// comment's bar, x 24 .. 93, that lie outside the date's bar (26, y + 1) -
// (90, y + 12).
int date_ink_outside_bar(const indexed_image& shot, int r)
{
    const int y = 101 + 15 * r;
    int outside = 0;
    for (int py = y + 1; py <= y + 12; ++py)
        for (int px = 24; px <= 93; ++px)
            if (shot.at(px, py) == 15 && (px < 26 || px > 90)) ++outside;
    return outside;
}

TEST(SaveListRows, DatesStayInsideTheirBarsAndLeaveNothingOnBlankedRows)
{
    std::string dir = make_game_dir("rows");
    ASSERT_TRUE(write_bytes(in_dir(dir, "LISTFICH.FIC"), directory_of_25()));
    auto r = run_headless(dir,
                          "key f\n"
                          "shot first.png raw\n"
                          "key PageDown\n" // the last five saves; rows 6 .. 21 blanked
                          "shot last.png raw\n"
                          "key Escape\n"
                          "key q\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;

    indexed_image first = read_png(in_dir(dir, "first.png"));
    ASSERT_FALSE(first.empty());
    for (int row = 1; row <= 21; ++row) {
        const int y = 101 + 15 * row;
        EXPECT_GT(count_colour(first, 26, y + 1, 90, y + 12, 15), 40) << "row " << row << " shows its date";
        EXPECT_EQ(date_ink_outside_bar(first, row), 0) << "row " << row;
    }

    indexed_image last = read_png(in_dir(dir, "last.png"));
    ASSERT_FALSE(last.empty());
    for (int row = 6; row <= 21; ++row) {
        const int y = 101 + 15 * row;
        // The blanked bar of the date and the strip beside it: light blue only.
        for (int py = y + 1; py <= y + 12; ++py)
            for (int px = 26; px <= 91; ++px)
                ASSERT_EQ(last.at(px, py), 9) << "row " << row << " at (" << px << ", " << py << ")";
    }
}

} // namespace
