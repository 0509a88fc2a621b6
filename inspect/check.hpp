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
// table in inspect/findings.hpp. How the list ends is decided once, in channels/list_end.hpp;
// check reads that decision, and reads on behind the end only to count the lines not read and
// to tell what a byte 26 keeps from being read.
//
// The list is read as a stream, in room that does not grow with it; behind the end of the list
// at most `unread_line_bound` lines, and `unread_byte_bound` bytes, are counted.
#pragma once

#include "channels/channel_list_reader.hpp"
#include "channels/list_end.hpp"
#include "image/image_slots.hpp"
#include "inspect/callback.hpp"
#include "inspect/findings.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/byte_stream.hpp"

#include <array>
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

// A finding of `kind` on `line`, weighed as its kind's row says and said in the row's words.
Finding finding_of(std::uint64_t line, FindingKind kind, const FindingArguments& arguments = {},
                   const FindingWords& words = {});

// The findings of an entry line that stand on that line alone, in the order check tells them:
// first those told before whether its channel is given again (a CR among its numbers, a channel
// that wraps, has no slot or lengthens the image), then the rest (its values, its remark). Each
// finding is on line.number.
void check_line_head(const ListLine& line, const FindingHandler& found);
void check_line_tail(const ListLine& line, const FindingHandler& found);

// The channels that the entry lines read so far gave, each with the line that gave it last.
class ChannelsGiven {
public:
    // `line` gives `channel`: the line that gave it before, or 0 (always 0 for a channel that
    // has no slot, which no later line replaces).
    std::uint64_t give(std::int16_t channel, std::uint64_t line);

private:
    std::array<std::uint64_t, highest_channel + 1> given_on_line_{};
};

// The finding of an entry on `line` that gives `channel` again, replacing the entry of
// `replaced_line`.
Finding channel_again_finding(std::uint64_t line, std::int16_t channel,
                              std::uint64_t replaced_line);

struct TextAfterEnd; // what stands behind the end of a list, as check reads it

// The check of one reading of a list: fed each entry line in turn, then the ending and what
// stands behind it. check_list() is this over a reader of its own; the page feeds it the lines
// it keeps, or tells it only how many entries there were (take_entries).
class ListCheck {
public:
    // `after_end_block`: the size of the blocks in which the bytes behind the end are read.
    // What `found` refers to must live as long as the check.
    explicit ListCheck(const FindingHandler& found, std::size_t after_end_block = read_block_size);

    // An entry line, with every finding on it.
    void check_entry(const ListLine& line);
    // Instead of check_entry() for each: the list gave `entries` entries, the last one on
    // `last_line`, its remark empty or not; their findings and counts are the caller's.
    void take_entries(std::uint64_t entries, std::uint64_t last_line, bool last_remark_empty);
    // The end of the list: `ending` (the reader's, or one of the same list) and `reader`, whose
    // read_rest() gives the bytes behind it.
    void check_end(ChannelListReader& reader, const ListEnding& ending);

    [[nodiscard]] const CheckOutcome& outcome() const { return outcome_; }

private:
    void report(std::uint64_t line, FindingKind kind, const FindingArguments& arguments = {},
                const FindingWords& words = {});
    void tell(const Finding& finding);
    void check_ctrl_z(const TextAfterEnd& after, std::uint64_t line);
    void check_ending_line(const TextAfterEnd& after);
    void check_encoding(const EndOfList& end);

    FindingHandler found_; // a reference to the caller's callable, which outlives the check
    std::size_t after_end_size_;
    CheckOutcome outcome_;
    bool no_entries_told_ = false;
    std::uint64_t last_entry_line_ = 0;
    bool last_remark_empty_ = true;
    ChannelsGiven channels_;
};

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
