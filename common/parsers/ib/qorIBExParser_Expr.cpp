// InterBase/Firebird expressions, predicates and built-in functions, read as far
// as needed to reach every name; the built-ins follow the server version.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Trg.h"
#include "parsers/base/qorExprReader.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {

using enum TIBSQLServerVersionType;

namespace {

// Both equality spellings count, = and ==, so a comparison written with either one is read the
// same way by ParseComparison.
bool IsComparisonOperator(std::uint8_t sy) {
  return sy == syEqual || sy == syLess || sy == syGreater || sy == syLessEqual || sy == syGreaterEqual ||
         sy == syNotEqual || sy == syDoubleEqual;
}

}  // namespace

// ---- conditions ------------------------------------------------------------------------------

void TIbExParser::ParseExpression(TDbObj* aObj) {
  // Parentheses, calls and CASE branches come back to ParseExpression, so the guard is taken on
  // entry. When it refuses, the method returns without having read a symbol.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syNot) NextSym();
  ParseComparison(aObj);
  // AND and OR are read on one level, left to right, because no tree is built and only the names
  // matter. In a = 1 OR b = 2 AND c = 3 the loop simply reads three comparisons one after another.
  while (Sy == syAnd || Sy == syOr) {
    NextSym();
    ParseComparison(aObj);
  }
}

void TIbExParser::ParseComparison(TDbObj* aObj) {
  // STARTING, STARTS and CONTAINING are no reserved words in Firebird 3 and 4.
  auto isPredicate = [this]() {
    return Sy == syBetween || Sy == syContaining || Sy == syIn || Sy == syIs || Sy == syLike || Sy == sySimilar ||
           Sy == syStarting || Sy == syStarts || IsWord("STARTING") || IsWord("STARTS") || IsWord("CONTAINING");
  };
  // The first operand is read before the loop, and each turn of the loop then takes one operator
  // with its right side. A chain such as a = b = c is therefore read flat, in two turns.
  ParsePrimary(aObj);
  while (true) {
    if (Sy == sySingular || IsWord("SINGULAR")) return;
    if (Sy == syNot) {
      NextSym();
      if (isPredicate()) {
        // NOT has already been passed here, so ParsePredicateTail sees the bare predicate word.
        // NOT LIKE and LIKE share one path.
        ParsePredicateTail(aObj);
      } else if (Sy == syExists || Sy == sySingular || IsWord("SINGULAR")) {
        return;  // left to the construct around the comparison
      } else if (IsComparisonOperator(Sy)) {
        // a NOT = b
        NextSym();
        ParsePrimary(aObj);
      } else {
        ParsePrimary(aObj);
      }
    } else if (isPredicate()) {
      ParsePredicateTail(aObj);
    } else if (IsComparisonOperator(Sy)) {
      NextSym();
      ParsePrimary(aObj);
    } else {
      return;
    }
  }
}

void TIbExParser::ParsePredicateTail(TDbObj* aObj) {
  if (Sy == syIs) {
    NextSym();
    // IS NOT NULL and IS NULL differ only in this optional symbol, as do the two forms of DISTINCT
    // FROM.
    if (Sy == syNot) NextSym();
    if (Sy == syNull || IsWord("TRUE") || IsWord("FALSE") || IsWord("UNKNOWN")) {
      NextSym();
    } else if (Sy == syDistinct) {
      NextCheck(syFrom);
      NextSym();
      ParseAdditive(aObj);
    } else {
      ErrMsg("Must be: NULL/DISTINCT FROM.");
    }
  } else if (Sy == syIn) {
    NextCheck(syLParen);
    NextSym();
    if (Sy == sySelect) {
      // ParseSelect starts behind the word SELECT, so the word is consumed here. ParseQueryExpr,
      // in contrast, is called while SELECT or WITH is still the current symbol.
      NextSym();
      ParseSelect(aObj);
    } else {
      ParseExprList(aObj);
    }
    Expect(syRParen);
  } else if (Sy == syLike || Sy == sySimilar) {
    const bool similar = Sy == sySimilar;
    NextSym();
    // Only SIMILAR carries a second word, TO. LIKE goes straight to its pattern, and both may end
    // in ESCAPE.
    if (similar) Expect(syTo);
    ParseAdditive(aObj);
    if (Sy == syEscape) {
      NextSym();
      ParseAdditive(aObj);
    }
  } else if (Sy == syBetween) {
    NextSym();
    // The bounds are read with ParseAdditive, which stops at AND. With ParseExpression, the AND in
    // x BETWEEN 1 AND 10 would be taken as the logical operator and the Expect after it would find
    // nothing.
    ParseAdditive(aObj);
    Expect(syAnd);
    ParseAdditive(aObj);
  } else if (Sy == syStarting || Sy == syStarts || IsWord("STARTING") || IsWord("STARTS")) {
    NextSym();
    if (Sy == syWith) NextSym();
    ParseAdditive(aObj);
  } else {
    // CONTAINING
    NextSym();
    ParseAdditive(aObj);
  }
}

