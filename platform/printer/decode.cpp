// Decoding of printer files; see decode.h for the printers' model.
#include "platform/printer/decode.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace prn {

namespace {

// Turns the byte stream of a printer dump into pages of dots. decode picks the paper geometry and
// one of three decoders: a column decoder for the dot-matrix printers and two raster decoders for
// the page printers. The chosen decoder walks the bytes once, moves a print position and sets dots
// in a shared page_store, which opens a page when it is first printed on and hands finished ones
// to the caller's sink in order. A byte or command outside the small set a decoder knows ends the
// run with an error that gives its offset.
constexpr std::uint8_t ESC = 0x1B, CR = 0x0D, LF = 0x0A, FF = 0x0C;

std::string format(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    // A longer text is cut to 511 characters and still ends with a null.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// A byte as a reader can find it in a hex dump: 0x41 'A'.
std::string show_byte(std::uint8_t b) {
    if (b >= 0x20 && b < 0x7F) return format("0x%02X '%c'", b, b);
    return format("0x%02X", b);
}

// Pages in the making, handed out in order.
struct page_store {
    geometry g;
    // sink and result refer to objects of decode and its caller, so a store must not outlive that
    // call. Errors set here and in the decoders land in the same outcome.
    const std::function<void(page&&)>& sink;
    outcome& result;
    int produced = 0;
    long long lost_dots = 0;
    // The sorting by index lets finish_before hand pages out in sheet order. Map entries also stay
    // in place when others come and go, so a pointer from at holds until its own page is finished.
    std::map<long long, page> open; // by sheet (or form) index

    // The page of sheet 'index', started blank when first printed on.
    // Null (with the error set) past max_pages.
    page* at(long long index) {
        auto found = open.find(index);
        if (found != open.end()) return &found->second;
        // Finished and open pages count together. Sheets passed over without printing have no
        // entry and use up none of the limit.
        if (produced + static_cast<int>(open.size()) >= max_pages) {
            result.error = format("more than %d pages: the file is too long to show", max_pages);
            return nullptr;
        }
        page& p = open[index];
        p.width = g.width;
        p.height = g.height;
        p.dpi_x = g.dpi_x;
        p.dpi_y = g.dpi_y;
        // One byte per dot, row by row: the dot (x, y) lies at y * width + x, and 0 is blank
        // paper.
        p.dots.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        return &p;
    }

    // Hands out every page of a sheet before 'index'.
    void finish_before(long long index, bool ejected) {
        while (!open.empty() && open.begin()->first < index) {
            page p = std::move(open.begin()->second);
            open.erase(open.begin());
            // Numbers count pages handed out, not sheets: if forms 0 and 2 were printed on and
            // form 1 was not, they become pages 1 and 2.
            p.number = ++produced;
            p.ejected = ejected;
            if (sink) sink(std::move(p));
        }
    }
    void finish_all(bool ejected) { finish_before(static_cast<long long>(1) << 62, ejected); }
};

// ---------------------------------------------------------------- dot matrix
struct column_printer {
    const char* name;
    std::uint8_t image_command;  // 'K' or 'L'
    int initial_line_feed;       // 1/6 inch, in dot rows
    bool stored_spacing;         // ESC A only stores the spacing; ESC 2 applies it
};

column_printer column_printer_of(language lang) {
    switch (lang) {
    case language::epson_fx: return {"Epson FX", 'K', 12, false};
    case language::epson_lq: return {"Epson LQ", 'L', 10, false};
    default: return {"IBM Proprinter", 'L', 12, true};
    }
}

// Treats the paper as one endless strip: v never goes back, v / form names the form and v % form
// the row on it. A form that v has passed can therefore be handed out at once. On an error the
// forms still open are not handed out.
bool decode_columns(const std::uint8_t* d, std::size_t n, language lang, page_store& store) {
    const column_printer pr = column_printer_of(lang);
    const geometry& g = store.g;
    const long long form = g.height;
    long long v = g.origin_y; // from the top of the first form, in dot rows
    long long x = 0;          // head position from the left margin, in dot columns
    int line_feed = pr.initial_line_feed;
    int stored = pr.initial_line_feed;
    outcome& out = store.result;

    std::size_t i = 0;
    while (i < n) {
        const std::size_t at = i;
        const std::uint8_t b = d[i++];
        if (b == CR) {
            x = 0;
        } else if (b == LF) {
            // The column x is kept: only a carriage return or a form feed puts the head back at
            // the left margin.
            v += line_feed;
            store.finish_before(v / form, true);
        } else if (b == FF) {
            // Goes to the first print row of the next form, wherever the head stands on this one.
            // With 792 rows and origin 0, v = 800 is on form 1 and becomes 1584, the top of form
            // 2.
            v = (v / form + 1) * form + g.origin_y;
            x = 0;
            store.finish_before(v / form, true);
        } else if (b == ESC) {
            if (i >= n) {
                out.error = format("offset %zu: the file ends after ESC", at);
                return false;
            }
            const std::uint8_t c = d[i++];
            if (c == 'A') {
                if (i >= n) {
                    out.error = format("offset %zu: the file ends inside ESC A", at);
                    return false;
                }
                const int spacing = d[i++];
                if (spacing > 85) {
                    out.error = format("offset %zu: ESC A %d: line spacing out of range (0..85)", at, spacing);
                    return false;
                }
                // With stored spacing the value waits for ESC 2, and a zero leaves the stored one
                // as it was. The other printers take it at once, zero included, after which a line
                // feed does not move the paper.
                if (pr.stored_spacing) {
                    if (spacing != 0) stored = spacing;
                } else {
                    line_feed = spacing;
                }
            } else if (c == '2') {
                // Applies the stored spacing on one printer but restores the initial one on the
                // others: after ESC A 8 the first now feeds 8 rows, while the others are back at
                // 12 or 10.
                line_feed = pr.stored_spacing ? stored : pr.initial_line_feed;
            } else if (c == pr.image_command) {
                if (n - i < 2) {
                    out.error = format("offset %zu: the file ends inside ESC %c", at, c);
                    return false;
                }
                // Low byte first: 0x40 0x01 means 64 + 256 = 320 columns of one byte each.
                const std::size_t columns = d[i] + 256u * d[i + 1];
                i += 2;
                if (n - i < columns) {
                    out.error = format("offset %zu: ESC %c announces %zu columns but only %zu bytes follow",
                                       at, c, columns, n - i);
                    return false;
                }
                // The band is printed even where it leaves no dot.
                for (long long row : {v, v + 7}) {
                    // A band is 8 rows high and can straddle two forms: with 660-row forms and v =
                    // 656, rows 656 to 659 end form 0 and rows 660 to 663 begin form 1. Opening
                    // both here settles the page limit before any dot is set, so the at call in
                    // the dot loop finds its page and needs no null test.
                    if (!store.at(row / form)) return false;
                }
                for (std::size_t k = 0; k < columns; ++k) {
                    const std::uint8_t column = d[i + k];
                    if (!column) continue;
                    const long long px = g.origin_x + x + static_cast<long long>(k);
                    for (int r = 0; r < 8; ++r) {
                        if (!(column & (0x80 >> r))) continue;
                        // Dots past the end of the line are counted and dropped, not wrapped. The
                        // test also keeps px inside its row, because page_geometry sets no
                        // right_limit beyond the page width.
                        if (px >= g.right_limit) {
                            ++store.lost_dots;
                            continue;
                        }
                        const long long row = v + r;
                        page* p = store.at(row / form);
                        p->dots[static_cast<std::size_t>(row % form) * p->width + px] = 1;
                    }
                }
                i += columns;
                // The head stays behind the band, so another image command on the same line
                // continues to its right.
                x += static_cast<long long>(columns);
            } else {
                out.error = format("offset %zu: ESC %s is not a command of the %s dumps", at,
                                   show_byte(c).c_str(), pr.name);
                return false;
            }
        } else {
            out.error = format("offset %zu: byte %s is not part of a %s bit-image dump", at,
                               show_byte(b).c_str(), pr.name);
            return false;
        }
    }
    store.finish_before(v / form, true);
    // What is still open is the form under the head or one that a band reached into. Neither was
    // fed out, so they are marked as not ejected.
    store.finish_all(false);
    return true;
}

// ---------------------------------------------------------------- page printers
// The sheet in the printer: its index, whether anything was printed on it,
// the cursor.
struct sheet_cursor {
    // Rises only in eject, after the sheet was handed out, so a page printer has at most one sheet
    // open.
    long long index = 0;
    long long y = 0; // device dots from the top of the sheet
};

constexpr int line_feed_dots = 50;      // 1/6 inch at 300 dots per inch
constexpr int bottom_margin_dots = 150; // 1/2 inch

// Sets the dots of one row of row bytes (bit 7 the leftmost), each dot a
// scale x scale block, the top-left at (left, top) of the sheet.
bool print_row(page_store& store, const sheet_cursor& sheet, long long left, long long top, int scale,
               const std::uint8_t* bytes, std::size_t count) {
    // Fetching the page first means that even a row without bytes or dots opens the sheet, and a
    // later form feed brings it out. The page limit is the only cause of failure here.
    page* p = store.at(sheet.index);
    if (!p) return false;
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint8_t byte = bytes[j];
        if (!byte) continue;
        for (int k = 0; k < 8; ++k) {
            if (!(byte & (0x80 >> k))) continue;
            // With left = 75 and scale = 4, bit 6 of byte 2 is raster dot 17 and covers device
            // columns 143 to 146.
            const long long x0 = left + (static_cast<long long>(j) * 8 + k) * scale;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const long long x = x0 + dx, y = top + dy;
                    if (x < 0 || y < 0 || x >= p->width || y >= p->height) {
                        // Counted in device dots: a raster dot at scale 4 wholly off the sheet
                        // adds 16. A picture that runs over the bottom edge is cut, not carried to
                        // the next sheet.
                        ++store.lost_dots;
                        continue;
                    }
                    p->dots[static_cast<std::size_t>(y) * p->width + x] = 1;
                }
        }
    }
    return true;
}

