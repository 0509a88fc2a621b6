// The plain words the browser page puts beside each of check's findings: what it means for the
// image, and what to do about it. One explanation for each kind of finding; check's own line
// stays as it is beside it.
#pragma once

#include "ztimage/check.hpp"

#include <string_view>

namespace zt::web {

// The explanation of a finding of `kind`: a sentence or two, never empty.
std::string_view explanation_of(FindingKind kind);

// Whether the table of explanations holds one for every kind, in the order of the kinds.
bool explanations_follow_the_kinds();

} // namespace zt::web
