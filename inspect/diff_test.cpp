/*
 * Tests the comparison of two images, both as a list of differing slots and as the lines and
 * status that diff gives. Images are built as strings and passed in memory, or through SlotReaders
 * over ChunkedSources that cut the reads short and can end in EIO. The list tests carry
 * expectations written by hand; the text test takes its own from whole_image_diff, a second
 * implementation that knows no blocks. Except in the test of the readings and the first test of a
 * failed read, the cases run at each size in block_sizes, because no result may depend on where a
 * block ends.
 */
#include "inspect/diff.hpp"

#include "inspect/text.hpp"
#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

// Gives a view and copies nothing, so the string must outlive what is made from the result. The
// test of the gathered slots relies on this when it compares addresses.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What one side of a difference holds: nothing (absent), or a slot of this kind.
using Side = std::optional<SlotKind>;

// `channel` counts from 1, as in diff's own lines, so the slot at index 0 is channel 1.
struct Expected {
    std::size_t channel;
    Side before;
    Side after;
};

// An empty `slots` means that no slot differs. The lengths expected are not listed, since the test
// takes them from the two strings.
struct DiffCase {
    std::string name;
    std::string before;
    std::string after;
    std::vector<Expected> slots;
};

using test::blank_slots;

// Every block size from one slot up to the default, so that every slot stands at the end of a
// block in one of them, and a slot a block holds whole.
constexpr std::array<std::size_t, 5> block_sizes = {1, slot_size, 2 * slot_size, 3 * slot_size,
                                                    image_block_size};

// Each case with each block size.
template <typename Case>
std::vector<std::pair<Case, std::size_t>> each_block_size(const std::vector<Case>& cases)
{
    // Each run holds its own copy of its case, so the result does not depend on `cases` staying
    // alive. Nine cases and five block sizes give 45 runs.
    std::vector<std::pair<Case, std::size_t>> runs;
    for (const Case& c : cases) {
        for (const std::size_t block : block_sizes) {
            runs.emplace_back(c, block);
        }
    }
    return runs;
}

Side side_of(const std::optional<Slot>& slot)
{
    // Only the kind is kept, so a wrong value in a reading passes here. Side(...) is spelled out
    // because a SlotKind and std::nullopt share no type that the conditional could take.
    return slot ? Side(slot->kind) : std::nullopt;
}

// Checks the kinds on both sides of each difference, the lengths and the count. The values inside
// a reading have a test of their own below.
TEST(CompareImages, GivesEachDifferingSlotWithBothReadingsAndTheLengths)
{
    const std::string placed = test::slot_of(2, 3);
    const std::string other = test::slot_of(4, 3);
    const std::string bad(slot_size, '\xF0');
    const std::string blank = blank_slots(256);
    // Replaces exactly one slot, so the image stays 4096 bytes long: channel 7 takes bytes 96 to
    // 111. `slot` must be slot_size bytes, or the slots behind it would shift.
    const auto with = [&](std::size_t channel, const std::string& slot) {
        std::string image = blank;
        image.replace((channel - 1) * slot_size, slot_size, slot);
        return image;
    };
    // A single 0xFF after 256 blank slots counts as malformed, not blank, because a slot cut short
    // is no whole blank slot. In "a longer image" the record in channel 257 keeps the bytes past
    // the end from being a blank tail, so the blank channel 258 is listed too. A blank slot
    // missing from `after` is a difference as well: the blank tail works in one direction only.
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
        {"a last slot of one byte, longer",
         blank,
         blank + "\x01",
         {{257, std::nullopt, SlotKind::malformed}}},
        {"both empty", "", "", {}},
        {"an empty read-back", blank_slots(1), "", {{1, SlotKind::blank, std::nullopt}}},
    };
    for (const auto& [c, block] : each_block_size(cases)) {
        const ImageDifferences differences =
            compare_images(bytes_of(c.before), bytes_of(c.after), block);
        EXPECT_EQ(differences.before_length, c.before.size()) << c.name;
        EXPECT_EQ(differences.after_length, c.after.size()) << c.name;
        // Must be an ASSERT: the loop below indexes both lists by the expected count, and would
        // run past the end of a shorter result.
        ASSERT_EQ(differences.slots.size(), c.slots.size()) << c.name;
        EXPECT_EQ(differences.differing_slots, c.slots.size()) << c.name;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            const SlotDifference& slot = differences.slots[i];
            EXPECT_EQ(slot.channel, c.slots[i].channel) << c.name;
            EXPECT_EQ(side_of(slot.before), c.slots[i].before) << c.name << " " << slot.channel;
            EXPECT_EQ(side_of(slot.after), c.slots[i].after) << c.name << " " << slot.channel;
        }
        // Holds only because no case here has a blank tail. With one, the lengths differ and
        // differ() is still false, which TailCase covers with a flag written out for each case.
        EXPECT_EQ(differences.differ(), !c.slots.empty() || c.before.size() != c.after.size())
            << c.name;
    }
}

