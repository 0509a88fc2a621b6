#include "channels/channel_list_reader.hpp"

#include "channels/line_scan.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace zt {
namespace {

using Entries = std::vector<ChannelEntry>;

struct Reading {
    Entries entries;
    std::vector<std::uint64_t> lines; // the line number of each entry
    ListEnding ending;
};

Reading read_all(std::string_view text, std::size_t chunk,
                 std::size_t buffer_size = list_buffer_size)
{
    test::ChunkedSource source(text, chunk);
    ChannelListReader reader(buffer_size);
    reader.open(source);
    Reading result;
    while (const auto line = reader.next_entry()) {
        result.entries.push_back(line->entry);
        result.lines.push_back(line->number);
    }
    result.ending = reader.ending();
    reader.close();
    return result;
}

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

struct ListCase {
    std::string name;
    std::string text;
    Entries entries;
    ListEnd end;
};

const std::vector<ListCase>& list_cases()
{
    using E = ChannelEntry;
    const std::string words = " and a long remark after the entry";
    static const std::vector<ListCase> cases = {
        {"empty file", "", {}, ListEnd::end_of_file},
        {"one line", "1 100 200\n", {E{1, 100, 200}}, ListEnd::end_of_file},
        {"last line without LF is read",
         "1 100 200\n2 300 400",
         {E{1, 100, 200}, E{2, 300, 400}},
         ListEnd::end_of_file},
        {"CR LF reads as LF",
         "1 100 200\r\n2 300 400\r\n",
         {E{1, 100, 200}, E{2, 300, 400}},
         ListEnd::end_of_file},
        {"CR alone runs the lines together",
         "1 100 200\r2 300 400\r",
         {E{1, 100, 2002}},
         ListEnd::end_of_file},
        {"CR inside a number vanishes", "1\r2 100 200\n", {E{12, 100, 200}}, ListEnd::end_of_file},
        {"blank line first", "\n1 100 200\n", {}, ListEnd::blank_line},
        {"blank line in the middle",
         "1 100 200\n\n2 300 400\n",
         {E{1, 100, 200}},
         ListEnd::blank_line},
        {"line of blanks",
         "1 100 200\n \t\v\f\n2 300 400\n",
         {E{1, 100, 200}},
         ListEnd::blank_line},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "1 100 200\n",
         {},
         ListEnd::not_a_number},
        {"comment line",
         "1 100 200\n; channels\n2 300 400\n",
         {E{1, 100, 200}},
         ListEnd::not_a_number},
        {"byte 26 at a line start",
         "1 100 200\n\x1a"
         "2 300 400\n",
         {E{1, 100, 200}},
         ListEnd::ctrl_z},
        {"byte 26 ends the last line",
         "1 100 200\x1a"
         "2 300 400\n",
         {E{1, 100, 200}},
         ListEnd::ctrl_z},
        {"byte 26 cuts a number",
         "1 100 2\x1a"
         "00\n",
         {E{1, 100, 2}},
         ListEnd::ctrl_z},
        {"leading blanks", " \t\f1 100 200\n", {E{1, 100, 200}}, ListEnd::end_of_file},
        {"words after the entry",
         "5 100 200" + words + "\n",
         {E{5, 100, 200}},
         ListEnd::end_of_file},
        {"a long remark neither ends the list nor makes an entry",
         "5 100 200 " + repeat('x', 90) + " 6 7 8 " + repeat('y', 300) + "\n6 300 400\n",
         {E{5, 100, 200}, E{6, 300, 400}},
         ListEnd::end_of_file},
        {"lines of 93, 94 and 95 characters",
         "1 100 200" + repeat(' ', 84) + "\n2 100 200" + repeat(' ', 85) + "\n3 100 200" +
             repeat(' ', 86) + "\n",
         {E{1, 100, 200}, E{2, 100, 200}, E{3, 100, 200}},
         ListEnd::end_of_file},
        {"white space longer than any buffer",
         repeat(' ', 200000) + "1 2 3\n",
         {E{1, 2, 3}},
         ListEnd::end_of_file},
        {"CRs longer than any buffer",
         repeat('\r', 200000) + "1 2 3\n" + repeat('\r', 100000) + "\n",
         {E{1, 2, 3}},
         ListEnd::blank_line},
        {"a remark with CRs longer than any buffer",
         "1 2 3 " + repeat('\r', 100000) + "x\r\n4 5 6\n",
         {E{1, 2, 3}, E{4, 5, 6}},
         ListEnd::end_of_file},
        {"digit run longer than any buffer",
         "1 " + repeat('0', 200000) + "42 3\n",
         {E{1, 42, 3}},
         ListEnd::end_of_file},
        {"minus signs as separators", "1-2-3\n", {E{1, -2, -3}}, ListEnd::end_of_file},
        {"plus signs as separators", "1+2+3\n", {E{1, 2, 3}}, ListEnd::end_of_file},
        {"minus then plus", "-+5 10 20\n", {E{-5, 10, 20}}, ListEnd::end_of_file},
        {"plus then minus", "+-5 10 20\n", {}, ListEnd::sign_without_digit},
        {"two minus signs", "--5 10 20\n", {}, ListEnd::sign_without_digit},
        {"sign then blank", "- 5 10 20\n", {}, ListEnd::sign_without_digit},
        {"sign at the line end", "1 2 -\n", {}, ListEnd::sign_without_digit},
        {"commas", "1,2,3\n", {}, ListEnd::not_a_number},
        {"semicolons", "1;2;3\n", {}, ListEnd::not_a_number},
        {"decimal point", "1.5 2 3\n", {}, ListEnd::not_a_number},
        {"hexadecimal", "0x10 2 3\n", {}, ListEnd::not_a_number},
        {"two numbers", "1 2\n", {}, ListEnd::too_few_numbers},
        {"two numbers at the end of the file", "1 2", {}, ListEnd::too_few_numbers},
        {"letters after the third number", "1 2 3abc\n", {E{1, 2, 3}}, ListEnd::end_of_file},
        {"leading zeros", "007 10 20\n", {E{7, 10, 20}}, ListEnd::end_of_file},
        {"channel wraps to 16 bits",
         "65537 10 20\n32768 10 20\n70000 10 20\n",
         {E{1, 10, 20}, E{-32768, 10, 20}, E{4464, 10, 20}},
         ListEnd::end_of_file},
        {"channels without a slot",
         "0 10 20\n-3 10 20\n300 10 20\n",
         {E{0, 10, 20}, E{-3, 10, 20}, E{300, 10, 20}},
         ListEnd::end_of_file},
        {"values wrap to 32 bits",
         "1 4294967296 2147483648\n1 99999999999 -1\n",
         {E{1, 0, -2147483647 - 1}, E{1, 1215752191, -1}},
         ListEnd::end_of_file},
        {"NUL is an ordinary character",
         std::string("1 2 3\n\0 4 5 6\n", 14),
         {E{1, 2, 3}},
         ListEnd::not_a_number},
        {"blanks at the end of the file", "1 2 3\n  ", {E{1, 2, 3}}, ListEnd::blank_line},
        {"a last line longer than any buffer, its third number at the end of the file",
         "1 2 3\n4 5 " + repeat(' ', 200000) + "6",
         {E{1, 2, 3}, E{4, 5, 6}},
         ListEnd::end_of_file},
        {"a last line longer than any buffer, its third number's digits to the end of the file",
         "4 5 " + repeat('0', 200000) + "6",
         {E{4, 5, 6}},
         ListEnd::end_of_file},
        {"a last line longer than any buffer, its third number cut by a byte 26",
         "4 5 " + repeat(' ', 200000) +
             "6\x1a"
             "7 8 9\n",
         {E{4, 5, 6}},
         ListEnd::ctrl_z},
        {"a last line longer than any buffer, two numbers to the end of the file",
         "4 " + repeat(' ', 200000) + "5",
         {},
         ListEnd::too_few_numbers},
    };
    return cases;
}

