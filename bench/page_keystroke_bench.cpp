// One keystroke in the browser page, driven natively through the page's C interface as its
// worker drives it: the cell's text set, the list analysed, and the rows, diagnostics and echo
// lines in sight asked for. The list is the example list (40 lines) or a generated one.
#include "bench/bench_support.hpp"
#include "bench/page_keystroke.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace zt {
namespace {

void BM_PageKeystroke(benchmark::State& state, const std::string& list)
{
    bench::PageDriver page(list);
    std::size_t key = 0;
    for (auto _ : state) {
        page.keystroke(key++);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = static_cast<double>(page.rows());
}

void BM_PageKeystrokeExample(benchmark::State& state)
{
    BM_PageKeystroke(state, bench::example_list());
}
BENCHMARK(BM_PageKeystrokeExample)->Unit(benchmark::kMicrosecond);

void BM_PageKeystrokeGenerated(benchmark::State& state)
{
    BM_PageKeystroke(state, bench::generated_list(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_PageKeystrokeGenerated)
    ->Arg(256)
    ->Arg(2048)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// A key typed into the channel of the middle row, which so gives another channel each time.
void BM_PageChannelKeystroke(benchmark::State& state)
{
    bench::PageDriver page(bench::generated_list(static_cast<std::size_t>(state.range(0))));
    std::size_t key = 0;
    for (auto _ : state) {
        page.channel_keystroke(key++);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageChannelKeystroke)->Arg(256)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zt
