/*
 * Tests the decoding of blocks, slots and whole images against bytes built by the sample helpers,
 * by the encoder and by hand. The block tests cover every step count, then the round trip through
 * the encoder, then bytes that must be refused. The slot and image tests build on these and check
 * kinds, channel numbers, readings and short ends.
 */
#include "ztimage/decode.hpp"

#include "channels/channel_record.hpp"
#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The block must hold at least 8 characters, which first<8>() requires; any beyond them are
// ignored.
std::optional<std::uint32_t> decode(const std::string& block)
{
    return decode_block(bytes_of(block).first<8>());
}

TEST(DecodeBlock, ReadsEveryStepCountAsItsFieldsLayItOut)
{
    for (std::uint32_t count = 0; count <= largest_step_count; ++count) {
        // ASSERT stops at the first wrong count, so a broken decoder does not print up to 262144
        // failures.
        ASSERT_EQ(decode(test::block_of(count)), count) << count;
    }
    // Bytes written by hand with a different digit in each field, so that a swapped or misplaced
    // field shows even if the helper had the same mistake.
    EXPECT_EQ(decode("\xF1\xF2\xF3\xF4\xF5\xFC\xF3\xF0"),
              1u | 2u << 4 | 3u << 6 | 4u << 10 | 5u << 14);
}

// The encoder's block of every count, and of values that no count of 0 to 2^18 - 1 stands for
// (negative, too large, not whole steps), reads as the one count whose block is the same bytes.
TEST(DecodeBlock, ReadsEveryBlockTheEncoderGivesAsTheCountThatGivesItBack)
{
    // The edges: 124 and -124 are less than one step, 32767875 is 262143 x 125, the largest count,
    // and 32768000 is one step past it. The smallest value is written as a subtraction because
    // 2147483648 does not fit an int.
    std::vector<std::int32_t> values = {0,       124,      -124,     -125,       -8125,
                                        -216000, 32767875, 32768000, 2147483647, -2147483647 - 1};
    // A fixed seed, so that a failing value turns up again on the next run.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> any;
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
    }
    for (const std::int32_t value : values) {
        const CodeBlock block = encode_block(value);
        const auto count = decode_block(block);
        ASSERT_TRUE(count) << value << ": " << test::hex(block);
        // Compares blocks, not values: truncation and shared bytes mean that the decoded count
        // need not give the original value back. The product is at most 32767875, so it cannot
        // overflow.
        EXPECT_EQ(encode_block(static_cast<std::int32_t>(*count) * step_size), block) << value;
    }
    EXPECT_EQ(decode_block(encode_block(-125)), 63u); // -1 step and 63 steps share their bytes
}

TEST(DecodeBlock, RefusesEveryBlockThatIsNotWellFormed)
{
    // All but the last two are a good block with one byte changed, so each shows that its own rule
    // is enforced. The zero block is built by count because a literal would end at its first zero
    // byte.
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

TEST(DecodeSlot, TellsBlankPlacedAndMalformedSlotsApart)
{
    const std::string blank(16, '\xFF');
    const std::string placed = test::slot_of(1728, 1160);
    const Slot read = decode_slot(7, bytes_of(placed));
    EXPECT_EQ(read.kind, SlotKind::placed);
    EXPECT_EQ(read.channel, 7u);
    // The first value is 432000 and the second 145000; unequal counts reveal halves read in the
    // wrong order.
    EXPECT_EQ(read.reading, (SlotReading{1728 * 125 + 216000, 1160 * 125}));

    EXPECT_EQ(decode_slot(1, bytes_of(blank)).kind, SlotKind::blank);
    // None of these is wholly FF, and none has two well-formed halves in 16 bytes.
    for (const std::string& slot : {
             test::block_of(5) + std::string(8, '\xFF'), // one half blank
             std::string(8, '\xFF') + test::block_of(5), // the other
             std::string(15, '\xFF') + '\xFE',           // nearly blank
             placed.substr(0, 15),                       // cut short by the end of the file
         }) {
        EXPECT_EQ(decode_slot(1, bytes_of(slot)).kind, SlotKind::malformed) << test::hex(slot);
    }
}

TEST(ImageSlots, NumbersTheSlotsFromOneAndCutTheLastShort)
{
    // 16 + 16 + 3 = 35 bytes, which rounds up to three slots. The last three bytes would pass as
    // digits, so only the length makes that slot malformed. The string is named because the slots
    // view its bytes.
    const std::string image = std::string(16, '\xFF') + test::slot_of(0, 0) + "\xF0\xF0\xF0";
    const ImageSlots slots(bytes_of(image));
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].kind, SlotKind::blank);
    EXPECT_EQ(slots[1].kind, SlotKind::placed);
    EXPECT_EQ(slots[1].channel, 2u);
    EXPECT_EQ(slots[1].reading, (SlotReading{216000, 0}));
    EXPECT_EQ(slots[2].kind, SlotKind::malformed);
    EXPECT_EQ(slots[2].bytes.size(), 3u);
    // A whole multiple of 16 gains no extra slot: 4096 / 16 = 256.
    EXPECT_EQ(ImageSlots(bytes_of(std::string(4096, '\xFF'))).size(), 256u);
}

} // namespace
} // namespace zt
