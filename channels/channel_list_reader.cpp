#include "channels/channel_list_reader.hpp"

#include <bit>
#include <cstring>

namespace zt {

namespace {

constexpr char ctrl_z_byte = 26;
constexpr char carriage_return = 13;
constexpr int end_of_text = -1;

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

// One more digit on a digit run's magnitude. Past 2^36 only the low 32 bits are kept, beside the
// 2^36 bit that marks a run too long for any field, so a run of any length keeps the value
// modulo 2^32 that the list gives it.
constexpr std::uint64_t gather_digit(std::uint64_t magnitude, int c)
{
    constexpr std::uint64_t huge = std::uint64_t{1} << 36;
    magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - '0');
    return magnitude < huge ? magnitude : (magnitude & 0xFFFFFFFFu) | huge;
}

// The largest magnitude each number takes without wrapping: the channel keeps 16 bits, the
// values 32. A "-" allows one more (-32768, -2147483648).
constexpr std::array<std::uint64_t, 3> largest_magnitude{32767, 2147483647, 2147483647};

// Which number of which line a digit run is, and where to note that its digits wrap. The scan
// asks only about runs that can wrap (a channel over 32767, a run of more than eight digits),
// so the short numbers of a common list cost nothing more.
template <typename Wraps> struct NumberSite {
    Wraps& wraps;
    std::size_t line;
    std::size_t index;
    bool negative;

    // Notes the run when its magnitude (see gather_digit) is more than its field holds.
    void check(std::uint64_t magnitude) const
    {
        if (magnitude > largest_magnitude[index] + (negative ? 1u : 0u)) {
            wraps.mark(line, index);
        }
    }
};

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
    // Every byte is copied and a CR is then written over: no branch on the text, whose CRs
    // come at every line end of a CR LF list.
    for (const char* in = out + 1; in != data + size; ++in) {
        *out = *in;
        out += *in != carriage_return ? 1 : 0;
    }
    return static_cast<std::size_t>(out - data);
}

// Just past the last LF of data[0, size), or 0 when there is none.
std::size_t past_last_lf(const char* data, std::size_t size)
{
    while (size != 0 && data[size - 1] != '\n') {
        --size;
    }
    return size;
}

// A line that stands whole in the buffer. Its LF stops every loop, so none needs a bound.
class LineCursor {
public:
    explicit LineCursor(const char* at) : at_(at) {}

    [[nodiscard]] int peek() const { return static_cast<unsigned char>(*at_); }
    void advance() { ++at_; }
    void skip_blanks()
    {
        while (is_blank(peek())) {
            ++at_;
        }
    }
    // The digits standing here (at least one), eight at a time: the bytes are read as one
    // little-endian word, the first non-digit is found by its bits, and the digits before it are
    // combined pairwise, then in fours, then in eights. The bytes read past the line's LF are
    // never used; the buffer has room for them. A run of more than eight digits is shown to
    // `site`.
    template <typename Site> std::uint32_t take_digits(const Site& site)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, at_, sizeof word);
        word ^= 0x3030303030303030u; // a digit byte becomes its value, 0 to 9
        // A byte is no digit when its upper half is set, or when adding 6 sets it (10 to 15).
        // A carry out of such a byte can only spoil the bytes behind it, which are not used.
        const std::uint64_t not_digit = (word | (word + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
        const auto count = static_cast<unsigned>(std::countr_zero(not_digit)) / 8;
        std::uint64_t v = word << (8 * (8 - count)); // leading zero digits fill the low bytes
        v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
        v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
        v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
        at_ += count;
        if (is_digit(peek())) { // a ninth digit and more, wrapping modulo 2^32
            do {
                v = gather_digit(v, *at_++);
            } while (is_digit(peek()));
            site.check(v);
        }
        return static_cast<std::uint32_t>(v);
    }
    [[nodiscard]] const char* position() const { return at_; }

private:
    const char* at_;
};

// Reads the three numbers of an entry from where the cursor stands. Gives ListEnd::not_ended
// when all three were read, otherwise why the line is not an entry. Numbers whose digits wrap
// are marked in `wraps` under `line`.
template <typename Cursor, typename Wraps>
ListEnd scan_entry(Cursor& cursor, std::array<std::uint32_t, 3>& numbers, Wraps& wraps,
                   std::size_t line)
{
#pragma GCC unroll 3
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        cursor.skip_blanks();
        bool negative = false;
        if (!is_digit(cursor.peek())) [[unlikely]] { // signs first, or no number at all
            const int first = cursor.peek();
            negative = first == '-';
            if (negative) {
                cursor.advance();
            }
            if (cursor.peek() == '+') {
                cursor.advance();
            }
            if (!is_digit(cursor.peek())) {
                return first == '-' || first == '+'            ? ListEnd::sign_without_digit
                       : first != '\n' && first != end_of_text ? ListEnd::not_a_number
                       : i == 0                                ? ListEnd::blank_line
                                                               : ListEnd::too_few_numbers;
            }
        }
        const NumberSite<Wraps> site{wraps, line, i, negative};
        const std::uint32_t value = cursor.take_digits(site);
        numbers[i] = negative ? 0u - value : value;
        if (i == 0 && value > largest_magnitude[0]) [[unlikely]] {
            site.check(value);
        }
    }
    return ListEnd::not_ended;
}

