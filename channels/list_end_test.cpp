#include "channels/list_end.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt {
namespace {

const std::string ok = "1 433125 145000\n";

// The decision on a whole list, read with a reader's buffer of `buffer` bytes and the rest fed
// to the scan `piece` bytes at a time.
EndOfList decided(const std::string& list, std::size_t buffer, std::size_t piece)
{
    test::ChunkedSource source(list, list.size() + 1);
    ChannelListReader reader(buffer);
    reader.open(source);
    while (reader.next_entry()) {
    }
    EndOfListScan scan(reader.ending());
    std::vector<char> block(piece);
    while (!scan.known() || !scan.encoding_known()) {
        const ReadResult got = reader.read_rest(block);
        if (got.size == 0) {
            break;
        }
        scan.take({block.data(), got.size});
    }
    return scan.end();
}

struct EndCase {
    std::string name;
    std::string list;
    ListEnd reason;
    std::uint64_t line;
    bool drops_channel;
    std::int16_t channel;
    bool text_behind;
    std::uint64_t early_end_line;
    ListEncoding encoding = ListEncoding::plain;
};

TEST(EndOfList, DecidesWhereAndWhyTheListEndsAndWhatStandsBehind)
{
    const std::vector<EndCase> cases = {
        {"the end of the file", ok, ListEnd::end_of_file, 2, false, 0, false, 0},
        {"a byte 26 with text behind it", ok + "\x1a" + ok, ListEnd::ctrl_z, 2, false, 0, false, 0},
        {"blank lines alone", ok + "\n \t\r\n", ListEnd::blank_line, 2, false, 0, false, 0},
        {"a blank line, then text", ok + "\n\n x\n", ListEnd::blank_line, 2, false, 0, true, 2},
        {"a blank line, then a byte 26 and text", ok + "\n\x1a x\n", ListEnd::blank_line, 2, false,
         0, false, 0},
        {"a blank line ended by a byte 26", ok + " \x1a x\n" + ok, ListEnd::blank_line, 2, false, 0,
         false, 0},
        {"a channel and a value", ok + "2 5\n", ListEnd::too_few_numbers, 2, true, 2, false, 2},
        {"a channel alone, then text", ok + "-7\n" + ok, ListEnd::too_few_numbers, 2, true, -7,
         true, 2},
        {"a channel and no number", ok + "65539 x 5\n", ListEnd::not_a_number, 2, true, 3, false,
         2},
        {"a channel and a lone sign", ok + "2 - 5 5\n", ListEnd::sign_without_digit, 2, true, 2,
         false, 2},
        {"a heading alone", ok + "; end\n\n", ListEnd::not_a_number, 2, false, 0, false, 2},
        {"a lone sign first", "- 5 5\n" + ok, ListEnd::sign_without_digit, 1, false, 0, true, 1},
        {"a byte-order mark", "\xEF\xBB\xBF" + ok, ListEnd::not_a_number, 1, false, 0, false, 1,
         ListEncoding::byte_order_mark},
        {"most of a byte-order mark", "\xEF\xBB" + ok, ListEnd::not_a_number, 1, false, 0, false,
         1},
        {"a byte-order mark after a letter", "x\xEF\xBB\xBF" + ok, ListEnd::not_a_number, 1, false,
         0, false, 1},
        {"UTF-16, little-endian",
         std::string("\xFF\xFE"
                     "1\0",
                     4),
         ListEnd::not_a_number, 1, false, 0, false, 1, ListEncoding::utf16},
        {"UTF-16, big-endian",
         std::string("\xFE\xFF\0"
                     "1",
                     4),
         ListEnd::not_a_number, 1, false, 0, false, 1, ListEncoding::utf16},
        {"a NUL behind a channel", std::string("1\0 \0", 4), ListEnd::not_a_number, 1, true, 1,
         false, 1, ListEncoding::utf16},
        {"a byte-order mark and a NUL on the first line",
         std::string("\xEF\xBB\xBF"
                     "1 \0\n",
                     7),
         ListEnd::not_a_number, 1, false, 0, false, 1, ListEncoding::utf16},
        {"a NUL on the second line", ok + std::string("x\0", 2), ListEnd::not_a_number, 2, false, 0,
         false, 2},
        {"a NUL behind a byte 26", std::string("x\x1a\0", 3), ListEnd::not_a_number, 1, false, 0,
         false, 1},
    };
    for (const EndCase& c : cases) {
        for (const std::size_t buffer : {std::size_t{65536}, std::size_t{1}, std::size_t{3}}) {
            for (const std::size_t piece : {std::size_t{512}, std::size_t{1}, std::size_t{2}}) {
                const EndOfList end = decided(c.list, buffer, piece);
                const std::string where = c.name + ", buffer " + std::to_string(buffer) +
                                          ", pieces of " + std::to_string(piece);
                EXPECT_EQ(end.ending.reason, c.reason) << where;
                EXPECT_EQ(end.ending.line, c.line) << where;
                EXPECT_EQ(end.drops_channel(), c.drops_channel) << where;
                if (c.drops_channel) {
                    EXPECT_EQ(end.ending.channel, c.channel) << where;
                }
                EXPECT_EQ(end.text_behind, c.text_behind) << where;
                EXPECT_EQ(end.early_end_line(), c.early_end_line) << where;
                EXPECT_EQ(end.encoding, c.encoding) << where;
            }
        }
    }
}

// ztprog reads no further than it must: behind a line that is no entry (not the first), not
// a byte; behind a blank line, to the first text.
TEST(EndOfList, KnowsTheEarlyEndWithoutReadingBehindALineThatHoldsText)
{
    for (const ListEnd reason :
         {ListEnd::not_a_number, ListEnd::sign_without_digit, ListEnd::too_few_numbers}) {
        const EndOfListScan scan(ListEnding{reason, 2});
        EXPECT_TRUE(scan.early_end_known());
        EXPECT_TRUE(scan.encoding_known());
        EXPECT_FALSE(scan.known());
    }
    EndOfListScan blank(ListEnding{ListEnd::blank_line, 2});
    EXPECT_FALSE(blank.early_end_known());
    EXPECT_EQ(blank.take("\n \n"), 3u);
    EXPECT_FALSE(blank.early_end_known());
    EXPECT_EQ(blank.take("\r\nx\x1a"), 4u);
    EXPECT_TRUE(blank.early_end_known());
    EXPECT_EQ(blank.end().early_end_line(), 2u);
    EndOfListScan cut(ListEnding{ListEnd::blank_line, 2});
    EXPECT_EQ(cut.take("\n \x1a x"), 2u); // the bytes before the byte 26
    EXPECT_TRUE(cut.known()); // the byte 26 ended the text: nothing after it is the list's
    EXPECT_EQ(cut.take("1 2 3\n"), 0u);
    EXPECT_EQ(cut.end().early_end_line(), 0u);
}

TEST(ReadsAsOneNumber, FollowsTheReadersRuleOfANumber)
{
    for (const char* text : {"5", "-5", "+5", "-+5", "007", "99999999999"}) {
        EXPECT_TRUE(reads_as_one_number(text)) << text;
    }
    for (const char* text :
         {"", "-", "+", "--5", "+-5", "++5", "-+-5", " 5", "5 ", "5x", "x5", "5-5", "4 5"}) {
        EXPECT_FALSE(reads_as_one_number(text)) << text;
    }
}

} // namespace
} // namespace zt
