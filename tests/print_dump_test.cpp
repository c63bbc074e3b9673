// The screen dump: the bytes each printer model receives, the questions
// around them, and what is sent (or not) for each answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "print/dump.h"
#include "print_support.h"
#include "storage/config_file.h"
#include "support/support.h"
#include "ui/dialogs.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// The two ink rules, as the printers apply them.
const std::set<int> pcl_inked = {0, 15};
const std::set<int> bright_inked = {7, 9, 10, 11, 12, 13, 14, 15};

bool inks(int model, int colour) {
    return (model == 2 || model == 3) ? pcl_inked.count(colour) > 0 : bright_inked.count(colour) > 0;
}

std::uint8_t* screen() { return platform::framebuffer(); }
int pixel(int x, int y) { return screen()[y * 640 + x]; }

void fill_screen(int colour) { std::memset(screen(), colour, 640 * 480); }

// Every colour in every position, the same each run.
void random_screen(unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 640 * 480; ++i) screen()[i] = static_cast<std::uint8_t>(random() % 16);
}

class PrintDump : public print_test::print_fixture {
protected:

    // Paints the screen, then runs print_screen for 'model' under the
    // scripted answers.  True when print_screen returned by itself.
    bool print(int model, const std::string& answers, const std::function<void()>& paint) {
        std::filesystem::remove_all("IMPRIM.PRN");
        printer_model = static_cast<std::int16_t>(model);
        return run_script(answers, [&] {
            paint();
            print_screen();
        });
    }

    // Paints the screen, then runs the dump routine of 'model' itself (no
    // question before it, so nothing is drawn over the screen before the
    // image is read), the page question answered by 'page_answer'.
    void dump(int model, const std::string& page_answer, const std::function<void()>& paint) {
        std::filesystem::remove_all("IMPRIM.PRN");
        printer_model = static_cast<std::int16_t>(model);
        const bool returned = run_script(page_answer + "\n", [&] {
            paint();
            print_test::run_dump(model);
        });
        EXPECT_TRUE(returned) << "the dump asks one question, the page question";
    }

    // How many questions print_screen asked, given more answers than it
    // can take: a shot before each answer is taken only when the program
    // waits for that answer.
    int questions_asked(int model, const std::vector<std::string>& answers, const std::function<void()>& paint) {
        std::string script;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            std::filesystem::remove("asked" + std::to_string(i) + ".png");
            script += "shot asked" + std::to_string(i) + ".png raw\n" + answers[i] + "\n";
        }
        script += "key Enter\nkey Enter\nkey Enter\nkey Enter\n"; // never all taken
        EXPECT_TRUE(print(model, script, paint));
        int asked = 0;
        while (std::filesystem::exists("asked" + std::to_string(asked) + ".png")) ++asked;
        return asked;
    }

    bytes printed() {
        platform::printer_flush();
        const std::string s = read_bytes("IMPRIM.PRN");
        return bytes(s.begin(), s.end());
    }

};

// The commands of each model around its image.
struct model_commands {
    int model;
    bytes start;
    bytes band_opening; // column models only
    bytes end;
    bytes keep;
};

const model_commands column_models[] = {
    {1, {0x1B, 0x41, 0x08}, {0x1B, 0x4B, 0x80, 0x02}, {0x1B, 0x41, 0x0C}, {0x0D, 0x0A, 0x0A, 0x0A}},
    {5, {0x1B, 0x41, 0x07}, {0x1B, 0x4C, 0x80, 0x02}, {0x1B, 0x41, 0x0A}, {0x0D, 0x0A, 0x0A, 0x0A}},
    {6, {0x1B, 0x41, 0x08, 0x1B, 0x41, 0x20}, {0x1B, 0x4C, 0x80, 0x02}, {0x1B, 0x41, 0x0C, 0x1B, 0x41, 0x20},
     {0x0D, 0x0A, 0x0A, 0x0A}},
};

const bytes pcl_start = {0x1B, 0x2A, 0x74, 0x31, 0x30, 0x30, 0x52};
const bytes pcl_row_opening = {0x1B, 0x2A, 0x72, 0x30, 0x41, 0x1B, 0x2A, 0x62, 0x38, 0x36, 0x57};
const bytes pcl_end = {0x1B, 0x2A, 0x72, 0x42};
const bytes canon_start = {0x1B, 0x5B, 0x34, 0x31, 0x32, 0x38, 0x30, 0x3B,
                           0x38, 0x36, 0x3B, 0x31, 0x30, 0x30, 0x3B, 0x72};

