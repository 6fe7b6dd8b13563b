// The MySQL script parser. Reads MySQL and MariaDB DDL scripts as the dump
// tools and SHOW CREATE write them: statements ended by ";" or by a
// terminator chosen with DELIMITER, names in back-ticks, "#" comments, "@"
// and "@@" variables, "_charset" introducers, and versioned comments
// ("/*!50003 ... */", "/*M!100100 ... */") whose content is read as text when
// the server version allows it. The dialect's word table and quoting live in
// qorResWords.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorResWords.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

class TIdxData;
struct TMySQLTypeName;
class TPrcData;
class TTrgData;
class TViwData;

class TMySQLParser : public TCustomSQLParser {
 public:
  // The words of the reserved-word table the grammar tests by symbol.
  static constexpr std::uint8_t syAdd = 30, syAlter = 31, syAs = 32, syBigInt = 33, syBinary = 34, syBit = 35,
                                syTinyInt = 36, syBlob = 37, syCall = 38, syCascade = 39, syChar = 40, syCollate = 41,
                                syConstraint = 42, syCreate = 43, syDatabase = 44,
                                syCharsetIntro = MySQLCharsetIntroducerSymbol, syDate = 46, syDateTime = 47,
                                syDecimal = 48, syDefault = 49, syDelete = 50, syDouble = 51, syDrop = 52,
                                syEnum = 53, syExists = 54, syFloat = 55, syForeign = 56, syFrom = 57,
                                syFullText = 58, syIf = 59, syIndex = 60, syInsert = 61, syInt = 62, syInto = 63,
                                syKey = 64, syLongBlob = 65, syLongText = 66, syMediumBlob = 67, syMediumInt = 68,
                                syMediumText = 69, syNational = 70, syNot = 71, syNull = 72, syNumeric = 73,
                                syOn = 74, syOr = 75, syPrecision = 76, syPrimary = 77, syReal = 78,
                                syReferences = 79, syReplace = 80, syRestrict = 81, sySet = 82, sySelect = 83,
                                sySmallInt = 84, sySpatial = 85, sySql = 86, syTable = 87, syTemporary = 88,
                                syText = 89, syTime = 90, syTinyBlob = 91, syTinyText = 92, syUpdate = 93,
                                syUnique = 94, syUnsigned = 95, syUse = 96, syVarBinary = 97, syVarChar = 98,
                                syYear = 99, syZeroFill = 100;

  // Quoted text: literals in '' and "" (a backslash escapes within them) and
  // names in ``.
  static constexpr TSqlQuotes kMySQLQuotes{"'\"`", "'\""};

  explicit TMySQLParser(TCustomExtract* aExtractor = nullptr);
  ~TMySQLParser() override;

  std::string ClassName() const override { return "TMySQLParser"; }

  // The server options the live-database extractor copies in; the script
  // statements write those of the model.
  TMySQLServerOptions& MySQLServerOptions() { return *fMySQLServerOptions; }

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  // Charset introducers and words; the rest as every SQL dialect.
  void ScanSymbol() override;
  // Back-quoted text is a name; "@" and "@@" join the name that follows.
  void AfterScan() override;
  // "#" comments, versioned comments and the end of one.
  bool SkipComment() override;
  bool ReadComment() override;
  // A run starts outside any versioned comment.
  void ParseFile(const std::string& aFileName, TCustomObjs* aObjs) override;
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The statement loop.
  void ParseText() override;
  // Messages on a stored object's text name the object.
  void ErrMsg(const std::string& msg) override;
  // Re-reads the CREATE text of a table, view or routine (Text) or the body
  // of a trigger (Body).
  void ParseObjTxt(TDbObj* aObj) override;