void TIbExParser::ParsePrimary(TDbObj* aObj) {
  // These trigger predicates arrive as identifiers. Passing over them here keeps them away from
  // ParseNameRef, which would link them as columns.
  if (IsWord("INSERTING") || IsWord("UPDATING") || IsWord("DELETING")) {
    NextSym();
  } else if (Sy == syNot) {
    NextSym();
    ParseExpression(aObj);
  } else if (Sy == syAll || Sy == syAny || Sy == syExists || Sy == syIn || Sy == sySingular || Sy == sySome ||
             IsWord("SINGULAR")) {
    // The quantifiers and EXISTS need a parenthesis, which holds either a query or a plain value
    // list, as in = ANY (SELECT ...) or IN (1, 2).
    NextCheck(syLParen);
    NextSym();
    if (Sy == sySelect || Sy == syWith)
      ParseQueryExpr(aObj);
    else
      ParseExprList(aObj);
    Expect(syRParen);
  } else {
    ParseAdditive(aObj);
  }
}

// ---- values --------------------------------------------------------------------------------

void TIbExParser::ParseAdditive(TDbObj* aObj) {
  // This guard is needed besides the one in ParseExpression, because signs recurse without passing
  // through it. In - - 5 the first minus is taken here, and ParseFactor meets the second and calls
  // ParseAdditive again.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syMinus || Sy == syPlus) NextSym();
  ParseTerm(aObj);
  while (Sy == syMinus || Sy == syPlus || Sy == syConcat) {
    NextSym();
    ParseTerm(aObj);
  }
}

void TIbExParser::ParseTerm(TDbObj* aObj) {
  // Factors joined by * or / are gathered here before ParseAdditive looks for + or -. In a * -b +
  // c the sign leads ParseFactor back into ParseAdditive, which takes -b + c as a whole; that does
  // no harm, as no value is computed.
  ParseFactor(aObj);
  while (Sy == syStar || Sy == sySlash) {
    NextSym();
    ParseFactor(aObj);
  }
}

void TIbExParser::ParseCallArgs(TDbObj* aObj) {
  // The current symbol must be the opening parenthesis on entry. An empty list, as in F(), skips
  // ParseExprList, which would otherwise look for an expression at the closing parenthesis.
  NextSym();
  if (Sy != syRParen) ParseExprList(aObj);
  Expect(syRParen);
}

