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
// at most `unread_line_bound` lines, and `unread_byte_bound` bytes, are counted. The same check,
// kept from one change to the next and told of each row replaced, is what the browser page
// shows of a list as it is edited (ListCheck).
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What check makes of one entry line by itself: the channel it gives, whether its remark is
// empty, and its findings, each on line 0 (a line checked alone has no number), in the order
// check tells them, less whether the line gives its channel again: that is told after the first
// `before_again` of them (a CR among its numbers, a channel that wraps, has no slot or lengthens
// the image) and before the rest (its values, its remark).
struct LineFindings {
    std::int16_t channel = 0;
    bool remark_empty = true;
    std::uint8_t before_again = 0;
    std::uint8_t worst = 0; // 1 + the worst severity among them, or 0 for none
    std::uint32_t errors = 0;
    std::uint32_t warnings = 0;
    std::vector<Finding> findings;

    bool operator==(const LineFindings&) const = default;
};

// Checks the entry line `line` by itself.
LineFindings check_line(const ListLine& line);

// The channels that the entry lines read so far gave, each with the line that gave it last.
class ChannelsGiven {
public:
    // `line` gives `channel`: the line that gave it before, or 0 (always 0 for a channel that
    // has no slot, which no later line replaces).
    std::uint64_t give(std::int16_t channel, std::uint64_t line);

private:
    std::array<std::uint64_t, highest_channel + 1> given_on_line_{};
};

// Where a check kept from one change to the next finds the lines it was given again: what
// check_line() made of each of its entry rows (counted from 0), as its caller keeps them.
class CheckedLines {
public:
    [[nodiscard]] virtual const LineFindings& line(std::size_t row) const = 0;

protected:
    ~CheckedLines() = default;
};

struct TextAfterEnd; // what stands behind the end of a list, as check reads it

// The check of a list, fed its entry lines one at a time, then the ending and what stands
// behind it. It holds every rule that crosses lines: which line gives a channel again and so
// replaces an earlier entry (the last line of a channel gives its slot), the severity each
// finding weighs and the counts of them, and the order in which the findings are told.
//
// check_list() runs one over a reader of its own, which tells each finding as it makes it, in
// room that does not grow with the list. The page keeps one from one change to the next (made
// with the lines it keeps): that one keeps what crosses lines for each entry row, is told when
// an entry row is replaced by another entry line, works out again only what that changes, and
// tells its findings when asked for them.
class ListCheck {
public:
    // `after_end_block`: the size of the blocks in which the bytes behind the end are read.
    // What `found` refers to must live as long as the check.
    explicit ListCheck(const FindingHandler& found, std::size_t after_end_block = read_block_size);
    // A check kept from one change to the next; `lines` keeps each of its entry rows' lines, and
    // must live as long as the check.
    explicit ListCheck(const CheckedLines& lines, std::size_t after_end_block = read_block_size);
    ListCheck(const ListCheck&) = delete; // it refers to parts of its own
    ListCheck& operator=(const ListCheck&) = delete;
    ~ListCheck() = default;

    // The next entry line, with every finding on it (of a check that tells as it goes).
    void check_entry(const ListLine& line);
    // Of a kept check: the next entry row, whose line, checked by itself, `lines` now keeps.
    void take(const LineFindings& line);
    // Of a kept check: entry row `row` now holds another entry line, `line` (which `lines` now
    // keeps for it); what crosses lines is worked out again from the rows it touches.
    void replace(std::size_t row, const LineFindings& line);
    // Of a kept check: no entry given yet, nor an end.
    void clear();
    // The end of the list: `ending` (the reader's, or one of the same list) and `reader`, whose
    // read_rest() gives the bytes behind it. A kept check takes the end anew each time.
    void check_end(ChannelListReader& reader, const ListEnding& ending);

    [[nodiscard]] const CheckOutcome& outcome() const { return outcome_; }

