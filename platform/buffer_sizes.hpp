#pragma once
// The sizes of the program's buffers, chosen by the platform: the one place a build for a
// smaller machine changes them, through its toolchain file (ZT_LIST_BUFFER_SIZE and the others,
// see platform/CMakeLists.txt). Every buffer reaches its edges with any size of at least one byte,
// so the sizes change only speed, never what is read or written.

#include <cstddef>

#ifndef ZT_LIST_BUFFER_SIZE
#define ZT_LIST_BUFFER_SIZE (64 * 1024)
#endif
#ifndef ZT_WRITER_BUFFER_SIZE
#define ZT_WRITER_BUFFER_SIZE (64 * 1024)
#endif
#ifndef ZT_READ_BLOCK_SIZE
#define ZT_READ_BLOCK_SIZE (64 * 1024)
#endif
#ifndef ZT_IMAGE_BLOCK_SIZE
#define ZT_IMAGE_BLOCK_SIZE (4 * 1024)
#endif

namespace zt {

// The list reader's read buffer, and so the longest line it scans where it stands.
inline constexpr std::size_t list_buffer_size = ZT_LIST_BUFFER_SIZE;
// The buffered writer's buffer, for the console and for the files the tools write.
inline constexpr std::size_t writer_buffer_size = ZT_WRITER_BUFFER_SIZE;
// The blocks of a bounded whole read, and of check's scan behind the end of the list.
inline constexpr std::size_t read_block_size = ZT_READ_BLOCK_SIZE;
// The blocks in which an image is read a few slots at a time, as diff reads both of its images.
inline constexpr std::size_t image_block_size = ZT_IMAGE_BLOCK_SIZE;

} // namespace zt
