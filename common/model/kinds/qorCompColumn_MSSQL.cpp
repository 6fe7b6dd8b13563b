// MS SQL Server column alteration: ALTER COLUMN where the server converts
// the type in place, and the rebuild of tables whose column order changes.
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

// ---- MS SQL Server ------------------------------------------------------------------------

namespace {

// The table as ALTER TABLE names it: schema-qualified when the table has a
// schema (a bare name would reach the default schema's table).
std::string MSSQLTable(TSorvane& s, const TFldData& M) {
  if (const TDbObj* owner = M.OwnObj.get()) return owner->ObjFullName();
  return s.QuoteIdent(M.OwnName);
}

}  // namespace

void MSSQLAlterColumn(TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T) {
  const std::string table = MSSQLTable(s, M);
  const std::string col = s.QuoteIdent(M.ObjName());
  // A column that becomes NOT NULL needs its default in place first.
  if (!M.Nullable && T.Nullable) {
    for (int i = 0; i < M.UseIn().Count(); ++i) {
      auto* ctr = ObjAs<TCtrData>(M.UseIn()[i]->Obj.get());
      if (ctr && ctr->ctType() == TConstraintType::ctDefault) ctr->CreateDependDef();
    }
  }
  if (M.DefValue() != T.DefValue()) {
    // Dropping what depends on T also drops T's own default constraint.
    T.DoBeforeDrop();
    // Without a master default there is nothing to add.
    if (!M.DefValue().empty()) {
      AddColumnAlter(s, aTable, M, "ALTER TABLE " + table + " ADD DEFAULT " + M.DefValue() + " FOR " + col);
      aTable.SetViewsReCreateFlag();
    }
  }
  if (M.FieldTypeDef() != T.FieldTypeDef() || M.Collation() != T.Collation() || M.Nullable != T.Nullable) {
    // What uses the column goes first only where the column is changed.
    if (M.Computed() || T.Computed() || MSSQLConversionAllowed(M, T)) T.DoBeforeDrop();
    if (M.Computed() || T.Computed()) {
      T.DropDependDef();
      M.CreateDependDef();
      aTable.SetViewsReCreateFlag();
    } else {
      std::string text = "ALTER TABLE " + table + " ALTER COLUMN " + col + " " + M.FieldTypeDef();
      if (!M.Collation().empty()) text += " COLLATE " + M.Collation();
      text += M.Nullable ? " NULL" : " NOT NULL";
      if (MSSQLConversionAllowed(M, T)) {
        AddColumnAlter(s, aTable, M, text);
        aTable.SetViewsReCreateFlag();
      } else {
        // A change the server refuses is a comment for the DBA and a
        // warning, never a statement.
        const std::string what = "Datatype conversion is not allowed: " + T.FieldTypeDef() + " -> " + M.FieldTypeDef();
        TStatement* st = s.SQLExec()->AddComment(BlockComment(what + "\r\n" + text));
        s.WrnScript().Add(what + " /" + aTable.RefObjName() + "(" + M.ObjName() + ")/", st);
      }
    }
  }
  if (M.RowGuidCol != T.RowGuidCol) {
    AddColumnAlter(s, aTable, M,
             "ALTER TABLE " + table + " ALTER COLUMN " + col + (M.RowGuidCol ? " ADD ROWGUIDCOL" : " DROP ROWGUIDCOL"));
    aTable.SetViewsReCreateFlag();
  }
}

