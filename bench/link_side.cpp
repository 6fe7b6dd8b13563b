// One side of the main job's link phase, for profilers: a Firebird script
// read and parsed into a model as parse_side does, then linked. Profile the
// link alone with callgrind's --toggle-collect on the parser's Link_Depend.
//
//   link_side SCRIPT [REPEAT]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qorComp_Dmn.h"
#include "qorDBStructure.h"
#include "qorIBScriptExtract.h"
#include "qorSQLParser.h"

using namespace qor;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: link_side SCRIPT [REPEAT]\n");
    return 2;
  }
  const int repeat = argc > 2 ? std::atoi(argv[2]) : 1;
  for (int r = 0; r < repeat; ++r) {
    TDBStructure structure;
    TIBScriptExtract extract;
    structure.SetDatabaseType(TDatabaseType::dbInterBase);
    extract.SetDBStructure(&structure);
    structure.Objs()->ExtractFrom = TExtractFromType::efScript;
    extract.Parser()->ParseFile(argv[1], structure.Objs());
    for (const auto& entry : structure.Objs()->Dmn) extract.Parser()->ParseObjBody(entry.Obj.get());
    extract.Parser()->Link_Depend();
    std::printf("tables %d, errors %s\n", structure.Objs()->Tbl.Count(),
                extract.Parser()->MsgManager()->IsErr() ? "yes" : "no");
  }
  return 0;
}
