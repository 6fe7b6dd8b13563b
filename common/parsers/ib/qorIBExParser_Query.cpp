// InterBase/Firebird queries and data-changing statements in bodies: the SELECT
// scopes through which column names resolve, joins, plans, INSERT to MERGE.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"

namespace qor {

using enum TIBSQLServerVersionType;

// Looks among the tables first and takes a view only when no table has the name. Gives null
// without a model, for an unknown name and for the empty name the callers pass when no identifier
// stood there, so callers need only test the result.
TDbObj* TIbExParser::FindTarget(const std::string& aName) const {
  if (!Objs || aName.empty()) return nullptr;
  if (TDbObj* tbl = Objs->GetTable(aName)) return tbl;
  return Objs->GetView(aName);
}

// Keeps nested queries from being reread at every level. While an outer SELECT is still on its
// first pass, the queries inside it are read once, because the outer second pass reads them again
// anyway. A select list nested three deep is therefore read 4 times, not 8. With a single scope
// the loop has nothing to test and the answer is true.
bool TIbExParser::EnclosingScopesResolve() const {
  // The innermost scope is the SELECT asking; the ones around it decide.
  for (std::int32_t i = 0; i + 1 < ParseCtxSize(); ++i)
    if (!ParseCtx[static_cast<std::size_t>(i)]->SecondPass) return false;
  return true;
}

// ---- queries ------------------------------------------------------------------------------

void TIbExParser::ParseQueryExpr(TDbObj* aObj) {
  // Queries recurse through here and through ParseSelect. When the guard refuses, the method
  // returns without consuming a symbol, so the caller goes on from the same place.
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syWith) {
    NextSym();
    if (IsWord("RECURSIVE")) NextSym();
    while (true) {
      Check(syIdent);  // the common table expression's name, linked to nothing
      NextSym();
      if (Sy == syLParen) {
        NextSym();
        ParseExprList(aObj);
        Expect(syRParen);
      }
      Expect(syAs);
      Expect(syLParen);
      // SELECT has to be consumed here, since ParseSelect starts on the symbol after it.
      Expect(sySelect);
      ParseSelect(aObj);
      Expect(syRParen);
      if (Sy != syComma) break;
      NextSym();
    }
  }
  Expect(sySelect);
  ParseSelect(aObj);
}

// Precondition: SELECT has been consumed. Reads one query with all its trailing clauses and leaves
// the scanner on the first symbol that belongs to none of them, such as the INTO that
// ParseSelectInto expects.
void TIbExParser::ParseSelect(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syDistinct || Sy == syAll) NextSym();
  if (VersionFrom(st_FireBird_1x)) {
    // Both words are optional and are tested in this order, as in FIRST 10 SKIP 5. The count is a
    // parenthesized expression, an integer or a variable after a colon.
    for (const char* word : {"FIRST", "SKIP"}) {
      if (!IsWord(word)) continue;
      NextSym();
      if (Sy == syLParen) {
        NextSym();
        ParseExpression(aObj);
        Expect(syRParen);
      } else if (Sy == syIntegerValue) {
        NextSym();
      } else if (Sy == syColon) {
        // A variable or parameter holds the count.
        NextSym();
        if (Sy == syIdent) NextSym();
      }
    }
  }
  // Tested a second time because DISTINCT or ALL may stand before or after FIRST and SKIP.
  if (Sy == syDistinct || Sy == syAll) NextSym();

  // The scope is pushed exactly at the start of the select list, because GotoContext below returns
  // the scanner to this position for the second pass.
  TParseContext* scope = PushContext();
  // The depth counts this scope too. The closing loop pops down to below it, which also removes
  // any scope left above this one.
  const std::size_t depth = ParseCtx.size();
  ParseExprList(aObj);
  Expect(syFrom);
  ParseFromList(aObj);
  // The second pass reads the select list and FROM again, now that every
  // source of the scope is known; after an error anywhere in the run the
  // query is read once only.
  if (!fMsgMngr->IsErr() && ParseCtx.size() == depth && EnclosingScopesResolve()) {
    // Must be set before the reread: ParseTableRef tests it so as not to enter the same tables
    // twice, and the SELECTs nested in this one test it through EnclosingScopesResolve.
    scope->SecondPass = true;
    scope->GotoContext();
    ParseExprList(aObj);
    Expect(syFrom);
    ParseFromList(aObj);
  }

  // From here on each clause is read once, as the sources of FROM are already known. If the second
  // pass was skipped, the flag stays false and the queries nested in these clauses are read once
  // as well.
  if (Sy == syWhere) {
    NextSym();
    ParseExpression(aObj);
  }
  if (Sy == syGroup) {
    NextCheck(syBy);
    NextSym();
    ParseExprList(aObj);
  }
  if (Sy == syHaving) {
    NextSym();
    ParseExpression(aObj);
  }
  if (Sy == syPlan) ParsePlan(aObj);
  if (Sy == syUnion) {
    NextSym();
    if (Sy == syAll || Sy == syDistinct) NextSym();
    // The right-hand query is read while this scope is still on the stack. It also takes the
    // clauses that follow it: in A UNION B ORDER BY 1, the ORDER BY is consumed by the call for B,
    // and the tests below find nothing left.
    ParseQueryExpr(aObj);
  }
  if (Sy == syOrder) {
    NextCheck(syBy);
    NextSym();
    ParseExprList(aObj);
  }
  if (Sy == syRows) ParseRows(aObj);
  ParseOffsetFetch(aObj);
  if (Sy == syFor) {
    NextCheck(syUpdate);
    NextSym();
    if (Sy == syOf) {
      NextSym();
      ParseExprList(aObj);
    }
  }
  if (Sy == syWith) {
    NextSym();
    if (Sy == syCheck) {
      // OPTION is no reserved word in Firebird 3 and 4.
      NextSym();
      if (!IsWord("OPTION")) Check(syOption);
    } else if (!IsWord("LOCK")) {
      ErrMsg("Must be: WITH LOCK / WITH CHECK OPTION");
    }
    // Steps over LOCK or OPTION, and over a wrong word after an error, but never over the end of
    // the statement, which the caller still has to see.
    if (!AtStatementEnd()) NextSym();
  }
  while (ParseCtx.size() >= depth) PopContext();
}

