// The containers' costs at the sizes their owners use them: sorted inserts
// and binary searches in value vectors, owning pointer vectors filled and
// cleared in their grow-by steps, and index walks of linked lists.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/templates/KTLinkedP.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

namespace {

// Times four container workloads, each over fresh or prefilled containers built from a size that
// Arg registers and state.range(0) returns. The two sorted benchmarks share one shuffled input,
// whose fixed generator seed keeps the insertion order the same from run to run. Items processed
// are counted as iterations times size, so rates at different sizes can be compared per element.
std::vector<int> ShuffledValues(int count) {
  std::vector<int> values(count);
  for (int i = 0; i < count; ++i) values[i] = i;
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  return values;
}

void SortedAdd(benchmark::State& state) {
  const std::vector<int> values = ShuffledValues(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new vector per iteration makes the inserts start from empty; its construction and
    // destruction are timed too.
    KTVector<int> vector(256, VectorSortAscending);
    for (int value : values) vector.Add(value);
    benchmark::DoNotOptimize(vector.GetData());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SortedAdd)->Arg(256)->Arg(4096);

void SortedFind(benchmark::State& state) {
  const std::vector<int> values = ShuffledValues(static_cast<int>(state.range(0)));
  // Filled before the timed loop, so the searches alone are measured. Each searched value is
  // present, which means misses are not covered.
  KTVector<int> vector(256, VectorSortAscending);
  for (int value : values) vector.Add(value);
  for (auto _ : state) {
    for (int value : values) {
      bool found = false;
      benchmark::DoNotOptimize(vector.FindItem(value, &found));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SortedFind)->Arg(256)->Arg(4096);

struct Payload {
  int value = 0;
};

void OwningFillAndClear(benchmark::State& state) {
  for (auto _ : state) {
    KTVectorP<Payload*> vector(20, DefaultDeleteObject, VectorSortNone);
    // The allocation of the payloads is part of the measured time, as is freeing them.
    for (int i = 0; i < state.range(0); ++i) vector.Add(new Payload{i});
    vector.Clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OwningFillAndClear)->Arg(100)->Arg(1000);

void LinkedIndexWalk(benchmark::State& state) {
  KTLinkedP<Payload*> list(DefaultDeleteObject, false, true);
  // Filling happens once, outside the timing.
  for (int i = 0; i < state.range(0); ++i) list.Add(new Payload{i});
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(list.Get(i));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LinkedIndexWalk)->Arg(50)->Arg(500);

}  // namespace
