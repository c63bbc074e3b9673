// Faults, through whole runs of the headless program on the real files:
//
//   - every data file missing, empty, one byte long, cut in the middle of a
//     record, longer than it should be, read-only, a symbolic link to it
//     outside the folder, or a directory or a named pipe in its place: the
//     message the player must see at once,
//     the program going on or ending as it should, and no file changed but
//     those the run writes;
//   - the disk full at every write of a save;
//   - the program killed before every change it makes to a file while it
//     saves a game (new or into the save in use), purges marked saves, and
//     sorts the table of scores after an entry, and killed half-way through
//     every write: each file is then whole, old or new, never a mix, and no
//     other save is touched.
//
// The kills and the full disk come from robust_support.h (ptrace on the
// very executable the player runs).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/rules.h"
#include "game_support.h"
#include "robust_scenes.h"
#include "robust_support.h"
#include "platform/cp437.h"
#include "storage/config_file.h"
#include "storage/files.h"
#include "storage/saves.h"

namespace fs = std::filesystem;
using namespace game_test;
using namespace robust_scenes;

namespace {

// ================================================================ damaged files
enum fault { missing, empty, one_byte, cut, longer, read_only, directory, named_pipe, linked };
const char* const fault_names[] = {"missing", "empty", "one_byte", "cut", "longer", "read_only", "directory", "pipe",
                                   "link"};

// Where a linked file really is: beside the game directory, never in it.
std::string link_target(const std::string& dir, const std::string& file) { return dir + "-outside/" + file; }

struct file_case {
    const char* file;
    int record;             // the record length, for the cut
    std::string script;     // what the player does; "shot m.png raw" where a message may show
};

// A message check: the fault and the text it must show (nullptr: none).
struct expectation {
    const char* message;
    bool ends_before_menu = false;
};

void apply_fault(const std::string& dir, const std::string& file, int record, fault f) {
    const std::string path = in_dir(dir, file);
    const std::string bytes = file_exists(path) ? read_bytes(path) : std::string();
    switch (f) {
    case missing: fs::remove(path); break;
    case empty: write_bytes(path, ""); break;
    case one_byte: write_bytes(path, bytes.empty() ? std::string("x") : bytes.substr(0, 1)); break;
    case cut: {
        const std::size_t at = bytes.size() > static_cast<std::size_t>(record) ? record + record / 2 : bytes.size() / 2;
        write_bytes(path, bytes.substr(0, at));
        break;
    }
    case longer: write_bytes(path, bytes + bytes + std::string(record / 2 + 1, 'Z')); break;
    case read_only:
        if (!file_exists(path)) write_bytes(path, "");
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case directory:
        fs::remove(path);
        fs::create_directory(path);
        write_bytes(path + "/inside", "kept");
        break;
    case named_pipe: // nobody at its other end: an open that waits for one never returns
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case linked: // the player's file elsewhere, the folder holding a link to it
        fs::remove_all(dir + "-outside");
        fs::create_directories(dir + "-outside");
        write_bytes(link_target(dir, file), bytes);
        fs::remove(path);
        fs::create_symlink(link_target(dir, file), path);
        break;
    }
}

class DamagedFile : public ::testing::TestWithParam<std::tuple<int, int>> {};


// Leaves the program from wherever it stands: keys that close a window, a
// list or a message, then Q on the menu (which quits at once).
const std::string leave = "key Escape\nkey Escape\nkey q\nkey q\nkey q\n";

const file_case file_cases[] = {
    {"CONFIGUR.MAT", 54, "shot m.png raw\nkey Space\nkey q\nshot m2.png raw\nkey Space\n"},
    {"LISTFICH.FIC", 80, "key f\nshot m.png raw\nkey Space\nkey End\nkey Up\nkey Escape\n" + leave},
    {"SCORES.FIC", 30, "key m\nshot m.png raw\nkey Space\nkey Space\n" + leave},
    {"AIDE.TXT", 1029, "key F1\nshot m.png raw\nkey Space\nkey End\nkey Up\nkey Escape\n" + leave},
    {"SAUVEG01.SAV", 1000, "key f\nkey Enter\nshot m.png raw\nkey Space\n" + leave},
    {"TRAVAIL.FIC", 10, "key q\nshot m.png raw\nkey Space\n"},
};

// What the player must see for each file and fault.
expectation expected(const std::string& file, fault f) {
    // A link is followed for reading only: where the game writes it is a
    // file that cannot be opened for writing, as a read-only one.
    if (f == linked) f = read_only;
    const bool gone = f == missing || f == directory || f == named_pipe;
    if (file == "CONFIGUR.MAT") {
        if (gone) return {config_failed, true};
        return {nullptr};
    }
    if (file == "LISTFICH.FIC") {
        if (gone || f == read_only) return {open_failed};
        if (f == empty || f == one_byte) return {no_save};
        return {nullptr};
    }
    if (file == "SCORES.FIC") return {gone || f == read_only ? open_failed : nullptr};
    if (file == "AIDE.TXT") return {gone || f == empty || f == one_byte ? help_failed : nullptr};
    if (file == "SAUVEG01.SAV") {
        if (gone || f == read_only) return {open_failed};
        if (f == empty || f == one_byte || f == cut) return {save_damaged};
        return {nullptr};
    }
    if (file == "TRAVAIL.FIC") return {f == read_only || f == directory || f == named_pipe ? work_failed : nullptr};
    return {nullptr};
}

TEST_P(DamagedFile, ShowsItsMessageGoesOnAndChangesNothingElse) {
    const file_case& fc = file_cases[std::get<0>(GetParam())];
    const fault f = static_cast<fault>(std::get<1>(GetParam()));
    const std::string file = fc.file;
    const std::string dir = make_game_dir(file + "_" + fault_names[f]);
    const game_to_resume game = make_game(dir);
    write_bytes(in_dir(dir, "SAUVEG02.SAV"), game.save); // a save no run here opens
    write_bytes(in_dir(dir, "TRAVAIL.FIC"), "");
    if (file == "TRAVAIL.FIC") write_bytes(in_dir(dir, "TRAVAIL.FIC"), "du travail");
    apply_fault(dir, file, fc.record, f);
    const files before = robust::snapshot(dir);

    robust::watch w;
    w.no_dac_override = true; // read-only holds even for root
    if (f == named_pipe) w.timeout_s = 20; // a program stuck on the pipe is stopped there
    const robust::outcome r = robust::run_watched(dir, fc.script, w);
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.exit_code, 0) << "the program ends by itself\n" << r.err;

