// The PostgreSQL CREATE INDEX: its method, the element list as written, its
// NULLS NOT DISTINCT and partial-index condition; DROP INDEX by schema; the
// table's CLUSTER ON.
#include "model/kinds/qorComp_Idx.h"

#include <string>

#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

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

// CLUSTER ON of a PostgreSQL index, which its CREATE INDEX cannot say:
// written after the index is made, or when only that changed (aWas, the
// target's index, still clustered or not).
void PGClusterOn(TCustomSQLExec& aExec, const TIdxData& m, const TIdxData* aWas) {
  if (m.Clustered == (aWas && aWas->Clustered)) return;
  // The table clustered on another index leaves this one by that CLUSTER ON.
  if (!m.Clustered && m.Objs())
    for (int i = 0; i < m.Objs()->Idx.Count(); ++i)
      if (const TIdxData* other = m.Objs()->Idx[i];
          other && other->Clustered && other->TblName == m.TblName && other->Schema() == m.Schema())
        return;
  std::string table = m.QuoteIdent(m.TblName);
  if (!m.Schema().empty()) table = m.QuoteIdent(m.Schema()) + "." + table;
  aExec.Add("ALTER TABLE " + table + (m.Clustered ? " CLUSTER ON " + m.QuoteIdent(m.ObjName()) : " SET WITHOUT CLUSTER"),
            TStatType::stStatement, m.ObjName(), TDbObject::dboIndex, TDbOperation::odbAlter);
}

}  // namespace

constinit const TIdxRender kPGIdxRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .AppendDef = &PGAppendIdxDef,
    .DropDef = &IdxDropInSchema,
    .ElementsAsWritten = true,
    .ClusterOn = &PGClusterOn,
};

}  // namespace qor
