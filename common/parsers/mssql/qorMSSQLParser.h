// The MS SQL Server (T-SQL) script parser. Reads scripts as SQL Server
// Management Studio's "Generate Scripts", migration tools and people write
// them: batches ended by a GO line, names in brackets (and in double quotes
// while QUOTED_IDENTIFIER is on), N'' strings, 0x binary literals, nested
// block comments, compound assignment operators, names of up to four parts
// with dbo as the default owner. Tables, columns, constraints, indexes, user
// types, schemas, sequences, XML schema collections and the database's own
// settings become the model; the security and Service Broker statements are
// read and checked but create nothing. The dialect's word table and quoting
// live in qorResWords.h, its other facts in the dialect traits record.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorResWords.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

class TIdxData;
class TViwData;
class TPrcData;
class TTrgData;
class TRulData;
class TDefData;

class TMSSQLParser : public TTSQLParser<TMSSQLParser> {
 public:
  // Where SQL Server reads the shared Transact-SQL rules its own way; in
  // queries and statements: WHERE CURRENT OF, GROUP BY ALL, OFFSET paging,
  // APPLY and join hints, common table expressions, several VALUES rows,
  // ORDER BY after INSERT's query in parentheses, RAISERROR's comma taken
  // before its check, and DISTINCT as a plain word in IS DISTINCT FROM.
  static constexpr TTSQLReading kReading{.WordsAfterDot = true,
                                         .FoldNamesOnlyWithModel = true,
                                         .ThreePartClears = true,
                                         .Schemas = true,
                                         .TopValueIsFactor = true,
                                         .FKSetActions = true,
                                         .GrantCreateFunction = true,
                                         .PassUnknownPrivilege = true,
                                         .AfterScanDoubleColon = true,
                                         .ParamReadOnly = true,
                                         .TypeWordsUpperCased = true,
                                         .TimePrecision = true,
                                         .SignedIdentity = true,
                                         // ---- the query and flow readers' fields
                                         .WhereCurrentOf = true,
                                         .GroupByAll = true,
                                         .OffsetEndsExpressionList = true,
                                         .JoinHintsAndApply = true,
                                         .QueryOpensWithWith = true,
                                         .ValuesManyRows = true,
                                         .InsertQueryOrdered = true,
                                         .RaiseErrorCommaFirst = true,
                                         .DistinctWordInIsTest = true};
  static std::span<const TResWordSymb> ResWordTable() { return MSSQLResWordTable(); }
  // The words and special symbols of the reserved-word table that the
  // grammar tests by symbol.
  static constexpr std::uint8_t syAdd = 30, syAll = 31, syAlter = 32, syAnd = 33, syAny = 34, syAs = 35,
                                syAsc = 36, syAuthorization = 37, syBackup = 38, syBegin = 39, syBetween = 40,
                                syBreak = 41, syBulk = 43, syBy = 44, syCascade = 45, syCase = 46, syCheck = 47,
                                syCheckpoint = 48, syClose = 49, syClustered = 50, syCoalesce = 51,
                                syCollate = 52, syColumn = 53, syCommit = 54, syConstraint = 56,
                                syContinue = 59, syConvert = 60, syCreate = 61, syCurrent = 63,
                                syCurrentDate = 64, syCurrentTime = 65, syCurrentTimestamp = 66,
                                syCurrentUser = 67, syCursor = 68, syDatabase = 69, syDbcc = 70,
                                syDeallocate = 71, syDeclare = 72, syDefault = 73, syDelete = 74, syDeny = 75,
                                syDesc = 76, syDistinct = 78, syDouble = 80, syDrop = 81, syDump = 82,
                                syElse = 83, syEnd = 84, syEscape = 86, syExec = 88, syExists = 89,
                                syFetch = 91, syFile = 92, syFillFactor = 93, syFor = 94, syForeign = 95,
                                syFrom = 98, syFull = 99, syFunction = 100, syGoto = 101, syGrant = 102,
                                syIdentity = 106, syIdentityInsert = 107, syIf = 109, syIn = 110, syIndex = 111, syInsert = 113,
                                syIs = 116, syKey = 118, syLeft = 120, syLike = 121, syNoCheck = 125,
                                syNonClustered = 126, syNot = 127, syNull = 128, syNullIf = 129, syOf = 130,
                                syOff = 131, syOn = 133, syOpen = 134, syOr = 140, syOrder = 141, syOver = 143,
                                syPrecision = 146, syPrimary = 147, syPrint = 148, syProc = 149,
                                syRaiserror = 151, syReadText = 153, syReconfigure = 154, syReferences = 155,
                                syReplication = 156, syRestore = 157, syReturn = 159, syRevoke = 160,
                                syRight = 161, syRollback = 162, syRowCount = 163, syRowGuidCol = 164, syRule = 165, sySave = 166,
                                sySchema = 167, sySelect = 168, sySet = 170, sySetUser = 171, syShutdown = 172,
                                sySome = 173, syStatistics = 174, sySystemUser = 175, syTable = 176, syTextSize = 177,
                                syThen = 178, syTran = 181, syTrigger = 182, syTruncate = 183, syUnique = 186,
                                syUpdate = 187, syUpdateText = 188, syUse = 189, syUser = 190, syValues = 191,
                                syVarying = 192, syView = 193, syWaitFor = 194, syWhen = 195, syWhere = 196,
                                syWhile = 197, syWith = 198, syLabel = 200, syEndConversation = 201,
                                syDoubleColon = 202, syLBrace = 203, syRBrace = 204, syStarEqual = 205,
                                syEqualStar = 206, syNotLess = 207, syNotGreater = 208, syCaret = 209,
                                syTilde = 210, syBar = 211, syPlusAssign = 212, syMinusAssign = 213,
                                syDivAssign = 214, syModAssign = 215, syAndAssign = 216, syOrAssign = 217,
                                syXorAssign = 218;
  static constexpr std::uint8_t syBrowse = 42, syCompute = 55, syContainsTable = 58, syCross = 62,
                                syDisk = 77, syDistributed = 79, syExcept = 87, syFreeText = 96,
                                syFreeTextTable = 97, syGroup = 103, syHaving = 104, syHoldLock = 105,
                                syInner = 112, syIntersect = 114, syInto = 115, syJoin = 117, syKill = 119,
                                syOpenDataSource = 135, syOpenQuery = 136, syOpenRowset = 137, syOpenXml = 138,
                                syOption = 139, syOuter = 142, syPercentWord = 144, syPlan = 145, syPublic = 150,
                                syRead = 152, syTo = 179, syTop = 180, syUnion = 185, syWriteText = 199;

