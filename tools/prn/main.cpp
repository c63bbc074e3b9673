// tervalor-prn: shows what the printer would have printed from a printer
// file of the game (IMPRIM.PRN): one PNG a page, and a PDF on request.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printer/decode.h"
#include "output.h"

namespace {

// Code 1 is for the contents of the printer file: empty, not recognised or not decoded. Code 2
// covers the command line and also failures to open the input or to write a PNG or the PDF, so a
// script can tell a bad dump from a bad run.
constexpr int exit_ok = 0, exit_not_understood = 1, exit_usage = 2;

void usage(std::FILE* to) {
    std::fputs(
        "usage: tervalor-prn [--printer NAME] [--paper a4|letter] [--out PREFIX] [--pdf FILE.pdf]\n"
        "                    [--no-png] [--check] FILE\n"
        "\n"
        "Reads a printer file written by Tervalor (IMPRIM.PRN) and writes the pages the\n"
        "printer would have printed: PREFIX-1.png, PREFIX-2.png ... one pixel a dot at the\n"
        "printer's resolution, and with --pdf one PDF of every page at its paper size.\n"
        "\n"
        "  --printer NAME  the printer the file was written for: fx (Epson FX, model 1),\n"
        "                  pcl (HP DeskJet or LaserJet, models 2 and 3), canon (Canon LBP-8,\n"
        "                  model 4), lq (Epson LQ, model 5), x24 (IBM Proprinter X24E,\n"
        "                  model 6), or the model number.  Without it, the printer is\n"
        "                  recognised from the start of the file.\n"
        "  --paper         sheets of the laser printers (pcl, canon): a4 (default) or letter\n"
        "  --out PREFIX    names of the PNG files (default: FILE without its extension)\n"
        "  --pdf FILE      also write a PDF of all the pages\n"
        "  --no-png        write no PNG\n"
        "  --check         only check that the file can be read; write nothing\n"
        "  --version       print the version and exit\n"
        "\n"
        "Exit status: 0 done, 1 the file holds something this printer would not print\n"
        "as expected (the message says what and where), 2 bad command line or file error.\n",
        to);
}

// Replaces bytes with the raw contents of the file; binary mode matters because printer data must
// not have its line ends translated. On failure error holds the message main prints, with the
// system's reason taken from errno straight after the failed open.
bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Cuts at the last dot, but only when it lies inside the file name and is not its first character.
// "out/IMPRIM.PRN" gives "out/IMPRIM"; "dir.d/file" stays whole because its dot comes before the
// slash, and "out/.prn" stays whole because cutting would leave no name.
std::string without_extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > (slash == std::string::npos ? 0 : slash + 1))
        return path.substr(0, dot);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    std::string input, prefix, pdf_path;
    bool language_given = false, png = true, check_only = false;
    prn::language lang = prn::language::epson_fx;
    prn::paper sheet = prn::paper::a4;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value again as an option or file name. It is taken even when it starts with a dash. Null
        // means the message is already printed and the caller only has to return.
        auto value = [&](const char* option) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tervalor-prn: %s needs a value\n", option);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return exit_ok;
        } else if (arg == "--version") {
            std::printf("tervalor-prn %s\n", TERVALOR_VERSION);
            return exit_ok;
        } else if (arg == "--printer") {
            const char* v = value("--printer");
            if (!v) return exit_usage;
            if (!prn::parse_language(v, lang)) {
                std::fprintf(stderr, "tervalor-prn: unknown printer '%s' (fx, pcl, canon, lq, x24 or 1..6)\n", v);
                return exit_usage;
            }
            // Keeps the recognition step further down from replacing the printer chosen here.
            language_given = true;
        } else if (arg == "--paper") {
            const char* v = value("--paper");
            if (!v) return exit_usage;
            if (std::strcmp(v, "a4") == 0) sheet = prn::paper::a4;
            else if (std::strcmp(v, "letter") == 0) sheet = prn::paper::letter;
            else {
                std::fprintf(stderr, "tervalor-prn: unknown paper '%s' (a4 or letter)\n", v);
                return exit_usage;
            }
        } else if (arg == "--out") {
            const char* v = value("--out");
            if (!v) return exit_usage;
            prefix = v;
        } else if (arg == "--pdf") {
            const char* v = value("--pdf");
            if (!v) return exit_usage;
            pdf_path = v;
        } else if (arg == "--no-png") {
            png = false;
        } else if (arg == "--check") {
            check_only = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            // A lone "-" does not come here: it is taken as the file name and opened as a path,
            // not as standard input.
            std::fprintf(stderr, "tervalor-prn: unknown option %s\n", arg.c_str());
            usage(stderr);
            return exit_usage;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::fprintf(stderr, "tervalor-prn: one printer file at a time\n");
            return exit_usage;
        }
    }
    if (input.empty()) {
        usage(stderr);
        return exit_usage;
    }
    // Done after the loop because --out may follow FILE. The directory part is kept, so by default
    // the PNG files land beside the input.
    if (prefix.empty()) prefix = without_extension(input);

    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_file(input, bytes, error)) {
        std::fprintf(stderr, "tervalor-prn: %s\n", error.c_str());
        return exit_usage;
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "tervalor-prn: %s is empty: nothing was printed\n", input.c_str());
        return exit_not_understood;
    }
    // Recognition runs only without --printer. Either way lang is settled from here on, and both
    // decoding passes and the messages use it.
    if (!language_given && !prn::identify(bytes.data(), bytes.size(), lang)) {
        std::fprintf(stderr,
                     "tervalor-prn: %s: the start of the file is not the start of a Tervalor dump; "
                     "say which printer it is for with --printer\n",
                     input.c_str());
        return exit_not_understood;
    }

    // The whole file is checked before anything is written.
    const prn::outcome checked = prn::decode(bytes.data(), bytes.size(), lang, sheet, {});
    // This pass was given an empty page callback, so only its outcome counts: the page count, the
    // notes or the error. Returning here leaves no output file behind.
    if (!checked.ok) {
        std::fprintf(stderr, "tervalor-prn: %s (%s): %s\n", input.c_str(), prn::printer_description(lang),
                     checked.error.c_str());
        return exit_not_understood;
    }
    std::printf("%s: %s, %d page%s\n", input.c_str(), prn::printer_description(lang), checked.pages,
                checked.pages == 1 ? "" : "s");
    for (const std::string& note : checked.notes) std::printf("note: %s\n", note.c_str());
    // Must stay ahead of opening the PDF, so that --check together with --pdf creates nothing.
    if (check_only) return exit_ok;

    // Stays null when no PDF is asked for, which the later tests rely on. Opening it before the
    // second pass means a bad PDF path is reported before any PNG is written.
    std::unique_ptr<prn::pdf_file, prn::pdf_closer> pdf;
    if (!pdf_path.empty()) {
        pdf = prn::pdf_open(pdf_path, error);
        if (!pdf) {
            std::fprintf(stderr, "tervalor-prn: %s\n", error.c_str());
            return exit_usage;
        }
    }
    bool written = true;
    // Second pass, with the same bytes, printer and paper as the checked one, so its outcome is
    // not looked at again. The callback returns nothing and cannot stop the decoding; once a write
    // has failed, written makes it ignore the remaining pages, which keeps the first error
    // message.
    prn::decode(bytes.data(), bytes.size(), lang, sheet, [&](prn::page&& p) {
        if (!written) return;
        if (png) {
            // With prefix "IMPRIM", page 2 goes to "IMPRIM-2.png".
            const std::string path = prefix + "-" + std::to_string(p.number) + ".png";
            if (!prn::write_png(p, path, error)) {
                written = false;
                return;
            }
            std::printf("%s\n", path.c_str());
        }
        if (pdf) prn::pdf_add_page(*pdf, p);
    });
    // The PDF is finished only if no PNG failed, and its name is printed only once that has
    // succeeded.
    if (written && pdf) {
        if (prn::pdf_finish(*pdf, error))
            std::printf("%s\n", pdf_path.c_str());
        else
            written = false;
    }
    if (!written) {
        std::fprintf(stderr, "tervalor-prn: %s\n", error.c_str());
        return exit_usage;
    }
    return exit_ok;
}
