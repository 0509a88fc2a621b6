// The console: standard output written through a buffer, standard input read as answer lines.
#pragma once

#include "platform/byte_stream.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zt {

// Text to standard output. It is written out before every read of standard input (the prompt
// is on the screen before the program waits) and, when the output is a terminal, at every line
// end; into a pipe or a file it goes in large blocks. Once a write fails, the rest is dropped
// and failed() tells.
class ConsoleOutput {
public:
    ConsoleOutput(ByteSink& sink, bool flush_each_line)
        : sink_(sink), flush_each_line_(flush_each_line)
    {
    }
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;
    ~ConsoleOutput() { flush(); }

    void put(std::string_view text);
    // Room for `size` bytes (at most 64 KiB) in the buffer, to be filled and then taken with
    // commit(). Lets a caller format straight into the output.
    char* reserve(std::size_t size)
    {
        if (buffer_.size() - used_ < size) {
            flush();
        }
        return buffer_.data() + used_;
    }
    void commit(std::size_t size) { used_ += size; }
    // A line end: "\n", which a text-mode console on Windows turns into CR LF.
    void end_line()
    {
        *reserve(1) = '\n';
        commit(1);
        if (flush_each_line_) {
            flush();
        }
    }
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

// Answer lines from standard input, read by the program's text rules: every CR is dropped, a
// byte 26 ends the input, LF ends a line. Lines of any length are read whole.
class ConsoleInput {
public:
    explicit ConsoleInput(ByteSource& source) : source_(source) {}

    // Reads the next line and hands its characters, without the LF, to `take` one by one, so
    // that a line of any length needs no room of its own. A last line that ends at the end of
    // the input still counts; false only when the input ends before any character of a line.
    template <typename Take> bool scan_line(Take take);

    // Reads the next line, without its LF, into `line`; true and false as scan_line().
    bool read_line(std::string& line);

private:
    bool fill();

    ByteSource& source_;
    bool ended_ = false;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::array<char, 4096> buffer_; // only the bytes read are ever looked at
};

template <typename Take> bool ConsoleInput::scan_line(Take take)
{
    bool any = false;
    while (pos_ != end_ || fill()) {
        const char c = buffer_[pos_++];
        if (c == 26) {
            ended_ = true;
            pos_ = end_;
            return any;
        }
        if (c == '\r') {
            continue;
        }
        any = true;
        if (c == '\n') {
            return true;
        }
        take(c);
    }
    return any;
}

} // namespace zt
