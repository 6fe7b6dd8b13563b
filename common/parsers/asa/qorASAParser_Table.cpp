// Sybase ASA tables: CREATE [GLOBAL TEMPORARY] TABLE, columns and data
// types, defaults, primary, foreign, unique and check keys, CREATE INDEX and
// ALTER TABLE.
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

using T = TDBFieldType;

// Files an object in the model directly: tables, keys and indexes do not
// pass the extractor's name filter (a key has no name of its own to match).
template <class O>
O* FileInModel(TObjs* aObjs, std::unique_ptr<O> aObj) {
  // With no model the object is dropped: aObj is owned by this function, so returning here
  // destroys it, and the caller gets null.
  if (!aObjs) return nullptr;
  // Ownership passes through release() into a pointer of the base type, since AddObj takes any
  // TDbObj. The cast back is unchecked and relies on AddObj returning an object of type O or null.
  return static_cast<O*>(aObjs->AddObj(std::unique_ptr<TDbObj>(aObj.release())));
}

}  // namespace

// ---- CREATE TABLE -----------------------------------------------------------------

void TASAParser::ParseCreateTable(bool aGlobalTemporary) {
  // The table stays in this local pointer until the whole statement is read and is filed last. Its
  // keys are filed while the elements are read, so they enter the model before their table and
  // must get its name from tbl, not from a lookup in the model.
  auto table = std::make_unique<TTblData>(Objs);
  PassIfExists();
  AssignObjName(table.get());
  // The default owner has to be settled before the elements are read: the schema, the copies in
  // owner and name, and the keys and checks made below all take it from here.
  if (table->OwnUser().empty()) table->SetOwnUser(std::string(DialectTraits(fDatabaseType).DefaultSchema));
  table->SetSchema(table->OwnUser());
  stObjName = table->ObjName();
  table->GlobalTemporary = aGlobalTemporary;
  // Deleting the rows at commit is the default of a global temporary table; an ON COMMIT clause
  // after the closing parenthesis may still replace it.
  if (aGlobalTemporary) table->TblOnCommit = TTblOnCommit::tocDelete;
  // A plain pointer for the readers of the elements. It holds good only until the table is moved
  // into the model at the end.
  TTblData* tbl = table.get();
  const std::string owner = tbl->OwnUser(), name = tbl->ObjName();
  Accept(syLParen);
  // One pass reads one element. The constraint name is declared inside the loop, so a name given
  // to one element cannot carry over to the next.
  for (;;) {
    std::string constraint;
    if (Sy == syConstraint) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
      constraint = IdentObjName;
    }
    if (Sy == syIdent || Sy == syStringValue || Sy == syLBracket) {
      std::unique_ptr<TFldData> fld = ReadColumn(tbl);
      // The position is the count before the column is added, so it starts at zero: the third
      // column gets 2. A duplicate is reported and not added, so it leaves no gap in the
      // numbering.
      fld->Position = tbl->Flds.Count();
      // The name is copied first because the column itself is moved away in the call that files it
      // under that name.
      const std::string column = fld->ObjName();
      if (tbl->Flds.IndexOf(column) >= 0)
        ErrMsg("Duplicate column name: " + column);
      else
        tbl->Flds.Add(column, std::move(fld));
    } else if (Sy == syCheck) {
      ParseCheck(tbl, owner, name, constraint);
    } else if (Sy == syForeign) {
      ParseForeignKey(tbl, owner, name, constraint);
    } else if (Sy == syPrimary) {
      ParsePrimaryKey(tbl, nullptr, constraint);
    } else if (Sy == syUnique) {
      ParseUnique(tbl, owner, name, constraint);
    } else if (Sy == syNot && constraint.empty()) {
      // NOT NULL FOREIGN KEY, as dbunload writes a mandatory reference.
      NextCheck(syNull);
      // Only the words are passed over; the key that follows is built just as it is without them.
      NextSym();
      if (Sy == syForeign) ParseForeignKey(tbl, owner, name, constraint);
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
    // A comma before the closing parenthesis, which the server takes.
    if (Sy == syRParen) break;
  }
  Accept(syRParen);
  // The clauses after the elements may come in any order and may repeat, the last ON COMMIT
  // winning. The first symbol that begins none of them ends the table and is left for the caller.
  for (;;) {
    if (Sy == syOn) {
      NextCheck(syCommit);
      NextSym();
      if (Sy == syDelete)
        table->TblOnCommit = TTblOnCommit::tocDelete;
      else if (IsWord("PRESERVE"))
        table->TblOnCommit = TTblOnCommit::tocPreserve;
      else
        ErrMsg("Must be: DELETE / PRESERVE");
      NextSym();
      MustBe("ROWS");
      NextSym();
    } else if (Sy == syIn) {
      // The dbspace a table is stored in is no part of its structure.
      NextSym();
      ReadNamePart();
    } else if (IsWord("PCTFREE")) {
      // Two steps: one past PCTFREE, one past the value after it, which is not kept.
      NextSym();
      NextSym();
    } else if (IsWord("NOT") || Sy == syNot) {
      // NOT TRANSACTIONAL of a global temporary table.
      NextSym();
      if (IsWord("TRANSACTIONAL")) NextSym();
    } else if (IsWord("SHARE")) {
      NextSym();
      if (Sy == syBy) NextSym();
      if (Sy == syAll) NextSym();
    } else {
      break;
    }
  }
  DoLogNextLine("Table: " + ASAFullName(owner, name));
  FileInModel(Objs, std::move(table));
}

