// The InterBase/Firebird script parser. Reads DDL scripts the way the
// interactive SQL tool accepts them: statements ended by a changeable
// terminator, with SET, CONNECT, CREATE DATABASE, INPUT and COMMIT mixed into
// the DDL. Callers create TIbExParser (qorIBExParser.h), which parses the
// bodies this class only frames. The dialect's word table and quoting live in
// qorResWords.h.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/ib/qorIBParser_Ahead.h"
#include "model/dialects/qorResWords.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

class TDmnData;
class TExcData;
class TGntData;
class TPrcData;

class TIbParser : public TCustomSQLParser {
 public:
  // Table words the grammar tests by symbol (the numbers of the reserved-word
  // table), and the two symbols only the scanner makes.
  static constexpr std::uint8_t syVarying = 41, syCharsetIntro = 44, syDatabase = 46, syUser = 47,
                                syPassword = 48, syCreate = 49, syAlter = 50, syPrimary = 51, syForeign = 52,
                                syKey = 53, syTable = 54, syNot = 55, syNull = 56, syDefault = 57, syInteger = 58,
                                syFloat = 59, syDouble = 60, syPrecision = 61, sySmallInt = 62, syChar = 63,
                                syCString = 64, syVarChar = 65, syDate = 66, syReal = 67, syTime = 68,
                                syTimeStamp = 69, syDecimal = 70, syNumeric = 71, syBlob = 72, syDecFloat = 73,
                                sySubType = 74, sySegment = 75, sySet = 76, syNames = 77, sySize = 78,
                                syCollate = 79, syUnique = 80, syAdd = 81, syDrop = 82, syConstraint = 83,
                                syDeclare = 84, syExternal = 85, syFunction = 86, syReturns = 87, syIndex = 90,
                                syAsc = 91, syDesc = 92, syOn = 93, syGenerator = 94, syTo = 95, syException = 96,
                                syCommit = 97, syWork = 98, syGlobal = 99, syProcedure = 100, syTrigger = 101,
                                syReferences = 102, syDomain = 103, syAs = 104, syBy = 105, syValue = 106,
                                syInsert = 108, syUpdate = 109, syDelete = 110, syNo = 111, syAction = 112,
                                syCascade = 113, syView = 114, syCheck = 115, syAssign = 116, syGrant = 117,
                                syFor = 118, syActive = 122, syInactive = 123, syRole = 124, syComputed = 125,
                                syDescribe = 126, syDescriptor = 128, syOr = 129, sySelect = 131, syWith = 134,
                                syRevoke = 137, syExecute = 138, syFile = 139, syBigInt = 140, syBoolean = 141,
                                syUsing = 143, syBegin = 145, syEnd = 146, syCurrentTime = 165,
                                syCurrentDate = 166, syCurrentTimeStamp = 167, syInto = 174, syFrom = 175,
                                syOf = 188, syCase = 200, syTemporary = 201, syRows = 203, syPreserve = 205,
                                syRecreate = 206, syType = 209, syStatistics = 213, syBinary = 31,
                                syVarBinary = 32, syNChar = 34, syPageSize = 35, syColumn = 37,
                                syEntryPoint = 88, syModuleName = 89, syFreeIt = 107, syBefore = 119,
                                syAfter = 120, syPosition = 121, syParameter = 127, syAll = 132,
                                syPrivileges = 133, syAdmin = 135, syOption = 136, syIs = 163, syFilter = 43;

  explicit TIbParser(TCustomExtract* aExtractor = nullptr);
  ~TIbParser() override;

  std::string ClassName() const override { return "TIbParser"; }

