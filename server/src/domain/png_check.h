#pragma once

#include <cstdint>
#include <string_view>

// Whether `bytes` is a well-formed PNG file: the signature, an IHDR chunk first with a sane size,
// at least one IDAT, every chunk's CRC right, and IEND as the very last bytes. The pixel data is
// not decoded; this is enough to refuse anything that only starts like a PNG.
bool isWellFormedPng(std::string_view bytes);

struct PngSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The pixel size in the IHDR chunk of a PNG that isWellFormedPng() accepted.
PngSize pngSize(std::string_view wellFormedPng);