bool matches_at(const bytes& data, std::size_t at, const bytes& expected) {
    return data.size() >= at + expected.size() &&
           std::equal(expected.begin(), expected.end(), data.begin() + static_cast<long>(at));
}

// The image bytes of a dump, after checking every command around them: the
// 60 x 640 column bytes of models 1, 5, 6 or the 480 x 80 row bytes of
// models 2, 3, 4 (margin bytes checked to be 0).  'page_end' receives the
// bytes after the image and its end commands.
::testing::AssertionResult split_dump(int model, const bytes& data, bytes& image, bytes& page_end) {
    image.clear();
    std::size_t at = 0;
    auto expect = [&](const bytes& b, const char* what) {
        if (!matches_at(data, at, b)) return ::testing::AssertionFailure() << what << " expected at offset " << at;
        at += b.size();
        return ::testing::AssertionSuccess();
    };
    if (model == 1 || model == 5 || model == 6) {
        const model_commands& m = *std::find_if(std::begin(column_models), std::end(column_models),
                                                [&](const model_commands& c) { return c.model == model; });
        if (auto r = expect(m.start, "start command"); !r) return r;
        for (int band = 0; band < 60; ++band) {
            if (auto r = expect(m.band_opening, "band opening"); !r) return r << " (band " << band << ")";
            if (data.size() < at + 640) return ::testing::AssertionFailure() << "band " << band << " cut short";
            image.insert(image.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + 640));
            at += 640;
            if (auto r = expect({0x0D, 0x0A}, "CR LF after the band"); !r) return r << " (band " << band << ")";
        }
        if (auto r = expect(m.end, "end command"); !r) return r;
    } else {
        if (model == 4) {
            if (auto r = expect(canon_start, "Canon raster command"); !r) return r;
        } else if (auto r = expect(pcl_start, "ESC*t100R"); !r) {
            return r;
        }
        for (int row = 0; row < 480; ++row) {
            if (model != 4)
                if (auto r = expect(pcl_row_opening, "ESC*r0A ESC*b86W"); !r) return r << " (row " << row << ")";
            if (auto r = expect(bytes(6, 0), "six margin bytes of 0"); !r) return r << " (row " << row << ")";
            if (data.size() < at + 80) return ::testing::AssertionFailure() << "row " << row << " cut short";
            image.insert(image.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + 80));
            at += 80;
        }
        if (model != 4)
            if (auto r = expect(pcl_end, "ESC*rB"); !r) return r;
    }
    page_end.assign(data.begin() + static_cast<long>(at), data.end());
    return ::testing::AssertionSuccess();
}

// The image bytes the screen should give, built pixel by pixel.
bytes expected_image(int model) {
    bytes image;
    if (model == 1 || model == 5 || model == 6) {
        for (int y0 = 0; y0 < 480; y0 += 8)
            for (int x = 0; x < 640; ++x) {
                int b = 0;
                for (int r = 0; r < 8; ++r)
                    if (inks(model, pixel(x, y0 + r))) b |= 0x80 >> r;
                image.push_back(static_cast<std::uint8_t>(b));
            }
    } else {
        for (int y = 0; y < 480; ++y)
            for (int x0 = 0; x0 < 640; x0 += 8) {
                int b = 0;
                for (int k = 0; k < 8; ++k)
                    if (inks(model, pixel(x0 + k, y))) b |= 0x80 >> k;
                image.push_back(static_cast<std::uint8_t>(b));
            }
    }
    return image;
}

const int all_models[] = {1, 2, 3, 4, 5, 6};

// ---------------------------------------------------------------- bytes

TEST_F(PrintDump, EveryModelSendsItsCommandsAndTheScreenUnderItsInkRule) {
    for (int model : all_models) {
        SCOPED_TRACE("model " + std::to_string(model));
        bytes want;
        dump(model, "key Enter", [&] {
            random_screen(12345u + static_cast<unsigned>(model));
            want = expected_image(model);
        });
        bytes image, page_end;
        const bytes data = printed();
        ASSERT_TRUE(split_dump(model, data, image, page_end));
        EXPECT_TRUE(image == want) << "the image bytes differ from the screen";
        EXPECT_EQ(page_end, bytes{0x0C}) << "Enter at the page question ejects the page";
    }
}

