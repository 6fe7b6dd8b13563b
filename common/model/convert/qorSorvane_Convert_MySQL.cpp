// Conversion of the master model to MySQL: names free of reserved words and
// blanks, domains folded into their columns, types and defaults mapped.
#include <algorithm>
#include <charconv>

#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorResWords.h"
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

// A word of MySQL's table gets "_" appended; blanks become "_".
std::string MySQLName(std::string aName) {
  if (MySQLResWordSymbol(aName) != syIdent) aName += "_";
  std::replace(aName.begin(), aName.end(), ' ', '_');
  return aName;
}

// A table name as the converted tables bear it.
std::string MySQLTableName(const std::string& aName) { return MySQLName(AnsiLowerCase(aName)); }

struct TMySQLSource {
  bool IBMaster = false;
  bool IBDialect1 = false;
};

void MapToMySQL(TFldData& aFld, const TMySQLSource& aSource) {
  switch (aFld.FieldType) {
    case T::iftNumeric: aFld.FieldType = T::iftDecimal; break;
    case T::iftDoublePrecision: aFld.FieldType = T::iftDouble; break;
    case T::iftNText:
      aFld.FieldType = T::iftText;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftNChar:
      aFld.FieldType = T::iftChar;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftImage: aFld.FieldType = T::iftLongBlob; break;
    case T::iftNVarChar:
      // NVARCHAR(MAX) has no length MySQL takes.
      aFld.FieldType = aFld.CharLength < 0 ? T::iftLongText : T::iftVarchar;
      aFld.CharSet = "utf8mb4";
      break;
    // MS SQL Server's types MySQL has under other names.
    case T::iftVarchar:
      if (aFld.CharLength < 0) aFld.FieldType = T::iftLongText;
      break;
    case T::iftVarBinary:
      if (aFld.CharLength < 0) aFld.FieldType = T::iftLongBlob;
      break;
    case T::iftSqlVariant:
    case T::iftXml: aFld.FieldType = T::iftLongText; break;
    case T::iftSysName:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 128;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftUniqueIdent:
    case T::iftGuid:
      aFld.FieldType = T::iftChar;
      aFld.CharLength = 36;
      break;
    case T::iftDateTime2:
    case T::iftSmallDateTime:
    case T::iftDateTimeOffset:
      aFld.FieldType = T::iftDateTime;
      aFld.Precision = 0;
      break;
    case T::iftSmallMoney:
    case T::iftMoney: aFld.FieldType = T::iftDouble; break;
    case T::iftBit: aFld.FieldType = T::iftTinyInt; break;
    case T::iftBlob:
      if (!aSource.IBMaster) break;
      aFld.FieldType = aFld.BlobSubType == 1 || aFld.BlobSubTypeIdent() == "TEXT" ? T::iftLongText : T::iftLongBlob;
      aFld.BlobSegSize = 0;
      break;
    case T::iftDate:
      // A dialect 1 DATE holds the time as well.
      if (aSource.IBDialect1) aFld.FieldType = T::iftTimeStamp;
      break;
    default: break;
  }
}

// The whole text as a number written with a period and an optional exponent.
bool ParseNumber(std::string_view aText, double& aValue) {
  if (aText.empty() || std::string_view("+-.0123456789").find(aText.front()) == std::string_view::npos)
    return false;
  return TryParseDouble(aText, aValue);
}

std::string FixedText(double aValue, int aDecimals) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, aDecimals);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

bool NumericColumn(T aType) {
  switch (aType) {
    case T::iftTinyInt:
    case T::iftSmallInt:
    case T::iftMediumInt:
    case T::iftInteger:
    case T::iftBigInt:
    case T::iftDecimal:
    case T::iftDouble:
    case T::iftFloat:
    case T::iftReal: return true;
    default: return false;
  }
}

// MySQL lets one TIMESTAMP column of a table default to the current moment
// (aCurrentTaken tells whether one already does); other defaults become
// string literals, and numbers of numeric columns plain numbers in the
// column's notation.
void MySQLDefault(TFldData& aFld, bool& aCurrentTaken) {
  std::string d = aFld.DefValue();
  if (d.empty()) return;
  const std::string upper = UpperCase(d);
  if (upper == "'NOW'" || upper == "CURRENT_TIMESTAMP") {
    if (aCurrentTaken) {
      aFld.SetDefValue("");
    } else {
      aFld.SetDefValue("CURRENT_TIMESTAMP");
      aFld.Nullable = false;
      aCurrentTaken = true;
    }
    return;
  }
  if (upper == "'TODAY'" || upper == "CURRENT_DATE" || upper == "CURRENT_TIME") {
    aFld.SetDefValue("");
    return;
  }
  // A string keeps its quotes; NULL is no value, and as a string it would be one.
  if (d.front() == '\'' || upper == "NULL") return;
  double value;
  const bool number = ParseNumber(d, value);
  if (aFld.FieldType == T::iftDouble && number) {
    const std::string whole = FixedText(value, 0);
    double back;
    if (!whole.empty() && TryParseDouble(whole, back) && back == value) d = whole;
  } else if (aFld.FieldType == T::iftDecimal && number) {
    if (std::string fixed = FixedText(value, std::max<std::int32_t>(aFld.Scale, 0)); !fixed.empty()) d = fixed;
  }
  // A number is a numeric column's default as the server writes it back.
  aFld.SetDefValue(number && NumericColumn(aFld.FieldType) ? d : QuotedStr(d));
}

