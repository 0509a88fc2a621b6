// What one read or write may ask for on Windows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

namespace zt {

// How many bytes one read or write may ask for. The Windows C runtime counts them in an unsigned
// int and answers in an int; a longer request is served in several turns by the loops above it.
using transfer_count = unsigned int;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<int>::max());

inline transfer_count transfer_size(std::size_t wanted)
{
    return static_cast<transfer_count>(std::min(wanted, largest_transfer));
}

} // namespace zt
