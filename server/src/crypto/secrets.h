#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The few cryptographic pieces login needs, all from libsodium.

// 256 random bits as 43 URL-safe base64 characters.
std::string randomToken();
// `count` random decimal digits, uniformly drawn.
std::string randomDigits(int count);
// Lower-case hex SHA-256 of `text`.
std::string sha256Hex(std::string_view text);
// Lower-case hex HMAC-SHA-256 of `text` under a key of `hmacKeyBytes` bytes.
constexpr std::size_t hmacKeyBytes = 32;
std::string hmacSha256Hex(std::string_view key, std::string_view text);
// Equal length and bytes, in time that depends on the length only.
bool equalInConstantTime(std::string_view a, std::string_view b);

// Argon2id in libsodium's self-describing string form.
std::string hashPassword(std::string_view password);
bool passwordMatches(const std::string& hash, std::string_view password);
