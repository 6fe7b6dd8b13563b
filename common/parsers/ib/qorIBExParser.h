// The InterBase/Firebird parser that callers create: the DDL reader of
// TIbParser plus a recursive-descent reader of bodies, queries and expressions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "parsers/ib/qorIBParser.h"

namespace qor {

// Reads everything the DDL reader treats as an opaque text: the PSQL bodies
// of procedures, functions, triggers, packages and EXECUTE BLOCK, the query of
// a view, and the expressions of computed columns, index expressions, check
// constraints, domain checks and defaults. It builds no tree: its products
// are dependency links between the objects of the model, the stored body
// texts and error messages. Every grammar routine takes the dependent object
// (the object whose text is read) and passes it on.
//
// Column names resolve through the SELECT scopes of the parse-context stack,
// innermost first; a bare name outside every query is taken for a sequence
// unless the body declared a variable of that name.
class TIbExParser : public TIbParser {
 public:
  explicit TIbExParser(TCustomExtract* aExtractor = nullptr);
  ~TIbExParser() override;

  std::string ClassName() const override { return "TIbExParser"; }

  // The object whose text ParseObjTxt is reading; null at other times.
  TDbObj* ParsedObj = nullptr;

  // ---- entry points ------------------------------------------------------------
  // Inside an object's text, messages name the object; without a script file
  // they are attached to the model's object whose stored text is read.
  void ErrMsg(const std::string& aMsg) override;
  // Parses the stored text of an object of the model (and a domain's
  // default). The terminator the caller had is kept.
  void ParseObjBody(TDbObj* aObj) override;
  // Parses the text at the current symbol as the text of aObj.
  void ParseObjTxt(TDbObj* aObj) override;
  // Called by the DDL reader where the body of aObj begins (aStart: its text
  // position, -1 for the current character); parses it and stores its text.
  void ReadBody(TDbObj* aObj, std::int32_t aStart) override;
  // A parenthesized default is an expression; so is the initial value of a
  // local variable. Other defaults are literals.
  std::string ReadDefault(TDbObj* aObj) override;

  // ---- PSQL statements ----------------------------------------------------------
  void ParseDeclarations(TDbObj* aObj);
  void ParsePackageMembers(TDbObj* aObj);
  // BEGIN ... END; for a package the member routines between them.
  void ParseBlock(TDbObj* aObj, bool aPackage = false);
  void ParseStatement(TDbObj* aObj);
  void ParseIf(TDbObj* aObj);
  void ParseWhile(TDbObj* aObj);
  void ParseFor(TDbObj* aObj);
  void ParseWhen(TDbObj* aObj);
  void ParseExecute(TDbObj* aObj);
  void ParseExecStmtArgs(TDbObj* aObj);
  void ParseExecParams(TDbObj* aObj);
  void ParseException(TDbObj* aObj);
  void ParsePostEvent(TDbObj* aObj);
  void ParseAlter(TDbObj* aObj);
  void ParseSet(TDbObj* aObj);
  void ParseSelectStatement(TDbObj* aObj);
  void ParseIntoList(TDbObj* aObj);
  // The current symbol follows aName.
  void ParseAssignment(TDbObj* aObj, const std::string& aName);

