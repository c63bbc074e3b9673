// libFuzzer target: fuzz_harness::configuration (fuzz/harness.h) on each input, in a
// scratch game directory.
#include "fuzz/fuzz_main.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_harness::configuration(data, size);
}
