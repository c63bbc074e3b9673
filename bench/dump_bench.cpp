// The screen dump beside the cost of reading the framebuffer once: each dump
// reads the 307 200 pixels through getpixel and sends 39 to 47 thousand
// bytes to the printer file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "print/dump.h"
#include "storage/config_file.h"

namespace {

// The benchmarks run in a scratch directory of their own, where the dumps
// write IMPRIM.PRN.
void enter_scratch_directory() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, and each benchmark here enters through this function; the flag keeps one directory
    // and one picture for the whole process.
    static bool done = false;
    if (done) return;
    done = true;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tervalor-dump-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    headless::reset();
    // A fixed seed gives the same pixels on every run, so times and byte counts can be compared; %
    // 16 keeps each pixel a colour index from 0 to 15.
    std::mt19937 random(1);
    std::uint8_t* fb = platform::framebuffer();
    for (int i = 0; i < platform::screen_width * platform::screen_height; ++i)
        fb[i] = static_cast<std::uint8_t>(random() % 16);
}

void BM_read_screen_getpixel(benchmark::State& state) {
    enter_scratch_directory();
    for (auto _ : state) {
        int sum = 0;
        for (int y = 0; y < platform::screen_height; ++y)
            for (int x = 0; x < platform::screen_width; ++x) sum += getpixel(x, y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}
BENCHMARK(BM_read_screen_getpixel);

// The same sum taken straight from the framebuffer by flat index, so the gap to the getpixel loop
// is the cost of the calls.
void BM_read_screen_memory(benchmark::State& state) {
    enter_scratch_directory();
    for (auto _ : state) {
        const std::uint8_t* fb = platform::framebuffer();
        unsigned sum = 0;
        for (int i = 0; i < platform::screen_width * platform::screen_height; ++i) sum += fb[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}
BENCHMARK(BM_read_screen_memory);

// One dump of a model, the page question answered Enter (eject).
void BM_dump(benchmark::State& state) {
    enter_scratch_directory();
    const int model = static_cast<int>(state.range(0));
    printer_model = static_cast<std::int16_t>(model);
    std::uintmax_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removed before each dump so that the size read afterwards is that of one dump alone; a
        // file that does not exist yet is no error here.
        std::filesystem::remove("IMPRIM.PRN");
        headless::load_script("key Enter\n");
        state.ResumeTiming();
        // The cases must cover every Arg registered below: for another number nothing would be
        // written, and file_size would throw on the file just removed.
        switch (model) {
        case 1: dump_epson_fx(); break;
        case 2: dump_pcl(); break;
        case 4: dump_canon(); break;
        case 5: dump_epson_lq(); break;
        case 6: dump_ibm_x24(); break;
        }
        state.PauseTiming();
        sent = std::filesystem::file_size("IMPRIM.PRN");
        state.ResumeTiming();
    }
    // Only the last size is kept, so the total assumes that every dump of a model sends the same
    // number of bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sent));
    state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
    state.counters["bytes_sent"] = static_cast<double>(sent);
}
BENCHMARK(BM_dump)->ArgName("model")->Arg(1)->Arg(2)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