void TIbExParser::ParseFactor(TDbObj* aObj) {
  if (Sy == syColon) NextSym();  // a variable or parameter marker
  // The shared readers in expr know nothing of this parser's Expect, so they get it as a callback,
  // next to one that reads an expression.
  const auto take = [this](std::uint8_t aSy) { Expect(aSy); };
  switch (Sy) {
    case syIdent: ParseIdentFactor(aObj); break;
    case syLParen:
      NextSym();
      ParseExpression(aObj);
      Expect(syRParen);
      break;
    case syCast:
      NextCheck(syLParen);
      NextSym();
      // The target type is read into TempVar instead of aObj, so a CAST inside a column's or
      // domain's expression does not overwrite the type of the object being read.
      expr::ReadCastRest(
          syAs, [&] { ParseExpression(aObj); }, [&] { ReadDataType(TempVar.get(), nullptr); }, take);
      break;
    case syGenId:
      NextCheck(syLParen);
      NextCheck(syIdent);
      // The link is made before the next NextSym, while Ident still holds the generator's name.
      if (Sy == syIdent) LinkDepend(aObj, Ident, {TDbObject::dboGenerator});
      NextSym();
      if (Sy == syComma) {
        NextSym();
        ParseExpression(aObj);
      }
      Expect(syRParen);
      break;
    case syUpper: expr::ReadArguments(*this, 1, [&] { ParseExpression(aObj); }, take); break;
    case syCase:
      NextSym();
      expr::ReadCase(*this, {syWhen, syThen, syElse, syEnd}, false, [&] { ParseExpression(aObj); }, take);
      break;
    case syAvg:
    case syCount:
    case syMax:
    case syMin:
    case sySum:
      NextCheck(syLParen);
      NextSym();
      // After the optional ALL or DISTINCT the argument is an ordinary expression. COUNT(*) also
      // goes this way and ends in the syStar case below.
      if (Sy == syAll || Sy == syDistinct) NextSym();
      ParseExpression(aObj);
      Expect(syRParen);
      if (IsWord("OVER")) ParseWindow(aObj);
      break;
    case sySelect:
      // A scalar subquery gets here from the syLParen case: that case takes the parenthesis,
      // ParseExpression descends to this SELECT, and the closing parenthesis is left for the
      // syLParen case to expect.
      NextSym();
      ParseSelect(aObj);
      break;
    case syWith: ParseQueryExpr(aObj); break;
    case syMinus:
    case syPlus: ParseAdditive(aObj); break;
    case syStar:
      // A star is met here only where an operand is due. As multiplication it follows a factor and
      // is consumed by the loop in ParseTerm.
      LinkFieldDepend(aObj, "", "*");
      NextSym();
      break;
    case syExtract: ParseExtract(aObj); break;
    case syCurrentTime:
    case syCurrentTimeStamp: expr::ReadOptionalArgument(*this, [&] { ParseExpression(aObj); }, take); break;
    case syCharsetIntro:
    case syDistinct:
      NextSym();
      ParseExpression(aObj);
      break;
    case syDate:
    case syTime:
    case syTimeStamp:
      NextCheck(syStringValue);
      NextSym();
      break;
    case syIntegerValue:
    case syFloatValue:
    case syStringValue:
    case syCurrentDate:
    case syGdsCode:
    case syNull:
    case syDbKey:
    case sySqlCode:
    case syUser: NextSym(); break;
    default:
      // VALUE stands for the checked value only while a domain is being read. With another kind of
      // object it falls through to the error below.
      if (Sy == syValue && ObjAs<TDmnData>(aObj)) {
        NextSym();
      } else if ((Sy == syLeft || Sy == syRight) && VersionFrom(st_Yaffil_1x)) {
        expr::ReadArguments(*this, 2, [&] { ParseExpression(aObj); }, take);
      } else if (Sy == syPosition && VersionIs({st_Yaffil_1x, st_Firebird_20, st_Firebird_21, st_Firebird_25,
                                                st_Firebird_30, st_Firebird_40})) {
        NextCheck(syLParen);
        NextSym();
        // The first argument is read with ParseAdditive so that the IN of POSITION(a IN b) is not
        // taken for the IN predicate. The comma form, POSITION(a, b, 3), may add a start position.
        ParseAdditive(aObj);
        if (Sy == syIn) {
          NextSym();
          ParseAdditive(aObj);
        } else if (Sy == syComma) {
          NextSym();
          ParseAdditive(aObj);
          if (Sy == syComma) {
            NextSym();
            ParseAdditive(aObj);
          }
        }
        Expect(syRParen);
      } else if (Sy == syDefault && IsFB4()) {
        NextSym();
      } else {
        ErrMsg("Invalid factor in expression (" + SymbolName(Sy) + ")");
        // The symbol is passed over so that no loop stalls on it; the end of
        // a statement stays for the statement to end on.
        if (!AtStatementEnd()) NextSym();
      }
      break;
  }
  // COLLATE is tested after the switch and so may follow whichever kind of factor was just read.
  if (Sy == syCollate) {
    NextCheck(syIdent);
    NextSym();
  }
}

