// The run every live-database extractor shares.
#include "extract/qorDBExtract.h"

#include <exception>
#include <tuple>
#include <utility>

#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"

namespace qor {

namespace {

constexpr int kProgressMax = 16;

}  // namespace

TCustomDBExtract::TCustomDBExtract() {
  fProgressMaxValue = kProgressMax;
  fProgressValue = 0;
}

TCustomDBExtract::~TCustomDBExtract() {
  // Queries let go of their statements before the connection may go.
  fQ.reset();
}

void TCustomDBExtract::SetQORConnection(TQORCustomConnection* aValue) {
  if (aValue == fConnection) return;
  if (fConnection) fConnection->RemoveFreeNotification(this);
  fConnection = aValue;
  if (fConnection) fConnection->FreeNotification(this);
}

void TCustomDBExtract::Notification(TNotifyComponent* AComponent, TOperation Operation) {
  TCustomExtract::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == fConnection) fConnection = nullptr;
}

TCustomObjs* TCustomDBExtract::Model() const { return DBStructure() ? DBStructure()->Objs() : nullptr; }

void TCustomDBExtract::CopyServerOptionsToConnection() {
  if (TCustomObjs* model = Model()) fConnection->SetIBServerOptions(model->IBServerOptions());
}

bool TCustomDBExtract::ReadsAs(const TCustomExtract& aOther) const {
  const auto* other = dynamic_cast<const TCustomDBExtract*>(&aOther);
  if (!other || !TCustomExtract::ReadsAs(aOther) || !fConnection || !other->fConnection) return false;
  const TQORCustomConnection& a = *fConnection;
  const TQORCustomConnection& b = *other->fConnection;
  const TConnectionOptions& x = a.ConnectionOptions();
  const TConnectionOptions& y = b.ConnectionOptions();
  auto fields = [](const TConnectionOptions& o) {
    return std::tie(o.DatabaseName, o.UserName, o.Password, o.RoleName, o.DBUserName, o.DBPassword, o.DBRoleName,
                    o.Port, o.HostName, o.Protocol, o.UseWindowsAuthentication, o.ConnectionString, o.ClientLibrary);
  };
  return a.ConnectionType() == b.ConnectionType() && a.DatabaseType() == b.DatabaseType() &&
         a.ConnectTimeout == b.ConnectTimeout && fields(x) == fields(y);
}

bool TCustomDBExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  fTerminated = false;
  fProgressMaxValue = kProgressMax;
  fProgressValue = 0;
  DoProgressUpdate(0, kProgressMax);
  if (ReportsStartAndFinish()) DoProgressUpdateEx(false, "Starting", 0, kProgressMax);

  const std::string who = ClassName() + ".ExtractDatabase(): ";
  if (!fConnection) {
    DoErrorMessage(who + "Connection property not assigned.");
    return false;
  }
  if (fConnection->ConnectionType() == TconnectionType::cnAbstract) {
    DoErrorMessage(who + "ConnectionType in Connection not specified.");
    return false;
  }
  if (!DBStructure() || !Model()) {
    DoErrorMessage(who + "DBStructure not assigned.");
    return false;
  }

  DBStructure()->Clear();
  TCustomObjs* model = Model();
  model->ExtractFrom = TExtractFromType::efDatabase;
  DBStructure()->SetDatabaseType(DatabaseType());
  model->ConnectionOptions().Assign(fConnection->ConnectionOptions());

  fQ = fConnection->CreateQuery();
  bool failed = false;
  try {
    AppProcessMessages();
    fConnection->SetConnected(false);
    CopyServerOptionsToConnection();
    Connect(who);
    // The kind refuses to make queries (a kind that is not built in): the
    // connect above reported why, and there is nothing to read with.
    if (!fQ) throw EDatabaseError(who + "the connection gives no query.");
    LogDefinedSQLVersion();
    PrepareServer();
    AppProcessMessages();
    ExtractAll();
    fProgressValue = kProgressMax;
    DoProgressUpdate(fProgressValue, fProgressMaxValue);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    failed = true;
  }
  fConnection->SetConnected(false);
  fQ.reset();

  if (fTerminated && !failed) {
    // A stopped run holds only what was read before the stop; compared, it
    // would make the update script drop everything not yet read.
    DoLogNextLine(std::string(TerminatedText));
    MsgManager()->AddMsg(std::string(TerminatedText), TMsgType::mt_Err);
    failed = true;
  }
  return !failed;
}

