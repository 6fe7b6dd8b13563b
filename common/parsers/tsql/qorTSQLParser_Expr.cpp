// The Transact-SQL reader's pieces of expressions, conditions and queries
// both servers read alike: the levels of AND and OR and of sums, the
// factors whose grammar is the same, IS NULL and IS DISTINCT FROM, LIKE,
// BETWEEN, STARTING WITH and CONTAINING after an operand, a query or list
// in parentheses, lists of values and rows of VALUES, a SELECT's ALL,
// DISTINCT and TOP, the table sources of a FROM clause, and SETUSER's
// arguments. Each dialect reads its own comparisons, terms and factors and
// its table sources (qorASEParser_Expr.cpp, qorMSSQLParser_Expr.cpp and
// _Query.cpp) and calls these.
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

// The caller has already read the left operand. Each branch steps past its word and reads operands
// with ReadSimpleExpression, which stops before AND and OR, so these stay for BETWEEN here or for
// the loop in ReadExpression.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadPatternOrRange(TDbObj* aObj) {
  if (Sy == TDialect::syLike) {
    NextSym();
    Self().ReadSimpleExpression(aObj);
    if (Sy == TDialect::syEscape) {
      NextSym();
      Self().ReadSimpleExpression(aObj);
    }
  } else if (Sy == TDialect::syBetween) {
    NextSym();
    Self().ReadSimpleExpression(aObj);
    // In "a BETWEEN 1 AND 5 AND b = 2" the first operand ends at 1, this takes the first AND, and
    // the second operand ends at 5. The second AND is left to join the next condition. Reading the
    // operands with ReadExpression would swallow the range's own AND.
    Accept(TDialect::syAnd);
    Self().ReadSimpleExpression(aObj);
  } else if (IsWord("STARTING")) {
    NextSym();
    if (Sy == TDialect::syWith) NextSym();
    Self().ReadSimpleExpression(aObj);
  } else if (IsWord("CONTAINING")) {
    NextSym();
    Self().ReadSimpleExpression(aObj);
  } else {
    return false;
  }
  return true;
}

// Switches on the current symbol, which is why the dialect's symbols must be compile-time
// constants. Operands go back through the dialect's ReadFactor, so signs may stack: "-~5" passes
// through here twice before the 5 is read.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadCommonFactor(TDbObj* aObj) {
  switch (Sy) {
    case syMinus: case syPlus: case TDialect::syTilde:
      NextSym();
      Self().ReadFactor(aObj);
      return true;
    case TDialect::syLBrace:
      NextSym();
      if (IsWord("FN")) NextSym();
      Self().ReadFactor(aObj);
      Accept(TDialect::syRBrace);
      return true;
    case TDialect::syConvert:
      // NextCheck moves to the parenthesis and leaves it current; the NextSym after it steps
      // inside. The other readers here use the same pair.
      NextCheck(syLParen);
      NextSym();
      {
        // The type is checked and kept nowhere.
        TFldData scratch(Objs, nullptr);
        Self().ReadDataType(&scratch, false, false);
      }
      Accept(syComma);
      Self().ReadExpression(aObj);
      // The style is optional, so CONVERT(type, value) goes straight to the closing parenthesis.
      if (Sy == syComma) {
        NextSym();
        Self().ReadExpression(aObj);
      }
      Accept(syRParen);
      return true;
    case TDialect::syCoalesce:
      NextCheck(syLParen);
      // The NextSym at the top passes the opening parenthesis on the first turn and a comma on
      // each later one, so COALESCE(a, b) takes two turns.
      do {
        NextSym();
        Self().ReadExpression(aObj);
      } while (Sy == syComma);
      Accept(syRParen);
      return true;
    case TDialect::syCurrent:
      NextCheck(TDialect::syOf);
      NextSym();
      if (IsWord("GLOBAL")) NextSym();
      Self().ReadFactor(aObj);
      return true;
    default:
      return false;
  }
}

