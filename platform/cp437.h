// Code page 437, the PC's character set: every text on screen and in the
// data files is made of its bytes.  Sources are written in UTF-8; the _cp
// literal turns a French text into its code page 437 bytes at compile time,
// and refuses (does not compile) a character the code page lacks:
//     outtextxy(10, 10, "Désolé"_cp);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code points of bytes 0x80..0xFF.
inline constexpr char32_t high_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The byte for a code point, or -1 when code page 437 has none.
constexpr int from_unicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (high_half[i] == c) return 0x80 + i;
    return -1;
}

constexpr char32_t to_unicode(std::uint8_t b) {
    return b < 0x80 ? char32_t(b) : high_half[b - 0x80];
}

// Decodes one UTF-8 sequence at s[i]; advances i.  Returns 0xFFFD on a bad one.
constexpr char32_t next_utf8(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        auto t = static_cast<unsigned char>(s[i++]);
        if ((t & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (t & 0x3F);
    }
    return c;
}

// A typed character as the bytes the game can store: its own byte, or, for
// a character the code page lacks, the nearest letters (œ gives "oe", Œ
// "OE", € "EUR", À "A", typographic quotes, dashes and spaces their plain
// forms, … "..."), '?' for anything else, so that nothing typed vanishes.
// Writes 1 to 3 bytes to out and returns their count.
int fold(char32_t c, std::uint8_t out[3]);

// Run-time conversions (tools, scripts, the console), folded as above.
std::string from_utf8(std::string_view utf8);
std::string to_utf8(std::string_view bytes);

template <std::size_t N>
struct literal {
    char utf8[N]{};
    constexpr literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) utf8[i] = s[i];
    }
};

template <std::size_t N>
struct text {
    char bytes[N]{};
    std::size_t size = 0;
    constexpr operator const char*() const { return bytes; }
    constexpr const char* c_str() const { return bytes; }
};

template <literal L>
consteval auto convert() {
    text<sizeof(L.utf8)> out;
    std::string_view s(L.utf8, sizeof(L.utf8) - 1);
    std::size_t i = 0;
    while (i < s.size()) {
        int b = from_unicode(next_utf8(s, i));
        if (b < 0) throw "character not in code page 437"; // stops the compilation
        out.bytes[out.size++] = static_cast<char>(b);
    }
    out.bytes[out.size] = 0;
    return out;
}

template <literal L>
inline constexpr auto converted = convert<L>();

} // namespace cp437

template <cp437::literal L>
constexpr const char* operator""_cp() {
    return cp437::converted<L>.bytes;
}
