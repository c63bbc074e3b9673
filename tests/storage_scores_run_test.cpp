// The table of the twenty best through whole runs of the headless program:
// from the main menu's "Meilleur sco", with the file missing, and after a
// game won by a person.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage_support.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using storage_test::score_record;

std::string empty_table() {
    std::string t;
    for (int i = 0; i < 20; ++i) t += score_record("     ", "");
    return t;
}

// The screen area the table covers: the cyan frame.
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

TEST(ScoresRun, PurgeFromTheConfigurationEmptiesTheTable) {
    std::string dir = make_game_dir("purge");
    std::string full;
    for (int i = 0; i < 20; ++i) full += score_record(" " + std::to_string(9000 - i * 100), "Joueur");
    write_bytes(in_dir(dir, "SCORES.FIC"), full);
    // Configuration item 8, leave with item 9, then the table.
    auto r = run_headless(dir, "key c\nkey 8\nkey 9\nkey m\nshot table.png raw\nkey Space\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), empty_table());
    indexed_image shot = read_png(in_dir(dir, "table.png"));
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(count_colour(shot, 206, 102, 454, 404, 0), count_colour(shot, 260, 102, 260, 404, 0));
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
    std::string cp = score_record("12345", "Maximilien") + score_record("  150", "Zo\x82 \x85 Orl\x82" "ans") +
                     score_record("   42", "Bob") + score_record("    7", "");
    cp += empty_table().substr(cp.size());
    write_bytes(in_dir(dir, "SCORES.FIC"), cp);
    auto r = run_headless(dir, "key m\nshot table.png raw\nkey Space\nkey q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    indexed_image shot = read_png(in_dir(dir, "table.png"));
    ASSERT_FALSE(shot.empty());
    expect_golden(table_area(shot), "storage_top_twenty_few");
}

// A whole game on a 5 x 5 board at level 5 (one block in each row, one in
// the pile), the computer on side 1 and a person on side 2 who wins with 16
// cells to 9.  The person lays the square at row 2 column 2, then the block
// drawn from the pile at row 1 column 4, then the horizontal bar at row 4
// column 3, which fills the board.  Points: ((16 - 9 + 12 / 5) x (1000 / 5)
// x 5) / 5 = 1800, with the vertical bar (3) and the cross (9) left.
TEST(ScoresRun, PersonWinningAgainstTheComputerEntersTheTable) {
    std::string dir = make_game_dir("win");
    std::string cfg = read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/CONFIGUR.MAT");
    cfg.replace(24, 6, " 0 5 0"); // lost_cells 0, board_size 5, overlap 0
    cfg.replace(34, 2, " 5");     // level 5
    cfg.replace(44, 2, " 0");     // against the computer
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
    std::string before = score_record(" 9000", "Anne") + score_record(" 5000", "Bruno") +
                         score_record(" 1000", "Chlo\x82") + score_record("  500", "Denis");
    for (int i = 4; i < 20; ++i) before += score_record("     ", "");
    write_bytes(in_dir(dir, "SCORES.FIC"), before);

    auto r = run_headless(dir,
                          "key n\n"
                          "clock 2026-01-01 12:00:00\n"
                          "key Space\n"                       // launches the game
                          "click 570 189\nclick 320 255\n"     // the square at (2, 2)
                          "click 570 105\nclick 570 105\n"     // draw, then take the drawn block
                          "click 460 185\n"                    // at (1, 4)
                          "click 570 129\nclick 390 395\n"     // the horizontal bar at (4, 3)
                          "shot won.png raw\n"
                          "key Enter\n"                        // "Bravo !! Le joueur 2 ..."
                          "type Gagnant\nkey Enter\n"
                          "shot table.png raw\n"
                          "key Space\n"
                          "key q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string expected = score_record(" 9000", "Anne") + score_record(" 5000", "Bruno") + score_record(" 1800", "Gagnant") +
                           score_record(" 1000", "Chlo\x82") + score_record("  500", "Denis");
    for (int i = 5; i < 20; ++i) expected += score_record("     ", "");
    EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), expected);

    indexed_image won = read_png(in_dir(dir, "won.png"));
    ASSERT_FALSE(won.empty());
    EXPECT_GT(count_colour(won, 2, 25, 638, 46, 4), 5000); // the announcement is up
    indexed_image table = read_png(in_dir(dir, "table.png"));
    ASSERT_FALSE(table.empty());
    // The new third row holds text, the sixth none.
    EXPECT_GT(count_colour(table, 206, 134, 454, 141, 0), 20);
    EXPECT_EQ(count_colour(table, 206, 179, 454, 186, 0), count_colour(table, 260, 179, 260, 186, 0));
}

} // namespace
