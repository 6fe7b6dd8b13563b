// InterBase/Firebird tables: CREATE and ALTER TABLE, columns, data types,
// defaults and the PRIMARY KEY, UNIQUE, FOREIGN KEY and CHECK constraints.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/dialects/qorDialect.h"
#include "parsers/ib/qorIBParser.h"

namespace qor {

namespace {

// A literal with a character-set introducer, _CS 'text' or _CS X'hex', as
// the plain literal the server takes it for when it holds printable ASCII
// only (every character set spells that alike); otherwise as written.
std::string PlainLiteral(const std::string& aText) {
  std::size_t i = aText.find_first_of(" \t\r\n'xX", 1);
  while (i < aText.size() && (aText[i] == ' ' || aText[i] == '\t' || aText[i] == '\r' || aText[i] == '\n')) ++i;
  if (i >= aText.size()) return aText;
  std::string value;
  if ((aText[i] == 'x' || aText[i] == 'X') && i + 1 < aText.size() && aText[i + 1] == '\'') {
    const std::size_t end = aText.find('\'', i + 2);
    if (end == std::string::npos || end + 1 != aText.size() || (end - i - 2) % 2 != 0) return aText;
    for (std::size_t k = i + 2; k < end; k += 2) {
      unsigned v = 0;
      for (char c : {aText[k], aText[k + 1]}) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return aText;
        v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      value += static_cast<char>(v);
    }
  } else if (aText[i] == '\'' && aText.back() == '\'' && aText.size() - i >= 2) {
    value = ReplaceAll(aText.substr(i + 1, aText.size() - i - 2), "''", "'");
  } else {
    return aText;
  }
  for (char c : value)
    if (c < 0x20 || c > 0x7E) return aText;
  return "'" + ReplaceAll(value, "'", "''") + "'";
}

// A constraint's name or table from a third-party tool's own table.
bool IsIBEName(const std::string& aName) { return IsToolObjectName(TDatabaseType::dbInterBase, aName); }

}  // namespace

// ---- CREATE TABLE -----------------------------------------------------------------

void TIbParser::ParseCreateTable(bool aGlobalTemporary) {
  Check(syTable);
  NextCheck(syIdent);
  const std::string name = Ident;
  DoLogNextLine("Table: " + name);
  if (fRecreate && Objs) DropNamedFromModel(*Objs, TDbObject::dboTable, name);
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(name);
  table->GlobalTemporary = aGlobalTemporary;
  TableName = name;
  // Room for the columns at once: the list then grows by doubling from
  // there, without the copies of its small sizes.
  table->Flds.Reserve(fColumnsHint);
  NextSym();
  if (Sy == syExternal) {
    NextSym();
    if (IsSymOrWord(syFile, "FILE")) NextSym();
    Check(syStringValue);
    table->EditRare().ExternalFile = StrVal;
    NextSym();
  }
  Accept(syLParen);
  for (;;) {
    if (Sy == syIdent || Sy == syStringValue) {
      std::unique_ptr<TFldData> fld = ReadColumn(table.get());
      fld->Position = table->Flds.Count();
      // ReadColumn gave it the table's name as the model keeps it; the
      // column keeps the name as written.
      if (fld->OwnName != name) fld->OwnName = name;
      TFldData* column = fld.get();
      if (table->Flds.Add(column->ObjName(), std::move(fld)) >= 0 && !column->DomainName.empty() && Objs)
        if (TDmnData* domain = Objs->GetDomain(column->DomainName)) AddDependency(column, domain, {});
    } else if (Sy == syPrimary || Sy == syUnique || Sy == syForeign || Sy == syCheck) {
      // Table-level constraints read as ALTER TABLE ... ADD reads them, so
      // that unnamed CHECK and FOREIGN KEY elements and the ON UPDATE and ON
      // DELETE rules of a foreign key are part of the table too.
      ReadConstraint(nullptr, nullptr, table.get(), name);
    } else if (Sy == syConstraint) {
      ReadNamedConstraint(nullptr, table.get(), name);
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  // The list gives back the room it did not fill (nothing to do when the
  // hint was right), while the next table can still take the room it leaves.
  table->Flds.ShrinkToFit();
  fColumnsHint = std::max(table->Flds.Count(), 1);
  if (Sy == syOn) {
    NextCheck(syCommit);
    NextSym();
    if (Sy == syDelete)
      table->TblOnCommit = TTblOnCommit::tocDelete;
    else if (IsSymOrWord(syPreserve, "PRESERVE"))
      table->TblOnCommit = TTblOnCommit::tocPreserve;
    else
      ErrMsg("Must be: DELETE ROWS / PRESERVE ROWS.");
    NextCheck(syRows);
    NextSym();
  }
  Report(TStatType::stStatement, name, TDbObject::dboTable, TDbOperation::odbCreate);
  // The constraints of the elements went to the model before the table.
  AddObj(table);
  Accept(syTerminator);
  TableName.clear();
  FieldName.clear();
}

// ---- ALTER TABLE --------------------------------------------------------------------

// ALTER TABLE name action [, action]...: isql -x creates computed columns
// with a COMPUTED BY (NULL) placeholder and gives them their expression here,
// after the objects the expression names. Each action changes the table of
// the model where the model holds it.
void TIbParser::ParseAlterTable() {
  Check(syTable);
  NextCheck(syIdent);
  const std::string name = Ident;
  TTblData* table = Objs ? Objs->GetTable(name) : nullptr;
  fPendingReport = {};
  fPendingReport.Waiting = true;
  // Reports flow again however the statement ends.
  struct TWaitEnd {
    TPendingReport& Pending;
    ~TWaitEnd() { Pending = {}; }
  } waitEnd{fPendingReport};
  do {
    NextSym();
    if (Sy == syAdd) {
      NextSym();
      if (Sy == syIdent) {
        std::unique_ptr<TFldData> fld = ReadColumn(table, name);
        const std::string column = fld->ObjName();
        if (table) {
          fld->Position = table->Flds.Count();
          table->Flds.Add(column, std::move(fld));
        }
        Report(TStatType::stStatement, column, TDbObject::dboField, TDbOperation::odbCreate, name);
      } else if (Sy == syCheck || Sy == syForeign || Sy == syPrimary || Sy == syUnique || Sy == syConstraint) {
        fConstraintIsStatement = true;
        if (Sy == syConstraint)
          ReadNamedConstraint(nullptr, table, name);
        else
          ReadConstraint(nullptr, nullptr, table, name);
        fConstraintIsStatement = false;
      } else {
        ErrMsg("Unknown symbol");
      }
    } else if (Sy == syAlter) {
      NextSym();
      // COLUMN is optional in ALTER TABLE ... ALTER [COLUMN] name.
      if (IsSymOrWord(syColumn, "COLUMN")) NextSym();
      Check(syIdent);
      const std::string column = Ident;
      ReadAlterColumn(table, column);
      Report(TStatType::stStatement, column, TDbObject::dboField, TDbOperation::odbAlter, name);
    } else if (Sy == syDrop) {
      NextSym();
      if (Sy == syIdent) {
        const std::string column = Ident;
        NextSym();
        if (table && Objs) DropTableColumn(*Objs, *table, column);
        Report(TStatType::stStatement, column, TDbObject::dboField, TDbOperation::odbDrop, name);
      } else if (Sy == syConstraint) {
        NextCheck(syIdent);
        const std::string constraint = Ident;
        NextSym();
        if (table && Objs) DropTableConstraint(*Objs, *table, constraint);
        Report(TStatType::stStatement, constraint, TDbObject::dboConstraint, TDbOperation::odbDrop, name);
      } else {
        ErrMsg("Unknown ALTER TABLE <table-name> DROP statement");
      }
    } else {
      ErrMsg("Unknown symbol");
    }
    if (Sy != syComma && Sy != syTerminator && Sy != syEOF) {
      ErrMsg("Must be: , or " + TermStr());
      SkipToTerminator();
    }
  } while (Sy == syComma);
  const TPendingReport report = std::exchange(fPendingReport, {});
  if (report.Set) Report(report.Typ, report.ObjName, report.ObjType, report.Operation, report.OwnName);
  NextSym();
}

// ALTER [COLUMN] name {TO new | POSITION n | TYPE type [COMPUTED BY (...)]
// | [TYPE type] COMPUTED BY (...) | SET DEFAULT v | DROP DEFAULT
// | {SET | DROP} NOT NULL | RESTART [WITH n] | SET GENERATED {ALWAYS | BY DEFAULT}
// | DROP IDENTITY}; the
// scanner is on the name, and is left on the "," or terminator after it.
void TIbParser::ReadAlterColumn(TTblData* aTable, const std::string& aColumn) {
  TFldData* fld = aTable ? aTable->Flds.FindObject(aColumn) : nullptr;
  NextSym();
  if (Sy == syType || IsWord("TYPE") || IsSymOrWord(syComputed, "COMPUTED")) {
    if (Sy == syType || IsWord("TYPE")) NextSym();
    // A new type replaces the old one; a computed column gets its expression,
    // read into the column itself so that what the expression uses is linked
    // to it.
    TFldData scratch(Objs, aTable);
    scratch.SetObjName(aColumn);
    scratch.OwnName = aTable ? aTable->ObjName() : std::string();
    if (fld && !IsSymOrWord(syComputed, "COMPUTED")) {
      fld->DomainName.clear();
      fld->EditRare().ArrayBounds.clear();
    }
    ReadDataType(fld ? fld : &scratch, nullptr);
    return;
  }
  if (Sy == syTo) {
    // A new name: the column keeps its place.
    NextCheck(syIdent);
    if (aTable && Objs) RenameTableColumn(*Objs, *aTable, aColumn, Ident);
    NextSym();
    return;
  }
  if (Sy == syPosition || IsWord("POSITION")) {
    // A new place among the table's columns, counted from 1.
    NextSym();
    if (Sy == syIntegerValue && aTable && fld) {
      const int from = aTable->Flds.IndexOf(aColumn);
      const int to = std::clamp(static_cast<int>(IntVal) - 1, 0, aTable->Flds.Count() - 1);
      if (from >= 0 && from != to) {
        aTable->Flds.Move(from, to);
        for (int i = 0; i < aTable->Flds.Count(); ++i) aTable->Flds.Objects(i)->Position = i;
      }
    }
    while (Sy != syComma && Sy != syTerminator && Sy != syEOF) NextSym();
    return;
  }
  if (IsWord("RESTART")) {
    // An identity's new start: its value, which is data.
    while (Sy != syComma && Sy != syTerminator && Sy != syEOF) NextSym();
    return;
  }
  if (Sy == sySet || Sy == syDrop) {
    const bool set = Sy == sySet;
    NextSym();
    if (Sy == syDefault) {
      NextSym();
      const std::string value = set ? ReadDefault(fld) : std::string();
      if (fld) fld->SetDefValue(value);
      return;
    }
    if (Sy == syNot) {
      NextCheck(syNull);
      NextSym();
      if (fld) fld->Nullable = !set;
      return;
    }
    // SET GENERATED {ALWAYS | BY DEFAULT} and DROP IDENTITY change the identity.
    if (set && IsWord("GENERATED")) {
      NextSym();
      const char generated = Sy == syBy ? 'D' : (IsWord("ALWAYS") ? 'A' : '\0');
      if (fld && fld->Identity && generated != '\0') fld->Generated = generated;
    } else if (!set && IsWord("IDENTITY") && fld) {
      fld->Identity = false;
      fld->Generated = '\0';
      fld->EditRare().IdentitySeed = 0;
      fld->EditRare().IdentityIncrement = 0;
    }
    while (Sy != syComma && Sy != syTerminator && Sy != syEOF) NextSym();
    return;
  }
  ErrMsg("Unknown ALTER TABLE <table-name> ALTER action");
  while (Sy != syComma && Sy != syTerminator && Sy != syEOF) NextSym();
}

// ---- columns and data types ------------------------------------------------------------

std::unique_ptr<TFldData> TIbParser::ReadColumn(TTblData* aTable, const std::string& aOwnName) {
  Check(syIdent);
  auto fld = std::make_unique<TFldData>(Objs, aTable);
  fld->SetObjName(Ident);
  if (aTable) {
    fld->OwnName = aTable->ObjName();
    fld->OwnObj = aTable;
  } else {
    fld->OwnName = aOwnName;
  }
  FieldName = Ident;
  NextSym();
  ReadDataType(fld.get(), nullptr);
  return fld;
}

void TIbParser::MapTypeWord() {
  if (Sy != syIdent) return;
  struct TMap {
    std::string_view Word;
    std::uint8_t Sy;
  };
  if (IsYaffil()) {
    static constexpr TMap kYaffil[] = {
        {"BIGINT", syBigInt},   {"REAL", syReal},        {"FLOAT", syFloat},       {"NUMERIC", syNumeric},
        {"NUM", syNumeric},     {"DECIMAL", syDecimal},  {"DEC", syDecimal},       {"BLOB", syBlob},
        {"CHAR", syChar},       {"CHARACTER", syChar},   {"INT", syInteger},       {"INTEGER", syInteger},
        {"SMALLINT", sySmallInt}, {"CSTRING", syCString}, {"TIME", syTime},        {"DATE", syDate},
        {"TIMESTAMP", syTimeStamp}, {"NCHAR", syNChar}};
    for (const TMap& m : kYaffil)
      if (IsWord(m.Word)) {
        Sy = m.Sy;
        return;
      }
  } else if (IsFB3or4()) {
    // BOOLEAN is a type of Firebird 3 although its table word is not
    // reserved there; without the mapping a BOOLEAN column would read as a
    // column of a domain named BOOLEAN.
    if (IsWord("CSTRING"))
      Sy = syCString;
    else if (IsWord("TYPE"))
      Sy = syType;
    else if (IsWord("BOOLEAN"))
      Sy = syBoolean;
    else if (IsFB4() && IsWord("DECFLOAT"))
      Sy = syDecFloat;
  }
}

bool TIbParser::IsDataTypeStart() {
  MapTypeWord();
  switch (Sy) {
    case syBlob: case syChar: case syCString: case syDate: case syDecFloat: case syBinary:
    case syDecimal: case syDouble: case syFloat: case syVarBinary: case syInteger: case syNumeric:
    case syReal: case sySmallInt: case syTime: case syTimeStamp: case syType: case syVarChar:
    case syNChar: case syBigInt: case syBoolean:
      return true;
    default:
      return false;
  }
}

void TIbParser::ReadFieldLength(TFldData* aFld) {
  aFld->FieldLength = 1;
  aFld->CharLength = 1;
  if (Sy == syLParen) {
    NextCheck(syIntegerValue);
    aFld->FieldLength = IntVal;
    aFld->CharLength = IntVal;
    NextCheck(syRParen);
    NextSym();
  }
}

void TIbParser::ReadArrayBounds(TFldData* aFld) {
  if (Sy != syLBracket) return;
  aFld->EditRare().ArrayBounds.clear();
  NextSym();
  // Check folds a sign into StrVal only; the bound takes it from there.
  auto bound = [this]() {
    std::int32_t v = IntVal;
    if (!StrVal.empty() && StrVal[0] == '-') v = -v;
    return v;
  };
  for (;;) {
    // A single bound n is the range 1..n.
    TDbArrayBound b;
    Check(syIntegerValue);
    b.LowerBound = 1;
    b.UpperBound = bound();
    NextSym();
    if (Sy == syColon) {
      b.LowerBound = b.UpperBound;
      NextCheck(syIntegerValue);
      b.UpperBound = bound();
      NextSym();
    }
    aFld->EditRare().ArrayBounds.push_back(b);
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRBracket);
}

void TIbParser::ReadComputed(TFldData* aFld) {
  if (Sy == syBy) NextSym();
  Check(syLParen);
  ReadBody(aFld, SyBegPos);
}

void TIbParser::ReadDataType(TFldData* aFld, TDbObj* aDomain) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // CHAR, NCHAR and BINARY take an optional VARYING, then their length.
  auto readFixedOrVarying = [&](TDBFieldType aFixed, TDBFieldType aVarying) {
    aFld->FieldType = aFixed;
    NextSym();
    if (Sy == syVarying) {
      aFld->FieldType = aVarying;
      NextSym();
    }
    ReadFieldLength(aFld);
  };
  MapTypeWord();
  switch (Sy) {
    case syIdent:
    case syStringValue:
      if (IsWord("TYPE")) {
        NextCheck(syOf);
        NextSym();
        aFld->TypeOf = true;
        ReadDataType(aFld, aDomain);
        return;
      }
      if (IsWord("COMPUTED")) {
        NextSym();
        ReadComputed(aFld);
        return;
      }
      if (IsWord("GENERATED")) {
        // GENERATED ALWAYS AS (expression): the standard's name for COMPUTED BY.
        ReadColumnOptions(aFld, aDomain != nullptr);
        return;
      }
      aFld->FieldType = TDBFieldType::iftDomain;
      aFld->DomainName = Sy == syIdent ? Ident : StrVal;
      NextSym();
      break;
    case syBlob:
      ReadBlobType(aFld);
      break;
    case syChar:
      readFixedOrVarying(TDBFieldType::iftChar, TDBFieldType::iftVarchar);
      break;
    case syVarChar:
      aFld->FieldType = TDBFieldType::iftVarchar;
      NextSym();
      ReadFieldLength(aFld);
      break;
    case syNChar:
      aFld->CharSet = "ISO8859_1";
      readFixedOrVarying(TDBFieldType::iftChar, TDBFieldType::iftVarchar);
      break;
    case syCString:
      aFld->FieldType = TDBFieldType::iftCstring;
      NextSym();
      ReadFieldLength(aFld);
      break;
    case syBinary:
      readFixedOrVarying(TDBFieldType::iftBinary, TDBFieldType::iftVarBinary);
      break;
    case syVarBinary:
      aFld->FieldType = TDBFieldType::iftVarBinary;
      NextSym();
      ReadFieldLength(aFld);
      break;
    case syNumeric:
    case syDecimal:
      aFld->FieldType = Sy == syNumeric ? TDBFieldType::iftNumeric : TDBFieldType::iftDecimal;
      NextSym();
      ReadPrecision(aFld);
      break;
    case syDecFloat:
      aFld->FieldType = TDBFieldType::iftDecFloat;
      NextSym();
      if (Sy == syLParen) {
        ReadPrecision(aFld);
      } else {
        aFld->Precision = 34;
        aFld->Scale = 0;
      }
      break;
    case syDouble:
      aFld->FieldType = TDBFieldType::iftDoublePrecision;
      NextCheck(syPrecision);
      NextSym();
      break;
    case syFloat: aFld->FieldType = TDBFieldType::iftFloat; NextSym(); break;
    // REAL is the server's FLOAT under another name: it stores and shows it as FLOAT.
    case syReal: aFld->FieldType = TDBFieldType::iftFloat; NextSym(); break;
    case syInteger: aFld->FieldType = TDBFieldType::iftInteger; NextSym(); break;
    case sySmallInt: aFld->FieldType = TDBFieldType::iftSmallInt; NextSym(); break;
    case syBigInt: aFld->FieldType = TDBFieldType::iftBigInt; NextSym(); break;
    case syBoolean: aFld->FieldType = TDBFieldType::iftBoolean; NextSym(); break;
    case syDate: aFld->FieldType = TDBFieldType::iftDate; NextSym(); break;
    case syTime: aFld->FieldType = TDBFieldType::iftTime; NextSym(); break;
    case syTimeStamp: aFld->FieldType = TDBFieldType::iftTimeStamp; NextSym(); break;
    case syType:
      if (!ReadTypeOf(aFld, aDomain)) return;
      break;
    default:
      break;
  }
  ReadTypeSuffix(aFld, aDomain);
}

// BLOB [SUB_TYPE n | name] [SEGMENT SIZE n] or BLOB(segment size [, sub-type]).
void TIbParser::ReadBlobType(TFldData* aFld) {
  aFld->FieldType = TDBFieldType::iftBlob;
  aFld->BlobSegSize = 80;
  NextSym();
  if (IsSymOrWord(sySubType, "SUB_TYPE")) {
    NextSym();
    // BINARY is reserved in the versions that know the BINARY type; the
    // sub-type name means the same there.
    if (IsWord("BINARY") || Sy == syBinary) {
      aFld->BlobSubType = 0;
    } else if (IsWord("TEXT")) {
      aFld->BlobSubType = 1;
    } else if (IsWord("BLR")) {
      aFld->BlobSubType = 2;
    } else if (Sy == syIntegerValue || Sy == syMinus || Sy == syPlus) {
      const bool negative = Sy == syMinus;
      if (Sy != syIntegerValue) NextSym();
      Check(syIntegerValue);
      aFld->BlobSubType = negative ? -IntVal : IntVal;
    } else {
      ErrMsg("Unknown blob-subtype.");
    }
    NextSym();
  }
  if (IsSymOrWord(sySegment, "SEGMENT")) {
    NextSym();
    if (!IsSymOrWord(sySize, "SIZE")) ErrMsg("Must be: SIZE");
    NextCheck(syIntegerValue);
    aFld->BlobSegSize = IntVal;
    NextSym();
  }
  if (Sy == syLParen) {
    NextCheck(syIntegerValue);
    aFld->BlobSegSize = IntVal;
    NextSym();
    if (Sy == syComma) {
      NextCheck(syIntegerValue);
      aFld->BlobSubType = IntVal;
      NextSym();
    }
    Accept(syRParen);
  }
}

// TYPE OF COLUMN table.column, or TYPE OF domain (read to its end); false
// when the whole type is read.
bool TIbParser::ReadTypeOf(TFldData* aFld, TDbObj* aDomain) {
  NextCheck(syOf);
  NextSym();
  aFld->TypeOf = true;
  if (!IsSymOrWord(syColumn, "COLUMN")) {
    ReadDataType(aFld, aDomain);
    return false;
  }
  aFld->FieldType = TDBFieldType::iftDomain;
  NextSym();
  aFld->EditRare().TypeOfTbl = Ident;
  NextCheck(syPeriod);
  NextSym();
  aFld->EditRare().TypeOfFld = Ident;
  if (Objs)
    if (TTblData* t = Objs->GetTable(aFld->Rare().TypeOfTbl)) aFld->SetTypeOfOwner(t);
  NextSym();
  return true;
}

// What follows the type: array bounds, CHARACTER SET, WITH[OUT] TIME ZONE,
// the column options and COMPUTED BY.
void TIbParser::ReadTypeSuffix(TFldData* aFld, TDbObj* aDomain) {
  ReadArrayBounds(aFld);
  if (Sy == syChar) {
    NextCheck(sySet);
    NextCheck(syIdent);
    aFld->CharSet = Ident;
    // The database's own character set is not repeated on its columns; with
    // no database character set, NONE is that set.
    const TIBServerOptions* o = IBServerOptions();
    const std::string dbCharSet = o ? o->DBCharSet() : std::string();
    if (o && (SameText(aFld->CharSet, dbCharSet) || (dbCharSet.empty() && SameText(aFld->CharSet, "NONE"))))
      aFld->CharSet.clear();
    NextSym();
  }
  if (IsFB4() && (aFld->FieldType == TDBFieldType::iftTime || aFld->FieldType == TDBFieldType::iftTimeStamp) &&
      (Sy == syWith || IsWord("WITHOUT"))) {
    aFld->WithTimeZone = Sy == syWith;
    NextSym();
    if (!IsSymOrWord(syTime, "TIME")) ErrMsg("Must be: TIME");
    NextSym();
    MustBe("ZONE");
    NextSym();
  }
  ReadColumnOptions(aFld, aDomain != nullptr);
  if (IsSymOrWord(syComputed, "COMPUTED")) {
    NextSym();
    ReadComputed(aFld);
  }
}

// ---- defaults -------------------------------------------------------------------------------

std::string TIbParser::ReadDefault(TDbObj* /*aObj*/) {
  const std::int32_t start = SyBegPos;
  std::string text;
  switch (Sy) {
    case syIdent:
    case syIntegerValue:
    case syFloatValue:
    case syStringValue:
    case syCurrentDate:
    case syNull:
    case syUser:
      text = CopyText(start, CurCharPos() - start);
      break;
    case syMinus:
    case syPlus:
      NextSym();
      text = CopyText(start, CurCharPos() - start);
      break;
    case syCharsetIntro:
      NextCheck(syStringValue);
      text = PlainLiteral(CopyText(start, CurCharPos() - start));
      break;
    case syCurrentTime:
    case syCurrentTimeStamp: {
      text = CopyText(start, CurCharPos() - start);
      while (!AtEnd() && IsBlank(ch)) NextCh();
      if (ch == '(' && !AtEnd() && !ReadParenthesized().empty()) text = CopyText(start, CurCharPos() - start);
      break;
    }
    default:
      ErrMsg("DEFAUT <value> error...");
      break;
  }
  NextSym();
  return text;
}

// ---- column options ---------------------------------------------------------------------------

void TIbParser::ReadColumnOptions(TFldData* aFld, bool aDomain) {
  if (IsWord("GENERATED")) {
    // GENERATED {BY DEFAULT | ALWAYS} AS IDENTITY [(START WITH n [INCREMENT [BY] m])]
    NextSym();
    char generated = 'D';
    if (Sy == syBy) {
      NextCheck(syDefault);
    } else {
      MustBe("ALWAYS");
      generated = 'A';
    }
    NextCheck(syAs);
    NextSym();
    if (Sy == syLParen) {
      ReadComputed(aFld);
      return;
    }
    MustBe("IDENTITY");
    NextSym();
    // An identity column is NOT NULL, as the server's own extract says.
    aFld->Identity = true;
    aFld->Generated = generated;
    aFld->Nullable = false;
    if (Sy == syLParen) {
      NextSym();
      while (Sy != syRParen && Sy != syEOF && Sy != syTerminator) {
        if (IsWord("START")) {
          NextCheck(syWith);
          NextSym();
          const bool negative = Sy == syMinus;
          if (negative) NextSym();
          if (Sy == syIntegerValue) aFld->EditRare().IdentitySeed = negative ? -IntVal : IntVal;
          NextSym();
        } else if (IsWord("INCREMENT")) {
          NextSym();
          if (Sy == syBy) NextSym();
          const bool negative = Sy == syMinus;
          if (negative) NextSym();
          if (Sy == syIntegerValue) aFld->EditRare().IdentityIncrement = negative ? -IntVal : IntVal;
          NextSym();
        } else {
          NextSym();
        }
      }
      Accept(syRParen);
    }
  }
  auto isOption = [this]() {
    switch (Sy) {
      case syEqual: case syBy: case syCheck: case syCollate: case syConstraint: case syDefault:
      case syForeign: case syNot: case syNull: case syPrimary: case syUnique: case syReferences:
        return true;
      default:
        return false;
    }
  };
  while (isOption()) {
    if (Sy == syDefault || Sy == syEqual) {
      NextSym();
      aFld->SetDefValue(ReadDefault(aFld));
      // A column repeats no default that its domain supplies.
      if (!aFld->DomainName.empty() && Objs)
        if (TDmnData* domain = Objs->GetDomain(aFld->DomainName); domain && domain->fData &&
                                                                  domain->fData->DefValue() == aFld->DefValue())
          aFld->SetDefValue("");
    }
    if (Sy == syNot) {
      NextCheck(syNull);
      aFld->Nullable = false;
      NextSym();
    }
    if (Sy == syNull) NextSym();
    if (Sy == syCollate) {
      NextCheck(syIdent);
      aFld->SetCollation(Ident);
      NextSym();
    }
    if (Sy == syBy) {
      NextSym();
      if (IsSymOrWord(syDescriptor, "DESCRIPTOR")) {
        aFld->FncByDescriptor = true;
        NextSym();
      } else if (Sy == syValue) {
        aFld->FncByValue = true;
        NextSym();
      } else {
        ErrMsg("Must be: BY DESCRIPTOR / BY VALUE");
      }
    }
    if (Sy == syConstraint) {
      if (aDomain)
        NextCheck(syCheck);  // the CHECK is read in the next pass
      else
        ReadNamedConstraint(aFld, nullptr, {});
    } else if (Sy == syForeign || Sy == syPrimary || Sy == syUnique || Sy == syReferences) {
      // A column-level REFERENCES is the Firebird form of a column's foreign key.
      ReadConstraint(nullptr, aFld, nullptr, {});
    } else if (Sy == syCheck) {
      if (aDomain) {
        aFld->SetCheckDef(ReadParenthesized());
        NextSym();
      } else {
        ReadConstraint(nullptr, aFld, nullptr, {});
      }
    }
  }
}

void TIbParser::ReadColumnList(TOwnedNamedList<TFldData>& aList) {
  Check(syLParen);
  do {
    NextCheck(syIdent);
    auto fld = std::make_unique<TFldData>(Objs, nullptr);
    fld->SetObjName(Ident);
    aList.Add(Ident, std::move(fld));
    NextSym();
  } while (Sy == syComma);
  Accept(syRParen);
}

void TIbParser::ReadColumnNames(TOwnedNamedList<TFldData>& aList) {
  Check(syLParen);
  // Room for the names at once rather than grown name by name (an index or
  // key lists one or two names most of the time).
  if (aList.Count() == 0)
    if (const int names = CountListedNames(); names > 1) aList.Reserve(names);
  do {
    NextCheck(syIdent);
    aList.Add(Ident, nullptr);
    NextSym();
  } while (Sy == syComma);
  Accept(syRParen);
}

int TIbParser::CountListedNames() const {
  // The text after the "(" the scanner stands on, up to the ")" that closes
  // it, counted by its commas (quoted names may hold anything but their
  // quote). A nested parenthesis or a long list counts nothing: the list
  // then grows as it is read.
  if (!NarrowText()) return 0;
  constexpr std::int32_t kLongest = 1024;
  const char* const t = NarrowBytes();
  const std::int32_t end = std::min(BufLength(), SyBegPos + kLongest);
  int names = 1;
  for (std::int32_t i = SyBegPos; i < end; ++i) {
    const char c = t[i];
    if (c == ')') return names;
    if (c == ',') {
      ++names;
    } else if (c == '(') {
      return 0;
    } else if (c == '"') {
      const void* close = std::memchr(t + i + 1, '"', static_cast<std::size_t>(end - i - 1));
      if (!close) return 0;
      i = static_cast<std::int32_t>(static_cast<const char*>(close) - t);
    }
  }
  return 0;
}

// ---- constraints --------------------------------------------------------------------------------

void TIbParser::ReadNamedConstraint(TFldData* aFld, TTblData* aTable, const std::string& aTableName) {
  Check(syConstraint);
  auto ctr = std::make_unique<TCtrData>(Objs);
  NextCheck(syIdent);
  ctr->SetObjName(Ident);
  NextSym();
  ReadConstraint(std::move(ctr), aFld, aTable, aTableName);
}

void TIbParser::ReadConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aFld, TTblData* aTable,
                               const std::string& aTableName) {
  const bool named = aCtr != nullptr;
  // Only a constraint added by ALTER TABLE is a statement of its own; a
  // column's constraint inside it is not (nor is one inside CREATE TABLE).
  const bool report = fConstraintIsStatement;
  fConstraintIsStatement = false;
  std::unique_ptr<TCtrData> ctr = named ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  if (aTable)
    ctr->SetTblName(aTable->ObjName());
  else if (!aTableName.empty())
    ctr->SetTblName(aTableName);
  if (aFld) {
    ctr->Flds.Add(aFld->ObjName(), nullptr);
    ctr->SetTblName(aFld->OwnName);
  }
  auto reportAs = [&](TDbObject aKind) {
    if (report) Report(TStatType::stStatement, ctr->ObjName(), aKind, TDbOperation::odbCreate);
  };
  switch (Sy) {
    case syCheck:
      ctr->SetctType(TConstraintType::ctCheck);
      if (aTable) AddDependency(ctr.get(), aTable, {});
      ReadCheckBody(ctr.get());
      if (LogListened()) DoLogNextLine("Check: " + ctr->Def());
      reportAs(TDbObject::dboCheck);
      break;
    case syForeign:
    case syReferences: {
      // The text logged when the references were read, which nothing since has changed.
      std::string logged;
      if (Sy == syForeign && aFld) ColumnConstraintListsColumns(*aFld);
      if (Sy == syForeign) {
        logged = ReadForeignKey(aTable, ctr.get());
      } else {
        ctr->SetctType(TConstraintType::ctFKey);
        logged = ReadReferences(aTable, ctr.get());
      }
      if (const std::string key = ctr->ObjKeyDef(); Objs && !key.empty() && Objs->Ctr.Contains(key)) {
        WrnMsg("Duplicate Foreign Key:");
        WrnMsg(ctr->Def());
        WrnMsg("");
      }
      if (LogListened()) DoLogNextLine("Foreign key 2: " + (logged.empty() ? ctr->Def() : std::move(logged)));
      reportAs(TDbObject::dboFKey);
      break;
    }
    case syPrimary: {
      ctr->SetctType(TConstraintType::ctPKey);
      NextSym();
      if (!IsSymOrWord(syKey, "KEY")) Check(syKey);
      NextSym();
      if (Sy == syLParen && aFld) ColumnConstraintListsColumns(*aFld);
      if (Sy == syLParen) ReadColumnNames(ctr->Flds);
      if (IsSymOrWord(syUsing, "USING")) ReadUsingIndex(ctr.get());
      if (aTable) AddDependency(ctr.get(), aTable, {});
      if (!report) {
        // Inside CREATE TABLE the server makes the key's columns NOT NULL.
        if (aFld) aFld->Nullable = false;
        if (aTable)
          for (int i = 0; i < ctr->Flds.Count(); ++i)
            if (const int at = aTable->Flds.IndexOf(ctr->Flds.Names(i)); at >= 0) aTable->Flds[at]->Nullable = false;
      }
      if (const auto* existing = Objs ? static_cast<const TCtrData*>(Objs->PrimaryKeyOf(ctr->TblName())) : nullptr) {
        // A table has one primary key; a second one is kept as the unique
        // key the warning announces.
        WrnMsg("Duplicate Primary Key, Table: " + QuoteIdent(ctr->TblName()) + " (convert to Unique)");
        WrnMsg(existing->Def());
        WrnMsg(ctr->Def());
        ctr->SetctType(TConstraintType::ctUnique);
        WrnMsg(ctr->Def());
        WrnMsg("");
      }
      if (LogListened()) DoLogNextLine("Primary key: " + ctr->Def());
      reportAs(TDbObject::dboPKey);
      break;
    }
    case syUnique:
      ctr->SetctType(TConstraintType::ctUnique);
      NextSym();
      if (Sy == syLParen && aFld) ColumnConstraintListsColumns(*aFld);
      if (Sy == syLParen) ReadColumnNames(ctr->Flds);
      if (IsSymOrWord(syUsing, "USING")) ReadUsingIndex(ctr.get());
      if (aTable) AddDependency(ctr.get(), aTable, {});
      if (LogListened()) DoLogNextLine("Unique: " + ctr->Def());
      reportAs(TDbObject::dboUnique);
      break;
    default:
      // CONSTRAINT name followed by no constraint: there is nothing to keep.
      if (named) ErrMsg("Missing: PRIMARY... or UNIQUE...");
      return;
  }
  const TIBServerOptions* o = IBServerOptions();
  if (o && o->IBCompareOptions().IgnoreIBEObjects && (IsIBEName(ctr->ObjName()) || IsIBEName(ctr->TblName())))
    return;
  AddObj(ctr);
}

std::string TIbParser::ReadForeignKey(TTblData* aTable, TCtrData* aCtr) {
  aCtr->SetctType(TConstraintType::ctFKey);
  NextSym();
  if (!IsSymOrWord(syKey, "KEY")) Check(syKey);
  NextSym();
  ReadColumnNames(aCtr->Flds);
  return ReadReferences(aTable, aCtr);
}

const TFKActionWords TIbParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Missing: UPDATE/DELETE";
  w.Cascade = {syCascade, "CASCADE"};
  w.No = {syNo};
  w.Action = {syAction, "ACTION"};
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Missing: DEFAULT/NULL";
  w.UnknownMsg = "Unknown action into UPDATE/DELETE rule.";
  w.UnknownFault = TClauseFault::Stay;
  return w;
}();

