// The table compare passes: which tables and columns differ, creating tables
// and columns, altering and re-creating tables, dropping, column positions.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/kinds/qorCompColumn.h"
#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Tbl_Keys.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorPGForms.h"
#include "model/dialects/qorResWords.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

namespace {

TTblData* Counterpart(const TTblData& aTable) { return ObjAs<TTblData>(aTable.RefObj()); }

void AddColumnDescriptions(TCustomSQLExec& aExec, TTblData& aTable) {
  for (auto& entry : aTable.Flds)
    if (!entry.Obj->Description().empty()) aExec.AddDescription(entry.Obj.get());
}

// Creates a master table, then those of its computed columns whose used
// objects already exist (the rest follow with the column passes).
void CreateTableInOrder(TTblData& aTable) {
  aTable.SetSkipComputedDef(true);
  aTable.CreateDependDef();
  aTable.SetSkipComputedDef(false);
  aTable.CreateDependDef();
}

// GLOBAL TEMPORARY can only change by dropping and creating the table again:
// what uses the target table goes first (and is created again by the later
// passes), and the user is warned that the table's data is lost.
void RecreateTable(TSorvane& s, TTblData& aMaster, TTblData& aTarget, bool aDescriptionAdded) {
  TCustomSQLExec& exec = *s.SQLExec();
  aTarget.DoBeforeDrop();
  for (auto& entry : aTarget.Flds) entry.Obj->SetObjCreated(false);
  TStatement* drop =
      exec.Add(aTarget.DropDef(), TStatType::stStatement, aMaster.ObjName(), TDbObject::dboTable, TDbOperation::odbDrop);
  aTarget.SetObjCreated(false);
  aTarget.DoAfterDrop();
  s.WrnScript().Add("Table " + aMaster.ObjName() +
                        " is dropped and created again to change GLOBAL TEMPORARY: its data is lost",
                    drop);
  CreateTableInOrder(aMaster);
  // The new table matches the master: nothing of it is left to alter.
  aMaster.Compare = true;
  for (auto& entry : aMaster.Flds) entry.Obj->Compare = true;
  if (Descriptions(s)) {
    if (!aDescriptionAdded && !aMaster.Description().empty()) exec.AddDescription(&aMaster);
    AddColumnDescriptions(exec, aMaster);
  }
}

// A master table and its counterpart of as many columns, with the place of
// its columns' findings and whether their lists are aligned.
struct TPositionPair {
  TTblData* Master;
  TTblData* Target;
  std::size_t First;
  bool Aligned;
};

// Of a master column: whether the target has its namesake, and whether
// that stands at another position.
struct TPositionFinding {
  bool Missing = false;
  bool Moved = false;
};

// Marks the master tables whose columns all have namesakes in the target,
// some at other positions. The positions are read first, on several threads
// where there are many columns.
void CheckFieldPositions(TSorvane& s) {
  TScratchVector<TPositionPair> pairs;
  pairs.reserve(static_cast<std::size_t>(s.MObjs()->Tbl.Count()));
  std::size_t columns = 0;
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) {
    TTblData* r = Counterpart(t);
    if (!r || r->Flds.Count() != t.Flds.Count()) return;
    pairs.push_back({&t, r, columns, s.ColumnsAligned(t, *r)});
    columns += static_cast<std::size_t>(t.Flds.Count());
  });
  const TScratchArray<TPositionFinding> findings = FindPerColumn<TPositionFinding>(
      *s.MObjs(), *s.TObjs(), pairs, columns,
      [](const TPositionPair& p, const TFldData& f, int i, TPositionFinding& aFinding) {
        const TFldData* g = p.Aligned ? p.Target->Flds[i] : p.Target->Flds.FindObject(p.Master->Flds.Names(i));
        aFinding.Missing = g == nullptr;
        aFinding.Moved = g && f.Position != g->Position;
      });
  for (const TPositionPair& p : pairs) {
    const auto first = findings.begin() + static_cast<std::ptrdiff_t>(p.First);
    const auto last = first + p.Master->Flds.Count();
    if (std::none_of(first, last, [](const TPositionFinding& c) { return c.Missing; }) &&
        std::any_of(first, last, [](const TPositionFinding& c) { return c.Moved; }))
      p.Master->SetUpdateFieldPosition(true);
  }
}

// The statements that set the positions of a table's columns, in order:
// for InterBase 4 and 5, which know no ALTER COLUMN ... POSITION, updates
// of the system table. A name that the target cannot write stops them: the
// statements before it are kept, with the error, for the pass to write and
// then raise.
struct TPositionTexts {
  const TTblData* Obj = nullptr;
  bool Rendered = false;
  bool SystemTables = false;
  std::string Table;
  std::vector<std::string> Texts;
  std::vector<std::string> Columns;  // the column each text moves
  std::exception_ptr Error;
};

