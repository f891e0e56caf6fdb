#pragma once

#include <cstdint>
#include <string_view>

// Stable pseudo-random numbers: the same inputs give the same numbers on every machine and build
// (std::hash and the <random> distributions promise neither).
namespace seeded_noise {

// 64-bit FNV-1a of the text.
std::uint64_t fnv1a(std::string_view text);
// splitmix64 of `seed` mixed with `salt`: a well-spread 64-bit value.
std::uint64_t mix(std::uint64_t seed, std::uint64_t salt);
// Approximately standard normal (sum of four 16-bit uniforms, so within ±3.5).
double normal(std::uint64_t seed, std::uint64_t salt);
// Uniform in [0, 1).
double uniform(std::uint64_t seed, std::uint64_t salt);

} // namespace seeded_noise
