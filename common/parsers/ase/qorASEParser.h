// The Sybase ASE (Transact-SQL) script parser. Reads scripts as ddlgen and
// people write them: batches ended by a go line, names in brackets (and in
// double quotes while QUOTED_IDENTIFIER is on), #temporary tables, N''
// strings, 0x binary literals, nested block comments, the old outer-join
// operators, names of up to four parts. Tables, indexes, views, routines,
// triggers, rules, defaults, user types, logins, users, roles and grants
// become the model, each kind read by its topic file; bodies are read
// statement by statement to be checked and kept as written; the statements
// of databases and devices are checked and build nothing.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorResWords.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

class TDefData;
class TRulData;
class TTrgData;
class TViwData;

class TASEParser : public TTSQLParser<TASEParser> {
 public:
  // Where ASE reads the shared Transact-SQL rules its own way: no word
  // reserved by the server names a part after a dot, names fold case with
  // or without a model, a foreign key has no SET NULL or SET DEFAULT, and
  // the columns of a privilege are names; a stray "!" is reported by the
  // character after it; an isolation level may be its number. In queries a
  // string may be an alias after AS, a missing JOIN is reported with the
  // symbol found, the parentheses after JOIN are the join's own, an INSERT
  // naming no source stays on the statement's end, and lists of values and
  // sums count as levels of nesting.
  static constexpr TTSQLReading kReading{.BangNamesNextChar = true,
                                         .PrivilegeColumnsAsNames = true,
                                         .IsolationLevelNumbers = true,
                                         .UnknownLevelKeepsEnd = true,
                                         .AfterScanBinary = true,
                                         .ParamModeFirst = true,
                                         // ---- the query and flow readers' fields
                                         .NestedExpressionList = true,
                                         .StringAliasAfterAs = true,
                                         .MissingJoinNamesSymbol = true,
                                         .JoinReadsParentheses = true,
                                         .UnknownInsertKeepsEnd = true,
                                         .NestedArithmetic = true};
  static std::span<const TResWordSymb> ResWordTable() { return ASEResWordTable(); }
  // The words of the reserved-word table (EXEC, PROC and TRAN stand for
  // their long forms too) and the symbols the scanner makes of characters.
  static constexpr std::uint8_t syAdd = 30, syAll = 31, syAlter = 32, syAnd = 33, syAny = 34, syAs = 35,
      syAsc = 36, syAuthorization = 37, syBackup = 38, syBegin = 39, syBetween = 40, syBreak = 41, syBrowse = 42,
      syBulk = 43, syBy = 44, syCascade = 45, syCase = 46, syCheck = 47, syCheckpoint = 48, syClose = 49,
      syClustered = 50, syCoalesce = 51, syCollate = 52, syColumn = 53, syCommit = 54, syCompute = 55,
      syConstraint = 56, syContains = 57, syContainstable = 58, syContinue = 59, syConvert = 60, syCreate = 61,
      syCross = 62, syCurrent = 63, syCurrentDate = 64, syCurrentTime = 65, syCurrentTimestamp = 66,
      syCurrentUser = 67, syCursor = 68, syDatabase = 69, syDbcc = 70, syDeallocate = 71, syDeclare = 72,
      syDefault = 73, syDelete = 74, syDeny = 75, syDesc = 76, syDisk = 77, syDistinct = 78, syDistributed = 79,
      syDouble = 80, syDrop = 81, syDummy = 82, syDump = 83, syElse = 84, syEnd = 85, syErrlvl = 86,
      syEscape = 87, syExcept = 88, syExec = 89, syExists = 90, syExit = 91, syFetch = 92, syFile = 93,
      syFillFactor = 94, syFor = 95, syForeign = 96, syFreetext = 97, syFreetexttable = 98, syFrom = 99,
      syFull = 100, syFunction = 101, syGoto = 102, syGrant = 103, syGroup = 104, syHaving = 105,
      syHoldlock = 106, syIdentity = 107, syIdentityInsert = 108, syIdentitycol = 109, syIf = 110, syIn = 111,
      syIndex = 112, syInner = 113, syInsert = 114, syIntersect = 115, syInto = 116, syIs = 117, syJoin = 118,
      syKey = 119, syKill = 120, syLeft = 121, syLike = 122, syLineno = 123, syLoad = 124, syNational = 125,
      syNoCheck = 126, syNonClustered = 127, syNot = 128, syNull = 129, syNullif = 130, syOf = 131, syOff = 132,
      syOffsets = 133, syOn = 134, syOpen = 135, syOpendatasource = 136, syOpenquery = 137, syOpenrowset = 138,
      syOpenxml = 139, syOption = 140, syOr = 141, syOrder = 142, syOuter = 143, syOver = 144, syPercentWord = 145,
      syPlan = 146, syPrecision = 147, syPrimary = 148, syPrint = 149, syProc = 150, syPublic = 151,
      syRaiserror = 152, syRead = 153, syReadtext = 154, syReconfigure = 155, syReferences = 156,
      syReplication = 157, syRestore = 158, syRestrict = 159, syReturn = 160, syRevoke = 161, syRight = 162,
      syRollback = 163, syRowcount = 164, syRowGuidCol = 165, syRule = 166, sySave = 167, sySchema = 168,
      sySelect = 169, sySessionUser = 170, sySet = 171, sySetUser = 172, syShutdown = 173, sySome = 174,
      syStatistics = 175, sySystemUser = 176, syTable = 177, syTextsize = 178, syThen = 179, syTo = 180,
      syTop = 181, syTran = 182, syTrigger = 183, syTruncate = 184, syTsequal = 185, syUnion = 186,
      syUnique = 187, syUpdate = 188, syUpdatetext = 189, syUse = 190, syUser = 191, syValues = 192,
      syVarying = 193, syView = 194, syWaitfor = 195, syWhen = 196, syWhere = 197, syWhile = 198, syWith = 199,
      syWritetext = 200, syLabel = 201, syEndConversation = 202, syDoubleColon = 203, syLBrace = 204,
      syRBrace = 205, syStarEqual = 206, syEqualStar = 207, syNotLess = 208, syNotGreater = 209, syCaret = 210,
      syTilde = 211, syBar = 212;

