/*
 * Checks a PNG's container in one forward pass: after the signature, isWellFormedPng steps from
 * chunk to chunk by the stored lengths and compares each stored CRC with one computed here.
 * pngSize reads fixed offsets without any check of its own, so call it only on bytes that
 * isWellFormedPng accepted.
 */
#include "domain/png_check.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint32_t maxSide = 16384;

std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            // Eight shifts take one byte value through the CRC, so crc32 can then use a single
            // lookup per byte.
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

std::uint32_t crc32(std::string_view data) {
    static const auto table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : data) {
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast, a signed char from 0x80 up would extend its sign and overwrite the
        // bytes already shifted in.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

bool sensibleHeader(std::string_view data) {
    if (data.size() != 13) {
        return false;
    }
    const std::uint32_t width = bigEndian32(data, 0);
    const std::uint32_t height = bigEndian32(data, 4);
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

} // namespace

bool isWellFormedPng(std::string_view bytes) {
    if (!bytes.starts_with(signature)) {
        return false;
    }
    bool sawData = false;
    // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each.
    for (std::size_t at = signature.size(), index = 0; at + 12 <= bytes.size(); ++index) {
        const std::uint32_t length = bigEndian32(bytes, at);
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > bytes.size() - at - 12) {
            return false;
        }
        const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
        const std::string_view type = typeAndData.substr(0, 4);
        if (crc32(typeAndData) != bigEndian32(bytes, at + 8 + length)) {
            return false;
        }
        // The first test refuses both a first chunk other than IHDR and any later IHDR.
        if ((index == 0) != (type == "IHDR") || (index == 0 && !sensibleHeader(typeAndData.substr(4)))) {
            return false;
        }
        sawData = sawData || type == "IDAT";
        at += 12 + length;
        if (type == "IEND") {
            // The position is already past IEND, so equality means nothing trails it.
            return sawData && at == bytes.size();
        }
    }
    return false;
}

PngSize pngSize(std::string_view wellFormedPng) {
    // The signature (8 bytes), IHDR's length and type (8), then the width and the height.
    return {bigEndian32(wellFormedPng, 16), bigEndian32(wellFormedPng, 20)};
}
