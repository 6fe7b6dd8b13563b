// IBM DB2 tables (data types, FOR BIT DATA, LOGGED and COMPACT, generated
// and identity columns, WITH DEFAULT), constraints added by ALTER TABLE,
// indexes, views and triggers.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/db2/qorDB2Parser.h"

namespace qor {

namespace {

using T = TDBFieldType;

}  // namespace

// ---- CREATE TABLE --------------------------------------------------------------------

void TDB2Parser::ParseCreateTable() {
  Accept(syTable);
  ReadQualifiedName();
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(IdentObjName);
  table->SetSchema(SchemaOfName());
  stObjName = IdentObjName;
  Accept(syLParen);
  for (;;) {
    if (Sy == syConstraint || Sy == syPrimary || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
      // A table constraint written inside the table.
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetTblName(table->ObjName());
      ctr->SetSchema(table->Schema());
      if (Sy == syConstraint)
        ReadNamedConstraint(ctr.get());
      else
        ReadConstraint(ctr.get());
      ctr->CheckSysName();
      AddObj(ctr);
    } else if (IsNameSymbol()) {
      ReadColumn(table.get());
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  if (Sy == syIn) {
    NextCheck(syIdent);
    table->FileGroup = Ident;
    NextSym();
  }
  // INDEX IN, LONG IN, ORGANIZE BY, COMPRESS, DISTRIBUTE BY, NOT LOGGED
  // INITIALLY, DATA CAPTURE and the other storage options are no part of
  // the structure compared.
  SkipOptions();
  DoLogNextLine("Table: " + QualifiedName(table->Schema(), table->ObjName()));
  AddObj(table);
}

void TDB2Parser::ReadColumn(TTblData* aTbl) {
  auto fld = std::make_unique<TFldData>(Objs, aTbl);
  fld->OwnName = aTbl->ObjName();
  fld->SetObjName(Ident);
  NextSym();
  ReadColumnType(fld.get());
  fld->Position = aTbl->Flds.Count();
  const std::string name = fld->ObjName();
  if (aTbl->Flds.IndexOf(name) >= 0)
    ErrMsg("Duplicate column name: " + name);
  else
    aTbl->Flds.Add(name, std::move(fld));
}

std::string TDB2Parser::ReadNumberText() {
  if (Sy == syPlus) NextSym();
  Check(syIntegerValue);
  const std::string text = StrVal;
  NextSym();
  return text;
}

void TDB2Parser::ReadDataType(TFldData* aFld) {
  // A length in parentheses; a large-object length may carry K, M or G.
  auto readLength = [&] {
    if (Sy != syLParen) return;
    NextCheck(syIntegerValue);
    std::int64_t length = IntVal;
    NextSym();
    if (Sy == syIdent && (IsWord("K") || IsWord("M") || IsWord("G"))) {
      length *= IsWord("K") ? 1024 : IsWord("M") ? 1024 * 1024 : 1024 * 1024 * 1024;
      NextSym();
    }
    // OCTETS, CODEUNITS16 and CODEUNITS32 name the length's unit.
    if (Sy == syIdent && (IsWord("OCTETS") || IsWord("CODEUNITS16") || IsWord("CODEUNITS32"))) NextSym();
    aFld->CharLength = static_cast<std::int32_t>(std::min<std::int64_t>(length, 2147483647));
    Accept(syRParen);
  };
  const std::string word = Sy == syIdent ? Ident : std::string();
  bool known = true;
  if (Sy == syChar) {
    aFld->FieldType = T::iftChar;
    NextSym();
    if (IsWord("VARYING")) {
      aFld->FieldType = T::iftVarchar;
      NextSym();
    }
    readLength();
  } else if (Sy == syDouble) {
    aFld->FieldType = T::iftDouble;
    NextSym();
    if (IsWord("PRECISION")) NextSym();
  } else if (Sy == syLong) {
    NextSym();
    if (IsWord("VARCHAR")) {
      aFld->FieldType = T::iftLongVarchar;
      NextSym();
      readLength();
    } else {
      aFld->FieldType = T::iftLong;
    }
  } else if (Sy == syGraphic) {
    aFld->FieldType = T::iftGraphic;
    NextSym();
    readLength();
  } else if (word == "DATE" || word == "TIME" || word == "TIMESTAMP") {
    aFld->FieldType = word == "DATE" ? T::iftDate : word == "TIME" ? T::iftTime : T::iftTimeStamp;
    NextSym();
    // TIMESTAMP(6): the fractional digits.
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      aFld->Precision = IntVal;
      NextCheck(syRParen);
      NextSym();
    }
  } else if (word == "REAL" || word == "FLOAT") {
    aFld->FieldType = word == "REAL" ? T::iftReal : T::iftFloat;
    NextSym();
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      aFld->Precision = IntVal;
      NextCheck(syRParen);
      NextSym();
    }
  } else if (word == "SMALLINT") {
    aFld->FieldType = T::iftSmallInt;
    NextSym();
  } else if (word == "INTEGER" || word == "INT") {
    aFld->FieldType = T::iftInteger;
    NextSym();
  } else if (word == "BIGINT") {
    aFld->FieldType = T::iftBigInt;
    NextSym();
  } else if (word == "DECIMAL" || word == "DEC" || word == "NUMERIC") {
    aFld->FieldType = word == "NUMERIC" ? T::iftNumeric : T::iftDecimal;
    NextSym();
    if (Sy == syLParen) {
      // Without a scale the scale is 0.
      aFld->Scale = 0;
      ReadLengthScale(aFld, false);
    } else {
      // DB2's own defaults for DECIMAL without a precision.
      aFld->Precision = 5;
      aFld->Scale = 0;
    }
  } else if (word == "VARCHAR" || word == "CLOB" || word == "BLOB" || word == "VARGRAPHIC" || word == "DBCLOB") {
    aFld->FieldType = word == "VARCHAR"      ? T::iftVarchar
                      : word == "CLOB"       ? T::iftClob
                      : word == "BLOB"       ? T::iftBlob
                      : word == "VARGRAPHIC" ? T::iftVarGraphic
                                             : T::iftDbClob;
    NextSym();
    readLength();
  } else if (word == "DECFLOAT") {
    // DECFLOAT(16) or DECFLOAT(34), the default.
    aFld->FieldType = T::iftDecFloat;
    NextSym();
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      aFld->Precision = IntVal;
      if (IntVal != 16 && IntVal != 34) ErrMsg("DECFLOAT takes a precision of 16 or 34");
      NextCheck(syRParen);
      NextSym();
    }
  } else if (word == "XML") {
    aFld->FieldType = T::iftXml;
    NextSym();
  } else if (word == "BOOLEAN") {
    aFld->FieldType = T::iftBoolean;
    NextSym();
  } else if (!word.empty()) {
    // A distinct type of the user's, possibly behind its schema.
    aFld->FieldType = T::iftDomain;
    ReadQualifiedName();
    aFld->DomainName = IdentSchName.empty() ? IdentObjName : IdentSchName + "." + IdentObjName;
  } else {
    known = false;
  }
  if (!known) {
    ErrMsg("Unknown DataType: " + SymbolName(Sy));
    NextSym();
  }
  if (Sy == syFor) {
    NextSym();
    if (IsWord("BIT")) {
      NextSym();
      Check(syData);
      NextSym();
      aFld->ForBitData = true;
    } else {
      // FOR SBCS / MIXED DATA: the code page, not compared.
      NextSym();
      Check(syData);
      NextSym();
    }
  }
}

