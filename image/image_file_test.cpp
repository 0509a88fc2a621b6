/*
 * Takes an image through create_blank, place_record and close against real files in a scratch
 * directory, then compares the bytes read back with strings built here. The fixture's write_image
 * runs that whole cycle for tests that need just the final file. Tests that look at the file
 * before close, reuse an object or expect a failure call the steps themselves. One test works on
 * ImageBytes alone, with no file.
 */
#include "image/image_file.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace zt {
namespace {

// Two records with different contents, so that a slot shows which was placed in it. place_record
// takes the slot from its own argument and not from the record, so the same two serve for any
// channel.
const ChannelRecord record_a = encode_channel({1, 216125, 10780125});
const ChannelRecord record_b = encode_channel({1, 433125, 145000});

// Channel 5 gives bytes 64 to 79. substr throws when the start lies past the end, so tests check
// the image's length before asking for high channels.
std::string slot(const std::string& image, int channel)
{
    return image.substr(static_cast<std::size_t>(channel - 1) * slot_size, slot_size);
}

std::string as_text(const ChannelRecord& record)
{
    return {record.begin(), record.end()};
}

// The parentheses matter: with braces this would be a string of two characters, not sixteen of
// 0xFF.
const std::string blank_slot(slot_size, '\xFF');

class ImageFileTest : public ::testing::Test {
protected:
    // Creates the image, places the given records in order, closes it and reads the file back.
    std::string write_image(std::initializer_list<std::pair<std::int16_t, ChannelRecord>> records)
    {
        ImageFile image;
        image.create_blank(path().string().c_str());
        for (const auto& [channel, record] : records) {
            // The result is dropped, so a refused channel shows up only as a record absent from
            // the bytes returned.
            image.place_record(channel, record);
        }
        // Records stay in memory until close(), so the file is read only after it. EXPECT is used
        // because ASSERT cannot return from a function that gives a string.
        EXPECT_TRUE(image.close());
        return test::read_file(path());
    }
    [[nodiscard]] std::filesystem::path path() const { return dir_ / "ZT310.bin"; }

    test::ScratchDir dir_;
};

TEST_F(ImageFileTest, BlankImageIs4096BytesOfFF)
{
    EXPECT_EQ(write_image({}), std::string(4096, '\xFF'));
}

TEST_F(ImageFileTest, ReplacesAnOldFileLongerOrShorter)
{
    // The old file is longer than the new image, so it has to be cut. Channel 3 lies within the
    // blank image and leaves the length at 4096.
    test::write_file(path(), std::string(40000, 'x'));
    EXPECT_EQ(write_image({{3, record_a}}).size(), 4096u);
    test::write_file(path(), "x");
    EXPECT_EQ(write_image({}), std::string(4096, '\xFF'));
}

// An image file made again starts blank: nothing of the image it made before is in it.
TEST_F(ImageFileTest, AnImageMadeAgainKeepsNothingOfTheLastOne)
{
    ImageFile image;
    image.create_blank(path().string().c_str());
    // Channel 300 begins at 299 x 16 = 4784 and ends at 4800, past the blank image, so the second
    // image must lose length as well as the record.
    image.place_record(300, record_a);
    ASSERT_TRUE(image.close());
    ASSERT_EQ(test::read_file(path()).size(), 4800u);
    const std::filesystem::path again = dir_ / "again.bin";
    image.create_blank(again.string().c_str());
    EXPECT_TRUE(image.close());
    EXPECT_EQ(test::read_file(again), std::string(4096, '\xFF'));
}

TEST_F(ImageFileTest, PlacesEachRecordInItsSlotAndTheLastForAChannelWins)
{
    // Channels 1 and 256 are the first and last slots of the blank image. Channel 7 is given
    // twice, and the later record must replace the earlier one.
    const std::string image = write_image({{1, record_a},
                                           {256, record_a},
                                           {5, record_a},
                                           {2, record_b},
                                           {7, record_a},
                                           {7, record_b}});
    ASSERT_EQ(image.size(), 4096u);
    // Unplaced slots are checked too, so a record that ran into its neighbour would be noticed.
    for (int channel = 1; channel <= 256; ++channel) {
        const std::string expected = channel == 1 || channel == 5 || channel == 256
                                         ? as_text(record_a)
                                     : channel == 2 || channel == 7 ? as_text(record_b)
                                                                    : blank_slot;
        EXPECT_EQ(slot(image, channel), expected) << "channel " << channel;
    }
}

TEST_F(ImageFileTest, ChannelsPast256LengthenTheImageWithBlankGaps)
{
    // Slot 257 begins at 4096, exactly where the blank image ends: the image grows by one slot and
    // there is no gap to fill.
    std::string image = write_image({{257, record_a}});
    ASSERT_EQ(image.size(), 4112u);
    EXPECT_EQ(image.substr(0, 4096), std::string(4096, '\xFF'));
    EXPECT_EQ(slot(image, 257), as_text(record_a));

    // The higher channel goes first. It lengthens the image to 32768 bytes and blanks the gap, so
    // channel 300 then lands inside the image and must leave the length alone.
    image = write_image({{2048, record_a}, {300, record_b}});
    ASSERT_EQ(image.size(), 32768u);
    EXPECT_EQ(slot(image, 2048), as_text(record_a));
    EXPECT_EQ(slot(image, 300), as_text(record_b));
    EXPECT_EQ(slot(image, 299), blank_slot);
    EXPECT_EQ(slot(image, 2047), blank_slot);
}

TEST_F(ImageFileTest, ChannelsWithoutASlotChangeNothing)
{
    ImageFile image;
    image.create_blank(path().string().c_str());
    // The values just outside 1 to 2048, and the two ends of the 16-bit range.
    for (const std::int16_t channel : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{2049},
                                       std::int16_t{-32768}, std::int16_t{32767}}) {
        EXPECT_FALSE(image.place_record(channel, record_a)) << "channel " << channel;
    }
    EXPECT_TRUE(image.place_record(2048, record_a));
    EXPECT_TRUE(image.close());
    const std::string bytes = test::read_file(path());
    ASSERT_EQ(bytes.size(), 32768u);
    // 32752 is 2047 x 16, where the slot of channel 2048 begins.
    EXPECT_EQ(bytes.substr(0, 32752), std::string(32752, '\xFF'));
}

