// libFuzzer target: the printer file decoders of tervalor-prn.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness_prn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_harness::printer_file(data, size);
}