void TDB2Parser::ReadColumnType(TFldData* aFld) {
  ReadDataType(aFld);
  for (;;) {
    if (Sy == syNull) {
      aFld->Nullable = true;
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
      if (IsWord("LOGGED"))
        aFld->Logged = 0;
      else if (IsWord("COMPACT"))
        aFld->Compact = 0;
      else if (Sy == syNull)
        aFld->Nullable = false;
      else if (IsWord("HIDDEN")) {
        // NOT HIDDEN: visible, as every column is.
      } else
        ErrMsg("Unknown symbol: " + SymbolName(Sy));
      NextSym();
    } else if (IsWord("LOGGED")) {
      aFld->Logged = 1;
      NextSym();
    } else if (IsWord("COMPACT")) {
      aFld->Compact = 1;
      NextSym();
    } else if (Sy == syGenerated) {
      NextSym();
      if (Sy == syBy) {
        NextCheck(syDefault);
        aFld->Generated = 'D';
        NextSym();
      } else if (IsWord("ALWAYS")) {
        aFld->Generated = 'A';
        NextSym();
      }
      // FOR EACH ROW ON UPDATE AS ROW CHANGE TIMESTAMP, as servers before
      // 9.7 write it.
      if (Sy == syFor) {
        NextCheck(syEach);
        NextCheck(syRow);
        NextCheck(syOn);
        NextCheck(syUpdate);
        NextSym();
      }
      Check(syAs);
      SkipComment();
      if (ch == '(') {
        // The expression without the parentheses that enclose it.
        const std::string expr = ReadParenthesized();
        aFld->EditRare().GeneratedAs = expr.size() >= 2 ? Trim(expr.substr(1, expr.size() - 2)) : expr;
        NextSym();
      } else {
        NextSym();
        if (Sy == syRow || IsWord("TRANSACTION")) {
          // ROW CHANGE TIMESTAMP, ROW BEGIN, ROW END, TRANSACTION START ID:
          // values the server sets, kept as their words.
          std::string words = UpperCase(Ident);
          NextSym();
          while (IsWord("CHANGE") || IsWord("TIMESTAMP") || IsWord("BEGIN") || IsWord("END") || Sy == syStart ||
                 IsWord("ID")) {
            words += " " + UpperCase(Ident);
            NextSym();
          }
          aFld->EditRare().GeneratedAs = words;
        } else {
          Check(syIdentity);
          aFld->Identity = true;
          TGnrData& seq = aFld->IdentitySeq();
          NextSym();
          if (Sy == syLParen) {
            NextSym();
            for (;;) {
              if (Sy == syStart) {
                NextCheck(syWith);
                NextSym();
                seq.StartWith = ReadNumberText();
              } else if (Sy == syIncrement) {
                NextCheck(syBy);
                NextSym();
                seq.IncrementBy = ReadNumberText();
              } else if (Sy == syCache) {
                NextSym();
                seq.SetCache(ReadNumberText());
              } else if (IsWord("MINVALUE") || IsWord("MAXVALUE")) {
                NextSym();
                ReadNumberText();
              } else if (Sy == syNo) {
                // NO CYCLE, NO CACHE, NO ORDER, NO MINVALUE, NO MAXVALUE
                NextSym();
                if (Sy == syCache) seq.SetNoCache(true);
                NextSym();
              } else if (IsWord("CYCLE") || IsWord("ORDER")) {
                NextSym();
              } else {
                break;
              }
              if (Sy == syComma) NextSym();
            }
            Accept(syRParen);
          }
          // Without its option list the identity takes the server's defaults,
          // which a new sequence holds.
        }
      }
    } else if (Sy == syWith || Sy == syDefault) {
      if (Sy == syWith) NextCheck(syDefault);
      NextSym();
      const std::int32_t start = SyBegPos;
      if (Sy == syMinus || Sy == syPlus) NextSym();
      if (Sy == syCurrent) {
        NextSym();
        NextSym();
      } else if (Sy == syUser) {
        // The special register USER, as CURRENT USER and SESSION_USER.
        NextSym();
      } else if (Sy == syIdent) {
        ReadQualifiedName();
        if (Sy == syLParen) {
          int depth = 0;
          do {
            if (Sy == syLParen) ++depth;
            if (Sy == syRParen) --depth;
            NextSym();
          } while (depth > 0 && !(Sy == syEOF && AtEnd()) && Sy != syTerminator);
        }
      } else if (Sy == syFloatValue || Sy == syStringValue || Sy == syIntegerValue || Sy == syNull) {
        NextSym();
      }
      std::string value = TextFrom(start);
      if (value.empty() && aFld->FieldType == T::iftTimeStamp) value = "CURRENT TIMESTAMP";
      aFld->SetDefValue(value);
    } else if (Sy == syConstraint || Sy == syPrimary || Sy == syUnique || Sy == syReferences || Sy == syCheck) {
      ReadColumnConstraint(aFld);
    } else if (IsWord("INLINE")) {
      // INLINE LENGTH n of a large object.
      NextSym();
      NextSym();
      NextSym();
    } else if (IsWord("IMPLICITLY")) {
      NextSym();
      NextSym();
    } else if (IsWord("COMPRESS")) {
      NextSym();
      if (Sy == sySystem) {
        NextSym();
        NextSym();
      }
    } else {
      break;
    }
  }
}