  explicit TMSSQLParser(TCustomExtract* aExtractor = nullptr);
  ~TMSSQLParser() override;

  std::string ClassName() const override { return "TMSSQLParser"; }

  // True: bodies are read statement by statement; False: taken as raw text
  // up to the next GO line, and every script-level statement is reported.
  bool ParseBody = true;

  // ---- scanner ---------------------------------------------------------------
  void ScanSymbol() override;
  // A quote the text never closes is an error: a last batch without GO is
  // read, and one cut inside a literal must not be.
  std::string ReadString() override;
  bool SkipComment() override;
  // The current character is the G of a line that holds the word GO.
  bool IsGoLine();
  // The raw text from the current character up to the next GO line (or the
  // end of the text); the GO line is then read as the next symbol.
  std::string ReadToGo();
  // "=", or one of the compound assignments the model's server version knows.
  bool IsAssignOp() const;

  // ---- driver --------------------------------------------------------------------
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The batch loop.
  void ParseText() override;
  void ParseBatch();
  // One statement at the current symbol; False when none starts here.
  bool ParseStatement(TDbObj* aObj);
  bool IsStatementStart() const;
  // The symbol after the current one is "::" (OBJECT::name, SCHEMA::name).
  bool NextIsDoubleColon();
  void ParseCreate(TDbObj* aObj);
  void ParseAlter(TDbObj* aObj);
  // aFollow: the objects dropped leave the model (not so in a routine's body).
  void ParseDrop(bool aFollow);
  // At a word of a statement that begins with no reserved word (MERGE, SEND ...).
  bool IsStatementWord();

