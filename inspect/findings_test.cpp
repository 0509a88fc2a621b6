#include "inspect/findings.hpp"

#include "convert/conversion.hpp"
#include "image/image_slots.hpp"
#include "inspect/check.hpp"
#include "platform/byte_stream.hpp"
#include "tests/finding_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zt {
namespace {

// Line `number` (from 1) of `list`, without its LF.
std::string line_of(std::string_view list, std::uint64_t number)
{
    std::size_t at = 0;
    for (std::uint64_t n = 1; n < number && at != std::string_view::npos; ++n) {
        at = list.find('\n', at);
        at = at == std::string_view::npos ? at : at + 1;
    }
    if (at == std::string_view::npos || at > list.size()) {
        return {};
    }
    return std::string(list.substr(at, list.find('\n', at) - at));
}

// What follows line `number` of `list`.
std::string_view after_line(std::string_view list, std::uint64_t number)
{
    std::size_t at = 0;
    for (std::uint64_t n = 0; n < number && at != std::string_view::npos; ++n) {
        at = list.find('\n', at);
        at = at == std::string_view::npos ? at : at + 1;
    }
    return at == std::string_view::npos ? std::string_view() : list.substr(at);
}

// The three numbers a person reads on a line: the words between blanks (a CR is one), each
// taken for the number it begins with, whatever its width.
struct AsWritten {
    std::vector<long long> numbers;
};
AsWritten as_written(std::string line)
{
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::istringstream words(line);
    AsWritten written;
    for (std::string word; written.numbers.size() < 3 && words >> word;) {
        written.numbers.push_back(std::strtoll(word.c_str(), nullptr, 10));
    }
    return written;
}

// Whether a person sees a number at the start of `line`: a digit after blanks and signs.
bool begins_with_number(std::string_view line)
{
    const std::size_t at = line.find_first_not_of(" \t+-");
    return at != std::string_view::npos && line[at] >= '0' && line[at] <= '9';
}

bool is_entry_line(const Conversion& conversion, std::uint64_t line)
{
    return std::any_of(conversion.entries.begin(), conversion.entries.end(),
                       [&](const ConvertedEntry& entry) { return entry.line == line; });
}

// The slot that the written channel names holds the written values, from this line.
bool programmed_as_written(const Conversion& conversion, const FindingKindRow& row)
{
    const AsWritten written = as_written(line_of(row.example, row.line));
    const ImageSlots slots(conversion.image.bytes());
    if (written.numbers.size() != 3 || written.numbers[0] < 1 ||
        static_cast<unsigned long long>(written.numbers[0]) > slots.size()) {
        return false;
    }
    const Slot slot = slots[static_cast<std::size_t>(written.numbers[0] - 1)];
    const auto last = std::find_if(
        conversion.entries.rbegin(), conversion.entries.rend(),
        [&](const ConvertedEntry& entry) { return entry.channel == written.numbers[0]; });
    return slot.kind == SlotKind::placed && slot.reading.first_value == written.numbers[1] &&
           slot.reading.second_value == written.numbers[2] && last != conversion.entries.rend() &&
           last->line == row.line;
}

bool image_is_blank(const Conversion& conversion)
{
    const ImageSlots slots(conversion.image.bytes());
    return std::all_of(slots.begin(), slots.end(),
                       [](const Slot& slot) { return slot.kind == SlotKind::blank; });
}

// Whether ztprog's conversion of the row's example does what the row's outcome says.
testing::AssertionResult does_its_outcome(const FindingKindRow& row)
{
    const auto conversion = convert_in_memory(row.example, models.front());
    const Conversion& c = *conversion;
    const bool entry = is_entry_line(c, row.line);
    const bool none_after =
        std::none_of(c.entries.begin(), c.entries.end(),
                     [&](const ConvertedEntry& e) { return e.line > row.line; });
    bool holds = false;
    switch (row.outcome) {
    case Outcome::programmed_as_written:
        holds = entry && programmed_as_written(c, row);
        break;
    case Outcome::programmed_otherwise:
        holds = entry && !programmed_as_written(c, row);
        break;
    case Outcome::not_stored: {
        const auto at = std::find_if(c.entries.begin(), c.entries.end(),
                                     [&](const ConvertedEntry& e) { return e.line == row.line; });
        holds = entry && !has_slot(at->channel) &&
                c.warnings.find("channel " + std::to_string(at->channel) + " has no slot") !=
                    std::string::npos;
        break;
    }
    case Outcome::channel_dropped: {
        const AsWritten written = as_written(line_of(row.example, row.line));
        const ImageSlots slots(c.image.bytes());
        holds = !entry && begins_with_number(line_of(row.example, row.line)) &&
                c.end.early_end_line == row.line && !written.numbers.empty() &&
                written.numbers[0] >= 1 &&
                slots[static_cast<std::size_t>(written.numbers[0] - 1)].kind == SlotKind::blank;
        break;
    }
    case Outcome::lines_not_read: {
        // A line behind this one that would be an entry on its own is not programmed.
        const auto behind = convert_in_memory(line_of(row.example, row.line + 1), models.front());
        holds = !entry && none_after && !behind->entries.empty();
        break;
    }
    case Outcome::nothing_lost: {
        const std::string_view rest = after_line(row.example, row.line);
        holds = !entry && !begins_with_number(line_of(row.example, row.line)) &&
                c.entries.size() + 1 == row.line && c.end.early_end_line == row.line &&
                std::all_of(rest.begin(), rest.end(), [](char ch) { return ch == '\n'; });
        break;
    }
    case Outcome::nothing_programmed:
        holds = c.entries.empty() && image_is_blank(c);
        break;
    }
    if (holds) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << row.name << ": ztprog does not do what its outcome says";
}

// Every row's example, run through ztprog's conversion, does what the row says ztprog does,
// and check gives the row's kind for it, on the row's line, with the row's severity.
TEST(FindingKinds, EachExampleDoesItsOutcomeInZtprogAndGivesItsKindInCheck)
{
    for (const FindingKindRow& row : test::finding_rows()) {
        EXPECT_TRUE(does_its_outcome(row));
        MemorySource source(row.example);
        std::vector<Finding> findings;
        check_list(source, [&](const Finding& finding) { findings.push_back(finding); });
        const auto found = std::find_if(findings.begin(), findings.end(),
                                        [&](const Finding& f) { return f.kind == row.kind; });
        ASSERT_NE(found, findings.end()) << row.name;
        EXPECT_EQ(found->line, row.line) << row.name;
        EXPECT_EQ(found->severity, row.severity) << row.name;
        EXPECT_FALSE(found->message.empty()) << row.name;
        EXPECT_EQ(found->message.find('{'), std::string::npos) << found->message;
    }
}

// The example of a list saved as UTF-16 is whole 16-bit units, its last line ended as such a
// file ends it.
TEST(FindingKinds, TheExampleSavedAsUtf16IsOfWholeUnits)
{
    const std::string_view example = finding_kind_row(FindingKind::saved_as_unicode).example;
    EXPECT_EQ(example.size() % 2, 0u);
    EXPECT_TRUE(example.ends_with(std::string_view("\n\0", 2)));
}

// A message is its row's words with the finding's arguments in their places.
TEST(FindingKinds, MakesEachMessageFromItsRowAndTheFindingsArguments)
{
    EXPECT_EQ(finding_message(FindingKind::channel_again, {.channel = 7, .replaced_line = 3}),
              "channel 7 is given again; this entry replaces the one on line 3");
    EXPECT_EQ(finding_message(FindingKind::steps_out_of_range,
                              {.value = -125, .read_back = 7875, .steps = -1},
                              {.field = "second value"}),
              "the second value -125 is -1 steps of 125, outside 0 to 262143; its block will "
              "read back as 7875");
    EXPECT_EQ(finding_message(FindingKind::not_whole_steps,
                              {.value = 216124, .read_back = 216000, .base = 216000},
                              {.field = "first value"}),
              "the first value 216124 is not a whole number of steps of 125 from 216000; it is "
              "truncated to 216000");
    EXPECT_EQ(finding_message(FindingKind::lengthens_image, {.channel = 257, .slot_end = 4112}),
              "channel 257 lengthens the image past 4096 bytes (its slot ends at byte 4112)");
    EXPECT_EQ(finding_message(FindingKind::ends_early_at_line, {.lines = 2},
                              {.why = "fewer than three numbers", .lost = "2 lines after it"}),
              "the list ends early at this line: fewer than three numbers; 2 lines after it will "
              "not be read");
}

// An outcome that loses a channel or programs another one than written is never a note.
TEST(FindingKinds, WhatLosesOrChangesAChannelWeighsMoreThanANote)
{
    for (const FindingKindRow& row : test::finding_rows()) {
        if (row.outcome == Outcome::not_stored || row.outcome == Outcome::channel_dropped ||
            row.outcome == Outcome::lines_not_read) {
            EXPECT_EQ(row.severity, Severity::error) << row.name;
        }
        if (row.outcome == Outcome::nothing_lost) {
            EXPECT_EQ(row.severity, Severity::note) << row.name;
        }
    }
}

// The manual's list of findings, between its two marks, is the table's: each kind's name, its
// severity and its explanation.
std::string manual_list()
{
    std::string text;
    for (const FindingKindRow& row : test::finding_rows()) {
        text += ".TP\n.BR " + std::string(row.name) + " \" (" +
                std::string(severity_name(row.severity)) + ")\"\n" + explanation_of(row.kind) +
                "\n";
    }
    return text;
}

// Each explanation begins with the words of what ztprog does with such a line, so a kind whose
// outcome the tests above hold to ztprog cannot be explained otherwise.
TEST(FindingKinds, EachExplanationSaysWhatZtprogDoesByItsKindsOutcomeThenWhatToDo)
{
    std::set<std::string> seen;
    for (const FindingKindRow& row : test::finding_rows()) {
        const std::string words = explanation_of(row.kind);
        const std::string outcome(outcome_words(row.outcome));
        EXPECT_TRUE(words.starts_with(outcome + ' ')) << row.name << ": " << words;
        EXPECT_GE(words.size(), outcome.size() + 20) << row.name;
        EXPECT_TRUE(seen.insert(words).second) << row.name;
    }
    // The words of one outcome never promise what another's deny.
    EXPECT_NE(explanation_of(FindingKind::ends_at_partial_entry).find("not programmed"),
              std::string::npos);
    EXPECT_EQ(explanation_of(FindingKind::ends_at_partial_entry).find("nothing is lost"),
              std::string::npos);
    EXPECT_NE(explanation_of(FindingKind::byte_order_mark).find("no channel"), std::string::npos);
    EXPECT_NE(explanation_of(FindingKind::byte_order_mark).find("without it"), std::string::npos);
}

TEST(FindingKinds, TheManualListsEveryKindAsTheTableDoes)
{
    std::ifstream file(MAN_DIR "/ztimage.1", std::ios::binary);
    ASSERT_TRUE(file) << MAN_DIR "/ztimage.1";
    const std::string manual{std::istreambuf_iterator<char>(file), {}};
    const std::string begin = ".\\\" The kinds of finding, from inspect/findings.cpp:\n";
    const std::string end = ".\\\" The end of the kinds of finding.\n";
    const std::size_t from = manual.find(begin);
    const std::size_t to = manual.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(manual.substr(from + begin.size(), to - from - begin.size()), manual_list());
}

} // namespace
} // namespace zt
