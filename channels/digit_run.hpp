// The list scan's fast step, on its own so that a test can hold it to a plain digit loop.
#pragma once

#include <cstdint>

namespace zt {

struct DigitRun {
    std::uint32_t value = 0; // the digits' value
    unsigned count = 0;      // how many digits, 0 to 8
};

// The value of the decimal digits at `p`, at most eight, and how many there are (0 when p is no
// digit). REQUIRES: eight readable bytes at p; the bytes behind the first non-digit are read but
// never used.
DigitRun take_up_to_eight_digits(const char* p);

} // namespace zt
