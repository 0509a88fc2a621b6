// The check kept from one change to the next: after any entry rows replaced, it tells what
// check_list tells of the same lines, and what crosses them, as a check given them afresh.
#include "inspect/check.hpp"

#include "channels/channel_list_reader.hpp"
#include "image/image_slots.hpp"
#include "platform/byte_stream.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zt {
namespace {

// The lines a kept check was given, kept as its caller keeps them.
class Lines final : public CheckedLines {
public:
    [[nodiscard]] const LineFindings& line(std::size_t row) const override { return lines.at(row); }
    std::vector<LineFindings> lines;
};

// An entry line, mostly of a few channels so that they are given again; some without a slot,
// and some with findings of their own.
std::string random_entry(std::mt19937& random)
{
    static const std::vector<std::string> channels{"1", "2",    "3",   "4",    "5",
                                                   "0", "3000", "300", "65537"};
    static const std::vector<std::string> values{
        "433125",        "433126 145000",       "0 -125", "216000 0kHz", "4294967296 0",
        "216000 0 a\rb", "433125 145000 remark"};
    std::string line = channels[random() % channels.size()] + ' ';
    const std::string& value = values[random() % values.size()];
    return line + value + (value.find(' ') == std::string::npos ? " 145000" : "");
}

LineFindings checked(const std::string& text)
{
    ChannelListReader reader;
    MemorySource source(text);
    reader.open(source);
    const std::optional<ListLine> line = reader.next_entry();
    reader.close();
    EXPECT_TRUE(line.has_value()) << text;
    return line ? check_line(*line) : LineFindings{};
}

// What check_list tells of the lines, one after another.
struct Told {
    std::vector<Finding> findings;
    CheckCounts counts;
};

// The lines, one a line, then `tail`, which holds no entry.
std::string list_of(const std::vector<std::string>& texts, const std::string& tail = {})
{
    std::string list;
    for (const std::string& text : texts) {
        list += text + '\n';
    }
    return list + tail;
}

Told told_of(const std::string& list)
{
    Told told;
    MemorySource source(list);
    told.counts = check_list(source, [&](const Finding& finding) {
                      told.findings.push_back(finding);
                  }).counts;
    return told;
}

// The end of `list`, read behind its entries, as the check's end. A read of it fails with
// `error` once `good` bytes have been read, when that is not 0.
void take_end(ListCheck& check, const std::string& list = {}, int error = 0, std::size_t good = 0)
{
    ChannelListReader reader;
    test::ChunkedSource source(
        error == 0 ? std::string_view(list) : std::string_view(list).substr(0, good), 7, error);
    reader.open(source);
    while (reader.next_entry()) {
    }
    check.check_end(reader, reader.ending());
    reader.close();
}

// What stands behind the entries of a list, holding no entry of its own.
const std::vector<std::string> tails{"",
                                     "\n",
                                     "\n5 433125 0\n",
                                     "; heading\n",
                                     "; heading\n5 433125 0\n",
                                     "2 5\n",
                                     "2 5\n7 433125 0\n",
                                     "\x1a",
                                     "\x1a"
                                     "5 433125 0\n"};

void expect_tells(const ListCheck& check, const std::string& list, std::size_t lines,
                  const std::string& context)
{
    SCOPED_TRACE(context);
    const Told told = told_of(list);
    EXPECT_EQ(check.outcome().counts.entries, told.counts.entries);
    EXPECT_EQ(check.outcome().counts.errors, told.counts.errors);
    EXPECT_EQ(check.outcome().counts.warnings, told.counts.warnings);
    ASSERT_EQ(check.finding_count(), told.findings.size());
    for (std::size_t i = 0; i < told.findings.size(); ++i) {
        EXPECT_EQ(check.finding(i), told.findings[i]) << i;
    }
    // Where each line's findings begin, and the worst of them.
    for (std::uint64_t line = 0; line <= lines + 3; ++line) {
        const auto from = std::find_if(told.findings.begin(), told.findings.end(),
                                       [&](const Finding& f) { return f.line >= line; });
        EXPECT_EQ(check.first_finding_from(line),
                  static_cast<std::size_t>(from - told.findings.begin()))
            << "line " << line;
        std::optional<Severity> worst;
        for (const Finding& f : told.findings) {
            if (f.line == line && (!worst || f.severity > *worst)) {
                worst = f.severity;
            }
        }
        EXPECT_EQ(check.worst_on(line), worst) << "line " << line;
    }
}

// What crosses the lines, as a check given them afresh has it.
void expect_crosses_as(const ListCheck& kept, const ListCheck& fresh, std::size_t rows,
                       const std::string& context)
{
    SCOPED_TRACE(context);
    for (std::size_t row = 0; row < rows; ++row) {
        EXPECT_EQ(kept.replaced(row), fresh.replaced(row)) << "row " << row;
    }
    for (std::int16_t channel = 0; channel <= highest_channel; ++channel) {
        EXPECT_EQ(kept.slot_line(channel), fresh.slot_line(channel)) << "channel " << channel;
        EXPECT_EQ(kept.lines_replaced(channel), fresh.lines_replaced(channel))
            << "channel " << channel;
    }
    EXPECT_EQ(kept.rows_without_slot(), fresh.rows_without_slot());
}

TEST(KeptCheck, TellsAfterEachRowReplacedWhatCheckTellsOfTheLines)
{
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::string> texts;
        Lines lines;
        ListCheck kept(lines);
        const std::size_t rows = 1 + random() % 24;
        for (std::size_t row = 0; row < rows; ++row) {
            texts.push_back(random_entry(random));
            lines.lines.push_back(checked(texts.back()));
            kept.take(lines.lines.back());
        }
        const std::string first = list_of(texts, tails[random() % tails.size()]);
        take_end(kept, first);
        expect_tells(kept, first, rows, "seed " + std::to_string(seed) + ", as taken");
        for (int step = 0; step < 40 && !testing::Test::HasFailure(); ++step) {
            const std::size_t row = random() % rows;
            texts[row] = random_entry(random);
            lines.lines[row] = checked(texts[row]);
            kept.replace(row, lines.lines[row]);
            const std::string list = list_of(texts, tails[random() % tails.size()]);
            take_end(kept, list);
            const std::string context = "seed " + std::to_string(seed) + ", step " +
                                        std::to_string(step) + ", row " + std::to_string(row) +
                                        " of\n" + list;
            expect_tells(kept, list, rows, context);
            ListCheck fresh(lines);
            for (const LineFindings& line : lines.lines) {
                fresh.take(line);
            }
            take_end(fresh, list);
            expect_crosses_as(kept, fresh, rows, context);
        }
    }
}

