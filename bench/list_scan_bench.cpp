// The list scan alone: a generated list in memory read entry by entry, in bytes per second.
#include "bench/bench_support.hpp"
#include "channels/channel_list_reader.hpp"
#include "platform/byte_stream.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zt {
namespace {

void scan_list(benchmark::State& state, const std::string& text, std::size_t entries)
{
    const auto reader = std::make_unique<ChannelListReader>();
    for (auto _ : state) {
        MemorySource source(text);
        reader->open(source);
        std::size_t count = 0;
        reader->read_entries([&count](const ListLine& line) {
            benchmark::DoNotOptimize(line.entry);
            ++count;
        });
        reader->close();
        if (count != entries) {
            state.SkipWithError("the reader delivered a wrong number of entries");
            break;
        }
    }
    // Lines read a character at a time, in one pass: 0 for an ordinary list, whatever its
    // line ends; a change that sends ordinary lines down the slow road shows here.
    state.counters["char_cursor_lines"] = static_cast<double>(reader->char_cursor_lines());
    state.SetBytesProcessed(bench::all_iterations(state, text.size()));
    state.SetItemsProcessed(bench::all_iterations(state, entries));
}

// A generated list with the given line end, and a remark of `remark_size` characters behind
// the numbers of every line when it is not 0.
void BM_ListScan(benchmark::State& state, const char* line_end, std::size_t remark_size)
{
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string remark = remark_size == 0 ? "" : " " + std::string(remark_size - 1, 'r');
    const std::string text = bench::generated_list(entries, line_end, remark);
    scan_list(state, text, entries);
}

BENCHMARK_CAPTURE(BM_ListScan, lf, "\n", 0)->Arg(100'000);
BENCHMARK_CAPTURE(BM_ListScan, cr_lf, "\r\n", 0)->Arg(100'000);
BENCHMARK_CAPTURE(BM_ListScan, remark_40, "\n", 40)->Arg(100'000);
// Lines longer than the reader's buffer, which are read a character at a time.
BENCHMARK_CAPTURE(BM_ListScan, remark_100k, "\n", 100'000)->Arg(50);

} // namespace
} // namespace zt
