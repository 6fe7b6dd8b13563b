// The Oracle parser: CREATE TABLE with its columns, data types, defaults and
// physical, partition, LOB and nested-table clauses; constraint clauses;
// CREATE INDEX; ALTER TABLE.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {

// ---- tables ---------------------------------------------------------------------------

void TOracleParser::ParseCreateTable(TTblData* aTbl, bool aGlobalTemporary) {
  Check(syTable);
  NextSym();
  std::unique_ptr<TTblData> created;
  TTblData* tbl = aTbl;
  if (!tbl) {
    created = std::make_unique<TTblData>(Objs);
    tbl = created.get();
  }
  tbl->GlobalTemporary = aGlobalTemporary;
  Check(syIdent);
  ReadQualifiedName(TDbObject::dboTable);
  tbl->SetObjName(IdentObjName);
  Report(TStatType::stStatement, IdentObjName, TDbObject::dboTable, TDbOperation::odbCreate);
  const bool ofType = Sy == syOf;
  if (ofType) {
    NextCheck(syIdent);
    tbl->SetOfType(ObjectName());
    NextSym();
  }
  if (Sy == syLParen)
    ParseTableElements(tbl, tbl->ObjName(), false);
  else if (!ofType && Sy != syAs)
    Check(syLParen);
  if (Sy == syAs) {
    tbl->EditRare().AsSelect = CaptureBody(ix - 1, true);
    NextSym();
  }
  if (aGlobalTemporary && Sy == syOn) {
    NextSym();
    MustBe("COMMIT");
    NextSym();
    if (Sy == syDelete)
      tbl->TblOnCommit = TTblOnCommit::tocDelete;
    else if (IsWord("PRESERVE"))
      tbl->TblOnCommit = TTblOnCommit::tocPreserve;
    else
      ErrMsg("Unknown ON COMMIT declaration.");
    NextCheck(syRows);
    NextSym();
  }
  // The physical and partition clauses, in any order.
  for (bool more = true; more;) {
    if (Sy == syCluster) {
      NextCheck(syIdent);
      tbl->EditRare().ClusterName = ObjectName();
      NextSym();
      tbl->EditRare().ClusterFlds = ReadParenText();
      NextSym();
    } else if (Sy == syPctFree || IsWord("PCTUSED") || IsWord("INITRANS") || IsWord("MAXTRANS") ||
               IsWord("STORAGE") || IsWord("CACHE") || IsWord("NOCACHE")) {
      ReadStorageClause(tbl->EditTblSpace());
    } else if (Sy == syCompress || Sy == syNoCompress) {
      tbl->Compress = Sy == syCompress;
      NextSym();
      // COMPRESS FOR OLTP and the like name a kind of compression.
      if (tbl->Compress && Sy == syFor) {
        NextSym();
        NextSym();
      }
    } else if (IsWord("ORGANIZATION")) {
      NextSym();
      if (Sy == syIndex || IsWord("EXTERNAL")) {
        // The model holds heap tables only: the user learns that the
        // update would make this one a heap table.
        WrnMsg("Table " + tbl->ObjName() + ": ORGANIZATION " + std::string(Sy == syIndex ? "INDEX" : "EXTERNAL") +
               " is not compared; an update that creates the table makes it a heap table");
        NextSym();
      } else if (IsWord("HEAP")) {
        NextSym();
      } else {
        ErrMsg("Must be: HEAP / INDEX / EXTERNAL");
      }
    } else if (IsWord("PCTTHRESHOLD")) {
      NextSym();
      if (Sy == syIntegerValue) NextSym();
    } else if (IsWord("OVERFLOW") || IsWord("NOMAPPING")) {
      NextSym();
    } else if (IsWord("INCLUDING")) {
      NextCheck(syIdent);
      NextSym();
    } else if (IsWord("MAPPING")) {
      NextCheck(syTable);
      NextSym();
    } else if (IsWord("TABLESPACE")) {
      NextCheck(syIdent);
      tbl->EditRare().TableSpace = ObjectName();
      NextSym();
    } else if (IsWord("LOGGING") || IsWord("NOLOGGING")) {
      tbl->NoLogging = IsWord("NOLOGGING");
      NextSym();
    } else if (IsWord("SEGMENT")) {
      // SEGMENT CREATION IMMEDIATE / DEFERRED: when the storage is made.
      NextSym();
      MustBe("CREATION");
      NextSym();
      NextSym();
    } else if (IsWord("NOPARALLEL") || IsWord("NOMONITORING") || IsWord("MONITORING") ||
               IsWord("NOROWDEPENDENCIES") || IsWord("ROWDEPENDENCIES") || IsWord("PARALLEL")) {
      NextSym();
    } else if (IsWord("PARTITION")) {
      NextCheck(syBy);
      NextSym();
      MustBe("RANGE");
      NextSym();
      tbl->EditRare().Partition1 = ReadParenText();
      NextSym();
      tbl->EditRare().Partition2 = ReadParenText();
      NextSym();
    } else if (IsWord("LOB")) {
      NextSym();
      tbl->EditRare().Lob = ReadParenText();
      NextSym();
      if (IsWord("STORE")) {
        NextCheck(syAs);
        NextSym();
        // A segment name may stand before the storage options.
        if (Sy == syIdent) NextSym();
        if (Sy == syLParen) {
          tbl->EditRare().StoreAs = ReadParenText();
          NextSym();
        }
      }
    } else if (IsWord("NESTED")) {
      NextCheck(syTable);
      NextCheck(syIdent);
      tbl->EditRare().NestedTable = ObjectName();
      NextSym();
      MustBe("STORE");
      NextCheck(syAs);
      NextCheck(syIdent);
      tbl->EditRare().StoreAs = ObjectName();
      NextSym();
      if (Sy == syLParen) {
        tbl->EditRare().NestedTableExpr = ReadParenText();
        NextSym();
      }
    } else {
      more = false;
    }
  }
  DoLogNextLine("Table: " + tbl->ObjName());
  if (created) FileObj(std::move(created));
}

