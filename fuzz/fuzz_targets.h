#pragma once

#include <cstddef>
#include <cstdint>

// One entry per parser that reads outside bytes. libFuzzer calls them through
// libfuzzer_entry.cpp; fuzz_regression_tests calls them on every kept input.
int fuzzServerRequest(const std::uint8_t* data, std::size_t size);
int fuzzRequestSigning(const std::uint8_t* data, std::size_t size);
int fuzzMoneyText(const std::uint8_t* data, std::size_t size);
int fuzzIndexImport(const std::uint8_t* data, std::size_t size);
int fuzzMarketSimRequest(const std::uint8_t* data, std::size_t size);
int fuzzMarketReply(const std::uint8_t* data, std::size_t size);
int fuzzBackendEnvelope(const std::uint8_t* data, std::size_t size);
