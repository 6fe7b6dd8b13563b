// The Oracle constraint texts: a not-null constraint is a change of its
// column, ALTER TABLE .. MODIFY.
#include "model/kinds/qorComp_Ctr.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void OracleNotNullDef(const TCtrData& aCtr, std::string& s) {
  if (aCtr.Flds.Empty()) return;
  s += " MODIFY (";
  aCtr.AppendQuotedIdent(s, aCtr.Flds.Names(0));
  if (!aCtr.ObjName().empty()) {
    s += " CONSTRAINT ";
    aCtr.AppendQuotedIdent(s, aCtr.ObjName());
  }
  s += " NOT NULL)";
}

}  // namespace

constinit const TCtrRender kOracleCtrRender{
    .Type = TDatabaseType::dbOracle,
    .NotNullDef = &OracleNotNullDef,
};

}  // namespace qor