    // Of a kept check. The findings, in the order check tells them, each with its line: those
    // of the entries, then those of the end.
    [[nodiscard]] std::size_t finding_count() const;
    [[nodiscard]] Finding finding(std::size_t index) const;
    // The first finding on `line` or after it (finding_count() when none is).
    [[nodiscard]] std::size_t first_finding_from(std::uint64_t line) const;
    // The worst severity of the findings on `line`, or nothing for a line without any.
    [[nodiscard]] std::optional<Severity> worst_on(std::uint64_t line) const;
    // Whether a later entry gives the channel of entry row `row`, and so replaces it.
    [[nodiscard]] bool replaced(std::size_t row) const;
    // The line whose record the slot of `channel` holds, the last that gives the channel (0 for
    // none), and how many earlier lines give it too.
    [[nodiscard]] std::uint64_t slot_line(std::int16_t channel) const;
    [[nodiscard]] std::size_t lines_replaced(std::int16_t channel) const;
    // The entry rows whose channel has no slot, in their order.
    [[nodiscard]] const std::vector<std::uint32_t>& rows_without_slot() const
    {
        return without_slot_;
    }

private:
    // What crosses lines, of an entry row of a kept check.
    struct KeptRow {
        std::uint64_t again = 0; // the line whose entry it replaces, or 0
        std::uint32_t findings = 0;
        std::uint32_t errors = 0;
        std::uint32_t warnings = 0;
        std::int16_t channel = 0;
        std::uint8_t worst = 0;
    };
    // Where each entry row's findings begin among all of them: the counts of the rows' findings
    // summed in a tree (a Fenwick tree), so that a count changed, a sum and a search each take
    // steps as many as the rows' count has bits.
    class FindingPlaces {
    public:
        void clear();
        void push_back(std::size_t count);
        void change(std::size_t row, std::size_t before, std::size_t now);
        [[nodiscard]] std::size_t before(std::size_t row) const;   // of the rows before `row`
        [[nodiscard]] std::size_t row_of(std::size_t index) const; // the row of finding `index`
        [[nodiscard]] std::size_t total() const { return total_; }

    private:
        // 1-based: tree_[i] sums the rows (i - (i & -i), i]; tree_[0], once there is a row, is 0.
        std::vector<std::size_t> tree_;
        std::size_t total_ = 0;
    };

    static KeptRow row_of(const LineFindings& line, std::uint64_t again);
    void count(const KeptRow& row, int sign);
    void keep(const LineFindings& line);
    void give_again(std::size_t row, std::uint64_t again);
    void leave_channel(std::size_t row, std::int16_t channel);
    std::uint64_t enter_channel(std::size_t row, std::int16_t channel);
    [[nodiscard]] std::vector<std::uint32_t>& rows_giving(std::int16_t channel);
    void taken(bool remark_empty);
    void forget_end();
    void tell_end(ChannelListReader& reader, const ListEnding& ending);
    void report(std::uint64_t line, FindingKind kind, const FindingArguments& arguments = {},
                const FindingWords& words = {});
    void tell(const Finding& finding);
    void check_ctrl_z(const TextAfterEnd& after, std::uint64_t line);
    void check_ending_line(const TextAfterEnd& after);
    void check_encoding(const EndOfList& end);

    // What a kept check does with the findings of the end: keeps them.
    struct EndKept {
        std::vector<Finding>* findings;
        void operator()(const Finding& finding) const { findings->push_back(finding); }
    };

    EndKept end_kept_{&end_findings_};
    FindingHandler found_;                // a reference to the caller's callable, or to end_kept_
    const CheckedLines* lines_ = nullptr; // of a kept check
    std::size_t after_end_size_;
    CheckOutcome outcome_;
    CheckCounts end_counts_; // the end's share of outcome_'s
    bool no_entries_told_ = false;
    std::uint64_t last_entry_line_ = 0;
    bool last_remark_empty_ = true;
    ChannelsGiven channels_; // of a check that tells as it goes
    // Of a kept check: each entry row's, the rows that give each channel with a slot, and those
    // whose channel has none, each in their order, and the findings of the end.
    std::vector<KeptRow> rows_;
    std::vector<std::vector<std::uint32_t>> rows_of_channel_; // one for each channel
    std::vector<std::uint32_t> without_slot_;
    FindingPlaces places_;
    std::vector<Finding> end_findings_;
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
