// Sybase ASE expressions and queries: the levels from factor to search
// condition, SELECT with its clauses, table sources and hints, and the
// real-time messaging functions; the clauses and joins both servers read
// alike come from the Transact-SQL reader. They check the text and build
// nothing.
#include "model/kinds/qorComp_Prc.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/base/qorExprReader.h"

namespace qor {

// ---- search conditions -----------------------------------------------------------------

void TASEParser::ReadComparison(TDbObj* aObj) {
  // These readers call one another in a circle, so each opens with this guard. A reader that is
  // refused returns without passing a symbol.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  ParsePrimary(aObj);
  // EXISTS and SINGULAR are listed here but not in the loop's own test, so they count only
  // directly after a NOT.
  auto isPredicateWord = [this] {
    return Sy == syIs || Sy == syIn || Sy == syExists || Sy == syLike || Sy == syBetween || IsWord("SINGULAR") ||
           IsWord("STARTING") || IsWord("CONTAINING");
  };
  // Each pass takes one operator with what belongs to it. A symbol outside the list ends the loop
  // and stays current for the caller.
  for (;;) {
    const bool comparison = Sy == syEqual || Sy == syLess || Sy == syGreater || Sy == syLessEqual ||
                            Sy == syGreaterEqual || Sy == syNotEqual || Sy == syDoubleEqual || Sy == syNotLess ||
                            Sy == syNotGreater || Sy == syEqualStar || Sy == syStarEqual;
    if (!(comparison || Sy == syIs || Sy == syLike || Sy == syIn || Sy == syBetween || Sy == syNot ||
          IsWord("STARTING") || IsWord("CONTAINING")))
      break;
    std::uint8_t keyword = 0;
    if (Sy == syNot) {
      NextSym();
      // A NOT with no predicate word behind it is passed over and an operand is read in its place.
      if (!isPredicateWord()) {
        ParsePrimary(aObj);
        continue;
      }
    }
    if (isPredicateWord()) {
      // The word is kept because reading the test moves Sy on. Without it, in "a IS NULL AND b =
      // 1" the step at the end of the loop would take AND for a comparison operator and swallow
      // it.
      keyword = Sy;
      if (Sy == syIs) {
        ReadIsTest(aObj);
      } else if (Sy == syIn) {
        ReadQueryOrList(aObj);
      } else if (ReadPatternOrRange(aObj)) {
        continue;
      } else {
        // EXISTS and SINGULAR in this place read nothing more.
        NextSym();
        continue;
      }
    }
    if (keyword == syIs || keyword == syLike || keyword == syIn || keyword == syBetween || keyword == syExists)
      continue;
    if (IsWord("SINGULAR") || IsWord("STARTING") || IsWord("CONTAINING")) continue;
    if (Sy == syEOF || Sy == syTerminator) break;
    // A comparison operator and its right operand.
    NextSym();
    ParsePrimary(aObj);
  }
}

void TASEParser::ParsePrimary(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (IsWord("INSERTING") || IsWord("UPDATING") || IsWord("DELETING")) {
    NextSym();
    return;
  }
  if (Sy == syNot) {
    NextSym();
    // The operand is a whole expression, not a factor: in "NOT a = 1" the comparison is read here
    // and not left to the loop in ReadComparison.
    ReadExpression(aObj);
    return;
  }
  // Sy stays on the keyword, as ReadComparison leaves it for IN, so ReadQueryOrList is entered the
  // same way from both. The right side of "x > ANY (SELECT ...)" comes through here.
  if (Sy == syExists || Sy == syIn || Sy == syAny || Sy == sySome || Sy == syAll || IsWord("SINGULAR")) {
    ReadQueryOrList(aObj);
    return;
  }
  ReadSimpleExpression(aObj);
}

// ---- arithmetic ----------------------------------------------------------------------------

void TASEParser::ReadTerm(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  ReadFactor(aObj);
  // The bitwise operators share the level of * / and %. No tree is built, so the grouping has no
  // effect: "a * b | c" is three factors read in one run.
  while (Sy == syStar || Sy == sySlash || Sy == syPercent || Sy == syAmpersand || Sy == syBar || Sy == syCaret) {
    NextSym();
    ReadFactor(aObj);
  }
}

// The hint and messaging readers use this to see whether one more expression follows. A false ends
// their lists without a message, so a symbol added here widens what they take. UPDATE belongs
// because UPDATE(column) is a factor.
bool TASEParser::CanStartExpression() const {
  switch (Sy) {
    case syIdent: case syFloatValue: case syStringValue: case syIntegerValue: case syLParen: case syMinus:
    case syPlus: case syTilde: case syCoalesce: case syNot: case syNull: case syUpdate: case sySystemUser:
    case syLeft: case syRight: case syConvert: case syCase: case syNullif:
      return true;
    default:
      return false;
  }
}

void TASEParser::ReadFactor(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // The type named in a CAST is read into a throwaway column, so it is checked but leaves nothing
  // in the model.
  auto scratchType = [this] {
    auto scratch = ScratchColumn();
    ReadDataType(scratch.get(), false, false);
  };
  switch (Sy) {
    case syFloatValue: case syStringValue: case syIntegerValue: case syNull: case syRowGuidCol: case sySystemUser:
    case syCurrentDate: case syCurrentTime: case syCurrentTimestamp: case syCurrentUser:
      NextSym();
      break;
    case syLParen:
      NextSym();
      if (Sy == sySelect)
        ParseSelect(aObj);
      else
        ReadExpression(aObj);
      Accept(syRParen);
      break;
    case syCase:
      NextSym();
      // "CASE a WHEN 1 ..." has an operand before the first WHEN, "CASE WHEN a = 1 ..." has none.
      if (Sy != syWhen) ReadExpression(aObj);
      do {
        // The test sits inside the loop so that at least one WHEN is demanded. If it is absent,
        // ELSE and END are still read.
        if (!Check(syWhen)) break;
        NextSym();
        ReadExpression(aObj);
        Accept(syThen);
        ReadExpression(aObj);
      } while (Sy == syWhen);
      if (Sy == syElse) {
        NextSym();
        ReadExpression(aObj);
      }
      Accept(syEnd);
      break;
    case syLeft: case syRight: case syNullif:
      // These take exactly two arguments, as in LEFT(name, 3). The callbacks let the shared reader
      // use this parser's own expression level and symbol check.
      expr::ReadArguments(*this, 2, [&] { ReadExpression(aObj); }, [this](std::uint8_t aSy) { Accept(aSy); });
      break;
    case syCursor: ParseCursorDef(aObj); break;
    case syUpdate:
      // In an expression UPDATE is first tried as the column test; only when that declines is it
      // read as a statement.
      if (!ReadUpdatedColumnTest(aObj)) ParseUpdate(aObj);
      break;
    case syIdent:
      if (IsWord("CAST")) {
        NextCheck(syLParen);
        NextSym();
        ReadExpression(aObj);
        Accept(syAs);
        scratchType();
        Accept(syRParen);
        break;
      }
      // The messaging names must be caught before the general name below. Read as ordinary calls,
      // their OPTION, MESSAGE and RETURNS clauses would not fit a plain argument list.
      if (IsWord("MSGCONSUME")) { ParseMsgConsume(aObj); break; }
      if (IsWord("MSGPUBLISH")) { ParseMsgPublish(aObj); break; }
      if (IsWord("MSGRECV")) { ParseMsgRecv(aObj); break; }
      if (IsWord("MSGSEND")) { ParseMsgSend(aObj); break; }
      ReadQualifiedName(TDbObject::dboField);
      // A column and a function call share this path, and only the parenthesis tells them apart.
      // An empty list such as GETDATE() is accepted.
      if (Sy == syLParen) {
        NextSym();
        if (Sy != syRParen) {
          if (Sy == syDistinct) NextSym();
          ReadExpressionList(aObj);
        }
        Accept(syRParen);
      }
      break;
    default:
      if (ReadCommonFactor(aObj)) break;
      ErrMsg("Unknown/Invalid factor in expression (" + SymbolName(Sy) + ")");
      // Passing the bad symbol keeps the callers' loops moving. A terminator is left in place
      // because ParseBatch ends on it; passing it would run two batches together.
      if (Sy != syTerminator) NextSym();
      break;
  }
  if (Sy == syCollate) {
    NextCheck(syIdent);
    NextSym();
  }
}

// ---- SELECT ------------------------------------------------------------------------------------

void TASEParser::ParseSelect(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // The mark is set before anything is read, so a subquery inside a procedure's expression sets it
  // as well.
  if (auto* prc = ObjAs<TPrcData>(aObj)) prc->SelectProc = true;
  Accept(sySelect);
  ReadSelectHead(aObj);
  ReadExpressionList(aObj);
  if (Sy == syInto) {
    NextSym();
    std::string db, owner, name;
    ReadThreePartName(db, owner, name);
  }
  // Each clause is optional and tested once, in this order. One that comes out of order is not
  // read here and stays for the caller.
  if (Sy == syFrom) ReadFromClause(aObj);
  if (Sy == syWhere) ReadWhereClause(aObj);
  if (Sy == syGroup) ReadGroupByClause(aObj);
  if (Sy == syHaving) ParseHaving(aObj);
  if (Sy == syUnion) {
    NextSym();
    if (Sy == syAll) NextSym();
    // The right side is read by recursion, so in "SELECT a FROM t UNION SELECT b FROM u ORDER BY
    // 1" the inner call takes the ORDER BY and the outer one finds none. A parenthesised query
    // goes through ReadTableSource.
    if (Sy == sySelect)
      ParseSelect(aObj);
    else
      ReadTableSource(aObj);
  }
  if (Sy == syOrder) ParseOrderBy(aObj);
  ReadComputeClause(aObj);
  if (Sy == syOption) ReadOptionClause(aObj);
}

void TASEParser::ReadTableSource(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  auto readAlias = [this] {
    if (Sy == syAs) {
      NextCheck(syIdent);
      NextSym();
    } else if (Sy == syIdent) {
      NextSym();
    }
  };
  if (Sy == syDoubleColon) NextSym();
  switch (Sy) {
    case syLParen:
      NextSym();
      if (Sy == sySelect) {
        ParseSelect(aObj);
        // This branch accepts no closing parenthesis itself: ReadDerivedTableAlias is entered with
        // Sy still on it. The branch below closes its own.
        ReadDerivedTableAlias(aObj);
      } else {
        // The recursive call reads the joins inside the parentheses; the ReadJoins at the end then
        // reads those that follow them.
        ReadTableSource(aObj);
        Accept(syRParen);
      }
      break;
    case syIdent:
      ReadQualifiedName();
      if (Sy == syLess) {
        NextSym();
        // Each item must be a single symbol. In "t<a, b>" the a is passed, then the comma, then b,
        // and the > ends the list.
        for (;;) {
          NextSym();
          if (Sy != syComma) break;
          NextSym();
        }
        Accept(syGreater);
      }
      if (Sy == syLParen) {
        NextSym();
        // The parentheses hold either hints, as in "t (index ix)", or arguments, as in "f(1, 2)".
        // When ParseTableHints returns false it has consumed nothing, so the arguments start at
        // the same symbol.
        if (!ParseTableHints(aObj) && Sy != syRParen) ReadExpressionList(aObj);
        Accept(syRParen);
      }
      readAlias();
      if (Sy == syWith) {
        NextCheck(syLParen);
        NextSym();
        ParseTableHints(aObj);
        Accept(syRParen);
      }
      // ASE's own hints after the table: (index ix prefetch 16 lru).
      if (Sy == syHoldlock || IsWord("NOHOLDLOCK") || IsWord("SHARED") || IsWord("READPAST")) NextSym();
      break;
    case syOpendatasource: case syOpenquery: case syOpenrowset: case syOpenxml: {
      // Noted now because reading the arguments moves Sy on; only OPENXML may be followed by a
      // column list.
      const bool xml = Sy == syOpenxml;
      ReadRowsetArguments(aObj);
      if (xml && Sy == syWith) ReadOpenXmlColumns();
      readAlias();
      break;
    }
    default:
      ErrMsg("Unknown <table-source> in FROM-clause");
      NextSym();
      return;
  }
  ReadJoins(aObj);
}

void TASEParser::ParseHaving(TDbObj* aObj) {
  NextSym();
  ReadExpression(aObj);
}

void TASEParser::ParseOrderBy(TDbObj* aObj) {
  Check(syOrder);
  NextCheck(syBy);
  NextSym();
  ReadExpressionList(aObj);
}

// Returns true once at least one hint was read. False means that Sy has not moved, which lets
// ReadTableSource try the text as arguments.
bool TASEParser::ParseTableHints(TDbObj* aObj) {
  bool read = false;
  for (;;) {
    if (Sy == syIndex) {
      NextSym();
      if (Sy == syIdent || Sy == syIntegerValue) {
        // ASE's own form: (index name [prefetch n] [lru | mru]).
        NextSym();
        // Both parts are optional but their order is fixed: "index ix prefetch 16 lru" is read
        // whole, while a PREFETCH after LRU is not.
        if (IsWord("PREFETCH")) {
          NextCheck(syIntegerValue);
          NextSym();
        }
        if (IsWord("LRU") || IsWord("MRU")) NextSym();
      } else if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      } else {
        Accept(syLParen);
        while (CanStartExpression()) {
          ReadExpression(aObj);
          if (Sy != syComma) break;
          NextSym();
        }
        Accept(syRParen);
      }
    } else if (Sy == syHoldlock) {
      NextSym();
    } else if (Sy == syIdent) {
      static const char* const kHints[] = {"NOEXPAND", "FASTFIRSTROW", "NOLOCK", "NOWAIT", "PAGLOCK",
                                           "READCOMMITTED", "READCOMMITTEDLOCK", "READPAST", "READUNCOMMITTED",
                                           "REPEATABLEREAD", "ROWLOCK", "SERIALIZABLE", "TABLOCK", "TABLOCKX",
                                           "UPDLOCK", "XLOCK"};
      bool hint = false;
      for (const char* h : kHints) hint = hint || IsWord(h);
      // An unknown word ends the list unread and unreported; the caller decides what it is.
      if (!hint) return read;
      NextSym();
    } else {
      return read;
    }
    read = true;
    // The comma is optional, so "NOLOCK ROWLOCK" and "NOLOCK, ROWLOCK" read alike.
    if (Sy == syComma) NextSym();
  }
}