// ---- columns ------------------------------------------------------------------------

std::unique_ptr<TFldData> TASAParser::ReadColumn(TDbObj* aOwner) {
  auto fld = std::make_unique<TFldData>(Objs, aOwner);
  if (Sy == syLBracket) {
    // ReadNamePart moves past the bracketed name by itself, so only the other branch calls
    // NextSym.
    fld->SetObjName(ReadNamePart());
  } else {
    fld->SetObjName(Sy == syStringValue ? StrVal : Ident);
    NextSym();
  }
  // The owner must be in place before the options are read: ReadColumnOptions finds the table
  // through OwnObj and names the table of a column's keys from OwnName.
  if (aOwner) {
    fld->OwnObj = aOwner;
    fld->OwnName = aOwner->ObjName();
  }
  ReadDataType(fld.get());
  ReadColumnOptions(fld.get());
  return fld;
}

// On entry the first word of the type is current, on exit the symbol after the type. Cases that
// end in break still stand on the last word and rely on the NextSym at the bottom; cases that
// return have already moved past it. A new case must pick one of the two, or a symbol is lost or
// read twice.
void TASAParser::ReadDataType(TFldData* aFld) {
  // UNSIGNED calls this method again for the type after it, so a run of UNSIGNED words recurses
  // once per word. The guard bounds that depth, and the type is left unread when it refuses.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // Reads an optional length in parentheses. Without one, CharLength keeps the value it had and
  // the current symbol does not move.
  auto readLength = [&] {
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      aFld->CharLength = IntVal;
      NextCheck(syRParen);
      NextSym();
    }
  };
  // For types with a length. The length written goes into CharLength while FieldLength is set to
  // 1: VARCHAR(30) gives FieldLength 1 and CharLength 30.
  auto sized = [&](T aType) {
    aFld->FieldType = aType;
    aFld->FieldLength = 1;
    NextSym();
    readLength();
  };
  switch (Sy) {
    case syIdent:
      // NCHAR, DATETIME, MONEY, TEXT and the like are domains the server
      // itself defines; a user's domain is read the same way.
      if (IsWord("NCHAR") || IsWord("NVARCHAR")) {
        // The type is chosen as the argument is evaluated, before sized moves past the word that
        // IsWord looks at.
        sized(IsWord("NCHAR") ? T::iftNChar : T::iftNVarChar);
        return;
      }
      // The name is taken without checking that such a domain exists, so a misspelt type word that
      // scans as an identifier also becomes a domain.
      aFld->FieldType = T::iftDomain;
      aFld->DomainName = Ident;
      NextSym();
      // A length after a system domain (NCHAR-like forms) belongs to it.
      readLength();
      return;
    case syBinary: sized(T::iftBinary); return;
    case syVarBinary: sized(T::iftVarBinary); return;
    case syChar:
      // CHAR alone does not settle the type, so the next word is looked at first: CHAR VARYING(20)
      // is stored just as VARCHAR(20) is.
      NextSym();
      if (Sy == syVarying) {
        aFld->FieldType = T::iftVarchar;
        aFld->FieldLength = 1;
        NextSym();
        readLength();
        return;
      }
      aFld->FieldType = T::iftChar;
      aFld->FieldLength = 1;
      readLength();
      return;
    case syVarChar: sized(T::iftVarchar); return;
    case syBit: aFld->FieldType = T::iftBit; break;
    case syDate: aFld->FieldType = T::iftDate; break;
    case syDecimal:
    case syNumeric:
      // The symbol is tested before NextSym, since afterwards nothing tells DECIMAL from NUMERIC.
      aFld->FieldType = Sy == syDecimal ? T::iftDecimal : T::iftNumeric;
      NextSym();
      ReadPrecision(aFld);
      return;
    case syDouble:
      aFld->FieldType = T::iftDouble;
      NextSym();
      if (Sy == syPrecision) NextSym();
      return;
    case syFloat:
      aFld->FieldType = T::iftFloat;
      NextSym();
      if (Sy == syLParen) {
        NextCheck(syIntegerValue);
        // The number after FLOAT is a precision and goes into Precision, not into CharLength as
        // for the character types.
        aFld->Precision = IntVal;
        NextCheck(syRParen);
        NextSym();
      }
      return;
    case syInt: aFld->FieldType = T::iftInteger; break;
    case syBigInt: aFld->FieldType = T::iftBigInt; break;
    case syUnsigned:
      NextSym();
      ReadDataType(aFld);
      // The type after UNSIGNED is read first and the flag added to it: UNSIGNED INT becomes
      // iftInteger with Unsigned set.
      aFld->Unsigned = true;
      return;
    case syLong:
      NextSym();
      if (Sy == syBinary) {
        aFld->FieldType = T::iftLongBinary;
      } else if (Sy == syVarChar) {
        aFld->FieldType = T::iftLongVarchar;
      } else if (IsWord("NVARCHAR") || IsWord("VARBIT")) {
        aFld->FieldType = T::iftDomain;
        // These long types have no field type of their own here, so they are kept as a domain
        // whose name is "long " followed by the second word.
        aFld->DomainName = "long " + Ident;
      } else {
        ErrMsg("Unknown datatype: LONG " + SymbolName(Sy));
      }
      break;
    case syReal: aFld->FieldType = T::iftReal; break;
    case sySmallInt: aFld->FieldType = T::iftSmallInt; break;
    case syTime: aFld->FieldType = T::iftTime; break;
    case syTimestamp: aFld->FieldType = T::iftTimeStamp; break;
    case syTinyInt: aFld->FieldType = T::iftTinyInt; break;
    case syUnique:
      // UNIQUEIDENTIFIER shares the symbol of UNIQUE.
      if (UpperCase(Ident) == "UNIQUEIDENTIFIER") {
        aFld->FieldType = T::iftUniqueIdent;
        break;
      }
      // A bare UNIQUE is a constraint word and not a type, so it is reported like any other
      // unknown type.
      [[fallthrough]];
    default:
      ErrMsg("Unknown datatype: " + SymbolName(Sy));
      break;
  }
  NextSym();
}

