// Every row of the table of finding kinds, for the tests that go through all of them. Only the
// tests of what links the inspections (zt_inspect) include it.
#pragma once

#include "inspect/findings.hpp"

#include <cstddef>
#include <vector>

namespace zt::test {

// The rows in the order of FindingKind.
inline std::vector<FindingKindRow> finding_rows()
{
    std::vector<FindingKindRow> rows;
    for (std::size_t kind = 0; kind < finding_kind_count; ++kind) {
        rows.push_back(finding_kind_row(static_cast<FindingKind>(kind)));
    }
    return rows;
}

} // namespace zt::test
