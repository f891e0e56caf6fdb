/*
 * Derives noise from a seed and a salt with integer arithmetic and no stored state, so calls can
 * come in any order.
 */
#include "core/seeded_noise.h"

namespace seeded_noise {

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would sign-extend where char is signed and change
        // the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t salt) {
    // Adding 1 makes salt 0 move the seed as well.
    std::uint64_t z = seed + (salt + 1) * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double normal(std::uint64_t seed, std::uint64_t salt) {
    const std::uint64_t bits = mix(seed, salt);
    const double sum = static_cast<double>(bits & 0xffff) + static_cast<double>((bits >> 16) & 0xffff) +
                       static_cast<double>((bits >> 32) & 0xffff) + static_cast<double>(bits >> 48);
    // Four uniforms on [0, 65535]: mean 131070, standard deviation 65536 × √(4/12).
    return (sum - 131070.0) / 37837.23;
}

double uniform(std::uint64_t seed, std::uint64_t salt) {
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 − 2^-53.
    return static_cast<double>(mix(seed, salt) >> 11) * 0x1.0p-53;
}

} // namespace seeded_noise