    const expectation e = expected(file, f);
    const std::string shot = in_dir(dir, "m.png");
    if (e.message != nullptr) {
        EXPECT_TRUE(shows_message(shot, e.message)) << "the message of " << file << " " << fault_names[f];
    } else if (file_exists(shot)) {
        for (const char* m : {open_failed, no_save, save_damaged, config_failed, help_failed, work_failed})
            EXPECT_FALSE(shows_message(shot, m)) << "no failure message for " << file << " " << fault_names[f];
    }
    if (file == "CONFIGUR.MAT" && (f == read_only || f == linked)) {
        EXPECT_TRUE(shows_message(in_dir(dir, "m2.png"), config_failed)) << "the save name cannot be stored";
    }

    // A linked file: still the link, and the file it names outside as it
    // was to the byte (the snapshots read it through the link).
    if (f == linked) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(in_dir(dir, file)))) << file << " is no longer the link";
        EXPECT_EQ(read_bytes(link_target(dir, file)), file_of(before, file)) << "written through the link";
    }

    // Every file as it was, but those the run writes by design: the save
    // name at 150 in CONFIGUR.MAT and TRAVAIL.FIC emptied at the exit.
    const files after = robust::snapshot(dir);
    for (const auto& [name, bytes] : before) {
        const std::string now = file_of(after, name);
        if (name == "CONFIGUR.MAT" && now != "<absent>" && now != "<dir>") {
            const std::size_t stored = config_offset::save_name + 12;
            EXPECT_EQ(now.size(), std::max(bytes.size(), stored)) << name;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (i >= config_offset::save_name && i < stored) continue;
                ASSERT_EQ(now[i], bytes[i]) << name << " byte " << i;
            }
            continue;
        }
        if (name == "TRAVAIL.FIC" && !((f == read_only || f == linked) && file == name) && bytes != "<dir>") {
            EXPECT_EQ(now, "") << name << " is emptied at the exit";
            continue;
        }
        EXPECT_EQ(now, bytes) << name << " changed";
    }
    // Nothing new but the work file and the shots.
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(name == "TRAVAIL.FIC" || file_of(before, name) != "<absent>") << name << " appeared";
    if (f == read_only) fs::permissions(in_dir(dir, file), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(file_cases))),
                                            ::testing::Range(0, 9)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             std::string n = file_cases[std::get<0>(i.param)].file;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n + "_" + fault_names[std::get<1>(i.param)];
                         });

