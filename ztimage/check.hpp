// ztimage check: reads a channel list as ztprog reads it, with the same reader, and tells what
// ztprog will do with it that its author may not expect. Each finding is data (its line,
// severity, kind and words) handed to a callback; told as text, it is one diagnostic a line, as
// compilers write them, then the counts:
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
#include "ztimage/callback.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

inline constexpr std::uint64_t unread_line_bound = 1'000'000;
inline constexpr std::uint64_t unread_byte_bound = 64u << 20;

// How much a finding weighs, lightest first, so that the worst of several is the greatest.
enum class Severity : std::uint8_t { note, warning, error };

// "note", "warning", "error": as a diagnostic line names the severity.
std::string_view severity_name(Severity severity);

// What a finding is about, one kind for each diagnostic the check gives. A kind keeps its name
// when its message is reworded, so that a face can attach words of its own to it.
enum class FindingKind : std::uint8_t {
    cr_in_numbers,           // a CR among the numbers that stands before no LF
    channel_wraps,           // the channel number's digits wrap
    no_slot,                 // a channel that has no slot
    lengthens_image,         // a channel whose slot lies past the blank image
    channel_again,           // a channel given again, replacing an earlier entry
    value_wraps,             // a value's digits wrap
    not_whole_steps,         // a value that is no whole number of steps
    steps_out_of_range,      // a value whose step count its block cannot hold
    text_after_value,        // text stuck to the second value
    cr_in_remark,            // a CR in a remark, where it changes nothing
    ends_early_at_ctrl_z,    // a byte 26 with more text behind it
    ctrl_z_in_remark,        // a byte 26 in a remark, with nothing behind its line
    ends_early_at_blank,     // a blank line with more text behind it
    ends_early_at_line,      // a line that is no entry, with more text behind it
    ends_before_first_entry, // the first line is no entry, and nothing follows it
    ends_at_line,            // the last line is no entry
    byte_order_mark,         // the file begins with a byte-order mark
    no_entries,              // the list gives no entries
};
inline constexpr std::size_t finding_kind_count = 18;

// "no_slot" for FindingKind::no_slot: the kind's name as a face's data names it.
std::string_view finding_kind_name(FindingKind kind);

// One diagnostic: where it stands, how much it weighs, what it is about and what it says.
struct Finding {
    std::uint64_t line = 0; // counted from 1; the line after the last for "no entries"
    Severity severity = Severity::note;
    FindingKind kind = FindingKind::no_entries;
    std::string message; // the words alone, without the file's name, the line or the severity

    bool operator==(const Finding&) const = default;
};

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

// What is called with each finding, in line order.
using FindingHandler = Callback<Finding>;

// Checks the list that `list` delivers and hands every finding to `found`. After a read error
// the findings given so far stand, and read_error says why there are no more.
CheckOutcome check_list(ByteSource& list, const FindingHandler& found,
                        const CheckBufferSizes& sizes = {});

// The same check told as text: "NAME:LINE: severity: message" for each finding, then the counts
// line "3 entries, 1 errors, 1 warnings" (none after a read error), on `report`.
CheckOutcome check_list(ByteSource& list, std::string_view name, BufferedWriter& report,
                        const CheckBufferSizes& sizes = {});

// 1 when the check found an error or a warning, 0 otherwise.
constexpr int check_status(const CheckCounts& counts)
{
    return counts.errors + counts.warnings == 0 ? 0 : 1;
}

} // namespace zt
