// ztimage list: the channel list that gives an image back. One line "channel first second"
// and an LF for every placed slot, in slot order, and nothing else: ztprog makes of it an image
// identical byte for byte to the one listed, whenever each slot is blank or placed and the
// length is one ztprog writes (4096 bytes, or up to the last placed slot past channel 256).
#pragma once

#include "platform/buffered_writer.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace zt {

// Lists `image` (the bytes of the file `name`) on `out`. A slot that cannot be listed, and a
// length that the list will not give back, are named on `errors`; the other slots are still
// listed, and the result is 1. Gives 0 when the list gives the image back whole.
int list_image(std::span<const std::uint8_t> image, std::string_view name, BufferedWriter& out,
               BufferedWriter& errors);

} // namespace zt
