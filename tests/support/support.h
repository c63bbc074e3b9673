// Helpers shared by the tests.
//
// End to end:  a scratch game directory seeded with the delivered data
// files, the headless program run in it on a script, its PNG shots read back
// as colour indices and compared with golden images.
//
//     std::string dir = make_game_dir("menu");
//     auto r = run_headless(dir, "key Escape\nshot menu.png\n");
//     EXPECT_EQ(r.exit_code, 3);
//     indexed_image shot = read_png(dir + "/menu.png");
//     EXPECT_EQ(shot.at(10, 10), 7);
//     expect_golden(shot, "menu");
//
// In process:  a routine run under a script on the headless backend.
//
//     int answer = 0;
//     EXPECT_TRUE(run_script("key O\n", [&] { answer = confirm_box("a", "b"); }));
//
// Paths are plain strings; every path given to these helpers may be absolute
// or relative to the test's working directory (the tests' binary directory).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- game directory
// A fresh, empty directory holding a copy of every file of data/
// (CONFIGUR.MAT, LISTFICH.FIC, SCORES.FIC, AIDE.TXT): scratch/<test>/<name>
// under the working directory, where <test> is the running test's
// Suite.Name, so that tests running side by side never share one.  Anything
// left there by an earlier run is removed first.  Returns its absolute path.
std::string make_game_dir(const std::string& name);

// The file name of a path inside a game directory: dir + "/" + name.
std::string in_dir(const std::string& dir, const std::string& name);

// ---------------------------------------------------------------- the headless program
struct headless_result {
    int exit_code = -1;  // 0 the program ended, 3 script used up, 2 script error; -1 killed or timed out
    std::string tones;   // the --tones file: "start_ms hz duration_ms" lines
    std::string err;     // everything the program wrote on standard error
};

// Runs tervalor-headless in dir (its current directory) on script_text, with
// --tones and then extra_args (e.g. {"--no-mouse"}) before the script.
// Standard input is /dev/null.  The script, tones and error files are kept
// beside dir (dir + ".script", ".tones", ".err") for a look after a failure.
// A run longer than timeout_s seconds is killed (exit_code -1).
headless_result run_headless(const std::string& dir, const std::string& script_text,
                             const std::vector<std::string>& extra_args = {}, int timeout_s = 120);

// ---------------------------------------------------------------- images
// An image of colour indices 0..15 (row by row, top row first).
struct indexed_image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    // The colour index at (x, y); -1 outside the image.
    int at(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? pixels[static_cast<std::size_t>(y) * w + x] : -1;
    }
    bool empty() const { return pixels.empty(); }
};

// Reads a PNG (a headless shot, or any RGB/RGBA image in the 16 colours) and
// maps every pixel back to its palette index.  On a missing or unreadable
// file, or a colour outside the palette, the test fails (ADD_FAILURE) and an
// empty image comes back.
indexed_image read_png(const std::string& path);
// Writes a palette PNG; false when it cannot.
bool write_png(const std::string& path, const indexed_image& image);

// The screen of the in-process headless backend now (with the visible
// cursor unless raw).
indexed_image current_screen(bool raw = false);

// Compares image with tests/golden/<name>.png.  A missing golden is written
// from image and the test fails (look at it, then commit it).  A differing
// one fails the test, names the first differing pixel and the count of
// differing pixels, and leaves tests/golden/<name>-ACTUAL.png beside it.
// true when equal.
bool expect_golden(const indexed_image& image, const std::string& name);

// Count of pixels of colour c in the rectangle (left, top)-(right, bottom),
// edges included.
int count_colour(const indexed_image& image, int left, int top, int right, int bottom, int c);

// ---------------------------------------------------------------- files
// The whole file as bytes ("" when it is missing: check file_exists first
// when that matters).
std::string read_bytes(const std::string& path);
bool write_bytes(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// ---------------------------------------------------------------- in process
// Resets the headless machine (headless::reset: screen black, mouse attached
// and reset, clock at 2026-01-01 12:00:00), loads script_text, and runs fn.
// true when fn returned by itself, false when the script was used up while
// fn still asked for input (headless::script_ended).  A script error fails
// the test and fn is not run.
bool run_script(const std::string& script_text, const std::function<void()>& fn);
// The same without the reset: the screen, mouse, clock and tones stay as the
// last run left them; only the script is replaced.
bool run_more(const std::string& script_text, const std::function<void()>& fn);
