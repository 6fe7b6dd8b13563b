// The MS SQL Server sequence: its data type and each option the server's
// default does not hold, on lines of their own; the comparison neither
// alters nor drops sequences there.
#include "model/kinds/qorComp_Gnr.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MSSQLGnrDef(const TGnrData& g, bool /*aOwned*/) {
  std::string s = "CREATE SEQUENCE " + g.ObjFullName();
  if (const TFldData* fld = g.FldData(); fld && fld->FieldType != TDBFieldType::iftUnknown)
    s += "\r\n    AS " + fld->FieldTypeDef();
  if (!g.StartWith.empty()) s += "\r\n    START WITH " + g.StartWith;
  if (!g.IncrementBy.empty() && g.IncrementBy != "1") s += "\r\n    INCREMENT BY " + g.IncrementBy;
  if (!g.MinValue.empty() && g.MinValue != "1") s += "\r\n    MINVALUE " + g.MinValue;
  if (!g.MaxValue().empty()) s += "\r\n    MAXVALUE " + g.MaxValue();
  if (g.Cycle) s += "\r\n    CYCLE";
  if (!g.Cache().empty())
    s += "\r\n    CACHE " + g.Cache();
  else if (g.NoCache())
    s += "\r\n    NOCACHE";
  return s;
}

}  // namespace

constinit const TGnrRender kMSSQLGnrRender{
    .Type = TDatabaseType::dbMSSQL,
    .Def = &MSSQLGnrDef,
};

}  // namespace qor
