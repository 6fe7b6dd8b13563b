// Conversion of the master model to InterBase/Firebird: names cut to the
// server's length, types and defaults of the other dialects mapped.
#include "model/convert/qorSorvane_Convert.h"

#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;
using V = TIBSQLServerVersionType;

namespace {

// What every column conversion needs to know of the two sides.
struct TIBTarget {
  TDatabaseType Master = dbAbstract;
  bool MSSQLMaster = false;
  std::string Unicode;  // the target's Unicode character set
  V Version = V::st_Firebird_25;
  TIBSQLDialectType Dialect = 3;
  bool Live = false;  // the target model was read from a database
  std::string DBCharSet;
  std::function<void(const std::string&)> Warn;  // names a mapping that changes values

  // Firebird 3 brought BOOLEAN and identity columns, Firebird 4 time zones,
  // DECFLOAT and exact numbers of 38 digits.
  bool Booleans() const { return Version == V::st_Firebird_30 || Version == V::st_Firebird_40; }
  bool Identity() const { return Booleans(); }
  bool Zones() const { return Version == V::st_Firebird_40; }
  int MaxDigits() const { return Version == V::st_Firebird_40 ? 38 : 18; }
  void Say(const TFldData& aFld, const std::string& aText) const {
    if (Warn) Warn("Column " + ColumnLabel(aFld) + ": " + aText);
  }
};

// A name as Firebird's DDL writes it.
std::string IBName(const std::string& aName, const TIBTarget& aTarget) {
  return QuoteIdentFor(aName, dbInterBase, aTarget.Version, aTarget.Dialect);
}

// The character set of another dialect that Firebird names otherwise:
// MySQL's latin1 is Windows' code page 1252 (it holds the euro sign),
// its utf8mb3 and utf8mb4 are Unicode. Empty: none Firebird has.
std::string IBCharSetOf(const std::string& aCharSet, const TIBTarget& aTarget) {
  const std::string cs = LowerCase(Trim(aCharSet));
  if (cs.starts_with("utf8") || cs == "utf-8" || cs == "ucs2" || cs == "utf16" || cs == "utf16le" || cs == "utf32" ||
      cs == "unicode_fss")
    return aTarget.Unicode;
  static const std::pair<std::string_view, std::string_view> kSets[] = {
      {"latin1", "WIN1252"},   {"cp1252", "WIN1252"},  {"latin2", "ISO8859_2"},  {"cp1250", "WIN1250"},
      {"cp1251", "WIN1251"},   {"cp1256", "WIN1256"},  {"cp1257", "WIN1257"},    {"greek", "ISO8859_7"},
      {"hebrew", "ISO8859_8"}, {"latin5", "ISO8859_9"}, {"latin7", "ISO8859_13"}, {"koi8r", "KOI8R"},
      {"koi8u", "KOI8U"},      {"ascii", "ASCII"},     {"binary", "OCTETS"},     {"sjis", "SJIS_0208"},
      {"ujis", "EUCJ_0208"},   {"gbk", "GBK"},         {"gb2312", "GB_2312"},    {"gb18030", "GB18030"},
      {"big5", "BIG_5"},       {"euckr", "KSC_5601"},  {"cp850", "DOS850"},      {"cp852", "DOS852"},
      {"cp866", "DOS866"},     {"tis620", "TIS620"},   {"cp932", "CP943C"}};
  for (const auto& [from, to] : kSets)
    if (cs == from) return std::string(to);
  // Firebird's own names (a Firebird master, an InterBase script) stay.
  static const std::string_view kOwn[] = {"none", "octets", "ascii", "win125", "iso8859_", "dos", "koi8",
                                          "sjis_0208", "eucj_0208", "ksc_5601", "big_5", "gb_2312", "gbk",
                                          "cp943c", "gb18030", "tis620", "cyrl", "next"};
  for (std::string_view own : kOwn)
    if (cs.starts_with(own)) return UpperCase(aCharSet);
  return {};
}

void ToBlob(TFldData& aFld, std::int32_t aSubType) {
  aFld.FieldType = T::iftBlob;
  aFld.BlobSubType = aSubType;
  aFld.CharLength = 0;
  aFld.Precision = 0;
  aFld.Scale = 0;
}

int BytesPerChar(const std::string& aCharSet);

// A text of its length in characters, or a BLOB of text where no length is
// given or the server's 32765 bytes do not hold it (by the bytes a character
// of its set, else of the database's, takes).
void ToText(TFldData& aFld, T aType, const std::string& aCharSet, const TIBTarget& aTarget) {
  aFld.CharSet = aCharSet;
  const std::string& charSet = aCharSet.empty() ? aTarget.DBCharSet : aCharSet;
  const int perChar = charSet.empty() ? 4 : BytesPerChar(charSet);
  if (aFld.CharLength <= 0 || static_cast<std::int64_t>(aFld.CharLength) * perChar > 32765) {
    ToBlob(aFld, 1);
    return;
  }
  aFld.FieldType = aType;
  aFld.Precision = 0;
  aFld.Scale = 0;
}

// Bytes of a fixed or varying length: Firebird keeps them in a text of the
// OCTETS character set, or in a binary BLOB.
void ToBytes(TFldData& aFld, bool aFixed) {
  if (aFld.CharLength <= 0 || aFld.CharLength > 32765) {
    ToBlob(aFld, 0);
    aFld.CharSet.clear();
    return;
  }
  aFld.FieldType = aFixed ? T::iftChar : T::iftVarchar;
  aFld.CharSet = "OCTETS";
  aFld.Precision = 0;
  aFld.Scale = 0;
}

// An exact number as Firebird keeps it: one without precision holds any
// number, which a DOUBLE PRECISION comes nearest; one of more digits than
// the server keeps is cut to them, which the warning names.
void ToExact(TFldData& aFld, const std::string& aWas, const TIBTarget& aTarget) {
  if (aFld.Scale < 0) aFld.Scale = 0;
  if (aFld.Precision <= 0) {
    aFld.FieldType = T::iftDoublePrecision;
    aFld.Scale = 0;
    aTarget.Say(aFld, aWas + " without precision becomes DOUBLE PRECISION: values keep 15 significant digits");
    return;
  }
  const T type = aFld.FieldType == T::iftDecimal ? T::iftDecimal : T::iftNumeric;
  aFld.FieldType = type;
  if (aFld.Precision > aTarget.MaxDigits()) {
    const std::int32_t scale = std::min<std::int32_t>(aFld.Scale, aTarget.MaxDigits());
    aTarget.Say(aFld, aWas + "(" + std::to_string(aFld.Precision) + "," + std::to_string(aFld.Scale) + ") becomes " +
                          (type == T::iftDecimal ? "DECIMAL(" : "NUMERIC(") + std::to_string(aTarget.MaxDigits()) +
                          "," + std::to_string(scale) + "): the server keeps " +
                          std::to_string(aTarget.MaxDigits()) + " digits, larger values do not fit");
    aFld.Precision = aTarget.MaxDigits();
    aFld.Scale = scale;
  }
}

void ZoneLost(TFldData& aFld, const std::string& aWas, T aNow, const TIBTarget& aTarget) {
  aFld.WithTimeZone = aFld.WithLocalTimeZone = false;
  aFld.FieldType = aNow;
  aTarget.Say(aFld, aWas + " becomes " + (aNow == T::iftTime ? "TIME" : "TIMESTAMP") +
                        ": Firebird 3 keeps no time zone, values lose their offset");
}

// A type of the server's own that the master's reader keeps by its name.
void MapNamedType(TFldData& aFld) {
  const std::string name = aFld.DomainName.str();
  switch (NamedBuiltInType(name)) {
    case TNamedType::ntUuid:
      // The text form, as the master's server writes a uuid.
      aFld.FieldType = T::iftChar;
      aFld.CharLength = 36;
      break;
    case TNamedType::ntNetAddress:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 43;
      break;
    case TNamedType::ntMacAddress:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 23;
      break;
    case TNamedType::ntBinaryDouble: aFld.FieldType = T::iftDoublePrecision; break;
    case TNamedType::ntBinaryFloat: aFld.FieldType = T::iftFloat; break;
    case TNamedType::ntJson:
    case TNamedType::ntXml:
    case TNamedType::ntText: ToBlob(aFld, 1); break;
    case TNamedType::ntPoint:
    case TNamedType::ntNone:
      // An enum type is a domain of its own (EnumDomainToIB).
      return;
  }
  aFld.DomainName.clear();
  aFld.EditRare().DomainSchema.clear();
}

// The type mapping; the collation goes (the collations of the other
// dialects mean nothing here).
void MapToIB(TFldData& aFld, const TIBTarget& aTarget) {
  const T was = aFld.FieldType;
  // The character set by its Firebird name first: the length a text takes depends on it.
  if (!aFld.CharSet.empty() && aFld.CharSet.str() != "OCTETS") {
    const std::string cs = IBCharSetOf(aFld.CharSet.str(), aTarget);
    if (cs.empty())
      aTarget.Say(aFld, "the character set " + aFld.CharSet.str() + " becomes the database's own: Firebird has none " +
                            "of that name");
    aFld.CharSet = cs;
  }
  // An array is kept as its text: the other dialects' arrays are no Firebird arrays.
  if (!aFld.Rare().ArrayBounds.empty()) {
    aTarget.Say(aFld, "the array of " + FieldTypeName(aFld.FieldType) +
                          " becomes BLOB SUB_TYPE 1: the values are kept as their text");
    aFld.EditRare().ArrayBounds.clear();
    ToBlob(aFld, 1);
    aFld.DomainName.clear();
    aFld.SetCollation({});
    return;
  }
  // A character type of binary data (DB2's FOR BIT DATA) holds bytes.
  if (aFld.ForBitData) {
    aFld.ForBitData = false;
    if (aFld.FieldType == T::iftChar || aFld.FieldType == T::iftVarchar)
      ToBytes(aFld, aFld.FieldType == T::iftChar);
    else
      ToBlob(aFld, 0);
    aFld.SetCollation({});
    return;
  }
  switch (aFld.FieldType) {
    case T::iftNVarChar:
    case T::iftNVarChar2:
    case T::iftVarGraphic: ToText(aFld, T::iftVarchar, aTarget.Unicode, aTarget); break;
    case T::iftVarchar:
    case T::iftVarChar2: ToText(aFld, T::iftVarchar, aFld.CharSet.str(), aTarget); break;
    case T::iftNChar:
    case T::iftGraphic:
    case T::iftNationalChar: ToText(aFld, T::iftChar, aTarget.Unicode, aTarget); break;
    case T::iftText:
    case T::iftTinyText:
    case T::iftMediumText:
    case T::iftLongText:
    case T::iftClob:
    case T::iftLong:
    case T::iftLongVarchar: ToBlob(aFld, 1); break;
    case T::iftNText:
    case T::iftNClob:
    case T::iftDbClob:
    case T::iftXml:
      ToBlob(aFld, 1);
      aFld.CharSet = aTarget.Unicode;
      break;
    case T::iftSqlVariant:
      ToBlob(aFld, 1);
      aTarget.Say(aFld, "SQL_VARIANT becomes BLOB SUB_TYPE 1: the values are kept as their text");
      break;
    case T::iftMoney:
      // PostgreSQL's money keeps cents, MS SQL Server's four digits.
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 18;
      aFld.Scale = aTarget.Master == dbPostgreSQL ? 2 : 4;
      break;
    case T::iftSmallMoney:
      aFld.FieldType = T::iftNumeric;
      aFld.Precision = 9;
      aFld.Scale = 4;
      break;
    case T::iftBit:
      if (aTarget.Master == dbPostgreSQL) {
        // PostgreSQL's bit(n) is a string of n bits.
        aFld.FieldType = T::iftVarchar;
        aFld.CharLength = std::max<std::int32_t>(aFld.CharLength, 1);
        aTarget.Say(aFld, "bit(" + std::to_string(aFld.CharLength) + ") becomes a text of its 0 and 1 digits");
        break;
      }
      if (aTarget.Master == dbMySQL) {
        // MySQL's BIT(n) holds n bits as a number; its default b'101' is that number.
        const std::int32_t bits = std::max<std::int32_t>({aFld.Precision, aFld.CharLength, 1});
        aFld.FieldType = bits <= 15 ? T::iftSmallInt : bits <= 31 ? T::iftInteger : T::iftBigInt;
        aFld.Precision = aFld.CharLength = 0;
        if (bits == 64) aTarget.Say(aFld, "BIT(64) becomes BIGINT: values with the highest bit set become negative");
        if (const std::string def = Trim(aFld.DefValue());
            def.size() >= 3 && (def[0] == 'b' || def[0] == 'B') && def[1] == '\'' && def.back() == '\'') {
          unsigned long long value = 0;
          for (char c : def.substr(2, def.size() - 3)) value = value * 2 + (c == '1' ? 1 : 0);
          aFld.SetDefValue(std::to_string(static_cast<long long>(value)));
        }
        break;
      }
      aFld.FieldType = T::iftSmallInt;
      // A BIT default is a number in parentheses as often as not: it is
      // judged without them.
      if (!aFld.DefValue().empty() && !IsIntegerText(WithoutParens(aFld.DefValue()))) aFld.SetDefValue("");
      break;
    case T::iftVarBit:
      aFld.FieldType = T::iftVarchar;
      if (aFld.CharLength <= 0) ToBlob(aFld, 1);
      aTarget.Say(aFld, "bit varying becomes a text of its 0 and 1 digits");
      break;
    case T::iftDateTime2:
      if (aFld.Precision > 4 || (aFld.Precision == 0 && !aFld.ZeroPrecision))
        aTarget.Say(aFld, std::to_string(aFld.Precision > 0 ? aFld.Precision : 7) +
                              " fractional digits of a second become 4: Firebird keeps no more");
      aFld.Precision = 0;
      aFld.ZeroPrecision = false;
      aFld.FieldType = T::iftTimeStamp;
      break;
    case T::iftDateTime:
    case T::iftSmallDateTime:
      aFld.Precision = 0;
      aFld.FieldType = T::iftTimeStamp;
      break;
    case T::iftDateTimeOffset:
      if (aTarget.Zones()) {
        aFld.FieldType = T::iftTimeStamp;
        aFld.WithTimeZone = true;
      } else {
        ZoneLost(aFld, "DATETIMEOFFSET", T::iftTimeStamp, aTarget);
      }
      break;
    case T::iftTimeStampTZ:
    case T::iftTimeTZ:
    case T::iftTimeStamp:
    case T::iftTime: {
      const bool time = aFld.FieldType == T::iftTime || aFld.FieldType == T::iftTimeTZ;
      const bool zoned = aFld.FieldType == T::iftTimeStampTZ || aFld.FieldType == T::iftTimeTZ || aFld.WithTimeZone ||
                         aFld.WithLocalTimeZone;
      aFld.FieldType = time ? T::iftTime : T::iftTimeStamp;
      aFld.WithLocalTimeZone = false;
      if (zoned && !aTarget.Zones())
        ZoneLost(aFld, time ? "TIME WITH TIME ZONE" : "TIMESTAMP WITH TIME ZONE", aFld.FieldType, aTarget);
      else
        aFld.WithTimeZone = zoned;
      // Firebird keeps a ten-thousandth of a second, and no precision.
      std::int32_t digits = aFld.Precision;
      if (digits == 0 && !aFld.ZeroPrecision)
        digits = std::max<std::int32_t>(DialectTraits(aTarget.Master).TimeFractionByDefault, 0);
      if ((aTarget.Master == dbOracle || aTarget.Master == dbDB2) && !time && aFld.Precision == 0 &&
          !aFld.ZeroPrecision)
        digits = 6;
      if (digits > 4)
        aTarget.Say(aFld, std::to_string(digits) + " fractional digits of a second become 4: Firebird keeps no more");
      aFld.Precision = 0;
      aFld.ZeroPrecision = false;
      break;
    }
    case T::iftDate:
      // Oracle's DATE holds the time of day as well.
      if (aTarget.Master == dbOracle) aFld.FieldType = T::iftTimeStamp;
      break;
    case T::iftBoolean:
      if (!aTarget.Booleans()) aFld.FieldType = T::iftSmallInt;
      break;
    case T::iftTinyInt:
    case T::iftInt2:
    case T::iftSmallSerial: aFld.FieldType = T::iftSmallInt; break;
    case T::iftMediumInt:
    case T::iftInt4:
    case T::iftSerial: aFld.FieldType = T::iftInteger; break;
    case T::iftInt8:
    case T::iftBigSerial:
    case T::iftOID: aFld.FieldType = T::iftBigInt; break;
    case T::iftYear: aFld.FieldType = T::iftSmallInt; break;
    case T::iftReal:
    case T::iftFloat4: aFld.FieldType = T::iftFloat; break;
    case T::iftDouble:
    case T::iftFloat8: aFld.FieldType = T::iftDoublePrecision; break;
    case T::iftFloat:
      // MS SQL Server's and Oracle's FLOAT is a double unless its binary
      // digits fit a single.
      if (aTarget.Master != dbMySQL && (aFld.Precision == 0 || aFld.Precision > 24))
        aFld.FieldType = T::iftDoublePrecision;
      aFld.Precision = 0;
      break;
    case T::iftNumeric: ToExact(aFld, "NUMERIC", aTarget); break;
    case T::iftDecimal: ToExact(aFld, "DECIMAL", aTarget); break;
    case T::iftNumber: ToExact(aFld, "NUMBER", aTarget); break;
    case T::iftDecFloat:
      if (!aTarget.Zones()) {
        const std::string digits = aFld.Precision > 0 ? "(" + std::to_string(aFld.Precision) + ")" : "";
        aFld.FieldType = T::iftDoublePrecision;
        aFld.Precision = aFld.Scale = 0;
        aTarget.Say(aFld, "DECFLOAT" + digits + " becomes DOUBLE PRECISION: values keep 15 significant digits");
      }
      break;
    case T::iftBinary: ToBytes(aFld, true); break;
    case T::iftRaw: ToBytes(aFld, false); break;
    case T::iftVarBinary:
    case T::iftImage:
    case T::iftTinyBlob:
    case T::iftMediumBlob:
    case T::iftLongBlob:
    case T::iftByteA:
    case T::iftLongRaw:
    case T::iftLongBinary: ToBlob(aFld, 0); break;
    case T::iftBlob:
      // DB2's BLOB(2M), Oracle's and MySQL's BLOB: a binary BLOB of any length.
      ToBlob(aFld, aFld.BlobSubType);
      break;
    case T::iftUniqueIdent:
    case T::iftGuid:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 38;
      break;
    case T::iftSysName:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 256;
      aFld.CharSet = aTarget.Unicode;
      break;
    case T::iftRowID:
    case T::iftURowID:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 4000;
      break;
    case T::iftInterval:
    case T::iftIntervalDayToSecond:
    case T::iftIntervalYearToMonth:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 100;
      aFld.Precision = aFld.Scale = 0;
      aTarget.Say(aFld, "an interval becomes VARCHAR(100): Firebird has no intervals, the values are kept as their "
                        "text");
      break;
    case T::iftEnum:
    case T::iftSet: {
      // The labels as a text that holds the longest (a SET all of them);
      // an ENUM's check over its labels is made with the table's constraints.
      std::int32_t length = 1;
      for (const std::string& value : aFld.Rare().EnumValues) {
        // Each label with its quotes; a SET's labels with commas between.
        const auto size = static_cast<std::int32_t>(value.size() >= 2 && value.front() == '\'' ? value.size() - 2
                                                                                               : value.size());
        length = aFld.FieldType == T::iftSet ? length + size + 1 : std::max(length, size);
      }
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = length;
      break;
    }
    case T::iftDomain: MapNamedType(aFld); break;
    default: break;
  }
  // An unsigned integer takes the next wider type, which holds every value;
  // Firebird has none wider than BIGINT.
  if (aFld.Unsigned) {
    aFld.Unsigned = false;
    if (was == T::iftTinyInt) aFld.FieldType = T::iftSmallInt;
    else if (aFld.FieldType == T::iftSmallInt && was != T::iftYear) aFld.FieldType = T::iftInteger;
    else if (aFld.FieldType == T::iftInteger && was != T::iftMediumInt) aFld.FieldType = T::iftBigInt;
    else if (aFld.FieldType == T::iftBigInt)
      aTarget.Say(aFld, "BIGINT UNSIGNED becomes BIGINT: values above 9223372036854775807 do not fit");
  }
  aFld.SetCollation({});
}

// A default in Firebird's words: a value as the column's literal, the
// current moment, date, time and user as Firebird's context variables. What
// Firebird cannot compute is left out, and the warning says so: as a string
// it would be stored as its words.
void IBDefault(TFldData& aFld, const TIBTarget& aTarget) {
  using enum TDefaultKind;
  const std::string was = aFld.DefValue();
  if (was.empty()) return;
  const TDefaultMeaning m = DefaultMeaning(was);
  // MySQL's ON UPDATE CURRENT_TIMESTAMP: Firebird sets a value on update only in a trigger.
  if (m.OnUpdateNow)
    aTarget.Say(aFld, "ON UPDATE CURRENT_TIMESTAMP is not carried: Firebird sets a value on update only in a trigger");
  auto leftOut = [&](const std::string& aWhy) {
    aFld.SetDefValue("");
    aTarget.Say(aFld, "the default " + was + " is left out: " + aWhy);
  };
  const bool old = aTarget.Version == V::st_InterBase_4x || aTarget.Version == V::st_InterBase_5x;
  const bool boolean = aFld.FieldType == T::iftBoolean;
  switch (m.Kind) {
    case dkNone: aFld.SetDefValue(""); return;
    case dkNull: aFld.SetDefValue("NULL"); return;
    case dkCurrentTimestamp:
    case dkCurrentDate:
    case dkCurrentTime: {
      // Cut to what the column holds; InterBase 4 and 5 know 'NOW' only.
      const T type = aFld.FieldType;
      // A column of a domain has the domain's type, which the server judges.
      if (type != T::iftDate && type != T::iftTime && type != T::iftTimeStamp && type != T::iftDomain)
        return leftOut("Firebird computes the current moment for time columns only");
      if (old) return aFld.SetDefValue("'NOW'");
      if (type == T::iftDate || m.Kind == dkCurrentDate) return aFld.SetDefValue("CURRENT_DATE");
      if (type == T::iftTime || m.Kind == dkCurrentTime) return aFld.SetDefValue("CURRENT_TIME");
      return aFld.SetDefValue("CURRENT_TIMESTAMP");
    }
    case dkCurrentUser: aFld.SetDefValue("CURRENT_USER"); return;
    case dkNextValue: aFld.SetDefValue(""); return;  // an identity column, where the server has them
    case dkExpression:
      if (UpperCase(Trim(m.Text)) == "NEWID()") {
        aFld.SetDefValue("");
        return;
      }
      return leftOut("it is no value Firebird can compute as the master does");
    case dkBoolean:
      aFld.SetDefValue(boolean ? (m.Text == "1" ? "TRUE" : "FALSE") : m.Text);
      return;
    case dkString: {
      const std::string value = UpperCase(m.Text.substr(1, m.Text.size() - 2));
      // A number written as a string ('0') is the number a numeric column takes.
      const T type = aFld.FieldType;
      if ((type == T::iftSmallInt || type == T::iftInteger || type == T::iftBigInt || type == T::iftNumeric ||
           type == T::iftDecimal || type == T::iftFloat || type == T::iftDoublePrecision) &&
          NumberText(value))
        return aFld.SetDefValue(value);
      if (boolean && (value == "T" || value == "TRUE" || value == "1" || value == "Y" || value == "YES"))
        aFld.SetDefValue("TRUE");
      else if (boolean && (value == "F" || value == "FALSE" || value == "0" || value == "N" || value == "NO"))
        aFld.SetDefValue("FALSE");
      else
        aFld.SetDefValue(m.Text);
      return;
    }
    case dkNumber:
      if (boolean) return aFld.SetDefValue(m.Text == "0" ? "FALSE" : "TRUE");
      aFld.SetDefValue(m.Text);
      return;
  }
}

int BytesPerChar(const std::string& aCharSet) {
  const std::string cs = UpperCase(aCharSet);
  if (cs == "UTF8" || cs == "GB18030") return 4;
  if (cs == "UNICODE_FSS") return 3;
  if (cs == "SJIS_0208" || cs == "EUCJ_0208" || cs == "KSC_5601" || cs == "BIG_5" || cs == "GB_2312" ||
      cs == "CP943C" || cs == "GBK")
    return 2;
  return 1;
}

// The storage length the target reads for a column of this type: as its
// script parser does (the declared length of the length types, nothing for
// the others), or as the server stores it in RDB$FIELD_LENGTH.
std::int32_t IBFieldLength(const TFldData& aFld, const TIBTarget& aTarget) {
  switch (aFld.FieldType) {
    case T::iftChar:
    case T::iftVarchar:
    case T::iftCstring:
      if (!aTarget.Live) return aFld.CharLength;
      return aFld.CharLength * BytesPerChar(aFld.CharSet.empty() ? aTarget.DBCharSet : aFld.CharSet.str());
    case T::iftBinary:
    case T::iftVarBinary: return aFld.CharLength;
    default: break;
  }
  if (!aTarget.Live) return 0;
  switch (aFld.FieldType) {
    case T::iftSmallInt: return 2;
    case T::iftInteger:
    case T::iftFloat:
    case T::iftDate:
    case T::iftTime: return aFld.WithTimeZone ? 8 : 4;
    case T::iftBigInt:
    case T::iftDoublePrecision:
    case T::iftBlob: return 8;
    case T::iftTimeStamp: return aFld.WithTimeZone ? 12 : 8;
    case T::iftBoolean: return 1;
    case T::iftDecFloat: return aFld.Precision == 16 ? 8 : 16;
    case T::iftNumeric:
    case T::iftDecimal:
      if (aFld.Precision <= 4) return 2;
      if (aFld.Precision <= 9) return 4;
      if (aFld.Precision <= 18) return 8;
      return 16;
    default: return aFld.FieldLength;
  }
}

// A counter of the master (serial, identity, AUTO_INCREMENT, a sequence's
// next value, Sybase's AUTOINCREMENT), told before the type mapping, becomes
// an identity column from Firebird 3 on; the older servers count in
// triggers, which are not carried. aSeed is the master identity's first value.
void IBCounter(TFldData& aFld, bool aCounter, std::int32_t aSeed, const TIBTarget& aTarget) {
  const TDefaultMeaning m = DefaultMeaning(aFld.DefValue());
  aFld.Identity = false;
  aFld.AutoInc = false;
  aFld.Generated = '\0';
  if (aFld.Rare().IdentitySeed != 0) aFld.EditRare().IdentitySeed = 0;
  if (!aCounter) return;
  if (m.Kind == TDefaultKind::dkNextValue || m.Kind == TDefaultKind::dkExpression) aFld.SetDefValue("");
  const bool exact = (aFld.FieldType == T::iftNumeric || aFld.FieldType == T::iftDecimal) && aFld.Scale <= 0 &&
                     aFld.Precision > 0 && aFld.Precision <= 18;
  const bool integer = aFld.FieldType == T::iftSmallInt || aFld.FieldType == T::iftInteger ||
                       aFld.FieldType == T::iftBigInt || exact;
  if (!aTarget.Identity() || !integer) {
    aTarget.Say(aFld, std::string("its counter is not carried: ") +
                          (integer ? "this server counts in triggers, which are not carried"
                                   : "Firebird counts in integer columns only"));
    return;
  }
  // Oracle's NUMBER(10) counter: the integer type of its digits.
  if (exact) {
    aFld.FieldType = aFld.Precision <= 4 ? T::iftSmallInt : aFld.Precision <= 9 ? T::iftInteger : T::iftBigInt;
    aFld.Precision = aFld.Scale = 0;
  }
  if (m.Kind == TDefaultKind::dkNextValue)
    aTarget.Say(aFld, "counts with an identity of its own in place of the sequence " + m.Text);
  aFld.Identity = true;
  aFld.Nullable = false;
  // Firebird 3 gives its START WITH value plus one first; Firebird 4 that value.
  if (aSeed > 1) aFld.EditRare().IdentitySeed = aTarget.Version == V::st_Firebird_40 ? aSeed : aSeed - 1;
}

// The target's side of the conversion, read from the two models.
TIBTarget IBTargetOf(const TObjs& aMaster, const TObjs& aTarget) {
  TIBTarget target;
  target.Master = aMaster.DatabaseType();
  target.MSSQLMaster = aMaster.DatabaseType() == dbMSSQL;
  target.Version = aTarget.IBServerOptions().SQLServerVersion;
  target.Dialect = aTarget.IBServerOptions().SQLDialect;
  // Firebird 2.0 and later have UTF8; InterBase and the older servers UNICODE_FSS.
  target.Unicode = (target.Version == V::st_Firebird_20 || target.Version == V::st_Firebird_21 ||
                    target.Version == V::st_Firebird_25 || target.Version == V::st_Firebird_30 ||
                    target.Version == V::st_Firebird_40)
                       ? "UTF8"
                       : "UNICODE_FSS";
  target.Live = aTarget.ExtractFrom == TExtractFromType::efDatabase;
  target.DBCharSet = aTarget.IBServerOptions().DBCharSet();
  return target;
}

// Fits the names of one name space to the target's length.
struct TIBNames {
  std::size_t Limit;
  bool Bytes;  // the limit counts bytes (before Firebird 4), else characters
  std::function<void(const std::string&)> Warn;

