// What the configuration tests look for on a shot: texts as the 8 x 8 font
// draws them, the menu's items raised or pressed, the hatched left area, the
// mouse cursor's shape at the pointer; and the files' fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/graphics.h"
#include "support/support.h"
#include "ui/mouse.h"

namespace config_test {

// Pixels that differ from text drawn in colour at (x, y) in the 8 x 8 font,
// on the rows where the text has ink: there the shot must hold colour
// exactly under the ink and nowhere else within the text's width.  (The
// text is drawn for comparison on this process's own screen.)
inline int text_mismatches(const indexed_image& shot, int x, int y, const char* text, int colour)
{
    static bool open = false;
    if (!open) {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        open = true;
    }
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const int w = std::min(textwidth(text), 640 - x);
    const int background = colour == 0 ? 15 : 0;
    setfillstyle(SOLID_FILL, background);
    bar(x, y, x + w - 1, y + 7);
    setcolor(colour);
    outtextxy(x, y, text);
    int n = 0;
    for (int yy = y; yy <= y + 7; ++yy) {
        bool inked = false;
        for (int xx = x; xx < x + w; ++xx)
            inked = inked || getpixel(xx, yy) == colour;
        if (!inked)
            continue;
        for (int xx = x; xx < x + w; ++xx)
            n += (getpixel(xx, yy) == colour) != (shot.at(xx, yy) == colour);
    }
    return n;
}

// Menu item k (1..9): the colour of its face, away from its text.
inline int item_face(const indexed_image& shot, int k) { return shot.at(610, 60 + 20 * k); }
// Items 4 and 7 are grey (raised 7, pressed 8), the others blue (9, 1).
inline bool item_raised(const indexed_image& shot, int k)
{
    return item_face(shot, k) == (k == 4 || k == 7 ? 7 : 9);
}
inline bool item_pressed(const indexed_image& shot, int k)
{
    return item_face(shot, k) == (k == 4 || k == 7 ? 8 : 1);
}
// The pressed items as digits, "" when none ("13": items 1 and 3).
inline std::string pressed_items(const indexed_image& shot)
{
    std::string s;
    for (int k = 1; k <= 9; ++k)
        if (item_pressed(shot, k))
            s += static_cast<char>('0' + k);
        else
            EXPECT_TRUE(item_raised(shot, k)) << "item " << k << " face " << item_face(shot, k);
    return s;
}

// The inside of the help panel holds no ink: filled, with no explanation.
inline bool help_panel_empty(const indexed_image& shot)
{
    const int inside = (448 - 22 + 1) * (218 - 47 + 1);
    return count_colour(shot, 22, 47, 448, 218, 10) == inside;
}

// The rectangle holds nothing but the green cross-hatch on black.
inline bool hatched(const indexed_image& shot, int left, int top, int right, int bottom)
{
    const int all = (right - left + 1) * (bottom - top + 1);
    const int green = count_colour(shot, left, top, right, bottom, 2);
    const int black = count_colour(shot, left, top, right, bottom, 0);
    return green + black == all && green > all / 8 && black > all / 8;
}

// Pixels of the 16 x 16 square at (x, y) that differ from cursor shape n
// laid over the raw screen: (screen AND screen mask) XOR cursor mask.
inline int cursor_mismatches(const indexed_image& shot, const indexed_image& raw, int x, int y, int n)
{
    const std::uint8_t* s = cursor_shape(n);
    int bad = 0;
    for (int r = 0; r < 16; ++r) {
        const int screen_mask = s[2 * r] | s[2 * r + 1] << 8;
        const int cursor_mask = s[32 + 2 * r] | s[33 + 2 * r] << 8;
        for (int c = 0; c < 16; ++c) {
            if (x + c >= 640 || y + r >= 480)
                continue;
            const int bit = 15 - c;
            int v = (screen_mask >> bit & 1) ? raw.at(x + c, y + r) : 0;
            if (cursor_mask >> bit & 1)
                v ^= 15;
            bad += shot.at(x + c, y + r) != v;
        }
    }
    return bad;
}

// Twenty empty score records.
inline std::string empty_scores()
{
    std::string one(28, ' ');
    one += "\x0a\x0d";
    std::string all;
    for (int i = 0; i < 20; ++i)
        all += one;
    return all;
}

// Tones of the frequency hz in a --tones text.
inline int tones_at(const std::string& tones, int hz)
{
    int n = 0;
    std::size_t pos = 0;
    const std::string needle = " " + std::to_string(hz) + " ";
    while ((pos = tones.find(needle, pos)) != std::string::npos) {
        ++n;
        ++pos;
    }
    return n;
}

// A run of the program in a fresh game directory, with its shots.
struct run_result {
    headless_result r;
    std::string dir;
    indexed_image shot(const std::string& name) const { return read_png(in_dir(dir, name)); }
    std::string file(const std::string& name) const { return read_bytes(in_dir(dir, name)); }
    std::string config() const { return file("CONFIGUR.MAT"); }
};

// CONFIGUR.MAT of data/ with some bytes replaced.
inline std::string config_with(int offset, const std::string& bytes)
{
    std::string cfg = read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/CONFIGUR.MAT");
    cfg.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    return cfg;
}

// A run in a fresh game directory whose CONFIGUR.MAT is config_with (offset,
// bytes), dated two days back so that config_written tells whether the run
// wrote it.
inline run_result run_with_config(const std::string& name, const std::string& script, int offset,
                                  const std::string& bytes)
{
    namespace fs = std::filesystem;
    run_result out;
    out.dir = make_game_dir(name);
    write_bytes(in_dir(out.dir, "CONFIGUR.MAT"), config_with(offset, bytes));
    fs::last_write_time(in_dir(out.dir, "CONFIGUR.MAT"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    out.r = run_headless(out.dir, script);
    return out;
}

// Whether the run wrote CONFIGUR.MAT.
inline bool config_written(const run_result& r)
{
    namespace fs = std::filesystem;
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(in_dir(r.dir, "CONFIGUR.MAT"));
    return age < std::chrono::hours(1);
}

} // namespace config_test
