// The PostgreSQL CREATE INDEX: its method, the element list as written, its
// NULLS NOT DISTINCT and partial-index condition; DROP INDEX by schema.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

void PGAppendIdxDef(const TIdxData& aIdx, std::string& s) {
  const TIdxData::TRarePart& rare = aIdx.Rare();
  aIdx.AppendHead(s);
  aIdx.AppendQuotedIdent(s, aIdx.ObjName());
  s += " ON ";
  aIdx.AppendSchemaDot(s);
  aIdx.AppendQuotedIdent(s, aIdx.TblName);
  if (!rare.IndexType.empty()) s.append(" USING ").append(rare.IndexType.str());
  aIdx.AppendColumns(s);
  // The parameters of the index: NULLS NOT DISTINCT.
  if (!rare.Parameters.empty()) s.append(" ").append(rare.Parameters.str());
  if (!rare.WhereCond.empty()) s.append(" WHERE ").append(rare.WhereCond.str());
  aIdx.AppendSpaceTail(s);
}

}  // namespace

constinit const TIdxRender kPGIdxRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .AppendDef = &PGAppendIdxDef,
    .DropDef = &IdxDropInSchema,
    .ElementsAsWritten = true,
};

}  // namespace qor