void RenderFieldPositions(const TSorvane& s, const TTblData& aTable, TPositionTexts& aTexts) {
  const auto version = s.TObjs()->IBServerOptions().SQLServerVersion;
  aTexts.Rendered = true;
  aTexts.SystemTables = version == TIBSQLServerVersionType::st_InterBase_4x ||
                        version == TIBSQLServerVersionType::st_InterBase_5x;
  // The table as the target names it (a prefix, or a pairing by hand).
  aTexts.Table = aTable.RefObjName();
  const std::string& table = aTexts.Table;
  aTexts.Texts.reserve(static_cast<std::size_t>(aTable.Flds.Count()));
  try {
    // One head for every column of the table.
    const std::string alterHead =
        aTexts.SystemTables ? std::string() : "ALTER TABLE " + s.QuoteIdent(table) + " ALTER COLUMN ";
    // The target's columns in their order, moved as the statements move
    // them: a column already at its place is left there, as a statement
    // for it would change nothing. Where a column is added, dropped or made
    // again the place of each is not known here: every column is placed.
    const TTblData* target = Counterpart(aTable);
    if (target && (aTexts.SystemTables || target->Flds.Count() != aTable.Flds.Count())) target = nullptr;
    for (const auto& entry : std::as_const(aTable.Flds)) {
      if (!target) break;
      const TFldData* counterpart = target->Flds.FindObject(entry.Obj->ObjName());
      if (!counterpart || !counterpart->ObjCreated()) target = nullptr;
    }
    std::vector<const TFldData*> order;
    if (target) {
      order.reserve(static_cast<std::size_t>(target->Flds.Count()));
      for (const auto& entry : std::as_const(target->Flds)) order.push_back(entry.Obj.get());
    }
    int n = 0;
    for (const auto& entry : std::as_const(aTable.Flds)) {
      const std::string& column = entry.Obj->ObjName();
      const std::size_t at = static_cast<std::size_t>(n);
      const std::string position = IntToStr(++n);
      if (target) {
        const TFldData* counterpart = target->Flds.FindObject(column);
        const auto now = std::find(order.begin() + static_cast<std::ptrdiff_t>(std::min(at, order.size())),
                                   order.end(), counterpart);
        if (counterpart && at < order.size() && order[at] == counterpart) continue;
        if (counterpart && now != order.end())
          std::rotate(order.begin() + static_cast<std::ptrdiff_t>(at), now, now + 1);
      }
      std::string text;
      if (aTexts.SystemTables) {
        text = "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = " + position +
               "\r\n WHERE RDB$RELATION_NAME = " + QuotedStr(table) + " AND RDB$FIELD_NAME = " + QuotedStr(column);
      } else {
        const std::string quoted = s.QuoteIdent(column);
        text.reserve(alterHead.size() + quoted.size() + 10 + position.size());
        text.append(alterHead).append(quoted).append(" POSITION ").append(position);
      }
      aTexts.Texts.push_back(std::move(text));
      aTexts.Columns.push_back(column);
    }
  } catch (...) {
    aTexts.Error = std::current_exception();
  }
}

void UpdateTableFieldPositions(TSorvane& s, TTblData& aTable, const TPositionTexts* aRendered) {
  if (!aTable.UpdateFieldPosition()) return;
  TPositionTexts own;
  if (!aRendered) {
    RenderFieldPositions(s, aTable, own);
    aRendered = &own;
  }
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string& table = aRendered->Table;
  for (std::size_t i = 0; i < aRendered->Texts.size(); ++i) {
    const std::string& column = aRendered->Columns[i];
    TStatement* st =
        exec.Add(aRendered->Texts[i], TStatType::stStatement, column, TDbObject::dboField, TDbOperation::odbAlter, table);
    if (aRendered->SystemTables && st)
      s.WrnScript().Add("Direct update of the system table RDB$RELATION_FIELDS: " + table + "." + column, st);
  }
  if (aRendered->Error) std::rethrow_exception(aRendered->Error);
  aTable.SetUpdateFieldPosition(false);
}

// What CompareTables reads of a master column before it writes anything:
// the target's column of its name, and whether the two are the same as far
// as that can be told without rendering their types (1 or 0; -1 where the
// type texts must tell).
struct TColumnFinding {
  TFldData* Counterpart = nullptr;
  signed char Same = -1;
  // The column and its counterpart point to no column but one of each
  // other's tables: what the pair's writes reach stays within the pair.
  bool Within = true;
};

// A master table and its counterpart, with the place of its columns'
// findings.
struct TTablePair {
  TTblData* Master;
  TTblData* Target;
  std::size_t First;
};

// A column that points to no counterpart, or to a column of aOwner.
bool PointsInto(const TFldData& aColumn, const TTblData* aOwner) {
  const TDbObj* ref = aColumn.RefObj();
  if (!ref) return true;
  const auto* fld = ObjAs<const TFldData>(ref);
  return fld && fld->OwnObj.get() == aOwner;
}

