// The Transact-SQL reader MS SQL Server and Sybase ASE share: the state of
// a Transact-SQL parser (quoted names, the parts of the last dotted name,
// the statement fields of a report), the scanner rules both servers read
// alike (go lines, binary literals, the operators written with blanks
// inside, N'' strings, money literals, labels, END CONVERSATION) and the
// readers of dotted names. Each dialect's parser derives from it with
// itself as the template argument: the two reserved-word tables number
// their words differently, so the shared readers take the dialect's
// symbols (TDialect::syEnd) at compile time and its switches stay switches.
// What the two servers read differently is said by the dialect's
// TTSQLReading record (kReading) or read by the dialect's own code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/dialects/qorResWords.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

// How a Transact-SQL dialect reads where the two servers differ in a rule
// the shared readers hold.
struct TTSQLReading {
  // After a dot any word, a reserved one too, is a name part (dbo.Load).
  bool WordsAfterDot = false;
  // Name parts are brought to the model's case only while a model is
  // attached (without one they stay as written).
  bool FoldNamesOnlyWithModel = false;
  // ReadThreePartName clears the parts a name does not give; else a caller's
  // earlier parts stay.
  bool ThreePartClears = false;
  // Names are qualified by schema: a table's owner part is its schema (the
  // dialect's default schema where none is written), and its constraints
  // carry it; else by owner, an owner not written staying empty.
  bool Schemas = false;
  // The message on a "!" that begins no operator names the character after
  // it; else it names the "!".
  bool BangNamesNextChar = false;
  // TOP's value is a factor (TOP 5, TOP (@n)); else an expression.
  bool TopValueIsFactor = false;
  // A foreign key's action may be SET NULL or SET DEFAULT.
  bool FKSetActions = false;
  // CREATE FUNCTION is a privilege.
  bool GrantCreateFunction = false;
  // A word that names no privilege is reported and passed over, the list
  // going on; else the list ends there.
  bool PassUnknownPrivilege = false;
  // The columns of a privilege are names, brought to the model's case, and
  // the list ends at a word that is none; else they are kept as written and
  // a word that is no name is passed over.
  bool PrivilegeColumnsAsNames = false;
  // ---- the expression reader's fields -------------------------------------------------
  // SET TRANSACTION ISOLATION LEVEL: a level may be given by its number, and
  // REPEATABLE must be followed by READ (else the word after it is passed
  // over unread).
  bool IsolationLevelNumbers = false;
  // A level that names none is passed over unless it ends the statement or
  // the text; else it is passed over always.
  bool UnknownLevelKeepsEnd = false;
  // ---- end of the expression reader's fields ------------------------------------------
  // ---- the table, routine and driver reader's fields ----------------------------------
  // The scanner's AfterScan runs on a binary literal (0x...).
  bool AfterScanBinary = false;
  // The scanner's AfterScan runs on "::".
  bool AfterScanDoubleColon = false;
  // A parameter may begin with its mode (IN, INPUT, OUT, OUTPUT, INOUT).
  bool ParamModeFirst = false;
  // OUTPUT, OUT and READONLY may follow a parameter in any order; else one
  // OUTPUT or OUT.
  bool ParamReadOnly = false;
  // A type word is compared with the word brought to upper case
  // (AnsiUpperCase); else by SameText.
  bool TypeWordsUpperCased = false;
  // TIME, DATETIME2 and DATETIMEOFFSET take a precision in parentheses.
  bool TimePrecision = false;
  // IDENTITY's seed and increment may carry a sign; without them, or both
  // written 0, they are 1 and 1.
  bool SignedIdentity = false;
  // ---- end of the table, routine and driver reader's fields ---------------------------
  // ---- the query and flow readers' fields ----------------------------------------------
  // WHERE CURRENT OF [GLOBAL] cursor ends the WHERE clause, the cursor's
  // name read as one symbol; else CURRENT OF is a factor of the condition.
  bool WhereCurrentOf = false;
  // GROUP BY ALL.
  bool GroupByAll = false;
  // The reader of a list of values counts as a level of nesting.
  bool NestedExpressionList = false;
  // A string may name a column after AS (a AS 'total').
  bool StringAliasAfterAs = false;
  // OFFSET after a list of values is no alias: it begins ORDER BY's paging.
  bool OffsetEndsExpressionList = false;
  // OUTER may begin a join, a join hint (LOOP, HASH, MERGE, REMOTE) may
  // stand before JOIN, and APPLY joins as JOIN does.
  bool JoinHintsAndApply = false;
  // Where a join's word JOIN is missing, the message names the symbol found.
  bool MissingJoinNamesSymbol = false;
  // Parentheses after JOIN are read by the join: a query in them must have
  // an alias; else the table source reads them.
  bool JoinReadsParentheses = false;
  // A query may open with WITH (common table expressions).
  bool QueryOpensWithWith = false;
  // VALUES may give several rows.
  bool ValuesManyRows = false;
  // ORDER BY may follow INSERT's query in parentheses.
  bool InsertQueryOrdered = false;
  // An INSERT whose source names none stays on the end of the statement or
  // the text; else the symbol is passed over always.
  bool UnknownInsertKeepsEnd = false;
  // RAISERROR takes the comma after an argument before it looks whether the
  // argument read anything.
  bool RaiseErrorCommaFirst = false;
  // IS DISTINCT FROM takes DISTINCT as a plain word too.
  bool DistinctWordInIsTest = false;
  // The level of terms joined by +, - and || counts as a level of nesting.
  bool NestedArithmetic = false;
  // ---- end of the query and flow readers' fields ---------------------------------------
};

