// The table-data comparer: the rows of a master table and a target table,
// each read once in key order through a cursor that holds one batch of rows,
// walked together as a merge into the INSERT, UPDATE and DELETE statements
// that make the target's rows equal to the master's. The statements are
// executed at once on the target, or written in walk order into a statement
// list and a script file, with BLOB values in a side file named by markers.
// TCmpTableOptions holds one side's field lists and turns them into SQL:
// quoted names, the ordered SELECT and the literal of each value in the
// target's dialect.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
#include "access/tabledata/qorTableDataDialect.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorTypes.h"

namespace qor {

class TTableDataComparer;
class TTableCursor;

// Fields whose values are compared and written as BLOBs (memo text included).
bool IsBlobKind(TFieldType aType);

// One side's field lists. Lists keep their order; lookups ignore letter case.
class TCmpTableOptions {
 public:
  explicit TCmpTableOptions(TTableDataComparer* aOwner) : fOwner(aOwner) {}
  TCmpTableOptions(const TCmpTableOptions&) = delete;
  TCmpTableOptions& operator=(const TCmpTableOptions&) = delete;

  std::vector<std::string> KeyFields;
  std::vector<std::string> DataFields;
  std::vector<std::string> ExcludeFields;

  const std::string& TableName() const { return fTableName; }
  void SetTableName(std::string aValue) { fTableName = std::move(aValue); }
  TQORCustomConnection* Connection() const { return fConnection; }
  void SetConnection(TQORCustomConnection* aValue) { fConnection = aValue; }

  // The table name, the discovered and working lists and the given lists.
  void Assign(const TCmpTableOptions& aSource);
  void Clear();

  // ---- names and texts
  std::string QuoteIdent(std::string_view aName) const;
  // As QuoteIdent; Paradox and dBASE keep a name bare unless it is a Local
  // SQL reserved word, which they write as table."NAME".
  std::string QuoteField(std::string_view aName) const;
  // The entries joined by ", ": an entry in double quotes, and an empty
  // one, unchanged, every other through QuoteField.
  std::string FieldList(const std::vector<std::string>& aList) const;
  // The side's SELECT of its working data fields ordered by its keys.
  std::string SelectSQL() const;

  // ---- a run
  // Builds the working lists from the given, the comparer's and the
  // discovered ones; false (reported) when a side ends without data or key
  // fields, or discovery failed.
  bool PrepareFields(TQORQuery* aQuery);
  // Reads the table's columns from the catalog into the discovered list.
  bool GetTableFields(TQORQuery* aQuery);

  // ---- literals in the dialect of the comparer's database type
  std::string FieldValueSQL(const TField& aField) const;
  std::string FloatToSQL(double aValue) const;
  // The VALUES list of a row: literals, or ":DATAi" markers in immediate mode.
  std::string ValuesList(const TFields& aFields, const std::vector<int>& aIndexes) const;

  // The working lists of the current run.
  const std::vector<std::string>& WorkData() const { return dFlds; }
  const std::vector<std::string>& WorkKeys() const { return kFlds; }
  std::vector<std::string>& WorkData() { return dFlds; }
  std::vector<std::string>& WorkKeys() { return kFlds; }
  std::vector<std::string>& WorkExclude() { return eFlds; }
  const std::vector<std::string>& Discovered() const { return fFlds; }
  // True when the keys of the run are every column, no key having been
  // given: a key value may then stand for several equal rows.
  bool KeysFromAllColumns() const { return fKeysFromAllColumns; }
  // The table's own key as its catalog names it (the primary key, else a
  // unique key of NOT NULL columns), read with the columns when no key was
  // given; empty when it has none or the catalog was not asked.
  const std::vector<std::string>& CatalogKey() const { return fCatalogKey; }
  // Takes these keys (the table's own, in the other side's terms) in place
  // of every column.
  void UseKeys(std::vector<std::string> aKeys) {
    kFlds = std::move(aKeys);
    fKeysFromAllColumns = false;
  }
  // The ORDER BY term of each working key, set by the comparer before the
  // SELECT is built (empty: the quoted name).
  std::vector<std::string> KeyOrderTerms;

