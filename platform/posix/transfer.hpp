// What one read or write may ask for on a POSIX system.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <unistd.h>

namespace zt {

// How many bytes one read or write may ask for: as many as its answer can count. A longer request
// is served in several turns by the loops above it.
using transfer_count = std::size_t;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<ssize_t>::max());

inline transfer_count transfer_size(std::size_t wanted)
{
    return static_cast<transfer_count>(std::min(wanted, largest_transfer));
}

} // namespace zt