// ---- ALTER TABLE and constraints ----------------------------------------------------------

void TDB2Parser::ParseAlterTable() {
  Accept(syTable);
  ReadQualifiedName();
  const std::string schema = SchemaOfName(), name = IdentObjName;
  stObjName = name;
  stDbObj = TDbObject::dboTable;
  TTblData* table = Objs ? Objs->GetTable(QualifiedName(schema, name)) : nullptr;
  if (!table && Objs) table = Objs->GetTable(name);
  if (IsWord("APPEND")) {
    NextSym();
    NextSym();
  } else if (IsWord("VOLATILE")) {
    NextCheck(syCardinality);
    NextSym();
    if (table) table->VolatileCardinality = true;
  } else if (Sy == syAdd) {
    NextSym();
    if (Sy == syConstraint || Sy == syPrimary || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
      stDbObj = TDbObject::dboConstraint;
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetTblName(name);
      ctr->SetSchema(schema);
      if (Sy == syConstraint)
        ReadNamedConstraint(ctr.get());
      else
        ReadConstraint(ctr.get());
      ctr->CheckSysName();
      AddObj(ctr);
    } else if (IsWord("COLUMN") || IsNameSymbol()) {
      // A new column joins its table at the end.
      if (IsWord("COLUMN")) NextSym();
      if (table) {
        ReadColumn(table);
      } else {
        TTblData scratch(Objs);
        ReadColumn(&scratch);
      }
    } else {
      ErrMsg("Unknown ALTER TABLE statement");
      SkipStatement();
    }
  } else if (IsWord("DROP")) {
    NextSym();
    if (Sy == syConstraint || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
      // DROP CONSTRAINT, FOREIGN KEY, UNIQUE or CHECK name: the constraint goes.
      if (Sy == syForeign) NextCheck(syKey);
      NextSym();
      if (table && Objs && IsNameSymbol()) DropTableConstraint(*Objs, *table, Ident);
      SkipOptions();
    } else if (Sy == syPrimary) {
      // The model keeps the key: a script drops what it creates anew.
      SkipOptions();
    } else {
      if (IsWord("COLUMN")) NextSym();
      // A column dropped is gone from its table.
      if (table && Objs && IsNameSymbol()) DropTableColumn(*Objs, *table, Ident);
      SkipOptions();
    }
  } else if ((IsWord("ALTER") || Sy == syAlter) && AlterColumn(table)) {
    // The column took its change.
  } else if (IsWord("RENAME") && [this] {
               TParseContext saved(this);
               NextSym();
               const bool column = IsWord("COLUMN");
               saved.GotoContext();
               return column;
             }()) {
    // RENAME COLUMN old TO new: the column keeps its place.
    NextSym();
    NextSym();
    const std::string column = Ident;
    NextCheck(syTo);
    NextSym();
    if (table && Objs && IsNameSymbol()) RenameTableColumn(*Objs, *table, column, Ident);
    NextSym();
  } else if (IsWord("ALTER") || Sy == syAlter || IsWord("DATA") || Sy == syData || IsWord("PCTFREE") ||
             IsWord("LOCKSIZE") || IsWord("ACTIVATE") || IsWord("DEACTIVATE") || IsWord("COMPRESS") ||
             IsWord("NOT") || Sy == syNot) {
    // Identity restarts, storage and logging options: no part of the structure.
    PassOver("ALTER TABLE");
  } else {
    ErrMsg("Unknown ALTER TABLE statement");
    SkipStatement();
  }
}