TEST_F(ImageFileTest, TheBlankImageIsOnDiskBeforeClose)
{
    ImageFile image;
    image.create_blank(path().string().c_str());
    // The image is still open here, so these bytes come from create_blank alone.
    EXPECT_EQ(test::read_file(path()), std::string(4096, '\xFF'));
    EXPECT_TRUE(image.close());
}

TEST_F(ImageFileTest, TheBlankImageReplacesAnOldOneBeforeClose)
{
    // An old file shorter than, as long as and longer than the blank image. The check has to come
    // before close(), which writes the image again but does not cut the file; the cut belongs to
    // create_blank.
    for (const std::size_t old_size : {std::size_t{100}, std::size_t{4096}, std::size_t{40000}}) {
        test::write_file(path(), std::string(old_size, 'x'));
        ImageFile image;
        image.create_blank(path().string().c_str());
        EXPECT_EQ(test::read_file(path()), std::string(4096, '\xFF')) << old_size << " bytes";
        EXPECT_TRUE(image.close());
    }
}

TEST(ImageBytes, AnImageAfterClearKeepsNothingOfTheLastOne)
{
    ImageBytes image;
    for (int channel = 1; channel <= highest_channel; ++channel) {
        image.place_record(static_cast<std::int16_t>(channel), record_a);
    }
    // This resets the first 4096 bytes and the length; the array beyond them still holds record_a.
    // Placing the highest channel brings those bytes back into the image, so place_record must
    // blank the gap first.
    image.make_blank();
    EXPECT_EQ(image.bytes().size(), 4096u);
    image.place_record(highest_channel, record_b);
    const auto bytes = image.bytes();
    ASSERT_EQ(bytes.size(), largest_image_size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end() - slot_size),
              std::string(largest_image_size - slot_size, '\xFF'));
    EXPECT_EQ(std::string(bytes.end() - slot_size, bytes.end()), as_text(record_b));
}

TEST_F(ImageFileTest, CloseReportsAnImageThatCouldNotBeWritten)
{
    // A directory stands where the file should go, so the open fails. The record is still placed
    // in memory, but close() skips the write after a failure and keeps the first error.
    std::filesystem::create_directory(path());
    ImageFile in_place_of_a_directory;
    in_place_of_a_directory.create_blank(path().string().c_str());
    in_place_of_a_directory.place_record(1, record_a);
    EXPECT_FALSE(in_place_of_a_directory.close());
    EXPECT_EQ(in_place_of_a_directory.error(), EISDIR); // the first step that failed, the open

    ImageFile on_a_full_device;
    on_a_full_device.create_blank("/dev/full");
    EXPECT_FALSE(on_a_full_device.close());
    EXPECT_NE(on_a_full_device.error(), 0); // ENOSPC, or on Windows no such file to open

    ImageFile written;
    written.create_blank((dir_ / "ZT870.bin").string().c_str());
    EXPECT_TRUE(written.close());
    EXPECT_EQ(written.error(), 0);
}

} // namespace
} // namespace zt
