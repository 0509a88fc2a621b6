#pragma once
// The sizes of the program's buffers, chosen by the platform: the one place a build for a
// smaller machine changes them. Every buffer reaches its edges with any size of at least one
// byte, so the sizes change only speed, never what is read or written.

#include <cstddef>

namespace zt {

// The list reader's read buffer, and so the longest line it scans where it stands.
inline constexpr std::size_t list_buffer_size = 64 * 1024;
// The buffered writer's buffer, for the console and for the files the tools write.
inline constexpr std::size_t writer_buffer_size = 64 * 1024;
// The blocks of a bounded whole read, and of check's scan behind the end of the list.
inline constexpr std::size_t read_block_size = 64 * 1024;

} // namespace zt
