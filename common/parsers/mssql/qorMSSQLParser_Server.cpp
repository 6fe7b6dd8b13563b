// MS SQL Server DDL beyond tables: indexes and full-text indexes, user
// types, schemas, sequences, XML schema collections and the database itself,
// which fill the model; and the security and Service Broker statements
// (assemblies, message types, contracts, queues, services, certificates,
// logins, users, roles, full-text catalogs), which are read and checked but
// create nothing.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// ---- indexes ----------------------------------------------------------------------------

void TMSSQLParser::ParseCreateIndex(bool aUnique, bool aClustered) {
  Accept(syIndex);
  auto idx = std::make_unique<TIdxData>(Objs);
  // UNIQUE and CLUSTERED stand before the word INDEX, so the caller has already read them and
  // passes them in.
  idx->Unique = aUnique;
  idx->Clustered = aClustered;
  ReadIndexHead(idx.get());
  if (Sy == syWhere) {
    NextSym();
    // Taken after WHERE, so the stored condition leaves the keyword out: WHERE qty > 0 gives text
    // that begins at qty.
    const std::int32_t start = SyBegPos;
    ReadExpression(idx.get());
    idx->EditRare().WhereCond = TextFrom(start);
  }
  // An index without options makes no rare part: most indexes have none.
  if (Sy == syWith) ReadIndexOptions(&idx->EditRare().IndexOptions);
  idx->FileGroup = ReadFileGroup();
  // Def() writes out the whole index definition, which is wasted work when nobody listens to the
  // log.
  if (LogListened()) DoLogNextLine("Index: " + idx->Def());
  stDbObj = TDbObject::dboIndex;
  stDbOper = TDbOperation::odbCreate;
  // The name is copied before AddObj receives the pointer that owns the index.
  stObjName = idx->ObjName();
  AddObj(idx);
}

void TMSSQLParser::ParseCreateFullTextIndex() {
  Check(syIndex);
  NextSym();
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->FullText = true;
  Accept(syOn);
  ReadObjName();
  // ReadObjName leaves its result in shared fields, so the table and schema are copied out before
  // further names are read.
  idx->TblName = IdentObjName;
  idx->SetSchema(IdentUsrName);
  if (Sy == syLParen) ReadColumnList(&idx->Flds, true);
  if (Sy == syKey) {
    NextSym();
    Accept(syIndex);
    idx->EditRare().KeyIndex = ReadUnqualifiedName();
  }
  if (Sy == syOn) {
    NextSym();
    // The catalog clause comes as a bare name, or in parentheses with a file group before or after
    // the catalog: (cat, FILEGROUP fg) and (FILEGROUP fg, cat) fill the same two fields. A closing
    // parenthesis is asked for only if one was opened.
    const bool paren = Sy == syLParen;
    if (paren) NextSym();
    if (IsWord("FILEGROUP")) {
      NextSym();
      idx->EditRare().CatalogFileGroup = ReadUnqualifiedName();
      if (Sy == syComma) {
        NextSym();
        idx->EditRare().CatalogName = ReadUnqualifiedName();
      }
    } else {
      idx->EditRare().CatalogName = ReadUnqualifiedName();
      if (Sy == syComma) {
        NextSym();
        MustBe("FILEGROUP");
        NextSym();
        idx->EditRare().CatalogFileGroup = ReadUnqualifiedName();
      }
    }
    if (paren) Accept(syRParen);
  }
  if (Sy == syWith) ReadFullTextIndexOptions(idx.get());
  stDbObj = TDbObject::dboIndex;
  stDbOper = TDbOperation::odbCreate;
  // A full-text index has no name of its own, so the statement is identified by its table and
  // columns in brackets.
  stObjName = "[" + idx->TblName + ": " + idx->FieldsSeq() + "]";
  AddObj(idx);
}

