#include "channels/channel_record.hpp"

#include "channels/record_echo.hpp"

#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

using test::hex;

// The block of any 32-bit value, as a record holds it for its second value, whose steps count
// from 0.
CodeBlock encode_block(std::int32_t value)
{
    const ChannelRecord record = encode_channel({1, first_value_base, value});
    CodeBlock block;
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(second_value_field.offset),
                block.size(), block.begin());
    return block;
}

struct BlockCase {
    std::int32_t value;
    const char* block;
};

TEST(EncodeBlock, GivesTheDocumentedBytes)
{
    const BlockCase cases[] = {
        {0, "F0 F0 F0 F0 F0 FC F3 F0"},
        {10780125, "F1 F2 F3 F4 F5 FC F3 F0"}, // fields 1..5, least significant first
        {999, "F7 F0 F0 F0 F0 FC F3 F0"},      // truncated to 7 steps
        {875, "F7 F0 F0 F0 F0 FC F3 F0"},
        {124, "F0 F0 F0 F0 F0 FC F3 F0"},
        {-124, "F0 F0 F0 F0 F0 FC F3 F0"},
        {32767875, "FF F3 FF FF FF FC F3 F0"}, // 2^18 - 1 steps, the widest count
        {32768000, "F0 F0 F0 F0 F0 FC F3 F0"}, // 2^18 steps wrap to zero
        {-125, "FF F3 F0 F0 F0 FC F3 F0"},     // -1 step
        {-249, "FF F3 F0 F0 F0 FC F3 F0"},
        {-8125, "FF F3 FF FF F0 FC F3 F0"},   // -65 steps: count / 64 truncates to -1
        {-216000, "F0 F0 F5 FE F0 FC F3 F0"}, // -1728 steps
        {std::numeric_limits<std::int32_t>::max(), "FD F1 F3 F9 F8 FC F3 F0"},
        {std::numeric_limits<std::int32_t>::min(), "F3 F2 FD F6 F8 FC F3 F0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(encode_block(c.value)), c.block) << "value " << c.value;
    }
}

TEST(EncodeBlock, DigitFieldsReadBackAsTheCountForEveryCount)
{
    for (std::int32_t count = 0; count < (1 << 18); ++count) {
        const CodeBlock b = encode_block(count * step_size);
        const std::int32_t read_back = (b[0] & 0x0F) | (b[1] & 0x0F) << 4 | (b[2] & 0x0F) << 6 |
                                       (b[3] & 0x0F) << 10 | (b[4] & 0x0F) << 14;
        ASSERT_EQ(read_back, count);
        ASSERT_LE(b[1], 0xF3) << "count " << count;
    }
}

// The quotient as truncating division defines it: the quotient of the magnitudes, negative when
// the dividend is (every divisor here is positive).
std::int64_t truncated_quotient(std::int64_t dividend, std::int64_t divisor)
{
    const std::int64_t q = (dividend < 0 ? -dividend : dividend) / divisor;
    return dividend < 0 ? -q : q;
}

// The lowest `bits` bits of a number's two's-complement form, as a remainder that is never
// negative.
std::int64_t low_bits(std::int64_t n, int bits)
{
    const std::int64_t m = std::int64_t{1} << bits;
    return (n % m + m) % m;
}

// The block of a value worked out directly from the rule, in 64-bit arithmetic that cannot wrap.
CodeBlock direct_block(std::int32_t value)
{
    const std::int64_t count = truncated_quotient(value, 125);
    const std::int64_t low = low_bits(count, 6);
    const std::int64_t high = truncated_quotient(count, 64);
    const auto digit = [](std::int64_t field) { return static_cast<std::uint8_t>(0xF0 + field); };
    return {digit(low_bits(low, 4)),
            digit(low / 16),
            digit(low_bits(high, 4)),
            digit(low_bits(high, 8) / 16),
            digit(low_bits(truncated_quotient(high, 256), 4)),
            0xFC,
            0xF3,
            0xF0};
}

// The difference first_value - 216000 wrapped into 32 bits, worked out without wrapping.
std::int32_t wrapped_difference(std::int32_t first_value)
{
    const std::int64_t d = low_bits(std::int64_t{first_value} - 216000, 32);
    return static_cast<std::int32_t>(d < (std::int64_t{1} << 31) ? d : d - (std::int64_t{1} << 32));
}

// Every 997th value from the smallest to the largest, all values near zero (where every
// remainder of the divisions is met for small negative and positive counts) and near both ends.
std::vector<std::int32_t> sample_of_all_values()
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> values;
    const auto add_range = [&](std::int64_t from, std::int64_t to, std::int64_t step) {
        for (std::int64_t v = from; v <= to; v += step) {
            values.push_back(static_cast<std::int32_t>(v));
        }
    };
    add_range(lowest, highest, 997);
    add_range(-70000, 70000, 1);
    add_range(lowest, lowest + 5000, 1);
    add_range(highest - 5000, highest, 1);
    add_range(first_value_base - 70000, first_value_base + 70000, 1);
    return values;
}

TEST(EncodeBlock, EqualsTheDirectComputationOverASampleOfAll32BitValues)
{
    const std::vector<std::int32_t> values = sample_of_all_values();
    ASSERT_GT(values.size(), 4'000'000u);
    const std::array<std::uint8_t, 3> closing{0xFC, 0xF3, 0xF0};
    for (const std::int32_t v : values) {
        const CodeBlock block = encode_block(v);
        const CodeBlock direct = direct_block(v);
        ASSERT_TRUE(block == direct)
            << "value " << v << ": " << hex(block) << " instead of " << hex(direct);
        ASSERT_TRUE(std::equal(block.begin() + 5, block.end(), closing.begin()))
            << "value " << v << ": " << hex(block);

        const ChannelRecord record = encode_channel({1, v, v});
        CodeBlock first_half{};
        CodeBlock second_half{};
        std::copy_n(record.begin(), 8, first_half.begin());
        std::copy_n(record.begin() + 8, 8, second_half.begin());
        ASSERT_TRUE(first_half == block) << "second value " << v << ": " << hex(record);
        ASSERT_TRUE(second_half == direct_block(wrapped_difference(v)))
            << "first value " << v << ": " << hex(record);
    }
}

struct RecordCase {
    std::int32_t first_value;
    std::int32_t second_value;
    const char* record;
};

TEST(EncodeChannel, PutsTheSecondValueFirstAndTakesTheBaseOffTheFirst)
{
    const RecordCase cases[] = {
        {216000, 0, "F0 F0 F0 F0 F0 FC F3 F0 F0 F0 F0 F0 F0 FC F3 F0"},
        {216125, 10780125, "F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0"},
        {0, 0, "F0 F0 F0 F0 F0 FC F3 F0 F0 F0 F5 FE F0 FC F3 F0"},
        // The difference wraps: the smallest value becomes a large positive one.
        {std::numeric_limits<std::int32_t>::min(), 0,
         "F0 F0 F0 F0 F0 FC F3 F0 FD F1 F8 F7 F8 FC F3 F0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(encode_channel({1, c.first_value, c.second_value})), c.record)
            << "first " << c.first_value << ", second " << c.second_value;
    }
}

TEST(EncodeChannel, NeverDependsOnTheChannel)
{
    const ChannelRecord one = encode_channel({1, 433125, 145000});
    for (const std::int16_t channel : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{2049},
                                       std::numeric_limits<std::int16_t>::min()}) {
        EXPECT_EQ(encode_channel({channel, 433125, 145000}), one) << "channel " << channel;
    }
}

std::optional<std::uint32_t> decode(const std::string& block)
{
    return decode_block(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), 8)
            .first<8>());
}

TEST(DecodeBlock, ReadsEveryStepCountAsItsFieldsLayItOut)
{
    for (std::uint32_t count = 0; count <= largest_step_count; ++count) {
        ASSERT_EQ(decode(test::block_of(count)), count) << count;
    }
    EXPECT_EQ(decode("\xF1\xF2\xF3\xF4\xF5\xFC\xF3\xF0"),
              1u | 2u << 4 | 3u << 6 | 4u << 10 | 5u << 14);
}

// The encoder's block of every count, and of values that no count of 0 to 2^18 - 1 stands for
// (negative, too large, not whole steps), reads as the one count whose block is the same bytes.
TEST(DecodeBlock, ReadsEveryBlockTheEncoderGivesAsTheCountThatGivesItBack)
{
    std::vector<std::int32_t> values = {0,       124,      -124,     -125,       -8125,
                                        -216000, 32767875, 32768000, 2147483647, -2147483647 - 1};
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> any;
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
    }
    for (const std::int32_t value : values) {
        const CodeBlock block = encode_block(value);
        const auto count = decode_block(block);
        ASSERT_TRUE(count) << value << ": " << test::hex(block);
        EXPECT_EQ(encode_block(static_cast<std::int32_t>(*count) * step_size), block) << value;
    }
    EXPECT_EQ(decode_block(encode_block(-125)), 63u); // -1 step and 63 steps share their bytes
}

TEST(DecodeBlock, RefusesEveryBlockThatIsNotWellFormed)
{
    const std::vector<std::string> blocks = {
        "\xE5\xF0\xF0\xF0\xF0\xFC\xF3\xF0", // a digit byte without its upper bits
        "\xF0\xF0\xF0\xF0\x05\xFC\xF3\xF0",
        "\xF0\xF4\xF0\xF0\xF0\xFC\xF3\xF0", // byte 1 past F3
        "\xF0\xFF\xF0\xF0\xF0\xFC\xF3\xF0",
        "\xF0\xF0\xF0\xF0\xF0\xFD\xF3\xF0", // closing bytes
        "\xF0\xF0\xF0\xF0\xF0\xFC\xF2\xF0",
        "\xF0\xF0\xF0\xF0\xF0\xFC\xF3\xF1",
        std::string(8, '\xFF'),
        std::string(8, '\0'),
    };
    for (const std::string& block : blocks) {
        EXPECT_FALSE(decode(block)) << test::hex(block);
    }
}

// The division written on the magnitude against the language's own, which truncates toward
// zero too, in 64 bits where nothing can overflow: every value near the edges and near the
// multiples of each divisor the encoder uses, and a spread of others.
TEST(DivideTowardZero, EqualsPlainDivisionForEveryDivisorTheEncoderUses)
{
    std::vector<std::int64_t> values = {std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()};
    for (std::int64_t v = -70000; v <= 70000; ++v) {
        values.push_back(v);
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> any;
    for (int i = 0; i < 200000; ++i) {
        values.push_back(any(random));
    }
    for (const std::uint32_t divisor : {125u, 64u, 16384u, 1u}) {
        for (const std::int64_t v : values) {
            const auto value = static_cast<std::int32_t>(v);
            ASSERT_EQ(divide_toward_zero(value, divisor), std::int64_t{value} / divisor)
                << value << " / " << divisor;
        }
    }
}

TEST(ReadBack, GivesTheValueTheBlockHoldsAndCountsStepsWithoutWrapping)
{
    EXPECT_EQ(read_back(first_value_field, 216124), 216000);
    EXPECT_EQ(read_back(first_value_field, 215875), 223875); // -1 step shares 63 steps' bytes
    EXPECT_EQ(read_back(second_value_field, 145010), 145000);
    EXPECT_EQ(read_back(second_value_field, 32768000), 0); // 2^18 steps wrap to 0
    EXPECT_EQ(steps_from_base(first_value_field, std::numeric_limits<std::int32_t>::min()),
              -17181597);
    EXPECT_EQ(steps_from_base(second_value_field, std::numeric_limits<std::int32_t>::max()),
              17179869);
}

// A record's groups, two at a time from their table when every upper nibble is F and one at a
// time otherwise, against the groups of the plain loop: every pair of low nibbles in every
// place, and bytes of every kind.
TEST(RecordEcho, WritesTheGroupsOfThePlainLoop)
{
    std::mt19937 random(9);
    for (int i = 0; i < 20000; ++i) {
        ChannelRecord bytes{};
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            const auto low = static_cast<std::uint8_t>(
                i < 256 ? (static_cast<std::size_t>(i) + b) % 16 : random() % 16);
            bytes[b] = static_cast<std::uint8_t>(0xF0 | low);
        }
        if (i % 3 == 0) {
            bytes[random() % 16] = static_cast<std::uint8_t>(random() % 256);
        }
        std::array<char, 3 * 16 + 2> fixed{};
        std::array<char, 3 * 16 + 1> loop{};
        write_record_groups(fixed.data(), bytes);
        write_hex_groups(loop.data(), std::span<const std::uint8_t>(bytes));
        ASSERT_EQ(std::string_view(fixed.data(), 48), std::string_view(loop.data(), 48));
    }
}

} // namespace
} // namespace zt
