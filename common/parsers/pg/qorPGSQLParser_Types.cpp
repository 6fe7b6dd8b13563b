// The PostgreSQL object kinds beyond tables and routines: types (composite,
// enum and base), domains, sequences, schemas, conversions, operators and
// operator classes, extensions and databases; COMMENT ON; and the links of
// types, conversions, operators and operator classes to the functions they
// name.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

// ---- types ---------------------------------------------------------------------------------

void TPGSQLParser::ParseCreateType(bool aAlter) {
  // Handles both CREATE TYPE and ALTER TYPE, with aAlter telling them apart. A type shares the
  // domain list and class with CREATE DOMAIN; what makes it a type is the PGType flag and the
  // other fields of PGOptions.
  MustBe("TYPE");
  NextSym();
  ReadObjName(nullptr, TDbObject::dboDomain);
  const std::string key = QualifiedName(IdentSchName, IdentObjName);
  stObjName = key;
  stDbObj = TDbObject::dboDomain;
  // A type that is already in the model is changed in place, through a pointer the model owns. A
  // new one is held by created until the last line files it, so created being null also means
  // there is nothing to file.
  TDmnData* dmn = Objs ? Objs->GetDomain(key) : nullptr;
  std::unique_ptr<TDmnData> created;
  stDbOper = dmn ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (!dmn) {
    // ALTER TYPE of a type the script does not hold (a built-in one, or one
    // made elsewhere) changes nothing here.
    if (aAlter) {
      SkipStatement();
      return;
    }
    created = std::make_unique<TDmnData>(Objs);
    dmn = created.get();
  }
  TPGTypeOptions& pg = *dmn->PGOptions;
  // LinkFunctionNames tests this flag to tell types from plain domains, so a type without it would
  // get no links to its input and output functions.
  pg.PGType = true;
  AssignNameSchema(dmn);
  if (IsWord("OWNER")) {
    ReadOwnerTo(dmn);
  } else if (Sy == syAs) {
    NextSym();
    if (IsWord("ENUM")) {
      NextCheck(syLParen);
      NextSym();
      // Labels and attributes are both emptied before the list is read. A second CREATE TYPE for
      // the same name works on the existing object and would otherwise add to the old contents or
      // keep those of another kind.
      pg.EnumLabels.clear();
      pg.Flds.Clear();
      while (Sy == syStringValue) {
        // Labels are kept in the order written, which is also their sort order in PostgreSQL, so
        // the list must not be sorted or rearranged.
        pg.EnumLabels.push_back(StrVal);
        NextSym();
        if (Sy != syComma) break;
        NextCheck(syStringValue);
      }
      Accept(syRParen);
    } else if (IsWord("RANGE")) {
      // The options of a range type (SUBTYPE, its operator class, collation,
      // canonical and difference functions) are kept as written, each run
      // of blanks and line breaks one blank.
      NextCheck(syLParen);
      NextSym();
      pg.Flds.Clear();
      pg.EnumLabels.clear();
      const std::int32_t from = SyBegPos;
      // Runs to the closing parenthesis of the option list, counting nested pairs on the way. In
      // (a = f(b)) the inner pair takes depth to 1 and back to 0, so the loop passes the first
      // closing parenthesis and stops on the second. A missing parenthesis ends the loop at the
      // terminator or the end of the text.
      for (int depth = 0; !(Sy == syRParen && depth == 0) && Sy != syTerminator && Sy != syEOF; NextSym()) {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen) --depth;
      }
      std::string options;
      // A blank is added only after a non-blank, which also drops leading blanks: "subtype =", a
      // line break and three spaces before "float8" become "subtype = float8".
      for (char c : TextFrom(from)) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank) options += c;
        else if (!options.empty() && options.back() != ' ') options += ' ';
      }
      Accept(syRParen);
      // An empty option list is stored as one blank, so that RangeOptions is never empty for a
      // range type that was read here.
      pg.RangeOptions = options.empty() ? " " : options;
    } else {
      // What remains after AS is a composite type, whose attributes are read like table columns.
      // For AS (a int, b text) the positions are 0 and 1, since each is the count of the fields
      // added before it.
      Check(syLParen);
      NextSym();
      pg.Flds.Clear();
      pg.EnumLabels.clear();
      while (Sy == syIdent) {
        std::unique_ptr<TFldData> fld = ReadColumnDef(dmn, false);
        fld->Position = pg.Flds.Count();
        // The name is copied before the field is moved. With both in one call, the order in which
        // arguments are evaluated could leave fld empty by the time its name is asked for.
        const std::string name = fld->ObjName();
        pg.Flds.Add(name, std::move(fld));
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
    }
  } else if (Sy == syLParen) {
    ReadBaseTypeOptions(pg);
  } else if (aAlter && IsWord("ADD")) {
    NextSym();
    if (IsWord("VALUE")) {
      // ADD VALUE [IF NOT EXISTS] 'label' [BEFORE | AFTER 'label']
      NextSym();
      ReadIfExists(true);
      Check(syStringValue);
      // StrVal holds the latest string literal, and the label after BEFORE or AFTER will overwrite
      // it, so the new label is copied first.
      const std::string label = StrVal;
      NextSym();
      // The end of the list is the default place, both when no neighbour is given and when the
      // named neighbour is not among the labels.
      auto at = pg.EnumLabels.end();
      if (IsWord("BEFORE") || IsWord("AFTER")) {
        const bool after = IsWord("AFTER");
        NextCheck(syStringValue);
        // With labels low and high, ADD VALUE 'mid' BEFORE 'high' inserts at the position of high
        // and gives low, mid, high. AFTER 'low' steps one past low and gives the same result.
        at = std::find(pg.EnumLabels.begin(), pg.EnumLabels.end(), StrVal);
        if (at != pg.EnumLabels.end() && after) ++at;
        NextSym();
      }
      // A label already present is not inserted again, whether or not IF NOT EXISTS was written.
      // The list is not changed between finding the position and inserting, so the iterator is
      // still valid.
      if (std::find(pg.EnumLabels.begin(), pg.EnumLabels.end(), label) == pg.EnumLabels.end())
        pg.EnumLabels.insert(at, label);
    } else {
      // The word ATTRIBUTE is optional here. The new attribute goes behind the existing ones, and
      // the rest of the statement is passed over.
      if (IsWord("ATTRIBUTE")) NextSym();
      std::unique_ptr<TFldData> fld = ReadColumnDef(dmn, false);
      fld->Position = pg.Flds.Count();
      const std::string name = fld->ObjName();
      pg.Flds.Add(name, std::move(fld));
      SkipStatement();
    }
  } else if (aAlter && IsWord("RENAME") && PeekWordIs("VALUE")) {
    NextSym();
    NextCheck(syStringValue);
    // Copied because the second literal replaces StrVal; after that, from holds the old label and
    // StrVal the new one. The label is renamed where it stands, so the order of the enum does not
    // change.
    const std::string from = StrVal;
    NextCheck(syTo);
    NextCheck(syStringValue);
    for (std::string& label : pg.EnumLabels)
      if (label == from) label = StrVal;
    NextSym();
  } else if (aAlter) {
    // RENAME, SET SCHEMA, the other attribute actions: passed over.
    SkipStatement();
  }
  // CREATE TYPE name; alone makes a shell type, completed later.
  if (created) AddObj(created, true);
}