// `blank_tail` counts bytes and `differing_slots` counts slots. A tail of 0 beside a longer
// `after` means that the bytes past the end are compared like all the others.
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
    // 256 slots, 4096 bytes, with a record in the first and blanks behind it.
    const std::string image = test::slot_of(2, 3) + blank_slots(255);
    std::string changed = image;
    changed[0] = '\xF1';
    // Only the very last byte spoils the tail, so the verdict needs every byte of it. All 256
    // slots past the end then count as differences, the 255 blank ones among them.
    std::string not_blank_at_end = image + blank_slots(256);
    not_blank_at_end.back() = '\xFE';
    // The 17-byte images end one byte into their second slot. With 16 blank bytes added, just that
    // one byte of slot 2 is compared, so nothing differs and the tail is 16. With 0x01 and 16
    // blanks added, `after` has 34 bytes in three slots: slot 2 differs, slot 3 is absent before,
    // and the tail is 0. An empty `before` gets no blank tail, so all 256 slots of its read-back
    // differ.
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
        {"17 bytes, not blank in the slot they end in", image.substr(0, 17),
         image.substr(0, 17) + "\x01" + blank_slots(1), 0, 2, true},
        {"17 bytes, the 17th changed, blank past them", image.substr(0, 17),
         image.substr(0, 16) + "\xFE" + blank_slots(1), 16, 1, true},
        {"17 bytes, blank for a slot past them, then not", image.substr(0, 17),
         image.substr(0, 17) + blank_slots(2) + "\x01", 0, 3, true},
    };
    for (const auto& [c, block] : each_block_size(cases)) {
        const ImageDifferences differences =
            compare_images(bytes_of(c.before), bytes_of(c.after), block);
        EXPECT_EQ(differences.blank_tail, c.blank_tail) << c.name << ", blocks of " << block;
        EXPECT_EQ(differences.slots.size(), c.differing_slots) << c.name;
        EXPECT_EQ(differences.differ(), c.differ) << c.name;
        EXPECT_EQ(differences.after_length, c.after.size()) << c.name;
    }
}

TEST(CompareImages, GivesTheReadingsOfAChangedSlot)
{
    const std::string before = test::slot_of(2, 3) + blank_slots(255);
    const std::string after = test::slot_of(4, 5) + blank_slots(255);
    const ImageDifferences differences = compare_images(bytes_of(before), bytes_of(after));
    // Both images have the same length, so the one difference has a slot on either side, and the
    // optionals below can be read without a check.
    ASSERT_EQ(differences.slots.size(), 1u);
    const SlotDifference& slot = differences.slots[0];
    // slot_of takes step counts: with steps of 125 from 216000, slot_of(2, 3) reads as 216250 and
    // 375, and slot_of(4, 5) as 216500 and 625.
    EXPECT_EQ(slot.before->reading.first_value, first_value_base + 2 * step_size);
    EXPECT_EQ(slot.before->reading.second_value, 3 * step_size);
    EXPECT_EQ(slot.after->reading.first_value, first_value_base + 4 * step_size);
    EXPECT_EQ(slot.after->reading.second_value, 5 * step_size);
}

// The lines of diff as a plain model of its rule gives them, from both images whole: past the end
// of `before`, `after` is compared only when a byte there is not blank.
struct DiffRun {
    std::string text;
    int status = 0;
};