// A column based on a domain takes the domain's type; MySQL has no domains.
void FoldDomain(TFldData& aFld, const qor::TObjs& aModel) {
  if (aFld.FieldType == T::iftDomain)
    if (TDmnData* dmn = FindDomain(aModel, aFld.Rare().DomainSchema, aFld.DomainName)) {
      const TFldData& base = *dmn->fData;
      aFld.FieldType = base.FieldType;
      aFld.FieldLength = base.FieldLength;
      aFld.CharLength = base.CharLength;
      aFld.Precision = base.Precision;
      aFld.Scale = base.Scale;
      // NOT NULL on the column or on the domain keeps NULL out.
      aFld.Nullable = aFld.Nullable && base.Nullable;
      aFld.CharSet = base.CharSet;
      aFld.SetCollation(base.Collation());
      // The sub-type tells a text BLOB from a binary one.
      aFld.BlobSubType = base.BlobSubType;
      aFld.SetBlobSubTypeIdent(base.BlobSubTypeIdent());
      if (aFld.DefValue().empty()) aFld.SetDefValue(base.DefValue());
    }
  aFld.DomainName.clear();
  aFld.EditRare().DomainSchema.clear();
}

}  // namespace

void TSorvane::ConvertMasterToMySQL() {
  BeginConversion("Convert master-database to MySQL-database...",
                  {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  TMySQLSource source;
  source.IBMaster = masterType == dbInterBase;
  source.IBDialect1 = source.IBMaster && m->IBServerOptions().IBDatabaseOptions().DBSQLDialect == 1;
  // Lower-cased names are stored as they are only outside MS SQL Server's
  // rules; MySQL's lists tell letter case apart.
  m->SetDatabaseType(dbMySQL);
  MoveDefaultsIntoColumns(*m, TransactSQLMaster(masterType), false);

  m->Tbl.SetSorted(false);
  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    const std::string name = MySQLTableName(tbl->ObjName());
    if (name != tbl->ObjName()) {
      tbl->SetObjName(name);
      entry.Name = name;
    }
    // Another dialect's partitioning and generated expressions are no
    // MySQL text, as its computed columns are not.
    if (!tbl->Rare().Partition1.empty()) tbl->EditRare().Partition1 = "";
    bool currentTaken = false;
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      if (const std::string colName = MySQLName(fld.ObjName()); colName != fld.ObjName()) {
        fld.SetObjName(colName);
        col.Name = colName;
      }
      if (fld.OwnName != name) fld.OwnName = name;
      fld.SetBody("");
      if (!fld.Rare().GeneratedAs.empty()) fld.EditRare().GeneratedAs = "";
      FoldDomain(fld, *m);
      NormalizeColumnDefault(fld, masterType, false);
      fld.CharSet.clear();
      fld.SetCollation({});
      MapToMySQL(fld, source);
      if (fld.FieldType == T::iftTimeStamp) {
        const std::string upper = UpperCase(fld.DefValue());
        if (currentTaken || (upper != "CURRENT_TIMESTAMP" && upper != "'NOW'")) fld.FieldType = T::iftDateTime;
      }
      if (fld.FieldType == T::iftVarchar || fld.FieldType == T::iftChar) fld.Precision = fld.CharLength;
      MySQLDefault(fld, currentTaken);
      // MySQL reads no storage length.
      fld.FieldLength = 0;
    }
  }
  m->Tbl.SetSorted(true);

  for (auto& entry : m->Viw) entry.Obj->SetObjName(MySQLName(entry.Obj->ObjName()));

  // Keys and indexes follow their tables' and columns' new names.
  auto columnName = [](const std::string& aName) { return MySQLName(aName); };
  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    if (ctr->ctType() == TConstraintType::ctPKey) ctr->SetObjName("");
    ctr->SetTblName(MySQLTableName(ctr->TblName()));
    if (!ctr->RefTblName().empty()) ctr->SetRefTblName(MySQLTableName(ctr->RefTblName()));
    RenameEntries(ctr->Flds, columnName);
    RenameEntries(ctr->RefFlds, columnName);
    if (ctr->ctType() == TConstraintType::ctPKey && ctr->Flds.Count() == 1) {
      TFldData* fld = FindColumn(FindTable(*m, ctr->Schema(), ctr->TblName()), ctr->Flds.Names(0));
      if (fld && fld->FieldType == T::iftInteger) fld->Nullable = false;
    }
  }
  for (auto& entry : m->Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->TblName = MySQLTableName(idx->TblName);
    RenameEntries(idx->Flds, columnName);
    DescToColumnOrder(*idx);
  }

  m->SetDatabaseType(dbMySQL);
  RefileByKey(m->Ctr);
  RefileByKey(m->Idx);
}

}  // namespace qor
