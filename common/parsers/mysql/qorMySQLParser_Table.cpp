// MySQL tables: CREATE and ALTER TABLE, columns and data types, defaults,
// keys, indexes, foreign keys and checks, and the table options.
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/dialects/qorMySQLForms.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

namespace {

using T = TDBFieldType;

bool IsNumericType(TDBFieldType aType) {
  switch (aType) {
    case T::iftInteger: case T::iftTinyInt: case T::iftSmallInt: case T::iftMediumInt: case T::iftBigInt:
    case T::iftReal: case T::iftDouble: case T::iftFloat: case T::iftDecimal: case T::iftNumeric:
      return true;
    default:
      return false;
  }
}

bool IsNumber(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  bool digit = false;
  for (char c : s) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '.')
      return false;
  }
  return digit;
}

// The words MySQL and MariaDB take as table options (a name, then an
// optional "=" and the value).
bool IsTableOption(const std::string& aWord) {
  static const char* const kOptions[] = {
      "ENGINE", "TYPE", "AUTO_INCREMENT", "AVG_ROW_LENGTH", "CHARSET", "CHECKSUM", "TABLE_CHECKSUM", "COMMENT",
      "COMPRESSION", "CONNECTION", "DELAY_KEY_WRITE", "ENCRYPTED", "ENCRYPTION", "ENCRYPTION_KEY_ID", "IETF_QUOTES",
      "INSERT_METHOD", "KEY_BLOCK_SIZE", "MAX_ROWS", "MIN_ROWS", "PACK_KEYS", "PAGE_CHECKSUM", "PAGE_COMPRESSED",
      "PAGE_COMPRESSION_LEVEL", "PASSWORD", "ROW_FORMAT", "STATS_AUTO_RECALC", "STATS_PERSISTENT",
      "STATS_SAMPLE_PAGES", "TRANSACTIONAL", "UNION", "TABLESPACE", "STORAGE", "SEQUENCE"};
  for (const char* o : kOptions)
    if (aWord == o) return true;
  return false;
}

// The width the server gives an integer type written without one.
std::int32_t DefaultDisplayWidth(TDBFieldType aType, bool aUnsigned) {
  switch (aType) {
    case T::iftTinyInt: return aUnsigned ? 3 : 4;
    case T::iftSmallInt: return aUnsigned ? 5 : 6;
    case T::iftMediumInt: return aUnsigned ? 8 : 9;
    case T::iftInteger: return aUnsigned ? 10 : 11;
    case T::iftBigInt: return 20;
    case T::iftYear: return 4;
    default: return -1;
  }
}

std::int32_t IntOf(const std::string& aText) {
  std::int32_t value = 0;
  return TryStrToInteger(aText, value) ? value : 0;
}

// A character set as the server names it: utf8 is utf8mb3 since MariaDB 10.6
// and MySQL 8.0.30, and the names read in any case.
std::string MySQLCharSetName(const std::string& aName) {
  std::string name = AnsiLowerCase(aName);
  return name == "utf8" ? std::string("utf8mb3") : name;
}

std::string MySQLCollationName(const std::string& aName) {
  std::string name = AnsiLowerCase(aName);
  return name.starts_with("utf8_") ? "utf8mb3" + name.substr(4) : name;
}

// The character set a collation belongs to: the name before its first "_".
std::string MySQLCollationCharSet(const std::string& aCollation) {
  return aCollation.substr(0, aCollation.find('_'));
}

// The collation a character set has when none is named: the server writes it
// all the same, the script leaves it out. MySQL 8's utf8mb4 default is
// 0900_ai_ci, MariaDB's general_ci.
bool IsMySQLDefaultCollation(const std::string& aCharSet, const std::string& aCollation) {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"utf8mb3", "utf8mb3_general_ci"}, {"utf8mb4", "utf8mb4_general_ci"}, {"utf8mb4", "utf8mb4_0900_ai_ci"},
      {"latin1", "latin1_swedish_ci"},   {"latin2", "latin2_general_ci"},   {"ascii", "ascii_general_ci"},
      {"binary", "binary"},              {"ucs2", "ucs2_general_ci"},       {"utf16", "utf16_general_ci"},
      {"utf16le", "utf16le_general_ci"}, {"utf32", "utf32_general_ci"},     {"cp1250", "cp1250_general_ci"},
      {"cp1251", "cp1251_general_ci"},   {"cp1256", "cp1256_general_ci"},   {"cp1257", "cp1257_general_ci"},
      {"cp850", "cp850_general_ci"},     {"cp852", "cp852_general_ci"},     {"cp866", "cp866_general_ci"},
      {"greek", "greek_general_ci"},     {"hebrew", "hebrew_general_ci"},   {"koi8r", "koi8r_general_ci"},
      {"koi8u", "koi8u_general_ci"},     {"sjis", "sjis_japanese_ci"},      {"ujis", "ujis_japanese_ci"},
      {"gbk", "gbk_chinese_ci"},         {"gb2312", "gb2312_chinese_ci"},   {"big5", "big5_chinese_ci"},
      {"euckr", "euckr_korean_ci"},      {"tis620", "tis620_thai_ci"}};
  for (const auto& [charSet, collation] : kDefaults)
    if (aCharSet == charSet && aCollation == collation) return true;
  return false;
}

// A character set and collation in the server's form: both named as the
// server names them, the character set that of the collation when only that
// is given, and the collation left out when it is the character set's own.
void NormalizeMySQLCharSet(std::string& aCharSet, std::string& aCollation) {
  aCharSet = MySQLCharSetName(aCharSet);
  aCollation = MySQLCollationName(aCollation);
  if (aCharSet.empty() && !aCollation.empty()) aCharSet = MySQLCollationCharSet(aCollation);
  if (!aCollation.empty() && IsMySQLDefaultCollation(aCharSet, aCollation)) aCollation.clear();
}

// The check MariaDB keeps for a JSON column, which it stores as LONGTEXT:
// json_valid(`column`).
bool IsJsonValidCheck(std::string aText, const std::string& aColumn) {
  aText = ReplaceAll(ReplaceAll(std::move(aText), "`", ""), " ", "");
  return SameText(aText, "(json_valid(" + aColumn + "))");
}

// Quoted text: literals in '' and "" (a backslash escapes within them) and
// names in ``.
constexpr TSqlQuotes kMySQLQuotes{"'\"`", "'\""};

// A check's condition in one pair of parentheses: MySQL 8 writes it in a
// second pair. Every pair but the innermost that encloses the whole is dropped.
std::string MySQLCheckCondition(std::string aCondition) {
  if (const std::size_t pairs = EnclosingParens(aCondition, kMySQLQuotes); pairs > 1) {
    // As many as leave more than "(x)"; a deep nest is cut at once, not per pair.
    const std::size_t drop = std::min(pairs - 1, (aCondition.size() - 3) / 2);
    aCondition = aCondition.substr(drop, aCondition.size() - 2 * drop);
  }
  return aCondition;
}

}  // namespace

// A name the server takes for a column type, and what the reader makes of it.
struct TMySQLTypeName {
  // How the words after the name are read.
  enum class TTail : std::uint8_t {
    None,
    // DOUBLE [PRECISION].
    Precision,
    // CHAR [VARYING]: with VARYING a VARCHAR.
    Varying,
    // NATIONAL {CHAR | VARCHAR} [VARYING].
    National,
    // ENUM and SET: the list of their values.
    Values,
    // LONG [VARBINARY | VARCHAR | CHAR VARYING]: a MEDIUMBLOB after VARBINARY.
    Long,
  };
  // What the name says of its column beyond the type.
  enum class TMark : std::uint8_t {
    None,
    // BOOL and BOOLEAN: TINYINT(1).
    Bool,
    // MariaDB keeps JSON as LONGTEXT, marked so.
    Json,
    // BIGINT UNSIGNED NOT NULL AUTO_INCREMENT UNIQUE.
    Serial,
  };

  // In upper case; Sy is the symbol the scanner gives it: a word of the word
  // table, or an identifier for the names that table leaves out (which name
  // no type in back-ticks).
  std::string_view Name;
  std::uint8_t Sy;
  TDBFieldType Type;
  // A length counts characters (bytes) rather than digits.
  bool CharLength = false;
  TTail Tail = TTail::None;
  // Read as VARCHAR, the type is in the national character set.
  bool NationalSet = false;
  TMark Mark = TMark::None;
};

