// Database descriptions (an alias, a side of a profile, a service task's
// database), comparison profiles with their items and variables, the profile
// file, and the per-user data folder where the alias and profile files live.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/base/qorDBOptions.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

// ---- data folder ------------------------------------------------------------

// $XDG_DATA_HOME/Sorvane, else ~/.local/share/Sorvane (no trailing separator).
// Not created here: the alias loader creates it when it is missing.
std::string GetDataFolder();
// The folder of the running program, where files of older installations may
// still lie; empty when it cannot be found.
std::string GetProgramFolder();

// ---- database description ---------------------------------------------------

// One database as the user described it. The zero state is an InterBase/
// Firebird alias, server version 0, protocol Local, Windows authentication.
class TDatabaseData {
 public:
  std::int32_t ID = 0;
  std::int32_t ParentID = 0;
  // Working flag of the alias-tree linking; never stored, never copied.
  bool Linked = false;
  std::int32_t RecType = 0;  // 0 alias, 1 folder
  std::string DatabaseAlias;
  std::string DatabaseName;
  std::string ConnectionString;
  std::string ScriptFileName;
  bool ExtractFromScript = false;
  std::int32_t InternalDatabaseType = 0;   // TDatabaseType ordinal minus 1
  std::int32_t InternalServerVersion = 0;  // only the low byte is read
  std::int32_t InternalProtocol = 0;       // 0 Local, 1 TCP/IP, 2 named pipe, 3 SPX
  std::string HostName;
  std::int32_t Port = 0;
  std::string ClientLibrary;
  std::string UserName;
  std::string Password;
  std::string RoleName;
  std::int32_t InternalAuthType = 0;  // 0 Windows authentication, else a server login
  TIdentQuoteType IdentQuote = TIdentQuoteType::iqAutoQuote;
  bool AllowSystemTables = false;
  std::string InclObjsNames;
  std::string ExclObjsNames;
  std::string DbCharSet;
  std::string db_prefix;
  std::string BkpFileName;
  std::string RstFileName;

  // The low byte of InternalDatabaseType plus one, modulo 256: -1 reads as
  // dbAbstract; a value past the enumeration reads as it stands.
  TDatabaseType DatabaseType() const;
  void SetDatabaseType(TDatabaseType aValue) { InternalDatabaseType = static_cast<std::int32_t>(aValue) - 1; }
  // Any stored code other than 0..3 reads as ptLocal.
  TQORProtocol Protocol() const;
  // A value outside the enumeration leaves the stored code unchanged.
  void SetProtocol(TQORProtocol aValue);
  bool WinAuth() const { return InternalAuthType == 0; }
  void SetWinAuth(bool aValue) { InternalAuthType = aValue ? 0 : 1; }
  bool IsFolder() const { return RecType != 0; }
  void SetIsFolder(bool aValue) { RecType = aValue ? 1 : 0; }

  // The server version as the ordinal of the description's type's version
  // type: the low byte of InternalServerVersion.
  int ServerVersion() const { return VersionByte(); }
  // The server version in the enumeration of each type: the low byte of
  // InternalServerVersion, whatever the description's own type.
  TIBSQLServerVersionType IBVersion() const { return static_cast<TIBSQLServerVersionType>(VersionByte()); }
  TASAServerVersionType ASAVersion() const { return static_cast<TASAServerVersionType>(VersionByte()); }
  TMySQLServerVersionType MySQLVersion() const { return static_cast<TMySQLServerVersionType>(VersionByte()); }
  TOracleServerVersionType OracleVersion() const { return static_cast<TOracleServerVersionType>(VersionByte()); }
  TMSSQLServerVersionType MSSQLVersion() const { return static_cast<TMSSQLServerVersionType>(VersionByte()); }
  TPGSQLServerVersionType PGVersion() const { return static_cast<TPGSQLServerVersionType>(VersionByte()); }
  TDB2ServerVersionType DB2Version() const { return static_cast<TDB2ServerVersionType>(VersionByte()); }
  TASEServerVersionType ASEVersion() const { return static_cast<TASEServerVersionType>(VersionByte()); }

  // Copies every field but Linked.
  void Assign(const TDatabaseData& aSource);

