// PostgreSQL views, INSERT, UPDATE and DELETE, queries, conditions and the
// factors of expressions. They are read to find the names they use: every
// table, view and column a view, default, check or index uses is recorded
// for it through the SELECT scopes.
#include <algorithm>
#include <cctype>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsgMngr.h"
#include "parsers/base/qorExprReader.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

namespace {

// The code is a recursive-descent reader over one current symbol, Sy, and it builds no tree: it
// moves through the statement and records names on the object passed down as owner. Queries enter
// through ParseQueryExpr or ParseSelect. ParseSelect pushes a scope, reads the select list and
// FROM once to collect tables, then goes back and reads them again so that columns can be matched
// to those tables. Expressions descend from ParseExpression through comparison, additive and term
// to ReadFactor, which can start a query again. Ident, fName, fQualifier and ExprColumn are shared
// by all levels, so a caller copies what it needs before it reads on. INSERT, UPDATE and DELETE
// know their target at once and set the scope's SecondPass themselves.
bool AtEndOf(const TPGSQLParser& p) { return p.Sy == syEOF && p.AtEnd(); }

}  // namespace

// Moves from an opening parenthesis to the symbol after its match, and does nothing on any other
// symbol. For "(a, (b))" the depth goes 1, 2, 1, 0 and the loop ends. The end of the text or a
// terminator also ends it, so an unclosed parenthesis cannot run into the next statement. Names
// inside are not recorded.
void TPGSQLParser::SkipParenthesized() {
  if (Sy != syLParen) return;
  int depth = 0;
  do {
    if (Sy == syLParen) ++depth;
    if (Sy == syRParen) --depth;
    NextSym();
  } while (depth > 0 && !AtEndOf(*this) && Sy != syTerminator);
}

// Registers a FROM item in the innermost scope, for the column lookups of the second pass. When
// FROM is read again the tables are already there, so a scope in its second pass is left as it is;
// adding them twice would make one table look like a join to ExpandStarColumns.
void TPGSQLParser::AddScopeTable(const std::string& aQualified, const std::string& aBare, const std::string& aAlias) {
  TParseContext* scope = InnermostContext();
  if (!scope || scope->SecondPass) return;
  // The scope holds the name as the model keys it; a table without an
  // alias is still reached by its bare name.
  scope->AddTable(aQualified, aAlias.empty() ? aBare : aAlias);
}

// ---- CREATE VIEW ------------------------------------------------------------------------

void TPGSQLParser::ParseCreateView(TViwData* aViw) {
  std::vector<std::string> options;
  if (IsWord("VIEW")) {
    NextSym();
    ReadObjName(aViw, TDbObject::dboView);
    if (Sy == syLParen) ReadColumnList(aViw->Flds, false);
    aViw->Options.clear();
    if (IsWord("WITH")) {
      NextSym();
      options = ReadStorageOptions();
    }
    Accept(syAs);
  }
  // The body text begins here, after AS, so the header's name, column list and options stay out of
  // it.
  const std::int32_t start = SyBegPos;
  if (IsWord("WITH") || Sy == syLParen) {
    // The query names the view's columns when the header gave none. With "v (x, y) AS SELECT a, b"
    // Flds already holds x and y, a null list is passed, and a and b do not become columns.
    ParseQueryExpr(aViw, aViw->Flds.Empty() ? &aViw->Flds : nullptr);
  } else {
    Check(sySelect);
    NextSym();
    ParseSelect(aViw, aViw->Flds.Empty() ? &aViw->Flds : nullptr);
  }
  // TextFrom runs up to the current symbol, so this has to come before the WITH of a check option
  // is read; otherwise that clause would become part of the body.
  aViw->SetBody(TextFrom(start));
  // The columns belong to the view, as the live reader's do (a comment on
  // one names the view).
  for (const auto& entry : aViw->Flds)
    if (entry.Obj) {
      entry.Obj->OwnObj = aViw;
      entry.Obj->OwnName = aViw->ObjName();
    }
  // WITH [CASCADED | LOCAL] CHECK OPTION belongs to the view, not its
  // query: the server keeps it with the view's options.
  if (IsWord("WITH")) {
    NextSym();
    // Taken before moving on, because IsWord looks at the current symbol. A plain WITH CHECK
    // OPTION leaves it false and is stored as "check_option=cascaded", the same as the spelled-out
    // CASCADED.
    const bool local = IsWord("LOCAL");
    if (IsWord("CASCADED") || local) NextSym();
    Check(syCheck);
    NextSym();
    MustBe("OPTION");
    NextSym();
    options.push_back(local ? "check_option=local" : "check_option=cascaded");
  }
  // Options from the header and from the check option are joined in one list and written once.
  // With neither present the view's Options are not assigned here.
  if (!options.empty()) aViw->Options = PgWithOptions(std::move(options));
}

// ---- INSERT, UPDATE and DELETE -------------------------------------------------------------

void TPGSQLParser::ParseInsert(TDbObj* aOwner) {
  // Expects INSERT to be the current symbol and skips it unchecked; the caller has tested the
  // word. The scope pushed here must be popped at the end, so no path returns in between.
  PushContext();
  NextSym();
  Accept(syInto);
  ReadObjName(nullptr, TDbObject::dboTable);
  // ReadObjName leaves the name in IdentSchName and IdentObjName, which the next object name
  // overwrites, so both forms are copied before anything else is read.
  const std::string table = QualifiedName(IdentSchName, IdentObjName), bare = IdentObjName;
  std::string alias;
  if (Sy == syAs) {
    NextSym();
    alias = Ident;
    NextSym();
  }
  TParseContext* scope = InnermostContext();
  scope->AddTable(table, alias.empty() ? bare : alias);
  // The target is the scope's one table and is known already, so there is nothing to collect in a
  // first pass, and the column list, values and RETURNING that follow are read against it
  // directly.
  scope->SecondPass = true;
  if (TDbObj* t = FindTableOrView(table)) AddDependency(aOwner, t, "");
  if (Sy == syLParen) {
    NextSym();
    // The target columns are read as ordinary expressions, which makes each name in the list go
    // through the column lookup. Aliases are turned off, as a list of columns has none.
    ReadExprList(aOwner, true, nullptr);
    Accept(syRParen);
  }
  if (IsWord("OVERRIDING")) {
    // Two symbols are passed here: OVERRIDING and the word after it, SYSTEM or USER, which is not
    // checked.
    NextSym();
    NextSym();
    MustBe("VALUE");
    NextSym();
  }
  if (IsWord("VALUES")) {
    NextSym();
    for (;;) {
      // One turn for each row: "(1, 2), (3, 4)" takes two. Empty parentheses are let through
      // without an expression.
      Accept(syLParen);
      if (Sy != syRParen) ReadExprList(aOwner, true, nullptr);
      Accept(syRParen);
      if (Sy != syComma) break;
      NextSym();
    }
  } else if (Sy == sySelect) {
    NextSym();
    ParseSelect(aOwner, nullptr);
  } else if (IsWord("WITH") || Sy == syLParen) {
    ParseQueryExpr(aOwner);
  } else if (Sy == syDefault) {
    NextSym();
    MustBe("VALUES");
    NextSym();
  }
  if (Sy == syOn) {
    // ON CONFLICT [target] DO NOTHING | DO UPDATE SET ... [WHERE ...]
    NextSym();
    MustBe("CONFLICT");
    NextSym();
    // The conflict target is passed over whole, so its columns and index expressions add no
    // dependencies here.
    if (Sy == syLParen) SkipParenthesized();
    if (Sy == syOn) {
      NextSym();
      Accept(syConstraint);
      NextSym();
    }
    if (Sy == syWhere) {
      NextSym();
      ParseExpression(aOwner);
    }
    Accept(syDo);
    if (IsWord("NOTHING")) {
      NextSym();
    } else if (IsWord("UPDATE")) {
      NextSym();
      MustBe("SET");
      NextSym();
      for (;;) {
        // The left side of an assignment is passed over, either a name with an optional ".field"
        // or a parenthesized list of columns. The names on the right side are the ones that get
        // recorded.
        if (Sy == syLParen) SkipParenthesized(); else NextSym();
        if (Sy == syPeriod) {
          NextSym();
          NextSym();
        }
        if (Sy == syEqual || Sy == syAssign) NextSym();
        ParseExpression(aOwner);
        if (Sy != syComma) break;
        NextSym();
      }
      if (Sy == syWhere) {
        NextSym();
        ParseExpression(aOwner);
      }
    }
  }
  ReadWhereReturning(aOwner);
  PopContext();
}

