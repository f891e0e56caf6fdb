/*
 * Wraps libsodium calls so that callers deal in strings and string views instead of raw buffers.
 * Random values, digests and password hashes all come back as printable text. The functions share
 * no state of their own, but libsodium expects sodium_init to have run before they are used.
 */
#include "crypto/secrets.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string>

std::string randomToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // The encoded length includes the terminating NUL: 32 bytes need 43 characters plus one, so
    // 44. The resize below cuts the text at that NUL.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    text.resize(text.find('\0'));
    return text;
}

std::string randomDigits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
        // Drawing with randombytes_uniform avoids the bias a plain remainder would give. Leading
        // zeros occur, as in "0427", so the result must stay a text. A count of 0 or less gives an
        // empty one.
        digits += static_cast<char>('0' + randombytes_uniform(10));
    }
    return digits;
}

namespace {

template <std::size_t size>
std::string hexOf(const std::array<unsigned char, size>& bytes) {
    // sodium_bin2hex also writes a NUL, so 32 bytes take 65 characters, and pop_back leaves 64.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::string sha256Hex(std::string_view text) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytesOf(text), text.size());
    return hexOf(digest);
}

std::string hmacSha256Hex(std::string_view key, std::string_view text) {
    static_assert(hmacKeyBytes == crypto_auth_hmacsha256_KEYBYTES);
    // libsodium takes the key as a bare pointer and reads a fixed number of bytes, so a shorter
    // key would be read past its end.
    if (key.size() != hmacKeyBytes) {
        throw std::invalid_argument("an HMAC key must have " + std::to_string(hmacKeyBytes) + " bytes");
    }
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
    crypto_auth_hmacsha256(mac.data(), bytesOf(text), text.size(), bytesOf(key));
    return hexOf(mac);
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    // The salt and cost settings end up inside the resulting string, which is why passwordMatches
    // needs nothing but that string and the password.
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return hash.data();
}

bool passwordMatches(const std::string& hash, std::string_view password) {
    // A hash text libsodium cannot parse also gives a non-zero result, and so counts as no match.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}
