// MS SQL Server queries and data-changing statements: SELECT with its set
// operations and clauses, FROM with joins, derived tables, rowset functions
// and table hints, common table expressions, INSERT, UPDATE (and UPDATE
// STATISTICS), DELETE and MERGE. They build nothing: the tables, views and
// table-valued functions a query reads become dependencies of the object
// whose text is read, and a SELECT marks a procedure as returning rows.
#include "model/kinds/qorComp_Prc.h"
#include "model/objects/qorCompObj.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// Queries are read in layers: ParseSelect marks the owner, ReadQueryExpression joins the operands
// of set operations and reads the clauses after them, and ReadQuerySpecification reads one SELECT.
// ReadTableSource reads the tables and comes back to ParseSelect for derived tables, as
// ParseWithClause does for common table expressions. Dependencies are linked in ReadTableSource,
// where aObj may be null and nothing is linked then. INSERT, UPDATE, DELETE and MERGE share the
// readers for hints, SET lists and OUTPUT, and call them in the order in which the clauses stand
// in the statement.
void TMSSQLParser::ParseSelect(TDbObj* aObj) {
  if (auto* prc = ObjAs<TPrcData>(aObj)) prc->SelectProc = true;
  ReadQueryExpression(aObj);
}

void TMSSQLParser::ReadQueryExpression(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // Operands are read one after the other without regard to precedence. In (SELECT 1) UNION ALL
  // SELECT 2 the first round recurses for the parenthesis, and the second reads a plain SELECT.
  for (;;) {
    if (Sy == syLParen) {
      NextSym();
      ReadQueryExpression(aObj);
      Accept(syRParen);
    } else {
      ReadQuerySpecification(aObj);
    }
    if (Sy != syUnion && Sy != syExcept && Sy != syIntersect) break;
    NextSym();
    if (Sy == syAll) NextSym();
  }
  // These clauses stand behind the last operand and apply to the whole set operation, so they are
  // read here and not in ReadQuerySpecification. Inside parentheses the inner call reads its own.
  if (Sy == syOrder) ReadOrderByClause(aObj);
  if (Sy == syCompute) ReadComputeClause(aObj);
  if (Sy == syFor) ReadForClause(aObj);
  if (Sy == syOption) ReadOptionClause(aObj);
}

void TMSSQLParser::ReadQuerySpecification(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syWith) {
    ParseWithClause(aObj);
    // After the common table expressions the SELECT is read by a second call, which counts as a
    // further nesting level.
    ReadQuerySpecification(aObj);
    return;
  }
  Accept(sySelect);
  ReadSelectHead(aObj);
  ReadExpressionList(aObj);
  if (Sy == syInto) {
    NextSym();
    // The target of SELECT ... INTO is only read over; it is not linked as something the query
    // reads.
    ReadObjName();
  }
  if (Sy == syFrom) ReadFromClause(aObj);
  if (Sy == syWhere) ReadWhereClause(aObj);
  if (Sy == syGroup) ReadGroupByClause(aObj);
  if (Sy == syHaving) {
    NextSym();
    ReadExpression(aObj);
  }
}

void TMSSQLParser::ReadOrderByClause(TDbObj* aObj) {
  Accept(syOrder);
  Check(syBy);
  NextSym();
  ReadExpressionList(aObj);
  // OFFSET n ROWS [FETCH NEXT n ROWS ONLY]
  if (IsWord("OFFSET")) {
    NextSym();
    ReadExpression(aObj);
    if (IsWord("ROWS") || IsWord("ROW")) NextSym();
    // FETCH is optional behind OFFSET. OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY reads 10 before this
    // test and 5 after it; both may be expressions, such as variables.
    if (Sy == syFetch) {
      NextSym();
      NextSym();  // FIRST or NEXT
      ReadExpression(aObj);
      if (IsWord("ROWS") || IsWord("ROW")) NextSym();
      MustBe("ONLY");
      NextSym();
    }
  }
}

