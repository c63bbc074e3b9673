// The dump of the screen to the printer.
#include "print/dump.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "storage/config_file.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/mouse.h"

namespace {

void send(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) platform::printer_write(b);
}

void send_text(const char* text, int length) {
    for (int i = 0; i < length; ++i) platform::printer_write(static_cast<std::uint8_t>(text[i]));
}

// The printer prompt in the bottom-right box: three lines, one input.
// Gives the input code, or 'failed' when the box could not save the screen
// under it (the out-of-memory message has then been shown).
constexpr int failed = -1000;

int printer_prompt(const char* line1, const char* line2, const char* line3) {
    constexpr int left = 465, top = 434, right = 630, bottom = 475;
    hide_mouse();
    std::unique_ptr<unsigned char[]> saved(new (std::nothrow) unsigned char[imagesize(left, top, right, bottom)]);
    if (!saved) {
        report_out_of_memory();
        show_mouse();
        return failed;
    }
    getimage(left, top, right, bottom, saved.get());
    draw_prompt_box();
    setcolor(0);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(470, 436, line1);
    outtextxy(470, 448, line2);
    outtextxy(470, 460, line3);

    show_mouse();
    prompt_tune();
    const int code = wait_event();

    hide_mouse();
    putimage(left, top, saved.get(), COPY_PUT);
    show_mouse();
    return code;
}

// ---------------------------------------------------------------- column models
// One band of eight rows per line: the band opening, the 640 column bytes,
// carriage return and line feed; the start and end commands around the 60
// bands; then the page end.
void dump_columns(std::initializer_list<std::uint8_t> start, std::uint8_t band_command,
                  std::initializer_list<std::uint8_t> end) {
    send(start);
    for (int y0 = 0; y0 < platform::screen_height; y0 += 8) {
        send({0x1B, band_command, 0x80, 0x02}); // 640 columns, low byte first
        for (int x = 0; x < platform::screen_width; ++x)
            platform::printer_write(static_cast<std::uint8_t>(column_byte(x, y0)));
        send({0x0D, 0x0A});
    }
    send(end);
    if (ask_page_eject() == 0)
        send({0x0C});
    else
        send({0x0D, 0x0A, 0x0A, 0x0A});
    platform::printer_flush();
}

// Page end of the raster models: form feed, or a new line that leaves the
// page in the printer.
void raster_page_end() {
    if (ask_page_eject() == 0)
        send({0x0C});
    else
        send({0x0D, 0x0A});
    platform::printer_flush();
}

} // namespace

bool prints_as_dot(int model, int colour) {
    switch (model) {
    case 2:
    case 3:
        return pcl_ink(colour);
    case 1:
    case 4:
    case 5:
    case 6:
        return bright_ink(colour);
    default:
        return false;
    }
}

int column_byte(int x, int y0) {
    int byte = 0;
    for (int r = 0; r < 8; ++r) byte = (byte << 1) | (bright_ink(getpixel(x, y0 + r)) ? 1 : 0);
    return byte;
}

void fill_row_buffer(int y, int model, row_buffer& out) {
    for (int i = 0; i < row_margin_bytes; ++i) out[i] = 0;
    for (int i = 0; i < platform::screen_width / 8; ++i) {
        int byte = 0;
        for (int k = 0; k < 8; ++k)
            byte = (byte << 1) | (prints_as_dot(model, getpixel(8 * i + k, y)) ? 1 : 0);
        out[row_margin_bytes + i] = static_cast<std::uint8_t>(byte);
    }
}

int printer_ready() {
    if (platform::printer_status() & 0xC0) return 1; // not busy or acknowledge
    return confirm_box("Problème imprimante"_cp, "Problème résolu ?"_cp);
}

int confirm_print() {
    const int code = printer_prompt("<Entrée> lancer impr"_cp, "<Echap> abandonner  "_cp,
                                    "imprime écran."_cp);
    if (code == failed || code == code_escape) return 0;
    return 1;
}

int ask_page_eject() {
    const int code = printer_prompt("<Entrée> éjecte page"_cp, "Autre touche ou clic"_cp,
                                    "laisse la page."_cp);
    if (code == failed || code == code_enter) return 0;
    return 1;
}

void dump_epson_fx() { dump_columns({0x1B, 0x41, 0x08}, 0x4B, {0x1B, 0x41, 0x0C}); }

void dump_epson_lq() { dump_columns({0x1B, 0x41, 0x07}, 0x4C, {0x1B, 0x41, 0x0A}); }

// The byte after the second ESC A is a space (0x20), as the printer has
// always been sent.
void dump_ibm_x24() {
    dump_columns({0x1B, 0x41, 0x08, 0x1B, 0x41, 0x20}, 0x4C, {0x1B, 0x41, 0x0C, 0x1B, 0x41, 0x20});
}

void dump_pcl() {
    send({0x1B, '*', 't', '1', '0', '0', 'R'}); // 100 dots per inch
    char count[16];
    const int count_length =
        std::snprintf(count, sizeof count, "%c*b%sW", 0x1B, std::to_string(row_buffer_bytes).c_str());
    row_buffer row;
    for (int y = 0; y < platform::screen_height; ++y) {
        send({0x1B, '*', 'r', '0', 'A'}); // start raster graphics at the left margin
        send_text(count, count_length);
        fill_row_buffer(y, 2, row);
        for (std::uint8_t b : row) platform::printer_write(b);
    }
    char end[8];
    send_text(end, std::snprintf(end, sizeof end, "%c*rB", 0x1B)); // end raster graphics
    raster_page_end();
}

void dump_canon() {
    char command[32];
    const int length = std::snprintf(command, sizeof command, "%c[%d;%d;%d;r", 0x1B,
                                     row_buffer_bytes * platform::screen_height, row_buffer_bytes, 100);
    send_text(command, length);
    row_buffer row;
    for (int y = 0; y < platform::screen_height; ++y) {
        fill_row_buffer(y, 4, row);
        for (std::uint8_t b : row) platform::printer_write(b);
    }
    raster_page_end();
}

int print_screen() {
    if (!printer_ready()) return 0;
    if (!confirm_print()) return 0;
    switch (printer_model) {
    case 1: dump_epson_fx(); return 1;
    case 2:
    case 3: dump_pcl(); return 1;
    case 4: dump_canon(); return 1;
    case 5: dump_epson_lq(); return 1;
    case 6: dump_ibm_x24(); return 1;
    default:
        // A printer without graphics: the page question is still asked, and
        // nothing is sent whatever the answer.
        ask_page_eject();
        return 0;
    }
}