 private:
  // Each database type's catalog reader fills the lists below.
  friend struct TTdcCatalog;
  bool ReadCatalogColumns(TQORQuery& aQuery);
  // Leaves out the columns that cannot be written back: BLOBs when the
  // comparer excludes them, InterBase/Firebird ARRAY columns with a warning.
  bool DropUnwritableColumns(TQORQuery& aQuery);

  TTableDataComparer* fOwner;
  TQORCustomConnection* fConnection = nullptr;
  std::string fTableName;
  std::vector<std::string> fFlds, dFlds, kFlds, eFlds;
  // the discovered InterBase/Firebird ARRAY columns
  std::vector<std::string> fArrayFlds;
  std::vector<std::string> fCatalogKey;
  bool fKeysFromAllColumns = false;
};

enum class TDataCompareOperation : std::uint8_t { dcopInsert, dcopUpdate, dcopDelete };
template <> struct EnumTraits<TDataCompareOperation> { static constexpr std::size_t Count = 3; };
using TDataCompareOperations = EnumSet<TDataCompareOperation, 8>;

using TCompareFieldsEvent = std::function<int(TObject* Sender, const TField& FieldM, const TField& FieldT)>;
using TGetFieldsEvent =
    std::function<void(TObject* Sender, std::vector<std::string>& FieldsM, std::vector<std::string>& FieldsT)>;
using TGetSQLEvent = std::function<void(TObject* Sender, std::string& SQLM, std::string& SQLT)>;
using TGetDataValueEvent = std::function<void(TObject* Sender, const TField& Field, std::string& aValue)>;
using TAddResultSQLEvent =
    std::function<void(TObject* Sender, bool& Accept, const std::string& aSQL, TStatType aStatType,
                       const std::string& aObjName, TDbObject aObjType, TDbOperation opType)>;
using TQueryNotifyEvent = std::function<void(TQORQuery& aQuery)>;

class TTableDataComparer : public TComponent, public TServerOptionsSet<TIBServerOptions> {
 public:
  TTableDataComparer();
  ~TTableDataComparer() override;
  std::string ClassName() const override { return "TTableDataComparer"; }

  // ---- settings
  const std::string& TableNameMaster() const { return fTableNameMaster; }
  const std::string& TableNameTarget() const { return fTableNameTarget; }
  void SetTableNameMaster(std::string aValue);
  void SetTableNameTarget(std::string aValue);
  TQORCustomConnection* QORConnectionMaster() const { return fConnectionMaster; }
  TQORCustomConnection* QORConnectionTarget() const { return fConnectionTarget; }
  void SetQORConnectionMaster(TQORCustomConnection* aValue);
  void SetQORConnectionTarget(TQORCustomConnection* aValue);
  TCmpTableOptions& TableOptionsMaster() { return fOptionsMaster; }
  TCmpTableOptions& TableOptionsTarget() { return fOptionsTarget; }
  const TCmpTableOptions& TableOptionsMaster() const { return fOptionsMaster; }
  const TCmpTableOptions& TableOptionsTarget() const { return fOptionsTarget; }

  std::vector<std::string> CustomKeyFields;
  std::vector<std::string> CustomDataFields;
  std::vector<std::string> ExcludeDataFields;
  TDataCompareOperations AllowedOperations{TDataCompareOperation::dcopInsert, TDataCompareOperation::dcopUpdate,
                                           TDataCompareOperation::dcopDelete};
  bool UpdateImmediately() const { return fUpdateImmediately; }
  // Also sets ScriptOptions.GenerateScript to the opposite.
  void SetUpdateImmediately(bool aValue);
  bool CompareBlobs = true;
  bool IncludeBlobs = true;
  bool TrimCharFields = false;
  bool IgnoreComputedFields = true;
  TScriptOptions ScriptOptions;
  const std::string& ScriptFileName() const { return fScriptFileName; }
  // Also sets BlobFileName to the name with the extension ".LOB".
  void SetScriptFileName(std::string aValue);
  std::string BlobFileName;
  // The statement list filled in script mode (not owned).
  TCustomSQLExec* SQLExec = nullptr;
  TqorEncode Encode = TqorEncode::encDefault;
  // Rows a cursor holds at most: the memory of a run is bounded by it, not
  // by the tables' sizes.
  int FetchBatchRows = 2000;