namespace {

using TTypeSet = EnumSet<TDBFieldType, 98>;

const TTypeSet kExactNumeric{T_::iftInteger, T_::iftBigInt,  T_::iftTinyInt, T_::iftSmallInt,
                             T_::iftBit,     T_::iftNumeric, T_::iftDecimal};

// The types SQL Server converts an old type (T) into in place; an old type
// without an entry allows no change of type.
TTypeSet MSSQLAllowedNewTypes(TDBFieldType aOld) {
  using enum TDBFieldType;
  switch (aOld) {
    case iftInteger:
    case iftBigInt:
    case iftTinyInt:
    case iftSmallInt:
    case iftBit:
    case iftNumeric:
    case iftDecimal:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar,
                                      iftTimeStamp, iftDateTime, iftSmallDateTime, iftBinary, iftVarBinary,
                                      iftMoney, iftSmallMoney, iftSqlVariant};
    case iftFloat:
    case iftReal:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftDateTime,
                                      iftSmallDateTime, iftBinary, iftVarBinary, iftMoney, iftSmallMoney,
                                      iftSqlVariant};
    case iftVarchar:
    case iftChar:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftText,
                                      iftNText, iftDateTime, iftSmallDateTime, iftImage, iftUniqueIdent,
                                      iftSqlVariant};
    case iftNChar:
    case iftNVarChar:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftVarchar, iftChar, iftNChar, iftNVarChar, iftText,
                                      iftNText, iftDateTime, iftSmallDateTime, iftUniqueIdent, iftSqlVariant};
    case iftTimeStamp:
      return kExactNumeric + TTypeSet{iftVarchar, iftChar, iftDateTime, iftSmallDateTime, iftBinary,
                                      iftVarBinary, iftImage, iftMoney, iftSmallMoney};
    case iftDateTime:
    case iftSmallDateTime:
      return TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftDateTime, iftSmallDateTime, iftSqlVariant};
    case iftBinary:
    case iftVarBinary:
      return kExactNumeric + TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftTimeStamp, iftDateTime,
                                      iftSmallDateTime, iftBinary, iftVarBinary, iftImage, iftUniqueIdent,
                                      iftMoney, iftSmallMoney, iftSqlVariant};
    case iftMoney:
    case iftSmallMoney:
      return kExactNumeric + TTypeSet{iftFloat, iftReal, iftTimeStamp, iftDateTime, iftSmallDateTime, iftBinary,
                                      iftVarBinary, iftMoney, iftSmallMoney, iftSqlVariant};
    case iftText: return TTypeSet{iftVarchar, iftChar, iftNText};
    case iftNText: return TTypeSet{iftText, iftNChar, iftNVarChar};
    case iftImage: return TTypeSet{iftTimeStamp, iftBinary, iftVarBinary};
    case iftUniqueIdent:
      return TTypeSet{iftVarchar, iftChar, iftNChar, iftNVarChar, iftBinary, iftVarBinary, iftSqlVariant};
    default: return TTypeSet{};
  }
}

}  // namespace

bool MSSQLConversionAllowed(const TFldData& M, const TFldData& T) {
  if (M.FieldType == T.FieldType) return true;
  return MSSQLAllowedNewTypes(T.FieldType).Contains(M.FieldType);
}

// ---- the MS SQL Server rebuild for column order ------------------------------------------