void TOracleParser::ParseTableElements(TTblData* aTbl, const std::string& aTblName, bool aAlter) {
  Accept(syLParen);
  TTblData* tbl = aTbl ? aTbl : (Objs ? Objs->GetTable(aTblName) : nullptr);
  for (;;) {
    if (IsWord("CONSTRAINT")) {
      ReadNamedConstraint(aTblName, nullptr);
    } else if (IsWord("PRIMARY") || IsWord("FOREIGN") || Sy == syCheck || Sy == syUnique) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetTblName(aTblName);
      ReadConstraint(std::move(ctr), nullptr);
    } else if (Sy == syIdent) {
      ReadColumn(tbl, nullptr, aAlter, nullptr);
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

void TOracleParser::ReadColumn(TTblData* aTbl, TDmnData* aType, bool aAlter, TOwnedNamedList<TFldData>* aList) {
  Check(syIdent);
  const std::string name = ObjectName();
  TFldData* existing = aAlter && aTbl ? aTbl->Flds.FindObject(name) : nullptr;
  std::unique_ptr<TFldData> created;
  TFldData* fld = existing;
  if (!fld) {
    created = std::make_unique<TFldData>(Objs, nullptr);
    fld = created.get();
  }
  if (aTbl) {
    fld->OwnName = aTbl->ObjName();
    fld->OwnObj = aTbl;
  } else if (aType) {
    fld->OwnName = aType->ObjName();
    fld->OwnObj = aType;
  }
  fld->SetObjName(name);
  NextSym();
  ReadColumnDef(fld, aTbl, aAlter);
  if (!created) return;  // altered in place
  // A column MODIFY names but the table lacks is read and dropped.
  if (aTbl && !aAlter)
    aTbl->Flds.Add(name, std::move(created));
  else if (aType)
    aType->OracleObjFlds.Add(name, std::move(created));
  else if (aList)
    aList->Add(name, std::move(created));
}

void TOracleParser::ReadColumnDef(TFldData* aFld, TTblData* aTbl, bool aAlter) {
  // The words that start a column's clauses rather than its type: MODIFY
  // (c CONSTRAINT c_nn NOT NULL) or MODIFY (c GENERATED ... AS IDENTITY).
  const bool clauseWord = Sy == syIdent && (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("REFERENCES") ||
                                            IsWord("GENERATED") || IsWord("ENABLE") || IsWord("DISABLE") ||
                                            IsWord("VISIBLE") || IsWord("INVISIBLE"));
  const bool modify = aAlter && (clauseWord || (Sy != syIdent && Sy != syChar && Sy != syVarchar &&
                                                Sy != syVarchar2 && Sy != syRaw && Sy != syNumber && Sy != syFloat &&
                                                Sy != syDecimal && Sy != syDate && Sy != syInteger &&
                                                Sy != sySmallInt && Sy != syLong && Sy != syRowId));
  // MODIFY (c NOT NULL) or MODIFY (c DEFAULT 0) keeps the column's type.
  if (!modify) aFld->FieldType = ReadDataType(aFld);
  if (IsWord("VISIBLE") || IsWord("INVISIBLE")) NextSym();
  ReadColumnClauses(aFld, aTbl);
}

void TOracleParser::ReadColumnClauses(TFldData* aFld, TTblData* aTbl) {
  for (;;) {
    if (Sy == syDefault) {
      NextSym();
      // DEFAULT ON NULL (Oracle 12) fills NULL as well as a missing value.
      if (Sy == syOn) {
        NextCheck(syNull);
        NextSym();
      }
      const std::int32_t start = SyBegPos;
      std::string value;
      switch (Sy) {
        case syIdent:
        case syNull:
        case sySysDate:
        case syUid:
        case syUser:
          value = Sy == syIdent ? Ident : AnsiUpperCase(SymbolName(Sy));
          break;
        case syFloatValue:
        case syIntegerValue: value = StrVal; break;
        case syStringValue: value = QuotedStr(StrVal); break;
        case syMinus:
        case syPlus:
          NextSym();
          value = CopyText(start, ix - 1 - start);
          break;
        case syLParen: value = ReadParenText(); break;
        default: ErrMsg("Unknown default-value."); break;
      }
      // A function call keeps its arguments; an expression its operators.
      while (ch == ' ' || ch == '\t') NextCh();
      if (ch == '(' && Sy != syLParen) {
        NextSym();
        ReadParenText();
        value = CopyText(start, ix - 1 - start);
      }
      aFld->SetDefValue(value);
      NextSym();
      while (Sy == syPlus || Sy == syMinus || Sy == syStar || Sy == sySlash || Sy == syConcat) {
        NextSym();
        if (Sy == syLParen) ReadParenText();
        NextSym();
        aFld->SetDefValue(TextFrom(start));
      }
    } else if (Sy == syNull) {
      aFld->Nullable = true;
      NextSym();
    } else if (Sy == syNot) {
      NextCheck(syNull);
      aFld->Nullable = false;
      NextSym();
    } else if (IsWord("GENERATED")) {
      // GENERATED ALWAYS | BY DEFAULT [ON NULL] AS IDENTITY [(options)]
      NextSym();
      aFld->Generated = 'A';
      // MODIFY (c GENERATED ... AS IDENTITY) states the options anew.
      if (!aFld->Rare().GeneratedAs.empty()) aFld->EditRare().GeneratedAs = std::string();
      if (Sy == syBy) {
        NextCheck(syDefault);
        aFld->Generated = 'D';
        NextSym();
        if (Sy == syOn) {
          NextCheck(syNull);
          NextSym();
        }
      } else {
        MustBe("ALWAYS");
        NextSym();
      }
      Check(syAs);
      NextSym();
      MustBe("IDENTITY");
      aFld->Identity = true;
      NextSym();
      if (Sy == syLParen) {
        const std::string options = ReadParenText();
        aFld->EditRare().GeneratedAs = Trim(options.substr(1, options.size() >= 2 ? options.size() - 2 : 0));
        NextSym();
      }
    } else if (IsWord("IDENTITY")) {
      aFld->Identity = true;
      NextSym();
      if (Sy == syLParen) {
        NextCheck(syIntegerValue);
        aFld->EditRare().IdentitySeed = IntVal;
        NextCheck(syComma);
        NextCheck(syIntegerValue);
        aFld->EditRare().IdentityIncrement = IntVal;
        NextCheck(syRParen);
        NextSym();
      }
    } else if (Sy == syDrop) {
      // MODIFY (c DROP IDENTITY): the column keeps its type and values.
      NextSym();
      MustBe("IDENTITY");
      aFld->Identity = false;
      aFld->Generated = '\0';
      if (!aFld->Rare().GeneratedAs.empty()) aFld->EditRare().GeneratedAs = std::string();
      NextSym();
    } else if (IsWord("ROWGUIDCOL")) {
      aFld->RowGuidCol = true;
      NextSym();
    } else if (IsWord("ENABLE") || IsWord("DISABLE")) {
      NextSym();
    } else if (IsWord("CONSTRAINT")) {
      if (!aTbl) {
        // A column of a table the model does not hold: the name goes, the
        // constraint's clauses are read on.
        NextCheck(syIdent);
        NextSym();
        continue;
      }
      ReadNamedConstraint(aTbl->ObjName(), aFld);
    } else if (IsWord("PRIMARY") || Sy == syUnique || Sy == syCheck || IsWord("REFERENCES")) {
      // Unnamed inline constraints; the server names them.
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetTblName(aFld->OwnName);
      ReadConstraint(std::move(ctr), aFld);
    } else {
      break;
    }
  }
}

TDBFieldType TOracleParser::ReadDataType(TFldData* aFld) {
  using T = TDBFieldType;
  auto lengthForm = [&](T aType) {
    NextSym();
    // CHAR and NCHAR without a length hold one character; the varying
    // types have no length of their own (a parameter's or a result's type).
    aFld->CharLength = aType == T::iftChar || aType == T::iftNChar ? 1 : 0;
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      aFld->CharLength = IntVal;
      NextSym();
      // BYTE is the default length semantics (NLS_LENGTH_SEMANTICS) unless
      // the script's session has set CHAR.
      // NCHAR and NVARCHAR2 count characters always, and take neither word.
      const bool semantics = aType == T::iftChar || aType == T::iftVarChar2 || aType == T::iftVarchar;
      aFld->LengthInChars = semantics && fLengthInChars;
      if (semantics && (Sy == syChar || IsWord("BYTE"))) {
        aFld->LengthInChars = Sy == syChar;
        NextSym();
      }
      Accept(syRParen);
    }
    return aType;
  };
  auto precisionForm = [&](T aType) {
    NextSym();
    if (Sy == syLParen) {
      NextSym();
      if (Sy == syStar) {
        aFld->Precision = 0;
      } else {
        Check(syIntegerValue);
        aFld->Precision = IntVal;
      }
      NextSym();
      if (Sy == syComma) {
        NextSym();
        Check(syIntegerValue);
        aFld->Scale = Sy == syMinus ? 0 : IntVal;
        NextSym();
      }
      Accept(syRParen);
    }
    return aType;
  };
  auto optionalInteger = [&](auto& aValue) {
    if (Sy != syLParen) return;
    NextCheck(syIntegerValue);
    aValue = IntVal;
    NextCheck(syRParen);
    NextSym();
  };
  switch (Sy) {
    case syChar: return lengthForm(T::iftChar);
    case syVarchar: return lengthForm(T::iftVarchar);
    case syVarchar2: return lengthForm(T::iftVarChar2);
    case syRaw: return lengthForm(T::iftRaw);
    case syNumber: return precisionForm(T::iftNumber);
    case syFloat: return precisionForm(T::iftFloat);
    case syDecimal: return precisionForm(T::iftDecimal);
    case syDate: NextSym(); return T::iftDate;
    case syInteger: NextSym(); return T::iftInteger;
    case sySmallInt: NextSym(); return T::iftSmallInt;
    case syRowId: NextSym(); return T::iftRowID;
    case syLong:
      NextSym();
      if (Sy == syRaw) {
        NextSym();
        return T::iftLongRaw;
      }
      return T::iftLong;
    case syIdent: break;
    default: return T::iftUnknown;
  }
  if (IsWord("NCHAR")) return lengthForm(T::iftNChar);
  if (IsWord("NVARCHAR")) return lengthForm(T::iftNVarChar);
  if (IsWord("NVARCHAR2")) return lengthForm(T::iftNVarChar2);
  if (IsWord("NUMERIC")) return precisionForm(T::iftNumeric);
  if (IsWord("UROWID")) return precisionForm(T::iftURowID);
  if (IsWord("TIMESTAMP")) {
    NextSym();
    optionalInteger(aFld->Precision);
    if (Sy == syWith) {
      NextSym();
      if (IsWord("LOCAL")) {
        aFld->WithLocalTimeZone = true;
        NextSym();
      } else {
        aFld->WithTimeZone = true;
      }
      MustBe("TIME");
      NextSym();
      MustBe("ZONE");
      NextSym();
    }
    return T::iftTimeStamp;
  }
  if (IsWord("INTERVAL")) {
    NextSym();
    if (IsWord("YEAR")) {
      NextSym();
      optionalInteger(aFld->Precision);
      Check(syTo);
      NextSym();
      MustBe("MONTH");
      NextSym();
      return T::iftIntervalYearToMonth;
    }
    if (IsWord("DAY")) {
      NextSym();
      optionalInteger(aFld->Precision);
      Check(syTo);
      NextSym();
      MustBe("SECOND");
      NextSym();
      optionalInteger(aFld->Scale);
      return T::iftIntervalDayToSecond;
    }
    return T::iftUnknown;
  }
  if (IsWord("DOUBLE")) {
    NextSym();
    MustBe("PRECISION");
    NextSym();
    return T::iftDoublePrecision;
  }
  for (const auto& [word, type] : {std::pair{"REAL", T::iftReal}, std::pair{"CLOB", T::iftClob},
                                   std::pair{"NCLOB", T::iftNClob}, std::pair{"BLOB", T::iftBlob},
                                   std::pair{"BFILE", T::iftBFile}, std::pair{"INT", T::iftInteger}}) {
    if (IsWord(word)) {
      NextSym();
      return type;
    }
  }
  if (IsWord("REF") || IsWord("REFERENCES")) {
    NextCheck(syIdent);
    aFld->RefToType = true;
    aFld->DomainName = ObjectName();
    NextSym();
    return T::iftDomain;
  }
  if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("FOREIGN") || IsWord("GENERATED")) return T::iftUnknown;
  // A user type (an object type, a VARRAY or a nested table).
  aFld->DomainName = ObjectName();
  NextSym();
  return T::iftDomain;
}

