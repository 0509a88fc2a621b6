// What the micro-benchmarks share: generated channel lists, the same as bench/run_benchmarks.sh
// writes (bench/generate_list.awk: channels cycling 1 to 256, first values from 216000 to
// 30000000 and second values from 0 to 30000000, three in four on the 125 grid and the rest
// arbitrary, from one fixed pseudo-random sequence), and the sums for their counters.
#pragma once

#include "channels/channel_entry.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zt::bench {

// The first `count` entries as list text, each line "CHANNEL FIRST SECOND", then `remark`, then
// `line_end`.
std::string generated_list(std::size_t count, std::string_view line_end = "\n",
                           std::string_view remark = {});

std::vector<ChannelEntry> generated_entries(std::size_t count);

// `per_iteration` items or bytes, times the iterations the benchmark ran: for its counters.
inline std::int64_t all_iterations(const benchmark::State& state, std::size_t per_iteration)
{
    return state.iterations() * static_cast<std::int64_t>(per_iteration);
}

} // namespace zt::bench