void TASAParser::ReadColumnOptions(TFldData* aFld) {
  // Null for a column that belongs to no table, such as the scratch column of ALTER TABLE MODIFY.
  // The clauses are then still read in full, but a UNIQUE or REFERENCES key is not filed.
  auto* table = ObjAs<TTblData>(aFld->OwnObj.get());
  // Options come in any order until a symbol that begins none. A field is set only when its clause
  // is present, which lets MODIFY run this on an existing column and keep whatever the statement
  // does not mention.
  for (;;) {
    std::string constraint;
    if (Sy == syConstraint) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
      constraint = IdentObjName;
    }
    if (Sy == syDefault) {
      NextSym();
      aFld->SetDefValue(ReadDefault());
    } else if (Sy == syNot) {
      NextCheck(syNull);
      aFld->Nullable = false;
      NextSym();
    } else if (Sy == syNull) {
      aFld->Nullable = true;
      NextSym();
    } else if (Sy == syCheck) {
      // A check without a name is stored as the column's own condition; a named one becomes a
      // constraint object of the table, so that its name is kept.
      if (constraint.empty()) {
        aFld->SetCheckDef(ReadParenthesized());
        // ReadParenthesized leaves the closing parenthesis current, hence the extra step here and
        // after its other uses. ReadParenthesizedSymbols has already moved past its own.
        NextSym();
      } else {
        ParseCheck(table, table ? table->OwnUser() : std::string(), aFld->OwnName, constraint);
      }
    } else if (Sy == syPrimary) {
      // No table is passed: ParsePrimaryKey finds it through the column's OwnObj and, when no
      // column list follows, makes this column the key.
      ParsePrimaryKey(nullptr, aFld, constraint);
    } else if (Sy == syUnique && UpperCase(Ident) == "UNIQUE") {
      // A column-level UNIQUE is a unique key over that column.
      NextSym();
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetctType(TConstraintType::ctUnique);
      ctr->SetObjName(constraint);
      if (IsWord("CLUSTERED") || IsWord("NONCLUSTERED")) {
        ctr->Clustered = IsWord("CLUSTERED");
        NextSym();
      }
      ctr->SetOwnUser(table ? table->OwnUser() : std::string());
      ctr->SetSchema(ctr->OwnUser());
      ctr->SetTblName(aFld->OwnName);
      // A key refers to its columns by name; the null object means that there is nothing more to
      // say about this one, such as a descending order.
      ctr->Flds.Add(aFld->ObjName(), nullptr);
      if (table) FileInModel(Objs, std::move(ctr));
    } else if (Sy == syReferences) {
      // A column-level reference is a foreign key over that column.
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetctType(TConstraintType::ctFKey);
      ctr->SetObjName(constraint);
      ctr->SetOwnUser(table ? table->OwnUser() : std::string());
      ctr->SetSchema(ctr->OwnUser());
      ctr->SetTblName(aFld->OwnName);
      ctr->Flds.Add(aFld->ObjName(), nullptr);
      NextSym();
      std::string full, owner, name;
      ReadOwnedName(full, owner, name, true);
      ctr->SetRefUser(owner);
      ctr->SetRefTblName(name);
      // The list of referenced columns is optional; without it RefFlds stays empty.
      if (Sy == syLParen) ReadColumnList(&ctr->RefFlds, true);
      ReadFKActions(*ctr, kFKActionWords);
      if (table) FileInModel(Objs, std::move(ctr));
    } else if (IsWord("IDENTITY")) {
      // The Transact-SQL spelling of DEFAULT AUTOINCREMENT.
      aFld->SetDefValue("autoincrement");
      NextSym();
    } else if (IsWord("COMPUTE")) {
      NextSym();
      aFld->EditRare().GeneratedAs = ReadParenthesized();
      NextSym();
    } else if (IsWord("INLINE") || IsWord("PREFIX")) {
      // Passes the word and the value after it; neither is kept.
      NextSym();
      NextSym();
    } else if (Sy == syNo) {
      // NO INDEX of a long column.
      NextSym();
      if (Sy == syIndex) NextSym();
    } else if (IsWord("COMPRESSED")) {
      NextSym();
    } else {
      // A constraint name with nothing after it to name is an error. Without such a name, an
      // unknown symbol just ends the column and is left for the caller.
      if (!constraint.empty()) ErrMsg("Must be: CHECK / PRIMARY KEY / UNIQUE / REFERENCES");
      break;
    }
  }
}

