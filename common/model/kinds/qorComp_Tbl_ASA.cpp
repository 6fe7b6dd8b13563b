// The Sybase ASA table record: a temporary table deletes its rows on commit
// unless told otherwise, and says nothing of it; a column is dropped from
// its table after the table's owner. (Its column types are those of the
// Transact-SQL family, qorComp_Tbl_MSSQL.cpp.)
#include "model/kinds/qorComp_Render.h"

#include <string>

namespace qor {

namespace {

// The table after its owner, where the column's table is known.
std::string ASADropColumnDef(const TFldData& aColumn, const std::string& aName) {
  const TDbObj* owner = ObjAs<const TTblData>(aColumn.OwnObj.get());
  if (!owner) return {};
  return "ALTER TABLE " + aColumn.QuoteIdent(owner->OwnUser()) + "." + aColumn.QuoteIdent(owner->ObjName()) +
         " DROP " + aName;
}

}  // namespace

constinit const TTblRender kASATblRender{
    .Type = TDatabaseType::dbSybaseASA,
    .TypeDef = &TFldData::ASATypeDef,
    .NoOnCommitDelete = true,
    .DropColumnDef = &ASADropColumnDef,
    .SameOptions = &SameTemporaryKind,
};

}  // namespace qor
