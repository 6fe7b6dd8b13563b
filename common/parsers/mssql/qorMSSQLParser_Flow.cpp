// MS SQL Server control flow and the other statements of bodies and
// scripts: IF, WHILE, BEGIN ... END blocks, TRY/CATCH, transactions,
// RETURN, DECLARE with variables, table variables and cursors, cursor use,
// EXECUTE with its arguments and the system procedures it hands on,
// RAISERROR and THROW, WAITFOR, BACKUP and RESTORE, DBCC, the text and image
// statements, Service Broker conversations, SETUSER and ENABLE/DISABLE
// TRIGGER. They create nothing; the statements inside blocks are read with
// the same owner, so that what they use belongs to the body being read.
#include "model/objects/qorCompObj.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// Reads statements by descent, one token at a time: a method starts with Sy on the first word of
// its statement and leaves it on the first token it does not take. ParseIf, ParseWhile and
// ParseBegin hand their inner statements back to ParseStatement, which can nest without bound, so
// each opens with a TNesting guard and returns without moving when that refuses. The owner aObj is
// passed down to the expression and query readers. Where one token cannot decide a case, a
// TParseContext keeps the position and GotoContext returns to it.
void TMSSQLParser::ParseIf(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  Accept(syIf);
  ReadExpression(aObj);
  if (IsStatementStart()) ParseStatement(aObj);
  while (Sy == sySemicolon) NextSym();
  // Semicolons after the first branch are gone by now, so IF @a = 1 SELECT 1; ELSE SELECT 2 still
  // finds its ELSE.
  if (Sy == syElse) {
    NextSym();
    if (IsStatementStart()) ParseStatement(aObj);
  }
}

void TMSSQLParser::ParseWhile(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  Accept(syWhile);
  ReadExpression(aObj);
  ParseStatement(aObj);
}

void TMSSQLParser::ParseBegin(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  Accept(syBegin);
  // Both flags are kept to the end of the method, because the word after END has to match the one
  // after BEGIN.
  const bool tryBlock = IsWord("TRY");
  const bool catchBlock = IsWord("CATCH");
  if (tryBlock || catchBlock) NextSym();
  // Only a plain BEGIN can open a transaction, a dialog or a conversation timer. These have no END
  // of their own, so each returns before the statement loop below.
  if (!tryBlock && !catchBlock) {
    if (Sy == syDistributed) {
      NextSym();
      if (Sy != syTran) Check(syTran);
    }
    if (Sy == syTran) {
      NextSym();
      // The transaction name is optional, as is the text after WITH MARK.
      if (Sy == syIdent) NextSym();
      if (Sy == syWith) {
        NextSym();
        MustBe("MARK");
        NextSym();
        if (Sy == syStringValue) NextSym();
      }
      return;
    }
    if (IsWord("DIALOG")) {
      NextSym();
      if (IsWord("CONVERSATION")) NextSym();
      Check(syIdent);
      NextCheck(syFrom);
      NextSym();
      MustBe("SERVICE");
      NextSym();
      ReadObjName();
      Accept(syTo);
      MustBe("SERVICE");
      NextCheck(syStringValue);
      NextSym();
      if (Sy == syComma) {
        NextSym();
        ReadExpression(aObj);
      }
      if (Sy == syOn) {
        NextSym();
        MustBe("CONTRACT");
        NextSym();
        ReadObjName();
      }
      if (Sy == syWith) {
        NextSym();
        // Options are name = value pairs, as in LIFETIME = 60, ENCRYPTION = OFF. ON and OFF are
        // symbols of their own and are stepped over; other values are read as expressions.
        for (;;) {
          if (!(Sy == syIdent)) break;
          NextCheck(syEqual);
          NextSym();
          if (Sy == syOn || Sy == syOff)
            NextSym();
          else
            ReadExpression(aObj);
          if (Sy != syComma) break;
          NextSym();
        }
      }
      return;
    }
    if (IsWord("CONVERSATION")) {
      NextSym();
      MustBe("TIMER");
      NextCheck(syLParen);
      NextSym();
      ReadExpression(aObj);
      Accept(syRParen);
      MustBe("TIMEOUT");
      NextCheck(syEqual);
      NextSym();
      ReadExpression(aObj);
      return;
    }
  }
  // The symbol syEOF ends the block only when AtEnd() agrees; the terminator ends it in any case,
  // so a block without END cannot run on past it.
  while (Sy != syEnd && Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
    if (Sy == sySemicolon) {
      NextSym();
      continue;
    }
    if (!IsStatementStart()) {
      // One unknown token is reported and skipped, then the block is given up. Unless END comes
      // right after that token, the message about the missing END follows as well.
      ErrMsg("Unknown Statement: " + SymbolName(Sy));
      NextSym();
      break;
    }
    // The start position shows whether ParseStatement moved at all. If it did not, for example
    // because a nesting guard refused, one token is skipped, as the loop would otherwise never
    // finish. END, the terminator and syEOF are left for the loop condition to see.
    const std::int32_t before = SyBegPos;
    ParseStatement(aObj);
    if (SyBegPos == before && Sy != syEnd && Sy != syTerminator && Sy != syEOF) NextSym();
    if (Sy == sySemicolon) NextSym();
  }
  if (Sy != syEnd) {
    ErrMsg("Must be: END");
    // Nothing is skipped here, so the caller still sees the token that stopped the block.
    return;
  }
  NextSym();
  if (tryBlock || catchBlock) {
    MustBe(tryBlock ? "TRY" : "CATCH");
    NextSym();
  }
}

