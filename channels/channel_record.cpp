#include "channels/channel_record.hpp"

#include <algorithm>
#include <bit>

namespace zt {

namespace {

// Signed division that truncates toward zero, written out on the magnitude: the quotient's
// magnitude is the quotient of the magnitudes, negative when the value is. (This is what C++'s
// own division does; spelled out, it stays a multiplication wherever the compiler puts it.)
constexpr std::int32_t divide(std::int32_t value, std::uint32_t divisor)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint32_t quotient = (value < 0 ? 0u - bits : bits) / divisor;
    return static_cast<std::int32_t>(value < 0 ? 0u - quotient : quotient);
}

// The bits every block has, whatever its value: the digit marks and the closing bytes.
constexpr std::uint64_t block_marks = [] {
    std::uint64_t marks = 0;
    for (unsigned i = 0; i < 5; ++i) {
        marks |= std::uint64_t{digit_mark} << (8 * i);
    }
    for (unsigned i = 0; i < closing_bytes.size(); ++i) {
        marks |= std::uint64_t{closing_bytes[i]} << (8 * (5 + i));
    }
    return marks;
}();

} // namespace

CodeBlock encode_block(std::int32_t value)
{
    // The masks act on the two's-complement pattern, taken on unsigned copies.
    const std::int32_t step_count = divide(value, step_size);
    const std::int32_t high_part = divide(step_count, 64);
    const auto low = static_cast<std::uint32_t>(step_count) & 0x3Fu;
    const auto high = static_cast<std::uint32_t>(high_part);
    const auto top = static_cast<std::uint32_t>(divide(high_part, 256));

    // The five digit fields below their marks, byte 0 lowest, then the closing bytes.
    const std::uint64_t fields = (low & 0x0Fu) | (low >> 4) << 8 | (high & 0x0Fu) << 16 |
                                 (high >> 4 & 0x0Fu) << 24 | std::uint64_t{top & 0x0Fu} << 32;
    const std::uint64_t bytes = block_marks | fields;
    if constexpr (std::endian::native == std::endian::little) {
        return std::bit_cast<CodeBlock>(bytes);
    }
    CodeBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(bytes >> (8 * i));
    }
    return block;
}

ChannelRecord encode_channel(const ChannelEntry& entry)
{
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.first_value) -
                                  static_cast<std::uint32_t>(first_value_base));
    const CodeBlock second = encode_block(entry.second_value);
    const CodeBlock first = encode_block(difference);

    ChannelRecord record{};
    std::copy(second.begin(), second.end(), record.begin());
    std::copy(first.begin(), first.end(), record.begin() + second.size());
    return record;
}

} // namespace zt
