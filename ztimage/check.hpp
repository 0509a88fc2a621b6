// ztimage check: reads a channel list as ztprog reads it, with the same reader, and tells what
// ztprog will do with it that its author may not expect. One diagnostic a line, as compilers
// write them, then the counts:
//
//   ZT310.prg:3: warning: channel 5 is given again; this entry replaces the one on line 1
//   ZT310.prg:4: error: the list ends early at this blank line; 2 lines after it will not be read
//   3 entries, 1 errors, 1 warnings
//
// Errors: the list ends early with more than white space behind its end (a line that is no
// entry, or a byte 26); a channel with no slot. Warnings: a channel that lengthens the image, a
// number whose digits wrap, a channel given again, a value whose step count the block cannot
// hold, text stuck to the second value, a CR where the numbers stand that does not stand before
// an LF, a list that gives no entries. Notes: a value that is no whole number of steps, a list
// that ends at a line that is no entry with nothing behind it, a byte-order mark before the first
// line, a CR or a byte 26 in a remark where it changes nothing.
//
// The list is read as a stream, in room that does not grow with it; behind the end of the list
// at most `unread_line_bound` lines, and `unread_byte_bound` bytes, are counted.
#pragma once

#include "platform/buffer_sizes.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zt {

inline constexpr std::uint64_t unread_line_bound = 1'000'000;
inline constexpr std::uint64_t unread_byte_bound = 64u << 20;

struct CheckCounts {
    std::uint64_t entries = 0;
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
};

struct CheckOutcome {
    CheckCounts counts;
    int read_error = 0; // an errno value when the list could not be read to its end
};

// The sizes of the check's buffers: the reader's, and the blocks of the scan behind the end of
// the list. Any sizes check a list alike; small ones let short lists reach their edges.
struct CheckBufferSizes {
    std::size_t list = list_buffer_size;
    std::size_t after_end = read_block_size;
};

// Checks the list that `list` delivers, read from the file `name`, and writes the diagnostics
// and the counts line to `report`. After a read error no counts line is written.
CheckOutcome check_list(ByteSource& list, std::string_view name, BufferedWriter& report,
                        const CheckBufferSizes& sizes = {});

// 1 when the check found an error or a warning, 0 otherwise.
constexpr int check_status(const CheckCounts& counts)
{
    return counts.errors + counts.warnings == 0 ? 0 : 1;
}

} // namespace zt