// Returns the default as text and leaves the symbol after it current. The special values get one
// fixed spelling, so that CURRENT TIMESTAMP and CURRENT_TIMESTAMP both come out as "current
// timestamp" and compare equal.
std::string TASAParser::ReadDefault() {
  // Taken before anything is read, because the branches that keep the script's own text cut it
  // from this position.
  const std::int32_t start = SyBegPos;
  std::string text;
  bool identifier = false;
  switch (Sy) {
    case syIdent:
      // Marks a word that may be a function call, whose arguments are added after the switch.
      identifier = true;
      if (IsWord("LAST")) {
        NextCheck(syUser);
        NextSym();
        text = TextFrom(start);
      } else if (IsWord("UTC")) {
        NextCheck(syTimestamp);
        NextSym();
        text = "utc timestamp";
      } else if (IsWord("GLOBAL")) {
        NextSym();
        MustBe("AUTOINCREMENT");
        ReadParenthesized();
        NextSym();
        // The partition size belongs to the default, so the whole phrase is cut from the script,
        // in lower case to match "autoincrement".
        text = LowerCase(TextFrom(start));
      } else if (IsWord("AUTOINCREMENT")) {
        text = "autoincrement";
        NextSym();
      } else {
        text = Ident;
        NextSym();
      }
      break;
    case syFloatValue:
      text = StrVal;
      NextSym();
      break;
    case syStringValue: {
      std::string quote;
      // StrVal comes without its quotes, so they are put back using the quote character the
      // scanner recorded.
      AppendUtf8(quote, StrQuoteCh);
      text = quote + StrVal + quote;
      NextSym();
      break;
    }
    case syIntegerValue:
      // The text is made from the number, not copied from the script: DEFAULT 007 gives "7". A
      // value with a fraction keeps its text through StrVal.
      text = IntToStr(IntVal);
      NextSym();
      break;
    case syMinus:
    case syPlus: {
      // The sign is remembered before moving on to the number. A plus is dropped: +5 gives "5", -5
      // gives "-5".
      const bool minus = Sy == syMinus;
      NextSym();
      if (Sy == syFloatValue)
        text = StrVal;
      else if (Sy == syIntegerValue)
        text = IntToStr(IntVal);
      else
        ErrMsg(std::string("DEFAUT ") + (minus ? "-" : "+") + SymbolName(Sy) + " error");
      if (minus) text = "-" + text;
      NextSym();
      break;
    }
    case syCurrent:
      NextSym();
      if (Sy == syDate) {
        text = "current date";
      } else if (Sy == syTimestamp) {
        text = "current timestamp";
      } else if (Sy == syTime) {
        text = "current time";
      } else if (Sy == syUser) {
        text = "current user";
      } else if (IsWord("DATABASE")) {
        text = "current database";
      } else if (IsWord("PUBLISHER")) {
        text = "current publisher";
      } else if (IsWord("UTC")) {
        NextCheck(syTimestamp);
        text = "current utc timestamp";
      } else if (Sy == syRemote) {
        NextCheck(syUser);
        text = "current remote user";
      } else {
        return text;
      }
      // The branches that set a text leave its last word current, those of two words by way of
      // NextCheck, so this one step is enough for them all.
      NextSym();
      break;
    case syCurrentTimestamp:
      text = "current timestamp";
      NextSym();
      break;
    case syCurrentUser:
      text = "current user";
      NextSym();
      break;
    case syNull:
      text = "NULL";
      NextSym();
      break;
    case syTimestamp:
      text = "timestamp";
      NextSym();
      break;
    case syUser:
      text = "USER";
      NextSym();
      break;
    case syLParen:
      text = ReadParenthesizedSymbols();
      break;
    default: ErrMsg("DEFAUT " + SymbolName(Sy) + " error"); break;
  }
  // For DEFAULT newid() the switch gives "newid" and this adds "()". Other defaults do not take a
  // parenthesis that follows them, because identifier is false.
  if (identifier && Sy == syLParen) text += ReadParenthesizedSymbols();
  return text;
}