// Reads an UPDATE whose word is still current. The scope is in its second pass from the start
// because the target table is known before any expression is read; the switch is turned off just
// while FROM items are collected.
void TPGSQLParser::ParseUpdate(TDbObj* aOwner) {
  MustBe("UPDATE");
  NextSym();
  if (Sy == syOnly) NextSym();
  TParseContext* scope = PushContext();
  scope->SecondPass = true;
  ReadObjName(nullptr, TDbObject::dboTable);
  if (Sy == syStar) NextSym();
  const std::string table = QualifiedName(IdentSchName, IdentObjName), bare = IdentObjName;
  std::string alias;
  if (Sy == syAs) NextSym();
  // SET is read as an identifier, so without this test "UPDATE t SET a = 1" would take SET for the
  // alias of t.
  if (Sy == syIdent && !IsWord("SET")) {
    alias = Ident;
    NextSym();
  }
  scope->AddTable(table, alias.empty() ? bare : alias);
  TDbObj* t = FindTableOrView(table);
  if (t) AddDependency(aOwner, t, "");
  MustBe("SET");
  NextSym();
  for (;;) {
    if (Sy == syLParen) {
      // (a, b) = (...)
      SkipParenthesized();
    } else {
      Check(syIdent);
      if (t) {
        // An assigned column is recorded by name when the target is a table of the model that has
        // it. For a view, or a name the table lacks, the dependency on the whole object recorded
        // above is what remains.
        if (auto* tbl = ObjAs<TTblData>(t); tbl && tbl->Flds.IndexOf(Ident) >= 0) AddDependency(aOwner, t, Ident);
      }
      NextSym();
      // Assigning to a field of a composite column, as in "SET addr.city = ...": the dependency is
      // on the column addr, and the field is passed over.
      if (Sy == syPeriod) {
        NextSym();
        NextSym();
      }
      ReadSubscripts(aOwner);
    }
    if (Sy == syEqual || Sy == syAssign) NextSym(); else Check(syEqual);
    ParseExpression(aOwner);
    if (Sy != syComma) break;
    NextSym();
  }
  if (Sy == syFrom) {
    NextSym();
    // The scope is in its second pass: FROM items enter it directly.
    scope->SecondPass = false;
    ParseFromList(aOwner);
    scope->SecondPass = true;
  }
  ReadWhereReturning(aOwner);
  PopContext();
}

// Reads a DELETE whose word is still current. Unlike in ParseUpdate the scope starts in its first
// pass, so that the USING items can enter it next to the target; it is switched to the second pass
// before WHERE and RETURNING are read.
void TPGSQLParser::ParseDelete(TDbObj* aObj) {
  MustBe("DELETE");
  NextSym();
  Accept(syFrom);
  if (Sy == syOnly) NextSym();
  ReadObjName(nullptr, TDbObject::dboTable);
  if (Sy == syStar) NextSym();
  const std::string table = QualifiedName(IdentSchName, IdentObjName), bare = IdentObjName;
  if (TDbObj* t = FindTableOrView(table)) AddDependency(aObj, t, "");
  std::string alias;
  if (Sy == syAs) NextSym();
  // RETURNING is an identifier to the scanner as well; "DELETE FROM t RETURNING id" would
  // otherwise give t the alias RETURNING.
  if (Sy == syIdent && !IsWord("RETURNING")) {
    alias = Ident;
    NextSym();
  }
  TParseContext* scope = PushContext();
  scope->AddTable(table, alias.empty() ? bare : alias);
  if (Sy == syUsing) {
    NextSym();
    ParseFromList(aObj);
  }
  scope->SecondPass = true;
  ReadWhereReturning(aObj);
  PopContext();
}

// The common tail of the three data-changing statements, read while their scope is still pushed so
// that its columns resolve. Both parts are optional, and nothing is consumed when neither is
// there.
void TPGSQLParser::ReadWhereReturning(TDbObj* aOwner) {
  if (Sy == syWhere) {
    NextSym();
    // WHERE CURRENT OF names a cursor, not a column, so it is passed over without a lookup.
    if (IsWord("CURRENT")) {
      NextSym();
      MustBe("OF");
      NextCheck(syIdent);
      NextSym();
    } else {
      ParseExpression(aOwner);
    }
  }
  if (IsWord("RETURNING")) {
    NextSym();
    ReadExprList(aOwner, false, nullptr);
    if (Sy == syInto) {
      NextSym();
      ReadIntoList(aOwner);
    }
  }
}

// ---- expression lists ---------------------------------------------------------------------

