// The Sybase ASA (SQL Anywhere) script parser. Reads reload scripts as
// dbunload writes them and hand-written DDL: statements ended by a line that
// holds GO (optionally after a ";"), "%", "//" and "--" line comments, block
// comments, names that keep their letter case (double-quoted or bracketed
// when they must), and objects owned by a user ("DBA" when none is written).
// The dialect's word table and quoting live in qorResWords.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorResWords.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

class TEvtData;
class TEvtSdlData;
class TPrcData;
class TTrgData;
class TViwData;

class TASAParser : public TCustomSQLParser {
 public:
  // The words of the reserved-word table the grammar tests by symbol.
  static constexpr std::uint8_t syAdd = 30, syAll = 31, syAlter = 32, syAnd = 33, syAs = 35, syAsc = 36,
                                syBegin = 37, syBetween = 38, syBigInt = 39, syBinary = 40, syBit = 41, syBy = 42,
                                syCall = 43, syCascade = 44, syChar = 45, syCheck = 46, syComment = 48,
                                syCommit = 49, syConnect = 50, syConstraint = 51, syCreate = 52, syCurrent = 53,
                                syCurrentTimestamp = 54, syCurrentUser = 55, syDate = 56, syDbSpace = 57,
                                syDecimal = 58, syDeclare = 59, syDefault = 60, syDelete = 61, syDesc = 62,
                                syDouble = 63, syDrop = 64, syEncrypted = 65, syEnd = 66, syExecute = 68,
                                syFloat = 69, syFor = 70, syForeign = 71, syFrom = 72, syGrant = 73, syGroup = 74,
                                syIdentified = 75, syIf = 76, syIn = 77, syIndex = 78, syInOut = 79, syInsert = 80,
                                syInt = 81, syInto = 82, syIs = 83, syKey = 84, syLong = 85, syMembership = 86,
                                syMessage = 87, syModify = 89, syNo = 91, syNot = 92, syNull = 94, syNumeric = 95,
                                syOf = 96, syOff = 97, syOn = 98, syOption = 100, syOptions = 101, syOr = 102, syOrder = 103,
                                syOut = 104, syPrecision = 106, syPrimary = 107, syPrivileges = 108,
                                syPublication = 109, syProcedure = 110, syReal = 111, syReferences = 112,
                                syRemote = 113, syResource = 115, syRestrict = 117, syRevoke = 118, sySelect = 119,
                                sySet = 120, sySetUser = 121, sySmallInt = 122, syStart = 123, syTable = 124,
                                syTemporary = 125, syTime = 126, syTimestamp = 127, syTinyInt = 128, syTo = 129,
                                syTran = 130, syTrigger = 131, syTruncate = 132, syUnique = 133, syUnsigned = 135,
                                syUpdate = 136, syUser = 137, syUsing = 138, syVarBinary = 140, syVarChar = 141,
                                syVariable = 142, syVarying = 143, syView = 144, syWhen = 145, syWith = 146,
                                syWork = 147;

  explicit TASAParser(TCustomExtract* aExtractor = nullptr);
  ~TASAParser() override;

  std::string ClassName() const override { return "TASAParser"; }

  // Set by the live-database extractor; double-quoted text is an identifier
  // in this dialect whatever it says.
  bool QuotedIdent() const { return fQuotedIdent; }
  void SetQuotedIdent(bool aValue) { fQuotedIdent = aValue; }

  // owner "." name, with "DBA" for an empty owner: the key of tables,
  // procedures, views and triggers in the model.
  static std::string ASAFullName(const std::string& aOwner, const std::string& aName);

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  // GO lines and names that keep their case; the rest as every SQL dialect.
  void ScanSymbol() override;
  // A quote the text never closes is an error: a last batch without GO is
  // read, and one cut inside a literal must not be.
  std::string ReadString() override;
  // Double-quoted text is a name.
  void AfterScan() override;
  // "%" and "//" line comments besides the SQL ones.
  bool SkipComment() override;
  bool ReadComment() override;
  // Accept(<Terminator>) passes an optional ";" and an optional GO line.
  bool Accept(std::uint8_t aSy) override;
  // Moves at least one symbol.
  std::uint8_t SkipTo(const TSymbolSet& aSymbols) override;
  void ParseText() override;
  // Messages on a stored object's text name the object.
  void ErrMsg(const std::string& msg) override;
  std::string GenTerm() override;
  std::string GenComment(const std::string& aComment) override;
  // Publications to their tables and columns, then the shared links.
  void Link_Depend() override;
  // Re-reads the stored text (Text) of a view, procedure or trigger.
  void ParseObjText(TDbObj* aObj);
  void ParseObjTxt(TDbObj* aObj) override { ParseObjText(aObj); }

