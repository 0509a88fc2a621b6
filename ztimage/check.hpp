// ztimage check: reads a channel list as ztprog reads it, with the same reader, and tells what
// ztprog will do with it that its author may not expect. Each finding is data (its line,
// severity, kind and words) handed to a callback; told as text, it is one diagnostic a line, as
// compilers write them, then the counts:
//
//   ZT310.prg:3: warning: channel 5 is given again; this entry replaces the one on line 1
//   ZT310.prg:4: error: the list ends early at this blank line; 2 lines after it will not be read
//   3 entries, 1 error, 1 warning
//
// The kinds of finding, each with its severity and what ztprog does with such a line, are the
// table in ztimage/findings.hpp. How the list ends is decided once, in channels/list_end.hpp;
// check reads that decision, and reads on behind the end only to count the lines not read and
// to tell what a byte 26 keeps from being read.
//
// The list is read as a stream, in room that does not grow with it; behind the end of the list
// at most `unread_line_bound` lines, and `unread_byte_bound` bytes, are counted.
#pragma once

#include "platform/buffer_sizes.hpp"
#include "platform/byte_stream.hpp"
#include "ztimage/callback.hpp"
#include "ztimage/findings.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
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
    // The bytes that the scan behind the end of the list looked at: each at most once, however
    // long its lines (a cheap count that tells the scan's cost without timing it).
    std::uint64_t looked_at_after_end = 0;
};

// The sizes of the check's buffers: the reader's, and the blocks of the scan behind the end of
// the list. Any sizes check a list alike; small ones let short lists reach their edges.
struct CheckBufferSizes {
    std::size_t list = list_buffer_size;
    std::size_t after_end = read_block_size;
};

// What is called with each finding, in line order.
using FindingHandler = Callback<Finding>;

// Checks the list that `list` delivers and hands every finding to `found`. After a read error
// the findings given so far stand, and read_error says why there are no more.
CheckOutcome check_list(ByteSource& list, const FindingHandler& found,
                        const CheckBufferSizes& sizes = {});

// 1 when the check found an error or a warning, 0 otherwise.
constexpr int check_status(const CheckCounts& counts)
{
    return counts.errors + counts.warnings == 0 ? 0 : 1;
}

} // namespace zt
