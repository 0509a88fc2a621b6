// ztimage show: the slots of an image as a table, in slot order, then a summary line.
//
//   channel  first value  second value
//         1      4743750        291375
//         7  malformed                  F0 F0 F0 F0 F0 FC F3 F0 FF FF FF FF FF FF FF FF
//   1 channel placed, 254 blank slots, 1 malformed slot, 4096 bytes
//
// Blank slots get no row; a malformed slot's row shows its bytes, and with `raw` every row
// does.
#pragma once

#include "platform/buffered_writer.hpp"

#include <cstdint>
#include <span>

namespace zt {

// Writes the table of `image` to `out`. Gives 1 when a slot is malformed or the file holds no
// slot at all, 0 otherwise.
int show_image(std::span<const std::uint8_t> image, bool raw, BufferedWriter& out);

} // namespace zt