  // The InterBase/Firebird options of the bound model: the script's server
  // version, dialect, character set and page size live there, not here.
  // Null without a model.
  TIBServerOptions* IBServerOptions() const;

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  // A table word is reserved only when the model's server version reserves it.
  std::uint8_t FindResWord() final;
  // Character-set introducers, hexadecimal literals and ":=" first; quoted
  // text is a name in dialect 3.
  void ScanSymbol() final;
  // Reads the usual symbols (names, words, parentheses, commas and a
  // one-character terminator) in one pass, everything else through the
  // steps below, as the base does. The steps are final, so that the one
  // pass always reads what they would.
  void NextSym() final;
  bool SkipComment() final { return TCustomSQLParser::SkipComment(); }
  bool ReadComment() final { return TCustomSQLParser::ReadComment(); }
  void SkipBlanks() final { TCustomSQLParser::SkipBlanks(); }
  void ReadIdent() final { TCustomSQLParser::ReadIdent(); }
  void AfterScan() final {}
  bool CheckTerm() final { return TCustomSQLParser::CheckTerm(); }
  // The table and column that CREATE TABLE is reading go with the position.
  std::string GetScriptInfo() override;
  // Both start a run: the terminator is ";" again (SET TERM of an earlier run
  // does not leak into this one). ParseScript also switches AutoDDL on and
  // starts in dialect 1.
  void ParseFile(const std::string& aFileName, TCustomObjs* aObjs) override;
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The statement loop; polls TerminateFlag before each statement.
  void ParseText() override;
  std::string QuoteIdent(const std::string& aIdent) override;
  void Link_Depend() override;

  // Reads the body of aObj (a routine, trigger, view, check or computed
  // column) starting at text position aStart (-1: the current character).
  virtual void ReadBody(TDbObj* aObj, std::int32_t aStart);
  // Reads a DEFAULT value and returns its text as written.
  virtual std::string ReadDefault(TDbObj* aObj);

  // ---- state ------------------------------------------------------------------
  std::string TableName;  // the table CREATE TABLE is reading, else empty
  // The CREATE being read is a RECREATE: a table of its name is dropped first.
  bool fRecreate = false;
  std::string FieldName;  // the last column or parameter read
  // The room a new table's column list takes at once: as many columns as
  // the table before had (the tables of a script tend to be alike).
  int fColumnsHint = 16;
  bool AutoDDL = false;   // SET AUTODDL; nothing in the parser reads it
  // Whether and how CREATE TABLE statements of a large script are read
  // ahead on further threads (qorIBParser_Ahead.h).
  TIbAheadSettings AheadSettings;
  // Those the last ParseText found and took over (for tests and measures).
  std::size_t AheadFound = 0, AheadAdopted = 0;
  std::string fPkgIdent, fObjIdent, fFldIdent;
  // What the statement handler returned for the last report.
  TObject* fStatement = nullptr;
  // The parser that reads INPUT files (only with an extractor), and the
  // parser that owns this one when it is such a child.
  TIbParser* ChildParser() const { return fCldParser.get(); }
  TIbParser* OwnParser() const { return fOwnParser; }

  // ---- server-version gates ------------------------------------------------------
  TIBSQLServerVersionType ServerVersion() const;
  // The version whose syntax the reader accepts: the newest Firebird for
  // every Firebird version, the version itself otherwise. The gates below
  // ask it.
  TIBSQLServerVersionType GrammarVersion() const;
  // The limit of names of the grammar's version: a script may come from
  // any Firebird version, so the newest one's.
  TNameLimit NameLimit() const override;
  bool IsFB3or4() const;
  bool IsFB4() const;
  bool IsFB25to4() const;
  bool IsFB20to4() const;
  bool IsAboveFB25() const;
  bool IsAboveFB20() const;
  bool IsYaffil() const;

