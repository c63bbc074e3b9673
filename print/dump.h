// The dump of the screen to the printer (Alt+P, input code 125).
//
// The whole 640 x 480 screen is read pixel by pixel, turned into dots by the
// ink rule of the chosen printer and sent, in that printer's graphics
// language, to the first parallel printer (platform::printer_write, which
// ends in IMPRIM.PRN):
//
//   printer_model  printer                         language         ink rule
//   0              printer without graphics        nothing is sent
//   1              EPSON FX 100 and compatibles    ESC K columns    bright
//   2              HP DESKJET 500                  PCL raster       pcl
//   3              HP LASERJET II and later        PCL raster       pcl
//   4              CANON laser LBP-8               ESC [ ... r      bright
//   5              EPSON LQ 850 and compatibles    ESC L columns    bright
//   6              IBM PROPRINTER X24E             ESC L columns    bright
//
// Column byte (models 1, 5, 6): eight pixels of one column, bit 7 the top.
// Row byte (models 2, 3, 4): eight pixels of one row, bit 7 the leftmost;
// each screen row goes out as an 86-byte row buffer, 6 zero bytes (a 48-dot
// blank margin) then the 80 row bytes of x 0..639.
#pragma once

#include <array>
#include <cstdint>

// The whole operation: printer_ready, confirm_print, then the dump of
// printer_model.  1 when a dump was sent, 0 otherwise; callers ignore it.
int print_screen();

// 1 when the printer may be used: its status shows not busy (bit 7) or
// acknowledge (bit 6), or the player answers O to "Problème imprimante" /
// "Problème résolu ?".  0 when the player gives up.
int printer_ready();

// "<Entrée> lancer impr": 0 on Escape (abandon), 1 on any other key or click.
int confirm_print();

// "<Entrée> éjecte page": 0 on Enter (eject the page), 1 on any other input
// (the page stays in the printer).
int ask_page_eject();

// Each sends the start commands, the image, the end commands and the page
// end of its printer, then flushes the output.
void dump_epson_fx(); // model 1
void dump_epson_lq(); // model 5
void dump_ibm_x24();  // model 6
void dump_pcl();      // models 2 and 3
void dump_canon();    // model 4

// ---------------------------------------------------------------- the image
// The two ink rules: whether a pixel of colour c (0..15) prints as a dot.
// PCL printers ink black (0) and white (15); the others ink light grey (7)
// and the bright colours 9..15.  Every other colour leaves the paper blank.
constexpr bool pcl_ink(int c) { return c == 0 || c == 15; }
constexpr bool bright_ink(int c) { return c == 7 || (c >= 9 && c <= 15); }
// The rule of a printer model; false for model 0 and unknown models.
bool prints_as_dot(int model, int colour);

// Column byte of the pixels (x, y0) .. (x, y0 + 7) under the bright rule.
int column_byte(int x, int y0);

// The row buffer of screen row y under the rule of model (2, 3 or 4).
inline constexpr int row_margin_bytes = 6;
inline constexpr int row_buffer_bytes = row_margin_bytes + 640 / 8; // 86
using row_buffer = std::array<std::uint8_t, row_buffer_bytes>;
void fill_row_buffer(int y, int model, row_buffer& out);
