// Sybase ASE data-change, control-of-flow, cursor, SET and utility
// statements, as scripts and the bodies of routines and triggers hold them.
// They are read for their syntax only; the model changes through the SET
// options the parser keeps itself (QUOTED_IDENTIFIER, ANSI_NULLS).
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

// Dispatches on the current symbol Sy to read one statement, each path leaving Sy on the first
// symbol it did not consume. Short statements are read in place, while longer ones go to their own
// methods, which share the same cursor, so every read must happen in source order. Bodies of IF,
// WHILE and BEGIN blocks go through ParseStatement, and the nesting guards are tested before a
// body is read. A syntax error is reported and reading then goes on or returns; batch terminators
// are left for the caller in the paths that skip a bad symbol conditionally.
void TASEParser::ParseFlowStatement(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  switch (Sy) {
    case syInsert: ParseInsert(aObj); return;
    case syUpdate: ParseUpdate(aObj); return;
    case syDelete:
      NextSym();
      ReadFromClause(aObj);
      // DELETE can name its target and then join other tables: in "DELETE t FROM t, u WHERE ..."
      // the first call reads the target and this one the joined tables.
      if (Sy == syFrom) ReadFromClause(aObj);
      if (Sy == syWhere) ReadWhereClause(aObj);
      return;
    case syBegin: ParseBeginBlock(aObj); return;
    case syIf:
      NextSym();
      ReadExpression(aObj);
      ParseFlowBranch(aObj);
      while (Sy == sySemicolon) NextSym();
      // Semicolons before ELSE are skipped first, so "IF @a = 1 RETURN; ELSE RETURN" keeps its
      // second branch. Without an ELSE they simply stay consumed.
      if (Sy == syElse) {
        NextSym();
        ParseFlowBranch(aObj);
      }
      return;
    case syWhile:
      NextSym();
      ReadExpression(aObj);
      ParseFlowBranch(aObj);
      return;
    case syReturn:
      NextSym();
      // The value is optional, so the symbol is tested first; a RETURN directly before END reads
      // nothing more.
      if (CanStartExpression()) ReadExpression(aObj);
      return;
    case syRaiserror: ParseRaiseError(aObj); return;
    case syWaitfor:
      NextSym();
      if (IsWord("DELAY") || IsWord("TIME")) {
        NextSym();
        ReadExpression(aObj);
      } else {
        ErrMsg("Must be: DELAY/TIME / (...)");
      }
      return;
    case syDeclare: ParseDeclare(aObj); return;
    case syFetch:
      NextSym();
      if (IsWord("NEXT") || IsWord("PRIOR") || IsWord("FIRST") || IsWord("LAST")) {
        NextSym();
      } else if (IsWord("ABSOLUTE") || IsWord("RELATIVE")) {
        NextSym();
        // Only ABSOLUTE and RELATIVE carry a row number, which may be an expression such as a
        // variable.
        ReadExpression(aObj);
      }
      if (Sy == syFrom) NextSym();
      if (Sy == syIdent) {
        std::string db, owner, name;
        ReadThreePartName(db, owner, name);
      } else {
        Check(syIdent);
      }
      if (Sy == syInto) {
        NextSym();
        ReadExpressionList(aObj);
      }
      return;
    case sySet: ParseSet(aObj); return;
    case syReadtext:
      NextSym();
      // The operands stand side by side without commas, so each read must stop where its
      // expression ends. Four is an upper limit: fewer operands end the loop without an error.
      for (int i = 0; i < 4 && CanStartExpression(); ++i) ReadExpression(aObj);
      if (Sy == syHoldlock) NextSym();
      return;
    case syUpdatetext: {
      NextSym();
      if (Sy == syIdent) {
        std::string db, owner, name;
        ReadThreePartName(db, owner, name);
      } else {
        Check(syIdent);
      }
      for (int i = 0; i < 3 && CanStartExpression(); ++i) ReadExpression(aObj);
      if (Sy == syWith) {
        NextSym();
        MustBe("LOG");
        NextSym();
      }
      // The operands come in two groups because WITH LOG may stand between them: up to three
      // before it and up to two after it.
      for (int i = 0; i < 2 && CanStartExpression(); ++i) ReadExpression(aObj);
      return;
    }
    case sySetUser:
      NextSym();
      ReadSetUserArguments(aObj);
      return;
    case syDbcc:
      NextCheck(syIdent);
      NextSym();
      if (Sy == syLParen) {
        // The arguments of a console command are the server's own.
        NextSym();
        int depth = 1;
        // Parentheses are only counted: for "(a(b))" depth goes 1, 2, 1, 0 and the loop ends just
        // past the last one. End of text or a batch terminator also stops it, so an unclosed list
        // cannot swallow the next batch; depth is then still above zero and the missing
        // parenthesis is reported.
        while (depth > 0 && Sy != syEOF && Sy != syTerminator) {
          if (Sy == syLParen) ++depth;
          if (Sy == syRParen) --depth;
          NextSym();
        }
        if (depth > 0) Check(syRParen);
      }
      if (Sy == syWith) {
        NextSym();
        for (;;) {
          Check(syIdent);
          NextSym();
          if (Sy != syComma) break;
          NextSym();
        }
      }
      return;
    case syBackup: case syRestore: case syEndConversation:
      // Another server's statements: the server refuses them.
      ErrMsg("Missing / unknown: DDL-statement: " + SymbolName(Sy));
      NextSym();
      return;
    default:
      // SEND and RECEIVE, another server's conversation statements.
      ErrMsg("Missing / unknown: DDL-statement: " + (Sy == syIdent ? Ident : SymbolName(Sy)));
      NextSym();
      return;
  }
}