  // ---- events
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;
  TProgressUpdateEvent OnProgressUpdateMaster;
  TProgressUpdateEvent OnProgressUpdateTarget;
  TCompareFieldsEvent OnCompareFields;
  TGetFieldsEvent OnGetDataFields, OnGetKeyFields, OnGetExcludeFields;
  TGetSQLEvent OnGetSelectSQL;
  TGetSQLEvent OnGetCountSQL;
  TGetDataValueEvent OnGetDataValue;
  TAddResultSQLEvent OnAddResultSQL;
  TQueryNotifyEvent BeforeOpen;

  // ---- the run
  // True when the run reached its end (errors may have been counted on the
  // way); false when a setting is missing, a connection failed to open, the
  // key fields do not identify the rows, or the immediate update failed
  // and was rolled back (Failed).
  bool CompareData();
  // True when the last run's immediate update met an error: the target's
  // transaction was rolled back and nothing of the run was written.
  bool Failed() const { return fFailed; }
  // The target connection's type, else the master's, else dbAbstract.
  TDatabaseType DatabaseType() const;
  std::int32_t RecInserted = 0, RecUpdated = 0, RecDeleted = 0, RecEqual = 0, Errors = 0;
  // This comparer's own stop: set from any thread, it stops the run at its
  // next row; a run starts with it as its caller left it (the caller clears
  // it before the run). Other runs (a comparison, a profile) have theirs.
  std::atomic<bool> Stop{false};
  // True when the last run was stopped through Stop: its script
  // file and side file were removed and its statement list emptied.
  bool Terminated() const { return fTerminated; }
  TMsgManager& MsgManager() { return fMsgManager; }

  // ---- used by the table options
  void DoLogNextLine(const std::string& aLine);
  void DoErrMsg(const std::string& aMsg);
  void DoWrnMsg(const std::string& aMsg);
  // The two SELECT texts: OnGetSelectSQL, else each side's SelectSQL.
  void GetSelectSQL(std::string& aSQLM, std::string& aSQLT);
  int KeyFieldsCount() const;
  int DataFieldsCount() const;
  std::string GetBlobValue(const TField& aField);
  bool IsMasterOptions(const TCmpTableOptions* aOptions) const { return aOptions == &fOptionsMaster; }

 private:
  void ExecuteCompare();
  // True when the walk reached its end (not stopped, no column refused).
  bool CompareRecordSets();
  // Which statements a walk of the two opened cursors writes.
  enum class TRowWalk : std::uint8_t { rwAll, rwAllButInserts, rwInsertsOnly };
  // Walks the opened cursors to their ends; False when stopped.
  bool WalkRows(TRowWalk aWalk);
  int CompareRecords();
  int CompareFields(const TField& aFieldM, const TField& aFieldT, bool aKey) const;
  void AddInsertSQL();
  void AddUpdateSQL();
  void AddDeleteSQL();
  std::string GetKeyCondition();
  // "NAME = value" of each key of a row, for messages.
  std::string RowKeyText(TFields& aFields, const std::vector<int>& aKeys, const TCmpTableOptions& aOptions) const;
  // Warns that a compare-only column of a row is not written.
  void WarnNotWritten(std::size_t aData, const std::string& aRow);
  // False when the immediate statement failed, or changed another number of
  // rows than one: the run has failed then (rolled back, reported).
  bool DoAddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName, TDbObject aObjType,
                      TDbOperation aOpType);
  // Rolls the target back after a failed immediate statement and reports
  // it with the statement.
  void FailImmediate(const std::string& aError, const std::string& aSQL);
  // Runs the immediate statements held for one round trip (a batch is
  // held only where the target has transactions: a failure undoes it
  // whole); false when one failed or changed another number of rows than
  // one, named with its values (the run has failed then).
  bool FlushImmediate();
  // Writes the script's INSERT of the rows gathered so far, if any.
  bool FlushScriptInsert();
  // Refuses key fields whose values the server finds twice on a side,
  // naming the values, before any statement is made.
  bool RefuseDuplicateKeys();
  // After a cursor moved: whether its row repeats the key of the row
  // before (the walk would pair two rows with one); reports it.
  bool KeyRepeats(bool aMaster);
  // The pieces of long BLOB values after the first, appended to the row
  // just written (Firebird's isql takes statements of 64 KB at most).
  bool WriteBlobTails();
  // Runs the dialect's session statements on a connection.
  void RunSessionStatements(TTableCursor* aCursor, TQORCustomConnection* aConnection, bool aSetup);
  void WriteScriptFooter();
  void BindImmediateParams(TQORQuery& aQuery);
  void DoProgressMaster();
  void DoProgressTarget();
  // The ORDER BY terms of text keys, so that both cursors come in the order
  // in which the walk compares keys.
  void PlanKeyOrder();
  // No key given: the target table's own key, where both sides hold its
  // columns among their data fields, keys both sides (the master's by the
  // data field at the same place).
  void UseTargetTableKey();
  // Field indexes of the working lists in the opened cursors.
  bool ResolveFieldIndexes();
  // Orders the rows of a side whose source answers no ORDER BY.
  void OrderRowsInProgram();

