// The window's object tree over a comparison of 20,000 tables: building it
// (every kind group with each object's state; the CPU time is that of every
// thread), filtering it to the differences, switching the filter, opening
// one table, and finding the row of every table as the view does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "model_pair.h"
#include "qor_ObjTree.h"
#include "schema_gen.h"

namespace {

// One pair of models read and paired once for every benchmark.
qor::bench::TModelPair& PairedModels() {
  static std::unique_ptr<qor::bench::TModelPair> pair = [] {
    namespace fs = std::filesystem;
    const qor::bench::TSchemaPair scripts = qor::bench::GenerateFirebirdPair(20000, 1);
    const fs::path dir = fs::temp_directory_path() / "sorvane-objtree-bench";
    fs::create_directories(dir);
    std::ofstream(dir / "master.sql", std::ios::binary) << scripts.Master;
    std::ofstream(dir / "target.sql", std::ios::binary) << scripts.Target;
    auto p = std::make_unique<qor::bench::TModelPair>();
    p->Parse((dir / "master.sql").string(), (dir / "target.sql").string());
    p->Link();
    p->Sorvane.MatchObjects();
    fs::remove_all(dir);
    return p;
  }();
  return *pair;
}

void BM_BuildTree(benchmark::State& aState) {
  auto& pair = PairedModels();
  qor::TObjTree tree;
  for (auto _ : aState) tree.BuildDataTree(pair.Master.Metadata(), pair.Target.Metadata(), aState.range(0) != 0);
  aState.counters["tables"] = static_cast<double>(pair.Target.Metadata()->Tbl.Count());
}
BENCHMARK(BM_BuildTree)->Arg(0)->Arg(1)->ArgName("diff only")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// "Show differences only" switched on an existing tree.
void BM_FilterTree(benchmark::State& aState) {
  auto& pair = PairedModels();
  qor::TObjTree tree;
  tree.BuildDataTree(pair.Master.Metadata(), pair.Target.Metadata(), false);
  bool on = true;
  for (auto _ : aState) {
    tree.Rebuild(on);
    on = !on;
  }
}
BENCHMARK(BM_FilterTree)->Unit(benchmark::kMillisecond);

void BM_OpenTable(benchmark::State& aState) {
  auto& pair = PairedModels();
  qor::TObjTree tree;
  for (auto _ : aState) {
    aState.PauseTiming();
    tree.BuildDataTree(pair.Master.Metadata(), pair.Target.Metadata(), false);
    aState.ResumeTiming();
    for (auto& group : tree.Roots())
      if (qor::TObjTree::Text(*group) == "Tables") benchmark::DoNotOptimize(group->Children()[5000]->Children().size());
  }
}
// Each iteration builds the tree again (untimed), so the runs are counted.
BENCHMARK(BM_OpenTable)->Iterations(20)->Unit(benchmark::kMicrosecond);

// The view asks for the parent of every row it shows or opens: the row of
// each table among the tens of thousands of its group, as "Expand all" does.
void BM_ParentRows(benchmark::State& aState) {
  auto& pair = PairedModels();
  qor::TObjTree tree;
  tree.BuildDataTree(pair.Master.Metadata(), pair.Target.Metadata(), false);
  for (auto _ : aState)
    for (auto& group : tree.Roots())
      if (qor::TObjTree::Text(*group) == "Tables")
        for (auto& table : group->Children()) benchmark::DoNotOptimize(table->IndexInParent());
}
BENCHMARK(BM_ParentRows)->Unit(benchmark::kMillisecond);

}  // namespace