// Form feed: the sheet comes out if anything was printed on it.
void eject(page_store& store, sheet_cursor& sheet) {
    // An entry in open is the record that the sheet was printed on. Without one only the cursor
    // returns to the top and the index stays, so repeated form feeds make no blank pages.
    if (store.open.count(sheet.index)) {
        store.finish_all(true);
        ++sheet.index;
    }
    sheet.y = store.g.origin_y;
}

// Line feed; past the bottom margin the text goes on at the top of a new sheet.
void line_feed(page_store& store, sheet_cursor& sheet) {
    sheet.y += line_feed_dots;
    // On letter paper the limit is 3300 - 150 = 3150 and the cursor starts at 150: 60 line feeds
    // reach 3150, still on the sheet, and the 61st gives 3200 and ejects.
    if (sheet.y > store.g.height - bottom_margin_dots) {
        eject(store, sheet);
    }
}

// Device dots per raster dot, that is 300 / resolution. Zero marks an unsupported resolution,
// which both page decoders turn into an error before they print with it.
int scale_of(long resolution) {
    switch (resolution) {
    case 75: return 4;
    case 100: return 3;
    case 150: return 2;
    case 300: return 1;
    default: return 0;
    }
}

void end_of_sheets(page_store& store) {
    // Must be tested before finish_all, which empties open.
    if (!store.open.empty())
        store.result.notes.push_back(
            "the last page was never ejected (it stayed in the printer); it is shown as it would come out");
    store.finish_all(false);
}