// Tells whether the symbol after the current one is the given word, without moving. The parse
// position is saved, one symbol is read, and the position is restored before returning, so callers
// still stand on the word they tested first.
bool TPGSQLParser::PeekWordIs(std::string_view aWord) {
  TParseContext here(this);
  NextSym();
  const bool is = IsWord(aWord);
  here.GotoContext();
  return is;
}

// Reads the parenthesized option list of a base type, in any order, starting on the opening
// parenthesis. Each branch must leave the parser on the symbol behind its value, because the loop
// goes on only if it finds a comma there.
void TPGSQLParser::ReadBaseTypeOptions(TPGTypeOptions& aPg) {
  Accept(syLParen);
  for (;;) {
    // Called while the parser stands on the option's own word: it steps over the equals sign,
    // reads the name and ends behind it. The same order of steps serves every option whose value
    // is a function.
    auto functionName = [this]() {
      NextCheck(syEqual);
      NextSym();
      // A function may be named with its schema; the links use the name.
      ReadObjName(nullptr, TDbObject::dboProcedure);
      return IdentObjName;
    };
    if (IsWord("INPUT")) {
      aPg.Input = functionName();
    } else if (IsWord("OUTPUT")) {
      aPg.Output = functionName();
    } else if (IsWord("SEND")) {
      aPg.Send = functionName();
    } else if (IsWord("RECEIVE")) {
      aPg.Receive = functionName();
    } else if (IsWord("ANALYZE") || IsWord("TYPMOD_IN") || IsWord("TYPMOD_OUT") || IsWord("SUBSCRIPT")) {
      // The four options share one branch because their values have the same form, but only the
      // ANALYZE function is stored. The test must come before functionName, which moves past the
      // word.
      const bool analyze = IsWord("ANALYZE");
      const std::string name = functionName();
      if (analyze) aPg.Analyze = name;
    } else if (IsWord("INTERNALLENGTH")) {
      aPg.InternalLength = ReadTypeLength();
    } else if (IsWord("EXTERNALLENGTH")) {
      aPg.ExternalLength = ReadTypeLength();
    } else if (IsWord("PASSEDBYVALUE")) {
      // This option is a bare word with no equals sign or value, so its presence alone sets the
      // flag.
      aPg.PassedByValue = true;
      NextSym();
    } else if (IsWord("ALIGNMENT")) {
      NextCheck(syEqual);
      NextSym();
      // char, int2, int4, double, as the catalog's typalign letters name them.
      const std::string word = Sy == syIdent ? UpperCase(Ident) : std::string();
      Check(syIdent);
      // The four words that PostgreSQL documents are mapped directly; another word is looked up as
      // a type name.
      aPg.Alignment = word == "CHAR"     ? TDBFieldType::iftChar
                      : word == "INT2"   ? TDBFieldType::iftInt2
                      : word == "INT4"   ? TDBFieldType::iftInt4
                      : word == "DOUBLE" ? TDBFieldType::iftDouble
                                         : FldTypeFromName(word);
      NextSym();
    } else if (IsWord("STORAGE")) {
      NextCheck(syEqual);
      NextCheck(syIdent);
      aPg.Storage = LowerCase(Ident);
      NextSym();
    } else if (Sy == syDefault) {
      NextCheck(syEqual);
      NextSym();
      if (Sy == syStringValue) aPg.Default = StrVal;
      else Check(syStringValue);
      NextSym();
    } else if (IsWord("ELEMENT") || IsWord("CATEGORY") || IsWord("PREFERRED") || IsWord("COLLATABLE") ||
               IsWord("LIKE")) {
      // Options the model does not keep: their values are passed over.
      NextSym();
      if (Sy == syEqual) {
        NextSym();
        ReadDataType(TempVar.get());
      }
    } else if (IsWord("DELIMITER")) {
      NextCheck(syEqual);
      NextCheck(syStringValue);
      aPg.Delimiter = StrVal;
      NextSym();
    } else if (Sy != syRParen) {
      ErrMsg("Unknown option for TYPE-declaration");
      NextSym();
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

// Reads the value of a length option and ends behind it. The result is -1 for VARIABLE, which is
// also PostgreSQL's own mark for a variable length, and the same -1 comes back after the error for
// an unknown value. INTERNALLENGTH = 16 gives 16.
std::int32_t TPGSQLParser::ReadTypeLength() {
  NextCheck(syEqual);
  NextSym();
  bool negative = false;
  if (Sy == syMinus || Sy == syPlus) {
    negative = Sy == syMinus;
    NextSym();
  }
  std::int32_t value = -1;
  if (Sy == syIntegerValue)
    value = negative ? -static_cast<std::int32_t>(IntVal) : static_cast<std::int32_t>(IntVal);
  else if (!IsWord("VARIABLE"))
    ErrMsg("Unknown/Invalid value for INTERNALLENGTH");
  NextSym();
  return value;
}

// ---- domains ---------------------------------------------------------------------------------

void TPGSQLParser::ParseCreateDomain(bool aAlter) {
  // CREATE DOMAIN fills the base field fData with type, default, collation and NOT NULL, and
  // records each check twice: in PGChecks as a separate entry, and in the field's check text as
  // one run of clauses.
  MustBe("DOMAIN");
  NextSym();
  ReadObjName(nullptr, TDbObject::dboDomain);
  const std::string key = QualifiedName(IdentSchName, IdentObjName);
  stObjName = key;
  stDbObj = TDbObject::dboDomain;
  TDmnData* dmn = Objs ? Objs->GetDomain(key) : nullptr;
  stDbOper = dmn ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (aAlter) {
    // OWNER TO is kept; the other ALTER DOMAIN actions are not followed
    // into the model.
    if (dmn && IsWord("OWNER")) ReadOwnerTo(dmn);
    SkipStatement();
    return;
  }
  std::unique_ptr<TDmnData> created;
  if (!dmn) {
    created = std::make_unique<TDmnData>(Objs);
    dmn = created.get();
  }
  AssignNameSchema(dmn);
  TFldData& f = *dmn->fData;
  if (Sy == syAs) NextSym();
  // The old checks are removed before reading, since a repeated CREATE DOMAIN reuses the existing
  // object and AddPGCheck would add to what is already there.
  f.SetCheckDef({});
  f.EditRare().CtrName.clear();
  dmn->PGChecks.clear();
  ReadDataType(&f);
  // Domains accept nulls unless NOT NULL is found among the clauses below, so the flag is reset
  // for a reused object too.
  f.Nullable = true;
  bool firstCheck = true;
  for (;;) {
    // The name belongs to the one clause that follows CONSTRAINT. Being declared inside the loop,
    // it is empty again for the next clause and cannot stick to an unnamed check.
    std::string name;
    if (Sy == syConstraint) {
      NextCheck(syIdent);
      name = Ident;
      NextSym();
    }
    if (Sy == syNot) {
      NextCheck(syNull);
      NextSym();
      f.Nullable = false;
    } else if (Sy == syNull) {
      NextSym();
    } else if (Sy == syDefault) {
      f.SetDefValue(ReadDefaultText(dmn));
    } else if (Sy == syCollate) {
      NextCheck(syIdent);
      f.SetCollation(Ident);
      NextSym();
      // For a collation written with its schema, the first identifier was the schema, so it is
      // replaced by the part after the period and only the bare collation name stays.
      if (Sy == syPeriod) {
        NextCheck(syIdent);
        f.SetCollation(Ident);
        NextSym();
      }
    } else if (Sy == syCheck) {
      NextSym();
      // Taken on the opening parenthesis, so expr includes the outer pair. The field's check text
      // keeps that pair, while the entry in PGChecks is stored without it.
      const std::int32_t start = SyBegPos;
      Check(syLParen);
      ParseExpression(dmn);
      const std::string expr = TextFrom(start);
      dmn->AddPGCheck(name, ExprRemoveParents(expr));
      // The check text of the base field holds them all: later checks follow
      // the first as further constraint clauses.
      if (firstCheck) {
        f.EditRare().CtrName = name;
        f.SetCheckDef(expr);
        firstCheck = false;
      } else {
        // For CHECK (VALUE > 0) CONSTRAINT c2 CHECK (VALUE < 9) the text grows from (VALUE > 0) to
        // (VALUE > 0) CONSTRAINT c2 CHECK (VALUE < 9). The first check's own name is not in this
        // text but in CtrName, which is empty when it has none.
        f.EditRare().CheckDef += name.empty() ? " CHECK " : " CONSTRAINT " + name + " CHECK ";
        f.EditRare().CheckDef += expr;
      }
      if (IsWord("NOT")) NextSym();
      if (IsWord("VALID")) NextSym();
    } else {
      break;
    }
  }
  if (!f.Rare().CtrName.empty()) dmn->CheckSysName();
  // Without the cast to its own type, as a column's default and the
  // catalog's default read back are compared.
  if (!f.DefValue().empty()) f.SetDefValue(NormalizePGColumnDefault(f.DefValue(), f));
  if (created) AddObj(created, true);
}

// ---- sequences -------------------------------------------------------------------------------

void TPGSQLParser::ParseCreateSequence(TGnrData* aGnr, bool aTemporary) {
  // A null aGnr means CREATE SEQUENCE, and a new object is made with defaults. Otherwise the
  // statement alters the sequence passed in: the name is still read to move past it and to fill
  // the statement fields, but it does not choose the object.
  MustBe("SEQUENCE");
  NextSym();
  ReadIfExists(!aGnr);
  ReadObjName(nullptr, TDbObject::dboGenerator);
  const std::string key = QualifiedName(IdentSchName, IdentObjName);
  stObjName = key;
  stDbObj = TDbObject::dboGenerator;
  stDbOper = aGnr ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  std::unique_ptr<TGnrData> created;
  TGnrData* gnr = aGnr;
  if (!gnr) {
    created = std::make_unique<TGnrData>(Objs, nullptr);
    gnr = created.get();
    // What PostgreSQL takes when the options are not given.
    gnr->IncrementBy = "1";
    gnr->SetCache("1");
  }
  // The flag can be turned on here but not off: an ALTER, called without aTemporary, leaves a
  // temporary sequence temporary.
  gnr->Temporary = gnr->Temporary || aTemporary;
  if (created) AssignNameSchema(gnr);
  ReadSequenceOptions(*gnr);
  if (created)
    if (TDbObj* filed = AddObj(created, true))
      ApplyPGDefaultPrivileges(filed->Schema(), filed->ObjName(), {}, TDbObject::dboGenerator, PosY());
}

// Reads sequence options in any order until a word it does not know, which is left as the current
// symbol for the caller. An option that is not written leaves its field untouched, which is what
// ALTER SEQUENCE needs.
void TPGSQLParser::ReadSequenceOptions(TGnrData& aGnr) {
  // Steps off the current word first, so it must be called on the last word before the number. For
  // INCREMENT BY -5 the caller moves to BY; this reads the minus sign and the 5 and returns "-5".
  // If no integer is found, the text is empty.
  auto number = [this]() {
    NextSym();
    std::string value;
    bool negative = false;
    if (Sy == syMinus || Sy == syPlus) {
      negative = Sy == syMinus;
      NextSym();
    }
    if (Check(syIntegerValue)) value = (negative ? "-" : "") + std::to_string(IntVal);
    NextSym();
    return value;
  };
  for (;;) {
    if (IsWord("NO")) {
      NextSym();
      if (IsWord("MINVALUE")) {
        // The bound and its NO flag are changed together, here and in the branches that set a
        // number, so a sequence does not end up with both a minimum and NO MINVALUE.
        aGnr.MinValue.clear();
        aGnr.NoMinValue = true;
      } else if (IsWord("MAXVALUE")) {
        aGnr.SetMaxValue("");
        aGnr.NoMaxValue = true;
      } else if (IsWord("CYCLE")) {
        aGnr.Cycle = false;
      } else {
        ErrMsg("Must be: MINVALUE / MAXVALUE / CYCLE");
      }
      NextSym();
    } else if (IsWord("MINVALUE")) {
      aGnr.MinValue = number();
      aGnr.NoMinValue = false;
    } else if (IsWord("MAXVALUE")) {
      aGnr.SetMaxValue(number());
      aGnr.NoMaxValue = false;
    } else if (IsWord("INCREMENT")) {
      if (PeekWordIs("BY")) NextSym();
      aGnr.IncrementBy = number();
    } else if (IsWord("START") || IsWord("RESTART")) {
      const bool restart = IsWord("RESTART");
      if (PeekWordIs("WITH")) NextSym();
      // RESTART may stand without a number, so the next symbol is looked at and the position
      // restored before deciding. Calling number() without this look would report an error for a
      // plain RESTART.
      TParseContext here(this);
      NextSym();
      const bool value = Sy == syIntegerValue || Sy == syMinus || Sy == syPlus;
      here.GotoContext();
      if (value) {
        const std::string start = number();
        // The value of RESTART is read and dropped: it sets the running counter, while StartWith
        // is the start value in the sequence's definition.
        if (!restart) aGnr.StartWith = start;
      } else {
        NextSym();
      }
    } else if (IsWord("CACHE")) {
      aGnr.SetCache(number());
    } else if (IsWord("CYCLE")) {
      aGnr.Cycle = true;
      NextSym();
    } else if (Sy == syAs) {
      // AS smallint | integer | bigint: the sequence's own data type.
      NextSym();
      ReadDataType(aGnr.FldData() ? aGnr.FldData() : TempVar.get());
    } else if (IsWord("OWNED")) {
      NextSym();
      MustBe("BY");
      NextSym();
      if (IsWord("NONE")) {
        aGnr.OwnedBy.clear();
        NextSym();
      } else {
        ReadObjName(nullptr, TDbObject::dboField);
        // Cleared before the test, so a name without a column part leaves the sequence with no
        // owner instead of the previous one.
        aGnr.OwnedBy.clear();
        // Only a column names the owner: schema.table.column, or
        // table.column on the search path.
        if (!IdentFldName.empty() && !IdentObjName.empty()) {
          std::string schema = IdentSchName;
          if (schema.empty()) schema = DefaultSchema();
          // The three parts are quoted one by one and always include the schema: with default
          // schema public, OWNED BY orders.id is stored as public.orders.id.
          aGnr.OwnedBy = PGQuoteIdent(schema) + "." + PGQuoteIdent(IdentObjName) + "." + PGQuoteIdent(IdentFldName);
        }
      }
    } else if (IsWord("SEQUENCE") && PeekWordIs("NAME")) {
      // The first step reaches NAME and the second the sequence's name, which is read only to get
      // past it. The peek in the condition matters, since SEQUENCE followed by anything else must
      // end the options.
      NextSym();
      NextSym();
      ReadObjName(nullptr, TDbObject::dboGenerator);
    } else if (IsWord("LOGGED") || IsWord("UNLOGGED")) {
      NextSym();
    } else {
      break;
    }
  }
}

// ---- schemas, conversions, extensions, databases -------------------------------------------------

void TPGSQLParser::ParseSchema(bool aAlter) {
  // For CREATE, the owner can come from AUTHORIZATION in either place: directly after SCHEMA,
  // where it also gives the name, or after a written name. Of the ALTER actions, OWNER is the one
  // carried into the model.
  MustBe("SCHEMA");
  NextSym();
  if (!aAlter) ReadIfExists(true);
  std::string name;
  std::string owner;
  if (!aAlter && Sy == syAuthorization) {
    // CREATE SCHEMA AUTHORIZATION user names the schema after the user.
    NextCheck(syIdent);
    name = owner = Ident;
    NextSym();
  } else {
    Check(syIdent);
    name = Ident;
    NextSym();
  }
  stObjName = name;
  stDbObj = TDbObject::dboSchema;
  TSchData* sch = Objs ? Objs->GetSchema(name) : nullptr;
  stDbOper = sch ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  if (aAlter) {
    if (sch && IsWord("OWNER")) ReadOwnerTo(sch);
    SkipStatement();
    return;
  }
  if (Sy == syAuthorization) {
    NextCheck(syIdent);
    owner = Ident;
    NextSym();
  }
  if (sch) {
    // The script's "public" (made before the script) or a second CREATE.
    if (!owner.empty()) sch->SetOwnUser(owner);
  } else {
    auto created = std::make_unique<TSchData>(Objs);
    created->SetObjName(name);
    created->SetOwnUser(owner);
    AddObj(created, true);
  }
  // CREATE SCHEMA may create the schema's objects in the same statement.
  SkipStatement();
}

// Builds the conversion from the fixed order FOR source TO destination FROM function. The function
// is kept as a name and a schema here; LinkFunctionNames later ties the conversion to the routines
// of that name.
void TPGSQLParser::ParseCreateConversion(bool aDefault) {
  MustBe("CONVERSION");
  NextSym();
  auto cnv = std::make_unique<TCnvData>(Objs);
  cnv->DefConv = aDefault;
  ReadObjName(cnv.get(), TDbObject::dboConversion);
  stObjName = QualifiedName(IdentSchName, IdentObjName);
  stDbObj = TDbObject::dboConversion;
  stDbOper = TDbOperation::odbCreate;
  // Takes a quoted or a bare encoding name and brings it to one spelling: 'iso-8859-5' becomes
  // ISO_8859_5.
  auto encoding = [this]() {
    std::string value;
    if (Sy == syStringValue) value = StrVal;
    else if (Sy == syIdent) value = Ident;
    else ErrMsg("Must be: <conversion_name>");
    NextSym();
    // Encoding names are written in upper case, as the server gives them.
    return UpperCase(ReplaceAll(value, "-", "_"));
  };
  Accept(syFor);
  cnv->ForSource = encoding();
  Accept(syTo);
  cnv->ToDest = encoding();
  Accept(syFrom);
  // The start is kept so that the text as written can be searched for a dot, which shows whether
  // the function was named with a schema.
  const std::int32_t start = SyBegPos;
  ReadObjName(nullptr, TDbObject::dboProcedure);
  cnv->ConvFunc = IdentObjName;
  cnv->ConvFuncSchema = IdentSchName;
  // A bare name is found on the search path, where the server's own
  // conversion functions come first (pg_dump writes them so), unless the
  // script makes a routine of that name.
  if (TextFrom(start).find('.') == std::string::npos && Objs &&
      std::none_of(Objs->Prc.begin(), Objs->Prc.end(),
                   [&](const auto& e) { return e.Obj && e.Obj->ObjName() == IdentObjName; }))
    cnv->ConvFuncSchema = "pg_catalog";
  AddObj(cnv, true);
}

// Records an extension with its schema and version. The clauses may come in any order, and the
// loop ends at the first word that is none of the four.
void TPGSQLParser::ParseCreateExtension() {
  MustBe("EXTENSION");
  NextSym();
  ReadIfExists(true);
  ReadObjName(nullptr, TDbObject::dboUnknown);
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboExtension;
  stDbOper = TDbOperation::odbCreate;
  auto ext = std::make_unique<TExtData>(Objs);
  ext->SetObjName(IdentObjName);
  if (IsWord("WITH")) NextSym();
  while (IsWord("SCHEMA") || IsWord("VERSION") || Sy == syFrom || IsWord("CASCADE")) {
    // Chooses where the next value goes. FROM has a value too, but a null target, so it is read
    // and not kept; CASCADE has none and goes straight back to the loop test.
    std::string* value = IsWord("SCHEMA") ? &ext->InSchema : IsWord("VERSION") ? &ext->Version : nullptr;
    const bool cascade = IsWord("CASCADE");
    NextSym();
    if (cascade) continue;
    // The value is copied while it is still the current symbol; the ParseExpression call below
    // then moves past it.
    if (value && (Sy == syIdent || Sy == syStringValue)) *value = Sy == syIdent ? Ident : StrVal;
    ParseExpression(nullptr);
  }
  // PL/pgSQL comes with every database.
  if (ext->ObjName() != "plpgsql") AddObj(std::move(ext), true);
}

// Fills the statement's object name and kind but puts nothing into the model. The options are
// walked through so that the parser ends behind them.
void TPGSQLParser::ParseCreateDatabase() {
  MustBe("DATABASE");
  NextSym();
  Check(syIdent);
  stObjName = Ident;
  stDbObj = TDbObject::dboDatabase;
  NextSym();
  if (IsWord("WITH")) NextSym();
  while (Sy == syIdent) {
    NextSym();
    // Steps over the optional pieces between an option's first word and its value. In CONNECTION
    // LIMIT = 5 the loop starts on CONNECTION, passes LIMIT and the equals sign, and hands 5 to
    // ParseExpression.
    if (Sy == syLimit) NextSym();
    if (Sy == syEqual) NextSym();
    if (Sy == syDefault) NextSym();
    else ParseExpression(nullptr);
  }
}

// ---- operators --------------------------------------------------------------------------------

std::string TPGSQLParser::ReadOperatorName() {
  // Works on the raw character ch behind the current symbol, not on symbols, because an operator
  // such as === is free text to the tokenizer. Callers must therefore not have read ahead, and
  // must call NextSym or NextCheck afterwards to get the symbol behind the name.
  while (SkipComment()) {
  }
  std::string name;
  if (ch == '\'') {
    NextCheck(syStringValue);
    name = StrVal;
  } else {
    while (IsPGOperatorChar(ch)) {
      name += static_cast<char>(ch);
      NextCh();
    }
  }
  // PostgreSQL treats != as another spelling of <>, so one form is kept and both spellings lead to
  // the same operator.
  if (name == "!=") name = "<>";
  if (name.empty()) ErrMsg("Missing OPERATOR-name");
  return name;
}

// Handles CREATE OPERATOR and sends the CLASS form on to ParseCreateOperatorClass. The options
// only collect names and type texts; links to the functions are made later by LinkFunctionNames.
void TPGSQLParser::ParseCreateOperator() {
  MustBe("OPERATOR");
  std::string schema = DefaultSchema();
  // The next character decides the form before any symbol is read: an operator character or a
  // quote starts a bare name, anything else must be CLASS, FAMILY or a schema. Calling NextSym
  // first would take part of the operator away from ReadOperatorName.
  while (SkipComment()) {
  }
  std::string name;
  if (IsPGOperatorChar(ch) || ch == '\'') {
    name = ReadOperatorName();
  } else {
    NextCheck(syIdent);
    if (IsWord("CLASS")) {
      // The parser still stands on CLASS, the word the called method expects to find first.
      ParseCreateOperatorClass(DefaultSchema());
      return;
    }
    if (IsWord("FAMILY")) {
      // Operator families build nothing.
      SkipStatement();
      return;
    }
    // The identifier was a schema. NextCheck stops on the period, so the raw characters after it
    // are the operator's name.
    schema = Ident;
    NextCheck(syPeriod);
    name = ReadOperatorName();
  }
  auto opr = std::make_unique<TOprData>(Objs);
  opr->SetObjName(name);
  opr->SetSchema(schema);
  NextCheck(syLParen);
  NextSym();
  TFldData scratch(Objs, nullptr);
  auto typeText = [&]() {
    NextCheck(syEqual);
    NextSym();
    if (IsWord("NONE")) {
      NextSym();
      return std::string();
    }
    // The scratch field serves both operands, so what the first left behind is cleared; the array
    // bounds of LEFTARG = box[] must not carry over to RIGHTARG = box.
    scratch.EditRare().ArrayBounds.clear();
    scratch.DomainName.clear();
    ReadDataType(&scratch);
    return scratch.FieldTypeDef();
  };
  auto operatorName = [&]() {
    NextCheck(syEqual);
    // OPERATOR(schema.name) is the qualified form.
    std::string value;
    while (SkipComment()) {
    }
    // An operator name cannot begin with a letter, so an O here announces the
    // OPERATOR(schema.name) form. Its schema is read but not kept: OPERATOR(public.===) yields
    // ===.
    if (ch == 'O' || ch == 'o') {
      NextSym();
      if (IsWord("OPERATOR")) {
        NextCheck(syLParen);
        NextCheck(syIdent);
        NextCheck(syPeriod);
        value = ReadOperatorName();
        NextCheck(syRParen);
      }
    } else {
      value = ReadOperatorName();
    }
    // Both forms end on the last symbol before the following text, so this one step reaches the
    // comma or closing parenthesis for either.
    NextSym();
    return value;
  };
  auto functionName = [&]() {
    NextCheck(syEqual);
    NextSym();
    ReadObjName(nullptr, TDbObject::dboProcedure);
    return IdentObjName;
  };
  for (;;) {
    if (IsWord("PROCEDURE") || IsWord("FUNCTION")) opr->Proc = functionName();
    else if (IsWord("LEFTARG")) opr->LeftArg = typeText();
    else if (IsWord("RIGHTARG")) opr->RightArg = typeText();
    else if (IsWord("COMMUTATOR")) opr->Commutator = operatorName();
    else if (IsWord("NEGATOR")) opr->Negator = operatorName();
    else if (IsWord("SORT1")) opr->Sort1 = operatorName();
    else if (IsWord("SORT2")) opr->Sort2 = operatorName();
    else if (IsWord("LTCMP")) opr->LtCmp = operatorName();
    else if (IsWord("GTCMP")) opr->GtCmp = operatorName();
    else if (IsWord("RESTRICT")) opr->Restrict = functionName();
    else if (Sy == syJoin) opr->Join = functionName();
    else if (IsWord("HASHES")) {
      opr->Hashes = true;
      NextSym();
    } else if (IsWord("MERGES")) {
      opr->Merges = true;
      NextSym();
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  // The key is taken after the options, when the operand types are known; operators of the same
  // name differ by them.
  stObjName = opr->ObjKeyDef();
  stDbObj = TDbObject::dboOperator;
  stDbOper = TDbOperation::odbCreate;
  AddObj(opr, true);
}

// Reads an operator class with its list of operators, support functions and storage type.
// Operators and functions are kept as items with a number and a name, and LinkFunctionNames later
// looks them up by key. aSchema applies unless the class name carries a schema of its own.
void TPGSQLParser::ParseCreateOperatorClass(const std::string& aSchema) {
  MustBe("CLASS");
  auto opc = std::make_unique<TOpcData>(Objs);
  opc->SetSchema(aSchema);
  NextSym();
  ReadObjName(nullptr, TDbObject::dboUnknown);
  opc->SetObjName(IdentObjName);
  if (!IdentSchName.empty()) opc->SetSchema(IdentSchName);
  if (Sy == syDefault) {
    opc->DefOpClass = true;
    NextSym();
  }
  Accept(syFor);
  MustBe("TYPE");
  NextSym();
  {
    TFldData scratch(Objs, nullptr);
    ReadDataType(&scratch);
    opc->ForType = scratch.FieldTypeDef();
  }
  Check(syUsing);
  NextCheck(syIdent);
  opc->IdxMethod = Ident;
  NextSym();
  if (IsWord("FAMILY")) {
    // The family name is read to get past it and is not stored.
    NextSym();
    ReadObjName(nullptr, TDbObject::dboUnknown);
  }
  Accept(syAs);
  for (;;) {
    if (IsWord("STORAGE")) {
      NextSym();
      TFldData scratch(Objs, nullptr);
      ReadDataType(&scratch);
      opc->Storage = scratch.FieldTypeDef();
    } else if (IsWord("OPERATOR")) {
      auto item = std::make_unique<TOpcOprData>(opc.get());
      NextCheck(syIntegerValue);
      item->Number = static_cast<std::int32_t>(IntVal);
      while (SkipComment()) {
      }
      // pg_dump names the operator with its schema (public.===): the one of
      // the search path's first schema is the operator named bare.
      if (!IsPGOperatorChar(ch) && ch != '\'') {
        NextCheck(syIdent);
        const std::string schema = Ident;
        NextCheck(syPeriod);
        item->ObjName = ReadOperatorName();
        // With default schema public, public.=== is stored as ===, while ext.=== keeps its schema
        // as ext.===. A script that writes the default schema and one that leaves it out thus give
        // the same item.
        if (schema != DefaultSchema()) item->ObjName = PGQuoteIdent(schema) + "." + item->ObjName;
      } else {
        item->ObjName = ReadOperatorName();
      }
      NextSym();
      // The operand types are optional. When they are given there are two, and each is read into a
      // field of its own so that nothing of the left type reaches the right one.
      if (Sy == syLParen) {
        NextSym();
        TFldData scratch(Objs, nullptr);
        ReadDataType(&scratch);
        item->lArg = scratch.FieldTypeDef();
        Accept(syComma);
        TFldData right(Objs, nullptr);
        ReadDataType(&right);
        item->rArg = right.FieldTypeDef();
        Accept(syRParen);
      }
      if (IsWord("RECHECK")) {
        item->ReCheck = true;
        NextSym();
      }
      if (Sy == syFor) {
        // FOR SEARCH | FOR ORDER BY family
        SkipTo({syComma, syTerminator});
      }
      // Copied first for the same reason as the attribute names in ParseCreateType: the item is
      // moved away in the next call.
      const std::string name = item->ObjName;
      opc->Opr.Add(name, std::move(item));
    } else if (IsWord("FUNCTION")) {
      auto item = std::make_unique<TOpcFncData>(opc.get());
      NextCheck(syIntegerValue);
      item->Number = static_cast<std::int32_t>(IntVal);
      NextSym();
      // FUNCTION n [(left, right)] name (argument types)
      if (Sy == syLParen) SkipParenthesized();
      ReadObjName(nullptr, TDbObject::dboProcedure);
      item->ObjName = IdentObjName;
      if (Accept(syLParen)) {
        // The second condition stops the loop at the real end of the text when the closing
        // parenthesis is missing.
        while (Sy != syRParen && !(Sy == syEOF && AtEnd())) {
          auto param = std::make_unique<TFldData>(Objs, nullptr);
          ReadDataType(param.get());
          const std::string type = param->FieldTypeDef();
          // These parameters have no names, so each is filed under its type text.
          item->Params.Add(type, std::move(param));
          if (Sy != syComma) break;
          NextSym();
        }
        Accept(syRParen);
      }
      const std::string name = item->ObjName;
      opc->Fnc.Add(name, std::move(item));
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  stObjName = opc->ObjKeyDef();
  stDbObj = TDbObject::dboOperatorClass;
  stDbOper = TDbOperation::odbCreate;
  AddObj(opc, true);
}

// Finds the operator by name and operand types so that OWNER TO can be applied; the other actions
// are passed over. The name is read from raw characters in the same way as in ParseCreateOperator.
void TPGSQLParser::ParseAlterOperator() {
  MustBe("OPERATOR");
  while (SkipComment()) {
  }
  std::string schema = DefaultSchema();
  std::string name;
  if (IsPGOperatorChar(ch) || ch == '\'') {
    name = ReadOperatorName();
  } else {
    NextCheck(syIdent);
    if (IsWord("CLASS")) {
      ParseAlterOperatorClass();
      return;
    }
    if (IsWord("FAMILY")) {
      SkipStatement();
      return;
    }
    schema = Ident;
    NextCheck(syPeriod);
    name = ReadOperatorName();
  }
  NextCheck(syLParen);
  NextSym();
  // Returns the word NONE for an absent operand, where ParseCreateOperator stores an empty text,
  // because here the result goes straight into the lookup key.
  auto operand = [this]() {
    if (IsWord("NONE")) {
      NextSym();
      return std::string("NONE");
    }
    TFldData scratch(Objs, nullptr);
    ReadDataType(&scratch);
    return scratch.FieldTypeDef();
  };
  const std::string left = operand();
  Accept(syComma);
  const std::string right = operand();
  Check(syRParen);
  NextSym();
  // The key has the form schema.name (left, right). With default schema public, ALTER OPERATOR ===
  // (box, box) looks for public.=== (box, box), so the spacing and the comma are part of the
  // match.
  TOprData* opr = Objs ? Objs->GetOperator(schema + "." + name + " (" + left + ", " + right + ")") : nullptr;
  if (IsWord("OWNER")) ReadOwnerTo(opr);
  SkipStatement();
}

// Called with the parser on CLASS. OWNER TO is the action carried out; the rest of the statement
// is passed over.
void TPGSQLParser::ParseAlterOperatorClass() {
  MustBe("CLASS");
  NextSym();
  std::string schema, name;
  ReadTwoPartName(schema, name);
  Accept(syUsing);
  Check(syIdent);
  const std::string method = Ident;
  NextSym();
  TDbObj* opc = nullptr;
  if (Objs) {
    // A throwaway object with the same schema, name and index method builds the key, so the key
    // format stays in ObjKeyDef and is not repeated here.
    TOpcData probe(Objs);
    probe.SetObjName(name);
    probe.SetSchema(schema.empty() ? DefaultSchema() : schema);
    probe.IdxMethod = method;
    opc = Objs->Opc.FindObject(probe.ObjKeyDef());
  }
  if (IsWord("OWNER")) ReadOwnerTo(opc);
  SkipStatement();
}

// ---- COMMENT ON, GRANT, REVOKE ---------------------------------------------------------------

void TPGSQLParser::ParseComment() {
  // Each branch reads a name and tries to find its object in obj; the common end then reads IS and
  // the text. When nothing is found, obj stays null and the text is still parsed, so a comment on
  // an unknown object does not disturb the following statements.
  MustBe("COMMENT");
  NextCheck(syOn);
  NextSym();
  stType = TStatType::stDescription;
  TDbObj* obj = nullptr;
  // Besides returning the key, this leaves the two name parts in IdentSchName and IdentObjName,
  // which the branches use after the call.
  auto qualified = [this]() {
    ReadObjName(nullptr, TDbObject::dboUnknown);
    return QualifiedName(IdentSchName, IdentObjName);
  };
  if (IsWord("SCHEMA")) {
    NextCheck(syIdent);
    stObjName = Ident;
    stDbObj = TDbObject::dboSchema;
    if (Objs) obj = Objs->GetSchema(Ident);
    NextSym();
  } else if (IsWord("DOMAIN") || IsWord("TYPE")) {
    NextSym();
    const std::string key = qualified();
    stObjName = IdentObjName;
    stDbObj = TDbObject::dboDomain;
    if (Objs) obj = Objs->GetDomain(key);
  } else if (Sy == syTable || IsWord("VIEW") || IsWord("SEQUENCE") || IsWord("INDEX") || IsWord("MATERIALIZED")) {
    // The kind is noted before moving on, since Sy and IsWord describe the current symbol and
    // change with NextSym.
    const bool table = Sy == syTable, view = IsWord("VIEW") || IsWord("MATERIALIZED"), index = IsWord("INDEX");
    if (IsWord("MATERIALIZED")) NextSym();
    NextSym();
    const std::string key = qualified();
    if (table) {
      stObjName = IdentSchName;
      stOwnName = IdentObjName;
      stDbObj = TDbObject::dboTable;
      if (Objs) obj = Objs->GetTable(key);
    } else {
      stObjName = IdentObjName;
      stDbObj = view ? TDbObject::dboView : index ? TDbObject::dboIndex : TDbObject::dboGenerator;
      if (Objs) {
        if (view) obj = Objs->GetView(key);
        else if (index) {
          // An index is filed under its table: it is found by its schema and name.
          const std::string schema = IdentSchName.empty() ? DefaultSchema() : IdentSchName;
          for (int i = 0; i < Objs->Idx.Count() && !obj; ++i)
            if (TIdxData* idx = Objs->Idx[i]; idx && idx->ObjName() == IdentObjName && idx->Schema() == schema)
              obj = idx;
        }
        else obj = Objs->GetGenerator(key);
      }
    }
  } else if (Sy == syColumn) {
    NextSym();
    ReadObjName(nullptr, TDbObject::dboField);
    // schema.table.column, or table.column on the search path.
    std::string table = IdentObjName, schema = IdentSchName;
    if (schema.empty()) schema = DefaultSchema();
    stObjName = table;
    stOwnName = IdentFldName;
    stDbObj = TDbObject::dboField;
    if (Objs) {
      const std::string key = QualifiedName(schema, table);
      obj = Objs->GetTableField(key, IdentFldName);
      // COMMENT ON COLUMN is also valid for the columns of a view, so views are tried when no
      // table has the field.
      if (!obj) obj = Objs->GetViewField(key, IdentFldName);
    }
  } else if (IsWord("TRIGGER") || IsWord("RULE") || Sy == syConstraint) {
    const bool trigger = IsWord("TRIGGER"), rule = IsWord("RULE");
    NextSym();
    Check(syIdent);
    const std::string name = Ident;
    NextSym();
    Accept(syOn);
    if (IsWord("DOMAIN")) NextSym();
    const std::string table = qualified();
    stObjName = name;
    stDbObj = trigger ? TDbObject::dboTrigger : rule ? TDbObject::dboRule : TDbObject::dboConstraint;
    if (Objs) {
      const TCustomObjs::TObjList& list = trigger ? static_cast<const TCustomObjs::TObjList&>(Objs->Trg)
                                         : rule  ? static_cast<const TCustomObjs::TObjList&>(Objs->Rul)
                                                 : Objs->Ctr;
      for (const auto& e : list) {
        TDbObj* o = e.Obj.get();
        // An unnamed constraint goes by the name the server gave it.
        if ((o->ObjName() != name && o->SysName() != name) || o->Schema() != IdentSchName) continue;
        // Names of triggers, rules and constraints can repeat within a schema, on different
        // tables, so the table is compared as well. Each kind keeps its table's name in a
        // different member, hence the three casts.
        const std::string owner = trigger  ? static_cast<TTrgData*>(o)->OwnName()
                                  : rule   ? static_cast<TRulData*>(o)->TblName
                                           : static_cast<TCtrData*>(o)->TblName();
        if (owner == IdentObjName) obj = o;
      }
    }
    (void)table;
  } else if (IsWord("FUNCTION") || IsWord("PROCEDURE") || IsWord("ROUTINE")) {
    NextSym();
    // The name and argument types are read into a temporary routine whose key then selects the
    // right overload.
    TPrcData scratch(Objs);
    ReadObjName(&scratch, TDbObject::dboProcedure);
    if (Sy == syLParen) ReadRoutineParams(&scratch, true);
    stObjName = IdentObjName;
    stDbObj = TDbObject::dboProcedure;
    if (Objs) obj = Objs->GetProcedure(scratch.ObjKeyDef());
  } else if (IsWord("EXTENSION")) {
    NextSym();
    // Only the name is taken: obj stays null, so the text of a comment on an extension is read and
    // not kept.
    qualified();
    stObjName = IdentObjName;
    stDbObj = TDbObject::dboExtension;
  } else {
    // Other kinds: their names are passed over to IS.
    stDbObj = TDbObject::dboUnknown;
    SkipTo({syIs, syTerminator});
  }
  Check(syIs);
  NextSym();
  if (Sy == syStringValue) {
    if (obj) obj->SetDescription(StrVal);
  } else if (Sy == syNull) {
    // IS NULL removes a comment in PostgreSQL, so the description is emptied.
    if (obj) obj->SetDescription("");
  } else {
    Check(syStringValue);
  }
  NextSym();
}

// ---- links ------------------------------------------------------------------------------------

void TPGSQLParser::LinkFunctionNames() {
  // Turns names stored during parsing into dependencies. It has to run when the routines,
  // operators and views are in the model, since a name without a match is passed over silently.
  if (!Objs) return;
  // Every overload of a name: one index over the routines, not a search
  // per name.
  std::unordered_multimap<std::string, TDbObj*> byName;
  byName.reserve(static_cast<std::size_t>(Objs->Prc.Count()));
  // The index holds plain pointers to objects the model owns, and is good only while the routine
  // list stays unchanged, as it does in this method.
  for (const auto& e : Objs->Prc) byName.emplace(e.Obj->ObjName(), e.Obj.get());
  auto link = [&](TDbObj* aObj, const std::string& aName) {
    if (aName.empty()) return;
    // The stored names carry no argument types, so every routine of that name is linked: with two
    // overloads of box_in, a type whose INPUT is box_in depends on both.
    auto [from, to] = byName.equal_range(aName);
    for (auto it = from; it != to; ++it) AddDependency(aObj, it->second, "");
  };
  for (const auto& e : Objs->Dmn) {
    auto* dmn = e.Obj.get();
    // Plain domains share this list but name no such functions.
    if (!dmn || !dmn->PGOptions->PGType) continue;
    const TPGTypeOptions& pg = *dmn->PGOptions;
    for (const std::string* name : {&pg.Input, &pg.Output, &pg.Receive, &pg.Send, &pg.Analyze}) link(dmn, *name);
  }
  for (const auto& e : Objs->Cnv)
    if (auto* cnv = e.Obj.get()) link(cnv, cnv->ConvFunc);
  for (const auto& e : Objs->Opr) {
    auto* opr = e.Obj.get();
    if (!opr) continue;
    for (const std::string* name :
         {&opr->Proc, &opr->Restrict, &opr->Join, &opr->Sort1, &opr->Sort2, &opr->LtCmp, &opr->GtCmp})
      link(opr, *name);
  }
  for (const auto& e : Objs->Opc) {
    auto* opc = e.Obj.get();
    if (!opc) continue;
    // Items of an operator class are looked up by their full key instead of through byName, so a
    // support function leads to one routine and not to all of its overloads.
    for (const auto& f : opc->Fnc)
      if (TPrcData* prc = Objs->GetProcedure(f.Obj->ObjKeyDef())) AddDependency(opc, prc, "");
    for (const auto& o : opc->Opr)
      if (TOprData* opr = Objs->GetOperator(o.Obj->ObjKeyDef())) AddDependency(opc, opr, "");
  }
  // Each overload of a called name (the arguments' types are not known
  // here), in the call's schema where it names one.
  for (const TViewCall& call : fViewCalls) {
    // The calls were noted by view name, and a view that is not in the model has nothing to attach
    // a dependency to.
    TDbObj* viw = Objs->GetView(call.View);
    if (!viw) continue;
    auto [from, to] = byName.equal_range(call.Name);
    for (auto it = from; it != to; ++it)
      if (call.Schema.empty() || it->second->Schema() == call.Schema) AddDependency(viw, it->second, "");
  }
  // The noted calls are used up here, so another run does not process them again.
  fViewCalls.clear();
}

}  // namespace qor
