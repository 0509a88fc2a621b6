/*
 * Draws counts at random, spreads each over the eight bytes of a block, pairs blocks into 16-byte
 * slots and joins the slots into an image. The randomness comes from the caller's generator, which
 * moves on with each draw.
 */
#include "tests/image_samples.hpp"

#include <iterator>

namespace zt::test {

std::string block_of(std::uint32_t count)
{
    std::string block;
    // Lowest bits go first, and the second field is two bits wide: 100 splits into 4, 2, 1, 0, 0
    // and gives F4 F2 F1 F0 F0. Bits from 18 up are dropped.
    for (const unsigned shift : {0u, 4u, 6u, 10u, 14u}) {
        const unsigned width = shift == 4 ? 2 : 4;
        block += static_cast<char>(0xF0u | (count >> shift & ((1u << width) - 1)));
    }
    return block + "\xFC\xF3\xF0";
}

std::string slot_of(std::uint32_t first_count, std::uint32_t second_count)
{
    return block_of(second_count) + block_of(first_count);
}

namespace {

// A step count over the whole range, one time in four at a field's edge.
std::uint32_t random_count(std::mt19937& random)
{
    static constexpr std::uint32_t edges[] = {
        0, 1, 15, 16, 63, 64, 1023, 1024, 16383, 16384, (1u << 18) - 1};
    if (std::bernoulli_distribution(0.25)(random)) {
        return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(random)];
    }
    return std::uniform_int_distribution<std::uint32_t>(0, (1u << 18) - 1)(random);
}

} // namespace

std::string random_image(std::mt19937& random, bool grown)
{
    std::uniform_int_distribution<std::size_t> last(257, 2048);
    std::bernoulli_distribution placed(1.0 / 3);
    // 256 slots of 16 bytes make 4096 bytes; a grown image has 4112 to 32768.
    const std::size_t slots = grown ? last(random) : 256;
    std::string image;
    for (std::size_t i = 0; i < slots; ++i) {
        if (placed(random) || (grown && i + 1 == slots)) {
            image += slot_of(random_count(random), random_count(random));
        } else {
            image += std::string(16, '\xFF');
        }
    }
    return image;
}

} // namespace zt::test