std::string TASAParser::ReadParenthesizedSymbols() {
  // The current symbol is "("; the text runs through its matching ")".
  const std::int32_t start = SyBegPos;
  int depth = 0;
  do {
    if (Sy == syLParen)
      ++depth;
    else if (Sy == syRParen)
      --depth;
    NextSym();
  } while (depth > 0 && !(Sy == syEOF && AtEnd()) && Sy != syTerminator);
  // Depth is still positive only when the text or the statement ended first; the check then
  // reports the missing parenthesis.
  if (depth > 0) Check(syRParen);
  return TextFrom(start);
}

// Reads a list of names, each with an optional ASC or DESC. With a null aList the names are read
// and discarded, as ALTER TABLE DROP UNIQUE needs. A name already in the list is passed over, so
// the first mention decides its order.
void TASAParser::ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aKeyColumns) {
  Check(syLParen);
  do {
    // Passes the opening parenthesis the first time and the comma after that, which is why the
    // method begins with Check and not Accept.
    NextSym();
    // Ends an empty list, and one with a comma before its closing parenthesis.
    if (Sy == syRParen) break;
    std::string name = Sy == syStringValue ? StrVal : Ident;
    if (Sy == syLBracket) {
      name = ReadNamePart();
    } else {
      NextSym();
    }
    // 0 when no order is written, 1 for ASC, 2 for DESC.
    std::int32_t sort = 0;
    if (Sy == syAsc) {
      sort = 1;
      NextSym();
    } else if (Sy == syDesc) {
      sort = 2;
      NextSym();
    }
    if (aList && aList->IndexOf(name) < 0) {
      // Ascending is the order a key's column has unsaid: only a descending
      // one needs a column object to say so.
      if (aKeyColumns && sort != 2) {
        aList->Add(name, nullptr);
        // In a do loop this goes to the test for a comma, so the next column is still read.
        continue;
      }
      // For key columns (a, b DESC), a is entered with a null object and b gets a column object
      // with IndexSortType 2. Code that walks such a list must expect null entries. Without
      // aKeyColumns each new name gets an object.
      auto fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(name);
      fld->IndexSortType = sort;
      aList->Add(name, std::move(fld));
    }
  } while (Sy == syComma);
  Accept(syRParen);
}