// The word UPDATE is consumed even when the result is false, so a caller must go on from the
// symbol after it and not expect UPDATE to be current.
template <class TDialect>
bool TTSQLParser<TDialect>::ReadUpdatedColumnTest(TDbObj* aObj) {
  NextSym();
  if (Sy != syLParen) return false;
  NextSym();
  Self().ReadExpression(aObj);
  Accept(syRParen);
  return true;
}

// AND and OR are read in one flat loop without precedence, since no tree is built here. Only a
// leading NOT is taken; one after AND or OR is left to the dialect's ReadComparison. When the
// nesting limit is hit it returns with the current symbol unread.
template <class TDialect>
void TTSQLParser<TDialect>::ReadExpression(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == TDialect::syNot) NextSym();
  Self().ReadComparison(aObj);
  while (Sy == TDialect::syAnd || Sy == TDialect::syOr) {
    NextSym();
    Self().ReadComparison(aObj);
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadSimpleExpression(TDbObj* aObj) {
  auto readTerms = [this, aObj] {
    Self().ReadTerm(aObj);
    while (Sy == syMinus || Sy == syPlus || Sy == syConcat) {
      NextSym();
      Self().ReadTerm(aObj);
    }
  };
  // The flag is a template argument, so a dialect without it pays for no nesting guard on sums.
  ReadNested<TDialect::kReading.NestedArithmetic>(readTerms);
}

// Starts with IS as the current symbol. The optional NOT is passed before the choice, so both
// forms of the test share the same branches.
template <class TDialect>
void TTSQLParser<TDialect>::ReadIsTest(TDbObj* aObj) {
  NextSym();
  if (Sy == TDialect::syNot) NextSym();
  if (Sy == TDialect::syNull) {
    NextSym();
  } else if ((TDialect::kReading.DistinctWordInIsTest && IsWord("DISTINCT")) || Sy == TDialect::syDistinct) {
    NextCheck(TDialect::syFrom);
    NextSym();
    Self().ReadSimpleExpression(aObj);
  } else {
    ErrMsg("Must be: NULL/DISTINCT FROM.");
  }
}

// Must be called with the word before the parenthesis still current, because NextCheck steps off
// it first. The symbol after the parenthesis decides between a query and a list.
template <class TDialect>
void TTSQLParser<TDialect>::ReadQueryOrList(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  if (Sy == TDialect::sySelect || (TDialect::kReading.QueryOpensWithWith && Sy == TDialect::syWith))
    Self().ParseSelect(aObj);
  else
    ReadExpressionList(aObj);
  Accept(syRParen);
}

// One loop serves select lists, row values and sort keys, so it accepts aliases and ASC or DESC in
// any of them and leaves it to the caller where they make sense. "a AS x, b DESC" takes two turns:
// the comma starts the second, and its absence after DESC ends the loop.
template <class TDialect>
void TTSQLParser<TDialect>::ReadExpressionList(TDbObj* aObj) {
  auto readItems = [this, aObj] {
    for (;;) {
      if (Sy == syStar)
        NextSym();
      else
        Self().ReadExpression(aObj);
      if (Self().IsAssignOp()) {
        NextSym();
        Self().ReadExpression(aObj);
      }
      // The alias parts are read only to get past them; they are dropped at the end of each turn.
      std::string first, second, last;
      if (Sy == TDialect::syAs) {
        NextSym();
        if (TDialect::kReading.StringAliasAfterAs && Sy == syStringValue)
          NextSym();
        else
          ReadThreePartName(first, second, last);
      } else if (Sy == syIdent && !(TDialect::kReading.OffsetEndsExpressionList && IsWord("OFFSET"))) {
        // An alias; OFFSET after ORDER BY begins the paging clause.
        ReadThreePartName(first, second, last);
        if (Sy == syColon) NextSym();
      } else if (Sy == syStringValue) {
        NextSym();
      }
      if (Sy == TDialect::syAsc || Sy == TDialect::syDesc) NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  };
  ReadNested<TDialect::kReading.NestedExpressionList>(readItems);
}

// In "VALUES (1, 2), (3)" the inner list takes the comma between 1 and 2, and this loop sees only
// the one after a closing parenthesis. NextCheck steps off VALUES on the first turn and off that
// comma on later ones.
template <class TDialect>
void TTSQLParser<TDialect>::ReadValuesRows(TDbObj* aObj) {
  Check(TDialect::syValues);
  do {
    NextCheck(syLParen);
    NextSym();
    ReadExpressionList(aObj);
    Accept(syRParen);
  } while (TDialect::kReading.ValuesManyRows && Sy == syComma);
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadSelectHead(TDbObj* aObj) {
  if (Sy == TDialect::syAll || Sy == TDialect::syDistinct) NextSym();
  if (Sy != TDialect::syTop) return;
  NextSym();
  // Decided at compile time, so only the chosen reader is instantiated for a dialect.
  if constexpr (TDialect::kReading.TopValueIsFactor)
    Self().ReadFactor(aObj);
  else
    Self().ReadExpression(aObj);
  if (Sy == TDialect::syPercentWord) NextSym();
  // A WITH here is taken as part of TOP, so TIES must follow it.
  if (Sy == TDialect::syWith) {
    NextSym();
    MustBe("TIES");
    NextSym();
  }
}

// FROM is optional, so a caller may come with the word already passed. At least one table source
// is then read, and each comma calls for another.
template <class TDialect>
void TTSQLParser<TDialect>::ReadFromClause(TDbObj* aObj) {
  if (Sy == TDialect::syFrom) NextSym();
  for (;;) {
    Self().ReadTableSource(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadSetUserArguments(TDbObj* aObj) {
  // Testing before each argument lets a bare SETUSER read nothing, and it is tested again after a
  // comma.
  while (Self().CanStartExpression()) {
    Self().ReadExpression(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
  if (Sy == TDialect::syWith) {
    NextSym();
    MustBe("NORESET");
    NextSym();
  }
}

// The template bodies live in this source file, so each method needs an explicit instantiation for
// both dialects or the other units fail to link. A method added here needs its own pair.
template bool TTSQLParser<TMSSQLParser>::ReadPatternOrRange(TDbObj*);
template bool TTSQLParser<TASEParser>::ReadPatternOrRange(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadSelectHead(TDbObj*);
template void TTSQLParser<TASEParser>::ReadSelectHead(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadFromClause(TDbObj*);
template void TTSQLParser<TASEParser>::ReadFromClause(TDbObj*);
template bool TTSQLParser<TMSSQLParser>::ReadCommonFactor(TDbObj*);
template bool TTSQLParser<TASEParser>::ReadCommonFactor(TDbObj*);
template bool TTSQLParser<TMSSQLParser>::ReadUpdatedColumnTest(TDbObj*);
template bool TTSQLParser<TASEParser>::ReadUpdatedColumnTest(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadSetUserArguments(TDbObj*);
template void TTSQLParser<TASEParser>::ReadSetUserArguments(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadExpression(TDbObj*);
template void TTSQLParser<TASEParser>::ReadExpression(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadSimpleExpression(TDbObj*);
template void TTSQLParser<TASEParser>::ReadSimpleExpression(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadIsTest(TDbObj*);
template void TTSQLParser<TASEParser>::ReadIsTest(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadQueryOrList(TDbObj*);
template void TTSQLParser<TASEParser>::ReadQueryOrList(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadExpressionList(TDbObj*);
template void TTSQLParser<TASEParser>::ReadExpressionList(TDbObj*);
template void TTSQLParser<TMSSQLParser>::ReadValuesRows(TDbObj*);
template void TTSQLParser<TASEParser>::ReadValuesRows(TDbObj*);

}  // namespace qor