  // ---- name readers -----------------------------------------------------------
  std::string ReadNamePart();
  // Fills IdentUsrName, IdentObjName and, for triggers, indexes and columns,
  // IdentFldName (owner, table, name).
  void ReadObjName(TDbObject aKind);
  // ReadObjName, then the owner and name into the object.
  void AssignObjName(TDbObj* aObj);
  void ReadOwnedName(std::string& aFullName, std::string& aOwner, std::string& aName, bool aUseDefaultOwner);

  // ---- statements -------------------------------------------------------------
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  void ParseConnect();
  void ParseSet();
  // Tables, columns, keys and indexes.
  void ParseCreateTable(bool aGlobalTemporary);
  std::unique_ptr<TFldData> ReadColumn(TDbObj* aOwner);
  void ReadDataType(TFldData* aFld);
  void ReadColumnOptions(TFldData* aFld);
  std::string ReadDefault();
  // From the current "(" through its matching ")", as written.
  std::string ReadParenthesizedSymbols();
  // The names of a column list into aList (null: passed over). An entry
  // takes a column object for its order; a key's or an index's column
  // (aKeyColumns) only for an order written, as both render their columns
  // by name and order.
  void ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aKeyColumns = false);
  void ParsePrimaryKey(TTblData* aTbl, TFldData* aFld, const std::string& aName = "", const std::string& aOwner = "",
                       const std::string& aTblName = "");
  void ParseForeignKey(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                       const std::string& aName = "");
  void ParseCheck(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                  const std::string& aName = "");
  void ParseUnique(TTblData* aTbl, const std::string& aOwner, const std::string& aTblName,
                   const std::string& aName = "");
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  // The events of the Transact-SQL form, ON table FOR events.
  static const TTriggerEventWords kTSQLTriggerEventWords;
  void ParseCreateIndex(bool aUnique);
  void ParseAlterTable();
  // Procedures, functions, triggers and views.
  void ParseProcedure(TPrcData* aPrc, bool aIsProc, bool aLookUp);
  void ReadParams(TPrcData* aPrc);
  std::string ReadBodyText();
  void ParseTrigger(TTrgData* aTrg);
  void ParseView(TViwData* aView);
  // Domains, events, publications, grants and comments.
  void ParseCreateDomain();
  void ParseCreateEvent();
  TEvtSdlData* ReadSchedule(TEvtData* aEvt);
  void ParseAlterEvent();
  void ParseCreatePublication();
  void ParseGrant();
  void ParseComment();

 protected:
  // A statement of the dialect that builds nothing the comparison knows
  // (LOAD TABLE, CREATE DBSPACE, GRANT PUBLISH ...): passed over to its end
  // and named in a warning, so that the user sees it was not compared.
  void PassOver(const std::string& aWhat);
  // IF EXISTS of DROP and IF NOT EXISTS of CREATE (servers 12 and later):
  // the script's objects are read as they stand.
  void PassIfExists();
  // Passes over the rest of the statement, up to its ";" or GO line.
  void SkipStatement();
  // The body that opens at the current symbol, up to the GO line.
  std::string ReadBodyFromSymbol();
  // True when a GO line starts at the index (its CR).
  bool AtGoLine(std::int32_t aPos) const;
  // The symbol after the current one, looked at without moving.
  bool IsWordAhead(std::string_view aWord);
  bool IsEventAhead();
  // Transact-SQL routine headers: "@name" parameters, with or without
  // parentheses around them.
  bool IsTransactParam() const;
  bool AtTransactParams();
  void ReadTransactParams(TPrcData* aPrc);
  // A parameter into the list (a second one of its name is an error), and
  // a function's RETURNS clause.
  void AddParam(TPrcData* aPrc, std::unique_ptr<TFldData> aParam);
  void ReadReturns(TPrcData* aPrc);
  void LinkPublications();
  // Views, routines and triggers to the tables, views and routines their
  // bodies name.
  void LinkBodies();
  // The parts of the last name read.
  std::string fOwnUser;
  std::string IdentUsrName, IdentObjName, IdentFldName;

  TDbObj* ParsedObj = nullptr;  // the object whose stored text is read
  bool fQuotedIdent = false;
  TObject* fStatement = nullptr;
  TStatType stType = TStatType::stStatement;
  std::string stObjName, stOwnName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
};

}  // namespace qor
