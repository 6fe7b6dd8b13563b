// Defaults, copying and generated texts of the connection, server, compare,
// script and MySQL table options, and the server-version names.
#include "model/base/qorDBOptions.h"

#include <array>
#include <span>

#include "model/base/qorUtils.h"

namespace qor {

namespace {

constexpr std::array kIBVersionNames = {
    "InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
    "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
    "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};
constexpr std::array kASAVersionNames = {"ASA 5", "ASA 6", "ASA 7", "ASA 8", "ASA 9"};
constexpr std::array kMySQLVersionNames = {"My SQL 3.x", "My SQL 4.x", "My SQL 5.x"};
constexpr std::array kOracleVersionNames = {"Oracle 7.x", "Oracle 8.x", "Oracle 9.x", "Oracle 10.x",
                                            "Oracle 11.x"};
constexpr std::array kMSSQLVersionNames = {"MS SQL 2000", "MS SQL 2005", "MS SQL 2008", "MS SQL 2012",
                                           "MS SQL 2014", "MS SQL 2016", "MS SQL 2017", "MS SQL 2019"};
constexpr std::array kPGSQLVersionNames = {"PostgreSQL 7.x",  "PostgreSQL 8.x",  "PostgreSQL 9.x",
                                           "PostgreSQL 10.x", "PostgreSQL 11.x", "PostgreSQL 12.x"};
constexpr std::array kDB2VersionNames = {"DB2 8.x", "DB2 9.x", "DB2 10.x", "DB2 11.x"};
constexpr std::array kASEVersionNames = {"ASE 12"};

std::span<const char* const> VersionNames(TDatabaseType aDatabaseType) {
  switch (aDatabaseType) {
    case TDatabaseType::dbInterBase: return kIBVersionNames;
    case TDatabaseType::dbSybaseASA: return kASAVersionNames;
    case TDatabaseType::dbMySQL: return kMySQLVersionNames;
    case TDatabaseType::dbOracle: return kOracleVersionNames;
    case TDatabaseType::dbMSSQL: return kMSSQLVersionNames;
    case TDatabaseType::dbPostgreSQL: return kPGSQLVersionNames;
    case TDatabaseType::dbDB2: return kDB2VersionNames;
    case TDatabaseType::dbSybaseASE: return kASEVersionNames;
    default: return {};
  }
}

}  // namespace

std::string ServerVersionName(TDatabaseType aDatabaseType, int aVersion) {
  const auto names = VersionNames(aDatabaseType);
  if (aVersion < 0 || static_cast<std::size_t>(aVersion) >= names.size()) return {};
  return names[static_cast<std::size_t>(aVersion)];
}

int DefaultServerVersion(TDatabaseType aDatabaseType) {
  switch (aDatabaseType) {
    case TDatabaseType::dbInterBase: return static_cast<int>(TIBSQLServerVersionType::st_Firebird_25);
    case TDatabaseType::dbSybaseASA: return static_cast<int>(TASAServerVersionType::st_ASA9);
    case TDatabaseType::dbMySQL: return static_cast<int>(TMySQLServerVersionType::st_MySQL_5x);
    case TDatabaseType::dbOracle: return static_cast<int>(TOracleServerVersionType::st_Oracle_11x);
    case TDatabaseType::dbMSSQL: return static_cast<int>(TMSSQLServerVersionType::st_MSSQL2017);
    case TDatabaseType::dbPostgreSQL: return static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_12x);
    case TDatabaseType::dbDB2: return static_cast<int>(TDB2ServerVersionType::st_DB2_11x);
    default: return 0;
  }
}

bool IsMySQL8Release(std::string_view aVersion) {
  while (!aVersion.empty() && (aVersion.front() == ' ' || aVersion.front() == '\t')) aVersion.remove_prefix(1);
  int major = 0;
  std::size_t i = 0;
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9' && major < 1000; ++i)
    major = major * 10 + (aVersion[i] - '0');
  if (i == 0 || major < 8) return false;
  for (std::size_t at = 0; at + 7 <= aVersion.size(); ++at)
    if (SameText(aVersion.substr(at, 7), "MariaDB")) return false;
  return true;
}

// ---- compare options -------------------------------------------------------

void TIBCompareOptions::Clear() {
  UseRECONNECT = true;
  DbCharsetCompare = false;
  FldCharsetCompare = false;
  UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  UpdateFieldPosition = true;
  ExtractOnlyComparedObjects = true;
  IgnoreIBEObjects = true;
}

void TIBCompareOptions::Assign(const TIBCompareOptions& Source) {
  DbCharsetCompare = Source.DbCharsetCompare;
  FldCharsetCompare = Source.FldCharsetCompare;
  UpdateDescriptionMode = Source.UpdateDescriptionMode;
  ModifySystemTables = Source.ModifySystemTables;
  GenerateCOMMIT = Source.GenerateCOMMIT;
  AllowDataTypeConversion = Source.AllowDataTypeConversion;
  UpdateFieldPosition = Source.UpdateFieldPosition;
  ExtractOnlyComparedObjects = Source.ExtractOnlyComparedObjects;
  IgnoreIBEObjects = Source.IgnoreIBEObjects;
}

void TMSSQLCompareOptions::Clear() {
  IgnoreFileGroup = false;
  IgnoreSysName = true;
  CaseSensitiveIdentifiers = false;
}

void TMSSQLCompareOptions::Assign(const TMSSQLCompareOptions& Source) {
  IgnoreFileGroup = Source.IgnoreFileGroup;
  IgnoreSysName = Source.IgnoreSysName;
  CaseSensitiveIdentifiers = Source.CaseSensitiveIdentifiers;
  UpdateColumnPosition = Source.UpdateColumnPosition;
}

void TASECompareOptions::Clear() {
  IgnoreFileGroup = false;
  IgnoreSysName = true;
  CaseSensitiveIdentifiers = false;
  CompareDBOptions = true;
}

void TASECompareOptions::Assign(const TASECompareOptions& Source) {
  IgnoreFileGroup = Source.IgnoreFileGroup;
  IgnoreSysName = Source.IgnoreSysName;
  CaseSensitiveIdentifiers = Source.CaseSensitiveIdentifiers;
}

// ---- connection options ----------------------------------------------------

void TConnectionOptions::Clear() {
  DatabaseName.clear();
  UserName.clear();
  Password.clear();
  RoleName.clear();
  DBUserName.clear();
  DBPassword.clear();
  DBRoleName.clear();
  Port = 0;
  HostName.clear();
  Protocol = TQORProtocol::ptLocal;
  UseWindowsAuthentication = false;
  ConnectionString.clear();
  ClientLibrary.clear();
}

void TConnectionOptions::Assign(const TConnectionOptions& Source) {
  DatabaseName = Source.DatabaseName;
  UserName = Source.UserName;
  Password = Source.Password;
  RoleName = Source.RoleName;
  DBUserName = Source.DBUserName;
  DBPassword = Source.DBPassword;
  DBRoleName = Source.DBRoleName;
  Port = Source.Port;
  HostName = Source.HostName;
  Protocol = Source.Protocol;
  UseWindowsAuthentication = Source.UseWindowsAuthentication;
  ConnectionString = Source.ConnectionString;
  ClientLibrary = Source.ClientLibrary;
}

// ---- database facts --------------------------------------------------------

void TIBDatabaseOptions::Clear() {
  ServerVersion.clear();
  ServerImplementation.clear();
  ODSMajorVersion = 0;
  ODSMinorVersion = 0;
  PageSize = 0;
  ForcedWrites = 0;
  SweepInterval = 0;
  ReadOnly = 0;
  NumBuffers = 0;
  DBImplementationNo = 0;
  DBImplementationClass = 0;
  DBSQLDialect = 0;
}

void TIBDatabaseOptions::Assign(const TIBDatabaseOptions& Source) {
  ServerVersion = Source.ServerVersion;
  ServerImplementation = Source.ServerImplementation;
  ODSMajorVersion = Source.ODSMajorVersion;
  ODSMinorVersion = Source.ODSMinorVersion;
  PageSize = Source.PageSize;
  ForcedWrites = Source.ForcedWrites;
  SweepInterval = Source.SweepInterval;
  ReadOnly = Source.ReadOnly;
  NumBuffers = Source.NumBuffers;
  DBImplementationNo = Source.DBImplementationNo;
  DBImplementationClass = Source.DBImplementationClass;
  DBSQLDialect = Source.DBSQLDialect;
}

std::string TIBDatabaseOptions::Def() const {
  std::string s;
  if (!ServerVersion.empty()) s += "   Server version: " + ServerVersion + " \r\n";
  if (ODSMajorVersion > 0) {
    // Large caches (e.g. 100000 pages of 32 KB) overflow 32 bits.
    const std::int64_t cacheKb = static_cast<std::int64_t>(NumBuffers) * PageSize / 1024;
    s += "   SQLDialect: " + IntToStr(DBSQLDialect) + ". ODS: " + IntToStr(ODSMajorVersion) + "." +
         IntToStr(ODSMinorVersion) + ". Forced writes: " + (ForcedWrites != 0 ? "On" : "Off") +
         ". Sweep inteval: " + IntToStr(SweepInterval) + ".\r\n   Page size: " + IntToStr(PageSize) +
         ". Cache pages: " + IntToStr(NumBuffers) + " (" + IntToStr(cacheKb) +
         " Kb). Read-only: " + (ReadOnly != 0 ? "True" : "False") + ". ";
  }
  if (s.empty()) return s;
  // The server's own texts go into the comment: the one comment routine
  // keeps them from ending it; the comment keeps its lines as they were.
  const std::string comment = BlockComment(s.substr(3));
  return "/* " + comment.substr(3, comment.size() - 6) + "*/";
}

void TMSSQLDatabaseOptions::Clear() {
  Collation.clear();
  AnsiNullDefault = false;
  AnsiNullsEnabled = false;
  QuotedIdentifiersEnabled = false;
  RecursiveTriggersEnabled = false;
  Version = 0;
}

void TMSSQLDatabaseOptions::Assign(const TMSSQLDatabaseOptions& Source) {
  Collation = Source.Collation;
  AnsiNullDefault = Source.AnsiNullDefault;
  AnsiNullsEnabled = Source.AnsiNullsEnabled;
  QuotedIdentifiersEnabled = Source.QuotedIdentifiersEnabled;
  RecursiveTriggersEnabled = Source.RecursiveTriggersEnabled;
  Version = Source.Version;
  CompatibilityLevel = Source.CompatibilityLevel;
}

void TASADatabaseOptions::Clear() {
  QuotedIdentifier = true;
  AnsiNull = true;
  DefaultCollation.clear();
  Statistics = 0;
  Date_Order.clear();
}

void TASADatabaseOptions::Assign(const TASADatabaseOptions& Source) {
  QuotedIdentifier = Source.QuotedIdentifier;
  AnsiNull = Source.AnsiNull;
  DefaultCollation = Source.DefaultCollation;
  Statistics = Source.Statistics;
  Date_Order = Source.Date_Order;
}

void TASEDatabaseOptions::Clear() {
  ServerVersion.clear();
  DbSize = 0;
  LogSize = 0;
  DbOptions.clear();
  Db_Size.clear();
  DbOwner.clear();
  DbCreated.clear();
  Collation.clear();
  AnsiNullDefault = false;
  AnsiNullsEnabled = false;
  QuotedIdentifiersEnabled = false;
  RecursiveTriggersEnabled = false;
  Version = 0;
}

void TASEDatabaseOptions::Assign(const TASEDatabaseOptions& Source) {
  ServerVersion = Source.ServerVersion;
  DbSize = Source.DbSize;
  LogSize = Source.LogSize;
  DbOptions = Source.DbOptions;
  Db_Size = Source.Db_Size;
  DbOwner = Source.DbOwner;
  DbCreated = Source.DbCreated;
  Collation = Source.Collation;
  AnsiNullDefault = Source.AnsiNullDefault;
  AnsiNullsEnabled = Source.AnsiNullsEnabled;
  QuotedIdentifiersEnabled = Source.QuotedIdentifiersEnabled;
  RecursiveTriggersEnabled = Source.RecursiveTriggersEnabled;
  Version = Source.Version;
}

std::string TASEDatabaseOptions::DBOptionStr(TASEDBOption aOption) {
  switch (aOption) {
    case TASEDBOption::asedboAbortTranOnLogFull: return "abort tran on log full";
    case TASEDBOption::asedboAllowNullsByDefault: return "allow nulls by default";
    case TASEDBOption::asedboAsyncLogService: return "async log service";
    case TASEDBOption::asedboAutoIdentity: return "auto identity";
    case TASEDBOption::asedboDboUseOnly: return "dbo use only";
    case TASEDBOption::asedboDdlInTran: return "ddl in tran";
    case TASEDBOption::asedboDisableAliasAccess: return "disable alias access";
    case TASEDBOption::asedboIdentityInNonUniqueIndex: return "identity in nonunique index";
    case TASEDBOption::asedboNoChkptOnRecovery: return "no chkpt on recovery";
    case TASEDBOption::asedboNoFreeSpaceAcctg: return "no free space acctg";
    case TASEDBOption::asedboReadOnly: return "read only";
    case TASEDBOption::asedboSelectIntoBulkCopyPllSort: return "select into/bulkcopy/pllsort";
    case TASEDBOption::asedboSingleUser: return "single user";
    case TASEDBOption::asedboTruncLogOnChkpt: return "trunc log on chkpt";
    case TASEDBOption::asedboUniqueAutoIdentityIndex: return "unique auto_identity index";
  }
  return {};
}

// ---- server options --------------------------------------------------------

void TIBServerOptions::SetDBCharSet(std::string_view aValue) { fDBCharSet = UpperCase(aValue); }

void TIBServerOptions::Clear() {
  SQLDialect = 3;
  fDBCharSet.clear();
  fIBCompareOptions.Clear();
  fIBDatabaseOptions.Clear();
}

void TIBServerOptions::Assign(const TIBServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  SQLDialect = Source.SQLDialect;
  SetDBCharSet(Source.fDBCharSet);
  fIBCompareOptions.Assign(Source.fIBCompareOptions);
  fIBDatabaseOptions.Assign(Source.fIBDatabaseOptions);
}

bool TIBServerOptions::ODS_GE10() const {
  if (fIBDatabaseOptions.ODSMajorVersion >= 10) return true;
  return SQLServerVersion >= TIBSQLServerVersionType::st_InterBase_6x;
}

std::string TIBServerOptions::DBCharSetDef() const {
  if (fDBCharSet.empty() || fDBCharSet == "NONE") return {};
  return "SET NAMES " + fDBCharSet;
}

std::string TIBServerOptions::SQLDialectDef() const {
  return SQLDialect == 3 ? "SET SQL DIALECT 3" : std::string();
}

std::string TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
  if (aConnectionOptions.DatabaseName.empty()) return {};
  std::string s = "CONNECT " + QuotedStr(aConnectionOptions.DatabaseName);
  if (!aConnectionOptions.UserName.empty()) s += " USER " + QuotedStr(aConnectionOptions.UserName);
  // The password never goes into a script, a log line or a statement list:
  // isql takes it from its -password switch or ISC_PASSWORD, and our
  // executor from the connection it runs on.
  if (!aConnectionOptions.RoleName.empty()) s += " ROLE " + QuotedStr(aConnectionOptions.RoleName);
  return s;
}

