#include "channels/channel_record.hpp"

#include "platform/little_endian.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zt {

namespace {

constexpr std::uint32_t field_mask(const DigitField& field)
{
    return (1u << field.width) - 1;
}

// The value's distance from the field's base, wrapping modulo 2^32.
constexpr std::int32_t distance_from_base(const ValueField& field, std::int32_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) -
                                     static_cast<std::uint32_t>(field.base));
}

// The bytes every block has, whatever its value: the digit marks and the closing bytes, byte 0
// lowest.
constexpr std::uint64_t block_marks = [] {
    std::uint64_t marks = 0;
    for (std::size_t i = 0; i < digit_fields.size(); ++i) {
        marks |= std::uint64_t{digit_mark} << (8 * i);
    }
    for (std::size_t i = 0; i < closing_bytes.size(); ++i) {
        marks |= std::uint64_t{closing_bytes[i]} << (8 * (digit_fields.size() + i));
    }
    return marks;
}();

// A count of 0 or more as its digit fields, byte 0 lowest: each field's bits of the count taken
// where they stand and moved up to their byte.
constexpr std::uint64_t fields_of(std::uint32_t count)
{
    std::uint64_t fields = 0;
    for (std::size_t i = 0; i < digit_fields.size(); ++i) {
        const DigitField& field = digit_fields[i];
        const unsigned low = field.part_shift + field.shift;
        fields |= (count & std::uint64_t{field_mask(field)} << low) << (8 * i - low);
    }
    return fields;
}

// The block of `value` as one word, byte 0 lowest: the digit fields below their marks.
constexpr std::uint64_t block_word(std::int32_t value)
{
    const std::int32_t step_count = divide_toward_zero(value, step_size);
    if (step_count >= 0) [[likely]] { // the truncating divisions are then plain shifts
        return block_marks | fields_of(static_cast<std::uint32_t>(step_count));
    }
    std::uint64_t word = block_marks;
    for (std::size_t i = 0; i < digit_fields.size(); ++i) {
        const DigitField& field = digit_fields[i];
        // The masks act on the two's-complement pattern, taken on an unsigned copy.
        const auto part =
            static_cast<std::uint32_t>(divide_toward_zero(step_count, 1u << field.part_shift));
        word |= std::uint64_t{part >> field.shift & field_mask(field)} << (8 * i);
    }
    return word;
}

void encode_into(std::uint8_t* block, std::int32_t value)
{
    store_little_endian_64(block, block_word(value));
}

} // namespace

ChannelRecord encode_channel(const ChannelEntry& entry)
{
    ChannelRecord record;
    encode_into(record.data() + second_value_field.offset,
                distance_from_base(second_value_field, entry.second_value));
    encode_into(record.data() + first_value_field.offset,
                distance_from_base(first_value_field, entry.first_value));
    return record;
}

std::optional<std::uint32_t> decode_block(std::span<const std::uint8_t, 8> block)
{
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < digit_fields.size(); ++i) {
        const DigitField& field = digit_fields[i];
        const std::uint32_t bits = block[i] & 0x0Fu;
        if ((block[i] & 0xF0u) != digit_mark || bits > field_mask(field)) {
            return std::nullopt;
        }
        count |= bits << (field.part_shift + field.shift);
    }
    if (!std::equal(closing_bytes.begin(), closing_bytes.end(),
                    block.begin() + static_cast<std::ptrdiff_t>(digit_fields.size()))) {
        return std::nullopt;
    }
    return count;
}

namespace {

// A count of at most 2^18 - 1 steps from a base of at most 216000: well inside 32 bits.
std::int32_t reading_of(const ValueField& field, std::uint32_t count)
{
    return static_cast<std::int32_t>(count) * step_size + field.base;
}

std::optional<std::int32_t> decode_value(const ValueField& field,
                                         std::span<const std::uint8_t, 16> record)
{
    const auto count = decode_block(record.subspan(field.offset).first<8>());
    if (!count) {
        return std::nullopt;
    }
    return reading_of(field, *count);
}

} // namespace

std::optional<RecordReading> decode_record(std::span<const std::uint8_t, 16> record)
{
    const auto first = decode_value(first_value_field, record);
    const auto second = decode_value(second_value_field, record);
    if (!first || !second) {
        return std::nullopt;
    }
    return RecordReading{*first, *second};
}

std::int32_t read_back(const ValueField& field, std::int32_t value)
{
    CodeBlock block;
    encode_into(block.data(), distance_from_base(field, value));
    // Every block the encoder makes is well-formed.
    return reading_of(field, decode_block(block).value_or(0));
}

std::int64_t steps_from_base(const ValueField& field, std::int32_t value)
{
    return (std::int64_t{value} - field.base) / step_size;
}

} // namespace zt