// Keeps two heights. While raster graphics run, raster_y moves down row by row and sheet.y stays
// where they began; the end command copies raster_y back. Line and form feeds work on sheet.y and
// are refused in between. The scale lasts until the next resolution command, across pictures and
// sheets.
bool decode_pcl(const std::uint8_t* d, std::size_t n, page_store& store) {
    outcome& out = store.result;
    const geometry& g = store.g;
    sheet_cursor sheet;
    sheet.y = g.origin_y;
    int scale = 4; // 75 dots per inch until ESC*t#R
    bool raster = false;
    long long raster_y = 0;

    std::size_t i = 0;
    while (i < n) {
        const std::size_t at = i;
        const std::uint8_t b = d[i++];
        if (b == CR) continue;
        if (b == LF || b == FF) {
            if (raster) {
                out.error = format("offset %zu: %s inside raster graphics (no ESC*rB before it)", at,
                                   b == LF ? "line feed" : "form feed");
                return false;
            }
            if (b == LF)
                line_feed(store, sheet);
            else
                eject(store, sheet);
            continue;
        }
        if (b != ESC) {
            out.error = format("offset %zu: byte %s is not part of a PCL raster dump", at, show_byte(b).c_str());
            return false;
        }
        if (i >= n) {
            out.error = format("offset %zu: the file ends after ESC", at);
            return false;
        }
        if (d[i] != '*') {
            out.error = format("offset %zu: ESC %s is not a command of the PCL dumps", at, show_byte(d[i]).c_str());
            return false;
        }
        if (n - i < 2) {
            out.error = format("offset %zu: the file ends inside ESC *", at);
            return false;
        }
        const std::uint8_t group = d[i + 1];
        if (group != 't' && group != 'r' && group != 'b') {
            out.error = format("offset %zu: ESC * %s is not a command of the PCL dumps", at,
                               show_byte(group).c_str());
            return false;
        }
        i += 2;
        // One or more parameters of the group: [value] letter, lower case
        // when another parameter follows, upper case for the last.
        for (;;) {
            long value = 0;
            int digits = 0;
            bool has_value = false;
            while (i < n && d[i] >= '0' && d[i] <= '9') {
                // Five digits keep the value below 100000, well inside a long. A missing number
                // reads as 0, so ESC*rA acts like ESC*r0A.
                if (++digits > 5) {
                    out.error = format("offset %zu: number too long in ESC * %c", at, group);
                    return false;
                }
                value = value * 10 + (d[i] - '0');
                has_value = true;
                ++i;
            }
            if (i >= n) {
                out.error = format("offset %zu: the file ends inside ESC * %c", at, group);
                return false;
            }
            const std::uint8_t letter = d[i++];
            const bool last = letter >= 'A' && letter <= 'Z';
            if (!last && !(letter >= 'a' && letter <= 'z')) {
                out.error = format("offset %zu: ESC * %c: %s is not a parameter letter", at, group,
                                   show_byte(letter).c_str());
                return false;
            }
            // Folding the case lets one test serve both forms, while last remembers whether the
            // command ends. ESC*t100r150R is thus two settings, and the second one stays.
            const char key = static_cast<char>(last ? letter - 'A' + 'a' : letter);
            if (group == 't' && key == 'r') {
                scale = scale_of(value);
                if (!scale) {
                    out.error = format("offset %zu: ESC*t%ldR: raster resolution %ld is not one of 75, 100, "
                                       "150, 300", at, value, value);
                    return false;
                }
            } else if (group == 'r' && key == 'a') {
                if (value > 1) {
                    out.error = format("offset %zu: ESC*r%ldA: start raster mode %ld is not 0 or 1", at, value,
                                       value);
                    return false;
                }
                if (!raster) { // a start while raster graphics run is ignored
                    raster = true;
                    raster_y = sheet.y;
                }
            } else if (group == 'r' && (key == 'b' || key == 'c') && !has_value) {
                // Whatever follows goes on below the picture. Outside raster graphics the command
                // is accepted and leaves the cursor alone.
                if (raster) sheet.y = raster_y;
                raster = false;
            } else if (group == 'b' && key == 'w') {
                const std::size_t count = static_cast<std::size_t>(value);
                // The row data may hold any byte value, ESC included, so they are measured against
                // the bytes left and skipped by count, never parsed.
                if (n - i < count) {
                    out.error = format("offset %zu: ESC*b%ldW announces %zu bytes but only %zu follow", at, value,
                                       count, n - i);
                    return false;
                }
                if (!raster) { // the first row starts raster graphics by itself
                    raster = true;
                    raster_y = sheet.y;
                }
                if (!print_row(store, sheet, g.origin_x, raster_y, scale, d + i, count)) return false;
                // A row takes up its height even when it has no bytes: ESC*b0W at 75 dots per inch
                // moves down 4 device rows.
                raster_y += scale;
                i += count;
            } else {
                out.error = format("offset %zu: ESC * %c ... %c is not a command of the PCL dumps", at, group,
                                   letter);
                return false;
            }
            if (last) break;
        }
    }
    if (raster) out.notes.push_back("raster graphics were not ended (no ESC*rB at the end)");
    end_of_sheets(store);
    return true;
}

