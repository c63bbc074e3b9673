// The start of a fuzz target that runs game routines: a scratch game
// directory of its own (under TMPDIR, removed at exit) as the current
// directory, the delivered data files read once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz/harness.h"

namespace fuzz_harness {
inline std::string& scratch_dir() {
    static std::string dir;
    return dir;
}
inline void remove_scratch_dir() {
    std::error_code ec;
    if (!scratch_dir().empty()) std::filesystem::remove_all(scratch_dir(), ec);
}
} // namespace fuzz_harness

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/tervalor-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    fuzz_harness::scratch_dir() = pattern;
    std::atexit(fuzz_harness::remove_scratch_dir);
    fuzz_harness::init(TERVALOR_DATA_DIR);
    return 0;
}
