// The Transact-SQL reader's pieces of routines and batches both servers
// read alike: a routine's parameters and its RETURNS result, the step of the
// batch loop from one statement to the next, and the links from columns to
// the user types, rules and defaults they use. Each dialect reads its
// routines' heads and bodies, a parameter's type and default value and its
// batch loop (qor<D>Parser_Routines.cpp, _Driver.cpp) and calls these.
#include "model/kinds/qorComp_Prc.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

template <class TDialect>
void TTSQLParser<TDialect>::ReadRoutineResult(TPrcData* aPrc, std::unique_ptr<TFldData> aResult) {
  if (Sy == syIdent && !Ident.empty() && Ident.front() == '@' &&
      Self().FieldTypeOfWord() == TDBFieldType::iftUnknown) {
    aResult->SetObjName(Ident);
    NextSym();
  }
  if (Sy == TDialect::syTable) {
    // RETURNS TABLE: an inline function; RETURNS @t TABLE (...) a multi-statement one.
    aResult->FieldType = TDBFieldType::iftTable;
    NextSym();
    if (Sy == syLParen) {
      aResult->EditRare().tblData = std::make_unique<TTblData>(Objs);
      aResult->Rare().tblData->SetObjName(aResult->ObjName());
      ParseCreateTable(aResult->Rare().tblData.get());
    } else if (aPrc) {
      aPrc->ReturnsTable = true;
    }
  } else {
    Self().ReadDataType(aResult.get(), true, false);
  }
  if (aPrc && !aPrc->ReturnsTable) {
    const std::string name = aResult->ObjName();
    aPrc->Returns.Add(name, std::move(aResult));
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadRoutineParams(TPrcData* aPrc) {
  if (aPrc) aPrc->ClearParams();
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  auto owned = [&](std::unique_ptr<TFldData>& fld) {
    if (!aPrc) return;
    fld->OwnName = aPrc->ObjName();
    fld->OwnObj = aPrc;
  };
  while (Sy == syIdent || (TDialect::kReading.ParamModeFirst && Sy == TDialect::syIn)) {
    auto fld = std::make_unique<TFldData>(Objs, nullptr);
    if constexpr (TDialect::kReading.ParamModeFirst) {
      if (Sy == TDialect::syIn || IsWord("INPUT")) {
        fld->InOut = TParamInOutType::ioIn;
        NextSym();
      } else if (IsWord("OUT") || IsWord("OUTPUT")) {
        fld->InOut = TParamInOutType::ioOut;
        NextSym();
      } else if (IsWord("INOUT")) {
        fld->InOut = TParamInOutType::ioInout;
        NextSym();
      }
      if (Sy != syIdent) {
        Check(syIdent);
        break;
      }
    }
    AssignUnqualifiedName(fld.get());
    owned(fld);
    if (Sy == TDialect::syAs) NextSym();
    Self().ReadParamType(*fld);
    if (Sy == syEqual) {
      NextSym();
      fld->SetDefValue(Self().ReadDefaultValue(*fld));
    }
    for (;;) {
      if (IsWord("OUTPUT") || IsWord("OUT")) {
        fld->InOut = TParamInOutType::ioOut;
      } else if (TDialect::kReading.ParamReadOnly && IsWord("READONLY")) {
        // A table-valued parameter: always read-only, nothing to keep.
      } else {
        break;
      }
      NextSym();
      if constexpr (!TDialect::kReading.ParamReadOnly) break;
    }
    if (aPrc) {
      const std::string name = fld->ObjName();
      aPrc->Params.Add(name, std::move(fld));
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (paren) Accept(syRParen);
  if (!IsWord("RETURNS")) return;
  NextSym();
  auto result = std::make_unique<TFldData>(Objs, nullptr);
  owned(result);
  ReadRoutineResult(aPrc, std::move(result));
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadGroupNumber(TPrcData& aPrc) {
  if (Sy != sySemicolon) return;
  TParseContext saved(this);
  NextSym();
  if (Sy == syIntegerValue) {
    aPrc.Number = IntVal;
    NextSym();
  } else {
    saved.GotoContext();
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ParseBatchStatement(std::int32_t aBefore) {
  Self().ParseStatement(nullptr);
  ++fBatchStatements;
  while (Sy == sySemicolon) NextSym();
  // Whatever a reader made of its input, the loop moves on.
  if (SyBegPos == aBefore && Sy != syEOF && Sy != syTerminator) NextSym();
}

template <class TDialect>
void TTSQLParser<TDialect>::LinkColumnDependencies() {
  for (const auto& t : Objs->Tbl) {
    auto* tbl = t.Obj.get();
    if (!tbl) continue;
    for (const auto& f : tbl->Flds) {
      TFldData* fld = f.Obj.get();
      if (!fld) continue;
      if (!fld->DomainName.empty()) {
        // A user type is named by its schema where the server has schemas.
        if constexpr (TDialect::kReading.Schemas)
          LinkDepend(fld, QualifiedName(fld->Rare().DomainSchema, fld->DomainName),
                     TDbObjectSet{TDbObject::dboDomain});
        else
          LinkDepend(fld, fld->DomainName, TDbObjectSet{TDbObject::dboDomain});
      }
      if (!fld->Rare().RuleName.empty()) LinkDepend(fld, fld->Rare().RuleName.str(), TDbObjectSet{TDbObject::dboRule});
      if (const std::string def = fld->DefValue(); !def.empty())
        LinkDepend(fld, def, TDbObjectSet{TDbObject::dboDefault});
    }
  }
}

template void TTSQLParser<TMSSQLParser>::ReadRoutineResult(TPrcData*, std::unique_ptr<TFldData>);
template void TTSQLParser<TASEParser>::ReadRoutineResult(TPrcData*, std::unique_ptr<TFldData>);
template void TTSQLParser<TMSSQLParser>::ReadRoutineParams(TPrcData*);
template void TTSQLParser<TASEParser>::ReadRoutineParams(TPrcData*);
template void TTSQLParser<TMSSQLParser>::ReadGroupNumber(TPrcData&);
template void TTSQLParser<TASEParser>::ReadGroupNumber(TPrcData&);
template void TTSQLParser<TMSSQLParser>::ParseBatchStatement(std::int32_t);
template void TTSQLParser<TASEParser>::ParseBatchStatement(std::int32_t);
template void TTSQLParser<TMSSQLParser>::LinkColumnDependencies();
template void TTSQLParser<TASEParser>::LinkColumnDependencies();

}  // namespace qor