  // ---- statements (each leaves the scanner after its statement) -----------------
  void ParseStatement();
  void ParseCreate();
  void ParseAlter();
  // Tables, columns, data types and constraints.
  void ParseCreateTable(bool aGlobalTemporary);
  void ParseAlterTable();
  void SkipUncompared(TDbOperation aOperation);
  void ReadAlterColumn(TTblData* aTable, const std::string& aColumn);
  std::unique_ptr<TFldData> ReadColumn(TTblData* aTable, const std::string& aOwnName = {});
  bool IsDataTypeStart();
  void ReadDataType(TFldData* aFld, TDbObj* aDomain);
  void ReadFieldLength(TFldData* aFld);
  void ReadArrayBounds(TFldData* aFld);
  void ReadColumnOptions(TFldData* aFld, bool aDomain);
  // "(a, b, ...)": a column object per name (a view's columns).
  void ReadColumnList(TOwnedNamedList<TFldData>& aList);
  // The same for the columns of a key or an index: names only, as nothing
  // else of a column is said there.
  void ReadColumnNames(TOwnedNamedList<TFldData>& aList);
  // The names of the parenthesized list the scanner stands on, as its text
  // shows them; 0 when it does not tell.
  int CountListedNames() const;
  void ReadConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aFld, TTblData* aTable,
                      const std::string& aTableName);
  void ReadNamedConstraint(TFldData* aFld, TTblData* aTable, const std::string& aTableName);
  // FOREIGN KEY (columns) and the references; gives what ReadReferences gives.
  std::string ReadForeignKey(TTblData* aTable, TCtrData* aCtr);
  void ReadUsingIndex(TCtrData* aCtr);
  void ReadCheckBody(TCtrData* aCtr) { ReadBody(aCtr, -1); }
  // Domains, sequences, exceptions, indexes, views and collations.
  void ParseCreateDomain();
  void ParseAlterDomain();
  void ParseCreateGenerator();
  void ParseAlterSequence();
  void ParseCreateException(TExcData* aExc);
  void ParseAlterException();
  void ParseCreateIndex();
  void ParseAlterIndex();
  void ParseCreateView();
  void ParseCreateCollation();
  // Routines, triggers and external functions.
  void ParseProcedure(bool aFunction, TDbObj* aPackage = nullptr, bool aLocal = false);
  void ReadParams(TPrcData* aPrc);
  void ParsePackage();
  void ParseExecuteBlock();
  void ParseTrigger(bool aAlterForm);
  void ParseExternalFunction();
  void ReadQualifiedIdent();
  // Grants, roles, drops and descriptions.
  void ParseGrant();
  void ParseRevoke();
  void ParseCreateRole();
  void ParseDrop();
  void ParseComment();
  void ParseDescribe();
  // The grant the model keeps (null without a model, or when it was merged
  // into a grant the model already holds, which frees it).
  TGntData* AddGrantToModel(std::unique_ptr<TGntData> aGrant);
  // Files as TCustomSQLParser does, noting the names of the indexes and
  // constraints filed for RemoveConstraintIndexes.
  using TCustomSQLParser::AddObj;
  TDbObj* AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded = true) override;
  // The passes Link_Depend runs around the common linking.
  void LinkGrantTypes();
  void RemoveConstraintIndexes();
  void LinkDomainUsers();
  // Options: SET, CONNECT, CREATE DATABASE and INPUT.
  void ParseSetStatement();
  void ParseDatabaseDecl(bool aCreate);
  void ParseInput();

 protected:
  // The symbol, or the identifier of that word (a table word that the
  // server version does not reserve arrives as an identifier).
  bool IsSymOrWord(std::uint8_t aSy, std::string_view aWord) { return Sy == aSy || IsWord(aWord); }
  // "Skip the terminator": the next symbol when the current one is it.
  void SkipTerminator();
  // Reads symbols up to the terminator (or the end), and reports.
  void SkipToTerminator();
  // The buffer index of the character after the current symbol.
  std::int32_t CurCharPos() const { return AtEnd() ? ix : ix - 1; }
  // A statement whose body runs to an END: skips its header and body up to
  // the terminator that ends it, wherever the terminator stands.
  void SkipRoutineText();
  // Reports a statement through AddStatement into fStatement.
  void Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
              const std::string& aOwnName = {});
  // The terminators of this parser and of its child start over.
  void ResetTerminators();
  // The threads that read ahead may still read text behind the loop.
  std::int32_t TextNeededFrom(std::int32_t aFrom) override;

  // While set, ReadConstraint reports the constraint as a statement of its
  // own (ALTER TABLE ... ADD [CONSTRAINT]); a constraint inside a column or
  // CREATE TABLE is part of the statement around it.
  bool fConstraintIsStatement = false;
  // While ALTER TABLE reads its actions, their reports wait here: the
  // statement is reported once, as its first action, when its text is whole.
  struct TPendingReport {
    bool Waiting = false, Set = false;
    TStatType Typ = TStatType::stStatement;
    std::string ObjName, OwnName;
    TDbObject ObjType = TDbObject::dboUnknown;
    TDbOperation Operation = TDbOperation::odbUnknown;
  } fPendingReport;

 private:
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  friend class TIbAheadAccess;
  // The statements read ahead while ParseText runs.
  std::unique_ptr<TIbAheadParse> fAhead;
  // The names of the indexes and constraints filed into the model, by this
  // parser and its child (defined with RemoveConstraintIndexes).
  class TFiledNames;
  std::unique_ptr<TFiledNames> fFiledNames;
  // The steps of ParseGrant and what they read (defined with them).
  struct TGrantText;
  bool ReadGrantPrivilege(TGrantPrivilegeSet& aSet);
  void ReadGrantPrivileges(TGrantText& aGrant);
  TDbObject ReadGrantObjectKind();
  void ReadGrantRoles(TGrantText& aGrant);
  void ReadGrantees(TGrantText& aGrant);
  std::int32_t ReadGrantOption();
  void AddGrants(const TGrantText& aGrant, std::int32_t aLine);
  // The steps of ReadDataType.
  void ReadBlobType(TFldData* aFld);
  bool ReadTypeOf(TFldData* aFld, TDbObj* aDomain);
  void ReadTypeSuffix(TFldData* aFld, TDbObj* aDomain);
  // Word mapping of the versions that read some type names as identifiers.
  void MapTypeWord();
  // The computed part of a column: [BY] "(" expression ")".
  void ReadComputed(TFldData* aFld);
  // REFERENCES table [(columns)] [ON UPDATE|DELETE ...] [USING ... INDEX x].
  // Gives the constraint's text when it was logged, otherwise nothing.
  std::string ReadReferences(TTblData* aTable, TCtrData* aCtr);
  // An INPUT name resolved against the including file's folder.
  std::string ResolveInputName(const std::string& aName) const;

  std::unique_ptr<TIbParser> fCldParser;
  TIbParser* fOwnParser = nullptr;
  // NextSym's one pass over a usual symbol at ch; false when ch begins
  // anything else.
  bool ScanUsualSymbol();
  // ScanName of an ASCII text read on its bytes; false (nothing read) for
  // another text.
  bool ScanAsciiName();
  // NextCh while ch is a blank, on a narrow text.
  void SkipNarrowBlanks();
  // An integer at ch, on a narrow text; false (nothing read) for a number
  // with a point or an exponent.
  bool ScanNarrowInteger();
  // The symbol of a table word, or syIdent where the version does not
  // reserve the word.
  std::uint8_t ReservedInVersion(std::uint8_t sy);
  // ScanAsciiName's table of the bytes of IdentCharSet (as fNameCharsOf
  // holds it).
  std::array<std::uint8_t, 256> fNameChars{};
  std::bitset<256> fNameCharsOf;
  // IdentCharSet holds a control character, which only NextCh reads.
  bool fNameCharsCtl = false;
  // The reserved symbols of the version FindResWord asked for last.
  const std::bitset<256>* fReserved = nullptr;
  TIBSQLServerVersionType fReservedVersion{};
};

// The names of the indexes and the constraints filed into a model, by their
// hashes: whether any name was filed in both lists, and how many entries
// each list was given.
class TIbParser::TFiledNames {
 public:
  // Notes a name filed in aModel's index list (aIndex) or constraint list;
  // another model than before starts the notes over.
  void Note(const TCustomObjs* aModel, bool aIndex, std::string_view aName);
  // True when every index and every constraint of aModel was noted and no
  // name was filed in both lists: no index can be a key's then.
  bool Apart(const TCustomObjs& aModel) const;
  // Room for aMore names of aModel to come, made at once: a large script
  // files them by the ten thousand, and the table would otherwise be made
  // anew each time it doubles.
  void Reserve(const TCustomObjs* aModel, std::size_t aMore);

 private:
  void Rehash(std::size_t aRoom);
  const TCustomObjs* fModel = nullptr;
  int fIndexes = 0, fConstraints = 0;
  bool fShared = false;
  // Open addressing: a hash without its two low bits, which tell the lists
  // it was filed in; 0 is a free slot.
  std::vector<std::uint64_t> fSlots;
  std::size_t fFilled = 0;
};

}  // namespace qor
