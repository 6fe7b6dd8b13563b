// InterBase/Firebird PSQL: declarations, blocks and every statement of a body,
// read as far as needed to reach the names and expressions in them.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {

using enum TIBSQLServerVersionType;

// ---- declarations and blocks ------------------------------------------------------------

void TIbExParser::ParseDeclarations(TDbObj* aObj) {
  // Each turn reads one DECLARE, up to and including its semicolon, and the loop ends at the first
  // symbol that is not DECLARE, usually the BEGIN of the body.
  while (Sy == syDeclare) {
    NextSym();
    if ((Sy == syFunction || Sy == syProcedure) && VersionFrom(st_Firebird_30)) {
      // A local sub-routine: the routine reader reads it in its nested form,
      // which leaves the model as it is.
      ParseProcedure(Sy == syFunction, nullptr, true);
      continue;
    }
    if (Sy == syVariable) NextSym();
    Check(syIdent);
    // TempVar is one object reused for each declaration, so its name is set anew here. The list in
    // LocalVariables is what keeps the names after the loop has moved on.
    TempVar->SetObjName(Ident);
    if (!Ident.empty()) LocalVariables.push_back(Ident);
    NextSym();
    // Firebird 3: [SCROLL | NO SCROLL] CURSOR.
    if (Sy == syNo) NextSym();
    if (IsWord("SCROLL")) NextSym();
    if (Sy == syCursor) {
      NextCheck(syFor);
      NextCheck(syLParen);
      NextSym();
      ParseQueryExpr(aObj);
      Expect(syRParen);
    } else {
      // The flag covers only the data type. It is cleared before the default value, whose
      // expression is read like any other.
      fReadingVariable = true;
      ReadDataType(TempVar.get(), nullptr);
      fReadingVariable = false;
      // The initial value may follow = or DEFAULT, and it can refer to objects, so it is parsed
      // with aObj as the dependent.
      if (Sy == syEqual || Sy == syDefault) {
        NextSym();
        ParseExpression(aObj);
      }
    }
    if (Sy == sySemicolon) NextSym();
  }
}

void TIbExParser::ParsePackageMembers(TDbObj* aObj) {
  // A member is read like a local routine: reported as a statement of its
  // own, its text would be the package statement cut off after the member,
  // which a script executor would run as it stands.
  while (Sy == syFunction || Sy == syProcedure) ParseProcedure(Sy == syFunction, aObj, true);
}

void TIbExParser::ParseBlock(TDbObj* aObj, bool aPackage) {
  Expect(syBegin);
  if (aPackage) {
    ParsePackageMembers(aObj);
  } else {
    // A terminator cannot stand inside a body: a block still open there is
    // missing its END, and the statement after it is left to the script.
    while (Sy != syEnd && !AtBodyEnd()) ParseStatement(aObj);
  }
  Expect(syEnd);
}

// ---- statements ---------------------------------------------------------------------------

