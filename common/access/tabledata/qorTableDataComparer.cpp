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

int TdcSign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

double TdcNumber(const TDataValue& v) {
  if (v.IsBoolean()) return v.AsBoolean() ? 1 : 0;
  if (v.IsInteger()) return static_cast<double>(v.AsInt64());
  if (v.IsFloat()) return v.AsFloat();
  const std::string text = v.AsString();
  return std::strtod(text.c_str(), nullptr);
}

// An exact number's text split for comparison: sign, the integer digits
// without leading zeros and the fraction without trailing zeros; false
// when the text is no plain decimal ("NaN", a money text).
struct TdcDecimal {
  bool Negative = false;
  std::string Int, Frac;
};

bool TdcParseDecimal(std::string_view s, TdcDecimal& d) {
  d = {};
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.Negative = s[i++] == '-';
  const std::size_t dot = s.find('.', i);
  const std::string_view ip = s.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
  const std::string_view fp = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (ip.empty() && fp.empty()) return false;
  const auto digits = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(ip) || !digits(fp)) return false;
  d.Int = std::string(ip.substr(std::min(ip.find_first_not_of('0'), ip.size())));
  d.Frac = std::string(fp.substr(0, fp.find_last_not_of('0') == std::string_view::npos ? 0 : fp.find_last_not_of('0') + 1));
  // -0 and 0 are one number
  if (d.Int.empty() && d.Frac.empty()) d.Negative = false;
  return true;
}

int TdcCompareDecimals(const TdcDecimal& a, const TdcDecimal& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  int r = 0;
  if (a.Int.size() != b.Int.size())
    r = a.Int.size() < b.Int.size() ? -1 : 1;
  else if (const int c = a.Int.compare(b.Int); c != 0)
    r = c;
  else
    r = a.Frac.compare(b.Frac);
  r = TdcSign(r);
  return a.Negative ? -r : r;
}

// The exact text of a value that is no floating-point number: integers,
// Booleans and decimals as the server sent them.
bool TdcExactText(const TDataValue& v, TdcDecimal& d) {
  if (v.IsBoolean()) return TdcParseDecimal(v.AsBoolean() ? "1" : "0", d);
  if (v.IsInteger()) return TdcParseDecimal(std::to_string(v.AsInt64()), d);
  if (v.IsText()) return TdcParseDecimal(v.AsString(), d);
  return false;
}

// Two numbers: exact ones (integers, decimals) digit by digit, never through
// a double; floating-point ones as doubles, where NaN equals only NaN (and
// sorts above every number, as PostgreSQL sorts it) and, outside keys, -0
// and 0 differ (a column that keeps the sign keeps it through the update).
int TdcCompareNumbers(const TDataValue& a, const TDataValue& b, bool aKey) {
  if (a.IsInteger() && b.IsInteger()) return a.AsInt64() < b.AsInt64() ? -1 : (a.AsInt64() > b.AsInt64() ? 1 : 0);
  TdcDecimal da, db;
  const bool exactA = TdcExactText(a, da), exactB = TdcExactText(b, db);
  if (exactA && exactB) return TdcCompareDecimals(da, db);
  // Texts that are no plain decimals on both sides (money, NaN of a
  // numeric) compare as the server wrote them.
  if (a.IsText() && b.IsText() && !exactA && !exactB) return TdcSign(a.AsString().compare(b.AsString()));
  const double x = TdcNumber(a), y = TdcNumber(b);
  const bool nanX = std::isnan(x), nanY = std::isnan(y);
  if (nanX || nanY) return nanX == nanY ? 0 : (nanX ? 1 : -1);
  if (x < y) return -1;
  if (x > y) return 1;
  if (!aKey && x == 0 && std::signbit(x) != std::signbit(y)) return std::signbit(x) ? -1 : 1;
  return 0;
}

}  // namespace

// ---- the component ---------------------------------------------------------------------

