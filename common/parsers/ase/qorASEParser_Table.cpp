// Sybase ASE tables: CREATE TABLE's lock scheme, storage options and
// segment, columns and data types, the bodies of column and table
// constraints and ALTER TABLE. CREATE TABLE itself, a constraint's name and
// column lists are read by the shared Transact-SQL reader (tsql/).
#include "model/kinds/qorComp_Dmn.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

namespace {

using T = TDBFieldType;

bool ASEKeyType(TConstraintType aType) { return aType == TConstraintType::ctPKey || aType == TConstraintType::ctUnique; }

}  // namespace

// ---- CREATE TABLE's clauses ---------------------------------------------------------

void TASEParser::ReadTableClauses(TTblData& aTable) {
  if (ReadLockScheme()) NextSym();
  if (Sy == syWith) {
    // Storage options (max_rows_per_page = 0, exp_row_size = 1,
    // reservepagegap = 0, identity_gap = 10, dml_logging = full): the
    // server's placement of rows, which the model does not compare.
    NextSym();
    for (;;) {
      Check(syIdent);
      NextCheck(syEqual);
      NextSym();
      if (Sy == syIdent || Sy == syIntegerValue || Sy == syFloatValue || Sy == syStringValue || Sy >= syFirstResWord)
        NextSym();
      else
        ErrMsg("Missing: value of the storage option");
      if (Sy != syComma) break;
      NextSym();
    }
  }
  aTable.FileGroup = ParseFileGroup();
}

// ---- columns and data types --------------------------------------------------------

void TASEParser::ReadColumnDef(TTblData* aTable, bool aAdd) {
  std::unique_ptr<TFldData> owned;
  TFldData* fld = ReadColumnName(aTable, owned);
  if (Sy == syAs || Sy == syCompute) {
    ReadComputedBody(*fld, aTable);
    // Whether the value is stored is not compared: the update script of
    // the dialect does not write it.
    if (IsWord("MATERIALIZED")) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
      MustBe("MATERIALIZED");
      NextSym();
    }
  } else {
    fColumnNullWord = false;
    ReadDataType(fld, aAdd, true);
    // Without NULL or NOT NULL the server gives a column its user type's
    // nullability, and a column of a base type NOT NULL unless the database
    // allows nulls by default: a script that relies on this reads as the
    // database it builds.
    if (!fColumnNullWord && !fld->Identity && Objs) {
      if (fld->FieldType == T::iftDomain) {
        if (const TDmnData* dmn = Objs->GetDomain(fld->DomainName)) fld->Nullable = dmn->fData->Nullable;
      } else {
        fld->Nullable = Objs->ASEServerOptions().ASEDatabaseOptions().ASEDBOptions.Contains(
            TASEDBOption::asedboAllowNullsByDefault);
      }
    }
  }
  // After a duplicate the column stays owned here and goes with it.
}

std::span<const TTSQLTypeWord> TASEParser::OwnTypeWords() {
  // unichar, univarchar and unitext hold UTF-16 where nchar, nvarchar and
  // text hold the national character set: the model has one type for both.
  static constexpr TTSQLTypeWord kWords[] = {
      {"UNICHAR", T::iftNChar}, {"UNIVARCHAR", T::iftNVarChar}, {"UNITEXT", T::iftNText}};
  return kWords;
}

void TASEParser::ReadDataType(TFldData* aColumn, bool aAdd, bool aAllowAs) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  TFldData* fld = aColumn;
  if (Sy == syIdent && SameText(Ident, "JAVA")) {
    // java.lang.Class: a Java class as the column's type.
    fld->JavaLang = true;
    NextCheck(syPeriod);
    NextSym();
    MustBe("LANG");
    NextCheck(syPeriod);
    NextCheck(syIdent);
    fld->EditRare().JavaLangType = Ident;
    NextSym();
    if (Sy == syLParen) ReadPrecision(fld);
  } else {
    const std::string word = Ident;
    if (Sy == syIdent && SameText(Ident, "UNSIGNED")) {
      // unsigned int, unsigned smallint, unsigned bigint.
      fld->Unsigned = true;
      NextSym();
    }
    fld->FieldType = FieldTypeOfWord();
    fld->Unicode = Sy == syIdent && (SameText(Ident, "UNICHAR") || SameText(Ident, "UNIVARCHAR") ||
                                     SameText(Ident, "UNITEXT"));
    if (fld->Unsigned && fld->FieldType != T::iftInteger && fld->FieldType != T::iftSmallInt &&
        fld->FieldType != T::iftBigInt)
      ErrMsg("Must be: INT / SMALLINT / BIGINT");
    UnknownTypeAsDomain(*fld);
    NextSym();
    if (ReadTypeAfterTimestampName(*fld, word, aAdd)) return;
    if (aAllowAs && Sy == syAs) {
      ReadComputedBody(*fld, fld->OwnObj.get());
    } else {
      if (!ReadVarying(*fld) && Sy == syPrecision && fld->FieldType == T::iftDouble) {
        fld->FieldType = T::iftDoublePrecision;
        NextSym();
      }
      // FLOAT without a precision is kept as REAL.
      ReadTypeSize(*fld);
      // ASE's sysname is a varchar of the server's own length, which its
      // scripts may write (sysname(30)): the type is the same without it.
      if (fld->FieldType == T::iftSysName && Sy == syLParen) {
        TFldData length(Objs, nullptr);
        length.FieldType = T::iftVarchar;
        ReadCharLength(length);
      }
    }
  }
  ReadColumnAttributes(*fld, aAdd);
}

