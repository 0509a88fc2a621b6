#include "bench/bench_support.hpp"

#include <cstdint>

namespace zt::bench {

namespace {

constexpr std::uint64_t step_count_range = 1u << 18; // the counts a block holds as written

} // namespace

ChannelEntry generated_entry(std::size_t i)
{
    const auto channel = static_cast<std::int16_t>(i % 256 + 1);
    const auto first = static_cast<std::int32_t>(216000 + 125 * (i * 7919 % step_count_range));
    const auto second = static_cast<std::int32_t>(125 * (i * 104729 % step_count_range));
    return {channel, first, second};
}

std::string generated_list(std::size_t count, std::string_view line_end, std::string_view remark)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const ChannelEntry entry = generated_entry(i);
        text += std::to_string(entry.channel);
        text += ' ';
        text += std::to_string(entry.first_value);
        text += ' ';
        text += std::to_string(entry.second_value);
        text += remark;
        text += line_end;
    }
    return text;
}

std::vector<ChannelEntry> generated_entries(std::size_t count)
{
    std::vector<ChannelEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(generated_entry(i));
    }
    return entries;
}

} // namespace zt::bench
