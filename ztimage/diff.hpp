// ztimage diff: every channel whose slot differs between two images, with both readings, and
// the two lengths when they differ.
//
//   channel 7: 433125 145000 -> 433250 145000
//   channel 9: blank -> 216000 0
//   channel 12: malformed (F0 F0 ...) -> blank
//   channel 257: absent -> 433125 145000
//   length: 4096 bytes -> 4112 bytes
//
// "absent" is a slot that lies past the end of its file.
#pragma once

#include "platform/buffered_writer.hpp"

#include <cstdint>
#include <span>

namespace zt {

// Writes the differences between `before` and `after` to `out`. Gives 0 when the two are
// identical, 1 otherwise.
int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                BufferedWriter& out);

} // namespace zt
