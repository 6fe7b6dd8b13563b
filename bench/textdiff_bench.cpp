// The line-difference run of the window's difference grid on large texts:
// two versions of a 100,000-line text with scattered changes, and two texts
// with nothing in common.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "model/diff/qorTextDiff.h"

namespace {

std::vector<std::uint32_t> TextDiffLines(std::size_t aCount, std::uint32_t aSeed) {
  std::vector<std::uint32_t> out(aCount);
  for (std::size_t i = 0; i < aCount; ++i)
    out[i] = qor::HashLine("  COLUMN_" + std::to_string(i * 7 + aSeed) + " VARCHAR(40),");
  return out;
}

void BM_ScatteredChanges(benchmark::State& aState) {
  const auto a = TextDiffLines(100000, 0);
  auto b = a;
  std::mt19937 rng(1);
  for (int k = 0; k < aState.range(0); ++k) b[rng() % b.size()] = rng();
  qor::TDiff diff;
  for (auto _ : aState) benchmark::DoNotOptimize(diff.Execute(a, b));
}
BENCHMARK(BM_ScatteredChanges)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NothingInCommon(benchmark::State& aState) {
  const auto a = TextDiffLines(100000, 0), b = TextDiffLines(100000, 3);
  qor::TDiff diff;
  for (auto _ : aState) benchmark::DoNotOptimize(diff.Execute(a, b));
}
BENCHMARK(BM_NothingInCommon)->Unit(benchmark::kMillisecond);

void BM_HashLines(benchmark::State& aState) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i) lines.push_back("  COLUMN_" + std::to_string(i) + " VARCHAR(40) NOT NULL,");
  for (auto _ : aState)
    for (const auto& l : lines) benchmark::DoNotOptimize(qor::HashLine(l, true, true));
}
BENCHMARK(BM_HashLines)->Unit(benchmark::kMillisecond);

}  // namespace
