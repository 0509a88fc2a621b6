// The channel record: 16 bytes built from one entry's two values.
//
// A value becomes a step count, value / 125 truncated toward zero, spread over a CodeBlock:
//
//   byte  0     1     2     3      4      5    6    7
//         F|b0-3 F|b4-5 F|b6-9 F|b10-13 F|b14-17 FC   F3   F0
//
// "F|bi-j" is a digit byte: upper four bits set, bits i to j of the count below them, least
// significant field first. Bits 18 and up are dropped, so a count of 2^18 or more gives the block
// of the count modulo 2^18. A negative count is split by truncating division, not by shifts:
// bytes 0-1 hold the low six bits of its two's-complement form, bytes 2-4 come from count / 64
// and count / 64 / 256 (so -65 steps gives byte 2 = FF, not FE).
//
// The record puts the block of the second value first and the block of the first value, less
// 216000, second:
//
//   bytes 0-7   CodeBlock(second_value)
//   bytes 8-15  CodeBlock(first_value - 216000), the difference wrapping modulo 2^32
//
// Every byte stands alone; the order above is the order of the echo and of the image slot.
#pragma once

#include "channels/channel_entry.hpp"

#include <array>
#include <cstdint>

namespace zt {

inline constexpr std::int32_t step_size = 125;
inline constexpr std::int32_t first_value_base = 216000;

inline constexpr std::uint8_t digit_mark = 0xF0;
inline constexpr std::array<std::uint8_t, 3> closing_bytes{0xFC, 0xF3, 0xF0};

using CodeBlock = std::array<std::uint8_t, 8>;
using ChannelRecord = std::array<std::uint8_t, 16>;

// The block of any 32-bit value; never fails.
CodeBlock encode_block(std::int32_t value);

// The record of an entry; reads only its two values, never its channel.
ChannelRecord encode_channel(const ChannelEntry& entry);

} // namespace zt
