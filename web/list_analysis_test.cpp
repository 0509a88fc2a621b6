/*
 * Holds `ListAnalysis` to the reader's view of a channel list: its diagnostics, row flags, counts,
 * slot map and console text. The tests on lists put a text into a `ListDocument`, hand it to a
 * `ListAnalysis` through `update`, and then read the results. The document has to be filled before
 * `update` runs, since the analysis is made from the rows it holds then. Row flags are compared
 * whole, so a bit too many fails as surely as a bit too few.
 */
#include "web/list_analysis.hpp"

#include "inspect/text.hpp"

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zt::web {
namespace {

// Every call starts from a new analysis, so no result of an earlier `update` can reach the test.
std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model)
{
    auto analysis = std::make_unique<ListAnalysis>();
    analysis->update(list, list_name, model);
    return analysis;
}

std::vector<Diagnostic> all_diagnostics(const ListAnalysis& analysis)
{
    std::vector<Diagnostic> all;
    for (std::size_t i = 0; i < analysis.diagnostic_count(); ++i) {
        all.push_back(analysis.diagnostic(i));
    }
    return all;
}

std::string console_of(const ListAnalysis& analysis)
{
    std::string text;
    for (std::size_t i = 0; i < analysis.console_line_count(); ++i) {
        text += analysis.console_line(i) + '\n';
    }
    return text;
}

// Rows are counted from the document, so a row behind the list's end has its flags in the result
// too: an entry, a blank row and another entry give three values, the last of them `unread`.
std::vector<std::uint8_t> flags_of(const ListDocument& list, const ListAnalysis& analysis)
{
    std::vector<std::uint8_t> flags;
    for (std::size_t row = 0; row < list.row_count(); ++row) {
        flags.push_back(analysis.row_flags(row));
    }
    return flags;
}

TEST(ListAnalysis, EachDiagnosticIsAFindingWithTheLineCheckPrintsForIt)
{
    // Channel 1 stands on the first two rows, which is why the first finding is `channel_again`.
    const std::string text = "1 433125 0\n1 433250 0\n0 1 2\n5 433125 145000abc\n\nx\n";
    ListDocument list;
    list.assign(text);
    const auto analysis = analyse_list(list, "a:b.prg", "ZT310");
    StringWriter printed;
    MemorySource source(text);
    check_list(source, "a:b.prg", printed.writer());
    std::string lines;
    const std::vector<Diagnostic> diagnostics = all_diagnostics(*analysis);
    for (const Diagnostic& d : diagnostics) {
        lines += d.text + "\n";
        EXPECT_TRUE(d.text.starts_with("a:b.prg:" + std::to_string(d.finding.line) + ": " +
                                       std::string(severity_name(d.finding.severity)) + ": " +
                                       d.finding.message))
            << d.text;
    }
    // The whole output is compared, the diagnostics in order and then the counts line, so a
    // finding that is missing, repeated or out of place makes the strings differ.
    EXPECT_EQ(lines + analysis->counts_line + "\n", printed.take());
    // Stops the test before `diagnostics[0]` could be read from an empty vector.
    ASSERT_GE(diagnostics.size(), 4u);
    EXPECT_EQ(diagnostics[0].finding.kind, FindingKind::channel_again);
}

// The analysis is a temporary that lives until the full expression ends, so the reference given to
// the other overload holds throughout the call.
std::vector<std::uint8_t> flags_of(const std::string& text)
{
    ListDocument list;
    list.assign(text);
    return flags_of(list, *analyse_list(list, "ZT310.prg", "ZT310"));
}

// One is added before the shift so that a severity numbered 0 would still set a bit. Zero in those
// bits is left for a row without a diagnostic, which `worst_severity` answers with nullopt.
constexpr std::uint8_t severity(Severity s)
{
    return static_cast<std::uint8_t>((static_cast<unsigned>(s) + 1) << row_flag::severity_shift);
}

// A last line longer than the reader's buffer, its third number at the very end of the text.
TEST(ListAnalysis, CountsALastEntryLongerThanTheReadersBuffer)
{
    ListDocument list;
    list.assign("1 433125 145000\n2 433125 " + std::string(70000, ' ') + "145000");
    const auto analysis = analyse_list(list, "ZT310.prg", "ZT310");
    EXPECT_EQ(analysis->entries, 2u);
    EXPECT_EQ(analysis->counts_line, "2 entries, 0 errors, 0 warnings");
    // `entry` alone also shows that neither row got a severity.
    EXPECT_EQ(flags_of(list, *analysis),
              (std::vector<std::uint8_t>{row_flag::entry, row_flag::entry}));
}

TEST(ListAnalysis, TellsHowTheReaderTakesEachRow)
{
    using namespace row_flag;
    // The last row of a repeated channel: an entry with a warning but without the `replaced` bit,
    // as its record is the one that stays.
    const std::uint8_t replaced_warned = entry | severity(Severity::warning);
    // The ending row gets a note when an entry stands before it and no row behind it, and an error
    // in the other cases here. The last literal is split after byte 26 because a hex escape takes
    // in every hex digit that follows, so the channel's 1 would become part of it.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"1 433125 0\n2 433125 0\n", {entry, entry}},
        {"1 433125 0\n\n2 433125 0\n",
         {entry, static_cast<std::uint8_t>(ending | severity(Severity::error)), unread}},
        {"1 433125 0\nthe end\n",
         {entry, static_cast<std::uint8_t>(ending | severity(Severity::note))}},
        // A byte 26 behind the last entry's numbers ends the list on that entry's row.
        {"1 433125 0\x1a\n2 433125 0\n",
         {static_cast<std::uint8_t>(entry | severity(Severity::error)), unread}},
        {"1 433125 0\n\x1a\n2 433125 0\n",
         {entry, static_cast<std::uint8_t>(ending | severity(Severity::error)), unread}},
        // The earlier entries of a channel given again are replaced; the later one is warned of.
        {"3 433125 0\n3 433250 0\n3 433375 0\n",
         {entry | replaced, entry | replaced | severity(Severity::warning), replaced_warned}},
        {"0 433125 0\n", {static_cast<std::uint8_t>(entry | severity(Severity::error))}},
        // A list that ends on its first row.
        {"the end\n1 433125 0\n",
         {static_cast<std::uint8_t>(ending | severity(Severity::error)), unread}},
        {"\x1a"
         "1 433125 0\n",
         {static_cast<std::uint8_t>(ending | severity(Severity::error))}},
    };
    for (const auto& [text, flags] : cases) {
        EXPECT_EQ(flags_of(text), flags) << text;
    }
}