  // The objects of the lists, in list order; aKind names them in warnings
  // (null: "Index" or "Constraint" by the object). aRenames, when given,
  // learns every new name.
  void Fit(std::vector<TCustomObjs::TObjList*> aLists, const char* aKind, TRenames* aRenames) const {
    std::vector<TNameSlot> slots;
    std::vector<TDbObj*> objs;
    for (TCustomObjs::TObjList* list : aLists)
      for (auto& entry : *list) {
        TDbObj* obj = entry.Obj.get();
        const char* kind = aKind ? aKind : (ObjAs<TIdxData>(obj) ? "Index" : "Constraint");
        slots.push_back({obj->Schema(), obj->ObjName(), kind});
        objs.push_back(obj);
      }
    const std::vector<std::string> names = FitNames(slots, Limit, Warn, Bytes);
    for (std::size_t i = 0; i < objs.size(); ++i) {
      if (aRenames) aRenames->Add(slots[i].Schema, slots[i].Name, names[i]);
      if (names[i] != objs[i]->ObjName()) objs[i]->SetObjName(names[i]);
    }
  }
  // The columns of a table; returns the renames, old name to new.
  std::map<std::string, std::string> FitColumns(TTblData& aTable) const {
    std::vector<TNameSlot> own;
    for (auto& col : aTable.Flds) own.push_back({aTable.ObjName(), col.Obj->ObjName(), "Column"});
    const std::vector<std::string> names = FitNames(own, Limit, Warn, Bytes);
    std::map<std::string, std::string> renames;
    int i = 0;
    for (auto& col : aTable.Flds) {
      const std::string& name = names[static_cast<std::size_t>(i++)];
      if (name == col.Obj->ObjName()) continue;
      renames[col.Obj->ObjName()] = name;
      col.Obj->SetObjName(name);
      col.Name = name;
    }
    return renames;
  }
  std::string Shorten(const std::string& aName) const {
    if (!Bytes) return Utf8Substr(aName, 0, Limit);
    std::string cut = aName.size() <= Limit ? aName : aName.substr(0, Limit);
    while (cut.size() < aName.size() && !cut.empty() && (static_cast<unsigned char>(aName[cut.size()]) & 0xC0) == 0x80)
      cut.pop_back();
    return cut;
  }
};

// The labels of an enum as Firebird's check over a text: "x IN ('a', 'b')".
std::string LabelsCheck(const std::string& aWhat, const std::vector<std::string>& aQuotedLabels) {
  std::string s = "(" + aWhat + " IN (";
  for (std::size_t i = 0; i < aQuotedLabels.size(); ++i) s += (i ? ", " : "") + aQuotedLabels[i];
  return s + "))";
}

// Domains: their names, their base types. A PostgreSQL enum type is a
// domain of text that takes its labels only.
void ConvertDomainsToIB(TObjs& m, const TIBTarget& target, const TIBNames& names, TRenames& domains) {
  names.Fit({&m.Dmn}, "Domain", &domains);
  for (auto& entry : m.Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetSchema("");
    TFldData& data = *dmn->fData;
    if (dmn->PGOptions && !dmn->PGOptions->EnumLabels.empty()) {
      std::vector<std::string> labels;
      std::int32_t length = 1;
      for (const std::string& label : dmn->PGOptions->EnumLabels) {
        labels.push_back(QuotedStr(label));
        length = std::max(length, static_cast<std::int32_t>(Utf8Length(label)));
      }
      data.FieldType = T::iftVarchar;
      data.CharLength = length;
      data.SetCheckDef(LabelsCheck("VALUE", labels));
      dmn->PGOptions->EnumLabels.clear();
    } else {
      MapToIB(data, target);
    }
    IBDefault(data, target);
    // An XML schema collection holds XML text; the other types keep the
    // sub-type their mapping gave (a binary type stays binary).
    if (dmn->XmlSchemaCollection()) ToBlob(data, 1);
    data.FieldLength = IBFieldLength(data, target);
  }
}

// A column of a domain takes the domain's new name; a type the master's
// server knows by its name and the model holds no domain of becomes the
// text of its values.
void ColumnDomainToIB(TFldData& aFld, const TObjs& m, const TIBTarget& aTarget, const TRenames& aDomains) {
  if (aFld.FieldType != T::iftDomain || aFld.DomainName.empty()) return;
  std::string schema = aFld.Rare().DomainSchema.str(), name = aFld.DomainName.str();
  std::optional<std::string> renamed = aDomains.Find(schema, name);
  // "public.mood": the schema written with the name.
  if (const std::size_t dot = name.rfind('.'); !renamed && dot != std::string::npos)
    renamed = aDomains.Find(name.substr(0, dot), name.substr(dot + 1));
  if (renamed) {
    aFld.DomainName = *renamed;
    aFld.EditRare().DomainSchema.clear();
    return;
  }
  if (NamedBuiltInType(name) != TNamedType::ntNone || m.Dmn.FindObject(name)) return;
  aTarget.Say(aFld, "type " + name + " becomes BLOB SUB_TYPE 1: Firebird has no such type, the values are kept as " +
                        "their text");
  aFld.DomainName.clear();
  aFld.EditRare().DomainSchema.clear();
  ToBlob(aFld, 1);
}

// A sequence of the model by the name a default gives ("public.s" or "s").
const TGnrData* FindSequence(const TObjs& m, const std::string& aName) {
  if (const TGnrData* gnr = m.Gnr.FindObject(aName)) return gnr;
  const std::size_t dot = aName.rfind('.');
  const std::string schema = dot == std::string::npos ? "" : aName.substr(0, dot);
  const std::string name = dot == std::string::npos ? aName : aName.substr(dot + 1);
  for (const auto& entry : m.Gnr)
    if (const TGnrData* gnr = entry.Obj.get();
        gnr && SameText(gnr->ObjName(), name) && (schema.empty() || SameText(gnr->Schema(), schema)))
      return gnr;
  return nullptr;
}

// Tables and their columns. aChecks receives a check over the labels of
// each MySQL ENUM column; aColumns the renamed columns of each table.
void ConvertTablesToIB(TObjs& m, const TIBTarget& target, const TIBNames& names, const TRenames& domains,
                       TRenames& tables, std::vector<std::unique_ptr<TCtrData>>& aChecks,
                       std::map<std::string, std::map<std::string, std::string>>& aColumns) {
  names.Fit({&m.Tbl}, "Table", &tables);
  for (auto& entry : m.Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetSchema("");
    tbl->Flds.SetCaseSensitive(true);
    if (!tbl->Rare().Partition1.empty()) tbl->EditRare().Partition1 = "";
    if (auto renames = names.FitColumns(*tbl); !renames.empty()) aColumns[tbl->ObjName()] = std::move(renames);
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      fld.OwnName = tbl->ObjName();
      // SYSNAME is MS SQL Server's own name type, a Unicode text.
      if (fld.DomainName == "SYSNAME" && target.MSSQLMaster) {
        fld.FieldType = T::iftVarchar;
        fld.CharLength = 256;
        fld.CharSet = target.Unicode;
        fld.DomainName.clear();
        fld.EditRare().DomainSchema.clear();
      }
      ColumnDomainToIB(fld, m, target, domains);
      NormalizeColumnDefault(fld, target.Master, false);
      const bool enumColumn = fld.FieldType == T::iftEnum;
      const std::vector<std::string> labels = fld.Rare().EnumValues;
      const TDefaultMeaning meaning = DefaultMeaning(fld.DefValue());
      const bool counter = PGSerialType(fld.FieldType) || fld.Identity || fld.AutoInc ||
                           meaning.Kind == TDefaultKind::dkNextValue ||
                           (meaning.Kind == TDefaultKind::dkExpression &&
                            UpperCase(Trim(meaning.Text)) == "AUTOINCREMENT");
      std::int32_t seed = fld.Identity ? fld.Rare().IdentitySeed : 0;
      // A sequence's first value is the identity's.
      if (meaning.Kind == TDefaultKind::dkNextValue)
        if (const TGnrData* gnr = FindSequence(m, meaning.Text)) {
          long long start = 0;
          if (TryParseInt(gnr->StartWith, start) && start > 1 && start <= INT32_MAX)
            seed = static_cast<std::int32_t>(start);
        }
      MapToIB(fld, target);
      IBCounter(fld, counter, seed, target);
      IBDefault(fld, target);
      if (!fld.Rare().EnumValues.empty()) fld.EditRare().EnumValues.clear();
      fld.FieldLength = IBFieldLength(fld, target);
      if (enumColumn && !labels.empty()) {
        auto check = std::make_unique<TCtrData>(&m);
        check->SetctType(TConstraintType::ctCheck);
        check->SetObjName("CHK_" + tbl->ObjName() + "_" + fld.ObjName());
        check->SetTblName(tbl->ObjName());
        check->SetBody(LabelsCheck(IBName(fld.ObjName(), target), labels));
        aChecks.push_back(std::move(check));
      }
    }
  }
}

