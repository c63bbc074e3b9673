// PNG pages through libpng, PDF through cairo.
#include "output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace prn {

namespace {

// The libpng part, apart so that nothing with a destructor lives across its
// setjmp.  'row' holds one packed row.
bool encode_png(std::FILE* f, const page& p, png_byte* row) {
    // With null handlers libpng uses its own: an error prints to stderr and then jumps through the
    // setjmp buffer below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Covers both failures: a write struct made without its info is freed, a null one is left
        // alone.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in any later call lands here with a nonzero value. png and info must not be
    // reassigned after this point, or their values would be indeterminate at the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // pHYs counts dots per metre, so 300 dpi is stored as 300 / 0.0254, rounded to 11811.
    png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(p.dpi_x / 0.0254)),
                 static_cast<png_uint_32>(std::lround(p.dpi_y / 0.0254)), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Rounded up to whole bytes: a width of 10 takes 2.
    const std::size_t row_bytes = (static_cast<std::size_t>(p.width) + 7) / 8;
    for (int y = 0; y < p.height; ++y) {
        // 1 is white paper, 0 a dot of ink; the leftmost dot is the high bit.
        std::memset(row, 0xFF, row_bytes);
        // The page holds one byte a dot, row after row without padding, so row y starts at y *
        // width.
        const std::uint8_t* dots = p.dots.data() + static_cast<std::size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x)
            if (dots[x]) row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png(const page& p, const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<png_byte> row((static_cast<std::size_t>(p.width) + 7) / 8);
    const bool encoded = encode_png(f, p, row.data());
    // fclose stands first so that the file is closed even when encoding failed. Its own result
    // counts too, since buffered data may only reach the disk here.
    if (std::fclose(f) != 0 || !encoded) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

struct pdf_file {
    cairo_surface_t* surface = nullptr;
    bool first = true;
};

void pdf_closer::operator()(pdf_file* f) const {
    if (f->surface) cairo_surface_destroy(f->surface);
    delete f;
}

std::unique_ptr<pdf_file, pdf_closer> pdf_open(const std::string& path, std::string& error) {
    std::unique_ptr<pdf_file, pdf_closer> pdf(new pdf_file);
    // The size is set again for each page.
    pdf->surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    // Cairo returns an error surface rather than null, so only the status tells of a failure.
    const cairo_status_t status = cairo_surface_status(pdf->surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot create " + path + ": " + cairo_status_to_string(status);
        // Releases the error surface through pdf_closer and leaves the null that callers test for.
        pdf.reset();
    }
    return pdf;
}

void pdf_add_page(pdf_file& pdf, const page& p) {
    // A point is 1/72 inch: 2480 dots at 300 dpi give 595.2 points. Both resolutions must be
    // nonzero.
    const double width_pt = 72.0 * p.width / p.dpi_x, height_pt = 72.0 * p.height / p.dpi_y;
    // Cairo wants the size set before anything is drawn on the page.
    cairo_pdf_surface_set_size(pdf.surface, width_pt, height_pt);

    // The dots as a one-bit mask, painted in black on the white page.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, p.width, p.height);
    // Direct access to the pixels must stand between this flush and the mark_dirty below.
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    // In bytes and chosen by cairo, which pads rows to whole 32-bit words.
    const int stride = cairo_image_surface_get_stride(mask);
    if (data) {
        for (int y = 0; y < p.height; ++y) {
            auto* words = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            std::memset(words, 0, static_cast<std::size_t>(stride));
            const std::uint8_t* dots = p.dots.data() + static_cast<std::size_t>(y) * p.width;
            for (int x = 0; x < p.width; ++x) {
                if (!dots[x]) continue;
                // Cairo packs A1 pixels in native-endian 32-bit words.
                if constexpr (std::endian::native == std::endian::little)
                    words[x / 32] |= std::uint32_t(1) << (x % 32);
                else
                    words[x / 32] |= std::uint32_t(0x80000000u) >> (x % 32);
            }
        }
    }
    cairo_surface_mark_dirty(mask);

    cairo_t* cr = cairo_create(pdf.surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // From here one unit is one dot, so the mask fills the page exactly.
    cairo_scale(cr, 72.0 / p.dpi_x, 72.0 / p.dpi_y);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    // Keeps dots hard-edged when a viewer scales them.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    // Emits the page; the next call starts a fresh one.
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(mask);
}

bool pdf_finish(pdf_file& pdf, std::string& error) {
    // Writes out the rest of the document, so the status is read only afterwards. No page can be
    // added after this; the surface itself is still released by pdf_closer.
    cairo_surface_finish(pdf.surface);
    const cairo_status_t status = cairo_surface_status(pdf.surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace prn
