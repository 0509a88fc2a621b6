#include "channels/channel_list_reader.hpp"

#include <cstring>

namespace zt {

namespace {

constexpr char ctrl_z_byte = 26;
constexpr char carriage_return = 13;

constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// White space that may stand before a number. LF is white space too, but it ends the line, and
// a number never continues on the next line.
constexpr bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Applies the text rules to a block as it came from the file: cuts it at a byte 26 and drops
// every CR. Returns the length of what is left.
std::size_t clean_block(char* data, std::size_t size, bool& met_ctrl_z)
{
    if (const void* z = std::memchr(data, ctrl_z_byte, size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(z) - data);
        met_ctrl_z = true;
    }
    char* out = static_cast<char*>(std::memchr(data, carriage_return, size));
    if (out == nullptr) {
        return size;
    }
    for (const char* in = out + 1; in != data + size; ++in) {
        if (*in != carriage_return) {
            *out++ = *in;
        }
    }
    return static_cast<std::size_t>(out - data);
}

} // namespace

bool ChannelListReader::open(const char* name)
{
    close();
    file_ = File::open_for_reading(name);
    if (!file_.valid()) {
        return false;
    }
    file_source_ = DescriptorSource(file_.fd());
    start(file_source_);
    return true;
}

void ChannelListReader::open(ByteSource& source)
{
    close();
    start(source);
}

void ChannelListReader::start(ByteSource& source)
{
    source_ = &source;
    source_done_ = false;
    met_ctrl_z_ = false;
    pos_ = 0;
    end_ = 0;
    line_number_ = 0;
    end_reason_ = ListEnd::not_ended;
}

void ChannelListReader::close()
{
    file_.close();
    source_ = nullptr;
    source_done_ = true;
}

std::optional<ChannelEntry> ChannelListReader::next_entry()
{
    if (end_reason_ != ListEnd::not_ended) {
        return std::nullopt;
    }
    if (peek() == end_of_text) {
        return end_with(met_ctrl_z_ ? ListEnd::ctrl_z : ListEnd::end_of_file);
    }
    ++line_number_;

    std::array<std::uint32_t, 3> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        skip_blanks();
        const int c = peek();
        if (!scan_number(numbers[i])) {
            if (c == '\n' || c == end_of_text) {
                return end_with(i == 0 ? ListEnd::blank_line : ListEnd::too_few_numbers);
            }
            return end_with(c == '-' || c == '+' ? ListEnd::sign_without_digit
                                                 : ListEnd::not_a_number);
        }
    }
    skip_rest_of_line();

    return ChannelEntry{static_cast<std::int16_t>(static_cast<std::uint16_t>(numbers[0])),
                        static_cast<std::int32_t>(numbers[1]),
                        static_cast<std::int32_t>(numbers[2])};
}

std::optional<ChannelEntry> ChannelListReader::end_with(ListEnd reason)
{
    end_reason_ = reason;
    return std::nullopt;
}

int ChannelListReader::peek()
{
    if (pos_ == end_ && !refill()) {
        return end_of_text;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

// Called only when every byte of the buffer has been taken, so the buffer starts afresh.
bool ChannelListReader::refill()
{
    while (!source_done_) {
        std::size_t got = source_->read(buffer_);
        if (got == 0) {
            source_done_ = true;
            break;
        }
        got = clean_block(buffer_.data(), got, met_ctrl_z_);
        source_done_ = met_ctrl_z_;
        pos_ = 0;
        end_ = got;
        if (got != 0) {
            return true;
        }
    }
    return false;
}

void ChannelListReader::skip_blanks()
{
    while (is_blank(peek())) {
        ++pos_;
    }
}

// Takes one number where the next character stands: "-", then "+", both optional, then digits.
// False when no digit follows the signs; the characters taken stay taken, since a failed number
// ends the list.
bool ChannelListReader::scan_number(std::uint32_t& value)
{
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        ++pos_;
    }
    if (peek() == '+') {
        ++pos_;
    }
    if (!is_digit(peek())) {
        return false;
    }
    value = 0;
    do {
        const char* p = buffer_.data() + pos_;
        const char* const stop = buffer_.data() + end_;
        while (p != stop && is_digit(*p)) {
            value = value * 10u + static_cast<std::uint32_t>(*p - '0');
            ++p;
        }
        pos_ = static_cast<std::size_t>(p - buffer_.data());
    } while (pos_ == end_ && refill());
    if (negative) {
        value = 0u - value;
    }
    return true;
}

void ChannelListReader::skip_rest_of_line()
{
    do {
        const char* start = buffer_.data() + pos_;
        if (const void* lf = std::memchr(start, '\n', end_ - pos_)) {
            pos_ = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) + 1;
            return;
        }
        pos_ = end_;
    } while (refill());
}

} // namespace zt
