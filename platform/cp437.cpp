// Run-time conversions between UTF-8 and code page 437.
#include "platform/cp437.h"

namespace cp437 {

std::string from_utf8(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        int b = from_unicode(next_utf8(utf8, i));
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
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
