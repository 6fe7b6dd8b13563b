// The InterBase/Firebird generator: created by CREATE GENERATOR, or with its
// start and step by CREATE SEQUENCE where the server takes them, its step
// altered, dropped by a statement the old servers lack.
#include "model/kinds/qorComp_Gnr.h"

#include <string>

#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// Firebird 3 and 4 take a sequence's start and step.
bool TakesStartAndStep(const TGnrData& g) {
  const auto version = g.IBserverOptions().SQLServerVersion;
  return version == TIBSQLServerVersionType::st_Firebird_30 || version == TIBSQLServerVersionType::st_Firebird_40;
}

std::string IBGnrDef(const TGnrData& g, bool /*aOwned*/) {
  const std::string name = g.QuoteIdent(g.ObjName());
  // Without its start a new sequence gives keys from 1, which collide with
  // the rows loaded from elsewhere.
  if (!TakesStartAndStep(g) || (g.StartWith.empty() && g.IncrementBy.empty())) return "CREATE GENERATOR " + name;
  std::string s = "CREATE SEQUENCE " + name;
  if (!g.StartWith.empty()) s += " START WITH " + g.StartWith;
  if (!g.IncrementBy.empty()) s += " INCREMENT BY " + g.IncrementBy;
  return s;
}

// Only the step is altered: the current value of a sequence that stands is
// data, never reset to the master's start.
void IBGnrAlter(TSorvane& aSorvane, TGnrData& M, TGnrData& T) {
  auto step = [](const TGnrData& g) { return g.IncrementBy.empty() ? std::string("1") : g.IncrementBy; };
  if (step(M) == step(T) || !TakesStartAndStep(M)) return;
  aSorvane.SQLExec()->Add("ALTER SEQUENCE " + M.QuoteIdent(M.ObjName()) + " INCREMENT BY " + step(M),
                          TStatType::stStatement, M.ObjName(), TDbObject::dboGenerator, TDbOperation::odbAlter);
  T.IncrementBy = M.IncrementBy;
}

std::string IBGnrDropDef(const TGnrData& g) {
  // InterBase 6 and older know no DROP GENERATOR.
  if (g.IBserverOptions().SQLServerVersion <= TIBSQLServerVersionType::st_InterBase_6x)
    return BlockComment("Drop generator: " + g.QuoteIdent(g.ObjName())) + "\r\n" +
           "DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " + QuotedStr(g.ObjName());
  return "DROP GENERATOR " + g.QuoteIdent(g.ObjName());
}

}  // namespace

constinit const TGnrRender kIBGnrRender{
    .Type = TDatabaseType::dbInterBase,
    .Def = &IBGnrDef,
    .DropDef = &IBGnrDropDef,
    .PassNoun = "generator",
    .AltersSequences = true,
    .Alter = &IBGnrAlter,
};

}  // namespace qor