// The default buffer, and buffers of a few bytes, which every line of the cases outgrows.
constexpr std::array<std::size_t, 4> buffer_sizes{list_buffer_size, 1, 3, 8};

TEST(ChannelListReader, DeliversTheEntriesOfEachListAndEndsForItsReason)
{
    for (const auto& c : list_cases()) {
        for (const std::size_t buffer : buffer_sizes) {
            for (const std::size_t chunk :
                 {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.text.size() + 1}) {
                const Reading result = read_all(c.text, chunk, buffer);
                EXPECT_EQ(result.entries, c.entries)
                    << c.name << ", read " << chunk << " at a time, buffer of " << buffer;
                EXPECT_EQ(result.ending.reason, c.end)
                    << c.name << ", read " << chunk << " at a time, buffer of " << buffer;
            }
        }
    }
}

// Lines of one byte less than a small buffer, of its size, one byte more and twice it, with and
// without a line end, ending in a digit, a blank, a CR or a byte 26, their third number padded
// with zeros or with CRs before it to reach the length. The next line is read after a line end
// and nothing is read after a 26.
TEST(ChannelListReader, ReadsLinesAtEveryEdgeOfASmallBuffer)
{
    using E = ChannelEntry;
    constexpr std::size_t buffer = 16;
    for (const std::size_t length : {buffer - 1, buffer, buffer + 1, 2 * buffer}) {
        for (const char end : {'9', ' ', '\r', '\x1a'}) {
            for (const char pad : {'0', '\r'}) {
                for (const bool lf : {false, true}) {
                    const std::string tail = end == '9' ? "9" : std::string("9") + end;
                    const std::string line =
                        "7 8 " + std::string(length - 4 - tail.size(), pad) + tail;
                    ASSERT_EQ(line.size(), length);
                    const std::string text = line + (lf ? "\n1 2 3\n" : "");
                    const bool cut = end == '\x1a';
                    Entries entries{E{7, 8, 9}};
                    if (lf && !cut) {
                        entries.push_back(E{1, 2, 3});
                    }
                    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, text.size()}) {
                        test::ChunkedSource source(text, chunk);
                        ChannelListReader reader(buffer);
                        reader.open(source);
                        Reading got;
                        std::vector<StrayCr> strays;
                        while (const auto read = reader.next_entry()) {
                            got.entries.push_back(read->entry);
                            strays.push_back(read->stray_cr);
                        }
                        const std::string what =
                            test::hex(text) + ", read " + std::to_string(chunk) + " at a time";
                        EXPECT_EQ(got.entries, entries) << what;
                        EXPECT_EQ(reader.ending().reason,
                                  cut ? ListEnd::ctrl_z : ListEnd::end_of_file)
                            << what;
                        EXPECT_EQ(reader.ending().offset, cut ? length - 1 : text.size()) << what;
                        if (!strays.empty()) {
                            EXPECT_EQ(strays[0], pad == '\r' ? StrayCr::in_numbers : StrayCr::none)
                                << what;
                        }
                    }
                }
            }
        }
    }
}