  // ---- the script file and the side file
  bool CreateScriptFile();
  void WriteScriptHeader();
  void WriteScriptText(const std::string& aText);
  bool OpenBlobFile();
  // The files of a complete run take their names; those of a stopped one go.
  void FinishFiles(bool aComplete);

  std::string fTableNameMaster, fTableNameTarget;
  TQORCustomConnection* fConnectionMaster = nullptr;
  TQORCustomConnection* fConnectionTarget = nullptr;
  TCmpTableOptions fOptionsMaster{this};
  TCmpTableOptions fOptionsTarget{this};
  bool fUpdateImmediately = false;
  std::string fScriptFileName;
  TMsgManager fMsgManager;
  bool fTerminated = false;

  // per run
  std::unique_ptr<TTableCursor> fCursorMaster, fCursorTarget;
  std::unique_ptr<TQORQuery> fUpdateQuery;
  // The text the update query holds (a repeated one keeps its parameters).
  std::string fUpdateSQL;
  // The immediate statements not yet run, and the bytes of their values.
  std::vector<TQORBatchStatement> fPending;
  std::size_t fPendingBytes = 0;
  std::int32_t fCountMaster = 1, fCountTarget = 1, fRowMaster = 0, fRowTarget = 0;
  bool fUpdateRecord = false;
  bool fKeysIgnoreCase = false;
  bool fFailed = false;
  // the target's transaction was started by this run
  bool fOwnTransaction = false;
  // the key of the row before, each side, for KeyRepeats
  std::vector<TDataValue> fLastKeyM, fLastKeyT;
  bool fHaveLastKeyM = false, fHaveLastKeyT = false;
  // The further pieces of the long BLOB values of the statement being made:
  // the master field's name and the expression of each piece.
  std::vector<std::pair<std::string, std::vector<std::string>>> fBlobTails;
  // A condition is being written: values name a row, never in pieces.
  bool fInCondition = false;
  // The script's transaction is open: its first row statement was written.
  bool fScriptBegun = false;
  // The script's INSERT being gathered: the text up to VALUES (empty: none),
  // the whole text so far and its rows.
  std::string fInsertHead, fInsertText;
  std::size_t fInsertRows = 0;
  // positions in the cursors of the working data and key fields
  std::vector<int> fDataM, fDataT, fKeyM, fKeyT;
  // data fields left out of the statements (BLOBs the options exclude)
  std::vector<bool> fDataLeftOut;
  // data fields compared but never written (ARRAY values read as the text
  // of their elements, for which no statement has a literal)
  std::vector<bool> fDataCompareOnly;
  bool fBlobFileError = false;
  bool fBlobFieldExists = false;
  std::string fScriptTempName, fBlobTempName;
  std::unique_ptr<std::ofstream> fScriptStream;
  std::unique_ptr<std::ofstream> fBlobStream;
  std::uint64_t fBlobPos = 0;
};

}  // namespace qor