TEST_F(PrintDump, ByteCountsBeforeThePageEnd) {
    // 60 bands of 4 + 640 + 2 bytes between the start and end commands;
    // 7 + 480 x (5 + 6 + 86) + 4 for PCL; 16 + 480 x 86 for the Canon.
    struct count {
        int model;
        std::size_t before_page_end;
    } counts[] = {{1, 3 + 38760 + 3}, {5, 3 + 38760 + 3}, {6, 6 + 38760 + 6},
                  {2, 46571},         {3, 46571},         {4, 41296}};
    for (const count& c : counts) {
        SCOPED_TRACE("model " + std::to_string(c.model));
        dump(c.model, "key Space", [] { random_screen(7); });
        const std::size_t keep = (c.model == 2 || c.model == 3 || c.model == 4) ? 2 : 4;
        EXPECT_EQ(printed().size(), c.before_page_end + keep);
    }
}

TEST_F(PrintDump, EveryPclRowIsOpenedByStartRasterAndTransferOf86Bytes) {
    dump(3, "key Enter", [] { fill_screen(15); });
    const bytes data = printed();
    ASSERT_TRUE(matches_at(data, 0, pcl_start));
    for (int row = 0; row < 480; ++row) {
        const std::size_t at = pcl_start.size() + static_cast<std::size_t>(row) * (11 + 86);
        ASSERT_TRUE(matches_at(data, at, pcl_row_opening)) << "row " << row;
    }
}

// ---------------------------------------------------------------- ink
TEST_F(PrintDump, SolidScreensUnderEachInkRule) {
    struct solid {
        int colour;
        bool pcl_full, others_full;
    } cases[] = {
        {0, true, false},   // black: PCL inks it, the others leave it blank
        {15, true, true},   // white: inked everywhere
        {8, false, false},  // dark grey: blank everywhere
        {7, false, true},   // light grey: the bright rule only
        {9, false, true},
    };
    for (const solid& s : cases)
        for (int model : all_models) {
            SCOPED_TRACE("colour " + std::to_string(s.colour) + ", model " + std::to_string(model));
            dump(model, "key Enter", [&] { fill_screen(s.colour); });
            bytes image, page_end;
            ASSERT_TRUE(split_dump(model, printed(), image, page_end));
            const bool full = (model == 2 || model == 3) ? s.pcl_full : s.others_full;
            const std::uint8_t want = full ? 0xFF : 0x00;
            EXPECT_EQ(std::count(image.begin(), image.end(), want), static_cast<long>(image.size()));
        }
}

TEST_F(PrintDump, BitPositionsOfSinglePixels) {
    // On a blank (dark grey) screen one white pixel: where does its dot go?
    struct spot {
        int x, y;
        std::size_t column_byte;
        std::uint8_t column_bit;
        std::size_t row_byte; // in the image bytes (the margin left out)
        std::uint8_t row_bit;
    } spots[] = {
        {0, 0, 0, 0x80, 0, 0x80},
        {0, 7, 0, 0x01, 7 * 80, 0x80},
        {7, 0, 7, 0x80, 0, 0x01},
        {639, 479, 59 * 640 + 639, 0x01, 479 * 80 + 79, 0x01},
        {8, 8, 640 + 8, 0x80, 8 * 80 + 1, 0x80},
    };
    for (const spot& s : spots)
        for (int model : all_models) {
            SCOPED_TRACE("pixel (" + std::to_string(s.x) + ", " + std::to_string(s.y) + "), model " +
                         std::to_string(model));
            dump(model, "key Enter", [&] {
                fill_screen(8);
                screen()[s.y * 640 + s.x] = 15;
            });
            bytes image, page_end;
            ASSERT_TRUE(split_dump(model, printed(), image, page_end));
            const bool column = model == 1 || model == 5 || model == 6;
            const std::size_t at = column ? s.column_byte : s.row_byte;
            bytes want(image.size(), 0);
            want[at] = column ? s.column_bit : s.row_bit;
            EXPECT_TRUE(image == want);
        }
}

