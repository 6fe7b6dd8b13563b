// Conversion of the master model to PostgreSQL: plain names lower-cased,
// objects in schema public, types and current-moment defaults mapped.
#include "model/dialects/qorQuoteIdent.h"
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

void MapToPG(TFldData& aFld) {
  aFld.CharSet.clear();
  aFld.SetCollation({});
  aFld.SetBody("");
  switch (aFld.FieldType) {
    case T::iftVarChar2: aFld.FieldType = T::iftVarchar; break;
    case T::iftLongText: aFld.FieldType = T::iftText; break;
    // The types an OLE DB catalog (or MS SQL Server) reports: national
    // characters are PostgreSQL's characters, a text without length its text.
    case T::iftNVarChar: aFld.FieldType = aFld.CharLength > 0 ? T::iftVarchar : T::iftText; break;
    case T::iftNChar: aFld.FieldType = T::iftChar; break;
    case T::iftLongVarchar: aFld.FieldType = T::iftText; break;
    case T::iftBinary:
    case T::iftVarBinary:
      aFld.FieldType = T::iftByteA;
      aFld.CharLength = 0;
      break;
    case T::iftTinyInt: aFld.FieldType = T::iftSmallInt; break;
    case T::iftDouble: aFld.FieldType = T::iftDoublePrecision; break;
    case T::iftBlob: aFld.FieldType = aFld.BlobSubType == 1 ? T::iftText : T::iftByteA; break;
    case T::iftNumber:
      // A whole NUMBER goes to the smallest integer type that holds all its
      // digits; one of more digits, or of unknown precision, stays exact.
      if (aFld.Scale != 0 || aFld.Precision <= 0 || aFld.Precision > 18)
        aFld.FieldType = T::iftNumeric;
      else
        aFld.FieldType = aFld.Precision <= 9 ? T::iftInteger : T::iftBigInt;
      break;
    default: break;
  }
  KeepPrecisionOfDecimalsOnly(aFld);
  // PostgreSQL reads no storage length.
  aFld.FieldLength = 0;
}

void PGDefault(TFldData& aFld, TDatabaseType aMasterType) {
  NormalizeColumnDefault(aFld, aMasterType, false);
  const std::string upper = UpperCase(aFld.DefValue());
  if (upper == "CURRENT_TIMESTAMP" || upper == "'NOW'")
    aFld.SetDefValue("current_timestamp");
  else if (upper == "CURRENT_DATE" || upper == "'TODAY'")
    aFld.SetDefValue("current_date");
}

void PublicWhenNoSchema(TDbObj& aObj) {
  if (aObj.Schema().empty()) aObj.SetSchema("public");
}

}  // namespace

void TSorvane::ConvertMasterToPG() {
  BeginConversion("Convert master-database to PostgreSQL-database...",
                  {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
                   coUserGrant, coObjGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  // Sybase ASA's case-insensitive lists and its quoting rule serve while the
  // names change; the model is PostgreSQL's at the end.
  m->SetDatabaseType(dbSybaseASA);
  const TIBSQLServerVersionType version = m->IBServerOptions().SQLServerVersion;
  // A name that needs no quotes is written in lower case, as PostgreSQL
  // folds it; one that does keeps its letters.
  auto pgName = [version](const std::string& aName) {
    return QuoteIdentFor(aName, dbSybaseASA, version, 3) == aName ? LowerCase(aName) : aName;
  };
  MoveDefaultsIntoColumns(*m, TransactSQLMaster(masterType), false);

  for (auto& entry : m->Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetObjName(pgName(dmn->ObjName()));
    PublicWhenNoSchema(*dmn);
    MapToPG(*dmn->fData);
    PGDefault(*dmn->fData, masterType);
  }

  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetObjName(pgName(tbl->ObjName()));
    PublicWhenNoSchema(*tbl);
    // A MySQL partitioning names its partitions in a form PostgreSQL lacks.
    if (masterType == TDatabaseType::dbMySQL && !tbl->Rare().Partition1.empty()) tbl->EditRare().Partition1 = "";
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      fld.SetObjName(pgName(fld.ObjName()));
      col.Name = fld.ObjName();
      fld.OwnName = pgName(fld.OwnName);
      if (!fld.DomainName.empty()) fld.DomainName = pgName(fld.DomainName);
      MapToPG(fld);
      PGDefault(fld, masterType);
    }
  }

  for (auto& entry : m->Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->SetObjName(pgName(idx->ObjName()));
    PublicWhenNoSchema(*idx);
    idx->TblName = pgName(idx->TblName);
    RenameEntries(idx->Flds, pgName);
    DescToColumnOrder(*idx);
  }

  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    PublicWhenNoSchema(*ctr);
    ctr->SetObjName(pgName(ctr->ObjName()));
    ctr->SetTblName(pgName(ctr->TblName()));
    if (!ctr->RefTblName().empty()) ctr->SetRefTblName(pgName(ctr->RefTblName()));
    RenameEntries(ctr->Flds, pgName);
    RenameEntries(ctr->RefFlds, pgName);
  }

  m->SetDatabaseType(dbPostgreSQL);
  // Filed as the model files objects of its type: schema and name.
  RefileByKey(m->Dmn);
  RefileByKey(m->Tbl);
  RefileByKey(m->Idx);
  RefileByKey(m->Ctr);
}

}  // namespace qor
