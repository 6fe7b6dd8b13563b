// The table-data comparer's run: settings, connections, the two ordered
// cursors walked as a merge, and the statements of each difference.
#include "access/tabledata/qorTableDataComparer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "access/qorConnection_ADODB.h"
#include "access/qorSQL_Exec.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"

namespace qor {

// ---- the cursor ------------------------------------------------------------------------

// A forward-only read of one side's SELECT that holds at most one batch of
// rows. PostgreSQL's client library fetches a whole result set at once, so
// there the rows come through a server-side cursor, a batch per FETCH; the
// query of the other connection kinds is asked to read forward in batches
// (MySQL's read-only statement cursor), and the Firebird client fetches
// row by row by itself. A source that answers no ORDER BY (an MS Access
// file through the MDBTools driver) is read whole and ordered here, by the
// comparison the walk itself makes.
class TTableCursor {
 public:
  TTableCursor(TQORCustomConnection& aConnection, int aBatchRows, int aNumber)
      : fConnection(aConnection), fBatchRows(std::max(aBatchRows, 1)), fNumber(aNumber) {
    fQuery = aConnection.CreateQuery();
    if (!fQuery) throw EDatabaseError("The connection has no connection kind to make a query");
  }
  ~TTableCursor() {
    try {
      Close();
    } catch (const std::exception&) {
      // The server may be gone; nothing is left to release then.
    }
  }

  // The query for catalog reads and counts; also the cursor's own query.
  TQORQuery& Query() { return *fQuery; }

  void Open(const std::string& aSQL) {
    Close();
    if (TableDataDialect(fConnection.DatabaseType()).ServerCursor) {
      fCursorName = "sorvane_rows_" + std::to_string(fNumber);
      fQuery->SetParamCheck(false);
      fQuery->SetSQL("DECLARE " + fCursorName + " NO SCROLL CURSOR WITH HOLD FOR " + aSQL);
      fQuery->ExecSQL();
      fFetch = fConnection.CreateQuery();
      fFetch->SetParamCheck(false);
      fFetch->SetSQL("FETCH FORWARD " + std::to_string(fBatchRows) + " FROM " + fCursorName);
      FetchBatch();
    } else {
      fQuery->SetParamCheck(false);
      fQuery->SetSQL(aSQL);
      fQuery->ForwardBatchRows = fBatchRows;
      fQuery->Open();
    }
    fOpen = true;
  }
  // Reads the rest of the rows and orders them by the columns aColumns with
  // aCompare (stable: rows of equal keys keep the source's order); the
  // cursor then stands on the first.
  void OrderRows(const std::vector<int>& aColumns, const std::function<int(const TField&, const TField&)>& aCompare) {
    TFields& fields = Rows().Fields();
    fOrdered.clear();
    for (; !Rows().Eof(); Rows().Next()) {
      std::vector<TDataValue> row;
      row.reserve(static_cast<std::size_t>(fields.Count()));
      for (int i = 0; i < fields.Count(); ++i) row.push_back(fields[i].Value());
      fOrdered.push_back(std::move(row));
    }
    // Two rows are compared as fields, as the walk compares them.
    std::vector<TField> a, b;
    for (int c : aColumns) {
      a.emplace_back(fields[c].FieldName, fields[c].DataType, fields[c].Size);
      b.emplace_back(fields[c].FieldName, fields[c].DataType, fields[c].Size);
    }
    std::stable_sort(fOrdered.begin(), fOrdered.end(), [&](const auto& x, const auto& y) {
      for (std::size_t k = 0; k < aColumns.size(); ++k) {
        const auto column = static_cast<std::size_t>(aColumns[k]);
        a[k].MutableValue() = x[column];
        b[k].MutableValue() = y[column];
        if (const int r = aCompare(a[k], b[k]); r != 0) return r < 0;
      }
      return false;
    });
    fInOrder = true;
    fAt = 0;
    ShowOrdered();
  }
  bool Eof() const { return !fOpen || (fInOrder ? fAt >= fOrdered.size() : Rows().Eof()); }
  void Next() {
    if (Eof()) return;
    if (fInOrder) {
      ++fAt;
      ShowOrdered();
      return;
    }
    Rows().Next();
    if (fFetch && fFetch->Eof() && fInBatch == fBatchRows) {
      FetchBatch();
    } else if (fFetch) {
      ++fInBatch;
    }
  }
  TFields& Fields() { return Rows().Fields(); }
  void Close() {
    fOpen = false;
    fInOrder = false;
    fOrdered.clear();
    if (fFetch) {
      fFetch.reset();
      fQuery->SetParamCheck(false);
      fQuery->SetSQL("CLOSE " + fCursorName);
      fQuery->ExecSQL();
    }
    fQuery->Close();
    fQuery->ClearSQL();
    fQuery->SetParamCheck(true);
    fQuery->ForwardBatchRows = 0;
  }