void TIbExParser::ParseIdentFactor(TDbObj* aObj) {
  // The character after the name tells a call from a name.
  while (ch != 0 && IsBlank(ch)) NextCh();
  // Only characters have been skipped up to here, not symbols, so Sy and Ident still describe the
  // name. IsWord in the built-in readers relies on that.
  if (ch == '(') {
    // A script's own external function keeps its name even where a later
    // server made that name a built-in (LIST, say, in Firebird 2.0).
    const bool external = Objs && Objs->GetFunction(Ident) != nullptr;
    // When ParseBuiltinCall returns false it has consumed nothing, so Ident is still the
    // function's name for the general path below.
    if (!external && ParseBuiltinCall(aObj)) return;
    const std::string name = Ident;
    NextSym();
    ParseNameRef(aObj, name);
    return;
  }
  if (IsWord("NEW") || IsWord("OLD")) {
    const std::string name = Ident;
    NextSym();
    auto* trigger = ObjAs<TTrgData>(aObj);
    auto* check = ObjAs<TCtrData>(aObj);
    // Of the constraints only a CHECK may use NEW and OLD as row prefixes. For other kinds the
    // word is treated as an ordinary name further down.
    if (check && check->ctType() != TConstraintType::ctCheck) check = nullptr;
    if ((trigger || check) && Sy == syPeriod) {
      NextSym();
      if (Sy != syIdent && Sy != syStar && Sy != syDbKey) Check(syIdent);
      // Ident is copied before the symbol is passed. A star gives an empty column name, and the
      // test below then records no dependency for it.
      const std::string column = Sy == syIdent ? Ident : Sy == syDbKey ? std::string("RDB$DB_KEY") : std::string();
      if (!column.empty() && Objs) {
        // A trigger already points to the object it belongs to, while a check constraint knows its
        // table only by name and has to look it up in Objs.
        if (trigger && trigger->OwnObj())
          AddDependency(aObj, trigger->OwnObj(), column);
        else if (check)
          AddDependency(aObj, Objs->GetTable(check->TblName()), column);
      }
      NextSym();
      ParseSubscript(aObj);
      return;
    }
    // Outside triggers and checks, NEW and OLD may be normal aliases or columns. ParseNameRef then
    // treats NEW.A as column A of a source called NEW.
    ParseNameRef(aObj, name);
    return;
  }
  // These context variables come in as identifiers. Returning early keeps them from being linked
  // as columns of the current sources.
  if (IsWord("CURRENT_USER") || IsWord("TRANSACTION_ID") || IsWord("CONNECTION_ID") || IsWord("CURRENT_DATE") ||
      IsWord("CURRENT_ROLE") || IsWord("ROWS_AFFECTED")) {
    NextSym();
    return;
  }
  const std::string name = Ident;
  NextSym();
  ParseNameRef(aObj, name);
}

bool TIbExParser::ParseBuiltinCall(TDbObj* aObj) {
  // The readers are tried in turn and the first match ends the search. Each must test its words
  // before it advances; a reader that moved on and then returned false would leave the next one
  // looking at the wrong symbol.
  return ParseArgumentListCall(aObj) || ParseKeywordArgumentCall(aObj) || ParseCryptoCall(aObj);
}

void TIbExParser::OpenCall() {
  // The first step goes from the name to the parenthesis, which the caller has already seen in ch,
  // and the second to the first argument, or to the closing parenthesis if there is none.
  NextSym();
  NextSym();
}