// ---- keys ------------------------------------------------------------------------------

void TASAParser::ParsePrimaryKey(TTblData* aTbl, TFldData* aFld, const std::string& aName, const std::string& aOwner,
                                 const std::string& aTblName) {
  NextCheck(syKey);
  NextSym();
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctPKey);
  ctr->SetObjName(aName);
  if (IsWord("CLUSTERED")) {
    ctr->Clustered = true;
    NextSym();
  } else if (IsWord("NONCLUSTERED")) {
    NextSym();
  }
  // The table comes from the caller for a table-level key, or from the column's owner for a
  // column-level one. It is null for a column without a table and for ALTER TABLE of an unknown
  // table; aFld tells those two apart below.
  const TDbObj* table = aTbl ? aTbl : aFld ? ObjAs<const TTblData>(aFld->OwnObj.get()) : nullptr;
  if (table) {
    ctr->SetOwnUser(table->OwnUser());
    ctr->SetTblName(table->ObjName());
  } else if (!aFld) {
    // ALTER TABLE of a table the script has not created (yet).
    ctr->SetOwnUser(aOwner);
    ctr->SetTblName(aTblName);
  }
  // Set after the branches above, since it copies whichever owner they chose.
  ctr->SetSchema(ctr->OwnUser());
  // An explicit list wins; a key written on a column without one covers just that column.
  if (Sy == syLParen)
    ReadColumnList(&ctr->Flds, true);
  else if (aFld)
    ctr->Flds.Add(aFld->ObjName(), nullptr);
  // A parameter or a scratch column has no table: its key is read and dropped.
  if (table || !aFld) FileInModel(Objs, std::move(ctr));
}

void TASAParser::ParseForeignKey(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                                 const std::string& aName) {
  Accept(syForeign);
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctFKey);
  ctr->SetObjName(aName);
  // The table's own owner and name come first; the names passed in serve a table that the model
  // does not hold.
  ctr->SetOwnUser(aTbl ? aTbl->OwnUser() : aOwner);
  ctr->SetSchema(ctr->OwnUser());
  ctr->SetTblName(aTbl ? aTbl->ObjName() : aTblName);
  Accept(syKey);
  // A name between KEY and the column list is the role name, kept apart from the name after
  // CONSTRAINT: a key may have both.
  if (Sy == syIdent || Sy == syStringValue) {
    ctr->EditRare().FkRoleName = Sy == syStringValue ? StrVal : Ident;
    NextSym();
  }
  if (Sy == syLParen) ReadColumnList(&ctr->Flds, true);
  Accept(syReferences);
  std::string full, owner, name;
  ReadOwnedName(full, owner, name, true);
  ctr->SetRefUser(owner);
  ctr->SetRefTblName(name);
  if (Sy == syLParen) ReadColumnList(&ctr->RefFlds, true);
  // MATCH [UNIQUE] SIMPLE / FULL of newer servers: no part of the model.
  if (IsWord("MATCH")) {
    NextSym();
    if (Sy == syUnique) NextSym();
    NextSym();
  }
  ReadFKActions(*ctr, kFKActionWords);
  // Looked for only after the actions, so CHECK ON COMMIT is taken when it follows the ON UPDATE
  // and ON DELETE clauses.
  if (Sy == syCheck) {
    NextCheck(syOn);
    NextCheck(syCommit);
    NextSym();
    ctr->CheckOnCommit = true;
  }
  // The dbspace of the key's index.
  if (Sy == syIn) {
    NextSym();
    ReadNamePart();
  }
  FileInModel(Objs, std::move(ctr));
}

// The words and messages that ReadFKActions works with, built once by calling the lambda on the
// spot. Table-level foreign keys and column-level REFERENCES share them, so a change here affects
// both.
const TFKActionWords TASAParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Must be: ON UPDATE/ON DELETE";
  w.EventFault = TClauseFault::StopPast;
  w.Cascade = {syCascade};
  w.Restrict = {syRestrict};
  // NO ACTION is refused, and passed over as its two words.
  w.No = {syNo};
  w.NoAction = false;
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Mest be: SET NULL / SET DEFAULT";
  w.UnknownMsg = "Unknown/Invalid FK-action";
  w.UnknownFault = TClauseFault::Pass;
  return w;
}();