void TMSSQLParser::ReadFullTextIndexOptions(TIdxData* aIdx) {
  NextSym();
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  // EditRare is called once and the reference is kept for the whole loop. The caller comes here
  // only after seeing WITH, so an index without options does not get a rare part from this method.
  TFullTextIndexOptions& options = aIdx->EditRare().FullTextIndexOptions;
  // The equals sign is optional after each option, so CHANGE_TRACKING AUTO and CHANGE_TRACKING =
  // AUTO are read alike.
  auto skipEqual = [this] {
    if (Sy == syEqual) NextSym();
  };
  for (;;) {
    if (IsWord("CHANGE_TRACKING")) {
      NextSym();
      skipEqual();
      // OFF arrives as a keyword symbol and AUTO and MANUAL as words, so OFF is written out by
      // hand while the other two are taken from Ident and upper-cased: auto is stored as AUTO.
      if (Sy == syOff || IsWord("AUTO") || IsWord("MANUAL"))
        options.ChangeTracking = AnsiUpperCase(Sy == syOff ? std::string("OFF") : Ident);
      else
        ErrMsg("Must be: CHANGE TRACKING [=] AUTO / MANUAL / OFF");
      NextSym();
    } else if (IsWord("STOPLIST")) {
      NextSym();
      skipEqual();
      // A stoplist has three outcomes: OFF and SYSTEM each set a flag, and any other name is
      // stored quoted.
      if (Sy == syOff) {
        options.StoplistOff = true;
        NextSym();
      } else if (IsWord("SYSTEM")) {
        options.StoplistSys = true;
        NextSym();
      } else {
        ReadObjName();
        options.StopListName = QuoteIdent(IdentObjName);
      }
    } else if (IsWord("SEARCH")) {
      NextSym();
      MustBe("PROPERTY");
      NextSym();
      MustBe("LIST");
      NextSym();
      skipEqual();
      ReadObjName();
      options.SearchPropertyList = QuoteIdent(IdentObjName);
    } else {
      ErrMsg("Unknown FillText-index option directive");
      NextSym();
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (paren) Accept(syRParen);
}

void TMSSQLParser::ParseCreateFullTextCatalog() {
  NextSym();
  ReadObjName();
  // The clauses from here on are optional and are tried once each in this fixed order. What they
  // say is passed over and not stored.
  if (Sy == syOn) {
    NextSym();
    if (IsWord("FILEGROUP")) {
      NextSym();
      ReadObjName();
    } else {
      ErrMsg("Must be: ON FILEGROUP <filegroup>");
    }
  }
  if (IsWord("PATH")) {
    NextCheck(syStringValue);
    NextSym();
  }
  if (Sy == syWith) NextSym();
  if (Sy == syAs) {
    NextCheck(syDefault);
    NextSym();
  }
  if (Sy == syAuthorization) {
    NextCheck(syIdent);
    NextSym();
  }
}

// ---- types, schemas, sequences, XML schema collections -------------------------------------

void TMSSQLParser::ParseCreateType() {
  MustBe("TYPE");
  NextSym();
  auto dmn = std::make_unique<TDmnData>(Objs);
  dmn->MSSQLType = true;
  ReadObjName();
  dmn->SetObjName(IdentObjName);
  dmn->SetSchema(IdentUsrName);
  // AS TABLE makes a table type and anything else is read as an alias type, where FROM and a base
  // type must follow.
  if (Sy == syAs) {
    // A user table type, the type of table-valued parameters.
    NextCheck(syTable);
    NextSym();
    dmn->SysDataType = "TABLE";
    dmn->fData->FieldType = TDBFieldType::iftTable;
    // The columns of a table type live in a table nested inside the type's field data. It has to
    // exist before the next line, which takes a raw pointer to it for ParseCreateTable to fill;
    // the field data keeps ownership.
    dmn->fData->EditRare().tblData = std::make_unique<TTblData>(Objs);
    ParseCreateTable(dmn->fData->Rare().tblData.get());
  } else {
    Accept(syFrom);
    ReadDataType(dmn->fData.get(), true, false);
  }
  stDbObj = TDbObject::dboDomain;
  stDbOper = TDbOperation::odbCreate;
  stObjName = dmn->ObjName();
  DoLogNextLine("Create type: " + dmn->ObjName());
  if (Objs) Objs->AddObj(std::move(dmn));
}

void TMSSQLParser::ParseCreateSchema() {
  Accept(sySchema);
  auto sch = std::make_unique<TSchData>(Objs);
  // The name may be missing if an owner is given, and the owner may be missing if a name is given.
  // CREATE SCHEMA AUTHORIZATION ann makes the schema ann owned by ann.
  if (Sy != syAuthorization) {
    ReadObjName();
    sch->SetObjName(IdentObjName);
  }
  if (Sy == syAuthorization) {
    NextSym();
    ReadObjName();
    sch->OwnName = IdentObjName;
    if (sch->ObjName().empty()) sch->SetObjName(sch->OwnName);
  }
  // CREATE SCHEMA sales without an owner gets sales as its owner name, so OwnName is filled
  // whenever the schema has a name.
  if (sch->OwnName.empty()) sch->OwnName = sch->ObjName();
  if (Objs) Objs->AddObj(std::move(sch));
}

void TMSSQLParser::ParseCreateSequence() {
  MustBe("SEQUENCE");
  NextSym();
  auto gnr = std::make_unique<TGnrData>(Objs, nullptr);
  // The schema stays apart from the name: sales.s is no dbo.s.
  ReadObjName(TDbObject::dboUnknown, true);
  gnr->SetObjName(IdentObjName);
  gnr->SetSchema(IdentUsrName);
  // Without AS the server makes the sequence a bigint; the options follow
  // with or without it.
  if (Sy == syAs) {
    NextSym();
    ReadDataType(gnr->FldData(), false, false);
  } else {
    gnr->FldData()->FieldType = TDBFieldType::iftBigInt;
  }
  {
    auto number = [this] {
      Check(syIntegerValue);
      // StrVal belongs to the current symbol, so it is copied before the parser moves on. Limits
      // and steps stay text and are not converted to a number type here.
      std::string text = StrVal;
      NextSym();
      return text;
    };
    // The options in any order, as the server takes them; NO MINVALUE and
    // NO MAXVALUE are also read in the form MINVALUE NO MINVALUE.
    for (;;) {
      if (IsWord("START")) {
        NextSym();
        Accept(syWith);
        gnr->StartWith = number();
      } else if (IsWord("INCREMENT")) {
        NextSym();
        Accept(syBy);
        gnr->IncrementBy = number();
      } else if (IsWord("MINVALUE") || IsWord("MAXVALUE")) {
        // Remembered before moving on, because IsWord tests the current symbol and both words
        // share the code below.
        const bool min = IsWord("MINVALUE");
        NextSym();
        if (IsWord("NO")) {
          NextSym();
          MustBe(min ? "MINVALUE" : "MAXVALUE");
          NextSym();
          (min ? gnr->NoMinValue : gnr->NoMaxValue) = true;
        } else if (min) {
          gnr->MinValue = number();
        } else {
          gnr->SetMaxValue(number());
        }
      } else if (IsWord("CYCLE")) {
        gnr->Cycle = true;
        NextSym();
      } else if (IsWord("NO")) {
        // NO is followed by the word it switches off. A word that is none of the four is reported
        // through MustBe and then passed.
        NextSym();
        if (IsWord("CYCLE"))
          gnr->Cycle = false;
        else if (IsWord("CACHE"))
          gnr->SetNoCache(true);
        else if (IsWord("MINVALUE"))
          gnr->NoMinValue = true;
        else if (IsWord("MAXVALUE"))
          gnr->NoMaxValue = true;
        else
          MustBe("CYCLE");
        NextSym();
      } else if (IsWord("CACHE")) {
        NextSym();
        // The number is optional: a bare CACHE sets nothing, and the loop goes on with the next
        // option.
        if (Sy == syIntegerValue || Sy == syMinus || Sy == syPlus) gnr->SetCache(number());
      } else {
        // Options have no separator between them, so the first symbol that starts none of them
        // ends the list.
        break;
      }
    }
  }
  if (Objs) Objs->AddObj(std::move(gnr));
}

void TMSSQLParser::ParsePassedOver(const std::string& aWhat, bool aOnTable) {
  // At the name (ALL for ALTER INDEX ALL ON t); an index names its table.
  if (Sy == syAll)
    NextSym();
  else
    ReadObjName();
  // ALTER INDEX ix ON t names the index first and its table after ON; other kinds of object have
  // only the name.
  if (aOnTable) {
    Accept(syOn);
    ReadObjName();
  }
  SkipClauses();
  // The user is told, because a difference made by this statement will not show in the comparison.
  WrnMsg("Not compared: " + aWhat + " statement passed over");
}

void TMSSQLParser::SkipClauses() {
  // The clauses up to the statement's end: words, values and parenthesized
  // lists. WITH and SET start options here; any other keyword that starts a
  // statement ends this one, so a missing ";" loses nothing.
  while (Sy != syEOF && Sy != syTerminator && Sy != sySemicolon) {
    // A parenthesized list is passed as a whole, so a keyword inside it cannot be mistaken for the
    // start of the next statement.
    if (Sy == syLParen) {
      NextSym();
      SkipQuery();
      Accept(syRParen);
      // The symbol after the closing parenthesis may itself end the statement, so it goes back
      // through the loop's tests and is not skipped.
      continue;
    }
    // Plain words are let through so that options such as REBUILD do not stop the scan. In ALTER
    // INDEX ix ON t REBUILD WITH (...) SELECT ..., the scan passes REBUILD, WITH and the list, and
    // stops at SELECT.
    if (IsStatementStart() && Sy != syIdent && Sy != syWith && Sy != sySet) break;
    NextSym();
  }
}

void TMSSQLParser::ParseCreateXml() {
  MustBe("XML");
  NextSym();
  if (Sy == sySchema) {
    NextSym();
    MustBe("COLLECTION");
    NextSym();
    auto dmn = std::make_unique<TDmnData>(Objs);
    // The collection is stored as a domain; this type text is what tells it from an alias type or
    // a table type.
    dmn->SysDataType = "XML SCHEMA COLLECTION";
    ReadObjName();
    dmn->SetObjName(IdentObjName);
    dmn->SetSchema(IdentUsrName);
    Accept(syAs);
    // Only a string literal is expected as the schema text. It is taken from StrVal on the next
    // line, before NextSym replaces it.
    Check(syStringValue);
    dmn->SetBody(StrVal);
    NextSym();
    if (Objs) Objs->AddObj(std::move(dmn));
  } else if (Sy == syIndex) {
    // INDEX is still the current symbol here; ParseCreateXmlIndex is called without passing it.
    ParseCreateXmlIndex();
  } else {
    ErrMsg("Must be: SCHEMA COLLECTION / INDEX");
    NextSym();
  }
}

// ---- the database ------------------------------------------------------------------------------

void TMSSQLParser::ParseCreateDatabase(TDbObj* aObj) {
  Accept(syDatabase);
  std::string name;
  if (Sy == syStringValue) {
    name = StrVal;
    NextSym();
  } else {
    ReadObjName();
    name = IdentObjName;
  }
  // The name also goes into the connection options, not only into the statement's own record
  // below.
  ConnectionOptions().DatabaseName = name;
  if (IsWord("CONTAINMENT")) {
    NextSym();
    Accept(syEqual);
    if (!IsWord("NONE") && !IsWord("PARTIAL")) ErrMsg("Must be: NONE / PARTIAL");
    NextSym();
  }
  if (Sy == syOn) {
    NextSym();
    if (Sy == syPrimary || Sy == syDefault || Sy == syStringValue) {
      NextSym();
    } else if (Sy == syIdent) {
      std::string first, second, last;
      ReadThreePartName(first, second, last);
    }
    if (Sy == syEqual) {
      NextSym();
      ReadExpression(aObj);
    }
  }
  // Called without a test, since it returns at once when no parenthesis is open. The same reader
  // serves the data files here and the log files after LOG ON.
  ReadDatabaseFiles();
  if (IsWord("LOG")) {
    NextCheck(syOn);
    NextSym();
    ReadDatabaseFiles();
  }
  if (Sy == syCollate) {
    NextCheck(syIdent);
    if (Objs) {
      // The database's collation is recorded for the server and the database alike, in upper case:
      // Latin1_General_CI_AS becomes LATIN1_GENERAL_CI_AS.
      Objs->MSSQLServerOptions().Collation = AnsiUpperCase(Ident);
      Objs->MSSQLServerOptions().MSSQLDatabaseOptions().Collation = AnsiUpperCase(Ident);
    }
    NextSym();
  }
  stType = TStatType::stCreateDb;
  stObjName = name;
  stDbObj = TDbObject::dboDatabase;
  stDbOper = TDbOperation::odbCreate;
}

void TMSSQLParser::ReadDatabaseFiles() {
  // Each round reads one file in parentheses, and a comma after it leads to the next. The
  // properties are checked for form only; none of them is stored.
  while (Sy == syLParen) {
    NextSym();
    for (;;) {
      if (IsWord("NAME")) {
        NextCheck(syEqual);
        NextSym();
        if (Sy == syStringValue) {
          NextSym();
        } else {
          std::string first, second, last;
          ReadThreePartName(first, second, last);
        }
      } else if (IsWord("FILENAME")) {
        NextCheck(syEqual);
        NextCheck(syStringValue);
        NextSym();
      } else if (IsWord("SIZE") || IsWord("MAXSIZE") || IsWord("FILEGROWTH")) {
        NextCheck(syEqual);
        NextSym();
        if (Sy == syIntegerValue) {
          NextSym();
          // The unit is a symbol of its own after the number, a word such as MB or the percent
          // sign: 10MB and 10% are both passed in two steps. A size that is no number, such as
          // UNLIMITED, takes the branch below.
          if (Sy == syIdent || Sy == syPercent) NextSym();
        } else {
          NextSym();
        }
      } else {
        // A word that is no known property ends the list, and the check for the closing
        // parenthesis then meets it.
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
    if (Sy != syComma) break;
    NextSym();
  }
}

void TMSSQLParser::ParseAlterDatabase() {
  Accept(syDatabase);
  std::string name;
  if (Sy == syStringValue) {
    name = StrVal;
    NextSym();
  } else {
    std::string first, second;
    ReadThreePartName(first, second, name);
  }
  // One statement may carry several clauses. Each round reads one, and the first symbol that
  // starts none of them ends the loop.
  for (;;) {
    if (Sy == sySet) {
      NextCheck(syIdent);
      if (IsWord("COMPATIBILITY_LEVEL")) {
        NextCheck(syEqual);
        NextCheck(syIntegerValue);
        NextSym();
      } else if (IsWord("FILESTREAM")) {
        NextCheck(syLParen);
        NextSym();
        if (IsWord("NON_TRANSACTED_ACCESS")) {
          NextCheck(syEqual);
          NextSym();
          // OFF and FULL are keyword symbols while READ_ONLY is an ordinary word, hence the two
          // kinds of test.
          if (Sy != syOff && !IsWord("READ_ONLY") && Sy != syFull) ErrMsg("Must be: OFF / READ_ONLY / FULL");
          NextSym();
        } else if (IsWord("DIRECTORY_NAME")) {
          NextSym();
          if (Sy == syEqual) {
            NextSym();
            NextSym();
          }
        } else {
          ErrMsg("Invalid FILESTREAM option");
          NextSym();
        }
        Accept(syRParen);
      } else if (IsWord("TARGET_RECOVERY_TIME")) {
        // Both the number and its unit are required, as in TARGET_RECOVERY_TIME = 60 SECONDS.
        NextCheck(syEqual);
        NextCheck(syIntegerValue);
        NextSym();
        if (!IsWord("MINUTES") && !IsWord("SECONDS")) ErrMsg("Must be: MINUTES / SECONDS");
        NextSym();
      } else if (IsWord("DELAYED_DURABILITY")) {
        NextCheck(syEqual);
        NextSym();
        if (!IsWord("DISABLED") && !IsWord("ALLOWED") && !IsWord("FORCED"))
          ErrMsg("Myst be: DISABLED | ALLOWED | FORCED");
        NextSym();
      } else {
        // An option and its value: a word, ON, OFF or FULL, also after "="
        // or as a parenthesised list, as scripting tools write them.
        NextSym();
        // RECOVERY SIMPLE has no equals sign and goes straight to its value. An option with
        // nothing after it that looks like a value is accepted as it stands.
        if (Sy == syEqual) NextSym();
        if (Sy == syLParen) {
          NextSym();
          SkipQuery();
          Accept(syRParen);
        } else if (Sy == syIdent || Sy == syOn || Sy == syOff || Sy == syFull || Sy == syIntegerValue) {
          NextSym();
        }
      }
      if (Sy == syWith) {
        // WITH NO_WAIT, WITH ROLLBACK IMMEDIATE, WITH ROLLBACK AFTER n SECONDS.
        NextSym();
        while (Sy == syIdent || Sy == syRollback || Sy == syIntegerValue) NextSym();
      }
    } else if (Sy == syCollate) {
      NextCheck(syIdent);
      if (Objs) Objs->MSSQLServerOptions().MSSQLDatabaseOptions().Collation = Ident;
      NextSym();
    } else if (IsWord("MODIFY")) {
      NextSym();
      if (Sy == syFile) {
        NextCheck(syLParen);
        // The file's properties are not looked at. The end of the text and the terminator also
        // stop the skip, so a missing parenthesis cannot carry it into the next batch.
        SkipTo({syEOF, syTerminator, syRParen});
        Accept(syRParen);
      } else if (IsWord("NAME")) {
        NextCheck(syEqual);
        NextSym();
        NextSym();
      } else {
        ErrMsg("Must be: FILE / NAME");
      }
    } else {
      break;
    }
  }
  // The name the statement was addressed to; a new one given by MODIFY NAME is passed over and
  // does not replace it.
  stObjName = name;
  stDbObj = TDbObject::dboDatabase;
  stDbOper = TDbOperation::odbAlter;
}

// ---- statements that create nothing ---------------------------------------------------------------

void TMSSQLParser::SkipAuthorization() {
  // Does nothing without the clause, so callers need no test of their own. The owner is taken as a
  // single symbol.
  if (Sy != syAuthorization) return;
  NextSym();
  NextSym();
}

void TMSSQLParser::ParseCreateAssembly(TDbObj* aObj) {
  NextSym();
  ReadObjName();
  ReadAssemblyClauses(aObj);
}

// Takes over after the assembly's name. DROP FILE and ADD FILE are clauses of ALTER ASSEMBLY, the
// others are shared with CREATE or belong to it.
void TMSSQLParser::ReadAssemblyClauses(TDbObj* aObj) {
  if (Sy == syAuthorization) {
    NextSym();
    ReadObjName();
  }
  if (Sy == syFrom) {
    NextSym();
    NextSym();
  }
  if (Sy == syWith) {
    do {
      // The same step passes WITH on the first round and the comma on later ones, which is why the
      // loop tests for the comma at its end.
      NextSym();
      if (IsWord("PERMISSION_SET")) {
        NextCheck(syEqual);
        NextCheck(syIdent);
        NextSym();
      } else if (IsWord("VISIBILITY")) {
        NextCheck(syEqual);
        NextSym();
        NextSym();
      } else if (IsWord("UNCHECKED")) {
        NextSym();
        MustBe("DATA");
        NextSym();
      }
    } while (Sy == syComma);
  }
  if (Sy == syDrop) {
    NextCheck(syFile);
    do {
      NextSym();
      if (Sy != syStringValue && Sy != syAll) ErrMsg("Must be: <filename>, ALL");
      NextSym();
    } while (Sy == syComma);
  }
  if (Sy == syAdd) {
    NextCheck(syFile);
    NextCheck(syFrom);
    do {
      NextSym();
      ReadExpression(aObj);
      // Each added file may be given a name of its own after AS.
      if (Sy == syAs) {
        NextSym();
        ReadExpression(aObj);
      }
    } while (Sy == syComma);
  }
}

void TMSSQLParser::ParseCreateMessageType() {
  NextSym();
  MustBe("TYPE");
  NextSym();
  ReadObjName();
  SkipAuthorization();
  if (IsWord("VALIDATION")) {
    NextCheck(syEqual);
    NextSym();
    // VALID_XML is the only choice that needs more words, the schema collection to check against;
    // the other three stand alone.
    if (IsWord("VALID_XML")) {
      NextCheck(syWith);
      NextCheck(sySchema);
      NextSym();
      MustBe("COLLECTION");
      NextSym();
      ReadObjName();
    } else if (IsWord("NONE") || IsWord("EMPTY") || IsWord("WELL_FORMED_XML")) {
      NextSym();
    } else {
      ErrMsg("Unknown VALIDATION-option (CREATE MESSAGE TYPE)");
      NextSym();
    }
  }
}

void TMSSQLParser::ReadPrivateKeyItems(TDbObj* aObj) {
  Accept(syLParen);
  for (;;) {
    // Both branches end on the equals sign, so the value after it is read by the same two lines.
    if (Sy == syFile) {
      NextCheck(syEqual);
    } else {
      // ENCRYPTION BY PASSWORD or DECRYPTION BY PASSWORD.
      NextCheck(syBy);
      NextSym();
      MustBe("PASSWORD");
      NextCheck(syEqual);
    }
    NextSym();
    ReadExpression(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TMSSQLParser::ParseCreateCertificate(TDbObj* aObj) {
  NextSym();
  ReadObjName();
  SkipAuthorization();
  // FROM loads an existing certificate from an assembly or a file, perhaps with its private key,
  // and the method returns inside this branch. The code after it reads a newly generated
  // certificate, for which a subject is required.
  if (Sy == syFrom) {
    NextSym();
    if (IsWord("ASSEMBLY")) {
      NextCheck(syIdent);
      NextSym();
    } else {
      if (IsWord("EXECUTABLE")) NextSym();
      Check(syFile);
      NextCheck(syEqual);
      NextSym();
      ReadExpression(aObj);
    }
    if (Sy == syWith) {
      NextSym();
      MustBe("PRIVATE");
      NextCheck(syKey);
      NextSym();
      ReadPrivateKeyItems(aObj);
    }
    return;
  }
  if (IsWord("ENCRYPTION")) {
    NextCheck(syBy);
    NextSym();
    MustBe("PASSWORD");
    NextCheck(syEqual);
    NextSym();
    ReadExpression(aObj);
  }
  Accept(syWith);
  MustBe("SUBJECT");
  NextCheck(syEqual);
  NextSym();
  ReadExpression(aObj);
  // The two dates may come in either order, and both are optional.
  while (Sy == syComma) {
    NextSym();
    if (!IsWord("START_DATE")) MustBe("EXPIRY_DATE");
    NextCheck(syEqual);
    NextSym();
    ReadExpression(aObj);
  }
}

void TMSSQLParser::ParseAlterCertificate(TDbObj* aObj) {
  NextSym();
  ReadObjName();
  if (IsWord("REMOVE")) {
    NextSym();
    MustBe("PRIVATE");
    NextCheck(syKey);
    NextSym();
  } else if (Sy == syWith) {
    NextSym();
    if (IsWord("ACTIVE")) {
      NextCheck(syFor);
      NextSym();
      // The server writes BEGIN_DIALOG; BEGIN DIALOG is read as well.
      if (!IsWord("BEGIN_DIALOG")) {
        Check(syBegin);
        NextSym();
        MustBe("DIALOG");
      }
      // Either spelling leaves the parser on its last word, BEGIN_DIALOG or DIALOG, so the equals
      // sign is checked once for both.
      NextCheck(syEqual);
      NextSym();
      ReadOnOff();
    } else if (IsWord("PRIVATE")) {
      NextCheck(syKey);
      NextSym();
      ReadPrivateKeyItems(aObj);
    } else {
      ErrMsg("Must be: ACTIVE / PRIVATE");
      NextSym();
    }
  } else {
    ErrMsg("Unknown ALTER CERTIFICATE statement");
    NextSym();
  }
}

void TMSSQLParser::ParseCreateContract() {
  NextSym();
  ReadObjName();
  SkipAuthorization();
  Accept(syLParen);
  // Each item pairs a message type with the side allowed to send it, as in msg SENT BY INITIATOR.
  for (;;) {
    Accept(syIdent);
    if (Sy == syDefault) NextSym();
    MustBe("SENT");
    NextCheck(syBy);
    NextSym();
    if (!IsWord("INITIATOR") && !IsWord("TARGET") && Sy != syAny) ErrMsg("Must be: INITIATOR / TARGET / ANY");
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TMSSQLParser::ParseCreateQueue(TDbObj* aObj, bool aAlter) {
  NextSym();
  ReadObjName();
  // ALTER QUEUE has nothing to change without WITH, while for CREATE QUEUE the clause is optional.
  if (aAlter) Check(syWith);
  if (Sy == syWith) {
    do {
      NextSym();
      if (IsWord("STATUS") || IsWord("RETENTION")) {
        NextCheck(syEqual);
        NextSym();
        ReadOnOff();
      } else if (IsWord("ACTIVATION")) {
        NextCheck(syLParen);
        NextSym();
        // The end of the text and the terminator are tested too, or an unclosed parenthesis would
        // keep the loop running past the statement.
        while (Sy != syRParen && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
          if (IsWord("STATUS")) {
            NextCheck(syEqual);
            NextSym();
            ReadOnOff();
          } else if (IsWord("PROCEDURE_NAME")) {
            NextCheck(syEqual);
            NextSym();
            ReadObjName();
          } else if (IsWord("MAX_QUEUE_READERS")) {
            NextCheck(syEqual);
            NextSym();
            ReadExpression(aObj);
          } else if (Sy == syExec) {
            NextCheck(syAs);
            NextSym();
            NextSym();
          } else if (aAlter && Sy == syDrop) {
            // ACTIVATION (DROP) removes the activation settings and is accepted for ALTER only.
            NextSym();
          } else {
            Check(syRParen);
            // Nothing has been passed at this point, so going round again would meet the same
            // symbol for ever.
            break;
          }
          if (Sy == syComma) NextSym();
        }
        Accept(syRParen);
      }
    } while (Sy == syComma);
  }
  // The file group is read for CREATE only and is passed as a single symbol.
  if (!aAlter && Sy == syOn) {
    NextSym();
    NextSym();
  }
}

void TMSSQLParser::ParseCreateService() {
  NextSym();
  ReadObjName();
  SkipAuthorization();
  Accept(syOn);
  MustBe("QUEUE");
  NextSym();
  ReadObjName();
  // The contract list is optional; a service without one ends at its queue name.
  if (Sy == syLParen) {
    NextSym();
    for (;;) {
      if (Sy == syIdent || Sy == syDefault)
        NextSym();
      else
        Check(syIdent);
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  }
}

void TMSSQLParser::ReadLoginOptions(TDbObj* aObj) {
  for (;;) {
    // These two take ON or OFF, so they are tested before the general branch, which would read
    // their value as an expression.
    if (IsWord("CHECK_EXPIRATION") || IsWord("CHECK_POLICY")) {
      NextCheck(syEqual);
      NextSym();
      ReadOnOff();
    } else if (Sy == syIdent) {
      // SID, DEFAULT_DATABASE, DEFAULT_LANGUAGE, CREDENTIAL.
      NextSym();
      if (Sy == syEqual) NextSym();
      ReadExpression(aObj);
    } else {
      Check(syIdent);
      // No symbol has been passed, so the list is given up here and the caller goes on from the
      // same place.
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

void TMSSQLParser::ParseCreateLogin(TDbObj* aObj) {
  NextSym();
  ReadObjName();
  if (Sy == syWith) {
    NextSym();
    MustBe("PASSWORD");
    NextCheck(syEqual);
    NextSym();
    ReadExpression(aObj);
    // HASHED and MUST_CHANGE follow the password without a comma; the first comma opens the list
    // of further options.
    if (IsWord("HASHED")) NextSym();
    if (IsWord("MUST_CHANGE")) NextSym();
    if (Sy == syComma) {
      NextSym();
      ReadLoginOptions(aObj);
    }
  } else if (Sy == syFrom) {
    NextSym();
    if (IsWord("WINDOWS")) {
      NextSym();
      // Of the three sources, only a Windows login is read with options.
      if (Sy == syWith) {
        NextSym();
        ReadLoginOptions(aObj);
      }
    } else if (IsWord("CERTIFICATE")) {
      NextSym();
      ReadObjName();
    } else if (IsWord("ASYMMETRIC")) {
      NextCheck(syKey);
      NextSym();
      ReadObjName();
    }
  } else {
    ErrMsg("Must be: WITH / FROM");
    NextSym();
  }
}

void TMSSQLParser::ParseAlterLogin() {
  NextSym();
  ReadObjName();
  NextSym();
}

void TMSSQLParser::ParseCreateUser() {
  NextSym();
  Accept(syIdent);
  // FOR and FROM mean the same here. With neither of them nor WITHOUT LOGIN, the user is read by
  // name alone.
  if (Sy == syFor || Sy == syFrom) {
    NextSym();
    if (IsWord("LOGIN") || IsWord("CERTIFICATE")) {
      NextSym();
      ReadObjName();
    } else if (IsWord("ASYMMETRIC")) {
      NextCheck(syKey);
      NextSym();
      ReadObjName();
    } else {
      ErrMsg("Must be: LOGIN / CERTIFICATE / ASYMMETRIC KEY");
      NextSym();
    }
  } else if (IsWord("WITHOUT")) {
    NextSym();
    MustBe("LOGIN");
    NextSym();
  }
  if (Sy == syWith) {
    NextSym();
    MustBe("DEFAULT_SCHEMA");
    NextCheck(syEqual);
    NextSym();
    ReadObjName();
  }
}

void TMSSQLParser::ParseAlterRole() {
  NextSym();
  ReadObjName();
  // Copied now, because reading the member's name below overwrites IdentObjName. Role and member
  // both go through NameCase, so they are recorded in the same form.
  const std::string role = NameCase(IdentObjName);
  if (Sy == syAdd || Sy == syDrop) {
    // Remembered before the parser moves off the keyword, since it decides at the end whether a
    // member is recorded.
    const bool add = Sy == syAdd;
    NextSym();
    MustBe("MEMBER");
    NextSym();
    ReadObjName();
    // The one statement in this group that leaves something behind: ADD MEMBER is recorded, while
    // DROP MEMBER and the rename by WITH NAME are only read.
    if (add) AddRoleMember(role, NameCase(IdentObjName));
  } else if (Sy == syWith) {
    NextSym();
    MustBe("NAME");
    NextCheck(syEqual);
    NextSym();
    ReadObjName();
  } else {
    ErrMsg("Unknown/Invalid ALTER ROLE statement");
  }
}

}  // namespace qor