// Writes what CompareTables found of a pair of tables (the marks of the
// table, its columns and their counterparts); True when the two column lists
// are aligned.
bool WriteTablePair(const TTablePair& p, const TColumnFinding* finding, bool aMySQLTarget) {
  TTblData& t = *p.Master;
  TTblData* r = p.Target;
  if (!r) {
    t.Exists = false;
    t.Compare = false;
    return false;
  }
  t.Exists = true;
  t.SetObjCreated(true);
  t.Compare = t.Description() == r->Description();
  if (aMySQLTarget && (t.MySQLOptions().DefCharSet() != r->MySQLOptions().DefCharSet() ||
                       t.MySQLOptions().DefCollate != r->MySQLOptions().DefCollate))
    t.Compare = false;
  if (const TTblRender& render = TblRenderOf(t.DatabaseType()); render.SameOptions && !render.SameOptions(t, *r))
    t.Compare = false;
  bool aligned = t.Flds.Count() == r->Flds.Count() && !t.Flds.Sorted() && !r->Flds.Sorted() &&
                 t.Flds.CaseSensitive() == r->Flds.CaseSensitive();
  int i = 0;
  for (auto& entry : t.Flds) {
    TFldData& f = *entry.Obj;
    TFldData* g = finding->Counterpart;
    const signed char same = finding->Same;
    ++finding;
    // The first column of the name stands at the same place: the names
    // before it are other names.
    aligned = aligned && g && g == r->Flds[i] && entry.Name == f.ObjName() && r->Flds.Names(i) == g->ObjName();
    ++i;
    f.Exists = g != nullptr;
    f.Compare = false;
    if (!g) {
      t.Compare = false;
      continue;
    }
    f.SetObjCreated(true);
    g->SetObjCreated(true);
    f.PositionTarget = g->Position;
    g->PositionTarget = f.Position;
    f.Compare = same >= 0 ? same != 0 : f.FieldTypeDef() == g->FieldTypeDef();
    if (!f.Compare) t.Compare = false;
  }
  return aligned;
}

// True when the writes of no two pairs reach the same object: every target
// table is the counterpart of one master table alone, and no column points
// outside its pair.
bool WritesApart(const TScratchVector<TTablePair>& aPairs, const TScratchArray<TColumnFinding>& aFindings) {
  if (!std::all_of(aFindings.begin(), aFindings.end(), [](const TColumnFinding& c) { return c.Within; }))
    return false;
  std::vector<const TTblData*> targets;
  targets.reserve(aPairs.size());
  for (const TTablePair& p : aPairs)
    if (p.Target) targets.push_back(p.Target);
  std::sort(targets.begin(), targets.end());
  return std::adjacent_find(targets.begin(), targets.end()) == targets.end();
}

}  // namespace

void CompareTables(TSorvane& s) {
  // A MySQL target compares its tables' default character sets, which no
  // other server keeps per table.
  const bool mysqlTarget = s.TObjs()->DatabaseType() == TDatabaseType::dbMySQL;
  s.ForgetAlignedColumns();
  TScratchVector<TTablePair> pairs;
  pairs.reserve(static_cast<std::size_t>(s.MObjs()->Tbl.Count()));
  std::size_t columns = 0;
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) {
    TTblData* r = Counterpart(t);
    pairs.push_back({&t, r, columns});
    if (r) columns += static_cast<std::size_t>(t.Flds.Count());
  });
  const TScratchArray<TColumnFinding> findings = FindPerColumn<TColumnFinding>(
      *s.MObjs(), *s.TObjs(), pairs, columns, [](const TTablePair& p, const TFldData& f, int, TColumnFinding& aFinding) {
        TFldData* g = p.Target->Flds.FindObject(f.ObjName());
        aFinding.Counterpart = g;
        aFinding.Within = PointsInto(f, p.Target) && (!g || PointsInto(*g, p.Master));
        if (g)
          if (const std::optional<bool> same = f.SameColumnUnrendered(*g)) aFinding.Same = *same;
      });
  // Where the pairs' writes are apart, those of the pairs whose column types
  // need not be rendered are made on several threads when there are many
  // columns; the others after, here.
  constexpr std::size_t kColumnsWorthAThread = 16384;
  const std::size_t threads = ThreadsFor(columns, kColumnsWorthAThread);
  TScratchVector<unsigned char> written(pairs.size(), 0), aligned(pairs.size(), 0);
  if (threads > 1 && WritesApart(pairs, findings))
    RunSplit(pairs.size(), threads, [&](std::size_t aFrom, std::size_t aTo) {
      for (std::size_t k = aFrom; k < aTo; ++k) {
        const TTablePair& p = pairs[k];
        const TColumnFinding* first = findings.data() + p.First;
        const std::size_t count = p.Target ? static_cast<std::size_t>(p.Master->Flds.Count()) : 0;
        if (std::any_of(first, first + count, [](const TColumnFinding& c) { return c.Counterpart && c.Same < 0; }))
          continue;
        aligned[k] = WriteTablePair(p, first, mysqlTarget);
        written[k] = 1;
      }
    });
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (!written[k]) aligned[k] = WriteTablePair(pairs[k], findings.data() + pairs[k].First, mysqlTarget);
  s.ReserveAlignedColumns(static_cast<std::size_t>(std::count(aligned.begin(), aligned.end(), 1)));
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (aligned[k]) s.MarkColumnsAligned(*pairs[k].Master, *pairs[k].Target);
}

