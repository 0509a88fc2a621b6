// Text output through a buffer: console lines, echo lines, diagnostics.
#pragma once

#include "platform/buffer_sizes.hpp"
#include "platform/byte_stream.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zt {

// "XX  " for every byte value: the characters of a group and one more, so that a group is one
// four-byte store.
inline constexpr std::array<std::array<char, 4>, 256> hex_groups = [] {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = {digits[b >> 4], digits[b & 0x0F], ' ', ' '};
    }
    return table;
}();

// Writes "XX " for every byte, byte 0 first: two upper-case hex digits and a space, 3 x n
// characters in all. REQUIRES: room for one more character behind them, which may be written
// over (each group is stored as four characters, the next group's store covering the fourth).
void write_hex_groups(char* out, std::span<const std::uint8_t> bytes);

// "F0 F1 FC": the bytes as hex pairs with one space between, as a message shows them.
std::string hex_text(std::span<const std::uint8_t> bytes);

// Text for a sink, written out in blocks: when the buffer is full, at flush(), and, when
// `flush_each_line` is set (a terminal), at every line end. Once a write fails, everything after
// it is dropped and failed() stays true, so a failure can never be forgotten by a later success.
class BufferedWriter {
public:
    // Room for the bytes that reserve() hands out at once: an echo line.
    static constexpr std::size_t largest_reservation = 64;

    // A writer whose blocks hold `buffer_size` bytes (at least one); any size writes the same
    // text, a small one lets short outputs reach the buffer's edges.
    BufferedWriter(ByteSink& sink, bool flush_each_line,
                   std::size_t buffer_size = writer_buffer_size)
        : sink_(sink), flush_each_line_(flush_each_line),
          buffer_size_(std::max<std::size_t>(buffer_size, 1)),
          buffer_(new char[std::max(buffer_size_, largest_reservation)])
    {
    }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    ~BufferedWriter() { flush(); }

    void put(std::string_view text);
    // A line end: "\n", which a text-mode console on Windows turns into CR LF.
    void end_line()
    {
        *reserve(1) = '\n';
        commit(1);
        if (flush_each_line_) {
            flush();
        }
    }
    void put_line(std::string_view text)
    {
        put(text);
        end_line();
    }
    // The number in decimal, with a "-" when negative.
    template <std::integral Number> void put_number(Number n)
    {
        std::array<char, 24> text; // room for any 64-bit number
        const auto result = std::to_chars(text.data(), text.data() + text.size(), n);
        put({text.data(), static_cast<std::size_t>(result.ptr - text.data())});
    }
    // A line of `size` characters that `fill` (called with where they go) writes in place,
    // then a line end. `fill` has room for two characters more, which it may write over.
    template <std::size_t size, typename Fill> void put_line_of(Fill&& fill)
    {
        static_assert(size + 2 <= largest_reservation);
        char* const line = reserve(size + 2);
        fill(line);
        line[size] = '\n';
        commit(size + 1);
        if (flush_each_line_) {
            flush();
        }
    }

    // Room for `size` bytes (at most largest_reservation) to be filled and then taken with
    // commit(): a caller may format straight into the output. What does not fit behind the
    // bytes the buffer holds goes out first; a reservation larger than the whole buffer is
    // written out as a block of its own.
    char* reserve(std::size_t size)
    {
        if (used_ + size > buffer_size_) {
            flush();
        }
        return buffer_.get() + used_;
    }
    void commit(std::size_t size) { used_ += size; }

    void flush();
    [[nodiscard]] bool failed() const { return failed_; }

private:
    ByteSink& sink_;
    bool flush_each_line_;
    bool failed_ = false;
    std::size_t used_ = 0;
    std::size_t buffer_size_;
    // Left unset: only the bytes written are ever read, so its pages are touched only as output
    // reaches them.
    std::unique_ptr<char[]> buffer_;
};

// Text written through a BufferedWriter, of blocks of `buffer_size` bytes, into a string.
class StringWriter {
public:
    explicit StringWriter(std::size_t buffer_size = writer_buffer_size)
        : writer_(sink_, false, buffer_size)
    {
    }
    BufferedWriter& writer() { return writer_; }
    // Everything written so far.
    std::string take()
    {
        writer_.flush();
        return sink_.text();
    }

private:
    StringSink sink_;
    BufferedWriter writer_;
};

} // namespace zt