// The value is optional, and the next statement may follow without a semicolon, so the method has
// to decide whether the next token belongs to RETURN. Anything but an identifier is settled by
// CanStartExpression; identifiers are looked at more closely.
void TMSSQLParser::ParseReturn(TDbObj* aObj) {
  Accept(syReturn);
  if (CanStartExpression() && Sy != syIdent) {
    ReadExpression(aObj);
  } else if (Sy == syIdent) {
    // RETURN @x, RETURN dbo.f(), but not a statement that follows RETURN.
    if (!Ident.empty() && Ident.front() == '@')
      ReadExpression(aObj);
    else if (IsWord("MERGE") || IsWord("SEND") || IsWord("RECEIVE") || IsWord("ENABLE") || IsWord("DISABLE") ||
             IsWord("THROW") || IsWord("REVERT")) {
    } else {
      // A bare name counts as a value only if it is called. In RETURN dbo.f(1) the name is read,
      // the parenthesis is seen, and after going back the whole is read as an expression. Without
      // the parenthesis the position is restored and the name is left to the caller.
      TParseContext saved(this);
      std::string first, second, last;
      ReadThreePartName(first, second, last);
      const bool call = Sy == syLParen;
      saved.GotoContext();
      if (call) ReadExpression(aObj);
    }
  }
  if (Sy == syColon) NextSym();
}

