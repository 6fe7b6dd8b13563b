// MySQL column alteration: MODIFY COLUMN with the column's whole text and
// comment, the moves that give the target's columns the master's order and
// a table's new character set and collation.
#include "model/kinds/qorCompColumn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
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

namespace {

bool DescriptionsCompared(TSorvane& s) { return s.CompareObjects().Contains(TCmpObjType::coDescription); }

}  // namespace

void MySQLColumnOrder(TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
  // The target's columns as they stand when the moves run: the master's
  // new columns are already added in their places (AFTER their master
  // neighbour, in the master's order), the target's own are dropped later
  // and do not count.
  std::vector<std::string> order;
  order.reserve(static_cast<std::size_t>(aTarget.Flds.Count() + aMaster.Flds.Count()));
  for (int i = 0; i < aTarget.Flds.Count(); ++i)
    if (aMaster.Flds.IndexOf(aTarget.Flds.Names(i)) >= 0) order.push_back(aTarget.Flds.Names(i));
  auto at = [&order](const std::string& aName) {
    return std::find_if(order.begin(), order.end(), [&aName](const std::string& n) { return SameText(n, aName); });
  };
  for (int i = 0; i < aMaster.Flds.Count(); ++i) {
    const std::string& name = aMaster.Flds.Names(i);
    if (at(name) != order.end()) continue;
    const auto before = i == 0 ? order.end() : at(aMaster.Flds.Names(i - 1));
    order.insert(before == order.end() ? order.begin() : before + 1, name);
  }
  if (order.size() != static_cast<std::size_t>(aMaster.Flds.Count())) return;
  const std::string tbl = s.QuoteIdent(aMaster.RefObjName());
  for (int i = 0; i < aMaster.Flds.Count(); ++i) {
    TFldData& m = *aMaster.Flds[i];
    const auto k = static_cast<std::size_t>(i);
    if (SameText(m.ObjName(), order[k])) continue;
    // The column moves as the target has it: a change of its type or
    // comment is the alteration's, with its warnings. A column just added
    // (behind a neighbour that moved since) is as the master has it.
    const TFldData* t = aTarget.Flds.FindObject(m.ObjName());
    const std::string text =
        t ? t->TypeDef() + MySQLCommentClause(t->Description())
          : m.TypeDef() + MySQLCommentClause(DescriptionsCompared(s) ? m.Description() : std::string());
    const std::string place = i == 0 ? " FIRST" : " AFTER " + s.QuoteIdent(aMaster.Flds.Names(i - 1));
    AddColumnAlter(s, aMaster, m, "ALTER TABLE " + tbl + " MODIFY COLUMN " + s.QuoteIdent(m.ObjName()) + " " + text + place);
    const auto from = at(m.ObjName());
    std::string moved = *from;
    order.erase(from);
    order.insert(order.begin() + i, std::move(moved));
  }
}

void MySQLAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun) {
  // MODIFY and CHANGE restate the whole column: what the text leaves out
  // the server takes away. The comment is the master's where comments are
  // compared, else the one the column keeps.
  const bool descriptions = DescriptionsCompared(s);
  const std::string comment = MySQLCommentClause(descriptions ? M.Description() : T.Description());
  // Column names differ in case only here (the server takes them without
  // case): the column is renamed in place, its type with it.
  if (M.ObjName() != T.ObjName()) {
    TStatement* st = AddColumnAlter(s, aTable, M,
                              "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " CHANGE COLUMN " +
                                  s.QuoteIdent(T.ObjName()) + " " + s.QuoteIdent(M.ObjName()) + " " + M.TypeDef() +
                                  comment);
    WarnColumnAlter(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    aRun.DescriptionWritten = descriptions;
    return;
  }
  if (M.TypeDef() == T.TypeDef() || MySQLColumnKey(M) == MySQLColumnKey(T)) return;
  aRun.DescriptionWritten = descriptions;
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
                                  M.TypeDef() + comment + place);
    WarnColumnAlter(s, "Column made anew: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
    return;
  }
  TStatement* st = AddColumnAlter(s, aTable, M,
                            "ALTER TABLE " + s.QuoteIdent(aTable.RefObjName()) + " MODIFY COLUMN " +
                                s.QuoteIdent(M.ObjName()) + " " + M.TypeDef() + comment);
  WarnColumnAlter(s, "Modify column: " + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
}

namespace {

// A column whose values are text in the table's set unless it names its own.
bool MySQLTextColumn(const TFldData& f) {
  switch (f.FieldType) {
    case T_::iftVarchar:
    case T_::iftChar:
    case T_::iftNationalChar:
    case T_::iftText:
    case T_::iftTinyText:
    case T_::iftMediumText:
    case T_::iftEnum:
    case T_::iftSet: return true;
    // A JSON column's set and collation are the server's own.
    case T_::iftLongText: return f.BlobSubTypeIdent() != "JSON";
    default: return false;
  }
}

}  // namespace

void MySQLAlterTableCharset(TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
  const TMySQLTableOptions& mine = aMaster.MySQLOptions();
  const TMySQLTableOptions& theirs = aTarget.MySQLOptions();
  if (mine.DefCharSet().empty() ||
      (mine.DefCharSet() == theirs.DefCharSet() && mine.DefCollate == theirs.DefCollate))
    return;
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string head = "ALTER TABLE " + s.QuoteIdent(aTarget.ObjName());
  auto add = [&](const std::string& aText) {
    return exec.Add(head + aText, TStatType::stStatement, aTarget.ObjName(), TDbObject::dboTable,
                    TDbOperation::odbAlter);
  };
  const std::string collate = mine.DefCollate.empty() ? std::string() : " COLLATE=" + mine.DefCollate;
  bool follows = false;
  for (const auto& entry : aMaster.Flds) {
    const TFldData& f = *entry.Obj;
    if (!f.CompExclude && MySQLTextColumn(f) && f.CharSet.empty() && f.Collation().empty()) follows = true;
  }
  if (!follows) {
    add(" DEFAULT CHARSET=" + mine.DefCharSet() + collate);
    return;
  }
  add(" CONVERT TO CHARACTER SET " + mine.DefCharSet() +
      (mine.DefCollate.empty() ? std::string() : " COLLATE " + mine.DefCollate));
  // CONVERT TO takes every text column, also one with a set of its own,
  // and makes a TEXT column the larger type that holds as many characters
  // of a wider set: such a column of the master is written again where its
  // alteration (which restates it) does not follow.
  const bool newSet = mine.DefCharSet() != theirs.DefCharSet();
  const bool descriptions = DescriptionsCompared(s);
  for (const auto& entry : aMaster.Flds) {
    TFldData& M = *entry.Obj;
    const bool own = !M.CharSet.empty() || !M.Collation().empty();
    const bool grows =
        newSet && (M.FieldType == T_::iftTinyText || M.FieldType == T_::iftText || M.FieldType == T_::iftMediumText);
    if (M.CompExclude || !MySQLTextColumn(M) || (!own && !grows)) continue;
    const TFldData* T = aTarget.Flds.FindObject(M.ObjName());
    if (T && (M.ObjName() != T->ObjName() ||
              (M.TypeDef() != T->TypeDef() && MySQLColumnKey(M) != MySQLColumnKey(*T))))
      continue;
    const std::string& comment = descriptions || !T ? M.Description() : T->Description();
    AddColumnAlter(s, aMaster, M,
                   head + " MODIFY COLUMN " + s.QuoteIdent(M.ObjName()) + " " + M.TypeDef() +
                       MySQLCommentClause(comment));
  }
}

// The columns of a table first take the master's order.
extern const TColumnAlterer kMySQLColumnAlterer{dbMySQL, MySQLAlterColumn, MySQLColumnOrder};

}  // namespace qor