 private:
  TQORQuery& Rows() const { return fFetch ? *fFetch : *fQuery; }
  void FetchBatch() {
    fFetch->Open();
    fInBatch = 1;
  }
  void ShowOrdered() {
    if (fAt >= fOrdered.size()) return;
    TFields& fields = Rows().Fields();
    for (int i = 0; i < fields.Count(); ++i) fields[i].MutableValue() = fOrdered[fAt][static_cast<std::size_t>(i)];
  }

  TQORCustomConnection& fConnection;
  int fBatchRows;
  int fNumber;
  std::unique_ptr<TQORQuery> fQuery;
  std::unique_ptr<TQORQuery> fFetch;
  std::string fCursorName;
  // the row of the current batch the cursor stands on, from 1
  int fInBatch = 0;
  bool fOpen = false;
  // the rows ordered here, and the one the cursor stands on
  bool fInOrder = false;
  std::vector<std::vector<TDataValue>> fOrdered;
  std::size_t fAt = 0;
};

// ---- helpers ---------------------------------------------------------------------------

namespace {

enum class TTdcFamily : std::uint8_t { Other, Text, Number, Moment, Binary };

TTdcFamily TdcFamilyOf(TFieldType aType) {
  using enum TFieldType;
  switch (aType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob: return TTdcFamily::Text;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD: return TTdcFamily::Number;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return TTdcFamily::Moment;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob: return TTdcFamily::Binary;
    default: return TTdcFamily::Other;
  }
}

int TdcSign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
int TdcSign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

double TdcNumber(const TDataValue& v) {
  if (v.IsBoolean()) return v.AsBoolean() ? 1 : 0;
  if (v.IsInteger()) return static_cast<double>(v.AsInt64());
  if (v.IsFloat()) return v.AsFloat();
  const std::string text = v.AsString();
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// ---- the component ---------------------------------------------------------------------

TTableDataComparer::TTableDataComparer() {
  IBServerOptions().SQLDialect = 3;
  SetScriptFileName("Result.SQL");
}

TTableDataComparer::~TTableDataComparer() = default;

void TTableDataComparer::SetTableNameMaster(std::string aValue) {
  fTableNameMaster = aValue;
  fOptionsMaster.SetTableName(std::move(aValue));
}

void TTableDataComparer::SetTableNameTarget(std::string aValue) {
  fTableNameTarget = aValue;
  fOptionsTarget.SetTableName(std::move(aValue));
}

void TTableDataComparer::SetQORConnectionMaster(TQORCustomConnection* aValue) {
  fConnectionMaster = aValue;
  fOptionsMaster.SetConnection(aValue);
}

void TTableDataComparer::SetQORConnectionTarget(TQORCustomConnection* aValue) {
  fConnectionTarget = aValue;
  fOptionsTarget.SetConnection(aValue);
}

void TTableDataComparer::SetUpdateImmediately(bool aValue) {
  fUpdateImmediately = aValue;
  ScriptOptions.GenerateScript = !aValue;
}

void TTableDataComparer::SetScriptFileName(std::string aValue) {
  fScriptFileName = std::move(aValue);
  const std::size_t slash = fScriptFileName.find_last_of('/');
  const std::size_t dot = fScriptFileName.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    BlobFileName = fScriptFileName.substr(0, dot) + ".LOB";
  else
    BlobFileName = fScriptFileName + ".LOB";
}

TDatabaseType TTableDataComparer::DatabaseType() const {
  if (fConnectionTarget) return fConnectionTarget->DatabaseType();
  if (fConnectionMaster) return fConnectionMaster->DatabaseType();
  return TDatabaseType::dbAbstract;
}

void TTableDataComparer::DoLogNextLine(const std::string& aLine) {
  if (OnLogNextLine) OnLogNextLine(this, aLine);
  fMsgManager.AddMsg(aLine, TMsgType::mt_Inf);
}

void TTableDataComparer::DoErrMsg(const std::string& aMsg) {
  ++Errors;
  if (OnErrorMessage)
    OnErrorMessage(this, "Error: " + aMsg);
  else
    ShowMsg("Error: " + aMsg);
  fMsgManager.AddMsg(aMsg, TMsgType::mt_Err);
}

void TTableDataComparer::DoWrnMsg(const std::string& aMsg) {
  if (OnLogNextLine)
    OnLogNextLine(this, "Warning: " + aMsg);
  else
    ShowMsg("Warning: " + aMsg);
  fMsgManager.AddMsg(aMsg, TMsgType::mt_Wrn);
}

void TTableDataComparer::GetSelectSQL(std::string& aSQLM, std::string& aSQLT) {
  if (OnGetSelectSQL) {
    OnGetSelectSQL(this, aSQLM, aSQLT);
    return;
  }
  aSQLM = fOptionsMaster.SelectSQL();
  aSQLT = fOptionsTarget.SelectSQL();
}

int TTableDataComparer::KeyFieldsCount() const {
  return static_cast<int>(std::min(fOptionsMaster.WorkKeys().size(), fOptionsTarget.WorkKeys().size()));
}

int TTableDataComparer::DataFieldsCount() const {
  return static_cast<int>(std::min(fOptionsMaster.WorkData().size(), fOptionsTarget.WorkData().size()));
}

void TTableDataComparer::DoProgressMaster() {
  if (OnProgressUpdateMaster) OnProgressUpdateMaster(this, fRowMaster, fCountMaster);
}

void TTableDataComparer::DoProgressTarget() {
  if (OnProgressUpdateTarget) OnProgressUpdateTarget(this, fRowTarget, fCountTarget);
}

bool TTableDataComparer::CompareData() {
  RecInserted = RecUpdated = RecDeleted = RecEqual = Errors = 0;
  fBlobFileError = false;
  fTerminated = false;
  fMsgManager.Clear();
  if (SQLExec) SQLExec->Clear();

  if (!fConnectionMaster) {
    DoErrMsg("TTableDataComparer: Master connection not assigned...");
    return false;
  }
  if (!fTableNameTarget.empty() && !fConnectionTarget) {
    DoErrMsg("TTableDataComparer: Target connection not assigned...");
    return false;
  }
  const auto differ = [&](const char* aWhat, const char* aProp, std::size_t m, std::size_t t) {
    if (m == t) return false;
    DoErrMsg(std::string("The number of ") + aWhat + " fields in Master and Target do not match.\r\n" +
             "Please correct: TableOptionsMaster." + aProp + ", TableOptionsTarget." + aProp + " properties.");
    return true;
  };
  if (differ("data", "DataFields", fOptionsMaster.DataFields.size(), fOptionsTarget.DataFields.size()) ||
      differ("key", "KeyFields", fOptionsMaster.KeyFields.size(), fOptionsTarget.KeyFields.size()) ||
      differ("exclude", "ExcludeFields", fOptionsMaster.ExcludeFields.size(), fOptionsTarget.ExcludeFields.size()))
    return false;

  const bool targetWasConnected = fConnectionTarget && fConnectionTarget->Connected();
  const bool masterWasConnected = fConnectionMaster->Connected();
  // Errors of connecting go to the facade's error event; they are the run's.
  const auto connect = [&](TQORCustomConnection& aConn, const char* aText) {
    if (aConn.Connected()) return;
    DoLogNextLine(std::string(aText) + aConn.ConnectionOptions().DatabaseName);
    const TErrorMessageEvent saved = aConn.OnErrorMessage;
    std::string failure;
    aConn.OnErrorMessage = [&](TObject*, const std::string& e) { failure += (failure.empty() ? "" : "\r\n") + e; };
    aConn.SetConnected(true);
    aConn.OnErrorMessage = saved;
    if (!aConn.Connected()) throw EDatabaseError(failure.empty() ? "The connection could not be opened" : failure);
    DoLogNextLine("Connecting: Successfull...");
  };
  try {
    if (fConnectionTarget) {
      connect(*fConnectionTarget, "Connecting to target-database...: ");
      fCursorTarget = std::make_unique<TTableCursor>(*fConnectionTarget, FetchBatchRows, 2);
      fUpdateQuery = fConnectionTarget->CreateQuery();
    }
    connect(*fConnectionMaster, "Connecting to master-database...: ");
    fCursorMaster = std::make_unique<TTableCursor>(*fConnectionMaster, FetchBatchRows, 1);
  } catch (const std::exception& e) {
    DoErrMsg(e.what());
    fCursorMaster.reset();
    fCursorTarget.reset();
    fUpdateQuery.reset();
    return false;
  }

  ExecuteCompare();

  fCursorMaster.reset();
  fCursorTarget.reset();
  fUpdateQuery.reset();
  if (fConnectionTarget && !targetWasConnected && fConnectionTarget->Connected()) {
    fConnectionTarget->SetConnected(false);
    DoLogNextLine("Disconnecting from target database: Ok.");
  }
  if (!masterWasConnected && fConnectionMaster->Connected()) {
    fConnectionMaster->SetConnected(false);
    DoLogNextLine("Disconnecting from master database: Ok.");
  }
  if (Errors > 0) DoLogNextLine("Errors: " + std::to_string(Errors));
  return true;
}

void TTableDataComparer::ExecuteCompare() {
  if (fConnectionTarget)
    AssignOptions(*fConnectionTarget);
  else
    AssignOptions(*fConnectionMaster);
  if (auto* exec = dynamic_cast<TSQLExec*>(SQLExec)) exec->AssignOptions(*this);

  for (TCmpTableOptions* o : {&fOptionsMaster, &fOptionsTarget}) {
    o->WorkData().clear();
    o->WorkKeys().clear();
    o->WorkExclude().clear();
    o->KeyOrderTerms.clear();
  }
  fOptionsMaster.SetTableName(fTableNameMaster);
  fOptionsTarget.SetTableName(fTableNameTarget);
  if (OnGetDataFields) OnGetDataFields(this, fOptionsMaster.WorkData(), fOptionsTarget.WorkData());
  if (OnGetKeyFields) OnGetKeyFields(this, fOptionsMaster.WorkKeys(), fOptionsTarget.WorkKeys());
  if (OnGetExcludeFields) OnGetExcludeFields(this, fOptionsMaster.WorkExclude(), fOptionsTarget.WorkExclude());

  const bool prepared =
      fOptionsTarget.PrepareFields(fCursorTarget ? &fCursorTarget->Query() : nullptr) &&
      fOptionsMaster.PrepareFields(&fCursorMaster->Query());
  if (prepared) {
    if (!fCursorTarget) {
      fOptionsTarget.SetTableName(fOptionsMaster.TableName());
      fOptionsTarget.WorkData() = fOptionsMaster.WorkData();
    } else {
      UseTargetTableKey();
    }
    if (!fMsgManager.IsErr() && !fScriptFileName.empty() && ScriptOptions.GenerateScript) CreateScriptFile();
    bool complete = false;
    if (!fMsgManager.IsErr()) {
      try {
        complete = CompareRecordSets();
      } catch (const std::exception& e) {
        DoErrMsg(e.what());
      }
    }
    FinishFiles(complete);
  }
  for (TCmpTableOptions* o : {&fOptionsMaster, &fOptionsTarget}) {
    o->WorkData().clear();
    o->WorkKeys().clear();
    o->WorkExclude().clear();
  }
}

void TTableDataComparer::UseTargetTableKey() {
  const std::vector<std::string>& key = fOptionsTarget.CatalogKey();
  if (key.empty() || !fOptionsTarget.KeysFromAllColumns() || !fOptionsMaster.KeysFromAllColumns()) return;
  const std::vector<std::string>& dataT = fOptionsTarget.WorkData();
  const std::vector<std::string>& dataM = fOptionsMaster.WorkData();
  std::vector<std::string> keysT, keysM;
  for (const std::string& k : key) {
    const auto at = std::find_if(dataT.begin(), dataT.end(), [&](const std::string& d) { return SameText(d, k); });
    const auto i = static_cast<std::size_t>(at - dataT.begin());
    // A key column the run does not read (excluded, or beyond the master's
    // fields) cannot key it: every column stays the key.
    if (at == dataT.end() || i >= dataM.size()) return;
    keysT.push_back(*at);
    keysM.push_back(dataM[i]);
  }
  DoLogNextLine("Key fields (the target table's key): " + JoinLines(keysT, ", "));
  fOptionsTarget.UseKeys(std::move(keysT));
  fOptionsMaster.UseKeys(std::move(keysM));
}

void TTableDataComparer::PlanKeyOrder() {
  fKeysIgnoreCase = TableDataDialect(DatabaseType()).KeysIgnoreCase ||
                    (fConnectionMaster && TableDataDialect(fConnectionMaster->DatabaseType()).KeysIgnoreCase);
  if (KeyFieldsCount() == 0) return;
  const auto plan = [&](TCmpTableOptions& aOptions, TTableCursor* aCursor) {
    if (!aCursor || !aOptions.Connection()) return;
    const std::vector<std::string>& keys = aOptions.WorkKeys();
    TQORQuery& q = aCursor->Query();
    q.SetParamCheck(false);
    q.SetSQL("select " + aOptions.FieldList(keys) + " from " + aOptions.QuoteIdent(aOptions.TableName()) +
             " where 1 = 0");
    q.Open();
    aOptions.KeyOrderTerms.assign(keys.size(), std::string());
    const TTableDataDialect& dialect = TableDataDialect(aOptions.Connection()->DatabaseType());
    for (int i = 0; i < q.Fields().Count() && i < static_cast<int>(keys.size()); ++i) {
      const TFieldType fieldType = q.Fields()[i].DataType;
      const std::string quoted = aOptions.FieldList({keys[static_cast<std::size_t>(i)]});
      std::string term;
      if (TdcFamilyOf(fieldType) == TTdcFamily::Text && !IsBlobKind(fieldType))
        term = dialect.TextKeyOrder(quoted, fKeysIgnoreCase);
      aOptions.KeyOrderTerms[static_cast<std::size_t>(i)] = dialect.NullsLast(quoted, term.empty() ? quoted : term);
    }
    q.Close();
    q.ClearSQL();
    q.SetParamCheck(true);
  };
  plan(fOptionsMaster, fCursorMaster.get());
  plan(fOptionsTarget, fCursorTarget.get());
}

void TTableDataComparer::OrderRowsInProgram() {
  const auto order = [&](TTableCursor* aCursor, TQORCustomConnection* aConnection, const std::vector<int>& aKeys,
                         const std::vector<int>& aData) {
    if (!aCursor || !aConnection || !OrdersRowsInProgram(*aConnection)) return;
    const bool keys = KeyFieldsCount() > 0;
    // Without keys the rows pair by their data fields in order; a BLOB there
    // is compared for equality only and gives no order.
    std::vector<int> columns;
    for (std::size_t i = 0; i < (keys ? aKeys.size() : aData.size()); ++i) {
      const int c = keys ? aKeys[i] : aData[i];
      if (keys || !IsBlobKind(aCursor->Fields()[c].DataType)) columns.push_back(c);
    }
    aCursor->OrderRows(columns, [&](const TField& a, const TField& b) { return CompareFields(a, b, keys); });
  };
  order(fCursorMaster.get(), fConnectionMaster, fKeyM, fDataM);
  order(fCursorTarget.get(), fConnectionTarget, fKeyT, fDataT);
}

bool TTableDataComparer::ResolveFieldIndexes() {
  const auto resolve = [](TFields& aFields, const std::vector<std::string>& aNames, std::vector<int>& aOut) {
    aOut.clear();
    for (const std::string& n : aNames) {
      std::string name = n;
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      int found = -1;
      for (int i = 0; i < aFields.Count() && found < 0; ++i)
        if (SameText(aFields[i].FieldName, name)) found = i;
      // A name that is not in the result raises the access layer's error.
      if (found < 0) aFields.FieldByName(name);
      aOut.push_back(found);
    }
  };
  TFields& fm = fCursorMaster->Fields();
  resolve(fm, fOptionsMaster.WorkData(), fDataM);
  resolve(fm, fOptionsMaster.WorkKeys(), fKeyM);
  if (fCursorTarget) {
    TFields& ft = fCursorTarget->Fields();
    resolve(ft, fOptionsTarget.WorkData(), fDataT);
    resolve(ft, fOptionsTarget.WorkKeys(), fKeyT);
  } else {
    fDataT.clear();
    fKeyT.clear();
  }
  // A column without a literal (an InterBase/Firebird ARRAY, read as the
  // text of its elements) is compared as a data field but never written; as
  // a key it would be written into every condition: the run stops.
  std::string unknown;
  const auto check = [&](TFields& aFields, const std::vector<int>& aKeys) {
    for (int i : aKeys)
      if (aFields[i].DataType == TFieldType::ftUnknown && PosText(aFields[i].FieldName, unknown) == std::string::npos)
        unknown += (unknown.empty() ? "" : ", ") + aFields[i].FieldName;
  };
  check(fm, fKeyM);
  if (fCursorTarget) check(fCursorTarget->Fields(), fKeyT);
  if (!unknown.empty()) {
    DoErrMsg("These columns hold values that cannot be written (ARRAY): " + unknown +
             ". Leave them out of the key fields.");
    return false;
  }
  fDataLeftOut.assign(fDataM.size(), false);
  fDataCompareOnly.assign(fDataM.size(), false);
  for (std::size_t i = 0; i < fDataM.size(); ++i) {
    fDataLeftOut[i] = !IncludeBlobs && IsBlobKind(fm[fDataM[i]].DataType);
    fDataCompareOnly[i] = fm[fDataM[i]].DataType == TFieldType::ftUnknown ||
                          (i < fDataT.size() && fCursorTarget->Fields()[fDataT[i]].DataType == TFieldType::ftUnknown);
  }
  return true;
}

bool TTableDataComparer::CompareRecordSets() {
  fCountMaster = fCountTarget = 1;
  fRowMaster = fRowTarget = 0;
  DoProgressMaster();
  DoProgressTarget();
  if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
    std::string countM, countT;
    if (OnGetCountSQL) {
      OnGetCountSQL(this, countM, countT);
    } else {
      countM = "Select count(*) from " + fOptionsMaster.QuoteIdent(fOptionsMaster.TableName());
      countT = "Select count(*) from " + fOptionsTarget.QuoteIdent(fOptionsTarget.TableName());
    }
    const auto count = [](TTableCursor* aCursor, const std::string& aSQL, std::int32_t& aCount) {
      if (!aCursor) return;
      TQORQuery& q = aCursor->Query();
      q.SetSQL(aSQL);
      q.Open();
      if (!q.Eof()) aCount = q.Fields()[0].AsInteger();
      q.Close();
      q.ClearSQL();
    };
    count(fCursorMaster.get(), countM, fCountMaster);
    count(fCursorTarget.get(), countT, fCountTarget);
  }

  PlanKeyOrder();
  std::string sqlM, sqlT;
  GetSelectSQL(sqlM, sqlT);
  if (!OnGetSelectSQL) {
    DoLogNextLine("Select-SQL for master table:\r\n" + sqlM);
    if (fCursorTarget) DoLogNextLine("Select-SQL for target table:\r\n" + sqlT);
  }
  fBlobFieldExists = false;
  // A source that cannot order its rows (the MS Access driver) has them
  // ordered here, each time they are read.
  const auto open = [&] {
    fRowMaster = fRowTarget = 0;
    fCursorMaster->Open(sqlM);
    if (!fCursorMaster->Eof()) fRowMaster = 1;
    if (fCursorTarget) {
      fCursorTarget->Open(sqlT);
      if (!fCursorTarget->Eof()) fRowTarget = 1;
    }
    if (!ResolveFieldIndexes()) return false;
    OrderRowsInProgram();
    return true;
  };
  if (!open()) return false;
  for (std::size_t i = 0; i < fDataM.size(); ++i)
    if (!fDataLeftOut[i] && IsBlobKind(fCursorMaster->Fields()[fDataM[i]].DataType)) fBlobFieldExists = true;

  WriteScriptHeader();

  // Without a key a changed row is the old row deleted and the new one
  // inserted: every DELETE comes first, so that no INSERT meets a row (or a
  // unique value) the DELETE of its old row was to take away. The rows are
  // walked twice then, the second time for the INSERTs only; memory stays
  // that of one batch a side.
  const bool deletesFirst = fCursorTarget && fOptionsTarget.KeysFromAllColumns() &&
                            AllowedOperations.Contains(TDataCompareOperation::dcopInsert) &&
                            AllowedOperations.Contains(TDataCompareOperation::dcopDelete);
  if (!WalkRows(deletesFirst ? TRowWalk::rwAllButInserts : TRowWalk::rwAll)) return false;
  if (deletesFirst && !(open() && WalkRows(TRowWalk::rwInsertsOnly))) return false;
  DoProgressMaster();
  DoProgressTarget();
  fCursorMaster->Close();
  if (fCursorTarget) fCursorTarget->Close();
  if (fConnectionMaster->Connected() && fConnectionMaster->InTransaction()) fConnectionMaster->Commit();
  if (fConnectionTarget && fConnectionTarget->Connected() && fConnectionTarget->InTransaction())
    fConnectionTarget->Commit();
  DoLogNextLine("Equal: " + std::to_string(RecEqual) + ", Inserted: " + std::to_string(RecInserted) +
                ", Updated: " + std::to_string(RecUpdated) + ", Deleted: " + std::to_string(RecDeleted) +
                ", All: " + std::to_string(RecEqual + RecInserted + RecUpdated + RecDeleted) + ".");
  return true;
}

bool TTableDataComparer::WalkRows(TRowWalk aWalk) {
  const bool inserts = aWalk != TRowWalk::rwAllButInserts;
  const bool others = aWalk != TRowWalk::rwInsertsOnly;
  const auto stopped = [&] {
    AppProcessMessages();
    if (!Stop.load()) return false;
    fTerminated = true;
    DoErrMsg("The comparison was stopped: its statements are not complete, no script was kept.");
    if (SQLExec) SQLExec->Clear();
    return true;
  };
  for (;;) {
    DoProgressMaster();
    DoProgressTarget();
    if (!fCursorTarget || fCursorMaster->Eof() || fCursorTarget->Eof()) break;
    if (stopped()) return false;
    const int r = CompareRecords();
    if (r < 0) {
      if (inserts) AddInsertSQL();
      fCursorMaster->Next();
      ++fRowMaster;
    } else if (r == 0) {
      if (others && fUpdateRecord)
        AddUpdateSQL();
      else if (others)
        ++RecEqual;
      fCursorMaster->Next();
      ++fRowMaster;
      fCursorTarget->Next();
      ++fRowTarget;
    } else {
      if (others) AddDeleteSQL();
      fCursorTarget->Next();
      ++fRowTarget;
    }
  }
  while (inserts && !fCursorMaster->Eof()) {
    if (stopped()) return false;
    DoProgressMaster();
    AddInsertSQL();
    fCursorMaster->Next();
    ++fRowMaster;
  }
  while (others && fCursorTarget && !fCursorTarget->Eof()) {
    if (stopped()) return false;
    DoProgressTarget();
    AddDeleteSQL();
    fCursorTarget->Next();
    ++fRowTarget;
  }
  return true;
}

int TTableDataComparer::CompareRecords() {
  fUpdateRecord = false;
  TFields& fm = fCursorMaster->Fields();
  TFields& ft = fCursorTarget->Fields();
  const auto positional = [&]() {
    const std::size_t n = std::min(fDataM.size(), fDataT.size());
    for (std::size_t i = 0; i < n; ++i) {
      const TField& m = fm[fDataM[i]];
      if (fDataLeftOut[i] || (IsBlobKind(m.DataType) && !CompareBlobs)) continue;
      const int r = CompareFields(m, ft[fDataT[i]], false);
      if (r != 0) return r;
    }
    return 0;
  };
  const int keys = KeyFieldsCount();
  if (keys == 0) return positional();
  int result = 0;
  for (int i = 0; i < keys && result == 0; ++i) {
    const TField& m = fm[fKeyM[static_cast<std::size_t>(i)]];
    if (IsBlobKind(m.DataType) && !CompareBlobs) continue;
    result = CompareFields(m, ft[fKeyT[static_cast<std::size_t>(i)]], true);
  }
  if (result == 0) fUpdateRecord = positional() != 0;
  return result;
}

int TTableDataComparer::CompareFields(const TField& m, const TField& t, bool aKey) const {
  if (OnCompareFields) return OnCompareFields(const_cast<TTableDataComparer*>(this), m, t);
  const auto blobs = [&] {
    const std::string a = m.IsNull() ? std::string() : m.AsBytes();
    const std::string b = t.IsNull() ? std::string() : t.AsBytes();
    if (a.size() != b.size()) return a.size() > b.size() ? 1 : -1;
    return a == b ? 0 : 1;
  };
  if (TableDataDialect(DatabaseType()).BlobsAsBytes && IsBlobKind(m.DataType))
    return blobs();
  if (m.IsNull() && t.IsNull()) return 0;
  if (m.IsNull()) return 1;
  if (t.IsNull()) return -1;
  // A value without a class of its own (an ARRAY's elements) by its text.
  if (m.DataType == TFieldType::ftUnknown || t.DataType == TFieldType::ftUnknown)
    return TdcSign(m.AsString().compare(t.AsString()));
  const TTdcFamily family = TdcFamilyOf(m.DataType);
  // Columns of two database types differ in class within a family
  // (varchar and text, integer and numeric): their values still compare.
  if (family != TdcFamilyOf(t.DataType) || family == TTdcFamily::Other) return 0;
  if (IsBlobKind(m.DataType) && !aKey) return blobs();
  switch (family) {
    case TTdcFamily::Text: {
      std::string a = m.AsString(), b = t.AsString();
      if (TrimCharFields && m.DataType != TFieldType::ftGuid) {
        a = Trim(a);
        b = Trim(b);
      }
      if (aKey && fKeysIgnoreCase) return TdcSign(UpperCase(a).compare(UpperCase(b)));
      return TdcSign(a.compare(b));
    }
    case TTdcFamily::Number: {
      const TDataValue& a = m.Value();
      const TDataValue& b = t.Value();
      if (a.IsInteger() && b.IsInteger()) return a.AsInt64() < b.AsInt64() ? -1 : (a.AsInt64() > b.AsInt64() ? 1 : 0);
      return TdcSign(TdcNumber(a) - TdcNumber(b));
    }
    case TTdcFamily::Moment:
      if (m.Value().IsDateTime() && t.Value().IsDateTime()) {
        const auto a = m.AsDateTime(), b = t.AsDateTime();
        return a < b ? -1 : (a > b ? 1 : 0);
      }
      return TdcSign(m.AsString().compare(t.AsString()));
    case TTdcFamily::Binary: return TdcSign(m.AsBytes().compare(t.AsBytes()));
    default: return 0;
  }
}

void TTableDataComparer::AddInsertSQL() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopInsert)) return;
  std::vector<std::string> names;
  std::vector<int> indexes;
  const std::vector<std::string>& targetData = fOptionsTarget.WorkData();
  for (std::size_t i = 0; i < fDataM.size() && i < targetData.size(); ++i) {
    if (fDataCompareOnly[i] && !fCursorMaster->Fields()[fDataM[i]].IsNull())
      WarnNotWritten(i, RowKeyText(fCursorMaster->Fields(), fKeyM, fOptionsMaster));
    if (fDataLeftOut[i] || fDataCompareOnly[i]) {
      indexes.push_back(-1);
      continue;
    }
    names.push_back(targetData[i]);
    indexes.push_back(fDataM[i]);
  }
  const std::string list = fOptionsTarget.FieldList(names);
  if (list.empty()) return;
  const std::string sql = "INSERT INTO " + fOptionsTarget.QuoteIdent(fOptionsTarget.TableName()) + " (" + list +
                          ")\r\nVALUES(" + fOptionsMaster.ValuesList(fCursorMaster->Fields(), indexes) + ")";
  DoAddResultSQL(sql, TStatType::stInsert, fOptionsTarget.TableName(), TDbObject::dboTable, TDbOperation::odbInsert);
  ++RecInserted;
}

