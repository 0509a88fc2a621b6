/*
 * Checks the figures and their wording separately. One test runs byte strings through the sums and
 * compares length, sum and CRC-32 with known values; the other feeds ready-made figures to the
 * text function, so a wording failure does not depend on the arithmetic.
 */
#include "inspect/sum.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zt {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    // Takes the size from the view, so zero bytes count too, and reads each char as unsigned: FF
    // adds 255 even where char is signed. The span owns nothing; `text` must outlive it.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string every_byte_value(std::size_t times)
{
    std::string bytes;
    for (std::size_t i = 0; i < 256 * times; ++i) {
        bytes += static_cast<char>(i % 256);
    }
    return bytes;
}

struct SumCase {
    std::string name;
    std::string bytes;
    std::uint16_t sum;
    std::uint32_t crc32;
};

// Known vectors: CRC-32 of "123456789" is its published check value, the others as zlib's
// crc32() and a plain sum give them (python3 -c 'import zlib; print(hex(zlib.crc32(b)))').
TEST(SumsOf, GivesTheLengthTheSumOfTheBytesAndTheCrc32)
{
    // The sums can be worked by hand: 4096 x 255 = 1044480, which leaves 61440 (F000) modulo
    // 65536; 258 x 255 = 65790 leaves 254 (00FE); the values 0 to 255 add up to 32640 (7F80).
    const std::vector<SumCase> cases = {
        {"nothing", "", 0x0000, 0x00000000},
        {"the check string", "123456789", 0x01DD, 0xCBF43926},
        {"one byte FF", "\xFF", 0x00FF, 0xFF000000},
        {"the blank image", std::string(4096, '\xFF'), 0xF000, 0xF154670A},
        {"32 KiB of zeros", std::string(32768, '\0'), 0x0000, 0x011FFCA6},
        {"every byte value 16 times", every_byte_value(16), 0xF800, 0xA2912082},
        {"one letter", "a", 0x0061, 0xE8B7BE43},
        {"every byte value once", every_byte_value(1), 0x7F80, 0x29058C73},
        {"257 bytes FF: the sum wraps", std::string(257, '\xFF'), 0xFFFF, 0xB397B8F6},
        {"258 bytes FF", std::string(258, '\xFF'), 0x00FE, 0xAB6DC091},
    };
    for (const SumCase& c : cases) {
        const ImageSums sums = sums_of(bytes_of(c.bytes));
        EXPECT_EQ(sums.length, c.bytes.size()) << c.name;
        EXPECT_EQ(sums.sum, c.sum) << c.name;
        EXPECT_EQ(sums.crc32, c.crc32) << c.name;
    }
}

TEST(SumsText, GivesOneFigureALineInCapitalHexDigits)
{
    EXPECT_EQ(sums_text({4096, 0xF000, 0xF154670A}),
              "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n");
    // Small values keep their leading zeros, and a length of one takes the singular.
    EXPECT_EQ(sums_text({1, 0x000F, 0x0000ABCD}), "length: 1 byte\nsum: 000F\ncrc32: 0000ABCD\n");
    EXPECT_EQ(sums_text({0, 0, 0}), "length: 0 bytes\nsum: 0000\ncrc32: 00000000\n");
}

} // namespace
} // namespace zt