namespace {

// Whether a result item's text (that starts with a name) is the name, a
// call of it or a cast of it, which the server names the column by.
bool PGItemKeepsName(std::string_view aText) {
  std::size_t i = 0;
  const std::size_t n = aText.size();
  // The name, with its qualifiers.
  for (;;) {
    if (i < n && aText[i] == '"') {
      const std::size_t close = aText.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close + 1;
    } else {
      // Bytes from 0x80 up are parts of UTF-8 letters and count as part of the name. The casts to
      // unsigned char are needed because isalnum is undefined for negative values.
      while (i < n && (std::isalnum(static_cast<unsigned char>(aText[i])) || aText[i] == '_' || aText[i] == '$' ||
                       static_cast<unsigned char>(aText[i]) >= 0x80))
        ++i;
    }
    if (i < n && aText[i] == '.') {
      ++i;
      continue;
    }
    break;
  }
  while (i < n && std::isspace(static_cast<unsigned char>(aText[i]))) ++i;
  if (i < n && aText[i] == '(') {
    // A call: its arguments, quoted texts read whole.
    int depth = 0;
    // Parentheses inside quotes must not change the depth: in "f(')')" the first closing one is
    // text. A doubled quote, as in 'it''s', closes and at once reopens the text, so it needs no
    // case of its own.
    char quote = 0;
    for (; i < n; ++i) {
      const char c = aText[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        ++i;
        break;
      }
    }
    while (i < n && std::isspace(static_cast<unsigned char>(aText[i]))) ++i;
  }
  if (i == n) return true;
  // A cast: a type name, with its modifiers and array brackets.
  if (aText.substr(i, 2) != "::") return false;
  // An operator or a quote after the type means that the cast is just one operand of a larger
  // expression, so the item no longer takes its name from the column.
  return aText.substr(i + 2).find_first_of("+-*/<>=|&%^~!#@?,'") == std::string_view::npos;
}

}  // namespace

