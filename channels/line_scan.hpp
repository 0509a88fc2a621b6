// The scan of a line that stands whole in the reader's buffer: the rules of a number, and the
// fast ways of following them, each in one small function with its contract. The reader's own
// slower paths (channels/channel_list_reader.cpp) follow the same rules through scan_numbers()
// with a cursor of their own; the tests hold the fast steps to plain twins. It is a part of the
// reader, for the reader and its tests alone: what a line's bytes are, others take from
// platform/text_bytes.hpp, and how a line splits, from split_line().
#pragma once

#include "channels/channel_entry.hpp"
#include "platform/little_endian.hpp"
#include "platform/text_bytes.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zt {

namespace line_scan {

using text_bytes::carriage_return;
using text_bytes::is_blank; // a number never continues on the next line: LF is no blank
using text_bytes::is_digit;
inline constexpr int no_character = -1; // what a cursor shows when the text has run out

// One more digit on a digit run's magnitude. Past 2^36 only the low 32 bits are kept, beside the
// 2^36 bit that marks a run too long for any field, so a run of any length keeps the value
// modulo 2^32 that the list gives it and still reads as too large for its field.
constexpr std::uint64_t gather_digit(std::uint64_t magnitude, int c)
{
    constexpr std::uint64_t huge = std::uint64_t{1} << 36;
    magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - '0');
    return magnitude < huge ? magnitude : (magnitude & 0xFFFFFFFFu) | huge;
}

// The largest magnitude each number takes without wrapping: the channel keeps 16 bits, the
// values 32. A "-" allows one more (-32768, -2147483648).
inline constexpr std::array<std::uint64_t, 3> largest_magnitude{32767, 2147483647, 2147483647};

// The value of eight digit values, one a byte, the first digit in the lowest byte: pairs, then
// fours, then the eight combined by multiplying each lane's lower half up.
constexpr std::uint32_t combine_eight_digits(std::uint64_t v)
{
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFu);
}

// The same for four digit values.
constexpr std::uint32_t combine_four_digits(std::uint32_t v)
{
    v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
    return (v * 100 + (v >> 16)) & 0x0000FFFFu;
}

struct DigitRun {
    std::uint32_t value = 0; // the digits' value
    unsigned count = 0;      // how many digits, 1 to 8
};