void CreateTables(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TObjs& master = *s.MObjs();
  // A new MySQL table's text holds its keys and indexes, found by its name.
  const TTableKeysScope keysByTable(master);
  bool any = false;
  // PostgreSQL: a child or partition is made after the parents it names.
  auto create = [&](auto& aSelf, TTblData& t, int aDepth) -> void {
    if (t.CompExclude || t.ObjCreated()) return;
    // Only PostgreSQL's tables inherit from and partition other tables.
    if (aDepth < kPGMaxInheritance && t.DatabaseType() == TDatabaseType::dbPostgreSQL) {
      std::vector<std::string> parents = PGParentKeys(t.Rare().Inherits);
      if (!t.Rare().Partition2.empty()) parents.push_back(PGTableKey(PGPartitionParts(t.Rare().Partition2).first));
      for (const std::string& key : parents)
        if (TTblData* parent = master.GetTable(key); parent && parent != &t) aSelf(aSelf, *parent, aDepth + 1);
      if (t.ObjCreated()) return;
    }
    if (!any) exec.AddComment(t.GenComment("Create Table..."));
    any = true;
    CreateTableInOrder(t);
    for (auto& entry : t.Flds) PGSetStatistics(s, t, *entry.Obj, nullptr);
    if (Descriptions(s)) {
      if (!t.Description().empty()) exec.AddDescription(&t);
      AddColumnDescriptions(exec, t);
    }
  };
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) { create(create, t, 0); });
  if (any) exec.AddComment("\r\n");
}