// Reads comma-separated expressions for select lists, arguments, GROUP BY, ORDER BY and column
// lists alike. When aFields is given, each item also adds one column to it. aNoAlias keeps a
// following identifier from being taken as an alias, for lists where it starts the next clause.
void TPGSQLParser::ReadExprList(TDbObj* aOwner, bool aNoAlias, TOwnedNamedList<TFldData>* aFields) {
  for (;;) {
    const std::int32_t itemStart = SyBegPos;
    // Starts the name afresh for each item; otherwise an unnamed item such as 2 would inherit the
    // name of the item before it. Reading the expression may then replace it, so that "s.a" ends
    // up as a.
    ExprColumn = Sy == syIdent ? Ident : std::string();
    ParseExpression(aOwner);
    // An expression that starts with a name is named by it only when it is
    // that name, a call of it or a cast of it (a * 2 is "?column?").
    if (aFields && !ExprColumn.empty() && !PGItemKeepsName(TextFrom(itemStart))) ExprColumn.clear();
    if (Sy == syAs) {
      NextSym();
      if (Sy != syIdent) {
        // An output name that is a reserved word, written bare after AS.
        ExprColumn = LowerCase(SymbolName(Sy));
        NextSym();
      }
    }
    // NULLS is excluded because it belongs to the sort order: in "ORDER BY a NULLS LAST" it is no
    // alias. The check further down reads it.
    if (Sy == syIdent && !aNoAlias && !IsWord("NULLS")) {
      ExprColumn = Ident;
      NextSym();
    }
    if (Sy == syAsc || Sy == syDesc) NextSym();
    if (Sy == syUsing) {
      // ORDER BY x USING <
      NextSym();
      NextSym();
    }
    if (aFields) {
      // "*" and "t.*" stand for columns whose names the query does not give
      // (the view then lists none); a column the query does not name
      // ("SELECT 2") is named as the server names it.
      const bool star = SyBegPos == fSyBeg && fPrevSyEnd > 1 && CopyText(fPrevSyEnd - 1, 1) == "*";
      if (star)
        ExprColumn.clear();
      else if (ExprColumn.empty())
        ExprColumn = "?column?";
      auto fld = std::make_unique<TFldData>(Objs, nullptr);
      if (star) {
        // The qualifier of t.* without its period and star.
        std::string qualifier = Trim(TextFrom(itemStart));
        // For "s.t.*" the star goes first, then the period, leaving "s.t", and the part up to the
        // last period is cut to give "t". A bare star leaves an empty qualifier.
        qualifier.resize(qualifier.size() - 1);
        qualifier = Trim(qualifier);
        if (!qualifier.empty() && qualifier.back() == '.') qualifier.pop_back();
        if (const std::size_t dot = qualifier.rfind('.'); dot != std::string::npos) qualifier.erase(0, dot + 1);
        if (qualifier.size() >= 2 && qualifier.front() == '"' && qualifier.back() == '"')
          qualifier = qualifier.substr(1, qualifier.size() - 2);
        // The entry is tied to its placeholder column by pointer, while aFields owns the column.
        // ExpandStarColumns looks the entry up by that pointer and drops it before it deletes the
        // column.
        fStarColumns.emplace_back(fld.get(), std::move(qualifier));
      }
      aFields->Add(ExprColumn, std::move(fld));
    }
    if (aFields && aFields->Count() > 0 && aFields->Objects(aFields->Count() - 1))
      aFields->Objects(aFields->Count() - 1)->SetObjName(ExprColumn);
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

// Targets are read as factors rather than as plain names, so that "rec.field" and "arr[1]" are
// accepted too.
void TPGSQLParser::ReadIntoList(TDbObj* aOwner) {
  for (;;) {
    ReadFactor(aOwner, {});
    if (Sy != syComma) break;
    NextSym();
  }
}

// ---- the factor ------------------------------------------------------------------------------

void TPGSQLParser::ReadSubscripts(TDbObj* aOwner) {
  while (Sy == syLBracket) {
    NextSym();
    for (;;) {
      // [lower:upper] slices, either bound may be missing.
      if (Sy != syColon && Sy != syRBracket) ParseExpression(aOwner);
      if (Sy != syComma && Sy != syColon) break;
      NextSym();
    }
    Accept(syRBracket);
  }
}

// Expects fName to hold the name just read and Sy to be the symbol after it. A qualified name is
// looked up with its qualifier, a bare one with an empty qualifier, which leaves the choice of
// table to the scope. aConsume says whether to move past the last part.
void TPGSQLParser::ReadColumnRef(TDbObj* aOwner, bool aConsume) {
  if (Sy == syPeriod) {
    fQualifier = fName;
    NextSym();
    if (Sy == syIdent) {
      fName = Ident;
      ExprColumn = Ident;
      LinkFieldDepend(aOwner, fQualifier, fName);
      if (aConsume) {
        NextSym();
        ReadSubscripts(aOwner);
      }
    } else if (Sy == syStar) {
      LinkFieldDepend(aOwner, fQualifier, "*");
      if (aConsume) NextSym();
    } else {
      Check(syIdent);
    }
  } else if (Sy == syLBracket) {
    ReadSubscripts(aOwner);
  } else {
    LinkFieldDepend(aOwner, "", fName);
  }
}

// Reads NEW or OLD. For an owner of type TTrgData or TCtrData, "NEW.price" is a column of the
// table the owner stands on, so the dependency goes straight to that table without a scope. In
// other cases the word is treated like any other name.
void TPGSQLParser::ReadContextVar(TDbObj* aOwner) {
  fName = Sy == syNew ? "new" : "old";
  fQualifier.clear();
  NextSym();
  if (Sy == syPeriod && (ObjAs<TTrgData>(aOwner) || ObjAs<TCtrData>(aOwner))) {
    NextSym();
    Check(syIdent);
    ExprColumn = Ident;
    // A subscript may contain other column names and overwrite Ident, so the column is copied
    // before reading on.
    const std::string column = Ident;
    NextSym();
    ReadSubscripts(aOwner);
    if (auto* trg = ObjAs<TTrgData>(aOwner)) {
      if (TDbObj* table = trg->OwnObj()) AddDependency(trg, table, column);
    } else if (auto* ctr = ObjAs<TCtrData>(aOwner)) {
      // The owner here gives its table by schema and name, so the lookup needs the object list. A
      // table that the list does not have adds no dependency.
      if (!Objs)
        ErrMsg("NEW./OLD. context variable is not into trigger body.");
      else if (TTblData* table = Objs->GetTable(QualifiedName(ctr->Schema(), ctr->TblName())))
        AddDependency(ctr, table, column);
    }
    return;
  }
  ReadColumnRef(aOwner, true);
}

void TPGSQLParser::ReadCallTail(TDbObj* aOwner) {
  // "(" [DISTINCT|ALL|VARIADIC] arguments [ORDER BY ...] ")" with the
  // keyword separators of the SQL-standard functions (EXTRACT(f FROM x),
  // SUBSTRING(s FROM a FOR b), TRIM(BOTH c FROM s), OVERLAY(s PLACING t
  // FROM a), POSITION(a IN b)), then FILTER, WITHIN GROUP and OVER.
  const bool position = SameText(fName, "position");
  Accept(syLParen);
  TSymbolSet stop;
  // In "position(a IN b)" the IN separates arguments. Without this stop ParseComparison would take
  // it for a membership test and demand a parenthesis after it. Other calls keep IN as a test, so
  // "f(x IN (1, 2))" still works.
  if (position) stop.Insert(syIn);
  while (Sy != syRParen && !AtEndOf(*this) && Sy != syTerminator) {
    if (Sy == syDistinct || Sy == syAll || Sy == syLeading || Sy == syTrailing || Sy == syBoth ||
        IsWord("VARIADIC")) {
      NextSym();
      continue;
    }
    // The separators are passed over without checking which function they belong to; what matters
    // is that every operand between them is read for its names.
    if (Sy == syComma || Sy == syFrom || Sy == syFor || Sy == syPlacing || Sy == syIn || Sy == syAs) {
      NextSym();
      continue;
    }
    if (Sy == syOrder) {
      NextSym();
      MustBe("BY");
      NextSym();
      ReadExprList(aOwner, true, nullptr);
      continue;
    }
    // An expression that consumes nothing would keep this loop on one symbol forever, so a turn
    // that did not move is pushed ahead by one.
    const std::int32_t before = SyBegPos;
    ParseExpression(aOwner, stop);
    if (SyBegPos == before) NextSym();
  }
  Accept(syRParen);
  if (IsWord("WITHIN")) {
    NextSym();
    Accept(syGroup);
    SkipParenthesized();
  }
  if (IsWord("FILTER")) {
    NextSym();
    Accept(syLParen);
    Accept(syWhere);
    ParseExpression(aOwner);
    Accept(syRParen);
  }
  if (IsWord("OVER")) {
    NextSym();
    // "OVER w" refers to a named window, whose definition stands in the WINDOW clause, so there is
    // nothing more to read.
    if (Sy == syIdent) {
      NextSym();
      return;
    }
    Accept(syLParen);
    while (Sy != syRParen && !AtEndOf(*this) && Sy != syTerminator) {
      if (IsWord("PARTITION") || Sy == syOrder) {
        NextSym();
        MustBe("BY");
        NextSym();
        ReadExprList(aOwner, true, nullptr);
      } else if (Sy == syLParen) {
        SkipParenthesized();
      } else {
        // A base window name and the words of a frame, such as ROWS BETWEEN 1 PRECEDING AND
        // CURRENT ROW, are stepped over one symbol at a time until PARTITION BY, ORDER BY or the
        // closing parenthesis.
        NextSym();
      }
    }
    Accept(syRParen);
  }
}

void TPGSQLParser::KeepViewCall(TDbObj* aOwner, const std::string& aSchema, bool aQuoted) {
  // A view depends on the routines its query calls wherever the call
  // stands: the server refuses to drop a routine while a view calls it.
  if (!aOwner || aOwner->ObjType() != TDbObject::dboView) return;
  // Follows the server's folding: unquoted Foo and foo are one routine, while a quoted "Foo" keeps
  // its case. aSchema arrives already folded by the caller.
  std::string name = aQuoted ? fName : LowerCase(fName);
  const std::string view = aOwner->ObjKeyDef();
  // Just an immediate repeat is dropped, by comparing with the last entry. Because a select list
  // is read twice, calls to f and g can be stored as f, g, f, g, so readers of the list must
  // expect duplicates.
  if (!fViewCalls.empty()) {
    const TViewCall& last = fViewCalls.back();
    if (last.View == view && last.Schema == aSchema && last.Name == name) return;
  }
  fViewCalls.push_back({view, aSchema, std::move(name)});
}

// Decides what an unqualified name is by the symbol after it: a parenthesis makes it a call, a
// string makes it a typed literal, and anything else makes it a column. Quoted names skip the type
// checks, since "date" in quotes is a plain name.
void TPGSQLParser::ReadIdentFactor(TDbObj* aOwner, bool aQuoted) {
  // The symbol after the name is current.
  if (Sy == syLParen) {
    // A call; the functions with keywords inside their parentheses
    // (EXTRACT, SUBSTRING, TRIM ...) are read by the same reader.
    KeepViewCall(aOwner, "", aQuoted);
    ReadCallTail(aOwner);
    return;
  }
  if (!aQuoted) {
    // The words of a type named in several: timestamp with time zone
    // '2024-01-01 10:00+02', double precision '1.5'.
    if ((SameText(fName, "timestamp") || SameText(fName, "time")) && (IsWord("WITH") || IsWord("WITHOUT")) &&
        PeekWordIs("TIME")) {
      NextSym();
      NextSym();
      MustBe("ZONE");
      NextSym();
    } else if (SameText(fName, "double") && IsWord("PRECISION")) {
      NextSym();
    }
  }
  if (Sy == syStringValue && !aQuoted) {
    // A typed literal: date '2024-01-01', interval '1 day'; an interval's
    // fields may follow it: interval '1' year, '1:2' hour to minute.
    NextSym();
    if (fName == "interval")
      while (IsWord("YEAR") || IsWord("MONTH") || IsWord("DAY") || IsWord("HOUR") || IsWord("MINUTE") ||
             IsWord("SECOND")) {
        // For "hour to minute" the first turn takes HOUR and TO and the second takes MINUTE. A
        // precision as in second(3) is passed over with its parentheses.
        NextSym();
        if (Sy == syLParen) SkipParenthesized();
        if (Sy == syTo) NextSym();
      }
    return;
  }
  ExprColumn = fName;
  ReadColumnRef(aOwner, true);
}

// Reads one operand with everything attached behind it and records the names in it. Each branch
// leaves the symbol after the operand current, and the loop at the end then takes casts,
// collations, subscripts and time zones in any order and number, as in "a::text::int".
void TPGSQLParser::ReadFactor(TDbObj* aOwner, const TSymbolSet& aStop) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  (void)aStop;
  const auto take = [this](std::uint8_t aSy) { Accept(aSy); };
  switch (Sy) {
    case syIdent: {
      // StrQuoteCh describes the current symbol, so it has to be kept before NextSym replaces it.
      const bool quoted = StrQuoteCh == '"';
      fName = Ident;
      fQualifier.clear();
      NextSym();
      if (Sy == syPeriod) {
        // qualifier.name, schema.table.column or schema.function(...).
        NextSym();
        if (Sy == syStar) {
          LinkFieldDepend(aOwner, fName, "*");
          NextSym();
          break;
        }
        Check(syIdent);
        const std::string second = Ident;
        const bool secondQuoted = StrQuoteCh == '"';
        NextSym();
        if (Sy == syLParen) {
          // The schema is folded here, while fName still holds it; the next line gives fName to
          // the routine, which KeepViewCall and ReadCallTail expect to find there.
          const std::string schema = quoted ? fName : LowerCase(fName);
          fName = second;
          KeepViewCall(aOwner, schema, secondQuoted);
          ReadCallTail(aOwner);
        } else if (Sy == syPeriod) {
          NextSym();
          if (Sy == syStar) {
            LinkFieldDepend(aOwner, second, "*");
          } else if (Check(syIdent)) {
            ExprColumn = Ident;
            // In "public.orders.id" the lookup uses orders and id; the schema part takes no part
            // in it.
            LinkFieldDepend(aOwner, second, Ident);
          }
          NextSym();
          ReadSubscripts(aOwner);
        } else {
          ExprColumn = second;
          LinkFieldDepend(aOwner, fName, second);
          ReadSubscripts(aOwner);
        }
        break;
      }
      ReadIdentFactor(aOwner, quoted);
      break;
    }
    case syColon:
      NextCheck(syIdent);
      NextSym();
      break;
    case syTrue: case syFalse: case syIntegerValue: case syFloatValue: case syStringValue: case syNull:
    case syDefault:
    case syUser: case syCurrentDate: case syCurrentRole: case syCurrentUser: case sySessionUser:
      NextSym();
      break;
    case syLParen: {
      NextSym();
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aOwner, nullptr);
      } else if (IsWord("WITH")) {
        ParseQueryExpr(aOwner);
      } else {
        // A condition, or a row of several.
        for (;;) {
          ParseExpression(aOwner);
          if (Sy != syComma) break;
          NextSym();
        }
      }
      Accept(syRParen);
      // (composite).field
      if (Sy == syPeriod) {
        NextSym();
        if (Sy == syIdent || Sy == syStar) NextSym(); else Check(syIdent);
      }
      ReadSubscripts(aOwner);
      break;
    }
    case syCast: {
      NextCheck(syLParen);
      NextSym();
      // The type has to be read to get past it, but it belongs to no column, so it goes into a
      // temporary field that is dropped with the block.
      TFldData scratch(Objs, nullptr);
      expr::ReadCastRest(syAs, [&] { ParseExpression(aOwner); }, [&] { ReadDataType(&scratch); }, take);
      break;
    }
    case syLeft: case syRight:
      // LEFT and RIGHT are join keywords to the scanner, but where an operand is expected they can
      // only be the string functions. The name is taken from the symbol, as there is no identifier
      // to read it from.
      fName = SymbolName(Sy);
      NextCheck(syLParen);
      ReadCallTail(aOwner);
      break;
    case syCase:
      NextSym();
      expr::ReadCase(*this, {syWhen, syThen, syElse, syEnd}, false, [&] { ParseExpression(aOwner); }, take);
      break;
    case sySelect:
      NextSym();
      ParseSelect(aOwner, nullptr);
      break;
    case syMinus: case syPlus:
      // A sign after another operator, as in "a * -b". The additive reader may then take more than
      // the operand, for instance all of "-b + c"; that is harmless because the names are
      // collected, not evaluated.
      ParseAdditive(aOwner);
      break;
    case syOperator:
      // A prefix operator: @ x, ~ x, |/ x.
      NextSym();
      ReadFactor(aOwner, {});
      break;
    case syStar:
      LinkFieldDepend(aOwner, "", "*");
      NextSym();
      break;
    case syCurrentTime: case syCurrentTimeStamp: case syLocalTime: case syLocalTimeStamp:
      expr::ReadOptionalArgument(*this, [&] { ParseExpression(aOwner); }, take);
      break;
    case syDistinct:
      NextSym();
      ParseExpression(aOwner);
      break;
    case syNew: case syOld:
      ReadContextVar(aOwner);
      break;
    case syArray:
      // ARRAY[...] or ARRAY(SELECT ...).
      NextSym();
      if (Sy == syLParen) {
        NextSym();
        if (Sy == sySelect) {
          NextSym();
          ParseSelect(aOwner, nullptr);
        } else {
          ParseExpression(aOwner);
        }
        Accept(syRParen);
      } else {
        ReadFactor(aOwner, {});
      }
      break;
    case syLBracket:
      // An array element list, also nested in ARRAY[[...], [...]].
      NextSym();
      while (Sy != syRBracket && !AtEndOf(*this) && Sy != syTerminator) {
        ParseExpression(aOwner);
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRBracket);
      break;
    default:
      ErrMsg("Invalid factor in expression (" + SymbolName(Sy) + ")");
      // Steps over the unknown symbol after reporting it, so that the loops calling this method
      // keep moving.
      NextSym();
      break;
  }
  // Casts, collations and time zones after the operand.
  for (;;) {
    if (Sy == syDoubleColon) {
      NextSym();
      TFldData scratch(Objs, nullptr);
      ReadDataType(&scratch);
    } else if (Sy == syCollate) {
      NextCheck(syIdent);
      NextSym();
      if (Sy == syPeriod) {
        NextCheck(syIdent);
        NextSym();
      }
    } else if (Sy == syLBracket) {
      ReadSubscripts(aOwner);
    } else if (IsWord("AT")) {
      expr::ReadAtTimeZone(*this, [&] { ReadFactor(aOwner, {}); });
    } else {
      break;
    }
  }
}