// The last line of a channel gives its slot and replaces the lines before it that give it; a
// channel without a slot is given again by no line, and replaces none.
TEST(KeptCheck, GivesEachChannelsSlotToItsLastLine)
{
    const std::vector<std::string> texts{"3 433125 0", "1 216000 0", "3 433250 0",
                                         "0 216000 0", "0 216000 0", "3 433375 0"};
    Lines lines;
    ListCheck check(lines);
    for (const std::string& text : texts) {
        lines.lines.push_back(checked(text));
        check.take(lines.lines.back());
    }
    take_end(check);
    EXPECT_EQ(check.slot_line(3), 6u);
    EXPECT_EQ(check.lines_replaced(3), 2u);
    EXPECT_EQ(check.slot_line(1), 2u);
    EXPECT_EQ(check.lines_replaced(1), 0u);
    EXPECT_EQ(check.slot_line(2), 0u);
    EXPECT_EQ(check.lines_replaced(2), 0u);
    EXPECT_EQ(check.slot_line(0), 0u); // lines 4 and 5 give channel 0, which has no slot
    EXPECT_EQ(check.lines_replaced(0), 0u);
    EXPECT_EQ(check.rows_without_slot(), (std::vector<std::uint32_t>{3, 4}));
    const std::vector<bool> replaced{true, false, true, false, false, false};
    for (std::size_t row = 0; row < texts.size(); ++row) {
        EXPECT_EQ(check.replaced(row), replaced[row]) << row;
    }
    // Channel 3 moved off its last line: the line before takes the slot back.
    lines.lines[5] = checked("2 433375 0");
    check.replace(5, lines.lines[5]);
    EXPECT_EQ(check.slot_line(3), 3u);
    EXPECT_EQ(check.lines_replaced(3), 1u);
    EXPECT_EQ(check.slot_line(2), 6u);
    EXPECT_FALSE(check.replaced(2));
    take_end(check);
    expect_tells(check,
                 list_of({"3 433125 0", "1 216000 0", "3 433250 0", "0 216000 0", "0 216000 0",
                          "2 433375 0"}),
                 texts.size(), "channel 3 moved off line 6");
}