namespace {

using P = TMySQLParser;
using Tail = TMySQLTypeName::TTail;
using Mark = TMySQLTypeName::TMark;

// Every name of a column type the reader takes. REAL is DOUBLE and NUMERIC
// is DECIMAL, as the server keeps them; CHARACTER VARYING is VARCHAR.
constexpr TMySQLTypeName kTypeNames[] = {
    {"INT", P::syInt, T::iftInteger},
    {"INTEGER", P::syInt, T::iftInteger},
    {"TINYINT", P::syTinyInt, T::iftTinyInt},
    {"BOOL", P::syTinyInt, T::iftTinyInt, false, Tail::None, false, Mark::Bool},
    {"SMALLINT", P::sySmallInt, T::iftSmallInt},
    {"MEDIUMINT", P::syMediumInt, T::iftMediumInt},
    {"BIGINT", P::syBigInt, T::iftBigInt},
    {"REAL", P::syReal, T::iftDouble},
    {"DOUBLE", P::syDouble, T::iftDouble, false, Tail::Precision},
    {"FLOAT", P::syFloat, T::iftFloat},
    {"DECIMAL", P::syDecimal, T::iftDecimal},
    {"DEC", P::syDecimal, T::iftDecimal},
    {"NUMERIC", P::syNumeric, T::iftDecimal},
    {"CHAR", P::syChar, T::iftChar, true, Tail::Varying},
    {"CHARACTER", P::syChar, T::iftChar, true, Tail::Varying},
    {"VARCHAR", P::syVarChar, T::iftVarchar, true},
    {"NATIONAL", P::syNational, T::iftNationalChar, true, Tail::National, true},
    {"DATE", P::syDate, T::iftDate},
    {"TIME", P::syTime, T::iftTime},
    {"DATETIME", P::syDateTime, T::iftDateTime},
    {"TINYBLOB", P::syTinyBlob, T::iftTinyBlob},
    {"BLOB", P::syBlob, T::iftBlob},
    {"MEDIUMBLOB", P::syMediumBlob, T::iftMediumBlob},
    {"LONGBLOB", P::syLongBlob, T::iftLongBlob},
    {"TINYTEXT", P::syTinyText, T::iftTinyText},
    {"TEXT", P::syText, T::iftText},
    {"MEDIUMTEXT", P::syMediumText, T::iftMediumText},
    {"LONGTEXT", P::syLongText, T::iftLongText},
    {"ENUM", P::syEnum, T::iftEnum, false, Tail::Values},
    {"SET", P::sySet, T::iftSet, false, Tail::Values},
    {"YEAR", P::syYear, T::iftYear},
    {"BINARY", P::syBinary, T::iftBinary, true},
    {"VARBINARY", P::syVarBinary, T::iftVarBinary, true},
    {"BIT", P::syBit, T::iftBit},
    // The names the word table leaves to be identifiers.
    {"TIMESTAMP", syIdent, T::iftTimeStamp},
    {"GEOMETRY", syIdent, T::iftGeometry},
    {"POINT", syIdent, T::iftPoint},
    {"CURVE", syIdent, T::iftCurve},
    {"LINESTRING", syIdent, T::iftLineString},
    {"SURFACE", syIdent, T::iftSurface},
    {"POLYGON", syIdent, T::iftPolygon},
    {"GEOMETRYCOLLECTION", syIdent, T::iftGeometryCollection},
    {"MULTIPOINT", syIdent, T::iftMultiPoint},
    {"MULTICURVE", syIdent, T::iftMultiCurve},
    {"MULTILINESTRING", syIdent, T::iftMultiLineString},
    {"MULTISURFACE", syIdent, T::iftMultiSurface},
    {"MULTIPOLYGON", syIdent, T::iftMultiPolygon},
    {"JSON", syIdent, T::iftLongText, false, Tail::None, false, Mark::Json},
    {"BOOLEAN", syIdent, T::iftTinyInt, false, Tail::None, false, Mark::Bool},
    {"SERIAL", syIdent, T::iftBigInt, false, Tail::None, false, Mark::Serial},
    // The other names the server takes for its types.
    {"INT1", syIdent, T::iftTinyInt},
    {"INT2", syIdent, T::iftSmallInt},
    {"INT3", syIdent, T::iftMediumInt},
    {"MIDDLEINT", syIdent, T::iftMediumInt},
    {"INT4", syIdent, T::iftInteger},
    {"INT8", syIdent, T::iftBigInt},
    {"FLOAT4", syIdent, T::iftFloat},
    {"FLOAT8", syIdent, T::iftDouble},
    {"FIXED", syIdent, T::iftDecimal},
    {"NCHAR", syIdent, T::iftNationalChar, true, Tail::Varying, true},
    {"NVARCHAR", syIdent, T::iftVarchar, true, Tail::Varying, true},
    {"LONG", syIdent, T::iftMediumText, false, Tail::Long},
};

const TMySQLTypeName* FindTypeName(std::uint8_t aSy, std::string_view aWord) {
  for (const TMySQLTypeName& t : kTypeNames)
    if (t.Sy == aSy && t.Name == aWord) return &t;
  return nullptr;
}

}  // namespace

// ---- CREATE TABLE -----------------------------------------------------------------