void TIbExParser::ParseStatement(TDbObj* aObj) {
  // Nested blocks, branches and loop bodies all pass through ParseStatement, so this one guard
  // covers the depth of the statements.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // The readers are entered while their keyword is still the current symbol, which each of them
  // consumes itself. They can leave the closing semicolon to the end of this method.
  switch (Sy) {
    case syBegin: ParseBlock(aObj); break;
    case syException: ParseException(aObj); break;
    case syIf: ParseIf(aObj); break;
    case syExecute: ParseExecute(aObj); break;
    case syFor: ParseFor(aObj); break;
    case syPostEvent: ParsePostEvent(aObj); break;
    case sySelect: ParseSelectStatement(aObj); break;
    case syInsert: ParseInsert(aObj); break;
    case syUpdate: ParseUpdate(aObj); break;
    case syDelete: ParseDelete(aObj); break;
    case syWhen: ParseWhen(aObj); break;
    case syWhile: ParseWhile(aObj); break;
    case syWith:
      ParseQueryExpr(aObj);
      // A WITH query in a body may deliver its row into variables, and ParseQueryExpr leaves that
      // INTO to the caller.
      if (Sy == syInto) {
        NextSym();
        ParseIntoList(aObj);
      }
      break;
    case syAlter: ParseAlter(aObj); break;
    case sySet: ParseSet(aObj); break;
    case syMerge: ParseMerge(aObj); break;
    case syExit:
    case sySuspend:
      NextSym();
      // An identifier after EXIT or SUSPEND is passed over before the semicolon is looked for.
      if (Sy == syIdent) NextSym();
      break;
    case syIn:
      NextSym();
      if (!IsWord("AUTONOMOUS")) {
        ErrMsg("AUTONOMOUS expected, but " + CurrentWordUpper() + " found.");
        // This break leaves the switch, so the semicolon test at the end still runs after the
        // error.
        break;
      }
      NextSym();
      if (!IsWord("TRANSACTION")) {
        ErrMsg("TRANSACTION expected, but " + CurrentWordUpper() + " found.");
        break;
      }
      NextSym();
      if (Sy != syDo) MustBe("DO");
      NextSym();
      ParseStatement(aObj);
      break;
    case syOpen:
    case syClose:
      NextCheck(syIdent);
      NextSym();
      break;
    case syFetch:
      NextCheck(syIdent);
      NextCheck(syInto);
      NextSym();
      ParseIntoList(aObj);
      break;
    default:
      // Keywords that the chosen server version does not reserve arrive as
      // identifiers.
      if (IsWord("EXCEPTION")) {
        ParseException(aObj);
      } else if (IsWord("IF") && VersionIs({st_Firebird_30, st_Firebird_40})) {
        ParseIf(aObj);
      } else if (IsWord("BREAK") || IsWord("LEAVE") || IsWord("CONTINUE") || IsWord("EXIT") ||
                 IsWord("SUSPEND")) {
        NextSym();
        if (Sy == syIdent) NextSym();  // a label
      } else if (IsWord("RETURN")) {
        NextSym();
        ParseExpression(aObj);
      } else {
        if (Sy == syColon) NextSym();
        // The name is copied first because NextSym replaces Ident, and only the symbol after the
        // name shows whether it was a label, a call or the target of an assignment.
        const std::string name = Ident;
        if (Sy == syIdent) {
          NextSym();
          if (Sy == syColon) {
            NextSym();  // a label; the labelled statement follows
          } else if (Sy == syLParen) {
            LinkDepend(aObj, name, {TDbObject::dboFunction});
            ParseCallArgs(aObj);
          } else {
            ParseAssignment(aObj, name);
          }
        } else {
          // Here too a symbol is consumed, even if it starts no known statement, so the loop in
          // ParseBlock cannot stand still on it.
          NextSym();
          if (Sy == syColon)
            NextSym();
          else
            ParseAssignment(aObj, name);
        }
      }
      break;
  }
  // The semicolon is taken by the innermost statement. In IF (a = 1) THEN b = 2; ELSE b = 3; the
  // call for b = 2 passes the first semicolon, and ParseIf then finds ELSE as the current symbol.
  if (Sy == sySemicolon) NextSym();
}

void TIbExParser::ParseAssignment(TDbObj* aObj, const std::string& aName) {
  // The target name has been read by ParseStatement, and Sy is the symbol behind it. NEW and OLD
  // are handled before other qualifiers because they refer to the trigger's table and not to a
  // source of a query.
  if (Sy == syPeriod && (SameText(aName, "NEW") || SameText(aName, "OLD"))) {
    NextSym();
    const bool star = Sy == syStar && IsFB4();
    if (!star) Check(syIdent);
    auto* trigger = ObjAs<TTrgData>(aObj);
    if (!trigger) {
      ErrMsg("NEW./OLD. context variable is not into trigger body.");
    } else if (Objs && trigger->OwnObj() && Sy == syIdent) {
      // The dependency is added before NextSym, while Ident is the column. A star names no single
      // column and adds none.
      AddDependency(aObj, trigger->OwnObj(), Ident);
    }
    NextSym();
  } else if (Sy == syPeriod) {
    NextCheck(syIdent);
    LinkFieldDepend(aObj, aName, Ident);
    NextSym();
  } else if (ParseCtxSize() > 0) {
    LinkFieldDepend(aObj, "", aName);
  }
  if (Sy == syEqual) {
    NextSym();
    ParseExpression(aObj);
  } else if (Sy == syColon) {
    NextSym();
  } else {
    ErrMsg("Invalid statement (? assignment)");
  }
}

