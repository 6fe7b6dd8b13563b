// IBM DB2 column alteration: ALTER COLUMN SET DATA TYPE and its kin, and
// the REORG that a table left in reorg-pending state needs.
#include "model/kinds/qorCompColumn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorPGForms.h"
#include "model/dialects/qorResWords.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TDatabaseType;
using T_ = TDBFieldType;

// ---- IBM DB2 ----------------------------------------------------------------------------------

namespace {

std::string DB2Table(TSorvane& s, const TTblData& aTable) {
  const std::string& schema = aTable.Schema();
  return (schema.empty() ? std::string() : s.QuoteIdent(schema) + ".") + s.QuoteIdent(aTable.RefObjName());
}

}  // namespace

void AddDB2Reorg(TSorvane& s, const TTblData& aTable) {
  s.SQLExec()->Add("CALL SYSPROC.ADMIN_CMD(" + SQLQuotedStr("REORG TABLE " + DB2Table(s, aTable), dbDB2) + ")",
                   TStatType::stStatement, aTable.ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
}

bool DB2AlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string head = "ALTER TABLE " + DB2Table(s, aTable) + " ALTER COLUMN " + s.QuoteIdent(M.ObjName());
  bool reorg = false;
  if (M.DB2DataType() != T.DB2DataType()) {
    AddColumnAlter(s, aTable, M, head + " SET DATA TYPE " + M.DB2DataType());
    aTable.SetViewsReCreateFlag();
    reorg = true;
  }
  if (M.DefValue() != T.DefValue())
    AddColumnAlter(s, aTable, M, head + (M.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + M.DefValue()));
  if (M.Nullable != T.Nullable) {
    AddColumnAlter(s, aTable, M, head + (M.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
    reorg = true;
  }
  // An identity, a generated expression or the LOB options change only by
  // rebuilding the column: the script says so instead of keeping silent.
  if (M.DB2GeneratedDef() != T.DB2GeneratedDef() || M.Logged != T.Logged ||
      M.Compact != T.Compact) {
    const std::string what = "Column " + aTable.RefObjName() + "." + M.ObjName() +
                             ": the GENERATED clause or the LOB options differ (wanted: " + Trim(M.TypeDef()) +
                             "); DB2 cannot alter them in place, change the column by hand";
    TStatement* st = s.SQLExec()->AddComment(aTable.GenComment(what));
    WarnColumnAlter(s, what, st);
  }
  return reorg;
}

// A table whose change leaves it waiting is reorganised once its columns are done.
extern const TColumnAlterer kDB2ColumnAlterer{
    dbDB2, [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun) {
      aRun.Reorg = DB2AlterColumn(s, aTable, M, T) || aRun.Reorg;
    }};

}  // namespace qor