void TOracleParser::ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aNamesOnly) {
  Accept(syLParen);
  for (;;) {
    if (!Check(syIdent)) break;
    if (aList && aNamesOnly) {
      aList->Add(ObjectName(), nullptr);
    } else if (aList) {
      auto fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(ObjectName());
      aList->Add(ObjectName(), std::move(fld));
    }
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

bool TOracleParser::AtStorageClause() {
  return Sy == syPctFree || IsWord("PCTUSED") || IsWord("INITRANS") || IsWord("MAXTRANS") || IsWord("STORAGE") ||
         IsWord("CACHE") || IsWord("NOCACHE");
}

void TOracleParser::ReadStorageClause(TTableSpace& aSpace) {
  for (;;) {
    auto number = [&](std::int32_t& aValue) {
      NextCheck(syIntegerValue);
      aValue = IntVal;
    };
    if (Sy == syPctFree) {
      number(aSpace.PctFree);
    } else if (IsWord("PCTUSED")) {
      number(aSpace.PctUsed);
    } else if (IsWord("INITRANS")) {
      number(aSpace.IniTrans);
    } else if (IsWord("MAXTRANS")) {
      number(aSpace.MaxTrans);
    } else if (IsWord("STORAGE")) {
      NextSym();
      aSpace.Storage = ReadParenText();
    } else if (IsWord("CACHE")) {
      aSpace.Cache = "CACHE";
      NextSym();
      if (!IsWord("READS")) continue;
      aSpace.Cache = "CACHE READS";
    } else if (IsWord("NOCACHE")) {
      aSpace.Cache = "NOCACHE";
    } else {
      return;
    }
    NextSym();
  }
}

// ---- constraints ------------------------------------------------------------------------

void TOracleParser::ReadNamedConstraint(const std::string& aTblName, TFldData* aFld) {
  MustBe("CONSTRAINT");
  NextSym();
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetTblName(aTblName);
  Check(syIdent);
  ctr->SetObjName(ObjectName());
  NextSym();
  ReadConstraint(std::move(ctr), aFld);
}

const TFKActionWords TOracleParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Missing: UPDATE/DELETE in constraint rule.";
  w.Cascade = {"CASCADE"};
  w.No = {"NO"};
  w.Action = {"ACTION"};
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Missing: DEFAULT/NULL in constraint rule.";
  w.UnknownMsg = "Unknown Constraint declaration (ON rule).";
  return w;
}();

void TOracleParser::ReadConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aFld) {
  using C = TConstraintType;
  TCtrData* ctr = aCtr.get();
  if (aFld) ctr->Flds.Add(aFld->ObjName(), nullptr);
  if (IsWord("PRIMARY") || IsWord("FOREIGN")) {
    ctr->SetctType(IsWord("PRIMARY") ? C::ctPKey : C::ctFKey);
    NextSym();
    MustBe("KEY");
    NextSym();
  } else if (IsWord("REFERENCES")) {
    ctr->SetctType(C::ctFKey);
  } else if (Sy == syCheck) {
    ctr->SetctType(C::ctCheck);
    NextSym();
    ctr->SetBody(ReadParenText());
    NextSym();
  } else if (Sy == syNot) {
    NextCheck(syNull);
    // The column stays nullable: the named constraint makes it NOT NULL.
    ctr->SetctType(C::ctNotNull);
    NextSym();
  } else if (Sy == syUnique) {
    ctr->SetctType(C::ctUnique);
    NextSym();
  } else if (Sy == syNull) {
    // NULL named as a constraint allows what is allowed anyway.
    NextSym();
    return;
  } else {
    ErrMsg(Sy == syIdent ? "Unknown constraint."
                         : "Unknown constraint declaration (PRIMARY / FOREIGN / UNIQUE / CHECK / NOT NULL).");
    return;
  }
  if (aFld && (Sy == syLParen || (ctr->ctType() == C::ctFKey && !IsWord("REFERENCES"))))
    ColumnConstraintListsColumns(*aFld);
  if (Sy == syLParen) {
    ctr->Flds.Clear();
    ReadColumnList(&ctr->Flds, true);
  }
  if (ctr->ctType() == C::ctFKey) {
    MustBe("REFERENCES");
    NextCheck(syIdent);
    ctr->SetRefTblName(ObjectName());
    NextSym();
    if (Sy == syLParen) {
      ReadColumnList(&ctr->RefFlds, true);
    } else if (Objs) {
      // Without columns the reference is to the table's primary key, else
      // to its unique key.
      for (C kind : {C::ctPKey, C::ctUnique}) {
        for (const auto& e : Objs->Ctr) {
          auto* key = e.Obj.get();
          if (!key || key->ctType() != kind || key->TblName() != ctr->RefTblName()) continue;
          ctr->RefFlds.Clear();
          for (const auto& f : key->Flds) ctr->RefFlds.Add(f.Name, nullptr);
        }
        if (!ctr->RefFlds.Empty()) break;
      }
    }
    ReadFKActions(*ctr, kFKActionWords);
    // A column without a type takes the type of the column it references.
    if (aFld && aFld->FieldType == TDBFieldType::iftUnknown && !ctr->RefFlds.Empty() && Objs)
      if (TFldData* ref = Objs->GetTableField(ctr->RefTblName(), ctr->RefFlds.Names(0))) aFld->AssignDataType(*ref);
  }
  // The constraint's state: DEFERRABLE INITIALLY DEFERRED is kept, the
  // rest is read and not kept.
  for (bool more = true; more;) {
    if (Sy == syNot) {
      NextSym();
      MustBe("DEFERRABLE");
      NextSym();
    } else if (IsWord("DEFERRABLE") || IsWord("ENABLE") || IsWord("DISABLE") || Sy == syValidate ||
               IsWord("NOVALIDATE") || IsWord("RELY") || IsWord("NORELY")) {
      if (IsWord("DEFERRABLE")) ctr->Deferrable = true;
      NextSym();
    } else if (IsWord("INITIALLY")) {
      NextSym();
      if (IsWord("DEFERRED"))
        ctr->InitiallyDeferred = true;
      else if (Sy != syImmediate)
        ErrMsg("Must be: IMMEDIATE / DEFERRED");
      NextSym();
    } else if (IsWord("USING")) {
      NextCheck(syIndex);
      NextSym();
      if (Sy == syLParen) {
        // USING INDEX (CREATE INDEX ...): the index is the key's own.
        ReadParenText();
        NextSym();
      }
      for (;;) {
        if (Sy == syPctFree || IsWord("PCTUSED") || IsWord("INITRANS") || IsWord("MAXTRANS")) {
          NextSym();
          NextSym();
        } else if (IsWord("STORAGE")) {
          NextSym();
          ReadParenText();
          NextSym();
        } else if (IsWord("TABLESPACE")) {
          NextSym();
          NextSym();
        } else if (Sy == syCompress || Sy == syNoCompress || IsWord("LOGGING") || IsWord("NOLOGGING") ||
                   IsWord("COMPUTE") || IsWord("STATISTICS")) {
          NextSym();
          if (Sy == syIntegerValue) NextSym();
        } else if (Sy == syIdent && !IsWord("ENABLE") && !IsWord("DISABLE") && !IsWord("RELY") &&
                   !IsWord("NORELY") && !IsWord("DEFERRABLE") && !IsWord("INITIALLY") && !IsWord("NOVALIDATE") &&
                   !IsWord("CONSTRAINT") && !IsWord("PRIMARY") && !IsWord("REFERENCES")) {
          ctr->EditRare().UsingIndex = ObjectName();
          NextSym();
        } else {
          break;
        }
      }
    } else {
      more = false;
    }
  }
  // The model writes the pair as one clause for Oracle.
  ctr->DeferrableInitiallyDeferred = ctr->Deferrable && ctr->InitiallyDeferred;
  ctr->Deferrable = ctr->InitiallyDeferred = false;
  // The rare part is made only for a storage clause the statement writes:
  // most keys have none.
  if (!ctr->Rare().UsingIndex.empty()) ctr->EditRare().UsingIndex.clear();
  if (AtStorageClause()) ReadStorageClause(ctr->EditTblSpace());
  // The key that a unique index of its name and columns already stands for
  // (a unique index, then ALTER TABLE ... ADD PRIMARY KEY on it) replaces it.
  if ((ctr->ctType() == C::ctPKey || ctr->ctType() == C::ctUnique) && Objs && !ctr->ObjName().empty()) {
    // Looked up without settling the list (a table's key is read with every
    // table); its place is asked for only when it goes.
    const auto* idx = Objs->Idx.FindObject(ctr->ObjName());
    if (idx && idx->Unique && idx->FieldsSeq() == ctr->FieldsSeq())
      Objs->Idx.Extract(Objs->Idx.IndexOf(ctr->ObjName())).reset();
  }
  // A table's stored DDL read again repeats the keys that the live readers
  // filed from the dictionary: those stay, and the repetition is no duplicate.
  if (ParsedObj && Objs && Objs->Ctr.FindObject(ctr->ObjKeyDef())) return;
  if (LogListened()) DoLogNextLine("Constraint: " + ctr->Def());
  AddObj(aCtr, true);
}