void TMySQLParser::ParseCreateTable(TTblData* aTbl) {
  std::unique_ptr<TTblData> owned;
  TTblData* table = aTbl;
  if (!table) {
    owned = std::make_unique<TTblData>(Objs);
    table = owned.get();
  }
  // The server takes column names without their case, whatever it does
  // with table names.
  table->Flds.SetCaseSensitive(false);
  if (Sy == syTemporary) {
    table->Temporary = true;
    NextSym();
  }
  Accept(syTable);
  SkipIfExists(true);
  // A database prefix names where the table lives, not the table.
  const std::string name = ReadObjectName();
  if (owned) table->SetObjName(name);
  Accept(syLParen);
  for (;;) {
    if (Sy == syPrimary) {
      ParsePrimaryKey(table, nullptr, nullptr);
    } else if (Sy == syUnique) {
      ParseUnique(table, nullptr);
    } else if (Sy == syForeign) {
      ParseForeignKey(table, nullptr);
    } else if (Sy == syFullText || Sy == sySpatial) {
      const bool fullText = Sy == syFullText;
      NextSym();
      ParseCreateIndex(table, fullText, !fullText, false);
    } else if (Sy == syKey) {
      ParseKeyIndex(table);
    } else if (Sy == syIndex) {
      ParseCreateIndex(table, false, false, false);
    } else if (Sy == syReferences) {
      ParseReferences(table, nullptr);
    } else if (Sy == syConstraint) {
      ParseConstraint(table);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
      ParseCheck(table, nullptr);
    } else if (IsNameSymbol()) {
      std::unique_ptr<TFldData> fld = ReadColumn(table);
      const std::string column = fld->ObjName();
      if (table->Flds.IndexOf(column) >= 0)
        ErrMsg("Duplicate column name: " + column);
      else
        table->Flds.Add(column, std::move(fld));
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  ReadTableOptions(table);
  NormalizeCharSets(table);
  Report(TStatType::stStatement, table->ObjName(), TDbObject::dboTable, TDbOperation::odbCreate);
  DoLogNextLine("Table: " + table->ObjName());
  if (owned) AddObj(owned);
}

// ---- columns ----------------------------------------------------------------------

std::unique_ptr<TFldData> TMySQLParser::ReadColumn(TDbObj* aOwner, std::unique_ptr<TFldData> aFld) {
  CheckObjectName();
  if (!aFld) aFld = std::make_unique<TFldData>(Objs, aOwner);
  aFld->SetObjName(Ident);
  if (aOwner) {
    aFld->OwnName = aOwner->ObjName();
    aFld->OwnObj = aOwner;
  }
  NextSym();
  ReadDataType(aOwner, aFld.get());
  return aFld;
}

void TMySQLParser::ReadDataType(TDbObj* aOwner, TFldData* aFld) {
  const std::uint8_t typeSy = Sy;
  const std::string word = AnsiUpperCase(Ident);
  NextSym();
  const TMySQLTypeName* name = FindTypeName(typeSy, word);
  if (name)
    ReadTypeName(*name, aFld);
  else
    ErrMsg("Invalid field-type: " + SymbolName(typeSy) + " " + word);
  if (Sy == syLParen && aFld->FieldType != T::iftEnum && aFld->FieldType != T::iftSet) {
    NextSym();
    Check(syIntegerValue);
    if (name && name->CharLength)
      aFld->CharLength = IntVal;
    else
      aFld->Precision = IntVal;
    NextSym();
    if (Sy == syComma) {
      NextCheck(syIntegerValue);
      aFld->Scale = IntVal;
      NextSym();
    }
    Accept(syRParen);
  }

  ReadColumnAttributes(aOwner, aFld);
  // A JSON column's character set and collation are the server's own.
  if (aFld->BlobSubTypeIdent() == "JSON") {
    aFld->CharSet.clear();
    aFld->SetCollation({});
  }
  // A display width that is the server's own for the type says nothing:
  // int and int(11) are one type, whether the server writes the width or not.
  if (aFld->Precision != 0 && aFld->Precision == DefaultDisplayWidth(aFld->FieldType, aFld->Unsigned))
    aFld->Precision = 0;
  if (name && name->Mark == Mark::Serial) {
    aFld->Unsigned = true;
    aFld->Nullable = false;
    aFld->AutoInc = true;
    AddColumnUniqueIndex(ObjAs<TTblData>(aOwner), *aFld);
  }
  // A number written in quotes is the number to a numeric column.
  if (const std::string def = aFld->DefValue();
      IsNumericType(aFld->FieldType) && def.size() > 2 && def.front() == '\'' && def.back() == '\'' &&
      IsNumber(def.substr(1, def.size() - 2)))
    aFld->SetDefValue(def.substr(1, def.size() - 2));
  // TRUE and FALSE are 1 and 0, as the server writes them back.
  if (IsNumericType(aFld->FieldType)) {
    if (SameText(aFld->DefValue(), "TRUE"))
      aFld->SetDefValue("1");
    else if (SameText(aFld->DefValue(), "FALSE"))
      aFld->SetDefValue("0");
  }
}

void TMySQLParser::ReadTypeName(const TMySQLTypeName& aName, TFldData* aFld) {
  aFld->FieldType = aName.Type;
  switch (aName.Tail) {
    case Tail::None:
      break;
    case Tail::Precision:
      if (Sy == syPrecision) NextSym();
      break;
    case Tail::National:
      if (Sy == syVarChar)
        aFld->FieldType = T::iftVarchar;
      else
        Check(syChar);
      NextSym();
      [[fallthrough]];
    case Tail::Varying:
      if (Sy == syIdent && StrQuoteCh != '`' && IsWord("VARYING")) {
        aFld->FieldType = T::iftVarchar;
        NextSym();
      }
      break;
    case Tail::Values:
      ReadEnumValues(aFld);
      break;
    case Tail::Long:
      if (Sy == syVarBinary) {
        aFld->FieldType = T::iftMediumBlob;
        NextSym();
      } else if (Sy == syVarChar) {
        NextSym();
      } else if (Sy == syChar) {
        NextSym();
        MustBe("VARYING");
        NextSym();
      }
      break;
  }
  if (aName.NationalSet && aFld->FieldType == T::iftVarchar) aFld->CharSet = "utf8mb3";
  if (aName.Mark == Mark::Bool) aFld->Precision = 1;
  if (aName.Mark == Mark::Json) aFld->SetBlobSubTypeIdent("JSON");
}

// The attributes after a column's type, in any order, as the server takes
// them: sign, character set, nullability, default, keys, checks, comment,
// generation.
void TMySQLParser::ReadColumnAttributes(TDbObj* aOwner, TFldData* aFld) {
  auto* table = ObjAs<TTblData>(aOwner);
  aFld->Nullable = true;
  for (;;) {
    if (Sy == syUnsigned) {
      aFld->Unsigned = true;
      NextSym();
    } else if (Sy == syZeroFill) {
      aFld->ZeroFill = true;
      NextSym();
    } else if (Sy == syBinary) {
      aFld->Binary = true;
      NextSym();
    } else if (Sy == syIdent && IsWord("SIGNED")) {
      NextSym();
    } else if (Sy == syChar || (Sy == syIdent && IsWord("CHARSET"))) {
      if (Sy == syChar) NextCheck(sySet);
      NextSym();
      if (Sy == syIdent || Sy == syBinary || Sy == syStringValue) aFld->CharSet = Sy == syStringValue ? StrVal : Ident;
      else Check(syIdent);
      NextSym();
    } else if (Sy == syCollate) {
      NextSym();
      if (Sy == syIdent || Sy == syStringValue) aFld->SetCollation(Sy == syStringValue ? StrVal : Ident);
      else Check(syIdent);
      NextSym();
    } else if (Sy == syNot) {
      NextCheck(syNull);
      aFld->Nullable = false;
      NextSym();
    } else if (Sy == syNull) {
      NextSym();
    } else if (Sy == syDefault) {
      aFld->SetDefValue(ReadDefault());
    } else if (Sy == syOn) {
      // ON UPDATE written apart from its DEFAULT.
      NextCheck(syUpdate);
      NextSym();
      aFld->SetDefValue(Trim(aFld->DefValue() + " ON UPDATE " + ReadDefaultValue()));
    } else if (Sy == syIdent && IsWord("AUTO_INCREMENT")) {
      aFld->AutoInc = true;
      NextSym();
    } else if (Sy == syPrimary || Sy == syKey) {
      // KEY alone in a column is its primary key.
      if (Sy == syKey) {
        auto ctr = std::make_unique<TCtrData>(Objs);
        ctr->SetctType(TConstraintType::ctPKey);
        if (table) ctr->SetTblName(table->ObjName());
        ctr->Flds.Add(aFld->ObjName(), nullptr);
        NextSym();
        LogDef("Primary Key: ", *ctr);
        AddObj(ctr);
      } else {
        ParsePrimaryKey(table, aFld, nullptr);
      }
    } else if (Sy == syUnique) {
      NextSym();
      if (Sy == syKey) NextSym();
      AddColumnUniqueIndex(table, *aFld);
    } else if (Sy == syIdent && IsWord("COMMENT")) {
      NextCheck(syStringValue);
      aFld->SetDescription(StrVal);
      NextSym();
    } else if (Sy == syReferences) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetctType(TConstraintType::ctFKey);
      if (table) ctr->SetTblName(table->ObjName());
      ctr->Flds.Add(aFld->ObjName(), nullptr);
      NextCheck(syIdent);
      ctr->SetRefTblName(Ident);
      NextCheck(syLParen);
      NextCheck(syIdent);
      ctr->RefFlds.Add(Ident, nullptr);
      NextCheck(syRParen);
      NextSym();
      AddObj(ctr);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK") && aFld->FieldType == T::iftLongText) {
      // MariaDB writes a JSON column as LONGTEXT with the check that its
      // value is JSON: it reads as the JSON column it was made as.
      NextSym();
      if (!Check(syLParen)) break;
      const std::string condition = SkipParenthesized();
      if (IsJsonValidCheck(condition, aFld->ObjName())) {
        aFld->SetBlobSubTypeIdent("JSON");
      } else if (table && !(Objs && Objs->MySQLServerOptions().MySQL8)) {
        aFld->SetCheckDef(MySQLCheckCondition(condition));
      } else {
        auto ctr = std::make_unique<TCtrData>(Objs);
        ctr->SetctType(TConstraintType::ctCheck);
        if (table) ctr->SetTblName(table->ObjName());
        ctr->SetBody(" " + condition);
        AddObj(ctr);
      }
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK") && table &&
               !(Objs && Objs->MySQLServerOptions().MySQL8)) {
      // MariaDB keeps a check written in its column with the column: the
      // column is written, changed and dropped with it.
      NextSym();
      if (!Check(syLParen)) break;
      aFld->SetCheckDef(MySQLCheckCondition(SkipParenthesized()));
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
      ParseCheck(table, nullptr, aFld);
    } else if (Sy == syConstraint && table) {
      // A named check written in the column.
      ParseConstraint(table);
    } else if (Sy == syIdent && (IsWord("INVISIBLE") || IsWord("COMPRESSED"))) {
      NextSym();
    } else if (Sy == syAs || (Sy == syIdent && StrQuoteCh != '`' && IsWord("GENERATED"))) {
      // [GENERATED ALWAYS] AS (expression) [VIRTUAL | STORED | PERSISTENT]:
      // the expression with its parentheses; a stored column is Persisted.
      if (Sy == syIdent) {
        NextSym();
        MustBe("ALWAYS");
        NextSym();
      }
      Accept(syAs);
      if (Check(syLParen)) aFld->EditRare().GeneratedAs = SkipParenthesized();
      aFld->Persisted = false;
      if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("STORED") || IsWord("PERSISTENT"))) {
        aFld->Persisted = true;
        NextSym();
      } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("VIRTUAL")) {
        NextSym();
      }
    } else {
      break;
    }
  }
}