void TMSSQLServerOptions::Clear() {
  DBCharSet.clear();
  Collation.clear();
  SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  fCompareOptions.Clear();
  fDatabaseOptions.Clear();
}

void TMSSQLServerOptions::Assign(const TMSSQLServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  DBCharSet = Source.DBCharSet;
  Collation = Source.Collation;
  fCompareOptions.Assign(Source.fCompareOptions);
  fDatabaseOptions.Assign(Source.fDatabaseOptions);
}

void TMySQLServerOptions::Clear() {
  SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  MySQL8 = false;
  CharSet.clear();
  Names.clear();
  fCompareOptions.Clear();
}

void TMySQLServerOptions::Assign(const TMySQLServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  MySQL8 = Source.MySQL8;
  CharSet = Source.CharSet;
  Names = Source.Names;
  fCompareOptions.Assign(Source.fCompareOptions);
}

void TASAServerOptions::Clear() {
  SQLServerVersion = TASAServerVersionType::st_ASA9;
  fCompareOptions.Clear();
  fDatabaseOptions.Clear();
}

void TASAServerOptions::Assign(const TASAServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fDatabaseOptions.Assign(Source.fDatabaseOptions);
  fCompareOptions.Assign(Source.fCompareOptions);
}

void TASEServerOptions::Clear() {
  SQLServerVersion = TASEServerVersionType::st_ASE12;
  fCompareOptions.Clear();
  fDatabaseOptions.Clear();
}