ChannelEntry make_entry(const std::array<std::uint32_t, 3>& numbers)
{
    return ChannelEntry{static_cast<std::int16_t>(static_cast<std::uint16_t>(numbers[0])),
                        static_cast<std::int32_t>(numbers[1]),
                        static_cast<std::int32_t>(numbers[2])};
}

} // namespace

// A line longer than the buffer, read a character at a time with the buffer refilled under it.
class ChannelListReader::StreamCursor {
public:
    explicit StreamCursor(ChannelListReader& reader) : r_(reader) {}

    int peek()
    {
        if (r_.pos_ == r_.end_ && !r_.refill()) {
            return end_of_text;
        }
        return static_cast<unsigned char>(r_.buffer_[r_.pos_]);
    }
    void advance() { ++r_.pos_; }
    void skip_blanks()
    {
        while (is_blank(peek())) {
            advance();
        }
    }
    template <typename Site> std::uint32_t take_digits(const Site& site)
    {
        std::uint64_t magnitude = 0;
        for (int c = peek(); is_digit(c); c = peek()) {
            magnitude = gather_digit(magnitude, c);
            advance();
        }
        site.check(magnitude);
        return static_cast<std::uint32_t>(magnitude);
    }
    void skip_rest_of_line()
    {
        do {
            const char* from = r_.buffer_.data() + r_.pos_;
            if (const void* lf = std::memchr(from, '\n', r_.end_ - r_.pos_)) {
                r_.pos_ += static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
                return;
            }
            r_.pos_ = r_.end_;
        } while (r_.refill());
    }

private:
    ChannelListReader& r_;
};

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
    complete_ = 0;
    end_ = 0;
    line_number_ = 0;
    end_reason_ = ListEnd::not_ended;
    wraps_ = {};
    watched_lfs_ = 0;
    pending_cr_line_ = 0;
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
    if (!whole_line_ready()) {
        if (pos_ == end_) {
            return end_with(met_ctrl_z_ ? ListEnd::ctrl_z : ListEnd::end_of_file);
        }
        return scan_overlong_line();
    }
    ++line_number_;
    LineCursor cursor(buffer_.data() + pos_);
    std::array<std::uint32_t, 3> numbers{};
    if (const ListEnd failure = scan_entry(cursor, numbers, wraps_, line_number_);
        failure != ListEnd::not_ended) {
        return end_with(failure);
    }
    const char* rest = cursor.position();
    if (*rest != '\n') {
        rest = static_cast<const char*>(
            std::memchr(rest, '\n', static_cast<std::size_t>(buffer_.data() + complete_ - rest)));
    }
    pos_ = static_cast<std::size_t>(rest - buffer_.data()) + 1;
    return make_entry(numbers);
}

std::optional<ChannelEntry> ChannelListReader::scan_overlong_line()
{
    ++line_number_;
    StreamCursor cursor(*this);
    std::array<std::uint32_t, 3> numbers{};
    if (const ListEnd failure = scan_entry(cursor, numbers, wraps_, line_number_);
        failure != ListEnd::not_ended) {
        return end_with(failure);
    }
    cursor.skip_rest_of_line();
    return make_entry(numbers);
}

std::optional<ChannelEntry> ChannelListReader::end_with(ListEnd reason)
{
    end_reason_ = reason;
    return std::nullopt;
}

// True when a whole line, up to and including its LF, stands in the buffer at pos_. False at
// the end of the text, or when the line is longer than the buffer.
bool ChannelListReader::whole_line_ready()
{
    while (pos_ == complete_) {
        if (!refill()) {
            return false;
        }
    }
    return true;
}

// Moves the unread text to the front of the buffer and reads more behind it. At the end of the
// file a last line without LF is given one, so that it reads like any other. False when nothing
// could be added: the text has ended, or the buffer is full.
bool ChannelListReader::refill()
{
    if (pos_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        complete_ = complete_ > pos_ ? complete_ - pos_ : 0;
        end_ -= pos_;
        pos_ = 0;
    }
    while (!source_done_ && end_ < buffer_size) {
        char* const free = buffer_.data() + end_;
        std::size_t got = source_->read({free, buffer_size - end_});
        if (got == 0) {
            source_done_ = true;
            break;
        }
        if (watcher_ != nullptr) {
            watch_carriage_returns({free, got});
        }
        got = clean_block(free, got, met_ctrl_z_);
        source_done_ = met_ctrl_z_;
        if (const std::size_t whole = past_last_lf(free, got); whole != 0) {
            complete_ = end_ + whole;
        }
        end_ += got;
        std::memset(buffer_.data() + end_, 0, padding);
        if (got != 0) {
            return true;
        }
    }
    if (source_done_ && complete_ != end_) {
        buffer_[end_++] = '\n';
        complete_ = end_;
        return true;
    }
    return false;
}

// Shows the watcher every CR that stands before something other than an LF, with the number of
// its line. A run of CRs counts as one; a CR at the very end of the text stands before nothing.
void ChannelListReader::watch_carriage_returns(std::string_view raw)
{
    for (const char c : raw) {
        if (c == ctrl_z_byte) {
            return;
        }
        if (c == carriage_return) {
            pending_cr_line_ = watched_lfs_ + 1;
            continue;
        }
        if (pending_cr_line_ != 0 && c != '\n') {
            watcher_->stray_carriage_return(pending_cr_line_);
        }
        pending_cr_line_ = 0;
        watched_lfs_ += c == '\n' ? 1 : 0;
    }
}

} // namespace zt