namespace {

// A NOT NULL column added to a table that may hold rows leaves those rows
// without a value unless a default gives them one (Firebird adds it, and the
// rows then break the constraint): the script says so where it adds it. The
// other servers refuse or fill such a column themselves.
void WarnNotNullWithoutDefault(TSorvane& s, const TFldData& f) {
  if (s.TObjs()->DatabaseType() != TDatabaseType::dbInterBase) return;
  if (f.Nullable || f.Computed() || f.Identity || !f.DefValue().empty()) return;
  if (const TDmnData* dmn = f.DmnData(); dmn && dmn->fData && !dmn->fData->DefValue().empty()) return;
  const std::string text = "column " + s.QuoteIdent(f.OwnName) + "." + s.QuoteIdent(f.ObjName()) +
                           " is added NOT NULL without a default: rows the table holds get no value for it";
  s.WrnScript().Add(text, s.SQLExec()->AddComment(f.GenComment("WARNING: " + text)));
}

// A NOT NULL column added to a table that holds rows without a default to
// give them is refused by the server: the statement that adds it (written
// from aFirst on) is named. Firebird is warned of above.
void MarkNotNullWithoutDefault(TSorvane& s, const TTblData& aTable, const TFldData& f, int aFirst) {
  const TDatabaseType type = s.TObjs()->DatabaseType();
  if (type == TDatabaseType::dbInterBase || DialectTraits(type).FillsNewNotNullColumn) return;
  if (f.Nullable || f.Computed() || f.Identity || f.AutoInc || !f.DefValue().empty()) return;
  using enum TDBFieldType;
  if (f.FieldType == iftSerial || f.FieldType == iftBigSerial) return;
  if (const TDmnData* dmn = f.DmnData(); dmn && dmn->fData && !dmn->fData->DefValue().empty()) return;
  s.SQLExec()->MarkRowRiskFrom(aFirst, "Column " + aTable.ObjFullName() + "." + s.QuoteIdent(f.ObjName()) +
                                           " is added NOT NULL without a default: may fail where the table holds rows");
}

// Sybase ASE adds a NOT NULL column to a table that stands only with a
// DEFAULT clause of its own (one bound to its user type is none): without
// one the column is named for the DBA, never written as a statement the
// server refuses, which would stop the rest of the script.
bool ASERefusesNotNullColumn(TSorvane& s, const TFldData& f, bool aWarn) {
  if (s.TObjs()->DatabaseType() != TDatabaseType::dbSybaseASE) return false;
  if (f.Nullable || f.Computed() || f.Identity || !f.DefValue().empty()) return false;
  if (!aWarn) return true;
  const std::string text = "column " + s.QuoteIdent(f.OwnName) + "." + s.QuoteIdent(f.ObjName()) +
                           " is NOT NULL without a default: the server adds it to a table that stands only with one";
  s.WrnScript().Add(text, s.SQLExec()->AddComment(f.GenComment("WARNING: " + text)));
  return true;
}

// PostgreSQL: whether aColumn comes to aTable from a parent it inherits
// from, in aObjs, the table's own model (parents of parents too).
bool PGInheritedColumn(const TObjs& aObjs, const TTblData& aTable, const std::string& aColumn) {
  return PGInheritedField(aObjs, aTable, aColumn) != nullptr;
}

// PostgreSQL: whether aColumn of the master's table aTable comes from a
// parent (a partitioned table or one it inherits from) that the target's
// table already has and keeps: the parent's ADD COLUMN reaches its children,
// and the server refuses a second one on them.
bool PGComesWithParent(const TObjs& aMaster, const TTblData& aTable, const std::string& aColumn) {
  const TTblData* r = Counterpart(aTable);
  if (!r) return false;
  std::vector<std::string> keys;
  for (const std::string& key : PGParentKeys(aTable.Rare().Inherits)) {
    const std::vector<std::string> theirs = PGParentKeys(r->Rare().Inherits);
    if (std::find(theirs.begin(), theirs.end(), key) != theirs.end()) keys.push_back(key);
  }
  if (const std::string& mine = aTable.Rare().Partition2; !mine.empty()) {
    const auto [myParent, myBound] = PGPartitionParts(mine);
    const auto [theirParent, theirBound] = PGPartitionParts(r->Rare().Partition2);
    if (PGTableKey(myParent) == PGTableKey(theirParent) && PGPartitionKey(myBound) == PGPartitionKey(theirBound))
      keys.push_back(PGTableKey(myParent));
  }
  for (const std::string& key : keys) {
    const TTblData* parent = aMaster.GetTable(key);
    if (parent && Counterpart(*parent) &&
        (parent->Flds.IndexOf(aColumn) >= 0 || PGInheritedColumn(aMaster, *parent, aColumn)))
      return true;
  }
  return false;
}

// PostgreSQL: the partitions and parents of a table that changed. First
// (aAttach false) a table leaves the partitioned table and the parents it
// no longer has; then, once its columns are those of the master, it joins
// the partitioned table and the parents it newly has. A partition whose
// bound changed is detached and attached again.
void AlterPGPartitions(TSorvane& s, bool aAttach) {
  TCustomSQLExec& exec = *s.SQLExec();
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) {
    TTblData* r = Counterpart(t);
    if (!t.Exists || t.CompExclude || !r) return;
    const auto add = [&](const std::string& aText) {
      exec.Add(aText, TStatType::stStatement, r->ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
    };
    const std::string& mine = t.Rare().Partition2;
    const std::string& theirs = r->Rare().Partition2;
    const auto [myParent, myBound] = PGPartitionParts(mine);
    const auto [theirParent, theirBound] = PGPartitionParts(theirs);
    const bool moved = PGTableKey(myParent) != PGTableKey(theirParent) ||
                       PGPartitionKey(myBound) != PGPartitionKey(theirBound);
    if (moved && aAttach && !mine.empty())
      add("ALTER TABLE " + myParent + " ATTACH PARTITION " + r->ObjFullName() + " " + myBound);
    if (moved && !aAttach && !theirs.empty())
      add("ALTER TABLE " + theirParent + " DETACH PARTITION " + r->ObjFullName());
    const std::vector<std::string> myParents = PGParentKeys(t.Rare().Inherits);
    const std::vector<std::string> theirParents = PGParentKeys(r->Rare().Inherits);
    const std::vector<std::string>& from = aAttach ? myParents : theirParents;
    const std::vector<std::string>& other = aAttach ? theirParents : myParents;
    const TObjs& objs = aAttach ? *s.MObjs() : *s.TObjs();
    for (const std::string& key : from) {
      if (std::find(other.begin(), other.end(), key) != other.end()) continue;
      const TTblData* parent = objs.GetTable(key);
      const std::string name = parent ? parent->ObjFullName() : key;
      add("ALTER TABLE " + r->ObjFullName() + (aAttach ? " INHERIT " : " NO INHERIT ") + name);
    }
  });
}

// PostgreSQL: the columns aTable inherits, each once, parents first in
// their order.
void PGInheritedColumns(const TObjs& aObjs, const TTblData& aTable, std::vector<std::string>& aColumns,
                        int aDepth = 0) {
  if (aDepth > kPGMaxInheritance) return;
  for (const std::string& key : PGParentKeys(aTable.Rare().Inherits)) {
    const TTblData* parent = aObjs.GetTable(key);
    if (!parent || parent == &aTable) continue;
    for (const auto& entry : parent->Flds)
      if (std::find(aColumns.begin(), aColumns.end(), entry.Name) == aColumns.end()) aColumns.push_back(entry.Name);
    PGInheritedColumns(aObjs, *parent, aColumns, aDepth + 1);
  }
}

// PostgreSQL: the default a new master table aTable takes of its parents
// for aColumn when it is made, before this pass: a parent the target has
// gives the one it holds, a new one its own column's or what it took itself.
std::string PGDefaultAtCreation(const TObjs& aMaster, const TObjs& aTarget, const TTblData& aTable,
                                const std::string& aColumn, int aDepth = 0) {
  if (aDepth > kPGMaxInheritance) return {};
  for (const std::string& key : PGParentKeys(aTable.Rare().Inherits)) {
    const TTblData* parent = aMaster.GetTable(key);
    if (!parent || parent == &aTable) continue;
    std::string held;
    if (const TTblData* theirs = Counterpart(*parent))
      held = PGHeldDefault(aTarget, *theirs, aColumn);
    else if (parent->Flds.FindObject(aColumn))
      held = PGHeldDefault(aMaster, *parent, aColumn);
    else
      held = PGDefaultAtCreation(aMaster, aTarget, *parent, aColumn, aDepth + 1);
    if (!held.empty()) return held;
  }
  return {};
}

