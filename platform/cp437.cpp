// Run-time conversions between UTF-8 and code page 437.
#include "platform/cp437.h"

namespace cp437 {

namespace {

// Characters without a byte of their own, and what stands for them.
struct folding {
    char32_t c;
    const char* bytes;
};

constexpr folding foldings[] = {
    // Ligatures and signs of French text.
    {0x0152, "OE"}, {0x0153, "oe"}, {0x20AC, "EUR"}, {0x2026, "..."}, {0x2122, "TM"},
    {0x00A9, "(C)"}, {0x00AE, "(R)"},
    // Quotes.
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x2032, "'"}, {0x00B4, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""},
    {0x2039, "<"}, {0x203A, ">"},
    // Dashes, the minus sign, bullets.
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"}, {0x2212, "-"},
    {0x00AD, "-"}, {0x2022, "\xF9"}, {0x00D7, "x"},
    // Spaces: the narrow no-break space French puts before ? ! : ; and the others.
    {0x202F, " "}, {0x2007, " "}, {0x2009, " "}, {0x200A, " "}, {0x2002, " "}, {0x2003, " "}, {0x2005, " "},
    // Letters of French and its neighbours that the code page has only
    // without their accent (or only in lower case).
    {0x00C0, "A"}, {0x00C1, "A"}, {0x00C2, "A"}, {0x00C3, "A"}, {0x00C8, "E"}, {0x00CA, "E"}, {0x00CB, "E"},
    {0x00CC, "I"}, {0x00CD, "I"}, {0x00CE, "I"}, {0x00CF, "I"}, {0x00D2, "O"}, {0x00D3, "O"}, {0x00D4, "O"},
    {0x00D5, "O"}, {0x00D8, "O"}, {0x00D9, "U"}, {0x00DA, "U"}, {0x00DB, "U"}, {0x00DD, "Y"}, {0x0178, "Y"},
    {0x00E3, "a"}, {0x00F5, "o"}, {0x00F8, "o"}, {0x00FD, "y"}, {0x00D0, "D"}, {0x00F0, "d"}, {0x00DE, "Th"},
    {0x00FE, "th"},
};

} // namespace

int fold(char32_t c, std::uint8_t out[3]) {
    if (int b = from_unicode(c); b >= 0) {
        out[0] = static_cast<std::uint8_t>(b);
        return 1;
    }
    for (const folding& f : foldings) {
        if (f.c != c) continue;
        int n = 0;
        for (const char* p = f.bytes; *p && n < 3; ++p) out[n++] = static_cast<std::uint8_t>(*p);
        return n;
    }
    out[0] = '?';
    return 1;
}

std::string from_utf8(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint8_t bytes[3];
        const int n = fold(next_utf8(utf8, i), bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        char32_t c = to_unicode(b);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace cp437