// Works slot by slot on the complete strings, so no end of a block or of a read can influence the
// text it expects. Its result must match that of diff_images to the byte, so a change to diff's
// wording has to be made here as well.
DiffRun whole_image_diff(const std::string& before, const std::string& after)
{
    // An empty `before` is left out, so a blank read-back of an empty image is listed as absent
    // slots and a length line, not as a tail.
    const bool blank_tail = !before.empty() && after.size() > before.size() &&
                            after.find_first_not_of('\xFF', before.size()) == std::string::npos;
    // Cuts the tail off before the slots are formed. If `before` ends inside a slot, the last slot
    // of `compared` then ends at the same byte, and the two can be equal.
    const std::string compared = blank_tail ? after.substr(0, before.size()) : after;
    const ImageSlots old_slots(bytes_of(before));
    const ImageSlots new_slots(bytes_of(compared));
    const auto text_of = [](const ImageSlots& slots, std::size_t i) {
        return i < slots.size() ? slot_text(slots[i]) : std::string("absent");
    };
    std::vector<std::string> lines;
    int status = 0;
    std::size_t run = 0; // the slots of the run of "absent -> blank" that ends the lines
    for (std::size_t i = 0; i < std::max(old_slots.size(), new_slots.size()); ++i) {
        const std::string was = text_of(old_slots, i);
        const std::string is = text_of(new_slots, i);
        // Compares bytes, not the printed text, since two malformed slots can differ in bytes that
        // the text leaves out. The two index checks come first because std::string::compare throws
        // when its position lies past the end. It also clips at the end of the string, so a slot
        // cut short never equals a whole one.
        const bool same =
            i < old_slots.size() && i < new_slots.size() &&
            before.compare(i * slot_size, slot_size, compared, i * slot_size, slot_size) == 0;
        if (same) {
            run = 0;
            continue;
        }
        status = 1;
        const bool absent_then_blank = was == "absent" && is == "blank";
        // From the second slot of a run on, the last line is rewritten instead of a new one added.
        // If OLD has 5 slots and blanks follow, i = 5 writes "channel 6"; i = 6 makes run 2 and
        // the line "channels 6-7"; i = 8 makes run 4 and "channels 6-9", as i + 2 - run stays 6.
        if (absent_then_blank && run != 0) {
            ++run;
            lines.back() = "channels " + std::to_string(i + 2 - run) + "-" + std::to_string(i + 1) +
                           ": absent -> blank\n";
            continue;
        }
        // A run starts at 1 with its own first line, which the next slot may then widen. Any other
        // difference sets 0, so a later blank slot starts a new line.
        run = absent_then_blank ? 1 : 0;
        lines.push_back("channel " + std::to_string(i + 1) + ": " + was + " -> " + is + "\n");
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    // The tail line takes the place of the length line and leaves `status` alone, so a pair that
    // differs in nothing else still gives 0. "NEW" is the name that the tests pass as after_name.
    if (blank_tail) {
        text += "NEW: " + count_of(after.size() - before.size(), "byte") +
                " past the image's end, all blank (0xFF)\n";
    } else if (before.size() != after.size()) {
        status = 1;
        text += "length: " + count_of(before.size(), "byte") + " -> " +
                count_of(after.size(), "byte") + "\n";
    }
    return {text, status};
}

// Holds no expected text, because whole_image_diff works it out from the two images.
struct TextCase {
    std::string name;
    std::string before;
    std::string after;
};

// diff's text and status are the same whatever the blocks and however few bytes each read
// gives, on pairs where the slots that differ, the ends of the images and the blank tail fall at
// every place of a block.
TEST(DiffImages, GivesTheSameTextInBlocksOfAnySize)
{
    const std::string placed = test::slot_of(2, 3);
    const std::string other = test::slot_of(5, 8);
    // Five slots, 80 bytes, ending in a record, so blanks added behind it are clearly told apart
    // from the image.
    const std::string image = placed + blank_slots(3) + other;
    // The seed is fixed, and a braced list is evaluated from left to right, so the random images
    // draw from the generator in the same order in every run.
    std::mt19937 random(7);
    // Where a stray byte is followed by blank_slots(n).substr(1), it stands in for the first byte
    // of a blank slot, and the slots behind it stay aligned. "A stray byte far past the end" has
    // 65 slots of which channel 46 is not blank, so the blank run splits into 6-45 and 47-65.
    const std::vector<TextCase> cases = {
        {"equal", image, image},
        {"one slot differs", image, placed + blank_slots(4)},
        {"longer", image, image + placed},
        {"shorter", image + placed + other, image},
        {"blank tail", image, image + blank_slots(9)},
        {"blank tail of one byte", image, image + "\xFF"},
        {"not blank at the very end", image, image + blank_slots(9) + "\x01"},
        {"a record past blank slots", image, image + blank_slots(4) + other + blank_slots(2)},
        {"a changed slot and a blank tail", placed + image, other + image + blank_slots(3)},
        {"cut short, blank tail", image + "\x01", image + "\x01" + blank_slots(3)},
        {"cut short, not blank in its slot", image + "\x01", image + "\x01\x02" + blank_slots(2)},
        {"cut short, not blank further on", image + "\x01",
         image + "\x01" + blank_slots(3) + placed},
        {"a last slot of one byte", image + "\xFF", image},
        {"a last slot of one byte, longer", image, image + "\xFF" + placed.substr(0, 1)},
        {"empty", "", ""},
        {"empty before", "", image},
        {"empty after", image, ""},
        {"a stray byte far past the end", image,
         image + blank_slots(40) + "\x01" + blank_slots(20).substr(1)},
        {"a stray byte in the first slot past the end", image,
         image + "\xFE" + blank_slots(5).substr(1)},
        {"a stray byte in the last slot past the end", image, image + blank_slots(5) + "\xFE"},
        {"one blank slot between two records", image,
         image + placed + blank_slots(1) + other + blank_slots(2) + other},
        {"blank past the end after a shorter image", image + placed + blank_slots(3),
         image + "\x01"},
        {"random, grown", test::random_image(random, true), test::random_image(random, true)},
        {"random", test::random_image(random, false), test::random_image(random, false)},
    };
    for (const TextCase& c : cases) {
        const DiffRun expected = whole_image_diff(c.before, c.after);
        for (const std::size_t block : block_sizes) {
            // Reads of 1 and 7 bytes end inside slots, so a reader has to join several of them to
            // fill one slot. With the five block sizes this makes 15 runs for each case, all held
            // to the one expected text.
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
                test::ChunkedSource old_source(c.before, chunk);
                test::ChunkedSource new_source(c.after, chunk);
                SlotReader old_slots(old_source, block);
                SlotReader new_slots(new_source, block);
                StringSink sink;
                int status = 0;
                {
                    // The inner scope ends the writer before the sink is read, so the comparison
                    // sees what has reached the sink by the end of the writer's life.
                    BufferedWriter out(sink, false);
                    status = diff_images(old_slots, new_slots, "NEW", out);
                }
                const std::string where = c.name + ", blocks of " + std::to_string(block) +
                                          ", reads of " + std::to_string(chunk);
                EXPECT_EQ(sink.text(), expected.text) << where;
                EXPECT_EQ(status, expected.status) << where;
                EXPECT_EQ(old_slots.error() + new_slots.error(), 0) << where;
            }
        }
    }
}

