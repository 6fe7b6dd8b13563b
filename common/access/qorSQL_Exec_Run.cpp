// The general script executor running its list against a database: the
// run, the dispatch by statement type, the handlers, transactions, and the
// BLOB parameters read from a script's BLOB file.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "access/qorSQL_Exec.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

std::string WholeStatementText(const TStatement& st) { return JoinLines(st.Text()); }

// Statements that need the connection open before they are dispatched.
bool NeedsOpenConnection(TStatType aTyp) {
  switch (aTyp) {
    case TStatType::stStatement:
    case TStatType::stProcedure:
    case TStatType::stTrigger:
    case TStatType::stDescription:
    case TStatType::stInsert:
    case TStatType::stUpdate:
    case TStatType::stDelete:
    case TStatType::stExecuteBlock: return true;
    default: return false;
  }
}

// Statements that run on the connection: one of them failing with the
// connection closed means the server is gone (or never answered). CREATE
// DATABASE is not one: it closes the connection itself, and the next
// statement opens it again.
bool ReachesServer(TStatType aTyp) {
  switch (aTyp) {
    case TStatType::stConnect:
    case TStatType::stReconnect:
    case TStatType::stSet:
    case TStatType::stPackage: return true;
    default: return NeedsOpenConnection(aTyp);
  }
}

constexpr std::string_view kSavepoint = "SORVANE_STATEMENT";

// A BLOB marker's name: "h", 8 hexadecimal digits of offset, "_", 8 of length.
bool IsBlobMarker(std::string_view aName) {
  return aName.size() == 18 && (aName[0] == 'H' || aName[0] == 'h') && aName[9] == '_';
}

