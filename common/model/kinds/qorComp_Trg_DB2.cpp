// The DB2 trigger head: NO CASCADE BEFORE, UPDATE OF columns, REFERENCING
// names and tables, level and MODE.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

std::string TTrgData::DB2Head() const {
  // The table lives in its own schema when it is known; the trigger's is
  // only the likely place.
  const auto schemaDot = [this](const std::string& aSchema) {
    return aSchema.empty() ? std::string() : QuoteIdent(aSchema) + ".";
  };
  const TDbObj* table = OwnObj();
  std::string s = "CREATE TRIGGER " + schemaDot(Schema()) + QuoteIdent(ObjName()) + "\r\n";
  if (BefAft == B::baBefore) s += "  NO CASCADE BEFORE";
  else if (BefAft == B::baAfter) s += "  AFTER";
  s += " " + OrEvents(false);
  if (!Flds.Empty()) {
    std::string cols;
    for (int i = 0; i < Flds.Count(); ++i) cols += (i ? ", " : "") + Flds.Names(i);
    s += " OF " + cols;
  }
  s += " ON " + schemaDot(table ? table->Schema() : Schema()) + QuoteIdent(fOwnName) + "\r\n";
  if (!RefNew.empty() || !RefOld.empty() || !RefNewTbl.empty() || !RefOldTbl.empty()) {
    s += "  REFERENCING\r\n";
    if (!RefNew.empty()) s += "  NEW AS " + RefNew + "\r\n";
    if (!RefOld.empty()) s += "  OLD AS " + RefOld + "\r\n";
    if (!RefNewTbl.empty()) s += "  NEW_TABLE AS " + RefNewTbl + "\r\n";
    if (!RefOldTbl.empty()) s += "  OLD_TABLE AS " + RefOldTbl + "\r\n";
  }
  if (ForEachRow) s += "  FOR EACH ROW";
  if (ForEachStatement) s += "  FOR EACH STATEMENT";
  s += " MODE " + Mode + "\r\n";
  if (!WhenExpr.empty()) s += "  WHEN " + WhenExpr + "\r\n";
  return s;
}

constinit const TTrgRender kDB2TrgRender{
    .Type = TDatabaseType::dbDB2,
    .Head = &TTrgData::DB2Head,
    .DropDef = &TrgDropInSchema,
};

}  // namespace qor
