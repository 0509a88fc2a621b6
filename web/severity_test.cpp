// Every finding weighs what one function says, severity_of(): this program links its own, whose
// table of severities a test sets, in place of inspect/severity.cpp's. With any kind made to
// weigh anything, the page counts the errors and warnings of a list as check does, after the
// list is opened and after edits that make the kind come and go.
#include "inspect/check.hpp"
#include "inspect/findings.hpp"
#include "inspect/text.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "tests/finding_rows.hpp"
#include "web/page_session.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zt {
namespace {

// The severities this program's findings weigh: the table's, until a test says otherwise.
std::array<Severity, finding_kind_count> severities = [] {
    std::array<Severity, finding_kind_count> table{};
    for (const FindingKindRow& row : test::finding_rows()) {
        table[static_cast<std::size_t>(row.kind)] = row.severity;
    }
    return table;
}();

} // namespace

Severity severity_of(FindingKind kind)
{
    return severities[static_cast<std::size_t>(kind)];
}

namespace {

// check's counts line of `list`, as ztimage check prints it.
std::string counts_of(const std::string& list)
{
    MemorySource source(list);
    const CheckOutcome outcome = check_list(source, [](const Finding&) {});
    StringWriter line;
    write_check_counts(line.writer(), outcome.counts);
    std::string text = line.take();
    text.pop_back();
    return text;
}

// The page's counts line after each change, and check's of the list as it then stands.
void expect_counts_as_check(web::PageSession& page, const std::string& context)
{
    const web::Summary summary = page.analyse();
    EXPECT_EQ(summary.counts, counts_of(page.list_text())) << context << "\n" << page.list_text();
}

TEST(Severities, ThePageCountsEachKindAsCheckWeighsIt)
{
    for (const FindingKindRow& row : test::finding_rows()) {
        const Severity table = row.severity;
        std::string weighed;
        for (const Severity severity : {Severity::note, Severity::warning, Severity::error}) {
            severities[static_cast<std::size_t>(row.kind)] = severity;
            const std::string context =
                std::string(row.name) + " as " + std::string(severity_name(severity));
            web::PageSession page;
            page.restore_list(row.example, "L.prg");
            expect_counts_as_check(page, context + ", opened");
            weighed += counts_of(std::string(row.example)) + "\n";
            // A line put before the example, then its channel typed anew: the example's
            // channel (given again, or not), another, and the first again.
            const std::string list = "5 433125 0\n" + std::string(row.example);
            page.restore_list(list, "L.prg");
            expect_counts_as_check(page, context + ", a line before it");
            for (const char* channel : {"1", "2", "1", "5"}) {
                page.editor().set_cell(page.editor().list_number(), 0, 0, channel, false);
                expect_counts_as_check(page, context + ", channel " + channel + " typed");
            }
        }
        severities[static_cast<std::size_t>(row.kind)] = table;
        // The kind's example gives it, so each weight counted otherwise: the table is this one.
        EXPECT_NE(weighed.substr(0, weighed.find('\n')),
                  weighed.substr(weighed.rfind('\n', weighed.size() - 2) + 1))
            << row.name << ":\n"
            << weighed;
    }
}

} // namespace
} // namespace zt