// Gives `text` up to `fail_at`, then fails (EIO).
class FailingSource final : public ByteSource {
public:
    FailingSource(std::string_view text, std::size_t fail_at) : text_(text), fail_at_(fail_at) {}
    ReadResult read(std::span<char> into) override
    {
        if (at_ == fail_at_) {
            return {0, 5};
        }
        const std::size_t n = std::min(into.size(), fail_at_ - at_);
        std::memcpy(into.data(), text_.data() + at_, n);
        at_ += n;
        return {n, 0};
    }

private:
    std::string_view text_;
    std::size_t fail_at_;
    std::size_t at_ = 0;
};

// What a reader gives of a list: its entries, its ending, the rest behind it, and how many lines
// went to the character cursor.
struct WholeReading {
    Reading reading;
    std::string rest;
    std::uint64_t slow = 0;
};

WholeReading read_whole(ChannelListReader& reader, const std::string& text)
{
    test::ChunkedSource source(text, 4);
    reader.open(source);
    WholeReading whole;
    while (const auto line = reader.next_entry()) {
        whole.reading.entries.push_back(line->entry);
        whole.reading.lines.push_back(line->number);
    }
    whole.reading.ending = reader.ending();
    std::array<char, 5> block{};
    for (ReadResult read; (read = reader.read_rest(block)).size != 0;) {
        whole.rest.append(block.data(), read.size);
    }
    whole.slow = reader.char_cursor_lines();
    reader.close();
    return whole;
}

// A reader opened again, after a list it left anywhere (its rest unread, a byte 26 behind, CRs
// dropped before where it stopped, a line without LF), reads the next list as a fresh one does.
TEST(ChannelListReader, StartsAfreshWhenOpenedAgain)
{
    const std::vector<std::string> lists = {
        "1 2 3\n2 1" + std::string(20, '\r') + "\n4 5 6\n",
        "1 2 3\nabc\x1a"
        "after",
        "5 6\r 7\n8 9 10",
        "1 433125 145000\n\x1aXYZ",
        "",
        "3 4 5 " + std::string(40, 'r') + "\n\n6 7 8\n",
    };
    for (const std::size_t buffer : buffer_sizes) {
        for (const std::string& before : lists) {
            for (const std::string& text : lists) {
                for (int left = 0; left < 4; ++left) { // where the reader left the list before
                    ChannelListReader reused(buffer);
                    test::ChunkedSource whole_source(before, before.size());
                    FailingSource failing_source(before, before.size() / 2);
                    reused.open(left == 3 ? static_cast<ByteSource&>(failing_source)
                                          : whole_source);
                    if (left == 0) {
                        reused.next_entry();
                    } else {
                        while (reused.next_entry()) {
                        }
                    }
                    std::array<char, 3> block{};
                    if (left == 2) {
                        reused.read_rest(block);
                    }
                    const WholeReading again = read_whole(reused, text);
                    ChannelListReader fresh_reader(buffer);
                    const WholeReading fresh = read_whole(fresh_reader, text);
                    const std::string what = "buffer of " + std::to_string(buffer) + ", left " +
                                             std::to_string(left) + ": " + test::spelled(before) +
                                             " then " + test::spelled(text);
                    EXPECT_EQ(again.reading.entries, fresh.reading.entries) << what;
                    EXPECT_EQ(again.reading.lines, fresh.reading.lines) << what;
                    const ListEnding& a = again.reading.ending;
                    const ListEnding& f = fresh.reading.ending;
                    EXPECT_EQ(
                        std::tie(a.reason, a.line, a.offset, a.ctrl_z_line, a.stray_cr, a.error),
                        std::tie(f.reason, f.line, f.offset, f.ctrl_z_line, f.stray_cr, f.error))
                        << what;
                    EXPECT_EQ(again.rest, fresh.rest) << what;
                    EXPECT_EQ(again.slow, fresh.slow) << what;
                }
            }
        }
    }
}

// A read behind the end that fails is told, and told again on every later call: the rest did
// not end, it could not be read. A reader of no bytes reads as one of one byte.
TEST(ChannelListReader, TellsAFailedReadOfTheRestOnEveryCallAfterIt)
{
    const std::string text = "1 2 3\nabc\x1a"
                             "XY";
    for (const std::size_t buffer :
         {std::size_t{0}, std::size_t{1}, std::size_t{4}, list_buffer_size}) {
        FailingSource source(text, text.size());
        ChannelListReader reader(buffer);
        reader.open(source);
        ASSERT_TRUE(reader.next_entry()) << "buffer of " << buffer;
        EXPECT_FALSE(reader.next_entry()) << "buffer of " << buffer;
        EXPECT_EQ(reader.ending().reason, ListEnd::not_a_number) << "buffer of " << buffer;
        std::string rest;
        std::array<char, 2> block{};
        ReadResult read;
        while ((read = reader.read_rest(block)).size != 0) {
            rest.append(block.data(), read.size);
        }
        EXPECT_EQ(rest, "abc\x1aXY") << "buffer of " << buffer;
        EXPECT_EQ(read.error, 5) << "buffer of " << buffer;
        EXPECT_EQ(reader.read_rest(block).error, 5) << "buffer of " << buffer;
        EXPECT_EQ(reader.read_rest(block).size, 0u) << "buffer of " << buffer;
    }
}

