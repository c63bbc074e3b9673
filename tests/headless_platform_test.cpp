// The platform code the three backends share: the mouse driver, files,
// the printer port and the console.

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A fixture whose test runs in its own scratch directory (files and the
// printer go to the current directory).
class InScratchDir : public ::testing::Test {
protected:
    // The old directory is saved before the switch so that TearDown can go back to it, and
    // headless::reset() drops whatever state the test before left behind.
    void SetUp() override {
        headless::reset();
        old_dir_ = std::filesystem::current_path();
        dir_ = make_game_dir("cwd");
        std::filesystem::current_path(dir_);
    }
    // The current directory belongs to the whole process, so leaving it changed would send the
    // files of later tests to the wrong place.
    void TearDown() override { std::filesystem::current_path(old_dir_); }
    std::string dir_;
    std::filesystem::path old_dir_;
};

// Lays the 32 words out low byte first, as the 64 bytes mouse_set_shape takes: 16 rows of screen
// mask, then 16 rows of cursor mask. For example 0x3FFF in words[0] becomes s[0] = 0xFF and s[1] =
// 0x3F.
std::array<std::uint8_t, 64> shape_of(const std::array<std::uint16_t, 32>& words) {
    std::array<std::uint8_t, 64> s{};
    for (int i = 0; i < 32; ++i) {
        s[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        s[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    return s;
}

// A machine just reset whose input polls find nothing for a long while.
void reset_idle() {
    headless::reset();
    // The pending wait keeps the script unfinished while the tests feed the mouse by hand, so what
    // mouse_read reports comes from platform::feed alone.
    headless::load_script("wait 100000000\n");
}

// Each call is a real poll and uses up a click that is waiting, so two calls in a row may rightly
// differ.
int read_buttons() {
    int b, x, y;
    platform::mouse_read(&b, &x, &y);
    return b;
}

} // namespace

// ---------------------------------------------------------------- mouse driver
TEST(MouseDriver, HidesAndShowsAreCountedAndAResetLeavesItHidden) {
    headless::reset();
    EXPECT_TRUE(platform::mouse_reset());
    EXPECT_FALSE(platform::mouse_visible());
    platform::mouse_show();
    EXPECT_TRUE(platform::mouse_visible());
    platform::mouse_show(); // shows never run ahead of hides
    // One hide is enough although two shows came before it; if the second show had been counted,
    // the cursor would still be visible here.
    platform::mouse_hide();
    EXPECT_FALSE(platform::mouse_visible());
    // Hides do add up: this is the second, so the next show brings the count only halfway back and
    // the one after it makes the cursor visible.
    platform::mouse_hide();
    platform::mouse_show();
    EXPECT_FALSE(platform::mouse_visible());
    platform::mouse_show();
    EXPECT_TRUE(platform::mouse_visible());
    // The cursor is visible at this point, so the check that follows proves that the reset itself
    // hides it.
    platform::mouse_reset();
    EXPECT_FALSE(platform::mouse_visible());
}

TEST(MouseDriver, ThePointerStaysInsideTheRange) {
    reset_idle();
    platform::mouse_set_range(0, 639, 0, 479);
    // Both coordinates lie outside the range and are clamped separately: -50 becomes 0 and 900
    // becomes 479.
    platform::feed::pointer(-50, 900);
    int b, x, y;
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
    // The bounds are put in order, giving x 100 to 200. The pointer is still at (0, 479), so the
    // new range alone must pull it in to (100, 60), without any movement.
    platform::mouse_set_range(200, 100, 50, 60); // given the wrong way round
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 60);
    // Setting the position obeys the range as well: 500 comes down to 200 and 0 goes up to 50.
    platform::mouse_set_position(500, 0);
    platform::mouse_read(&b, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
}

TEST(MouseDriver, AQuickClickBetweenTwoPollsIsSeenOnce) {
    reset_idle();
    // Press and release both arrive before the first poll. The press must be remembered until one
    // poll has reported it, then forgotten, hence 2 and then 0.
    platform::feed::button_down(2);
    platform::feed::button_up(2);
    EXPECT_EQ(read_buttons(), 2);
    EXPECT_EQ(read_buttons(), 0);
    platform::feed::button_down(1); // held: down at every poll
    EXPECT_EQ(read_buttons(), 1);
    // Buttons are a bit mask, so the held button 1 and the new button 2 read as 3.
    platform::feed::button_down(2);
    EXPECT_EQ(read_buttons(), 3);
    // The argument is a mask too: 3 releases both buttons in one call.
    platform::feed::button_up(3);
    EXPECT_EQ(read_buttons(), 0);
}

TEST(MouseDriver, WithoutAMouseNoButtonIsEverDown) {
    reset_idle();
    headless::set_no_mouse(true);
    EXPECT_FALSE(platform::mouse_reset());
    platform::feed::button_down(1);
    EXPECT_EQ(read_buttons(), 0);
    platform::mouse_show();
    EXPECT_FALSE(platform::mouse_visible());
    // The setting is put back so that the tests after this one have a mouse again.
    headless::set_no_mouse(false);
}

TEST(MouseDriver, TheCursorCombinesItsMasksWithTheScreen) {
    headless::reset();
    // Row 0: black, white, unchanged, inverted in the first four columns;
    // everything else unchanged.
    std::array<std::uint16_t, 32> words{};
    // Ones in the screen mask keep the pixel underneath, and the cursor mask words stay 0, so
    // every row starts out transparent.
    for (int r = 0; r < 16; ++r) words[r] = 0xFFFF;
    // The top bit is the leftmost column: 0x3FFF is 0011 1111 1111 1111, which clears the pixel
    // under columns 0 and 1.
    words[0] = 0x3FFF;  // columns 0, 1: screen mask 0
    // 0x5000 is 0101 in its top four bits. The screen is ANDed with the first mask, then XORed
    // with 15 where the cursor bit is set: column 0 gives 0, column 1 gives 15, column 2 keeps 6
    // and column 3 gives 6 ^ 15 = 9.
    words[16] = 0x5000; // columns 1 and 3: cursor mask 1
    auto shape = shape_of(words);
    platform::mouse_set_shape(shape.data());
    std::fill_n(platform::framebuffer(), 640 * 480, 6);
    // The shape's upper left corner lands on the position itself, so column n of row 0 is read
    // back at (10 + n, 20).
    platform::mouse_set_position(10, 20);
    platform::mouse_show();
    indexed_image img = current_screen();
    EXPECT_EQ(img.at(10, 20), 0);
    EXPECT_EQ(img.at(11, 20), 15);
    EXPECT_EQ(img.at(12, 20), 6);
    EXPECT_EQ(img.at(13, 20), 6 ^ 15);
    EXPECT_EQ(img.at(14, 20), 6);
    EXPECT_EQ(img.at(10, 21), 6);
    EXPECT_EQ(platform::framebuffer()[20 * 640 + 10], 6); // never drawn into the framebuffer
    platform::mouse_hide();
    EXPECT_EQ(current_screen().at(10, 20), 6);
}

TEST(MouseDriver, TheCursorIsClippedAtTheScreenEdges) {
    headless::reset();
    // With both masks at 0 every pixel of the 16 by 16 shape is black, so counting black pixels
    // measures how much of it was drawn.
    std::array<std::uint16_t, 32> words{}; // all black
    auto shape = shape_of(words);
    platform::mouse_set_shape(shape.data());
    std::fill_n(platform::framebuffer(), 640 * 480, 9);
    // The shape would reach x 647 and y 485. Only columns 632 to 639 and rows 470 to 479 are on
    // the screen, which makes 8 * 10 = 80 pixels.
    platform::mouse_set_position(632, 470);
    platform::mouse_show();
    indexed_image img = current_screen();
    // The count covers the whole screen, so pixels that wrapped round to the next row would be
    // found as well.
    EXPECT_EQ(count_colour(img, 0, 0, 639, 479, 0), 8 * 10);
    EXPECT_EQ(img.at(639, 479), 0);
    EXPECT_EQ(img.at(631, 479), 9);
}

// ---------------------------------------------------------------- files
TEST_F(InScratchDir, FilesOpenInTheirFourModes) {
    using namespace platform;
    // A handle of 0 means failure. Only open_create makes a file; if update or append had created
    // one, the open for reading two lines down would succeed.
    EXPECT_EQ(file_open("NEW.FIC", open_update), 0);
    EXPECT_EQ(file_open("NEW.FIC", open_append), 0);
    EXPECT_EQ(file_open("NEW.FIC", open_read), 0);

    platform::file_handle h = file_open("NEW.FIC", open_create);
    ASSERT_GT(h, 0);
    EXPECT_EQ(file_write(h, "abc\r\ndef", 8), 8);
    file_close(h);
    EXPECT_EQ(read_bytes("NEW.FIC"), "abc\r\ndef"); // no newline translation

    h = file_open("NEW.FIC", open_update);
    ASSERT_GT(h, 0);
    // Both seeks return the new position from the start of the file, so seeking to the end also
    // gives its size.
    EXPECT_EQ(file_seek_end(h), 8);
    EXPECT_EQ(file_seek(h, 1), 1);
    // An update overwrites in place: X and Y replace b and c at offsets 1 and 2, and the position
    // moves on to 3, where the carriage return is.
    EXPECT_EQ(file_write(h, "XY", 2), 2);
    char next = 0; // the write left the position just after it
    EXPECT_EQ(file_read(h, &next, 1), 1);
    EXPECT_EQ(next, '\r');
    char buf[8] = {};
    EXPECT_EQ(file_seek(h, 0), 0);
    EXPECT_EQ(file_read(h, buf, 8), 8);
    EXPECT_EQ(std::string(buf, 8), "aXY\r\ndef");
    // At the end of the file a read returns 0 bytes.
    EXPECT_EQ(file_read(h, buf, 8), 0);
    file_close(h);

    h = file_open("NEW.FIC", open_append);
    ASSERT_GT(h, 0);
    file_seek(h, 0);
    file_write(h, "!", 1); // lands at the end whatever was sought
    file_close(h);
    EXPECT_EQ(read_bytes("NEW.FIC"), "aXY\r\ndef!");

    h = file_open("NEW.FIC", open_read);
    ASSERT_GT(h, 0);
    EXPECT_EQ(file_write(h, "z", 1), 0);
    file_close(h);

    // Creating over an existing file empties it, even when nothing is written afterwards.
    h = file_open("NEW.FIC", open_create);
    ASSERT_GT(h, 0);
    file_close(h);
    EXPECT_TRUE(file_exists("NEW.FIC"));
    EXPECT_EQ(read_bytes("NEW.FIC"), "");
}

TEST_F(InScratchDir, OnlyPlainNamesOfTheCurrentDirectoryAreOpened) {
    using namespace platform;
    std::filesystem::create_directory("SUB");
    write_bytes("SUB/IN.FIC", "x");
    EXPECT_EQ(file_open("SUB/IN.FIC", open_read), 0);
    // The name is checked before the mode counts: even open_create may not reach outside the
    // current directory.
    EXPECT_EQ(file_open("../x", open_create), 0);
    EXPECT_EQ(file_open("", open_create), 0);
    EXPECT_EQ(file_open("SUB", open_read), 0); // a directory is no file
    EXPECT_EQ(file_open(nullptr, open_read), 0);
    EXPECT_FALSE(file_exists("SUB"));
    EXPECT_FALSE(file_remove("SUB/IN.FIC"));
    EXPECT_FALSE(platform::file_exists("SUB/IN.FIC")); // not a plain name, not looked at
    // The support helper looks at the disk directly. It shows that the file is there, so the
    // refusals above come from the name, and that file_remove left it alone.
    EXPECT_TRUE(::file_exists("SUB/IN.FIC"));
    EXPECT_EQ(file_open("A.FIC", 7), 0);
}

TEST_F(InScratchDir, RemoveAndRenameWorkOnPlainNames) {
    using namespace platform;
    write_bytes("A.TMP", "new");
    write_bytes("A.FIC", "old");
    // The target already exists and is replaced, so a finished temporary file can take the place
    // of the old one in a single call.
    EXPECT_TRUE(file_rename("A.TMP", "A.FIC"));
    EXPECT_EQ(read_bytes("A.FIC"), "new");
    EXPECT_FALSE(file_exists("A.TMP"));
    EXPECT_TRUE(file_remove("A.FIC"));
    EXPECT_FALSE(file_exists("A.FIC"));
    EXPECT_FALSE(file_remove("A.FIC"));
    EXPECT_FALSE(file_rename("A.FIC", "B.FIC"));
}

// ---------------------------------------------------------------- printer
TEST_F(InScratchDir, PrinterBytesAreAppendedToImprimPrn) {
    std::uint8_t status = platform::printer_status();
    EXPECT_TRUE(status & 0x80);
    // The old contents must survive in front of the printed bytes, which shows that the printer
    // appends instead of starting the file again.
    write_bytes("IMPRIM.PRN", "old");
    for (int b : {0x1B, 0x40, 0x00, 0xFF, 0x0D, 0x0A}) platform::printer_write(static_cast<std::uint8_t>(b));
    platform::printer_flush();
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 3 old bytes and 6 printed ones make 9.
    EXPECT_EQ(read_bytes("IMPRIM.PRN"), std::string("old\x1B\x40\x00\xFF\r\n", 9));
    platform::printer_write('x');
    platform::delay_ms(1); // the program waits: what was sent is out
    EXPECT_EQ(read_bytes("IMPRIM.PRN").back(), 'x');
}

TEST_F(InScratchDir, APrinterFileThatCannotBeOpenedIsNotReady) {
    // A directory with the printer file's name makes every attempt to open that file for writing
    // fail.
    std::filesystem::create_directory("IMPRIM.PRN");
    std::uint8_t status = platform::printer_status();
    EXPECT_EQ(status & 0xC0, 0);
    platform::printer_write('x'); // lost, harmlessly
    platform::printer_flush();
}

// ---------------------------------------------------------------- console
TEST(Console, TextGoesToStandardErrorInUtf8) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // Keeps a copy of the real standard error, since descriptor 2 is about to be pointed at the
    // pipe.
    int saved = ::dup(2);
    ::dup2(pipe_fds[1], 2);
    platform::console_write("\n Erreur Pilote graphique non trouvé ┌─┐"_cp);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(pipe_fds[1]);
    char buf[256];
    // Both descriptors for the write end are closed or replaced by now. If nothing had been
    // written, this read would return 0 instead of blocking for ever.
    ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    ::close(pipe_fds[0]);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "\n Erreur Pilote graphique non trouvé ┌─┐");
}

TEST(Console, WaitingForAKeyWithoutATerminalReturnsAtOnce) {
    int saved = ::dup(0);
    // /dev/null stands in for standard input because it is certain not to be a terminal, however
    // the tests are started.
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    platform::console_wait_key(); // would hang if it read a non-terminal
    ::dup2(saved, 0);
    ::close(saved);
    ::close(null_fd);
    SUCCEED();
}
