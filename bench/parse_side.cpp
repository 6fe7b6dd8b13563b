// One side of the main job's parse phase, for profilers: a Firebird script
// read and parsed into a model, the domains' bodies parsed, nothing linked
// unless asked (then the link phase follows: profile it alone with
// callgrind's --toggle-collect on the parser's Link_Depend; long lists are
// linked on further threads where the process has four processors or more).
//
//   parse_side SCRIPT [REPEAT] [link]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "model/kinds/qorComp_Dmn.h"
#include "model/objects/qorDBStructure.h"
#include "parsers/ib/qorIBParser.h"
#include "extract/qorDialectScriptExtract.h"
#include "parsers/base/qorSQLParser.h"

using namespace qor;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: parse_side SCRIPT [REPEAT] [link]\n");
    return 2;
  }
  const int repeat = argc > 2 ? std::atoi(argv[2]) : 1;
  const bool link = argc > 3 && std::string(argv[3]) == "link";
  // Processor time of this thread is what a phase costs the thread that
  // runs it, whatever else the machine runs meanwhile; the wall time is how
  // long the phase holds up what follows it (long lists are linked on
  // further threads).
  auto seconds = [](clockid_t aClock) {
    timespec t{};
    clock_gettime(aClock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  auto threadSeconds = [&] { return seconds(CLOCK_THREAD_CPUTIME_ID); };
  for (int r = 0; r < repeat; ++r) {
    TDBStructure structure;
    TIBScriptExtract extract;
    structure.SetDatabaseType(TDatabaseType::dbInterBase);
    extract.SetDBStructure(&structure);
    structure.Objs()->ExtractFrom = TExtractFromType::efScript;
    // PARSE_AHEAD_THREADS and PARSE_AHEAD_BATCH set how tables are read ahead.
    if (auto* ib = dynamic_cast<TIbParser*>(extract.Parser())) {
      if (const char* t = std::getenv("PARSE_AHEAD_THREADS")) ib->AheadSettings.Threads = std::atoi(t);
      if (const char* b = std::getenv("PARSE_AHEAD_BATCH")) ib->AheadSettings.Batch = std::atoi(b);
    }
    const double parseStart = threadSeconds();
    extract.Parser()->ParseFile(argv[1], structure.Objs());
    const double parseSeconds = threadSeconds() - parseStart;
    for (const auto& entry : structure.Objs()->Dmn) extract.Parser()->ParseObjBody(entry.Obj.get());
    double linkSeconds = 0, linkWall = 0;
    if (link) {
      const double start = threadSeconds(), wallStart = seconds(CLOCK_MONOTONIC);
      extract.Parser()->Link_Depend();
      linkSeconds = threadSeconds() - start;
      linkWall = seconds(CLOCK_MONOTONIC) - wallStart;
    }
    std::printf("tables %d, errors %s", structure.Objs()->Tbl.Count(),
                extract.Parser()->MsgManager()->IsErr() ? "yes" : "no");
    // The tables read ahead on further threads, and those taken over.
    if (const auto* ib = dynamic_cast<const TIbParser*>(extract.Parser()))
      std::printf(", read ahead %zu, taken over %zu", ib->AheadFound, ib->AheadAdopted);
    // The processor time of the side's own thread during the parse.
    std::printf(", parse %.3f s", parseSeconds);
    if (link) std::printf(", link %.3f s of processor time, %.3f s wall", linkSeconds, linkWall);
    std::printf("\n");
  }
  return 0;
}