// ---- conditions --------------------------------------------------------------------------------

void TPGSQLParser::ParseExpression(TDbObj* aObj, const TSymbolSet& aStop) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syNot && !aStop.Contains(syNot)) NextSym();
  ParseComparison(aObj, aStop);
  while ((Sy == syAnd || Sy == syOr) && !aStop.Contains(Sy)) {
    NextSym();
    if (Sy == syNot && !aStop.Contains(syNot)) NextSym();
    ParseComparison(aObj, aStop);
  }
}

namespace {

// Lists what may follow a complete operand and continue the comparison. syNot is among them for "a
// NOT IN (...)", and syOperator for operators without a symbol of their own.
bool IsComparisonSymbol(std::uint8_t aSy) {
  switch (aSy) {
    case syEqual: case syLess: case syGreater: case syLessEqual: case syGreaterEqual: case syNotEqual:
    case syDoubleEqual: case TPGSQLParser::syOperator: case TPGSQLParser::syBetween: case TPGSQLParser::syIn:
    case TPGSQLParser::syIs: case TPGSQLParser::syLike: case TPGSQLParser::syILike: case TPGSQLParser::syNot:
    case TPGSQLParser::sySimilar: case TPGSQLParser::syIsNull: case TPGSQLParser::syNotNull:
    case TPGSQLParser::syOverlaps: case TPGSQLParser::syShiftLeft: case TPGSQLParser::syShiftRight:
      return true;
    default:
      return false;
  }
}

bool IsPredicateWord(std::uint8_t aSy) {
  return aSy == TPGSQLParser::syBetween || aSy == TPGSQLParser::syIn || aSy == TPGSQLParser::syIs ||
         aSy == TPGSQLParser::syLike || aSy == TPGSQLParser::syILike || aSy == TPGSQLParser::sySimilar;
}

}  // namespace