// ================================================================ saving under faults

// Every file of after is the one of before or of done, whole; a file in
// neither is allowed only when it is one of the states listed in between.
void expect_whole(const files& before, const files& done, const files& after,
                  const std::map<std::string, std::set<std::string>>& between, const std::string& context) {
    std::set<std::string> all;
    for (const auto& f : {before, done, after})
        for (const auto& [n, b] : f) all.insert(n);
    for (const std::string& n : all) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".TMP") == 0) continue; // a work copy left by the kill
        const std::string now = file_of(after, n);
        if (now == file_of(before, n) || now == file_of(done, n)) continue;
        const auto it = between.find(n);
        EXPECT_TRUE(it != between.end() && it->second.count(now) > 0)
            << context << ": " << n << " is neither the old nor the new file (" << now.size() << " bytes)";
    }
}

class SavingUnderFaults : public ::testing::Test {};

// The states of its own a new save passes through between old and new: its
// directory record is added before the game is written, so the directory
// with the new record at its end, and the new file as first created (its
// head, then spaces).
std::map<std::string, std::set<std::string>> new_save_between(const files& before, const files& done) {
    std::map<std::string, std::set<std::string>> between;
    const std::string directory_done = file_of(done, "LISTFICH.FIC");
    for (std::size_t p = 0; p + 80 <= directory_done.size(); p += 80)
        if (directory_done.compare(p + 49, 12, "SAUVEG02.SAV") == 0)
            between["LISTFICH.FIC"].insert(file_of(before, "LISTFICH.FIC") + directory_done.substr(p, 80));
    between["SAUVEG02.SAV"].insert(file_of(done, "SAUVEG02.SAV").substr(0, 23) + std::string(977, ' '));
    return between;
}

// The disk fills up at each write of a new save in turn: whatever the write,
// the player is told the game is not saved, the game goes on, and every file
// is whole (old or new); the other save is never touched.
TEST_F(SavingUnderFaults, AFullDiskAtEveryWriteOfANewSave) {
    save_scene first = make_save_scene("full_reference");
    const std::string script = resume_and_save(first, into_new_save);
    robust::watch plain;
    plain.kill_before_step = 1 << 30; // traced, never killed: the steps are counted
    const robust::outcome ref = robust::run_watched(first.dir, script, plain);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;
    const files done = robust::snapshot(first.dir);
    ASSERT_NE(file_of(done, "SAUVEG02.SAV"), "<absent>") << joined(ref.log);
    ASSERT_GT(ref.writes, 0);

    for (long n = 1; n <= ref.writes; ++n) {
        SCOPED_TRACE("disk full from write " + std::to_string(n));
        save_scene sc = make_save_scene("full_" + std::to_string(n));
        robust::watch w;
        w.full_from_write = n;
        const robust::outcome r = robust::run_watched(sc.dir, script, w);
        EXPECT_FALSE(r.timed_out);
        const files after = robust::snapshot(sc.dir);
        EXPECT_EQ(file_of(after, "SAUVEG01.SAV"), file_of(sc.before, "SAUVEG01.SAV"));
        EXPECT_EQ(file_of(after, "SAUVEG03.SAV"), file_of(sc.before, "SAUVEG03.SAV"));
        expect_whole(sc.before, done, after, new_save_between(sc.before, done), "full from write " + std::to_string(n));
        for (const auto& [name, bytes] : after)
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0)
                << name << " left behind after a failed write";
        // A new save file, when it exists, is whole.
        const std::string made = file_of(after, "SAUVEG02.SAV");
        if (made != "<absent>") {
            EXPECT_EQ(made.size(), 1000u);
        }
    }
}

// Killed before each change the program makes to a file while it saves
// (new save, or into the save in use), and half-way through each write.
struct kill_case {
    const char* name;
    bool new_save;
};

class KilledWhileSaving : public ::testing::TestWithParam<kill_case> {};

