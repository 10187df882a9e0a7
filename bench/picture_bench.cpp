// The live list formats fifteen values with a number picture on every sample; at the fastest
// rate that is a thousand values a second, and the formatting must stay far below the line's
// own time. Compare with snprintf, the floor for any decimal formatting.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/picture.h"

namespace {

void BM_PictureLiveList(benchmark::State& state) {
  double v = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 15; ++i) {
      benchmark::DoNotOptimize(orv::FormatPicture(v + i * 13.37, "###0.00"));
    }
    v += 0.01;
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_PictureLiveList);

void BM_SnprintfLiveList(benchmark::State& state) {
  double v = 0.0;
  char buf[64];
  for (auto _ : state) {
    for (int i = 0; i < 15; ++i) {
      std::snprintf(buf, sizeof buf, "%.2f", v + i * 13.37);
      benchmark::DoNotOptimize(buf);
    }
    v += 0.01;
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_SnprintfLiveList);

}  // namespace