// A line longer than the buffer is an entry only once it is read to its end: a read that fails
// in its remark ends the list before it, as it does on a short line. A CR in the remark far
// behind the numbers is told as one near them is.
TEST(ChannelListReader, ReadsALineLongerThanTheBufferToItsEndBeforeGivingIt)
{
    const std::string remark(70000, 'x');
    const std::string text = "1 2 3 " + remark + "\r" + remark + "\n4 5 6\n";
    for (const std::size_t buffer : buffer_sizes) {
        for (const std::size_t fail_at : {std::size_t{7}, std::size_t{69000}, text.size() - 8}) {
            FailingSource source(text, fail_at);
            ChannelListReader reader(buffer);
            reader.open(source);
            EXPECT_FALSE(reader.next_entry())
                << "buffer of " << buffer << ", failing at " << fail_at;
            EXPECT_EQ(reader.ending().reason, ListEnd::read_error) << "buffer of " << buffer;
            EXPECT_EQ(reader.ending().line, 1u) << "buffer of " << buffer;
        }
        test::ChunkedSource whole(text, 4096);
        ChannelListReader reader(buffer);
        reader.open(whole);
        const auto first = reader.next_entry();
        ASSERT_TRUE(first) << "buffer of " << buffer;
        EXPECT_EQ(first->stray_cr, StrayCr::in_remark) << "buffer of " << buffer;
        EXPECT_TRUE(std::string_view(" " + remark).starts_with(first->remark))
            << "buffer of " << buffer;
        EXPECT_GE(first->remark.size(), 24u) << "buffer of " << buffer;
        const auto second = reader.next_entry();
        ASSERT_TRUE(second) << "buffer of " << buffer;
        EXPECT_EQ(second->entry, (ChannelEntry{4, 5, 6})) << "buffer of " << buffer;
    }
}

// A line that a failed read cuts short is no entry. It ends the list for its own reason when
// its bytes before the failure show it gives no three numbers, and with the failure when they
// could still be an entry; the same with every buffer, whether the line is shorter than it or
// not. Behind a line that ended the list, the failure comes after the bytes before it.
TEST(ChannelListReader, EndsAtALineAFailedReadCutsShortAsItsBytesShowWithEveryBuffer)
{
    struct Cut {
        std::string second_line; // what stands of line 2 before the failure
        ListEnd end;
        std::uint64_t offset; // where the list ends
    };
    const std::vector<Cut> cuts = {
        {"x" + repeat(' ', 100), ListEnd::not_a_number, 6},
        {"4 - 5" + repeat('0', 100), ListEnd::sign_without_digit, 9},
        {"\r\r4 5x", ListEnd::not_a_number, 11},
        {"4 5 6" + repeat(' ', 100), ListEnd::read_error, 111},
        {"4 5", ListEnd::read_error, 9},
        {"4 -", ListEnd::read_error, 9},
        {repeat(' ', 100), ListEnd::read_error, 106},
    };
    for (const Cut& cut : cuts) {
        const std::string text = "1 2 3\n" + cut.second_line;
        for (const std::size_t buffer : buffer_sizes) {
            const std::string what =
                test::hex(cut.second_line.substr(0, 12)) + ", buffer of " + std::to_string(buffer);
            FailingSource source(text, text.size());
            ChannelListReader reader(buffer);
            reader.open(source);
            std::size_t entries = 0;
            while (reader.next_entry()) {
                ++entries;
            }
            EXPECT_EQ(entries, 1u) << what;
            EXPECT_EQ(reader.ending().reason, cut.end) << what;
            EXPECT_EQ(reader.ending().line, 2u) << what;
            EXPECT_EQ(reader.ending().offset, cut.offset) << what;
            std::string rest;
            std::array<char, 16> block{};
            ReadResult read;
            while ((read = reader.read_rest(block)).size != 0) {
                rest.append(block.data(), read.size);
            }
            const bool ended_by_line = cut.end != ListEnd::read_error;
            EXPECT_EQ(rest, ended_by_line ? text.substr(cut.offset) : "") << what;
            EXPECT_EQ(read.error, ended_by_line ? 5 : 0) << what;
        }
    }
}

// A run of CRs behind the last number a line gives, as long as a buffer or longer: a line that
// ends the list ends just past that number, and the rest begins with the CRs; on an entry, the
// CRs begin its remark and are stray there. With every buffer, whatever the run's length.
TEST(ChannelListReader, KeepsARunOfCrsBehindANumberWhateverTheBuffer)
{
    for (std::size_t crs = 1; crs <= 20; ++crs) {
        const std::string run(crs, '\r');
        const std::string ending = "1 2 3\n2 1" + run + "\n4 5 6\n";
        const std::string entry = "1 2 3" + run + "x\n4 5 6\n";
        for (const std::size_t buffer : buffer_sizes) {
            const std::string what =
                std::to_string(crs) + " CRs, buffer of " + std::to_string(buffer);
            test::ChunkedSource ending_source(ending, ending.size());
            ChannelListReader reader(buffer);
            reader.open(ending_source);
            while (reader.next_entry()) {
            }
            EXPECT_EQ(reader.ending().reason, ListEnd::too_few_numbers) << what;
            EXPECT_EQ(reader.ending().offset, 9u) << what;
            std::string rest;
            std::array<char, 5> block{};
            for (ReadResult read; (read = reader.read_rest(block)).size != 0;) {
                rest.append(block.data(), read.size);
            }
            EXPECT_EQ(rest, ending.substr(9)) << what;

            test::ChunkedSource entry_source(entry, entry.size());
            reader.open(entry_source);
            const auto line = reader.next_entry();
            ASSERT_TRUE(line) << what;
            EXPECT_EQ(line->stray_cr, StrayCr::in_remark) << what;
            EXPECT_TRUE((run + "x").starts_with(line->remark)) << what;
            EXPECT_FALSE(line->remark.empty()) << what;
        }
    }
}