void TMSSQLParser::ParseDeclare(TDbObj* aObj) {
  // ReadDataType needs a column to write to. One local column serves all variables of the
  // statement and is dropped at the end, so no declared type is kept.
  TFldData scratch(Objs, nullptr);
  Accept(syDeclare);
  for (;;) {
    Accept(syIdent);
    if (Sy == syAs) NextSym();
    // INSENSITIVE and SCROLL may stand before CURSOR, as in DECLARE c SCROLL CURSOR FOR ...; the
    // options after CURSOR are left to ReadCursorDefinition.
    if (IsWord("INSENSITIVE")) NextSym();
    if (IsWord("SCROLL")) NextSym();
    if (Sy == syCursor) {
      ReadCursorDefinition(aObj);
    } else if (Sy == syTable) {
      NextSym();
      // The columns of a table variable go through the same reader as CREATE TABLE, into a table
      // that lives only in this branch.
      TTblData table(Objs);
      ParseCreateTable(&table);
    } else {
      ReadDataType(&scratch, true, false);
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      }
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

void TMSSQLParser::ReadCursorDefinition(TDbObj* aObj) {
  Accept(syCursor);
  // Options are taken in any order and number; conflicting ones are not reported.
  while (IsWord("LOCAL") || IsWord("GLOBAL") || IsWord("FORWARD_ONLY") || IsWord("SCROLL") || IsWord("STATIC") ||
         IsWord("KEYSET") || IsWord("DYNAMIC") || IsWord("FAST_FORWARD") || IsWord("READ_ONLY") ||
         IsWord("SCROLL_LOCKS") || IsWord("OPTIMISTIC") || IsWord("TYPE_WARNING"))
    NextSym();
  if (Sy == syFor) {
    NextSym();
    if (Sy == sySelect || Sy == syWith || Sy == syLParen) ParseSelect(aObj);
  }
  // FOR READ ONLY / FOR UPDATE [OF columns]: the query's FOR clause leaves them here.
  if (Sy == syFor) NextSym();
  // In CURSOR FOR SELECT a FROM t FOR UPDATE OF a, ReadForClause has already taken the second FOR
  // and stopped on UPDATE. If that FOR is still there, the line above takes it, so this call
  // starts behind it in both cases.
  ReadCursorUpdatability(aObj);
}

void TMSSQLParser::ParseFetch(TDbObj* aObj) {
  Accept(syFetch);
  // The position word is optional: FETCH c INTO @a goes straight on to the cursor name. ABSOLUTE
  // and RELATIVE also need a row number, which may be an expression such as -1 or @n.
  if (IsWord("NEXT") || IsWord("PRIOR") || IsWord("FIRST") || IsWord("LAST")) NextSym();
  if (IsWord("ABSOLUTE") || IsWord("RELATIVE")) {
    NextSym();
    ReadExpression(aObj);
  }
  if (Sy == syFrom) NextSym();
  if (IsWord("GLOBAL")) NextSym();
  std::string first, second, last;
  // The name is read only to get past it; its parts are not used afterwards.
  ReadThreePartName(first, second, last);
  if (Sy == syInto) {
    NextSym();
    ReadExpressionList(aObj);
  }
}

// EXEC itself is optional here, so a call that starts with the procedure name can be read too. The
// next token then chooses between a change of the execution context, a named procedure and a text
// in parentheses.
void TMSSQLParser::ParseExecute(TDbObj* aObj) {
  if (Sy == syExec) NextSym();
  if (Sy == syAs) {
    NextSym();
    if (Sy == syUser || IsWord("LOGIN")) {
      NextCheck(syEqual);
      NextSym();
      ReadExpression(aObj);
    } else if (IsWord("CALLER")) {
      NextSym();
    } else {
      ErrMsg("Must be: LOGIN / USER / CALLER");
    }
    return;
  }
  if (Sy == syIdent) {
    // @rc = proc ...
    if (!Ident.empty() && Ident.front() == '@') {
      // A variable can receive the return code or hold the procedure name. In EXEC @rc = p the
      // equals sign decides for the first; in EXEC @p 1 the position goes back, and @p is read as
      // the name.
      TParseContext saved(this);
      NextSym();
      if (Sy == syEqual) {
        NextSym();
      } else {
        saved.GotoContext();
      }
    }
    ReadObjName(TDbObject::dboUnknown, false);
    // The name is passed in lower case, so its spelling in the script does not matter. A true
    // result means that the arguments have been dealt with; otherwise the general list is read.
    if (!ParseSystemProcedure(AnsiLowerCase(IdentObjName), aObj)) ReadArgumentList(aObj);
    return;
  }
  if (Sy == syLParen) {
    // EXEC ('text' + @v) [AS USER = ...] [AT server]
    NextSym();
    ReadExpression(aObj);
    while (Sy == syComma) {
      NextSym();
      ReadExpression(aObj);
    }
    Accept(syRParen);
    if (Sy == syAs) {
      // The two steps pass AS and the USER or LOGIN word, which is not checked.
      NextSym();
      NextSym();
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      }
    }
    if (IsWord("AT")) {
      NextSym();
      NextSym();
    }
    return;
  }
  ReadExpression(aObj);
}

// Reads what follows a procedure name. ReadSetList uses it as well, for the arguments of a method
// called on a column.
void TMSSQLParser::ReadArgumentList(TDbObj* aObj) {
  if (Sy == syEqual) {
    NextSym();
    ReadObjName(TDbObject::dboUnknown, false);
  }
  if (Sy == sySemicolon) {
    // In EXEC p;2 @a the number picks one of several procedures of the same name. If no integer
    // follows, the semicolon ends the statement, so it is put back and the list is over.
    TParseContext saved(this);
    NextSym();
    if (Sy == syIntegerValue) {
      NextSym();
    } else {
      saved.GotoContext();
      return;
    }
  }
  for (;;) {
    if (CanStartExpression()) {
      // In @p = 1 the parameter name is itself read as an expression; an equals sign left behind
      // it means that the value is still to come.
      ReadExpression(aObj);
      if (Sy == syEqual) {
        // @param = value
        NextSym();
        if (CanStartExpression()) ReadExpression(aObj);
      }
    }
    if (IsWord("OUT") || IsWord("OUTPUT") || Sy == syDefault) NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
  // WITH RECOMPILE / WITH RESULT SETS (...)
  if (Sy == syWith) {
    // This WITH may belong to a following statement, such as a common table expression, so it is
    // given back unless RECOMPILE or RESULT comes next.
    TParseContext saved(this);
    NextSym();
    if (IsWord("RECOMPILE")) {
      NextSym();
    } else if (IsWord("RESULT")) {
      NextSym();
      NextSym();
      if (Sy == syLParen) {
        // The loop starts on the opening parenthesis and stops behind its partner. For ((a int))
        // the depth goes 1, 2, 1, 0.
        int depth = 0;
        do {
          if (Sy == syLParen) ++depth;
          if (Sy == syRParen) --depth;
          NextSym();
        } while (depth > 0 && Sy != syTerminator && !(Sy == syEOF && AtEnd()));
      } else {
        NextSym();
      }
    } else {
      saved.GotoContext();
    }
  }
}

// A bare THROW takes no arguments. Otherwise up to three expressions are read, as in THROW 50001,
// 'text', 1.
void TMSSQLParser::ParseThrow(TDbObj* aObj) {
  NextSym();
  if (CanStartExpression()) {
    for (int i = 0; i < 3; ++i) {
      ReadExpression(aObj);
      if (Sy != syComma) break;
      NextSym();
    }
  }
}

void TMSSQLParser::ParseWaitFor(TDbObj* aObj) {
  Accept(syWaitFor);
  if (IsWord("DELAY") || IsWord("TIME")) {
    NextSym();
    ReadExpression(aObj);
  } else if (Sy == syLParen) {
    int depth = 0;
    do {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen) --depth;
      // The statement in parentheses is passed over by counting, not parsed. Leaving the loop
      // before the step keeps Sy on the closing parenthesis for the Accept below.
      if (depth == 0) break;
      NextSym();
    } while (Sy != syTerminator && !(Sy == syEOF && AtEnd()));
    Accept(syRParen);
    if (Sy == syComma) {
      NextSym();
      MustBe("TIMEOUT");
      NextSym();
      ReadExpression(aObj);
    }
  } else {
    ErrMsg("Must be: DELAY/TIME / (...)");
  }
}

// A device is either TYPE = 'path' or a logical name, which is taken as a single token.
void TMSSQLParser::ReadBackupDevice(TDbObj* aObj) {
  if (Sy == syDisk || IsWord("TAPE") || IsWord("URL")) {
    NextCheck(syEqual);
    NextSym();
    ReadExpression(aObj);
  } else {
    NextSym();
  }
}

// BACKUP and RESTORE share this list, so words of either are accepted in both. It ends at the
// first word it does not know and leaves that unread. An equals sign decides whether an option has
// a value: STATS takes none, STATS = 10 takes one.
void TMSSQLParser::ReadBackupOptions(TDbObj* aObj) {
  for (;;) {
    if (IsWord("FORMAT") || IsWord("NOFORMAT") || IsWord("INIT") || IsWord("NOINIT") || IsWord("UNLOAD") ||
        IsWord("NOUNLOAD") || IsWord("REWIND") || IsWord("NOREWIND") || IsWord("SKIP") || IsWord("NOSKIP") ||
        IsWord("NORECOVERY") || IsWord("RECOVERY") || IsWord("REPLACE") || IsWord("COMPRESSION") ||
        IsWord("CHECKSUM") || IsWord("COPY_ONLY") || IsWord("STATS") || IsWord("NAME") || IsWord("DESCRIPTION")) {
      NextSym();
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      }
    } else if (IsWord("MOVE")) {
      NextSym();
      ReadExpression(aObj);
      Accept(syTo);
      ReadExpression(aObj);
    } else {
      return;
    }
    if (Sy == syComma) NextSym();
  }
}

