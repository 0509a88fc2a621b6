/*
 * Looks a finding's severity up in its kind's row.
 */
#include "inspect/findings.hpp"

namespace zt {

Severity severity_of(FindingKind kind)
{
    return finding_kind_row(kind).severity;
}

} // namespace zt
