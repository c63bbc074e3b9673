// Game folders brought from elsewhere, through whole runs of the headless
// program on the real files:
//
//   - a symbolic link (to a file outside the folder, or dangling) or a named
//     pipe where the game writes a work copy or empties TRAVAIL.FIC, put
//     there before the program starts or while it runs: nothing outside the
//     folder is written or created, no game file becomes a link, and the
//     files come out byte for byte as in a folder without them;
//   - a named pipe or a link in place of the printer file IMPRIM.PRN;
//   - two copies of the game started together in one folder: one plays, the
//     other says so and ends; a copy killed while it plays leaves the folder
//     free;
//   - the files of a DOS disk in lower case;
//   - a full disk while a winner's entry is sorted into the table;
//   - a folder that takes no new file, with writable files in it;
//   - work copies left by a killed run.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include "robust_scenes.h"
#include "robust_support.h"
#include "storage/files.h"

namespace fs = std::filesystem;
using namespace game_test;
using namespace robust_scenes;
using robust::hold;

namespace {

constexpr int hold_ms = 20000; // the longest a run may take to come to its hold

// The bar as message_bar shows text once its flashes are over.
indexed_image message_bar_band(const char* text) {
    const fs::path shot = fs::temp_directory_path() / ("tervalor-message-bar-" + std::to_string(::getpid()) + ".png");
    run_script("shot " + shot.string() + " raw\nkey Enter\n", [&] { message_bar(text); });
    indexed_image b = band(read_png(shot.string()));
    fs::remove(shot);
    return b;
}

bool is_link(const std::string& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Beside the game directory, never inside it: where the links point.
std::string outside_of(const std::string& dir) {
    const std::string out = dir + "-outside";
    fs::remove_all(out);
    fs::create_directories(out);
    return out;
}

// ================================================================ links and pipes where the game writes
enum plant { link_to_victim, dangling_link, named_pipe };
const char* const plant_names[] = {"link", "dangling", "pipe"};

struct write_case {
    const char* name;
    std::vector<std::string> work_copies; // the work copies the run writes
};

const write_case write_cases[] = {
    {"new_save", {"LISTFICH.TMP", "SAUVEG02.TMP"}},
    {"open_save", {"SAUVEG01.TMP", "LISTFICH.TMP"}},
    {"purge", {"LISTFICH.TMP"}},
    {"score", {"SCORES.TMP"}},
};

// A 5 x 5 game against the computer that the person on side 2 wins with
// 1800 points, then enters the table of four entries as "Gagnant".
std::string make_score_scene(const std::string& dir) {
    std::string cfg = read_bytes(std::string(TERVALOR_SOURCE_DIR) + "/data/CONFIGUR.MAT");
    cfg.replace(24, 6, " 0 5 0"); // lost_cells 0, board_size 5, overlap 0
    cfg.replace(34, 2, " 5");     // level 5
    cfg.replace(44, 2, " 0");     // against the computer
    write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
    auto record = [](const std::string& points, const std::string& name) {
        std::string n = name;
        n.resize(23, ' ');
        return points + n + "\n\r";
    };
    std::string table = record(" 9000", "Anne") + record(" 5000", "Bruno") + record(" 1000", "Chlo\x82") +
                        record("  500", "Denis");
    for (int i = 4; i < 20; ++i) table += record("     ", "");
    write_bytes(in_dir(dir, "SCORES.FIC"), table);
    write_bytes(in_dir(dir, "TRAVAIL.FIC"), "");
    return "key n\nclock 2026-01-01 12:00:00\nkey Space\n"
           "click 570 189\nclick 320 255\n"  // the square at (2, 2)
           "click 570 105\nclick 570 105\n"  // draw, then take the drawn block
           "click 460 185\n"                 // at (1, 4)
           "click 570 129\nclick 390 395\n"  // the horizontal bar at (4, 3): the board is full
           "key Enter\n"                     // "Bravo !! ..."
           "type Gagnant\nkey Enter\n"
           "shot sorted.png raw\nkey Space\n"
           "key Space\nkey q\n";
}

// The scene of the case in dir and the script of its operation, the run
// held once it has started.
std::string make_write_scene(const write_case& wc, const std::string& dir, const hold& h) {
    std::string script;
    const std::string name = wc.name;
    if (name == "score") {
        script = make_score_scene(dir);
    } else {
        save_scene sc;
        sc.dir = dir;
        sc.game = make_game(dir);
        std::string other = sc.game.save;
        std::memcpy(other.data(), "SAUVEG03.SAV", 12);
        write_bytes(in_dir(dir, "SAUVEG03.SAV"), other);
        write_bytes(in_dir(dir, "LISTFICH.FIC"),
                    sc.game.directory + directory_record("20260102", "une autre", "SAUVEG03.SAV"));
        write_bytes(in_dir(dir, "TRAVAIL.FIC"), "");
        if (name == "new_save") script = resume_and_save(sc, into_new_save);
        if (name == "open_save") script = resume_and_save(sc, into_open_save);
        if (name == "purge") script = "key f\nkey Down\nkey Delete\nkey O\nkey Escape\nkey q\nkey O\n";
    }
    // Whatever is left when TRAVAIL.FIC cannot be emptied: its message.
    return h.script() + script + "shot exit.png raw\nkey Space\n";
}

void plant_at(const std::string& dir, const std::string& outside, const std::string& name, plant p) {
    const std::string path = in_dir(dir, name);
    fs::remove(path);
    switch (p) {
    case link_to_victim:
        write_bytes(in_dir(outside, "victim-" + name), "the player's own file " + name);
        fs::create_symlink(in_dir(outside, "victim-" + name), path);
        break;
    case dangling_link: fs::create_symlink(in_dir(outside, "nothing-" + name), path); break;
    case named_pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    }
}

class WritesWhereALinkOrAPipeIs : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(WritesWhereALinkOrAPipeIs, NothingOutsideIsTouchedAndTheFilesAreAsInAPlainFolder) {
    const write_case& wc = write_cases[std::get<0>(GetParam())];
    const plant p = static_cast<plant>(std::get<1>(GetParam()));
    const bool while_running = std::get<2>(GetParam());

    // The same operation in a plain folder.
    const std::string plain_dir = make_game_dir("plain");
    const hold plain_hold(plain_dir);
    const std::string script = make_write_scene(wc, plain_dir, plain_hold);
    auto plain_run = std::async(std::launch::async, [&] { return robust::run_watched(plain_dir, script, {}); });
    ASSERT_TRUE(plain_hold.reached(hold_ms));
    ASSERT_TRUE(plain_hold.release(hold_ms));
    const robust::outcome plain = plain_run.get();
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const files expected = robust::snapshot(plain_dir);

    const std::string dir = make_game_dir("planted");
    const std::string outside = outside_of(dir);
    const hold h(dir);
    const std::string planted_script = make_write_scene(wc, dir, h);
    // TRAVAIL.FIC as a link too (a pipe there is a damaged file of its own).
    std::vector<std::string> planted = wc.work_copies;
    if (p != named_pipe) planted.push_back("TRAVAIL.FIC");
    auto plant_all = [&] {
        for (const std::string& n : planted) plant_at(dir, outside, n, p);
    };
    if (!while_running) plant_all();
    const std::vector<std::string> outside_before = names_in(outside);
    std::map<std::string, std::string> victims;
    robust::watch w;
    w.timeout_s = 30;
    auto run = std::async(std::launch::async, [&] { return robust::run_watched(dir, planted_script, w); });
    ASSERT_TRUE(h.reached(hold_ms));
    if (while_running) plant_all();
    for (const std::string& n : names_in(outside)) victims[n] = read_bytes(in_dir(outside, n));
    ASSERT_TRUE(h.release(hold_ms));
    const robust::outcome r = run.get();
    ASSERT_FALSE(r.timed_out) << "the program blocked\n" << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // Outside: every file as it was, nothing new.
    std::vector<std::string> outside_now = names_in(outside);
    if (while_running) {
        EXPECT_EQ(outside_now.size(), victims.size());
    } else {
        EXPECT_EQ(outside_now, outside_before);
    }
    for (const auto& [n, bytes] : victims) EXPECT_EQ(read_bytes(in_dir(outside, n)), bytes) << n << " written through a link";

    // Inside: the files of the plain folder, none a link but the TRAVAIL.FIC
    // put there, no work copy left.
    const bool work_linked = p != named_pipe;
    const files now = robust::snapshot(dir);
    for (const auto& [n, bytes] : expected) {
        if (n == "TRAVAIL.FIC" && work_linked) continue;
        EXPECT_EQ(file_of(now, n), bytes) << n;
    }
    for (const std::string& n : names_in(dir)) {
        EXPECT_FALSE(n.size() > 4 && n.compare(n.size() - 4, 4, ".TMP") == 0) << n << " left behind";
        EXPECT_TRUE(!is_link(in_dir(dir, n)) || (n == "TRAVAIL.FIC" && work_linked)) << n << " is a link";
    }
    if (work_linked) {
        EXPECT_TRUE(is_link(in_dir(dir, "TRAVAIL.FIC"))) << "TRAVAIL.FIC is left as the player put it";
        EXPECT_TRUE(shows_message(in_dir(dir, "exit.png"), work_failed)) << "TRAVAIL.FIC cannot be emptied";
    }
}

INSTANTIATE_TEST_SUITE_P(WorkCopies, WritesWhereALinkOrAPipeIs,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(write_cases))),
                                            ::testing::Range(0, 3), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int, bool>>& i) {
                             return std::string(write_cases[std::get<0>(i.param)].name) + "_" +
                                    plant_names[std::get<1>(i.param)] +
                                    (std::get<2>(i.param) ? "_while_running" : "_before_start");
                         });