void TMSSQLParser::ParseBackup(TDbObj* aObj) {
  Accept(syBackup);
  if (IsWord("LOG") || Sy == syDatabase) {
    NextSym();
    ReadObjName();
    if (Sy == syTo) {
      NextSym();
      for (;;) {
        ReadBackupDevice(aObj);
        if (Sy != syComma) break;
        NextSym();
      }
    }
    if (Sy == syWith) {
      NextSym();
      ReadBackupOptions(aObj);
    }
  } else if (Sy == syTran) {
    NextSym();
    NextSym();
    if (Sy == syWith) {
      NextSym();
      while (IsWord("NO_LOG") || IsWord("TRUNCATE_ONLY")) NextSym();
    }
  } else {
    ErrMsg("Unknown BACKUP-statement");
    NextSym();
  }
}

void TMSSQLParser::ParseRestore(TDbObj* aObj) {
  Accept(syRestore);
  if (Sy != syDatabase && !IsWord("LOG")) {
    ErrMsg("Unknown RESTORE statement");
    NextSym();
    return;
  }
  NextSym();
  // The name is kept in stObjName whether it is written as an identifier or as a string. With any
  // other token, such as a keyword, stObjName keeps its former value.
  if (Sy == syIdent)
    stObjName = Ident;
  else if (Sy == syStringValue)
    stObjName = StrVal;
  NextSym();
  if (Sy == syFrom) {
    NextSym();
    ReadBackupDevice(aObj);
  }
  if (Sy == syWith) {
    NextSym();
    ReadBackupOptions(aObj);
  }
}