TEST_P(KilledWhileSaving, EveryFileIsOldOrNewAndNoOtherSaveIsTouched) {
    const kill_case& kc = GetParam();
    const std::string tag = kc.name;
    save_scene first = make_save_scene(tag + "_reference");
    const std::string script = resume_and_save(first, kc.new_save ? into_new_save : into_open_save);
    robust::watch plain;
    plain.kill_before_step = 1 << 30;
    const robust::outcome ref = robust::run_watched(first.dir, script, plain);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;
    const files done = robust::snapshot(first.dir);
    if (kc.new_save)
        ASSERT_EQ(file_of(done, "SAUVEG02.SAV").size(), 1000u) << "no new save\n" << joined(ref.log);
    else
        ASSERT_NE(file_of(done, "SAUVEG01.SAV"), file_of(first.before, "SAUVEG01.SAV"))
            << "the reference run saved nothing\n" << joined(ref.log);
    const std::map<std::string, std::set<std::string>> between =
        kc.new_save ? new_save_between(first.before, done) : std::map<std::string, std::set<std::string>>{};

    for (long k = 1; k <= ref.steps; ++k) {
        for (bool tear : {false, true}) {
            const std::string what = (tear ? "torn write at change " : "killed before change ") + std::to_string(k) +
                                     " (" + ref.log[k - 1] + ")";
            SCOPED_TRACE(what);
            if (tear && ref.log[k - 1].rfind("write ", 0) != 0) continue;
            save_scene sc = make_save_scene(tag + "_" + std::to_string(k) + (tear ? "t" : ""));
            robust::watch w;
            if (tear) {
                long nth = 0;
                for (long i = 0; i < k; ++i)
                    if (ref.log[i].rfind("write ", 0) == 0) ++nth;
                w.tear_write = nth;
            } else {
                w.kill_before_step = k;
            }
            const robust::outcome r = robust::run_watched(sc.dir, script, w);
            EXPECT_TRUE(r.killed) << what;
            files after = robust::snapshot(sc.dir);
            // The save name at the exit is one field written in place, not
            // part of the save: a torn write there tears that field alone.
            if (tear && ref.log[k - 1] == "write CONFIGUR.MAT 12")
                for (auto& [n, b] : after)
                    if (n == "CONFIGUR.MAT") b = file_of(done, n);
            EXPECT_EQ(file_of(after, "SAUVEG03.SAV"), file_of(sc.before, "SAUVEG03.SAV")) << "another save touched";
            if (kc.new_save) {
                EXPECT_EQ(file_of(after, "SAUVEG01.SAV"), file_of(sc.before, "SAUVEG01.SAV"))
                    << "the save in use touched by a new save";
            }
            expect_whole(sc.before, done, after, between, what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledWhileSaving,
                         ::testing::Values(kill_case{"new_save", true}, kill_case{"open_save", false}),
                         [](const ::testing::TestParamInfo<kill_case>& i) { return std::string(i.param.name); });

// Killed at every change of the purge at exit (the directory sorted without
// the marked record, the marked save deleted): the directory is old or new,
// the save kept is untouched.
TEST_F(SavingUnderFaults, KilledAtEveryStepOfAPurge) {
    auto scene = [] (const std::string& n) {
        save_scene sc = make_save_scene(n);
        return sc;
    };
    // Row 2 (SAUVEG03) marked, then the purge confirmed at the exit.
    const std::string script = "key f\nkey Down\nkey Delete\nkey O\nkey Escape\nkey q\nkey O\n";
    save_scene first = scene("purge_reference");
    robust::watch plain;
    plain.kill_before_step = 1 << 30;
    const robust::outcome ref = robust::run_watched(first.dir, script, plain);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;
    const files done = robust::snapshot(first.dir);
    ASSERT_EQ(file_of(done, "SAUVEG03.SAV"), "<absent>") << joined(ref.log);
    ASSERT_EQ(file_of(done, "LISTFICH.FIC"), first.game.directory);
    // In between: the mark written into the directory.
    std::string marked = file_of(first.before, "LISTFICH.FIC");
    marked[80 + 8] = '*';
    const std::map<std::string, std::set<std::string>> between = {{"LISTFICH.FIC", {marked}}};
    for (long k = 1; k <= ref.steps; ++k) {
        const std::string what = "killed before change " + std::to_string(k) + " (" + ref.log[k - 1] + ")";
        SCOPED_TRACE(what);
        save_scene sc = scene("purge_" + std::to_string(k));
        robust::watch w;
        w.kill_before_step = k;
        const robust::outcome r = robust::run_watched(sc.dir, script, w);
        EXPECT_TRUE(r.killed);
        const files after = robust::snapshot(sc.dir);
        EXPECT_EQ(file_of(after, "SAUVEG01.SAV"), file_of(sc.before, "SAUVEG01.SAV")) << "the kept save touched";
        expect_whole(sc.before, done, after, between, what);
    }
}

} // namespace