void TIbExParser::ParseIf(TDbObj* aObj) {
  // IF may be the symbol or, as ParseStatement allows, the identifier. MustBe accepts the second
  // form, and the NextSym after it serves both.
  if (Sy != syIf) MustBe("IF");
  NextSym();
  Expect(syLParen);
  ParseExpression(aObj);
  Expect(syRParen);
  Expect(syThen);
  ParseStatement(aObj);
  if (Sy == syElse) {
    NextSym();
    ParseStatement(aObj);
  }
}

void TIbExParser::ParseWhile(TDbObj* aObj) {
  Expect(syWhile);
  Expect(syLParen);
  ParseExpression(aObj);
  Expect(syRParen);
  // DO is accepted as a symbol or as a word, here as in the other statements that end in DO.
  if (Sy != syDo) MustBe("DO");
  NextSym();
  ParseStatement(aObj);
}

void TIbExParser::ParseFor(TDbObj* aObj) {
  Expect(syFor);
  // The three sources differ in who reads INTO: ParseSelectInto handles it for a SELECT, while
  // EXECUTE STATEMENT and WITH need it read here. All of them meet again at DO and the loop body.
  if (Sy == sySelect) {
    NextSym();
    ParseSelectInto(aObj);
  } else if (Sy == syExecute) {
    Expect(syExecute);
    MustBe("STATEMENT");
    NextSym();
    ParseExecStmtArgs(aObj);
    Expect(syInto);
    ParseIntoList(aObj);
  } else if (Sy == syWith) {
    ParseQueryExpr(aObj);
    Expect(syInto);
    ParseIntoList(aObj);
  } else {
    ErrMsg("Must be: SELECT / EXECUTE / WITH");
    NextSym();
  }
  if (Sy != syDo) MustBe("DO");
  NextSym();
  ParseStatement(aObj);
}

void TIbExParser::ParseSelectStatement(TDbObj* aObj) {
  Expect(sySelect);
  ParseSelectInto(aObj);
}

void TIbExParser::ParseIntoList(TDbObj* aObj) {
  // A target is read as a factor, which also accepts the colon of :A. The loop takes further
  // targets after commas, and AS CURSOR with its name can close the list.
  ParseFactor(aObj);
  while (Sy == syComma) {
    NextSym();
    ParseFactor(aObj);
  }
  if (Sy == syAs) {
    NextCheck(syCursor);
    NextCheck(syIdent);
    NextSym();
  }
}

