#include "web/explanations.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zt::web {
namespace {

TEST(Explanations, EveryKindOfFindingHasWordsOfItsOwn)
{
    EXPECT_TRUE(explanations_follow_the_kinds());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < finding_kind_count; ++i) {
        const auto kind = static_cast<FindingKind>(i);
        const std::string words(explanation_of(kind));
        EXPECT_GE(words.size(), 40u) << finding_kind_name(kind);
        EXPECT_TRUE(seen.insert(words).second) << finding_kind_name(kind);
    }
}

} // namespace
} // namespace zt::web
