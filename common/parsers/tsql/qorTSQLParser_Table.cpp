// The Transact-SQL reader's table pieces both servers read alike: column
// lists, the kind and the clustering of a key, the key columns made NOT
// NULL, the referential actions, the words after IDENTITY and the
// constraint switches of ALTER TABLE. Each dialect's CREATE and ALTER TABLE
// (qor<D>Parser_Table.cpp) read the rest and call these.
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

template <class TDialect>
void TTSQLParser<TDialect>::ReadColumnList(TOwnedNamedList<TFldData>* aList) {
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  for (;;) {
    if (Sy != syIdent) {
      Check(syIdent);
      break;
    }
    auto fld = std::make_unique<TFldData>(Objs, nullptr);
    fld->SetObjName(ReadUnqualifiedName());
    if (Sy == TDialect::syAsc) {
      fld->IndexSortType = 1;
      NextSym();
    } else if (Sy == TDialect::syDesc) {
      fld->IndexSortType = 2;
      NextSym();
    }
    if (aList) {
      const std::string name = fld->ObjName();
      aList->Add(name, std::move(fld));
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (paren) Accept(syRParen);
}

template <class TDialect>
TConstraintType TTSQLParser<TDialect>::ConstraintTypeOfWord() const {
  return Sy == TDialect::syPrimary  ? TConstraintType::ctPKey
         : Sy == TDialect::syUnique ? TConstraintType::ctUnique
         : Sy == TDialect::syCheck  ? TConstraintType::ctCheck
                                    : TConstraintType::ctFKey;
}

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

template <class TDialect>
void TTSQLParser<TDialect>::ReadConstraintSwitch() {
  NextCheck(TDialect::syConstraint);
  NextSym();
  if (Sy != TDialect::syAll && Sy != syIdent) ErrMsg("Must be: ALL / <Ident>");
  NextSym();
}

// The two dialects' readers, compiled here.
#define QOR_TSQL_TABLE_READERS(D)                                                                            \
  template void TTSQLParser<D>::ReadColumnList(TOwnedNamedList<TFldData>*);                                  \
  template TConstraintType TTSQLParser<D>::ConstraintTypeOfWord() const;                                     \
  template void TTSQLParser<D>::ReadClusteredWord(TCtrData&);                                                \
  template void TTSQLParser<D>::KeyColumnsNotNull(const TCtrData&, TTblData*, const std::string&);           \
  template void TTSQLParser<D>::ReadReferentialActions(TCtrData&);                                           \
  template TUDAction TTSQLParser<D>::ReadFKAction();                                                         \
  template void TTSQLParser<D>::ReadIdentityNotFor(TFldData&);                                               \
  template void TTSQLParser<D>::ReadWithCheckAdd(bool&, bool&);                                              \
  template void TTSQLParser<D>::ReadConstraintSwitch();
QOR_TSQL_TABLE_READERS(TMSSQLParser)
QOR_TSQL_TABLE_READERS(TASEParser)
#undef QOR_TSQL_TABLE_READERS

}  // namespace qor