  // ---- object texts and dependency linking ---------------------------------------------
  // The body pass after a script: views, then routines, then triggers.
  void ParseObjBodies();
  // A view's stored body: its tables and columns become its dependencies.
  void ParseObjBody(TDbObj* aObj) override;
  // Re-reads an object whose definition a live database stored in its Text.
  void ParseObjText(TDbObj* aObj);
  // A column list stored as one line becomes one entry per column.
  void SplitColumnText(TOwnedNamedList<TFldData>& aList);
  void Link_Depend() override;

  // ---- views, routines, triggers, rules, defaults ------------------------------------------
  void ParseCreateView(TViwData* aView);
  void ParseCreateRoutine(TPrcData* aPrc, bool aAlter, bool aFunc);
  // A parameter's type.
  void ReadParamType(TFldData& aParam);
  // The value after a column's DEFAULT or a parameter's "=", its text.
  std::string ReadDefaultValue(TFldData& aOwner);
  void ReadRoutineBody(TPrcData* aPrc, bool aAlter, bool aFunc);
  // The statements of a body up to the end of its batch, aObj their owner.
  void ReadBodyStatements(TDbObj* aObj);
  void ParseCreateTrigger(TTrgData* aTrg, bool aAlter);
  void ParseCreateRule(TRulData* aRule);
  void ParseCreateDefault(TDefData* aDefault);

  // ---- system procedures, grants -----------------------------------------------------------
  // The system procedures that build or change objects; False for any other.
  bool ParseSystemProcedure(const std::string& aProc, TDbObj* aObj);
  void ParseAddType();
  void ParseDropType();
  // DROP TYPE and sp_droptype: the user type of that name (aSchema empty:
  // of any schema) leaves the model.
  void DropTypeFromModel(const std::string& aSchema, const std::string& aName);
  // sp_rename of a table, column, index, view, routine or constraint.
  void ParseRename();
  void ParseBindRule();
  void ParseBindDefault();
  // sp_unbindrule and sp_unbindefault of a column or user type.
  void ParseUnbind(bool aRule);
  // The arguments of sp_bindrule and sp_bindefault, and the statement fields.
  void ReadBindingArguments(std::string& aBound, std::string& aTable, std::string& aTarget);
  // A binding procedure's value, quoted, N'' or a bare (dotted) name as old
  // scripts write it; False, reading nothing, when none stands here.
  bool ReadBindingValue(std::string& aValue);
  TFldData* BoundColumn(const std::string& aTable, const std::string& aTarget) const;
  void ParseAddMessage();
  void ParseDbOption();
  void ParseExecuteSql(TDbObj* aObj);
  void ParseAddExtendedProperty();
  void ParseGrant();
  void ParseRevoke();
  void ParseDeny();
  // CONNECT, VIEW ..., CONTROL, IMPERSONATE, TAKE OWNERSHIP and ALTER in a
  // privilege list; False, reading nothing, at any other word.
  bool ReadOwnPrivilege(TGrantPrivilegeSet& aSet);
  // 'a.b.c': the parts before the last (brackets stripped) and the last.
  // Roles: CREATE ROLE and sp_addrole make one, sp_addrolemember and
  // ALTER ROLE ... ADD MEMBER give a user of the script a role.
  void ParseAddRoleCall(bool aMember);
  void AddRole(const std::string& aName);
  void AddRoleMember(const std::string& aRole, const std::string& aMember);
  static void SplitDottedName(const std::string& aText, std::string& aBefore, std::string& aLast);
  static std::string StripBrackets(const std::string& aPart);