void TASAParser::ParseCheck(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                            const std::string& aName) {
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctCheck);
  ctr->SetObjName(aName);
  ctr->SetOwnUser(aTbl ? aTbl->OwnUser() : aOwner);
  ctr->SetSchema(ctr->OwnUser());
  ctr->SetTblName(aTbl ? aTbl->ObjName() : aTblName);
  // Check and not Accept: CHECK has to stay current, because ReadParenthesized is called from the
  // word before the parenthesis.
  Check(syCheck);
  ctr->SetBody(ReadParenthesized());
  NextSym();
  AddObj(ctr);
}

void TASAParser::ParseUnique(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                             const std::string& aName) {
  Accept(syUnique);
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctUnique);
  ctr->SetObjName(aName);
  if (IsWord("CLUSTERED") || IsWord("NONCLUSTERED")) {
    ctr->Clustered = IsWord("CLUSTERED");
    NextSym();
  }
  ctr->SetOwnUser(aTbl ? aTbl->OwnUser() : aOwner);
  ctr->SetSchema(ctr->OwnUser());
  ctr->SetTblName(aTbl ? aTbl->ObjName() : aTblName);
  // Unlike a primary key, which may take its column from aFld, this form has no column to fall
  // back on, so the list is required.
  ReadColumnList(&ctr->Flds, true);
  if (Sy == syIn) {
    NextSym();
    ReadNamePart();
  }
  FileInModel(Objs, std::move(ctr));
}

// ---- indexes ----------------------------------------------------------------------------

void TASAParser::ParseCreateIndex(bool aUnique) {
  // The word is passed over and not stored in the index.
  if (IsWord("CLUSTERED") || IsWord("NONCLUSTERED")) NextSym();
  Accept(syIndex);
  PassIfExists();
  auto idx = std::make_unique<TIdxData>(Objs);
  std::string full, owner, name;
  ReadOwnedName(full, owner, name, false);
  // The name must be saved now, because the same three strings are filled again with the table's
  // name below.
  idx->SetObjName(name);
  stObjName = name;
  idx->Unique = aUnique;
  Accept(syOn);
  ReadOwnedName(full, owner, name, true);
  // The index takes the owner of its table; an owner written before the index name is not used.
  idx->SetOwnUser(owner);
  idx->SetSchema(owner);
  idx->TblName = name;
  ReadColumnList(&idx->Flds, true);
  for (;;) {
    if (Sy == syIn) {
      NextSym();
      ReadNamePart();
    } else if (Sy == syWith) {
      // WITH NULLS [NOT] DISTINCT, WITH MAX HASH SIZE n
      NextSym();
      while (Sy == syIdent || Sy == syNot || Sy == syIntegerValue) NextSym();
    } else {
      break;
    }
  }
  FileInModel(Objs, std::move(idx));
}

// ---- ALTER TABLE --------------------------------------------------------------------------