  // ---- queries and data-changing statements -------------------------------------------
  // [WITH ...] SELECT ...
  void ParseQueryExpr(TDbObj* aObj);
  // The rest of a query after the word SELECT.
  void ParseSelect(TDbObj* aObj);
  // Expressions with optional aliases and sort options, separated by ",".
  void ParseExprList(TDbObj* aObj);
  void ParseFromList(TDbObj* aObj);
  void ParseTableRef(TDbObj* aObj);
  // The standard's row window after ORDER BY (Firebird 3).
  void ParseOffsetFetch(TDbObj* aObj);
  void ParseRows(TDbObj* aObj);
  void ParsePlan(TDbObj* aObj);
  void ParsePlanExpr(TDbObj* aObj);
  void ParsePlanItem(TDbObj* aObj);
  void ParsePlanIndexList(TDbObj* aObj);
  // Entered at INSERT, or at INTO for UPDATE OR INSERT.
  void ParseInsert(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ParseDelete(TDbObj* aObj);
  void ParseMerge(TDbObj* aObj);
  void ParseSelectInto(TDbObj* aObj);

  // ---- expressions ----------------------------------------------------------------------
  // A search condition or value expression.
  void ParseExpression(TDbObj* aObj);
  void ParseComparison(TDbObj* aObj);
  void ParsePredicateTail(TDbObj* aObj);
  void ParsePrimary(TDbObj* aObj);
  // A signed sum or concatenation.
  void ParseAdditive(TDbObj* aObj);
  void ParseTerm(TDbObj* aObj);
  void ParseFactor(TDbObj* aObj);
  void ParseIdentFactor(TDbObj* aObj);
  // A name, qualified name, element reference or call; the current symbol
  // follows aName.
  void ParseNameRef(TDbObj* aObj, const std::string& aName);
  void ParseSubscript(TDbObj* aObj);
  void ParseWindow(TDbObj* aObj);
  void ParseExtract(TDbObj* aObj);
  void ParseTrim(TDbObj* aObj);
  void ParseOverlay(TDbObj* aObj);
  void ParseDateDiff(TDbObj* aObj);
  void ParseDateAdd(TDbObj* aObj);
  void ParsePad(TDbObj* aObj);

  // ---- table words the body grammar tests by symbol (besides TIbParser's) ----------------
  static constexpr std::uint8_t syCursor = 40, syAnd = 130, syPercent = 142, syVariable = 144, syIf = 147,
                                syWhile = 148, syWhen = 149, syExit = 150, syPostEvent = 151, sySuspend = 152,
                                syGenId = 153, syAvg = 154, syCast = 155, syCount = 156, syMax = 157, syMin = 158,
                                sySum = 159, syUpper = 160, syThen = 161, syElse = 162, syIn = 164,
                                syGdsCode = 168, sySqlCode = 169, syGroup = 170, syOrder = 171, syAny = 172,
                                syDo = 173, syDistinct = 176, syInner = 177, syOuter = 178, syLeft = 179,
                                syRight = 180, syFull = 181, syJoin = 182, syWhere = 183, syHaving = 184,
                                syUnion = 185, syLike = 186, syPlan = 187, syDbKey = 189, syExists = 190,
                                syBetween = 191, syExtract = 192, syStarting = 193, syStarts = 194, syValues = 195,
                                syReturningValues = 196, sySort = 197, syMerge = 198, syNatural = 199,
                                syTies = 202, sySome = 204, sySingular = 207, syCurrent = 210, syContaining = 211,
                                syEscape = 212, syOpen = 214, syClose = 215, syCross = 216, syYear = 217,
                                syYearDay = 218, syFetch = 219, sySimilar = 220;

 protected:
  // The grammar's version is aVersion or later (in the order of the enumeration).
  bool VersionFrom(TIBSQLServerVersionType aVersion) const { return GrammarVersion() >= aVersion; }
  // The grammar's version lies between the two, both included.
  bool VersionIn(TIBSQLServerVersionType aFirst, TIBSQLServerVersionType aLast) const {
    return GrammarVersion() >= aFirst && GrammarVersion() <= aLast;
  }
  bool VersionIs(std::initializer_list<TIBSQLServerVersionType> aVersions) const;
  // The body grammar's Accept: the symbol must be aSy, else "Missing: ..."
  // is recorded; the reader moves on only past the expected symbol. A symbol
  // that is not the expected one is left for what follows, which usually
  // expects it (a missing ")" before THEN), and never stepped over when it
  // ends the body's statement.
  bool Expect(std::uint8_t aSy);
  // The symbol ends the statement a body stands in: the terminator or the end.
  bool AtBodyEnd() const { return Sy == syEOF || Sy == syTerminator; }
  // A symbol that an error must not step over: ";" or the end of the body's
  // statement.
  bool AtStatementEnd() const { return AtBodyEnd() || Sy == sySemicolon; }
  // The identifier or reserved word text of the current symbol, upper-cased
  // as messages show it.
  std::string CurrentWordUpper() const { return AnsiUpperCase(Ident); }

  // True while no enclosing SELECT scope is still collecting its FROM items:
  // a SELECT read inside such a scope is read again with the scope's second
  // pass, so its own second pass would record nothing new.
  bool EnclosingScopesResolve() const;
  // The assignments of UPDATE ... SET and MERGE ... UPDATE SET: each column
  // is linked to the target (when found) and its new value read.
  void ParseSetAssignments(TDbObj* aObj, TDbObj* aTarget);
  // The table, else the view, of the name.
  TDbObj* FindTarget(const std::string& aName) const;
  // "(" [expression list] ")" after a routine's name.
  void ParseCallArgs(TDbObj* aObj);
  // An expression list after EXECUTE PROCEDURE or RETURNING_VALUES, with or
  // without parentheses.
  void ParseExecList(TDbObj* aObj);
  // The built-in function of the word, when the word is one in the server
  // version; the current symbol is the word, a "(" follows. False when the
  // word is no built-in function there.
  bool ParseBuiltinCall(TDbObj* aObj);

 private:
  // The groups of built-in functions that ParseBuiltinCall tries in turn:
  // plain argument lists, arguments joined by keywords, and the Firebird 4
  // hash and encryption functions.
  bool ParseArgumentListCall(TDbObj* aObj);
  bool ParseKeywordArgumentCall(TDbObj* aObj);
  bool ParseCryptoCall(TDbObj* aObj);
  // Steps past the function's word and its "(".
  void OpenCall();
  // "word expression", when the current word is aWord.
  void ExpressionAfterWord(TDbObj* aObj, std::string_view aWord);
  // The model's object whose stored text ParseObjBody reads: messages
  // without a script file are attached to it.
  TDbObj* fStoredObj = nullptr;
  // The object that records the links of the text being read: the object of
  // the outermost ParseObjTxt.
  TDbObj* fDependent = nullptr;
  // Set while a local variable's data type is read: its "=" or DEFAULT
  // value is an expression, not a literal default.
  bool fReadingVariable = false;
};

}  // namespace qor