// Reads select lists, GROUP BY, ORDER BY, arguments and plain column lists alike, so it accepts
// aliases and sort words in all of them. At least one element must be present, and the scanner
// ends on the first symbol after an element that is not a comma.
void TIbExParser::ParseExprList(TDbObj* aObj) {
  while (true) {
    ParseExpression(aObj);
    if (Sy == syAs) NextSym();
    // NULLS and OFFSET can arrive as identifiers. Taken as an alias, NULLS in ORDER BY a NULLS
    // LAST would be lost to the test below, and OFFSET in ORDER BY a OFFSET 5 ROWS would be lost
    // to ParseOffsetFetch.
    if (Sy == syIdent && !IsWord("NULLS") && !IsWord("OFFSET")) NextSym();  // an alias
    if (Sy == syAsc || Sy == syDesc || IsWord("ASC") || IsWord("ASCENDING") || IsWord("DESC") ||
        IsWord("DESCENDING"))
      NextSym();
    if (IsWord("ROWS")) {
      NextSym();
      NextSym();
    }
    if (IsWord("NULLS")) {
      NextSym();
      if (IsWord("FIRST") || IsWord("LAST"))
        NextSym();
      else
        ErrMsg("Must be: NULLS FIRST / NULLS LAST (order by clause).");
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

void TIbExParser::ParseOffsetFetch(TDbObj* aObj) {
  // OFFSET n {ROW | ROWS} and FETCH {FIRST | NEXT} [n] {ROW | ROWS} ONLY.
  auto rowWord = [this]() {
    // Depending on the server version, ROWS arrives as a reserved symbol or as an identifier, so
    // both forms are tested.
    if (Sy == syRows || IsWord("ROWS") || IsWord("ROW"))
      NextSym();
    else
      ErrMsg("Must be: ROW / ROWS");
  };
  if (IsWord("OFFSET")) {
    NextSym();
    ParseExpression(aObj);
    rowWord();
  }
  if (IsSymOrWord(syFetch, "FETCH")) {
    NextSym();
    if (IsWord("FIRST") || IsWord("NEXT"))
      NextSym();
    else
      ErrMsg("Must be: FIRST / NEXT");
    // The count may be left out, as in FETCH FIRST ROW ONLY. Without this test ROW would be read
    // as the start of an expression.
    if (!(Sy == syRows || IsWord("ROWS") || IsWord("ROW"))) ParseExpression(aObj);
    rowWord();
    MustBe("ONLY");
    NextSym();
  }
}

// Reads ROWS m, ROWS m TO n and the BY form, then an optional PERCENT and WITH TIES.
void TIbExParser::ParseRows(TDbObj* aObj) {
  Expect(syRows);
  ParseExpression(aObj);
  if (Sy == syTo) {
    NextSym();
    ParseExpression(aObj);
  }
  if (Sy == syBy) {
    NextSym();
    ParseExpression(aObj);
  }
  if (Sy == syPercent) NextSym();
  if (Sy == syWith) {
    // WITH TIES belongs to ROWS; WITH LOCK to the query, which reads it next.
    TParseContext saved(this);
    NextSym();
    if (IsSymOrWord(syTies, "TIES"))
      NextSym();
    else
      saved.GotoContext();
  }
}

void TIbExParser::ParseFromList(TDbObj* aObj) {
  ParseTableRef(aObj);
  while (Sy == syComma) {
    NextSym();
    ParseTableRef(aObj);
  }
}

// Reads one source together with all the joins that follow it. Parenthesized sources and the right
// side of a JOIN come back here, so joins nest to the depth the guard allows.
void TIbExParser::ParseTableRef(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // The scope that collects this reference; a selectable procedure's
  // arguments may push scopes of their own.
  TParseContext* scope = InnermostContext();
  auto skipDerivedAlias = [this, aObj]() {
    if (Sy == syAs) NextSym();
    if (Sy == syIdent) NextSym();
    if (Sy == syLParen) {
      NextSym();
      ParseExprList(aObj);
      Expect(syRParen);
    }
  };
  if (Sy == syLParen) {
    NextSym();
    if (Sy == sySelect || Sy == syWith) {
      // A derived table; its alias is not entered into the scope.
      if (Sy == sySelect) {
        // ParseSelect wants SELECT consumed, while ParseQueryExpr has to find WITH still current.
        NextSym();
        ParseSelect(aObj);
      } else {
        ParseQueryExpr(aObj);
      }
      Expect(syRParen);
      skipDerivedAlias();
    } else {
      ParseTableRef(aObj);
      Expect(syRParen);
    }
  } else {
    // Copied before Expect moves on, since Ident then holds the next name; the copy is still
    // needed for AddTable below.
    const std::string name = Ident;
    if (Sy == syIdent)
      LinkDepend(aObj, name, {TDbObject::dboTable, TDbObject::dboProcedure, TDbObject::dboView});
    Expect(syIdent);
    // The arguments of a selectable procedure, as in FROM p(1, 2).
    if (Sy == syLParen) ParseCallArgs(aObj);
    if (Sy == syAs) NextSym();
    std::string alias;
    // Whether ROWS or USING may be an alias is the script version's own
    // split of the words, not the grammar's.
    const TIBSQLServerVersionType version = ServerVersion();
    const bool keywordsReserved = version == st_InterBase_6x || version == st_InterBase_7x ||
                                  version == st_Firebird_20 || version == st_Firebird_21 ||
                                  version == st_Firebird_25 || version == st_Firebird_30 ||
                                  version == st_Firebird_40 || version == st_InterBase_2020;
    // In a JOIN b USING (id), USING may arrive as an identifier. Left unread here, it reaches the
    // join loop, which accepts the symbol and the word.
    if (Sy == syIdent && !(keywordsReserved && (IsWord("ROWS") || IsWord("USING")))) {
      alias = Ident;
      NextSym();
    }
    // Entered on the first pass only; the second pass reads the same FROM again and would enter
    // each table twice.
    if (scope && !scope->SecondPass) scope->AddTable(name, alias);
  }

  auto isJoinWord = [this]() {
    return Sy == syFull || Sy == syInner || Sy == syJoin || Sy == syLeft || Sy == syNatural || Sy == syRight ||
           Sy == syCross;
  };
  // In a JOIN b ON x JOIN c ON y, this loop runs twice. In a JOIN b JOIN c ON x ON y, the call for
  // b takes JOIN c ON x itself, and the last ON y is left for this level.
  while (isJoinWord()) {
    if (Sy == syNatural) NextSym();
    if (Sy == syFull || Sy == syInner || Sy == syLeft || Sy == syRight || Sy == syCross) {
      // For LEFT OUTER JOIN this step takes LEFT, the next line takes nothing, and the one after
      // it takes OUTER.
      NextSym();
      if (Sy == syFull || Sy == syLeft || Sy == syRight || Sy == syCross) NextSym();
      if (Sy == syInner || Sy == syOuter || Sy == syCross) NextSym();
    }
    // Reached without JOIN only after a join word was consumed above, so the loop always advances
    // and ends at the first symbol that is no join word.
    if (Sy != syJoin) continue;
    NextSym();
    if (Sy == syLParen) {
      NextSym();
      if (Sy == sySelect || Sy == syWith) {
        if (Sy == sySelect) {
          NextSym();
          ParseSelect(aObj);
        } else {
          ParseQueryExpr(aObj);
        }
        Expect(syRParen);
        // The alias of a joined derived table is required.
        if (Sy == syAs) {
          NextCheck(syIdent);
          NextSym();
        } else {
          Expect(syIdent);
        }
        if (Sy == syLParen) {
          NextSym();
          ParseExprList(aObj);
          Expect(syRParen);
        }
      } else {
        ParseTableRef(aObj);
        Expect(syRParen);
      }
    } else {
      ParseTableRef(aObj);
    }
    // The condition is optional, since CROSS and NATURAL joins have none.
    if (Sy == syOn) {
      NextSym();
      ParseExpression(aObj);
    } else if (VersionIs({st_Firebird_25, st_Firebird_30, st_Firebird_40}) && IsSymOrWord(syUsing, "USING")) {
      NextSym();
      Expect(syLParen);
      ParseExprList(aObj);
      Expect(syRParen);
    }
  }
}

// ---- plans -----------------------------------------------------------------------------------

void TIbExParser::ParsePlan(TDbObj* aObj) {
  Expect(syPlan);
  ParsePlanExpr(aObj);
}

namespace {

// The words that open a nested plan expression (SORT is no reserved word in
// Firebird 3 and 4, HASH never is).
bool IsPlanJoinWord(TIbExParser& p, std::uint8_t sy) {
  return sy == TIbExParser::syJoin || sy == TIbExParser::sySort || sy == TIbExParser::syMerge ||
         p.IsWord("SORT") || p.IsWord("MERGE") || p.IsWord("HASH");
}

}  // namespace

// Each call reads one parenthesized level. In PLAN SORT (JOIN (a NATURAL, b INDEX (i1))), the
// first call takes SORT and its parenthesis, and JOIN opens a second call that reads both items
// and its own closing parenthesis. The leading word may be missing, as in PLAN (a NATURAL).
void TIbExParser::ParsePlanExpr(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syJoin) {
    NextSym();
  } else if (IsSymOrWord(sySort, "SORT")) {
    NextSym();
    if (IsSymOrWord(syMerge, "MERGE")) NextSym();
  } else if (IsSymOrWord(syMerge, "MERGE") || IsWord("HASH")) {
    NextSym();
  }
  Expect(syLParen);
  while (true) {
    if (Sy == syLParen || IsPlanJoinWord(*this, Sy))
      ParsePlanExpr(aObj);
    else
      ParsePlanItem(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
  Expect(syRParen);
}

void TIbExParser::ParsePlanItem(TDbObj* aObj) {
  Expect(syIdent);
  // A second identifier may follow the first before the access method.
  if (Sy == syIdent) NextSym();
  if (Sy == syNatural) {
    NextSym();
  } else if (Sy == syIndex) {
    ParsePlanIndexList(aObj);
  } else if (Sy == syOrder) {
    NextCheck(syIdent);
    // The body depends on an index its plan names. An index the model does not know is passed over
    // without an error, and without a model nothing is recorded.
    if (Objs && Sy == syIdent)
      if (TIdxData* idx = Objs->GetIndex(Ident)) AddDependency(aObj, idx, "");
    NextSym();
    if (Sy == syIndex) ParsePlanIndexList(aObj);
  } else {
    ErrMsg("Invalid symbol in PLAN-expression: " + SymbolName(Sy));
    // Skips the offending symbol but leaves the end of the statement for the caller.
    if (!AtStatementEnd()) NextSym();
  }
}

void TIbExParser::ParsePlanIndexList(TDbObj* aObj) {
  Check(syIndex);
  NextCheck(syLParen);
  NextSym();
  while (true) {
    if (Objs && Sy == syIdent)
      if (TIdxData* idx = Objs->GetIndex(Ident)) AddDependency(aObj, idx, "");
    Expect(syIdent);
    if (Sy != syComma) break;
    NextSym();
  }
  Expect(syRParen);
}

// ---- data-changing statements -------------------------------------------------------------------

void TIbExParser::ParseInsert(TDbObj* aObj) {
  TParseContext* scope = PushContext();
  const std::size_t depth = ParseCtx.size();
  // INSERT is missing here when ParseUpdate calls for UPDATE OR INSERT, as it has consumed the
  // word already; reading then starts at INTO.
  if (Sy == syInsert) {
    NextSym();
    if (Sy == syOr) {
      NextSym();
      Expect(syUpdate);
    }
  }
  Expect(syInto);
  const std::string table = Sy == syIdent ? Ident : std::string();
  Expect(syIdent);
  if (Sy == syAs) NextSym();
  std::string alias;
  if (Sy == syIdent) {
    alias = Ident;
    NextSym();
  }
  scope->AddTable(table, alias);
  // The only source is known before any column is read, so no second pass is needed. The flag also
  // lets a SELECT inside the statement make its own second pass.
  scope->SecondPass = true;
  if (TDbObj* target = FindTarget(table)) AddDependency(aObj, target, "");
  if (Sy == syLParen) {
    NextSym();
    ParseExprList(aObj);
    Expect(syRParen);
  }
  if (Sy == syValues) {
    NextCheck(syLParen);
    NextSym();
    ParseExprList(aObj);
    Expect(syRParen);
  } else if (Sy == sySelect) {
    NextSym();
    ParseSelect(aObj);
  } else if (Sy == syDefault) {
    NextCheck(syValues);
    NextSym();
  }
  // Names the columns UPDATE OR INSERT compares to find an existing row.
  if (IsWord("MATCHING")) {
    NextCheck(syLParen);
    NextSym();
    ParseExprList(aObj);
    Expect(syRParen);
  }
  if (IsWord("RETURNING")) {
    NextSym();
    ParseExprList(aObj);
    if (Sy == syInto) {
      NextSym();
      ParseIntoList(aObj);
    }
  }
  while (ParseCtx.size() >= depth) PopContext();
}

// Records a dependency on each assigned column: SET a = 1, b = 2 links a and b of the target. With
// a null target the assignments are still read, only the column links are left out.
void TIbExParser::ParseSetAssignments(TDbObj* aObj, TDbObj* aTarget) {
  while (true) {
    // Kept because NextSym replaces Ident, while ParseAssignment needs the name after that.
    const std::string column = Ident;
    if (aTarget && Sy == syIdent) AddDependency(aObj, aTarget, column);
    NextSym();
    ParseAssignment(aObj, column);
    if (Sy != syComma) break;
    NextCheck(syIdent);
  }
}

namespace {

// WHERE [CURRENT OF cursor | condition], PLAN, ORDER BY, ROWS and RETURNING
// of UPDATE and DELETE.
void ParseUpdateTail(TIbExParser& p, TDbObj* aObj) {
  if (p.Sy == TIbExParser::syWhere) {
    p.NextSym();
    // The cursor form names a row instead of giving a condition, so there is no expression to
    // read.
    if (p.Sy == TIbExParser::syCurrent) {
      p.NextCheck(TIbExParser::syOf);
      p.NextCheck(syIdent);
      p.NextSym();
    } else {
      p.ParseExpression(aObj);
    }
  }
  if (p.Sy == TIbExParser::syPlan) p.ParsePlan(aObj);
  if (p.Sy == TIbExParser::syOrder) {
    p.NextCheck(TIbExParser::syBy);
    p.NextSym();
    p.ParseExprList(aObj);
  }
  if (p.Sy == TIbExParser::syRows) p.ParseRows(aObj);
  if (p.IsWord("RETURNING")) {
    p.NextSym();
    p.ParseExprList(aObj);
    if (p.Sy == TIbExParser::syInto) {
      p.NextSym();
      p.ParseIntoList(aObj);
    }
  }
}

}  // namespace

void TIbExParser::ParseUpdate(TDbObj* aObj) {
  Expect(syUpdate);
  // Handed over before a scope is pushed, because ParseInsert pushes and pops its own.
  if (Sy == syOr) {
    NextSym();
    Expect(syInsert);
    ParseInsert(aObj);
    return;
  }
  TParseContext* scope = PushContext();
  const std::size_t depth = ParseCtx.size();
  scope->SecondPass = true;
  const std::string target = Sy == syIdent ? Ident : std::string();
  Expect(syIdent);
  if (Sy == syAs) NextSym();
  std::string alias;
  if (Sy == syIdent) {
    alias = Ident;
    NextSym();
  }
  scope->AddTable(target, alias);
  TDbObj* targetObj = FindTarget(target);
  if (targetObj) AddDependency(aObj, targetObj, "");
  Expect(sySet);
  ParseSetAssignments(aObj, targetObj);
  ParseUpdateTail(*this, aObj);
  while (ParseCtx.size() >= depth) PopContext();
}

// The target is linked as soon as its name is read; the scope is pushed only after the alias, in
// time for the columns of the tail.
void TIbExParser::ParseDelete(TDbObj* aObj) {
  Expect(syDelete);
  Expect(syFrom);
  const std::string target = Sy == syIdent ? Ident : std::string();
  if (TDbObj* targetObj = FindTarget(target)) AddDependency(aObj, targetObj, "");
  Expect(syIdent);
  std::string alias;
  if (Sy == syIdent) {
    alias = Ident;
    NextSym();
  }
  TParseContext* scope = PushContext();
  const std::size_t depth = ParseCtx.size();
  scope->SecondPass = true;
  scope->AddTable(target, alias);
  ParseUpdateTail(*this, aObj);
  while (ParseCtx.size() >= depth) PopContext();
}

// Pushes no scope of its own. The target and the columns set in it are linked through targetObj,
// and a SELECT used as source brings its own scope.
void TIbExParser::ParseMerge(TDbObj* aObj) {
  Expect(syMerge);
  Expect(syInto);
  Check(syIdent);
  const std::string target = Sy == syIdent ? Ident : std::string();
  NextSym();
  if (Sy == syAs) NextSym();
  // USING is no reserved word in Firebird 3 and 4: it is no alias there.
  if (Sy == syIdent && !IsWord("USING")) NextSym();
  TDbObj* targetObj = FindTarget(target);
  if (targetObj) AddDependency(aObj, targetObj, "");
  if (Sy != syUsing) MustBe("USING");
  NextSym();
  if (Sy == syLParen) {
    NextSym();
    if (Sy == sySelect) {
      NextSym();
      ParseSelect(aObj);
    } else if (Sy == syWith) {
      ParseQueryExpr(aObj);
    }
    Expect(syRParen);
  } else {
    Check(syIdent);  // a source table: no dependency is recorded for it
    NextSym();
  }
  if (Sy == syAs) NextSym();
  if (Sy == syIdent) NextSym();
  Expect(syOn);
  ParseExpression(aObj);
  Check(syWhen);
  // After an error at this place one symbol is skipped, so that a WHEN right behind it is still
  // found.
  if (Sy != syWhen && !AtStatementEnd()) NextSym();
  // AND condition after MATCHED is accepted for just these listed versions, so a further version
  // has to be added here. DELETE below is gated by a lowest version instead.
  const bool extraCondition = VersionIs({st_Firebird_30, st_Firebird_40});
  // Clauses may repeat and come in any order. WHEN NOT MATCHED leads to an INSERT without a table
  // name, as the target is already given; WHEN MATCHED leads to UPDATE SET or DELETE.
  while (Sy == syWhen) {
    NextSym();
    if (Sy == syNot) {
      NextSym();
      MustBe("MATCHED");
      NextSym();
      if (extraCondition && Sy == syAnd) {
        NextSym();
        ParseExpression(aObj);
      }
      Expect(syThen);
      Expect(syInsert);
      if (Sy == syLParen) {
        NextSym();
        ParseExprList(aObj);
        Expect(syRParen);
      }
      if (Sy == syValues) {
        NextCheck(syLParen);
        NextSym();
        ParseExprList(aObj);
        Expect(syRParen);
      }
    } else {
      MustBe("MATCHED");
      NextSym();
      if (extraCondition && Sy == syAnd) {
        NextSym();
        ParseExpression(aObj);
      }
      Expect(syThen);
      if (Sy == syUpdate) {
        Expect(syUpdate);
        Expect(sySet);
        ParseSetAssignments(aObj, targetObj);
      } else if (Sy == syDelete && VersionFrom(st_Firebird_30)) {
        Expect(syDelete);
      } else {
        ErrMsg("Must be: UPDATE");
      }
    }
  }
}

// SELECT must be consumed already. INTO is read after every other clause of the query, and being a
// reserved symbol it cannot be mistaken for an alias.
void TIbExParser::ParseSelectInto(TDbObj* aObj) {
  ParseSelect(aObj);
  Expect(syInto);
  ParseIntoList(aObj);
}

}  // namespace qor