void TASAParser::ParseAlterTable() {
  ReadObjName(TDbObject::dboUnknown);
  const std::string owner = IdentUsrName.empty() ? std::string(DialectTraits(fDatabaseType).DefaultSchema) : IdentUsrName;
  const std::string name = IdentObjName;
  // Null when the model has no such table. The statement is still read to its end, and added keys
  // are filed under owner and name; changes to columns are then left out. The lookup comes before
  // any constraint name is read, since that overwrites the Ident fields.
  TTblData* table = Objs ? Objs->GetTable(ASAFullName(IdentUsrName, IdentObjName)) : nullptr;
  if (Sy == syAdd) {
    NextSym();
    std::string constraint;
    if (Sy == syConstraint) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
      constraint = IdentObjName;
    }
    if (Sy == syNot) {
      // NOT NULL FOREIGN KEY
      NextCheck(syNull);
      NextSym();
    }
    if (Sy == syForeign) {
      ParseForeignKey(table, owner, name, constraint);
    } else if (Sy == syPrimary) {
      ParsePrimaryKey(table, nullptr, constraint, owner, name);
    } else if (Sy == syUnique) {
      ParseUnique(table, owner, name, constraint);
    } else if (Sy == syCheck) {
      ParseCheck(table, owner, name, constraint);
    } else if ((Sy == syIdent || Sy == syStringValue) && constraint.empty()) {
      // A new column joins its table at the end.
      std::unique_ptr<TFldData> fld = ReadColumn(table);
      // A column whose name the table already has is read and dropped, leaving the existing one as
      // it was.
      if (table && table->Flds.IndexOf(fld->ObjName()) < 0) {
        fld->Position = table->Flds.Count();
        const std::string column = fld->ObjName();
        table->Flds.Add(column, std::move(fld));
      }
    } else {
      ErrMsg("Unknown ALTER TABLE statement");
      // Skipping the rest keeps its words from being taken for the start of further statements.
      SkipStatement();
    }
  } else if (Sy == syDrop) {
    NextSym();
    if (Sy == syPrimary) {
      NextCheck(syKey);
      NextSym();
    } else if (Sy == syForeign) {
      NextCheck(syKey);
      NextSym();
      if (Sy == syIdent) NextSym();
    } else if (Sy == syConstraint) {
      NextSym();
      std::string full, o, n;
      ReadOwnedName(full, o, n, true);
      if (table && Objs) DropTableConstraint(*Objs, *table, n);
    } else if (Sy == syUnique || Sy == syCheck) {
      NextSym();
      if (Sy == syLParen) ReadColumnList(nullptr);
    } else if (Sy == syIdent || Sy == syStringValue) {
      // A column dropped is gone from its table.
      const std::string column = Sy == syStringValue ? StrVal : Ident;
      if (table && Objs) DropTableColumn(*Objs, *table, column);
      NextSym();
    } else {
      ErrMsg("Unknown ALTER TABLE statement");
      SkipStatement();
    }
  } else if (Sy == syModify) {
    NextSym();
    if (Sy != syIdent && Sy != syStringValue) Check(syIdent);
    const std::string column = Sy == syStringValue ? StrVal : Ident;
    TFldData* fld = table ? table->Flds.FindObject(column) : nullptr;
    NextSym();
    // Takes the type and options when the table or column is unknown, so the statement is read by
    // the same code. It has no owner, so the keys written on it are read and dropped.
    TFldData scratch(Objs, nullptr);
    if (!fld) fld = &scratch;
    // MODIFY may give the column a new type before its options.
    const bool option = Sy == syDefault || Sy == syNot || Sy == syNull || Sy == syCheck || Sy == syPrimary ||
                        (Sy == syUnique && UpperCase(Ident) == "UNIQUE") || Sy == syConstraint ||
                        Sy == syReferences || Sy == syTerminator || Sy == sySemicolon || (Sy == syEOF && AtEnd());
    // MODIFY c VARCHAR(20) NOT NULL has a type to read; MODIFY c NOT NULL does not, and without
    // this test NOT would be reported as an unknown type.
    if (!option) ReadDataType(fld);
    ReadColumnOptions(fld);
  } else if (Sy == syIdent && IsWord("RENAME")) {
    // RENAME new-name renames the table, RENAME column TO new-name a
    // column, RENAME CONSTRAINT c TO new-name a constraint.
    NextSym();
    const bool constraint = Sy == syConstraint;
    if (constraint) NextSym();
    if (Sy != syIdent && Sy != syStringValue) Check(syIdent);
    // What this name means is known only after the next symbol: before TO it is the old name of a
    // column or constraint, otherwise the new name of the table.
    const std::string first = Sy == syStringValue ? StrVal : Ident;
    NextSym();
    if (Sy == syTo) {
      NextSym();
      if (Sy != syIdent && Sy != syStringValue) Check(syIdent);
      const std::string to = Sy == syStringValue ? StrVal : Ident;
      NextSym();
      if (table && Objs) {
        if (constraint)
          RenameTableConstraint(*Objs, *table, first, to);
        else
          RenameTableColumn(*Objs, *table, first, to);
      }
    } else if (constraint) {
      // A constraint can only be renamed with TO, so its absence is reported here and the name is
      // not taken for a new table name.
      Check(syTo);
    } else if (table && Objs && !RenameTableInModel(*Objs, *table, "", first)) {
      ErrMsg("Item '" + first + "' already exists");
    }
  } else {
    ErrMsg("Unknown ALTER TABLE statement");
    SkipStatement();
  }
}

}  // namespace qor
