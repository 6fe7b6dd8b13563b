// The main job on large generated schema pairs: end-to-end speed and peak
// memory of the sorvane program, and for Firebird pairs the time of each
// phase measured in this process on the same pair.
//
//   large_schema SORVANE [-seed:S] [-dir:D] [-shape:S] [-dialect:D] [-runs:R] [-write] [N ...]
//
// N defaults to 1000 5000 20000. The program runs R times (default 5) on
// each pair: its time is the median run's, its peak memory the largest.
// -shape:wide or -shape:grants runs one of the shapes of GenerateShapePair
// instead of the schema pair (N is then its count of columns or tables).
// -dialect:D writes the pair as that dialect's own tool writes a schema
// (GenerateDialectPair: ib, pg, mysql, mssql, oracle, asa, db2). -write
// only writes the pair of the last N to D (master.sql, target.sql) and
// runs nothing, for a check of the program's output on it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model_pair.h"
#include "program_run.h"
#include "model/base/qorCodec.h"
#include "schema_gen.h"

using namespace qor;
using bench::RunProgram;
using bench::TRunDir;
using bench::TProgramRun;
using bench::WriteTextFile;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string ReadFile(const std::string& aName) {
  std::ifstream f(aName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TPhases {
  double Parse = 0, Link = 0, Compare = 0, Render = 0, Free = 0;
  std::string Script;
};

// The program's steps, one at a time: both scripts read and parsed, both
// models linked, the comparison, the update script rendered and written.
TPhases RunPhases(const std::string& aDir) {
  TPhases p;
  bench::TModelPair pair;
  auto t0 = Clock::now();
  pair.Parse(aDir + "/master.sql", aDir + "/target.sql");
  auto t1 = Clock::now();
  pair.Link();
  auto t2 = Clock::now();
  pair.Sorvane.CompareDatabases();
  auto t3 = Clock::now();
  p.Script = pair.Script();
  WriteFileAtomic(aDir + "/result-phases.sql", EncodeText(p.Script, pair.Exec.Encode()));
  auto t4 = Clock::now();
  p.Parse = Seconds(t0, t1);
  p.Link = Seconds(t1, t2);
  p.Compare = Seconds(t2, t3);
  p.Render = Seconds(t3, t4);
  pair.Sorvane.SetSQLExec(nullptr);
  // Both models freed, as at the end of a run.
  for (TDBStructure* side : {&pair.Target, &pair.Master}) side->Objs()->Clear();
  p.Free = Seconds(t4, Clock::now());
  return p;
}

// The program's runs on one pair: on a shared or virtual machine, one run's
// time can differ from the next one's by a fifth.
TProgramRun RunProgramTimes(const std::string& aProgram, const std::string& aDir, int aRuns, double& aBest,
                            double& aWorst) {
  std::vector<double> walls;
  TProgramRun all;
  all.Ok = true;
  for (int k = 0; k < aRuns && all.Ok; ++k) {
    const TProgramRun run = RunProgram(aProgram, aDir);
    all.Ok = run.Ok;
    all.PeakKb = std::max(all.PeakKb, run.PeakKb);
    walls.push_back(run.Wall);
  }
  std::sort(walls.begin(), walls.end());
  aBest = walls.front();
  aWorst = walls.back();
  all.Wall = walls[walls.size() / 2];
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SORVANE [-seed:S] [-dir:D] [-shape:wide|grants] [-runs:R] [N ...]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  std::uint64_t seed = 20;
  std::string dir;
  std::string shape;
  std::string dialect = "ib";
  bool writeOnly = false;
  int runs = 5;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-seed:", 0) == 0)
      seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    else if (a.rfind("-dir:", 0) == 0)
      dir = a.substr(5);
    else if (a.rfind("-shape:", 0) == 0)
      shape = a.substr(7);
    else if (a.rfind("-dialect:", 0) == 0)
      dialect = a.substr(9);
    else if (a == "-write")
      writeOnly = true;
    else if (a.rfind("-runs:", 0) == 0)
      runs = std::max(1, std::atoi(a.c_str() + 6));
    else
      sizes.push_back(std::atoi(a.c_str()));
  }
  if (sizes.empty()) sizes = {1000, 5000, 20000};
  const TRunDir runDir(dir, "sorvane-bench");
  if (runDir.Path().empty()) return 2;
  dir = runDir.Path();

  // The type box's index of each dialect, as the settings store it.
  static constexpr std::pair<std::string_view, int> kTypeIndex[] = {
      {"ib", 0}, {"asa", 1}, {"mysql", 2}, {"oracle", 3}, {"mssql", 4}, {"pg", 5}, {"db2", 6}};
  int typeIndex = -1;
  for (const auto& [name, index] : kTypeIndex)
    if (name == dialect) typeIndex = index;
  if (typeIndex < 0 || (!shape.empty() && dialect != "ib")) {
    std::fprintf(stderr, "unknown dialect %s, or a shape of another dialect than ib\n", dialect.c_str());
    return 2;
  }
  if (writeOnly) {
    const bench::TSchemaPair pair = bench::GenerateDialectPair(dialect, sizes.back(), seed);
    return WriteTextFile(dir + "/master.sql", pair.Master) && WriteTextFile(dir + "/target.sql", pair.Target) ? 0 : 1;
  }
  if (!bench::WriteDialectSettings(dir, typeIndex)) {
    std::fprintf(stderr, "cannot write the settings to %s\n", dir.c_str());
    return 2;
  }
  // The steps one at a time are measured on Firebird pairs only.
  const bool phased = dialect == "ib";
  std::printf("%s pairs\n", dialect.c_str());
  std::printf("%8s %9s %8s %11s %8s %9s %8s %8s %8s %8s %7s %7s\n", "tables", "input MB", "time s", "runs s",
              "MB/s", "peak MB", "xinput", "parse s", "link s", "cmp s", "write s", "free s");
  double lastTime = 0;
  int lastSize = 0;
  bool ok = true;
  for (int n : sizes) {
    const bench::TSchemaPair pair =
        shape.empty() ? bench::GenerateDialectPair(dialect, n, seed) : bench::GenerateShapePair(shape, n);
    if (pair.Master.empty()) {
      std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
      return 2;
    }
    if (!WriteTextFile(dir + "/master.sql", pair.Master) || !WriteTextFile(dir + "/target.sql", pair.Target)) {
      std::fprintf(stderr, "cannot write the scripts to %s\n", dir.c_str());
      return 2;
    }
    const double inputMb = static_cast<double>(pair.Master.size() + pair.Target.size()) / 1e6;
    double best = 0, worst = 0;
    const TProgramRun run = RunProgramTimes(program, dir, runs, best, worst);
    if (!run.Ok) {
      std::fprintf(stderr, "%s failed on %d tables (scripts in %s)\n", program.c_str(), n, dir.c_str());
      return 1;
    }
    const double peakMb = static_cast<double>(run.PeakKb) * 1024.0 / 1e6;
    std::printf("%8d %9.2f %8.2f %5.2f-%5.2f %8.1f %9.1f %8.1f", n, inputMb, run.Wall, best, worst, inputMb / run.Wall,
                peakMb, peakMb / inputMb);
    if (phased) {
      const TPhases phases = RunPhases(dir);
      // The steps taken one by one must give the program's own result.
      const bool same = phases.Script == ReadFile(dir + "/result.sql");
      ok = ok && same;
      std::printf(" %8.2f %8.2f %8.2f %7.2f %7.2f%s", phases.Parse, phases.Link, phases.Compare, phases.Render,
                  phases.Free, same ? "" : "  (phases' script differs from the program's)");
    }
    std::printf("\n");
    if (lastSize > 0)
      std::printf("%8s time %d tables / %d tables: %.2f (linear: %.2f)\n", "", n, lastSize, run.Wall / lastTime,
                  static_cast<double>(n) / lastSize);
    std::fflush(stdout);
    lastTime = run.Wall;
    lastSize = n;
  }
  return ok ? 0 : 1;
}
