// Conversion of the master model to Sybase ASA: owner DBA for every object,
// the types ASA lacks mapped, unique keys on NOT NULL columns.
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

void MapToASA(TFldData& aFld) {
  switch (aFld.FieldType) {
    case T::iftDoublePrecision: aFld.FieldType = T::iftDouble; break;
    case T::iftBlob:
      if (aFld.BlobSubType == 1)
        aFld.FieldType = UpperCase(Trim(aFld.CharSet)) == "UNICODE_FSS" ? T::iftNText : T::iftLongVarchar;
      else
        aFld.FieldType = T::iftLongBinary;
      break;
    default: break;
  }
  aFld.SetDescription("");
  aFld.CharSet.clear();
  aFld.SetCollation({});
  aFld.SetBody("");
  KeepPrecisionOfDecimalsOnly(aFld);
  // ASA reads no storage length from a script.
  aFld.FieldLength = 0;
}

// The position of a column name in a constraint's column list, in any letter
// case (ASA names are case-insensitive).
int IndexOfName(const TOwnedNamedList<TFldData>& aList, const std::string& aName) {
  if (int i = aList.IndexOf(aName); i >= 0) return i;
  for (int i = 0; i < aList.Count(); ++i)
    if (SameText(aList.Names(i), aName)) return i;
  return -1;
}

// The constraint's columns in the order of the table's columns; names the
// table lacks are left out.
void OrderLikeTable(TCtrData& aCtr, const TTblData& aTable) {
  std::vector<std::pair<std::string, std::unique_ptr<TFldData>>> ordered;
  for (const auto& col : aTable.Flds) {
    const int i = IndexOfName(aCtr.Flds, col.Name);
    if (i < 0) continue;
    std::string name = aCtr.Flds.Names(i);
    ordered.emplace_back(std::move(name), aCtr.Flds.Extract(i));
  }
  aCtr.Flds.Clear();
  for (auto& [name, fld] : ordered) aCtr.Flds.Add(std::move(name), std::move(fld));
}

}  // namespace

void TSorvane::ConvertMasterToASA() {
  BeginConversion("Convert master-database to Sybase-database...",
                  {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  // The kind lists become case-insensitive, as ASA names are.
  m->SetDatabaseType(dbSybaseASA);
  MoveDefaultsIntoColumns(*m, TransactSQLMaster(masterType), true);

  for (auto& entry : m->Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetOwnUser("DBA");
    MapToASA(*dmn->fData);
    NormalizeColumnDefault(*dmn->fData, masterType, true);
    dmn->SetDescription("");
    dmn->SysDataType = SysDataTypeOf(*dmn->fData);
  }

  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetOwnUser("DBA");
    for (auto& col : tbl->Flds) {
      MapToASA(*col.Obj);
      NormalizeColumnDefault(*col.Obj, masterType, true);
    }
  }

  for (auto& entry : m->Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->SetOwnUser("DBA");
    DescToColumnOrder(*idx);
    CoverNullKeys(*idx, "Sybase ASA", [this](const std::string& aText) { AddConversionWarning(aText); });
  }

  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    ctr->SetOwnUser("DBA");
    switch (ctr->ctType()) {
      case TConstraintType::ctPKey: ctr->Clustered = true; break;
      case TConstraintType::ctFKey:
        // ASA knows every referential action: they stay as they are.
        ctr->SetRefUser("DBA");
        ctr->EditRare().FkRoleName = ctr->ObjName();
        ctr->SetObjName("");
        break;
      case TConstraintType::ctUnique: {
        TTblData* table = FindTable(*m, ctr->Schema(), ctr->TblName());
        for (const auto& col : ctr->Flds)
          if (TFldData* fld = FindColumn(table, col.Name)) fld->Nullable = false;
        if (table) OrderLikeTable(*ctr, *table);
        break;
      }
      default: break;
    }
  }

  m->SetDatabaseType(dbSybaseASA);
  RefileByName(m->Tbl);
  RefileByName(m->Idx);
  RefileByKey(m->Ctr);
}

}  // namespace qor
