// The Oracle trigger head: CREATE OR REPLACE, schema-qualified, with its
// UPDATE OF columns, REFERENCING names, level, state and WHEN condition.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

std::string TTrgData::OracleHead() const {
  const std::string schema = Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".";
  std::string s = "CREATE OR REPLACE TRIGGER " + schema + QuoteIdent(ObjName()) + "\r\n";
  if (BefAft == B::baBefore) s += "  BEFORE ";
  else if (BefAft == B::baAfter) s += "  AFTER ";
  else if (BefAft == B::baInsteadOf) s += "  INSTEAD OF ";
  s += OrEvents(true) + " ON " + schema + QuoteIdent(fOwnName) + "\r\n";
  if (!RefNew.empty() || !RefOld.empty() || !RefParent.empty()) {
    s += "  REFERENCING";
    if (!RefNew.empty()) s += " NEW AS " + QuoteIdent(RefNew);
    if (!RefOld.empty()) s += " OLD AS " + QuoteIdent(RefOld);
    if (!RefParent.empty()) s += " PARENT AS " + QuoteIdent(RefParent);
    s += "\r\n";
  }
  if (ForEachRow) s += "  FOR EACH ROW\r\n";
  if (ForEachStatement) s += "  FOR EACH STATEMENT\r\n";
  // A disabled trigger is created disabled, as the server keeps it.
  if (!Active) s += "  DISABLE\r\n";
  if (!WhenExpr.empty()) s += "  WHEN " + WhenExpr + "\r\n";
  return s;
}

constinit const TTrgRender kOracleTrgRender{
    .Type = TDatabaseType::dbOracle,
    .Head = &TTrgData::OracleHead,
    .DropDef = &TrgDropInSchema,
};

}  // namespace qor
