#include <benchmark/benchmark.h>

#include "catalog_generator.h"

// Baseline: what producing the inputs costs, so other figures can be read against it.
static void BM_GenerateM3u150k(benchmark::State& state) {
  orvane::bench::M3uShape shape;
  for (auto _ : state) {
    auto text = orvane::bench::generateM3u(shape);
    benchmark::DoNotOptimize(text.data());
    state.counters["bytes"] = static_cast<double>(text.size());
  }
}
BENCHMARK(BM_GenerateM3u150k)->Unit(benchmark::kMillisecond)->Iterations(1);
