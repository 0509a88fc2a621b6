// ztimage check's scan behind the end of a list: a list that ends at a blank line, then long
// lines that are never read, which check counts. Its speed must not depend on their length.
#include "bench/bench_support.hpp"
#include "inspect/check.hpp"
#include "platform/byte_stream.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace zt {
namespace {

void BM_CheckBehindTheEnd(benchmark::State& state)
{
    const auto line_length = static_cast<std::size_t>(state.range(0));
    std::string text = "1 433125 145000\n\n";
    for (int i = 0; i < 500; ++i) {
        text += std::string(line_length, 'x') + "\n";
    }
    for (auto _ : state) {
        MemorySource source(text);
        const CheckOutcome outcome = check_list(source, [](const Finding&) {});
        benchmark::DoNotOptimize(outcome.looked_at_after_end);
    }
    state.SetBytesProcessed(bench::all_iterations(state, text.size()));
}
BENCHMARK(BM_CheckBehindTheEnd)->Arg(60)->Arg(60'000);

} // namespace
} // namespace zt
