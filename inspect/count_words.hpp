// A count and its word, as ztimage's texts give them: "1 line", "2 lines", "1 entry",
// "2 entries". One home for the rule, which check's findings and the other texts share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

// The count and the word for one or for many.
inline std::string count_of(std::uint64_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// The count and the word, with an "s" unless the count is 1.
inline std::string count_of(std::uint64_t count, std::string_view word)
{
    return count_of(count, word, std::string(word) + 's');
}

} // namespace zt
