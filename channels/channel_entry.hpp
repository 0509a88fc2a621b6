#pragma once

#include <cstdint>

namespace zt {

// One entry line of a channel list: channel number, first value, second value. Delivered as the
// line wrote them, wrapped to their widths, with no range test on any field.
struct ChannelEntry {
    std::int16_t channel = 0;      // the low 16 bits of the line's first number
    std::int32_t first_value = 0;  // the second number
    std::int32_t second_value = 0; // the third number

    friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};

} // namespace zt