TTableDataComparer::TTableDataComparer() {
  IBServerOptions().SQLDialect = 3;
  // Its own name: the structure update's script is Result.SQL.
  SetScriptFileName("TableData.SQL");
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
  fFailed = false;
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
      fUpdateSQL.clear();
      fPending.clear();
      fPendingBytes = 0;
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
  return !fFailed;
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
        RunSessionStatements(fCursorMaster.get(), fConnectionMaster, true);
        RunSessionStatements(fCursorTarget.get(), fConnectionTarget, true);
        complete = CompareRecordSets();
      } catch (const std::exception& e) {
        // A walk broken off is no update: the target goes back, the script
        // is not kept.
        if (!fFailed)
          FailImmediate(e.what(), std::string());
        else
          DoErrMsg(e.what());
      }
      try {
        RunSessionStatements(fCursorMaster.get(), fConnectionMaster, false);
        RunSessionStatements(fCursorTarget.get(), fConnectionTarget, false);
      } catch (const std::exception&) {
        // The session ends with the connection; nothing was written through it.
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

void TTableDataComparer::RunSessionStatements(TTableCursor* aCursor, TQORCustomConnection* aConnection,
                                              bool aSetup) {
  if (!aCursor || !aConnection || !aConnection->Connected()) return;
  const TTableDataDialect& d = TableDataDialect(aConnection->DatabaseType());
  TQORQuery& q = aCursor->Query();
  for (const std::string& sql : aSetup ? d.SessionSetup : d.SessionReset) {
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecSQL();
    q.ClearSQL();
    q.SetParamCheck(true);
  }
}

bool TTableDataComparer::FlushImmediate() {
  if (fFailed) return false;
  if (fPending.empty()) return true;
  std::vector<TQORBatchStatement> batch;
  batch.swap(fPending);
  fPendingBytes = 0;
  // The query's text is left undefined by a batch.
  fUpdateSQL.clear();
  TQORBatchResult done;
  try {
    done = fUpdateQuery->ExecBatch(batch);
  } catch (const std::exception& e) {
    done.Rows.clear();
    done.Error = e.what();
  }
  // The statement's values, for the message naming it.
  const auto named = [&](std::size_t i) {
    std::string text = batch[i].SQL;
    const TParams& params = batch[i].Params;
    for (int k = 0; k < params.Count(); ++k) {
      std::string value = params[k].IsNull() ? std::string("Null") : params[k].Value().AsString();
      if (value.size() > 200) value = value.substr(0, 200) + "...";
      text += (k == 0 ? "\r\nValues: :" : ", :") + params[k].Name + " = " + value;
    }
    return text;
  };
  // A statement is for one row: none means the row was not found as read
  // (a value the condition does not match), more that the condition names
  // several.
  for (std::size_t i = 0; i < done.Rows.size() && i < batch.size(); ++i)
    if (done.Rows[i] >= 0 && done.Rows[i] != 1) {
      FailImmediate("The statement changed " + std::to_string(done.Rows[i]) + " rows where it was to change one.",
                    named(i));
      return false;
    }
  if (done.Rows.size() < batch.size()) {
    FailImmediate(done.Error.empty() ? std::string("The statement was not run.") : done.Error,
                  named(done.Rows.size()));
    return false;
  }
  return true;
}

void TTableDataComparer::FailImmediate(const std::string& aError, const std::string& aSQL) {
  fFailed = true;
  // What was held is not run (nor written): the run ends here.
  fPending.clear();
  fPendingBytes = 0;
  fInsertHead.clear();
  fInsertText.clear();
  fInsertRows = 0;
  const bool transactions = fConnectionTarget && TableDataDialect(fConnectionTarget->DatabaseType()).Transactions;
  bool rolledBack = false;
  if (fUpdateImmediately && fConnectionTarget && transactions) {
    try {
      fConnectionTarget->Rollback();
      rolledBack = true;
    } catch (const std::exception& e) {
      DoErrMsg(std::string("The rollback failed: ") + e.what());
    }
  }
  std::string text = aError;
  if (!aSQL.empty()) text += "\r\nStatement: " + aSQL;
  if (!fUpdateImmediately)
    text += "\r\nNothing was written: no script was kept.";
  else if (rolledBack)
    text += "\r\nThe update of " + fOptionsTarget.TableName() + " was rolled back: nothing was written.";
  else
    text += "\r\nThe server has no transaction to roll back: the statements before this one stay written.";
  DoErrMsg(text);
  if (rolledBack || !fUpdateImmediately) RecInserted = RecUpdated = RecDeleted = 0;
  if (SQLExec && !fUpdateImmediately) SQLExec->Clear();
}

bool TTableDataComparer::RefuseDuplicateKeys() {
  if (!fCursorTarget || KeyFieldsCount() == 0 || fOptionsTarget.KeysFromAllColumns() || OnGetSelectSQL) return true;
  const auto check = [&](TCmpTableOptions& aOptions, TTableCursor& aCursor, const char* aSide) {
    const std::string keys = aOptions.FieldList(aOptions.WorkKeys());
    TQORQuery& q = aCursor.Query();
    std::string found;
    int rows = 0;
    try {
      q.SetParamCheck(false);
      q.SetSQL("select " + keys + ", count(*) from " + aOptions.QuoteIdent(aOptions.TableName()) + " group by " +
               keys + " having count(*) > 1");
      q.Open();
      for (; !q.Eof(); q.Next()) {
        if (++rows > 5) continue;
        std::string row;
        for (std::size_t i = 0; i < aOptions.WorkKeys().size(); ++i) {
          const TField& f = q.Fields()[static_cast<int>(i)];
          row += (i ? ", " : "") + aOptions.WorkKeys()[i] + " = " + (f.IsNull() ? std::string("Null") : f.AsString());
        }
        found += (found.empty() ? "" : "; ") + row + " (" + q.Fields()[static_cast<int>(aOptions.WorkKeys().size())].AsString() +
                 " rows)";
      }
      q.Close();
      q.ClearSQL();
      q.SetParamCheck(true);
    } catch (const std::exception& e) {
      // A key the server cannot group (a BLOB) is still checked row by
      // row as the walk goes.
      q.Close();
      q.ClearSQL();
      q.SetParamCheck(true);
      DoLogNextLine(std::string("The key values of the ") + aSide + " table were not counted: " + e.what());
      return true;
    }
    if (rows == 0) return true;
    if (rows > 5) found += "; and " + std::to_string(rows - 5) + " more";
    DoErrMsg("The key fields " + JoinLines(aOptions.WorkKeys(), ", ") + " do not identify the rows of the " + aSide +
             " table " + aOptions.TableName() + ": " + found +
             ". Nothing was written: choose key fields whose values are unique on both sides.");
    fFailed = true;
    return false;
  };
  return check(fOptionsMaster, *fCursorMaster, "master") && check(fOptionsTarget, *fCursorTarget, "target");
}

bool TTableDataComparer::KeyRepeats(bool aMaster) {
  if (!fCursorTarget || KeyFieldsCount() == 0 || fOptionsTarget.KeysFromAllColumns()) return false;
  TTableCursor& cursor = aMaster ? *fCursorMaster : *fCursorTarget;
  std::vector<TDataValue>& last = aMaster ? fLastKeyM : fLastKeyT;
  bool& have = aMaster ? fHaveLastKeyM : fHaveLastKeyT;
  const std::vector<int>& keys = aMaster ? fKeyM : fKeyT;
  if (cursor.Eof()) {
    have = false;
    return false;
  }
  TFields& fields = cursor.Fields();
  const std::size_t n = std::min(keys.size(), static_cast<std::size_t>(KeyFieldsCount()));
  bool same = have;
  for (std::size_t k = 0; same && k < n; ++k) {
    const TField& now = fields[keys[k]];
    if (IsBlobKind(now.DataType) && !CompareBlobs) continue;
    TField before(now.FieldName, now.DataType, now.Size);
    before.MutableValue() = last[k];
    same = CompareFields(before, now, true) == 0;
  }
  if (!same) {
    last.resize(n);
    for (std::size_t k = 0; k < n; ++k) last[k] = fields[keys[k]].Value();
    have = true;
    return false;
  }
  TCmpTableOptions& options = aMaster ? fOptionsMaster : fOptionsTarget;
  FailImmediate("The key fields " + JoinLines(options.WorkKeys(), ", ") + " do not identify the rows of the " +
                    (aMaster ? "master" : "target") + " table " + options.TableName() + ": " +
                    RowKeyText(fields, keys, options) + " stands for more than one row.",
                std::string());
  return true;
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
      // A memo (text, json: any type read as its text) in the order of the
      // text's bytes, as the walk compares it.
      else if (TdcFamilyOf(fieldType) == TTdcFamily::Text && dialect.MemoConditionColumn)
        term = dialect.TextKeyOrder(dialect.MemoConditionColumn(quoted), fKeysIgnoreCase);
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
  if (!RefuseDuplicateKeys()) return false;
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
    fHaveLastKeyM = fHaveLastKeyT = false;
    return !KeyRepeats(true) && !(fCursorTarget && KeyRepeats(false));
  };
  if (!open()) return false;
  for (std::size_t i = 0; i < fDataM.size(); ++i)
    if (!fDataLeftOut[i] && IsBlobKind(fCursorMaster->Fields()[fDataM[i]].DataType)) fBlobFieldExists = true;

  WriteScriptHeader();
  // The immediate update is one transaction, rolled back at the first
  // statement that fails.
  if (fUpdateImmediately && fCursorTarget && TableDataDialect(fConnectionTarget->DatabaseType()).Transactions)
    fConnectionTarget->StartTransaction();

  // Without a key a changed row is the old row deleted and the new one
  // inserted: every DELETE comes first, so that no INSERT meets a row (or a
  // unique value) the DELETE of its old row was to take away. The rows are
  // walked twice then, the second time for the INSERTs only; memory stays
  // that of one batch a side.
  // So too where the server calls keys of different bytes equal, which
  // the walk, pairing keys by their bytes, sees as two rows.
  const bool deletesFirst = fCursorTarget &&
                            (fOptionsTarget.KeysFromAllColumns() ||
                             TableDataDialect(fConnectionTarget->DatabaseType()).KeysEqualBeyondBytes) &&
                            AllowedOperations.Contains(TDataCompareOperation::dcopInsert) &&
                            AllowedOperations.Contains(TDataCompareOperation::dcopDelete);
  if (!WalkRows(deletesFirst ? TRowWalk::rwAllButInserts : TRowWalk::rwAll)) return false;
  if (deletesFirst && !(open() && WalkRows(TRowWalk::rwInsertsOnly))) return false;
  DoProgressMaster();
  DoProgressTarget();
  WriteScriptFooter();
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
    if (fUpdateImmediately)
      FailImmediate("The comparison was stopped.", std::string());
    else
      DoErrMsg("The comparison was stopped: its statements are not complete, no script was kept.");
    fInsertHead.clear();
    fInsertText.clear();
    fInsertRows = 0;
    if (SQLExec) SQLExec->Clear();
    return true;
  };
  // Each step ends the walk once the run has failed (a statement refused,
  // a key repeated).
  const auto nextMaster = [&] {
    fCursorMaster->Next();
    ++fRowMaster;
    return !fFailed && !KeyRepeats(true);
  };
  const auto nextTarget = [&] {
    fCursorTarget->Next();
    ++fRowTarget;
    return !fFailed && !KeyRepeats(false);
  };
  for (;;) {
    DoProgressMaster();
    DoProgressTarget();
    if (!fCursorTarget || fCursorMaster->Eof() || fCursorTarget->Eof()) break;
    if (stopped()) return false;
    const int r = CompareRecords();
    if (r < 0) {
      if (inserts) AddInsertSQL();
      if (!nextMaster()) return false;
    } else if (r == 0) {
      if (others && fUpdateRecord)
        AddUpdateSQL();
      else if (others)
        ++RecEqual;
      if (!nextMaster() || !nextTarget()) return false;
    } else {
      if (others) AddDeleteSQL();
      if (!nextTarget()) return false;
    }
  }
  while (inserts && !fCursorMaster->Eof()) {
    if (stopped()) return false;
    DoProgressMaster();
    AddInsertSQL();
    if (!nextMaster()) return false;
  }
  while (others && fCursorTarget && !fCursorTarget->Eof()) {
    if (stopped()) return false;
    DoProgressTarget();
    AddDeleteSQL();
    if (!nextTarget()) return false;
  }
  // The walk's statements are all run (or written) before the target is
  // read again or committed.
  return FlushScriptInsert() && FlushImmediate();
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
    case TTdcFamily::Number: return TdcCompareNumbers(m.Value(), t.Value(), aKey);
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
  fBlobTails.clear();
  const std::string head = "INSERT INTO " + fOptionsTarget.QuoteIdent(fOptionsTarget.TableName()) + " (" + list +
                           ")\r\nVALUES";
  const std::string row = "(" + fOptionsMaster.ValuesList(fCursorMaster->Fields(), indexes) + ")";
  // A script's rows go into INSERTs of many rows where the client takes
  // them: a statement a row is the most of a script's length and time.
  const TTableDataDialect& dialect = TableDataDialect(DatabaseType());
  if (!fUpdateImmediately && ScriptOptions.GenerateScript && dialect.ScriptInsertRows > 1 && fBlobTails.empty()) {
    if (!fInsertHead.empty() && (fInsertHead != head || fInsertRows >= dialect.ScriptInsertRows ||
                                 fInsertText.size() + row.size() > dialect.ScriptInsertBytes) &&
        !FlushScriptInsert())
      return;
    if (fInsertHead.empty()) {
      fInsertHead = head;
      fInsertText = head + row;
    } else {
      fInsertText += ",\r\n" + row;
    }
    ++fInsertRows;
    ++RecInserted;
    return;
  }
  const std::string sql = head + row;
  if (DoAddResultSQL(sql, TStatType::stInsert, fOptionsTarget.TableName(), TDbObject::dboTable,
                     TDbOperation::odbInsert) &&
      WriteBlobTails())
    ++RecInserted;
}