// A read that fails ends the comparison, and the reader of that image says why; the slots read
// before it are told as they came.
TEST(DiffImages, StopsAtAFailedReadAndTellsWhichImage)
{
    const std::string image = blank_slots(8);
    const std::string changed = test::slot_of(1, 1) + blank_slots(7);
    // 40 bytes are two whole slots and half of a third.
    const std::string_view read_before_failing(changed.data(), 40);
    for (const bool in_after : {false, true}) {
        // The image that fails gives its first 40 bytes, then the failure.
        test::ChunkedSource old_source(std::string_view(image).substr(0, in_after ? 128 : 40), 40,
                                       in_after ? 0 : EIO);
        // Both arms become a string_view of `changed`, which outlives the source; no temporary
        // string is made.
        test::ChunkedSource new_source(in_after ? read_before_failing : changed, 40,
                                       in_after ? EIO : 0);
        // Blocks of one slot let the first two pairs be compared before the failing read is
        // reached. A larger block would meet the failure sooner and could hide the difference in
        // slot 1.
        SlotReader old_slots(old_source, slot_size);
        SlotReader new_slots(new_source, slot_size);
        const ImageComparison comparison =
            compare_images(old_slots, new_slots, [](const SlotDifference&) {});
        EXPECT_EQ((in_after ? new_slots : old_slots).error(), EIO) << in_after;
        EXPECT_EQ((in_after ? old_slots : new_slots).error(), 0) << in_after;
        // Slot 1 differs and slot 2 agrees. The 8 bytes read of slot 3 must not be counted as a
        // last slot cut short, which would make this 2.
        EXPECT_EQ(comparison.differing_slots, 1u) << in_after;
        // Both lengths stay under 128, also for the image whose reads went well, because the
        // comparison stops for both at the failure.
        EXPECT_LT(comparison.before_length, image.size()) << in_after;
        EXPECT_LT(comparison.after_length, changed.size()) << in_after;
    }
}