// A kept check takes the end anew each time: what it told of the end before goes, its counts,
// its findings, a read that failed, and a first line that ended the list.
TEST(KeptCheck, TakesTheEndAnewEachTime)
{
    Lines lines;
    ListCheck check(lines);
    take_end(check, "; heading\n"); // the list ends before its first entry
    ASSERT_EQ(check.finding_count(), 1u);
    EXPECT_EQ(check.finding(0).kind, FindingKind::ends_before_first_entry);
    take_end(check); // an empty list gives no entries
    EXPECT_EQ(check.outcome().counts.warnings, 1u);
    ASSERT_EQ(check.finding_count(), 1u);
    EXPECT_EQ(check.finding(0).kind, FindingKind::no_entries);
    take_end(check, "; heading\n", EIO, 3);
    EXPECT_EQ(check.outcome().read_error, EIO);
    take_end(check);
    EXPECT_EQ(check.outcome().read_error, 0);
    EXPECT_EQ(check.outcome().counts.warnings, 1u);
    EXPECT_EQ(check.finding_count(), 1u);
    lines.lines.push_back(checked("1 433125 0"));
    check.take(lines.lines.back());
    take_end(check, "1 433125 0\n\nmore\n"); // the scan behind the end looks at its bytes
    EXPECT_EQ(check.outcome().counts.errors, 1u);
    EXPECT_GT(check.outcome().looked_at_after_end, 0u);
    take_end(check, "1 433125 0\n");
    EXPECT_EQ(check.outcome().counts.errors, 0u);
    EXPECT_EQ(check.outcome().counts.warnings, 0u);
    EXPECT_EQ(check.outcome().looked_at_after_end, 0u);
    EXPECT_EQ(check.finding_count(), 0u);
    take_end(check, "1 433125 0\n; the end\n");
    EXPECT_EQ(check.finding_count(), 1u);
    check.clear(); // no entry, and no end either until one is taken
    EXPECT_EQ(check.outcome().counts.entries, 0u);
    EXPECT_EQ(check.finding_count(), 0u);
    take_end(check);
    EXPECT_EQ(check.finding_count(), 1u);
}

// A byte 26 on the last entry's line tells of what it keeps from being read as the remark of
// the line that now stands there has it: a remark, or none before the digit behind the 26.
TEST(KeptCheck, TakesTheLastEntrysRemarkFromTheLineThatReplacedIt)
{
    const std::pair<std::string, std::string> replaced[] = {{"1 433125 0 x", "1 433125 0"},
                                                            {"1 433125 0", "1 433125 0 x"}};
    for (const auto& [before, now] : replaced) {
        Lines lines;
        ListCheck check(lines);
        lines.lines = {checked("2 433125 0"), checked(before)};
        check.take(lines.lines[0]);
        check.take(lines.lines[1]);
        lines.lines[1] = checked(now);
        check.replace(1, lines.lines[1]);
        const std::string list = "2 433125 0\n" + now +
                                 "\x1a"
                                 "5 433125 0\n";
        take_end(check, list);
        expect_tells(check, list, 2, "the last line made " + now);
    }
}

} // namespace
} // namespace zt