void TIbExParser::ExpressionAfterWord(TDbObj* aObj, std::string_view aWord) {
  // The clause is optional: without the word nothing is consumed. Callers can therefore list the
  // optional clauses of a function one after another, in their fixed order.
  if (!IsWord(aWord)) return;
  NextSym();
  ParseExpression(aObj);
}

// name(expression, ...): the functions whose arguments are plain expressions.
bool TIbExParser::ParseArgumentListCall(TDbObj* aObj) {
  // The version limits decide whether a word is a built-in at all. Below them the method returns
  // false, and a call such as MOD(a, b) is read as a user function that can be linked.
  const bool fb21to40 = VersionIn(st_Firebird_21, st_Firebird_40);
  const bool fb20to40 = VersionIn(st_Firebird_20, st_Firebird_40);
  if (IsWord("COALESCE") || IsWord("NULLIF") || IsWord("IIF") ||
      (fb21to40 && (IsWord("LPAD") || IsWord("RPAD") || IsWord("MOD") || IsWord("ROUND"))) ||
      (fb20to40 && (IsWord("RDB$GET_CONTEXT") || IsWord("RDB$SET_CONTEXT")))) {
    OpenCall();
    ParseExprList(aObj);
    Expect(syRParen);
  } else if (fb21to40 && IsWord("COT")) {
    OpenCall();
    ParseExpression(aObj);
    Expect(syRParen);
  } else if (fb21to40 && (IsWord("PI") || IsWord("RAND"))) {
    // PI() and RAND() take no arguments, so the closing parenthesis must follow at once.
    OpenCall();
    Expect(syRParen);
  } else if (VersionFrom(st_Firebird_30) && (IsWord("ROW_NUMBER") || IsWord("RANK") || IsWord("DENSE_RANK"))) {
    OpenCall();
    Expect(syRParen);
    if (IsWord("OVER")) ParseWindow(aObj);
  } else if (fb21to40 && IsWord("LIST")) {
    OpenCall();
    if (Sy == syAll || Sy == syDistinct) NextSym();
    ParseExprList(aObj);
    Expect(syRParen);
  } else if (IsWord("CURRENT_TIME") || IsWord("CURRENT_TIMESTAMP")) {
    OpenCall();
    ParseExpression(aObj);
    Expect(syRParen);
  } else {
    return false;
  }
  return true;
}

// The functions whose arguments are joined by keywords (SUBSTRING(x FROM y),
// EXTRACT, TRIM ...) or name a sequence (GEN_ID).
bool TIbExParser::ParseKeywordArgumentCall(TDbObj* aObj) {
  const bool fb20to40 = VersionIn(st_Firebird_20, st_Firebird_40);
  if (IsWord("SUBSTRING")) {
    OpenCall();
    // ParseAdditive stops in front of SIMILAR. ParseExpression would take it for the SIMILAR TO
    // predicate and demand a TO that this syntax does not have.
    ParseAdditive(aObj);
    if (Sy == sySimilar) {
      // SUBSTRING(value SIMILAR pattern ESCAPE character), Firebird 3.
      NextSym();
      ParseAdditive(aObj);
      Expect(syEscape);
      ParseAdditive(aObj);
    } else {
      Expect(syFrom);
      ParseAdditive(aObj);
      if (Sy == syFor) {
        NextSym();
        ParseAdditive(aObj);
      }
    }
    Expect(syRParen);
  } else if (IsFB4() && (IsWord("FIRST_DAY") || IsWord("LAST_DAY"))) {
    OpenCall();
    // The form is FIRST_DAY(OF MONTH FROM d). The unit itself is not checked, only passed over.
    Expect(syOf);
    if (!AtStatementEnd()) NextSym();  // the unit
    Expect(syFrom);
    ParseExpression(aObj);
    Expect(syRParen);
  } else if (IsWord("EXTRACT")) {
    // The readers called from here on do their own opening step with NextCheck, so the name must
    // still be the current symbol; OpenCall must not run first.
    ParseExtract(aObj);
  } else if ((IsYaffil() || fb20to40) &&
             (IsWord("TRIM") || IsWord("OVERLAY") || IsWord("DATEDIFF") || IsWord("DATEADD"))) {
    if (IsWord("TRIM"))
      ParseTrim(aObj);
    else if (IsWord("OVERLAY"))
      ParseOverlay(aObj);
    else if (IsWord("DATEDIFF"))
      ParseDateDiff(aObj);
    else
      ParseDateAdd(aObj);
  } else if (IsYaffil() && IsWord("PAD")) {
    ParsePad(aObj);
  } else if (IsWord("GEN_ID")) {
    // GEN_ID is no reserved word in Firebird 3 and 4; it names a sequence
    // there as well.
    NextCheck(syLParen);
    NextCheck(syIdent);
    if (Sy == syIdent) LinkDepend(aObj, Ident, {TDbObject::dboGenerator});
    NextSym();
    if (Sy == syComma) {
      NextSym();
      ParseExpression(aObj);
    }
    Expect(syRParen);
  } else {
    return false;
  }
  return true;
}

