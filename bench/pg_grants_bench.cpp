// Reading a PostgreSQL script whose every table has its rights given and
// partly taken back (GRANT ALL, then REVOKE of one right, as a hand-kept
// script or an older dump has them), and one whose REVOKEs take whole
// grants away. The first takes the same time per table as the tables grow;
// the second still grows with the square of the tables, as each REVOKE that
// empties a grant re-keys and re-sorts the whole grant list.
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

std::string GrantScript(int aTables, bool aWhole) {
  std::string text = "CREATE SCHEMA app;\n";
  char line[512];
  for (int i = 0; i < aTables; ++i) {
    std::snprintf(line, sizeof line,
                  "CREATE TABLE app.t%05d (id integer NOT NULL, v text);\n"
                  "GRANT ALL ON TABLE app.t%05d TO app_reader;\nGRANT SELECT ON TABLE app.t%05d TO app_audit;\n"
                  "REVOKE %s ON TABLE app.t%05d FROM app_reader;\n",
                  i, i, i, aWhole ? "ALL" : "DELETE", i);
    text += line;
  }
  return text;
}

void ReadGrants(benchmark::State& state, bool aWhole) {
  const int tables = static_cast<int>(state.range(0));
  const std::string file =
      (std::filesystem::temp_directory_path() / ("sorvane-pg-grants-" + std::to_string(::getpid()) + ".sql")).string();
  std::ofstream(file, std::ios::binary) << GrantScript(tables, aWhole);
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

void BM_PGRevokeOneRight(benchmark::State& state) { ReadGrants(state, false); }
void BM_PGRevokeWholeGrant(benchmark::State& state) { ReadGrants(state, true); }

}  // namespace

BENCHMARK(BM_PGRevokeOneRight)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PGRevokeWholeGrant)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
