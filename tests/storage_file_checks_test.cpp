// The layouts a file brought in from elsewhere must have before it may
// replace one of the player's data files (what the page's import checks):
// the delivered files and the game's own pass, a file that is not what its
// name says is refused with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "storage/file_checks.h"
#include "storage_support.h"

namespace {

using storage_test::dir_record;
using storage_test::score_record;

// Binary mode keeps line ends and control bytes as stored, which matters because the checks count
// bytes. A file that can't be opened comes back as an empty string.
std::string delivered(const std::string& name) {
    std::ifstream in(std::string(TERVALOR_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A save of a game that can be played on: its head, side 1 to move, every
// other field spaces (read as 0), one cell of each side.
std::string save_image(const std::string& head = "SAUVEG01.SAV") {
    // The offsets below hold only if head is exactly 12 characters long; a shorter or longer one
    // would change the length of 1000 and shift everything after it.
    std::string b(1000, ' ');
    b.replace(0, 12, head);
    b[12] = '\0';
    b.replace(13, 10, "24/12/2026");
    // The first two cells, two columns each: one belongs to side 1, the next to side 2. The cell
    // at 51 stays blank and reads as 0.
    b.replace(47, 2, " 1");
    b.replace(49, 2, " 2");
    // The side to move. Left blank it would read as 0, which the check refuses.
    b.replace(864, 2, " 1");
    return b;
}

// Passes the length separately because a save holds a zero byte at offset 12, where a C string
// would end.
int check(const std::string& name, const std::string& bytes) {
    return check_data_file(name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<std::int32_t>(bytes.size()));
}

// Overwrites text in place in its own copy of b, so the length stays the same as long as the text
// fits. A case built this way gets past the length check and is judged on its layout.
std::string with(std::string b, std::size_t at, const std::string& text) { return b.replace(at, text.size(), text); }

// Names are matched without regard to letter case. The Scores.Fic case swaps the first 30-byte
// record for a new one and keeps the rest of the delivered table, so the total length must still
// come out right.
TEST(storage_file_checks, the_delivered_files_and_the_games_own_records_are_sound_in_any_letter_case) {
    const std::string record = dir_record("20261224", ' ', "Partie de Noël", "SAUVEG01.SAV");
    const std::string marked = dir_record("20261225", '*', "", "SAUVEG99.SAV");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CONFIGUR.MAT", delivered("CONFIGUR.MAT")},
        {"configur.mat", delivered("CONFIGUR.MAT")},
        {"LISTFICH.FIC", delivered("LISTFICH.FIC")},
        {"listfich.fic", record + marked},
        {"LISTFICH.FIC", record + "\x1a"}, // a fragment after the records, never read
        {"SCORES.FIC", delivered("SCORES.FIC")},
        {"Scores.Fic", std::string(score_record("  150", "Paul")) + delivered("SCORES.FIC").substr(30)},
        {"SAUVEG01.SAV", save_image()},
        {"sauveg42.sav", save_image("SAUVEG42.SAV")},
    };
    for (const auto& k : cases) EXPECT_EQ(check(k.name, k.bytes), file_check::sound) << k.name;
}

// Each case departs from what its name requires and states which reason must come back. The text
// file is 1000 bytes long on purpose: its length is right, so only the layout can refuse it.
TEST(storage_file_checks, a_file_that_is_not_what_its_name_says_is_refused_with_the_reason) {
    const std::string record = dir_record("20261224", ' ', "Partie", "SAUVEG01.SAV");
    std::string hundred;
    // One record more than the list may hold. The records are sound in themselves, so the refusal
    // must come from the length alone.
    for (int i = 0; i < 100; ++i) hundred += record;
    const std::string config = delivered("CONFIGUR.MAT");
    const std::string scores = delivered("SCORES.FIC");
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        int want;
    } cases[] = {
        {"a save cut short", "SAUVEG01.SAV", save_image().substr(0, 999), file_check::wrong_length},
        {"a save too long", "SAUVEG01.SAV", save_image() + " ", file_check::wrong_length},
        {"a cell of side 7", "SAUVEG01.SAV", with(save_image(), 51, " 7"), file_check::wrong_layout},
        {"nobody to move", "SAUVEG01.SAV", with(save_image(), 864, " 0"), file_check::wrong_layout},
        {"a head naming no save", "SAUVEG01.SAV", save_image("TERVALOR.EXE"), file_check::wrong_layout},
        {"a text file", "SAUVEG01.SAV", std::string(1000, 'x'), file_check::wrong_layout},
        {"a record naming another file", "LISTFICH.FIC", dir_record("20261224", ' ', "", "AUTOEXEC.BAT"),
         file_check::wrong_layout},
        {"a record without its date", "LISTFICH.FIC", with(record, 0, "24/12/26"), file_check::wrong_layout},
        {"a record marked otherwise", "LISTFICH.FIC", with(record, 8, "x"), file_check::wrong_layout},
        {"a hundred records", "LISTFICH.FIC", hundred, file_check::wrong_length},
        {"a score table of 19", "SCORES.FIC", scores.substr(30), file_check::wrong_length},
        {"points that are no number", "SCORES.FIC", with(scores, 30, " 12a "), file_check::wrong_layout},
        {"a configuration cut short", "CONFIGUR.MAT", config.substr(0, 185), file_check::wrong_length},
        {"a board size that is no number", "CONFIGUR.MAT", with(config, 26, "xx"), file_check::wrong_layout},
        {"the help text", "AIDE.TXT", delivered("AIDE.TXT"), file_check::not_ours},
        {"save number 00", "SAUVEG00.SAV", save_image("SAUVEG00.SAV"), file_check::not_ours},
        {"a save name of one digit", "SAUVEG1.SAV", save_image(), file_check::not_ours},
        {"a name too long", "SAUVEG01.SAVE", save_image(), file_check::not_ours},
    };
    // Reports the description instead of the file name, since many cases share the same name.
    for (const auto& k : cases) EXPECT_EQ(check(k.name, k.bytes), k.want) << k.what;
}

} // namespace
