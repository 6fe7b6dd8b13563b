// Adding many statements to an update-script list and joining their text.
#include <benchmark/benchmark.h>

#include "model/objects/qorClasses.h"

using namespace qor;

namespace {
class BenchExec : public TCustomSQLExec {
 public:
  BenchExec() { fDatabaseType = TDatabaseType::dbMSSQL; }
};
}  // namespace

static void BM_AddAndRender(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BenchExec list;
    for (int i = 0; i < n; ++i)
      list.Add("ALTER TABLE T" + std::to_string(i) + "\r\n  ADD C INTEGER", TStatType::stStatement,
               "T", TDbObject::dboTable, TDbOperation::odbAlter);
    std::string text;
    for (const auto& st : list.StatSeq) text += JoinLines(st->Text()) + st->Term();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddAndRender)->Arg(100000)->Unit(benchmark::kMillisecond);
