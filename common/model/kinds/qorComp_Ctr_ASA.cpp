// The Sybase ASA constraint texts: a foreign key's role name, and the drops
// of constraints without a name, which the server finds by their kind.
#include "model/kinds/qorComp_Ctr.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void ASAForeignKeyRole(const TCtrData& aCtr, std::string& s) {
  if (aCtr.Rare().FkRoleName.empty()) return;
  aCtr.AppendQuotedIdent(s, aCtr.Rare().FkRoleName);
  s += " ";
}

std::string ASADropUnnamed(const TCtrData& aCtr, const std::string& aAlterTable) {
  switch (aCtr.ctType()) {
    case TConstraintType::ctPKey: return aAlterTable + " DROP PRIMARY KEY";
    case TConstraintType::ctUnique: return aAlterTable + " DROP UNIQUE(" + aCtr.FieldsSeq() + ")";
    case TConstraintType::ctFKey: {
      const TRareString& role = aCtr.Rare().FkRoleName;
      return aAlterTable + " DROP FOREIGN KEY " + aCtr.QuoteIdent(role.empty() ? aCtr.RefTblName() : role.str());
    }
    case TConstraintType::ctCheck: return aAlterTable + " DROP CHECK";
    default: return {};
  }
}

}  // namespace

constinit const TCtrRender kASACtrRender{
    .Type = TDatabaseType::dbSybaseASA,
    .ForeignKeyHead = &ASAForeignKeyRole,
    .DropUnnamedDef = &ASADropUnnamed,
};

}  // namespace qor
