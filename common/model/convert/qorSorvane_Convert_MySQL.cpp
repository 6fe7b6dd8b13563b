// Conversion of the master model to MySQL: names free of reserved words and
// blanks, domains folded into their columns, types and defaults mapped.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

// Blanks become "_". A name that is one of MySQL's words keeps its word:
// the script quotes it, and a renamed column would break every query of
// the application.
std::string MySQLName(std::string aName) {
  std::replace(aName.begin(), aName.end(), ' ', '_');
  return aName;
}

// A table name as the converted tables bear it.
std::string MySQLTableName(const std::string& aName) { return MySQLName(AnsiLowerCase(aName)); }

struct TMySQLSource {
  TDatabaseType Type = dbAbstract;
  bool IBMaster = false;
  bool IBDialect1 = false;
};

// MySQL's widest exact number: 65 digits, 30 of them after the point.
constexpr int kMySQLMaxDigits = 65, kMySQLMaxScale = 30;

// The large-object type of MySQL that holds aLength bytes (or characters).
T MySQLLob(std::int32_t aLength, bool aText) {
  if (aLength > 0 && aLength <= 65535) return aText ? T::iftText : T::iftBlob;
  if (aLength > 0 && aLength <= 16777215) return aText ? T::iftMediumText : T::iftMediumBlob;
  return aText ? T::iftLongText : T::iftLongBlob;
}

// An exact number of MySQL that holds the master's: without precision (a
// PostgreSQL numeric, an Oracle NUMBER) the widest MySQL has.
void MySQLExact(TFldData& aFld, const std::string& aWas, const TWarn& aWarn) {
  aFld.FieldType = T::iftDecimal;
  if (aFld.Precision <= 0) {
    aFld.Precision = kMySQLMaxDigits;
    aFld.Scale = kMySQLMaxScale;
    aWarn("Column " + ColumnLabel(aFld) + ": " + aWas + " without precision becomes DECIMAL(65,30): " +
          "digits beyond 35 before or 30 after the point are cut");
  } else if (aFld.Precision > kMySQLMaxDigits || aFld.Scale > kMySQLMaxScale) {
    const std::string was = aWas + "(" + std::to_string(aFld.Precision) + "," + std::to_string(aFld.Scale) + ")";
    aFld.Scale = std::min<std::int32_t>(aFld.Scale, kMySQLMaxScale);
    aFld.Precision = std::min<std::int32_t>(aFld.Precision, kMySQLMaxDigits);
    aWarn("Column " + ColumnLabel(aFld) + ": " + was + " becomes DECIMAL(" + std::to_string(aFld.Precision) + "," +
          std::to_string(aFld.Scale) + "): MySQL keeps 65 digits, 30 after the point");
  }
}

// The fractional digits of a time type as MySQL keeps them (six at most):
// the master's, or its dialect's default where it wrote none.
void MySQLFraction(TFldData& aFld, TDatabaseType aMaster, const TWarn& aWarn) {
  int digits = aFld.Precision;
  if (digits == 0 && !aFld.ZeroPrecision) digits = std::max<int>(DialectTraits(aMaster).TimeFractionByDefault, 0);
  // Oracle's and DB2's TIMESTAMP keeps six digits unless it says otherwise.
  if (aFld.FieldType == T::iftTimeStamp && (aMaster == dbOracle || aMaster == dbDB2) && aFld.Precision == 0 &&
      !aFld.ZeroPrecision)
    digits = 6;
  if (aFld.FieldType == T::iftDateTime2 && aFld.Precision == 0 && !aFld.ZeroPrecision) digits = 7;
  // Transact-SQL's DATETIME keeps milliseconds (in steps of 3).
  if (aFld.FieldType == T::iftDateTime && TransactSQLMaster(aMaster) && aFld.Precision == 0) digits = 3;
  if (digits > 6) {
    aWarn("Column " + ColumnLabel(aFld) + ": " + std::to_string(digits) +
          " fractional digits of a second become 6: MySQL keeps no more");
    digits = 6;
  }
  aFld.Precision = digits;
  aFld.ZeroPrecision = false;
}

void MySQLZoneLost(const TFldData& aFld, const std::string& aWas, const std::string& aNow, const TWarn& aWarn) {
  aWarn("Column " + ColumnLabel(aFld) + ": " + aWas + " becomes " + aNow +
        ": MySQL keeps no time zone, values lose their offset");
}