// After a failed read the lengths are only those of the bytes read before it: diff writes no
// line of them, and so nothing that a user could take for the comparison's end.
TEST(DiffImages, WritesNoLengthsAfterAFailedRead)
{
    const std::string image = blank_slots(8);
    const std::string changed = test::slot_of(1, 1) + blank_slots(7);
    struct FailureCase {
        std::string name;
        std::size_t old_bytes; // how many bytes of OLD are read before its read fails, if it does
        bool old_fails;
        std::size_t new_bytes;
        bool new_fails;
        // All that diff may write for the case. A larger block may give less of it, but nothing
        // else.
        std::string text;
    };
    // If the lengths were written, the third case would claim "length: 16 bytes -> 128 bytes",
    // although OLD is longer than what was read of it. The reading 216125 125 is slot_of(1, 1),
    // one step of 125 above 216000 and above 0.
    const std::vector<FailureCase> cases = {
        {"OLD fails at once", 0, true, slot_size, false, ""},
        {"NEW fails at once", image.size(), false, 0, true, ""},
        {"OLD fails after a slot", slot_size, true, changed.size(), false,
         "channel 1: blank -> 216125 125\n"},
        {"NEW fails after two slots", image.size(), false, 2 * slot_size, true,
         "channel 1: blank -> 216125 125\n"},
    };
    for (const FailureCase& c : cases) {
        for (const std::size_t block : block_sizes) {
            test::ChunkedSource old_source(std::string_view(image).substr(0, c.old_bytes),
                                           slot_size, c.old_fails ? EIO : 0);
            test::ChunkedSource new_source(std::string_view(changed).substr(0, c.new_bytes),
                                           slot_size, c.new_fails ? EIO : 0);
            SlotReader old_slots(old_source, block);
            SlotReader new_slots(new_source, block);
            StringSink sink;
            {
                BufferedWriter out(sink, false);
                // The status is dropped, since it means nothing after a failed read. The readers'
                // errors, checked below, are what tells the caller.
                diff_images(old_slots, new_slots, "NEW", out);
            }
            // A larger block fails before it hands out the slot read before the failure.
            if (block <= slot_size) {
                EXPECT_EQ(sink.text(), c.text) << c.name << ", blocks of " << block;
            } else {
                // Accepts an empty text or the beginning of the expected one, and so still catches
                // a length line or a difference that is not there.
                EXPECT_TRUE(c.text.starts_with(sink.text()))
                    << c.name << ", blocks of " << block << ": " << sink.text();
            }
            EXPECT_EQ(old_slots.error(), c.old_fails ? EIO : 0) << c.name;
            EXPECT_EQ(new_slots.error(), c.new_fails ? EIO : 0) << c.name;
        }
    }
}

// The slots gathered from two images in memory are the images' own bytes, still there when the
// comparison has returned: none of them points into a block of the readers it used.
TEST(CompareImages, GathersSlotsWhoseBytesStandInTheImages)
{
    // Ends one byte into its fifth slot, so the slots gathered include one that is shorter than
    // slot_size.
    const std::string before = test::slot_of(2, 3) + blank_slots(3) + "\x01";
    const std::string after = test::slot_of(4, 5) + blank_slots(2) + test::slot_of(1, 1) + "\x02" +
                              blank_slots(2) + test::slot_of(6, 6);
    // The same bytes as `before` and then more, so the fifth slot is cut short in one image and
    // whole in the other, and the slots behind it exist on one side only.
    const std::string longer = before + blank_slots(3) + "\x05";
    // The pairs hold copies of the strings. The addresses checked below are those of the copies,
    // which are also what compare_images is given.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {before, after}, {after, before}, {before, longer}, {longer, before}};
    for (const auto& [old_image, new_image] : pairs) {
        for (const std::size_t block : block_sizes) {
            const ImageDifferences differences =
                compare_images(bytes_of(old_image), bytes_of(new_image), block);
            ASSERT_FALSE(differences.slots.empty());
            for (const SlotDifference& slot : differences.slots) {
                const std::size_t at = (slot.channel - 1) * slot_size;
                for (const auto& [side, image] :
                     {std::pair{&slot.before, &old_image}, std::pair{&slot.after, &new_image}}) {
                    // A side may be missing only when the slot begins at or past the end of that
                    // image.
                    if (!*side) {
                        EXPECT_GE(at, image->size()) << slot.channel;
                        continue;
                    }
                    const std::span<const std::uint8_t> bytes = (*side)->bytes;
                    // The address is what matters: equal bytes alone could also come from a copy
                    // in a reader's block. Channel 5 must point 64 bytes into its image.
                    EXPECT_EQ(bytes.data(), bytes_of(*image).data() + at) << slot.channel;
                    // substr stops at the end of the image, so a last slot cut short is compared
                    // with just the bytes it has.
                    EXPECT_EQ(test::hex(bytes), test::hex(std::string_view(*image).substr(at, 16)))
                        << slot.channel << ", blocks of " << block;
                }
            }
        }
    }
}

} // namespace
} // namespace zt
