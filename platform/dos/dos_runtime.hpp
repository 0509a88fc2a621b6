// The end of a run that cannot go on, where a hosted C++ library would throw.
#pragma once

#include <cstdint>
#include <string_view>

namespace zt::dos {

// The status of a run that could not go on (out of memory, say): distinct from every status the
// programs give themselves, none of which is as high.
inline constexpr std::uint8_t status_cannot_go_on = 3;

// Says `what` on standard error, with a CR LF, and ends the program with status_cannot_go_on.
[[noreturn]] void end_with_message(std::string_view what);

} // namespace zt::dos