void TTableDataComparer::AddUpdateSQL() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopUpdate)) return;
  TFields& fm = fCursorMaster->Fields();
  TFields& ft = fCursorTarget->Fields();
  std::string list;
  const std::size_t n = std::min(fDataM.size(), fDataT.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (fDataLeftOut[i]) continue;
    const TField& m = fm[fDataM[i]];
    const TField& t = ft[fDataT[i]];
    if (CompareFields(m, t, false) == 0) continue;
    if (fDataCompareOnly[i]) {
      WarnNotWritten(i, RowKeyText(ft, fKeyT, fOptionsTarget));
      continue;
    }
    if (!list.empty()) list += ",";
    list += "\r\n" + fOptionsTarget.QuoteIdent(t.FieldName) + "=" +
            (fUpdateImmediately ? ":DATA" + std::to_string(i) : fOptionsMaster.FieldValueSQL(m));
  }
  // Only columns that are never written differ (named in a warning): there
  // is nothing to write, and the row counts as equal.
  if (list.empty()) {
    ++RecEqual;
    return;
  }
  const std::string sql = "UPDATE " + fOptionsTarget.QuoteIdent(fOptionsTarget.TableName()) + " SET " + list +
                          "\r\nWHERE " + GetKeyCondition();
  DoAddResultSQL(sql, TStatType::stUpdate, fOptionsTarget.TableName(), TDbObject::dboTable, TDbOperation::odbUpdate);
  ++RecUpdated;
}