// ---- the table, routine and driver reader's declarations --------------------------------
// A type word and the model's type it names.
struct TTSQLTypeWord {
  const char* Word;
  TDBFieldType Type;
};
// ---- end of the table, routine and driver reader's declarations -------------------------

template <class TDialect>
class TTSQLParser : public TCustomSQLParser {
 public:
  explicit TTSQLParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {}

  // Double-quoted text reads as a name while set (SET QUOTED_IDENTIFIER).
  bool QuotedIdent() const { return fQuotedIdent; }
  void SetQuotedIdent(bool aValue) { fQuotedIdent = aValue; }
  // The last value of SET ANSI_NULLS.
  bool AnsiNulls = false;
  // The current string literal was written with the N prefix.
  bool UnicodeStr = false;
  // The parts of the last name read by ReadObjName.
  std::string IdentRplName, IdentDb_Name, IdentUsrName, IdentObjName, IdentFldName;

  // ---- scanner -----------------------------------------------------------------------
  void InitResWords() override;
  void AfterScan() override;
  std::string QuoteIdent(const std::string& aIdent) override;
  std::string GenTerm() override;
  // The text at aPos (1-based) is a line break followed by the word GO that
  // no identifier character continues: the end of a batch.
  bool GoLineAt(std::int32_t aPos) const;

  // ---- names -------------------------------------------------------------------------
  // aAfterDot: the part follows a dot (any word is a name there where the
  // dialect's kReading says so).
  std::string ReadNamePart(bool aAfterDot = false);
  // Up to four parts (five for an index or column) into the Ident...Name
  // fields; an empty owner becomes the default schema when aDefaultOwner
  // and the dialect gives one.
  void ReadObjName(TDbObject aKind = TDbObject::dboUnknown, bool aDefaultOwner = true);
  void ReadThreePartName(std::string& aFirst, std::string& aSecond, std::string& aLast);
  // Up to three parts; only the last is returned.
  std::string ReadUnqualifiedName();
  void AssignUnqualifiedName(TDbObj* aObj) { aObj->SetObjName(ReadUnqualifiedName()); }