void TASEServerOptions::Assign(const TASEServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fCompareOptions.Assign(Source.fCompareOptions);
  fDatabaseOptions.Assign(Source.fDatabaseOptions);
}

void TOracleServerOptions::Clear() {
  SQLServerVersion = TOracleServerVersionType::st_Oracle_10x;
  fCompareOptions.Clear();
}

void TOracleServerOptions::Assign(const TOracleServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fCompareOptions.Assign(Source.fCompareOptions);
}

void TPGSQLServerOptions::Clear() {
  SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;
  fCompareOptions.Clear();
}

void TPGSQLServerOptions::Assign(const TPGSQLServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fCompareOptions.Assign(Source.fCompareOptions);
}

void TDB2ServerOptions::Clear() {
  SQLServerVersion = TDB2ServerVersionType::st_DB2_8x;
  fCompareOptions.Clear();
}

void TDB2ServerOptions::Assign(const TDB2ServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fCompareOptions.Assign(Source.fCompareOptions);
}

// ---- script and table options ----------------------------------------------

void TScriptOptions::Assign(const TScriptOptions& Source) {
  GenerateScript = Source.GenerateScript;
  Connect = Source.Connect;
  SQLDialect = Source.SQLDialect;
  DBCharSet = Source.DBCharSet;
  LocalSQL = Source.LocalSQL;
  FloatFormat = Source.FloatFormat;
  DateFormat = Source.DateFormat;
  TimeFormat = Source.TimeFormat;
  DateTimeFormat = Source.DateTimeFormat;
}