// Loops instead of taking one comparison, so chains such as "a = b IS NULL" are read to their end.
// Predicates with their own grammar go to ParsePredicateTail, and the rest are read as an operator
// with a right operand.
void TPGSQLParser::ParseComparison(TDbObj* aObj, const TSymbolSet& aStop) {
  ParsePrimary(aObj, aStop);
  while (IsComparisonSymbol(Sy) && !aStop.Contains(Sy)) {
    if (Sy == syNot) {
      NextSym();
      if (IsPredicateWord(Sy)) {
        ParsePredicateTail(aObj);
      } else {
        ErrMsg("Must be: BETWEEN/IN/LIKE/SIMILAR (after NOT)");
        ParsePrimary(aObj, aStop);
      }
    } else if (IsPredicateWord(Sy)) {
      ParsePredicateTail(aObj);
    } else if (Sy == syIsNull || Sy == syNotNull) {
      NextSym();
    } else {
      NextSym();
      ParsePrimary(aObj, aStop);
    }
  }
}

// Reads the rest of a predicate from its keyword on; the left operand and any NOT in front are
// already consumed. Right operands are read with ParseAdditive, which stops before AND, OR and
// comparisons and so leaves them to the callers.
void TPGSQLParser::ParsePredicateTail(TDbObj* aObj) {
  switch (Sy) {
    case syIs:
      NextSym();
      if (Sy == syNot) NextSym();
      if (Sy == syNull || Sy == syTrue || Sy == syFalse || IsWord("UNKNOWN") || IsWord("DOCUMENT")) {
        NextSym();
      } else if (Sy == syDistinct) {
        NextCheck(syFrom);
        NextSym();
        ParseAdditive(aObj);
      } else {
        ErrMsg("Must be: NULL/DISTINCT FROM.");
      }
      break;
    case syIn:
      NextCheck(syLParen);
      NextSym();
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aObj, nullptr);
      } else if (Sy != syRParen) {
        ReadExprList(aObj, true, nullptr);
      }
      Accept(syRParen);
      break;
    case syLike: case syILike:
      NextSym();
      ParseAdditive(aObj);
      if (IsWord("ESCAPE")) {
        NextSym();
        ParseAdditive(aObj);
      }
      break;
    case syBetween:
      NextSym();
      if (Sy == sySymmetric || Sy == syAsymmetric) NextSym();
      ParseAdditive(aObj);
      // In "x BETWEEN 1 AND 5 AND y" this takes the first AND. A bound read as a full expression
      // would have swallowed it; the second AND is left for ParseExpression.
      Accept(syAnd);
      ParseAdditive(aObj);
      break;
    case sySimilar:
      NextSym();
      Accept(syTo);
      ParseAdditive(aObj);
      if (IsWord("ESCAPE")) {
        NextSym();
        ParseAdditive(aObj);
      }
      break;
    default:
      NextSym();
      break;
  }
}

void TPGSQLParser::ParsePrimary(TDbObj* aObj, const TSymbolSet& aStop) {
  if (Sy == syNot && !aStop.Contains(syNot)) {
    NextSym();
    ParseExpression(aObj, {});
    return;
  }
  // Reached for right operands too, so "a = ANY (...)" works as well as a leading EXISTS. The
  // parentheses may hold a query or a list of values.
  if ((Sy == syAll || Sy == syAny || Sy == sySome || IsWord("EXISTS")) && !aStop.Contains(Sy)) {
    NextCheck(syLParen);
    NextSym();
    if (Sy == sySelect) {
      NextSym();
      ParseSelect(aObj, nullptr);
    } else if (Sy != syRParen) {
      ReadExprList(aObj, true, nullptr);
    }
    Accept(syRParen);
    return;
  }
  ParseAdditive(aObj, aStop);
}

// One sign may stand in front; a further one is handled by ReadFactor, which calls back here.
// String concatenation is read at this level too, so a LIKE pattern such as 'a' || b is taken
// whole.
void TPGSQLParser::ParseAdditive(TDbObj* aObj, const TSymbolSet& aStop) {
  (void)aStop;
  if (Sy == syMinus || Sy == syPlus) NextSym();
  ParseTerm(aObj);
  while (Sy == syMinus || Sy == syPlus || Sy == syConcat) {
    NextSym();
    ParseTerm(aObj);
  }
}

// A star after an operand is multiplication here, while a star where an operand should begin is
// left to ReadFactor, which takes it as "all columns".
void TPGSQLParser::ParseTerm(TDbObj* aObj) {
  ReadFactor(aObj, {});
  while (Sy == syStar || Sy == sySlash || Sy == syPercent) {
    NextSym();
    ReadFactor(aObj, {});
  }
}

// ---- queries --------------------------------------------------------------------------------

void TPGSQLParser::ExpandStarColumns(TOwnedNamedList<TFldData>& aFields) {
  const TParseContext* scope = InnermostContext();
  // The columns of the table or view a star stands for; none when that is
  // not one relation of the model whose columns are all named (a bare * of
  // a join is left as it is: USING and NATURAL merge columns).
  auto columnsOf = [&](const std::string& aQualifier) {
    std::vector<std::string> names;
    if (!scope || (aQualifier.empty() && scope->SelectTables.size() != 1)) return names;
    const TDbObj* obj =
        FindSelectObj(aQualifier.empty() ? scope->SelectTables.front() : ResolveSelectTable(aQualifier));
    const TOwnedNamedList<TFldData>* flds = nullptr;
    if (const auto* tbl = ObjAs<const TTblData>(obj)) flds = &tbl->Flds;
    else if (const auto* viw = ObjAs<const TViwData>(obj)) flds = &viw->Flds;
    for (int i = 0; flds && i < flds->Count(); ++i) {
      // One unnamed column makes the whole relation unusable: the result would otherwise list too
      // few columns and shift the ones after it.
      if (flds->Names(i).empty()) return std::vector<std::string>();
      names.push_back(flds->Names(i));
    }
    return names;
  };
  // Goes from the back so that insertions do not move the items still to be visited. With a, *, b
  // and a table of x, y, z, index 1 is deleted and x, y, z go in at 1, 2 and 3, which gives a, x,
  // y, z, b; index 0 is next.
  for (int i = aFields.Count() - 1; i >= 0; --i) {
    const TFldData* fld = aFields.Objects(i);
    const auto star = std::find_if(fStarColumns.begin(), fStarColumns.end(),
                                   [fld](const auto& aStar) { return aStar.first == fld; });
    if (star == fStarColumns.end()) continue;
    const std::vector<std::string> names = columnsOf(star->second);
    fStarColumns.erase(star);
    if (names.empty()) continue;
    aFields.Delete(i);
    for (std::size_t c = 0; c < names.size(); ++c) {
      auto column = std::make_unique<TFldData>(Objs, nullptr);
      column->SetObjName(names[c]);
      aFields.Insert(i + static_cast<int>(c), names[c], std::move(column));
    }
  }
  fStarColumns.clear();
}

