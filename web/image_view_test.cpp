/*
 * Checks the page's show, list, diff and verdict texts on images built in memory. The helpers put
 * sixteen-byte slots into a blank image and cut output into lines and words, so tables can be
 * compared without regard to column widths. The diff is also held to a separate byte-by-byte
 * comparison over 200 generated pairs, and the verdicts to whole expected sentences.
 */
#include "web/image_view.hpp"

#include "tests/image_samples.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zt::web {
namespace {

// Channel n takes the bytes from (n - 1) * 16 up to n * 16, so channel 3 begins at byte 32.
constexpr std::size_t slot_size = 16;
const std::string blank_slot(slot_size, '\xFF');

// The span borrows the string's bytes, so the string must outlive its use. A temporary passed
// within one call expression lasts long enough.
std::span<const std::uint8_t> bytes_of(const std::string& image)
{
    return {reinterpret_cast<const std::uint8_t*>(image.data()), image.size()};
}

// A blank image of 256 slots with `slot` put in place of channel `channel`'s.
std::string with_slot(std::string image, std::size_t channel, const std::string& slot)
{
    // A channel past the end first lengthens the image with 0xFF, which leaves the slots between
    // blank. Channel 257 on 4096 bytes grows it to 4112 and is written at 4096. Channels count
    // from 1; with 0 the offset would wrap round and replace would throw.
    if (image.size() < channel * slot_size) {
        image.resize(channel * slot_size, '\xFF');
    }
    image.replace((channel - 1) * slot_size, slot_size, slot);
    return image;
}

// 256 slots of 16 bytes make 4096. It must stand below blank_slot, since globals of one source
// file are initialised from top to bottom.
const std::string blank_image = [] {
    std::string image;
    for (int i = 0; i < 256; ++i) {
        image += blank_slot;
    }
    return image;
}();

// Splits at runs of blanks, so padding between columns does not matter to a test.
std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// A newline at the very end adds no empty last line, so the counts line of a table is the last
// element.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The show table: a row for each placed slot with its channel and values (216000 and 0 plus
// steps of 125), then the counts.
TEST(ImageView, ShowsTheTableOfThePlacedSlotsAndTheirCounts)
{
    // 216000 + 8 * 125 = 217000 and 16 * 125 = 2000, the values expected in the first row.
    std::string image = with_slot(blank_image, 3, test::slot_of(8, 16));
    // Zero steps is still a placed slot, unlike a blank one, and it sits in the image's last
    // place, 256.
    image = with_slot(image, 256, test::slot_of(0, 0));
    const auto lines = lines_of(shown_image(bytes_of(image)));
    // A heading, two rows and the counts. An assertion, because the lines below are indexed.
    ASSERT_EQ(lines.size(), 4u) << shown_image(bytes_of(image));
    EXPECT_EQ(words_of(lines[1]), (std::vector<std::string>{"3", "217000", "2000"}));
    EXPECT_EQ(words_of(lines[2]), (std::vector<std::string>{"256", "216000", "0"}));
    EXPECT_EQ(lines[3], "2 channels placed, 254 blank slots, 0 malformed slots, 4096 bytes");

    // Sixteen zero bytes are neither blank nor a valid record. They take the place of a blank
    // slot, so the blank count falls from 254 to 253.
    const std::string malformed = with_slot(image, 7, std::string(slot_size, '\0'));
    const auto marked = lines_of(shown_image(bytes_of(malformed)));
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.back(), "2 channels placed, 253 blank slots, 1 malformed slot, 4096 bytes");
}

TEST(ImageView, ListsTheImageAndNamesTheSlotsItCannotList)
{
    std::string image = with_slot(blank_image, 3, test::slot_of(8, 16));
    const ListedImage listed = listed_image(bytes_of(image), "ZT310.bin");
    EXPECT_EQ(listed.list, "3 217000 2000\n");
    EXPECT_EQ(listed.complaints, "");
    // The malformed slot leaves the list as it was and shows up in the complaints alone. The file
    // name has no 7 in it, so finding that digit cannot be due to the name.
    const ListedImage bad =
        listed_image(bytes_of(with_slot(image, 7, std::string(slot_size, '\0'))), "ZT310.bin");
    EXPECT_EQ(bad.list, "3 217000 2000\n");
    EXPECT_NE(bad.complaints.find("ZT310.bin"), std::string::npos) << bad.complaints;
    EXPECT_NE(bad.complaints.find('7'), std::string::npos) << bad.complaints;
}