// The page names a row's worst diagnostic from its flags: each severity comes back as it went in.
TEST(ListAnalysis, GivesARowsWorstSeverityFromItsFlags)
{
    EXPECT_EQ(worst_severity(row_flag::entry), std::nullopt);
    for (const Severity worst : {Severity::note, Severity::warning, Severity::error}) {
        // The entry bit is set as well, so `worst_severity` has to pick the severity bits out from
        // among others.
        const auto flags = static_cast<std::uint8_t>(row_flag::entry | severity(worst));
        EXPECT_EQ(worst_severity(flags), worst) << severity_name(worst);
    }
}

TEST(ListAnalysis, MapsEachSlotToTheLineWhoseRecordItHolds)
{
    ListDocument list;
    list.assign("3 433125 0\n1 216000 125\n3 433250 0\n300 216000 0\n3 433375 0\n");
    const auto analysis = analyse_list(list, "x.prg", "ZT870");
    ASSERT_EQ(analysis->slots.size(), 300u);
    EXPECT_EQ(analysis->slots[0].kind, SlotKind::placed);
    EXPECT_EQ(analysis->slots[0].line, 2u);
    EXPECT_EQ(analysis->slots[0].replaced, 0u);
    EXPECT_EQ(analysis->slots[2].reading, (RecordReading{433375, 0}));
    EXPECT_EQ(analysis->slots[2].line, 5u);
    EXPECT_EQ(analysis->slots[2].replaced, 2u);
    EXPECT_EQ(analysis->slots[1].kind, SlotKind::blank);
    // Lines count from 1, so 0 says that no line filled this slot.
    EXPECT_EQ(analysis->slots[1].line, 0u);
    EXPECT_EQ(analysis->slots[299].line, 4u);
    // Entries are counted per line, not per slot: five, though only three slots are filled. The
    // report's last line gives the same five.
    EXPECT_EQ(analysis->entries, 5u);
    EXPECT_EQ(analysis->console_line_count(), 5u + 3u); // the echo, a blank line, the report
    EXPECT_TRUE(console_of(*analysis).ends_with("\nZT870: Processing Succesfully Completed !\n"
                                                "Channels Programmed: 5\n"));
}

// The highest channel's slot, the last of the longest image, is mapped as any other.
TEST(ListAnalysis, MapsTheLastSlotOfTheLongestImage)
{
    ListDocument list;
    list.assign("2048 433125 0\n2048 433250 0\n");
    const auto analysis = analyse_list(list, "x.prg", "ZT310");
    ASSERT_EQ(analysis->slots.size(), 2048u);
    EXPECT_EQ(analysis->slots[2047].kind, SlotKind::placed);
    EXPECT_EQ(analysis->slots[2047].line, 2u);
    EXPECT_EQ(analysis->slots[2047].replaced, 1u);
}

} // namespace
} // namespace zt::web