void TMSSQLParser::ReadTableAlias() {
  if (Sy == syAs) NextCheck(syIdent);
  // Words that go on the statement are no alias.
  if (IsWord("OUTPUT") || IsWord("PIVOT") || IsWord("UNPIVOT") || IsWord("APPLY") || IsWord("TABLESAMPLE"))
    return;
  // The alias is optional, so any other token is left untouched. A string is an alias only in
  // single quotes.
  if (Sy == syIdent || (Sy == syStringValue && StrQuoteCh == '\'')) {
    NextSym();
    // Column names may follow the alias, as in f(1) AS x(a, b).
    if (Sy == syLParen) {
      NextSym();
      for (;;) {
        Accept(syIdent);
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
    }
  }
}

// Passes over a script template's placeholder such as <name, sysname, t>, up to the first closing
// bracket. Without an opening bracket nothing is read, so it can be called after any name.
void TMSSQLParser::SkipTemplatePlaceholder() {
  if (Sy != syLess) return;
  NextSym();
  while (Sy != syGreater && Sy != syTerminator && !(Sy == syEOF && AtEnd())) NextSym();
  Accept(syGreater);
}

// Returns true if at least one hint was read. On false nothing has been consumed, and callers rely
// on this to read the same parenthesis as function arguments or column definitions instead.
bool TMSSQLParser::ReadTableHints(TDbObj* aObj) {
  bool any = false;
  for (;;) {
    if (Sy == syHoldLock ||
        (Sy == syIdent &&
         (IsWord("NOEXPAND") || IsWord("FASTFIRSTROW") || IsWord("NOLOCK") || IsWord("NOWAIT") ||
          IsWord("PAGLOCK") || IsWord("READCOMMITTED") || IsWord("READCOMMITTEDLOCK") || IsWord("READPAST") ||
          IsWord("READUNCOMMITTED") || IsWord("REPEATABLEREAD") || IsWord("ROWLOCK") || IsWord("SERIALIZABLE") ||
          IsWord("TABLOCK") || IsWord("TABLOCKX") || IsWord("UPDLOCK") || IsWord("XLOCK") || IsWord("SNAPSHOT") ||
          IsWord("FORCESEEK") || IsWord("FORCESCAN") || IsWord("KEEPIDENTITY") || IsWord("KEEPDEFAULTS") ||
          IsWord("IGNORE_CONSTRAINTS") || IsWord("IGNORE_TRIGGERS")))) {
      NextSym();
    } else if (Sy == syIndex) {
      NextSym();
      // Both forms are read: INDEX = ix with one index and INDEX (ix1, ix2) with a list.
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      } else {
        Accept(syLParen);
        for (;;) {
          ReadExpression(aObj);
          if (Sy != syComma) break;
          NextSym();
        }
        Accept(syRParen);
      }
    } else {
      return any;
    }
    any = true;
    // The comma is optional, so hints separated by blanks alone are read too.
    if (Sy == syComma) NextSym();
  }
}

