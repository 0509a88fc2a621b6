/*
 * Feeds short lists through ChannelListReader and then EndOfListScan, and compares the decision
 * about the end with expected values. The first test goes the whole way: decided() lets the reader
 * run out of entries, hands its ending to a scan and feeds that scan what read_rest() gives. The
 * second builds the endings by hand and asks after each piece which answers are already settled.
 * The last is separate and checks which texts count as one number.
 */
#include "channels/list_end.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt {
namespace {

const std::string ok = "1 433125 145000\n";

// The decision on a whole list, read with a reader's buffer of `buffer` bytes and the rest fed
// to the scan `piece` bytes at a time: to the end of the list when `whole`, else only as far as
// ztprog reads it (until warnings_known()).
EndOfList decided(const std::string& list, std::size_t buffer, std::size_t piece, bool whole)
{
    test::ChunkedSource source(list, list.size() + 1);
    ChannelListReader reader(buffer);
    reader.open(source);
    // The entries themselves don't matter here; the loop has to run out before reader.ending()
    // describes the end and read_rest() continues from there.
    while (reader.next_entry()) {
    }
    EndOfListScan scan(reader.ending());
    std::vector<char> block(piece);
    // The test comes before the read, so with `whole` false an ending that is already settled
    // takes no bytes from read_rest().
    while (whole || !scan.warnings_known()) {
        const ReadResult got = reader.read_rest(block);
        // With `whole` true this is the way out of the loop, since the scan's own answers are then
        // not asked.
        if (got.size == 0) {
            break;
        }
        // The block starts out filled with zeros, so passing more than got.size bytes would feed
        // NULs to the scan, which count as text and, on a first line, as UTF-16.
        scan.take({block.data(), got.size});
    }
    return scan.end();
}

struct EndCase {
    std::string name;
    // Raw bytes. Cases with a NUL give std::string an explicit length, because a conversion from a
    // plain literal would stop at the first NUL.
    std::string list;
    ListEnd reason;
    std::uint64_t line;
    bool drops_channel;
    // Compared only when drops_channel is true; the other rows put 0 here.
    std::int16_t channel;
    bool text_behind;
    // 0 when the list does not end early, otherwise the same number as `line`.
    std::uint64_t early_end_line;
    // Rows that expect a cut line must spell out the encoding before it, since the members are
    // initialized in order.
    ListEncoding encoding = ListEncoding::plain;
    std::uint64_t cut_line = 0; // the byte 26 that cuts text off a list that does not end early
};

TEST(EndOfList, DecidesWhereAndWhyTheListEndsAndWhatStandsBehind)
{
    const auto plain = ListEncoding::plain;
    // Some literals are split in two because an escape would otherwise swallow the next character:
    // \xFE followed directly by 1 would read as one longer hex escape, and \0 followed by 1 as the
    // octal escape \01. Channel 65539 is expected as 3, that is 65539 - 65536, what remains of it
    // in 16 bits.
    const std::vector<EndCase> cases = {
        {"the end of the file", ok, ListEnd::end_of_file, 2, false, 0, false, 0},
        {"a byte 26 with text behind it", ok + "\x1a" + ok, ListEnd::ctrl_z, 2, false, 0, false, 0,
         plain, 2},
        {"a byte 26 first, with text behind it", "\x1a" + ok, ListEnd::ctrl_z, 1, false, 0, false,
         0, plain, 1},
        {"a byte 26 inside an entry's line, before more entries",
         ok + "2 433125 145000\x1a" + ok + ok, ListEnd::ctrl_z, 3, false, 0, false, 0, plain, 2},
        {"byte 26 padding, CR LF and blanks behind the last entry", ok + "\x1a\x1a\r\n\t \v\f\x1a",
         ListEnd::ctrl_z, 2, false, 0, false, 0},
        {"a NUL behind a byte 26", ok + std::string("\x1a\0", 2), ListEnd::ctrl_z, 2, false, 0,
         false, 0, plain, 2},
        {"blank lines alone", ok + "\n \t\r\n", ListEnd::blank_line, 2, false, 0, false, 0},
        {"a blank line, then text", ok + "\n\n x\n", ListEnd::blank_line, 2, false, 0, true, 2},
        {"a blank line, then a byte 26 and text", ok + "\n\x1a x\n", ListEnd::blank_line, 2, false,
         0, false, 0, plain, 3},
        {"blank lines, then a byte 26 and text on a later line", ok + "\n \r\n\t\x1a\r\n\r\n; more",
         ListEnd::blank_line, 2, false, 0, false, 0, plain, 4},
        {"blank lines, then a byte 26 and padding", ok + "\n\r\n\x1a\r\n\x1a\x1a",
         ListEnd::blank_line, 2, false, 0, false, 0},
        {"a blank line ended by a byte 26", ok + " \x1a x\n" + ok, ListEnd::blank_line, 2, false, 0,
         false, 0, plain, 2},
        {"a blank line, then text, then a byte 26 and more", ok + "\n; more\n\x1a" + ok,
         ListEnd::blank_line, 2, false, 0, true, 2},
        {"a channel and a value", ok + "2 5\n", ListEnd::too_few_numbers, 2, true, 2, false, 2},
        {"a channel and a value cut by a byte 26", ok + "2 5\x1a 145000\n" + ok,
         ListEnd::too_few_numbers, 2, true, 2, false, 2},
        {"a channel alone, then text", ok + "-7\n" + ok, ListEnd::too_few_numbers, 2, true, -7,
         true, 2},
        {"a channel and no number", ok + "65539 x 5\n", ListEnd::not_a_number, 2, true, 3, false,
         2},
        {"a channel and a lone sign", ok + "2 - 5 5\n", ListEnd::sign_without_digit, 2, true, 2,
         false, 2},
        {"a heading alone", ok + "; end\n\n", ListEnd::not_a_number, 2, false, 0, false, 2},
        {"a heading, then a byte 26 and text", ok + "; end\n\x1a" + ok, ListEnd::not_a_number, 2,
         false, 0, false, 2},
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
        // Characters past U+00FF hold no NUL: the mark alone shows the form.
        {"UTF-16, big-endian, with no NUL", "\xFE\xFF\x4E\x2D\x65\x87", ListEnd::not_a_number, 1,
         false, 0, false, 1, ListEncoding::utf16},
        {"UTF-16, little-endian, with no NUL", "\xFF\xFE\x2D\x4E\x87\x65", ListEnd::not_a_number,
         1, false, 0, false, 1, ListEncoding::utf16},
        {"no mark: bytes 255 and 255", "\xFF\xFF\x2D\x4E", ListEnd::not_a_number, 1, false, 0,
         false, 1},
        {"no mark: bytes 254 and 254", "\xFE\xFE\x2D\x4E", ListEnd::not_a_number, 1, false, 0,
         false, 1},
        {"a NUL behind a channel", std::string("1\0 \0", 4), ListEnd::not_a_number, 1, true, 1,
         false, 1, ListEncoding::utf16},
        {"a byte-order mark and a NUL on the first line",
         std::string("\xEF\xBB\xBF"
                     "1 \0\n",
                     7),
         ListEnd::not_a_number, 1, false, 0, false, 1, ListEncoding::utf16},
        {"a NUL on the second line", ok + std::string("x\0", 2), ListEnd::not_a_number, 2, false, 0,
         false, 2},
        {"a NUL behind a byte 26 on the first line", std::string("x\x1a\0", 3),
         ListEnd::not_a_number, 1, false, 0, false, 1},
    };
    for (const EndCase& c : cases) {
        // 65536 bytes hold any of these lists whole, while 1 and 3 put buffer edges inside
        // numbers, marks and line ends. With the three piece sizes each case runs nine times, and
        // the decision must not depend on where the edges fall.
        for (const std::size_t buffer : {std::size_t{65536}, std::size_t{1}, std::size_t{3}}) {
            // Pieces of 1 and 2 split the three bytes EF BB BF over several take() calls, so the
            // scan has to carry its state from one call to the next.
            for (const std::size_t piece : {std::size_t{512}, std::size_t{1}, std::size_t{2}}) {
                const EndOfList end = decided(c.list, buffer, piece, true);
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
                EXPECT_EQ(end.cut_line(), c.cut_line) << where;
                // ztprog reads only as far as it must, and so decides alike.
                const EndOfList read_as_ztprog = decided(c.list, buffer, piece, false);
                EXPECT_EQ(read_as_ztprog.early_end_line(), c.early_end_line) << where;
                EXPECT_EQ(read_as_ztprog.encoding, c.encoding) << where;
                EXPECT_EQ(read_as_ztprog.cut_line(), c.cut_line) << where;
            }
        }
    }
}

// ztprog reads no further than it must: behind a line that is no entry (not the first), not
// a byte; behind a blank line, to the first text; behind a byte 26, to the first byte that is
// not white space or another byte 26.
TEST(EndOfList, KnowsTheEarlyEndWithoutReadingBehindALineThatHoldsText)
{
    for (const ListEnd reason :
         {ListEnd::not_a_number, ListEnd::sign_without_digit, ListEnd::too_few_numbers}) {
        const EndOfListScan scan(ListEnding{reason, 2});
        EXPECT_TRUE(scan.early_end_known());
        EXPECT_TRUE(scan.encoding_known());
        EXPECT_TRUE(scan.cut_known());
        EXPECT_TRUE(scan.warnings_known());
        // Whether text stands behind the line is still open, though no warning depends on it.
        EXPECT_FALSE(scan.known());
    }
    for (const ListEnd reason : {ListEnd::end_of_file, ListEnd::read_error}) {
        const EndOfListScan scan(ListEnding{reason, 2});
        EXPECT_TRUE(scan.warnings_known());
        // Nothing behind these two endings belongs to the list, so the scan is finished as soon as
        // it is built.
        EXPECT_TRUE(scan.known());
    }
    EndOfListScan blank(ListEnding{ListEnd::blank_line, 2});
    EXPECT_FALSE(blank.early_end_known());
    blank.take("\n \n");
    EXPECT_FALSE(blank.early_end_known());
    EXPECT_FALSE(blank.warnings_known());
    blank.take("\r\nx\x1a");
    EXPECT_TRUE(blank.early_end_known());
    EXPECT_TRUE(blank.warnings_known());
    EXPECT_EQ(blank.end().early_end_line(), 2u);
    EXPECT_EQ(blank.end().ctrl_z_line, 5u); // met, and counted, though it cuts nothing told
    EXPECT_EQ(blank.end().cut_line(), 0u);

    EndOfListScan cut(ListEnding{ListEnd::blank_line, 2});
    cut.take("\n \x1a \x1a\r\n");
    EXPECT_EQ(cut.end().ctrl_z_line, 3u);
    // The list's text ended at the byte 26 with nothing but white space before it, so it can no
    // longer end early.
    EXPECT_TRUE(cut.early_end_known());
    EXPECT_FALSE(cut.cut_known()); // text may yet stand behind the byte 26
    // Another byte 26 and a blank decide nothing; the semicolon is the first text behind the cut.
    cut.take("\x1a ;");
    EXPECT_TRUE(cut.cut_known());
    EXPECT_EQ(cut.end().early_end_line(), 0u);
    EXPECT_EQ(cut.end().ctrl_z_line, 3u);
    EXPECT_EQ(cut.end().cut_line(), 3u);

    ListEnding at_ctrl_z{ListEnd::ctrl_z, 5};
    at_ctrl_z.ctrl_z_line = 4; // the byte 26 ended the last line read, which had no LF
    EndOfListScan joined(at_ctrl_z);
    EXPECT_TRUE(joined.early_end_known());
    EXPECT_FALSE(joined.cut_known());
    // Padding and a line end leave the question open, even in a piece of their own.
    joined.take("\x1a\r\n");
    EXPECT_FALSE(joined.cut_known());
    joined.take("1 433125 145000\r\n");
    EXPECT_TRUE(joined.cut_known());
    EXPECT_EQ(joined.end().cut_line(), 4u);
}

TEST(ReadsAsOneNumber, FollowsTheReadersRuleOfANumber)
{
    // A minus may stand before a plus, and the digits may run past what 32 bits hold: the form is
    // tested, not the range.
    for (const char* text : {"5", "-5", "+5", "-+5", "007", "99999999999"}) {
        EXPECT_TRUE(reads_as_one_number(text)) << text;
    }
    // The reverse order of signs, a repeated sign, a sign without digits and anything around the
    // number, even a blank, are refused.
    for (const char* text :
         {"", "-", "+", "--5", "+-5", "++5", "-+-5", " 5", "5 ", "5x", "x5", "5-5", "4 5"}) {
        EXPECT_FALSE(reads_as_one_number(text)) << text;
    }
}

} // namespace
} // namespace zt