// Here one command carries a whole block of rows with its own size and resolution, so no raster
// state is kept between commands. The block is printed from the cursor down, and the cursor ends
// up below it.
bool decode_canon(const std::uint8_t* d, std::size_t n, page_store& store) {
    outcome& out = store.result;
    const geometry& g = store.g;
    sheet_cursor sheet;
    sheet.y = g.origin_y;

    std::size_t i = 0;
    while (i < n) {
        const std::size_t at = i;
        const std::uint8_t b = d[i++];
        if (b == CR) continue;
        if (b == LF) {
            line_feed(store, sheet);
            continue;
        }
        if (b == FF) {
            eject(store, sheet);
            continue;
        }
        if (b != ESC) {
            out.error = format("offset %zu: byte %s is not part of a Canon raster dump", at, show_byte(b).c_str());
            return false;
        }
        if (i >= n || d[i] != '[') {
            out.error = i >= n ? format("offset %zu: the file ends after ESC", at)
                               : format("offset %zu: ESC %s is not a command of the Canon dumps", at,
                                        show_byte(d[i]).c_str());
            return false;
        }
        ++i;
        // ESC [ count ; bytes per row ; resolution ; r
        long numbers[3] = {0, 0, 0};
        // Each number needs a digit and its own semicolon, the third included. Seven digits keep
        // it below 10 million, which fits a 32-bit long.
        for (long& number : numbers) {
            int digits = 0;
            while (i < n && d[i] >= '0' && d[i] <= '9') {
                if (++digits > 7) {
                    out.error = format("offset %zu: number too long in ESC [", at);
                    return false;
                }
                number = number * 10 + (d[i++] - '0');
            }
            if (i >= n) {
                out.error = format("offset %zu: the file ends inside ESC [", at);
                return false;
            }
            if (digits == 0 || d[i] != ';') {
                out.error = format("offset %zu: ESC [ ... %s is not the Canon raster command "
                                   "(ESC [ count ; bytes per row ; resolution ; r)",
                                   at, show_byte(d[i]).c_str());
                return false;
            }
            ++i;
        }
        if (i >= n || d[i] != 'r') {
            out.error = i >= n ? format("offset %zu: the file ends inside ESC [", at)
                               : format("offset %zu: ESC [ %ld;%ld;%ld; %s is not the Canon raster command", at,
                                        numbers[0], numbers[1], numbers[2], show_byte(d[i]).c_str());
            return false;
        }
        ++i;
        const long count = numbers[0], per_row = numbers[1], resolution = numbers[2];
        const int scale = scale_of(resolution);
        if (!scale) {
            out.error = format("offset %zu: Canon raster resolution %ld is not one of 75, 100, 150, 300", at,
                               resolution);
            return false;
        }
        // The zero test comes first because a remainder by zero is undefined.
        if (per_row == 0 || count % per_row != 0) {
            out.error = format("offset %zu: Canon raster of %ld bytes is not a whole number of %ld-byte rows", at,
                               count, per_row);
            return false;
        }
        if (n - i < static_cast<std::size_t>(count)) {
            out.error = format("offset %zu: the Canon raster command announces %ld bytes but only %zu follow", at,
                               count, n - i);
            return false;
        }
        for (long row = 0; row < count / per_row; ++row) {
            // 800 bytes at 100 per row are 8 rows; at resolution 100 they start 3 device rows
            // apart, and the cursor then moves down 24.
            if (!print_row(store, sheet, g.origin_x, sheet.y + row * scale, scale, d + i + row * per_row,
                           static_cast<std::size_t>(per_row)))
                return false;
        }
        // Without rows print_row is not called, so the sheet is opened here: an empty block still
        // makes a page, like an empty row in decode_pcl.
        if (count == 0 && !store.at(sheet.index)) return false;
        sheet.y += count / per_row * scale;
        i += static_cast<std::size_t>(count);
    }
    end_of_sheets(store);
    return true;
}

} // namespace