std::string TASEParser::ParseDefaultExpr() {
  const std::int32_t start = SyBegPos;
  ReadSimpleExpression(nullptr);
  return TextFrom(start);
}

// ---- constraints ------------------------------------------------------------------------------

void TASEParser::ReadConstraintClause(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTable) {
  switch (Sy) {
    case syDefault:
      if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
      aCtr->SetctType(TConstraintType::ctDefault);
      aCtr->SetBody(ReadParenthesized());
      NextSym();
      if (Sy == syFor) {
        NextSym();
        std::string column;
        ReadSimpleName(column);
        aCtr->Flds.Add(column, nullptr);
      }
      break;
    case syPrimary: case syForeign: case syUnique: case syReferences:
      if (!ReadKeyKind(aCtr)) return;
      break;
    case syCheck:
      if (!aCtr) aCtr = std::make_unique<TCtrData>(Objs);
      aCtr->SetctType(TConstraintType::ctCheck);
      // The condition is read as one, so that what the server refuses in it
      // is refused here too; its text is what the model keeps.
      NextCheck(syLParen);
      {
        const std::int32_t start = SyBegPos;
        NextSym();
        ReadExpression(aTable);
        Check(syRParen);
        NextSym();
        aCtr->SetBody(TextFrom(start));
      }
      break;
    default:
      ErrMsg("Unknown constraint declaration (PRIMARY/FOREIGN/UNIQUE).");
      return;
  }
  const TConstraintType type = ReadConstraintColumns(*aCtr);
  if (ASEKeyType(type)) {
    KeyColumnsNotNull(*aCtr, aTable, aCtr->TblName());
    if (Sy == syOn) {
      // The key's index placed on a segment.
      NextSym();
      NextSym();
    }
  }
  if (type == TConstraintType::ctFKey) {
    Accept(syReferences);
    ReadQualifiedName();
    aCtr->SetRefTblName(IdentObjName);
    if (Sy == syLParen) {
      ReadColumnList(&aCtr->RefFlds, true);
    } else if (Objs) {
      // Without a list the key of the referenced table is meant: its
      // primary key, else its first unique constraint.
      const TCtrData* key = nullptr;
      for (TConstraintType want : {TConstraintType::ctPKey, TConstraintType::ctUnique}) {
        for (const auto& e : Objs->Ctr) {
          const TCtrData* c = e.Obj.get();
          if (c && c->ctType() == want && SameText(c->TblName(), aCtr->RefTblName())) {
            key = c;
            break;
          }
        }
        if (key) break;
      }
      if (key)
        for (const auto& e : key->Flds) aCtr->RefFlds.Add(e.Name, nullptr);
    }
    ReadReferentialActions(*aCtr);
  }
  if (Sy == syWith) {
    NextSym();
    if (Sy == syFillFactor) {
      NextCheck(syEqual);
      NextCheck(syIntegerValue);
      aCtr->EditRare().FillFactor = IntVal;
      NextSym();
    } else if (Sy == syLParen) {
      NextSym();
      if (IsWord("IGNORE_DUP_KEY")) {
        NextCheck(syEqual);
        NextSym();
        NextSym();
      } else {
        ErrMsg("Unknown WITH-option for index-keys");
      }
      Accept(syRParen);
    } else if (IsWord("MAX_ROWS_PER_PAGE") || IsWord("RESERVEPAGEGAP")) {
      // The index's page use: not compared.
      NextCheck(syEqual);
      NextCheck(syIntegerValue);
      NextSym();
    } else {
      ErrMsg("Unknown WITH-option for constraint");
    }
  }
  if (std::string group = ParseFileGroup(); !group.empty()) aCtr->EditRare().FileGroup = group;
  aCtr->ASECheckSysName();
  if (LogListened()) DoLogNextLine("Constraint: " + aCtr->Def());
  if (aAdd) AddObj(aCtr);
}