// The bytes behind the end of the list, from a line that is no entry and that a byte 26 cuts,
// read into spans of every size, one of them ending just before the 26 (where the reader gave
// the line its LF): each read stays within its span.
TEST(ChannelListReader, ReadsTheRestIntoItsSpanAndNoFurther)
{
    const std::string text = "1 2 3\nabc\x1a"
                             "after";
    const std::string rest = "abc\x1a"
                             "after";
    for (const std::size_t buffer : buffer_sizes) {
        for (std::size_t span = 1; span <= rest.size() + 1; ++span) {
            test::ChunkedSource source(text, text.size());
            ChannelListReader reader(buffer);
            reader.open(source);
            while (reader.next_entry()) {
            }
            std::string got;
            for (;;) {
                std::string room(span + 8, '#');
                const ReadResult read = reader.read_rest({room.data(), span});
                ASSERT_EQ(room.substr(span), std::string(8, '#'))
                    << "span of " << span << ", buffer of " << buffer;
                if (read.size == 0) {
                    break;
                }
                got += room.substr(0, read.size);
            }
            EXPECT_EQ(got, rest) << "span of " << span << ", buffer of " << buffer;
        }
    }
}

// Numbers of every length from 1 to 24 digits, each gathered modulo 2^32 as it is written,
// standing at every offset that a run of blanks before them gives.
TEST(ChannelListReader, GathersDigitRunsOfEveryLengthModulo2To32)
{
    std::string text;
    Entries expected;
    std::uint32_t seed = 12345;
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t blanks = 1; blanks <= 9; ++blanks) {
            std::string digits;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < length; ++i) {
                seed = seed * 1103515245u + 12345u;
                const char digit = static_cast<char>('0' + (seed >> 16) % 10);
                digits += digit;
                value = value * 10u + static_cast<std::uint32_t>(digit - '0');
            }
            text += "7" + std::string(blanks, ' ') + digits + " -" + digits + "x\n";
            expected.push_back(
                {7, static_cast<std::int32_t>(value), static_cast<std::int32_t>(0u - value)});
        }
    }
    EXPECT_EQ(read_all(text, 4096).entries, expected);
    EXPECT_EQ(read_all(text, 3).entries, expected);
}

TEST(ChannelListReader, NumbersTheLinesItLooksAt)
{
    const Reading ended = read_all("1 2 3\n4 5 6\nnot an entry\n7 8 9\n", 4096);
    EXPECT_EQ(ended.lines, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(ended.ending.line, 3u);
    const Reading ran_out = read_all("1 2 3\r\n4 5 6\r\n", 4096);
    EXPECT_EQ(ran_out.lines, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(ran_out.ending.line, 3u); // the line after the last one read
}

TEST(ChannelListReader, StaysEndedOnceTheListHasEnded)
{
    test::ChunkedSource source("1 2 3\nx\n4 5 6\n", 100);
    ChannelListReader reader;
    reader.open(source);
    EXPECT_TRUE(reader.next_entry());
    EXPECT_FALSE(reader.next_entry());
    EXPECT_FALSE(reader.next_entry());
    EXPECT_EQ(reader.ending().reason, ListEnd::not_a_number);
}

// A closed reader has let go of its source: it gives no entry and none of the bytes its buffer
// still holds behind the end of the text.
TEST(ChannelListReader, GivesNothingOnceClosed)
{
    const std::string text = "1 433125 145000\n\x1a"
                             "XYZ";
    for (const std::size_t buffer : buffer_sizes) {
        test::ChunkedSource source(text, text.size());
        ChannelListReader reader(buffer);
        reader.open(source);
        while (reader.next_entry()) {
        }
        reader.close();
        std::array<char, 16> room{};
        EXPECT_EQ(reader.read_rest(room).size, 0u) << "buffer of " << buffer;
        EXPECT_FALSE(reader.next_entry()) << "buffer of " << buffer;
    }
}

// The character cursor is the slow road: an ordinary line, LF or CR LF, whatever stands behind
// its numbers, never takes it, whatever the buffer, so long as the line fits in it. Only the
// lines it is there for do: a CR among the numbers, a line that is no entry, one longer than the
// buffer.
TEST(ChannelListReader, SendsOnlyTheLinesTheLineScanCannotTakeToTheCharCursor)
{
    std::string lf;
    std::string cr_lf;
    for (int i = 0; i < 300; ++i) {
        const std::string numbers = std::to_string(i % 256) + " " + std::to_string(216000 + i) +
                                    (i % 3 == 0 ? "\t-" : " ") + std::to_string(i * 125);
        lf += numbers + (i % 7 == 0 ? " a remark\n" : "\n");
        cr_lf += numbers + "\r\n";
    }
    struct Case {
        std::string text;
        std::size_t buffer;
        std::uint64_t slow;
    };
    const std::size_t large = 64 * 1024; // holds the whole list, whatever the build's size
    const std::vector<Case> cases = {
        {lf, large, 0},
        {lf, 40, 0},
        {cr_lf, large, 0},
        {cr_lf, 40, 0},
        {lf + "7 8 9", 40, 0},                     // the last line without LF is given one
        {lf + "\n7 8 9\n", 40, 1},                 // the blank line that ends the list
        {"1 2\r 3\n4 5 6\n7\r 8 9\n" + lf, 40, 2}, // a CR among the numbers
        {"1 2 3" + std::string(50, 'r') + "\n" + lf, 40, 1}, // longer than the buffer
    };
    for (const Case& c : cases) {
        test::ChunkedSource source(c.text, c.text.size());
        ChannelListReader reader(c.buffer);
        reader.open(source);
        reader.read_entries([](const ListLine&) {});
        EXPECT_EQ(reader.char_cursor_lines(), c.slow)
            << "buffer of " << c.buffer << ": " << c.text.substr(0, 40);
    }
}

// The line of the byte 26 is told when the 26 stands on the line that ends the list, CRs or no
// CRs before it, and not when a line end stands between them.
TEST(ChannelListReader, TellsTheLineOfAByte26OnTheLineThatEndsTheList)
{
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"1 2 3\nabc\x1a", 2},
        {"1 2 3\nabc\r\x1a", 2},
        {"1 2 3\nab\rc\x1a"
         "after",
         2},
        {"1 2 3\nabc\nmore\x1a", 0},
        {"1 2 3\nabc\r\nmore\x1a", 0},
        {"1 2 3\nabc\n", 0},
    };
    for (const auto& [text, line] : cases) {
        const Reading reading = read_all(text, text.size(), 64 * 1024);
        EXPECT_EQ(reading.ending.reason, ListEnd::not_a_number) << test::spelled(text);
        EXPECT_EQ(reading.ending.ctrl_z_line, line) << test::spelled(text);
    }
}