// Accepts the names that language_name returns, or a digit. out is written only on success.
bool parse_language(std::string_view name, language& out) {
    if (name == "fx" || name == "1") out = language::epson_fx;
    else if (name == "lq" || name == "5") out = language::epson_lq;
    else if (name == "x24" || name == "6") out = language::ibm_x24;
    else if (name == "pcl" || name == "2" || name == "3") out = language::pcl;
    else if (name == "canon" || name == "4") out = language::canon;
    else return false;
    return true;
}

const char* language_name(language lang) {
    switch (lang) {
    case language::epson_fx: return "fx";
    case language::epson_lq: return "lq";
    case language::ibm_x24: return "x24";
    case language::pcl: return "pcl";
    case language::canon: return "canon";
    }
    return "?";
}

const char* printer_description(language lang) {
    switch (lang) {
    case language::epson_fx: return "Epson FX-100 (ESC/P, 9 pins)";
    case language::epson_lq: return "Epson LQ-850 (ESC/P, 24 pins)";
    case language::ibm_x24: return "IBM Proprinter X24E";
    case language::pcl: return "HP PCL (DeskJet 500, LaserJet II)";
    case language::canon: return "Canon LBP-8";
    }
    return "?";
}

// Looks only at the first bytes. No signature is the beginning of another, so the order of the
// tests does not matter: the two that share ESC A 8 part at the fifth byte. A short or unknown
// file leaves out unchanged.
bool identify(const std::uint8_t* d, std::size_t n, language& out) {
    auto starts = [&](std::initializer_list<std::uint8_t> bytes) {
        if (n < bytes.size()) return false;
        std::size_t k = 0;
        for (std::uint8_t b : bytes)
            if (d[k++] != b) return false;
        return true;
    };
    if (starts({ESC, '*', 't', '1', '0', '0', 'R'})) out = language::pcl;
    else if (starts({ESC, '[', '4', '1', '2', '8', '0', ';'})) out = language::canon;
    else if (starts({ESC, 'A', 0x08, ESC, 'A', 0x20})) out = language::ibm_x24;
    else if (starts({ESC, 'A', 0x07, ESC, 'L'})) out = language::epson_lq;
    else if (starts({ESC, 'A', 0x08, ESC, 'K'})) out = language::epson_fx;
    else return false;
    return true;
}

