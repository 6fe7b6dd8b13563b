// The MS SQL Server bound rule: its name in brackets.
#include "model/kinds/qorComp_Rul.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MSSQLRulDef(const TRulData& r) {
  // The name goes in brackets whatever the quoting rules; a rule read
  // without its expression is written back as its stored statement.
  if (!r.RuleExpr.empty()) return "CREATE RULE [" + r.ObjName() + "] AS " + r.RuleExpr;
  return r.Text();
}

}  // namespace

constinit const TRulRender kMSSQLRulRender{
    .Type = TDatabaseType::dbMSSQL,
    .Def = &MSSQLRulDef,
};

}  // namespace qor
