// Words in little-endian byte order: the first byte in memory is the word's lowest, whatever the
// machine's own order. The record's blocks, the list scan's eight digits at a time and the echo's
// pairs of nibbles are all worked out on such words, so that they read and write the same bytes
// on every machine. This is the one place that knows the machine's order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zt {

namespace little_endian {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a machine of a mixed byte order");

// The machine's word as the little-endian order gives it: itself, or its bytes reversed.
template <typename Word> constexpr Word from_native(Word word)
{
    if constexpr (std::endian::native == std::endian::little) {
        return word;
    } else {
        Word reversed = 0;
        for (std::size_t i = 0; i < sizeof word; ++i) {
            reversed = static_cast<Word>(reversed << 8 | (word >> (8 * i) & 0xFFu));
        }
        return reversed;
    }
}

} // namespace little_endian

// The eight bytes at p as a word, byte 0 lowest. REQUIRES: eight readable bytes at p.
inline std::uint64_t load_little_endian_64(const void* p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return little_endian::from_native(word);
}

// The four bytes at p as a word, byte 0 lowest. REQUIRES: four readable bytes at p.
inline std::uint32_t load_little_endian_32(const void* p)
{
    std::uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return little_endian::from_native(word);
}

// The word's eight bytes at p, its lowest first. REQUIRES: room for eight bytes at p.
inline void store_little_endian_64(void* p, std::uint64_t word)
{
    word = little_endian::from_native(word); // reversing is its own inverse
    std::memcpy(p, &word, sizeof word);
}

} // namespace zt