geometry page_geometry(language lang, paper sheet) {
    switch (lang) {
    case language::epson_fx: // 15 x 11 inches, a line of 13.6 inches
        // 15 inches at 60 dots are 900 and 11 inches at 72 are 792; the line of 13.6 inches is 816
        // dots, counted from the left origin at 15.
        return {60, 72, 900, 792, 15, 0, 15 + 816};
    case language::epson_lq: // 8.5 x 11 inches, a line of 8 inches
        return {120, 60, 1020, 660, 30, 0, 30 + 960};
    case language::ibm_x24:
        return {120, 72, 1020, 792, 30, 0, 30 + 960};
    case language::pcl:
    case language::canon:
        // Only the page printers look at the paper size. The origin of 75, 150 is 1/4 inch from
        // the left and 1/2 inch from the top.
        if (sheet == paper::letter) return {300, 300, 2550, 3300, 75, 150, 2550};
        return {300, 300, 2480, 3508, 75, 150, 2480};
    }
    return {};
}

// The sink runs during decoding, so the caller may already hold pages when an error is found.
outcome decode(const std::uint8_t* data, std::size_t size, language lang, paper sheet,
               const std::function<void(page&&)>& sink) {
    outcome result;
    page_store store{page_geometry(lang, sheet), sink, result, 0, 0, {}};
    bool ok = false;
    switch (lang) {
    case language::epson_fx:
    case language::epson_lq:
    case language::ibm_x24: ok = decode_columns(data, size, lang, store); break;
    case language::pcl: ok = decode_pcl(data, size, store); break;
    case language::canon: ok = decode_canon(data, size, store); break;
    }
    // Lost dots are a note and not an error, and a failed run gets none, since its count covers
    // only part of the file.
    if (ok && store.lost_dots > 0)
        result.notes.push_back(format("%lld dot%s fell outside the paper or past the end of the line and "
                                      "%s not printed", store.lost_dots, store.lost_dots == 1 ? "" : "s",
                                      store.lost_dots == 1 ? "was" : "were"));
    result.ok = ok && result.error.empty();
    // Counts the pages finished, also after an error and also when the sink is empty.
    result.pages = store.produced;
    return result;
}

// Earlier contents of pages are dropped. After a failure it holds the pages finished before the
// error.
outcome decode_all(const std::uint8_t* data, std::size_t size, language lang, paper sheet,
                   std::vector<page>& pages) {
    pages.clear();
    return decode(data, size, lang, sheet, [&](page&& p) { pages.push_back(std::move(p)); });
}

} // namespace prn
