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
    BufferedWriter(ByteSink& sink, bool flush_each_line)
        : sink_(sink), flush_each_line_(flush_each_line)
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
    // "XX " for every byte (see write_hex_groups), any number of them: a piece at a time that
    // fits the buffer.
    void put_hex_groups(std::span<const std::uint8_t> bytes)
    {
        constexpr std::size_t piece = (buffer_size - 1) / 3;
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), piece);
            write_hex_groups(reserve(3 * n + 1), bytes.first(n));
            commit(3 * n);
            bytes = bytes.subspan(n);
        }
    }
    // A line of `size` characters that `fill` (called with where they go) writes in place,
    // then a line end. `fill` has room for two characters more, which it may write over.
    template <typename Fill> void put_line_of(std::size_t size, Fill&& fill)
    {
        char* const line = reserve(size + 2);
        fill(line);
        line[size] = '\n';
        commit(size + 1);
        if (flush_each_line_) {
            flush();
        }
    }

    // Room for `size` bytes (at most the buffer's 64 KiB) to be filled and then taken with
    // commit(): a caller may format straight into the output.
    char* reserve(std::size_t size)
    {
        if (buffer_.size() - used_ < size) {
            flush();
        }
        return buffer_.data() + used_;
    }
    void commit(std::size_t size) { used_ += size; }

    void flush();
    [[nodiscard]] bool failed() const { return failed_; }

private:
    static constexpr std::size_t buffer_size = writer_buffer_size;

    ByteSink& sink_;
    bool flush_each_line_;
    bool failed_ = false;
    std::size_t used_ = 0;
    // Left unset: only the bytes written are ever read, so its pages are touched only as output
    // reaches them.
    std::array<char, buffer_size> buffer_;
};

// Text written through a BufferedWriter into a string. The writer, with its buffer, is kept on
// the heap, so that a caller may hold one of these on the stack.
class StringWriter {
public:
    StringWriter() : writer_(std::make_unique<BufferedWriter>(sink_, false)) {}
    BufferedWriter& writer() { return *writer_; }
    // Everything written so far.
    std::string take()
    {
        writer_->flush();
        return sink_.text();
    }

private:
    StringSink sink_;
    std::unique_ptr<BufferedWriter> writer_;
};

} // namespace zt