void TMSSQLParser::ReadTableSource(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  // The double colon is the old prefix of system functions, as in ::fn_helpcollations().
  if (Sy == syDoubleColon) NextSym();
  if (Sy == syLParen) {
    NextSym();
    if (Sy == sySelect || Sy == syWith) {
      ParseSelect(aObj);
    } else if (Sy == syValues) {
      ReadValuesRows(aObj);
    } else if (Sy == syLParen) {
      // ((SELECT ...) UNION (...)) or a parenthesised join.
      TParseContext saved(this);
      while (Sy == syLParen) NextSym();
      // One parenthesis does not tell a query from a join, so all opening ones are passed to see
      // what stands behind them. ((SELECT 1) UNION (SELECT 2)) leads to SELECT and is read as a
      // query; ((a JOIN b ON ...)) leads to a name and is read as a table source. The position is
      // restored before either reader starts.
      const bool query = Sy == sySelect || Sy == syWith;
      saved.GotoContext();
      if (query)
        ParseSelect(aObj);
      else
        ReadTableSource(aObj);
    } else {
      ReadTableSource(aObj);
    }
    ReadDerivedTableAlias(aObj);
  } else if (Sy == syIdent) {
    ReadObjName(TDbObject::dboUnknown, true);
    // The text does not say what kind of object the name stands for, so several kinds are offered
    // for the link. Without an owner there is nothing to attach it to.
    if (aObj)
      LinkDepend(aObj, QualifyName(IdentObjName, IdentUsrName, true),
                 TDbObjectSet{TDbObject::dboTable, TDbObject::dboProcedure, TDbObject::dboView});
    SkipTemplatePlaceholder();
    if (Sy == syLParen) {
      NextSym();
      // Hints are tried first, which tells t (NOLOCK) from f(1, 2). An empty list, as in f(), is
      // neither and goes straight to the closing parenthesis.
      if (!ReadTableHints(aObj) && Sy != syRParen) ReadExpressionList(aObj);
      Check(syRParen);
      NextSym();
    }
    // FOR SYSTEM_TIME ... and TABLESAMPLE are not modelled; the alias follows.
    ReadTableAlias();
    if (Sy == syWith) {
      // WITH belongs to the table only if a parenthesis follows; otherwise it is put back for
      // whoever reads on.
      TParseContext saved(this);
      NextSym();
      if (Sy == syLParen) {
        NextSym();
        if (!ReadTableHints(aObj) && Sy != syRParen) {
          // The column list of a rowset function: OPENJSON(@j) WITH (a int '$.a').
          for (int depth = 0; !(Sy == syRParen && depth == 0) && Sy != syTerminator && !(Sy == syEOF && AtEnd());
               NextSym()) {
            // The depth keeps the parenthesis of a type from ending the list. In (a varchar(10)
            // '$.a', b int) it rises to 1 and falls back to 0 around the 10; the last one is met
            // at depth 0, stops the loop and is left for the Accept.
            if (Sy == syLParen) ++depth;
            if (Sy == syRParen) --depth;
          }
        }
        Accept(syRParen);
        // The alias may also stand behind the hints, as in t WITH (NOLOCK) x.
        ReadTableAlias();
      } else {
        saved.GotoContext();
      }
    } else if (Sy == syLParen) {
      TParseContext saved(this);
      NextSym();
      // If the parenthesis holds no hints, it is not part of this table and is given back unread.
      if (ReadTableHints(aObj))
        Accept(syRParen);
      else
        saved.GotoContext();
    }
  } else if (Sy == syOpenDataSource || Sy == syOpenQuery || Sy == syOpenRowset) {
    ReadRowsetArguments(aObj);
    // A name can follow the data source directly, as in OPENDATASOURCE(...).db.dbo.t.
    if (Sy == syPeriod) {
      NextSym();
      ReadObjName();
    }
    ReadTableAlias();
  } else if (Sy == syOpenXml) {
    ReadRowsetArguments(aObj);
    if (Sy == syWith) ReadOpenXmlColumns();
    ReadTableAlias();
  } else if (Sy == syContainsTable || Sy == syFreeTextTable ||
             (Sy == syIdent && (IsWord("SEMANTICKEYPHRASETABLE") || IsWord("SEMANTICSIMILARITYDETAILSTABLE") ||
                                IsWord("SEMANTICSIMILARITYTABLE")))) {
    NextCheck(syLParen);
    NextSym();
    for (;;) {
      // LANGUAGE has no equals sign or comma before its value, so the word is dropped and the
      // value is read as the next expression. The star means all columns and would not do as an
      // expression.
      if (IsWord("LANGUAGE")) NextSym();
      if (Sy == syStar)
        NextSym();
      else
        ReadExpression(aObj);
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
    ReadTableAlias();
  } else {
    ErrMsg("Unknown <table-source> in FROM-clause");
    NextSym();
  }
  // This is reached from all the branches above, so joins can follow a derived table or a rowset
  // function just as well as a plain name.
  ReadJoins(aObj);
  // ReadTableAlias refuses these two words, and therefore they are still here to be tested.
  if (IsWord("PIVOT") || IsWord("UNPIVOT")) {
    NextCheck(syLParen);
    NextSym();
    // In PIVOT (SUM(x) FOR c IN ([a], [b])) AS p this reads SUM(x). The names in the IN list
    // become columns of the result, so they are read as names and not linked.
    ReadExpression(aObj);
    Accept(syFor);
    ReadObjName(TDbObject::dboUnknown, false);
    Accept(syIn);
    Accept(syLParen);
    for (;;) {
      Check(syIdent);
      ReadObjName(TDbObject::dboUnknown, false);
      if (Sy != syComma) break;
      NextSym();
    }
    // The first closes the IN list, the second the PIVOT itself.
    Accept(syRParen);
    Accept(syRParen);
    ReadTableAlias();
  }
}

// Returns false without having moved if the word is not one of its hints, so the caller can still
// treat the token in another way.
bool TMSSQLParser::ReadOwnQueryHint(TDbObj* aObj) {
  if (IsWord("MAXRECURSION")) {
    NextCheck(syIntegerValue);
    NextSym();
  } else if (Sy == syUse) {
    NextCheck(syPlan);
    NextCheck(syStringValue);
    NextSym();
  } else if (IsWord("RECOMPILE")) {
    NextSym();
  } else if (IsWord("OPTIMIZE")) {
    // OPTIMIZE FOR UNKNOWN | OPTIMIZE FOR (@v = value, ...)
    NextCheck(syFor);
    NextSym();
    if (Sy == syLParen) {
      NextSym();
      ReadExpressionList(aObj);
      Accept(syRParen);
    } else {
      // Without a parenthesis a single word is expected, UNKNOWN, which is passed unchecked.
      NextSym();
    }
  } else {
    return false;
  }
  return true;
}

// Reads one directive together with the comma before it. ReadForClause calls it in a loop, so the
// comma must still be unread when it starts.
void TMSSQLParser::ReadForXmlDirectives() {
  if (Sy != syComma) return;
  NextSym();
  if (IsWord("BINARY")) {
    NextSym();
    MustBe("BASE64");
    NextSym();
  } else if (IsWord("TYPE")) {
    NextSym();
  } else if (IsWord("ROOT")) {
    NextSym();
    if (Sy == syLParen) {
      NextCheck(syStringValue);
      NextCheck(syRParen);
      NextSym();
    }
  } else if (IsWord("ELEMENTS")) {
    NextSym();
    // XSINIL and ABSENT qualify ELEMENTS and follow it without a comma.
    if (IsWord("XSINIL") || IsWord("ABSENT")) NextSym();
  } else {
    ErrMsg("Must be: BINARY BASE54 / TYPE / ROOT [ ('RootName') ]");
    NextSym();
  }
}

void TMSSQLParser::ReadForClause(TDbObj*) {
  Accept(syFor);
  if (Sy == syBrowse) {
    NextSym();
    return;
  }
  if (IsWord("XML") || IsWord("JSON")) {
    NextSym();
    if (IsWord("PATH") || IsWord("RAW") || IsWord("AUTO") || IsWord("EXPLICIT")) {
      NextSym();
      // The row element's name is optional: PATH and PATH('row') are both accepted.
      if (Sy == syLParen) {
        NextCheck(syStringValue);
        NextCheck(syRParen);
        NextSym();
      }
    } else {
      ErrMsg("Must be: RAW / AUTO / EXPLICIT / PATH");
      NextSym();
    }
    // Directives in any order: TYPE, ROOT, ELEMENTS, BINARY BASE64, XMLDATA ...
    while (Sy == syComma) {
      // The word behind the comma decides who reads the directive. XMLDATA and its neighbours are
      // taken here; for others, such as TYPE in FOR XML PATH('r'), TYPE, the position goes back to
      // the comma, where ReadForXmlDirectives begins.
      TParseContext saved(this);
      NextSym();
      if (IsWord("XMLDATA") || IsWord("XMLSCHEMA") || IsWord("INCLUDE_NULL_VALUES") ||
          IsWord("WITHOUT_ARRAY_WRAPPER")) {
        NextSym();
        if (Sy == syLParen) {
          NextCheck(syStringValue);
          NextCheck(syRParen);
          NextSym();
        }
        continue;
      }
      saved.GotoContext();
      ReadForXmlDirectives();
    }
    return;
  }
  if (Sy == syRead || Sy == syUpdate) return;  // a cursor's FOR READ ONLY / FOR UPDATE
  ErrMsg("Must be: BROWSE / XML");
  NextSym();
}

void TMSSQLParser::ParseWithClause(TDbObj* aObj) {
  Accept(syWith);
  // WITH XMLNAMESPACES (...) stands before the common table expressions.
  if (IsWord("XMLNAMESPACES")) {
    NextCheck(syLParen);
    NextSym();
    ReadExpressionList(aObj);
    Accept(syRParen);
    // Without a comma the namespaces are the whole clause, and the statement itself comes next.
    if (Sy != syComma) return;
    NextSym();
  }
  for (;;) {
    Accept(syIdent);
    if (Sy == syLParen) ReadColumnList(nullptr);
    Accept(syAs);
    Accept(syLParen);
    // The body is a full query and may hold set operations. The statement that uses the
    // expressions is not read here but by the caller.
    ParseSelect(aObj);
    Accept(syRParen);
    if (Sy != syComma) break;
    NextSym();
  }
}

void TMSSQLParser::ReadOutputClause(TDbObj* aObj) {
  // Does nothing if the clause is missing, so callers need no test of their own.
  if (!IsWord("OUTPUT")) return;
  NextSym();
  ReadExpressionList(aObj);
  if (Sy == syInto) {
    NextSym();
    ReadObjName();
    if (Sy == syLParen) ReadColumnList(nullptr);
  }
}

void TMSSQLParser::ParseInsert(TDbObj* aObj) {
  Accept(syInsert);
  if (Sy == syTop) {
    NextSym();
    // Only a factor is read, so that the expression cannot reach into what follows the count.
    ReadFactor(aObj);
    if (Sy == syPercentWord) NextSym();
  }
  if (Sy == syInto) NextSym();
  if (Sy == syOpenQuery || Sy == syOpenRowset || Sy == syOpenDataSource) {
    // The rowset function is the target here, not something that is read, so no owner is passed
    // and nothing is linked.
    ReadTableSource(nullptr);
  } else {
    ReadObjName();
  }
  if (Sy == syWith) {
    NextCheck(syLParen);
    NextSym();
    ReadTableHints(aObj);
    Accept(syRParen);
  }
  if (Sy == syLParen) {
    NextSym();
    // The column names pass through the expression reader; they are not collected.
    ReadExpressionList(aObj);
    Accept(syRParen);
  }
  ReadOutputClause(aObj);
  ReadInsertSource(aObj);
}

// Shared by UPDATE and by the UPDATE branch of MERGE; both come here with Sy on SET.
void TMSSQLParser::ReadSetList(TDbObj* aObj) {
  Accept(sySet);
  for (;;) {
    ReadObjName(TDbObject::dboUnknown, false);
    // A parenthesis behind the name means a method call that changes the column, as in
    // doc.modify('...'), which has no assignment operator.
    if (Sy == syLParen) {
      NextSym();
      ReadArgumentList(aObj);
      Accept(syRParen);
    } else if (IsAssignOp() || Sy == syAndAssign || Sy == syOrAssign || Sy == syXorAssign) {
      NextSym();
      // @v = column = expression
      ReadExpression(aObj);
      // In SET @v = c = 1 the first expression yields c, and the equals sign left over introduces
      // the real value.
      if (Sy == syEqual) {
        NextSym();
        ReadExpression(aObj);
      }
    } else {
      ErrMsg("? Must be Assignment (=)");
      NextSym();
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

void TMSSQLParser::ParseUpdate(TDbObj* aObj) {
  if (Sy == syUpdate) NextSym();
  if (Sy == syStatistics) {
    NextSym();
    std::string first, second, last;
    ReadThreePartName(first, second, last);
    // One index or statistics name stands alone, several stand in parentheses: UPDATE STATISTICS t
    // ix or t (ix1, ix2).
    if (Sy == syIdent) {
      NextSym();
    } else if (Sy == syLParen) {
      NextSym();
      ReadExpressionList(aObj);
      Accept(syRParen);
    }
    if (Sy == syWith) {
      NextSym();
      for (;;) {
        if (IsWord("SAMPLE")) {
          NextSym();
          ReadExpression(aObj);
          // SAMPLE 50 must be followed by PERCENT, which has its own symbol, or by ROWS, which is
          // an ordinary word. Either one is passed by the step below.
          if (Sy != syPercentWord) MustBe("ROWS");
          NextSym();
        } else if (Sy == syAll || Sy == syIndex || IsWord("FULLSCAN") || IsWord("RESAMPLE") ||
                   IsWord("NORECOMPUTE") || IsWord("COLUMNS")) {
          NextSym();
        } else {
          break;
        }
        if (Sy != syComma) break;
        NextSym();
      }
    }
    return;
  }
  if (Sy == syTop) {
    NextSym();
    ReadFactor(aObj);
    if (Sy == syPercentWord) NextSym();
  }
  ReadObjName();
  if (Sy == syWith) {
    NextCheck(syLParen);
    NextSym();
    ReadTableHints(aObj);
    Accept(syRParen);
  }
  ReadSetList(aObj);
  ReadOutputClause(aObj);
  // The target was only read as a name; the sources named in this FROM are what the statement
  // reads.
  if (Sy == syFrom) ReadFromClause(aObj);
  if (Sy == syWhere) ReadWhereClause(aObj);
  if (Sy == syOption) ReadOptionClause(aObj);
}

void TMSSQLParser::ParseDelete(TDbObj* aObj) {
  Accept(syDelete);
  if (Sy == syTop) {
    NextSym();
    ReadFactor(aObj);
    if (Sy == syPercentWord) NextSym();
  }
  // A DELETE can have two FROM parts, as in DELETE FROM a OUTPUT deleted.id FROM t a JOIN u ON ...
  // This one names the target; the second, behind OUTPUT, gives the tables that select the rows.
  ReadFromClause(aObj);
  ReadOutputClause(aObj);
  if (Sy == syFrom) ReadFromClause(aObj);
  if (Sy == syWhere) ReadWhereClause(aObj);
  if (Sy == syOption) ReadOptionClause(aObj);
}

void TMSSQLParser::ParseMerge(TDbObj* aObj) {
  MustBe("MERGE");
  NextSym();
  if (Sy == syTop) {
    NextSym();
    ReadFactor(aObj);
    if (Sy == syPercentWord) NextSym();
  }
  if (Sy == syInto) NextSym();
  ReadObjName();
  if (Sy == syWith) {
    NextSym();
    ReadExpression(aObj);
  }
  if (Sy == syAs) NextSym();
  // USING arrives as an ordinary identifier, so it has to be excluded, or MERGE t USING s would
  // lose it as an alias of t.
  if (Sy == syIdent && !IsWord("USING")) NextSym();
  MustBe("USING");
  NextSym();
  ReadTableSource(aObj);
  Accept(syOn);
  ReadExpression(aObj);
  // Each round reads one branch, for example WHEN NOT MATCHED BY SOURCE AND x > 1 THEN DELETE.
  // NOT, BY and the AND condition are each optional.
  while (Sy == syWhen) {
    NextSym();
    if (Sy == syNot) NextSym();
    MustBe("MATCHED");
    NextSym();
    if (Sy == syBy) {
      NextSym();
      if (!IsWord("SOURCE") && !IsWord("TARGET")) ErrMsg("Must be: SOURCE / TARGET");
      NextSym();
    }
    if (Sy == syAnd) {
      NextSym();
      ReadExpression(aObj);
    }
    Accept(syThen);
    // This INSERT names no table and takes no query, only one row of values or DEFAULT VALUES, so
    // it is read here and not by ParseInsert.
    if (Sy == syInsert) {
      NextSym();
      if (Sy == syLParen) {
        NextSym();
        ReadExpressionList(aObj);
        Accept(syRParen);
      }
      if (Sy == syValues) {
        NextCheck(syLParen);
        NextSym();
        ReadExpressionList(aObj);
        Accept(syRParen);
      } else if (Sy == syDefault) {
        NextCheck(syValues);
        NextSym();
      } else {
        ErrMsg("Must be: VALUES(...) / DEFAULT VALUES");
        NextSym();
      }
    } else if (Sy == syUpdate) {
      // The table is not named again, so SET must follow UPDATE directly, and ReadSetList starts
      // on it.
      NextCheck(sySet);
      ReadSetList(aObj);
    } else if (Sy == syDelete) {
      NextSym();
    } else {
      ErrMsg("Must be: INSERT / UPDATE / DELETE");
      NextSym();
    }
  }
  // OUTPUT comes once, behind all the WHEN branches, and not with the single actions.
  ReadOutputClause(aObj);
  if (Sy == syOption) ReadOptionClause(aObj);
}

}  // namespace qor