  // ---- statements -------------------------------------------------------------
  void ParseCreate();
  void ParseDrop();
  // Takes what DROP names out of the model (a table with its keys and indexes).
  void DropFromModel(const std::string& aKind, const std::string& aName);
  void ParseDelimiter();
  void ReadNewDelimiter();
  // The mysql client's commands: by name at the start of a line, and the
  // backslash forms (read by the scanner as the end of a statement).
  bool IsClientCommandWord();
  void ScanClientCommand();
  // The first word of a statement that the server runs and that builds nothing.
  bool IsNoBuildWord();
  // A statement that builds nothing, passed over: said in an information.
  void ClientOnlyInfo(const std::string& aWhat);
  void ParseSet();
  // What a SET assigns: the session's sql_mode, or a user variable that may
  // keep it (a dump's @OLD_SQL_MODE).
  struct TSqlModeTarget {
    bool SqlMode = false;
    bool Global = false;
    std::string Variable;
    std::string Name;  // the session variable's, in upper case
  };
  // An sql_mode as far as this reader can tell it: the mode, unknown unless a
  // literal gave it, and whether a backslash escapes in a literal under it.
  struct TSqlModeValue {
    std::optional<std::string> Mode;
    bool Escapes = true;
  };
  TSqlModeTarget ReadSqlModeTarget();
  // Whether a backslash escapes in a literal under aMode (a list of modes).
  static bool EscapesUnder(std::string_view aMode);
  // Whether '"' quotes a name under aMode: ANSI_QUOTES, or a combination
  // mode that holds it.
  static bool NamesQuotedUnder(std::string_view aMode);
  // The sql_mode a value names, current after "=" (a literal, DEFAULT,
  // @@sql_mode or a variable that kept it), with the number of symbols it
  // spans; none for anything else.
  std::optional<std::pair<TSqlModeValue, int>> SqlModeValue();
  void ResetSqlMode();
  // name = value [, ...] of SET: true when the session's sql_mode was set
  // (aSqlMode: to what). The user variables that keep a mode are noted.
  bool ReadVariables(TSqlModeValue* aSqlMode);
  // A body's raw text up to the terminator, passing over literals, quoted
  // names and comments as the mysql client does.
  // aAtSemicolon: a ";" ends it too (a body that is no compound statement,
  // in a batch the server splits at ";").
  std::string ReadToTerminator(bool aAtSemicolon = false);
  void ParseCreateDatabase();
  // Tables, columns, keys and indexes.
  void ParseCreateTable(TTblData* aTbl);
  void ParseAlterTable();
  // ALTER TABLE ... DROP: of a column, an index or key, the primary key, a
  // foreign key or another constraint; aTbl null for a table the model lacks.
  void ParseAlterDrop(TTblData* aTbl, const std::string& aTable);
  // ALTER TABLE aTable ADD, DROP, REORGANIZE or COALESCE of partitions
  // (aVerb) change the model's partitioning, or are warned about where it
  // cannot follow them; the operations on rows only are passed over. From
  // the word PARTITION on; aTbl null for a table the model lacks.
  void AlterPartitions(TTblData* aTbl, const std::string& aTable, const std::string& aVerb);
  // The text from aStart to the statement's end, as one line: line breaks
  // and runs of blanks outside literals one blank.
  std::string ReadToStatementEnd(std::int32_t aStart);
  void DropColumnFromModel(TTblData* aTbl, const std::string& aColumn);
  // RENAME INDEX: the table's index or unique key aKey under its new name.
  void RenameKeyInModel(TTblData* aTbl, const std::string& aKey, const std::string& aNewName);
  // aKind: PRIMARY, INDEX (KEY), FOREIGN or CONSTRAINT (CHECK).
  void DropKeyFromModel(TTblData* aTbl, const std::string& aKind, const std::string& aName);
  // Reads a column (or a parameter, or a function's result) from its name on.
  std::unique_ptr<TFldData> ReadColumn(TDbObj* aOwner, std::unique_ptr<TFldData> aFld = nullptr);
  // A column's type: its name (in the table of type names) with the words
  // that may follow it, and the length, precision and scale.
  void ReadDataType(TDbObj* aOwner, TFldData* aFld);
  // The type a name read stands for, and the words after the name.
  void ReadTypeName(const TMySQLTypeName& aName, TFldData* aFld);
  void ReadColumnAttributes(TDbObj* aOwner, TFldData* aFld);
  std::string ReadDefault();
  std::string ReadDefaultValue();
  void ReadEnumValues(TFldData* aFld);
  // UNIQUE written in a column, and SERIAL: a unique index of the column's name.
  void AddColumnUniqueIndex(TTblData* aTbl, const TFldData& aFld);
  // aElements: where a list with functional key parts is given back as
  // written; without it such a part is refused. A key's or an index's
  // column takes an object only for a prefix length or an order written
  // (both render by the columns' names, lengths and orders); a view's
  // columns (aColumnObjects) are column objects.
  void ReadIndexColumns(TOwnedNamedList<TFldData>& aList, std::string* aElements = nullptr,
                        bool aColumnObjects = false);
  // USING, COMMENT, KEY_BLOCK_SIZE and visibility after a key's columns.
  void ReadKeyOptions(TDbObj& aKey);
  void ReadTableOptions(TTblData* aTbl);
  // PARTITION BY ... into the table's Partition1, from the word PARTITION on.
  void ReadPartitioning(TTblData* aTbl);
  void ParsePrimaryKey(TTblData* aTbl, TFldData* aFld, std::unique_ptr<TCtrData> aCtr);
  void ParseUnique(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr);
  void ParseKeyIndex(TTblData* aTbl);
  void ParseForeignKey(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr);
  void ParseReferences(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr);
  // aFld: the column a check is written in.
  void ParseCheck(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr, const TFldData* aFld = nullptr);
  void ParseConstraint(TTblData* aTbl);
  // The server's forms of a table's character sets: utf8 is utf8mb3, a
  // collation names its character set, and a column of the table's own
  // character set and collation says nothing of its own.
  void NormalizeCharSets(TTblData* aTbl);
  // A routine's parameters and result likewise: utf8 is utf8mb3, and a
  // set's own collation, which the server writes out, is none.
  static void NormalizeCharSets(TPrcData* aPrc);
  // The index the server makes for a foreign key whose columns no key or
  // index of its table begins with, once a whole script is read.
  void AddForeignKeyIndexes();
  // Each view uses the views its query names, so that they are created first.
  void LinkViews();
  // The server's foreign-key indexes first, the views' links to the views
  // they select from last.
  void Link_Depend() override;
  // aDefaultName names an index the text leaves unnamed (CONSTRAINT x UNIQUE).
  void ParseCreateIndex(TTblData* aTbl, bool aFullText, bool aSpatial, bool aUnique,
                        const std::string& aDefaultName = "");
  // Views, routines and triggers.
  void ParseView(TViwData* aView);
  // aPrc: the routine a stored text is read into; none for a script's CREATE.
  void ParseRoutine(bool aIsProc, TPrcData* aPrc = nullptr);
  void ReadRoutineParams(TPrcData* aPrc);
  void ReadRoutineOptions(TPrcData* aPrc);
  std::string ReadRoutineBody();
  // The DEFINER read and the sql_mode in force, for the routine or trigger
  // being created.
  std::string HeadAsWritten(std::int32_t aStart) const;
  void SetStoredContext(TMySQLStoredContext& aContext) const;
  void ParseTrigger(TTrgData* aTrg);

