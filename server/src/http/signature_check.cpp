/*
 * Checks the signing headers step by step: both present, time readable, time near the clock, then
 * the hash. The hash is taken over the time text as received, not the parsed number, so leading
 * zeros would change it.
 */
#include "http/signature_check.h"

#include "http/request.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstdlib>
#include <array>
#include <charconv>

namespace {

std::string md5Hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

std::optional<std::int64_t> parseMillis(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first bad character, so "12x" is caught by `end`. It accepts a minus
    // sign, hence the test below zero.
    if (text.empty() || text.size() > 16 || error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::string> SignatureCheck::problem(const Request& request) const {
    const std::string time = request.header("time");
    const std::string sign = request.header("sign");
    if (time.empty() || sign.empty()) {
        return "请求缺少签名";
    }
    const auto millis = parseMillis(time);
    if (!millis) {
        return "请求时间格式错误";
    }
    // Compared in whole seconds: with the clock at 1700000000, a time of 1700000300999 becomes
    // 1700000300 and passes, while 1700000301000 does not.
    if (std::abs(*millis / 1000 - clock_.now()) > allowedSkew) {
        return "请求已过期，请校准系统时间后重试";
    }
    const std::string expected = signatureFor(time, key_);
    // sodium_memcmp reads the same length from both, so the sizes must be compared first.
    if (sign.size() != expected.size() || sodium_memcmp(sign.data(), expected.data(), expected.size()) != 0) {
        return "请求签名错误";
    }
    return std::nullopt;
}

std::string SignatureCheck::signatureFor(const std::string& time, const std::string& key) {
    return md5Hex(time + key);
}
