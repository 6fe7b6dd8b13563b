// MS SQL Server tables: CREATE TABLE's lock scheme and filegroup, columns
// and data types, the bodies of column, table and default constraints,
// index options, XML indexes and ALTER TABLE. CREATE TABLE itself, a
// constraint's name and column lists are read by the shared Transact-SQL
// reader (tsql/).
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

namespace {

using T = TDBFieldType;

}  // namespace

// ---- CREATE TABLE's clauses ---------------------------------------------------------

void TMSSQLParser::ReadTableClauses(TTblData& aTable) {
  if (ReadLockScheme()) {
    NextCheck(syOn);
    NextCheck(syStringValue);
    NextSym();
  }
  aTable.FileGroup = ReadFileGroup();
}

// ---- columns and data types --------------------------------------------------------

void TMSSQLParser::ReadColumnDef(TTblData* aTbl, bool aAdd) {
  std::unique_ptr<TFldData> owned;
  TFldData* fld = ReadColumnName(aTbl, owned);
  if (Sy == syAs) {
    ReadComputedBody(*fld, aTbl);
    if (IsWord("PERSISTED")) {
      fld->Persisted = true;
      NextSym();
    }
    ReadColumnAttributes(*fld, aAdd);
  } else {
    ReadDataType(fld, aAdd, true);
  }
  // After a duplicate the column stays owned here and goes with it.
}

std::span<const TTSQLTypeWord> TMSSQLParser::OwnTypeWords() {
  // The date and time types of SQL Server 2008 and later. A script carries no
  // server version, so it is read with the syntax of every version; the
  // version decides only what an update script writes.
  static constexpr TTSQLTypeWord kWords[] = {
      {"XML", T::iftXml}, {"DATETIMEOFFSET", T::iftDateTimeOffset}, {"DATETIME2", T::iftDateTime2}};
  return kWords;
}

void TMSSQLParser::ReadDataType(TFldData* aFld, bool aAdd, bool aComputed) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  const std::string word = Ident;
  aFld->FieldType = FieldTypeOfWord();
  UnknownTypeAsDomain(*aFld);
  NextSym();
  if (Sy == syPeriod) {
    NextCheck(syIdent);
    aFld->EditRare().DomainSchema = aFld->DomainName;
    aFld->DomainName = NameCase(Ident);
    NextSym();
  }
  if (ReadTypeAfterTimestampName(*aFld, word, aAdd)) return;
  if (aComputed && Sy == syAs) {
    ReadComputedBody(*aFld, aFld->OwnObj.get());
    if (IsWord("PERSISTED")) {
      aFld->Persisted = true;
      NextSym();
    }
    ReadColumnAttributes(*aFld, aAdd);
    return;
  }
  // Types of two words.
  if (!ReadVarying(*aFld) && Sy == syPrecision && aFld->FieldType == T::iftDouble) {
    aFld->FieldType = T::iftFloat;
    aFld->Precision = 53;
    aFld->Scale = 0;
    NextSym();
  }
  switch (aFld->FieldType) {
    case T::iftFloat: aFld->Precision = 53; break;
    case T::iftTime: case T::iftDateTime2: case T::iftDateTimeOffset: aFld->Precision = 7; break;
    default: break;
  }
  ReadTypeSize(*aFld);
  if (aFld->FieldType == T::iftXml && Sy == syLParen) {
    Accept(syLParen);
    std::string kind;
    if (IsWord("CONTENT") || IsWord("DOCUMENT")) {
      kind = AnsiUpperCase(Ident) + " ";
      NextSym();
    }
    ReadObjName();
    aFld->EditRare().XmlBody = "(" + kind + (IdentUsrName.empty() ? "" : QuoteIdent(IdentUsrName) + ".") +
                               QuoteIdent(IdentObjName) + ")";
    Accept(syRParen);
  }
  ReadColumnAttributes(*aFld, aAdd);
}

void TMSSQLParser::ColumnDefaultRead(TFldData& aFld, TTblData* aTable, bool aAdd) {
  const std::string value = aFld.DefValue();
  if (value.empty()) return;
  // A column default lives in a default constraint of its own.
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctDefault);
  ctr->SetTblName(aFld.OwnName);
  if (aTable) ctr->SetSchema(aTable->Schema());
  ctr->Flds.Add(aFld.ObjName(), nullptr);
  ctr->SetBody(!value.empty() && value[0] == '(' ? value : "(" + value + ")");
  aFld.SetDefValue("");
  // A temporary table or a table variable is no part of the model,
  // and neither are its defaults.
  if (aAdd && Objs) Objs->AddObj(std::move(ctr));
}

