// ztimage sum: the figures of an image that an EPROM programmer shows of what it burnt or read
// back, so that a person can hold the two side by side. For the blank image:
//
//   length: 4096 bytes
//   sum: F000
//   crc32: F154670A
//
// The sum is every byte added, modulo 65536, as four hexadecimal digits (what most programmers
// call the checksum); the CRC-32 is the common one, as zip, gzip and crc32(1) give it
// (polynomial EDB88320 in its reflected form, starting from FFFFFFFF and inverted at the end).
#pragma once

#include "platform/buffered_writer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zt {

struct ImageSums {
    std::size_t length = 0;
    std::uint16_t sum = 0;   // the bytes added, modulo 65536
    std::uint32_t crc32 = 0; // CRC-32 of the bytes
};

// The figures of `bytes`.
ImageSums sums_of(std::span<const std::uint8_t> bytes);

// `digits` hexadecimal digits of `value`, in capitals, as programmers show them.
std::string hex_digits(std::uint32_t value, int digits);

// The three lines above, each ending with an LF.
std::string sums_text(const ImageSums& sums);

// Writes the figures of `image` to `out`; gives 0.
int sum_image(std::span<const std::uint8_t> image, BufferedWriter& out);

} // namespace zt