bool TDB2Parser::AlterColumn(TTblData* aTable) {
  // ALTER [COLUMN] name SET DATA TYPE type | SET NOT NULL | DROP NOT NULL |
  // DROP DEFAULT: the column changes as the server changes it. Identity
  // restarts and the other alterations are left to the caller.
  TParseContext saved(this);
  NextSym();
  if (IsWord("COLUMN")) NextSym();
  if (!IsNameSymbol()) {
    saved.GotoContext();
    return false;
  }
  const std::string column = Ident;
  TFldData* fld = aTable ? aTable->Flds.FindObject(column) : nullptr;
  NextSym();
  const bool set = Sy == sySet;
  if (!set && !IsWord("DROP")) {
    saved.GotoContext();
    return false;
  }
  NextSym();
  if (set && (Sy == syData || IsWord("DATA"))) {
    NextSym();
    MustBe("TYPE");
    NextSym();
    TFldData scratch(Objs, aTable);
    scratch.SetObjName(column);
    ReadDataType(&scratch);
    if (fld) ReplaceColumnType(*fld, scratch, false);
  } else if (Sy == syNot) {
    NextCheck(syNull);
    NextSym();
    if (fld) fld->Nullable = !set;
  } else if (!set && Sy == syDefault) {
    NextSym();
    if (fld) fld->SetDefValue("");
  } else {
    saved.GotoContext();
    return false;
  }
  SkipOptions();
  return true;
}