// PostgreSQL: a child's own default of a column it inherits is set on the
// child alone (ONLY), once the parents' columns are altered: an altered
// parent's default reaches every table below it, and so each child whose
// default then differs from the master's gets its own again. A child whose
// default is the master's is left alone.
void AlterPGChildDefaults(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TObjs& master = *s.MObjs();
  const TObjs& target = *s.TObjs();
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) {
    if (t.CompExclude || t.Rare().Inherits.empty()) return;
    const TTblData* r = Counterpart(t);
    std::vector<std::string> columns;
    PGInheritedColumns(master, t, columns);
    for (const std::string& column : columns) {
      const TFldData* owned = PGInheritedField(master, t, column);
      const auto* owner = owned ? ObjAs<TTblData>(owned->OwnObj.get()) : nullptr;
      if (!owner) continue;
      const std::string want = PGHeldDefault(master, t, column);
      // The owner's new default, a column added to it, or one set anew,
      // reaches its children; a new owner is joined by its children later,
      // and they keep theirs.
      const TTblData* theirOwner = Counterpart(*owner);
      const auto* theirs = ObjAs<TFldData>(owned->RefObj());
      bool reached = theirOwner && !theirs;
      if (theirOwner && theirs) {
        const std::string before = PGHeldDefault(target, *theirOwner, column);
        reached = !PGSameDefault(PGHeldDefault(master, *owner, column), before) ||
                  PGDefaultSetAnew(*owner, *owned, *theirs);
      }
      const std::string after = reached ? PGHeldDefault(master, *owner, column)
                                : r     ? PGHeldDefault(target, *r, column)
                                        : PGDefaultAtCreation(master, target, t, column);
      if (PGSameDefault(want, after)) continue;
      if (!want.empty()) PGCreateRoutinesCalledBy(t, want);
      const TTblData& named = r ? *r : t;
      exec.Add(PGChildDefaultDef(named, column, want), TStatType::stStatement, named.ObjName(), TDbObject::dboTable,
               TDbOperation::odbAlter);
    }
  });
}

// A table none of whose columns the column creation can reach: each is
// excluded, or created and plain. Creating a column marks columns created
// and never takes a mark back, but for computed columns: a view dropped and
// created again on the way takes the computed columns that use it along.
struct TTableShut {
  const TTblData* Obj = nullptr;
  bool Shut = false;
};

}  // namespace

void CreateTableFields(TSorvane& s) {
  auto& tables = s.MObjs()->Tbl;
  // The shut tables are found first, on several threads where there are
  // many; each sweep passes over them.
  constexpr std::size_t kTablesWorthAThread = 2048;
  const TScratchVector<TTableShut> shut = FindPerEntry<TTableShut>(
      tables,
      [](const TTblData& t, TTableShut& aFinding) {
        aFinding.Shut = std::all_of(t.Flds.begin(), t.Flds.end(), [](const auto& entry) {
          const TFldData& f = *entry.Obj;
          return f.CompExclude || (f.ObjCreated() && !f.Computed());
        });
      },
      kTablesWorthAThread);
  // First the plain columns of the existing tables, then whatever is left,
  // computed columns included, once everything they may use is there.
  std::vector<const TFldData*> failed;
  // A PostgreSQL target's inherited columns come with their parents, and
  // its serial columns name sequences of their own.
  const bool pgTarget = s.TObjs()->DatabaseType() == TDatabaseType::dbPostgreSQL;
  for (bool firstSweep : {true, false}) {
    for (int i = 0; i < tables.Count(); ++i) {
      TTblData* table = tables[i];
      if (!table) continue;
      TTblData& t = *table;
      if (t.CompExclude || (firstSweep && !Counterpart(t))) continue;
      if (static_cast<std::size_t>(i) < shut.size() && shut[static_cast<std::size_t>(i)].Obj == &t &&
          shut[static_cast<std::size_t>(i)].Shut) {
        t.SetSkipComputedDef(false);
        continue;
      }
      t.SetSkipComputedDef(firstSweep);
      for (auto& entry : t.Flds) {
        TFldData& f = *entry.Obj;
        if (f.CompExclude || f.ObjCreated() || (t.SkipComputedDef() && f.Computed()) ||
            std::find(failed.begin(), failed.end(), &f) != failed.end())
          continue;
        // A column the target's table inherits stays its own once the
        // table leaves that parent.
        if (pgTarget && Counterpart(t) && PGInheritedColumn(*s.TObjs(), *Counterpart(t), f.ObjName())) continue;
        if (pgTarget && PGComesWithParent(*s.MObjs(), t, f.ObjName())) {
          f.SetObjCreated(true);
          continue;
        }
        std::string error;
        if (Counterpart(t)) WarnNotNullWithoutDefault(s, f);
        // Named once, in the first sweep, which takes every table that stands.
        if (Counterpart(t) && ASERefusesNotNullColumn(s, f, firstSweep)) continue;
        if (pgTarget && Counterpart(t)) PGFreeSerialName(s, t, f);
        try {
          const int first = s.SQLExec()->StatementsCount();
          f.CreateDependDef();
          if (Counterpart(t)) MarkNotNullWithoutDefault(s, t, f, first);
          t.SetUpdateFieldPosition(true);
          PGSetStatistics(s, t, f, nullptr);
          continue;
        } catch (const std::exception& e) {
          error = e.what();
        } catch (...) {
          error = "Unknown exception";
        }
        // The script then lacks the column: a batch run must not report success.
        failed.push_back(&f);
        const std::string text = "Create field: " + f.OwnName + "/" + f.ObjName() + ": " + error;
        s.MsgManager()->AddMsg(text, TMsgType::mt_Err, &f);
        s.DoErrorMessage(text);
      }
      t.SetSkipComputedDef(false);
    }
  }
}