namespace {

bool MSSQLRebuildWanted(TSorvane& s) {
  const TObjs& target = *s.TObjs();
  return target.DatabaseType() == dbMSSQL && target.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition;
}

// The columns of the table that are stored (not computed), quoted.
std::string StoredColumns(TSorvane& s, const TTblData& aTable) {
  std::string cols;
  for (const auto& entry : aTable.Flds) {
    if (entry.Obj->Computed()) continue;
    if (!cols.empty()) cols += ", ";
    cols += s.QuoteIdent(entry.Name);
  }
  return cols;
}

void CopyTableRows(TSorvane& s, const TTblData& aTable, const std::string& aFrom, const std::string& aInto) {
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string cols = StoredColumns(s, aTable);
  const bool identity = aTable.HasIdentity();
  if (identity)
    exec.Add("SET IDENTITY_INSERT " + aInto + " ON", TStatType::stStatement, aInto, TDbObject::dboTable,
             TDbOperation::odbUnknown);
  exec.Add("insert into " + aInto + "(" + cols + ")\r\nselect " + cols + " from " + aFrom, TStatType::stInsert, aInto,
           TDbObject::dboTable, TDbOperation::odbInsert);
  if (identity)
    exec.Add("SET IDENTITY_INSERT " + aInto + " OFF", TStatType::stStatement, aInto, TDbObject::dboTable,
             TDbOperation::odbUnknown);
}

// Drops the target table with what depends on it. The general drop keeps a
// table the master still has; the rebuild must drop it all the same, or the
// rows would be copied back into the old table.
void DropTargetTable(TSorvane& s, TTblData& R) {
  R.DoBeforeDrop();
  if (R.ObjCreated()) {
    for (auto& entry : R.Flds) entry.Obj->SetObjCreated(false);
    s.SQLExec()->Add(R.DropDef(), TStatType::stStatement, R.ObjName(), TDbObject::dboTable, TDbOperation::odbDrop);
    R.SetObjCreated(false);
  }
  R.DoAfterDrop();
}

// Copies the rows into "qor$" + the table's name, drops the table, creates it
// in the master's column order, copies the rows back and drops the copy.
void RecreateTable(TSorvane& s, TTblData& T, TTblData& R) {
  TCustomSQLExec& exec = *s.SQLExec();
  s.DoLogNextLine("ReCreate table (upd. column position): " + T.ObjFullName());
  const std::string fullName = T.ObjFullName();
  const std::string name = T.ObjName();
  T.SetObjName("qor$" + name);
  const std::string copyName = T.ObjFullName();
  exec.Add(T.CreateDef(), TStatType::stStatement, copyName, TDbObject::dboTable, TDbOperation::odbCreate);
  T.SetObjName(name);

  CopyTableRows(s, T, fullName, copyName);
  DropTargetTable(s, R);
  T.CreateDependDef();
  CopyTableRows(s, T, copyName, fullName);

  T.SetObjName("qor$" + name);
  exec.Add(T.DropDef(), TStatType::stStatement, copyName, TDbObject::dboTable, TDbOperation::odbDrop);
  T.SetObjName(name);
}

// Whether the target's column order will differ from the master's once the
// table passes are through: columns added or to be dropped, or the same
// columns in another order.
bool ColumnOrderChanges(TTblData& T, TTblData& R) {
  if (T.UpdateFieldPosition()) return true;
  if (!R.CompExclude)
    for (const auto& entry : R.Flds)
      if (entry.Obj->ObjCreated() && T.Flds.IndexOf(entry.Name) < 0) return true;
  if (T.Flds.Count() != R.Flds.Count()) return false;
  for (const auto& entry : T.Flds) {
    TFldData* r = R.Flds.FindObject(entry.Name);
    if (!r) return false;
    if (r->Position != entry.Obj->Position) return true;
  }
  return false;
}

// After the rebuild the target's columns stand where the master's do.
void TakeOverPositions(TTblData& T, TTblData& R) {
  for (auto& entry : R.Flds) {
    TFldData* m = T.Flds.FindObject(entry.Name);
    if (!m) continue;
    entry.Obj->Position = m->Position;
    entry.Obj->PositionTarget = m->Position;
    m->PositionTarget = m->Position;
  }
}

bool KindCompared(const TDbObj& aObj, TCmpObjSetType aCompared) {
  using enum TCmpObjType;
  if (ObjAs<const TIdxData>(&aObj)) return aCompared.Contains(coIndex);
  if (ObjAs<const TTrgData>(&aObj)) return aCompared.Contains(coTrigger);
  if (ObjAs<const TViwData>(&aObj)) return aCompared.Contains(coView);
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      case TConstraintType::ctPKey: return aCompared.Contains(coPrimaryKey);
      case TConstraintType::ctUnique: return aCompared.Contains(coUnique);
      case TConstraintType::ctFKey: return aCompared.Contains(coForeignKey);
      case TConstraintType::ctCheck:
      case TConstraintType::ctDefault:
      case TConstraintType::ctNotNull: return aCompared.Contains(coCheck);
      default: return true;
    }
  }
  return true;
}

// The order in which dropped dependants come back: views, indexes, the
// constraints in the order of the constraint phases, triggers.
int RestoreRank(const TDbObj& aObj) {
  if (ObjAs<const TViwData>(&aObj)) return 0;
  if (ObjAs<const TIdxData>(&aObj)) return 1;
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      case TConstraintType::ctNotNull: return 2;
      case TConstraintType::ctPKey: return 3;
      case TConstraintType::ctUnique: return 4;
      case TConstraintType::ctFKey: return 5;
      case TConstraintType::ctCheck: return 6;
      default: return 7;
    }
  }
  return 8;
}

