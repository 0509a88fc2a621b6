// Text output through a buffer: console lines, echo lines, diagnostics.
#pragma once

#include "platform/byte_stream.hpp"

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zt {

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
    // "XX " for every byte (see write_hex_groups).
    void put_hex_groups(std::span<const std::uint8_t> bytes)
    {
        write_hex_groups(reserve(3 * bytes.size() + 1), bytes);
        commit(3 * bytes.size());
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
    static constexpr std::size_t buffer_size = 64 * 1024;

    ByteSink& sink_;
    bool flush_each_line_;
    bool failed_ = false;
    std::size_t used_ = 0;
    // Left unset: only the bytes written are ever read, so its pages are touched only as output
    // reaches them.
    std::array<char, buffer_size> buffer_;
};

} // namespace zt