// ---- messaging functions -----------------------------------------------------------------------

void TASEParser::ParseMsgConsume(TDbObj* aObj) {
  MustBe("MSGCONSUME");
  NextCheck(syLParen);
  NextSym();
  ReadExpression(aObj);
  if (Sy == syComma) NextSym();
  // The clauses may come in either order and may repeat. Whatever is neither must be the closing
  // parenthesis, and the loop returns there even if it is missing.
  for (;;) {
    if (Sy == syOption) {
      NextSym();
      ReadExpression(aObj);
    } else if (IsWord("RETURNS")) {
      NextSym();
      auto scratch = ScratchColumn();
      ReadDataType(scratch.get(), false, false);
    } else {
      Accept(syRParen);
      return;
    }
    if (Sy == syComma) NextSym();
  }
}

void TASEParser::ParseMsgPublish(TDbObj* aObj) {
  MustBe("MSGPUBLISH");
  NextCheck(syLParen);
  NextSym();
  ReadExpression(aObj);
  Accept(syComma);
  ReadExpression(aObj);
  // Clauses are looked for only behind a comma here, while ParseMsgSend takes them with or without
  // one.
  if (Sy == syComma) {
    NextSym();
    for (;;) {
      if (Sy == syOption) {
        NextSym();
        ReadExpression(aObj);
      } else if (IsWord("MESSAGE")) {
        NextSym();
        if (!IsWord("HEADER") && !IsWord("PROPERTY")) ErrMsg("Must be: HEADER / PROPERTY");
        // The word is passed even after the message above, so the expression behind it is still
        // read.
        NextSym();
        ReadExpression(aObj);
      } else {
        break;
      }
      if (Sy == syComma) NextSym();
    }
  }
  Accept(syRParen);
}

