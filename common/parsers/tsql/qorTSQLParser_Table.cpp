// The Transact-SQL reader's tables as both servers read them: CREATE TABLE
// up to its clauses and its LOCK scheme, a named constraint's head, column
// lists, the kind and the clustering of a key, the key columns made NOT
// NULL, the referential actions, the type words, a type's size, a computed
// column's expression, a column's attributes, the words after IDENTITY and
// the constraint switches and WITH CHECK of ALTER TABLE. Each dialect
// (qor<D>Parser_Table.cpp) reads its columns' types, its constraints'
// bodies, a table's clauses and ALTER TABLE, and calls these.
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

// ---- CREATE TABLE -------------------------------------------------------------------------

template <class TDialect>
void TTSQLParser<TDialect>::ParseCreateTable(TTblData* aTbl) {
  constexpr bool schemas = TDialect::kReading.Schemas;
  if (Sy == TDialect::syTable) NextSym();
  std::unique_ptr<TTblData> owned;
  TTblData* table = aTbl;
  // With a table handed in, columns and constraints are read with add false and the caller keeps
  // the object. Without one, a table is made here and given to AddObj at the end.
  bool add = !aTbl;
  if (!table) {
    owned = std::make_unique<TTblData>(Objs);
    table = owned.get();
  }
  // A table handed in may already have its name, as in RETURNS @t TABLE (...), where
  // ReadRoutineResult sets it and the list opens at once. A name is read in every other case.
  if (!(aTbl && Sy == syLParen)) {
    ReadObjName(TDbObject::dboUnknown, schemas);
    table->SetOwnUser(IdentUsrName);
    if constexpr (schemas) table->SetSchema(IdentUsrName);
    table->SetObjName(IdentObjName);
    // "#t" lives for a session only; "##t" is shared and counts as a table.
    if (IdentObjName.size() > 1 && IdentObjName[0] == '#' && IdentObjName[1] != '#') {
      // The definition is still read to its end, but with add false for its columns and
      // constraints and without the AddObj below.
      table->LocalTemporary = true;
      add = false;
    }
  }
  Accept(syLParen);
  for (;;) {
    if (Sy == syIdent) {
      Self().ReadColumnDef(table, add);
    } else if (Sy == TDialect::syConstraint) {
      ReadNamedConstraint(add, nullptr, table, nullptr, false, false);
    } else if (Sy == TDialect::syPrimary || Sy == TDialect::syUnique || Sy == TDialect::syCheck ||
               Sy == TDialect::syForeign) {
      // A check of the table without a name is kept as the server keeps it.
      auto ctr = std::make_unique<TCtrData>(Objs);
      // The type is taken while the constraint's first word is still current; ReadConstraintClause
      // reads on from that same word.
      ctr->SetctType(ConstraintTypeOfWord());
      ctr->SetTblName(table->ObjName());
      if constexpr (schemas) ctr->SetSchema(table->Schema());
      Self().ReadConstraintClause(add, std::move(ctr), table);
    } else {
      // Also reached by a closing parenthesis right after a comma, so (a int, ) is read without an
      // error.
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Check(syRParen);
  NextSym();
  Self().ReadTableClauses(*table);
  // The statement is noted and logged for each table read, also for a temporary one and for one
  // the caller owns; only AddObj depends on that.
  stObjName = table->ObjName();
  stDbObj = TDbObject::dboTable;
  stDbOper = TDbOperation::odbCreate;
  DoLogNextLine("Table: " + table->ObjName());
  if (owned && !owned->LocalTemporary) AddObj(owned);
}

// ---- constraints ---------------------------------------------------------------------------

template <class TDialect>
void TTSQLParser<TDialect>::ReadNamedConstraint(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTbl,
                                                TFldData* aFld, bool aWithCheck, bool aWithNoCheck) {
  constexpr bool schemas = TDialect::kReading.Schemas;
  Accept(TDialect::syConstraint);
  if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
  aCtr->WithCheck = aWithCheck;
  aCtr->WithNoCheck = aWithNoCheck;
  // The table's own name and schema win; the column's OwnName and OwnObj stand in when only the
  // column is given.
  if (aTbl) {
    aCtr->SetTblName(aTbl->ObjName());
    if constexpr (schemas) aCtr->SetSchema(aTbl->Schema());
  } else if (aFld) {
    aCtr->SetTblName(aFld->OwnName);
    if constexpr (schemas)
      if (auto* table = ObjAs<TTblData>(aFld->OwnObj.get())) aCtr->SetSchema(table->Schema());
  }
  // A constraint written after a column starts with that column as its key. ReadConstraintColumns
  // clears it again when a primary, unique or foreign key lists columns of its own.
  if (aFld) aCtr->Flds.Add(aFld->ObjName(), nullptr);
  if constexpr (schemas) {
    // The name is read as an object's, its parts left in the Ident...Name
    // fields.
    ReadObjName();
    // Copied before the clause is read, because the names read there may go through the same
    // Ident...Name fields.
    aCtr->SetObjName(IdentObjName);
  } else {
    AssignUnqualifiedName(aCtr.get());
  }
  Self().ReadConstraintClause(aAdd, std::move(aCtr), aTbl);
}

// Reads the words that say which key this is and sets aCtr's type, making the constraint if the
// caller gave none. True means the caller goes on with the key's columns. False means the words
// were CREATE UNIQUE ... INDEX and the index reader has taken the statement; aCtr is then as it
// came and may be null.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadKeyKind(std::unique_ptr<TCtrData>& aCtr) {
  // Only a constraint statement of its own (UNIQUE at a statement's start)
  // comes without a constraint made by its caller.
  const auto made = [&] {
    if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
    return aCtr.get();
  };
  if (Sy == TDialect::syUnique) {
    NextSym();
    // The clustering waits in a local because only the next word tells an index from a constraint.
    // A UNIQUE constraint without either word is nonclustered.
    bool clustered = false;
    if (Sy == TDialect::syClustered || Sy == TDialect::syNonClustered) {
      clustered = Sy == TDialect::syClustered;
      NextSym();
    }
    if (Sy == TDialect::syIndex) {
      // CREATE UNIQUE [NON]CLUSTERED INDEX.
      Self().ParseCreateIndex(true, clustered);
      return false;
    }
    made()->SetctType(TConstraintType::ctUnique);
    aCtr->Clustered = clustered;
  } else if (Sy == TDialect::syPrimary) {
    made()->SetctType(TConstraintType::ctPKey);
    // A primary key is clustered unless told otherwise; a NONCLUSTERED after KEY is read later by
    // ReadClusteredWord and overrides this.
    aCtr->Clustered = true;
    NextCheck(TDialect::syKey);
    NextSym();
  } else {
    // Any other word counts as a foreign key. FOREIGN KEY is passed, while a REFERENCES straight
    // after a column stays current for the caller.
    made()->SetctType(TConstraintType::ctFKey);
    if (Sy == TDialect::syForeign) {
      NextCheck(TDialect::syKey);
      NextSym();
    }
  }
  return true;
}

// Reads column names with an optional ASC or DESC each, with or without parentheses around them. A
// null aList reads the names and keeps nothing. With aByName, (a ASC, b DESC) adds a with a null
// object and b with an object whose IndexSortType is 2, so readers of such a list must expect null
// objects and go by the entry's name.
template <class TDialect>
void TTSQLParser<TDialect>::ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aByName) {
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  for (;;) {
    if (Sy != syIdent) {
      Check(syIdent);
      break;
    }
    std::string name = ReadUnqualifiedName();
    // 0 is no word, 1 is ASC and 2 is DESC.
    std::uint8_t sort = 0;
    if (Sy == TDialect::syAsc) {
      sort = 1;
      NextSym();
    } else if (Sy == TDialect::syDesc) {
      sort = 2;
      NextSym();
    }
    // A key's or index's column is its name alone unless it is descending:
    // ascending is the order it has unsaid, which every text writes alike,
    // and a script that says ASC on each column of each key would otherwise
    // make a column object for each.
    if (aList && aByName && sort != 2) {
      aList->Add(name, nullptr);
    } else if (aList) {
      auto fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(name);
      fld->IndexSortType = sort;
      aList->Add(name, std::move(fld));
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (paren) Accept(syRParen);
}

// Only looks at the current word and does not pass it. Whatever is not PRIMARY, UNIQUE or CHECK
// comes back as a foreign key, so the caller has to know beforehand that a constraint starts here.
template <class TDialect>
TConstraintType TTSQLParser<TDialect>::ConstraintTypeOfWord() const {
  return Sy == TDialect::syPrimary  ? TConstraintType::ctPKey
         : Sy == TDialect::syUnique ? TConstraintType::ctUnique
         : Sy == TDialect::syCheck  ? TConstraintType::ctCheck
                                    : TConstraintType::ctFKey;
}

// Without either word the flag keeps its value, which lets the default set by ReadKeyKind stand.
template <class TDialect>
void TTSQLParser<TDialect>::ReadClusteredWord(TCtrData& aCtr) {
  if (Sy == TDialect::syClustered) {
    aCtr.Clustered = true;
    NextSym();
  } else if (Sy == TDialect::syNonClustered) {
    aCtr.Clustered = false;
    NextSym();
  }
}

// Goes by the names in the key's list, as its entries may carry no object. The columns are looked
// up in aTable when it is given, otherwise under aTableKey among the known objects; a column not
// found is passed over in silence.
template <class TDialect>
void TTSQLParser<TDialect>::KeyColumnsNotNull(const TCtrData& aCtr, TTblData* aTable, const std::string& aTableKey) {
  for (const auto& e : aCtr.Flds) {
    TFldData* column = aTable ? aTable->Flds.FindObject(e.Name)
                       : Objs ? Objs->GetTableField(aTableKey, e.Name)
                              : nullptr;
    if (column) column->Nullable = false;
  }
}

// The shared reader of the base parser (ReadFKActions) is not used here: a
// string after ON is passed over as no action at all, which it does not do.
template <class TDialect>
void TTSQLParser<TDialect>::ReadReferentialActions(TCtrData& aCtr) {
  // ON UPDATE and ON DELETE come in either order, and a repeated one replaces the earlier action.
  // Any other word after ON is reported and passed, and ends the loop.
  while (Sy == TDialect::syOn) {
    NextSym();
    if (Sy == TDialect::syUpdate) {
      NextSym();
      aCtr.OnUpdate = ReadFKAction();
    } else if (Sy == TDialect::syDelete) {
      NextSym();
      aCtr.OnDelete = ReadFKAction();
    } else if (Sy == syStringValue) {
      NextSym();
    } else {
      ErrMsg("Must be: UPDATE / DELETE");
      NextSym();
      break;
    }
  }
}

// Starts on the word after UPDATE or DELETE. An unknown action comes back as NO ACTION with an
// error reported, and its word stays current.
template <class TDialect>
TUDAction TTSQLParser<TDialect>::ReadFKAction() {
  if (Sy == TDialect::syCascade) {
    NextSym();
    return TUDAction::udaCascade;
  }
  if (IsWord("NO")) {
    NextSym();
    MustBe("ACTION");
    NextSym();
    return TUDAction::udaNoAction;
  }
  // In a dialect without these actions SET falls through to the unknown action below.
  if constexpr (TDialect::kReading.FKSetActions) {
    if (Sy == TDialect::sySet) {
      NextSym();
      TUDAction action = TUDAction::udaNoAction;
      if (Sy == TDialect::syNull)
        action = TUDAction::udaNull;
      else if (Sy == TDialect::syDefault)
        action = TUDAction::udaDefault;
      else
        ErrMsg("Unknown action for FK (? SET NULL/DEFAULT)");
      NextSym();
      return action;
    }
  }
  ErrMsg("Unknown action for FK");
  return TUDAction::udaNoAction;
}

// NOT after IDENTITY opens either NOT NULL or NOT FOR REPLICATION, and only the word behind it
// tells which. Without NOT nothing is read.
template <class TDialect>
void TTSQLParser<TDialect>::ReadIdentityNotFor(TFldData& aFld) {
  if (Sy != TDialect::syNot) return;
  NextSym();
  if (Sy == TDialect::syNull) {
    aFld.Nullable = false;
    NextSym();
  } else {
    Check(TDialect::syFor);
    NextCheck(TDialect::syReplication);
    NextSym();
    aFld.NotForReplication = true;
  }
}

// Starts on WITH and ends behind ADD. Both flags are reset first, so after the error neither is
// set.
template <class TDialect>
void TTSQLParser<TDialect>::ReadWithCheckAdd(bool& aCheck, bool& aNoCheck) {
  NextSym();
  aCheck = false;
  aNoCheck = false;
  if (Sy == TDialect::syCheck)
    aCheck = true;
  else if (Sy == TDialect::syNoCheck)
    aNoCheck = true;
  else
    ErrMsg("Must be: CHECK / NOCHECK.");
  NextCheck(TDialect::syAdd);
  NextSym();
}

// Starts on the word before CONSTRAINT. The name or ALL is checked and passed but not kept, so the
// switch changes nothing in the model.
template <class TDialect>
void TTSQLParser<TDialect>::ReadConstraintSwitch() {
  NextCheck(TDialect::syConstraint);
  NextSym();
  if (Sy != TDialect::syAll && Sy != syIdent) ErrMsg("Must be: ALL / <Ident>");
  NextSym();
}

// ---- columns and data types ------------------------------------------------------------------

template <class TDialect>
TDBFieldType TTSQLParser<TDialect>::FieldTypeOfWord() {
  using T = TDBFieldType;
  // Only looks at the current word and leaves it to the caller to pass. DOUBLE, CURSOR and TABLE
  // are symbols of their own and never arrive as syIdent, so they are tested first. iftUnknown is
  // an answer, not an error: UnknownTypeAsDomain makes a user type of such a name, and
  // ReadRoutineResult takes it as the sign of a result variable.
  if (Sy == TDialect::syDouble) return T::iftDouble;
  if (Sy == TDialect::syCursor) return T::iftCursor;
  if (Sy == TDialect::syTable) return T::iftTable;
  if (Sy != syIdent) return T::iftUnknown;
  static constexpr TTSQLTypeWord kWords[] = {
      {"INT", T::iftInteger},         {"INTEGER", T::iftInteger},     {"BIGINT", T::iftBigInt},
      {"SMALLINT", T::iftSmallInt},   {"TINYINT", T::iftTinyInt},     {"BIT", T::iftBit},
      {"DECIMAL", T::iftDecimal},     {"DEC", T::iftDecimal},         {"NUMERIC", T::iftNumeric},
      {"MONEY", T::iftMoney},         {"SMALLMONEY", T::iftSmallMoney}, {"FLOAT", T::iftFloat},
      {"REAL", T::iftReal},           {"DATE", T::iftDate},           {"TIME", T::iftTime},
      {"DATETIME", T::iftDateTime},   {"SMALLDATETIME", T::iftSmallDateTime},
      {"CHAR", T::iftChar},           {"CHARACTER", T::iftChar},      {"VARCHAR", T::iftVarchar},
      {"TEXT", T::iftText},           {"NCHAR", T::iftNChar},         {"NCHARACTER", T::iftNChar},
      {"NVARCHAR", T::iftNVarChar},   {"NTEXT", T::iftNText},         {"BINARY", T::iftBinary},
      {"VARBINARY", T::iftVarBinary}, {"IMAGE", T::iftImage},         {"TIMESTAMP", T::iftTimeStamp},
      {"UNIQUEIDENTIFIER", T::iftUniqueIdent}, {"SYSNAME", T::iftSysName}, {"SQL_VARIANT", T::iftSqlVariant}};
  // Each word stands once in the two lists: the order they are tried in
  // does not matter.
  if constexpr (TDialect::kReading.TypeWordsUpperCased) {
    // Upper-cased once and then compared exactly, so in such a dialect OwnTypeWords must list its
    // words in capitals or they never match.
    const std::string word = AnsiUpperCase(Ident);
    for (const auto& [name, type] : kWords)
      if (word == name) return type;
    for (const auto& [name, type] : TDialect::OwnTypeWords())
      if (word == name) return type;
  } else {
    for (const auto& [name, type] : kWords)
      if (SameText(Ident, name)) return type;
    for (const auto& [name, type] : TDialect::OwnTypeWords())
      if (SameText(Ident, name)) return type;
  }
  return T::iftUnknown;
}

// On true the scheme's word is still current, even when it was reported as unknown, so the caller
// can read it and has to pass it. On false nothing was read.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadLockScheme() {
  if (!IsWord("LOCK")) return false;
  NextSym();
  if (!IsWord("DATAROWS") && !IsWord("DATAPAGES") && !IsWord("ALLPAGES"))
    ErrMsg("Must be: DATAROWS / DATAPAGES / ALLPAGES");
  return true;
}

// Starts on the word before the expression. The body is kept as source text, not as a parsed form:
// AS price * qty gives price * qty, so the start is taken only after that word is passed.
template <class TDialect>
void TTSQLParser<TDialect>::ReadComputedBody(TFldData& aFld, TDbObj* aOwner) {
  NextSym();
  const std::int32_t start = SyBegPos;
  Self().ReadExpression(aOwner);
  aFld.SetBody(TextFrom(start));
}

// Settles what ReadColumnName leaves open when a column begins with TIMESTAMP. If a name follows,
// as in timestamp datetime, the first word was the column's name and the second is its type. If a
// comma, NOT or another symbol follows, it returns false with nothing read or changed, and the
// column keeps TIMESTAMP as name and type.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadTypeAfterTimestampName(TFldData& aFld, const std::string& aWord, bool aAdd) {
  if (aFld.FieldType != TDBFieldType::iftTimeStamp || Sy != syIdent) return false;
  aFld.SetObjName(aWord);
  Self().ReadDataType(&aFld, aAdd, false);
  return true;
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadTypeSize(TFldData& aFld) {
  using T = TDBFieldType;
  switch (aFld.FieldType) {
    case T::iftTime: case T::iftDateTime2: case T::iftDateTimeOffset:
      // Without time precision a parenthesis after these types is left unread.
      if constexpr (!TDialect::kReading.TimePrecision) break;
      [[fallthrough]];
    case T::iftFloat: case T::iftNumeric: case T::iftDecimal:
      if (Sy == syLParen) ReadPrecision(&aFld);
      if (aFld.FieldType == T::iftFloat) {
        // The server keeps FLOAT(1..24) as REAL and FLOAT(25..52) as FLOAT(53).
        if (aFld.Precision <= 24) {
          aFld.FieldType = T::iftReal;
          aFld.Precision = 0;
        } else if (aFld.Precision < 53) {
          aFld.Precision = 53;
        }
      }
      break;
    case T::iftVarchar: case T::iftChar: case T::iftNChar: case T::iftNVarChar: case T::iftBinary:
    case T::iftVarBinary:
      // Called without a parenthesis too, because a bare CHAR or VARCHAR gets its length of 1
      // there.
      ReadCharLength(aFld);
      break;
    default: break;
  }
}

// Reads a column's attributes in whatever order they come and returns on the first symbol that is
// none of them, leaving it current. Each case has to pass at least its own word, or the loop would
// not end.
template <class TDialect>
void TTSQLParser<TDialect>::ReadColumnAttributes(TFldData& aFld, bool aAdd) {
  auto* table = ObjAs<TTblData>(aFld.OwnObj.get());
  for (;;) {
    switch (Sy) {
      case TDialect::syDefault:
        NextSym();
        aFld.SetDefValue(Self().ReadDefaultValue(aFld));
        // Called after the default is stored, so the dialect's hook finds it in the field.
        Self().ColumnDefaultRead(aFld, table, aAdd);
        break;
      case TDialect::syConstraint:
        ReadNamedConstraint(aAdd, nullptr, table, &aFld, false, false);
        break;
      case TDialect::syPrimary: case TDialect::syForeign: case TDialect::syUnique: case TDialect::syReferences:
      case TDialect::syCheck:
        // Constraints without a name; ReadColumnKey builds one on this column, and the word stays
        // current for it.
        ReadColumnKey(aFld, table, aAdd);
        break;
      case TDialect::syNot:
        aFld.Nullable = false;
        // Notes that the script wrote NULL or NOT NULL itself, which Nullable alone cannot tell
        // from a default.
        fColumnNullWord = true;
        NextCheck(TDialect::syNull);
        NextSym();
        break;
      case TDialect::syNull:
        aFld.Nullable = true;
        fColumnNullWord = true;
        NextSym();
        break;
      case TDialect::syIdentity:
        aFld.Identity = true;
        aFld.Nullable = false;
        if constexpr (TDialect::kReading.SignedIdentity) {
          // Set before the optional list, so a bare IDENTITY counts as IDENTITY(1,1) in this
          // dialect.
          aFld.EditRare().IdentitySeed = 1;
          aFld.EditRare().IdentityIncrement = 1;
        }
        NextSym();
        if (Sy == syLParen) {
          // Steps from the parenthesis or comma to the number and leaves the number current, which
          // is why NextCheck follows each call. IDENTITY(100,-5) gives seed 100 and increment -5
          // where signs are read.
          auto readInt = [this] {
            NextSym();
            bool negative = false;
            if (TDialect::kReading.SignedIdentity && (Sy == syMinus || Sy == syPlus)) {
              negative = Sy == syMinus;
              NextSym();
            }
            Check(syIntegerValue);
            return negative ? -IntVal : IntVal;
          };
          aFld.EditRare().IdentitySeed = readInt();
          NextCheck(syComma);
          aFld.EditRare().IdentityIncrement = readInt();
          NextCheck(syRParen);
          NextSym();
          // IDENTITY(0,0) is kept as (1,1); a zero in one place only, as in (0,1), stays as
          // written.
          if (TDialect::kReading.SignedIdentity && aFld.Rare().IdentitySeed == 0 &&
              aFld.Rare().IdentityIncrement == 0) {
            aFld.EditRare().IdentitySeed = 1;
            aFld.EditRare().IdentityIncrement = 1;
          }
        }
        // Read here and not by the loop, whose NOT case accepts only NULL and would report NOT FOR
        // REPLICATION.
        ReadIdentityNotFor(aFld);
        break;
      case TDialect::syRowGuidCol:
        aFld.RowGuidCol = true;
        NextSym();
        break;
      case TDialect::syCollate:
        NextCheck(syIdent);
        aFld.SetCollation(AnsiUpperCase(Ident));
        // The hook runs while the collation's name is still the current symbol.
        Self().ColumnCollationRead(aFld);
        NextSym();
        break;
      default:
        return;
    }
  }
}

// Reads WITH CHECK or NOCHECK, ADD and the constraints after it, handing each to aReadOne with the
// same two flags: after WITH NOCHECK ADD both constraints of a list of two get (false, true).
// aReadOne returns false when no constraint starts at the current symbol, which is reported and
// ends the list; on true it must have read the constraint to its end, as a comma is looked for
// next.
template <class TDialect>
void TTSQLParser<TDialect>::ReadWithCheckConstraints(const std::function<bool(bool, bool)>& aReadOne) {
  bool check = false, noCheck = false;
  ReadWithCheckAdd(check, noCheck);
  for (;;) {
    if (!aReadOne(check, noCheck)) {
      ErrMsg("Unknown constraint.");
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

// The two dialects' readers, compiled here.
#define QOR_TSQL_TABLE_READERS(D)                                                                            \
  template void TTSQLParser<D>::ParseCreateTable(TTblData*);                                                 \
  template void TTSQLParser<D>::ReadNamedConstraint(bool, std::unique_ptr<TCtrData>, TTblData*, TFldData*,   \
                                                    bool, bool);                                             \
  template bool TTSQLParser<D>::ReadKeyKind(std::unique_ptr<TCtrData>&);                                     \
  template void TTSQLParser<D>::ReadColumnList(TOwnedNamedList<TFldData>*, bool);                                  \
  template TConstraintType TTSQLParser<D>::ConstraintTypeOfWord() const;                                     \
  template void TTSQLParser<D>::ReadClusteredWord(TCtrData&);                                                \
  template void TTSQLParser<D>::KeyColumnsNotNull(const TCtrData&, TTblData*, const std::string&);           \
  template void TTSQLParser<D>::ReadReferentialActions(TCtrData&);                                           \
  template TUDAction TTSQLParser<D>::ReadFKAction();                                                         \
  template void TTSQLParser<D>::ReadIdentityNotFor(TFldData&);                                               \
  template void TTSQLParser<D>::ReadWithCheckAdd(bool&, bool&);                                              \
  template void TTSQLParser<D>::ReadConstraintSwitch();                                                      \
  template TDBFieldType TTSQLParser<D>::FieldTypeOfWord();                                                   \
  template bool TTSQLParser<D>::ReadLockScheme();                                                            \
  template void TTSQLParser<D>::ReadComputedBody(TFldData&, TDbObj*);                                        \
  template bool TTSQLParser<D>::ReadTypeAfterTimestampName(TFldData&, const std::string&, bool);             \
  template void TTSQLParser<D>::ReadTypeSize(TFldData&);                                                     \
  template void TTSQLParser<D>::ReadColumnAttributes(TFldData&, bool);                                       \
  template void TTSQLParser<D>::ReadWithCheckConstraints(const std::function<bool(bool, bool)>&);
// Each shared reader defined above needs its line in the macro, or the dialects' files that call
// it do not link.
QOR_TSQL_TABLE_READERS(TMSSQLParser)
QOR_TSQL_TABLE_READERS(TASEParser)
#undef QOR_TSQL_TABLE_READERS

}  // namespace qor