  explicit TASEParser(TCustomExtract* aExtractor = nullptr);
  ~TASEParser() override;

  std::string ClassName() const override { return "TASEParser"; }


  // ---- scanner and names (qorASEParser.cpp) ---------------------------------------
  void ScanSymbol() override;
  // A string still open at the end of the text is an error at its quote:
  // a quote lost in a script would otherwise swallow the rest of it.
  std::string ReadString() override;
  // Up to four parts (five for an index or column) into the Ident...Name
  // fields; an empty owner stays empty.
  void ReadQualifiedName(TDbObject aKind = TDbObject::dboUnknown) { ReadObjName(aKind, false); }
  // Up to three parts; only the last is kept.
  void ReadSimpleName(std::string& aName) { aName = ReadUnqualifiedName(); }
  // A name part in the model's case: upper case unless names are compared
  // case-sensitively.
  std::string NameCase(const std::string& aName) const;

  // ---- statement loop and dispatch (qorASEParser_Driver.cpp) -------------------
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  void ParseText() override;
  void ParseBatch();
  bool ParseStatement(TDbObj* aObj);
  bool IsStatementStart() const;
  void ParseCreate(TDbObj* aObj);
  void ParseAlter(TDbObj* aObj);
  // aFollow: the objects dropped leave the model (not so in a routine's body).
  void ParseDrop(bool aFollow);
  void ParseCreateDatabase();
  void ParseAlterDatabase();
  // The devices of a database's data or log, with their sizes.
  void ParseDeviceList();
  // ON, LOG ON, WITH and FOR of CREATE and ALTER DATABASE.
  void ParseDatabaseClauses();
  void ParseDisk(TDbObj* aObj);
  void ParseCreateStatistics();
  void Link_Depend() override;
  // The text a live database keeps of a rule, default, view, routine or
  // trigger, read into that same object; an index's one column text split
  // into its columns; a check's condition out of its stored text.
  void ParseObjText(TDbObj* aObj);
  void ParseObjTxt(TDbObj* aObj) override { ParseObjText(aObj); }

  // ---- tables, columns, constraints (qorASEParser_Table.cpp) --------------------
  // LOCK, WITH storage options and ON segment after a table's elements.
  void ReadTableClauses(TTblData& aTable);
  void ReadColumnDef(TTblData* aTable, bool aAdd);
  // The type words of ASE alone (FieldTypeOfWord knows the shared ones).
  static std::span<const TTSQLTypeWord> OwnTypeWords();
  void ReadDataType(TFldData* aColumn, bool aAdd, bool aAllowAs);
  std::string ParseDefaultExpr();
  // (MAX) of a character or binary type asks for no server version here.
  void MaxLengthRead() {}
  void ReadConstraintClause(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTable);
  // The segment of an ON clause; empty without one, for the default segment
  // and where the options leave segments out.
  std::string ParseFileGroup();
  void ParseAlterTable();

