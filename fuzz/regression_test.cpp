// Every kept fuzz input, run through its target: the seed corpus (fuzz/corpus/TARGET) and each
// input a fuzz run found a fault with (fuzz/regressions/TARGET). Under the asan preset a fault
// that came back is a sanitizer report; in any build a crash or an abort fails the run.
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Target {
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"server_request", fuzzServerRequest},
    {"request_signing", fuzzRequestSigning},
    {"money_text", fuzzMoneyText},
    {"index_import", fuzzIndexImport},
    {"marketsim_request", fuzzMarketSimRequest},
#ifdef LANXI_FUZZ_CLIENT
    {"market_reply", fuzzMarketReply},
    {"backend_envelope", fuzzBackendEnvelope},
#endif
};

std::vector<std::filesystem::path> inputsOf(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(LANXI_FUZZ_INPUTS) / folder / target;
        if (std::filesystem::is_directory(dir)) {
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

class KeptInputs : public testing::TestWithParam<Target> {};

TEST_P(KeptInputs, RunCleanly) {
    const auto files = inputsOf(GetParam().name);
    // A target without its seed corpus would pass here without running anything.
    ASSERT_FALSE(files.empty()) << "no inputs kept for " << GetParam().name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInputs, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace
