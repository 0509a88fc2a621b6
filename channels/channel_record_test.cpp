#include "channels/channel_record.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zt {
namespace {

using test::hex;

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

} // namespace
} // namespace zt
