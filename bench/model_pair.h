// A Firebird script pair read into two models as the program reads it, for
// the benchmarks that time the steps after reading: the target first, then
// the master, each parsed with its domains' bodies, then both linked.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Dmn.h"
#include "model/objects/qorDBStructure.h"
#include "access/qorIBSQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"

namespace qor::bench {

class TModelPair {
 public:
  // A comparer of every kind, writing to an executor of the pair's own.
  TModelPair() {
    InstallSorvaneSQLExec();
    Sorvane.SetDBStructureMaster(&Master);
    Sorvane.SetDBStructureTarget(&Target);
    Sorvane.SetSQLExec(&Exec);
    Sorvane.SetCompareObjects(TCmpObjSetType::All());
    for (TSide side : Sides()) {
      side.Structure.SetDatabaseType(TDatabaseType::dbInterBase);
      side.Extract.SetDBStructure(&side.Structure);
    }
  }
  ~TModelPair() { Sorvane.SetSQLExec(nullptr); }
  TModelPair(const TModelPair&) = delete;
  TModelPair& operator=(const TModelPair&) = delete;

  void Parse(const std::string& aMasterFile, const std::string& aTargetFile) {
    for (TSide side : Sides()) {
      side.Structure.Objs()->ExtractFrom = TExtractFromType::efScript;
      side.Extract.Parser()->ParseFile(&side.Structure == &Master ? aMasterFile : aTargetFile, side.Structure.Objs());
      for (const auto& entry : side.Structure.Objs()->Dmn) side.Extract.Parser()->ParseObjBody(entry.Obj.get());
    }
  }
  void Link() {
    for (TSide side : Sides()) side.Extract.Parser()->Link_Depend();
  }
  // The update script the comparison made, every line ended by CR LF.
  std::string Script() {
    std::vector<std::string> lines;
    Exec.GetScript(lines, false);
    std::string text;
    for (const std::string& line : lines) {
      text += line;
      text += "\r\n";
    }
    return text;
  }

  TDBStructure Master, Target;
  TIBScriptExtract MasterExtract, TargetExtract;
  TSorvane Sorvane;
  TIBSQLExec Exec;

 private:
  struct TSide {
    TDBStructure& Structure;
    TIBScriptExtract& Extract;
  };
  // The target first, as the program reads it.
  std::array<TSide, 2> Sides() { return {TSide{Target, TargetExtract}, TSide{Master, MasterExtract}}; }
};

}  // namespace qor::bench
