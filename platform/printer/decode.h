// The printer at the far end of the printer port: the byte stream the game
// sends to it (IMPRIM.PRN) read as the printer would have printed it, page
// by page.  A library of its own, used by tervalor-prn and the web page.
//
// Five printer languages, each read exactly and only as far as the game's
// dumps use it; anything else stops the decoding with a message that says
// what was found and where:
//
//   language  printers (model numbers)       commands understood
//   fx        Epson FX-100 (1)               ESC A n, ESC 2, ESC K, CR, LF, FF
//   lq        Epson LQ-850 (5)               ESC A n, ESC 2, ESC L, CR, LF, FF
//   x24       IBM Proprinter X24E (6)        ESC A n, ESC 2, ESC L, CR, LF, FF
//   pcl       HP DeskJet 500, LaserJet (2, 3) ESC*t#R, ESC*r#A, ESC*rB, ESC*rC,
//                                            ESC*b#W, CR, LF, FF
//   canon     Canon LBP-8 (4)                ESC[#;#;#;r, CR, LF, FF
//
// How each printer lays the dots on the paper (the model this decoder
// follows):
//   - Epson FX-100: ESC K prints 8-dot columns at 60 per inch, the dots 1/72
//     inch apart; ESC A n sets the line feed to n/72 inch at once.
//   - Epson LQ-850 (24 pins): ESC L prints 8-dot columns at 120 per inch, the
//     dots 1/60 inch apart; ESC A n sets the line feed to n/60 inch.  With the
//     7/60 line feed the game sets, each band overprints the last dot row of
//     the band above.
//   - IBM Proprinter X24E: ESC L prints 8-dot columns at 120 per inch, the
//     dots 1/72 inch apart; ESC A n only stores n/72 inch, which ESC 2 makes
//     the line feed.  The game never sends ESC 2, so its bands stay 1/6 inch
//     apart (the power-on line feed) with a 4/72 inch gap between them.
//   - Dot-matrix paper is continuous 11-inch forms (the power-on form
//     length), 15 inches wide for the FX-100 and 8.5 for the others; the
//     print head starts 1/4 inch from the left edge at the top of the first
//     form; FF moves to the top of the next form.
//   - PCL and Canon: 300 dots per inch; a raster dot of 100 per inch is a
//     3 x 3 block.  A4 (or Letter) portrait sheets; the first image starts
//     1/4 inch from the left edge and 1/2 inch from the top.  Each raster
//     row moves the cursor down one raster row; LF moves it 1/6 inch, and
//     past the bottom margin (1/2 inch) it goes on at the top of a new sheet;
//     FF ejects the sheet.  Dots past the edges of the paper are lost.
//
// A page is produced only when something was printed on it (a bit image or
// raster row, even one without a dot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace prn {

enum class language { epson_fx, epson_lq, ibm_x24, pcl, canon };
enum class paper { a4, letter };

// "fx", "lq", "x24", "pcl", "canon", or a printer model number "1".."6".
bool parse_language(std::string_view name, language& out);
const char* language_name(language lang);    // "fx" ...
const char* printer_description(language lang); // "Epson FX-100" ...

// The language of a file written by the game, from its first bytes (the
// opening of the first dump).  False when they are not one of the five
// openings; the caller must then be told the language.
bool identify(const std::uint8_t* data, std::size_t size, language& out);

// The page grid of a printer: dots per inch across and down, the page in
// dots, and where the first image starts (its top-left dot).
struct geometry {
    int dpi_x, dpi_y;
    int width, height;
    int origin_x, origin_y;
    int right_limit; // dots at or right of this x are not printed (the end of the line)
};
geometry page_geometry(language lang, paper sheet);

// One printed page: width x height dots, row by row, 1 where ink was laid.
struct page {
    int number = 0;           // 1, 2, ... in the order they come out
    int width = 0, height = 0;
    int dpi_x = 0, dpi_y = 0;
    bool ejected = false;     // false: still in the printer at the end of the file
    std::vector<std::uint8_t> dots;
    bool inked(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
};

struct outcome {
    bool ok = false;
    std::string error;              // when not ok: what was not understood, and where
    std::vector<std::string> notes; // things a reader should know (dots lost off the paper...)
    int pages = 0;
};

// Decodes the whole stream.  Each finished page is handed to 'sink' (which
// may be empty, to check a file without drawing) in order.  On an error the
// pages already handed over stay handed over; the outcome says what failed.
// At most max_pages pages are produced; more is an error.
inline constexpr int max_pages = 1000;
outcome decode(const std::uint8_t* data, std::size_t size, language lang, paper sheet,
               const std::function<void(page&&)>& sink);

// The same, keeping the pages.
outcome decode_all(const std::uint8_t* data, std::size_t size, language lang, paper sheet,
                   std::vector<page>& pages);

} // namespace prn