void TDB2Parser::ReadNamedConstraint(TCtrData* aCtr) {
  Accept(syConstraint);
  ReadQualifiedName();
  aCtr->SetObjName(IdentObjName);
  ReadConstraint(aCtr);
}

const TFKActionWords TDB2Parser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Must be: UPDATE / DELETE";
  w.EventFault = TClauseFault::Pass;
  w.Cascade = {"CASCADE"};
  w.Restrict = {syRestrict};
  w.No = {syNo};
  w.Action = {"ACTION"};
  // SET followed by another word is taken for NO ACTION, the word left to what follows.
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.UnknownMsg = "Unknown action for FK";
  w.UnknownFault = TClauseFault::Stay;
  return w;
}();

void TDB2Parser::ReadConstraint(TCtrData* aCtr) {
  if (Sy == syPrimary) {
    aCtr->SetctType(TConstraintType::ctPKey);
    NextCheck(syKey);
    NextSym();
    Check(syLParen);
    ReadColumnList(&aCtr->Flds);
  } else if (Sy == syForeign) {
    aCtr->SetctType(TConstraintType::ctFKey);
    NextCheck(syKey);
    NextSym();
    Check(syLParen);
    ReadColumnList(&aCtr->Flds);
    Accept(syReferences);
    ReadQualifiedName();
    aCtr->SetRefTblName(IdentObjName);
    aCtr->SetRefSchema(SchemaOfName());
    ReadColumnList(&aCtr->RefFlds);
    ReadFKActions(*aCtr, kFKActionWords);
  } else if (Sy == syUnique) {
    aCtr->SetctType(TConstraintType::ctUnique);
    NextSym();
    Check(syLParen);
    ReadColumnList(&aCtr->Flds);
  } else if (Sy == syCheck) {
    aCtr->SetctType(TConstraintType::ctCheck);
    aCtr->SetBody(ReadParenthesized());
    NextSym();
  } else {
    ErrMsg("Unknown CONSTRAINT " + SymbolName(Sy));
    NextSym();
  }
  ReadConstraintAttributes();
}

