// The Oracle sequence: schema-qualified, each option the server's default
// does not hold on its own line.
#include "model/kinds/qorComp_Gnr.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string OracleGnrDef(const TGnrData& g, bool /*aOwned*/) {
  const std::string name = g.QuoteIdent(g.ObjName());
  std::string s = "CREATE SEQUENCE " + (g.Schema().empty() ? name : g.QuoteIdent(g.Schema()) + "." + name);
  if (!g.MinValue.empty() && g.MinValue != "1") s += "\r\nminvalue " + g.MinValue;
  if (!g.MaxValue().empty()) s += "\r\nmaxvalue " + g.MaxValue();
  if (!g.IncrementBy.empty() && g.IncrementBy != "1") s += "\r\nincrement by " + g.IncrementBy;
  // Without it a new sequence would start over at its minimum.
  if (!g.StartWith.empty()) s += "\r\nstart with " + g.StartWith;
  if (!g.Cache().empty())
    s += "\r\ncache " + g.Cache();
  else if (g.NoCache())
    s += "\r\nnocache";
  if (g.Order) s += "\r\norder";
  if (g.Cycle) s += "\r\ncycle";
  return s;
}

}  // namespace

constinit const TGnrRender kOracleGnrRender{
    .Type = TDatabaseType::dbOracle,
    .Def = &OracleGnrDef,
    .DropDef = &SequenceDropDef,
    .PassNoun = "sequence",
    .AltersSequences = true,
};

}  // namespace qor
