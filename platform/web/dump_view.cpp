// The last screen dump of the printer file, as the printer would have laid
// it on paper: the page asks for it, the printer-file decoder reads it.

#include "platform/printer/decode.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct dump_view {
    std::vector<std::uint8_t> dots;
    int width = 0, height = 0, dpi_x = 0, dpi_y = 0;
    std::string message;
};
dump_view view;

bool read_whole(const char* name, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return false;
    std::uint8_t buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

} // namespace

extern "C" {

// Decodes the last dump of IMPRIM.PRN: the last place in the file where a
// dump's opening stands, to the end.  1 when a page came out (its dots are
// then at web_dump_dots()), 0 otherwise (web_dump_message() says why).
EMSCRIPTEN_KEEPALIVE int web_decode_last_dump() {
    view = dump_view{};
    std::vector<std::uint8_t> bytes;
    if (!read_whole("IMPRIM.PRN", bytes) || bytes.empty()) {
        view.message = "Rien n'a encore été imprimé.";
        return 0;
    }
    std::size_t start = bytes.size();
    prn::language lang{};
    bool found = false;
    while (start > 0) {
        --start;
        if (bytes[start] != 0x1B) continue;
        if (prn::identify(bytes.data() + start, bytes.size() - start, lang)) {
            found = true;
            break;
        }
    }
    if (!found) {
        view.message = "Le fichier de l'imprimante ne contient aucune copie d'écran reconnue.";
        return 0;
    }
    std::vector<prn::page> pages;
    prn::outcome r = prn::decode_all(bytes.data() + start, bytes.size() - start, lang, prn::paper::a4, pages);
    if (pages.empty()) {
        view.message = r.ok ? "La dernière copie d'écran n'a rien imprimé." : "Impression illisible : " + r.error;
        return 0;
    }
    prn::page& p = pages.front();
    view.width = p.width;
    view.height = p.height;
    view.dpi_x = p.dpi_x;
    view.dpi_y = p.dpi_y;
    view.dots = std::move(p.dots);
    view.message = std::string(prn::printer_description(lang));
    return 1;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_dump_dots() { return view.dots.data(); }
EMSCRIPTEN_KEEPALIVE int web_dump_width() { return view.width; }
EMSCRIPTEN_KEEPALIVE int web_dump_height() { return view.height; }
EMSCRIPTEN_KEEPALIVE int web_dump_dpi_x() { return view.dpi_x; }
EMSCRIPTEN_KEEPALIVE int web_dump_dpi_y() { return view.dpi_y; }
EMSCRIPTEN_KEEPALIVE const char* web_dump_message() { return view.message.c_str(); }
EMSCRIPTEN_KEEPALIVE void web_dump_release() { view = dump_view{}; }

} // extern "C"
