// PostgreSQL tables, columns, data types, defaults, the PRIMARY KEY, UNIQUE,
// FOREIGN KEY, REFERENCES, CHECK and EXCLUDE constraints, and ALTER TABLE.
#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorPGForms.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

using T = TDBFieldType;

namespace {

struct TPGTypeWord {
  std::string_view Word;
  TDBFieldType Type;
};

// The type names of the dialect; any other name is a user type. A name
// the server keeps under another (DECIMAL is numeric) reads as that one.
constexpr TPGTypeWord kTypeWords[] = {
    {"INTEGER", T::iftInteger},   {"INT", T::iftInteger},       {"INT4", T::iftInteger},
    {"INT2", T::iftSmallInt},     {"SMALLINT", T::iftSmallInt}, {"INT8", T::iftBigInt},
    {"BIGINT", T::iftBigInt},     {"SERIAL", T::iftSerial},     {"BIGSERIAL", T::iftBigSerial},
    {"SMALLSERIAL", T::iftSmallSerial}, {"SERIAL2", T::iftSmallSerial}, {"SERIAL4", T::iftSerial},
    {"SERIAL8", T::iftBigSerial},
    {"DECIMAL", T::iftNumeric},   {"DEC", T::iftNumeric},       {"NUMERIC", T::iftNumeric},   {"REAL", T::iftReal},
    {"FLOAT4", T::iftReal},       {"FLOAT", T::iftFloat},       {"FLOAT8", T::iftDoublePrecision},
    {"DOUBLE", T::iftDoublePrecision}, {"MONEY", T::iftMoney},  {"VARCHAR", T::iftVarchar},
    {"CHAR", T::iftChar},         {"CHARACTER", T::iftChar},    {"TEXT", T::iftText},
    {"BYTEA", T::iftByteA},       {"TIME", T::iftTime},         {"TIMETZ", T::iftTimeTZ},
    {"DATE", T::iftDate},         {"TIMESTAMP", T::iftTimeStamp}, {"TIMESTAMPTZ", T::iftTimeStampTZ},
    {"INTERVAL", T::iftInterval}, {"BOOLEAN", T::iftBoolean},   {"BOOL", T::iftBoolean},
    {"BIT", T::iftBit},           {"VARBIT", T::iftVarBit},     {"CSTRING", T::iftCstring},
    {"BLOB", T::iftBlob},         {"CLOB", T::iftClob},         {"DBCLOB", T::iftDbClob},
    {"GRAPHIC", T::iftGraphic},   {"VARGRAPHIC", T::iftVarGraphic},
};

const TPGTypeWord* FindTypeWord(std::string_view aUpper) {
  for (const TPGTypeWord& w : kTypeWords)
    if (w.Word == aUpper) return &w;
  return nullptr;
}

// A quoted type name is looked up as it stands among the catalog's type
// names: "text", "int4" and "timestamptz" are the built-in types, while
// "integer", "boolean" or "TEXT" name no type the server has (those are
// keywords of the grammar, not names) and stay user types. "char" is the
// one-byte type, not character(1).
const TPGTypeWord* FindQuotedTypeWord(std::string_view aName) {
  static constexpr std::string_view kCatalogNames[] = {
      "int2", "int4", "int8", "numeric", "float4", "float8", "money", "varchar", "text", "bytea",
      "time", "timetz", "date", "timestamp", "timestamptz", "interval", "bool", "bit", "varbit", "cstring",
      // The server takes these type names as words of its own however written.
      "serial", "bigserial", "smallserial", "serial2", "serial4", "serial8"};
  if (std::find(std::begin(kCatalogNames), std::end(kCatalogNames), aName) == std::end(kCatalogNames)) return nullptr;
  return FindTypeWord(UpperCase(aName));
}

bool HasCharLength(TDBFieldType aType) {
  switch (aType) {
    case T::iftVarchar: case T::iftChar: case T::iftGraphic: case T::iftVarGraphic:
    case T::iftBlob: case T::iftClob: case T::iftDbClob: case T::iftBit: case T::iftVarBit:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TPGSQLParser::IsDataTypeWord() const {
  return Sy == syIdent && FindTypeWord(UpperCase(Ident)) && !SameText(Ident, "CHARACTER");
}

// ---- data types -------------------------------------------------------------------------

void TPGSQLParser::ReadDataType(TFldData* aFld) {
  std::string name;
  bool quoted = false;
  aFld->ZeroPrecision = false;
  if (Sy == syIdent) {
    // A quoted type name keeps its case; it is a built-in type only by its
    // catalog name ("text", not "TEXT" or "integer").
    quoted = StrQuoteCh == '"';
    name = quoted ? Ident : UpperCase(Ident);
    NextSym();
  } else {
    name = aFld->ObjName();
    aFld->SetObjName("");
  }
  const TPGTypeWord* word = quoted ? FindQuotedTypeWord(name) : FindTypeWord(name);
  // A type by its catalog name ("text", pg_catalog.int4) is the type alone:
  // no VARYING, PRECISION or WITH TIME ZONE follows it in the server's grammar.
  bool catalogName = quoted && word;
  if (catalogName) {
    aFld->FieldType = word->Type;
  } else if (word) {
    aFld->FieldType = word->Type;
    if (name == "DOUBLE" && IsWord("PRECISION")) NextSym();
    if ((name == "CHAR" || name == "CHARACTER") && IsWord("VARYING")) {
      NextSym();
      aFld->FieldType = T::iftVarchar;
    }
    if (name == "BIT" && IsWord("VARYING")) {
      NextSym();
      aFld->FieldType = T::iftVarBit;
    }
  } else {
    aFld->FieldType = T::iftDomain;
    // A bare name folds to lower case, as the server folds it.
    std::string domain = quoted ? name : LowerCase(name);
    if (Sy == syPeriod) {
      NextCheck(syIdent);
      domain += "." + (StrQuoteCh == '"' ? Ident : LowerCase(Ident));
      NextSym();
      if (Sy == syPercent) {
        NextCheck(syIdent);
        domain += "%" + UpperCase(Ident);
        NextSym();
      }
    }
    constexpr std::string_view kCatalog = "pg_catalog.";
    if (domain.starts_with(kCatalog)) word = FindQuotedTypeWord(std::string_view(domain).substr(kCatalog.size()));
    if (word) {
      catalogName = true;
      aFld->FieldType = word->Type;
    } else {
      aFld->DomainName = domain;
    }
  }
  if (Sy == syLParen && aFld->FieldType == T::iftDomain) {
    // A user type's modifiers are its own words (geometry(Polygon,4326)):
    // kept as text, without blanks, as the server prints them.
    const std::int32_t from = SyBegPos;
    SkipParenthesized();
    std::string modifiers = CopyText(from, SyBegPos - from);
    std::erase_if(modifiers, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    aFld->DomainName = aFld->DomainName.str() + modifiers;
  } else if (Sy == syLParen) {
    ReadLengthScale(aFld, HasCharLength(aFld->FieldType));
    const bool time = aFld->FieldType == T::iftTime || aFld->FieldType == T::iftTimeStamp ||
                      aFld->FieldType == T::iftTimeTZ || aFld->FieldType == T::iftTimeStampTZ;
    aFld->ZeroPrecision = time && aFld->Precision == 0;
  }
  if (aFld->FieldType == T::iftFloat) {
    // FLOAT(p) is real up to 24 binary digits, else (and without p) double
    // precision, as the server keeps it.
    aFld->FieldType = aFld->Precision >= 1 && aFld->Precision <= 24 ? T::iftReal : T::iftDoublePrecision;
    aFld->Precision = 0;
  }
  if ((aFld->FieldType == T::iftTime || aFld->FieldType == T::iftTimeStamp) && !catalogName) {
    if (IsWord("WITH") || IsWord("WITHOUT")) {
      const bool with = IsWord("WITH");
      NextSym();
      MustBe("TIME");
      NextSym();
      MustBe("ZONE");
      NextSym();
      if (with) aFld->FieldType = aFld->FieldType == T::iftTime ? T::iftTimeTZ : T::iftTimeStampTZ;
    }
  }
  if (aFld->FieldType == T::iftInterval && !catalogName) {
    // INTERVAL YEAR TO MONTH, INTERVAL DAY TO SECOND (p) ...: the fields
    // narrow the values, not the type.
    while (IsWord("YEAR") || IsWord("MONTH") || IsWord("DAY") || IsWord("HOUR") || IsWord("MINUTE") ||
           IsWord("SECOND") || Sy == syTo) {
      NextSym();
      if (Sy == syLParen) SkipParenthesized();
    }
  }
  switch (aFld->FieldType) {
    case T::iftInteger: case T::iftBigInt: case T::iftTinyInt: case T::iftSmallInt:
      aFld->Precision = 0;
      aFld->Scale = 0;
      break;
    default: break;
  }
  if (IsWord("CHAR") || IsWord("CHARACTER")) {
    NextSym();
    MustBe("SET");
    NextCheck(syIdent);
    aFld->CharSet = Ident;
    NextSym();
  }
  // An array: the server keeps neither the sizes nor the count of its
  // dimensions in the type (int[3][3] and int ARRAY are integer[]).
  bool array = Sy == syArray;
  if (array) NextSym();
  while (Sy == syLBracket) {
    NextSym();
    if (Sy == syIntegerValue) NextSym();
    Check(syRBracket);
    NextSym();
    array = true;
  }
  if (array && aFld->Rare().ArrayBounds.empty()) aFld->EditRare().ArrayBounds.push_back({1, 0});
  if (Sy == syCollate) {
    NextCheck(syIdent);
    aFld->SetCollation(Ident);
    NextSym();
    // A schema-qualified collation: pg_catalog."C".
    if (Sy == syPeriod) {
      NextCheck(syIdent);
      aFld->SetCollation(Ident);
      NextSym();
    }
  }
}

// ---- columns -----------------------------------------------------------------------------

std::unique_ptr<TFldData> TPGSQLParser::ReadColumnDef(TDbObj* aOwner, bool aIsResult) {
  auto fld = std::make_unique<TFldData>(Objs, aOwner);
  Check(syIdent);
  fld->SetObjName(Ident);
  NextSym();
  if (aOwner) {
    // The model finds a column's table through OwnObj; OwnName is the bare
    // name, as every dialect keeps it.
    fld->OwnName = aOwner->ObjName();
    fld->OwnObj = aOwner;
  }
  ReadDataType(fld.get());
  if (aIsResult) return fld;
  // A table's bit column without a length holds one bit, as the catalog says.
  if (fld->FieldType == T::iftBit && fld->CharLength == 0 && ObjAs<TTblData>(aOwner)) fld->CharLength = 1;
  fld->Nullable = true;
  for (;;) {
    if (Sy == syNot) {
      NextCheck(syNull);
      NextSym();
      fld->Nullable = false;
    } else if (Sy == syNull) {
      NextSym();
    } else if (Sy == syDefault) {
      fld->SetDefValue(ReadDefaultText(aOwner));
      if (fInCreateTable && fld->DefValue().empty()) fNullDefaults.push_back(fld.get());
    } else if (Sy == syPrimary) {
      ReadPrimaryKey(nullptr, fld.get(), nullptr);
    } else if (Sy == syUnique) {
      ReadUnique(nullptr, fld.get(), nullptr);
    } else if (Sy == syReferences) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      if (aOwner) {
        ctr->SetTblName(aOwner->ObjName());
        ctr->SetSchema(aOwner->Schema());
      }
      ctr->Flds.Add(fld->ObjName(), nullptr);
      ReadReferences(aOwner, std::move(ctr));
    } else if (Sy == syCheck) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      if (aOwner) {
        ctr->SetTblName(aOwner->ObjName());
        ctr->SetSchema(aOwner->Schema());
      }
      ctr->Flds.Add(fld->ObjName(), nullptr);
      ReadCheck(aOwner, std::move(ctr));
    } else if (Sy == syConstraint) {
      ReadNamedConstraint(aOwner, fld.get());
    } else if (IsWord("GENERATED")) {
      ReadIdentity(fld.get());
    } else if (Sy == syCollate) {
      NextCheck(syIdent);
      fld->SetCollation(Ident);
      NextSym();
    } else {
      break;
    }
  }
  if (!fld->DefValue().empty()) {
    std::string def = NormalizePGColumnDefault(fld->DefValue(), *fld);
    if (def.size() != fld->DefValue().size()) fld->SetDefValue(std::move(def));
  }
  return fld;
}

void TPGSQLParser::ReadIdentity(TFldData* aFld) {
  // GENERATED {ALWAYS | BY DEFAULT} AS IDENTITY [(sequence options)], or
  // GENERATED ALWAYS AS (expression) STORED.
  MustBe("GENERATED");
  NextSym();
  char generated = 'A';
  if (IsWord("ALWAYS")) {
    NextSym();
  } else if (IsWord("BY")) {
    NextCheck(syDefault);
    NextSym();
    generated = 'D';
  }
  Accept(syAs);
  if (Sy == syLParen) {
    const std::int32_t start = SyBegPos;
    SkipParenthesized();
    // In one pair of parentheses, however many the script wrote (pg_dump
    // writes two).
    aFld->EditRare().GeneratedAs = RemoveDoubleParens(TextFrom(start));
    if (IsWord("STORED")) NextSym();
    return;
  }
  MustBe("IDENTITY");
  NextSym();
  aFld->Identity = true;
  aFld->Generated = generated;
  aFld->Nullable = false;
  // The options of its sequence (START WITH, INCREMENT BY ...), with what
  // the server takes where they are not given.
  if (Sy == syLParen) {
    TGnrData& seq = aFld->IdentitySeq();
    seq.IncrementBy = "1";
    seq.SetCache("1");
    NextSym();
    ReadSequenceOptions(seq);
    Check(syRParen);
    NextSym();
  }
}

std::string TPGSQLParser::ReadDefaultText(TDbObj* aOwner) {
  Accept(syDefault);
  const std::int32_t start = SyBegPos;
  TSymbolSet stop;
  stop.Insert(syNot);
  ParseExpression(aOwner, stop);
  if (Sy == syOn) {
    NextSym();
    MustBe("UPDATE");
    NextSym();
    ParseExpression(aOwner, stop);
  }
  // pg_dump --quote-all-identifiers writes "now"(): the same call as now().
  const std::string text = NormalizePGDefault(PGBareNames(PGPlainLiterals(TextFrom(start))));
  return text == "NULL" ? std::string() : text;
}

// ---- constraints ----------------------------------------------------------------------------

namespace {

void TableOf(TCtrData& aCtr, const TDbObj* aTable) {
  if (!aTable) return;
  aCtr.SetTblName(aTable->ObjName());
  aCtr.SetSchema(aTable->Schema());
}

}  // namespace

void TPGSQLParser::ReadColumnList(TOwnedNamedList<TFldData>& aList, bool aNamesOnly) {
  Accept(syLParen);
  for (;;) {
    Check(syIdent);
    std::unique_ptr<TFldData> fld;
    if (!aNamesOnly) {
      fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(Ident);
    }
    const std::string name = Ident;
    aList.Add(name, std::move(fld));
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TPGSQLParser::ReadPrimaryKey(TDbObj* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr) {
  Accept(syPrimary);
  MustBe("KEY");
  NextSym();
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  aCtr->SetctType(TConstraintType::ctPKey);
  if (aTable) {
    TableOf(*aCtr, aTable);
  } else if (aColumn && aColumn->OwnObj.get()) {
    TableOf(*aCtr, aColumn->OwnObj.get());
  }
  if (Sy == syLParen) {
    if (aColumn) ColumnConstraintListsColumns(*aColumn);
    aCtr->Flds.Clear();
    ReadColumnList(aCtr->Flds);
  } else if (aColumn && aCtr->Flds.Empty()) {
    aCtr->Flds.Add(aColumn->ObjName(), nullptr);
  } else {
    ReadUsingIndex(*aCtr);
  }
  if (aColumn) aColumn->Nullable = false;
  const bool parameters = ReadIndexParameters();
  ReadDeferrable(aCtr.get());
  aCtr->CheckSysName();
  if (LogListened()) DoLogNextLine("Primary Key: " + aCtr->Def());
  TCtrData* key = AddObj(aCtr);
  NoteConstraint(key);
  if (fInCreateTable && key) fTableKeys.emplace_back(key, parameters);
}

void TPGSQLParser::ReadUnique(TDbObj* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr) {
  Accept(syUnique);
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  aCtr->SetctType(TConstraintType::ctUnique);
  if (aTable)
    TableOf(*aCtr, aTable);
  else if (aColumn && aColumn->OwnObj.get())
    TableOf(*aCtr, aColumn->OwnObj.get());
  else
    aCtr->SetTblName(IdentObjName);
  if (ReadNullsNotDistinct()) aCtr->EditRare().UsingIndex = "NULLS NOT DISTINCT";
  if (IsWord("KEY")) {
    NextSym();
    if (Sy == syIdent) NextSym();
  }
  if (Sy == syLParen) {
    if (aColumn) ColumnConstraintListsColumns(*aColumn);
    aCtr->Flds.Clear();
    ReadColumnList(aCtr->Flds);
  } else if (aColumn && aCtr->Flds.Empty()) {
    aCtr->Flds.Add(aColumn->ObjName(), nullptr);
  } else if (!ReadUsingIndex(*aCtr)) {
    Check(syLParen);
  }
  const bool parameters = ReadIndexParameters();
  ReadDeferrable(aCtr.get());
  aCtr->CheckSysName();
  if (LogListened()) DoLogNextLine("Unique: " + aCtr->Def());
  TCtrData* key = AddObj(aCtr);
  NoteConstraint(key);
  if (fInCreateTable && key) fTableKeys.emplace_back(key, parameters);
}

bool TPGSQLParser::ReadUsingIndex(TCtrData& aCtr) {
  if (Sy != syUsing) return false;
  NextSym();
  MustBe("INDEX");
  NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  // Without a name of its own the key takes the index's.
  if (aCtr.ObjName().empty()) aCtr.SetObjName(name);
  TIdxData* idx = Objs ? Objs->GetIndex(aCtr.Schema() + "." + aCtr.TblName() + "." + name) : nullptr;
  if (!idx) return true;
  // The server makes the index the key's own, under the key's name: the
  // key has its columns, and the index is no object of its own any more.
  aCtr.Flds.Clear();
  for (const auto& f : idx->Flds) aCtr.Flds.Add(f.Name, nullptr);
  RemoveFromModel(Objs->Idx, idx);
  return true;
}

void TPGSQLParser::ReadForeignKey(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr) {
  Accept(syForeign);
  MustBe("KEY");
  NextSym();
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  aCtr->SetctType(TConstraintType::ctFKey);
  TableOf(*aCtr, aTable);
  Check(syLParen);
  aCtr->Flds.Clear();
  ReadColumnList(aCtr->Flds);
  ReadReferences(aTable, std::move(aCtr));
}

void TPGSQLParser::ReadReferences(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr) {
  Accept(syReferences);
  if (!aCtr) {
    aCtr = std::make_unique<TCtrData>(Objs);
    TableOf(*aCtr, aTable);
  }
  aCtr->SetctType(TConstraintType::ctFKey);
  ReadObjName(nullptr, TDbObject::dboTable);
  aCtr->SetRefTblName(IdentObjName);
  aCtr->SetRefSchema(IdentSchName);
  if (Sy == syLParen) {
    ReadColumnList(aCtr->RefFlds);
  } else if (Objs) {
    // Without a column list the key refers to the primary key of the table,
    // when the script defined it before.
    for (const auto& entry : Objs->Ctr) {
      auto* key = entry.Obj.get();
      if (!key || key->ctType() != TConstraintType::ctPKey || key->TblName() != aCtr->RefTblName() ||
          key->Schema() != aCtr->RefSchema())
        continue;
      for (const auto& f : key->Flds) aCtr->RefFlds.Add(f.Name, nullptr);
      break;
    }
  }
  // MATCH and the actions, in the order the script gives them.
  while (IsWord("MATCH") || Sy == syOn) {
    ReadMatch(aCtr.get());
    // SET NULL (columns) names the columns that are cleared.
    ReadFKActions(*aCtr, kFKActionWords, [this] {
      if (Sy == syLParen) SkipParenthesized();
    });
  }
  ReadDeferrable(aCtr.get());
  aCtr->CheckSysName();
  if (LogListened()) DoLogNextLine("Foreign key: " + aCtr->Def());
  NoteConstraint(AddObj(aCtr));
}

const TFKActionWords TPGSQLParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {"UPDATE"};
  w.Delete = {"DELETE"};
  w.EventIsIdent = true;
  w.EventMsg = "Missing: UPDATE/DELETE";
  w.EventFault = TClauseFault::StopPast;
  w.Cascade = {"CASCADE"};
  w.Restrict = {"RESTRICT"};
  w.No = {"NO"};
  w.Action = {"ACTION"};
  w.Set = {"SET"};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Missing: DEFAULT/NULL";
  w.UnknownMsg = "Unknown action into UPDATE/DELETE rule.";
  w.UnknownFault = TClauseFault::Pass;
  return w;
}();

void TPGSQLParser::ReadMatch(TCtrData* aCtr) {
  if (!IsWord("MATCH")) return;
  NextSym();
  if (Sy == syFull)
    aCtr->Match = TMatchAction::maFull;
  else if (IsWord("PARTIAL"))
    aCtr->Match = TMatchAction::maPartial;
  else if (IsWord("SIMPLE"))
    aCtr->Match = TMatchAction::maSimple;
  else
    ErrMsg("Must be: MATCH FULL/PARTIAL/SIMPLE");
  NextSym();
}

void TPGSQLParser::ReadDeferrable(TCtrData* aCtr) {
  // Any order of DEFERRABLE, NOT DEFERRABLE, INITIALLY DEFERRED|IMMEDIATE,
  // NOT VALID and NO INHERIT.
  for (;;) {
    if (Sy == syDeferrable) {
      aCtr->Deferrable = true;
      NextSym();
    } else if (Sy == syNot) {
      // NOT DEFERRABLE (DEFERRABLE is a reserved word) or NOT VALID; a
      // column's NOT NULL is left to the column.
      TParseContext here(this);
      NextSym();
      if (Sy != syDeferrable && !IsWord("VALID")) {
        here.GotoContext();
        break;
      }
      NextSym();
    } else if (Sy == syInitially) {
      NextSym();
      if (IsWord("DEFERRED"))
        aCtr->InitiallyDeferred = true;
      else if (!IsWord("IMMEDIATE"))
        ErrMsg("Must be: INITIALLY DEFERRED | IMMEDIATE");
      NextSym();
    } else if (IsWord("NO") ) {
      NextSym();
      MustBe("INHERIT");
      NextSym();
      aCtr->NoInherit = aCtr->ctType() == TConstraintType::ctCheck;
    } else {
      break;
    }
  }
}

std::string TPGSQLParser::ReadCondition(TCtrData* aCtr) {
  const std::int32_t start = SyBegPos;
  Check(syLParen);
  NextSym();
  ParseExpression(aCtr);
  Check(syRParen);
  NextSym();
  return ExprRemoveParents(TextFrom(start));
}

void TPGSQLParser::ReadCheck(TDbObj* aOwner, std::unique_ptr<TCtrData> aCtr) {
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  if (ObjAs<TTblData>(aOwner) || ObjAs<TDmnData>(aOwner)) TableOf(*aCtr, aOwner);
  aCtr->SetctType(TConstraintType::ctCheck);
  Check(syCheck);
  NextSym();
  aCtr->SetBody(ReadCondition(aCtr.get()));
  ReadDeferrable(aCtr.get());
  aCtr->CheckSysName();
  if (auto* dmn = ObjAs<TDmnData>(aOwner); dmn && dmn->fData) {
    dmn->fData->SetCheckDef(aCtr->Body());
    dmn->fData->EditRare().CtrName = aCtr->ObjName();
    return;
  }
  if (LogListened()) DoLogNextLine("Check constraint: " + aCtr->Def());
  NoteConstraint(AddObj(aCtr));
}

void TPGSQLParser::ReadNamedConstraint(TDbObj* aOwner, TFldData* aColumn) {
  Accept(syConstraint);
  auto ctr = std::make_unique<TCtrData>(Objs);
  Check(syIdent);
  ctr->SetObjName(Ident);
  if (ObjAs<TTblData>(aOwner) || ObjAs<TDmnData>(aOwner)) TableOf(*ctr, aOwner);
  NextSym();
  if (aColumn && Sy != syPrimary && Sy != syUnique) ctr->Flds.Add(aColumn->ObjName(), nullptr);
  switch (Sy) {
    case syCheck: ReadCheck(aOwner, std::move(ctr)); break;
    case syForeign:
      if (aColumn) ColumnConstraintListsColumns(*aColumn);
      ReadForeignKey(aOwner, std::move(ctr));
      break;
    case syPrimary: ReadPrimaryKey(aOwner, aColumn, std::move(ctr)); break;
    case syUnique: ReadUnique(aOwner, aColumn, std::move(ctr)); break;
    case syReferences: ReadReferences(aOwner, std::move(ctr)); break;
    default:
      // CONSTRAINT name NOT NULL: the column clauses read the rest.
      if (IsWord("EXCLUDE")) {
        ctr->Flds.Clear();
        ReadExclusion(aOwner, std::move(ctr));
      }
      break;
  }
}

bool TPGSQLParser::AtStorageOptionChange() {
  if (!IsWord("SET") && !IsWord("RESET")) return false;
  TParseContext here(this);
  NextSym();
  const bool list = Sy == syLParen;
  here.GotoContext();
  return list;
}

bool TPGSQLParser::ReadNullsNotDistinct() {
  if (!IsWord("NULLS")) return false;
  NextSym();
  const bool notDistinct = Sy == syNot;
  if (notDistinct) NextSym();
  Check(syDistinct);
  NextSym();
  return notDistinct;
}

std::vector<std::string> TPGSQLParser::ReadStorageOptions() {
  // (name [= value], ...) as the server keeps them: names and bare values
  // lower-cased, a literal's text as it is, a name alone set to true.
  std::vector<std::string> options;
  Accept(syLParen);
  while (Sy != syRParen && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    const std::int32_t nameStart = SyBegPos;
    NextSym();
    while (Sy == syPeriod) {
      NextSym();
      NextSym();
    }
    std::string option = LowerCase(TextFrom(nameStart));
    if (Sy == syEqual) {
      NextSym();
      const std::int32_t valueStart = SyBegPos;
      const bool literal = Sy == syStringValue;
      const std::string value = literal ? StrVal : std::string();
      if (Sy == syMinus) NextSym();
      NextSym();
      option += "=" + (literal ? value : LowerCase(TextFrom(valueStart)));
    } else {
      option += "=true";
    }
    options.push_back(option);
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  return options;
}

bool TPGSQLParser::ReadIndexParameters() {
  // INCLUDE (columns), WITH (storage parameters), USING INDEX TABLESPACE x.
  bool any = false;
  for (;; any = true) {
    if (IsWord("INCLUDE") || IsWord("WITH")) {
      NextSym();
      if (Sy == syLParen) SkipParenthesized();
    } else if (Sy == syUsing) {
      NextSym();
      MustBe("INDEX");
      NextSym();
      MustBe("TABLESPACE");
      NextCheck(syIdent);
      NextSym();
    } else {
      return any;
    }
  }
}

std::string TPGSQLParser::ReadExclusionIndexParameters() {
  // The index of an exclusion constraint: its INCLUDE columns, storage
  // options and tablespace, in the form the live reader gives them.
  std::string s;
  if (IsWord("INCLUDE")) {
    NextSym();
    Accept(syLParen);
    s += " INCLUDE (";
    for (bool first = true;; first = false) {
      Check(syIdent);
      s.append(first ? "" : ", ").append(PGQuoteIdent(Ident));
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
    s += ")";
  }
  if (IsWord("WITH")) {
    NextSym();
    if (const std::string with = PgWithOptions(ReadStorageOptions()); !with.empty()) s += " " + with;
  }
  if (Sy == syUsing) {
    NextSym();
    MustBe("INDEX");
    NextSym();
    MustBe("TABLESPACE");
    NextCheck(syIdent);
    // The database's default tablespace is no tablespace of the index's own.
    if (Ident != "pg_default") s += " USING INDEX TABLESPACE " + PGQuoteIdent(Ident);
    NextSym();
  }
  return s;
}

// ---- the names the server gives ------------------------------------------------------------

namespace {

std::string PGNameKey(const std::string& aSchema, const std::string& aName) { return aSchema + '\x01' + aName; }

}  // namespace

bool TPGSQLParser::PGRelationNameTaken(const std::string& aSchema, const std::string& aName) const {
  if (fPGRelNames.count(PGNameKey(aSchema, aName))) return true;
  if (!Objs) return false;
  const std::string key = QualifiedName(aSchema, aName);
  return Objs->GetTable(key) || Objs->GetView(key) || Objs->GetGenerator(key);
}

std::string TPGSQLParser::ChoosePGName(const std::string& aName1, const std::string& aName2, const std::string& aLabel,
                                       const std::string& aSchema, bool aRelation, bool aConstraint) const {
  // name1_name2_label, then label1, label2 ... until the name is free: an
  // index's among the schema's relations, a constraint's among its
  // constraints, a key's (whose index bears its name) among both.
  for (int pass = 0;; ++pass) {
    const std::string name = PgObjectName(aName1, aName2, pass == 0 ? aLabel : aLabel + IntToStr(pass));
    if (aRelation && PGRelationNameTaken(aSchema, name)) continue;
    if (aConstraint && fPGCtrNames.count(PGNameKey(aSchema, name))) continue;
    return name;
  }
}

void TPGSQLParser::NoteConstraint(TCtrData* aCtr) {
  if (!aCtr) return;
  const std::string& name = aCtr->ObjName().empty() ? aCtr->SysName() : aCtr->ObjName();
  if (name.empty()) {
    fUnnamed.push_back(aCtr);
    return;
  }
  fPGCtrNames.insert(PGNameKey(aCtr->Schema(), name));
  if (aCtr->ctType() == TConstraintType::ctPKey || aCtr->ctType() == TConstraintType::ctUnique || aCtr->Exclusion)
    fPGRelNames.insert(PGNameKey(aCtr->Schema(), name));
}

void TPGSQLParser::NameConstraints(const TTblData* aTable) {
  if (fUnnamed.empty()) return;
  // The server names the checks of a statement first, then its keys (as
  // their indexes are made), then its foreign keys, each in the order
  // written. The name is the server's own (SysName): the constraint still
  // pairs by its definition, and can be dropped by that name.
  std::vector<TCtrData*> unnamed = std::move(fUnnamed);
  fUnnamed.clear();
  auto phase = [](const TCtrData* c) {
    switch (c->ctType()) {
      case TConstraintType::ctCheck: return c->Exclusion ? 1 : 0;
      case TConstraintType::ctPKey: case TConstraintType::ctUnique: return 1;
      default: return 2;
    }
  };
  std::stable_sort(unnamed.begin(), unnamed.end(),
                   [&](const TCtrData* a, const TCtrData* b) { return phase(a) < phase(b); });
  auto joined = [](const TOwnedNamedList<TFldData>& aFlds, const std::vector<std::string>& aIncluded = {}) {
    std::string columns;
    for (const auto& fld : aFlds) {
      if (!columns.empty()) columns += "_";
      columns += fld.Name;
      if (columns.size() > 63) return columns;
    }
    for (const std::string& name : aIncluded) {
      if (!columns.empty()) columns += "_";
      columns += name;
      if (columns.size() > 63) break;
    }
    return columns;
  };
  for (TCtrData* ctr : unnamed) {
    const std::string& table = ctr->TblName();
    const std::string& schema = ctr->Schema();
    std::string name;
    switch (ctr->ctType()) {
      case TConstraintType::ctCheck: {
        if (ctr->Exclusion) {
          // Named as a key, its index bearing the name: tab_cols_excl.
          name = ChoosePGName(table, joined(ctr->Flds, PgExclusionIncluded(ctr->Body())), "excl", schema, true, true);
          break;
        }
        // tab_col_check when the condition reads one column, else tab_check.
        std::string column;
        int columns = 0;
        for (const std::string& word : PgExprNames(ctr->Body()))
          if (aTable ? aTable->Flds.IndexOf(word) >= 0 : ctr->Flds.IndexOf(word) >= 0) {
            column = word;
            ++columns;
          }
        name = ChoosePGName(table, columns == 1 ? column : std::string(), "check", schema, false, true);
        break;
      }
      case TConstraintType::ctPKey: name = ChoosePGName(table, {}, "pkey", schema, true, true); break;
      case TConstraintType::ctUnique: name = ChoosePGName(table, joined(ctr->Flds), "key", schema, true, true); break;
      case TConstraintType::ctFKey: name = ChoosePGName(table, joined(ctr->Flds), "fkey", schema, false, true); break;
      default: continue;
    }
    ctr->SetSysName(name);
    NoteConstraint(ctr);
  }
}

// ---- CREATE TABLE -------------------------------------------------------------------------

void TPGSQLParser::ParseCreateTable(TTblData* aTable) {
  fTableKeys.clear();
  fNullDefaults.clear();
  fInCreateTable = true;
  Accept(syTable);
  ReadIfExists(true);
  if (Sy == syOnly) NextSym();
  ReadObjName(aTable, TDbObject::dboTable);
  aTable->WithOids = DefaultWithOids;
  auto readElements = [&]() {
    Accept(syLParen);
    while (Sy != syRParen) {
      // EXCLUDE [USING method] (...) is a constraint, not a column of that name.
      bool exclude = false;
      if (IsWord("EXCLUDE")) {
        TParseContext here(this);
        NextSym();
        exclude = Sy == syUsing || Sy == syLParen;
        here.GotoContext();
      }
      if (Sy == syIdent && !exclude) {
        std::unique_ptr<TFldData> fld = ReadColumnDef(aTable, false);
        fld->Position = aTable->Flds.Count();
        const std::string name = fld->ObjName();
        TFldData* column = fld.get();
        if (aTable->Flds.Add(name, std::move(fld)) >= 0 && column->FieldType == T::iftDomain && Objs)
          if (TDmnData* domain = Objs->GetDomain(column->DomainName)) AddDependency(column, domain, "");
      } else if (Sy == syPrimary) {
        ReadPrimaryKey(aTable, nullptr, nullptr);
      } else if (Sy == syUnique) {
        ReadUnique(aTable, nullptr, nullptr);
      } else if (Sy == syForeign) {
        ReadForeignKey(aTable, nullptr);
      } else if (Sy == syReferences) {
        ReadReferences(aTable, nullptr);
      } else if (Sy == syCheck) {
        ReadCheck(aTable, nullptr);
      } else if (Sy == syConstraint) {
        ReadNamedConstraint(aTable);
      } else if (exclude) {
        ReadExclusion(aTable, nullptr);
      } else if (IsWord("LIKE") || Sy == syLike) {
        // LIKE other [INCLUDING ...] builds nothing.
        while (Sy != syComma && Sy != syRParen && Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
          if (Sy == syLParen) SkipParenthesized(); else NextSym();
        }
      } else {
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  };
  if (IsWord("PARTITION")) {
    // PARTITION OF parent [(constraints)] {FOR VALUES ... | DEFAULT}: the
    // partition takes its columns from its parent.
    NextSym();
    MustBe("OF");
    NextSym();
    ReadObjName(nullptr, TDbObject::dboTable);
    const std::string parent = QualifiedName(IdentSchName, IdentObjName);
    TTblData* parentTbl = Objs ? Objs->GetTable(parent) : nullptr;
    if (parentTbl) {
      for (const auto& entry : parentTbl->Flds) {
        auto fld = std::make_unique<TFldData>(Objs, aTable);
        fld->Assign(*entry.Obj);
        // The parent's identity stays the parent's: the server (up to
        // version 16) gives a partition the column and its NOT NULL, and
        // rows inserted through the parent take their numbers there.
        if (fld->Identity) {
          fld->Identity = false;
          fld->Generated = '\0';
          fld->EditRare().SeqData.reset();
        }
        fld->OwnObj = aTable;
        fld->OwnName = aTable->ObjName();
        fld->Position = aTable->Flds.Count();
        aTable->Flds.Add(entry.Name, std::move(fld));
      }
      AddDependency(aTable, parentTbl, "");
    }
    if (Sy == syLParen) readElements();
    const std::int32_t start = SyBegPos;
    if (Sy == syFor) {
      NextSym();
      MustBe("VALUES");
      NextSym();
      // The bound ends where a clause of the table begins.
      while ((Sy == syIdent || Sy == syIn || Sy == syFrom || Sy == syTo || IsWord("WITH")) &&
             !IsWord("PARTITION") && !IsWord("TABLESPACE")) {
        NextSym();
        if (Sy == syLParen) SkipParenthesized();
      }
    } else if (Sy == syDefault) {
      NextSym();
    }
    aTable->EditRare().Partition2 =
        PGQuoteIdent(IdentSchName) + "." + PGQuoteIdent(IdentObjName) + " " + TextFrom(start);
    NotePGChild(parent, *aTable);
  } else if (IsWord("OF")) {
    // A typed table: OF type [(column options)].
    NextSym();
    ReadObjName(nullptr, TDbObject::dboDomain);
    aTable->SetOfType(QualifiedName(IdentSchName, IdentObjName));
    if (Sy == syLParen) SkipParenthesized();
  } else {
    readElements();
  }
  // The clauses after the elements.
  for (;;) {
    if (IsWord("INHERITS")) {
      // The parents, kept qualified; the child is made after them.
      NextSym();
      Accept(syLParen);
      std::string parents;
      for (;;) {
        ReadObjName(nullptr, TDbObject::dboTable);
        parents += (parents.empty() ? "" : ", ") + PGQuoteIdent(IdentSchName) + "." + PGQuoteIdent(IdentObjName);
        if (TTblData* parent = Objs ? Objs->GetTable(QualifiedName(IdentSchName, IdentObjName)) : nullptr)
          AddDependency(aTable, parent, "");
        NotePGChild(QualifiedName(IdentSchName, IdentObjName), *aTable);
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
      aTable->EditRare().Inherits = parents;
      // A column the table declares that a parent has too is merged into
      // the inherited one: the server counts it inherited, and so does
      // the model; a default it gives is the child's own.
      for (int i = aTable->Flds.Count() - 1; i >= 0 && Objs; --i)
        if (const TFldData& merged = *aTable->Flds.Objects(i); PGInheritedField(*Objs, *aTable, merged.ObjName())) {
          // DEFAULT NULL (pg_dump's for a child without the parent's) is none.
          const bool none = std::find(fNullDefaults.begin(), fNullDefaults.end(), &merged) != fNullDefaults.end();
          if ((none || !merged.DefValue().empty()) && !merged.Identity && merged.Rare().GeneratedAs.empty())
            PGSetChildDefault(*aTable, merged.ObjName(), merged.DefValue());
          Objs->RemoveDepend(aTable->Flds.Objects(i));
          aTable->Flds.Delete(i);
        }
      for (int i = 0; i < aTable->Flds.Count(); ++i) aTable->Flds.Objects(i)->Position = i;
    } else if (IsWord("PARTITION")) {
      NextSym();
      MustBe("BY");
      NextSym();
      const std::int32_t start = SyBegPos;
      NextSym();
      if (Sy == syLParen) SkipParenthesized();
      aTable->EditRare().Partition1 = TextFrom(start);
    } else if (Sy == syUsing) {
      NextCheck(syIdent);
      NextSym();
    } else if (IsWord("WITH")) {
      NextSym();
      if (IsWord("OIDS")) {
        aTable->WithOids = true;
        NextSym();
      } else if (Sy == syLParen) {
        // The storage options, in the server's form.
        aTable->Storage = PgWithOptions(ReadStorageOptions());
      }
    } else if (IsWord("WITHOUT")) {
      NextSym();
      MustBe("OIDS");
      NextSym();
      aTable->WithOids = false;
    } else if (Sy == syOn) {
      NextSym();
      MustBe("COMMIT");
      NextSym();
      if (IsWord("DELETE"))
        aTable->TblOnCommit = TTblOnCommit::tocDelete;
      else if (IsWord("PRESERVE"))
        aTable->TblOnCommit = TTblOnCommit::tocPreserve;
      NextSym();
      if (IsWord("ROWS")) NextSym();
    } else if (IsWord("TABLESPACE")) {
      NextCheck(syIdent);
      aTable->EditRare().TableSpace = Ident;
      NextSym();
    } else {
      break;
    }
  }
  MergeSameKeys();
  NameConstraints(aTable);
  stType = TStatType::stStatement;
  stDbObj = TDbObject::dboTable;
  stObjName = aTable->ObjName();
  stDbOper = TDbOperation::odbCreate;
}

void TPGSQLParser::MergeSameKeys() {
  std::vector<std::pair<TCtrData*, bool>> keys = std::move(fTableKeys);
  fTableKeys.clear();
  fInCreateTable = false;
  if (!Objs || keys.size() < 2) return;
  auto columns = [](const TCtrData& aKey) {
    std::vector<std::string> names;
    for (const auto& f : aKey.Flds) names.push_back(f.Name);
    return names;
  };
  auto same = [&](const TCtrData& a, const TCtrData& b) {
    return a.TblName() == b.TblName() && a.Schema() == b.Schema() && a.Rare().UsingIndex == b.Rare().UsingIndex &&
           a.Deferrable == b.Deferrable && a.InitiallyDeferred == b.InitiallyDeferred &&
           a.DeferrableInitiallyDeferred == b.DeferrableInitiallyDeferred && !a.Flds.Empty() &&
           columns(a) == columns(b);
  };
  using enum TConstraintType;
  for (std::size_t j = 1; j < keys.size(); ++j) {
    TCtrData* later = keys[j].first;
    if (keys[j].second) continue;
    for (std::size_t i = 0; i < j; ++i) {
      TCtrData* kept = keys[i].first;
      if (!kept || keys[i].second || !same(*kept, *later)) continue;
      // One key stays: the primary one, else the first; the server names it
      // as the first of the two that has a name. Where the one that stays
      // would need the other's name, both are left as written.
      if (kept->ctType() == ctPKey && later->ctType() == ctPKey) break;
      TCtrData* stays = later->ctType() == ctPKey ? later : kept;
      TCtrData* goes = stays == later ? kept : later;
      const std::string& name = kept->ObjName().empty() ? later->ObjName() : kept->ObjName();
      if (stays->ObjName() != name) break;
      std::erase(fUnnamed, goes);
      keys[i].first = stays;
      keys[j].first = nullptr;
      const int at = Objs->Ctr.IndexOfObject(goes);
      if (at >= 0) Objs->Ctr.Delete(at);
      break;
    }
  }
}

// ---- EXCLUDE constraints ------------------------------------------------------------------

void TPGSQLParser::ReadExclusion(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr) {
  // EXCLUDE [USING method] (element WITH operator, ...) [INCLUDE (...)]
  // [WITH (...)] [USING INDEX TABLESPACE x] [WHERE (predicate)], kept in the
  // form the server prints it back (pg_get_constraintdef), so that a script
  // and its database compare equal.
  MustBe("EXCLUDE");
  NextSym();
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  aCtr->SetctType(TConstraintType::ctCheck);
  aCtr->Exclusion = true;
  TableOf(*aCtr, aTable);
  std::string method = "btree";
  if (Sy == syUsing) {
    NextCheck(syIdent);
    method = LowerCase(Ident);
    NextSym();
  }
  std::string body = "USING " + method + " (";
  Accept(syLParen);
  for (bool first = true;; first = false) {
    const std::int32_t elementStart = SyBegPos;
    const bool plainColumn = Sy == syIdent;
    const std::string column = plainColumn ? Ident : std::string();
    int depth = 0;
    bool single = true;
    while (!(depth == 0 && IsWord("WITH")) && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen && --depth < 0) break;
      if (SyBegPos != elementStart) single = false;
      NextSym();
    }
    const std::string element = TextFrom(elementStart);
    MustBe("WITH");
    NextSym();
    const std::int32_t operatorStart = SyBegPos;
    depth = 0;
    while (!(depth == 0 && (Sy == syComma || Sy == syRParen)) && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen) --depth;
      NextSym();
    }
    body.append(first ? "" : ", ").append(element).append(" WITH ").append(TextFrom(operatorStart));
    // The server names the constraint after its columns, an expression "expr".
    const std::string name = plainColumn && single ? column : PGExprColumnName(element);
    aCtr->Flds.Add(name, nullptr);
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  body += ")";
  body += ReadExclusionIndexParameters();
  if (Sy == syWhere) {
    NextSym();
    body.append(" WHERE ").append(ReadCondition(aCtr.get()));
  }
  aCtr->SetBody(body);
  ReadDeferrable(aCtr.get());
  aCtr->CheckSysName();
  if (LogListened()) DoLogNextLine("Exclusion constraint: " + aCtr->Def());
  NoteConstraint(AddObj(aCtr));
}

// ---- ALTER TABLE ----------------------------------------------------------------------------

namespace {

// The end of one action of ALTER TABLE: a "," outside parentheses, the
// terminator or the end.
bool AtActionEnd(std::uint8_t aSy) { return aSy == syComma || aSy == syTerminator; }

// The options of a WITH (...) clause PgWithOptions wrote, each "name=value"
// again (a quoted value unquoted).
std::vector<std::string> PgStorageOptionsOf(std::string_view aWith) {
  std::vector<std::string> options;
  if (!aWith.starts_with("WITH (") || !aWith.ends_with(")")) return options;
  aWith = aWith.substr(6, aWith.size() - 7);
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < aWith.size(); ++i) {
    const char c = aWith[i];
    if (c == '\'') {
      if (quoted && i + 1 < aWith.size() && aWith[i + 1] == '\'') {
        current += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      options.push_back(current);
      current.clear();
      if (i + 1 < aWith.size() && aWith[i + 1] == ' ') ++i;
    } else {
      current += c;
    }
  }
  options.push_back(current);
  return options;
}

}  // namespace

std::string PgChangedOptions(const std::string& aWith, const std::vector<std::string>& aOptions, bool aSet) {
  std::vector<std::string> kept = PgStorageOptionsOf(aWith);
  std::erase_if(kept, [&](const std::string& aKept) {
    const std::string name = aKept.substr(0, aKept.find('='));
    return std::any_of(aOptions.begin(), aOptions.end(),
                       [&](const std::string& o) { return o.substr(0, o.find('=')) == name; });
  });
  if (aSet) kept.insert(kept.end(), aOptions.begin(), aOptions.end());
  return PgWithOptions(kept);
}

void TPGSQLParser::NotePGChild(const std::string& aParentKey, TTblData& aChild) {
  fPGChildren[aParentKey].push_back(QualifiedName(aChild.Schema(), aChild.ObjName()));
}

std::vector<TTblData*> TPGSQLParser::PGChildrenOf(const TTblData& aParent) const {
  std::vector<TTblData*> children;
  const std::string key = QualifiedName(aParent.Schema(), aParent.ObjName());
  const auto found = fPGChildren.find(key);
  if (!Objs || found == fPGChildren.end()) return children;
  // A child dropped, or gone from the parent, since it named it is none.
  std::unordered_set<const TTblData*> seen{&aParent};
  for (const std::string& childKey : found->second) {
    TTblData* child = Objs->GetTable(childKey);
    if (!child || !seen.insert(child).second) continue;
    std::vector<std::string> parents = PGParentKeys(child->Rare().Inherits);
    if (const std::string& partition = child->Rare().Partition2; !partition.empty())
      parents.push_back(PGTableKey(PGPartitionParts(partition).first));
    if (std::find(parents.begin(), parents.end(), key) != parents.end()) children.push_back(child);
  }
  return children;
}

void TPGSQLParser::SetPGColumnDefault(TTblData& aTable, const std::string& aColumn, const std::string& aValue,
                                      bool aOnly) {
  if (!Objs) return;
  TFldData* own = aTable.Flds.FindObject(aColumn);
  const TFldData* typed = own ? own : PGInheritedField(*Objs, aTable, aColumn);
  if (!typed) return;
  const std::string value = aValue.empty() ? aValue : NormalizePGColumnDefault(aValue, *typed);
  if (aOnly) {
    // The children hold on to the default they had.
    const std::string held = PGHeldDefault(*Objs, aTable, aColumn);
    for (TTblData* child : PGChildrenOf(aTable))
      if (!child->Flds.FindObject(aColumn) && !PGChildDefault(*child, aColumn))
        PGSetChildDefault(*child, aColumn, held);
  }
  if (own) own->SetDefValue(value); else PGSetChildDefault(aTable, aColumn, value);
  if (aOnly) return;
  // Every table below takes the new default, its own one included.
  std::vector<TTblData*> below = PGChildrenOf(aTable);
  std::unordered_set<const TTblData*> seen{&aTable};
  while (!below.empty()) {
    TTblData* table = below.back();
    below.pop_back();
    if (!seen.insert(table).second) continue;
    if (TFldData* fld = table->Flds.FindObject(aColumn))
      fld->SetDefValue(value);
    else
      PGEraseChildDefault(*table, aColumn);
    for (TTblData* child : PGChildrenOf(*table)) below.push_back(child);
  }
}

void TPGSQLParser::ParseAlterTable() {
  Accept(syTable);
  ReadIfExists(false);
  const bool only = Sy == syOnly;
  if (only) NextSym();
  ReadObjName(nullptr, TDbObject::dboTable);
  if (Sy == syStar) NextSym();
  const std::string schema = IdentSchName, name = IdentObjName;
  TTblData* table = Objs ? Objs->GetTable(QualifiedName(schema, name)) : nullptr;
  // Constraints of a table the script did not create still name it.
  auto owner = std::make_unique<TTblData>(Objs);
  owner->SetObjName(name);
  owner->SetSchema(schema);
  TTblData* tbl = table ? table : owner.get();
  auto skipAction = [this]() {
    int depth = 0;
    while (!(Sy == syEOF && AtEnd()) && !(depth == 0 && AtActionEnd(Sy))) {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen) --depth;
      NextSym();
    }
  };
  for (;;) {
    if (IsWord("ADD")) {
      NextSym();
      if (Sy == syConstraint) {
        ReadNamedConstraint(tbl);
      } else if (Sy == syForeign) {
        ReadForeignKey(tbl, nullptr);
      } else if (Sy == syPrimary) {
        ReadPrimaryKey(tbl, nullptr, nullptr);
      } else if (Sy == syUnique) {
        ReadUnique(tbl, nullptr, nullptr);
      } else if (Sy == syCheck) {
        ReadCheck(tbl, nullptr);
      } else if (IsWord("EXCLUDE") && [this] {
                   // EXCLUDE [USING method] (...), not a column named exclude.
                   TParseContext here(this);
                   NextSym();
                   const bool constraint = Sy == syUsing || Sy == syLParen;
                   here.GotoContext();
                   return constraint;
                 }()) {
        ReadExclusion(tbl, nullptr);
      } else if (Sy == syIdent || Sy == syColumn) {
        if (Sy == syColumn) NextSym();
        if (IsWord("IF")) ReadIfExists(true);
        std::unique_ptr<TFldData> fld = ReadColumnDef(tbl, false);
        if (table) {
          fld->Position = table->Flds.Count();
          const std::string column = fld->ObjName();
          if (!only) AddPartitionColumn(*table, *fld);
          table->Flds.Add(column, std::move(fld));
        }
      } else {
        ErrMsg("Unknown symbol in ALTER TABLE ADD...: " + SymbolName(Sy));
        skipAction();
      }
    } else if (IsWord("ALTER")) {
      NextSym();
      if (Sy == syColumn) NextSym();
      Check(syIdent);
      const std::string column = Ident;
      TFldData* fld = table ? table->Flds.FindObject(column) : nullptr;
      NextSym();
      if (IsWord("SET") || IsWord("DROP")) {
        const bool set = IsWord("SET");
        NextSym();
        if (Sy == syDefault) {
          std::string def;
          if (set) def = ReadDefaultText(tbl); else NextSym();
          if (table) SetPGColumnDefault(*table, column, def, only);
        } else if (Sy == syNot) {
          NextCheck(syNull);
          NextSym();
          if (fld) fld->Nullable = !set;
          if (fld && !only) CarryToPartitions(*table, *fld);
        } else if (set && IsWord("STATISTICS")) {
          NextSym();
          const bool negative = Sy == syMinus;
          if (negative) NextSym();
          Check(syIntegerValue);
          const std::int32_t target = negative ? -1 : IntVal;
          NextSym();
          if (fld) fld->EditRare().Statistics = target;
        } else if (set && IsWord("DATA")) {
          NextSym();
          MustBe("TYPE");
          NextSym();
          if (fld) ReadDataType(fld); else ReadDataType(TempVar.get());
          if (fld) CarryToPartitions(*table, *fld);
          skipAction();
        } else {
          skipAction();
        }
      } else if (IsWord("TYPE")) {
        NextSym();
        if (fld) ReadDataType(fld); else ReadDataType(TempVar.get());
        if (fld) CarryToPartitions(*table, *fld);
        skipAction();
      } else if (IsWord("ADD") && PeekCh() != 0) {
        NextSym();
        if (IsWord("GENERATED")) ReadIdentity(fld ? fld : TempVar.get());
        skipAction();
      } else {
        skipAction();
      }
    } else if (IsWord("DROP")) {
      // DROP CONSTRAINT [IF EXISTS] name | DROP [COLUMN] [IF EXISTS] name,
      // then CASCADE or RESTRICT.
      NextSym();
      const bool constraint = Sy == syConstraint;
      if (constraint || Sy == syColumn) NextSym();
      ReadIfExists(false);
      Check(syIdent);
      const std::string dropped = Ident;
      NextSym();
      if (table && constraint) {
        for (TDbObj* obj : PGSelected(Objs->Ctr, [&](const TCtrData& c) {
               return c.Schema() == schema && c.TblName() == name && (c.ObjName() == dropped || c.SysName() == dropped);
             }))
          RemoveFromModel(Objs->Ctr, obj);
      } else if (table) {
        for (TTblData* partition : PGPartitionsOf(*table)) DropColumn(partition, dropped);
        DropColumn(table, dropped);
        DropOwnedSequences(*table, dropped);
      }
      skipAction();
    } else if (IsWord("INHERIT") || (IsWord("NO") && PeekWordIs("INHERIT"))) {
      // [NO] INHERIT parent: the parents the table is written with.
      const bool add = IsWord("INHERIT");
      NextSym();
      if (!add) NextSym();
      ReadObjName(nullptr, TDbObject::dboTable);
      const std::string parent = PGQuoteIdent(IdentSchName) + "." + PGQuoteIdent(IdentObjName);
      if (table) {
        const std::string_view inherits = table->Rare().Inherits;
        std::string joined;
        for (std::size_t from = 0; from < inherits.size();) {
          const std::size_t to = std::min(inherits.find(", ", from), inherits.size());
          const std::string_view one = inherits.substr(from, to - from);
          if (one != parent) joined.append(joined.empty() ? "" : ", ").append(one);
          from = to + 2;
        }
        if (add) joined.append(joined.empty() ? "" : ", ").append(parent);
        table->EditRare().Inherits = joined;
        if (TTblData* p = add ? Objs->GetTable(QualifiedName(IdentSchName, IdentObjName)) : nullptr)
          AddDependency(table, p, "");
        if (add) NotePGChild(QualifiedName(IdentSchName, IdentObjName), *table);
      }
    } else if (AtRenameOrSetSchema() && !table && Objs && !PeekWordIs("CONSTRAINT") &&
               (Objs->GetGenerator(QualifiedName(schema, name)) || Objs->GetView(QualifiedName(schema, name)))) {
      // ALTER TABLE renames or moves any relation: a sequence or a view too.
      if (TGnrData* gnr = Objs->GetGenerator(QualifiedName(schema, name)))
        ReadObjectRename(&Objs->Gnr, gnr);
      else
        ReadObjectRename(&Objs->Viw, Objs->GetView(QualifiedName(schema, name)));
    } else if (AtRenameOrSetSchema()) {
      ReadTableRename(table);
      if (table) tbl = table;
    } else if (IsWord("RENAME") && [this] {
                 // RENAME [COLUMN] old TO new, not RENAME TO or RENAME CONSTRAINT.
                 TParseContext here(this);
                 NextSym();
                 const bool column = Sy == syColumn || (Sy == syIdent && !IsWord("CONSTRAINT"));
                 here.GotoContext();
                 return column;
               }()) {
      // The column keeps its place.
      NextSym();
      if (Sy == syColumn) NextSym();
      Check(syIdent);
      const std::string column = Ident;
      NextCheck(syTo);
      NextCheck(syIdent);
      if (table && column != Ident) {
        // A serial column's sequence keeps the old column's name.
        SerialAsSequence(*table, column);
        RenameColumnOwner(*table, column, Ident);
        for (TTblData* partition : PGPartitionsOf(*table)) RenameTableColumn(*Objs, *partition, column, Ident);
        RenameTableColumn(*Objs, *table, column, Ident);
      }
      NextSym();
    } else if (IsWord("OWNER")) {
      // ALTER TABLE names any relation: a view's or a sequence's owner too.
      TDbObj* owned = table;
      if (!owned && Objs) owned = Objs->GetView(QualifiedName(schema, name));
      if (!owned && Objs) owned = Objs->GetGenerator(QualifiedName(schema, name));
      ReadOwnerTo(owned ? owned : tbl);
    } else if (IsWord("ATTACH")) {
      // ATTACH PARTITION child FOR VALUES ...: the partition bound is kept
      // with the child, as CREATE TABLE ... PARTITION OF keeps it.
      NextSym();
      MustBe("PARTITION");
      NextSym();
      ReadObjName(nullptr, TDbObject::dboTable);
      TTblData* child = Objs ? Objs->GetTable(QualifiedName(IdentSchName, IdentObjName)) : nullptr;
      const std::int32_t start = SyBegPos;
      skipAction();
      if (child) {
        child->EditRare().Partition2 = tbl->ObjFullName() + " " + TextFrom(start);
        NotePGChild(QualifiedName(tbl->Schema(), tbl->ObjName()), *child);
        if (table) AddDependency(child, table, "");
      }
    } else if (IsWord("SET") && (PeekWordIs("LOGGED") || PeekWordIs("UNLOGGED"))) {
      NextSym();
      if (table) table->NoLogging = IsWord("UNLOGGED");
      NextSym();
    } else if (AtStorageOptionChange()) {
      // SET (option = value, ...) and RESET (option, ...): the storage
      // options the table is written with.
      const bool set = IsWord("SET");
      NextSym();
      const std::vector<std::string> options = ReadStorageOptions();
      if (table) table->Storage = PgChangedOptions(table->Storage.str(), options, set);
    } else if (IsWord("CLUSTER") || (IsWord("SET") && PeekWordIs("WITHOUT"))) {
      // CLUSTER ON index | SET WITHOUT CLUSTER: the index the table is
      // clustered on, one at most.
      const bool on = IsWord("CLUSTER");
      NextSym();
      NextSym();
      std::string index;
      if (on) {
        Check(syIdent);
        index = Ident;
        NextSym();
      }
      if (Objs && table)
        for (int i = 0; i < Objs->Idx.Count(); ++i)
          if (TIdxData* idx = Objs->Idx[i]; idx && idx->Schema() == table->Schema() && idx->TblName == name)
            idx->Clustered = on && idx->ObjName() == index;
    } else if (IsWord("DETACH")) {
      // DETACH PARTITION child: the child is a table of its own again.
      NextSym();
      MustBe("PARTITION");
      NextSym();
      ReadObjName(nullptr, TDbObject::dboTable);
      if (TTblData* child = Objs ? Objs->GetTable(QualifiedName(IdentSchName, IdentObjName)) : nullptr)
        child->EditRare().Partition2 = std::string();
      skipAction();
    } else if ((IsWord("ENABLE") || IsWord("DISABLE")) && !PeekWordIs("ROW") && !PeekWordIs("RULE")) {
      // [ENABLE [REPLICA | ALWAYS] | DISABLE] TRIGGER name | ALL | USER.
      const bool enable = IsWord("ENABLE");
      NextSym();
      if (IsWord("REPLICA") || IsWord("ALWAYS")) NextSym();
      if (IsWord("TRIGGER")) {
        NextSym();
        const bool every = Sy == syAll || IsWord("USER");
        const std::string trigger = Sy == syIdent ? Ident : std::string();
        if (Objs && table && !every) {
          // Trigger names are keyed by their table.
          if (auto* trg = ObjAs<TTrgData>(
                  Objs->Trg.FindObject(table->Schema() + "." + table->ObjName() + "." + trigger)))
            trg->Active = enable;
        } else if (Objs && table) {
          for (int i = 0; i < Objs->Trg.Count(); ++i)
            if (TTrgData* trg = Objs->Trg[i];
                trg && trg->Schema() == table->Schema() && trg->OwnName() == table->ObjName())
              trg->Active = enable;
        }
      }
      skipAction();
    } else {
      // Row security, replica identity, inheritance and the other actions
      // change nothing the model holds; row security is named.
      if ((IsWord("ENABLE") || IsWord("FORCE")) && PeekWordIs("ROW"))
        NotePassedOver("ROW LEVEL SECURITY of", schema.empty() ? name : schema + "." + name);
      skipAction();
    }
    if (Sy != syComma) break;
    NextSym();
  }
  NameConstraints(table);
  // What the stand-in table was linked to forgets it before it goes.
  if (!table && Objs) Objs->RemoveDepend(owner.get());
}

}  // namespace qor