void TTableDataComparer::AddUpdateSQL() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopUpdate)) return;
  TFields& fm = fCursorMaster->Fields();
  TFields& ft = fCursorTarget->Fields();
  std::string list;
  fBlobTails.clear();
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
  if (DoAddResultSQL(sql, TStatType::stUpdate, fOptionsTarget.TableName(), TDbObject::dboTable,
                     TDbOperation::odbUpdate) &&
      WriteBlobTails())
    ++RecUpdated;
}

void TTableDataComparer::AddDeleteSQL() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopDelete)) return;
  const std::string table = fOptionsTarget.QuoteIdent(fOptionsTarget.TableName());
  const std::string condition = GetKeyCondition();
  const std::string sql = fOptionsTarget.KeysFromAllColumns()
                              ? TableDataDialect(fConnectionTarget->DatabaseType()).DeleteOneRow(table, condition)
                              : "DELETE FROM " + table + " WHERE " + condition;
  if (DoAddResultSQL(sql, TStatType::stDelete, fOptionsTarget.TableName(), TDbObject::dboTable,
                     TDbOperation::odbDelete))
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
  const TTableDataDialect& d = TableDataDialect(fConnectionTarget->DatabaseType());
  std::string r;
  const auto add = [&](const std::string& aName, const TField& aField, std::size_t aIndex) {
    if (aField.DataType == TFieldType::ftUnknown) return;
    const bool blob = IsBlobKind(aField.DataType);
    // BLOB values name the row too (by their content) where the server
    // compares them: a row without a key is the whole row.
    if (blob && !d.BlobsInConditions) return;
    if (!r.empty()) r += " and ";
    const bool memo = blob && aField.DataType != TFieldType::ftBlob && aField.DataType != TFieldType::ftGraphic;
    r += memo && d.MemoConditionColumn ? d.MemoConditionColumn(fOptionsTarget.QuoteField(aName))
                                       : fOptionsTarget.QuoteField(aName);
    if (aField.IsNull()) {
      r += " is Null";
      return;
    }
    if (blob && d.StatementLimit && !fUpdateImmediately && aField.AsBytes().size() * 2 > d.StatementLimit / 2)
      throw EDatabaseError("The value of " + aName + " (" + std::to_string(aField.AsBytes().size()) +
                           " bytes) is too long to name its row in a statement of the server's client: give the "
                           "table " + fOptionsTarget.TableName() + " a key");
    std::string value;
    if (fUpdateImmediately) {
      value = ":KEY" + std::to_string(aIndex);
    } else {
      fInCondition = true;
      try {
        value = fOptionsTarget.FieldValueSQL(aField);
      } catch (...) {
        fInCondition = false;
        throw;
      }
      fInCondition = false;
    }
    // A single-precision value matches only as one.
    if (aField.DataType == TFieldType::ftFloat && aField.Size == 4 && d.SingleFloat) value = d.SingleFloat(value);
    r += " = " + value;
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

bool TTableDataComparer::FlushScriptInsert() {
  if (fInsertHead.empty()) return !fFailed;
  // Cleared first: the statement written is the gathered one, not another
  // before it.
  fInsertHead.clear();
  fInsertRows = 0;
  const std::string sql = std::move(fInsertText);
  fInsertText.clear();
  return DoAddResultSQL(sql, TStatType::stInsert, fOptionsTarget.TableName(), TDbObject::dboTable,
                        TDbOperation::odbInsert);
}

bool TTableDataComparer::DoAddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName,
                                        TDbObject aObjType, TDbOperation aOpType) {
  if (fFailed) return false;
  // The rows gathered for one INSERT come before any other statement.
  if (!fInsertHead.empty() && !FlushScriptInsert()) return false;
  bool accept = true;
  if (OnAddResultSQL) OnAddResultSQL(this, accept, aSQL, aStatType, aObjName, aObjType, aOpType);
  if (!accept) return true;
  const bool data =
      aStatType == TStatType::stInsert || aStatType == TStatType::stUpdate || aStatType == TStatType::stDelete;
  if (data && !fUpdateImmediately && ScriptOptions.GenerateScript && !fScriptBegun) {
    fScriptBegun = true;
    const TTableDataDialect& dialect = TableDataDialect(DatabaseType());
    if (!dialect.ScriptBegin.empty() &&
        !DoAddResultSQL(dialect.ScriptBegin, TStatType::stStatement, "", TDbObject::dboUnknown,
                        TDbOperation::odbUnknown))
      return false;
  }
  if (fUpdateImmediately && data && fUpdateQuery) {
    try {
      // The statements of a table repeat a few texts: the query parses
      // one only when it changes.
      if (aSQL != fUpdateSQL) {
        fUpdateSQL.clear();
        fUpdateQuery->SetParamCheck(true);
        fUpdateQuery->SetSQL(aSQL);
        fUpdateSQL = aSQL;
      }
      BindImmediateParams(*fUpdateQuery);
      if (BeforeOpen) BeforeOpen(*fUpdateQuery);
      TQORBatchStatement& held = fPending.emplace_back();
      held.SQL = aSQL;
      held.ExpectRows = 1;
      const TParams& params = fUpdateQuery->Params();
      for (int i = 0; i < params.Count(); ++i) {
        held.Params.Add(params[i].Name) = params[i];
        fPendingBytes += params[i].Value().ByteSize() + 8;
      }
      fPendingBytes += aSQL.size();
    } catch (const std::exception& e) {
      FailImmediate(e.what(), aSQL);
      return false;
    }
    // Where a failure cannot be undone, each statement runs alone, so that
    // the counts say exactly what was written.
    constexpr std::size_t kBatchStatements = 1000, kBatchBytes = 4u << 20;
    if ((fPending.size() >= kBatchStatements || fPendingBytes >= kBatchBytes ||
         !TableDataDialect(fConnectionTarget->DatabaseType()).Transactions) &&
        !FlushImmediate())
      return false;
  }
  if (ScriptOptions.GenerateScript) {
    if (SQLExec) SQLExec->Add(aSQL, aStatType, aObjName, aObjType, aOpType, "", "");
    WriteScriptText(aSQL);
  }
  return true;
}