void TMSSQLParser::ColumnCollationRead(TFldData& aFld) {
  if (Objs && aFld.Collation() == AnsiUpperCase(Objs->MSSQLServerOptions().Collation)) aFld.SetCollation({});
}

void TMSSQLParser::MaxLengthRead() { ShowsVersion(TMSSQLServerVersionType::st_MSSQL2005); }

std::string TMSSQLParser::ReadDefaultText(TDbObj* aOwner) {
  const std::int32_t start = SyBegPos;
  ReadSimpleExpression(aOwner);
  return RemoveDoubleParens(TextFrom(start));
}

std::string TMSSQLParser::ReadFileGroup() {
  std::string group;
  if (Sy == syOn) {
    ReadFileGroupName(group);
    if (Sy == syLParen) {
      // ON scheme(column): a partition scheme, which the model has no place
      // for; the object is written without it.
      NextCheck(syIdent);
      NextCheck(syRParen);
      NextSym();
      WrnMsg("Not compared: partition scheme " + group);
      group.clear();
    }
  }
  if (IsWord("TEXTIMAGE_ON")) {
    NextSym();
    if (Sy == syDefault)
      NextSym();
    else
      ReadUnqualifiedName();
  }
  if (Objs && Objs->MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup) group.clear();
  return group;
}

// ---- constraints ------------------------------------------------------------------------------

void TMSSQLParser::ReadConstraintClause(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTbl) {
  switch (Sy) {
    case syDefault:
      aCtr->SetctType(TConstraintType::ctDefault);
      NextSym();
      aCtr->SetBody(ReadDefaultText(aCtr.get()));
      if (Sy == syFor) {
        NextSym();
        const std::string column = ReadUnqualifiedName();
        aCtr->Flds.Add(column, nullptr);
      }
      if (Sy == syWith) {
        NextCheck(syValues);
        NextSym();
      }
      break;
    case syPrimary: case syForeign: case syUnique: case syReferences:
      if (!ReadKeyKind(aCtr)) return;
      break;
    case syCheck: {
      aCtr->SetctType(TConstraintType::ctCheck);
      while (IsBlank(ch) && !AtEnd()) NextCh();
      if (ch != '(') {
        NextSym();
        if (Sy == syNot) {
          NextCheck(syFor);
          NextCheck(syReplication);
          aCtr->NotForReplication = true;
        }
      }
      aCtr->SetBody(RemoveDoubleParens(ReadParenthesized()));
      NextSym();
      break;
    }
    default:
      ErrMsg("Unknown constraint declaration (PRIMARY/FOREIGN/UNIQUE).");
      if (!aCtr) return;
      break;
  }
  if (!aCtr) return;
  const TConstraintType type = ReadConstraintColumns(*aCtr);
  if (type == TConstraintType::ctPKey || type == TConstraintType::ctUnique)
    KeyColumnsNotNull(*aCtr, aTbl, QualifiedName(aCtr->Schema(), aCtr->TblName()));
  if (type == TConstraintType::ctFKey) {
    Accept(syReferences);
    ReadObjName();
    aCtr->SetRefTblName(IdentObjName);
    aCtr->SetRefSchema(IdentUsrName.empty() ? aCtr->Schema() : IdentUsrName);
    if (Sy == syLParen || Sy == syIdent) ReadColumnList(&aCtr->RefFlds, true);
    ReadReferentialActions(*aCtr);
    if (Sy == syNot) {
      NextCheck(syFor);
      NextCheck(syReplication);
      NextSym();
      aCtr->NotForReplication = true;
    }
  }
  // The rare part is made only for what the statement writes: most keys
  // carry neither options nor (besides a primary key's) a filegroup.
  if (Sy == syWith) ReadIndexOptions(&aCtr->EditRare().IndexOptions);
  if (std::string group = ReadFileGroup(); !group.empty()) aCtr->EditRare().FileGroup = group;
  aCtr->MSSQLCheckSysName();
  if (LogListened()) DoLogNextLine("Constraint: " + aCtr->Def());
  if (aAdd) AddObj(aCtr);
}