namespace {

// UNLOGGED and the storage options of a PostgreSQL table are set in place:
// the options the master lacks are reset, its own set.
void PGAlterTableOptions(TSorvane& s, TTblData& aMaster, TTblData& aTarget) {
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string head = "ALTER TABLE " + aTarget.ObjFullName();
  auto add = [&](const std::string& aText) {
    exec.Add(head + aText, TStatType::stStatement, aTarget.ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
  };
  if (aMaster.NoLogging != aTarget.NoLogging) add(aMaster.NoLogging ? " SET UNLOGGED" : " SET LOGGED");
  // The server alters no partition key, and making the table anew would
  // drop its partitions and their rows: the change is left to the DBA,
  // named in the script and in the warnings.
  const std::string& partitioning = aMaster.Rare().Partition1;
  if (PGPartitionKey(partitioning) != PGPartitionKey(aTarget.Rare().Partition1)) {
    TStatement* st = exec.AddComment(BlockComment(
        "The partitioning of an existing table cannot be changed in place: " + aTarget.ObjFullName() +
        (partitioning.empty() ? std::string(" not partitioned") : " PARTITION BY " + partitioning)));
    s.WrnScript().Add("Partitioning not changed: " + aMaster.RefObjName() + "/", st);
  }
  if (aMaster.Storage == aTarget.Storage) return;
  const auto [reset, set] = PGOptionChanges(aMaster.Storage.str(), aTarget.Storage.str());
  if (!reset.empty()) add(" RESET (" + reset + ")");
  if (!set.empty()) add(" SET (" + set + ")");
}

}  // namespace

void AlterTables(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  // The table options altered in place are a MySQL table's engine, character
  // set and partitioning and a PostgreSQL table's storage, partitions and
  // children's defaults: statements of their servers alone.
  const bool mysqlTarget = s.TObjs()->DatabaseType() == TDatabaseType::dbMySQL;
  const bool pgTarget = s.TObjs()->DatabaseType() == TDatabaseType::dbPostgreSQL;
  ForEachOf<TTblData>(s.MObjs()->Tbl, [&](TTblData& t) {
    TTblData* r = Counterpart(t);
    if (!t.Exists || t.Compare || !r) return;
    bool descriptionAdded = false;
    if (Descriptions(s) && t.Description() != r->Description()) {
      exec.AddDescription(&t);
      descriptionAdded = true;
    }
    if (t.GlobalTemporary != r->GlobalTemporary) RecreateTable(s, t, *r, descriptionAdded);
    if (t.DatabaseType() == TDatabaseType::dbPostgreSQL) PGAlterTableOptions(s, t, *r);
    if (mysqlTarget) {
      const std::string name = s.QuoteIdent(r->ObjName());
      const TMySQLTableOptions& mine = t.MySQLOptions();
      const TMySQLTableOptions& theirs = r->MySQLOptions();
      // The server takes an engine's name without case (INNODB is InnoDB).
      if (!mine.Engine.empty() && !theirs.Engine.empty() && !SameText(mine.Engine, theirs.Engine))
        exec.Add("ALTER TABLE " + name + " ENGINE=" + mine.Engine, TStatType::stStatement, r->ObjName(),
                 TDbObject::dboTable, TDbOperation::odbAlter);
      MySQLAlterTableCharset(s, t, *r);
      // A new partitioning moves the rows into the new partitions.
      if (!SameMySQLPartitioning(t, *r)) {
        const std::string& partitions = t.Rare().Partition1;
        exec.Add("ALTER TABLE " + name + (partitions.empty() ? " REMOVE PARTITIONING" : " PARTITION BY " + partitions),
                 TStatType::stStatement, r->ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
      }
    }
  });
  if (pgTarget) AlterPGPartitions(s, false);
  AlterTableColumns(s);
  CheckFieldPositions(s);
  if (pgTarget) AlterPGPartitions(s, true);
  if (pgTarget) AlterPGChildDefaults(s);
}

void DropTables(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  // A PostgreSQL target's inherited columns go with their parents' (below).
  const bool pgTarget = s.TObjs()->DatabaseType() == TDatabaseType::dbPostgreSQL;
  // PostgreSQL: the target's children of each parent, found once when a
  // serial column is dropped.
  std::unordered_map<std::string, std::vector<TTblData*>> children;
  bool childrenFound = false;
  auto childrenOf = [&](const TTblData& aParent) -> const std::vector<TTblData*>& {
    if (!childrenFound) {
      childrenFound = true;
      ForEachOf<TTblData>(s.TObjs()->Tbl, [&](TTblData& c) {
        for (const std::string& key : PGParentKeys(c.Rare().Inherits)) children[key].push_back(&c);
      });
    }
    return children[QualifiedName(aParent.Schema(), aParent.ObjName())];
  };
  bool any = false;
  ForEachOf<TTblData>(s.TObjs()->Tbl, [&](TTblData& r) {
    TTblData* t = Counterpart(r);
    // Every column of a table aligned with its counterpart's has its namesake there.
    if (r.CompExclude || !t || s.ColumnsAligned(*t, r)) return;
    bool dropped = false;
    for (int i = 0; i < r.Flds.Count(); ++i) {
      TFldData* g = r.Flds[i];
      if (g->CompExclude || !g->ObjCreated() || t->Flds.IndexOf(g->ObjName()) >= 0) continue;
      // A column the master's table inherits is never dropped from it.
      if (pgTarget && PGInheritedColumn(*s.MObjs(), *t, g->ObjName())) continue;
      if (!any) exec.AddComment(g->GenComment("Drop table-fields..."));
      any = true;
      dropped = true;
      // The children's copies of a serial column take its sequence in their
      // defaults, which keep the server from dropping the column (and the
      // sequence with it): a child that keeps the column keeps it without.
      if (pgTarget && PGSerialType(g->FieldType))
        for (TTblData* child : childrenOf(r))
          exec.Add("ALTER TABLE " + child->ObjFullName() + " ALTER COLUMN " + s.QuoteIdent(g->ObjName()) +
                       " DROP DEFAULT",
                   TStatType::stStatement, child->ObjName(), TDbObject::dboTable, TDbOperation::odbAlter);
      g->DropDependDef();
      t->SetUpdateFieldPosition(true);
    }
    // DB2 puts a table whose column is dropped in reorg-pending state: no
    // other statement reaches it until it is reorganised.
    if (dropped && s.TObjs()->DatabaseType() == TDatabaseType::dbDB2) AddDB2Reorg(s, *t);
  });
  if (any) exec.AddComment("\r\n");

  any = false;
  ForEachOf<TTblData>(s.TObjs()->Tbl, [&](TTblData& r) {
    // A table the user left out of the comparison is never dropped with its rows.
    if (r.CompExclude || Counterpart(r) || !r.ObjCreated()) return;
    if (!any) {
      // InterBase/Firebird must reconnect before it drops tables.
      exec.AddReConnect();
      exec.AddComment(r.GenComment("Drop tables..."));
    }
    any = true;
    r.DropDependDef();
  });
  if (any) exec.AddComment("\r\n");
}

// InterBase/Firebird moves a column in place (ALTER ... POSITION); MS SQL
// Server can only make the table again. Each under its own compare option,
// and no other server orders its columns.
void UpdateFieldPositions(TSorvane& s) {
  const TDatabaseType target = s.TObjs()->DatabaseType();
  if (target == TDatabaseType::dbInterBase && s.IBCompareOptions().UpdateFieldPosition) {
    auto& tables = s.MObjs()->Tbl;
    // Rendering a statement changes nothing: the statements of the tables
    // whose positions change are rendered first, on several threads where
    // there are many tables, each thread quoting as strictly as this one.
    constexpr std::size_t kTablesWorthAThread = 2048;
    const bool strict = TStrictNames::Active();
    const TScratchVector<TPositionTexts> rendered = FindPerEntry<TPositionTexts>(
        tables,
        [&s, strict](const TTblData& t, TPositionTexts& aTexts) {
          if (t.CompExclude || !t.UpdateFieldPosition()) return;
          std::optional<TStrictNames> strictNames;
          if (strict) strictNames.emplace();
          RenderFieldPositions(s, t, aTexts);
        },
        kTablesWorthAThread);
    for (int i = 0; i < tables.Count(); ++i) {
      TTblData* t = tables[i];
      if (!t || t->CompExclude) continue;
      const std::size_t at = static_cast<std::size_t>(i);
      const bool found = at < rendered.size() && rendered[at].Obj == t && rendered[at].Rendered;
      UpdateTableFieldPositions(s, *t, found ? &rendered[at] : nullptr);
    }
  } else if (target == TDatabaseType::dbMSSQL &&
           s.TObjs()->MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition)
    RecreateTablesForColumnOrder(s);
}

}  // namespace qor
