/*
 * Copies bytes out of memory or into a string, and drains a source block by block up to a bound,
 * stopping at the first empty read.
 */
#include "platform/byte_stream.hpp"
#include "platform/buffer_sizes.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace zt {

ReadResult MemorySource::read(std::span<char> into)
{
    const std::size_t n = std::min(into.size(), rest_.size());
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (n != 0) {
        std::memcpy(into.data(), rest_.data(), n);
        rest_.remove_prefix(n);
    }
    return {n, 0};
}

bool StringSink::write(std::string_view bytes)
{
    text_.append(bytes);
    return true;
}

BoundedBytes read_at_most(ByteSource& source, std::size_t limit)
{
    BoundedBytes result;
    result.bytes.reserve(limit + 1);
    std::array<char, read_block_size> block; // only the bytes read into it are looked at
    while (result.bytes.size() <= limit) {
        // With limit 4 and 4 bytes held, room is then 1: an empty read proves the end, a fifth
        // byte sets longer.
        const std::size_t room = std::min(block.size(), limit + 1 - result.bytes.size());
        const ReadResult got = source.read({block.data(), room});
        if (got.size == 0) {
            result.error = got.error;
            return result;
        }
        result.bytes.append(block.data(), got.size);
    }
    result.bytes.resize(limit);
    result.longer = true;
    return result;
}

} // namespace zt
