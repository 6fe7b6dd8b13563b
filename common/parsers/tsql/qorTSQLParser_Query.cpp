// The Transact-SQL reader's clauses of a query both servers read alike:
// COMPUTE aggregate(value) {, ...} [BY value {, ...}]. Each dialect reads
// its SELECT and calls these (qorASEParser_Expr.cpp, qorMSSQLParser_Query.cpp).
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

template <class TDialect>
void TTSQLParser<TDialect>::ReadComputeClause(TDbObj* aObj) {
  while (Sy == TDialect::syCompute) {
    NextSym();
    for (;;) {
      if (!IsWord("AVG") && !IsWord("COUNT") && !IsWord("MIN") && !IsWord("MAX") && !IsWord("SUM"))
        ErrMsg("Unknown aggregate function in COMPUTE-clause");
      NextSym();
      Accept(syLParen);
      Self().ReadExpression(aObj);
      Accept(syRParen);
      if (Sy != syComma) break;
      NextSym();
    }
    if (Sy == TDialect::syBy) {
      NextSym();
      for (;;) {
        Self().ReadExpression(aObj);
        if (Sy != syComma) break;
        NextSym();
      }
    }
  }
}

template void TTSQLParser<TMSSQLParser>::ReadComputeClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadComputeClause(TDbObj*);

}  // namespace qor