// A bare identifier is refused here even if IsStatementStart accepts it. The offending symbol is
// skipped so that the caller moves on, except for a terminator or end of text, which the callers'
// loops need to see.
void TASEParser::ParseFlowBranch(TDbObj* aObj) {
  // The statement an IF or WHILE governs.
  if (!IsStatementStart() || Sy == syIdent) {
    ErrMsg("Unknown Statement: " + (Sy == syIdent ? Ident : SymbolName(Sy)));
    if (Sy != syTerminator && Sy != syEOF) NextSym();
    return;
  }
  ParseStatement(aObj);
}

void TASEParser::ParseInsert(TDbObj* aObj) {
  Accept(syInsert);
  if (Sy == syInto) NextSym();
  ReadQualifiedName();
  if (Sy == syLParen) {
    // One symbol of lookahead tells a column list from a parenthesised query. For a query the
    // context returns to the opening parenthesis, so ReadInsertSource receives it whole; for
    // "INSERT t (a, b) VALUES ..." the list is consumed here.
    TParseContext saved(this);
    NextSym();
    if (Sy == sySelect) {
      // INSERT t (SELECT ...)
      saved.GotoContext();
    } else {
      ReadExpressionList(aObj);
      Accept(syRParen);
    }
  }
  ReadInsertSource(aObj);
}