void TMySQLTableOptions::Assign(const TMySQLTableOptions& Source) {
  fDefCharSet = Source.fDefCharSet;
  Engine = Source.Engine;
  AutoIncrement = Source.AutoIncrement;
  AvgRowLength = Source.AvgRowLength;
  CheckSum = Source.CheckSum;
  DefCollate = Source.DefCollate;
  Comment = Source.Comment;
  Connection = Source.Connection;
  DataDirectory = Source.DataDirectory;
  DelayKeyWrite = Source.DelayKeyWrite;
  IndexDirectory = Source.IndexDirectory;
  InsertMethod = Source.InsertMethod;
  KeyBlockSize = Source.KeyBlockSize;
  MaxRows = Source.MaxRows;
  MinRows = Source.MinRows;
  PackKeys = Source.PackKeys;
  Password = Source.Password;
  RowFormat = Source.RowFormat;
  RaidType = Source.RaidType;
  Union = Source.Union;
}

std::string TMySQLTableOptions::Def() const {
  std::string s;
  // AutoIncrement, RaidType and Union are kept in the model but never written:
  // a table's counter must not make two equal tables differ.
  if (!Engine.empty()) s += "\r\nENGINE=" + Engine;
  if (AvgRowLength != 0) s += "\r\nAVG_ROW_LENGTH=" + IntToStr(AvgRowLength);
  if (!fDefCharSet.empty()) s += "\r\nDEFAULT CHARSET=" + fDefCharSet;
  if (CheckSum > 0) s += "\r\nCHECKSUM=" + IntToStr(CheckSum);
  if (!DefCollate.empty()) s += "\r\nDEFAULT COLLATE=" + DefCollate;
  if (!Comment.empty()) s += "\r\nCOMMENT=" + SQLQuotedStr(Comment, TDatabaseType::dbMySQL);
  if (!Connection.empty()) s += "\r\nCONNECTION=" + SQLQuotedStr(Connection, TDatabaseType::dbMySQL);
  if (!DataDirectory.empty()) s += "\r\nDATA DIRECTORY=" + SQLQuotedStr(DataDirectory, TDatabaseType::dbMySQL);
  if (DelayKeyWrite > 0) s += "\r\nDELAY_KEY_WRITE=" + IntToStr(DelayKeyWrite);
  if (!IndexDirectory.empty()) s += "\r\nINDEX DIRECTORY=" + SQLQuotedStr(IndexDirectory, TDatabaseType::dbMySQL);
  if (!InsertMethod.empty()) s += "\r\nINSERT_METHOD=" + InsertMethod;
  if (KeyBlockSize > 0) s += "\r\nKEY_BLOCK_SIZE=" + IntToStr(KeyBlockSize);
  if (MaxRows > 0) s += "\r\nMAX_ROWS=" + IntToStr(MaxRows);
  if (MinRows > 0) s += "\r\nMIN_ROWS=" + IntToStr(MinRows);
  if (!PackKeys.empty()) s += "\r\nPACK_KEYS=" + PackKeys;
  if (!Password.empty()) s += "\r\nPASSWORD=" + SQLQuotedStr(Password, TDatabaseType::dbMySQL);
  if (!RowFormat.empty()) s += "\r\nROW_FORMAT=" + RowFormat;
  return s;
}

}  // namespace qor
