// MySQL columns: a column's name, its type (read from one table of the type
// names the server takes) and the attributes after the type (sign, character
// set, nullability, defaults, keys and checks written in the column,
// comment, generation).
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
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

// The check MariaDB keeps for a JSON column, which it stores as LONGTEXT:
// json_valid(`column`).
bool IsJsonValidCheck(std::string aText, const std::string& aColumn) {
  aText = ReplaceAll(ReplaceAll(std::move(aText), "`", ""), " ", "");
  return SameText(aText, "(json_valid(" + aColumn + "))");
}

}  // namespace

// A name the server takes for a column type, and what the reader makes of it.
// UNSIGNED, ZEROFILL, BINARY and a character set are read after any type
// (ReadColumnAttributes): the reader leaves it to the server to refuse one
// that does not fit the type.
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
  if (Sy == syLParen && aFld->FieldType != T::iftEnum && aFld->FieldType != T::iftSet)
    ReadLengthScale(aFld, name && name->CharLength);
  else if (ObjAs<TTblData>(aOwner) && aFld->CharLength == 0 && !MsgManager()->IsErr() &&
           (aFld->FieldType == T::iftChar || aFld->FieldType == T::iftBinary || aFld->FieldType == T::iftNationalChar))
    // A table's CHAR, NCHAR or BINARY without a length is one long: the
    // server writes it char(1), binary(1).
    aFld->CharLength = 1;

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
        aFld->SetCheckDef(CheckCondition(condition));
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
      aFld->SetCheckDef(CheckCondition(SkipParenthesized()));
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
      ParseCheck(table, nullptr, aFld);
    } else if (Sy == syConstraint && table) {
      // A named check written in the column.
      ParseConstraint(table);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("INVISIBLE")) {
      aFld->EditRare().Invisible = true;
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("VISIBLE")) {
      NextSym();
    } else if (Sy == syIdent && IsWord("COMPRESSED")) {
      aFld->EditRare().Compressed = true;
      NextSym();
      // COMPRESSED=zlib names the one method the server has.
      if (Sy == syEqual) {
        NextSym();
        NextSym();
      }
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
      text = StrVal;
      NextSym();
      break;
    case syIntegerValue: {
      const std::int32_t at = SyBegPos;
      text = StrVal;
      NextSym();
      // 0x41 and 0b101 (MySQL 8 writes binary defaults so) scan as the
      // number 0 and the name right after it: one literal to the server,
      // kept in the x'...' / b'...' form the quoted literals take.
      if (text == "0" && Sy == syIdent && SyBegPos == at + 1) {
        const std::string digits = Ident.substr(1);
        const char kind = static_cast<char>(Ident.empty() ? 0 : Ident[0] | 0x20);
        const bool hex = kind == 'x' && !digits.empty() &&
                         digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        const bool bits = kind == 'b' && !digits.empty() && digits.find_first_not_of("01") == std::string::npos;
        if (hex || bits) {
          text = std::string(1, kind) + "'" + (hex && digits.size() % 2 != 0 ? "0" : "") + digits + "'";
          NextSym();
        }
      }
      break;
    }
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

}  // namespace qor