// ================================================================ the printer file
// A pipe or a link in place of IMPRIM.PRN is a printer that is not ready, as
// a directory there is: the same question, at once, and nothing written.
TEST(PrinterFile, APipeOrALinkThereIsAPrinterNotReady) {
    const std::string script = "key Alt+P\nshot asked.png raw\nkey N\nkey q\n";
    auto scene = [](const std::string& name) {
        const std::string dir = make_game_dir(name);
        std::string cfg = read_bytes(in_dir(dir, "CONFIGUR.MAT"));
        cfg[20] = '1'; // an Epson printer
        write_bytes(in_dir(dir, "CONFIGUR.MAT"), cfg);
        return dir;
    };
    const std::string not_ready = scene("directory");
    fs::create_directory(in_dir(not_ready, "IMPRIM.PRN"));
    const robust::outcome reference = robust::run_watched(not_ready, script, {});
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    const indexed_image question = read_png(in_dir(not_ready, "asked.png"));
    ASSERT_FALSE(question.empty());

    for (int k = 0; k < 3; ++k) {
        const plant p = static_cast<plant>(k);
        SCOPED_TRACE(plant_names[k]);
        const std::string dir = scene(plant_names[k]);
        const std::string outside = outside_of(dir);
        plant_at(dir, outside, "IMPRIM.PRN", p);
        const std::vector<std::string> outside_before = names_in(outside);
        robust::watch w;
        w.timeout_s = 20;
        const robust::outcome r = robust::run_watched(dir, script, w);
        ASSERT_FALSE(r.timed_out) << "the program blocked on the printer\n" << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(read_png(in_dir(dir, "asked.png")).pixels == question.pixels) << "not the not-ready question";
        EXPECT_EQ(names_in(outside), outside_before);
        if (p == link_to_victim) {
            EXPECT_EQ(read_bytes(in_dir(outside, "victim-IMPRIM.PRN")), "the player's own file IMPRIM.PRN");
        }
    }
}