void TDB2Parser::ReadColumnConstraint(TFldData* aFld) {
  // A constraint written with its column is the table's constraint on that
  // column, as the server keeps it.
  auto ctr = std::make_unique<TCtrData>(Objs);
  const auto* table = ObjAs<TTblData>(aFld->OwnObj.get());
  ctr->SetTblName(aFld->OwnName);
  if (table) ctr->SetSchema(table->Schema());
  if (Sy == syConstraint) {
    NextSym();
    ReadQualifiedName();
    ctr->SetObjName(IdentObjName);
  }
  if (Sy == syCheck) {
    ctr->SetctType(TConstraintType::ctCheck);
    ctr->SetBody(ReadParenthesized());
    NextSym();
  } else {
    if (Sy == syPrimary) {
      ctr->SetctType(TConstraintType::ctPKey);
      NextCheck(syKey);
      NextSym();
    } else if (Sy == syUnique) {
      ctr->SetctType(TConstraintType::ctUnique);
      NextSym();
    } else if (Sy == syReferences) {
      ctr->SetctType(TConstraintType::ctFKey);
      NextSym();
      ReadQualifiedName();
      ctr->SetRefTblName(IdentObjName);
      ctr->SetRefSchema(SchemaOfName());
      ReadColumnList(&ctr->RefFlds);
      ReadFKActions(*ctr, kFKActionWords);
    } else {
      ErrMsg("Unknown CONSTRAINT " + SymbolName(Sy));
      NextSym();
      return;
    }
    auto fld = std::make_unique<TFldData>(Objs, nullptr);
    fld->SetObjName(aFld->ObjName());
    ctr->Flds.Add(aFld->ObjName(), std::move(fld));
  }
  ReadConstraintAttributes();
  // A column of no table (a routine's parameter) has no constraint to keep.
  if (aFld->OwnName.empty()) return;
  ctr->CheckSysName();
  AddObj(ctr);
}

void TDB2Parser::ReadConstraintAttributes() {
  for (;;) {
    if (IsWord("ENFORCED")) {
      NextSym();
    } else if (Sy == syNot) {
      // Column constraints come in any order: NOT NULL after PRIMARY KEY is
      // the column's, left to the column's reader.
      TParseContext saved(this);
      NextSym();
      if (!IsWord("ENFORCED")) {
        saved.GotoContext();
        break;
      }
      NextSym();
    } else if (IsWord("ENABLE") || IsWord("DISABLE")) {
      NextSym();
      MustBe("QUERY");
      NextSym();
      Check(syOptimization);
      NextSym();
    } else {
      break;
    }
  }
}

