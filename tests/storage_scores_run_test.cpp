// The table of the twenty best through whole runs of the headless program:
// from the main menu's "Meilleur sco", with the file missing, and after a
// game won by a person.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/support.h"

namespace fs = std::filesystem;

namespace {

std::string record(const std::string& points5, const std::string& name) {
    std::string r = points5 + name;
    r.resize(28, ' ');
    return r + "\x0a\x0d";
}

std::string empty_table() {
    std::string t;
    for (int i = 0; i < 20; ++i) t += record("     ", "");
    return t;
}

// The part of the screen the table covers: the cyan frame.
indexed_image table_area(const indexed_image& shot) {
    indexed_image out;
    out.w = 515 - 120 + 1;
    out.h = 440 - 50 + 1;
    for (int y = 50; y <= 440; ++y)
        for (int x = 120; x <= 515; ++x) out.pixels.push_back(static_cast<std::uint8_t>(shot.at(x, y)));
    return out;
}

TEST(ScoresRun, EmptyTableFromTheMenu) {
    std::string dir = make_game_dir("empty");
    auto r = run_headless(dir, "key m\nshot table.png raw\nkey Space\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    indexed_image shot = read_png(in_dir(dir, "table.png"));
    ASSERT_FALSE(shot.empty());
    // Cyan frame, light cyan table, black 3-pixel rectangle.
    EXPECT_EQ(shot.at(130, 60), 3);
    EXPECT_EQ(shot.at(300, 300), 11);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(shot.at(330, 64 + d), 0) << d;
    // No row holds any text: the rows' area is light cyan but for the
    // column line at x 260.
    int ink = count_colour(shot, 206, 102, 454, 404, 0);
    EXPECT_EQ(ink, count_colour(shot, 260, 102, 260, 404, 0));
    EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), empty_table());
}

TEST(ScoresRun, MissingFileShowsFrameAndMessageAndGoesOn) {
    std::string dir = make_game_dir("missing");
    fs::remove(in_dir(dir, "SCORES.FIC"));
    auto r = run_headless(dir,
                          "key m\n"
                          "shot message.png raw\nkey Enter\n" // the open's message
                          "shot after.png raw\nkey Space\n"   // the menu's one input
                          "key q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "SCORES.FIC")));
    indexed_image message = read_png(in_dir(dir, "message.png"));
    ASSERT_FALSE(message.empty());
    EXPECT_GT(count_colour(message, 2, 25, 638, 46, 4), 5000); // the flashing bar
    EXPECT_EQ(message.at(130, 60), 3);                          // the frame is drawn
    EXPECT_GT(count_colour(message, 205, 70, 455, 99, 0), 100); // with its headings
    // No row drawn.
    EXPECT_EQ(count_colour(message, 206, 102, 454, 404, 0), count_colour(message, 260, 102, 260, 404, 0));
}

TEST(ScoresRun, TableWithAFewEntriesLooksRight) {
    std::string dir = make_game_dir("few");
    // Names in code page 437 as the program stores them: é 0x82, à 0x85.
    std::string cp = record("12345", "Maximilien") + record("  150", "Zo\x82 \x85 Orl\x82" "ans") +
                     record("   42", "Bob") + record("    7", "");
    cp += empty_table().substr(cp.size());
    write_bytes(in_dir(dir, "SCORES.FIC"), cp);
    auto r = run_headless(dir, "key m\nshot table.png raw\nkey Space\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    indexed_image shot = read_png(in_dir(dir, "table.png"));
    ASSERT_FALSE(shot.empty());
    expect_golden(table_area(shot), "storage_top_twenty_few");
}

} // namespace