void TMySQLParser::AddColumnUniqueIndex(TTblData* aTbl, const TFldData& aFld) {
  // The server makes a unique index named after the column.
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->Unique = true;
  if (aTbl) idx->TblName = aTbl->ObjName();
  idx->SetObjName(aFld.ObjName());
  auto column = std::make_unique<TFldData>(Objs, nullptr);
  column->SetObjName(aFld.ObjName());
  idx->Flds.Add(aFld.ObjName(), std::move(column));
  LogDef("Index: ", *idx);
  AddObj(idx);
}

std::string TMySQLParser::ReadDefault() {
  Accept(syDefault);
  std::string text = ReadDefaultValue();
  if (Sy == syOn) {
    NextCheck(syUpdate);
    NextSym();
    text += " ON UPDATE " + ReadDefaultValue();
  }
  return text == "NULL" ? std::string() : text;
}

std::string TMySQLParser::ReadDefaultValue() {
  std::string text;
  switch (Sy) {
    case syIdent: {
      const std::string name = Ident;
      NextSym();
      const std::string upper = AnsiUpperCase(name);
      if ((upper == "B" || upper == "X") && Sy == syStringValue) {
        // A bit or hexadecimal literal.
        text = AnsiLowerCase(name) + QuotedStr(StrVal);
        NextSym();
        break;
      }
      std::string args;
      if (Sy == syLParen) args = SkipParenthesized();
      // The server writes the current time as current_timestamp(); the
      // script may say CURRENT_TIMESTAMP, NOW() or LOCALTIMESTAMP: all one.
      if (upper == "CURRENT_TIMESTAMP" || upper == "NOW" || upper == "LOCALTIMESTAMP" || upper == "LOCALTIME")
        text = "CURRENT_TIMESTAMP" + (args == "()" ? std::string() : args);
      else
        text = name + args;
      break;
    }
    case syFloatValue:
    case syIntegerValue:
      text = StrVal;
      NextSym();
      break;
    case syCharsetIntro:
      NextCheck(syStringValue);
      [[fallthrough]];
    case syStringValue:
      text = QuotedStr(StrVal);
      NextSym();
      break;
    case syMinus:
    case syPlus: {
      const std::uint8_t sign = Sy;
      NextSym();
      if (Sy == syFloatValue || Sy == syIntegerValue) {
        text = (sign == syMinus ? "-" : "") + StrVal;
      } else {
        ErrMsg(std::string("DEFAUT ") + (sign == syMinus ? "-" : "+") + SyResWord.Word() + " error...");
      }
      NextSym();
      break;
    }
    case syNull:
      text = "NULL";
      NextSym();
      break;
    case syLParen:
      text = SkipParenthesized();
      break;
    default:
      ErrMsg("DEFAUT " + SyResWord.Word() + " error...");
      break;
  }
  return text;
}

void TMySQLParser::ReadEnumValues(TFldData* aFld) {
  Accept(syLParen);
  while (Sy == syStringValue) {
    // Written back as MySQL reads literals, backslashes included.
    aFld->EditRare().EnumValues.push_back(SQLQuotedStr(StrVal, TDatabaseType::dbMySQL));
    NextSym();
    if (Sy == syComma) NextSym();
  }
  Accept(syRParen);
}

// ---- keys and indexes ----------------------------------------------------------------

void TMySQLParser::ReadIndexColumns(TOwnedNamedList<TFldData>& aList) {
  if (Sy != syLParen) return;
  NextSym();
  do {
    if (Sy == syComma) NextSym();
    if (!IsNameSymbol()) {
      Check(syIdent);
      break;
    }
    auto column = std::make_unique<TFldData>(Objs, nullptr);
    column->SetObjName(Ident);
    NextSym();
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      column->CharLength = IntVal;
      NextCheck(syRParen);
      NextSym();
    }
    if (Sy == syIdent && (IsWord("ASC") || IsWord("DESC"))) {
      if (IsWord("DESC")) column->IndexSortType = 2;
      NextSym();
    }
    const std::string name = column->ObjName();
    aList.Add(name, std::move(column));
  } while (Sy == syComma);
  Accept(syRParen);
}

void TMySQLParser::ParsePrimaryKey(TTblData* aTbl, TFldData* aFld, std::unique_ptr<TCtrData> aCtr) {
  Accept(syPrimary);
  Accept(syKey);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctPKey);
  // The server calls every primary key PRIMARY, whatever the script says.
  ctr->SetObjName("");
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (aFld && Sy != syLParen) {
    ctr->Flds.Add(aFld->ObjName(), nullptr);
  } else {
    if (aFld) ColumnConstraintListsColumns(*aFld);
    if (Sy == syIdent && IsWord("USING")) {
      NextSym();
      NextSym();
    }
    Check(syLParen);
    ReadIndexColumns(ctr->Flds);
    ReadKeyOptions(*ctr);
  }
  // The server makes the key's columns NOT NULL whether the script says so
  // or not, and writes it so in SHOW CREATE TABLE.
  if (aFld && ctr->Flds.IndexOf(aFld->ObjName()) >= 0) aFld->Nullable = false;
  if (aTbl)
    for (int i = 0; i < ctr->Flds.Count(); ++i)
      if (TFldData* column = aTbl->Flds.FindObject(ctr->Flds.Names(i))) column->Nullable = false;
  LogDef("Primary Key: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ParseUnique(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syUnique);
  // Every unique key is a unique index to the server, named as written or
  // after its first column, and dropped by that name.
  if (Sy == syKey || Sy == syIndex || (!aCtr && aTbl)) {
    if (Sy == syKey || Sy == syIndex) NextSym();
    ParseCreateIndex(aTbl, false, false, true, aCtr ? aCtr->ObjName() : std::string());
    return;
  }
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctUnique);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (Sy == syIdent) {
    CheckObjectName();
    ctr->EditRare().UsingIndex = Ident;
    NextSym();
  }
  ReadIndexColumns(ctr->Flds);
  ReadKeyOptions(*ctr);
  LogDef("Unique: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ReadKeyOptions(TDbObj& aKey) {
  // The index options a key may carry after its columns: the comment is
  // kept, the storage options change nothing of the model.
  for (;;) {
    if (Sy == syIdent && StrQuoteCh != '`' && IsWord("USING")) {
      NextSym();
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COMMENT")) {
      NextCheck(syStringValue);
      aKey.SetDescription(StrVal);
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("KEY_BLOCK_SIZE")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("VISIBLE") || IsWord("INVISIBLE") || IsWord("IGNORED"))) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
    } else {
      return;
    }
  }
}

void TMySQLParser::ParseKeyIndex(TTblData* aTbl) { ParseCreateIndex(aTbl, false, false, false); }

void TMySQLParser::ParseCreateIndex(TTblData* aTbl, bool aFullText, bool aSpatial, bool aUnique,
                                    const std::string& aDefaultName) {
  if (Sy == syKey || Sy == syIndex) NextSym();
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->FullText = aFullText;
  idx->Spatial = aSpatial;
  idx->Unique = aUnique;
  auto readUsing = [&] {
    if (Sy == syIdent && IsWord("USING")) {
      NextSym();
      if (Sy == syIdent && (IsWord("BTREE") || IsWord("HASH") || IsWord("RTREE")))
        idx->EditRare().IndexOptions.Using = AnsiUpperCase(Ident);
      else
        ErrMsg("Must be: BTREE/HASH");
      NextSym();
    }
  };
  if (Sy == syIdent && !IsWord("USING")) {
    CheckObjectName();
    idx->SetObjName(Ident);
    NextSym();
  }
  if (aTbl) {
    idx->TblName = aTbl->ObjName();
  } else {
    readUsing();
    Accept(syOn);
    Check(syIdent);
    CheckObjectName();
    idx->TblName = Ident;
    NextSym();
  }
  readUsing();
  ReadIndexColumns(idx->Flds);
  // Index options after the columns.
  for (;;) {
    if (Sy == syIdent && IsWord("USING")) {
      readUsing();
    } else if (Sy == syIdent && IsWord("COMMENT")) {
      NextCheck(syStringValue);
      idx->SetDescription(StrVal);
      NextSym();
    } else if (Sy == syIdent && IsWord("KEY_BLOCK_SIZE")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      NextSym();
    } else if (Sy == syIdent && (IsWord("VISIBLE") || IsWord("INVISIBLE") || IsWord("IGNORED") || IsWord("NOT"))) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
    } else {
      break;
    }
  }
  if (idx->ObjName().empty()) idx->SetObjName(aDefaultName);
  // An index written without a name gets the server's: its first column's
  // name, numbered on when the table has an index of that name already.
  if (idx->ObjName().empty() && !idx->Flds.Empty()) {
    const std::string base = idx->Flds.Names(0);
    std::string name = base;
    for (int n = 2; Objs && Objs->Idx.Contains(idx->TblName + "." + name); ++n) name = base + "_" + IntToStr(n);
    idx->SetObjName(name);
  }
  LogDef("Index: ", *idx);
  AddObj(idx);
}