// A last line of CRs alone, as long as the buffer or longer, without an LF, is given one as any
// last line is: it reads as the same line with its LF, whatever the buffer.
TEST(ChannelListReader, GivesALastLineOfCrsLongerThanTheBufferItsLf)
{
    for (const std::size_t buffer : std::vector<std::size_t>{1, 3, 8}) {
        for (std::size_t crs = buffer; crs <= buffer + 3; ++crs) {
            const std::string text = "1 2 3\n" + std::string(crs, '\r');
            const Reading without_lf = read_all(text, 2, buffer);
            const Reading with_lf = read_all(text + "\n", 2, buffer);
            const std::string what =
                std::to_string(crs) + " CRs, buffer of " + std::to_string(buffer);
            EXPECT_EQ(without_lf.entries, with_lf.entries) << what;
            EXPECT_EQ(without_lf.ending.reason, with_lf.ending.reason) << what;
            EXPECT_EQ(without_lf.ending.line, with_lf.ending.line) << what;
            EXPECT_EQ(without_lf.ending.offset, with_lf.ending.offset) << what;
        }
    }
}

// The remark of a line that the character cursor reads runs to its LF, whatever bytes stand in
// it (here a TAB, byte 9, where nine bytes of the line are left).
TEST(ChannelListReader, TakesTheWholeRemarkOfALineTheCharCursorReads)
{
    const std::string text = "1 2\r 3 ab\tcdef\n";
    test::ChunkedSource source(text, text.size());
    ChannelListReader reader(64 * 1024);
    reader.open(source);
    const auto line = reader.next_entry();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->entry, (ChannelEntry{1, 2, 3}));
    EXPECT_EQ(std::string(line->remark), " ab\tcdef");
    EXPECT_FALSE(reader.next_entry());
    EXPECT_EQ(reader.ending().reason, ListEnd::end_of_file);
}

struct WrapCase {
    std::string line;
    std::array<bool, 3> wrapped; // channel, first value, second value
};

// Each line is read after an entry that wraps everywhere, so a mark that outlives its entry
// shows too; and once more behind 70,000 blanks, which only the reader's long-line path takes.
TEST(ChannelListReader, MarksTheNumbersWhoseDigitsWrapInTheirFields)
{
    const std::vector<WrapCase> cases = {
        {"32767 2147483647 2147483647", {false, false, false}},
        {"-32768 -2147483648 -2147483648", {false, false, false}},
        {"32768 2147483648 -2147483649", {true, true, true}},
        {"-32769 1 1", {true, false, false}},
        {"65537 10 20 (channel 1)", {true, false, false}},
        {"4294967297 10 20", {true, false, false}},
        {"0000000000032767 00000000002147483647 -0000000000000000002147483648",
         {false, false, false}},
        {"1 4294967296 99999999999", {false, true, true}},
        {"1 -4294967295 " + std::string(40, '9'), {false, true, true}},
    };
    for (const auto& c : cases) {
        for (const std::string& lead : {std::string(), std::string(70000, ' ')}) {
            const std::string text = "99999 99999999999 99999999999\n" + lead + c.line + "\n";
            test::ChunkedSource source(text, 4096);
            ChannelListReader reader;
            reader.open(source);
            ASSERT_TRUE(reader.next_entry()) << c.line;
            const auto line = reader.next_entry();
            ASSERT_TRUE(line) << c.line;
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(line->number_wrapped(i), c.wrapped[i])
                    << c.line << ", number " << i << (lead.empty() ? "" : ", long line");
            }
        }
    }
}

// The lines with a stray CR, as the reader tells of them: on its entries, and on the line that
// ended the list.
std::vector<std::uint64_t> stray_cr_lines(std::string_view text, std::size_t chunk)
{
    test::ChunkedSource source(text, chunk);
    ChannelListReader reader;
    reader.open(source);
    std::vector<std::uint64_t> lines;
    while (const auto line = reader.next_entry()) {
        if (line->stray_cr != StrayCr::none) {
            lines.push_back(line->number);
        }
    }
    if (reader.ending().stray_cr) {
        lines.push_back(reader.ending().line);
    }
    return lines;
}

TEST(ChannelListReader, TellsOfEveryLineWithACrThatDoesNotStandBeforeItsLf)
{
    const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
        {"1 2 3\r\n4 5 6\r\n", {}},
        {"1 2 3\r\r\n4 5 6\n", {}},
        {"1 100 200\r2 300 400\r", {1}},
        {"1\r2 3 4\n5 6 7\n8 9\r\r10\r\n", {1, 3}},
        {"1 2 3\n4 5\r6 7\n", {2}},
        {"1 2 3\r\x1a\r4 5 6\r\n", {}},
        {"1 2 3 a\rb\rc\n", {1}},
        {"\r1 2 3\n", {1}},
        {"1 2 3\r", {}},
    };
    for (const auto& [text, lines] : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
            EXPECT_EQ(stray_cr_lines(text, chunk), lines)
                << test::hex(text) << ", read " << chunk << " at a time";
        }
    }
}