// HASH, ENCRYPT, DECRYPT and the RSA functions of Firebird 4.
bool TIbExParser::ParseCryptoCall(TDbObj* aObj) {
  // In earlier versions these words are not built-ins, so a function named HASH stays an ordinary
  // call.
  if (!IsFB4()) return false;
  if (IsWord("HASH")) {
    OpenCall();
    ParseExpression(aObj);
    if (IsSymOrWord(syUsing, "USING")) {
      NextSym();
      ParseExpression(aObj);
    }
    Expect(syRParen);
  } else if (IsWord("ENCRYPT") || IsWord("DECRYPT")) {
    OpenCall();
    ParseExpression(aObj);
    if (Sy != syUsing) MustBe("USING");
    NextSym();
    ParseExpression(aObj);
    // The optional parts are accepted only in this order: MODE before KEY, then IV, the counter's
    // byte order, CTR_LENGTH and COUNTER. A part out of order is left unread and meets the Expect
    // of the closing parenthesis.
    ExpressionAfterWord(aObj, "MODE");
    if (!IsWord("KEY")) Check(syKey);
    NextSym();
    ParseExpression(aObj);
    ExpressionAfterWord(aObj, "IV");
    if (IsWord("CTR_BIG_ENDIAN") || IsWord("CTR_LITTLE_ENDIAN")) NextSym();
    ExpressionAfterWord(aObj, "CTR_LENGTH");
    ExpressionAfterWord(aObj, "COUNTER");
    Expect(syRParen);
  } else if (IsWord("RSA_ENCRYPT") || IsWord("RSA_DECRYPT")) {
    OpenCall();
    ParseExpression(aObj);
    // KEY may arrive as a symbol of its own or as an identifier, so both forms are accepted.
    if (IsWord("KEY"))
      NextSym();
    else
      Expect(syKey);
    ParseExpression(aObj);
    ExpressionAfterWord(aObj, "LPARAM");
    ExpressionAfterWord(aObj, "HASH");
    Expect(syRParen);
  } else if (IsWord("RSA_SIGN") || IsWord("RSA_VERIFY")) {
    OpenCall();
    ParseExpression(aObj);
    ExpressionAfterWord(aObj, "SIGNATURE");
    if (IsWord("KEY"))
      NextSym();
    else
      Expect(syKey);
    ParseExpression(aObj);
    ExpressionAfterWord(aObj, "HASH");
    ExpressionAfterWord(aObj, "SALT_LENGTH");
    Expect(syRParen);
  } else {
    return false;
  }
  return true;
}