std::uint32_t HexValue(std::string_view aDigits, std::string_view aName) {
  std::uint32_t value = 0;
  for (char c : aDigits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      throw EDatabaseError("'" + std::string(aName) + "' is not a valid BLOB marker");
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

// Runs aStep with the connection's error event borrowed: the first error the
// facade reports comes back instead of going to its own handler.
template <class TStep>
std::string ConnectionFailure(TQORCustomConnection& aConnection, TStep&& aStep) {
  std::string failure;
  TErrorMessageEvent saved = std::exchange(aConnection.OnErrorMessage, [&failure](TObject*, const std::string& t) {
    if (failure.empty()) failure = t;
  });
  struct Restore {
    TQORCustomConnection& c;
    TErrorMessageEvent& e;
    ~Restore() { c.OnErrorMessage = std::move(e); }
  } restore{aConnection, saved};
  aStep();
  return failure;
}

}  // namespace

// ---- the connection and the query ----------------------------------------------------

TQORQuery& TSQLExec::Query() {
  if (!fQuery) {
    if (!fQORConnection) throw EDatabaseError(NoConnectionText());
    fQuery = fQORConnection->CreateQuery();
    if (!fQuery) throw EDatabaseError("The connection has no connection kind selected.");
  }
  return *fQuery;
}

void TSQLExec::AssignOptionsToConnection() {
  if (fQORConnection) fQORConnection->AssignOptions(*this);
}

std::string TSQLExec::NoConnectionText() const {
  return ClassName() + "(" + Name + "): Connection property not assigned.";
}

void TSQLExec::DoErrorMessage(const std::string& aText) {
  if (fCurrent) fCurrent->SetErrMsg(aText);
  TCustomSQLExec::DoErrorMessage(aText);
}

void TSQLExec::Clear() {
  fCurrent = nullptr;
  fLoadErrors = 0;
  ClearOptions();
  TCustomSQLExec::Clear();
}

void TSQLExec::Delete(int index) {
  if (index >= 0 && index < StatementsCount() && StatSeq[static_cast<std::size_t>(index)].get() == fCurrent)
    fCurrent = nullptr;
  TCustomSQLExec::Delete(index);
}

bool TSQLExec::OpenConnection() {
  if (fQORConnection->Connected()) return true;
  const std::string failure = ConnectionFailure(*fQORConnection, [this] { fQORConnection->SetConnected(true); });
  if (fQORConnection->Connected()) return true;
  DoErrorMessage(failure.empty() ? "Cannot connect to \"" + fQORConnection->ConnectionOptions().DatabaseName + "\""
                                 : failure);
  return false;
}

void TSQLExec::CloseConnection() {
  if (fQORConnection->InTransaction()) CommitRun();
  fQORConnection->SetConnected(false);
}

void TSQLExec::ConnectToDatabase() {
  if (!fQORConnection) {
    DoErrorMessage(NoConnectionText());
    return;
  }
  try {
    CloseConnection();
    AssignOptionsToConnection();
    if (OpenConnection()) DoLogNextLine("Connect: \"" + ConnectionOptions().DatabaseName + "\"");
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

void TSQLExec::DisconnectFromDatabase() {
  if (!fQORConnection || !fQORConnection->Connected()) return;
  try {
    DoLogNextLine("Disconnect: \"" + fQORConnection->ConnectionOptions().DatabaseName + "\"");
    fQORConnection->SetConnected(false);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

// ---- the run ----------------------------------------------------------------------------------

bool TSQLExec::LoadedCleanly() {
  if (fLoadErrors == 0) return true;
  const std::string source = ScriptFileName().empty() ? std::string("script") : ScriptFileName();
  DoErrorMessage("Script not executed: loading it found " + std::to_string(fLoadErrors) +
                 (fLoadErrors == 1 ? " error" : " errors") + " (" + source +
                 "), so its statements may not be those of its text.");
  return false;
}

bool TSQLExec::ExecuteScript() {
  fErrors = 0;
  fCurrent = nullptr;
  bool result = true;
  if (StatSeq.empty()) {
    DoLogNextLine("Update script is empty.");
    return true;
  }
  if (!LoadedCleanly()) return false;
  if (!fQORConnection) {
    DoErrorMessage(NoConnectionText());
    return false;
  }
  ConnectionOptions().Assign(fQORConnection->ConnectionOptions());
  const bool wasConnected = fQORConnection->Connected();
  fUncommitted.clear();
  fBlobFileError.clear();
  try {
    Query();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
  bool stopped = false;
  // A server that is gone fails every statement after the one that found
  // it gone: the run stops there, with that one error, rather than going on
  // through thousands (each waiting for a server that does not answer).
  fConnectionLost = !fOpenFailure.empty();
  DoLogNextLine("Updating target database...");
  if (fConnectionLost) {
    DoErrorMessage(std::exchange(fOpenFailure, std::string()));
    result = false;
  }
  fWholeRun = false;
  fCommittedInRun = 0;
  if (!fConnectionLost && RunsAsOneTransaction()) {
    try {
      if (OpenConnection()) {
        if (!fQORConnection->InTransaction()) fQORConnection->StartTransaction();
        fWholeRun = true;
        DoLogNextLine("< The update runs as one transaction >");
      } else {
        result = false;
      }
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
      result = false;
    }
  }
  // The statements that ran, for the log of a run stopped by a failure.
  std::vector<const TStatement*> ran;
  bool broke = false;
  DoProgressUpdate(0, StatementsCount() - 1);
  for (int i = 0; i < StatementsCount() && !fConnectionLost; ++i) {
    if (!result && BreakOnError()) {
      DoLogNextLine("< Break on Error! >");
      broke = true;
      break;
    }
    if (TerminateFlag) {
      stopped = true;
      break;
    }
    DoBeforeStatementExecute(i);
    TStatement* st = StatSeq[static_cast<std::size_t>(i)].get();
    if (st->Disabled) {
      DoLogNextLine("< Skipping statement >: " + st->Caption());
    } else {
      bool ok = false;
      try {
        ok = ExecStatement(st);
      } catch (const std::exception& e) {
        // A handler's own failure (not the server's) still fails only this statement.
        DoErrorMessage(e.what());
      }
      result = ok && result;
      if (ok && st->Typ != TStatType::stComment) ran.push_back(st);
      // A COMMIT of the script's own ends the run's transaction there, as
      // psql -1 runs it (the new enum labels of a PostgreSQL update are
      // committed before the rest uses them); a saved script read back
      // holds it as the dialect's commit, which the server has not run.
      const bool readCommit = st->Typ == TStatType::st_Commit;
      if (ok && fWholeRun && (readCommit || st->Operation == TDbOperation::odbCommit)) {
        if (readCommit && fQORConnection->InTransaction()) {
          CommitRun();
          fQORConnection->StartTransaction();
        }
        fCommittedInRun = ran.size();
      }
      if (!ok && ReachesServer(st->Typ) && !fQORConnection->Connected()) fConnectionLost = true;
    }
    DoProgressUpdate(i, StatementsCount() - 1);
    DoAfterStatementExecute(i);
    AppProcessMessages();
  }
  fBlobStream.reset();
  if (fConnectionLost) DoLogNextLine("< No connection to the database: script execution stopped >");
  try {
    if (fWholeRun)
      EndWholeRun(result && !stopped && !fConnectionLost && fErrors == 0, ran);
    else if (fQORConnection->InTransaction())
      CommitRun();
    if (!wasConnected) fQORConnection->SetConnected(false);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  if (!fWholeRun && (broke || fConnectionLost) && !ran.empty()) LogRunBeforeFailure(ran);
  fWholeRun = false;
  if (fErrors > 0) {
    DoLogNextLine("< Script executed: " + std::to_string(fErrors) + " errors... >");
    result = false;
  } else if (stopped) {
    // A stopped run applied only part of the script: it never reports success.
    DoLogNextLine("< Script execution stopped >");
    result = false;
  } else {
    DoLogNextLine("< Script executed successfully! >");
  }
  fQuery.reset();
  return result;
}

bool TSQLExec::ExecStatement(TStatement* st) {
  fCurrent = st;
  if (!fQORConnection) {
    DoErrorMessage(NoConnectionText());
    return false;
  }
  if (NeedsOpenConnection(st->Typ) && !OpenConnection()) return false;
  DoLogNextLine("< Exec SQL >: " + st->Caption());
  switch (st->Typ) {
    case TStatType::stConnect: return ExecConnect();
    case TStatType::stReconnect: return ExecReconnect();
    case TStatType::stCreateDb: return ExecCreateDatabase();
    // A SET line the dialect's server runs (ALTER SESSION) is run here; the
    // others are for the client that runs a script.
    case TStatType::stSet: return DialectTraits(DatabaseType()).ExecutorRunsSet ? ExecDDL() : true;
    case TStatType::stSetBlobFile: return ExecSetBlobFile();
    case TStatType::stStatement:
    case TStatType::stProcedure:
    case TStatType::stTrigger:
    case TStatType::stPackage:
    // A Firebird EXECUTE BLOCK changes what its body changes (our own update
    // drops an unnamed constraint through one): it runs, and its failure is
    // the script's, as in isql.
    case TStatType::stExecuteBlock: return ExecDDL();
    case TStatType::stDescription: return ExecUpdateDescription();
    case TStatType::stInsert:
    case TStatType::stUpdate:
    case TStatType::stDelete: return ExecDML();
    default: return true;
  }
}

void TSQLExec::ExecuteStatement(TStatement* st) {
  if (!st) return;
  if (!LoadedCleanly()) return;
  if (!fQORConnection) {
    DoErrorMessage(NoConnectionText());
    return;
  }
  const bool wasConnected = fQORConnection->Connected();
  try {
    Query();
    if (wasConnected || OpenConnection()) {
      ExecStatement(st);
      if (!wasConnected) fQORConnection->SetConnected(false);
    }
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  fQuery.reset();
}

// ---- transactions -----------------------------------------------------------------------------

void TSQLExec::EndWholeRun(bool aSucceeded, const std::vector<const TStatement*>& aRan) {
  if (aSucceeded) {
    if (fQORConnection->InTransaction()) CommitRun();
    return;
  }
  // A failed statement may have rolled the transaction back already.
  if (fQORConnection->InTransaction()) RollbackRun();
  if (fCommittedInRun == 0) {
    DoLogNextLine("< Update rolled back: the target database is as it was >");
    return;
  }
  // What the script committed of its own before the failure is not undone.
  DoLogNextLine("< Update rolled back to its last COMMIT: what ran before it is kept by the target >");
  LogRunBeforeFailure({aRan.begin(), aRan.begin() + static_cast<std::ptrdiff_t>(fCommittedInRun)});
}

void TSQLExec::LogRunBeforeFailure(const std::vector<const TStatement*>& aRan) {
  DoLogNextLine("< Executed before the failure, and kept by the target: " + std::to_string(aRan.size()) +
                (aRan.size() == 1 ? " statement >" : " statements >"));
  for (const TStatement* st : aRan) DoLogNextLine("  " + st->Caption());
}

void TSQLExec::CommitRun() {
  fQORConnection->Commit();
  fUncommitted.clear();
}

void TSQLExec::RollbackRun() {
  fQORConnection->Rollback();
  // Data statements run earlier in this transaction were undone with it:
  // they are failed statements now, not applied ones.
  std::vector<TStatement*> undone;
  undone.swap(fUncommitted);
  TStatement* current = fCurrent;
  for (TStatement* st : undone) {
    if (st == current) continue;
    fCurrent = st;
    DoErrorMessage("Undone by the rollback of a later statement: " + st->Caption());
  }
  fCurrent = current;
}

// ---- handlers ---------------------------------------------------------------------------------

bool TSQLExec::ExecConnect() {
  try {
    // The login the run connected with: a script's CONNECT names no
    // password (none is ever written into one), so the connection's own
    // goes with it, and its user too where the statement names none.
    const std::string runUser = fQORConnection->ConnectionOptions().UserName;
    const std::string runPassword = fQORConnection->ConnectionOptions().Password;
    CloseConnection();
    if (fCurrent && fCurrent->Typ == TStatType::stConnect) {
      ParseConnect(WholeStatementText(*fCurrent));
      TConnectionOptions& o = ConnectionOptions();
      if (o.Password.empty() && (o.UserName.empty() || SameText(o.UserName, runUser))) {
        if (o.UserName.empty()) o.UserName = runUser;
        o.Password = runPassword;
      }
    }
    AssignOptionsToConnection();
    if (!OpenConnection()) return false;
    DoLogNextLine("Connect: \"" + ConnectionOptions().DatabaseName + "\"");
    // Only InterBase/Firebird's connection has an SQL dialect to log: it is
    // read into its own server options record.
    if (DatabaseType() == TDatabaseType::dbInterBase) {
      std::string line = "Dialect: " + std::to_string(IBServerOptions().SQLDialect) + ".";
      if (!IBServerOptions().DBCharSet().empty()) line += " DBCharSet: " + IBServerOptions().DBCharSet() + ".";
      DoLogNextLine(line);
    }
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

bool TSQLExec::ExecReconnect() {
  try {
    DoLogNextLine("ReConnect...");
    CloseConnection();
    AssignOptionsToConnection();
    return OpenConnection();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

bool TSQLExec::ExecCreateDatabase() {
  try {
    CloseConnection();
    AssignOptionsToConnection();
    bool created = false;
    const std::string failure =
        ConnectionFailure(*fQORConnection, [&] { created = fQORConnection->CreateDatabase(); });
    if (!created) {
      if (!failure.empty()) DoLogNextLine(failure);
      DoErrorMessage("Cann't create database.");
      return false;
    }
    return OpenConnection();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

std::string TSQLExec::DDLText(const TStatement& st) const { return WholeStatementText(st); }

bool TSQLExec::ExecDDL() {
  if (!fQORConnection->Connected()) {
    DoErrorMessage("Disconnected from database...");
    return false;
  }
  bool result = true;
  TQORQuery& q = Query();
  bool savepointSet = false;
  auto sendPlain = [&q](const std::string& aText) {
    q.SetParamCheck(false);
    q.Params().Clear();
    q.SetSQL(aText);
    q.ExecSQL();
  };
  try {
    // MySQL commits the open transaction itself before any DDL statement:
    // the data statements before it are applied whatever becomes of it.
    if (DialectTraits(DatabaseType()).DDLCommitsTransaction && fQORConnection->InTransaction()) CommitRun();
    if (!fQORConnection->InTransaction() && !DialectTraits(DatabaseType()).DDLOutsideTransaction)
      fQORConnection->StartTransaction();
    // Where DDL runs inside the transaction and a failed statement spoils
    // the whole of it, a savepoint lets the failure undo only this statement
    // when the transaction holds data statements of the run.
    if (DialectTraits(DatabaseType()).FailureSpoilsTransaction && fQORConnection->InTransaction() &&
        !fUncommitted.empty()) {
      sendPlain("SAVEPOINT " + std::string(kSavepoint));
      savepointSet = true;
    }
    // The text as one piece: the query would join lines with CR LF again.
    q.SetParamCheck(false);
    q.Params().Clear();
    q.ClearSQL();
    q.AddSQL(DDLText(*fCurrent));
    q.ExecSQL();
    q.ClearSQL();
    if (fQORConnection->InTransaction() && !fWholeRun) CommitRun();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    q.ClearSQL();
    result = false;
    try {
      if (savepointSet) {
        // The data statements before this one stay for the next commit.
        sendPlain("ROLLBACK TO SAVEPOINT " + std::string(kSavepoint));
      } else if (fQORConnection->InTransaction()) {
        RollbackRun();
      }
    } catch (const std::exception& e2) {
      DoErrorMessage(e2.what());
      if (fQORConnection->InTransaction()) RollbackRun();
    }
  }
  q.ClearSQL();
  q.SetParamCheck(true);
  return result;
}

bool TSQLExec::ExecuteScriptOnOpenConnection() {
  fOpenFailure.clear();
  // A misread script is refused before the connection is opened for it.
  if (!StatSeq.empty() && fLoadErrors > 0) return TSQLExec::ExecuteScript();
  if (fQORConnection && !fQORConnection->Connected()) {
    if (StatSeq.empty()) {
      // Nothing runs: the facade reports a failure itself.
      fQORConnection->SetConnected(true);
    } else {
      // A failure is the run's one error: it stops before its first statement.
      const std::string failure =
          ConnectionFailure(*fQORConnection, [this] { fQORConnection->SetConnected(true); });
      if (!fQORConnection->Connected())
        fOpenFailure = failure.empty()
                           ? "Cannot connect to \"" + fQORConnection->ConnectionOptions().DatabaseName + "\""
                           : failure;
    }
  }
  return TSQLExec::ExecuteScript();
}

bool TSQLExec::ExecCreateDatabaseAsDDL() {
  try {
    if (!OpenConnection()) return false;
    if (fQORConnection->InTransaction()) CommitRun();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
  return ExecDDL();
}

bool TSQLExec::ExecDML() {
  bool result = true;
  TQORQuery& q = Query();
  bool savepointSet = false;
  auto sendPlain = [&q](const std::string& aText) {
    q.SetParamCheck(false);
    q.SetSQL(aText);
    q.ExecSQL();
  };
  try {
    if (!fQORConnection->Connected()) throw EDatabaseError("Disconnected from database...");
    if (!fQORConnection->InTransaction()) fQORConnection->StartTransaction();
    if (DialectTraits(DatabaseType()).Savepoints) {
      sendPlain("SAVEPOINT " + std::string(kSavepoint));
      savepointSet = true;
    }
    q.SetParamCheck(true);
    q.Params().Clear();
    q.SetSQL(WholeStatementText(*fCurrent));
    if (!q.Params().Empty()) SetQueryParams();
    q.ExecSQL();
    q.ClearSQL();
    fUncommitted.push_back(fCurrent);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    q.ClearSQL();
    result = false;
    try {
      if (savepointSet)
        // Only this statement is undone; the data statements before it stay.
        sendPlain("ROLLBACK TO SAVEPOINT " + std::string(kSavepoint));
      else if (fQORConnection->InTransaction())
        RollbackRun();
    } catch (const std::exception& e2) {
      DoErrorMessage(e2.what());
      if (fQORConnection->InTransaction()) RollbackRun();
    }
  }
  q.ClearSQL();
  q.SetParamCheck(true);
  return result;
}

bool TSQLExec::ExecUpdateDescription() {
  DoLogNextLine("<Update Description>");
  return ExecDescription();
}

bool TSQLExec::ExecDescription() { return ExecDDL(); }

// ---- BLOB parameters ---------------------------------------------------------------------------

bool TSQLExec::ExecSetBlobFile() {
  namespace fs = std::filesystem;
  fBlobStream.reset();
  fBlobFileError.clear();
  fBlobFileName = fCurrent->ObjName();
  if (!fs::path(fBlobFileName).has_parent_path()) {
    if (ScriptFileName().empty()) {
      fBlobFileError = "ScriptFileName not specified (for BlobFile).";
      DoErrorMessage(fBlobFileError);
      return false;
    }
    fBlobFileName = (fs::path(ScriptFileName()).parent_path() / fBlobFileName).string();
  }
  std::error_code ec;
  if (!fs::is_regular_file(fBlobFileName, ec)) {
    fBlobFileError = "BlobFile not found: " + fBlobFileName;
    DoErrorMessage(fBlobFileError);
    return false;
  }
  auto stream = std::make_unique<std::ifstream>(fBlobFileName, std::ios::binary);
  if (!*stream) {
    fBlobFileError = "Cannot open the BlobFile: " + fBlobFileName;
    DoErrorMessage(fBlobFileError);
    return false;
  }
  fBlobStream = std::move(stream);
  return true;
}

void TSQLExec::DoGetParamValue(TParam& Param) {
  Param.Clear();
  if (OnGetParamValue) OnGetParamValue(this, Param);
}

void TSQLExec::SetQueryParams() {
  TParams& params = Query().Params();
  // Markers are read from the file of the last SET BLOBFILE; a script without
  // one has ordinary parameters only.
  const bool markers = fBlobStream || !fBlobFileError.empty();
  for (int i = 0; i < params.Count(); ++i) {
    TParam& p = params[i];
    if (!markers || !IsBlobMarker(p.Name)) {
      DoGetParamValue(p);
      continue;
    }
    // A value that cannot be read fails the statement: it never runs with NULL in its place.
    if (!fBlobStream) throw EDatabaseError(fBlobFileError);
    const std::uint32_t offset = HexValue(std::string_view(p.Name).substr(1, 8), p.Name);
    const std::uint32_t length = HexValue(std::string_view(p.Name).substr(10, 8), p.Name);
    std::string bytes(length, '\0');
    if (length > 0) {
      fBlobStream->clear();
      fBlobStream->seekg(offset);
      fBlobStream->read(bytes.data(), length);
      if (fBlobStream->gcount() != static_cast<std::streamsize>(length))
        throw EDatabaseError("BlobFile " + fBlobFileName + ": " + std::to_string(length) + " bytes from offset " +
                             std::to_string(offset) + " wanted, " + std::to_string(fBlobStream->gcount()) + " read");
    }
    p.SetAsBlob(std::move(bytes));
  }
}

}  // namespace qor
