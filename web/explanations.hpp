// The plain words the browser page puts beside each of check's findings: what ztprog does with
// the line, and what to do about it. They come from the table of finding kinds
// (ztimage/findings.hpp), chosen by each kind's outcome; check's own line stays as it is beside
// them.
#pragma once

#include "inspect/findings.hpp"

namespace zt::web {

// The explanation of a finding: its outcome's words, then its advice.
using zt::explanation_of;

} // namespace zt::web