std::string TIbParser::ReadReferences(TTblData* aTable, TCtrData* aCtr) {
  Accept(syReferences);
  aCtr->SetRefTblName(Ident);
  TTblData* refTable = Objs ? Objs->GetTable(Ident) : nullptr;
  Accept(syIdent);
  if (Sy == syLParen) ReadColumnNames(aCtr->RefFlds);
  AddDependency(aCtr, aTable, {});
  AddDependency(aCtr, refTable, {});
  ReadFKActions(*aCtr, kFKActionWords);
  if (IsSymOrWord(syUsing, "USING")) ReadUsingIndex(aCtr);
  if (!LogListened()) return {};
  std::string def = aCtr->Def();
  DoLogNextLine("Foreign key 1: " + def);
  return def;
}

void TIbParser::ReadUsingIndex(TCtrData* aCtr) {
  NextSym();
  if (Sy == syAsc || IsWord("ASC") || IsWord("ASCENDING")) {
    NextSym();
  } else if (Sy == syDesc || IsWord("DESC") || IsWord("DESCENDING")) {
    aCtr->UsingDescIndex = true;
    NextSym();
  }
  Accept(syIndex);
  Check(syIdent);
  aCtr->EditRare().UsingIndex = Ident;
  NextSym();
}

}  // namespace qor
