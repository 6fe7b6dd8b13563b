// The DB2 sequence and identity options, written as db2look writes them;
// DB2 spells the negative options apart ("no cycle").
#include "model/kinds/qorComp_Gnr.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string DB2GnrDef(const TGnrData& g, bool /*aOwned*/) {
  // Each option the sequence has, on its own line; the server's defaults
  // stand for the rest.
  std::string s = "CREATE SEQUENCE " + g.ObjFullName();
  if (const TFldData* fld = g.FldData(); fld && fld->FieldType != TDBFieldType::iftUnknown)
    s += " AS " + fld->FieldTypeDef();
  if (!g.StartWith.empty()) s += "\r\n    START WITH " + g.StartWith;
  if (!g.IncrementBy.empty()) s += "\r\n    INCREMENT BY " + g.IncrementBy;
  if (!g.NoMinValue && !g.MinValue.empty()) s += "\r\n    MINVALUE " + g.MinValue;
  if (!g.MaxValue().empty()) s += "\r\n    MAXVALUE " + g.MaxValue();
  s += g.Cycle ? "\r\n    CYCLE" : "\r\n    NO CYCLE";
  s += g.NoCache() || g.Cache().empty() ? "\r\n    NO CACHE" : "\r\n    CACHE " + g.Cache();
  s += g.Order ? "\r\n    ORDER" : "\r\n    NO ORDER";
  return s;
}

std::string DB2GnrParamDef(const TGnrData& g) {
  // An identity written without START WITH or INCREMENT BY has none of them
  // to write back: the server's defaults hold for it.
  std::string s;
  if (!g.StartWith.empty()) s += "START WITH " + g.StartWith + ", ";
  if (!g.IncrementBy.empty()) s += "INCREMENT BY " + g.IncrementBy + ", ";
  return "(" + s + (g.Cache().empty() ? std::string("NO CACHE") : "CACHE " + g.Cache()) + ")";
}

}  // namespace

constinit const TGnrRender kDB2GnrRender{
    .Type = TDatabaseType::dbDB2,
    .Def = &DB2GnrDef,
    .DropDef = &SequenceDropDef,
    .ParamDef = &DB2GnrParamDef,
    .AltersSequences = true,
    .NoWord = "no ",
};

}  // namespace qor