void TMSSQLParser::ReadIndexOptions(TIndexOptions* aOptions) {
  if (!aOptions || Sy != syWith) return;
  aOptions->Clear();
  NextSym();
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  for (;;) {
    bool* flag = nullptr;
    if (IsWord("IGNORE_DUP_KEY")) flag = &aOptions->IgnoreDupKey;
    else if (IsWord("SORT_IN_TEMPDB")) flag = &aOptions->SortInTempDb;
    else if (IsWord("PAD_INDEX")) flag = &aOptions->PadIndex;
    else if (IsWord("DROP_EXISTING")) flag = &aOptions->DropExisting;
    else if (IsWord("ONLINE")) flag = &aOptions->Online;
    else if (IsWord("ALLOW_ROW_LOCKS")) flag = &aOptions->AllowRowLocks;
    else if (IsWord("ALLOW_PAGE_LOCKS")) flag = &aOptions->AllowPageLocks;
    else if (IsWord("STATISTICS_NORECOMPUTE")) flag = &aOptions->StatisticsNorecompute;
    if (flag) {
      NextCheck(syEqual);
      NextSym();
      *flag = Sy == syOn;
      NextSym();
    } else if (Sy == syFillFactor) {
      NextCheck(syEqual);
      NextCheck(syIntegerValue);
      aOptions->FillFactor = IntVal;
      NextSym();
    } else if (IsDefaultOnlyOption()) {
      // Written by newer tools with the server's default value: nothing to
      // keep, and nothing lost.
    } else {
      ErrMsg("Unknown WITH-option for index-keys");
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (paren) Accept(syRParen);
}

bool TMSSQLParser::IsDefaultOnlyOption() {
  const bool sequentialKey = IsWord("OPTIMIZE_FOR_SEQUENTIAL_KEY");
  if (!sequentialKey && !IsWord("DATA_COMPRESSION")) return false;
  TParseContext saved(this);
  NextSym();
  if (Sy == syEqual) {
    NextSym();
    if ((sequentialKey && Sy == syOff) || (!sequentialKey && IsWord("NONE"))) {
      NextSym();
      return true;
    }
  }
  saved.GotoContext();
  return false;
}

void TMSSQLParser::ReadIndexHead(TIdxData* aIdx) {
  ReadObjName();
  aIdx->SetObjName(IdentObjName);
  Accept(syOn);
  ReadObjName();
  aIdx->TblName = IdentObjName;
  aIdx->SetSchema(IdentUsrName);
  ReadColumnList(&aIdx->Flds, true);
  if (IsWord("INCLUDE")) {
    NextSym();
    ReadColumnList(&aIdx->EditRare().IncludeCols, true);
  }
}

// ---- XML indexes --------------------------------------------------------------------------

void TMSSQLParser::ParseCreateXmlIndex() {
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->Xml = true;
  if (Sy == syPrimary) {
    idx->Primary = true;
    NextSym();
  }
  if (IsWord("XML")) NextSym();
  Accept(syIndex);
  ReadIndexHead(idx.get());
  if (IsWord("USING")) {
    std::string text = "USING XML INDEX ";
    NextSym();
    MustBe("XML");
    NextCheck(syIndex);
    NextSym();
    ReadObjName();
    text += idx->QuoteIdent(IdentObjName);
    if (Sy == syFor) {
      NextSym();
      text += " FOR " + AnsiUpperCase(Ident);
      NextSym();
    }
    if (Sy == syWith) ReadIndexOptions(&idx->EditRare().XmlIndexOptions);
    idx->EditRare().UsingIndex = text;
  }
  if (Sy == syWith) ReadIndexOptions(&idx->EditRare().IndexOptions);
  idx->FileGroup = ReadFileGroup();
  if (LogListened()) DoLogNextLine("Xml index: " + idx->Def());
  if (Objs) Objs->AddObj(std::move(idx));
}

// ---- ALTER TABLE ------------------------------------------------------------------------------

void TMSSQLParser::ParseAlterTable(TDbObj* /*aObj*/) {
  Accept(syTable);
  ReadObjName();
  const std::string owner = IdentUsrName, name = IdentObjName;
  TTblData* table = Objs ? Objs->GetTable(QualifiedName(owner, name)) : nullptr;
  // The columns added to a table the model does not hold are read into a
  // stand-in, so that their constraints still name their table.
  TTblData standIn(Objs);
  standIn.SetSchema(owner);
  standIn.SetObjName(name);
  auto newConstraint = [&] {
    auto ctr = std::make_unique<TCtrData>(Objs);
    ctr->SetTblName(name);
    ctr->SetSchema(owner);
    return ctr;
  };
  // The word after the current one, without moving: the actions of ALTER
  // and DROP end where the next statement of the batch begins.
  auto nextSymbol = [this] {
    TParseContext saved(this);
    NextSym();
    const std::uint8_t next = Sy;
    saved.GotoContext();
    return next;
  };
  for (;;) {
    if ((Sy == syAlter && nextSymbol() != syColumn) ||
        (Sy == syDrop && [&] {
          const std::uint8_t next = nextSymbol();
          return next >= syFirstResWord && next != syColumn && next != syConstraint;
        }())) {
      break;
    }
    if (Sy == syAdd) {
      NextSym();
      for (;;) {
        if (Sy == syIdent) {
          if (SkipPlaceholders()) break;
          // The column joins a known table; on an unknown one it is read only.
          ReadColumnDef(table ? table : &standIn, true);
        } else if (Sy == syConstraint) {
          ReadNamedConstraint(true, newConstraint(), table, nullptr, false, false);
        } else if (Sy == syDefault || Sy == syPrimary || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
          ReadConstraintClause(true, newConstraint(), nullptr);
        } else {
          SkipTo({syEOF, syTerminator});
          break;
        }
        if (Sy != syComma) break;
        NextSym();
      }
    } else if (Sy == syAlter) {
      NextCheck(syColumn);
      NextCheck(syIdent);
      TFldData scratch(Objs, table);
      scratch.SetObjName(Ident);
      if (FieldTypeOfWord() == TDBFieldType::iftUnknown) NextSym();
      ReadDataType(&scratch, table != nullptr, false);
      // The column takes its new type, and its nullability: the server
      // makes a column altered without NOT NULL nullable.
      if (TFldData* fld = table ? table->Flds.FindObject(scratch.ObjName()) : nullptr)
        ReplaceColumnType(*fld, scratch, true);
    } else if (Sy == syDrop) {
      NextSym();
      // DROP COLUMN [IF EXISTS] a [, b ...] | DROP CONSTRAINT [IF EXISTS] c [, d ...].
      auto ifExists = [this] {
        if (Sy != syIf) return;
        NextCheck(syExists);
        NextSym();
      };
      if (Sy == syColumn) {
        NextSym();
        ifExists();
        for (;;) {
          const std::string column = ReadUnqualifiedName();
          if (table && Objs) DropTableColumn(*Objs, *table, column);
          if (Sy != syComma) break;
          NextSym();
        }
      } else if (Sy == syConstraint) {
        NextSym();
        ifExists();
        for (;;) {
          const std::string constraint = ReadUnqualifiedName();
          if (table && Objs) DropTableConstraint(*Objs, *table, constraint);
          if (Sy != syComma) break;
          NextSym();
        }
      } else {
        ErrMsg("Unknown ALTER TABLE ... DROP statement");
        NextSym();
      }
    } else if (IsWord("ENABLE") || IsWord("DISABLE")) {
      ParseEnableTrigger();
    } else if (Sy == syWith) {
      ReadWithCheckConstraints([&](bool aCheck, bool aNoCheck) {
        if (Sy == syConstraint) {
          ReadNamedConstraint(true, newConstraint(), table, nullptr, aCheck, aNoCheck);
        } else if (Sy == syPrimary || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
          // A constraint without a name keeps no WITH CHECK / NOCHECK here.
          auto ctr = std::make_unique<TCtrData>(Objs);
          ctr->SetTblName(table ? table->ObjName() : owner + "." + name);
          ReadConstraintClause(true, std::move(ctr), nullptr);
        } else {
          return false;
        }
        return true;
      });
    } else if (Sy == sySet && nextSymbol() == syLParen) {
      // SET (LOCK_ESCALATION = ...): a storage setting the model does not hold.
      NextSym();
      NextSym();
      SkipQuery();
      Accept(syRParen);
    } else if (Sy == syCheck || Sy == syNoCheck) {
      ReadConstraintSwitch();
    } else if (IsWord("SWITCH") || IsWord("REBUILD")) {
      // Moving a partition's rows and rebuilding change no structure.
      NextSym();
      SkipClauses();
    } else {
      // A word no statement begins with (a procedure is called without
      // EXEC only first in its batch) is an action this reader does not
      // know: never passed over while the table keeps what it dropped.
      if (Sy == syIdent && !IsStatementWord()) {
        ErrMsg("Unknown ALTER TABLE action: " + Ident);
        SkipTo({syEOF, syTerminator});
      }
      break;
    }
  }
  IdentUsrName = owner;
  IdentObjName = name;
}

}  // namespace qor