void TCustomDBExtract::Connect(const std::string& aWho) {
  // The facade's error comes back here, so that a connect that fails is the
  // run's one error, and nothing is read after it.
  std::string failure;
  TErrorMessageEvent saved = std::exchange(fConnection->OnErrorMessage, [&failure](TObject*, const std::string& t) {
    if (failure.empty()) failure = t;
  });
  struct Restore {
    TQORCustomConnection& c;
    TErrorMessageEvent& e;
    ~Restore() { c.OnErrorMessage = std::move(e); }
  } restore{*fConnection, saved};
  fConnection->SetConnected(true);
  if (!fConnection->Connected()) throw EDatabaseError(failure.empty() ? aWho + "cannot connect." : failure);
}

bool TCustomDBExtract::StopRequested() {
  AppProcessMessages();
  if (TerminateFlag) fTerminated = true;
  return fTerminated;
}

bool TCustomDBExtract::RunStep(const std::string& aCaption, std::optional<TCmpObjType> aGate,
                               const std::function<void()>& aReaders) {
  if (ReportsStartAndFinish()) DoProgressUpdateEx(false, aCaption, fProgressValue, fProgressMaxValue);
  if (aReaders && (!aGate || GetExtractObjects().Contains(*aGate))) aReaders();
  ++fProgressValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
  return !StopRequested();
}

TQORQuery& TCustomDBExtract::Query() const {
  if (!fQ) throw EDatabaseError(ClassName() + ": no extraction is running.");
  return *fQ;
}

std::unique_ptr<TQORQuery> TCustomDBExtract::NewQuery() const {
  std::unique_ptr<TQORQuery> q = fConnection ? fConnection->CreateQuery() : nullptr;
  if (!q) throw EDatabaseError(ClassName() + ": the connection gives no query.");
  return q;
}

void TCustomDBExtract::SetQueryLines(const std::vector<std::string>& aLines) const {
  TQORQuery& q = Query();
  q.Close();
  q.ClearSQL();
  for (const std::string& line : aLines) q.AddSQL(line);
}

void TCustomDBExtract::CloseQuery() const {
  if (!fQ) return;
  fQ->Close();
  fQ->ClearSQL();
}

void TCustomDBExtract::LogObject(const std::string& aName) {
  if (ShowFullLog()) DoLogNextLine("---" + aName);
}

std::string NormalizeLineBreaksOutsideQuotes(std::string_view aText) {
  std::string out;
  out.reserve(aText.size() + aText.size() / 32);
  char quote = 0;
  bool lineComment = false, blockComment = false;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    const char next = i + 1 < aText.size() ? aText[i + 1] : '\0';
    if (quote == 0 && (c == '\r' || c == '\n')) {
      out += "\r\n";
      if (c == '\r' && next == '\n') ++i;
      lineComment = false;
      continue;
    }
    out += c;
    if (quote != 0) {
      // A doubled quote is two quotes in a row: leaving and entering again.
      if (c == quote) quote = 0;
    } else if (lineComment) {
    } else if (blockComment) {
      if (c == '*' && next == '/') {
        out += next;
        ++i;
        blockComment = false;
      }
    } else if (c == '-' && next == '-') {
      lineComment = true;
    } else if (c == '/' && next == '*') {
      out += next;
      ++i;
      blockComment = true;
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
  }
  return out;
}

}  // namespace qor