TEST_F(PrintDump, FirstRowOfTheRasterModelsAfterTheMargin) {
    // Pixel (7, 0) is bit 0 of the seventh byte of the first row buffer.
    for (int model : {2, 3, 4}) {
        SCOPED_TRACE("model " + std::to_string(model));
        dump(model, "key Enter", [&] {
            fill_screen(8);
            screen()[7] = 15;
        });
        const bytes data = printed();
        const std::size_t row_start = model == 4 ? canon_start.size() : pcl_start.size() + pcl_row_opening.size();
        ASSERT_GT(data.size(), row_start + 86);
        EXPECT_EQ(bytes(data.begin() + static_cast<long>(row_start), data.begin() + static_cast<long>(row_start + 7)),
                  (bytes{0, 0, 0, 0, 0, 0, 0x01}));
    }
}

// ---------------------------------------------------------------- page end
TEST_F(PrintDump, PageEndAnswers) {
    struct answer {
        const char* script_line;
        bool eject;
    } answers[] = {
        {"key Enter", true}, {"key Space", false}, {"key Escape", false}, {"key N", false}, {"click 100 100", false},
    };
    for (const answer& a : answers)
        for (int model : all_models) {
            SCOPED_TRACE(std::string(a.script_line) + ", model " + std::to_string(model));
            dump(model, a.script_line, [] { fill_screen(1); });
            bytes image, page_end;
            ASSERT_TRUE(split_dump(model, printed(), image, page_end));
            const bool column = model == 1 || model == 5 || model == 6;
            const bytes want = a.eject ? bytes{0x0C} : column ? bytes{0x0D, 0x0A, 0x0A, 0x0A} : bytes{0x0D, 0x0A};
            EXPECT_EQ(page_end, want);
        }
}

TEST_F(PrintDump, DumpsFollowOneAnotherInThePrinterFile) {
    std::filesystem::remove_all("IMPRIM.PRN");
    printer_model = 1;
    ASSERT_TRUE(run_script("key Enter\nkey Space\nkey Enter\nkey Enter\n", [] {
        fill_screen(15);
        print_screen();
        fill_screen(8);
        print_screen();
    }));
    const bytes data = printed();
    const std::size_t one = 3 + 38760 + 3;
    ASSERT_EQ(data.size(), one + 4 + one + 1);
    EXPECT_TRUE(matches_at(data, one, {0x0D, 0x0A, 0x0A, 0x0A}));
    EXPECT_TRUE(matches_at(data, one + 4, column_models[0].start));
    EXPECT_EQ(data.back(), 0x0C);
}

// ---------------------------------------------------------------- questions
// A point of the question box clear of its three lines.
constexpr int box_x = 600, box_y = 472;

TEST_F(PrintDump, ConfirmationAnswers) {
    struct answer {
        const char* script_line;
        bool prints;
    } answers[] = {
        {"key Escape", false}, {"key Enter", true}, {"key Space", true},
        {"click 300 200", true}, {"key N", true}, {"click 300 200 right", true},
    };
    for (const answer& a : answers) {
        SCOPED_TRACE(a.script_line);
        // Abandoning asks nothing more; printing asks the page question.
        EXPECT_EQ(questions_asked(6, {a.script_line, "key Enter"}, [] { fill_screen(15); }), a.prints ? 2 : 1);
        EXPECT_EQ(printed().empty(), !a.prints);
    }
}

TEST_F(PrintDump, PrinterWithoutGraphicsAsksBothQuestionsAndSendsNothing) {
    for (int model : {0, 7, -1}) {
        SCOPED_TRACE("model " + std::to_string(model));
        EXPECT_EQ(questions_asked(model, {"key Enter", "key Enter", "key Enter"}, [] { fill_screen(15); }), 2);
        EXPECT_TRUE(printed().empty());
        ASSERT_TRUE(print(model, "shot confirm.png raw\nkey Enter\nshot eject.png raw\nkey Enter\n",
                          [] { fill_screen(15); }));
        EXPECT_TRUE(printed().empty());
        // Both boxes were on the screen, yellow in the bottom-right corner.
        for (const char* shot : {"confirm.png", "eject.png"}) {
            const indexed_image image = read_png(shot);
            ASSERT_FALSE(image.empty());
            EXPECT_EQ(image.at(box_x, box_y), 14) << shot;
            EXPECT_EQ(image.at(465, 434), 0) << shot;
            EXPECT_EQ(image.at(630, 475), 0) << shot;
        }
    }
}