// ---- indexes -------------------------------------------------------------------------------

void TOracleParser::ParseCreateIndex(bool aUnique, bool aBitmap) {
  Accept(syIndex);
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->Unique = aUnique;
  idx->Bitmap = aBitmap;
  Check(syIdent);
  idx->SetObjName(ObjectName());
  stDbObj = TDbObject::dboIndex;
  stObjName = idx->ObjName();
  NextSym();
  Accept(syOn);
  bool cluster = false;
  if (Sy == syCluster) {
    cluster = true;
    NextSym();
  }
  Check(syIdent);
  if (cluster)
    idx->EditRare().ClusterName = ObjectName();
  else
    idx->TblName = ObjectName();
  NextSym();
  if (!cluster && Sy == syLParen) {
    const std::int32_t start = SyBegPos;
    bool plain = true;
    NextSym();
    for (;;) {
      const bool named = Sy == syIdent;
      const std::string name = named ? ObjectName() : std::string();
      if (named) NextSym();
      if (!named || !(Sy == syComma || Sy == syRParen || Sy == syAsc || Sy == syDesc)) {
        // A function-based index: its element list is kept as written, and
        // so compared and written back.
        plain = false;
        for (int depth = 0; !(Sy == syEOF && AtEnd()) && Sy != syTerminator; NextSym()) {
          if (Sy == syLParen) {
            ++depth;
          } else if (Sy == syRParen) {
            if (depth == 0) break;
            --depth;
          } else if (Sy == syComma && depth == 0) {
            break;
          }
        }
      } else {
        // Only a descending column needs an object for its order: the
        // others are names alone, as the index renders them.
        std::unique_ptr<TFldData> fld;
        if (Sy == syAsc) {
          NextSym();
        } else if (Sy == syDesc) {
          fld = std::make_unique<TFldData>(Objs, nullptr);
          fld->SetObjName(name);
          fld->IndexSortType = 2;
          NextSym();
        }
        idx->Flds.Add(name, std::move(fld));
      }
      if (Sy != syComma) break;
      NextSym();
    }
    if (!plain && Sy == syRParen) idx->SetBody(CopyText(start, ix - 1 - start));
    Accept(syRParen);
  } else if (!cluster) {
    Check(syLParen);
  }
  for (bool more = true; more;) {
    if (Sy == syCompress) {
      idx->Compress = true;
      NextSym();
      if (Sy == syIntegerValue) NextSym();
    } else if (Sy == syNoCompress) {
      idx->NoCompress = true;
      NextSym();
    } else if (IsWord("INDEXTYPE")) {
      NextCheck(syIs);
      NextCheck(syIdent);
      idx->EditRare().IndexType = Ident;
      NextSym();
      if (IsWord("PARAMETERS")) {
        NextSym();
        idx->EditRare().Parameters = ReadParenText();
        NextSym();
      }
    } else if (IsWord("NOLOGGING") || IsWord("LOGGING")) {
      idx->NoLogging = IsWord("NOLOGGING");
      NextSym();
    } else if (IsWord("TABLESPACE")) {
      NextCheck(syIdent);
      idx->EditRare().TableSpace = ObjectName();
      NextSym();
    } else if (Sy == syPctFree || IsWord("PCTUSED") || IsWord("INITRANS") || IsWord("MAXTRANS") ||
               IsWord("STORAGE")) {
      ReadStorageClause(idx->EditTblSpace());
    } else if (IsWord("COMPUTE") || IsWord("STATISTICS") || IsWord("NOPARALLEL") || IsWord("PARALLEL") ||
               IsWord("REVERSE") || IsWord("ONLINE")) {
      NextSym();
    } else {
      more = false;
    }
  }
  if (LogListened()) DoLogNextLine("Index: " + idx->Def());
  FileObj(std::move(idx));
}