  // ---- queries and DML -----------------------------------------------------------------------
  void ParseSelect(TDbObj* aObj);
  void ReadQueryExpression(TDbObj* aObj);
  void ReadQuerySpecification(TDbObj* aObj);
  void ReadTableSource(TDbObj* aObj);
  void ReadTableAlias();
  void SkipTemplatePlaceholder();
  bool ReadTableHints(TDbObj* aObj);
  void ReadOrderByClause(TDbObj* aObj);
  void ReadForClause(TDbObj* aObj);
  void ReadForXmlDirectives();
  // MAXRECURSION, USE PLAN, RECOMPILE and OPTIMIZE FOR in OPTION (...);
  // False, reading nothing, at any other word.
  bool ReadOwnQueryHint(TDbObj* aObj);
  void ParseWithClause(TDbObj* aObj);
  void ParseInsert(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ReadSetList(TDbObj* aObj);
  void ParseDelete(TDbObj* aObj);
  void ParseMerge(TDbObj* aObj);
  // [OUTPUT list [INTO target [(columns)]]] of INSERT, UPDATE, DELETE, MERGE.
  void ReadOutputClause(TDbObj* aObj);

  // ---- control flow and other statements --------------------------------------------------
  void ParseIf(TDbObj* aObj);
  void ParseWhile(TDbObj* aObj);
  void ParseBegin(TDbObj* aObj);
  void ParseReturn(TDbObj* aObj);
  void ParseDeclare(TDbObj* aObj);
  void ReadCursorDefinition(TDbObj* aObj);
  void ParseFetch(TDbObj* aObj);
  void ParseExecute(TDbObj* aObj);
  void ReadArgumentList(TDbObj* aObj);
  void ParseWaitFor(TDbObj* aObj);
  void ParseBackup(TDbObj* aObj);
  void ReadBackupDevice(TDbObj* aObj);
  void ReadBackupOptions(TDbObj* aObj);
  void ParseRestore(TDbObj* aObj);
  void ParseConsoleCommand();
  void ParseUpdateText(TDbObj* aObj);
  void ParseReadText(TDbObj* aObj);
  void ParseSetUser(TDbObj* aObj);
  void ParseSend(TDbObj* aObj);
  void ParseReceive(TDbObj* aObj);
  void ParseEndConversation(TDbObj* aObj);
  void ParseEnableTrigger();
  // THROW [number, message, state].
  void ParseThrow(TDbObj* aObj);

  // ---- tables and columns ------------------------------------------------------------
  // LOCK and ON filegroup after a table's elements.
  void ReadTableClauses(TTblData& aTable);
  void ReadColumnDef(TTblData* aTbl, bool aAdd);
  void ReadDataType(TFldData* aFld, bool aAdd, bool aComputed);
  // The type words of SQL Server alone (FieldTypeOfWord knows the shared ones).
  static std::span<const TTSQLTypeWord> OwnTypeWords();
  // A column's DEFAULT becomes a default constraint of its own; a column's
  // collation that is the server's is none of its own.
  void ColumnDefaultRead(TFldData& aFld, TTblData* aTable, bool aAdd);
  void ColumnCollationRead(TFldData& aFld);
  std::string ReadDefaultText(TDbObj* aOwner);
  // (MAX) of a character or binary type needs SQL Server 2005.
  void MaxLengthRead();
  // The filegroup of an ON clause (and a TEXTIMAGE_ON clause, skipped);
  // empty without one.
  std::string ReadFileGroup();

  // ---- constraints, XML indexes, ALTER TABLE ----------------------------------------
  void ReadConstraintClause(bool aAdd, std::unique_ptr<TCtrData> aCtr, TTblData* aTbl);
  void ReadIndexOptions(TIndexOptions* aOptions);
  // An index option the model has no field for, written with the value
  // the server takes without it (OPTIMIZE_FOR_SEQUENTIAL_KEY = OFF,
  // DATA_COMPRESSION = NONE): read when it stands here.
  bool IsDefaultOnlyOption();
  void ParseCreateXmlIndex();
  // name ON table (columns) [INCLUDE (columns)]: what every index statement begins with.
  void ReadIndexHead(TIdxData* aIdx);
  void ParseAlterTable(TDbObj* aObj);

  // ---- server-level, security and Service Broker DDL -------------------------------
  void ParseCreateIndex(bool aUnique, bool aClustered);
  void ParseCreateFullTextIndex();
  void ReadFullTextIndexOptions(TIdxData* aIdx);
  void ParseCreateFullTextCatalog();
  void ParseCreateType();
  void ParseCreateSchema();
  void ParseCreateSequence();
  // ALTER INDEX, CREATE SYNONYM and partition functions and schemes: read
  // and passed over with a warning, the model has no place for them.
  void ParsePassedOver(const std::string& aWhat, bool aOnTable);
  void ParseCreateXml();
  void ParseCreateDatabase(TDbObj* aObj);
  void ReadDatabaseFiles();
  void ParseAlterDatabase();
  void ParseCreateAssembly(TDbObj* aObj);
  void ReadAssemblyClauses(TDbObj* aObj);
  void ParseCreateMessageType();
  void ParseCreateCertificate(TDbObj* aObj);
  void ParseAlterCertificate(TDbObj* aObj);
  void ReadPrivateKeyItems(TDbObj* aObj);
  void ParseCreateContract();
  void ParseCreateQueue(TDbObj* aObj, bool aAlter);
  void ParseCreateService();
  void ParseCreateLogin(TDbObj* aObj);
  void ReadLoginOptions(TDbObj* aObj);
  void ParseAlterLogin();
  void ParseCreateUser();
  void ParseAlterRole();

  // ---- expressions and conditions -------------------------------------------------------
  bool CanStartExpression() const;
  void ReadComparison(TDbObj* aObj);
  void ReadConditionFactor(TDbObj* aObj);
  void ReadTerm(TDbObj* aObj);
  void ReadFactor(TDbObj* aObj);
  bool IsPredicateWord();
  void ReadPredicate(TDbObj* aObj);
  // The arguments and further members after a CLR type's member name.
  void ReadMemberCallTail(TDbObj* aObj);
  void ReadOverClause(TDbObj* aObj);

 protected:
  friend class TTSQLParser<TMSSQLParser>;
  bool CaseSensitiveIdentifiers() const;
  // A name part in the model's case: upper case unless names are compared
  // case-sensitively.
  std::string NameCase(const std::string& aName) const;
  TMSSQLServerVersionType ServerVersion() const;
  // Raises the model's server version to one the script's syntax shows.
  void ShowsVersion(TMSSQLServerVersionType aVersion);
  // A query where the statements and expressions of routine bodies would
  // read it: passed over with what it holds, up to the closing parenthesis
  // of the level it stands in, or to the end of the batch.
  void SkipQuery();
  // [AUTHORIZATION owner]: the owner of an object the model does not hold.
  void SkipAuthorization();
  // Passes over the rest of the batch.
  void SkipBatch();
  // SET options and variables; aObj owns what an assigned value uses.
  void ParseSet(TDbObj* aObj = nullptr);
  // "ON" or "OFF" after "=": True for ON; anything else is an error.
  bool ReadOnOff();

 private:
  // The kind of a CREATE the server takes only alone in its batch (a view,
  // rule or default), which no statement may follow before the next GO.
  std::string fBatchAlone;
  // A CREATE or ALTER of a view, routine, trigger, rule or default (aWhat,
  // "CREATE VIEW") begins its batch, as the server requires; a view,
  // rule or default is then alone in it (aAlone).
  void CheckBatchStart(const std::string& aWhat, bool aAlone);
  // Passes over the clauses of a statement the model has no place for, up
  // to its end or the keyword of the next statement.
  void SkipClauses();
};

}  // namespace qor