// The diff marks: the channels whose slots differ, in channel order, against a plain comparison
// of the slots' bytes, a slot that only one image has counting as differing; the length line
// marks nothing.
TEST(ImageView, MarksEveryChannelWhoseSlotDiffers)
{
    // A fixed seed gives the same images on each run, so a failure can be repeated.
    std::mt19937 random(29);
    for (int round = 0; round < 200; ++round) {
        const std::string before = test::random_image(random, round % 3 == 0);
        // One round in four compares two separately generated images; the others start from a
        // copy.
        std::string after = round % 4 == 1 ? test::random_image(random, round % 2 == 0) : before;
        // Makes 0 to 4 changes. Rounds such as 0, 10 and 15 start from a copy and change nothing,
        // so equal images are tried too.
        for (int change = 0; change < round % 5; ++change) {
            // Picks a channel from 1 to the number of slots, so with_slot does not lengthen the
            // image here. The image must hold at least one slot, or the remainder would divide by
            // zero.
            const std::size_t channel = 1 + random() % (after.size() / slot_size);
            after =
                with_slot(after, channel,
                          random() % 2 == 0 ? blank_slot
                                            : test::slot_of(random() % 262144, random() % 262144));
        }
        // Worked out from the final bytes, not from the changes made: a change can write what was
        // already there, or undo an earlier one.
        std::vector<std::size_t> differing;
        const std::size_t slots = std::max(before.size(), after.size()) / slot_size;
        for (std::size_t i = 0; i < slots; ++i) {
            // A slot past the end of an image becomes an empty string, which cannot equal sixteen
            // bytes.
            const std::string old_slot = i * slot_size < before.size()
                                             ? before.substr(i * slot_size, slot_size)
                                             : std::string();
            const std::string new_slot = i * slot_size < after.size()
                                             ? after.substr(i * slot_size, slot_size)
                                             : std::string();
            if (old_slot != new_slot) {
                differing.push_back(i + 1);
            }
        }
        const ImageDifference difference =
            image_difference(bytes_of(before), bytes_of(after), "new.bin");
        EXPECT_EQ(difference.channels, differing) << difference.text;
        // The text has a length line exactly when the sizes differ.
        EXPECT_EQ(difference.text.find("length:") != std::string::npos,
                  before.size() != after.size())
            << difference.text;
    }
}

// The verdict: the read-back holds the image only when every slot is the same and whatever
// follows the image is blank; anything else is to be burnt and compared again.
TEST(ImageView, GivesAVerdictOnTheComparisonInOneLine)
{
    const std::string holds = " says the device holds the image.";
    const std::string again = " says the device does not hold the image: burn again and compare "
                              "again.";
    const std::string placed = with_slot(blank_image, 3, test::slot_of(8, 16));
    struct Case {
        std::string after;
        std::string verdict;
    };
    // The read-backs, in order: the same image; a blank tail of 4096 bytes; a tail of one byte,
    // for the singular; channel 3 missing; channels 3 and 200 changed; a cut to 255 slots, where
    // the lost slot 256 counts as differing although it was blank; and fifteen blank bytes with an
    // "x", where the tail is not all blank and so counts as a differing slot.
    const std::vector<Case> cases = {
        {placed,
         "B.bin holds A.bin: every slot is the same. Read back from the device, B.bin" + holds},
        {placed + blank_image,
         "B.bin holds A.bin: every slot is the same, and the 4096 bytes past the image's end are "
         "blank. Read back from the device, B.bin" +
             holds},
        {placed + blank_slot.substr(0, 1),
         "B.bin holds A.bin: every slot is the same, and the 1 byte past the image's end is "
         "blank. Read back from the device, B.bin" +
             holds},
        {blank_image,
         "B.bin does not hold A.bin: 1 slot differs. Read back from the device, B.bin" + again},
        {with_slot(with_slot(placed, 3, test::slot_of(9, 16)), 200, test::slot_of(1, 1)),
         "B.bin does not hold A.bin: 2 slots differ. Read back from the device, B.bin" + again},
        {placed.substr(0, 4080),
         "B.bin does not hold A.bin: 1 slot differs, and B.bin is 4080 bytes long, A.bin 4096. "
         "Read back from the device, B.bin" +
             again},
        {placed + blank_slot.substr(0, 15) + "x",
         "B.bin does not hold A.bin: 1 slot differs, and B.bin is 4112 bytes long, A.bin 4096. "
         "Read back from the device, B.bin" +
             again},
    };
    for (const Case& c : cases) {
        const ImageDifference difference =
            image_difference(bytes_of(placed), bytes_of(c.after), "B.bin");
        const std::string verdict = verdict_of(difference.comparison, "A.bin", "B.bin");
        EXPECT_EQ(verdict, c.verdict) << difference.text;
        EXPECT_EQ(verdict.find('\n'), std::string::npos);
    }
}

// A blank read-back longer than the image (a device bigger than the list): the bytes past the
// old end are told once as all blank, and no slot of them is marked.
TEST(ImageView, MarksNoSlotOfABlankTailPastTheOldEnd)
{
    // Channel 5 is placed before and blank after, so it alone is marked. The two extra blank slots
    // make the 32 bytes that the text reports.
    const std::string before = with_slot(blank_image, 5, test::slot_of(1000, 2000));
    const std::string after = blank_image + blank_slot + blank_slot;
    const ImageDifference difference =
        image_difference(bytes_of(before), bytes_of(after), "new.bin");
    EXPECT_EQ(difference.channels, std::vector<std::size_t>{5}) << difference.text;
    EXPECT_NE(difference.text.find("32 bytes past the image's end, all blank (0xFF)"),
              std::string::npos)
        << difference.text;
}

} // namespace
} // namespace zt::web
