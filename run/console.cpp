/*
 * Moves output to its sink and input from its source through fixed buffers, whatever the text's
 * length.
 */
#include "run/console.hpp"

#include <algorithm>
#include <cstring>

namespace zt {

void ConsoleOutput::put(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == buffer_.size()) {
            flush();
        }
        const std::size_t n = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void ConsoleOutput::flush()
{
    if (used_ != 0 && !failed_) {
        failed_ = !sink_.write({buffer_.data(), used_});
    }
    // Emptied even after a failure, so put() always finds room again.
    used_ = 0;
}

bool ConsoleInput::fill()
{
    if (ended_) {
        return false;
    }
    end_ = source_.read(buffer_);
    pos_ = 0;
    // An empty read is final: the source is not asked again.
    ended_ = end_ == 0;
    return !ended_;
}

bool ConsoleInput::read_line(std::string& line)
{
    line.clear();
    return scan_line([&line](char c) { line.push_back(c); });
}

} // namespace zt
