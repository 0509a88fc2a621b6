#include "convert/conversion.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zt {
namespace {

TEST(Models, NameTheirFilesByTheirNames)
{
    ASSERT_EQ(models.size(), 2u);
    for (const Model& model : models) {
        EXPECT_EQ(model.list_file, std::string(model.name) + std::string(list_suffix));
        EXPECT_EQ(model.image_file, std::string(model.name) + std::string(image_suffix));
        EXPECT_EQ(model_named(model.name)->image_file, model.image_file);
    }
    EXPECT_EQ(model_for_answer(1)->name, "ZT310");
    EXPECT_EQ(model_for_answer(2)->name, "ZT870");
    for (const int answer : {0, 3, -1, -32768, 32767}) {
        EXPECT_FALSE(model_for_answer(static_cast<std::int16_t>(answer)).has_value()) << answer;
    }
    EXPECT_FALSE(model_named("zt310").has_value());
    EXPECT_FALSE(model_named("ZT310.prg").has_value());
}

TEST(EchoRecord, PrintsSixteenHexGroupsAndALineEnd)
{
    StringSink sink;
    {
        BufferedWriter out(sink, false);
        echo_record(out, encode_channel({1, 216125, 10780125}));
        echo_record(out, ChannelRecord{0x00, 0x0A, 0xFF});
    }
    EXPECT_EQ(sink.text(), "F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0 \n"
                           "00 0A FF 00 00 00 00 00 00 00 00 00 00 00 00 00 \n");
}

TEST(PrintReport, GivesTheBlankLineTheCompletionLineAndTheTrueCount)
{
    StringSink sink;
    {
        BufferedWriter out(sink, false);
        print_report(out, "ZT870", 100000);
    }
    EXPECT_EQ(sink.text(),
              "\nZT870: Processing Succesfully Completed !\nChannels Programmed: 100000\n");
}

const std::string ok = "1 433125 145000\n";

std::string early_end(std::uint64_t line)
{
    return "ZT310.prg:" + std::to_string(line) +
           ": the list ends here: this line and the rest of the file are not read\n";
}

const std::string utf16 = "ZT310.prg: this list is saved as UTF-16 text, which ztprog cannot "
                          "read; save it as plain text (ANSI, or UTF-8 without a byte-order "
                          "mark)\n";

std::string cut_at(std::uint64_t line)
{
    return "ZT310.prg:" + std::to_string(line) +
           ": the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not read\n";
}

struct EndCase {
    std::string name;
    std::string list;
    std::uint64_t early_end_line; // 0 for none
    std::string advice{};         // the line after it, for a list saved as ztprog cannot read
    std::uint64_t cut_line = 0;   // the byte 26 told of a list that does not end early
};

// The early end is told for a list that ends at a line that is no entry with text on it or
// behind it, and for no list that simply ends; behind it, for a list whose first line shows it
// saved as UTF-16 or with a byte-order mark, how to save it. A list that does not end early but
// whose text a byte 26 cuts off before more text has that byte 26's line told instead; one
// padded with byte 26s, blanks, CRs and LFs alone is not cut.
TEST(ConvertInMemory, TellsAnEarlyEndOrACutAndOnlyThat)
{
    const std::vector<EndCase> cases = {
        {"the end of the file", ok + ok, 0},
        {"no final LF", ok + "2 433125 145000", 0},
        {"an empty list", "", 0},
        {"blank lines after the last entry", ok + "\n \t\r\n\v\f\n\n", 0},
        {"only blank lines", "\n\n\r\n", 0},
        {"a byte 26 after the last entry", ok + "\x1a" + ok, 0, "", 2},
        {"two lists joined, the first ending in a byte 26",
         "1 433125 145000\r\n2 216000 0\r\n\x1a"
         "1 216125 125\r\n\x1a",
         0, "", 3},
        {"a byte 26 after blank lines", ok + "\n\n\x1a" + ok, 0, "", 4},
        {"a byte 26 on the blank line", ok + "  \x1a junk\n" + ok, 0, "", 2},
        {"a byte 26 inside the last entry's line", ok + "2 433125 145000\x1a" + ok, 0, "", 2},
        {"a byte 26 in the last entry's remark", ok + "2 433125 145000 club\x1a house\n", 0, "", 2},
        {"byte 26 padding", ok + "\x1a\x1a\x1a\r\n\x1a", 0},
        {"byte 26 padding after blank lines", ok + "\r\n\x1a \t\v\f\r\n\x1a", 0},
        {"a NUL behind a byte 26", ok + std::string("\x1a\0", 2), 0, "", 2},
        {"a heading first", "channel first second\n" + ok, 1},
        {"a heading alone", "channel first second\n", 1},
        {"a blank line between two groups", ok + "\n" + ok, 2},
        {"a blank line and text far behind", ok + "\n\n\n\n  x", 2},
        {"a blank line and a CR LF list behind it", "1 433125 145000\r\n\r\n2 216000 0\r\n", 2},
        {"a blank first line", "\n" + ok, 1},
        {"a comment after the entries", ok + ok + "; end\n", 3},
        {"two numbers", ok + "2 433125\n", 2},
        {"a sign with no digit", ok + "2 - 433125 145000\n", 2},
        {"a line cut by a byte 26", ok + "2 433125\x1a 145000\n", 2},
        {"a heading cut by a byte 26", ok + "; end\x1a" + ok, 2},
        {"a heading, then a byte 26 and more", ok + "; end\n\x1a" + ok, 2},
        {"a blank line and text, then a byte 26 and more", ok + "\n; end\n\x1a" + ok, 2},
        {"a byte-order mark", "\xEF\xBB\xBF" + ok, 1,
         "ZT310.prg: this list begins with a byte-order mark, which ztprog cannot read; save it "
         "without one (ANSI, or UTF-8 without a byte-order mark)\n"},
        {"a byte-order mark later on the first line", "X\xEF\xBB\xBF" + ok, 1},
        {"a byte-order mark on the second line", ok + "\xEF\xBB\xBF" + ok, 2},
        {"UTF-16 with its mark",
         std::string("\xFF\xFE"
                     "1\0 \0"
                     "2\0\n\0",
                     10),
         1, utf16},
        {"UTF-16 with its mark, big-endian",
         std::string("\xFE\xFF\0"
                     "1\0 ",
                     6),
         1, utf16},
        {"UTF-16 without a mark",
         std::string("1\0 \0"
                     "2\0\n\0",
                     8),
         1, utf16},
        {"a NUL far on the first line", "x" + std::string(5000, ' ') + '\0' + "\n", 1, utf16},
        {"a NUL on the second line", ok + std::string("x\0\n", 3), 2},
        {"a NUL behind a blank first line", std::string("\n\0\n", 3), 1},
        {"a byte 26 before a NUL on the first line", std::string("x\x1a\0\n", 4), 1},
    };
    for (const EndCase& c : cases) {
        for (const std::size_t chunk : {c.list.size() + 1, std::size_t{1}, std::size_t{3}}) {
            test::ChunkedSource source(c.list, chunk);
            const auto conversion = convert_in_memory(source, models.front());
            EXPECT_EQ(conversion->end.early_end_line, c.early_end_line) << c.name << " " << chunk;
            EXPECT_EQ(conversion->end.cut_line, c.cut_line) << c.name << " " << chunk;
            EXPECT_EQ(conversion->warnings,
                      (c.early_end_line == 0 ? "" : early_end(c.early_end_line)) +
                          (c.cut_line == 0 ? "" : cut_at(c.cut_line)) + c.advice)
                << c.name << " " << chunk;
        }
    }
}

// The rest of the list is looked at through a block of any size, down to a byte.
TEST(EarlyEndLine, ReadsTheRestThroughABlockOfAnySize)
{
    const std::string list = ok + "\n" + std::string(1000, ' ') + "\n\r\n" + "x\n";
    for (const std::size_t size : {1u, 2u, 7u, 512u, 4096u}) {
        MemorySource source(list);
        ChannelListReader reader;
        reader.open(source);
        while (reader.next_entry()) {
        }
        std::vector<char> block(size);
        EXPECT_EQ(early_end_line(reader, block), 2u) << size;
    }
}

// A list that cannot be read to its end ends early in no way this can tell: the failure is the
// list's ending, and a failure behind a blank line, or behind a byte 26, leaves nothing known
// behind it; that failure is given as the rest's, for ztprog to tell.
TEST(ConvertInMemory, TellsNoEarlyEndWhereTheListCouldNotBeRead)
{
    struct FailureCase {
        std::string list;
        int rest_error; // the failure comes behind the end of the list
    };
    for (const auto& [text, rest_error] :
         std::vector<FailureCase>{{ok + ok, 0}, {ok + "\n", EIO}, {ok + "\n  ", EIO},
                                  {ok + "\r\n\x1a", EIO}, {ok + "\x1a\x1a  \r\n", EIO}}) {
        test::ChunkedSource source(text, text.size(), EIO);
        const auto conversion = convert_in_memory(source, models.front());
        EXPECT_EQ(conversion->end.early_end_line, 0u) << text;
        EXPECT_EQ(conversion->end.cut_line, 0u) << text;
        EXPECT_EQ(conversion->end.rest_error, rest_error) << text;
        EXPECT_EQ(conversion->end.ending.reason == ListEnd::read_error, rest_error == 0) << text;
        EXPECT_EQ(conversion->warnings, "") << text;
    }
    // Behind a line that ends the list early, ztprog need not read on, and no failure comes.
    const std::string heading = ok + "; end\n";
    test::ChunkedSource source(heading, heading.size(), EIO);
    const auto conversion = convert_in_memory(source, models.front());
    EXPECT_EQ(conversion->end.early_end_line, 2u);
    EXPECT_EQ(conversion->end.rest_error, 0);
}

// Everything the conversion gives of one list: the echo, then the report; the warnings of the
// channels without a slot, then the early end; each entry with its line; the image.
TEST(ConvertInMemory, GivesTheEchoTheReportTheWarningsTheEntriesAndTheImage)
{
    const std::string list = "1 216125 10780125\n0 433125 145000\n1 216000 0\n\nmore\n";
    const auto conversion = convert_in_memory(list, models[1]);
    const std::string echo_1 = "F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0 \n";
    const std::string echo_0 = test::hex(encode_channel({0, 433125, 145000})) + " \n";
    const std::string echo_2 = test::hex(encode_channel({1, 216000, 0})) + " \n";
    EXPECT_EQ(conversion->console,
              echo_1 + echo_0 + echo_2 +
                  "\nZT870: Processing Succesfully Completed !\nChannels Programmed: 3\n");
    EXPECT_EQ(conversion->warnings,
              "ZT870.bin: channel 0 has no slot; its record was not stored\n"
              "ZT870.prg:4: the list ends here: this line and the rest of the file are not read\n");
    const std::vector<ConvertedEntry> entries{{1, 1}, {2, 0}, {3, 1}};
    EXPECT_EQ(conversion->entries, entries);
    EXPECT_EQ(conversion->end.programmed_count, 3u);
    EXPECT_EQ(conversion->end.ending.reason, ListEnd::blank_line);
    EXPECT_EQ(conversion->end.ending.line, 4u);
    const auto image = conversion->image.bytes();
    ASSERT_EQ(image.size(), 4096u);
    EXPECT_EQ(test::hex(image.first(16)), test::hex(encode_channel({1, 216000, 0})));
    EXPECT_EQ(std::count(image.begin() + 16, image.end(), std::uint8_t{0xFF}), 4096 - 16);
}

} // namespace
} // namespace zt