const TFKActionWords TMySQLParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Missing: UPDATE/DELETE";
  w.Cascade = {syCascade};
  // RESTRICT is NO ACTION to the server, which writes neither.
  w.Restrict = {syRestrict};
  w.RestrictAs = TUDAction::udaNoAction;
  w.No = {"NO"};
  w.Action = {"ACTION"};
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Missing: DEFAULT/NULL";
  w.UnknownMsg = "Unknown action into UPDATE/DELETE rule.";
  return w;
}();

void TMySQLParser::ParseForeignKey(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syForeign);
  Accept(syKey);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctFKey);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  // FOREIGN KEY may name the index it makes.
  if (Sy == syIdent) {
    if (ctr->ObjName().empty()) ctr->SetObjName(Ident);
    NextSym();
  }
  // The server names an unnamed foreign key <table>_ibfk_<n>, numbered on
  // from the highest such name of the table.
  if (aTbl) {
    const std::string prefix = aTbl->ObjName() + "_ibfk_";
    int& last = fForeignKeyNumbers[aTbl->ObjName()];
    if (ctr->ObjName().empty()) {
      ctr->SetObjName(NameCase(prefix + IntToStr(++last)));
    } else if (ctr->ObjName().size() > prefix.size() && SameText(ctr->ObjName().substr(0, prefix.size()), prefix)) {
      std::int32_t number = 0;
      if (TryStrToInteger(ctr->ObjName().substr(prefix.size()), number) && number > last) last = number;
    }
  }
  Check(syLParen);
  ReadIndexColumns(ctr->Flds);
  Accept(syReferences);
  ctr->SetRefTblName(ReadObjectName());
  if (Sy == syLParen) {
    ReadIndexColumns(ctr->RefFlds);
  } else if (Objs) {
    // Without a list the key refers to the referenced table's primary key.
    for (const auto& entry : Objs->Ctr) {
      auto* key = entry.Obj.get();
      if (!key || key->ctType() != TConstraintType::ctPKey || key->TblName() != ctr->RefTblName()) continue;
      for (const auto& column : key->Flds) ctr->RefFlds.Add(column.Name, nullptr);
      break;
    }
  }
  if (Sy == syIdent && IsWord("MATCH")) {
    NextSym();
    NextSym();
  }
  ReadFKActions(*ctr, kFKActionWords);
  LogDef("Foreign Key: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ParseReferences(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syReferences);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctReferences);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  Check(syIdent);
  ctr->SetRefTblName(Ident);
  NextSym();
  ReadIndexColumns(ctr->RefFlds);
  LogDef("References: ", *ctr);
  AddObj(ctr);
}

namespace {

// n of a check named <table>_chk_<n> (MySQL 8's name of an unnamed check),
// the table's name taken without case; 0 for any other name.
int MySQL8CheckNumber(const std::string& aName, const std::string& aTable) {
  const std::size_t digits = aTable.size() + 5;
  if (aName.size() <= digits || !SameText(std::string_view(aName).substr(0, aTable.size()), aTable) ||
      !SameText(std::string_view(aName).substr(aTable.size(), 5), "_chk_") ||
      aName.find_first_not_of("0123456789", digits) != std::string::npos || aName.size() - digits > 9)
    return 0;
  return std::stoi(aName.substr(digits));
}

}  // namespace

void TMySQLParser::ParseCheck(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr, const TFldData* aFld) {
  NextSym();
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctCheck);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (!Check(syLParen)) return;
  ctr->SetBody(" " + MySQLCheckCondition(SkipParenthesized()));
  // MariaDB names an unnamed check by its column, written in the column, or
  // CONSTRAINT_<n>, the n-th of the table; MySQL 8 names each
  // <table>_chk_<n>, one past the highest n the table has: the name it is
  // dropped by.
  if (ctr->ObjName().empty() && ctr->SysName().empty()) {
    if (aTbl && Objs && Objs->MySQLServerOptions().MySQL8) {
      int n = 0;
      for (const auto& entry : Objs->Ctr)
        if (const auto* other = entry.Obj.get();
            other && other->ctType() == TConstraintType::ctCheck && other->TblName() == aTbl->ObjName())
          n = std::max(n, MySQL8CheckNumber(other->SysName(), aTbl->ObjName()));
      ctr->SetSysName(aTbl->ObjName() + "_chk_" + IntToStr(n + 1));
    } else if (aFld) {
      ctr->SetSysName(aFld->ObjName());
    } else if (aTbl && Objs) {
      int n = 1;
      for (const auto& entry : Objs->Ctr)
        if (const auto* other = entry.Obj.get(); other && other->ctType() == TConstraintType::ctCheck &&
                                                  other->TblName() == aTbl->ObjName() &&
                                                  SameText(other->SysName().substr(0, 11), "CONSTRAINT_"))
          ++n;
      ctr->SetSysName("CONSTRAINT_" + IntToStr(n));
    }
  }
  AddObj(ctr);
}

void TMySQLParser::ParseConstraint(TTblData* aTbl) {
  Accept(syConstraint);
  auto ctr = std::make_unique<TCtrData>(Objs);
  // The name is optional: CONSTRAINT FOREIGN KEY ... is unnamed.
  std::string name;
  if (Sy == syIdent && !(StrQuoteCh != '`' && IsWord("CHECK"))) {
    CheckObjectName();
    name = Ident;
    ctr->SetObjName(name);
    NextSym();
  }
  // The server names an unnamed check CONSTRAINT_<n> (MariaDB) or
  // <table>_chk_<n> (MySQL 8): such a check pairs with an unnamed one by its
  // condition, and keeps the name to be dropped by.
  if (Sy == syIdent && IsWord("CHECK")) {
    const bool mySQL8 = aTbl && MySQL8CheckNumber(name, aTbl->ObjName()) > 0;
    if (mySQL8 || (name.size() > 11 && SameText(name.substr(0, 11), "CONSTRAINT_") &&
                   name.find_first_not_of("0123456789", 11) == std::string::npos)) {
      ctr->SetObjName("");
      ctr->SetSysName(name);
      // Only MySQL 8 names checks so: the script's unnamed ones are named alike.
      if (mySQL8 && Objs) Objs->MySQLServerOptions().MySQL8 = true;
    }
  }
  if (Sy == syPrimary)
    ParsePrimaryKey(aTbl, nullptr, std::move(ctr));
  else if (Sy == syForeign)
    ParseForeignKey(aTbl, std::move(ctr));
  else if (Sy == syUnique) {
    // A named unique constraint is the unique index of that name.
    NextSym();
    if (Sy == syKey || Sy == syIndex) NextSym();
    ParseCreateIndex(aTbl, false, false, true, ctr->ObjName());
  } else if (Sy == syIdent && IsWord("CHECK"))
    ParseCheck(aTbl, std::move(ctr));
}

void TMySQLParser::NormalizeCharSets(TTblData* aTbl) {
  TMySQLTableOptions& options = aTbl->EditMySQLOptions();
  std::string charSet = options.DefCharSet(), collation = options.DefCollate;
  NormalizeMySQLCharSet(charSet, collation);
  options.SetDefCharSet(charSet);
  options.DefCollate = collation;
  for (auto& entry : aTbl->Flds) {
    TFldData* fld = entry.Obj.get();
    if (fld && fld->Binary) {
      std::string columnCharSet = fld->CharSet, columnCollation = fld->Collation();
      NormalizeMySQLCharSet(columnCharSet, columnCollation);
      fld->CharSet = columnCharSet;
      MySQLBinaryAsCollation(*fld, charSet, collation);
    }
    if (!fld || (fld->CharSet.empty() && fld->Collation().empty())) continue;
    std::string columnCharSet = fld->CharSet, columnCollation = fld->Collation();
    NormalizeMySQLCharSet(columnCharSet, columnCollation);
    if (columnCharSet == charSet && columnCollation == collation) {
      columnCharSet.clear();
      columnCollation.clear();
    }
    fld->CharSet = columnCharSet;
    fld->SetCollation(columnCollation);
  }
}