void TDB2Parser::ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aColumnObjects) {
  if (Sy != syLParen) return;
  NextSym();
  for (;;) {
    if (!IsNameSymbol()) {
      Check(syIdent);
      break;
    }
    const std::string name = Ident;
    NextSym();
    std::uint8_t sort = 0;
    if (IsWord("ASC")) {
      sort = 1;
      NextSym();
    } else if (IsWord("DESC")) {
      sort = 2;
      NextSym();
    } else if (IsWord("RANDOM")) {
      NextSym();
    }
    std::unique_ptr<TFldData> fld;
    if (aColumnObjects || sort != 0) {
      fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(name);
      fld->IndexSortType = sort;
    }
    if (aList && aList->IndexOf(name) < 0) aList->Add(name, std::move(fld));
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

// ---- indexes ----------------------------------------------------------------------------------

void TDB2Parser::ParseCreateIndex() {
  auto idx = std::make_unique<TIdxData>(Objs);
  if (Sy == syUnique) {
    idx->Unique = true;
    NextSym();
  }
  Accept(syIndex);
  ReadQualifiedName();
  idx->SetObjName(IdentObjName);
  idx->SetSchema(SchemaOfName());
  stObjName = IdentObjName;
  Accept(syOn);
  ReadQualifiedName();
  idx->TblName = IdentObjName;
  Check(syLParen);
  ReadColumnList(&idx->Flds);
  // What the server takes after the columns, in any order (db2look writes
  // INCLUDE NULL KEYS before ALLOW REVERSE SCANS): the storage, read with
  // its arguments and passed over, and whether rows of null keys have
  // entries. What the model cannot hold, and any word the server does not
  // take here, is refused: passed over, it would read as another index.
  auto integer = [this] {
    NextSym();
    Check(syIntegerValue);
    NextSym();
  };
  auto refuse = [this](const std::string& aMsg) {
    ErrMsg(aMsg);
    SkipStatement();
  };
  while (Sy != syTerminator && !(Sy == syEOF && AtEnd()) && !IsStatementStart()) {
    if (Sy == syAllow || Sy == syDisallow) {
      idx->AllowReverseScans = Sy == syAllow;
      NextSym();
      MustBe("REVERSE");
      NextSym();
      MustBe("SCANS");
      NextSym();
    } else if (IsWord("INCLUDE") || IsWord("EXCLUDE")) {
      const bool exclude = IsWord("EXCLUDE");
      NextSym();
      if (!exclude && Sy == syLParen) {
        ReadColumnList(&idx->EditRare().IncludeCols);
      } else {
        // INCLUDE NULL KEYS, which db2look writes on every index, is the
        // server's default: only a column list makes the index's rare part.
        Check(syNull);
        NextSym();
        MustBe("KEYS");
        NextSym();
        idx->ExcludeNullKeys = exclude;
      }
    } else if (Sy == syCluster || IsWord("PARTITIONED")) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
      MustBe("PARTITIONED");
      NextSym();
    } else if (Sy == syIn) {
      // The table space of a partitioned table's nonpartitioned index.
      NextSym();
      if (!IsNameSymbol()) Check(syIdent);
      NextSym();
    } else if (IsWord("PCTFREE") || IsWord("MINPCTUSED")) {
      integer();
    } else if (IsWord("LEVEL2")) {
      NextSym();
      MustBe("PCTFREE");
      integer();
    } else if (IsWord("PAGE")) {
      NextSym();
      MustBe("SPLIT");
      NextSym();
      if (!IsWord("SYMMETRIC") && !IsWord("HIGH") && !IsWord("LOW")) ErrMsg("Must be: SYMMETRIC / HIGH / LOW");
      NextSym();
    } else if (IsWord("COLLECT")) {
      NextSym();
      if (IsWord("SAMPLED") || IsWord("UNSAMPLED")) {
        NextSym();
        MustBe("DETAILED");
      }
      if (IsWord("DETAILED")) NextSym();
      MustBe("STATISTICS");
      NextSym();
    } else if (IsWord("COMPRESS")) {
      NextSym();
      if (Sy != syNo && !IsWord("YES")) ErrMsg("Must be: YES / NO");
      NextSym();
    } else if (IsWord("GENERATE")) {
      refuse("Not supported: an index over XML (GENERATE KEY USING XMLPATTERN)");
      return;
    } else if (IsWord("EXTEND")) {
      refuse("Not supported: an index extension (EXTEND USING)");
      return;
    } else if (IsWord("SPECIFICATION")) {
      refuse("Not supported: an index a nickname only declares for its data source (SPECIFICATION ONLY)");
      return;
    } else {
      refuse("Unknown CREATE INDEX option: " + SymbolText());
      return;
    }
  }
  DoLogNextLine("Index: " + idx->ObjName());
  AddObj(idx);
}

// ---- views ------------------------------------------------------------------------------------

std::string TDB2Parser::WrapViewText(const std::string& aText) {
  if (Utf8Length(aText) < 80) return aText;
  std::string text = aText;
  for (std::size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos;) text.replace(pos, 2, " ");
  // Lines of at most 79 characters, broken at the last blank that keeps
  // them so; a word longer than that stands on a line of its own.
  constexpr std::size_t kWidth = 80;
  constexpr std::size_t kNone = std::string::npos;
  std::string result;
  std::size_t lineStart = 0, lastBlank = kNone;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') continue;
    for (;;) {
      if (i - lineStart < kWidth) {
        lastBlank = i;
        break;
      }
      const std::size_t cut = lastBlank != kNone && lastBlank >= lineStart ? lastBlank : i;
      result += text.substr(lineStart, cut - lineStart) + "\r\n";
      lineStart = cut + 1;
      lastBlank = kNone;
      if (cut == i) break;
    }
  }
  result += text.substr(lineStart) + "\r\n";
  return Trim(result);
}

void TDB2Parser::ParseCreateView(TViwData* aView) {
  std::unique_ptr<TViwData> created;
  TViwData* view = aView;
  if (!view) {
    created = std::make_unique<TViwData>(Objs);
    view = created.get();
  }
  Accept(syView);
  ReadQualifiedName();
  view->SetObjName(IdentObjName);
  view->SetSchema(SchemaOfName());
  view->SetSchemaPath(Objs ? Objs->CurrentSchemaPath : std::string());
  stObjName = IdentObjName;
  if (Sy == syLParen) {
    if (created)
      ReadColumnList(&view->Flds, true);
    else
      ReadColumnList(nullptr);
  }
  Check(syAs);
  NextSym();
  const std::int32_t start = SyBegPos;
  while (Sy != syTerminator && !(Sy == syEOF && AtEnd())) NextSym();
  view->SetBody(WrapViewText(NormalizeLineBreaks(TextFrom(start))));
  DoLogNextLine("View: " + view->ObjName());
  if (created) AddObj(created);
}