  // ---- tables (qorTSQLParser_Table.cpp) ------------------------------------------------
  // CREATE TABLE [name] (elements) and the dialect's ReadTableClauses; a
  // given table (a type's or a result's) is filled, not added.
  void ParseCreateTable(TTblData* aTbl);
  // CONSTRAINT name and the constraint's body; a given constraint (aCtr)
  // is filled, else one is made. aTbl or aFld name its table.
  void ReadNamedConstraint(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTbl, TFldData* aFld,
                           bool aWithCheck, bool aWithNoCheck);
  // PRIMARY KEY, FOREIGN KEY, REFERENCES or UNIQUE [CLUSTERED |
  // NONCLUSTERED] at the start of a constraint's body: its kind into aCtr,
  // made when null. False when UNIQUE began CREATE UNIQUE INDEX, read here.
  bool ReadKeyKind(std::unique_ptr<TCtrData>& aCtr);
  // (a [ASC | DESC], b ...), or the same without the parentheses; aList may
  // be null to read the list only.
  // The names of a parenthesised column list; aByName: the columns of a key
  // or index, made objects only where they are descending.
  void ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aByName = false);
  // The kind of key a table element names at PRIMARY, UNIQUE, CHECK or
  // FOREIGN (any other word is taken for FOREIGN).
  TConstraintType ConstraintTypeOfWord() const;
  // [CLUSTERED | NONCLUSTERED] after a key's kind.
  void ReadClusteredWord(TCtrData& aCtr);
  // A key's columns cannot hold NULL: the columns of aTable, or without one
  // those of the model's table aTableKey.
  void KeyColumnsNotNull(const TCtrData& aCtr, TTblData* aTable, const std::string& aTableKey);
  // {ON UPDATE | ON DELETE} action ... of a foreign key.
  void ReadReferentialActions(TCtrData& aCtr);
  TUDAction ReadFKAction();
  // [NOT NULL | NOT FOR REPLICATION] after IDENTITY [(seed, increment)].
  void ReadIdentityNotFor(TFldData& aFld);
  // CHECK | NOCHECK ADD after the WITH of ALTER TABLE.
  void ReadWithCheckAdd(bool& aCheck, bool& aNoCheck);
  // {CHECK | NOCHECK} CONSTRAINT {ALL | name} of ALTER TABLE: nothing the
  // model keeps.
  void ReadConstraintSwitch();

  // ---- columns, constraints and objects (qorTSQLParser_Objects.cpp) --------------------
  // A column's name (the word TIMESTAMP is left to be read again as its
  // type) into a new column of aTable, added there unless the table holds
  // the name already (reported); aOwned keeps the column the table does not.
  TFldData* ReadColumnName(TTblData* aTable, std::unique_ptr<TFldData>& aOwned);
  // A type word the dialect does not know names a user type; any other
  // symbol there is reported.
  void UnknownTypeAsDomain(TFldData& aFld);
  // VARYING after CHAR, NCHAR or CURSOR; False, reading nothing, elsewhere.
  bool ReadVarying(TFldData& aFld);
  // [(length | MAX)] of a character or binary type (a character type
  // without one holds one character); the dialect's MaxLengthRead follows
  // MAX.
  void ReadCharLength(TFldData& aFld);
  // PRIMARY KEY, FOREIGN KEY, REFERENCES, UNIQUE or CHECK after a column:
  // the column's own constraint.
  void ReadColumnKey(TFldData& aFld, TTblData* aTable, bool aAdd);
  // [CLUSTERED | NONCLUSTERED] [(columns)] after a constraint's kind; the
  // kind is returned.
  TConstraintType ReadConstraintColumns(TCtrData& aCtr);
  // The filegroup or segment after ON (the current symbol): True with its
  // name in aName, False at DEFAULT (or a symbol that is none, reported).
  bool ReadFileGroupName(std::string& aName);
  // The <placeholder> words a template leaves in ALTER TABLE ... ADD: True
  // when there were any, all passed over.
  bool SkipPlaceholders();
  // A quoted type name of sp_addtype reads as a name.
  void StringAsIdent();
  // sp_addtype's type name and its quoted base type, blanks taken out.
  std::unique_ptr<TDmnData> ReadAddTypeHead();
  // [, 'owner'] after sp_addtype's nullability: passed over.
  void ReadAddTypeOwner();
  // The report of an sp_addtype statement on aDmn.
  void NoteAddType(const TDmnData& aDmn);

  // ---- routines and batches (qorTSQLParser_Routines.cpp) -------------------------------
  // A function's result after RETURNS: [@name] TABLE [(elements)] or a data
  // type, added to aPrc's results (unless the function returns a table).
  void ReadRoutineResult(TPrcData* aPrc, std::unique_ptr<TFldData> aResult);
  // One statement of the batch loop, begun at aBefore, and the semicolons
  // after it; a statement that read nothing is passed.
  void ParseBatchStatement(std::int32_t aBefore);

  // ---- the table, routine and driver reader's public block --------------------------------
  // The parameters of a routine, perhaps in parentheses, and the RETURNS
  // clause (qorTSQLParser_Routines.cpp); the dialect's ReadParamType and
  // ReadDefaultValue read a parameter's type and default value.
  void ReadRoutineParams(TPrcData* aPrc);
  // ;number after a procedure's name: its group number into aPrc. A
  // semicolon no number follows ends the statement and stays unread.
  void ReadGroupNumber(TPrcData& aPrc);
  // The type a word names (DOUBLE, CURSOR and TABLE are reserved words): one
  // of the words both servers know or of the dialect's OwnTypeWords;
  // iftUnknown for any other (qorTSQLParser_Table.cpp).
  TDBFieldType FieldTypeOfWord();
  // LOCK {DATAROWS | DATAPAGES | ALLPAGES} of CREATE TABLE, read up to the
  // scheme's word, which stays current; False, reading nothing, where no
  // LOCK stands.
  bool ReadLockScheme();
  // From AS on: the expression of a computed column, its text into aFld's
  // body; aOwner owns what the expression names.
  void ReadComputedBody(TFldData& aFld, TDbObj* aOwner);
  // After a type word read as TIMESTAMP: when a name follows, the word
  // (aWord) named the column and its type is read after it. True when so.
  bool ReadTypeAfterTimestampName(TFldData& aFld, const std::string& aWord, bool aAdd);
  // The precision or length in parentheses after a type's word(s); FLOAT's
  // precision as the server keeps it.
  void ReadTypeSize(TFldData& aFld);
  // A column's attributes after its type, in any order: DEFAULT,
  // constraints, [NOT] NULL, IDENTITY, ROWGUIDCOL and COLLATE.
  void ReadColumnAttributes(TFldData& aFld, bool aAdd);
  // WITH {CHECK | NOCHECK} ADD constraint {, constraint} of ALTER TABLE;
  // aReadOne reads one constraint with the two flags, False at a symbol
  // that begins none (reported).
  void ReadWithCheckConstraints(const std::function<bool(bool aCheck, bool aNoCheck)>& aReadOne);
  // ---- end of the table, routine and driver reader's public block -------------------------

  // ---- grants (qorTSQLParser_Grants.cpp) ------------------------------------------------
  // The privileges of GRANT, REVOKE or DENY, then their columns in
  // parentheses into aColumns (when given).
  TGrantPrivilegeSet ReadPrivileges(std::vector<std::string>* aColumns);

  // ---- conditions and queries (qorTSQLParser_Expr.cpp) ---------------------------------
  // LIKE x [ESCAPE y], BETWEEN x AND y, STARTING [WITH] x or CONTAINING x
  // after an operand; False, reading nothing, at any other word.
  bool ReadPatternOrRange(TDbObj* aObj);
  // [ALL | DISTINCT] [TOP value [PERCENT] [WITH TIES]] after SELECT.
  void ReadSelectHead(TDbObj* aObj);
  // [FROM] source {, source}: the table sources of a FROM clause.
  void ReadFromClause(TDbObj* aObj);

  // ---- expressions, queries and statements (the expression reader's own block) ----------
  // (qorTSQLParser_Expr.cpp, _Query.cpp, qorTSQLParser.cpp)
  // The factors both servers read alike: a signed or inverted factor,
  // {FN factor}, CONVERT(type, value [, style]), COALESCE(a, ...) and
  // CURRENT OF [GLOBAL] cursor. False, reading nothing, at any other symbol.
  bool ReadCommonFactor(TDbObj* aObj);
  // UPDATE(column) of a trigger, from the word UPDATE on; False when no
  // parenthesis follows the word, which is then read and the statement the
  // dialect's to read.
  bool ReadUpdatedColumnTest(TDbObj* aObj);
  // COMPUTE clauses, each [BY values] (qorTSQLParser_Query.cpp); nothing
  // where no COMPUTE stands.
  void ReadComputeClause(TDbObj* aObj);
  // The statement fields of a report emptied, before a statement is read.
  void ClearStatementFields();
  // After COMMIT or ROLLBACK (read here): WORK, or TRAN [name].
  void ReadTransactionWord();
  // The model's columns linked to the user types, rules and defaults they
  // name (qorTSQLParser_Routines.cpp).
  void LinkColumnDependencies();
  // TRANSACTION ISOLATION LEVEL level of SET, at TRAN (qorTSQLParser.cpp).
  void ReadIsolationLevel();
  // ---- end of the expression reader's block ---------------------------------------------

  // ---- queries and control of flow (the query and flow readers' block) ------------------
  // (qorTSQLParser_Query.cpp, _Expr.cpp, _Flow.cpp)
  // [NOT] comparison {AND | OR comparison}: a search condition; the
  // dialect's ReadComparison reads each operand.
  void ReadExpression(TDbObj* aObj);
  // term {+ | - | || term}; the dialect's ReadTerm reads each term.
  void ReadSimpleExpression(TDbObj* aObj);
  // WHERE condition, or WHERE CURRENT OF cursor where the dialect reads it.
  void ReadWhereClause(TDbObj* aObj);
  // GROUP BY [ALL] values [WITH CUBE | WITH ROLLUP], at GROUP.
  void ReadGroupByClause(TDbObj* aObj);
  // OPTION (hint, ...), at OPTION; the dialect's ReadOwnQueryHint reads the
  // hints only it knows.
  void ReadOptionClause(TDbObj* aObj);
  // The joins after a table source: [INNER | {LEFT | RIGHT | FULL} [OUTER]
  // | CROSS] JOIN source [ON condition] ...
  void ReadJoins(TDbObj* aObj);
  // The arguments of a rowset function (OPENQUERY, OPENROWSET ...), from its
  // word to its closing parenthesis.
  void ReadRowsetArguments(TDbObj* aObj);
  // OPENXML's WITH (column type ['pattern'], ...), at WITH.
  void ReadOpenXmlColumns();
  // ") [AS] [alias] [(columns)]" after a derived table's query or source.
  void ReadDerivedTableAlias(TDbObj* aObj);
  // value [= value] [[AS] alias] [ASC | DESC], ...: a select list, the
  // values of a row or call, the keys of ORDER BY; "*" stands for a value.
  void ReadExpressionList(TDbObj* aObj);
  // After IN, EXISTS, ANY or SOME: "(" a query or a list ")".
  void ReadQueryOrList(TDbObj* aObj);
  // IS [NOT] NULL or IS [NOT] DISTINCT FROM value, at IS.
  void ReadIsTest(TDbObj* aObj);
  // VALUES (list) [, (list)] ..., at VALUES.
  void ReadValuesRows(TDbObj* aObj);
  // The rows an INSERT adds: VALUES, a query, EXECUTE or DEFAULT VALUES.
  void ReadInsertSource(TDbObj* aObj);
  // READ ONLY or UPDATE [OF columns] after a cursor's FOR; False, reading
  // nothing, at any other symbol.
  bool ReadCursorUpdatability(TDbObj* aObj);
  // RAISERROR [(] arguments [)] [WITH option, ...].
  void ParseRaiseError(TDbObj* aObj);
  // aRead, run as a level of nesting where aNested (given up, reading
  // nothing, where the text nests too deeply).
  template <bool aNested, class TRead>
  void ReadNested(TRead&& aRead) {
    if constexpr (aNested) {
      TNesting nesting(*this);
      if (!nesting.Ok()) return;
      aRead();
    } else {
      aRead();
    }
  }
  // ---- end of the query and flow readers' block -----------------------------------------

  // ---- control of flow (qorTSQLParser_Expr.cpp) -----------------------------------------
  // The arguments of SETUSER after its word: [user {, value}] [WITH NORESET].
  void ReadSetUserArguments(TDbObj* aObj);

  // Messages on a stored object's text name the object.
  void ErrMsg(const std::string& msg) override;

  // The statement fields of the current statement's report.
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stOwnName;

 protected:
  // The scanner's pieces both dialects read alike; each returns True when it
  // made the current symbol.
  // The start of every symbol: its position noted, then the end of the text
  // or a GO line (with its repeat count) read as the symbol.
  bool ScanOpening();
  // "!=", "!<", "!>" (blanks may stand after the "!"); a lone "!" is an error.
  void ScanBang();
  // A GO line (with its repeat count) at the current character.
  bool ScanGoLine();
  // 0x...: a binary literal, its bytes two hexadecimal digits to a byte.
  bool ScanBinaryLiteral();
  // "*", "*=", "=", "=*", "==" (blanks may stand between the characters).
  void ScanStarOrEqual();
  // A word, an N'' string or a money literal at a letter, @, $ or _.
  bool ScanWord();
  void SkipBlanksAfter() {
    while (IsBlank(PeekCh())) NextCh();
  }

  // ---- the table, routine and driver reader's block -------------------------------------
  // (qorTSQLParser.cpp, _Table.cpp, _Objects.cpp, _Routines.cpp, _Grants.cpp)
  // What a dialect's constructor does first: its database type, the GO
  // terminator, its reserved words and nested comments.
  void InitTSQLParser(TDatabaseType aType);
  // The symbols both scanners make alike: ScanOpening, "!", "*", "=", "::",
  // binary literals and words (with N'' strings and money literals). True
  // when the symbol is made; a quote only marks its string as no N'' one.
  bool ScanSharedSymbol();
  // CREATE [CLUSTERED | NONCLUSTERED] INDEX, from the word after CREATE on.
  void ParseCreateIndexAtWord();
  // The kind of object DROP names at the current symbol, for the kinds both
  // servers drop (a user's kind stays dboUnknown): False, reading nothing
  // and aKind untouched, at any other symbol.
  bool ReadDropKind(TDbObject& aKind) const;
  // GRANT OPTION FOR after REVOKE, where GRANT stands (qorTSQLParser_Grants.cpp).
  void ReadGrantOptionFor();
  // The column being read has said NULL or NOT NULL itself (ASE gives one
  // that has not its default nullability).
  bool fColumnNullWord = false;
  // ---- end of the table, routine and driver reader's block ------------------------------

  TObject* fStatement = nullptr;  // what the statement handler returned last
  TDbObj* ParsedObj = nullptr;    // the object whose stored text is read
  bool fQuotedIdent = false;
  // AfterScan has run on the current symbol.
  bool fAfterScanDone = false;
  // How many statements the current batch has held before the current one.
  int fBatchStatements = 0;
  // At a lone word that ends its batch and begins a statement's word (C,
  // CREAT, ALT): a script cut short, not a call of a procedure without EXEC.
  bool IsCutStatementWord();

 private:
  TDialect& Self() { return static_cast<TDialect&>(*this); }
  const TDialect& Self() const { return static_cast<const TDialect&>(*this); }
};

}  // namespace qor