// Constraints and indexes share one name space: a constraint's index
// takes the constraint's name. Their tables and columns take the new names.
void ConvertKeysToIB(TObjs& m, const TIBNames& names, const TRenames& tables,
                     const std::map<std::string, std::map<std::string, std::string>>& aColumns) {
  names.Fit({&m.Ctr, &m.Idx}, nullptr, nullptr);
  auto tableName = [&](const std::string& aSchema, const std::string& aName) {
    if (auto name = tables.Find(aSchema, aName)) return *name;
    return names.Shorten(aName);
  };
  auto renameColumns = [&](TOwnedNamedList<TFldData>& aList, const std::string& aTable) {
    const auto it = aColumns.find(aTable);
    if (it == aColumns.end()) return;
    RenameEntries(aList, [&](const std::string& aName) {
      const auto found = it->second.find(aName);
      return found == it->second.end() ? aName : found->second;
    });
  };
  for (auto& entry : m.Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    const std::string schema = ctr->Schema();
    const std::string refSchema = ctr->RefSchema().empty() ? schema : ctr->RefSchema();
    ctr->SetSchema("");
    ctr->SetSysName(names.Shorten(ctr->SysName()));
    ctr->SetTblName(tableName(schema, ctr->TblName()));
    renameColumns(ctr->Flds, ctr->TblName());
    if (!ctr->RefTblName().empty()) {
      ctr->SetRefTblName(tableName(refSchema, ctr->RefTblName()));
      renameColumns(ctr->RefFlds, ctr->RefTblName());
    }
    ctr->SetRefSchema("");
  }
  for (auto& entry : m.Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->TblName = tableName(idx->Schema(), idx->TblName);
    renameColumns(idx->Flds, idx->TblName);
    idx->SetSchema("");
  }
}