void TMySQLParser::AddForeignKeyIndexes() {
  if (!Objs) return;
  // The column lists of each table's keys and indexes, and the foreign keys.
  std::unordered_map<std::string, std::vector<const TOwnedNamedList<TFldData>*>> keys;
  std::vector<TCtrData*> foreignKeys;
  for (const auto& entry : Objs->Ctr) {
    TCtrData* ctr = entry.Obj.get();
    if (!ctr) continue;
    if (ctr->ctType() == TConstraintType::ctFKey && !ctr->Flds.Empty())
      foreignKeys.push_back(ctr);
    else if (ctr->ctType() == TConstraintType::ctPKey || ctr->ctType() == TConstraintType::ctUnique)
      keys[ctr->TblName()].push_back(&ctr->Flds);
  }
  if (foreignKeys.empty()) return;
  for (const auto& entry : Objs->Idx)
    if (const TIdxData* idx = entry.Obj.get()) keys[idx->TblName].push_back(&idx->Flds);
  auto begins = [](const TOwnedNamedList<TFldData>& aKey, const TOwnedNamedList<TFldData>& aColumns) {
    if (aKey.Count() < aColumns.Count()) return false;
    for (int i = 0; i < aColumns.Count(); ++i)
      if (!SameText(aKey.Names(i), aColumns.Names(i))) return false;
    return true;
  };
  for (TCtrData* fk : foreignKeys) {
    std::vector<const TOwnedNamedList<TFldData>*>& tableKeys = keys[fk->TblName()];
    bool covered = false;
    for (const TOwnedNamedList<TFldData>* key : tableKeys) covered = covered || begins(*key, fk->Flds);
    if (covered) continue;
    // Named as the constraint, or else (a name the server gave it) as its
    // first column.
    auto idx = std::make_unique<TIdxData>(Objs);
    idx->TblName = fk->TblName();
    std::string name = fk->ObjName();
    const std::string serverPrefix = fk->TblName() + "_ibfk_";
    if (name.size() > serverPrefix.size() && SameText(name.substr(0, serverPrefix.size()), serverPrefix) &&
        name.find_first_not_of("0123456789", serverPrefix.size()) == std::string::npos)
      name.clear();
    if (name.empty()) {
      const std::string base = fk->Flds.Names(0);
      name = base;
      for (int n = 2; Objs->Idx.Contains(idx->TblName + "." + name); ++n) name = base + "_" + IntToStr(n);
    }
    idx->SetObjName(name);
    for (int i = 0; i < fk->Flds.Count(); ++i) {
      auto column = std::make_unique<TFldData>(Objs, nullptr);
      column->SetObjName(fk->Flds.Names(i));
      idx->Flds.Add(fk->Flds.Names(i), std::move(column));
    }
    LogDef("Index: ", *idx);
    if (const TIdxData* filed = AddObj(idx)) tableKeys.push_back(&filed->Flds);
  }
}

// ---- table options -------------------------------------------------------------------

void TMySQLParser::ReadTableOptions(TTblData* aTbl) {
  TMySQLTableOptions& options = aTbl->EditMySQLOptions();
  for (;;) {
    if (Sy == syDefault || Sy == syComma) {
      NextSym();
      continue;
    }
    std::string option;
    if (Sy == syChar) {
      NextCheck(sySet);
      option = "CHARSET";
    } else if (Sy == syCollate) {
      option = "COLLATE";
    } else if (Sy == syIndex || (Sy == syIdent && IsWord("DATA"))) {
      option = Sy == syIndex ? "INDEX DIRECTORY" : "DATA DIRECTORY";
      NextSym();
      MustBe("DIRECTORY");
    } else if (Sy == syIdent && StrQuoteCh != '`') {
      option = AnsiUpperCase(Ident);
      if (option == "PARTITION") {
        ReadPartitioning(aTbl);
        return;
      }
      if (!IsTableOption(option)) return;
    } else {
      return;
    }
    NextSym();
    if (Sy == syEqual) NextSym();
    std::string value;
    if (option == "UNION") {
      value = SkipParenthesized();
    } else {
      if (Sy == syStringValue)
        value = StrVal;
      else if (Sy == syIntegerValue || Sy == syFloatValue)
        value = StrVal;
      else if (Sy == syIdent || Sy == syDefault || Sy >= syFirstResWord)
        value = Ident;
      else
        ErrMsg("Missing: " + option + " value");
      NextSym();
    }
    if (option == "ENGINE" || option == "TYPE")
      options.Engine = SameText(value, "HEAP") ? std::string("MEMORY") : value;
    else if (option == "COMMENT")
      aTbl->SetDescription(value);
    else if (option == "CHARSET")
      options.SetDefCharSet(value);
    else if (option == "COLLATE")
      options.DefCollate = value;
    else if (option == "PACK_KEYS")
      options.PackKeys = value;
    else if (option == "ROW_FORMAT")
      options.RowFormat = value;
    else if (option == "AVG_ROW_LENGTH")
      options.AvgRowLength = IntOf(value);
    else if (option == "CHECKSUM" || option == "TABLE_CHECKSUM")
      options.CheckSum = IntOf(value);
    else if (option == "DELAY_KEY_WRITE")
      options.DelayKeyWrite = IntOf(value);
    else if (option == "KEY_BLOCK_SIZE")
      options.KeyBlockSize = IntOf(value);
    else if (option == "MAX_ROWS")
      options.MaxRows = IntOf(value);
    else if (option == "MIN_ROWS")
      options.MinRows = IntOf(value);
    else if (option == "CONNECTION")
      options.Connection = value;
    else if (option == "DATA DIRECTORY")
      options.DataDirectory = value;
    else if (option == "INDEX DIRECTORY")
      options.IndexDirectory = value;
    else if (option == "PASSWORD")
      options.Password = value;
    else if (option == "INSERT_METHOD")
      options.InsertMethod = value;
    // AUTO_INCREMENT (a table's counter) and the storage tuning options
    // make no two tables differ; they are passed over.
  }
}

std::string TMySQLParser::ReadToStatementEnd(std::int32_t aStart) {
  std::int32_t end = aStart;
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    // Where the symbol ends (ix stays on the last character at the end of
    // the text): a versioned comment closing after it is no part.
    end = ch == 0 ? ix : ix - 1;
    NextSym();
  }
  const std::string text = CopyText(aStart, end - aStart);
  // Line breaks and runs of blanks outside literals are one blank.
  std::string line;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      line += c;
      if (c == '\\' && i + 1 < text.size())
        line += text[++i];
      else if (c == quote)
        quote = 0;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      if (c == '\'' || c == '"' || c == '`') quote = c;
      line += c;
    }
  }
  return Trim(line);
}

void TMySQLParser::ReadPartitioning(TTblData* aTbl) {
  // PARTITION BY and the rest of the statement: the partitioning, kept as
  // one line from its kind on (RANGE (...) (PARTITION p0 ...)).
  NextSym();
  MustBe("BY");
  NextSym();
  aTbl->EditRare().Partition1 = ReadToStatementEnd(SyBegPos);
}

namespace {

bool MySQLStartsWithWord(std::string_view aText, std::string_view aWord) {
  return aText.size() > aWord.size() && SameText(aText.substr(0, aWord.size()), aWord) &&
         (aText[aWord.size()] == ' ' || aText[aWord.size()] == '(' || aText[aWord.size()] == '`');
}

// A partitioning line's list of partitions, "(PARTITION p0 ..., PARTITION p1 ...)":
// where it opens and closes, and its definitions; Open is npos without one.
struct TMySQLPartitionList {
  std::size_t Open = std::string::npos, Close = std::string::npos;
  std::vector<std::string> Defs;
};

TMySQLPartitionList MySQLPartitionList(const std::string& aLine) {
  TMySQLPartitionList list;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < aLine.size(); ++i) {
    const char c = aLine[i];
    if (quote) {
      if (c == '\\' && quote != '`') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == ')') {
      --depth;
    } else if (c == '(') {
      if (depth == 0 && MySQLStartsWithWord(TrimLeft(aLine.substr(i + 1)), "PARTITION")) {
        list.Open = i;
        list.Close = ClosingParen(aLine, i, kMySQLQuotes);
        if (list.Close == std::string::npos) {
          list.Open = std::string::npos;
        } else {
          const std::string_view defs = std::string_view(aLine).substr(i + 1, list.Close - i - 1);
          list.Defs = SplitOutsideParens(defs, ',', kMySQLQuotes);
        }
        return list;
      }
      ++depth;
    }
  }
  return list;
}

