// The PostgreSQL trigger head, with its transition tables, and its drop,
// which names the trigger's table.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

std::string TTrgData::PGHead() const {
  const std::string schema = Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".";
  std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName()) + "\r\n";
  if (BefAft == B::baBefore) s += "  BEFORE";
  else if (BefAft == B::baAfter) s += "  AFTER";
  else if (BefAft == B::baInsteadOf) s += "  INSTEAD OF";
  s += " " + OrEvents(true) + "\r\n  ON " + schema + QuoteIdent(fOwnName) + "\r\n";
  if (!RefOldTbl.empty() || !RefNewTbl.empty()) {
    s += "  REFERENCING";
    if (!RefOldTbl.empty()) s += " OLD TABLE AS " + QuoteIdent(RefOldTbl);
    if (!RefNewTbl.empty()) s += " NEW TABLE AS " + QuoteIdent(RefNewTbl);
    s += "\r\n";
  }
  if (ForEachRow) s += "  FOR EACH ROW\r\n";
  if (ForEachStatement) s += "  FOR EACH STATEMENT\r\n";
  return s;
}

namespace {

std::string PGTrgDropDef(const TTrgData& aTrg) {
  const std::string schema = aTrg.Schema().empty() ? std::string() : aTrg.QuoteIdent(aTrg.Schema()) + ".";
  return "DROP TRIGGER " + aTrg.QuoteIdent(aTrg.ObjName()) + " ON " + schema + aTrg.QuoteIdent(aTrg.OwnName());
}

}  // namespace

constinit const TTrgRender kPGTrgRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Head = &TTrgData::PGHead,
    .DropDef = &PGTrgDropDef,
};

}  // namespace qor