// Sequences: their names; the first value each gives. A sequence a column
// owns (a serial's) is left out where the column counts as an identity.
void ConvertSequencesToIB(TObjs& m, const TIBTarget& target, const TIBNames& names) {
  for (auto& entry : m.Gnr) {
    TGnrData* gnr = entry.Obj.get();
    if (!gnr || gnr->CompExclude || gnr->OwnedBy.empty() || !target.Identity()) continue;
    gnr->CompExclude = true;
    if (target.Warn)
      target.Warn("Sequence " + QualifiedName(gnr->Schema(), gnr->ObjName()) +
                  " is left out of the conversion to Firebird: its column " + gnr->OwnedBy +
                  " counts with an identity of its own");
  }
  names.Fit({&m.Gnr}, "Sequence", nullptr);
  for (auto& entry : m.Gnr) {
    TGnrData* gnr = entry.Obj.get();
    if (!gnr) continue;
    gnr->SetSchema("");
    gnr->OwnedBy.clear();
    // Firebird 3 gives the start plus one step first, the other servers the start.
    if (target.Version != V::st_Firebird_30 || gnr->StartWith.empty()) continue;
    long long start = 0, step = 1;
    if (!TryParseInt(gnr->StartWith, start)) continue;
    if (!gnr->IncrementBy.empty() && !TryParseInt(gnr->IncrementBy, step)) continue;
    gnr->StartWith = std::to_string(start - step);
  }
}

}  // namespace