// The name of a partition definition "PARTITION name ...", without its quotes.
std::string MySQLPartitionName(std::string_view aDef) {
  std::string_view rest = aDef.substr(std::min<std::size_t>(aDef.size(), 9));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '`') {
    const std::size_t end = rest.find('`', 1);
    return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }
  const std::size_t end = rest.find_first_of(" (");
  return std::string(rest.substr(0, end));
}

// The place and value of the count n of "PARTITIONS n" outside parentheses;
// false without one.
bool MySQLPartitionCount(const std::string& aLine, std::size_t& aAt, std::size_t& aLength, int& aCount) {
  const std::string upper = AnsiUpperCase(aLine);
  for (std::size_t at = upper.find("PARTITIONS "); at != std::string::npos; at = upper.find("PARTITIONS ", at + 1)) {
    if (at > 0 && upper[at - 1] != ' ' && upper[at - 1] != ')') continue;
    std::size_t digits = at + 11;
    std::size_t end = digits;
    while (end < aLine.size() && aLine[end] >= '0' && aLine[end] <= '9') ++end;
    if (end == digits || end - digits > 6) continue;
    aAt = digits;
    aLength = end - digits;
    aCount = std::stoi(aLine.substr(digits, end - digits));
    return true;
  }
  return false;
}

std::string MySQLPartitionLine(const std::string& aLine, const TMySQLPartitionList& aList,
                               const std::vector<std::string>& aDefs) {
  std::string joined;
  for (const std::string& def : aDefs) joined += (joined.empty() ? "" : ", ") + def;
  return aLine.substr(0, aList.Open + 1) + joined + aLine.substr(aList.Close);
}

// The partitioning aLine after one partition operation of ALTER TABLE (aVerb
// ADD, DROP, REORGANIZE or COALESCE; aSpec its text from PARTITION on);
// false when it cannot follow the operation there.
bool MySQLAlterPartitioning(std::string& aLine, const std::string& aVerb, const std::string& aSpec) {
  if (aLine.empty()) return false;
  TMySQLPartitionList list = MySQLPartitionList(aLine);
  std::size_t countAt = 0, countLength = 0;
  int count = 0;
  const bool counted = MySQLPartitionCount(aLine, countAt, countLength, count);
  auto setCount = [&](int aCount) {
    if (aCount < 1) return false;
    aLine.replace(countAt, countLength, IntToStr(aCount));
    return true;
  };
  // ADD PARTITION PARTITIONS n, or PARTITION followed by the rest.
  std::string rest = aSpec;
  if (MySQLStartsWithWord(rest, "PARTITION")) rest = TrimLeft(std::string_view(rest).substr(9));
  const bool plural = MySQLStartsWithWord(rest, "PARTITIONS");
  if (plural) rest = TrimLeft(std::string_view(rest).substr(10));
  auto named = [](const std::string& aText) {
    std::vector<std::string> names;
    for (std::string name : SplitOutsideParens(aText, ',', kMySQLQuotes)) {
      if (name.size() > 1 && name.front() == '`') name = name.substr(1, name.size() - 2);
      names.push_back(AnsiLowerCase(name));
    }
    return names;
  };
  auto isNamed = [](const std::vector<std::string>& aNames, const std::string& aDef) {
    return std::find(aNames.begin(), aNames.end(), AnsiLowerCase(MySQLPartitionName(aDef))) != aNames.end();
  };
  if (aVerb == "ADD") {
    if (plural) return counted && setCount(count + std::atoi(rest.c_str()));
    if (list.Open == std::string::npos || rest.empty() || rest.front() != '(' || rest.back() != ')') return false;
    for (const std::string& def :
         SplitOutsideParens(std::string_view(rest).substr(1, rest.size() - 2), ',', kMySQLQuotes))
      list.Defs.push_back(def);
  } else if (aVerb == "DROP") {
    if (list.Open == std::string::npos) return false;
    const std::vector<std::string> names = named(rest);
    const std::size_t before = list.Defs.size();
    std::erase_if(list.Defs, [&](const std::string& aDef) { return isNamed(names, aDef); });
    if (list.Defs.size() + names.size() != before || list.Defs.empty()) return false;
  } else if (aVerb == "COALESCE") {
    const int fewer = std::atoi(rest.c_str());
    if (fewer < 1) return false;
    if (list.Open == std::string::npos) return counted && setCount(count - fewer);
    if (static_cast<std::size_t>(fewer) >= list.Defs.size()) return false;
    list.Defs.resize(list.Defs.size() - static_cast<std::size_t>(fewer));
  } else if (aVerb == "REORGANIZE") {
    const std::string upper = AnsiUpperCase(rest);
    const std::size_t into = upper.find(" INTO ");
    if (list.Open == std::string::npos || into == std::string::npos) return false;
    const std::vector<std::string> names = named(rest.substr(0, into));
    const std::string defs = Trim(rest.substr(into + 6));
    if (defs.size() < 2 || defs.front() != '(' || defs.back() != ')') return false;
    std::vector<std::string> result;
    std::size_t found = 0;
    for (const std::string& def : list.Defs) {
      if (!isNamed(names, def)) {
        result.push_back(def);
      } else if (found++ == 0) {
        for (const std::string& added :
             SplitOutsideParens(std::string_view(defs).substr(1, defs.size() - 2), ',', kMySQLQuotes))
          result.push_back(added);
      }
    }
    if (found != names.size()) return false;
    list.Defs = std::move(result);
  } else {
    return false;
  }
  aLine = MySQLPartitionLine(aLine, list, list.Defs);
  // A count beside a written list follows the list.
  if (counted && countAt < list.Open) {
    TMySQLPartitionList now = MySQLPartitionList(aLine);
    MySQLPartitionCount(aLine, countAt, countLength, count);
    aLine.replace(countAt, countLength, IntToStr(static_cast<int>(now.Defs.size())));
  }
  return true;
}

}  // namespace

void TMySQLParser::AlterPartitions(TTblData* aTbl, const std::string& aTable, const std::string& aVerb) {
  // From the word PARTITION (or PARTITIONS) on: an operation on partitions
  // is the last of its ALTER TABLE.
  const std::string spec = ReadToStatementEnd(SyBegPos);
  const std::string what = "ALTER TABLE " + aTable + " " + aVerb + " " + spec;
  if (aVerb == "ADD" || aVerb == "DROP" || aVerb == "REORGANIZE" || aVerb == "COALESCE") {
    if (!aTbl) return;
    std::string line = aTbl->Rare().Partition1;
    if (MySQLAlterPartitioning(line, aVerb, spec))
      aTbl->EditRare().Partition1 = line;
    else
      WrnMsg("Not applied to the model: " + what);
    return;
  }
  // The rest (TRUNCATE, ANALYZE, CHECK, OPTIMIZE, REBUILD, REPAIR, EXCHANGE,
  // DISCARD, IMPORT) moves or tends rows only.
  ClientOnlyInfo(what);
}

// ---- ALTER TABLE -------------------------------------------------------------------------