// ================================================================ one copy to a folder
const char* const folder_in_use = folder_in_use_message;

// Two copies started at the same moment in one folder, both to make a new
// save: each time one plays (held at its first menu until the other has
// ended) and the other shows the message and ends; the save is made once,
// exactly as by a copy alone.
TEST(TwoCopies, OnePlaysTheOtherSaysSoAndEnds) {
    const save_scene alone = make_save_scene("alone");
    const std::string play = resume_and_save(alone, into_new_save);
    const robust::outcome a = robust::run_watched(alone.dir, "shot c.png raw\nkey Space\n" + play, {});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    const files expected = robust::snapshot(alone.dir);
    ASSERT_NE(file_of(expected, "SAUVEG02.SAV"), "<absent>");

    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const save_scene sc = make_save_scene("together_" + std::to_string(trial));
        const std::string tags[2] = {"-a", "-b"};
        const hold holds[2] = {hold(sc.dir + tags[0]), hold(sc.dir + tags[1])};
        std::atomic<bool> ended[2] = {false, false};
        std::future<robust::outcome> runs[2];
        std::future<bool> at_hold[2];
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        for (int i = 0; i < 2; ++i) {
            const std::string script = "shot c" + tags[i] + ".png raw\nkey Space\n" + holds[i].script() + play;
            runs[i] = std::async(std::launch::async, [&, i, script] {
                start.wait();
                robust::watch w;
                w.timeout_s = 30;
                robust::outcome o = robust::run_watched(sc.dir, script, w, {}, tags[i]);
                ended[i] = true;
                return o;
            });
            at_hold[i] = std::async(std::launch::async, [&, i] { return holds[i].reached(hold_ms, &ended[i]); });
        }
        go.set_value();
        // The one that comes to its hold plays; the other ends meanwhile.
        const bool came[2] = {at_hold[0].get(), at_hold[1].get()};
        ASSERT_NE(came[0], came[1]) << (came[0] ? "both copies played" : "neither copy came to its menu");
        const int player = came[0] ? 0 : 1;
        const int other = 1 - player;
        const robust::outcome second = runs[other].get();
        EXPECT_EQ(second.exit_code, 0) << second.err;
        EXPECT_TRUE(shows_message(in_dir(sc.dir, "c" + tags[other] + ".png"), folder_in_use));
        ASSERT_TRUE(holds[player].release(hold_ms));
        const robust::outcome first = runs[player].get();
        EXPECT_EQ(first.exit_code, 0) << first.err;
        EXPECT_FALSE(shows_message(in_dir(sc.dir, "c" + tags[player] + ".png"), folder_in_use));
        const files after = robust::snapshot(sc.dir);
        for (const auto& [n, bytes] : expected) EXPECT_EQ(file_of(after, n), bytes) << n;
        EXPECT_EQ(after.size(), expected.size());
    }
}

