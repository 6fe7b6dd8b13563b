// The Transact-SQL reader's pieces of statements both servers read alike:
// the source of an INSERT's rows, a cursor's READ ONLY or UPDATE OF, and
// RAISERROR. Each dialect reads its INSERT, DECLARE CURSOR and statement
// loop (qorASEParser_Flow.cpp, qorMSSQLParser_Flow.cpp and _Query.cpp) and
// calls these; where the servers differ the dialect's kReading says so.
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

template <class TDialect>
void TTSQLParser<TDialect>::ReadInsertSource(TDbObj* aObj) {
  constexpr const TTSQLReading& reading = TDialect::kReading;
  if (Sy == TDialect::syValues) {
    ReadValuesRows(aObj);
  } else if (Sy == TDialect::sySelect || (reading.QueryOpensWithWith && Sy == TDialect::syWith)) {
    Self().ParseSelect(aObj);
  } else if (Sy == syLParen) {
    NextSym();
    Self().ParseSelect(aObj);
    Accept(syRParen);
    if constexpr (reading.InsertQueryOrdered) {
      if (Sy == TDialect::syOrder) Self().ReadOrderByClause(aObj);
    }
  } else if (Sy == TDialect::syExec) {
    Self().ParseExecute(aObj);
  } else if (Sy == TDialect::syDefault) {
    NextCheck(TDialect::syValues);
    NextSym();
  } else {
    ErrMsg("Unknown INSERT-statement");
    if (!reading.UnknownInsertKeepsEnd || (Sy != syTerminator && Sy != syEOF)) NextSym();
  }
}

template <class TDialect>
bool TTSQLParser<TDialect>::ReadCursorUpdatability(TDbObj* aObj) {
  if (Sy == TDialect::syRead) {
    NextSym();
    MustBe("ONLY");
    NextSym();
  } else if (Sy == TDialect::syUpdate) {
    NextSym();
    if (Sy == TDialect::syOf) {
      NextSym();
      ReadExpressionList(aObj);
    }
  } else {
    return false;
  }
  return true;
}

template <class TDialect>
void TTSQLParser<TDialect>::ParseRaiseError(TDbObj* aObj) {
  Accept(TDialect::syRaiserror);
  const bool paren = Sy == syLParen;
  if (paren) NextSym();
  while (Self().CanStartExpression()) {
    const std::int32_t before = SyBegPos;
    Self().ReadExpression(aObj);
    if constexpr (TDialect::kReading.RaiseErrorCommaFirst) {
      if (Sy == syComma) NextSym();
    }
    if (SyBegPos == before) {
      ErrMsg("RaisError loop");
      NextSym();
      break;
    }
    if constexpr (!TDialect::kReading.RaiseErrorCommaFirst) {
      if (Sy == syComma) NextSym();
    }
  }
  if (paren) Accept(syRParen);
  if (Sy == TDialect::syWith) {
    NextSym();
    for (;;) {
      Accept(syIdent);
      if (Sy != syComma) break;
      NextSym();
    }
  }
}

template void TTSQLParser<TMSSQLParser>::ReadInsertSource(TDbObj*);
template void TTSQLParser<TASEParser>::ReadInsertSource(TDbObj*);
template bool TTSQLParser<TMSSQLParser>::ReadCursorUpdatability(TDbObj*);
template bool TTSQLParser<TASEParser>::ReadCursorUpdatability(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ParseRaiseError(TDbObj*);
template void TTSQLParser<TASEParser>::ParseRaiseError(TDbObj*);

}  // namespace qor