void TIbExParser::ParseNameRef(TDbObj* aObj, const std::string& aName) {
  // The name has been read already and Sy is the symbol behind it. That symbol alone decides
  // between a qualified column, an array element, a call, NEXT VALUE FOR and a plain column.
  if (Sy == syPeriod) {
    NextSym();
    if (Sy == syIdent) {
      const std::string column = Ident;
      // A routine of a package: package.name(arguments).
      while (ch != 0 && IsBlank(ch)) NextCh();
      if (ch == '(') {
        NextSym();
        ParseCallArgs(aObj);
        return;
      }
      LinkFieldDepend(aObj, aName, column);
      NextSym();
      ParseSubscript(aObj);
    } else if (Sy == syStar) {
      LinkFieldDepend(aObj, aName, "*");
      NextSym();
    } else if (Sy == syDbKey) {
      NextSym();
    }
  } else if (Sy == syLBracket) {
    ParseSubscript(aObj);
  } else if (Sy == syLParen) {
    if (Objs)
      if (TUdfData* function = Objs->GetFunction(aName)) {
        if (auto* column = ObjAs<TFldData>(aObj)) {
          // A computed column: its table depends on the function too.
          TDbObj* table = ObjAs<TTblData>(column->OwnObj.get());
          // The column's owner may be missing or not a table. The table is then searched by the
          // owner name that the column carries.
          if (!table) table = Objs->GetTable(column->OwnName);
          AddDependency(table, function, column->ObjName());
          AddDependency(column, function, "");
        } else {
          AddDependency(aObj, function, "");
        }
      }
    ParseCallArgs(aObj);
    // Window functions beyond the listed ones read as calls.
    if (IsWord("OVER")) ParseWindow(aObj);
  } else if (SameText(aName, "NEXT") && Sy == syValue) {
    NextCheck(syFor);
    NextSym();
    // The name after NEXT VALUE FOR is always a sequence, also inside a
    // query whose sources have no column of that name.
    if (Sy == syIdent) {
      LinkDepend(aObj, Ident, {TDbObject::dboGenerator});
      NextSym();
    } else {
      ParseExpression(aObj);
    }
    // STEP is tested after both ways of reading the sequence, so the increment's expression is
    // reached in either case.
    if (IsWord("STEP")) {
      NextSym();
      ParseExpression(aObj);
    }
  } else {
    LinkFieldDepend(aObj, "", aName);
  }
}

void TIbExParser::ParseSubscript(TDbObj* aObj) {
  // Without a bracket this does nothing, so callers can use it after each column name. With one it
  // reads the indexes of an array element, as in A[1, 2].
  if (Sy != syLBracket) return;
  NextSym();
  ParseExpression(aObj);
  while (Sy == syComma) {
    NextSym();
    ParseExpression(aObj);
  }
  Expect(syRBracket);
}

// ---- special function syntax -------------------------------------------------------------------

void TIbExParser::ParseWindow(TDbObj* aObj) {
  MustBe("OVER");
  NextCheck(syLParen);
  NextSym();
  // Both clauses are optional, so OVER () is valid, but PARTITION BY has to come before ORDER BY.
  if (IsWord("PARTITION")) {
    NextCheck(syBy);
    NextSym();
    ParseExprList(aObj);
  }
  if (Sy == syOrder) {
    NextCheck(syBy);
    NextSym();
    ParseExprList(aObj);
  }
  Expect(syRParen);
}

void TIbExParser::ParseExtract(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  // Year and yearday can be symbols or words, so both are tested. The time zone parts need
  // Firebird 4, and WEEK and MILLISECOND need 2.1 or later.
  const bool valid = IsWord("SECOND") || IsWord("MINUTE") || IsWord("HOUR") || IsWord("DAY") || IsWord("MONTH") ||
                     IsWord("YEAR") || IsWord("WEEKDAY") || IsWord("YEARDAY") || Sy == syYear || Sy == syYearDay ||
                     (IsFB4() && (IsWord("TIMEZONE_HOUR") || IsWord("TIMEZONE_MINUTE"))) ||
                     (VersionIn(st_Firebird_21, st_Firebird_40) && (IsWord("WEEK") || IsWord("MILLISECOND")));
  if (!valid) ErrMsg("Invalid <part> in EXTRACT(part FROM value) function.");
  NextCheck(syFrom);
  NextSym();
  ParseAdditive(aObj);
  Expect(syRParen);
}

