// The libFuzzer entry of one target; LANXI_FUZZ_ENTRY names its function in fuzz_targets.h.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return LANXI_FUZZ_ENTRY(data, size);
}
