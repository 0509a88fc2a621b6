// The echo of records, and the whole conversion loop in memory: list text in, echo lines and
// image bytes out, with no process, console or file around it.
#include "bench/bench_support.hpp"
#include "convert/conversion.hpp"
#include "image/image_file.hpp"
#include "platform/byte_stream.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace zt {
namespace {

constexpr std::size_t echo_line_size = 3 * std::tuple_size_v<ChannelRecord> + 1;

// Takes every byte and keeps none; the bytes still count as used, so that nothing written to
// it can be left out.
class DiscardSink final : public ByteSink {
public:
    bool write(std::string_view bytes) override
    {
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
        return true;
    }
};

void BM_EchoRecord(benchmark::State& state)
{
    std::vector<ChannelRecord> records;
    for (const ChannelEntry& entry : bench::generated_entries(4096)) {
        records.push_back(encode_channel(entry));
    }
    DiscardSink sink;
    const auto out = std::make_unique<BufferedWriter>(sink, false);
    for (auto _ : state) {
        for (const ChannelRecord& record : records) {
            echo_record(*out, record);
        }
    }
    const auto lines = bench::all_iterations(state, records.size());
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(lines * static_cast<std::int64_t>(echo_line_size));
}
BENCHMARK(BM_EchoRecord);

// Read, encode, echo and place every entry of a generated list, in entries per second: the
// whole conversion in memory, as the page and the tests make it.
void BM_ConvertList(benchmark::State& state)
{
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string text = bench::generated_list(entries);
    for (auto _ : state) {
        const auto conversion = convert_in_memory(text, models.front());
        if (conversion->end.programmed_count != entries) {
            state.SkipWithError("the conversion took a wrong number of entries");
            break;
        }
        benchmark::DoNotOptimize(conversion->console.data());
    }
    state.SetItemsProcessed(bench::all_iterations(state, entries));
    state.SetBytesProcessed(bench::all_iterations(state, text.size()));
}
BENCHMARK(BM_ConvertList)->Arg(100'000);

} // namespace
} // namespace zt
