// MySQL column alteration: MODIFY COLUMN with the column's whole text, and
// the moves that give the target's columns the master's order.
#include "model/kinds/qorCompColumn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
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

// ---- MySQL -----------------------------------------------------------------------------

void MySQLColumnOrder(TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
  if (aMaster.Flds.Count() != aTarget.Flds.Count()) return;
  // A column the target lacks is added in its place (AFTER its neighbour)
  // and the target's own are dropped: the table is in the master's order
  // without a move.
  for (const auto& entry : std::as_const(aMaster.Flds))
    if (aTarget.Flds.IndexOf(entry.Name) < 0) return;
  const std::string tbl = s.QuoteIdent(aMaster.RefObjName());
  for (int i = 0; i < aMaster.Flds.Count(); ++i) {
    TFldData& m = *aMaster.Flds[i];
    if (SameText(m.ObjName(), aTarget.Flds.Names(i))) continue;
    const std::string place = i == 0 ? " FIRST" : " AFTER " + s.QuoteIdent(aMaster.Flds.Names(i - 1));
    AddColumnAlter(s, aMaster, m,
             "ALTER TABLE " + tbl + " MODIFY COLUMN " + s.QuoteIdent(m.ObjName()) + " " + m.TypeDef() + place);
  }
}

void MySQLAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  // Column names differ in case only here (the server takes them without
  // case): the column is renamed in place, its type with it.
  if (M.ObjName() != T.ObjName()) {
    TStatement* st = AddColumnAlter(s, aTable, M,
                              "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " CHANGE COLUMN " +
                                  s.QuoteIdent(T.ObjName()) + " " + s.QuoteIdent(M.ObjName()) + " " + M.TypeDef());
    WarnColumnAlter(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    return;
  }
  if (M.TypeDef() == T.TypeDef() || MySQLColumnKey(M) == MySQLColumnKey(T)) return;
  // A generated column's text holds its expression (see MySQLTypeDef).
  auto isGenerated = [](const TFldData& f) { return !f.Identity && f.Rare().GeneratedAs.str().starts_with('('); };
  const bool generated = isGenerated(M);
  if (generated != isGenerated(T) || (generated && M.Persisted != T.Persisted)) {
    // The server changes neither a column into a generated one nor how a
    // generated column is kept: the column is made anew, in its place.
    const std::string table = s.QuoteIdent(aTable.RefObjName());
    const int at = aTable.Flds.IndexOf(M.ObjName());
    const std::string place = at <= 0 ? " FIRST" : " AFTER " + s.QuoteIdent(aTable.Flds.Names(at - 1));
    AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " DROP COLUMN " + s.QuoteIdent(T.ObjName()));
    TStatement* st = AddColumnAlter(s, aTable, M,
                              "ALTER TABLE " + table + " ADD COLUMN " + s.QuoteIdent(M.ObjName()) + " " +
                                  M.TypeDef() + place);
    WarnColumnAlter(s, "Column made anew: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    return;
  }
  TStatement* st = AddColumnAlter(s, aTable, M,
                            "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " MODIFY COLUMN " +
                                s.QuoteIdent(M.ObjName()) + " " + M.TypeDef());
  WarnColumnAlter(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
}

// The columns of a table with as many columns on both sides first take the
// master's order.
extern const TColumnAlterer kMySQLColumnAlterer{
    dbMySQL,
    [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun&) { MySQLAlterColumn(s, aTable, M, T); },
    [](TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
      if (aMaster.Flds.Count() == aTarget.Flds.Count()) MySQLColumnOrder(s, aMaster, aTarget);
    }};

}  // namespace qor
