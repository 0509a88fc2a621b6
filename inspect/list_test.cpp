/*
 * Tests the listing from both sides. Random well-formed images are listed, programmed again from
 * that list and compared byte for byte; a table of images that no list can reproduce pins the
 * exact lines and complaints. Both tests run the listing through one helper, which collects its
 * status and its two outputs in memory.
 */
#include "inspect/list.hpp"

#include "channels/channel_list_reader.hpp"
#include "convert/conversion.hpp"
#include "image/image_file.hpp"
#include "tests/image_samples.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

struct Listed {
    // Neither of the results list_image gives, so a status never set cannot pass for one.
    int status = -1;
    std::string out;
    std::string err;
};

Listed list(const std::string& image)
{
    StringSink out_sink;
    StringSink err_sink;
    Listed listed;
    {
        // The writers live in a scope of their own: their destructors flush the buffered text into
        // the sinks, which are read only after it. Read inside the scope, the sinks could still be
        // empty.
        BufferedWriter out(out_sink, false);
        BufferedWriter err(err_sink, false);
        listed.status =
            list_image({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()},
                       "ZT310.bin", out, err);
    }
    listed.out = out_sink.text();
    listed.err = err_sink.text();
    return listed;
}

// The image that the programming run makes of a list, in memory.
std::string program(const std::string& list_text)
{
    const auto conversion = convert_in_memory(list_text, models.front());
    const auto bytes = conversion->image.bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ListImage, GivesBackEveryWellFormedImageThroughTheProgrammingRun)
{
    // A fixed seed gives the same images on each run, so the number in a failure message leads
    // back to its image.
    std::mt19937 random(2026);
    for (int i = 0; i < 400; ++i) {
        // Odd rounds ask for a grown image, even ones for one that is not.
        const bool grown = i % 2 == 1;
        const std::string image = test::random_image(random, grown);
        const Listed listed = list(image);
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.err, "");
        ASSERT_EQ(program(listed.out), image) << "image " << i << (grown ? ", grown" : "");
    }
    // Blank slots get no line, so a wholly blank image lists as empty text.
    EXPECT_EQ(list(std::string(4096, '\xFF')).out, "");
}

struct UnlistableCase {
    std::string name;
    std::string image;
    std::string out;
    std::string err;
};

TEST(ListImage, NamesWhatTheListCannotGiveBackAndListsTheRest)
{
    const std::string blank(16, '\xFF');
    const std::string placed = test::slot_of(1728, 1160); // 432000 145000
    // One block followed by eight FF bytes: a half-filled slot, neither blank nor placed.
    const std::string malformed = test::block_of(1) + std::string(8, '\xFF');
    // Gives `count` blank slots of 16 bytes each, to bring an image to the length a case needs.
    auto slots = [&](std::size_t count) {
        std::string image;
        for (std::size_t i = 0; i < count; ++i) {
            image += blank;
        }
        return image;
    };
    const std::string line = "1 432000 145000\n";
    // Where there is a placed slot at channel 1, it is the only one listed, so the expected length
    // stays 4096. The sizes follow from 16 bytes a slot: 1 + 249 slots make 4000 bytes, 256 slots
    // and 4 bytes make 4100, 257 slots make 4112, and 2049 slots make 32784. The first case fills
    // exactly 256 slots, so only its malformed slot is named. Four FF bytes at the end count as
    // malformed, not blank, because the slot is incomplete.
    const std::vector<UnlistableCase> cases = {
        {"a malformed slot", placed + blank + malformed + slots(253), line,
         "ztimage: ZT310.bin: channel 3: malformed slot, not listed: "
         "F1 F0 F0 F0 F0 FC F3 F0 FF FF FF FF FF FF FF FF\n"},
        {"a short image", placed + slots(249), line,
         "ztimage: ZT310.bin: the image is 4000 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {"a last slot cut short", placed + slots(255) + "\xFF\xFF\xFF\xFF", line,
         "ztimage: ZT310.bin: channel 257: malformed slot, not listed: FF FF FF FF\n"
         "ztimage: ZT310.bin: the image is 4100 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {"a grown image that ends in a blank slot", placed + slots(256), line,
         "ztimage: ZT310.bin: the image is 4112 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {"a slot past channel 2048", placed + slots(2047) + placed, line,
         "ztimage: ZT310.bin: channel 2049: past channel 2048, the last a list can name; not "
         "listed\n"
         "ztimage: ZT310.bin: the image is 32784 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {"an empty file", "", "",
         "ztimage: ZT310.bin: the image is 0 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
    };
    for (const auto& c : cases) {
        const Listed listed = list(c.image);
        EXPECT_EQ(listed.status, 1) << c.name;
        EXPECT_EQ(listed.out, c.out) << c.name;
        EXPECT_EQ(listed.err, c.err) << c.name;
    }
}

} // namespace
} // namespace zt
