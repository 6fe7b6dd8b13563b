// The PostgreSQL rewrite rule: its event, table, condition and action; its
// drop names its table, with which it goes.
#include "model/kinds/qorComp_Rul.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string PGRulDef(const TRulData& r) {
  std::string s = "CREATE RULE " + r.QuoteIdent(r.ObjName()) + " AS ON ";
  switch (r.Event) {
    case TInsUpdDelType::iudSelect: s += "SELECT "; break;
    case TInsUpdDelType::iudInsert: s += "INSERT "; break;
    case TInsUpdDelType::iudUpdate: s += "UPDATE "; break;
    case TInsUpdDelType::iudDelete: s += "DELETE "; break;
    default: break;
  }
  s += "TO " + QualifiedName(r.SchName, r.TblName);
  // Without its condition a conditional rule would fire always.
  const std::string cond = Trim(r.Cond);
  if (!cond.empty()) s += " WHERE " + cond;
  s += " DO";
  if (!r.Action.empty()) s += " " + r.Action;
  if (r.Nothing) s += " NOTHING";
  if (!r.RuleExpr.empty()) s += "\r\n " + r.RuleExpr;
  return s;
}

std::string PGRulDropDef(const TRulData& r) {
  return "DROP RULE IF EXISTS " + r.QuoteIdent(r.ObjName()) + " ON " + QualifiedName(r.Schema(), r.TblName);
}

}  // namespace

constinit const TRulRender kPGRulRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Def = &PGRulDef,
    .DropDef = &PGRulDropDef,
    .GoesWithTable = true,
};

}  // namespace qor
