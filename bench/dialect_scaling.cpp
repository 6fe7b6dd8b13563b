// How the program's time and peak memory grow with the input, in every
// dialect: a schema made anew (the master against a target of one table)
// and a changed pair (one table in ten changed), each at 1 and 10 MB of
// input (both scripts together), and 100 MB with -big.
//
//   dialect_scaling SORVANE [-dialect:D,...] [-mb:M,...] [-big] [-runs:R] [-seed:S] [-dir:D] [-only:anew|pair]
//
// -dir:D keeps the scripts of the last run in D (master.sql, target.sql and
// the settings), for a heap profiler; -only: runs one of the two shapes.
//
// Each size is run R times (default 3; once at 100 MB and over): the wall
// and processor times are the median run's, the peak memory the largest.
// Each line gives the step's ratio of time and of peak memory to the line
// before beside the ratio of the inputs (linear growth keeps them equal),
// and the peak memory as a multiple of the input: all of it, and what it
// grew by over the program's base (its peak on a pair of one table each:
// code, libraries, the first blocks of its heaps), which is what a larger
// input multiplies.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_run.h"
#include "schema_gen.h"

using namespace qor::bench;

namespace {

std::vector<std::string> SplitList(const std::string& aList) {
  std::vector<std::string> items;
  for (std::size_t at = 0; at <= aList.size();) {
    const std::size_t comma = std::min(aList.find(',', at), aList.size());
    if (comma > at) items.push_back(aList.substr(at, comma - at));
    at = comma + 1;
  }
  return items;
}

// The type box's index of each dialect, as the settings store it.
constexpr std::pair<std::string_view, int> kTypeIndex[] = {{"ib", 0},    {"asa", 1},   {"mysql", 2}, {"oracle", 3},
                                                           {"mssql", 4}, {"pg", 5},    {"db2", 6}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s SORVANE [-dialect:D,...] [-mb:M,...] [-big] [-runs:R] [-seed:S] [-dir:D] "
                 "[-only:anew|pair]\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  std::vector<std::string> dialects{"ib", "pg", "mysql", "mssql", "oracle", "asa", "db2"};
  std::vector<double> sizes{1, 10};
  std::uint64_t seed = 20;
  int runs = 3;
  std::string dir;
  std::vector<bool> shapes{true, false};
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-dialect:", 0) == 0) {
      dialects = SplitList(a.substr(9));
    } else if (a.rfind("-mb:", 0) == 0) {
      sizes.clear();
      for (const std::string& m : SplitList(a.substr(4))) sizes.push_back(std::atof(m.c_str()));
    } else if (a == "-big") {
      sizes.push_back(100);
    } else if (a.rfind("-runs:", 0) == 0) {
      runs = std::max(1, std::atoi(a.c_str() + 6));
    } else if (a.rfind("-seed:", 0) == 0) {
      seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    } else if (a == "-only:anew" || a == "-only:pair") {
      shapes = {a == "-only:anew"};
    } else if (a.rfind("-dir:", 0) == 0) {
      dir = a.substr(5);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  const TRunDir runDir(dir, "sorvane-scaling");
  if (runDir.Path().empty()) return 2;
  dir = runDir.Path();
  bool ok = true;
  for (const std::string& dialect : dialects) {
    int typeIndex = -1;
    for (const auto& [name, index] : kTypeIndex)
      if (name == dialect) typeIndex = index;
    if (typeIndex < 0 || !WriteDialectSettings(dir, typeIndex)) {
      std::fprintf(stderr, "unknown dialect %s, or no settings written to %s\n", dialect.c_str(), dir.c_str());
      return 2;
    }
    // The bytes a table takes in each script, from a pair of 1,000 tables.
    const int probeTables = 1000;
    const TSchemaPair probe = GenerateDialectPair(dialect, probeTables, seed);
    const std::string smallTarget = GenerateDialectPair(dialect, 1, seed).Target;
    if (!WriteTextFile(dir + "/master.sql", smallTarget) || !WriteTextFile(dir + "/target.sql", smallTarget)) {
      std::fprintf(stderr, "cannot write the scripts to %s\n", dir.c_str());
      return 2;
    }
    const TProgramRun baseRun = RunProgram(program, dir);
    if (!baseRun.Ok) {
      std::fprintf(stderr, "%s failed on %s, one table (scripts in %s)\n", program.c_str(), dialect.c_str(),
                   dir.c_str());
      ok = false;
      continue;
    }
    const double baseMb = static_cast<double>(baseRun.PeakKb) * 1024.0 / 1e6;
    std::printf("%s: the program's base (a pair of one table) %.1f MB\n", dialect.c_str(), baseMb);
    for (const bool anew : shapes) {
      std::printf("%s, %s\n", dialect.c_str(), anew ? "schema made anew" : "changed pair");
      std::printf("%7s %8s %9s %8s %8s %7s %7s %8s %7s %7s %7s\n", "MB", "tables", "input MB", "wall s", "cpu s",
                  "x time", "x size", "peak MB", "x peak", "xinput", "netx");
      double lastCpu = 0, lastInput = 0, lastPeak = 0;
      for (const double mb : sizes) {
        const double perTable =
            static_cast<double>(probe.Master.size() + (anew ? 0 : probe.Target.size())) / probeTables;
        const int tables = std::max(2, static_cast<int>(mb * 1e6 / perTable));
        TSchemaPair pair = GenerateDialectPair(dialect, tables, seed);
        if (anew) pair.Target = smallTarget;
        if (!WriteTextFile(dir + "/master.sql", pair.Master) || !WriteTextFile(dir + "/target.sql", pair.Target)) {
          std::fprintf(stderr, "cannot write the scripts to %s\n", dir.c_str());
          return 2;
        }
        const double inputMb = static_cast<double>(pair.Master.size() + pair.Target.size()) / 1e6;
        pair = {};
        std::vector<TProgramRun> done;
        const int times = mb >= 100 ? 1 : runs;
        TProgramRun all;
        all.Ok = true;
        for (int k = 0; k < times && all.Ok; ++k) {
          done.push_back(RunProgram(program, dir));
          all.Ok = done.back().Ok;
          all.PeakKb = std::max(all.PeakKb, done.back().PeakKb);
        }
        if (!all.Ok) {
          std::fprintf(stderr, "%s failed on %s %d tables (scripts in %s)\n", program.c_str(), dialect.c_str(),
                       tables, dir.c_str());
          ok = false;
          break;
        }
        std::sort(done.begin(), done.end(), [](const TProgramRun& a, const TProgramRun& b) { return a.Cpu < b.Cpu; });
        const TProgramRun& median = done[done.size() / 2];
        const double peakMb = static_cast<double>(all.PeakKb) * 1024.0 / 1e6;
        std::printf("%7g %8d %9.2f %8.2f %8.2f", mb, tables, inputMb, median.Wall, median.Cpu);
        if (lastInput > 0)
          std::printf(" %7.2f %7.2f", median.Cpu / lastCpu, inputMb / lastInput);
        else
          std::printf(" %7s %7s", "", "");
        std::printf(" %8.1f", peakMb);
        if (lastInput > 0)
          std::printf(" %7.2f", peakMb / lastPeak);
        else
          std::printf(" %7s", "");
        std::printf(" %7.1f %7.1f\n", peakMb / inputMb, std::max(0.0, peakMb - baseMb) / inputMb);
        std::fflush(stdout);
        lastCpu = median.Cpu;
        lastInput = inputMb;
        lastPeak = peakMb;
      }
    }
  }
  return ok ? 0 : 1;
}
