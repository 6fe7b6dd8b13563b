// Sybase ASA and ASE column alteration: ALTER TABLE .. ALTER (ASA) and
// MODIFY (ASE).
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

// ---- Sybase ASA and ASE ----------------------------------------------------------------------

void ASAAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  // The owner goes in front only when OwnUser is set, so a table without one keeps its bare quoted
  // name instead of getting an empty quoted part before the dot.
  std::string table = s.QuoteIdent(aTable.RefObjName());
  if (!aTable.OwnUser().empty()) table = s.QuoteIdent(aTable.OwnUser()) + "." + table;
  const std::string col = s.QuoteIdent(M.ObjName());
  // Type, nullability and default are compared one by one and each difference gets a statement of
  // its own, so a column that differs in two of them yields two statements, the type first.
  if (M.FieldTypeDef() != T.FieldTypeDef())
    AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + " " + M.FieldTypeDef());
  if (M.Nullable != T.Nullable)
    AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + (M.Nullable ? " NULL" : " NOT NULL"));
  // The form depends on which side has a default. From 0 to 1 gives MODIFY .. DEFAULT 1, from none
  // to 1 gives ALTER .. SET DEFAULT 1, and from 0 to none gives ALTER .. DROP DEFAULT.
  if (M.DefValue() != T.DefValue()) {
    if (M.DefValue().empty())
      AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " ALTER " + col + " DROP DEFAULT");
    else if (!T.DefValue().empty())
      AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " MODIFY " + col + " DEFAULT " + M.DefValue());
    else
      AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " ALTER " + col + " SET DEFAULT " + M.DefValue());
  }
}

void ASEAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string head = "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName());
  const std::string col = s.QuoteIdent(M.ObjName());
  // MODIFY takes the type and the nullability together; without the word
  // the server would give the column its type's nullability, not the master's.
  // A computed column's expression is not changed by MODIFY.
  if (!M.Computed() && !T.Computed() && (M.ASEDataType() != T.ASEDataType() || M.Nullable != T.Nullable))
    AddColumnAlter(s, aTable, M, head + " MODIFY " + col + " " + M.ASEDataType() + (M.Nullable ? " NULL" : " NOT NULL"));
  // REPLACE needs a value, so a default that the master lacks is written as DEFAULT NULL.
  if (M.DefValue() != T.DefValue())
    AddColumnAlter(s, aTable, M,
             head + " REPLACE " + col + " DEFAULT " + (M.DefValue().empty() ? std::string("NULL") : M.DefValue()));
}

// The extern is needed because a const at namespace scope would otherwise be visible in this
// source file alone. The run record stays unnamed: no change here asks for a step after the
// columns.
extern const TColumnAlterer kASAColumnAlterer{
    dbSybaseASA, [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun&) {
      ASAAlterColumn(s, aTable, M, T);
    }};

extern const TColumnAlterer kASEColumnAlterer{
    dbSybaseASE, [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun&) {
      ASEAlterColumn(s, aTable, M, T);
    }};

}  // namespace qor
