// Conversion of the master model to MS SQL Server: tables, indexes and
// constraints in schema dbo, types mapped, domains as user types, column
// defaults as default constraints.
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

struct TMSSQLTarget {
  bool IBMaster = false;
  bool UnicodeDatabase = false;  // the InterBase/Firebird master's database is Unicode
};

// A text column of the master holds Unicode: its own character set says
// so, or, without one, the master database's.
bool HoldsUnicode(const TFldData& aFld, const TMSSQLTarget& aTarget) {
  if (!Trim(aFld.CharSet).empty()) return UnicodeCharSet(aFld.CharSet);
  return aTarget.IBMaster && aTarget.UnicodeDatabase;
}

void MapToMSSQL(TFldData& aFld, const TMSSQLTarget& aTarget) {
  switch (aFld.FieldType) {
    case T::iftFloat:
    case T::iftDoublePrecision:
    case T::iftDouble: aFld.FieldType = T::iftFloat; break;
    case T::iftDate:
    case T::iftTime:
    case T::iftTimeStamp: aFld.FieldType = T::iftDateTime; break;
    // A Unicode text kept in a single-byte type would lose what its code
    // page lacks: UTF8 text goes to the N types like UNICODE_FSS text.
    case T::iftBlob:
      if (aFld.BlobSubType == 1)
        aFld.FieldType = HoldsUnicode(aFld, aTarget) ? T::iftNText : T::iftText;
      else
        aFld.FieldType = T::iftImage;
      break;
    case T::iftVarchar:
      if (aTarget.IBMaster && HoldsUnicode(aFld, aTarget)) aFld.FieldType = T::iftNVarChar;
      break;
    case T::iftChar:
      if (aTarget.IBMaster && HoldsUnicode(aFld, aTarget)) aFld.FieldType = T::iftNChar;
      break;
    case T::iftBoolean: aFld.FieldType = T::iftBit; break;
    default: break;
  }
  aFld.SetDescription("");
  aFld.CharSet.clear();
  aFld.SetCollation({});
  KeepPrecisionOfDecimalsOnly(aFld);
  // MS SQL Server reads no storage length, from a script or a database.
  aFld.FieldLength = 0;
}

// The value of a default constraint for the column default aDefault.
std::string DefaultBody(const std::string& aDefault, const TFldData& aFld) {
  const std::string upper = UpperCase(aDefault);
  if (upper == "CURRENT_TIMESTAMP" || upper == "CURRENT_DATE") return "(getdate())";
  // The InterBase/Firebird date literals and CURRENT_TIME are the current
  // moment as well: as text they would fail every insert.
  if (aFld.FieldType == T::iftDateTime && (upper == "'NOW'" || upper == "'TODAY'" || upper == "CURRENT_TIME"))
    return "(getdate())";
  if (aDefault.front() == '(') return aDefault.substr(1, aDefault.size() - 2);
  if (aDefault.front() == '-') return "((" + aDefault + "))";
  return "(" + aDefault + ")";
}

}  // namespace

void TSorvane::ConvertMasterToMSSQL() {
  BeginConversion("Convert master-database to MSSQL-database...",
                  {coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant,
                   coObjGrant});
  qor::TObjs* m = MObjs();
  qor::TObjs* tg = TObjs();
  if (!m || !tg) return;
  TMSSQLTarget target;
  target.IBMaster = m->DatabaseType() == dbInterBase;
  const std::string& dbCharSet = m->IBServerOptions().DBCharSet();
  target.UnicodeDatabase = dbCharSet == "UNICODE_FSS" || dbCharSet == "UTF8";
  // The default constraints made below are keyed by their MS SQL Server
  // text, which tells the defaults of one table apart.
  m->SetDatabaseType(dbMSSQL);
  // An object the master names without a schema belongs to dbo, as an MS
  // SQL Server script or database names it: without it, the master's table
  // would not meet the target's and be created a second time.
  const std::string dbo = tg->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers ? "dbo" : "DBO";
  auto dboWhenNoSchema = [&dbo](TDbObj& aObj) {
    if (aObj.Schema().empty()) aObj.SetSchema(dbo);
  };

  for (auto& entry : m->Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    MapToMSSQL(*dmn->fData, target);
    dmn->SetDescription("");
    dmn->SysDataType = SysDataTypeOf(*dmn->fData);
    dmn->MSSQLType = false;
  }

  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    dboWhenNoSchema(*tbl);
    tbl->Flds.SetCaseSensitive(false);
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      MapToMSSQL(fld, target);
      const std::string value = Trim(fld.DefValue());
      if (value.empty()) continue;
      auto ctr = std::make_unique<TCtrData>(m);
      ctr->SetctType(TConstraintType::ctDefault);
      ctr->SetSchema(tbl->Schema());
      ctr->SetTblName(fld.OwnName.empty() ? tbl->ObjName() : fld.OwnName);
      ctr->Flds.Add(fld.ObjName(), nullptr);
      ctr->SetBody(DefaultBody(value, fld));
      m->AddObj(std::move(ctr));
      fld.SetDefValue("");
    }
    tbl->SetDescription("");
  }

  const TWarn warn = [this](const std::string& aText) { AddConversionWarning(aText); };
  for (auto& entry : m->Idx)
    if (auto* idx = entry.Obj.get()) {
      dboWhenNoSchema(*idx);
      DescToColumnOrder(*idx);
      CoverNullKeys(*idx, "MS SQL Server", warn);
    }

  const TMSSQLServerVersionType version = tg->MSSQLServerOptions().SQLServerVersion;
  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    dboWhenNoSchema(*ctr);
    if (!ctr->RefTblName().empty() && ctr->RefSchema().empty()) ctr->SetRefSchema(ctr->Schema());
    if (ctr->ctType() == TConstraintType::ctPKey) ctr->Clustered = true;
    if (ctr->ctType() == TConstraintType::ctFKey) {
      ctr->OnDelete = MSSQLAction(ctr->OnDelete, version);
      ctr->OnUpdate = MSSQLAction(ctr->OnUpdate, version);
    }
  }

  m->SetDatabaseType(dbMSSQL);
  RefileByKey(m->Tbl);
  RefileByKey(m->Idx);
  RefileByKey(m->Ctr);
}

}  // namespace qor
