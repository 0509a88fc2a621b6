// The channel list reader: turns a channel list into ChannelEntry values, one per entry line.
//
// The list is bytes. Every CR is dropped wherever it stands, so CR LF and LF lists read alike
// and a CR inside a number vanishes ("1", CR, "2" reads as 12); a CR alone never ends a line.
// A byte 26 is the end of the list's text: nothing at or behind it is read. Lines end with LF
// and may be of any length.
//
// An entry line holds three decimal numbers, channel, first value, second value. Before each
// number any spaces, TABs, VTs and FFs are passed over; a number is an optional "-", then an
// optional "+", then one or more digits, and ends at the first non-digit, which stays to begin
// whatever follows ("1-2-3" is 1, -2, -3). Digits gather modulo 2^32 and a "-" negates in two's
// complement; the channel keeps the low 16 bits. Whatever follows the third number on its line
// is its remark, and is ignored. A last line with no LF, ended by the end of the file or a byte
// 26, is read like any other. The first line that does not give three numbers ends the list,
// and nothing after it is read. So does a failure to read the list, after the lines that were
// read whole before it; the line it cuts short is no entry, and ends the list for its own reason
// when its bytes before the failure show that it gives no three numbers, whatever the size of
// the buffer.
#pragma once

#include "channels/channel_entry.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/byte_stream.hpp"
#include "platform/text_bytes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zt {

// Why the list ended.
enum class ListEnd : std::uint8_t {
    end_of_file,        // the text ran out at the end of the file
    ctrl_z,             // the text ran out at a byte 26
    read_error,         // the list could not be read further
    blank_line,         // a line that holds nothing but white space
    not_a_number,       // a character that cannot begin a number stood where one must begin
    sign_without_digit, // a sign with no digit behind it
    too_few_numbers,    // the line ended after one or two numbers
};

// Where a CR that does not stand before its line's LF was dropped on a line, if anywhere.
// A run of CRs before the LF is a line end like LF alone, and a CR at the very end of the text
// stands before nothing; neither is stray.
enum class StrayCr : std::uint8_t {
    none,
    in_remark,  // only in the remark, where it changes nothing
    in_numbers, // before the end of the third number, where it may join two numbers into one
};

// One entry line, as the reader delivered it.
struct ListLine {
    ChannelEntry entry;
    std::uint64_t number = 0; // the line's number, counting from 1
    std::uint8_t wrapped = 0; // bit i set: number i (channel, first, second) did not fit its field
    StrayCr stray_cr = StrayCr::none;
    // The text behind the third number up to the line end, as it stands in the list (CRs
    // included, but not those before the LF). Valid until the next call on the reader; for a
    // line longer than the reader's buffer, only its first 32 bytes (its stray CRs are told from
    // the whole of it).
    std::string_view remark;

    // True when number `index` (0 the channel, 1 the first value, 2 the second value) stood for
    // more than its field holds, so that its digits wrapped: 65537 is channel 1, 2147483648 is
    // the value -2147483648.
    [[nodiscard]] bool number_wrapped(std::size_t index) const
    {
        return (wrapped >> index & 1u) != 0;
    }
};

// A remark's stray CRs: any it holds, since those before the LF are not part of it.
inline StrayCr stray_cr_in(std::string_view remark)
{
    return remark.find(text_bytes::carriage_return) == std::string_view::npos ? StrayCr::none
                                                                              : StrayCr::in_remark;
}

// Why and where the list ended.
struct ListEnding {
    ListEnd reason = ListEnd::end_of_file;
    // The line that is no entry; when the text ran out (or could not be read), the line after
    // the last one read.
    std::uint64_t line = 0;
    // The byte offset in the list at which the reader stopped: the character of the ending line
    // at which its scan failed (the line's LF, when the line ran out of numbers), the byte 26
    // that ended the text, the end of the file, or the first byte that could not be read.
    std::uint64_t offset = 0;
    // The line of the byte 26 that ended the text, when the reader got as far as it; else 0.
    std::uint64_t ctrl_z_line = 0;
    // A stray CR stood in the part of the ending line that the reader looked at.
    bool stray_cr = false;
    int error = 0; // for a read error, the system's errno
    // For a line that is no entry: how many of its numbers were read before one was missing
    // (0 to 2), and the channel its first number gives when there is one. A line with a first
    // number begins like an entry, and the channel it names is not programmed.
    std::uint8_t numbers_read = 0;
    std::int16_t channel = 0;
};

// Where the parts of one line stand, as the reader's scan finds them: for a view of a list that
// shows each line's numbers and remark apart. Offsets count in the line given to split_line().
struct LineParts {
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::size_t numbers_found = 0; // how many numbers the scan read, 0 to 3
    std::array<Span, 3> numbers;   // each number's text, its signs included; empty past the last
    std::size_t remark_begin = 0;  // where the remark begins: just past the third number
    std::optional<ChannelEntry> entry; // the line's entry, when it is one
};

// Splits one line (its text without the LF; CRs are passed over as the reader passes them) as
// the reader scans it.
LineParts split_line(std::string_view line);

// Whether `text`, standing where a number of a line must begin, is read by the reader as one
// number and nothing else: a "-", then a "+", each optional, then digits ("-+5" is, "--5",
// "+-5", "++5", " 5" and "5x" are not).
bool reads_as_one_number(std::string_view text);

