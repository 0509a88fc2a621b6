/*
 * Holds the sorting of files to its order and thresholds with byte strings built in memory: a
 * table of cases for lists, direct checks for images. The cases stand on both sides of the rules:
 * an entry outweighs the NULs and noise behind it, while the same noise alone is binary.
 */
#include "web/file_kinds.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zt::web {
namespace {

// The span points into `text`, so the string must outlive it; a temporary made in the call lasts
// until the whole expression ends.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ListFileKind, TellsListsFromFilesThatAreNone)
{
    // mt19937 gives the same sequence for the same seed on every platform, so the noise and its
    // verdict do not vary between runs.
    std::mt19937 random(9);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    std::string controls = "channels\n"; // no entry: the control characters decide
    while (controls.size() < 200) {
        controls += "\x01\x02\x1b\x7f";
    }
    // Strings built with a length keep the NULs inside them, where a bare literal would stop at
    // the first.
    const std::vector<std::pair<std::string, ListFileKind>> cases = {
        {"", ListFileKind::text},
        {"1 433125 145000\r\n2 216000 0\x1a", ListFileKind::text},
        {"1 433125 0 caf\xe9 \xe2\x82\xac\x1b[0m\f\v\t\n", ListFileKind::text},
        {"\xff\xfe"
         "1\0 \0",
         ListFileKind::utf16},
        {"\xfe\xff\0"
         "1",
         ListFileKind::utf16},
        // Whatever follows, a file from which the reader takes an entry is a list.
        {std::string("1 433125 0\n\0", 12), ListFileKind::text},
        {std::string("1 433125 0 a\0b\n", 15) + noise, ListFileKind::text},
        {"1 433125 0 " + std::string(64, '\xff') + "\n", ListFileKind::text},
        {std::string("\0", 1), ListFileKind::binary},
        {"\xff", ListFileKind::binary},
        {std::string(15, '\xff'), ListFileKind::binary},
        {"\x89PNG\r\n\x1a\n", ListFileKind::text}, // no NUL yet: too short to tell
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ListFileKind::binary},
        {controls, ListFileKind::binary},
        {noise, ListFileKind::binary},
        {std::string(4096, '\xff'), ListFileKind::image},
    };
    for (const auto& [bytes, kind] : cases) {
        EXPECT_EQ(kind_of_list_file(bytes_of(bytes)), kind) << bytes.substr(0, 20);
    }
}

TEST(ImageFileKind, TellsImagesFromFilesThatAreNone)
{
    EXPECT_EQ(kind_of_image_file(bytes_of("")), ImageFileKind::empty);
    EXPECT_EQ(kind_of_image_file(bytes_of(std::string(4096, '\xff'))), ImageFileKind::image);
    EXPECT_EQ(kind_of_image_file(bytes_of(std::string(32768, '\xff'))), ImageFileKind::image);
    // One byte past 32768 is refused for its length, though its bytes are the same as those
    // accepted above.
    EXPECT_EQ(kind_of_image_file(bytes_of(std::string(32769, '\xff'))), ImageFileKind::too_long);
    EXPECT_EQ(kind_of_image_file(bytes_of("1 433125 145000\n")), ImageFileKind::no_slot_fits);
    EXPECT_NE(refusal_of_image("a.prg", ImageFileKind::no_slot_fits, bytes_of("1 2 3\n"))
                  .find("Open list"),
              std::string::npos);
}

} // namespace
} // namespace zt::web
