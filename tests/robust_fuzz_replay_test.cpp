// Every input of the fuzz corpora (fuzz/corpus/<target>/) and every input
// that ever crashed a fuzz target (fuzz/regressions/<target>/) replayed
// through the same harness the fuzzers run (fuzz/harness.h), in a scratch
// game directory.  A replayed crash crashes this test; under the sanitizer
// build (scripts/sanitize.sh) a fault the sanitizers see does too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/harness_prn.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

using entry = int (*)(const std::uint8_t*, std::size_t);

struct target {
    const char* name;
    entry run;
};

const target targets[] = {
    {"configuration", fuzz_harness::configuration}, {"save_list", fuzz_harness::save_list},
    {"saved_game", fuzz_harness::saved_game},       {"scores", fuzz_harness::scores},
    {"help", fuzz_harness::help},                   {"script", fuzz_harness::script},
    {"prn", fuzz_harness::printer_file},
};

std::vector<fs::path> inputs_of(const std::string& name) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(TERVALOR_FUZZ_DIR) / kind / name;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<target> {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        fs::current_path(make_game_dir("replay"));
        fuzz_harness::init(std::string(TERVALOR_SOURCE_DIR) + "/data");
    }
    void TearDown() override { fs::current_path(home_); }
    fs::path home_;
};

TEST_P(FuzzReplay, EveryCorpusAndRegressionInputRunsClean) {
    const target& t = GetParam();
    const std::vector<fs::path> files = inputs_of(t.name);
    EXPECT_FALSE(files.empty()) << "no corpus for " << t.name;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const std::string bytes = read_bytes(f.string());
        EXPECT_EQ(t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<target>& i) { return std::string(i.param.name); });

} // namespace
