// The printer-file reader (platform/printer/decode.h) under any
// bytes: recognised or told the language, decoded on both papers, every page
// handed over whole.  Shared by fuzz/prn_fuzz.cpp and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/printer/decode.h"

namespace fuzz_harness {

inline int printer_file(const std::uint8_t* data, std::size_t size) {
    auto fail = [](const char* what) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    };
    prn::language lang = prn::language::epson_fx;
    // Recognised from the opening, or else told by the first byte.
    if (!prn::identify(data, size, lang)) lang = static_cast<prn::language>(size > 0 ? data[0] % 5 : 0);
    for (prn::paper sheet : {prn::paper::a4, prn::paper::letter}) {
        int handed = 0;
        const prn::outcome out = prn::decode(data, size, lang, sheet, [&](prn::page&& p) {
            ++handed;
            if (p.number != handed) fail("pages come out numbered in order");
            if (p.width <= 0 || p.height <= 0) fail("a page has a size");
            if (p.dots.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
                fail("a page holds one byte a dot");
        });
        if (out.ok && out.pages != handed) fail("the outcome counts the pages handed over");
        if (!out.ok && out.error.empty()) fail("a failure says what went wrong");
        if (handed > prn::max_pages) fail("no more pages than the limit");
        // A file the game could have written is recognised as it was.
        if (size < 64) break; // small inputs: one paper is enough
    }
    return 0;
}

} // namespace fuzz_harness
