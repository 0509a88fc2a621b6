/*
 * Checks how slot bytes are classified, how an image in memory is numbered and cut, and how
 * SlotReader regroups a source that gives its bytes in small pieces. The samples are built by the
 * test helpers or inline, and no files are involved.
 */
#include "image/image_slots.hpp"

#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zt {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DecodeSlot, TellsBlankPlacedAndMalformedSlotsApart)
{
    const std::string blank(16, '\xFF');
    const std::string placed = test::slot_of(1728, 1160);
    const Slot read = decode_slot(7, bytes_of(placed));
    EXPECT_EQ(read.kind, SlotKind::placed);
    EXPECT_EQ(read.channel, 7u);
    // For these arguments the reading is 1728 x 125 + 216000 = 432000 and 1160 x 125 = 145000.
    EXPECT_EQ(read.reading, (RecordReading{1728 * 125 + 216000, 1160 * 125}));

    EXPECT_EQ(decode_slot(1, bytes_of(blank)).kind, SlotKind::blank);
    // Each of these is close to a blank or a placed slot, and must still be neither.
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
    // 16 + 16 + 3 = 35 bytes, which size() rounds up to three slots.
    const std::string image = std::string(16, '\xFF') + test::slot_of(0, 0) + "\xF0\xF0\xF0";
    const ImageSlots slots(bytes_of(image));
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].kind, SlotKind::blank);
    EXPECT_EQ(slots[1].kind, SlotKind::placed);
    EXPECT_EQ(slots[1].channel, 2u);
    EXPECT_EQ(slots[1].reading, (RecordReading{216000, 0}));
    EXPECT_EQ(slots[2].kind, SlotKind::malformed);
    EXPECT_EQ(slots[2].bytes.size(), 3u);
    EXPECT_EQ(ImageSlots(bytes_of(std::string(4096, '\xFF'))).size(), 256u);
}

// A source that records how many bytes each read asked for, and gives at most 5 at a time.
class AskingSource final : public ByteSource {
public:
    explicit AskingSource(std::string_view text) : rest_(text) {}
    ReadResult read(std::span<char> into) override
    {
        asked.push_back(into.size());
        // Five does not divide 16, so filling one slot takes reads of 5, 5, 5 and 1. Once the text
        // is used up this gives 0, which the reader takes as the end.
        const std::size_t n = std::min({into.size(), rest_.size(), std::size_t{5}});
        std::copy_n(rest_.begin(), n, into.begin());
        rest_.remove_prefix(n);
        return {n, 0};
    }
    std::vector<std::size_t> asked;

private:
    std::string_view rest_;
};

// The slots come whole, the last cut short, from blocks of the size asked for rounded down to
// whole slots and never below one: no read asks for more room than that.
TEST(SlotReader, ReadsBlocksOfWholeSlotsAndGivesEachSlot)
{
    // 70 bytes make four whole slots and one of 6. No two bytes are equal, so a lost, repeated or
    // misplaced one changes the result.
    std::string image;
    for (int i = 0; i < 70; ++i) {
        image += static_cast<char>(i);
    }
    // Sizes 1 and 15 are raised to one slot, 17 and 31 are cut to one, 32 and 48 hold two and
    // three, and 4096 takes the whole image in one block.
    for (const std::size_t block : std::vector<std::size_t>{1, 15, 16, 17, 31, 32, 48, 4096}) {
        const std::size_t rounded = std::max<std::size_t>(block / 16, 1) * 16;
        AskingSource source(image);
        SlotReader slots(source, block);
        std::string read;
        std::vector<std::size_t> sizes;
        for (auto slot = slots.next(); !slot.empty(); slot = slots.next()) {
            // The bytes are copied at once because the next call may refill the block under the
            // span.
            read.append(reinterpret_cast<const char*>(slot.data()), slot.size());
            sizes.push_back(slot.size());
        }
        EXPECT_EQ(read, image) << "block of " << block;
        EXPECT_EQ(sizes, (std::vector<std::size_t>{16, 16, 16, 16, 6})) << "block of " << block;
        EXPECT_EQ(slots.length(), image.size()) << "block of " << block;
        EXPECT_EQ(slots.error(), 0) << "block of " << block;
        // front() and max_element below need at least one recorded read.
        ASSERT_FALSE(source.asked.empty());
        // The first read is offered the whole empty block, so it shows the rounded size; later
        // reads ask for what is left of a block.
        EXPECT_EQ(source.asked.front(), rounded) << "block of " << block;
        EXPECT_LE(*std::max_element(source.asked.begin(), source.asked.end()), rounded)
            << "block of " << block;
    }
}

} // namespace
} // namespace zt
