// The record encoder on its own, in records per second.
#include "bench/bench_support.hpp"
#include "channels/channel_record.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace zt {
namespace {

constexpr std::size_t entry_count = 4096;

void encode_all(benchmark::State& state, const std::vector<ChannelEntry>& entries)
{
    for (auto _ : state) {
        for (const ChannelEntry& entry : entries) {
            ChannelRecord record = encode_channel(entry);
            benchmark::DoNotOptimize(record);
        }
    }
    state.SetItemsProcessed(bench::all_iterations(state, entries.size()));
}

// Values as a generated list has them: counts the blocks hold as written.
void BM_EncodeChannel_Generated(benchmark::State& state)
{
    encode_all(state, bench::generated_entries(entry_count));
}
BENCHMARK(BM_EncodeChannel_Generated);

// Any 32-bit values, half of them negative, which take the truncating division's other side.
void BM_EncodeChannel_AnyValue(benchmark::State& state)
{
    std::mt19937 random(4);
    std::uniform_int_distribution<std::int32_t> any_value;
    std::vector<ChannelEntry> entries(entry_count);
    for (ChannelEntry& entry : entries) {
        entry = {1, any_value(random), any_value(random)};
    }
    encode_all(state, entries);
}
BENCHMARK(BM_EncodeChannel_AnyValue);

} // namespace
} // namespace zt
