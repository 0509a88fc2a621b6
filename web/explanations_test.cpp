#include "web/explanations.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zt::web {
namespace {

// Each explanation begins with the words of what ztprog does with such a line, so a kind whose
// outcome the tests hold to ztprog (ztimage/findings_test.cpp) cannot be explained otherwise.
TEST(Explanations, EachSaysWhatZtprogDoesByItsKindsOutcomeThenWhatToDo)
{
    std::set<std::string> seen;
    for (const FindingKindRow& row : finding_kind_rows()) {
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

} // namespace
} // namespace zt::web
