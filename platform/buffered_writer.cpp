/*
 * Gathers text in blocks for a sink and turns bytes into hex pairs by table lookup.
 */
#include "platform/buffered_writer.hpp"

#include <algorithm>
#include <cstring>

namespace zt {

void write_hex_groups(char* out, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes) {
        std::memcpy(out, hex_groups[b].data(), 4);
        out += 3;
    }
}

std::string hex_text(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t b : bytes) {
        text.append(hex_groups[b].data(), 3);
    }
    if (!text.empty()) {
        text.pop_back(); // the last group's space
    }
    return text;
}

void BufferedWriter::put(std::string_view text)
{
    while (!text.empty()) {
        if (used_ >= buffer_size_) { // beyond it only after a reservation larger than it
            flush();
        }
        // With blocks of 5 and "one\n" held, "two\n" gives one byte now and the rest after the
        // flush.
        const std::size_t n = std::min(text.size(), buffer_size_ - used_);
        std::memcpy(buffer_.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void BufferedWriter::flush()
{
    if (used_ != 0 && !failed_) {
        failed_ = !sink_.write({buffer_.get(), used_});
    }
    // Emptied even when the write failed or was skipped: put() would otherwise find no room, copy
    // nothing and loop forever.
    used_ = 0;
}

} // namespace zt