void TASEParser::ParseUpdate(TDbObj* aObj) {
  // The keyword is optional here, so the method also works when the caller has already passed it.
  if (Sy == syUpdate) NextSym();
  std::string db, owner, name;
  if (Sy == syStatistics || IsWord("INDEX") || IsWord("ALL") || Sy == syAll || Sy == syIndex) {
    // UPDATE [ALL | INDEX] STATISTICS table [index]
    if (Sy != syStatistics) NextSym();
    Accept(syStatistics);
    if (Sy != syIdent) {
      Check(syIdent);
      return;
    }
    ReadThreePartName(db, owner, name);
    // The second name is the optional index; any identifier directly after the table is taken as
    // one.
    if (Sy == syIdent) ReadThreePartName(db, owner, name);
    return;
  }
  if (Sy != syIdent) {
    Check(syIdent);
    return;
  }
  ReadThreePartName(db, owner, name);
  Accept(sySet);
  for (;;) {
    if (Sy != syIdent) {
      Check(syIdent);
      return;
    }
    ReadQualifiedName();
    Accept(syEqual);
    ReadExpression(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
  if (Sy == syFrom) ReadFromClause(aObj);
  if (Sy == syWhere) ReadWhereClause(aObj);
}

void TASEParser::ParseBeginBlock(TDbObj* aObj) {
  Accept(syBegin);
  // BEGIN TRAN opens a transaction, not a block, so it returns before any END is looked for. The
  // transaction name is optional.
  if (Sy == syTran) {
    NextSym();
    if (Sy == syIdent) NextSym();
    return;
  }
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  while (Sy != syEnd && Sy != syEOF && Sy != syTerminator) {
    if (!IsStatementStart()) {
      ErrMsg("Unknown Statement: " + SymbolName(Sy));
      NextSym();
      return;
    }
    // The start position of the symbol is kept to detect a statement that consumed nothing. If it
    // is unchanged afterwards, one symbol is skipped below, otherwise this loop would never end.
    const std::int32_t before = SyBegPos;
    ParseStatement(aObj);
    if (Sy == sySemicolon) NextSym();
    if (SyBegPos == before && Sy != syEnd && Sy != syEOF && Sy != syTerminator) NextSym();
  }
  // The loop also stops at end of text or a batch terminator. Neither is consumed here, so the
  // next batch can still be read after the error.
  if (Sy != syEnd) {
    ErrMsg("Must be: END");
    return;
  }
  NextSym();
}

void TASEParser::ParseDeclare(TDbObj* aObj) {
  Accept(syDeclare);
  for (;;) {
    if (Sy != syIdent) {
      Check(syIdent);
      return;
    }
    // This must be taken before NextSym replaces Ident. The leading @ separates variables from
    // cursor names and decides below whether CURSOR or TABLE is acceptable.
    const bool variable = !Ident.empty() && Ident.front() == '@';
    NextSym();
    if (Sy == syAs) NextSym();
    if (IsWord("INSENSITIVE")) NextSym();
    if (IsWord("SCROLL") || IsWord("NO")) {
      if (IsWord("NO")) NextSym();
      NextSym();
    }
    if (IsWord("SEMI_SENSITIVE")) NextSym();
    if (Sy == syCursor) {
      if (variable) ErrMsg("Must be: <data type>");
      // The definition is read even after the error, so its SELECT is not mistaken for a separate
      // statement. A cursor ends the DECLARE, with no comma list after it.
      ParseCursorDef(aObj);
      return;
    }
    if (variable && Sy == syTable) {
      // A table variable lives while the body runs: a scratch table of no model.
      TTblData scratch(Objs);
      ParseCreateTable(&scratch);
      if (Sy != syComma) break;
      NextSym();
      continue;
    }
    // The type is read into a throwaway column purely to check it and move past it; "@a int, @b
    // char(5)" makes one such column per variable.
    auto scratch = ScratchColumn();
    ReadDataType(scratch.get(), true, false);
    if (Sy != syComma) break;
    NextSym();
  }
}

void TASEParser::ParseCursorDef(TDbObj* aObj) {
  Accept(syCursor);
  Accept(syFor);
  ParseSelect(aObj);
  // A FOR after the query introduces READ ONLY or UPDATE, unlike the one before it, which
  // introduces the query itself.
  if (Sy == syFor) {
    NextSym();
    if (!ReadCursorUpdatability(aObj)) {
      ErrMsg("Must be: READ ONLY / UPDATE");
      NextSym();
    }
  }
}

void TASEParser::ParseSet(TDbObj* aObj) {
  Accept(sySet);
  // Shared ending of the ON/OFF options. A null flag means the value is checked but not kept, and
  // a wrong word leaves the flag unchanged. That word is consumed unless it is a terminator or end
  // of text.
  auto onOff = [this](bool* aFlag, const char* aMessage) {
    if (Sy == syOn || Sy == syOff) {
      if (aFlag) *aFlag = Sy == syOn;
    } else {
      ErrMsg(aMessage);
    }
    if (Sy != syTerminator && Sy != syEOF) NextSym();
  };
  if (Sy == syTextsize) {
    NextCheck(syIntegerValue);
    NextSym();
  } else if (Sy == syIdentityInsert) {
    NextSym();
    if (Sy != syIdent) {
      Check(syIdent);
      return;
    }
    std::string db, owner, name;
    ReadThreePartName(db, owner, name);
    onOff(nullptr, "Must be: ON / OFF.");
  } else if (Sy == syTran) {
    ReadIsolationLevel();
  } else if (Sy == syRowcount) {
    NextSym();
    ReadExpression(aObj);
  } else if (IsWord("ANSI_NULLS")) {
    NextSym();
    onOff(&AnsiNulls, "Must be: ON / OFF.");
  } else if (IsWord("QUOTED_IDENTIFIER")) {
    NextSym();
    // The local starts from the current setting, so a missing ON or OFF writes the same value
    // back.
    bool quoted = fQuotedIdent;
    onOff(&quoted, "Must be: ON / OFF.");
    fQuotedIdent = quoted;
  } else if (IsWord("NOCOUNT") || IsWord("ARITHABORT") || IsWord("NOEXEC") || IsWord("ANSI_WARNINGS") ||
             IsWord("CHAINED") || IsWord("ANSINULL") || IsWord("ARITHIGNORE") || IsWord("SHOWPLAN") ||
             IsWord("FORCEPLAN") || IsWord("PARSEONLY") || IsWord("STRING_RTRUNCATION") || IsWord("ANSI_PERMISSIONS") ||
             IsWord("FIPSFLAGGER") || IsWord("SELF_RECURSION") || IsWord("CLOSE") || IsWord("NOCOUNT")) {
    NextSym();
    if (IsWord("ON") || Sy == syOn || Sy == syOff) {
      NextSym();
    } else if (Sy == syIdent) {
      // SET CLOSE ON ENDTRAN and the like.
      NextSym();
      onOff(nullptr, "Must be: ON / OFF");
    } else {
      onOff(nullptr, "Must be: ON / OFF");
    }
  } else if (Sy == syIdent) {
    // A variable or another option: SET @x = 5, SET DATEFORMAT dmy, SET LOCK WAIT 5.
    const bool variable = !Ident.empty() && Ident.front() == '@';
    NextSym();
    if (Sy == syEqual) {
      NextSym();
      ReadExpression(aObj);
    } else if (variable) {
      Check(syEqual);
    } else if (Sy != syTerminator && Sy != syEOF) {
      NextSym();
    }
  } else {
    ErrMsg("Unknown SET-statement.");
    if (Sy != syTerminator && Sy != syEOF) NextSym();
  }
}

}  // namespace qor