std::string TASEParser::ParseFileGroup() {
  std::string group;
  if (Sy == syOn) ReadFileGroupName(group);
  // The segment named default is where a table goes without ON.
  if (SameText(group, "default")) group.clear();
  if (Objs && Objs->ASEServerOptions().ASECompareOptions().IgnoreFileGroup) group.clear();
  return group;
}

// ---- ALTER TABLE ------------------------------------------------------------------------------

void TASEParser::ParseAlterTable() {
  Accept(syTable);
  ReadQualifiedName();
  const std::string name = IdentObjName;
  TTblData* table = Objs ? Objs->GetTable(name) : nullptr;
  auto newCtr = [&] {
    auto ctr = std::make_unique<TCtrData>(Objs);
    ctr->SetTblName(name);
    return ctr;
  };
  switch (Sy) {
    case syAdd:
      NextSym();
      for (;;) {
        if (SkipPlaceholders()) break;
        if (Sy == syIdent) {
          ReadColumnDef(table, true);
        } else if (Sy == syConstraint) {
          ReadNamedConstraint(true, nullptr, table, nullptr, false, false);
        } else if (Sy == syDefault || Sy == syPrimary || Sy == syForeign || Sy == syUnique || Sy == syCheck) {
          auto ctr = newCtr();
          if (Sy == syCheck) ctr->SetctType(TConstraintType::ctCheck);
          ReadConstraintClause(true, std::move(ctr), table);
        } else {
          ErrMsg("Unknown ALTER TABLE ... ADD element");
          SkipTo({syEOF, syTerminator});
          break;
        }
        if (Sy != syComma) break;
        NextSym();
      }
      break;
    case syDrop:
      NextSym();
      if (Sy == syConstraint) {
        NextSym();
        std::string ctr;
        ReadSimpleName(ctr);
        if (table && Objs) DropTableConstraint(*Objs, *table, ctr);
      } else if (Sy == syIdent || Sy == syColumn) {
        // ASE drops columns without the word COLUMN, several at a time.
        if (Sy == syColumn) NextSym();
        for (;;) {
          std::string column;
          ReadSimpleName(column);
          if (table && Objs) DropTableColumn(*Objs, *table, column);
          if (Sy != syComma) break;
          NextSym();
        }
      } else {
        ErrMsg("Unknown ALTER TABLE ... DROP statement");
        NextSym();
      }
      break;
    case syWith:
      ReadWithCheckConstraints([&](bool aCheck, bool aNoCheck) {
        if (Sy == syConstraint) {
          ReadNamedConstraint(true, nullptr, table, nullptr, aCheck, aNoCheck);
        } else if (Sy == syPrimary || Sy == syForeign || Sy == syUnique) {
          auto ctr = newCtr();
          ctr->WithCheck = aCheck;
          ctr->WithNoCheck = aNoCheck;
          ReadConstraintClause(true, std::move(ctr), table);
        } else {
          return false;
        }
        return true;
      });
      break;
    case syCheck: case syNoCheck:
      ReadConstraintSwitch();
      break;
    default:
      if (IsWord("MODIFY")) {
        // MODIFY column type [NULL | NOT NULL] [, ...]: each column takes its
        // new type, and its nullability where it is written.
        NextSym();
        for (;;) {
          std::string column;
          ReadSimpleName(column);
          TFldData scratch(Objs, table);
          scratch.SetObjName(column);
          fColumnNullWord = false;
          ReadDataType(&scratch, false, true);
          if (TFldData* fld = table ? table->Flds.FindObject(column) : nullptr)
            ReplaceColumnType(*fld, scratch, fColumnNullWord);
          if (Sy != syComma) break;
          NextSym();
        }
        break;
      }
      if (IsWord("LOCK") || IsWord("REPLACE") || IsWord("PARTITION") ||
          IsWord("UNPARTITION")) {
        PassOver("ALTER TABLE ... " + AnsiUpperCase(Ident));
        break;
      }
      ErrMsg("Unknown ALTER TABLE statement.");
      NextSym();
      break;
  }
}

}  // namespace qor