void TSorvane::ConvertMasterToIB() {
  BeginConversion("Convert master-database to IB/FB-database...",
                  {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault});
  qor::TObjs* m = MObjs();
  qor::TObjs* tg = TObjs();
  if (!m || !tg) return;

  TIBTarget target = IBTargetOf(*m, *tg);
  target.Warn = [this](const std::string& aText) { AddConversionWarning(aText); };
  WarnNotCarried(*m, "Firebird", {coFunction, coView, coProcedure, coTrigger});
  // Firebird 4 allows names of 63 characters, every other server 31 bytes.
  const bool fb4 = target.Version == V::st_Firebird_40;
  const TIBNames names{fb4 ? std::size_t{63} : std::size_t{31}, !fb4,
                       [this](const std::string& aText) { AddConversionWarning(aText); }};
  // Firebird indexes columns (expressions in its own words only), over every row.
  FitIndexes(*m, {}, false, "Firebird", target.Warn);
  LeaveOutComputedColumns(*m, "Firebird", target.Warn);

  // The names below are stored as they are: no rule of the master's dialect
  // (MS SQL Server upper-casing) applies to them any more.
  m->SetDatabaseType(dbInterBase);
  // The default rewrite below knows the column types; the values go over as they are.
  MoveDefaultsIntoColumns(*m, false, false);

  TRenames domains, tables;
  std::vector<std::unique_ptr<TCtrData>> checks;
  std::map<std::string, std::map<std::string, std::string>> columns;
  ConvertDomainsToIB(*m, target, names, domains);
  ConvertTablesToIB(*m, target, names, domains, tables, checks, columns);
  for (auto& check : checks) m->AddObj(std::move(check));
  ConvertKeysToIB(*m, names, tables, columns);
  ConvertSequencesToIB(*m, target, names);

  m->SetDatabaseType(dbInterBase);
  RefileByKey(m->Gnr);
  RefileByKey(m->Dmn);
  RefileByKey(m->Tbl);
  RefileByKey(m->Ctr);
  RefileByKey(m->Idx);
}


