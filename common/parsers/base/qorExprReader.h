// The pieces of an expression's grammar that the dialects' factor readers
// share. Each reads from the symbol after its first word and takes from the
// dialect what differs: the symbols its word table gives the words, how it
// reads an operand, and how it takes a symbol the grammar requires (Accept,
// which passes over a wrong one, or a reader that stays on it). They are
// templates on the dialect's parser too, so that neither the hooks nor the
// parser's final NextSym cost a call through a table on the hot path.
#pragma once

#include <cstdint>

#include "parsers/base/qorSQLParser.h"

namespace qor::expr {

// The symbols of a dialect's table for the words of a CASE expression.
struct TCaseWords {
  std::uint8_t When, Then, Else, End;
};

// CASE [operand] WHEN a THEN b ... [ELSE c] END. aOneWhen: a WHEN must
// follow, where other dialects let END close a CASE without one.
template <class Parser, class ReadExpr, class Take>
void ReadCase(Parser& p, const TCaseWords& aWords, bool aOneWhen, ReadExpr&& aReadExpr, Take&& aTake) {
  if (p.Sy != aWords.When) aReadExpr();
  for (bool required = aOneWhen; required || p.Sy == aWords.When; required = false) {
    aTake(aWords.When);
    aReadExpr();
    aTake(aWords.Then);
    aReadExpr();
  }
  if (p.Sy == aWords.Else) {
    p.NextSym();
    aReadExpr();
  }
  aTake(aWords.End);
}

// A word's fixed count of operands in parentheses, from the word on:
// LEFT(s, n).
template <class Parser, class ReadExpr, class Take>
void ReadArguments(Parser& p, int aCount, ReadExpr&& aReadExpr, Take&& aTake) {
  p.NextCheck(syLParen);
  p.NextSym();
  for (int i = 0; i < aCount; ++i) {
    if (i > 0) aTake(syComma);
    aReadExpr();
  }
  aTake(syRParen);
}

// The rest of CAST(operand AS type), from the operand on.
template <class ReadExpr, class ReadType, class Take>
void ReadCastRest(std::uint8_t aAs, ReadExpr&& aReadExpr, ReadType&& aReadType, Take&& aTake) {
  aReadExpr();
  aTake(aAs);
  aReadType();
  aTake(syRParen);
}

// A word that may take an operand in parentheses: CURRENT_TIME(3).
template <class Parser, class ReadExpr, class Take>
void ReadOptionalArgument(Parser& p, ReadExpr&& aReadExpr, Take&& aTake) {
  p.NextSym();
  if (p.Sy != syLParen) return;
  p.NextSym();
  aReadExpr();
  aTake(syRParen);
}

// AT TIME ZONE zone, at AT.
template <class Parser, class ReadZone>
void ReadAtTimeZone(Parser& p, ReadZone&& aReadZone) {
  p.NextSym();
  p.MustBe("TIME");
  p.NextSym();
  p.MustBe("ZONE");
  p.NextSym();
  aReadZone();
}

}  // namespace qor::expr
