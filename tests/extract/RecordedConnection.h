// A connection kind that answers catalog queries with recorded rows, for the
// servers that cannot run here and for the answers of older server versions:
// the extractor sends its real query texts through the real facade, the kind
// writes down every text with its parameter values and answers from a table
// the test gives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/qorDBEngine.h"

namespace testutil {

// A recorded result: column names and rows of values (std::nullopt is NULL).
struct TRecordedRows {
  std::vector<std::string> Columns;
  std::vector<std::vector<qor::TDataValue>> Rows;
};

// One statement the kind received: its text, its parameter values and
// whether a transaction was open when it came.
struct TSentQuery {
  std::string SQL;
  std::vector<std::string> Params;
  bool InTransaction = false;
};

// The user name and password a connect logged in with.
struct TRecordedLogin {
  std::string UserName;
  std::string Password;
};

struct TRecordedServer {
  // Answers a query text with its parameters; raising EDatabaseError plays a
  // failing query. Unset, every query gives no rows.
  std::function<TRecordedRows(const TSentQuery&)> Answer;
  std::vector<TSentQuery> Sent;
  std::vector<TRecordedLogin> Logins;
  int Connects = 0;
  bool Connected = false;
  bool InTransaction = false;
  // The server-information statements that the set-up after connecting
  // sends for MS SQL Server and Sybase ASE are answered with no rows and not
  // written down, unless a test asks for them.
  bool RecordServerInfo = false;
};

inline bool IsServerInfoStatement(const std::string& aSQL) {
  return aSQL.starts_with("Use ") || aSQL.starts_with("xp_msver ") || aSQL.starts_with("Select ServerProperty(") ||
         aSQL == "select @@version" || aSQL.starts_with("sp_helpdb ") || aSQL.starts_with("exec sp_helpdb ");
}

inline TRecordedServer& RecordedServer() {
  static TRecordedServer server;
  return server;
}

// A value of a recorded row.
inline qor::TDataValue V(std::string aText) {
  qor::TDataValue v;
  v.SetAsString(std::move(aText));
  return v;
}
inline qor::TDataValue V(long long aNumber) {
  qor::TDataValue v;
  v.SetAsInteger(aNumber);
  return v;
}
inline qor::TDataValue V(int aNumber) { return V(static_cast<long long>(aNumber)); }
inline qor::TDataValue Null() { return {}; }

class RecordedQuery : public qor::TQORQuery {
 public:
  void Open() override {
    CheckDatabase();
    if (!RecordedServer().RecordServerInfo && IsServerInfoStatement(SQLText())) {
      fRows = {};
      fFields.Clear();
      fRow = 0;
      fActive = true;
      return;
    }
    TSentQuery sent{SQLText(), {}, RecordedServer().InTransaction};
    for (int i = 0; i < Params().Count(); ++i) sent.Params.push_back(Params().ValueAt(i).AsString());
    RecordedServer().Sent.push_back(sent);
    fRows = RecordedServer().Answer ? RecordedServer().Answer(sent) : TRecordedRows{};
    fFields.Clear();
    for (const std::string& c : fRows.Columns) fFields.Add(c, qor::TFieldType::ftString, 0);
    fRow = 0;
    fActive = true;
    Load();
  }
  void ExecSQL() override { Open(); }
  void Close() override {
    fActive = false;
    fRows = {};
  }
  bool Active() const override { return fActive; }
  bool Eof() const override { return !fActive || fRow >= fRows.Rows.size(); }
  void First() override {
    fRow = 0;
    Load();
  }
  void Next() override {
    ++fRow;
    Load();
  }

 private:
  void Load() {
    if (Eof()) return;
    const auto& row = fRows.Rows[fRow];
    for (std::size_t i = 0; i < row.size() && i < fRows.Columns.size(); ++i)
      fFields[static_cast<int>(i)].MutableValue() = row[i];
  }
  TRecordedRows fRows;
  std::size_t fRow = 0;
  bool fActive = false;
};

class RecordedDatabase : public qor::TQORDatabase {
 public:
  using qor::TQORDatabase::TQORDatabase;
  bool Connected() const override { return RecordedServer().Connected; }
  void SetConnected(bool aValue) override {
    TRecordedServer& server = RecordedServer();
    if (aValue && !server.Connected) {
      ++server.Connects;
      const qor::TConnectionOptions& o = Connection()->ConnectionOptions();
      server.Logins.push_back({o.UserName, o.Password});
    }
    server.Connected = aValue;
    if (!aValue) server.InTransaction = false;
  }
  void StartTransaction() override { RecordedServer().InTransaction = true; }
  void Commit() override { RecordedServer().InTransaction = false; }
  void Rollback() override { RecordedServer().InTransaction = false; }
  bool InTransaction() const override { return RecordedServer().InTransaction; }
};

// Registered once per test program under the kind cnIBX.
class RecordedKind : public qor::TQORAbstractConnection {
 public:
  RecordedKind() { ConnectionType = qor::TconnectionType::cnIBX; }
  std::unique_ptr<qor::TQORDatabase> CreateDatabase(qor::TQORCustomConnection& aOwner) override {
    return std::make_unique<RecordedDatabase>(&aOwner);
  }
  std::unique_ptr<qor::TQORQuery> CreateQuery() override { return std::make_unique<RecordedQuery>(); }
};

inline void RegisterRecordedKind() {
  static const bool registered = qor::RegisterConnection("Recorded", std::make_unique<RecordedKind>());
  (void)registered;
}

}  // namespace testutil