  // Writes the description into a connection facade: its database type, its
  // connection options, and the server options of the type the facade then
  // has. It neither connects nor chooses the connection kind. Include names,
  // exclude names, prefix, quoting, script and backup files are the callers'.
  template <class TConnection>
  void AssignToConnection(TConnection& aConnection) const {
    aConnection.SetDatabaseType(DatabaseType());
    AssignConnectionOptions(aConnection.ConnectionOptions());
    AssignServerOptions(aConnection.DatabaseType(), aConnection.IBServerOptions(), aConnection.ASAServerOptions(),
                        aConnection.MySQLServerOptions(), aConnection.MSSQLServerOptions(),
                        aConnection.DB2ServerOptions(), aConnection.ASEServerOptions());
  }
  void AssignConnectionOptions(TConnectionOptions& aOptions) const;
  // Only the option object of aType is written (InterBase/Firebird and MySQL
  // also get the character set); Oracle, PostgreSQL and the others get none.
  void AssignServerOptions(TDatabaseType aType, TIBServerOptions& aIB, TASAServerOptions& aASA,
                           TMySQLServerOptions& aMySQL, TMSSQLServerOptions& aMSSQL, TDB2ServerOptions& aDB2,
                           TASEServerOptions& aASE) const;

 private:
  std::uint8_t VersionByte() const { return static_cast<std::uint8_t>(InternalServerVersion & 0xFF); }
};

// ---- profiles ---------------------------------------------------------------

enum class TPumpCfgType : std::uint8_t { cfpCustomSQL, cfpLinkTable, cfpLinkField, cfpUnlinkTable, cfpUnlinkField };
enum class TCompCfgType : std::uint8_t { cfcLinkTable, cfcLinkField, cfcUnlinkTable, cfcUnlinkField, cfcExcludeObject };

// One item of the data pump; kept, copied and written back unread.
class TPumpCfgItem {
 public:
  TPumpCfgType ItemType = TPumpCfgType::cfpCustomSQL;
  std::string Tbl1, Tbl2, Fld1, Fld2, SelectSql, InsertSql;
  void Assign(const TPumpCfgItem& aSource) { *this = aSource; }
  // Items with equal keys are one item: type, tables and fields.
  auto Key() const { return std::tie(ItemType, Tbl1, Tbl2, Fld1, Fld2); }
};

// A manual pairing (Obj1 with Obj2, and Fld1 with Fld2 for columns) or an
// exclusion (Obj1) that the object tree recorded.
class TCompCfgItem {
 public:
  TCompCfgType ItemType = TCompCfgType::cfcLinkTable;
  TDbObject ObjType = TDbObject::dboUnknown;
  std::string Obj1, Obj2, Fld1, Fld2;
  bool Invalid = false;  // never stored
  void Assign(const TCompCfgItem& aSource) { *this = aSource; }
  // Items with equal keys are one item; linked tables by their objects alone.
  std::tuple<const TCompCfgType&, const std::string&, const std::string&, const std::string&, const std::string&,
             const TDbObject&>
  Key() const;
};

// A variable: 0 a fixed value, 1 selected from the master, 2 from the target
// (VarValue holds the SELECT text).
class TVarData {
 public:
  std::string VarName;
  std::int32_t VarType = 0;
  std::string VarValue;
  void Assign(const TVarData& aSource) { *this = aSource; }
};

// A comparison profile or a profile folder.
class TProfileData {
 public:
  TProfileData();

  TIBCompareOptions& IBCompareOptions() { return fIBCompareOptions; }
  TASACompareOptions& ASACompareOptions() { return fASACompareOptions; }
  TASECompareOptions& ASECompareOptions() { return fASECompareOptions; }
  TMSSQLCompareOptions& MSSQLCompareOptions() { return fMSSQLCompareOptions; }
  TMySQLCompareOptions& MySQLCompareOptions() { return fMySQLCompareOptions; }
  TOracleCompareOptions& OracleCompareOptions() { return fOracleCompareOptions; }
  TPgSQLCompareOptions& PgSQLCompareOptions() { return fPgSQLCompareOptions; }
  TDB2CompareOptions& DB2CompareOptions() { return fDB2CompareOptions; }
  const TIBCompareOptions& IBCompareOptions() const { return fIBCompareOptions; }
  const TASACompareOptions& ASACompareOptions() const { return fASACompareOptions; }
  const TMSSQLCompareOptions& MSSQLCompareOptions() const { return fMSSQLCompareOptions; }
  const TMySQLCompareOptions& MySQLCompareOptions() const { return fMySQLCompareOptions; }

  bool optDisableIndexes() const { return fDisableIndexes; }
  // Disabling the indexes disables the foreign keys too.
  void SetOptDisableIndexes(bool aValue);
  bool optDisableFk() const { return fDisableFk; }
  void SetOptDisableFk(bool aValue) { fDisableFk = aValue; }

