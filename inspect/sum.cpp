#include "inspect/sum.hpp"

#include "inspect/count_words.hpp"

namespace zt {

namespace {

constexpr std::uint32_t crc32_polynomial = 0xEDB88320; // 04C11DB7, its bits reversed

} // namespace

std::string hex_digits(std::uint32_t value, int digits)
{
    std::string text(static_cast<std::size_t>(digits), '0');
    for (auto at = text.rbegin(); at != text.rend(); ++at) {
        *at = "0123456789ABCDEF"[value & 0xFU];
        value >>= 4U;
    }
    return text;
}

ImageSums sums_of(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
        crc ^= byte;
        // A bit at a time: a table would cost the DOS build 1 KiB of its one data segment,
        // and an image of 32 KiB takes a moment either way.
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? crc32_polynomial : 0U);
        }
    }
    return {bytes.size(), static_cast<std::uint16_t>(sum & 0xFFFFU), ~crc};
}

std::string sums_text(const ImageSums& sums)
{
    return "length: " + count_of(sums.length, "byte") + "\nsum: " + hex_digits(sums.sum, 4) +
           "\ncrc32: " + hex_digits(sums.crc32, 8) + "\n";
}

int sum_image(std::span<const std::uint8_t> image, BufferedWriter& out)
{
    out.put(sums_text(sums_of(image)));
    return 0;
}

} // namespace zt
