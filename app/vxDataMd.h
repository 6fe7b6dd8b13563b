// The resources the maintenance tools share: the two direct InterBase/
// Firebird connections (MDB to a master alias, TDB to a target alias), each
// with a query of its own, the reading of a database's default character
// set, and the connection steps that put a connected database's facts into
// a model. Free of any display: the tools' dialogs call it from their
// worker threads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"

namespace qor {

class TDBInfo_Data;

class TDataMod {
 public:
  TDataMod();
  ~TDataMod();
  TDataMod(const TDataMod&) = delete;
  TDataMod& operator=(const TDataMod&) = delete;

  // The target's and the master's connection; disconnected until a tool
  // connects them. The transaction is the facade's own.
  TQORConnection TDB, MDB;
  // A query on each, made again whenever its connection is (re)opened;
  // none while it is closed.
  std::unique_ptr<TQORQuery> TrSQL, MrSQL;

  // Disconnects both, the master first, as every comparison does.
  void CloseBoth();
};

// Reads the database's default character set through aQuery (whose
// connection is open) into aOptions, trimmed of the blanks the catalog pads
// it with; the query's text is empty again afterwards. A failure raises.
void ReadIBDatabaseCharSet(TQORQuery& aQuery, TIBServerOptions& aOptions);

// Where a direct connection puts what it learns: the model's InterBase/
// Firebird options and connection options, and the connection options that
// keep the login (the master model's for the master, the comparer's for the
// target). Any of them may be absent.
struct TDirectModel {
  TIBServerOptions* IB = nullptr;
  TConnectionOptions* Connection = nullptr;
  TConnectionOptions* Login = nullptr;
};

// MDbConnect and TDbConnect: (re)connect MDB or TDB to aAlias, adopt the
// database's character set and dialect, store its facts into aModel and
// log "Master database: ..." or "Target database: ... connected... Ok."
// through aLog. No alias: False. A failure: False with the error's text in
// aError, the connection closed.
bool MDbConnect(TDataMod& aMod, const TDBInfo_Data* aAlias, const TDirectModel& aModel,
                const std::function<void(const std::string&)>& aLog, std::string& aError);
bool TDbConnect(TDataMod& aMod, const TDBInfo_Data* aAlias, const TDirectModel& aModel,
                const std::function<void(const std::string&)>& aLog, std::string& aError);
// DbOpen: the master first when the master side reads a database
// (aMasterIsDatabase), then the target.
bool DbOpen(TDataMod& aMod, bool aMasterIsDatabase, const TDBInfo_Data* aMaster, const TDirectModel& aMasterModel,
            const TDBInfo_Data* aTarget, const TDirectModel& aTargetModel,
            const std::function<void(const std::string&)>& aLog, std::string& aError);

}  // namespace qor
