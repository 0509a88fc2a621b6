#include "image/image_slots.hpp"

#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(read.reading, (RecordReading{1728 * 125 + 216000, 1160 * 125}));

    EXPECT_EQ(decode_slot(1, bytes_of(blank)).kind, SlotKind::blank);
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

} // namespace
} // namespace zt
