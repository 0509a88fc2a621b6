// The channel record: 16 bytes built from one entry's two values, and read back from them.
//
// A value becomes a step count, value / 125 truncated toward zero, spread over a CodeBlock:
//
//   byte  0      1      2      3       4       5    6    7
//         F|b0-3 F|b4-5 F|b6-9 F|b10-13 F|b14-17 FC   F3   F0
//
// "F|bi-j" is a digit byte: upper four bits set, bits i to j of the count below them, least
// significant field first. Bits 18 and up are dropped, so a count of 2^18 or more gives the block
// of the count modulo 2^18. A negative count is split by truncating division, not by shifts:
// bytes 0-1 hold the low six bits of its two's-complement form, bytes 2-3 come from count / 64
// and byte 4 from count / 64 / 256 (so -65 steps gives byte 2 = FF, not FE).
//
// The record puts the block of the second value first and the block of the first value, less
// 216000, second:
//
//   bytes 0-7   CodeBlock(second_value)
//   bytes 8-15  CodeBlock(first_value - 216000), the difference wrapping modulo 2^32
//
// Every byte stands alone; the order above is the order of the echo and of the image slot.
//
// Read back, a block is well-formed when its digit bytes carry their marks and fields no wider
// than the table below says, and its closing bytes are FC F3 F0. It then holds a count c from 0
// to 2^18 - 1, and the value reads as c x 125 plus the value's base: the one multiple of the step
// (counted from the base) that gives these bytes. A value between two multiples, or a count
// outside 0 to 2^18 - 1, gives the bytes of another value, which is what it reads back as.
#pragma once

#include "channels/channel_entry.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zt {

inline constexpr std::int32_t step_size = 125;
inline constexpr std::int32_t first_value_base = 216000;

inline constexpr std::uint8_t digit_mark = 0xF0;
inline constexpr std::array<std::uint8_t, 3> closing_bytes{0xFC, 0xF3, 0xF0};

// Where a digit byte's field comes from: the step count divided by 2^part_shift (truncated
// toward zero), then `width` bits of that from bit `shift` on. For a count of 0 or more that is
// bits part_shift + shift and up of the count itself.
struct DigitField {
    unsigned part_shift;
    unsigned shift;
    unsigned width;
};

// The five digit bytes of a block, byte 0 first; the closing bytes follow them.
inline constexpr std::array<DigitField, 5> digit_fields{{
    {0, 0, 4},  // bits 0-3
    {0, 4, 2},  // bits 4-5
    {6, 0, 4},  // bits 6-9
    {6, 4, 4},  // bits 10-13
    {14, 0, 4}, // bits 14-17
}};

inline constexpr unsigned step_count_bits = 18;
inline constexpr std::uint32_t largest_step_count = (1u << step_count_bits) - 1;

using CodeBlock = std::array<std::uint8_t, digit_fields.size() + closing_bytes.size()>;
using ChannelRecord = std::array<std::uint8_t, 2 * std::tuple_size_v<CodeBlock>>;

// One of the entry's two values: what it is called, from where its steps count, and where its
// block stands in the record.
struct ValueField {
    std::string_view name;
    std::int32_t base;
    std::size_t offset;
};
inline constexpr ValueField first_value_field{"first value", first_value_base, 8};
inline constexpr ValueField second_value_field{"second value", 0, 0};

// value / divisor, truncated toward zero, for any 32-bit value. REQUIRES: divisor > 0. Written
// on the magnitude, so that a constant divisor stays a multiplication.
constexpr std::int32_t divide_toward_zero(std::int32_t value, std::uint32_t divisor)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint32_t quotient = (value < 0 ? 0u - bits : bits) / divisor;
    return static_cast<std::int32_t>(value < 0 ? 0u - quotient : quotient);
}

// The record of an entry; reads only its two values, never its channel.
ChannelRecord encode_channel(const ChannelEntry& entry);

// The step count of a well-formed block, 0 to 2^18 - 1; nothing for any other eight bytes.
std::optional<std::uint32_t> decode_block(std::span<const std::uint8_t, 8> block);

// What a record reads back as.
struct RecordReading {
    std::int32_t first_value = 0;
    std::int32_t second_value = 0;

    friend bool operator==(const RecordReading&, const RecordReading&) = default;
};

// The reading of a record whose two blocks are well-formed; nothing otherwise.
std::optional<RecordReading> decode_record(std::span<const std::uint8_t, 16> record);

// The value that `value`, stored in `field`, reads back as.
std::int32_t read_back(const ValueField& field, std::int32_t value);

// How many whole steps `value` lies from the field's base, truncated toward zero and counted
// without wrapping: what the block would hold if it had room for any count.
std::int64_t steps_from_base(const ValueField& field, std::int32_t value);

} // namespace zt