// Expects SELECT to be consumed already. The select list, INTO and FROM are read by selectPart, up
// to twice, and the remaining clauses once in the loop below, when the tables are known.
void TPGSQLParser::ParseSelect(TDbObj* aObj, TOwnedNamedList<TFldData>* aFields) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syAll) NextSym();
  if (Sy == syDistinct) {
    NextSym();
    if (Sy == syOn) {
      NextSym();
      SkipParenthesized();
    }
  }
  // Pushed after DISTINCT, since GotoContext returns to the position kept here and the second pass
  // must start at the first select item.
  TParseContext* scope = PushContext();
  auto selectPart = [&](TOwnedNamedList<TFldData>* aList) {
    if (Sy != syFrom && Sy != syTerminator && !AtEndOf(*this) && Sy != syRParen) ReadExprList(aObj, false, aList);
    ParseIntoTable();
    if (Sy == syFrom) {
      NextSym();
      ParseFromList(aObj);
    }
  };
  ++fSelectFirstPasses;
  selectPart(aFields);
  --fSelectFirstPasses;
  // The second pass resolves the columns against the FROM items the first
  // pass collected; after an error the positions cannot be trusted. A
  // SELECT inside one in its first pass is read again in that one's second
  // pass, and only then needs its own: read twice at every level, nested
  // SELECTs would cost twice as much for each level.
  if (!MsgManager()->IsErr() && fSelectFirstPasses == 0) {
    scope->SecondPass = true;
    scope->GotoContext();
    // The list is passed as null this time because the first pass has already added the columns;
    // passing it again would double them.
    selectPart(nullptr);
    if (aFields && !fStarColumns.empty()) ExpandStarColumns(*aFields);
  }
  // Clauses are taken in whatever order they come, and the loop ends at the first symbol that
  // starts none of them. The scope stays pushed throughout, so WHERE, GROUP BY and HAVING see the
  // FROM tables.
  for (;;) {
    if (Sy == syWhere) {
      NextSym();
      ParseExpression(aObj);
    } else if (Sy == syGroup) {
      NextSym();
      MustBe("BY");
      NextSym();
      ReadExprList(aObj, true, nullptr);
    } else if (Sy == syHaving) {
      NextSym();
      ParseExpression(aObj);
    } else if (IsWord("WINDOW")) {
      NextSym();
      for (;;) {
        NextSym();
        Accept(syAs);
        SkipParenthesized();
        if (Sy != syComma) break;
        NextSym();
      }
    } else if (Sy == syFor) {
      // FOR UPDATE | SHARE | NO KEY UPDATE | KEY SHARE [OF ...] [NOWAIT | SKIP LOCKED]
      NextSym();
      while (Sy == syIdent && !IsWord("OF")) NextSym();
      if (IsWord("OF")) {
        NextSym();
        ReadExprList(aObj, true, nullptr);
      }
      while (IsWord("NOWAIT") || IsWord("SKIP") || IsWord("LOCKED")) NextSym();
    } else if (!ReadSetQueryTail(aObj)) {
      break;
    }
  }
  PopContext();
}

// Reads one trailing clause and returns true, or returns false with nothing consumed, so callers
// can repeat it until it fails. Shared by plain selects and parenthesized queries.
bool TPGSQLParser::ReadSetQueryTail(TDbObj* aObj) {
  if (Sy == syUnion || Sy == syIntersect || Sy == syExcept) {
    NextSym();
    if (Sy == syAll || Sy == syDistinct) NextSym();
    ParseQueryExpr(aObj);
  } else if (Sy == syOrder) {
    NextSym();
    MustBe("BY");
    NextSym();
    ReadExprList(aObj, true, nullptr);
  } else if (Sy == syLimit || Sy == syOffset) {
    // LIMIT ALL | n, OFFSET n [ROW | ROWS].
    NextSym();
    if (Sy == syAll) NextSym(); else ParseExpression(aObj);
    if (IsWord("ROW") || IsWord("ROWS")) NextSym();
  } else if (IsWord("FETCH")) {
    NextSym();
    if (IsWord("FIRST") || IsWord("NEXT"))
      NextSym();
    else
      ErrMsg("Must be (FETCH): FIRST / NEXT");
    // The count may be left out: in "FETCH FIRST ROW ONLY" the word ROW follows directly and must
    // not be read as an expression.
    if (!IsWord("ROW") && !IsWord("ROWS")) ParseExpression(aObj);
    if (IsWord("ROW") || IsWord("ROWS"))
      NextSym();
    else
      ErrMsg("Must be (FETCH): ROW / ROWS");
    if (Sy == syOnly) NextSym();
    else if (IsWord("WITH")) {
      NextSym();
      MustBe("TIES");
      NextSym();
    }
  } else {
    return false;
  }
  return true;
}

// Reads any statement that can stand as a query: parenthesized, with common table expressions,
// VALUES, a SELECT or a data-changing statement with RETURNING. The first word is still current on
// entry, unlike for ParseSelect. aFields is handed on to the query that names the columns.
void TPGSQLParser::ParseQueryExpr(TDbObj* aObj, TOwnedNamedList<TFldData>* aFields) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (Sy == syLParen) {
    // (query) [UNION | INTERSECT | EXCEPT query ...] [ORDER BY ...] [LIMIT
    // ...]: the columns are the first query's.
    NextSym();
    ParseQueryExpr(aObj, aFields);
    Accept(syRParen);
    while (ReadSetQueryTail(aObj)) continue;
    return;
  }
  if (IsWord("WITH")) {
    // The columns of a query with common table expressions stay unnamed.
    aFields = nullptr;
    NextSym();
    if (IsWord("RECURSIVE")) NextSym();
    for (;;) {
      Check(syIdent);
      NextSym();
      if (Sy == syLParen) SkipParenthesized();
      Accept(syAs);
      if (Sy == syNot) NextSym();
      if (IsWord("MATERIALIZED")) NextSym();
      Accept(syLParen);
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aObj, nullptr);
      } else if (IsWord("INSERT")) {
        ParseInsert(aObj);
      } else if (IsWord("UPDATE")) {
        ParseUpdate(aObj);
      } else if (IsWord("DELETE")) {
        ParseDelete(aObj);
      } else {
        ParseQueryExpr(aObj);
      }
      Accept(syRParen);
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (IsWord("VALUES")) {
    NextSym();
    for (;;) {
      if (Sy != syLParen) break;
      NextSym();
      ReadExprList(aObj, true, nullptr);
      Accept(syRParen);
      if (Sy != syComma) break;
      NextSym();
    }
    return;
  }
  // A parenthesis at the start was handled above, so this is the main query after a WITH list, as
  // in "WITH c AS (...) (SELECT ...)".
  if (Sy == syLParen) {
    ParseQueryExpr(aObj, aFields);
    return;
  }
  if (IsWord("INSERT")) return ParseInsert(aObj);
  if (IsWord("UPDATE")) return ParseUpdate(aObj);
  if (IsWord("DELETE")) return ParseDelete(aObj);
  Accept(sySelect);
  ParseSelect(aObj, aFields);
}

