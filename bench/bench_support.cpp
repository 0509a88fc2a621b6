/*
 * Builds pseudo-random channel entries, either as list text or as a vector. Both functions start a
 * new generator from the same fixed seed, so equal counts give the same entries in both forms.
 */
#include "bench/bench_support.hpp"

#include <cstdint>

namespace zt::bench {

namespace {

// The sequence and the choices of bench/generate_list.awk, so that both give the same lists.
class ListGenerator {
public:
    ChannelEntry next(std::size_t i)
    {
        const auto channel = static_cast<std::int16_t>(i % 256 + 1);
        const std::int32_t first = value(216000, 30000000);
        const std::int32_t second = value(0, 30000000);
        return {channel, first, second};
    }

private:
    std::uint64_t next_random()
    {
        // The seed stays below 2^31, so the product fits in 64 bits; starting nonzero under a
        // prime modulus, it never becomes 0.
        seed_ = seed_ * 48271 % 2147483647; // MINSTD
        return seed_;
    }
    std::int32_t value(std::int32_t low, std::int32_t high)
    {
        const auto span = static_cast<std::uint64_t>(high - low);
        // Two draws go into each value, one for the branch and one for the number, so an extra
        // draw would shift all later values. From 216000 to 30000000 the span is 29784000: steps 0
        // to 238272, the last landing on 30000000.
        if (next_random() % 4 != 0) {
            return low + static_cast<std::int32_t>(125 * (next_random() % (span / 125 + 1)));
        }
        return low + static_cast<std::int32_t>(next_random() % (span + 1));
    }

    std::uint64_t seed_ = 20261222;
};

} // namespace

std::string generated_list(std::size_t count, std::string_view line_end, std::string_view remark)
{
    std::string text;
    ListGenerator generator;
    for (std::size_t i = 0; i < count; ++i) {
        const ChannelEntry entry = generator.next(i);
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
    ListGenerator generator;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(generator.next(i));
    }
    return entries;
}

} // namespace zt::bench