// ---- SQL dialect 1 master, dialect 3 target -------------------------------------------

namespace conv {

std::string IBDialect1Literals(std::string_view aText) {
  if (aText.find('"') == std::string_view::npos) return std::string(aText);
  std::string out;
  out.reserve(aText.size() + 8);
  const std::size_t n = aText.size();
  std::size_t i = 0;
  // Copies up to and including the closing text of a comment or literal;
  // an unclosed one runs to the end.
  auto copyThrough = [&](std::string_view aClose, std::size_t aFrom) {
    const std::size_t end = aText.find(aClose, aFrom);
    const std::size_t stop = end == std::string_view::npos ? n : end + aClose.size();
    out.append(aText.substr(i, stop - i));
    i = stop;
  };
  while (i < n) {
    const char c = aText[i];
    if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
      copyThrough("*/", i + 2);
    } else if (c == '-' && i + 1 < n && aText[i + 1] == '-') {
      copyThrough("\n", i + 2);
    } else if (c == '\'') {
      // '' inside a literal is a quote: the literal goes on after it.
      std::size_t j = i + 1;
      while (j < n) {
        if (aText[j] == '\'') {
          if (j + 1 < n && aText[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const std::size_t stop = j < n ? j + 1 : n;
      out.append(aText.substr(i, stop - i));
      i = stop;
    } else if (c == '"') {
      std::string value;
      std::size_t j = i + 1;
      bool closed = false;
      for (; j < n; ++j) {
        if (aText[j] == '"') {
          if (j + 1 < n && aText[j + 1] == '"') {
            value += '"';
            ++j;
            continue;
          }
          closed = true;
          break;
        }
        value += aText[j];
      }
      if (!closed) {
        // Not a literal the reader accepted: left as written.
        out.append(aText.substr(i));
        break;
      }
      out += '\'';
      for (char v : value) {
        if (v == '\'') out += '\'';
        out += v;
      }
      out += '\'';
      i = j + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace conv

namespace {

void Dialect1Field(TFldData& aFld) {
  aFld.SetBody(IBDialect1Literals(aFld.Body()));
  aFld.SetDefValue(IBDialect1Literals(aFld.DefValue()));
  aFld.SetCheckDef(IBDialect1Literals(aFld.CheckDef()));
}

void Dialect1Fields(TOwnedNamedList<TFldData>& aFlds) {
  for (auto& entry : aFlds)
    if (entry.Obj) Dialect1Field(*entry.Obj);
}

}  // namespace

void TSorvane::ConvertDialect1Literals() {
  qor::TObjs* master = MObjs();
  qor::TObjs* target = TObjs();
  if (!master || !target || master->DatabaseType() != dbInterBase || target->DatabaseType() != dbInterBase) return;
  if (master->IBServerOptions().SQLDialect != 1 || target->IBServerOptions().SQLDialect != 3) return;
  // Idempotent: a converted text holds no double-quoted literal any more.
  for (TCustomObjs::TObjList* list :
       TCustomObjs::TObjLists{&master->Dmn, &master->Tbl, &master->Viw, &master->Prc, &master->Trg, &master->Ctr,
                              &master->Idx, &master->Udf, &master->Pkg}) {
    for (auto& entry : *list) {
      TDbObj* obj = entry.Obj.get();
      if (!obj) continue;
      obj->SetBody(IBDialect1Literals(obj->Body()));
      if (auto* tbl = ObjAs<TTblData>(obj)) {
        Dialect1Fields(tbl->Flds);
      } else if (auto* dmn = ObjAs<TDmnData>(obj); dmn && dmn->fData) {
        Dialect1Field(*dmn->fData);
      } else if (auto* prc = ObjAs<TPrcData>(obj)) {
        Dialect1Fields(prc->Params);
        Dialect1Fields(prc->Returns);
        prc->SourceBody = IBDialect1Literals(prc->SourceBody);
      }
    }
  }
}

}  // namespace qor