void TIbExParser::ParseWhen(TDbObj* aObj) {
  Expect(syWhen);
  // EXCEPTION is no reserved word in Firebird 3 and 4.
  auto isException = [this]() { return IsSymOrWord(syException, "EXCEPTION"); };
  if (Sy != syAny && Sy != syGdsCode && Sy != sySqlCode && !isException()) return;
  // ANY stands alone, while the other conditions form a list. For WHEN SQLCODE -803, EXCEPTION E1
  // DO the loop reads the signed number with ParseAdditive, passes the comma and links E1.
  if (Sy == syAny) {
    NextSym();
  } else {
    while (true) {
      if (Sy == syGdsCode || Sy == sySqlCode) {
        NextSym();
        ParseAdditive(aObj);
      } else if (isException()) {
        NextSym();
        if (Sy == syIdent) LinkDepend(aObj, Ident, {TDbObject::dboException});
        Expect(syIdent);
      }
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (Sy != syDo) MustBe("DO");
  NextSym();
  ParseStatement(aObj);
}

void TIbExParser::ParseException(TDbObj* aObj) {
  if (Sy != syException) MustBe("EXCEPTION");
  NextSym();
  if (Sy == syIdent) {
    // The exception is linked before Expect moves on, as Ident holds its name only until then.
    LinkDepend(aObj, Ident, {TDbObject::dboException});
    Expect(syIdent);
  }
  // Firebird 3 passes the parameters of the message after USING.
  if (IsSymOrWord(syUsing, "USING")) {
    // This step moves from USING to the parenthesis, where ParseCallArgs has to start.
    NextSym();
    ParseCallArgs(aObj);
    return;
  }
  // A bare EXCEPTION re-raises; a message may follow the name.
  if (!AtStatementEnd() && Sy != syEnd) ParseExpression(aObj);
}

void TIbExParser::ParsePostEvent(TDbObj* aObj) {
  Expect(syPostEvent);
  ParseExpression(aObj);
}

void TIbExParser::ParseExecList(TDbObj* aObj) {
  // The parentheses around arguments and returned values are optional, so P(A, B) and P A, B are
  // both read.
  if (Sy == syLParen) {
    NextSym();
    ParseExprList(aObj);
    Expect(syRParen);
  } else {
    ParseExprList(aObj);
  }
}

void TIbExParser::ParseExecute(TDbObj* aObj) {
  Expect(syExecute);
  if (Sy == syProcedure) {
    Expect(syProcedure);
    ReadQualifiedIdent();
    // A routine that calls itself does not depend on itself.
    if (Objs)
      if (TPrcData* prc = Objs->GetProcedure(fObjIdent); prc && prc != aObj) AddDependency(aObj, prc, "");
    // A call without arguments can be followed by RETURNING_VALUES, by the end of the statement or
    // by the END of the block. In those cases no list is read.
    if (Sy != syReturningValues && !AtStatementEnd() && Sy != syEnd) ParseExecList(aObj);
    if (Sy == syReturningValues) {
      NextSym();
      ParseExecList(aObj);
    }
  } else if (IsWord("STATEMENT")) {
    NextSym();
    ParseExecStmtArgs(aObj);
    if (Sy == syInto) {
      NextSym();
      ParseIntoList(aObj);
    }
  } else if (IsWord("BLOCK")) {
    ParseExecuteBlock();
  } else {
    ErrMsg("Must be: PROCEDURE / STATEMENT.");
  }
}

void TIbExParser::ParseExecStmtArgs(TDbObj* aObj) {
  ParseExpression(aObj);
  // The statement text comes first, possibly in parentheses of its own. In EXECUTE STATEMENT
  // ('...') (:A) the first pair belongs to the expression and the second is the parameter list.
  if (Sy == syLParen) ParseExecParams(aObj);
  auto isOption = [this]() {
    return Sy == syAs || Sy == syOn || Sy == syPassword || Sy == syRole || Sy == syWith || IsWord("ROLE") ||
           (VersionFrom(st_Firebird_30) && IsWord("PASSWORD"));
  };
  // The options may come in any order, so each turn handles one and the loop stops at the first
  // symbol that opens none, such as INTO, DO or a semicolon.
  while (isOption()) {
    if (Sy == syWith) {
      NextSym();
      if (IsWord("AUTONOMOUS") || IsWord("COMMON")) {
        NextSym();
        MustBe("TRANSACTION");
      } else if (IsWord("CALLER")) {
        NextSym();
        if (!IsWord("PRIVILEGES")) Check(syPrivileges);
      }
      // Both WITH forms stop on their last word, TRANSACTION or PRIVILEGES, and this step passes
      // it.
      NextSym();
    } else if (Sy == syAs) {
      NextCheck(syUser);
      NextSym();
      ParseExpression(aObj);
    } else if (Sy == syOn) {
      NextCheck(syExternal);
      NextSym();
      if (IsWord("DATA")) {
        NextSym();
        MustBe("SOURCE");
        NextSym();
      }
      ParseExpression(aObj);
    } else {
      // PASSWORD or ROLE, as symbol or word.
      NextSym();
      ParseExpression(aObj);
    }
  }
}

void TIbExParser::ParseExecParams(TDbObj* aObj) {
  Expect(syLParen);
  while (true) {
    // A named parameter is recognised only after its name was read as an expression. For (A := 1,
    // :B) the first turn reads A, sees the assignment sign and reads 1, and the second turn reads
    // :B alone.
    ParseExpression(aObj);
    if (Sy == syAssign) {
      NextSym();
      ParseExpression(aObj);
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Expect(syRParen);
}

void TIbExParser::ParseAlter(TDbObj* aObj) {
  Expect(syAlter);
  if (IsWord("SEQUENCE")) {
    NextCheck(syIdent);
    // The sequence is linked while Ident still holds its name, before the required RESTART WITH
    // and the new value are read.
    LinkDepend(aObj, Ident, {TDbObject::dboGenerator});
    NextSym();
    MustBe("RESTART");
    NextCheck(syWith);
    NextSym();
    ParseExpression(aObj);
  } else if (IsFB4() && IsWord("SESSION")) {
    NextSym();
    MustBe("RESET");
    NextSym();
  } else {
    ErrMsg("Unknown ALTER-statement");
    NextSym();
  }
}

void TIbExParser::ParseSet(TDbObj* aObj) {
  Check(sySet);
  NextSym();
  // GENERATOR and STATISTICS are handled before the version test below, so they are accepted for
  // each server version.
  if (IsSymOrWord(syGenerator, "GENERATOR")) {
    NextCheck(syIdent);
    LinkDepend(aObj, Ident, {TDbObject::dboGenerator});
    NextCheck(syTo);
    NextSym();
    ParseExpression(aObj);
    return;
  }
  if (IsSymOrWord(syStatistics, "STATISTICS")) {
    NextCheck(syIndex);
    NextCheck(syIdent);
    LinkDepend(aObj, Ident, {TDbObject::dboIndex});
    NextSym();
    return;
  }
  if (IsFB4()) {
    if (IsWord("DECFLOAT") || IsWord("INT128")) {
      NextSym();
      if (IsWord("BIND")) {
        NextSym();
        if (IsWord("NATIVE")) {
          NextSym();
        } else {
          // The type only passes by: a scratch column outside every model.
          TFldData type(nullptr, nullptr);
          ReadDataType(&type, nullptr);
          // Only BIGINT takes a further number after a comma. For SET DECFLOAT BIND BIGINT, 3 the
          // two steps pass the comma and the 3.
          if (type.FieldType == TDBFieldType::iftBigInt && Sy == syComma) {
            NextSym();
            NextSym();
          }
        }
      } else if (IsWord("ROUND")) {
        NextSym();
        Expect(syIdent);
      } else if (IsWord("TRAPS")) {
        NextSym();
        Expect(syTo);
        Expect(syIdent);
        while (Sy == syComma) {
          NextSym();
          Expect(syIdent);
        }
      } else {
        ErrMsg("Unknown SET-statement for DECFLOAT");
        NextSym();
      }
      return;
    }
    if (IsWord("SESSION") || IsWord("STATEMENT")) {
      NextSym();
      // IDLE is optional, and so are TO and the unit. SET SESSION IDLE TIMEOUT 30 MINUTE passes
      // IDLE and TIMEOUT, reads 30 as the expression and then the unit; without a unit the
      // statement simply ends.
      if (IsWord("IDLE")) NextSym();
      MustBe("TIMEOUT");
      NextSym();
      if (Sy == syTo) NextSym();
      ParseExpression(aObj);
      if (IsWord("HOUR") || IsWord("MINUTE") || IsWord("SECOND") || IsWord("MILLISECOND")) NextSym();
      return;
    }
    if (IsWord("LOCAL_TIMEOUT")) {
      NextSym();
      ParseExpression(aObj);
      return;
    }
    if (IsSymOrWord(syRole, "ROLE")) {
      NextSym();
      ParseExpression(aObj);
      return;
    }
    if (IsWord("TRUSTED")) {
      NextSym();
      MustBe("ROLE");
      NextSym();
      return;
    }
    if (IsSymOrWord(syTime, "TIME")) {
      NextSym();
      MustBe("ZONE");
      NextSym();
      // After BIND comes a single identifier, whereas the zone itself is read as an expression and
      // so may be a string or a word.
      if (IsWord("BIND")) {
        NextCheck(syIdent);
        NextSym();
      } else {
        ParseExpression(aObj);
      }
      return;
    }
  }
  ErrMsg("Unknown SET-statement");
  // The unknown word is passed over so that the reading moves on after the message.
  NextSym();
}

}  // namespace qor