void MapNamedType(TFldData& aFld, const TWarn& aWarn) {
  const std::string name = aFld.DomainName.str();
  switch (NamedBuiltInType(name)) {
    case TNamedType::ntUuid:
      aFld.FieldType = T::iftChar;
      aFld.CharLength = 36;
      break;
    case TNamedType::ntJson:
      aFld.FieldType = T::iftLongText;
      aFld.SetBlobSubTypeIdent("JSON");
      break;
    case TNamedType::ntNetAddress:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 43;
      break;
    case TNamedType::ntMacAddress:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 23;
      break;
    case TNamedType::ntBinaryDouble: aFld.FieldType = T::iftDouble; break;
    case TNamedType::ntBinaryFloat: aFld.FieldType = T::iftFloat; break;
    case TNamedType::ntXml:
    case TNamedType::ntText:
    case TNamedType::ntPoint:
    case TNamedType::ntNone:
      aFld.FieldType = T::iftLongText;
      aWarn("Column " + ColumnLabel(aFld) + ": type " + name + " becomes LONGTEXT: MySQL has no such type, " +
            "the values are kept as their text");
      break;
  }
  aFld.DomainName.clear();
}

void MapToMySQL(TFldData& aFld, const TMySQLSource& aSource, const TWarn& aWarn) {
  // An array is kept as its text: MySQL has no arrays.
  if (!aFld.Rare().ArrayBounds.empty()) {
    aWarn("Column " + ColumnLabel(aFld) + ": the array of " + FieldTypeName(aFld.FieldType) +
          " becomes LONGTEXT: MySQL has no arrays, the values are kept as their text");
    aFld.EditRare().ArrayBounds.clear();
    aFld.FieldType = T::iftLongText;
    aFld.Precision = 0;
    aFld.Scale = 0;
    aFld.CharLength = 0;
    return;
  }
  // A character type of binary data (DB2's FOR BIT DATA) holds bytes.
  if (aFld.ForBitData) {
    aFld.ForBitData = false;
    switch (aFld.FieldType) {
      case T::iftChar: aFld.FieldType = T::iftBinary; break;
      case T::iftVarchar: aFld.FieldType = T::iftVarBinary; break;
      default: aFld.FieldType = T::iftLongBlob; break;
    }
    return;
  }
  switch (aFld.FieldType) {
    case T::iftNumeric: MySQLExact(aFld, "NUMERIC", aWarn); break;
    case T::iftDecimal: MySQLExact(aFld, "DECIMAL", aWarn); break;
    case T::iftNumber:
      // A NUMBER of no precision holds any number, and NUMBER(p, -s) rounds.
      if (aFld.Scale < 0) aFld.Scale = 0;
      MySQLExact(aFld, "NUMBER", aWarn);
      break;
    case T::iftDecFloat:
      aFld.Precision = 0;
      aFld.Scale = 0;
      MySQLExact(aFld, "DECFLOAT", aWarn);
      break;
    case T::iftDoublePrecision:
    case T::iftFloat8: aFld.FieldType = T::iftDouble; break;
    case T::iftFloat4:
    case T::iftReal: aFld.FieldType = T::iftFloat; break;
    case T::iftFloat:
      // MS SQL Server's and Oracle's FLOAT is a double unless its binary
      // digits fit a single; MySQL's FLOAT is a single.
      if (aSource.Type != dbInterBase && (aFld.Precision == 0 || aFld.Precision > 24)) aFld.FieldType = T::iftDouble;
      aFld.Precision = 0;
      break;
    case T::iftNText:
    case T::iftNClob:
    case T::iftDbClob:
      aFld.FieldType = T::iftLongText;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftClob:
    case T::iftLong:
    case T::iftLongVarchar:
    case T::iftText:
      // A text without a limit of its own is MySQL's longest; a CLOB(n) the
      // smallest that holds n.
      aFld.FieldType = MySQLLob(aFld.FieldType == T::iftClob ? aFld.CharLength : 0, true);
      aFld.CharLength = 0;
      break;
    case T::iftNChar:
    case T::iftGraphic:
      aFld.FieldType = T::iftChar;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftImage:
    case T::iftByteA:
    case T::iftLongRaw:
      aFld.FieldType = T::iftLongBlob;
      aFld.CharLength = 0;
      break;
    case T::iftRaw: aFld.FieldType = T::iftVarBinary; break;
    case T::iftNVarChar:
    case T::iftNVarChar2:
    case T::iftVarGraphic:
      // NVARCHAR(MAX) has no length MySQL takes.
      aFld.FieldType = aFld.CharLength <= 0 ? T::iftLongText : T::iftVarchar;
      aFld.CharSet = "utf8mb4";
      break;
    case T::iftVarChar2:
    case T::iftVarchar:
      // VARCHAR(MAX), or PostgreSQL's varchar without a length: any length.
      aFld.FieldType = aFld.CharLength <= 0 ? T::iftLongText : T::iftVarchar;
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
    case T::iftDateTime:
      MySQLFraction(aFld, aSource.Type, aWarn);
      aFld.FieldType = T::iftDateTime;
      break;
    case T::iftDateTimeOffset:
      MySQLFraction(aFld, aSource.Type, aWarn);
      MySQLZoneLost(aFld, "DATETIMEOFFSET", "DATETIME", aWarn);
      aFld.FieldType = T::iftDateTime;
      break;
    case T::iftTimeStampTZ:
      MySQLFraction(aFld, aSource.Type, aWarn);
      MySQLZoneLost(aFld, "TIMESTAMP WITH TIME ZONE", "DATETIME", aWarn);
      aFld.FieldType = T::iftDateTime;
      break;
    case T::iftTimeTZ:
      MySQLFraction(aFld, aSource.Type, aWarn);
      MySQLZoneLost(aFld, "TIME WITH TIME ZONE", "TIME", aWarn);
      aFld.FieldType = T::iftTime;
      break;
    case T::iftTime:
      MySQLFraction(aFld, aSource.Type, aWarn);
      break;
    case T::iftTimeStamp:
      if (aFld.WithTimeZone || aFld.WithLocalTimeZone)
        MySQLZoneLost(aFld, "TIMESTAMP WITH TIME ZONE", "DATETIME", aWarn);
      aFld.WithTimeZone = aFld.WithLocalTimeZone = false;
      MySQLFraction(aFld, aSource.Type, aWarn);
      break;
    case T::iftDate:
      // A dialect 1 DATE and Oracle's DATE hold the time of day as well.
      if (aSource.IBDialect1 || aSource.Type == dbOracle) aFld.FieldType = T::iftDateTime;
      break;
    case T::iftSmallMoney:
      aFld.FieldType = T::iftDecimal;
      aFld.Precision = 10;
      aFld.Scale = 4;
      break;
    case T::iftMoney:
      // PostgreSQL's money keeps cents, MS SQL Server's four digits.
      aFld.FieldType = T::iftDecimal;
      aFld.Precision = 19;
      aFld.Scale = aSource.Type == dbPostgreSQL ? 2 : 4;
      break;
    case T::iftBit:
      // MS SQL Server's BIT is a 0 or 1; PostgreSQL's bit(n) a string of n bits.
      if (aSource.Type == dbPostgreSQL) {
        aFld.Precision = std::max<std::int32_t>(aFld.CharLength, 1);
        aFld.CharLength = 0;
        if (aFld.Precision > 64) {
          aFld.FieldType = T::iftVarchar;
          aFld.CharLength = aFld.Precision;
          aWarn("Column " + ColumnLabel(aFld) + ": bit(" + std::to_string(aFld.Precision) +
                ") becomes VARCHAR: MySQL keeps 64 bits at most");
        }
      } else {
        aFld.FieldType = T::iftTinyInt;
      }
      break;
    case T::iftVarBit:
      aFld.FieldType = T::iftVarchar;
      if (aFld.CharLength <= 0) aFld.FieldType = T::iftLongText;
      aWarn("Column " + ColumnLabel(aFld) + ": bit varying becomes a text of its 0 and 1 digits");
      break;
    case T::iftBoolean:
      aFld.FieldType = T::iftTinyInt;
      aFld.Precision = 1;
      break;
    case T::iftInterval:
    case T::iftIntervalDayToSecond:
    case T::iftIntervalYearToMonth:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 100;
      aFld.Precision = aFld.Scale = 0;
      aWarn("Column " + ColumnLabel(aFld) + ": an interval becomes VARCHAR(100): MySQL has no intervals, " +
            "the values are kept as their text");
      break;
    case T::iftSerial:
    case T::iftInt4: aFld.FieldType = T::iftInteger; break;
    case T::iftBigSerial:
    case T::iftInt8: aFld.FieldType = T::iftBigInt; break;
    case T::iftSmallSerial:
    case T::iftInt2: aFld.FieldType = T::iftSmallInt; break;
    case T::iftOID:
      aFld.FieldType = T::iftInteger;
      aFld.Unsigned = true;
      break;
    case T::iftRowID:
    case T::iftURowID:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 4000;
      break;
    case T::iftBlob:
      if (aSource.IBMaster) {
        aFld.FieldType = aFld.BlobSubType == 1 || aFld.BlobSubTypeIdent() == "TEXT" ? T::iftLongText : T::iftLongBlob;
        aFld.BlobSegSize = 0;
      } else {
        // DB2's BLOB(2M): the smallest MySQL blob that holds it.
        aFld.FieldType = MySQLLob(aFld.CharLength, false);
        aFld.CharLength = 0;
      }
      break;
    case T::iftDomain: MapNamedType(aFld, aWarn); break;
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

// A number in fixed notation with aScale decimals, written from its digits
// (a double would round a DECIMAL(65,30)); empty for one in exponent form or
// of more decimals, which the server rounds.
std::string DecimalText(const std::string& aNumber, std::int32_t aScale) {
  if (aNumber.find_first_of("eE") != std::string::npos) return {};
  std::string s = aNumber;
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  std::size_t point = s.find('.');
  if (point == std::string::npos) {
    point = s.size();
    if (aScale > 0) s += '.';
  }
  const std::size_t decimals = s.size() - std::min(s.size(), point + 1);
  if (decimals > static_cast<std::size_t>(aScale)) return {};
  s.append(static_cast<std::size_t>(aScale) - decimals, '0');
  if (s.starts_with(".")) s.insert(0, "0");
  if (s.starts_with("-.")) s.insert(1, "0");
  return s;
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

bool TrueText(const std::string& aValue) {
  const std::string v = UpperCase(aValue);
  return v == "T" || v == "TRUE" || v == "Y" || v == "YES" || v == "ON" || v == "1";
}
bool FalseText(const std::string& aValue) {
  const std::string v = UpperCase(aValue);
  return v == "F" || v == "FALSE" || v == "N" || v == "NO" || v == "OFF" || v == "0";
}

// The current moment as a time column of aDigits fractional digits takes it.
std::string CurrentTimestamp(std::int32_t aDigits) {
  return aDigits > 0 ? "CURRENT_TIMESTAMP(" + std::to_string(aDigits) + ")" : "CURRENT_TIMESTAMP";
}

// A default in MySQL's words: a value as the column's literal, the current
// moment and the current user as MySQL's expressions. MySQL lets one
// TIMESTAMP column of a table default to the current moment (aCurrentTaken
// tells whether one already does). What MySQL cannot compute is left out,
// and aWarn says so: as a string it would be stored as its words.
// An expression default as the target's server takes one: MariaDB as it
// stands, MySQL 8 in parentheses, MySQL 5.7 not at all (empty).
std::string MySQLExprDefault(const std::string& aExpr, TMySQLModeServer aServer) {
  switch (aServer) {
    case TMySQLModeServer::MariaDB: return aExpr;
    case TMySQLModeServer::MySQL80: return "(" + aExpr + ")";
    case TMySQLModeServer::MySQL57: return {};
  }
  return {};
}

void MySQLDefault(TFldData& aFld, bool& aCurrentTaken, TMySQLModeServer aServer, const TWarn& aWarn) {
  using enum TDefaultKind;
  const std::string was = aFld.DefValue();
  if (was.empty()) return;
  const TDefaultMeaning m = DefaultMeaning(was);
  auto leftOut = [&](const std::string& aWhy) {
    aFld.SetDefValue("");
    aWarn("Column " + ColumnLabel(aFld) + ": the default " + was + " is left out: " + aWhy);
  };
  const bool moment = aFld.FieldType == T::iftTimeStamp || aFld.FieldType == T::iftDateTime;
  const bool boolean = aFld.FieldType == T::iftTinyInt && aFld.Precision == 1;
  switch (m.Kind) {
    case dkNone: aFld.SetDefValue(""); return;
    case dkNull: aFld.SetDefValue("NULL"); return;
    case dkCurrentTimestamp:
      if (!moment) return leftOut("MySQL computes the current moment for time columns only");
      if (aCurrentTaken) return leftOut("MySQL lets one column of a table default to the current moment");
      aFld.SetDefValue(CurrentTimestamp(aFld.Precision) +
                       (m.OnUpdateNow ? " ON UPDATE " + CurrentTimestamp(aFld.Precision) : std::string()));
      aFld.Nullable = false;
      aCurrentTaken = true;
      return;
    case dkCurrentDate:
    case dkCurrentTime:
    case dkCurrentUser: {
      const std::string expr = MySQLExprDefault(
          m.Kind == dkCurrentDate ? "curdate()" : m.Kind == dkCurrentTime ? "curtime()" : "current_user()", aServer);
      if (expr.empty()) return leftOut("MySQL 5.7 takes no expression as a default");
      aFld.SetDefValue(expr);
      return;
    }
    case dkNextValue: aFld.SetDefValue(""); return;  // AUTO_INCREMENT, where MySQL takes it
    case dkExpression: return leftOut("it is no value MySQL can compute as the master does");
    case dkBoolean:
      aFld.SetDefValue(NumericColumn(aFld.FieldType) ? m.Text : QuotedStr(m.Text == "1" ? "true" : "false"));
      return;
    case dkString: {
      // A boolean written as a string ('t', 'false') is MySQL's 1 or 0.
      const std::string value = m.Text.substr(1, m.Text.size() - 2);
      if (boolean && (TrueText(value) || FalseText(value)))
        aFld.SetDefValue(TrueText(value) ? "1" : "0");
      else
        aFld.SetDefValue(m.Text);
      return;
    }
    case dkNumber: break;
  }
  std::string d = m.Text;
  double value;
  const bool number = ParseNumber(d, value);
  if (aFld.FieldType == T::iftDouble && number) {
    const std::string whole = FixedText(value, 0);
    double back;
    if (!whole.empty() && TryParseDouble(whole, back) && back == value) d = whole;
  } else if (aFld.FieldType == T::iftDecimal && number) {
    if (std::string fixed = DecimalText(d, std::max<std::int32_t>(aFld.Scale, 0)); !fixed.empty()) d = fixed;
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
      aFld.CharSet = base.CharSet.str();
      aFld.SetCollation(base.Collation());
      // The sub-type tells a text BLOB from a binary one.
      aFld.BlobSubType = base.BlobSubType;
      aFld.SetBlobSubTypeIdent(base.BlobSubTypeIdent());
      if (aFld.DefValue().empty()) aFld.SetDefValue(base.DefValue());
    }
  // A type of the server's own that the reader keeps by its name is mapped by it.
  if (aFld.FieldType == T::iftDomain) return;
  aFld.DomainName.clear();
  aFld.EditRare().DomainSchema.clear();
}

// MySQL keeps a unique key as its unique index, named as written or after its
// first column (<column>_2 and on where that is taken), as its reader holds
// it: the converted master holds it so too, so that a second comparison
// pairs it with the index the server made.
void UniqueKeysAsIndexes(qor::TObjs& aModel) {
  std::set<std::pair<std::string, std::string>> taken;  // table, index name, in capitals
  for (const auto& entry : aModel.Idx)
    if (const TIdxData* idx = entry.Obj.get()) taken.emplace(UpperCase(idx->TblName), UpperCase(idx->ObjName()));
  std::vector<std::unique_ptr<TIdxData>> added;
  for (int i = aModel.Ctr.Count() - 1; i >= 0; --i) {
    TCtrData* ctr = aModel.Ctr[i];
    if (!ctr || ctr->ctType() != TConstraintType::ctUnique || ctr->Flds.Empty()) continue;
    auto idx = std::make_unique<TIdxData>(&aModel);
    idx->Unique = true;
    idx->TblName = ctr->TblName();
    idx->SetSchema(ctr->Schema());
    if (!ctr->Description().empty()) idx->SetDescription(ctr->Description());
    for (int f = 0; f < ctr->Flds.Count(); ++f) idx->Flds.Add(ctr->Flds.Names(f), nullptr);
    added.push_back(std::move(idx));
    aModel.RemoveDepend(ctr);
    // The names are given in the tables' order below; the key's own name is kept.
    added.back()->SetObjName(ctr->ObjName());
    aModel.Ctr.Delete(i);
  }
  std::reverse(added.begin(), added.end());
  for (auto& idx : added)
    if (!idx->ObjName().empty()) taken.emplace(UpperCase(idx->TblName), UpperCase(idx->ObjName()));
  for (auto& idx : added) {
    if (!idx->ObjName().empty()) continue;
    const std::string table = UpperCase(idx->TblName);
    const std::string base = idx->Flds.Names(0);
    std::string name = base;
    for (int n = 2; taken.contains({table, UpperCase(name)}); ++n) name = base + "_" + std::to_string(n);
    taken.emplace(table, UpperCase(name));
    idx->SetObjName(name);
  }
  for (auto& idx : added) aModel.AddObj(std::move(idx));
}

// MySQL makes an index for each foreign key whose columns lead no index or
// key of the table, named after the key (or its first column where it has
// no name), and keeps it: the converted master holds it as well, so that
// a second comparison does not drop it (the server refuses that).
void AddForeignKeyIndexes(qor::TObjs& aModel) {
  std::set<std::pair<std::string, std::string>> led;  // table, columns joined
  auto columns = [](const TOwnedNamedList<TFldData>& aFlds, int aCount) {
    std::string s;
    for (int i = 0; i < aCount; ++i) s += UpperCase(aFlds.Names(i)) + ",";
    return s;
  };
  auto lead = [&](const std::string& aTable, const TOwnedNamedList<TFldData>& aFlds) {
    for (int n = 1; n <= aFlds.Count(); ++n) led.emplace(aTable, columns(aFlds, n));
  };
  for (const auto& entry : aModel.Idx)
    if (const TIdxData* idx = entry.Obj.get(); idx && !idx->CompExclude) lead(idx->TblName, idx->Flds);
  for (const auto& entry : aModel.Ctr)
    if (const TCtrData* ctr = entry.Obj.get();
        ctr && (ctr->ctType() == TConstraintType::ctPKey || ctr->ctType() == TConstraintType::ctUnique))
      lead(ctr->TblName(), ctr->Flds);
  std::vector<std::unique_ptr<TIdxData>> added;
  for (const auto& entry : aModel.Ctr) {
    const TCtrData* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctFKey || ctr->Flds.Empty()) continue;
    if (!led.emplace(ctr->TblName(), columns(ctr->Flds, ctr->Flds.Count())).second) continue;
    auto idx = std::make_unique<TIdxData>(&aModel);
    idx->SetObjName(ctr->ObjName().empty() ? ctr->Flds.Names(0) : ctr->ObjName());
    idx->TblName = ctr->TblName();
    for (int i = 0; i < ctr->Flds.Count(); ++i) idx->Flds.Add(ctr->Flds.Names(i), nullptr);
    added.push_back(std::move(idx));
  }
  for (auto& idx : added) aModel.AddObj(std::move(idx));
  // An unnamed foreign key takes the name the server gives it,
  // <table>_ibfk_<n> in the table's order, as MySQL's reader names it.
  std::map<std::string, int> numbers;
  for (const auto& entry : aModel.Ctr)
    if (TCtrData* ctr = entry.Obj.get(); ctr && ctr->ctType() == TConstraintType::ctFKey && ctr->ObjName().empty())
      ctr->SetObjName(ctr->TblName() + "_ibfk_" + std::to_string(++numbers[ctr->TblName()]));
}


// A PostgreSQL condition without its casts of literals ((0)::numeric is 0,
// 'a'::text is 'a'): MySQL compares a literal with a column as the column's
// type. Empty when a cast of anything else, an array or a schema-qualified
// type is left, whose meaning MySQL has no words for.
std::optional<std::string> WithoutLiteralCasts(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  auto nameByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Where the last literal, or a parenthesized number, began in out.
  std::size_t castable = std::string::npos;
  bool parenNumber = false;
  for (std::size_t i = 0; i < aText.size();) {
    const char c = aText[i];
    if (c == '\'' || c == '`' || c == '"') {
      const std::size_t from = i++;
      while (i < aText.size() && !(aText[i] == c && (i + 1 >= aText.size() || aText[i + 1] != c))) i += aText[i] == c ? 2 : 1;
      i = std::min(i + 1, aText.size());
      castable = c == '\'' ? out.size() : std::string::npos;
      parenNumber = false;
      out.append(aText.substr(from, i - from));
      continue;
    }
    if (c == '(') {
      // (0), (-1.5): a number the server writes in parentheses before a cast.
      std::size_t k = i + 1;
      if (k < aText.size() && aText[k] == '-') ++k;
      const std::size_t digits = k;
      while (k < aText.size() && (std::isdigit(static_cast<unsigned char>(aText[k])) || aText[k] == '.')) ++k;
      if (k > digits && k < aText.size() && aText[k] == ')' && aText.substr(k + 1, 2) == "::") {
        castable = out.size();
        parenNumber = true;
        out.append(aText.substr(i, k + 1 - i));
        i = k + 1;
        continue;
      }
    }
    if (c == ':' && aText.substr(i, 2) == "::") {
      if (castable == std::string::npos) return std::nullopt;
      i += 2;
      // The type: one or more words (character varying, timestamp with time
      // zone), each maybe quoted, then its modifiers.
      bool word = true;
      while (word) {
        while (i < aText.size() && aText[i] == ' ') ++i;
        if (i < aText.size() && (aText[i] == '"' || aText[i] == '`')) {
          const std::size_t close = aText.find(aText[i], i + 1);
          if (close == std::string_view::npos) return std::nullopt;
          i = close + 1;
        } else {
          const std::size_t from = i;
          while (i < aText.size() && nameByte(aText[i])) ++i;
          if (i == from) return std::nullopt;
        }
        if (i < aText.size() && aText[i] == '.') return std::nullopt;
        std::size_t k = i;
        while (k < aText.size() && aText[k] == ' ') ++k;
        std::size_t end = k;
        while (end < aText.size() && nameByte(aText[end])) ++end;
        const std::string next = UpperCase(std::string(aText.substr(k, end - k)));
        word = next == "VARYING" || next == "PRECISION" || next == "WITH" || next == "WITHOUT" || next == "TIME" ||
               next == "ZONE";
        if (word) i = k;
      }
      if (i < aText.size() && aText[i] == '(') {
        const std::size_t close = aText.find(')', i);
        if (close == std::string_view::npos) return std::nullopt;
        i = close + 1;
      }
      if (i < aText.size() && aText[i] == '[') return std::nullopt;
      if (parenNumber) {
        // (0) is 0 again.
        out.erase(out.size() - 1);
        out.erase(castable, 1);
      }
      castable = std::string::npos;
      parenNumber = false;
      continue;
    }
    if (c != ' ') {
      castable = std::string::npos;
      parenNumber = false;
    }
    out += c;
    ++i;
  }
  return out;
}

// PostgreSQL's checks in MySQL's words, where they have them; each other is
// left out, named through aWarn.
void ChecksOfPostgreSQL(qor::TObjs& aModel, const TWarn& aWarn) {
  for (auto& entry : aModel.Ctr) {
    TCtrData* ctr = entry.Obj.get();
    if (!ctr || ctr->CompExclude || ctr->ctType() != TConstraintType::ctCheck) continue;
    const std::optional<std::string> body = ctr->Exclusion ? std::nullopt : WithoutLiteralCasts(ctr->Body());
    if (body) {
      if (*body != ctr->Body()) ctr->SetBody(*body);
      continue;
    }
    ctr->CompExclude = true;
    aWarn("Check " + QualifiedName(ctr->Schema(), ctr->ObjName()) + " of " + ctr->TblName() +
          " is left out of the conversion to MySQL: " + (ctr->Exclusion ? "MySQL has no exclusion constraints"
                                                                         : "its condition casts a value as MySQL cannot") +
          ": " + ctr->Body());
  }
}

}  // namespace

void TSorvane::ConvertMasterToMySQL() {
  BeginConversion("Convert master-database to MySQL-database...",
                  {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  WarnNotCarried(*m, "MySQL", {coFunction, coGenerator, coException, coView, coProcedure, coTrigger});
  const TWarn warn = [this](const std::string& aText) { AddConversionWarning(aText); };
  const TMySQLModeServer server = MySQLModeServerOf(TObjs(), nullptr);
  TMySQLSource source;
  source.Type = masterType;
  source.IBMaster = masterType == dbInterBase;
  source.IBDialect1 = source.IBMaster && m->IBServerOptions().IBDatabaseOptions().DBSQLDialect == 1;
  // MySQL indexes columns (and column prefixes) only, over every row.
  FitIndexes(*m, {.FullText = true}, false, "MySQL", warn);
  LeaveOutComputedColumns(*m, "MySQL", warn);
  if (masterType == dbPostgreSQL) ChecksOfPostgreSQL(*m, warn);
  // The columns that lead a key or an index: MySQL counts only there
  // (AUTO_INCREMENT needs one).
  std::set<std::pair<const TTblData*, std::string>> leading;
  for (const auto& entry : m->Ctr)
    if (const TCtrData* ctr = entry.Obj.get(); ctr && !ctr->Flds.Empty() &&
        (ctr->ctType() == TConstraintType::ctPKey || ctr->ctType() == TConstraintType::ctUnique))
      leading.emplace(FindTable(*m, ctr->Schema(), ctr->TblName()), UpperCase(ctr->Flds.Names(0)));
  for (const auto& entry : m->Idx)
    if (const TIdxData* idx = entry.Obj.get(); idx && !idx->CompExclude && !idx->Flds.Empty())
      leading.emplace(FindTable(*m, idx->Schema(), idx->TblName), UpperCase(idx->Flds.Names(0)));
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
    bool currentTaken = false, counterTaken = false;
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      const bool keyLeader = leading.contains({tbl, UpperCase(fld.ObjName())});
      if (const std::string colName = MySQLName(fld.ObjName()); colName != fld.ObjName()) {
        fld.SetObjName(colName);
        col.Name = colName;
      }
      if (fld.OwnName != name) fld.OwnName = name;
      fld.SetBody("");
      if (!fld.Rare().GeneratedAs.empty()) fld.EditRare().GeneratedAs = "";
      // An enum type of PostgreSQL is MySQL's ENUM of the same labels.
      if (const TDmnData* e = EnumDomain(*m, fld)) {
        fld.FieldType = T::iftEnum;
        fld.DomainName.clear();
        fld.EditRare().DomainSchema.clear();
        std::vector<std::string> labels;
        for (const std::string& label : e->PGOptions->EnumLabels)
          labels.push_back(QuotedStr(label));
        fld.EditRare().EnumValues = labels;
      }
      FoldDomain(fld, *m);
      NormalizeColumnDefault(fld, masterType, false);
      // A counter of the master (serial, identity, AUTO_INCREMENT, a
      // sequence's next value) is MySQL's AUTO_INCREMENT: one a table, on
      // a column that leads a key.
      const bool counter = fld.FieldType == T::iftSerial || fld.FieldType == T::iftBigSerial ||
                           fld.FieldType == T::iftSmallSerial || fld.Identity || fld.AutoInc ||
                           DefaultMeaning(fld.DefValue()).Kind == TDefaultKind::dkNextValue;
      fld.Identity = false;
      fld.Generated = '\0';
      fld.AutoInc = false;
      fld.CharSet.clear();
      fld.SetCollation({});
      MapToMySQL(fld, source, warn);
      if (counter) {
        if (keyLeader && !counterTaken) {
          fld.AutoInc = true;
          fld.Nullable = false;
          counterTaken = true;
        } else {
          warn("Column " + ColumnLabel(fld) + ": its counter is not carried: MySQL counts one column of a " +
               "table, which leads a key");
        }
      }
      if (fld.FieldType == T::iftTimeStamp) {
        const TDefaultKind kind = DefaultMeaning(fld.DefValue()).Kind;
        if (currentTaken || kind != TDefaultKind::dkCurrentTimestamp) fld.FieldType = T::iftDateTime;
      }
      if (fld.FieldType == T::iftVarchar || fld.FieldType == T::iftChar) fld.Precision = fld.CharLength;
      MySQLDefault(fld, currentTaken, server, warn);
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

  UniqueKeysAsIndexes(*m);
  AddForeignKeyIndexes(*m);

  m->SetDatabaseType(dbMySQL);
  RefileByKey(m->Ctr);
  RefileByKey(m->Idx);
}

}  // namespace qor
