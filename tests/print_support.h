// What the printer tests share: a game directory to print in, the dump
// routine of a model run by itself, tervalor-prn run on a printer file and
// its PNG pages read back.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "print/dump.h"
#include "storage/config_file.h"
#include "support/support.h"

namespace print_test {

// Each test in a fresh game directory, its current directory (the printer
// file IMPRIM.PRN is written there); printer_model is put back after it.
class print_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        old_dir_ = std::filesystem::current_path();
        dir_ = make_game_dir("print");
        std::filesystem::current_path(dir_);
        old_model_ = printer_model;
    }
    void TearDown() override {
        printer_model = old_model_;
        std::filesystem::current_path(old_dir_);
    }
    std::string dir_;
    std::filesystem::path old_dir_;
    std::int16_t old_model_ = 0;
};

// The dump routine of printer model 1..6, with no question before it.
inline void run_dump(int model) {
    switch (model) {
    case 1: dump_epson_fx(); break;
    case 2:
    case 3: dump_pcl(); break;
    case 4: dump_canon(); break;
    case 5: dump_epson_lq(); break;
    case 6: dump_ibm_x24(); break;
    }
}

// A 1-bit PNG page of tervalor-prn, as 0 (ink) and 255 (paper).
struct gray_image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
};

// The page, or an empty image when it cannot be read.
inline gray_image read_gray_png(const std::string& path) {
    gray_image out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_GRAY;
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) out = {};
    return out;
}

#ifdef TERVALOR_PRN
// tervalor-prn run in dir with args; what it writes goes to dir/prn.out and
// dir/prn.err.  Its exit status, or -1 when it did not exit.
inline int run_tool(const std::string& dir, const std::string& args) {
    const std::string command = "cd '" + dir + "' && '" TERVALOR_PRN "' " + args + " > prn.out 2> prn.err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

} // namespace print_test