struct SplitCase {
    std::string line;
    std::vector<std::string> numbers; // the text of each number found
    std::string remark;               // from remark_begin on
    bool entry;
    std::size_t missing_at = 0; // where each number that was not found stands, empty
};

// The parts come from the reader's own scan, so they split a line as it reads it.
TEST(SplitLine, FindsEachNumbersTextAndTheRemarkAsTheReaderScansThem)
{
    const std::vector<SplitCase> cases = {
        {"1 433125 145000 club", {"1", "433125", "145000"}, " club", true},
        {"  007\t-+5 -3abc", {"007", "-+5", "-3"}, "abc", true},
        {"1-2-3", {"1", "-2", "-3"}, "", true},
        {"1\r2 3 4", {"1\r2", "3", "4"}, "", true},
        {"1 2", {"1", "2"}, "", false, 3},
        {"; remark", {}, "", false, 0},
        {"", {}, "", false, 0},
        {"1 - 5 6", {"1"}, "", false, 2},
        {"  ; remark", {}, "", false, 2},
        {"7  x 5 6", {"7"}, "", false, 3},
    };
    for (const SplitCase& c : cases) {
        const LineParts parts = split_line(c.line);
        std::vector<std::string> numbers;
        for (std::size_t i = 0; i < parts.numbers_found; ++i) {
            numbers.push_back(c.line.substr(parts.numbers[i].begin,
                                            parts.numbers[i].end - parts.numbers[i].begin));
        }
        EXPECT_EQ(numbers, c.numbers) << c.line;
        for (std::size_t i = parts.numbers_found; i < parts.numbers.size(); ++i) {
            EXPECT_EQ(parts.numbers[i].begin, c.missing_at) << c.line << ", number " << i;
            EXPECT_EQ(parts.numbers[i].end, c.missing_at) << c.line << ", number " << i;
        }
        EXPECT_EQ(c.line.substr(parts.remark_begin), c.remark) << c.line;
        EXPECT_EQ(parts.entry.has_value(), c.entry) << c.line;
        // The entry is the one the reader delivers for the same line.
        const std::string text = c.line + "\n";
        test::ChunkedSource source(text, 4096);
        ChannelListReader reader;
        reader.open(source);
        const auto line = reader.next_entry();
        EXPECT_EQ(line.has_value(), c.entry) << c.line;
        if (line && parts.entry) {
            EXPECT_EQ(*parts.entry, line->entry) << c.line;
        }
    }
}

// The eight- and four-digit steps against a plain digit loop: every count of leading digits,
// every byte value standing right behind them, and random bytes after that, which must never
// count.
TEST(TakeUpToEightDigits, EqualsAPlainDigitLoopBeforeEveryByteValue)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> digit('0', '9');
    std::uniform_int_distribution<int> any_byte(0, 255);
    for (std::size_t count = 1; count <= 8; ++count) {
        for (int stop = 0; stop < 256; ++stop) {
            for (int sample = 0; sample < 20; ++sample) {
                std::array<char, 8> bytes{};
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    bytes[i] = static_cast<char>(i < count ? digit(random) : any_byte(random));
                }
                if (count < bytes.size()) {
                    bytes[count] = static_cast<char>(stop);
                }
                std::uint32_t value = 0;
                unsigned digits = 0;
                while (digits < 8 && bytes[digits] >= '0' && bytes[digits] <= '9') {
                    value = value * 10 + static_cast<std::uint32_t>(bytes[digits++] - '0');
                }
                const line_scan::DigitRun run = line_scan::take_up_to_eight_digits(bytes.data());
                ASSERT_EQ(run.count, digits) << test::hex(std::string_view(bytes.data(), 8));
                ASSERT_EQ(run.value, value) << test::hex(std::string_view(bytes.data(), 8));
                ASSERT_EQ(line_scan::value_of_digits(bytes.data(), digits), value);
                if (digits <= 4) { // the four-byte step sees four bytes only
                    const line_scan::DigitRun few = line_scan::take_up_to_four_digits(bytes.data());
                    ASSERT_EQ(few.count, digits) << test::hex(std::string_view(bytes.data(), 4));
                    ASSERT_EQ(few.value, value) << test::hex(std::string_view(bytes.data(), 4));
                    ASSERT_EQ(line_scan::value_of_few_digits(bytes.data(), digits), value);
                } else {
                    ASSERT_EQ(line_scan::take_up_to_four_digits(bytes.data()).count, 4u);
                }
            }
        }
    }
}

// What a byte does next to a number's digits, for every byte value: within the first number,
// and right behind the third.
struct ByteNextToDigits {
    std::optional<ChannelEntry> inside_first; // "1" b "2 3 4"
    std::optional<ChannelEntry> behind_third; // "1 2 3" b "4"
};