  std::int32_t ID = 0;
  std::int32_t ParentID = 0;
  bool IsFolder = false;
  std::string ProfileName;
  bool CompareMode = false;  // True "Compare Databases", False "Data Pump"
  TDatabaseData MasterDB;
  TDatabaseData TargetDB;
  bool optDisableTriggers = false;
  bool optEmptyTables = true;
  bool optRecomputeIndexes = false;
  bool optUpdateGeneratorValues = false;
  bool optCaseInsensitiveTblFldRef = false;
  std::string fnMasterScriptBefore, fnMasterScriptAfter, fnTargetScriptBefore, fnTargetScriptAfter;
  std::int32_t CommitAfterEach = 1000;
  bool AllowInsertIntoSelectFrom = true;
  TCmpObjSetType CompareObjects;
  bool ExtractOnlyComparedObjects = false;
  // Sorted by name ignoring letter case; equal names are all kept.
  TOwnedNamedList<TVarData> VarList;
  std::vector<std::unique_ptr<TPumpCfgItem>> PumpCfg;
  std::vector<std::unique_ptr<TCompCfgItem>> CompCfg;

  void VarListClear() { VarList.Clear(); }
  void PumpCfgClear() { PumpCfg.clear(); }
  void CompCfgClear() { CompCfg.clear(); }
  void AddVar(std::unique_ptr<TVarData> aVar);

  void Assign(const TProfileData& aSource);

  // Appends the item and returns its index; -1 when an equal item is already
  // there (the item is then dropped). Two cfcLinkTable items are equal by
  // their objects alone; other items by type, objects, kind and fields.
  int AddCompCfgItem(std::unique_ptr<TCompCfgItem> aItem);
  // The same over the pump items, equal by type, tables and fields.
  int AddPumpCfgItem(std::unique_ptr<TPumpCfgItem> aItem);

 private:
  TIBCompareOptions fIBCompareOptions;
  TASACompareOptions fASACompareOptions;
  TASECompareOptions fASECompareOptions;
  TMSSQLCompareOptions fMSSQLCompareOptions;
  TMySQLCompareOptions fMySQLCompareOptions;
  TOracleCompareOptions fOracleCompareOptions;
  TPgSQLCompareOptions fPgSQLCompareOptions;
  TDB2CompareOptions fDB2CompareOptions;
  bool fDisableIndexes = false;
  bool fDisableFk = false;
};

// Profiles and folders, sorted by name ignoring letter case; equal names are
// all kept in the order they were added.
class TProfileList : public TOwnedNamedList<TProfileData> {
 public:
  TProfileList() {
    SetCaseSensitive(false);
    SetSorted(true);
    SetDuplicates(TDuplicates::dupAccept);
  }
  void Add(std::unique_ptr<TProfileData> aProfile) {
    std::string name = aProfile->ProfileName;
    TOwnedNamedList<TProfileData>::Add(std::move(name), std::move(aProfile));
  }
};

// Moves profiles between profile.cfg and a list.
class TProfileManager {
 public:
  static constexpr std::int32_t Version = 28;

  TProfileManager();

  const std::string& FileName() const { return fFileName; }
  void SetFileName(std::string aValue) { fFileName = std::move(aValue); }
  // Where an older installation kept profile.cfg; read when FileName is missing.
  void SetLegacyFolder(std::string aValue) { fLegacyFolder = std::move(aValue); }
  std::int32_t ReadVer() const { return fReadVer; }
  // False: a file of an older version is read but not rewritten (a reader
  // that holds only part of the entries must not write them).
  bool RewriteOlder = true;

  std::function<void(const std::string&)> OnErrorMessage;

  // Fills the list from the file. A missing file leaves it empty and writes
  // nothing; a newer or damaged file is reported and leaves it empty. A file
  // of an older version is rewritten at once in the current one. False when
  // something was reported.
  bool LoadData(TProfileList& aList);
  // Writes the whole list. A newer file there is never replaced, and a
  // damaged one is kept beside it; False (reported) when nothing was written.
  bool SaveData(const TProfileList& aList);

  // The file's bytes for a list, and a list from bytes (raising
  // ECfgFileError on a damaged file); the loader and the saver use them.
  static std::string Encode(const TProfileList& aList);
  static void Decode(std::string_view aBytes, TProfileList& aList);

 private:
  std::string fFileName;
  std::string fLegacyFolder;
  std::int32_t fReadVer = 0;
};

}  // namespace qor
