// Answer lines from standard input, read by the program's text rules: every CR is dropped, a
// byte 26 ends the input, LF ends a line. Lines of any length are read whole.
#pragma once

#include "platform/byte_stream.hpp"
#include "platform/text_bytes.hpp"

#include <array>
#include <cstddef>

namespace zt {

class ConsoleInput {
public:
    explicit ConsoleInput(ByteSource& source) : source_(source) {}

    // Reads the next line and hands its characters, without the LF, to `take` one by one, so
    // that a line of any length needs no room of its own. A last line that ends at the end of
    // the input still counts; false only when the input ends before any character of a line.
    // A failure to read is the end of the input, and after a byte 26 nothing more is read.
    template <typename Take> bool scan_line(Take take);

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
        if (c == text_bytes::end_of_text) {
            ended_ = true;
            pos_ = end_;
            return any;
        }
        if (c == text_bytes::carriage_return) {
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