// The value of the decimal digits at `p`, at most eight, and how many there are. REQUIRES: a
// digit at p, and eight readable bytes there; the bytes behind the first non-digit are read but
// never used.
// The bytes are read as one little-endian word, the first non-digit is found by its bits, and the
// digits before it are combined pairwise, then in fours, then in eights.
inline DigitRun take_up_to_eight_digits(const char* p)
{
    std::uint64_t word = load_little_endian_64(p) ^ 0x3030303030303030u; // digits become 0 to 9
    // A byte is no digit when its upper half is set, or when adding 6 sets it (10 to 15). A
    // carry out of such a byte can only spoil the bytes behind it, which are not used.
    const std::uint64_t not_digit = (word | (word + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    const auto count = static_cast<unsigned>(std::countr_zero(not_digit)) / 8; // 1 to 8
    // Leading zero digits fill the low bytes.
    return {combine_eight_digits(word << (8 * (8 - count))), count};
}

// The same for at most four digits. REQUIRES: a digit at p, and four readable bytes there. The
// count needs no test for four digits: the 32 bits stand below a set bit 32, which the count of
// trailing zeros always meets.
inline DigitRun take_up_to_four_digits(const char* p)
{
    std::uint32_t word = load_little_endian_32(p) ^ 0x30303030u;
    const std::uint32_t not_digit = (word | (word + 0x06060606u)) & 0xF0F0F0F0u;
    const auto count =
        static_cast<unsigned>(std::countr_zero(not_digit | std::uint64_t{1} << 32)) / 8; // 1 to 4
    return {combine_four_digits(word << (8 * (4 - count))), count}; // leading zeros, low bytes
}

// The digits of eight bytes as a mask, bit i for byte i. REQUIRES: no byte of `word` (byte 0
// lowest) at 0x80 or above, so that no sum below carries out of its byte.
constexpr std::uint32_t digit_mask(std::uint64_t word)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    const std::uint64_t from_zero = word + 0x5050505050505050u; // bit 7 set from '0' up
    const std::uint64_t past_nine = word + 0x4646464646464646u; // bit 7 set from ':' up
    const std::uint64_t digits = from_zero & ~past_nine & high_bits;
    // Bit 7 of byte i goes to bit 56 + i: the products of the other bytes fall elsewhere.
    return static_cast<std::uint32_t>(((digits >> 7) * 0x0102040810204080u) >> 56);
}

// The value of the `count` digits at p (1 to 8). REQUIRES: eight readable bytes at p.
inline std::uint32_t value_of_digits(const char* p, unsigned count)
{
    const std::uint64_t v = load_little_endian_64(p) ^ 0x3030303030303030u;
    return combine_eight_digits(v << (8 * (8 - count))); // leading zeros fill the low bytes
}

// The value of the `count` digits at p (1 to 4). REQUIRES: four readable bytes at p.
inline std::uint32_t value_of_few_digits(const char* p, unsigned count)
{
    const std::uint32_t v = load_little_endian_32(p);
    return combine_four_digits((v ^ 0x30303030u) << (8 * (4 - count))); // leading zeros, low
}

// Where the lowest set bit of `bits` stands. REQUIRES: bits != 0.
constexpr unsigned lowest_bit(std::uint64_t bits)
{
    return static_cast<unsigned>(std::countr_zero(bits | 1ull << 63)); // never asked of 0
}

inline constexpr std::size_t simple_line_window = 24;

// A line of the simplest shape, which nearly every program that writes lists writes: one to
// four digits, a space, one to eight digits, a space, one to eight digits, then LF or CR LF.
// Its three numbers are found from one mask of the digits of its first 24 bytes rather than a
// character after another, so that where the next line begins is known before this line's
// values are worked out. Gives where the next line begins, with the numbers in `numbers`;
// nullptr, with `numbers` of no use, for a line of any other shape. REQUIRES: 32 readable bytes
// at p.
inline const char* scan_simple_line(const char* p, std::array<std::uint32_t, 3>& numbers)
{
    const std::uint64_t w0 = load_little_endian_64(p);
    const std::uint64_t w1 = load_little_endian_64(p + 8);
    const std::uint64_t w2 = load_little_endian_64(p + 16);
    if (((w0 | w1 | w2) & 0x8080808080808080u) != 0) [[unlikely]] {
        return nullptr;
    }
    const std::uint32_t digits = digit_mask(w0) | digit_mask(w1) << 8 | digit_mask(w2) << 16;
    // The first three characters that are no digits end the three numbers, each found from the
    // mask alone: the next line's place does not wait for this line's values.
    const std::uint64_t others = ~std::uint64_t{digits};
    const std::uint64_t after_first = others & (others - 1);
    const std::uint64_t after_second = after_first & (after_first - 1);
    const unsigned channel_end = lowest_bit(others);
    const unsigned first_end = lowest_bit(after_first);
    const unsigned end = lowest_bit(after_second);
    const unsigned first = channel_end + 1;
    const unsigned second = first_end + 1;
    const unsigned channel_digits = channel_end;
    const unsigned first_digits = first_end - first;
    const unsigned second_digits = end - second;
    const bool numbers_fit = channel_digits - 1 < 4 && first_digits - 1 < 8 &&
                             second_digits - 1 < 8 && p[channel_end] == ' ' && p[first_end] == ' ';
    if (!numbers_fit) [[unlikely]] {
        return nullptr;
    }
    const char* next = nullptr;
    if (p[end] == '\n') [[likely]] {
        next = p + end + 1;
    } else if (p[end] == carriage_return && p[end + 1] == '\n') {
        next = p + end + 2;
    } else {
        return nullptr;
    }
    numbers[0] = value_of_few_digits(p, channel_digits);
    numbers[1] = value_of_digits(p + first, first_digits);
    numbers[2] = value_of_digits(p + second, second_digits);
    return next;
}

// How a scan of a line's numbers came out.
enum class Scan : std::uint8_t {
    entry,
    blank_line,
    not_a_number,
    sign_without_digit,
    too_few_numbers,
    met_carriage_return, // a CR stood where the line cursor looked: the line is read again
};

// Takes the digits of number `index` (0 the channel, 1 the first value, 2 the second) where the
// cursor stands, at least one, into `number`, negated when `negative`, and marks the number in
// `wrapped` when it does not fit its field.
template <std::size_t index, typename Cursor>
void take_number(Cursor& cursor, bool negative, std::uint32_t& number, std::uint8_t& wrapped)
{
    // A channel has few digits, a value many: each is taken the way that suits it.
    const std::uint64_t magnitude = index == 0 ? cursor.take_few_digits() : cursor.take_digits();
    if (magnitude > largest_magnitude[index] + (negative ? 1u : 0u)) [[unlikely]] {
        wrapped = static_cast<std::uint8_t>(wrapped | 1u << index);
    }
    const auto value = static_cast<std::uint32_t>(magnitude);
    number = negative ? 0u - value : value;
}

// Reads number `index` of an entry from where the cursor stands: blanks, an optional "-", an
// optional "+", digits.
template <std::size_t index, typename Cursor>
Scan scan_number(Cursor& cursor, std::uint32_t& number, std::uint8_t& wrapped)
{
    cursor.skip_blanks();
    if (is_digit(cursor.peek())) [[likely]] {
        take_number<index>(cursor, false, number, wrapped);
        return Scan::entry;
    }
    const int first = cursor.peek();
    const bool negative = first == '-';
    if (negative) {
        cursor.advance();
    }
    if (cursor.peek() == '+') {
        cursor.advance();
    }
    if (const int next = cursor.peek(); !is_digit(next)) {
        return next == carriage_return                  ? Scan::met_carriage_return
               : first == '-' || first == '+'           ? Scan::sign_without_digit
               : first != '\n' && first != no_character ? Scan::not_a_number
               : index == 0                             ? Scan::blank_line
                                                        : Scan::too_few_numbers;
    }
    take_number<index>(cursor, negative, number, wrapped);
    return Scan::entry;
}

// Reads the three numbers of an entry in turn into `numbers`; the first that is missing ends
// the scan. `found` is how many were read before it ended (3 for an entry).
template <typename Cursor>
Scan scan_numbers(Cursor& cursor, std::array<std::uint32_t, 3>& numbers, std::uint8_t& wrapped,
                  std::size_t& found)
{
    found = 0;
    Scan scan = scan_number<0>(cursor, numbers[0], wrapped);
    if (scan == Scan::entry) {
        found = 1;
        scan = scan_number<1>(cursor, numbers[1], wrapped);
    }
    if (scan == Scan::entry) {
        found = 2;
        scan = scan_number<2>(cursor, numbers[2], wrapped);
    }
    found += scan == Scan::entry ? 1 : 0;
    return scan;
}

template <typename Cursor>
Scan scan_numbers(Cursor& cursor, std::array<std::uint32_t, 3>& numbers, std::uint8_t& wrapped)
{
    std::size_t found = 0; // unused: the compiler drops it
    return scan_numbers(cursor, numbers, wrapped, found);
}

inline ChannelEntry make_entry(const std::array<std::uint32_t, 3>& numbers)
{
    return ChannelEntry{static_cast<std::int16_t>(static_cast<std::uint16_t>(numbers[0])),
                        static_cast<std::int32_t>(numbers[1]),
                        static_cast<std::int32_t>(numbers[2])};
}

// [from, to) without the CRs at its end, which stand before the line's LF.
inline std::string_view without_trailing_crs(const char* from, const char* to)
{
    while (to != from && to[-1] == carriage_return) {
        --to;
    }
    return {from, static_cast<std::size_t>(to - from)};
}

// A line that stands whole in the buffer, read where it stands. Its LF stops every loop, so none
// needs a bound. CRs are shown as they are; the scan hands a line with a CR where it looks to the
// character cursor.
class LineCursor {
public:
    explicit LineCursor(const char* at) : at_(at) {}

    [[nodiscard]] int peek() const { return static_cast<unsigned char>(*at_); }
    void advance() { ++at_; }
    // A loop, so that each blank is a foreseen branch and the next number's digits can be read
    // before the blank itself is: the scan's speed is the length of that chain.
    void skip_blanks()
    {
        while (is_blank(peek())) {
            ++at_;
        }
    }
    // The magnitude of the digit run here (at least one digit); see gather_digit for a run too
    // long for 32 bits. A value's digits are taken eight at a time; the buffer has room for the
    // bytes read past the line's LF.
    std::uint64_t take_digits() { return take_run(take_up_to_eight_digits(at_)); }
    // The same for the one to four digits of a channel, four at a time: no branch depends on
    // how many there are.
    std::uint64_t take_few_digits() { return take_run(take_up_to_four_digits(at_)); }
    [[nodiscard]] const char* position() const { return at_; }

private:
    // Takes the digits `run` read, and one by one those behind them. Asked of the character
    // itself, not of the count: a value has eight digits as often as not, but a ninth hardly
    // ever, so this branch is always foreseen.
    std::uint64_t take_run(DigitRun run)
    {
        at_ += run.count;
        std::uint64_t magnitude = run.value;
        while (is_digit(peek())) {
            magnitude = gather_digit(magnitude, *at_++);
        }
        return magnitude;
    }

    const char* at_;
};

} // namespace line_scan
} // namespace zt