TEST_F(PrintDump, TheQuestionBoxesHoldTheirThreeLinesAndLeaveNoTrace) {
    std::vector<std::uint8_t> before;
    ASSERT_TRUE(print(2, "shot confirm.png raw\nkey Enter\nshot eject.png raw\nkey Enter\n", [&] {
        random_screen(99);
        before.assign(screen(), screen() + 640 * 480);
    }));
    // The status-line clock goes on while the questions wait: it is left
    // out of the comparison.
    auto outside_clock = [](int x, int y) { return x < 100 || x > 170 || y < 460 || y > 474; };
    const indexed_image first = read_png("confirm.png");
    for (const char* shot : {"confirm.png", "eject.png"}) {
        SCOPED_TRACE(shot);
        const indexed_image image = read_png(shot);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.at(box_x, box_y), 14);
        // Black writing on each of the three lines (y 436, 448, 460, 8 dots high).
        for (int top : {436, 448, 460})
            EXPECT_GT(count_colour(image, 470, top, 629, top + 7, 0), 20) << "line at y " << top;
        // Outside the box the screen is untouched.
        int changed = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if ((x < 465 || x > 630 || y < 434 || y > 475) && outside_clock(x, y) &&
                    image.at(x, y) != before[y * 640 + x])
                    ++changed;
        EXPECT_EQ(changed, 0);
    }
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (outside_clock(x, y) && pixel(x, y) != before[y * 640 + x]) ++changed;
    EXPECT_EQ(changed, 0) << "the screen is put back after the print";
    // The first box was taken away before the image was read, and the
    // second drawn after it: the dump is the screen as it is now.
    bytes image, page_end;
    ASSERT_TRUE(split_dump(2, printed(), image, page_end));
    EXPECT_TRUE(image == expected_image(2));
}

TEST_F(PrintDump, PrinterNotReadyAsksAndSendsNothingButOnO) {
    struct answer {
        const char* script_line;
        bool goes_on;
    } answers[] = {{"key N", false}, {"key Escape", false}, {"key Enter", false}, {"click 500 450", false},
                   {"key Y", false}, {"key o", true},       {"key O", true}};
    // A printer file that cannot be written: the printer is not ready.
    auto not_ready = [] {
        std::filesystem::remove_all("IMPRIM.PRN");
        std::filesystem::create_directory("IMPRIM.PRN");
        fill_screen(15);
    };
    for (const answer& a : answers) {
        SCOPED_TRACE(a.script_line);
        // Yes goes on to the print question and the page question; any
        // other answer stops at once.
        const int asked = questions_asked(1, {a.script_line, "key Enter", "key Enter"}, [&] { not_ready(); });
        EXPECT_EQ(asked, a.goes_on ? 3 : 1);
        EXPECT_TRUE(std::filesystem::is_directory("IMPRIM.PRN"));
    }
    // The question on the screen.
    ASSERT_TRUE(print(1, "shot problem.png raw\nkey N\n", not_ready));
    const indexed_image image = read_png("problem.png");
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.at(box_x, box_y), 14);
}

TEST_F(PrintDump, EachQuestionIsAnnouncedByThePromptTune) {
    const std::int16_t old_sound = sound_on;
    sound_on = 1;
    ASSERT_TRUE(print(1, "key Enter\nkey Enter\n", [] { fill_screen(15); }));
    sound_on = old_sound;
    std::vector<std::pair<int, std::int64_t>> heard;
    for (const headless::tone& t : headless::tones()) heard.emplace_back(t.hz, t.duration_ms);
    const std::vector<std::pair<int, std::int64_t>> tune = {{300, 100}, {500, 200}, {700, 100}};
    std::vector<std::pair<int, std::int64_t>> twice = tune;
    twice.insert(twice.end(), tune.begin(), tune.end());
    EXPECT_EQ(heard, twice);
}

TEST_F(PrintDump, ReadyPrinterAsksNoPrinterQuestion) {
    // The first answer already goes to "<Entrée> lancer impr".
    EXPECT_EQ(questions_asked(1, {"key Escape", "key Enter", "key Enter"}, [] { fill_screen(15); }), 1);
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(questions_asked(1, {"key O", "key Enter", "key Enter"}, [] { fill_screen(15); }), 2);
    EXPECT_FALSE(printed().empty());
}

} // namespace
