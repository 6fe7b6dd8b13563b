// Reading a PostgreSQL script whose every table has its rights given and
// partly taken back (GRANT ALL, then REVOKE of one right, as a hand-kept
// script or an older dump has them), and one whose REVOKEs take whole
// grants away. The third shows what is still quadratic: a REVOKE that
// empties grants after a GRANT of several rights to one grantee (merged into
// one grant) re-keys and re-sorts the whole grant list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/objects/qorCompObj.h"
#include "parsers/pg/qorPGSQLParser.h"

using namespace qor;

namespace {

enum class TRevoke { OneRight, WholeGrant, AfterMerge };

std::string GrantScript(int aTables, TRevoke aRevoke) {
  std::string text = "CREATE SCHEMA app;\n";
  char line[512];
  for (int i = 0; i < aTables; ++i) {
    std::snprintf(line, sizeof line,
                  "CREATE TABLE app.t%05d (id integer NOT NULL, v text);\n"
                  "GRANT %s ON TABLE app.t%05d TO app_reader;\nGRANT SELECT ON TABLE app.t%05d TO app_audit;\n"
                  "REVOKE %s ON TABLE app.t%05d FROM app_reader;\n",
                  i, aRevoke == TRevoke::AfterMerge ? "SELECT, INSERT" : "ALL", i, i,
                  aRevoke == TRevoke::OneRight ? "DELETE" : "ALL", i);
    text += line;
  }
  return text;
}

void ReadGrants(benchmark::State& state, TRevoke aRevoke) {
  const int tables = static_cast<int>(state.range(0));
  const std::string file =
      (std::filesystem::temp_directory_path() / ("sorvane-pg-grants-" + std::to_string(::getpid()) + ".sql")).string();
  std::ofstream(file, std::ios::binary) << GrantScript(tables, aRevoke);
  for (auto _ : state) {
    TObjs model;
    model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    TPGSQLParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
    benchmark::DoNotOptimize(model.Gnt.Count());
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * tables);
}

void BM_PGRevokeOneRight(benchmark::State& state) { ReadGrants(state, TRevoke::OneRight); }
void BM_PGRevokeWholeGrant(benchmark::State& state) { ReadGrants(state, TRevoke::WholeGrant); }
void BM_PGRevokeAfterMergedGrant(benchmark::State& state) { ReadGrants(state, TRevoke::AfterMerge); }

}  // namespace

BENCHMARK(BM_PGRevokeOneRight)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PGRevokeWholeGrant)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PGRevokeAfterMergedGrant)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