  // ---- expressions, queries, message functions (qorASEParser_Expr.cpp) ----------
  void ReadComparison(TDbObj* aObj);
  void ParsePrimary(TDbObj* aObj);
  void ReadTerm(TDbObj* aObj);
  void ReadFactor(TDbObj* aObj);
  bool CanStartExpression() const;
  void ParseSelect(TDbObj* aObj);
  // "=" between a value and the value it takes in a list.
  bool IsAssignOp() const { return Sy == syEqual; }
  // ASE knows no query hint beyond the shared ones.
  bool ReadOwnQueryHint(TDbObj*) { return false; }
  void ReadTableSource(TDbObj* aObj);
  void ParseHaving(TDbObj* aObj);
  void ParseOrderBy(TDbObj* aObj);
  bool ParseTableHints(TDbObj* aObj);
  void ParseMsgConsume(TDbObj* aObj);
  void ParseMsgPublish(TDbObj* aObj);
  void ParseMsgRecv(TDbObj* aObj);
  void ParseMsgSend(TDbObj* aObj);

  // ---- indexes, views, procedures, functions, triggers (qorASEParser_Routines.cpp)
  void ParseCreateIndex(bool aUnique, bool aClustered);
  // The WITH options of an index; aFillFactor, when given, gets FILLFACTOR.
  void ParseIndexOptions(TIndexOptions* aOptions, std::int32_t* aFillFactor);
  void ParseCreateView(TViwData* aView = nullptr);
  // A parameter's type.
  void ReadParamType(TFldData& aParam);
  // The value after a column's DEFAULT or a parameter's "=", its text.
  std::string ReadDefaultValue(TFldData& aOwner);
  // A column's DEFAULT and COLLATE ask for nothing more here.
  void ColumnDefaultRead(TFldData& /*aFld*/, TTblData* /*aTable*/, bool /*aAdd*/) {}
  void ColumnCollationRead(TFldData& /*aFld*/) {}
  // The clauses of a Java routine and of the SQL routines' standard form.
  void ParseRoutineClauses(TPrcData* aProc);
  // The statements of a body up to the first symbol that begins none.
  void ParseBodyStatements(TDbObj* aObj);
  // A given routine or trigger (a stored text read back) is filled, not added.
  void ParseCreateProc(bool aAlter, bool aFunc, TPrcData* aProc = nullptr);
  void ParseCreateTrigger(bool aAlter, TTrgData* aTrigger = nullptr);

  // ---- rules, defaults, security, procedure calls (qorASEParser_Objects.cpp) ----
  void ParseCreateRule(TRulData* aRule = nullptr);
  void ParseCreateDefault(TDefData* aDefault = nullptr);
  void ParseCreateRole();
  void ParseCreateLogin();
  void ParseExecute(TDbObj* aObj);
  // A procedure called without EXEC or after it, its name read: the system
  // procedures that make or change objects, and the arguments of any other.
  void ParseProcedureCall(const std::string& aName, TDbObj* aObj);
  void ParseAddType();
  // sp_bindrule (aRule) or sp_bindefault.
  void ParseBind(bool aRule);
  void ParseAddLogin();
  void ParseAddUser();
  // sp_dboption: a database option set on or off in the model.
  void ParseDbOption();
  // The last dotted part of a name in a string; aTable the part before it.
  static std::string SplitBindName(const std::string& aText, std::string& aTable);
  // A text given to a procedure aProc to run, read by a parser of its own
  // into the same model.
  void ParseDynamicSql(const std::string& aText, const std::string& aProc);
  // UPDATE and DELETE STATISTICS, TRUNCATE TABLE and VIEW ANY DATABASE in
  // a privilege list; False, reading nothing, at any other word.
  bool ReadOwnPrivilege(TGrantPrivilegeSet& aSet);
  void ParseGrantee(std::string* aUser);
  // GRANT, REVOKE and DENY.
  void ParseGrant();

  // ---- data change, control of flow, SET, utilities (qorASEParser_Flow.cpp) -------
  void ParseFlowStatement(TDbObj* aObj);
  // The statement an IF, ELSE or WHILE governs.
  void ParseFlowBranch(TDbObj* aObj);
  void ParseInsert(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ParseBeginBlock(TDbObj* aObj);
  void ParseDeclare(TDbObj* aObj);
  void ParseCursorDef(TDbObj* aObj);
  void ParseSet(TDbObj* aObj);

 protected:
  bool CaseSensitiveIdentifiers() const;
  // A statement whose reader is not built yet: passed over to the end of its
  // batch with a warning that names it (aWhat, "CREATE INDEX") and its place.
  void PassOver(const std::string& aWhat);
  // The server takes a view, rule or default only alone in its batch: a
  // statement after it is an error at that statement.
  void CheckAloneInBatch(const std::string& aWhat);
  // A scratch column of the model for data types that build nothing.
  std::unique_ptr<TFldData> ScratchColumn();

 private:
  // A body of a routine or trigger is being read.
  bool fInBody = false;
};

}  // namespace qor
