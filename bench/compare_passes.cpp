// The main thread's work after both sides are linked, step by step: the
// pairing with the created marks, each compare pass, and the update script
// rendered into one text. Each round reads and links a fresh pair first
// (untimed), so every round compares models as the program does, once.
//
//   compare_passes MASTER TARGET [ROUNDS]
//
// Prints the least time of each step over the rounds, the steps that take
// under a millisecond folded into "other passes"; profile the compare alone
// with callgrind's --toggle-collect on TSorvane::CompareDatabases.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model_pair.h"

using namespace qor;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The times of one round, in the order the steps ran (a pass that runs twice
// is two steps), and the script it made.
struct TRound {
  std::vector<std::pair<std::string, double>> Steps;
  std::string Script;
};

TRound RunRound(const std::string& aMaster, const std::string& aTarget) {
  TRound round;
  bench::TModelPair pair;
  pair.Parse(aMaster, aTarget);
  pair.Link();
  TSorvane& sorvane = pair.Sorvane;

  Clock::time_point mark = Clock::now();
  std::string step = "pairing";
  auto close = [&](std::string aNext) {
    const Clock::time_point now = Clock::now();
    round.Steps.emplace_back(std::move(step), Ms(mark, now));
    step = std::move(aNext);
    mark = now;
  };
  sorvane.OnBeforeCompare = [&](TObject*) { close("(before the passes)"); };
  sorvane.OnComparePass = [&](TObject*, const std::string& aPass) { close(aPass); };
  sorvane.CompareDatabases();
  close("render");
  round.Script = pair.Script();
  close({});
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MASTER TARGET [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::vector<std::pair<std::string, double>> best;
  std::string script;
  for (int r = 0; r < rounds; ++r) {
    TRound round = RunRound(argv[1], argv[2]);
    if (r == 0) {
      best = round.Steps;
      script = std::move(round.Script);
      continue;
    }
    if (round.Script != script || round.Steps.size() != best.size()) {
      std::fprintf(stderr, "round %d made another script\n", r + 1);
      return 1;
    }
    for (std::size_t i = 0; i < best.size(); ++i) best[i].second = std::min(best[i].second, round.Steps[i].second);
  }
  double total = 0, other = 0;
  for (const auto& [name, ms] : best) {
    total += ms;
    if (ms < 1.0)
      other += ms;
    else
      std::printf("%-28s %9.1f ms\n", name.c_str(), ms);
  }
  std::printf("%-28s %9.1f ms\n%-28s %9.1f ms\n", "other passes", other, "total", total);
  return 0;
}
