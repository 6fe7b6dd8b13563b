// The Transact-SQL reader's clauses of a query both servers read alike:
// WHERE, GROUP BY, COMPUTE, OPTION, the joins after a table source, the
// arguments of rowset functions and the alias of a derived table. Each
// dialect reads its SELECT and its table sources and calls these
// (qorASEParser_Expr.cpp, qorMSSQLParser_Query.cpp); where the servers read
// a clause differently the dialect's kReading says so.
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

// Reads COMPUTE clauses for as long as one follows another, each with its own aggregates and
// optional BY list. Nothing is read when Sy is not COMPUTE, so a caller need not test for it.
template <class TDialect>
void TTSQLParser<TDialect>::ReadComputeClause(TDbObj* aObj) {
  while (Sy == TDialect::syCompute) {
    NextSym();
    for (;;) {
      // An unknown function is reported and then read like a known one, name and parentheses, so
      // that the rest of the clause stays in step.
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

// Reads the condition as one expression, except for CURRENT OF where the dialect has it: there the
// cursor's name is passed without being checked or noted in aObj.
template <class TDialect>
void TTSQLParser<TDialect>::ReadWhereClause(TDbObj* aObj) {
  Accept(TDialect::syWhere);
  if constexpr (TDialect::kReading.WhereCurrentOf) {
    if (Sy == TDialect::syCurrent) {
      // WHERE CURRENT OF cursor
      NextCheck(TDialect::syOf);
      NextSym();
      if (IsWord("GLOBAL")) NextSym();
      NextSym();
      return;
    }
  }
  Self().ReadExpression(aObj);
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadGroupByClause(TDbObj* aObj) {
  Accept(TDialect::syGroup);
  Check(TDialect::syBy);
  NextSym();
  if constexpr (TDialect::kReading.GroupByAll) {
    if (Sy == TDialect::syAll) NextSym();
  }
  ReadExpressionList(aObj);
  // The word after WITH is passed whether it was known or not, so an error here costs one symbol
  // only.
  if (Sy == TDialect::syWith) {
    NextSym();
    if (!IsWord("CUBE") && !IsWord("ROLLUP")) ErrMsg("Must be: CUBE / ROLLUP");
    NextSym();
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadOptionClause(TDbObj* aObj) {
  Accept(TDialect::syOption);
  Accept(syLParen);
  for (;;) {
    // These hints are two words, such as HASH JOIN, KEEP PLAN or FORCE ORDER; the second is passed
    // unchecked.
    if (IsWord("HASH") || IsWord("CONCAT") || IsWord("MERGE") || IsWord("LOOP") || IsWord("FORCE") ||
        IsWord("ROBUST") || IsWord("KEEP") || IsWord("KEEPFIXED") || IsWord("EXPAND") || Sy == TDialect::syOrder) {
      NextSym();
      NextSym();
    } else if (IsWord("FAST") || IsWord("MAXDOP")) {
      NextSym();
      // The dialect's own hints are tried last. When it refuses too, two symbols are passed, the
      // usual length of a hint, and the list ends, leaving the closing parenthesis to the Accept
      // below.
      Self().ReadExpression(aObj);
    } else if (!Self().ReadOwnQueryHint(aObj)) {
      ErrMsg("Unknown <query_hint>");
      NextSym();
      NextSym();
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

// Reads joins for as long as a word that opens one is current, one join each time round, so a
// table source without joins reads nothing. For LEFT OUTER JOIN the first block passes LEFT, the
// next line OUTER, and JOIN is left for the test. OUTER APPLY skips the first block and has OUTER
// passed by that next line.
template <class TDialect>
void TTSQLParser<TDialect>::ReadJoins(TDbObj* aObj) {
  constexpr const TTSQLReading& reading = TDialect::kReading;
  auto sideOrCross = [this] {
    return Sy == TDialect::syLeft || Sy == TDialect::syRight || Sy == TDialect::syFull || Sy == TDialect::syCross;
  };
  while (Sy == TDialect::syInner || sideOrCross() || Sy == TDialect::syJoin ||
         (reading.JoinHintsAndApply && Sy == TDialect::syOuter)) {
    if (Sy == TDialect::syInner || sideOrCross()) {
      NextSym();
      if (sideOrCross()) NextSym();
    }
    if (Sy == TDialect::syInner || Sy == TDialect::syOuter || Sy == TDialect::syCross) NextSym();
    bool join = Sy == TDialect::syJoin;
    if constexpr (reading.JoinHintsAndApply) {
      // Join hints: LOOP, HASH, MERGE, REMOTE.
      if (IsWord("LOOP") || IsWord("HASH") || IsWord("MERGE") || IsWord("REMOTE")) NextSym();
      join = Sy == TDialect::syJoin || IsWord("APPLY");
    }
    // The loop ends with the unexpected symbol still current; the dialects differ in how they
    // report it.
    if (!join) {
      if constexpr (reading.MissingJoinNamesSymbol)
        Check(TDialect::syJoin);
      else
        ErrMsg("Missing: JOIN");
      break;
    }
    NextSym();
    // A parenthesis opens either a derived table, which must have an alias here, or a table source
    // in brackets. The ON condition follows the closing parenthesis in both cases.
    if (reading.JoinReadsParentheses && Sy == syLParen) {
      NextSym();
      if (Sy == TDialect::sySelect) {
        Self().ParseSelect(aObj);
        Accept(syRParen);
        if (Sy == TDialect::syAs) NextSym();
        Check(syIdent);
        NextSym();
      } else {
        Self().ReadTableSource(aObj);
        Accept(syRParen);
      }
    } else {
      Self().ReadTableSource(aObj);
    }
    // ON is optional because CROSS JOIN and APPLY have none.
    if (Sy == TDialect::syOn) {
      NextSym();
      Self().ReadExpression(aObj);
    }
  }
}

// Called with the function's name current, since NextCheck steps from it to the parenthesis.
// Semicolons separate arguments as well as commas, as in OPENROWSET's 'source';'user';'password'.
template <class TDialect>
void TTSQLParser<TDialect>::ReadRowsetArguments(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  for (;;) {
    Self().ReadExpression(aObj);
    if (Sy != syComma && Sy != sySemicolon) break;
    NextSym();
  }
  Accept(syRParen);
}

// Reads the column list of OPENXML's WITH, starting on the word before the parenthesis. Each
// column is a name, a type and an optional string with its path, as in id int '@id'.
template <class TDialect>
void TTSQLParser<TDialect>::ReadOpenXmlColumns() {
  NextCheck(syLParen);
  NextSym();
  for (;;) {
    Accept(syIdent);
    // The type is checked and kept nowhere.
    TFldData scratch(Objs, nullptr);
    Self().ReadDataType(&scratch, false, false);
    if (Sy == syStringValue) NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
}

// Starts on the parenthesis that closes the derived table. AS, the alias and the column names are
// each optional, so a missing alias is not reported here, unlike in ReadJoins.
template <class TDialect>
void TTSQLParser<TDialect>::ReadDerivedTableAlias(TDbObj* aObj) {
  Accept(syRParen);
  if (Sy == TDialect::syAs) NextSym();
  if (Sy == syIdent) NextSym();
  if (Sy == syLParen) {
    NextSym();
    ReadExpressionList(aObj);
    Accept(syRParen);
  }
}

// The bodies stand in this file only, so a new shared reader needs a line here for each dialect or
// its callers elsewhere do not link.
template void TTSQLParser<TMSSQLParser>::ReadComputeClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadComputeClause(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadWhereClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadWhereClause(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadGroupByClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadGroupByClause(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadOptionClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadOptionClause(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadJoins(TDbObj*);
template void TTSQLParser<TASEParser>::ReadJoins(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadRowsetArguments(TDbObj*);
template void TTSQLParser<TASEParser>::ReadRowsetArguments(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadOpenXmlColumns();
template void TTSQLParser<TASEParser>::ReadOpenXmlColumns();
template void TTSQLParser<TMSSQLParser>::ReadDerivedTableAlias(TDbObj*);
template void TTSQLParser<TASEParser>::ReadDerivedTableAlias(TDbObj*);

}  // namespace qor