namespace {

bool IsTrimSide(TIbExParser& p) { return p.IsWord("LEADING") || p.IsWord("TRAILING") || p.IsWord("BOTH"); }

}  // namespace

void TIbExParser::ParseTrim(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  // The side and the characters to trim are both optional. TRIM(x) reads x and finds no FROM,
  // TRIM(BOTH FROM x) skips the first value, and TRIM(LEADING '0' FROM x) reads both.
  if (IsTrimSide(*this)) NextSym();
  if (Sy != syFrom) ParseAdditive(aObj);
  if (Sy == syFrom) {
    NextSym();
    ParseAdditive(aObj);
  }
  Expect(syRParen);
}

void TIbExParser::ParseOverlay(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  ParseAdditive(aObj);
  if (!IsWord("PLACING")) return;
  // The replacement is followed by a required start and an optional length, as in OVERLAY(a
  // PLACING b FROM 2 FOR 3).
  NextSym();
  ParseAdditive(aObj);
  Expect(syFrom);
  ParseAdditive(aObj);
  if (Sy == syFor) {
    NextSym();
    ParseAdditive(aObj);
  }
  Expect(syRParen);
}

void TIbExParser::ParseDateDiff(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  const bool unit = IsWord("MILLISECOND") || IsWord("SECOND") || IsWord("MINUTE") || IsWord("HOUR") ||
                    IsWord("DAY") || IsWord("MONTH") || IsWord("YEAR") || IsWord("WEEKDAY") || Sy == syYear;
  if (!unit) {
    ErrMsg("Invalid timestamp part in DATEDIFF function.");
    return;
  }
  NextSym();
  // The symbol after the unit fixes which one must stand between the two values: DATEDIFF(DAY FROM
  // a TO b) needs TO, DATEDIFF(DAY, a, b) a second comma.
  std::uint8_t separator;
  if (Sy == syFrom) {
    separator = syTo;
  } else if (Sy == syComma) {
    separator = syComma;
  } else {
    Expect(syRParen);
    return;
  }
  NextSym();
  ParseAdditive(aObj);
  Expect(separator);
  ParseAdditive(aObj);
  Expect(syRParen);
}

void TIbExParser::ParseDateAdd(TDbObj* aObj) {
  auto isUnit = [this]() {
    return IsWord("MILLISECOND") || IsWord("SECOND") || IsWord("MINUTE") || IsWord("HOUR") || IsWord("DAY") ||
           IsWord("MONTH") || IsWord("YEAR") || Sy == syYear;
  };
  NextCheck(syLParen);
  NextSym();
  // The first argument tells the two forms apart: DATEADD(DAY, 5, d) starts with the unit,
  // DATEADD(5 DAY TO d) with the amount. A column named DAY in first place is therefore read as
  // the unit. Both forms end in the shared date expression below.
  if (isUnit()) {
    NextSym();
    Expect(syComma);
    ParseAdditive(aObj);
    Expect(syComma);
  } else {
    ParseAdditive(aObj);
    if (!isUnit()) {
      Expect(syRParen);
      return;
    }
    NextSym();
    Expect(syTo);
  }
  ParseAdditive(aObj);
  Expect(syRParen);
}

void TIbExParser::ParsePad(TDbObj* aObj) {
  NextCheck(syLParen);
  NextSym();
  // The side, the FROM part and the FOR part are each optional, so PAD(x) alone is also accepted.
  if (IsTrimSide(*this)) NextSym();
  ParseAdditive(aObj);
  if (Sy == syFrom) {
    NextSym();
    ParseAdditive(aObj);
  }
  if (Sy == syFor) {
    NextSym();
    ParseAdditive(aObj);
  }
  Expect(syRParen);
}

}  // namespace qor