void TMySQLParser::ParseAlterTable() {
  NextSym();
  const std::string name = ReadObjectName();
  TTblData* table = Objs ? Objs->GetTable(name) : nullptr;
  std::unique_ptr<TTblData> scratch;
  if (!table) {
    scratch = std::make_unique<TTblData>(Objs);
    scratch->SetObjName(name);
    table = scratch.get();
  }
  for (;;) {
    if (Sy == syAdd) {
      NextSym();
      switch (Sy) {
        case syPrimary: ParsePrimaryKey(table, nullptr, nullptr); break;
        case syKey:
        case syIndex: ParseCreateIndex(table, false, false, false); break;
        case syFullText:
        case sySpatial: {
          const bool fullText = Sy == syFullText;
          NextSym();
          ParseCreateIndex(table, fullText, !fullText, false);
          break;
        }
        case syForeign: ParseForeignKey(table, nullptr); break;
        case syUnique: ParseUnique(table, nullptr); break;
        case syConstraint: ParseConstraint(table); break;
        default:
          if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
            ParseCheck(table, nullptr);
          } else if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("PARTITION") || IsWord("PARTITIONS"))) {
            // Partitions added to the partitioning the model holds.
            AlterPartitions(scratch ? nullptr : table, name, "ADD");
          } else if (IsNameSymbol()) {
            // ADD [COLUMN] name type ...
            if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) NextSym();
            std::unique_ptr<TFldData> fld = ReadColumn(table);
            // FIRST or AFTER a column: where the column stands.
            int at = table->Flds.Count();
            if (Sy == syIdent && IsWord("FIRST")) {
              at = 0;
              NextSym();
            } else if (Sy == syIdent && IsWord("AFTER")) {
              NextSym();
              if (const int after = table->Flds.IndexOf(Ident); after >= 0) at = after + 1;
              NextSym();
            }
            const std::string column = fld->ObjName();
            if (!scratch && table->Flds.IndexOf(column) < 0) table->Flds.Insert(at, column, std::move(fld));
          } else {
            ErrMsg("Unknown/Invalid symbol in ALTER: " + SyResWord.Word());
            NextSym();
          }
          break;
      }
    } else if (Sy == syIdent && (IsWord("MODIFY") || IsWord("CHANGE"))) {
      const bool change = IsWord("CHANGE");
      NextSym();
      if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) NextSym();
      const int index = table->Flds.IndexOf(Ident);
      // CHANGE names the column twice: as it is, then as it becomes.
      if (change) NextSym();
      std::unique_ptr<TFldData> fld = ReadColumn(table);
      if (Sy == syIdent && (IsWord("FIRST") || IsWord("AFTER"))) {
        if (IsWord("AFTER")) NextSym();
        NextSym();
      }
      if (!scratch && index >= 0) {
        table->Flds.Extract(index).reset();
        const std::string column = fld->ObjName();
        table->Flds.Insert(index, column, std::move(fld));
      }
    } else if (Sy == syIdent && IsWord("AUTO_INCREMENT")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      Check(syIntegerValue);
      table->EditMySQLOptions().AutoIncrement = IntVal;
      NextSym();
    } else if (Sy == syIdent && (IsWord("DISABLE") || IsWord("ENABLE"))) {
      // What a dump writes around its rows.
      NextSym();
      MustBe("KEYS");
      NextSym();
    } else if (Sy == syDrop) {
      // DROP of a column, key, index or constraint: a migration script that
      // drops and adds reads as the schema it leaves.
      NextSym();
      ParseAlterDrop(scratch ? nullptr : table, name);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("PARTITION")) {
      ReadPartitioning(scratch ? scratch.get() : table);
    } else if (Sy == syIdent && StrQuoteCh != '`' &&
               (IsWord("REORGANIZE") || IsWord("COALESCE") || IsWord("TRUNCATE") || IsWord("ANALYZE") ||
                IsWord("CHECK") || IsWord("OPTIMIZE") || IsWord("REBUILD") || IsWord("REPAIR") ||
                IsWord("EXCHANGE") || IsWord("DISCARD") || IsWord("IMPORT"))) {
      const std::string verb = AnsiUpperCase(Ident);
      NextSym();
      AlterPartitions(scratch ? nullptr : table, name, verb);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("REMOVE")) {
      NextSym();
      MustBe("PARTITIONING");
      NextSym();
      if (!scratch) table->EditRare().Partition1 = "";
    } else if (Sy == syComma) {
      NextSym();
    } else if ((Sy == syIdent && StrQuoteCh != '`' && IsTableOption(AnsiUpperCase(Ident))) || Sy == syDefault ||
               Sy == syChar || Sy == syCollate) {
      ReadTableOptions(table);
      NormalizeCharSets(table);
    } else {
      break;
    }
  }
  if (Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
    ErrMsg("Unknown/Invalid symbol in ALTER: " + SyResWord.Word());
    SkipTo({syEOF, syTerminator});
  }
}

}  // namespace qor

namespace qor {

void TMySQLParser::ParseAlterDrop(TTblData* aTbl, const std::string& aTable) {
  if (Sy == syIdent && StrQuoteCh != '`' && IsWord("PARTITION")) {
    // Partitions of a table are dropped with their rows; the rest of its
    // partitioning stays.
    AlterPartitions(aTbl, aTable, "DROP");
    return;
  }
  std::string kind;
  if (Sy == syPrimary) {
    NextCheck(syKey);
    NextSym();
    DropKeyFromModel(aTbl, "PRIMARY", "");
    return;
  }
  if (Sy == syIndex || Sy == syKey) {
    kind = "INDEX";
  } else if (Sy == syForeign) {
    NextCheck(syKey);
    kind = "FOREIGN";
  } else if (Sy == syConstraint || (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK"))) {
    kind = "CONSTRAINT";
  } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) {
    kind = "COLUMN";
  }
  if (!kind.empty()) NextSym();
  SkipIfExists(false);
  if (!IsNameSymbol()) {
    Check(syIdent);
    return;
  }
  const std::string name = Ident;
  NextSym();
  // RESTRICT and CASCADE change nothing.
  if (Sy == syRestrict || Sy == syCascade) NextSym();
  if (kind.empty() || kind == "COLUMN")
    DropColumnFromModel(aTbl, name);
  else
    DropKeyFromModel(aTbl, kind, name);
}

void TMySQLParser::DropColumnFromModel(TTblData* aTbl, const std::string& aColumn) {
  if (!aTbl || !Objs) return;
  const int at = aTbl->Flds.IndexOf(aColumn);
  if (at < 0) return;
  aTbl->Flds.Extract(at).reset();
  // The server takes the column out of the table's keys and indexes, and
  // drops those left without a column.
  const std::string& table = aTbl->ObjName();
  for (int i = Objs->Ctr.Count() - 1; i >= 0; --i) {
    auto* ctr = ObjAs<TCtrData>(Objs->Ctr.Objects(i));
    if (!ctr || ctr->TblName() != table) continue;
    if (const int c = ctr->Flds.IndexOf(aColumn); c >= 0) ctr->Flds.Extract(c).reset();
    if (ctr->Flds.Empty() && ctr->ctType() != TConstraintType::ctCheck) Objs->Ctr.Extract(i).reset();
  }
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* idx = ObjAs<TIdxData>(Objs->Idx.Objects(i));
    if (!idx || idx->TblName != table) continue;
    if (const int c = idx->Flds.IndexOf(aColumn); c >= 0) idx->Flds.Extract(c).reset();
    if (idx->Flds.Empty()) Objs->Idx.Extract(i).reset();
  }
}

void TMySQLParser::DropKeyFromModel(TTblData* aTbl, const std::string& aKind, const std::string& aName) {
  if (!aTbl || !Objs) return;
  const std::string& table = aTbl->ObjName();
  // PRIMARY is the primary key's index name too.
  const bool primary = aKind == "PRIMARY" || (aKind == "INDEX" && SameText(aName, "PRIMARY"));
  for (int i = Objs->Ctr.Count() - 1; i >= 0; --i) {
    auto* ctr = ObjAs<TCtrData>(Objs->Ctr.Objects(i));
    if (!ctr || ctr->TblName() != table) continue;
    const TConstraintType type = ctr->ctType();
    bool match = false;
    if (primary)
      match = type == TConstraintType::ctPKey;
    else if (aKind == "FOREIGN")
      match = type == TConstraintType::ctFKey && ctr->ObjName() == aName;
    else if (aKind == "INDEX")
      match = type == TConstraintType::ctUnique && (ctr->ObjName() == aName || ctr->Rare().UsingIndex == aName);
    else
      match = type != TConstraintType::ctPKey &&
              (ctr->ObjName() == aName || ctr->SysName() == aName ||
               (type == TConstraintType::ctUnique && ctr->Rare().UsingIndex == aName));
    if (match) Objs->Ctr.Extract(i).reset();
  }
  if (aKind == "FOREIGN" || primary) return;
  // A unique key is an index of the table; DROP CONSTRAINT drops it too.
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* idx = ObjAs<TIdxData>(Objs->Idx.Objects(i));
    if (idx && idx->TblName == table && idx->ObjName() == aName && (aKind == "INDEX" || idx->Unique))
      Objs->Idx.Extract(i).reset();
  }
}

}  // namespace qor