void TASEParser::ParseMsgRecv(TDbObj* aObj) {
  MustBe("MSGRECV");
  NextCheck(syLParen);
  NextSym();
  ReadExpression(aObj);
  if (Sy == syComma) NextSym();
  for (;;) {
    if (Sy == syOption) {
      NextSym();
      ReadExpression(aObj);
    } else if (IsWord("MESSAGE")) {
      NextSym();
      MustBe("SELECTOR");
      NextSym();
      ReadExpression(aObj);
    } else if (IsWord("RETURNS")) {
      NextSym();
      auto scratch = ScratchColumn();
      ReadDataType(scratch.get(), false, false);
    } else if (CanStartExpression()) {
      ReadExpression(aObj);
    } else {
      Accept(syRParen);
      return;
    }
    if (Sy == syComma) NextSym();
  }
}

void TASEParser::ParseMsgSend(TDbObj* aObj) {
  MustBe("MSGSEND");
  NextCheck(syLParen);
  NextSym();
  ReadExpression(aObj);
  Accept(syComma);
  ReadExpression(aObj);
  if (Sy == syComma) NextSym();
  for (;;) {
    if (Sy == syOption) {
      NextSym();
      ReadExpression(aObj);
    } else if (IsWord("MESSAGE")) {
      NextSym();
      if (!IsWord("HEADER") && !IsWord("PROPERTY")) ErrMsg("Must be: HEADER / PROPERTY");
      NextSym();
      ReadExpression(aObj);
    } else if (CanStartExpression()) {
      ReadExpression(aObj);
    } else {
      Accept(syRParen);
      return;
    }
    if (Sy == syComma) NextSym();
  }
}

}  // namespace qor
