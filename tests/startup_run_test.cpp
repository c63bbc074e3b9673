// The whole program from start to exit on the headless runner: the splash
// on screen while the no-mouse message waits, a missing configuration file,
// the work file emptied at exit, script errors, repeatable runs.

#include "shell_support.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(StartupRun, TheSplashStaysOnScreenWhileTheNoMouseMessageWaits) {
    std::string dir = make_game_dir("splash");
    auto r = run_headless(dir, "shot splash.png\nkey Enter\n", {"--no-mouse"});
    EXPECT_EQ(r.exit_code, 3) << r.err; // the menu then waits for more
    indexed_image shot = read_png(in_dir(dir, "splash.png"));
    ASSERT_EQ(shot.w, 640);
    ASSERT_EQ(shot.h, 480);
    // The message box (15, 420)-(365, 465) is dark grey with yellow text;
    // everything else is the splash, pixel for pixel.
    std::string first;
    long differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in_box = x >= 15 && x <= 365 && y >= 420 && y <= 465;
            int c = shot.at(x, y);
            bool ok = in_box ? (c == 8 || c == 14) : c == expected_splash(x, y);
            if (!ok && differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c);
        }
    EXPECT_EQ(differing, 0) << "first: " << first;
    EXPECT_GT(count_colour(shot, 15, 420, 365, 465, 14), 100); // the message is written
}

TEST(StartupRun, AMissingConfigurationFileEndsTheProgramBeforeTheMenu) {
    std::string dir = make_game_dir("noconfig");
    std::filesystem::remove(in_dir(dir, "CONFIGUR.MAT"));
    // The message insists until a key comes...
    auto waiting = run_headless(dir, "");
    EXPECT_EQ(waiting.exit_code, 3) << waiting.err;
    // ...and after it the program ends by itself: the menu, which would ask
    // for more input, is never reached, and the exit steps are not run.
    auto r = run_headless(dir, "key Enter\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "TRAVAIL.FIC")));
    EXPECT_FALSE(file_exists(in_dir(dir, "CONFIGUR.MAT")));
}

TEST(StartupRun, LeavingTheMenuEmptiesTheWorkFile) {
    std::string dir = make_game_dir("exit");
    write_bytes(in_dir(dir, "TRAVAIL.FIC"), "left over from an earlier run");
    auto r = run_headless(dir, "key q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(file_exists(in_dir(dir, "TRAVAIL.FIC")));
    EXPECT_EQ(read_bytes(in_dir(dir, "TRAVAIL.FIC")), "");
}

TEST(StartupRun, LeavingTheMenuCreatesTheWorkFileWhenItIsMissing) {
    std::string dir = make_game_dir("exit-new");
    std::filesystem::remove(in_dir(dir, "TRAVAIL.FIC"));
    auto r = run_headless(dir, "key q\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(file_exists(in_dir(dir, "TRAVAIL.FIC")));
    EXPECT_EQ(read_bytes(in_dir(dir, "TRAVAIL.FIC")), "");
}

TEST(StartupRun, AScriptErrorNamesItsLineAndNothingRuns) {
    std::string dir = make_game_dir("bad-script");
    auto r = run_headless(dir, "# leave\nkey q\nclick 10\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(in_dir(dir, "TRAVAIL.FIC")));
}

TEST(StartupRun, ABadCommandLineIsRefused) {
    std::string dir = make_game_dir("bad-args");
    auto r = run_headless(dir, "key q\n", {"--colour"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--colour"), std::string::npos) << r.err;
}

TEST(StartupRun, TheSameScriptGivesTheSameShotsAndTones) {
    const std::string script = "shot a.png\n"
                               "key Enter\n"
                               "wait 1500\n"
                               "shot b.png\n"
                               "key Escape\n"
                               "shot c.png\n"
                               "key O\n";
    std::string d1 = make_game_dir("run1"), d2 = make_game_dir("run2");
    auto r1 = run_headless(d1, script, {"--no-mouse"});
    auto r2 = run_headless(d2, script, {"--no-mouse"});
    EXPECT_EQ(r1.exit_code, r2.exit_code);
    EXPECT_FALSE(r1.tones.empty());
    EXPECT_EQ(r1.tones, r2.tones);
    for (const char* shot : {"a.png", "b.png", "c.png"}) {
        std::string b1 = read_bytes(in_dir(d1, shot));
        EXPECT_FALSE(b1.empty()) << shot;
        EXPECT_EQ(b1, read_bytes(in_dir(d2, shot))) << shot;
    }
    for (const char* file : {"CONFIGUR.MAT", "TRAVAIL.FIC", "LISTFICH.FIC", "SCORES.FIC"})
        EXPECT_EQ(read_bytes(in_dir(d1, file)), read_bytes(in_dir(d2, file))) << file;
}
