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
// is ignored. A last line with no LF, ended by the end of the file or a byte 26, is read like any
// other. The first line that does not give three numbers ends the list, and nothing after it is
// read.
#pragma once

#include "channels/channel_entry.hpp"
#include "platform/byte_stream.hpp"
#include "platform/file_io.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zt {

// Why the list ended.
enum class ListEnd : std::uint8_t {
    not_ended,          // the list has not ended yet
    end_of_file,        // the text ran out (or could no longer be read)
    ctrl_z,             // a byte 26 stood at the start of a line
    blank_line,         // a line that holds nothing but white space
    not_a_number,       // a character that cannot begin a number stood where one must begin
    sign_without_digit, // a sign with no digit behind it
    too_few_numbers,    // the line ended after one or two numbers
};

// Told of what the reader drops without a word, for a tool that explains a list to its author.
// The programming run has none.
class ListWatcher {
public:
    virtual ~ListWatcher() = default;
    // A CR on `line` that stands before something other than an LF: it is dropped, and the text
    // on either side of it runs together. Told as the text is read, which can be some lines
    // ahead of the entries delivered so far.
    virtual void stray_carriage_return(std::size_t line) = 0;
};

class ChannelListReader {
public:
    // Opens the named file for reading. False, with nothing left open, when it is missing,
    // unreadable or a directory.
    bool open(const char* name);
    // Reads the list from `source`, which the caller keeps alive until close().
    void open(ByteSource& source);

    // The next entry, or nothing at the end of the list; after the end, nothing again.
    std::optional<ChannelEntry> next_entry();

    // Releases the file. A failure while closing is of no consequence to a reader.
    void close();

    // The number of the line that next_entry() looked at last, counting from 1; 0 before any.
    [[nodiscard]] std::size_t line_number() const { return line_number_; }
    [[nodiscard]] ListEnd end_reason() const { return end_reason_; }
    // True when the list's text was cut at a byte 26.
    [[nodiscard]] bool met_ctrl_z() const { return met_ctrl_z_; }
    // True when number `index` of the entry delivered last (0 the channel, 1 the first value,
    // 2 the second value) stood for more than its field holds, so that its digits wrapped:
    // 65537 is channel 1, 2147483648 is the value -2147483648.
    [[nodiscard]] bool number_wrapped(std::size_t index) const
    {
        return wraps_.line == line_number_ && (wraps_.numbers >> index & 1u) != 0;
    }
    // Tells `watcher` (null for no one, the default) of what the reader drops; kept across
    // open(), and to be set before the first next_entry().
    void watch(ListWatcher* watcher) { watcher_ = watcher; }

private:
    class StreamCursor;

    // The numbers of a line whose digits wrapped. Written only when a number is long enough to
    // wrap, so that the short numbers of a common list cost nothing more.
    struct WrapNotes {
        std::size_t line = 0;
        std::uint8_t numbers = 0; // bit i for number i

        void mark(std::size_t on_line, std::size_t index)
        {
            if (line != on_line) {
                line = on_line;
                numbers = 0;
            }
            numbers = static_cast<std::uint8_t>(numbers | 1u << index);
        }
    };

    static constexpr std::size_t buffer_size = 64 * 1024;
    // Room behind the text for the LF that a last line may lack, and for reading eight bytes at
    // a time up to the end of a line.
    static constexpr std::size_t padding = 16;

    void start(ByteSource& source);
    bool whole_line_ready();
    bool refill();
    std::optional<ChannelEntry> scan_overlong_line();
    std::optional<ChannelEntry> end_with(ListEnd reason);
    void watch_carriage_returns(std::string_view raw);

    File file_;
    DescriptorSource file_source_{-1};
    ByteSource* source_ = nullptr;
    bool source_done_ = true;
    bool met_ctrl_z_ = false;
    std::size_t pos_ = 0;      // the next character to read
    std::size_t complete_ = 0; // just past the last LF in the buffer: lines before it are whole
    std::size_t end_ = 0;      // just past the text in the buffer
    std::size_t line_number_ = 0;
    ListEnd end_reason_ = ListEnd::not_ended;
    WrapNotes wraps_;
    ListWatcher* watcher_ = nullptr;
    std::size_t watched_lfs_ = 0;     // LFs in the text shown to the watcher so far
    std::size_t pending_cr_line_ = 0; // the line of a CR that ended the last block; 0 for none
    // Left unset, so that a short list touches only the pages its text fills; refill() sets the
    // padding behind the text it reads.
    std::array<char, buffer_size + padding> buffer_;
};

} // namespace zt