// ---- triggers ---------------------------------------------------------------------------------

// INSERT OR UPDATE OR DELETE of newer servers.
const TTriggerEventWords TDB2Parser::kTriggerEventWords = [] {
  TTriggerEventWords w;
  w.Insert = {syInsert};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.Of = {syOf};
  w.Separator = {"OR"};
  w.ColumnsAfterAnyEvent = true;
  w.UnknownMsg = "Must be: INSERT/ UPDATE / DELETE";
  w.UnknownFault = TClauseFault::Pass;
  return w;
}();

void TDB2Parser::ParseCreateTrigger(TTrgData* aTrg) {
  std::unique_ptr<TTrgData> created;
  TTrgData* trg = aTrg;
  if (!trg) {
    created = std::make_unique<TTrgData>(Objs);
    trg = created.get();
  }
  Accept(syTrigger);
  ReadQualifiedName();
  trg->SetObjName(IdentObjName);
  trg->SetSchema(SchemaOfName());
  stObjName = IdentObjName;
  if (Sy == syNo) {
    NextSym();
    MustBe("CASCADE");
    NextCheck(syBefore);
    trg->BefAft = TBefAftType::baBefore;
    NextSym();
  } else if (Sy == syBefore) {
    trg->BefAft = TBefAftType::baBefore;
    NextSym();
  } else if (Sy == syAfter) {
    trg->BefAft = TBefAftType::baAfter;
    NextSym();
  } else if (IsWord("INSTEAD")) {
    NextSym();
    Check(syOf);
    trg->BefAft = TBefAftType::baInsteadOf;
    NextSym();
  } else {
    ErrMsg("Must be: NO CASCADE DBEFORE / AFTER");
    NextSym();
  }
  // UPDATE OF a, b: the list has no parentheses, and the server reads it
  // after any event.
  ReadTriggerEvents(trg->InsUpdDel, kTriggerEventWords, [this, trg] {
    NextSym();
    for (;;) {
      if (!IsNameSymbol()) break;
      if (trg->Flds.IndexOf(Ident) < 0) trg->Flds.Add(Ident, nullptr);
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  });
  Accept(syOn);
  ReadQualifiedName();
  trg->SetOwnName(IdentObjName);
  if (Sy == syReferencing) {
    NextSym();
    for (;;) {
      std::string* target = Sy == syOld        ? &trg->RefOld
                            : Sy == syNew      ? &trg->RefNew
                            : Sy == syOldTable ? &trg->RefOldTbl
                            : Sy == syNewTable ? &trg->RefNewTbl
                                               : nullptr;
      if (!target) break;
      NextSym();
      // OLD TABLE AS x is the same as OLD_TABLE AS x.
      if (Sy == syTable) {
        target = target == &trg->RefOld ? &trg->RefOldTbl : &trg->RefNewTbl;
        NextSym();
      }
      if (Sy == syAs) NextSym();
      *target = Ident;
      NextSym();
    }
  }
  Accept(syFor);
  Accept(syEach);
  if (Sy == syRow)
    trg->ForEachRow = true;
  else if (IsWord("STATEMENT"))
    trg->ForEachStatement = true;
  NextSym();
  if (Sy == syMode) {
    NextCheck(syDB2SQL);
    trg->Mode = UpperCase(Ident);
    NextSym();
  }
  if (Sy == syWhen) {
    SkipComment();
    const std::int32_t start = ix - 1;
    ReadParenthesized();
    NextSym();
    trg->WhenExpr = NormalizeLineBreaks(TextFrom(start));
  }
  const std::int32_t start = SyBegPos;
  const std::int32_t end = SkipCompoundBody("trigger", nullptr);
  trg->SetBody(NormalizeLineBreaks(Trim(CopyText(start, end - start))));
  DoLogNextLine("Trigger: " + trg->ObjName());
  if (created) AddObj(created);
}

}  // namespace qor