 protected:
  // Names keep their case only when the model compares them case-sensitively.
  bool CaseSensitiveIdentifiers() const;
  std::string NameCase(const std::string& aName) const;
  // A word the server reads as a name where a name is expected (a column
  // called date or text, written without back-ticks).
  bool IsNameSymbol() const;
  // DEFINER = user[@host], where the user may be a string as well: the
  // definer as DEFINER= takes it, empty for CURRENT_USER.
  std::string SkipDefiner();
  // The sql_mode a routine or trigger created now is stored with: that of
  // SET STATEMENT, else the session's; unknown where the script set none.
  const std::optional<std::string>& CreateSqlMode() const {
    return fStatementSqlMode ? fStatementSqlMode : fSqlMode;
  }
  // A check's condition in one pair of parentheses: MySQL 8 writes it in a
  // second pair. Every pair but the innermost that encloses the whole is dropped.
  static std::string CheckCondition(std::string aCondition);
  // IF [NOT] EXISTS, when it stands here.
  void SkipIfExists(bool aNot);
  // A name, possibly behind its database ("db.name"): the name alone; the
  // database it names is kept in fNameDatabase (empty for none).
  std::string ReadObjectName();
  // The name ReadObjectName read last is another database's than the one
  // the script builds (the first USE names that one, else the first
  // database a name is qualified with): what acts on it is passed over,
  // warned of once per database, since one comparison is one database.
  bool OtherDatabase();
  // Passes the rest of the statement over when OtherDatabase says so.
  bool SkippedOtherDatabase();
  // RENAME TABLE, and the table renamed (ALTER TABLE ... RENAME TO as well).
  void ParseRenameTable();
  // The dump's head promises a closing line: every dump but mysqldump's
  // before its version 10.
  bool DumpPromisesEnd();
  // Key parts whose prefix is as long as their column lose it.
  void DropWholeColumnPrefixes();
  void RenameTableTo(const std::string& aFrom, const std::string& aTo);
  // The text from aStart up to the current symbol, without the end of a
  // versioned comment that closes right before it.
  std::string StatementText(std::int32_t aStart);
  // "(" ... ")" passed over with what it holds; the text between.
  std::string SkipParenthesized();
  void Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation);
  void LogDef(const char* aWhat, const TDbObj& aObj);

  TObject* fStatement = nullptr;  // what the statement handler returned last
  // The current statement was reported; one that builds nothing is reported
  // at its end all the same, so that an executor sends every statement.
  bool fReported = false;
  TDbObj* ParsedObj = nullptr;    // the object whose stored text is read
  // The session's sql_mode as the script set it, that of the SET STATEMENT
  // being read, and the DEFINER of the CREATE being read.
  std::optional<std::string> fSqlMode;
  std::optional<std::string> fStatementSqlMode;
  // The session character set as SET NAMES or SET character_set_client and
  // collation_connection put it, which a view, routine or trigger made in
  // it keeps; unknown (empty) where the script did not say.
  TMySQLClientCharset fCharset;
  // '"' quotes names (the session's mode holds ANSI_QUOTES).
  bool fAnsiQuotes = false;
  std::string fDefiner;
  // The CREATE being read says OR REPLACE: a table of its name is dropped first.
  bool fOrReplace = false;
  std::unique_ptr<TMySQLServerOptions> fMySQLServerOptions;

 private:
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  // True when a versioned comment of that kind and version is read as text.
  bool VersionAllowed(bool aMariaDB, std::int32_t aVersion) const;
  // Open versioned comments whose content is being read as text, and where
  // the last one closed (the index of its "*").
  int fVersionedDepth = 0;
  std::int32_t fVersionedClose = 0;
  // By table, the number of the last foreign key the server named
  // <table>_ibfk_<n>: an unnamed one takes the next.
  std::unordered_map<std::string, int> fForeignKeyNumbers;
  // By user variable, the sql_mode it kept.
  std::unordered_map<std::string, TSqlModeValue> fSavedSqlModes;
  // Under a terminator other than ";" the client sends what it read up to
  // it as one batch, which the server splits at each ";" outside a compound
  // body: fSemicolonEnds while the statement being read is one the server
  // ends there, fBatchOpen once a ";" ended one (a DELIMITER line then is
  // the batch's text, not the client's command), fBatchWarned once the odd
  // terminator was named.
  bool fSemicolonEnds = false;
  bool fBatchOpen = false;
  bool fBatchWarned = false;
  void ResetBatch();
  // The database of the last name read, the one the script builds, the one
  // USE made current, and the other databases warned of.
  std::string fNameDatabase, fHomeDatabase, fCurrentDatabase;
  std::vector<std::string> fOtherDatabases;
  bool SemicolonEnds() const { return fSemicolonEnds && !TermStr().empty() && !TermStr().starts_with(';'); }
};

}  // namespace qor
