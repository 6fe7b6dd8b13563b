#include "vxDataMd.h"

#include <exception>

#include "model/base/qorUtils.h"
#include "vxDbAliasMngr.h"

namespace qor {

namespace {

void PrepareDirectConnection(TQORConnection& aDb) {
  aDb.SetDatabaseType(TDatabaseType::dbInterBase);
  aDb.SetConnectionType(TconnectionType::cnFIB);
}

// The one connection routine behind MDbConnect and TDbConnect.
bool DirectDbConnect(TQORConnection& aDb, std::unique_ptr<TQORQuery>& aQuery, bool aMaster,
                     const TDBInfo_Data* aAlias, const TDirectModel& aModel,
                     const std::function<void(const std::string&)>& aLog, std::string& aError) {
  aError.clear();
  if (!aAlias) return false;
  const TDatabaseData& data = aAlias->DbData();
  // The facade reports its errors instead of raising them: they are
  // gathered here, the first one kept.
  std::string reported;
  aDb.OnErrorMessage = [&reported](TObject*, const std::string& aText) {
    if (reported.empty()) reported = aText;
  };
  const auto failed = [&](const std::string& aText) {
    aError = aText.empty() ? std::string("Connection failed") : aText;
    aQuery.reset();
    aDb.SetConnected(false);
    aDb.OnErrorMessage = nullptr;
    return false;
  };
  aQuery.reset();
  aDb.SetConnected(false);
  try {
    PrepareDirectConnection(aDb);
    // Whatever the alias's own type: the tools speak to InterBase/Firebird
    // only, and another server fails when connecting.
    data.AssignConnectionOptions(aDb.ConnectionOptions());
    data.AssignServerOptions(TDatabaseType::dbInterBase, aDb.IBServerOptions(), aDb.ASAServerOptions(),
                             aDb.MySQLServerOptions(), aDb.MSSQLServerOptions(), aDb.DB2ServerOptions(),
                             aDb.ASEServerOptions());
    aDb.ConnectionOptions().ClientLibrary = Trim(data.ClientLibrary);
    const std::string aliasCharSet = Trim(data.DbCharSet);
    aDb.IBServerOptions().SetDBCharSet(aliasCharSet);
    // The connection adopts the database's dialect, and its character set
    // when the alias names none, by itself.
    aDb.SetConnected(true);
    if (!aDb.Connected()) return failed(reported);
    aQuery = aDb.CreateQuery();
    if (!aDb.InTransaction()) aDb.StartTransaction();
    TIBServerOptions readBack;
    TIBServerOptions& ib = aModel.IB ? *aModel.IB : readBack;
    if (!aliasCharSet.empty())
      ib.SetDBCharSet(aliasCharSet);
    else
      ReadIBDatabaseCharSet(*aQuery, ib);
    const TIBDatabaseOptions& facts = aDb.IBServerOptions().IBDatabaseOptions();
    ib.SQLDialect = static_cast<TIBSQLDialectType>(facts.DBSQLDialect);
    // Attached with another character set than the model's: once more
    // with the model's.
    if (!ib.DBCharSet().empty() && !SameText(ib.DBCharSet(), aDb.IBServerOptions().DBCharSet())) {
      aQuery.reset();
      aDb.IBServerOptions().SetDBCharSet(ib.DBCharSet());
      aDb.SetConnected(false);
      aDb.SetConnected(true);
      if (!aDb.Connected()) return failed(reported);
      aQuery = aDb.CreateQuery();
      if (!aDb.InTransaction()) aDb.StartTransaction();
    }
    ib.IBDatabaseOptions().Assign(aDb.IBServerOptions().IBDatabaseOptions());
    if (aModel.Login) {
      aModel.Login->UserName = data.UserName;
      aModel.Login->Password = data.Password;
      aModel.Login->RoleName = data.RoleName;
    }
    if (aLog)
      aLog(std::string(aMaster ? "Master database: " : "Target database: ") + aAlias->Database_Name() +
           " connected... Ok.");
    if (aModel.Connection) aModel.Connection->DatabaseName = aAlias->Database_Name();
  } catch (const std::exception& e) {
    return failed(e.what());
  }
  aDb.OnErrorMessage = nullptr;
  return true;
}

}  // namespace

TDataMod::TDataMod() {
  PrepareDirectConnection(TDB);
  PrepareDirectConnection(MDB);
}

TDataMod::~TDataMod() { CloseBoth(); }

void TDataMod::CloseBoth() {
  MrSQL.reset();
  MDB.SetConnected(false);
  TrSQL.reset();
  TDB.SetConnected(false);
}

void ReadIBDatabaseCharSet(TQORQuery& aQuery, TIBServerOptions& aOptions) {
  aQuery.AddSQL("select RDB$CHARACTER_SET_NAME from Rdb$DataBase");
  try {
    aQuery.Open();
    const std::string charSet = aQuery.Eof() || aQuery.Fields().Count() == 0 ? std::string()
                                                                             : Trim(aQuery.Fields()[0].AsString());
    aOptions.SetDBCharSet(charSet);
  } catch (...) {
    aQuery.Close();
    aQuery.ClearSQL();
    throw;
  }
  aQuery.Close();
  aQuery.ClearSQL();
}

bool MDbConnect(TDataMod& aMod, const TDBInfo_Data* aAlias, const TDirectModel& aModel,
                const std::function<void(const std::string&)>& aLog, std::string& aError) {
  return DirectDbConnect(aMod.MDB, aMod.MrSQL, true, aAlias, aModel, aLog, aError);
}

bool TDbConnect(TDataMod& aMod, const TDBInfo_Data* aAlias, const TDirectModel& aModel,
                const std::function<void(const std::string&)>& aLog, std::string& aError) {
  return DirectDbConnect(aMod.TDB, aMod.TrSQL, false, aAlias, aModel, aLog, aError);
}

bool DbOpen(TDataMod& aMod, bool aMasterIsDatabase, const TDBInfo_Data* aMaster, const TDirectModel& aMasterModel,
            const TDBInfo_Data* aTarget, const TDirectModel& aTargetModel,
            const std::function<void(const std::string&)>& aLog, std::string& aError) {
  if (aMasterIsDatabase && !MDbConnect(aMod, aMaster, aMasterModel, aLog, aError)) return false;
  return TDbConnect(aMod, aTarget, aTargetModel, aLog, aError);
}

}  // namespace qor
