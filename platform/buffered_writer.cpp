#include "platform/buffered_writer.hpp"

#include <algorithm>
#include <cstring>

namespace zt {

namespace {

// "XX  " for every byte value: the characters of a group and one more, so that a group is one
// four-byte store.
constexpr auto hex_groups = [] {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = {digits[b >> 4], digits[b & 0x0F], ' ', ' '};
    }
    return table;
}();

} // namespace

void write_hex_groups(char* out, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes) {
        std::memcpy(out, hex_groups[b].data(), 4);
        out += 3;
    }
}

std::string hex_text(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return {};
    }
    std::string text(3 * bytes.size() + 1, ' ');
    write_hex_groups(text.data(), bytes);
    text.resize(3 * bytes.size() - 1);
    return text;
}

void BufferedWriter::put(std::string_view text)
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

void BufferedWriter::flush()
{
    if (used_ != 0 && !failed_) {
        failed_ = !sink_.write({buffer_.data(), used_});
    }
    used_ = 0;
}

} // namespace zt
