// MS SQL Server expressions and search conditions: one recursive-descent
// family that checks the shape of the text, reports what is wrong and
// records the calls of user functions as dependencies. It builds no tree.
#include "model/objects/qorCompObj.h"
#include "parsers/base/qorExprReader.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// Looks at the current symbol and moves nothing. ReadTerm asks it about the symbol after an
// asterisk, to tell a product from a select-all star.
bool TMSSQLParser::CanStartExpression() const {
  switch (Sy) {
    case syIdent: case syFloatValue: case syStringValue: case syIntegerValue: case syLParen: case syMinus:
    case syPlus: case syDefault: case syCoalesce: case syNot: case syNull: case syUpdate: case sySystemUser:
    case syLeft: case syRight: case syConvert: case syCase: case syNullIf: case syTilde:
      return true;
    default:
      return false;
  }
}

// EXISTS and SINGULAR count here too, although ReadPredicate consumes nothing for them.
bool TMSSQLParser::IsPredicateWord() {
  return Sy == syExists || Sy == syIs || Sy == syLike || Sy == syIn || Sy == syBetween || IsWord("SINGULAR") ||
         IsWord("STARTING") || IsWord("CONTAINING");
}

// Reads one operand, then loops over what follows it, so a chain such as a = b = c passes as well.
// In a NOT IN (1, 2) the first factor takes a, the loop steps over NOT, and ReadPredicate reads
// the list.
void TMSSQLParser::ReadComparison(TDbObj* aObj) {
  ReadConditionFactor(aObj);
  auto isOperator = [this] {
    switch (Sy) {
      case syEqual: case syLess: case syGreater: case syLessEqual: case syGreaterEqual: case syNotEqual:
      case syDoubleEqual: case syNotLess: case syNotGreater: case syEqualStar: case syStarEqual:
        return true;
      default:
        return false;
    }
  };
  while (isOperator() || Sy == syIs || Sy == syLike || Sy == syIn || Sy == syBetween || Sy == syNot ||
         IsWord("STARTING") || IsWord("CONTAINING")) {
    bool predicate = false;
    if (Sy == syNot) {
      NextSym();
      if (IsPredicateWord()) {
        predicate = true;
        ReadPredicate(aObj);
      } else {
        // The operand after NOT is read here. Falling through to the operator step would swallow
        // the symbol that follows it.
        ReadConditionFactor(aObj);
        continue;
      }
    } else if (IsPredicateWord()) {
      predicate = true;
      ReadPredicate(aObj);
    }
    // What is left is a plain comparison operator, still current: step over it and read its right
    // side.
    if (!predicate) {
      NextSym();
      ReadConditionFactor(aObj);
    }
  }
}

// Expects the predicate word to be current still, with a NOT before it already passed.
void TMSSQLParser::ReadPredicate(TDbObj* aObj) {
  if (Sy == syIs) {
    ReadIsTest(aObj);
  } else if (Sy == syIn) {
    ReadQueryOrList(aObj);
  } else if (ReadPatternOrRange(aObj)) {
    // LIKE, BETWEEN, STARTING WITH or CONTAINING, read.
  } else if (Sy == syExists || IsWord("SINGULAR")) {
    // Prefix forms, read by the condition factor.
  } else {
    ErrMsg("Must be: IS/IN/EXISTS/SINGULAR/LIKE/BETWEEN/STARTING/CONTAINING.");
    // Stepping past the refused symbol keeps the loop in ReadComparison from meeting it again.
    NextSym();
  }
}

// One side of a comparison. After NOT a whole expression is read, while the words that take a
// query or list are handed over unread, as ReadPredicate does with IN.
void TMSSQLParser::ReadConditionFactor(TDbObj* aObj) {
  if (IsWord("INSERTING") || IsWord("UPDATING") || IsWord("DELETING")) {
    NextSym();
  } else if (Sy == syNot) {
    NextSym();
    ReadExpression(aObj);
  } else if (Sy == syExists || Sy == syIn || Sy == syAny || Sy == sySome || IsWord("SINGULAR")) {
    ReadQueryOrList(aObj);
  } else {
    ReadSimpleExpression(aObj);
  }
}

// Reads factors joined by multiplying and bitwise operators, all on one level: no tree is built,
// so their precedence has no effect here.
void TMSSQLParser::ReadTerm(TDbObj* aObj) {
  ReadFactor(aObj);
  auto isTermOperator = [this] {
    return Sy == syStar || Sy == sySlash || Sy == syPercent || Sy == syAmpersand || Sy == syBar || Sy == syCaret;
  };
  while (isTermOperator()) {
    const bool star = Sy == syStar;
    // The position is kept at the asterisk, since one symbol beyond it must be seen. In a * 2 the
    // number confirms a product; before a comma the reader goes back and leaves the asterisk to
    // the caller.
    TParseContext saved(this);
    NextSym();
    if (star && !CanStartExpression()) {
      // "t.*" or COUNT(*): the asterisk is no operator.
      saved.GotoContext();
      return;
    }
    ReadFactor(aObj);
  }
}