// Runs inside both passes of ParseSelect, because INTO stands between the select list and FROM. It
// reads either a new table's name or a list of variables, and does nothing without INTO.
void TPGSQLParser::ParseIntoTable() {
  if (Sy != syInto) return;
  Accept(syInto);
  if (IsWord("TEMP") || IsWord("TEMPORARY") || IsWord("UNLOGGED")) NextSym();
  if (Sy == syTable) NextSym();
  // In a PL/pgSQL body: INTO [STRICT] variables.
  if (IsWord("STRICT")) NextSym();
  for (;;) {
    ReadObjName(nullptr, TDbObject::dboTable);
    if (Sy != syComma) break;
    NextSym();
  }
}

// Tells a nested query from a parenthesized join by reading ahead. Each path restores the
// position, so the caller continues from the same parenthesis whatever the answer.
bool TPGSQLParser::ParenthesizedQueryAhead() {
  if (Sy != syLParen) return false;
  TParseContext here(this);
  while (Sy == syLParen) NextSym();
  bool query = false;
  if (Sy == sySelect || IsWord("WITH") || IsWord("VALUES")) {
    // "((SELECT ..) UNION (SELECT ..))" is a query; "((SELECT ..) s JOIN
    // t ..)" joins a subquery: what follows the first parenthesis tells.
    here.GotoContext();
    SkipParenthesized();
    // A closing parenthesis counts as well: in "((SELECT ...))" the inner query is followed
    // directly by the outer parenthesis. An alias in this place means a join, and gives false.
    query = Sy == syUnion || Sy == syIntersect || Sy == syExcept || Sy == syOrder || Sy == syLimit ||
            Sy == syOffset || Sy == syRParen || IsWord("FETCH");
  }
  here.GotoContext();
  return query;
}

void TPGSQLParser::ParseFromList(TDbObj* aObj) {
  for (;;) {
    ParseTableRef(aObj);
    if (Sy != syComma) break;
    NextSym();
  }
  ParseUsing(aObj);
}

void TPGSQLParser::ParseUsing(TDbObj* aObj) {
  if (Sy != syUsing) return;
  Accept(syUsing);
  Accept(syLParen);
  ReadExprList(aObj, true, nullptr);
  Accept(syRParen);
}

// Reads one FROM item, which is a subquery, a parenthesized join, a table or view, or a function,
// and then the joins that follow it. Tables are recorded as dependencies and entered in the scope
// under their alias.
void TPGSQLParser::ParseTableRef(TDbObj* aObj) {
  TNesting nesting(*this);
  if (!nesting.Ok()) return;
  if (IsWord("LATERAL")) NextSym();
  if (Sy == syLParen) {
    NextSym();
    if (Sy == sySelect || IsWord("WITH") || IsWord("VALUES") || ParenthesizedQueryAhead()) {
      if (Sy == sySelect) {
        NextSym();
        ParseSelect(aObj, nullptr);
      } else {
        ParseQueryExpr(aObj);
      }
      Accept(syRParen);
      if (Sy == syAs) NextSym();
      if (Sy == syIdent) NextSym();
      if (Sy == syLParen) SkipParenthesized();
    } else {
      ParseTableRef(aObj);
      Accept(syRParen);
      if (Sy == syAs) NextSym();
      if (Sy == syIdent && !IsWord("ROWS") && !IsWord("LOOP") && !IsWord("WITH") && !IsWord("FETCH")) NextSym();
    }
  } else if (Sy == syOnly || Sy == syIdent) {
    if (Sy == syOnly) NextSym();
    ReadObjName(nullptr, TDbObject::dboTable);
    const std::string qualified = QualifiedName(IdentSchName, IdentObjName), bare = IdentObjName;
    // A function is among the kinds looked for because the parenthesis that would give it away has
    // not been read yet.
    LinkDepend(aObj, qualified, {TDbObject::dboTable, TDbObject::dboProcedure, TDbObject::dboView});
    if (Sy == syStar) NextSym();
    if (Sy == syLParen) {
      // A set-returning function: its arguments.
      NextSym();
      if (Sy != syRParen) ReadExprList(aObj, true, nullptr);
      Accept(syRParen);
      if (IsWord("WITH")) {
        NextSym();
        MustBe("ORDINALITY");
        NextSym();
      }
    }
    bool as = false;
    if (Sy == syAs) {
      as = true;
      NextSym();
    }
    std::string alias;
    // Without AS these words begin a clause rather than name the table: in "FROM t WITH CHECK
    // OPTION" WITH must be left for the view. After AS an identifier is taken as the alias
    // whatever it says.
    if (Sy == syIdent && (as || !(IsWord("ROWS") || IsWord("LOOP") || IsWord("WITH") || IsWord("FETCH") ||
                                  IsWord("TABLESAMPLE") || IsWord("WINDOW")))) {
      alias = Ident;
      NextSym();
      if (Sy == syLParen) SkipParenthesized();
    }
    AddScopeTable(qualified, bare, alias);
  } else {
    Check(syIdent);
    // The symbol is passed over after the error so that a list of FROM items cannot stay on it.
    NextSym();
    return;
  }
  // Joins.
  for (;;) {
    if (Sy == syNatural) NextSym();
    if (Sy == syCross || Sy == syFull || Sy == syInner || Sy == syLeft || Sy == syRight) {
      NextSym();
      if (Sy == syOuter) NextSym();
    }
    if (Sy != syJoin) break;
    NextSym();
    // The joined item reads its own joins first. In "a JOIN b JOIN c ON x ON y" the call for b
    // takes c with ON x, and ON y is left for this level; in "a JOIN b ON x JOIN c ON y" it stops
    // at the first ON and this loop goes on to c.
    ParseTableRef(aObj);
    if (Sy == syOn) {
      NextSym();
      ParseExpression(aObj);
    } else if (Sy == syUsing) {
      ParseUsing(aObj);
    }
  }
}

}  // namespace qor