void TTableDataComparer::AddDeleteSQL() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopDelete)) return;
  const std::string table = fOptionsTarget.QuoteIdent(fOptionsTarget.TableName());
  const std::string condition = GetKeyCondition();
  const std::string sql = fOptionsTarget.KeysFromAllColumns()
                              ? TableDataDialect(fConnectionTarget->DatabaseType()).DeleteOneRow(table, condition)
                              : "DELETE FROM " + table + " WHERE " + condition;
  DoAddResultSQL(sql, TStatType::stDelete, fOptionsTarget.TableName(), TDbObject::dboTable, TDbOperation::odbDelete);
  ++RecDeleted;
}

std::string TTableDataComparer::RowKeyText(TFields& aFields, const std::vector<int>& aKeys,
                                           const TCmpTableOptions& aOptions) const {
  std::string r;
  for (std::size_t i = 0; i < aKeys.size() && i < aOptions.WorkKeys().size(); ++i) {
    const TField& f = aFields[aKeys[i]];
    r += (r.empty() ? "" : ", ") + aOptions.WorkKeys()[i] + " = " + (f.IsNull() ? std::string("Null") : f.AsString());
  }
  return r;
}

void TTableDataComparer::WarnNotWritten(std::size_t aData, const std::string& aRow) {
  DoWrnMsg("The ARRAY column " + fOptionsTarget.WorkData()[aData] + " of the row " + aRow + " in " +
           fOptionsTarget.TableName() + " differs; its elements are not written.");
}

