#include "platform/byte_stream.hpp"

#include <algorithm>
#include <cstring>

namespace zt {

std::size_t MemorySource::read(std::span<char> into)
{
    const std::size_t n = std::min(into.size(), rest_.size());
    if (n != 0) {
        std::memcpy(into.data(), rest_.data(), n);
        rest_.remove_prefix(n);
    }
    return n;
}

bool StringSink::write(std::string_view bytes)
{
    text_.append(bytes);
    return true;
}

} // namespace zt
