// The echo of a record: its 16 bytes as "XX " groups, the way ztprog prints every record it
// builds. Every byte of a record the encoder makes has F for its upper nibble, so the groups go
// out two at a time from a table of such pairs.
#pragma once

#include "channels/channel_record.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/little_endian.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace zt {

// "Fa Fb  " for the low nibbles a and b (a in the index's low four bits): the groups of two bytes
// whose upper nibbles are F, and two characters more, so that a pair is one eight-byte store.
inline constexpr std::array<std::array<char, 8>, 256> f_pair_groups = [] {
    std::array<std::array<char, 8>, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& a = hex_groups[0xF0 | (i & 0x0F)];
        const auto& b = hex_groups[0xF0 | i >> 4];
        table[i] = {a[0], a[1], ' ', b[0], b[1], ' ', ' ', ' '};
    }
    return table;
}();

// The record's 16 bytes as "XX " groups, byte 0 first: what write_hex_groups() writes of them,
// 48 characters. REQUIRES: room for two more characters behind the groups, which may be written
// over. When every byte's upper nibble is F, as in every record the encoder makes, the groups
// are written two at a time from f_pair_groups; otherwise one at a time, with no loop around
// them.
inline void write_record_groups(char* out, const ChannelRecord& record)
{
    constexpr std::size_t size = std::tuple_size_v<ChannelRecord>;
    static_assert(size % 8 == 0);
    const std::span<const std::uint8_t, size> bytes(record);
    constexpr std::uint64_t upper_nibbles = 0xF0F0F0F0F0F0F0F0u;
    std::array<std::uint64_t, size / 8> words{};
    std::uint64_t all = upper_nibbles;
    for (std::size_t w = 0; w < words.size(); ++w) {
        words[w] = load_little_endian_64(bytes.data() + 8 * w); // byte 8w lowest
        all &= words[w];
    }
    if (all == upper_nibbles) {
        for (std::size_t w = 0; w < words.size(); ++w) {
            // Each 16-bit lane's low byte becomes its two low nibbles, the lower byte's lowest.
            std::uint64_t pairs = words[w] & ~upper_nibbles;
            pairs |= pairs >> 4;
            for (std::size_t k = 0; k < 4; ++k) {
                std::memcpy(out + 24 * w + 6 * k, f_pair_groups[pairs >> (16 * k) & 0xFF].data(),
                            8);
            }
        }
        return;
    }
    [&]<std::size_t... i>(std::index_sequence<i...>)
    {
        (std::memcpy(out + 3 * i, hex_groups[bytes[i]].data(), 4), ...);
    }
    (std::make_index_sequence<size>());
}

} // namespace zt
