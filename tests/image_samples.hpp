// Images for the tests of ztimage, built from the slot layout itself rather than by the
// encoder, so that a fault in either shows against the other.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zt::test {

// The eight bytes of a well-formed block that holds `count` (0 to 2^18 - 1): its fields of 4,
// 2, 4, 4 and 4 bits below digit marks, then FC F3 F0.
std::string block_of(std::uint32_t count);

// A placed slot: the block of `second` then the block of `first`.
std::string slot_of(std::uint32_t first_count, std::uint32_t second_count);

// An image of blank and placed slots, each slot placed with a chance of one in three. A grown
// image ends with a placed slot of a channel from 257 to 2048; the others are 4096 bytes.
std::string random_image(std::mt19937& random, bool grown);

} // namespace zt::test
