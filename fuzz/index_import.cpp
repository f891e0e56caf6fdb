// The index import file as `lanxi-server import indices` reads it: any fault must be an
// ImportError, which the command reports; anything else would end the command uncaught.
#include "domain/index_universe.h"
#include "fuzz_targets.h"

int fuzzIndexImport(const std::uint8_t* data, std::size_t size) {
    try {
        (void)parseIndexUniverse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ImportError&) {
    }
    return 0;
}
