#include "channels/channel_record.hpp"

#include <algorithm>

namespace zt {

namespace {

// The digit byte holding the low four bits of `bits`, whatever the sign of what they came from.
constexpr std::uint8_t digit(std::int32_t bits)
{
    return static_cast<std::uint8_t>(digit_mark | (static_cast<std::uint32_t>(bits) & 0x0Fu));
}

} // namespace

CodeBlock encode_block(std::int32_t value)
{
    // C++ signed division truncates toward zero, which is the rule; the masks act on the
    // two's-complement pattern, taken here on unsigned copies.
    const std::int32_t step_count = value / step_size;
    const auto low_part = static_cast<std::int32_t>(static_cast<std::uint32_t>(step_count) & 0x3Fu);
    const std::int32_t high_part = step_count / 64;
    const auto high_byte = static_cast<std::int32_t>(static_cast<std::uint32_t>(high_part) & 0xFFu);

    return CodeBlock{digit(low_part),       digit(low_part / 16),   digit(high_part),
                     digit(high_byte / 16), digit(high_part / 256), closing_bytes[0],
                     closing_bytes[1],      closing_bytes[2]};
}

ChannelRecord encode_channel(const ChannelEntry& entry)
{
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.first_value) -
                                  static_cast<std::uint32_t>(first_value_base));
    const CodeBlock second = encode_block(entry.second_value);
    const CodeBlock first = encode_block(difference);

    ChannelRecord record{};
    std::copy(second.begin(), second.end(), record.begin());
    std::copy(first.begin(), first.end(), record.begin() + second.size());
    return record;
}

} // namespace zt