// Whether a pass after the column alteration creates the master's version of
// a dropped target object again.
bool CreatedByLaterPass(const TDbObj& aObj, TCmpObjSetType aCompared) {
  using enum TCmpObjType;
  if (!aObj.RefObj() || !KindCompared(aObj, aCompared)) return false;
  if (auto* ctr = ObjAs<const TCtrData>(&aObj)) {
    switch (ctr->ctType()) {
      // Defaults have their run of the constraint pass only with procedures.
      case TConstraintType::ctDefault: return aCompared.Contains(coProcedure);
      case TConstraintType::ctKey:
      case TConstraintType::ctReferences: return false;
      default: return true;
    }
  }
  return true;
}

// Rebuilds the tables and gives back every view, index, constraint and
// trigger of the target that the rebuild dropped: the master's version when
// the kind is compared and the master has it, else the target's own, so that
// nothing the user chose to keep is lost. With aPassesFollow the master's
// versions are left to the creating passes still to come.
void RebuildTables(TSorvane& s, const std::vector<TTblData*>& aTables, bool aPassesFollow) {
  if (aTables.empty()) return;
  TObjs& target = *s.TObjs();
  std::vector<TDbObj*> dependants;
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&target.Viw, &target.Idx, &target.Ctr, &target.Trg})
    for (int i = 0; i < list->Count(); ++i)
      if ((*list)[i]->ObjCreated()) dependants.push_back((*list)[i]);

  // What depends on any of the tables goes first, so that no table is
  // dropped while another one still refers to it.
  for (TTblData* T : aTables) TargetTableOf(*T)->DoBeforeDrop();
  for (TTblData* T : aTables) {
    TTblData& R = *TargetTableOf(*T);
    RecreateTable(s, *T, R);
    T->SetUpdateFieldPosition(false);
    TakeOverPositions(*T, R);
  }

  const TCmpObjSetType compared = s.CompareObjects();
  for (int rank = 0; rank <= 8; ++rank) {
    for (TDbObj* obj : dependants) {
      if (RestoreRank(*obj) != rank || obj->ObjCreated()) continue;
      if (aPassesFollow && CreatedByLaterPass(*obj, compared)) continue;
      TDbObj* master = obj->RefObj();
      TDbObj& restored = master && KindCompared(*obj, compared) ? *master : *obj;
      restored.CreateDependDef();
      // Created with its real body: nothing is owed to the trigger passes.
      if (auto* trg = ObjAs<TTrgData>(&restored)) trg->SetRestoreBody(false);
    }
  }
}

// The master tables with a counterpart that satisfy aWanted.
template <class Pred>
std::vector<TTblData*> TablesToRebuild(TSorvane& s, Pred aWanted) {
  std::vector<TTblData*> tables;
  TObjs& master = *s.MObjs();
  for (int i = 0; i < master.Tbl.Count(); ++i) {
    auto* T = master.Tbl[i];
    if (!T || T->CompExclude) continue;
    TTblData* R = TargetTableOf(*T);
    if (R && aWanted(*T, *R)) tables.push_back(T);
  }
  return tables;
}

}  // namespace

void RecreateTablesForColumnOrder(TSorvane& s) {
  if (!MSSQLRebuildWanted(s)) return;
  // The tables found by AlterTableColumns are rebuilt already; this catches
  // any table marked since.
  RebuildTables(s, TablesToRebuild(s, [](TTblData& T, TTblData&) { return T.UpdateFieldPosition(); }), false);
  // A table of the master alone is created in the master's order anyway.
  TObjs& master = *s.MObjs();
  for (int i = 0; i < master.Tbl.Count(); ++i)
    if (auto* T = master.Tbl[i]; T && !T->RefObj() && T->UpdateFieldPosition())
      T->SetUpdateFieldPosition(false);
}

// SQL Server rebuilds a table to change its column order. It is done once
// the columns are altered, before the passes that create indexes, keys,
// triggers and views and restore routine bodies run, so that they give back
// what the rebuild drops or empties.
extern const TColumnAlterer kMSSQLColumnAlterer{
    dbMSSQL,
    [](TSorvane& s, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun&) { MSSQLAlterColumn(s, aTable, M, T); },
    nullptr,
    [](TSorvane& s) {
      if (MSSQLRebuildWanted(s)) RebuildTables(s, TablesToRebuild(s, ColumnOrderChanges), true);
    }};

}  // namespace qor
