// Typed text outside code page 437: folded to the nearest letters the game
// can store, the same for the window and the page (cp437::fold), never
// dropped.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string folded(char32_t c) {
    std::uint8_t out[3];
    const int n = cp437::fold(c, out);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

TEST(cp437_fold, characters_the_code_page_lacks_become_the_nearest_letters) {
    const struct {
        char32_t c;
        const char* want;
    } cases[] = {
        {U'œ', "oe"}, {U'Œ', "OE"}, {U'€', "EUR"}, {U'…', "..."},
        {U'‘', "'"}, {U'’', "'"}, {U'‚', "'"}, {U'“', "\""}, {U'”', "\""}, {U'„', "\""},
        {U'‹', "<"}, {U'›', ">"},
        {U'‐', "-"}, {U'–', "-"}, {U'—', "-"}, {U'−', "-"},
        {U'\u202F', " "}, {U'\u2009', " "},
        {U'À', "A"}, {U'Â', "A"}, {U'È', "E"}, {U'Ê', "E"}, {U'Ë', "E"}, {U'Î', "I"}, {U'Ï', "I"},
        {U'Ô', "O"}, {U'Ù', "U"}, {U'Û', "U"}, {U'Ÿ', "Y"},
    };
    for (const auto& k : cases) EXPECT_EQ(folded(k.c), k.want) << "U+" << std::hex << static_cast<unsigned>(k.c);
}

TEST(cp437_fold, characters_of_the_code_page_keep_their_own_byte) {
    // The French letters it has, the guillemets, and the plain ASCII range.
    const struct {
        char32_t c;
        unsigned char byte;
    } cases[] = {
        {U'é', 0x82}, {U'è', 0x8A}, {U'ê', 0x88}, {U'à', 0x85}, {U'ç', 0x87}, {U'ù', 0x97}, {U'É', 0x90},
        {U'Ç', 0x80}, {U'æ', 0x91}, {U'«', 0xAE}, {U'»', 0xAF}, {U'\u00A0', 0xFF}, {U'a', 'a'}, {U'~', '~'},
    };
    for (const auto& k : cases) EXPECT_EQ(folded(k.c), std::string(1, static_cast<char>(k.byte)));
}

TEST(cp437_fold, anything_else_becomes_a_question_mark_rather_than_nothing) {
    EXPECT_EQ(folded(U'☃'), "?");
    EXPECT_EQ(folded(U'中'), "?");
    EXPECT_EQ(folded(0x1F600), "?");
}

TEST(cp437_fold, from_utf8_folds_a_whole_text) {
    EXPECT_EQ(cp437::from_utf8("cœur à l’œil – 5 €"), "coeur \x85 l'oeil - 5 EUR");
    EXPECT_EQ(cp437::from_utf8("Noël"), "No\x89l");
}

} // namespace
