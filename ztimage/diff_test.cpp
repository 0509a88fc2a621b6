/*
 * Tests compare_images() in its collecting form, on images built as strings of whole slots with
 * chosen ones replaced. Two tables drive most of it: one checks which slots differ and what kind
 * each side holds, the other which extra bytes at the end count as a blank tail. A last test
 * checks the values read from a changed slot.
 */
#include "ztimage/diff.hpp"

#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zt {
namespace {

// The span points into `text` without copying, so the string must outlive every use of the result,
// the slots of a comparison included.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What one side of a difference holds: nothing (absent), or a slot of this kind.
using Side = std::optional<SlotKind>;

struct Expected {
    std::size_t channel;
    Side before;
    Side after;
};

struct DiffCase {
    std::string name;
    std::string before;
    std::string after;
    std::vector<Expected> slots;
};

using test::blank_slots;

// Reduces a slot to its kind, so that a table row can state a side without spelling out bytes or
// values.
Side side_of(const std::optional<Slot>& slot)
{
    return slot ? Side(slot->kind) : std::nullopt;
}

TEST(CompareImages, GivesEachDifferingSlotWithBothReadingsAndTheLengths)
{
    const std::string placed = test::slot_of(2, 3);
    const std::string other = test::slot_of(4, 3);
    // Sixteen F0 bytes are malformed because a well-formed block has to close with FC F3 F0.
    const std::string bad(slot_size, '\xF0');
    const std::string blank = blank_slots(256);
    // Channels count from 1, so channel 7 is replaced at byte 6 x 16 = 96. Replacing equal lengths
    // keeps the image at 256 slots.
    const auto with = [&](std::size_t channel, const std::string& slot) {
        std::string image = blank;
        image.replace((channel - 1) * slot_size, slot_size, slot);
        return image;
    };
    // In the longer image the placed slot 257 keeps the extra bytes from being a blank tail, so
    // the blank slot 258 is listed too. The single FF after 256 slots makes a slot 257 that is
    // malformed, not blank, because it is cut short.
    const std::vector<DiffCase> cases = {
        {"the same image", with(3, placed), with(3, placed), {}},
        {"a placed slot changed",
         with(7, placed),
         with(7, other),
         {{7, SlotKind::placed, SlotKind::placed}}},
        {"a slot filled and one emptied",
         with(1, placed),
         with(256, bad),
         {{1, SlotKind::placed, SlotKind::blank}, {256, SlotKind::blank, SlotKind::malformed}}},
        {"a longer image",
         blank,
         blank + placed + blank_slots(1),
         {{257, std::nullopt, SlotKind::placed}, {258, std::nullopt, SlotKind::blank}}},
        {"a shorter image", blank + placed, blank, {{257, SlotKind::placed, std::nullopt}}},
        {"a last slot cut short",
         blank + "\xFF",
         blank,
         {{257, SlotKind::malformed, std::nullopt}}},
    };
    for (const DiffCase& c : cases) {
        const ImageDifferences differences = compare_images(bytes_of(c.before), bytes_of(c.after));
        EXPECT_EQ(differences.before_length, c.before.size()) << c.name;
        EXPECT_EQ(differences.after_length, c.after.size()) << c.name;
        // Stops on a wrong count, since the loop below indexes both lists by the expected size.
        ASSERT_EQ(differences.slots.size(), c.slots.size()) << c.name;
        EXPECT_EQ(differences.differing_slots, c.slots.size()) << c.name;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            const SlotDifference& slot = differences.slots[i];
            EXPECT_EQ(slot.channel, c.slots[i].channel) << c.name;
            EXPECT_EQ(side_of(slot.before), c.slots[i].before) << c.name << " " << slot.channel;
            EXPECT_EQ(side_of(slot.after), c.slots[i].after) << c.name << " " << slot.channel;
        }
        // This rule holds because no row of the table has a blank tail, the one case where lengths
        // may differ and the images still agree.
        EXPECT_EQ(differences.differ(), !c.slots.empty() || c.before.size() != c.after.size())
            << c.name;
    }
}

// One comparison and its outcome: blank_tail is in bytes, differing_slots in slots.
struct TailCase {
    std::string name;
    std::string before;
    std::string after;
    std::size_t blank_tail;
    std::size_t differing_slots;
    bool differ;
};

// A read-back longer than the image, blank past its end, agrees with it; anything else past the
// end, and a read-back that is shorter, is a difference as before.
TEST(CompareImages, TakesAReadBackBlankPastTheImageAsAgreeing)
{
    const std::string image = test::slot_of(2, 3) + blank_slots(255);
    std::string changed = image;
    changed[0] = '\xF1';
    std::string not_blank_at_end = image + blank_slots(256);
    // One byte that is not FF at the very end spoils the whole tail: blank_tail becomes 0 and all
    // 256 extra slots count as differences, 255 of them blank.
    not_blank_at_end.back() = '\xFE';
    // The tails are 256 x 16 = 4096 and 1792 x 16 = 28672 bytes. A tail need not be whole slots,
    // as the single byte shows, nor start on a slot boundary, as the 17-byte image shows.
    const std::vector<TailCase> cases = {
        {"8 KiB read back", image, image + blank_slots(256), 4096, 0, false},
        {"32 KiB read back", image, image + blank_slots(1792), 28672, 0, false},
        {"one blank byte more", image, image + "\xFF", 1, 0, false},
        {"a changed slot and a blank tail", image, changed + blank_slots(256), 4096, 1, true},
        {"a last byte not blank", image, not_blank_at_end, 0, 256, true},
        {"a record past the end", image, image + test::slot_of(0, 0), 0, 1, true},
        {"a shorter read-back", image + blank_slots(256), image, 0, 256, true},
        {"an image of 17 bytes", image.substr(0, 17), image.substr(0, 17) + blank_slots(1), 16, 0,
         false},
        {"an empty image", "", blank_slots(256), 0, 256, true},
    };
    for (const TailCase& c : cases) {
        const ImageDifferences differences = compare_images(bytes_of(c.before), bytes_of(c.after));
        EXPECT_EQ(differences.blank_tail, c.blank_tail) << c.name;
        EXPECT_EQ(differences.slots.size(), c.differing_slots) << c.name;
        EXPECT_EQ(differences.differ(), c.differ) << c.name;
        // The full length is reported even when a blank tail was left out of the comparison.
        EXPECT_EQ(differences.after_length, c.after.size()) << c.name;
    }
}

TEST(CompareImages, GivesTheReadingsOfAChangedSlot)
{
    // Steps 2 and 3 read as 216250 and 375, steps 4 and 5 as 216500 and 625.
    const std::string before = test::slot_of(2, 3) + blank_slots(255);
    const std::string after = test::slot_of(4, 5) + blank_slots(255);
    const ImageDifferences differences = compare_images(bytes_of(before), bytes_of(after));
    // Both images have 256 slots, so once a difference is known to exist, its two sides are
    // present and can be dereferenced below.
    ASSERT_EQ(differences.slots.size(), 1u);
    const SlotDifference& slot = differences.slots[0];
    EXPECT_EQ(slot.before->reading.first_value, first_value_base + 2 * step_size);
    EXPECT_EQ(slot.before->reading.second_value, 3 * step_size);
    EXPECT_EQ(slot.after->reading.first_value, first_value_base + 4 * step_size);
    EXPECT_EQ(slot.after->reading.second_value, 5 * step_size);
}

} // namespace
} // namespace zt
