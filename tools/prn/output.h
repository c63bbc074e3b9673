// Writing decoded pages: one PNG a page at the printer's resolution, or a PDF
// of all the pages at their paper size.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/decode.h"

namespace prn {

// A 1-bit greyscale PNG, one pixel a dot (black where inked), with the dots
// per inch recorded in it.  False with 'error' set when it cannot be written.
bool write_png(const page& p, const std::string& path, std::string& error);

// A PDF being written, one page at a time, each page the size of the paper.
struct pdf_file;
struct pdf_closer {
    void operator()(pdf_file* f) const;
};
// Null with 'error' set when the file cannot be created.
std::unique_ptr<pdf_file, pdf_closer> pdf_open(const std::string& path, std::string& error);
void pdf_add_page(pdf_file& pdf, const page& p);
// Finishes the file; false with 'error' set when it could not be written.
bool pdf_finish(pdf_file& pdf, std::string& error);

} // namespace prn