// ---- ALTER TABLE ------------------------------------------------------------------------------

void TOracleParser::ParseAlterTable() {
  // Whether the symbol after the current one passes aTest; the place is kept.
  auto nextIs = [this](auto aTest) {
    TParseContext saved(this);
    NextSym();
    const bool passes = aTest();
    saved.GotoContext();
    return passes;
  };
  NextCheck(syIdent);
  const std::string name = ObjectName();
  TTblData* tbl = Objs ? Objs->GetTable(name) : nullptr;
  NextSym();
  auto addElement = [&] {
    if (IsWord("CONSTRAINT")) {
      ReadNamedConstraint(name, nullptr);
    } else if (IsWord("PRIMARY") || IsWord("FOREIGN") || Sy == syCheck || Sy == syUnique) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetTblName(name);
      ReadConstraint(std::move(ctr), nullptr);
    } else if (Sy == syIdent) {
      // A column for a table the model does not hold is read and dropped.
      ReadColumn(tbl, nullptr, false, nullptr);
    } else {
      return false;
    }
    return true;
  };
  if (Sy == syAdd) {
    NextSym();
    if (Sy == syLParen)
      ParseTableElements(tbl, name, false);
    else if (!addElement())
      ErrMsg("Unknown ALTER TABLE ADD... statement.");
  } else if (Sy == syModify) {
    NextSym();
    if (Sy == syLParen) {
      ParseTableElements(tbl, name, true);
    } else if (Sy == syIdent && !IsWord("CONSTRAINT") && !IsWord("PRIMARY")) {
      ReadColumn(tbl, nullptr, true, nullptr);
    } else if (IsWord("CONSTRAINT") || IsWord("PRIMARY")) {
      // The state of a constraint changes no structure.
      SkipStatement();
    } else {
      ErrMsg("Unknown ALTER TABLE MODIFY... statement.");
    }
  } else if (Sy == syDrop) {
    NextSym();
    if (IsWord("CONSTRAINT")) {
      NextCheck(syIdent);
      if (tbl && Objs) DropTableConstraint(*Objs, *tbl, ObjectName());
      NextSym();
      if (IsWord("CASCADE")) NextSym();
    } else if (Sy == syColumn || Sy == syLParen) {
      // DROP COLUMN c or DROP (c, d): the columns leave the table.
      const bool list = Sy == syLParen;
      NextSym();
      while (Sy == syIdent) {
        if (tbl && Objs) DropTableColumn(*Objs, *tbl, ObjectName());
        NextSym();
        if (!list || Sy != syComma) break;
        NextSym();
      }
      if (list) Accept(syRParen);
      if (IsWord("CASCADE")) {
        NextSym();
        MustBe("CONSTRAINTS");
        NextSym();
      }
    } else {
      ErrMsg("Unknown ALTER TABLE DROP... statement.");
    }
  } else if (IsWord("ENABLE") || IsWord("DISABLE")) {
    // ENABLE / DISABLE PRIMARY KEY, CONSTRAINT c, ALL TRIGGERS ... change no structure.
    SkipStatement();
  } else if (Sy == syRename && nextIs([this] { return Sy == syTo; })) {
    // RENAME TO new: the table, its keys, indexes and triggers under its new name.
    NextCheck(syTo);
    NextCheck(syIdent);
    const std::string to = ObjectName();
    NextSym();
    if (tbl) RenameOracleObject(name, to);
  } else if (Sy == sySet && nextIs([this] { return IsWord("UNUSED"); })) {
    // SET UNUSED (c, d) | SET UNUSED COLUMN c: the columns are gone for
    // every statement and query; the server drops them later.
    NextSym();
    NextSym();
    const bool list = Sy == syLParen;
    if (!list) Check(syColumn);
    NextSym();
    while (Sy == syIdent) {
      if (tbl && Objs) DropTableColumn(*Objs, *tbl, ObjectName());
      NextSym();
      if (!list || Sy != syComma) break;
      NextSym();
    }
    if (list) Accept(syRParen);
    SkipStatement();
  } else if (Sy == syRename && nextIs([this] { return Sy == syColumn; })) {
    // RENAME COLUMN old TO new: the column keeps its place.
    NextCheck(syColumn);
    NextCheck(syIdent);
    const std::string column = ObjectName();
    NextCheck(syTo);
    NextCheck(syIdent);
    if (tbl && Objs) RenameTableColumn(*Objs, *tbl, column, ObjectName());
    NextSym();
  } else if (Sy != syIdent) {
    ErrMsg("Unknown ALTER TABLE statement.");
    NextSym();
  } else {
    SkipStatement();
  }
}

}  // namespace qor