// Parentheses, arguments and CASE lead back here through ReadExpression, so the nesting guard
// comes first; when it refuses, the factor returns with nothing consumed.
void TMSSQLParser::ReadFactor(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syColon) NextSym();
  const auto take = [this](std::uint8_t aSy) { Accept(aSy); };
  switch (Sy) {
    case syFloatValue: case syStringValue: case syIntegerValue: case syDefault: case syNull: case syRowGuidCol:
    case syUser: case sySystemUser: case syCurrentDate: case syCurrentTime: case syCurrentTimestamp:
    case syCurrentUser:
      NextSym();
      break;
    case syLParen:
      NextSym();
      // Doubled parentheses work by recursion: in ((SELECT 1)) the outer pair goes through
      // ReadExpression and the inner pair reaches ParseSelect.
      if (Sy == sySelect || Sy == syWith)
        ParseSelect(aObj);
      else
        ReadExpression(aObj);
      Accept(syRParen);
      break;
    case syIdentity: {
      NextCheck(syLParen);
      NextSym();
      // ReadDataType needs a field to fill; this one is dropped once the type's text is passed.
      TFldData scratch(Objs, nullptr);
      ReadDataType(&scratch, false, false);
      // At most two expressions follow the type: IDENTITY(int) and IDENTITY(int, 1, 1) both pass,
      // and a third comma fails at the closing parenthesis.
      for (int i = 0; i < 2 && Sy == syComma; ++i) {
        NextSym();
        ReadExpression(aObj);
      }
      Accept(syRParen);
      break;
    }
    case syCase:
      NextSym();
      expr::ReadCase(*this, {syWhen, syThen, syElse, syEnd}, true, [&] { ReadExpression(aObj); }, take);
      break;
    case syLeft: case syRight: case syNullIf:
      expr::ReadArguments(*this, 2, [&] { ReadExpression(aObj); }, take);
      break;
    case syUpdate:
      // When the column test does not apply, SkipQuery stops at the parenthesis closing this level
      // and leaves it for the caller to accept.
      if (!ReadUpdatedColumnTest(aObj)) {
        // An UPDATE statement where a value stands belongs to the query grammar.
        SkipQuery();
      }
      break;
    case syCursor:
      // SET @c = CURSOR ... FOR SELECT ...
      ReadCursorDefinition(aObj);
      break;
    case syIdent:
      if (IsWord("CAST")) {
        NextSym();
        Accept(syLParen);
        TFldData scratch(Objs, nullptr);
        expr::ReadCastRest(
            syAs, [&] { ReadExpression(aObj); }, [&] { ReadDataType(&scratch, false, false); }, take);
      } else if (IsWord("ROW_NUMBER")) {
        NextSym();
        if (Sy == syLParen) {
          NextCheck(syRParen);
          NextSym();
        }
        ReadOverClause(aObj);
      } else if (IsWord("NEXT")) {
        NextSym();
        MustBe("VALUE");
        NextSym();
        Accept(syFor);
        ReadObjName();
        if (Sy == syOver) ReadOverClause(aObj);
      } else {
        // The name is read as a field, so the last part lands in IdentFldName and its qualifier in
        // IdentObjName; the symbol after it then decides between column, static member and call.
        ReadObjName(TDbObject::dboField, false);
        if (Sy == syDoubleColon) {
          // A static member of a CLR type: geography::Point(47.65, -122.35,
          // 4326), hierarchyid::GetRoot(); then maybe methods of its value.
          NextCheck(syIdent);
          NextSym();
          ReadMemberCallTail(aObj);
        } else if (Sy == syLParen) {
          // A function call: user functions are dependencies.
          LinkDepend(aObj, QualifyName(IdentFldName, IdentObjName, true),
                     TDbObjectSet{TDbObject::dboProcedure});
          // The link has to be made before the arguments: in f(g(x)) reading g overwrites the
          // Ident fields that still name f.
          NextSym();
          if (Sy != syRParen) {
            if (Sy == syDistinct) NextSym();
            ReadExpressionList(aObj);
          }
          Accept(syRParen);
          // STRING_AGG(a, ',') WITHIN GROUP (ORDER BY a)
          if (IsWord("WITHIN")) {
            NextCheck(TMSSQLParser::syGroup);
            NextCheck(syLParen);
            NextSym();
            if (Sy == syOrder) ReadOrderByClause(aObj);
            Accept(syRParen);
          }
          if (Sy == syOver) ReadOverClause(aObj);
          // A method of the value returned: .STAsText(), .ToString().
          if (Sy == syPeriod) {
            NextCheck(syIdent);
            NextSym();
            ReadMemberCallTail(aObj);
          }
        }
      }
      break;
    default:
      if (ReadCommonFactor(aObj)) break;
      ErrMsg("Unknown/Invalid factor in expression (" + SymbolName(Sy) + ")");
      NextSym();
      break;
  }
  // These suffixes apply to whichever factor was read and may repeat, as in d AT TIME ZONE 'UTC'
  // AT TIME ZONE 'CET'.
  for (;;) {
    if (Sy == syCollate) {
      NextCheck(syIdent);
      NextSym();
    } else if (IsWord("AT")) {
      expr::ReadAtTimeZone(*this, [&] { ReadExpression(aObj); });
    } else {
      break;
    }
  }
}

// For g.STBuffer(1).STArea() entered after STBuffer, the first round reads (1) and steps to
// STArea, the second reads the empty pair and returns.
void TMSSQLParser::ReadMemberCallTail(TDbObj* aObj) {
  // After a member's name: its arguments, then further members of the
  // value, each with its arguments or none (a property).
  for (;;) {
    if (Sy == syLParen) {
      NextSym();
      if (Sy != syRParen) ReadExpressionList(aObj);
      Accept(syRParen);
    }
    if (Sy != syPeriod) return;
    NextCheck(syIdent);
    NextSym();
  }
}

// Both parts are optional, so OVER () passes, but PARTITION BY has to stand before ORDER BY.
void TMSSQLParser::ReadOverClause(TDbObj* aObj) {
  Accept(syOver);
  Accept(syLParen);
  if (IsWord("PARTITION")) {
    NextCheck(syBy);
    NextSym();
    ReadExpressionList(aObj);
  }
  if (Sy == syOrder) {
    NextCheck(syBy);
    NextSym();
    ReadExpressionList(aObj);
  }
  Accept(syRParen);
}

}  // namespace qor