std::string TTableDataComparer::GetKeyCondition() {
  TFields& ft = fCursorTarget->Fields();
  std::string r;
  const auto add = [&](const std::string& aName, const TField& aField, std::size_t aIndex) {
    if (IsBlobKind(aField.DataType) || aField.DataType == TFieldType::ftUnknown) return;
    if (!r.empty()) r += " and ";
    r += fOptionsTarget.QuoteField(aName);
    if (aField.IsNull())
      r += " is Null";
    else
      r += " = " + (fUpdateImmediately ? ":KEY" + std::to_string(aIndex) : fOptionsTarget.FieldValueSQL(aField));
  };
  const std::vector<std::string>& keys = fOptionsTarget.WorkKeys();
  if (!keys.empty()) {
    for (std::size_t i = 0; i < keys.size(); ++i) add(keys[i], ft[fKeyT[i]], i);
  } else {
    for (int i = 0; i < ft.Count(); ++i) add(ft[i].FieldName, ft[i], static_cast<std::size_t>(i));
  }
  return r;
}

void TTableDataComparer::BindImmediateParams(TQORQuery& aQuery) {
  TParams& params = aQuery.Params();
  if (params.Empty()) return;
  const std::vector<std::string>& keys = fOptionsTarget.WorkKeys();
  for (std::size_t i = 0; i < keys.size() && i < fKeyT.size(); ++i)
    if (TParam* p = params.FindParam("KEY" + std::to_string(i))) BindValue(*p, fCursorTarget->Fields()[fKeyT[i]]);
  if (keys.empty() && fCursorTarget)
    for (int i = 0; i < fCursorTarget->Fields().Count(); ++i)
      if (TParam* p = params.FindParam("KEY" + std::to_string(i))) BindValue(*p, fCursorTarget->Fields()[i]);
  for (std::size_t i = 0; i < fDataM.size(); ++i)
    if (TParam* p = params.FindParam("DATA" + std::to_string(i))) BindValue(*p, fCursorMaster->Fields()[fDataM[i]]);
}