// A copy killed while it plays leaves the folder to the next one.
TEST(TwoCopies, ACopyKilledWhilePlayingLeavesTheFolderFree) {
    const save_scene sc = make_save_scene("killed");
    const hold h(sc.dir);
    std::atomic<int> pid{0};
    robust::watch w;
    w.child = &pid;
    auto killed = std::async(std::launch::async, [&] { return robust::run_watched(sc.dir, h.script(), w, {}, "-killed"); });
    ASSERT_TRUE(h.reached(hold_ms));
    ASSERT_GT(pid.load(), 0);
    ::kill(pid.load(), SIGKILL);
    EXPECT_EQ(killed.get().exit_code, -1);

    const std::string script = "shot c.png raw\nkey Space\n" + resume_and_save(sc, into_new_save);
    const robust::outcome r = robust::run_watched(sc.dir, script, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(shows_message(in_dir(sc.dir, "c.png"), folder_in_use));
    EXPECT_EQ(read_bytes(in_dir(sc.dir, "SAUVEG02.SAV")).size(), 1000u) << "the next copy saves";
}

// ================================================================ DOS names in lower case
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower_name(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Resumes a save, saves into it, makes a new save, looks at the help, then
// marks the other save and purges it at the exit: in a folder of lower-case
// names as in one of capitals, with the same bytes, each file keeping its
// name's case and the new save in capitals.
TEST(DosNames, AFolderOfLowerCaseNamesPlaysAsOneInCapitals) {
    save_scene capitals = make_save_scene("capitals");
    save_scene lower = make_save_scene("lower");
    for (save_scene* sc : {&capitals, &lower}) {
        fs::remove(in_dir(sc->dir, "AIDE.src.txt")); // no game file
        sc->before = robust::snapshot(sc->dir);
    }
    for (const auto& [n, bytes] : lower.before) fs::rename(in_dir(lower.dir, n), in_dir(lower.dir, lower_name(n)));
    const std::vector<std::string> scripts = {
        // A new save first, then into the save resumed, from the same game.
        resume_and_save(capitals, into_new_save),
        resume_and_save(capitals, into_open_save),
        "key F1\nshot help.png raw\nkey Escape\nkey q\n",
        // SAUVEG03.SAV, dated the latest, is the last of the list.
        "key f\nkey End\nkey Delete\nkey O\nkey Escape\nkey q\nkey O\n",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        const robust::outcome c = robust::run_watched(capitals.dir, script, {});
        const robust::outcome l = robust::run_watched(lower.dir, script, {});
        EXPECT_EQ(c.exit_code, 0) << c.err;
        EXPECT_EQ(l.exit_code, 0) << l.err;
        files by_upper_name;
        for (const auto& [n, bytes] : robust::snapshot(lower.dir)) by_upper_name.emplace_back(upper(n), bytes);
        std::sort(by_upper_name.begin(), by_upper_name.end());
        EXPECT_EQ(by_upper_name, robust::snapshot(capitals.dir));
    }
    EXPECT_TRUE(read_png(in_dir(lower.dir, "help.png")).pixels == read_png(in_dir(capitals.dir, "help.png")).pixels);
    std::vector<std::string> expected;
    for (const auto& [n, bytes] : lower.before)
        if (n != "SAUVEG03.SAV") expected.push_back(lower_name(n));
    expected.push_back("SAUVEG02.SAV");
    expected.push_back("help.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(lower.dir), expected);
}

// ================================================================ a full disk at the score sort
// Which of a run's writes (1..) is its first to the file name; 0 when none.
long first_write_to(const std::vector<std::string>& log, const std::string& name) {
    long writes = 0;
    for (const std::string& step : log) {
        if (step.rfind("write ", 0) != 0) continue;
        ++writes;
        if (step.rfind("write " + name + " ", 0) == 0) return writes;
    }
    return 0;
}

TEST(FullDisk, AtTheScoreSortTheMessageAndTheTableAsItWas) {
    const std::string plain_dir = make_game_dir("plain");
    const std::string script = make_score_scene(plain_dir) + "key Space\nkey q\n";
    robust::watch counted;
    counted.kill_before_step = 1 << 30; // traced, never killed: the writes are counted
    const robust::outcome ref = robust::run_watched(plain_dir, script, counted);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;
    const long sort_write = first_write_to(ref.log, "SCORES.TMP");
    ASSERT_GT(sort_write, 0) << joined(ref.log);

    const std::string dir = make_game_dir("full");
    make_score_scene(dir);
    std::string unsorted = read_bytes(in_dir(dir, "SCORES.FIC"));
    std::string entry = " 1800Gagnant";
    entry.resize(28, ' ');
    unsorted.replace(19 * 30, 28, entry); // the entry at the twentieth place, as written before the sort
    robust::watch w;
    w.full_from_write = sort_write;
    const robust::outcome r = robust::run_watched(dir, script, w);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_bytes(in_dir(dir, "SCORES.FIC")), unsorted);
    EXPECT_FALSE(fs::exists(in_dir(dir, "SCORES.TMP")));
    const indexed_image shot = read_png(in_dir(dir, "sorted.png"));
    EXPECT_TRUE(band(shot).pixels == message_bar_band(unsorted_message).pixels) << "the write failure is shown";
}

// ================================================================ a folder that takes no new file
// The run with the folder read-only and its files writable; the folder is
// writable again afterwards.
robust::outcome run_in_locked_folder(const std::string& dir, const std::string& script, robust::watch w) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    w.no_dac_override = true; // the folder refuses even root
    const robust::outcome r = robust::run_watched(dir, script, w);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    return r;
}

// Its files writable, the folder itself not: saving into the save in use
// rewrites the files where they stand, with the bytes of a normal save.
TEST(ReadOnlyFolder, SavingIntoTheSaveInUseWritesTheFilesInPlace) {
    const save_scene plain = make_save_scene("plain");
    const save_scene locked = make_save_scene("locked");
    const std::string script = resume_and_save(plain, into_open_save) + "shot exit.png raw\nkey Space\n";
    const robust::outcome p = robust::run_watched(plain.dir, script, {});
    ASSERT_EQ(p.exit_code, 0) << p.err;
    const files expected = robust::snapshot(plain.dir);
    ASSERT_NE(file_of(expected, "SAUVEG01.SAV"), file_of(plain.before, "SAUVEG01.SAV"));

    const robust::outcome r = run_in_locked_folder(locked.dir, script, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(robust::snapshot(locked.dir), expected);
}

// A purge there: the save file stays (the folder lets no file go), the
// directory is rewritten in place shorter, to the bytes of a normal purge.
TEST(ReadOnlyFolder, APurgeRewritesTheDirectoryInPlaceCutToItsNewLength) {
    const save_scene plain = make_save_scene("plain");
    const save_scene locked = make_save_scene("locked");
    // SAUVEG03.SAV, dated the latest, is the last of the list.
    const std::string script = "key f\nkey End\nkey Delete\nkey O\nkey Escape\nkey q\nkey O\n";
    const robust::outcome p = robust::run_watched(plain.dir, script, {});
    ASSERT_EQ(p.exit_code, 0) << p.err;
    const files expected = robust::snapshot(plain.dir);
    ASSERT_LT(file_of(expected, "LISTFICH.FIC").size(), file_of(plain.before, "LISTFICH.FIC").size());

    const robust::outcome r = run_in_locked_folder(locked.dir, script, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const files after = robust::snapshot(locked.dir);
    EXPECT_EQ(file_of(after, "LISTFICH.FIC"), file_of(expected, "LISTFICH.FIC"));
    EXPECT_EQ(file_of(after, "SAUVEG03.SAV"), file_of(locked.before, "SAUVEG03.SAV"));
    for (const auto& [n, bytes] : after) {
        if (n != "SAUVEG03.SAV") {
            EXPECT_EQ(bytes, file_of(expected, n)) << n;
        }
    }
}

// A new save there cannot be made (its file would be new): the create
// message, and no directory record for a file that does not exist, however
// often the player tries, so that a later save never finds two records
// naming its file.
TEST(ReadOnlyFolder, ANewSaveThereAddsNoRecordForAFileItCannotMake) {
    const save_scene locked = make_save_scene("locked");
    const std::string shown = locked.dir + "-shown.png"; // beside the folder
    const std::string script = "key f\nkey Enter\n" + locked.game.move_clicks + "key s\n" + into_new_save +
                               "shot " + shown + " raw\nkey Space\nkey s\n" + into_new_save + "key Space\n" +
                               "key q\nkey N\nkey q\n";
    const robust::outcome r = run_in_locked_folder(locked.dir, script, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(shows_message(shown, "Impossible de créer le fichier spécifié"_cp));
    const files after = robust::snapshot(locked.dir);
    EXPECT_EQ(file_of(after, "LISTFICH.FIC"), file_of(locked.before, "LISTFICH.FIC"));
    EXPECT_EQ(file_of(after, "SAUVEG02.SAV"), "<absent>");
}

// A write in place that fails (the disk full) is the failed save's message,
// and the game is still to be saved: leaving it asks again.
TEST(ReadOnlyFolder, AFailedWriteInPlaceIsReportedNeverPassedOffAsASave) {
    const save_scene locked = make_save_scene("locked");
    const std::string shown = locked.dir + "-shown.png", asked = locked.dir + "-asked.png"; // beside the folder
    const std::string script = "key f\nkey Enter\n" + locked.game.move_clicks + "key s\nkey O\nshot " + shown +
                               " raw\nkey Space\nkey q\nshot " + asked + " raw\nkey N\nkey q\n";
    // The disk full from the save's first write on (counted in a run that
    // saves, among all the program's writes).
    const save_scene counted = make_save_scene("counted");
    robust::watch traced;
    traced.kill_before_step = 1 << 30; // traced, never killed: the writes are counted
    const robust::outcome ref = run_in_locked_folder(counted.dir, resume_and_save(counted, into_open_save), traced);
    const long save_write = first_write_to(ref.log, "SAUVEG01.SAV");
    ASSERT_GT(save_write, 0) << joined(ref.log);
    robust::watch w;
    w.full_from_write = save_write;
    const robust::outcome r = run_in_locked_folder(locked.dir, script, w);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const char* const not_saved = "Impossible d'écrire le fichier spécifié. Le jeu n'est pas sauvegardé."_cp;
    EXPECT_TRUE(band(read_png(shown)).pixels == message_bar_band(not_saved).pixels) << "the failed save is shown";
    EXPECT_TRUE(shows_message(asked, "Voulez-vous sauvegarder le jeu en cours ? Oui ou <Entrée>"_cp))
        << "the game is still to be saved";
}

// ================================================================ work copies left by a killed run
TEST(LeftWorkCopies, AreRemovedAtStartAndNothingElse) {
    const std::string dir = make_game_dir("left");
    const std::vector<std::string> left = {"SCORES.TMP", "LISTFICH.TMP", "SAUVEG01.TMP", "SAUVEG99.TMP"};
    const std::vector<std::string> kept = {"NOTES.TMP", "SAUVEG00.TMP", "SAUVEG1.TMP", "sauveg02.tmp", "AIDE.TMP"};
    for (const auto& n : left) write_bytes(in_dir(dir, n), "half a rewrite");
    for (const auto& n : kept) write_bytes(in_dir(dir, n), "the player's " + n);
    fs::create_directory(in_dir(dir, "SAUVEG05.TMP"));
    const robust::outcome r = robust::run_watched(dir, "key q\n", {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const auto& n : left) EXPECT_FALSE(fs::exists(in_dir(dir, n))) << n;
    for (const auto& n : kept) EXPECT_EQ(read_bytes(in_dir(dir, n)), "the player's " + n);
    EXPECT_TRUE(fs::is_directory(in_dir(dir, "SAUVEG05.TMP")));
}

} // namespace