ByteNextToDigits expected_next_to_digits(int b)
{
    const auto c = static_cast<char>(b);
    if (c >= '0' && c <= '9') {
        const std::int16_t joined = static_cast<std::int16_t>(10 + (c - '0'));
        return {ChannelEntry{static_cast<std::int16_t>(joined * 10 + 2), 3, 4},
                ChannelEntry{1, 2, (3 * 10 + (c - '0')) * 10 + 4}};
    }
    if (c == '\r') { // dropped, so the digits meet
        return {ChannelEntry{12, 3, 4}, ChannelEntry{1, 2, 34}};
    }
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '+') {
        return {ChannelEntry{1, 2, 3}, ChannelEntry{1, 2, 3}};
    }
    if (c == '-') {
        return {ChannelEntry{1, -2, 3}, ChannelEntry{1, 2, 3}};
    }
    if (c == '\n' || c == 26) { // the line, or the text, ends behind "1"
        return {std::nullopt, ChannelEntry{1, 2, 3}};
    }
    return {std::nullopt, ChannelEntry{1, 2, 3}}; // no blank: no second number; a remark
}

TEST(ChannelListReader, ReadsEveryByteValueNextToDigitsByItsRule)
{
    for (int b = 0; b < 256; ++b) {
        const ByteNextToDigits expected = expected_next_to_digits(b);
        const std::string byte(1, static_cast<char>(b));
        const Reading inside = read_all("1" + byte + "2 3 4\n", 4096);
        const Reading behind = read_all("1 2 3" + byte + "4\n", 4096);
        EXPECT_EQ(inside.entries.empty() ? std::nullopt : std::optional(inside.entries[0]),
                  expected.inside_first)
            << "byte " << b << " inside the first number";
        ASSERT_FALSE(behind.entries.empty()) << "byte " << b;
        EXPECT_EQ(behind.entries[0], *expected.behind_third)
            << "byte " << b << " behind the third number";
    }
}

// The mask scan of the simplest lines against the line cursor's scan of the same lines: for
// lines of every shape near the simple one, whatever the mask scan takes it must take as the
// line cursor and the number scan read it (not the reader, which tries the mask scan first),
// and every line of the simple shape it must take.
TEST(ScanSimpleLine, TakesEveryLineOfTheSimpleShapeAsTheLineCursorReadsIt)
{
    std::mt19937 random(17);
    const auto digits = [&random](std::size_t count) {
        std::string run;
        for (std::size_t i = 0; i < count; ++i) {
            run += static_cast<char>('0' + random() % 10);
        }
        return run;
    };
    const std::vector<std::string> separators = {" ", " ", " ", "  ", "\t", "-", "+", "x", ""};
    const std::vector<std::string> endings = {"\n",   "\n",  "\r\n",   "\r",        " \n",
                                              " x\n", "x\n", "\r\r\n", "\xC3\xA9\n"};
    std::size_t taken = 0;
    for (int i = 0; i < 200000; ++i) {
        const bool simple_lengths = i % 2 == 0;
        const std::size_t lengths[3] = {simple_lengths ? 1 + random() % 4 : random() % 7,
                                        simple_lengths ? 1 + random() % 8 : random() % 11,
                                        simple_lengths ? 1 + random() % 8 : random() % 11};
        const std::string& sep1 = separators[i % 4 == 0 ? random() % separators.size() : 0];
        const std::string& sep2 = separators[i % 4 == 1 ? random() % separators.size() : 0];
        const std::string& ending =
            endings[i % 4 == 2 ? random() % endings.size() : static_cast<std::size_t>(i % 2)];
        std::string line =
            digits(lengths[0]) + sep1 + digits(lengths[1]) + sep2 + digits(lengths[2]) + ending;
        const std::size_t line_size = line.size();
        line += "7 8 9\n" + std::string(40, '\0'); // a next line, and the buffer's room
        std::array<std::uint32_t, 3> numbers{};
        const char* next = line_scan::scan_simple_line(line.data(), numbers);
        const bool simple_shape =
            simple_lengths && sep1 == " " && sep2 == " " && (ending == "\n" || ending == "\r\n");
        if (simple_shape) {
            ASSERT_NE(next, nullptr) << test::hex(line.substr(0, line_size));
        }
        if (next == nullptr) {
            continue;
        }
        ++taken;
        const std::string shown = test::hex(line.substr(0, line_size));
        ASSERT_EQ(next, line.data() + line_size) << shown;
        // The slow scan of the same bytes: the line cursor with the number scan, and the line
        // end behind its third number.
        line_scan::LineCursor cursor(line.data());
        std::array<std::uint32_t, 3> scanned{};
        std::uint8_t wrapped = 0;
        ASSERT_EQ(line_scan::scan_numbers(cursor, scanned, wrapped), line_scan::Scan::entry)
            << shown;
        EXPECT_EQ(numbers, scanned) << shown;
        EXPECT_EQ(wrapped, 0u) << shown;
        const char* end = cursor.position();
        end += *end == '\r' ? 1 : 0;
        ASSERT_EQ(*end, '\n') << shown;
        EXPECT_EQ(end + 1, next) << shown;
    }
    EXPECT_GT(taken, 40000u); // the comparison was made, not passed over
}

TEST(DigitMask, MarksTheDigitsOfEveryByteBelow0x80)
{
    for (int b = 0; b < 0x80; ++b) {
        for (unsigned at = 0; at < 8; ++at) {
            std::uint64_t word = 0x2020202020202020u; // blanks around the byte
            word = (word & ~(std::uint64_t{0xFF} << (8 * at))) | static_cast<std::uint64_t>(b)
                                                                     << (8 * at);
            const std::uint32_t expected = b >= '0' && b <= '9' ? 1u << at : 0u;
            ASSERT_EQ(line_scan::digit_mask(word), expected) << "byte " << b << " at " << at;
        }
    }
    EXPECT_EQ(line_scan::digit_mask(0x3939393939393939u), 0xFFu);
    EXPECT_EQ(line_scan::digit_mask(0x2F3A2F3A2F3A2F3Au), 0u); // the neighbours of the digits
}

} // namespace
} // namespace zt