bool TTableDataComparer::WriteBlobTails() {
  if (fBlobTails.empty() || fFailed) return !fFailed;
  std::vector<std::pair<std::string, std::vector<std::string>>> tails;
  tails.swap(fBlobTails);
  TFields& fm = fCursorMaster->Fields();
  if (KeyFieldsCount() == 0 || fOptionsTarget.KeysFromAllColumns()) {
    FailImmediate("A BLOB value of the table " + fOptionsTarget.TableName() +
                      " is too long for one statement of the server's client, and the table has no key to name its "
                      "row in the statements that append the rest: give it a key.",
                  std::string());
    return false;
  }
  // The row as it is now: the master's key values.
  std::string condition;
  for (std::size_t i = 0; i < fKeyM.size() && i < fOptionsTarget.WorkKeys().size(); ++i) {
    const TField& f = fm[fKeyM[i]];
    condition += (condition.empty() ? "" : " and ") + fOptionsTarget.QuoteField(fOptionsTarget.WorkKeys()[i]) +
                 (f.IsNull() ? std::string(" is Null") : " = " + fOptionsTarget.FieldValueSQL(f));
  }
  const std::string table = fOptionsTarget.QuoteIdent(fOptionsTarget.TableName());
  for (const auto& [field, pieces] : tails) {
    std::string column;
    for (std::size_t i = 0; i < fDataM.size() && i < fOptionsTarget.WorkData().size(); ++i)
      if (fm[fDataM[i]].FieldName == field) column = fOptionsTarget.QuoteIdent(fOptionsTarget.WorkData()[i]);
    // The piece in parentheses is made whole before it is appended: a text
    // piece is a chain of literals and line-end characters, and appended one
    // term at a time the server copied the whole BLOB again for each term.
    for (const std::string& piece : pieces)
      if (!DoAddResultSQL("UPDATE " + table + " SET " + column + " = " + column + " || (" + piece + ")\r\nWHERE " +
                              condition,
                          TStatType::stUpdate, fOptionsTarget.TableName(), TDbObject::dboTable,
                          TDbOperation::odbUpdate))
        return false;
  }
  return true;
}

}  // namespace qor
