// Database descriptions, profiles and the data folder.
#include "qor_DataProfile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "model/dialects/qorDialect.h"

namespace qor {

std::string GetDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
  if (xdg && *xdg == '/') return std::string(xdg) + "/Sorvane";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/Sorvane";
}

std::string GetProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// ---- TDatabaseData ----------------------------------------------------------

TDatabaseType TDatabaseData::DatabaseType() const {
  return static_cast<TDatabaseType>(static_cast<std::uint8_t>((InternalDatabaseType & 0xFF) + 1));
}

TQORProtocol TDatabaseData::Protocol() const {
  switch (InternalProtocol) {
    case 1: return TQORProtocol::ptTCP;
    case 2: return TQORProtocol::ptNamedPipe;
    case 3: return TQORProtocol::ptSPX;
    default: return TQORProtocol::ptLocal;
  }
}

void TDatabaseData::SetProtocol(TQORProtocol aValue) {
  switch (aValue) {
    case TQORProtocol::ptLocal: InternalProtocol = 0; break;
    case TQORProtocol::ptTCP: InternalProtocol = 1; break;
    case TQORProtocol::ptNamedPipe: InternalProtocol = 2; break;
    case TQORProtocol::ptSPX: InternalProtocol = 3; break;
  }
}

void TDatabaseData::Assign(const TDatabaseData& aSource) {
  const bool linked = Linked;
  *this = aSource;
  Linked = linked;
}

void TDatabaseData::AssignConnectionOptions(TConnectionOptions& aOptions) const {
  aOptions.DatabaseName = DatabaseName;
  aOptions.HostName = HostName;
  aOptions.Protocol = Protocol();
  aOptions.Port = Port;
  aOptions.UserName = UserName;
  aOptions.Password = Password;
  aOptions.RoleName = RoleName;
  aOptions.DBUserName = UserName;
  aOptions.DBPassword = Password;
  aOptions.DBRoleName = RoleName;
  aOptions.UseWindowsAuthentication = WinAuth();
  aOptions.ClientLibrary = ClientLibrary;
  aOptions.ConnectionString = ConnectionString;
}

void TDatabaseData::AssignServerOptions(TDatabaseType aType, TIBServerOptions& aIB, TASAServerOptions& aASA,
                                        TMySQLServerOptions& aMySQL, TMSSQLServerOptions& aMSSQL,
                                        TDB2ServerOptions& aDB2, TASEServerOptions& aASE) const {
  // The dialect's record sets its version (and character set) in its own
  // options record. Oracle and PostgreSQL get their server versions through
  // the Compare command, not through the connection: their records are not
  // among these.
  const TServerOptionsRefs records{
      .IB = &aIB, .MSSQL = &aMSSQL, .MySQL = &aMySQL, .ASA = &aASA, .ASE = &aASE, .DB2 = &aDB2};
  const TDialectTraits& dialect = DialectTraits(aType);
  if (dialect.SetServerCharSet) dialect.SetServerCharSet(records, DbCharSet);
  if (dialect.SetServerVersion) dialect.SetServerVersion(records, ServerVersion());
}

// ---- TProfileData -----------------------------------------------------------

std::tuple<const TCompCfgType&, const std::string&, const std::string&, const std::string&, const std::string&,
           const TDbObject&>
TCompCfgItem::Key() const {
  static const std::string kNone;
  static const TDbObject kAnyKind = TDbObject::dboUnknown;
  if (ItemType == TCompCfgType::cfcLinkTable) return {ItemType, Obj1, Obj2, kNone, kNone, kAnyKind};
  return {ItemType, Obj1, Obj2, Fld1, Fld2, ObjType};
}

TProfileData::TProfileData() : CompareObjects(TCmpObjSetType::All()) {
  VarList.SetCaseSensitive(false);
  VarList.SetSorted(true);
  VarList.SetDuplicates(TDuplicates::dupAccept);
}

void TProfileData::SetOptDisableIndexes(bool aValue) {
  fDisableIndexes = aValue;
  if (aValue) fDisableFk = true;
}

void TProfileData::AddVar(std::unique_ptr<TVarData> aVar) {
  std::string name = aVar->VarName;
  VarList.Add(std::move(name), std::move(aVar));
}

void TProfileData::Assign(const TProfileData& aSource) {
  MasterDB.Assign(aSource.MasterDB);
  TargetDB.Assign(aSource.TargetDB);
  ProfileName = aSource.ProfileName;
  CompareMode = aSource.CompareMode;
  optEmptyTables = aSource.optEmptyTables;
  optDisableTriggers = aSource.optDisableTriggers;
  fDisableFk = aSource.fDisableFk;
  SetOptDisableIndexes(aSource.fDisableIndexes);
  optRecomputeIndexes = aSource.optRecomputeIndexes;
  optUpdateGeneratorValues = aSource.optUpdateGeneratorValues;
  optCaseInsensitiveTblFldRef = aSource.optCaseInsensitiveTblFldRef;
  fnMasterScriptBefore = aSource.fnMasterScriptBefore;
  fnMasterScriptAfter = aSource.fnMasterScriptAfter;
  fnTargetScriptBefore = aSource.fnTargetScriptBefore;
  fnTargetScriptAfter = aSource.fnTargetScriptAfter;
  CommitAfterEach = aSource.CommitAfterEach;
  AllowInsertIntoSelectFrom = aSource.AllowInsertIntoSelectFrom;
  CompareObjects = aSource.CompareObjects;
  ExtractOnlyComparedObjects = aSource.ExtractOnlyComparedObjects;
  ID = aSource.ID;
  ParentID = aSource.ParentID;
  IsFolder = aSource.IsFolder;
  fIBCompareOptions.Assign(aSource.fIBCompareOptions);
  // The profile file stores the reconnect choice; the option object's own
  // Assign leaves it, which would reset it on every copy of a profile.
  fIBCompareOptions.UseRECONNECT = aSource.fIBCompareOptions.UseRECONNECT;
  fASACompareOptions.Assign(aSource.fASACompareOptions);
  fMSSQLCompareOptions.Assign(aSource.fMSSQLCompareOptions);
  fMySQLCompareOptions.Assign(aSource.fMySQLCompareOptions);
  PumpCfg.clear();
  for (const auto& item : aSource.PumpCfg) PumpCfg.push_back(std::make_unique<TPumpCfgItem>(*item));
  CompCfg.clear();
  for (const auto& item : aSource.CompCfg) CompCfg.push_back(std::make_unique<TCompCfgItem>(*item));
  VarList.Clear();
  for (const auto& entry : aSource.VarList) AddVar(std::make_unique<TVarData>(*entry.Obj));
}

int TProfileData::AddCompCfgItem(std::unique_ptr<TCompCfgItem> aItem) {
  for (const auto& item : CompCfg)
    if (item->Key() == aItem->Key()) return -1;
  CompCfg.push_back(std::move(aItem));
  return static_cast<int>(CompCfg.size()) - 1;
}

int TProfileData::AddPumpCfgItem(std::unique_ptr<TPumpCfgItem> aItem) {
  for (const auto& item : PumpCfg)
    if (item->Key() == aItem->Key()) return -1;
  PumpCfg.push_back(std::move(aItem));
  return static_cast<int>(PumpCfg.size()) - 1;
}

}  // namespace qor