void TTableDataComparer::DoAddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName,
                                        TDbObject aObjType, TDbOperation aOpType) {
  bool accept = true;
  if (OnAddResultSQL) OnAddResultSQL(this, accept, aSQL, aStatType, aObjName, aObjType, aOpType);
  if (!accept) return;
  const bool data =
      aStatType == TStatType::stInsert || aStatType == TStatType::stUpdate || aStatType == TStatType::stDelete;
  if (fUpdateImmediately && data && fUpdateQuery) {
    try {
      fUpdateQuery->SetParamCheck(true);
      fUpdateQuery->SetSQL(aSQL);
      BindImmediateParams(*fUpdateQuery);
      if (BeforeOpen) BeforeOpen(*fUpdateQuery);
      fUpdateQuery->ExecSQL();
      fUpdateQuery->Close();
      fUpdateQuery->ClearSQL();
    } catch (const std::exception& e) {
      fUpdateQuery->Close();
      fUpdateQuery->ClearSQL();
      DoErrMsg(e.what());
    }
  }
  if (ScriptOptions.GenerateScript) {
    if (SQLExec) SQLExec->Add(aSQL, aStatType, aObjName, aObjType, aOpType, "", "");
    WriteScriptText(aSQL);
  }
}

}  // namespace qor