void TMSSQLParser::ParseConsoleCommand() {
  Accept(syDbcc);
  Check(syIdent);
  // The parenthesised arguments are taken as they stand.
  std::int32_t p = ix - 2;  // 0-based index of ch
  const TTextView buf = Buffer();
  while (p >= 0 && p < BufLength() && IsBlank(buf[static_cast<std::size_t>(p)])) ++p;
  // The text is examined directly, so Sy is still on the command name while blanks before the
  // parenthesis are passed, as in DBCC CHECKDB ('x'). The bounds are tested first because p may
  // lie outside the buffer.
  if (p >= 0 && p < BufLength() && buf[static_cast<std::size_t>(p)] == '(') {
    NextSym();
    int depth = 0;
    do {
      if (Sy == syLParen) ++depth;
      if (Sy == syRParen) --depth;
      NextSym();
    } while (depth > 0 && Sy != syTerminator && !(Sy == syEOF && AtEnd()));
  } else {
    NextSym();
  }
  if (Sy == syWith) {
    NextSym();
    for (;;) {
      if (Sy != syIdent && Sy != syIdentity) break;
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (Sy == syJoin) {
    NextSym();
    Accept(syIdent);
  }
}

void TMSSQLParser::ParseUpdateText(TDbObj* aObj) {
  Accept(syUpdateText);
  std::string first, second, last;
  ReadThreePartName(first, second, last);
  // These are the text pointer, the insert offset and the delete length, which have no commas
  // between them: UPDATETEXT t.c @ptr 0 NULL 'x'. After the optional WITH LOG comes the new data,
  // or a source column and its pointer, hence up to two more expressions.
  for (int i = 0; i < 3; ++i) ReadExpression(aObj);
  if (Sy == syWith) {
    NextSym();
    MustBe("LOG");
    NextSym();
  }
  if (CanStartExpression()) ReadExpression(aObj);
  if (CanStartExpression()) ReadExpression(aObj);
}

void TMSSQLParser::ParseReadText(TDbObj* aObj) {
  Accept(syReadText);
  // Column, text pointer, offset and size follow each other without commas, as in READTEXT t.c
  // @ptr 0 25.
  for (int i = 0; i < 4; ++i) ReadExpression(aObj);
  if (Sy == syHoldLock) NextSym();
}

void TMSSQLParser::ParseSetUser(TDbObj* aObj) {
  Accept(sySetUser);
  ReadSetUserArguments(aObj);
}

void TMSSQLParser::ParseSend(TDbObj* aObj) {
  MustBe("SEND");
  NextCheck(syOn);
  NextSym();
  MustBe("CONVERSATION");
  NextSym();
  ReadExpression(aObj);
  // Message type and body are both optional; SEND ON CONVERSATION @h alone is accepted.
  if (IsWord("MESSAGE")) {
    NextSym();
    MustBe("TYPE");
    NextSym();
    ReadObjName();
  }
  if (Sy == syLParen) {
    NextSym();
    ReadExpression(aObj);
    Accept(syRParen);
  }
}

void TMSSQLParser::ParseReceive(TDbObj* aObj) {
  MustBe("RECEIVE");
  NextSym();
  if (Sy == syTop) {
    NextSym();
    // Only a factor is read, so that in TOP (1) * FROM q the star begins the column list instead
    // of multiplying.
    ReadFactor(aObj);
  }
  ReadExpressionList(aObj);
  Accept(syFrom);
  ReadObjName();
  if (Sy == syInto) {
    NextCheck(syIdent);
    NextSym();
  }
  if (Sy == syWhere) ReadWhereClause(aObj);
}

void TMSSQLParser::ParseEndConversation(TDbObj* aObj) {
  // END CONVERSATION has a symbol of its own, so it does not stop the loop in ParseBegin as syEnd
  // would.
  Accept(syEndConversation);
  ReadExpression(aObj);
  if (Sy == syWith) {
    // WITH CLEANUP | WITH ERROR = n DESCRIPTION = 'text'
    NextSym();
    // No commas separate these options: CLEANUP passes as a lone word, while ERROR = 1 DESCRIPTION
    // = 'x' takes two rounds.
    while (Sy == syIdent) {
      NextSym();
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      }
    }
  }
}

void TMSSQLParser::ParseEnableTrigger() {
  // MustBe is reached only when the word is not ENABLE, so an error is raised only if neither word
  // stands here.
  if (!IsWord("ENABLE")) MustBe("DISABLE");
  NextSym();
  Accept(syTrigger);
  if (Sy == syAll) {
    NextSym();
  } else {
    for (;;) {
      ReadObjName();
      if (Sy != syComma) break;
      NextSym();
    }
  }
  // The scope can be DATABASE, ALL SERVER or the name of a table or view.
  if (Sy == syOn) {
    NextSym();
    if (Sy == syDatabase) {
      NextSym();
    } else if (Sy == syAll) {
      NextSym();
      MustBe("SERVER");
      NextSym();
    } else {
      ReadObjName();
    }
  }
}

}  // namespace qor