class ChannelListReader {
public:
    // A reader whose buffer holds `buffer_size` bytes of the list (at least one): the longest
    // line it scans where it stands. Any size reads a list alike; a small one lets short lists
    // reach every edge of the buffer.
    explicit ChannelListReader(std::size_t buffer_size = list_buffer_size);

    // Reads the list from `source`, which the caller keeps alive until close() or the next
    // open(). Starts afresh, whatever was read before.
    void open(ByteSource& source);

    // The next entry line, or nothing at the end of the list; after the end, nothing again.
    std::optional<ListLine> next_entry();

    // Hands each entry line in turn to `take` (called with a const ListLine&), to the end of the
    // list: what next_entry() would give, the lines that stand whole in the buffer taken in one
    // loop with the reader's place kept in locals.
    template <typename Take> void read_entries(Take&& take)
    {
        scan_entries([&take](const ListLine& line) {
            take(line);
            return true;
        });
    }

    // Why and where the list ended; meaningful once next_entry() has given nothing.
    [[nodiscard]] const ListEnding& ending() const { return ending_; }

    // After the end: the bytes of the list from where the reader stopped, as they stand in the
    // list, CRs and byte 26 included, to the list's end. The reader stops on the line that ends
    // the list, where its scan failed (so the line's own LF is still to come), or at the byte 26
    // that ended the text. At the end of the file or after a read error there are none. Gives
    // 0 bytes at the end; a failure to read as the source reports it.
    ReadResult read_rest(std::span<char> into);

    // Lets go of the source. A reader reads nothing after it.
    void close();

    // How many lines since open() the character cursor read: those the scan of whole lines
    // cannot take (a CR among the numbers, no entry, longer than the buffer, cut short), never
    // the ordinary ones, which must all stay on the fast road.
    [[nodiscard]] std::uint64_t char_cursor_lines() const { return char_cursor_lines_; }

private:
    class CharCursor;
    enum class Step : std::uint8_t { line, whole_lines, ended };
    enum class SourceState : std::uint8_t { reading, ended, cut, failed };

    // Room behind the bytes for the LF that a last line may lack, and for reading eight bytes
    // at a time up to the end of a line.
    static constexpr std::size_t padding = 32;
    // How much of a remark longer than the buffer the reader keeps: more than ztimage check
    // shows of text stuck to the second value.
    static constexpr std::size_t remark_start_size = 32;

    // Scans the line at `at`, which stands whole before `whole_end`: gives where the next line
    // begins, with the line's entry, wrapped numbers, stray CRs and remark in `line` (all but its
    // number); nullptr for a line that holds a CR where its numbers stand, or is no entry, which
    // the character cursor takes.
    static const char* scan_whole_line(const char* at, const char* whole_end, ListLine& line);
    // Hands entry lines to `take` (called with a const ListLine&, giving false to stop) until the
    // list ends: the lines that stand whole in the buffer in a loop of their own, everything
    // else through slow_step().
    template <typename Take> void scan_entries(Take&& take);
    // Takes the reader on where the loop over whole lines cannot: skips the rest of a long line,
    // refills the buffer, reads a line with the character cursor (the one at pos_ when the loop
    // `refused` it), or ends the list. Gives a line in `line`, more whole lines, or the end.
    Step slow_step(ListLine& line, bool refused);

    bool whole_line_ready();
    bool refill(bool begun = false);
    std::optional<ListLine> scan_with_char_cursor();
    std::optional<ListLine> end_of_text();
    std::optional<ListLine> end_at_line(ListEnd reason, std::size_t stop, bool stray_cr,
                                        std::size_t dropped = 0);
    [[nodiscard]] bool ctrl_z_ahead_on_this_line(std::size_t stop) const;
    bool take_remark(ListLine& line, std::size_t dropped);

    ByteSource* source_ = nullptr;
    SourceState state_ = SourceState::ended;
    int error_ = 0;
    bool ended_ = true;
    bool lf_appended_ = false;        // the last line lacked an LF and was given one
    std::size_t pos_ = 0;             // the next character of the text
    std::size_t whole_lines_end_ = 0; // just past the text's last LF in the buffer
    std::size_t text_end_ = 0;        // just past the text in the buffer
    std::size_t raw_end_ = 0;         // just past the bytes read; beyond text_end_ only after a 26
    std::size_t ctrl_z_at_ = 0;       // where the byte 26 that cut the text stands (or stood)
    std::size_t rest_at_ = 0;         // where read_rest() goes on
    std::size_t rest_crs_ = 0;        // the CRs read_rest() gives first, no longer in the buffer
    std::uint64_t buffer_offset_ = 0; // the list offset of the buffer's first byte
    std::uint64_t line_ = 0;          // the number of the last line read
    std::uint64_t char_cursor_lines_ = 0;
    ListEnding ending_;
    std::array<char, remark_start_size> remark_start_{}; // of a remark longer than the buffer
    std::size_t buffer_size_;
    // Left unset, so that a short list touches only the pages its text fills; refill() sets the
    // padding behind the bytes it reads.
    std::unique_ptr<char[]> buffer_;
};

} // namespace zt

// The inline parts of the reader, which its loop over whole lines is made of.
#include "channels/channel_list_reader_scan.hpp" // IWYU pragma: export
