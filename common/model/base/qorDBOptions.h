// Connection, server and compare options of every database type, and the
// server-version enumerations with their display names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/base/qorTypes.h"

namespace qor {

// The ordinals are part of the format: code compares them to choose SQL forms.
enum class TIBSQLServerVersionType : std::uint8_t {
  st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x, st_FireBird_15,
  st_InterBase_7x, st_InterBase_75, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30,
  st_Firebird_40, st_InterBase_2020
};
enum class TASAServerVersionType : std::uint8_t { st_ASA5, st_ASA6, st_ASA7, st_ASA8, st_ASA9 };
// The servers after MySQL 5 read their catalogs as MySQL 5 does: their
// versions are kept (an alias names its server) and read alike.
enum class TMySQLServerVersionType : std::uint8_t {
  st_MySQL_3x, st_MySQL_4x, st_MySQL_5x, st_MySQL_8x, st_MariaDB_10x, st_MariaDB_11x
};
enum class TOracleServerVersionType : std::uint8_t { st_Oracle_7x, st_Oracle_8x, st_Oracle_9x, st_Oracle_10x, st_Oracle_11x };
enum class TMSSQLServerVersionType : std::uint8_t {
  st_MSSQL2000, st_MSSQL2005, st_MSSQL2008, st_MSSQL2012, st_MSSQL2014, st_MSSQL2016, st_MSSQL2017, st_MSSQL2019
};
enum class TPGSQLServerVersionType : std::uint8_t {
  st_PostgreSQL_7x, st_PostgreSQL_8x, st_PostgreSQL_9x, st_PostgreSQL_10x, st_PostgreSQL_11x, st_PostgreSQL_12x,
  st_PostgreSQL_13x, st_PostgreSQL_14x, st_PostgreSQL_15x, st_PostgreSQL_16x, st_PostgreSQL_17x
};
enum class TDB2ServerVersionType : std::uint8_t { st_DB2_8x, st_DB2_9x, st_DB2_10x, st_DB2_11x };
enum class TASEServerVersionType : std::uint8_t { st_ASE12 };

// The InterBase/Firebird SQL dialect, 1..3.
using TIBSQLDialectType = std::uint8_t;

// One Sybase ASE database option (as sp_dboption names it).
enum class TASEDBOption : std::uint8_t {
  asedboAbortTranOnLogFull, asedboAllowNullsByDefault, asedboAsyncLogService, asedboAutoIdentity,
  asedboDboUseOnly, asedboDdlInTran, asedboDisableAliasAccess, asedboIdentityInNonUniqueIndex,
  asedboNoChkptOnRecovery, asedboNoFreeSpaceAcctg, asedboReadOnly, asedboSelectIntoBulkCopyPllSort,
  asedboSingleUser, asedboTruncLogOnChkpt, asedboUniqueAutoIdentityIndex
};
template <> struct EnumTraits<TASEDBOption> { static constexpr std::size_t Count = 15; };
using TASEDBOptions = EnumSet<TASEDBOption, 15>;

// Display text of a server-version ordinal of a database type; empty for a
// type without versions or an ordinal out of range.
std::string ServerVersionName(TDatabaseType aDatabaseType, int aVersion);
// The version ordinal the connection frame pre-selects for a database type.
int DefaultServerVersion(TDatabaseType aDatabaseType);
// True for the version text of a MySQL server of release 8 or later (as
// VERSION() and a dump's "Server version" line give it); false for MariaDB,
// whose texts name it, and for older MySQL.
bool IsMySQL8Release(std::string_view aVersion);
// True for the version text of a MariaDB server, which names it.
bool IsMariaDBRelease(std::string_view aVersion);

// Base of the option objects: values, copied and cleared by the language.
// Assign and Clear are the copy and the reset of a holder's options, which
// several classes take apart from a plain copy: their comments name the
// fields a holder keeps of its own.
class TPersistentOptions {
 protected:
  TPersistentOptions() = default;
  TPersistentOptions(const TPersistentOptions&) = default;
  TPersistentOptions& operator=(const TPersistentOptions&) = default;
  ~TPersistentOptions() = default;
};

// ---- compare options -------------------------------------------------------

class TIBCompareOptions : public TPersistentOptions {
 public:
  TIBCompareOptions() = default;

  bool DbCharsetCompare = false;
  bool FldCharsetCompare = false;
  TUpdateDescriptionType UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  bool ModifySystemTables = false;
  bool GenerateCOMMIT = false;
  // Not copied by Assign: each holder keeps its own choice.
  bool UseRECONNECT = true;
  bool AllowDataTypeConversion = false;
  bool UpdateFieldPosition = true;
  bool ExtractOnlyComparedObjects = true;
  bool IgnoreIBEObjects = true;

  // Leaves ModifySystemTables, GenerateCOMMIT and AllowDataTypeConversion.
  void Clear();
  void Assign(const TIBCompareOptions& Source);
  void AssignTo(TIBCompareOptions& Dest) const { Dest.Assign(*this); }
};

class TMSSQLCompareOptions : public TPersistentOptions {
 public:
  TMSSQLCompareOptions() = default;

  bool IgnoreFileGroup = false;
  bool IgnoreSysName = true;
  bool CaseSensitiveIdentifiers = false;
  bool UpdateColumnPosition = false;

  // Leaves UpdateColumnPosition.
  void Clear();
  void Assign(const TMSSQLCompareOptions& Source);
  void AssignTo(TMSSQLCompareOptions& Dest) const { Dest.Assign(*this); }
};

class TMySQLCompareOptions : public TPersistentOptions {
 public:
  TMySQLCompareOptions() = default;

  bool CaseSensitiveIdentifiers = true;

  void Clear() { *this = {}; }
  void Assign(const TMySQLCompareOptions& Source) { *this = Source; }
  void AssignTo(TMySQLCompareOptions& Dest) const { Dest.Assign(*this); }
};

class TASACompareOptions : public TPersistentOptions {
 public:
  TASACompareOptions() = default;

  bool CaseSensitiveIdentifiers = false;

  void Clear() { *this = {}; }
  void Assign(const TASACompareOptions& Source) { *this = Source; }
  void AssignTo(TASACompareOptions& Dest) const { Dest.Assign(*this); }
};

class TASECompareOptions : public TPersistentOptions {
 public:
  TASECompareOptions() = default;

  bool IgnoreFileGroup = false;
  bool IgnoreSysName = true;
  bool CaseSensitiveIdentifiers = false;
  // Not copied by Assign: only the comparer's own object is consulted.
  bool CompareDBOptions = true;

  void Clear() { *this = {}; }
  void Assign(const TASECompareOptions& Source);
  void AssignTo(TASECompareOptions& Dest) const { Dest.Assign(*this); }
};

// Oracle, PostgreSQL and DB2 have no compare options yet; the classes keep
// the shape of the other database types.
class TOracleCompareOptions : public TPersistentOptions {
 public:
  TOracleCompareOptions() = default;
  void Clear() {}
  void Assign(const TOracleCompareOptions&) {}
  void AssignTo(TOracleCompareOptions& Dest) const { Dest.Assign(*this); }
};

class TPgSQLCompareOptions : public TPersistentOptions {
 public:
  TPgSQLCompareOptions() = default;
  void Clear() {}
  void Assign(const TPgSQLCompareOptions&) {}
  void AssignTo(TPgSQLCompareOptions& Dest) const { Dest.Assign(*this); }
};

class TDB2CompareOptions : public TPersistentOptions {
 public:
  TDB2CompareOptions() = default;
  void Clear() {}
  void Assign(const TDB2CompareOptions&) {}
  void AssignTo(TDB2CompareOptions& Dest) const { Dest.Assign(*this); }
};

// ---- connection options ----------------------------------------------------

// Seconds a connect waits for a database server's answer unless the
// settings say otherwise: a server that accepts the connection but never
// answers is given up then.
constexpr std::int32_t kDefaultConnectTimeout = 30;

class TConnectionOptions : public TPersistentOptions {
 public:
  TConnectionOptions() = default;

  std::string DatabaseName;
  std::string UserName;
  std::string Password;
  std::string RoleName;
  // A second login kept beside the connection's, for the database descriptions.
  std::string DBUserName;
  std::string DBPassword;
  std::string DBRoleName;
  std::int32_t Port = 0;
  std::string HostName;
  // TCP after construction but Local after Clear.
  TQORProtocol Protocol = TQORProtocol::ptTCP;
  bool UseWindowsAuthentication = false;
  std::string ConnectionString;
  std::string ClientLibrary;

  void Clear();
  void Assign(const TConnectionOptions& Source) { *this = Source; }
  void AssignTo(TConnectionOptions& Dest) const { Dest.Assign(*this); }
};

// ---- database facts --------------------------------------------------------

// Facts of an InterBase/Firebird database, read by the connection.
class TIBDatabaseOptions : public TPersistentOptions {
 public:
  TIBDatabaseOptions() = default;

  std::string ServerVersion;
  std::string ServerImplementation;
  std::int32_t ODSMajorVersion = 0;
  std::int32_t ODSMinorVersion = 0;
  std::int32_t PageSize = 0;
  std::int32_t ForcedWrites = 0;
  std::int32_t SweepInterval = 0;
  std::int32_t ReadOnly = 0;
  std::int32_t NumBuffers = 0;
  std::int32_t DBImplementationNo = 0;
  std::int32_t DBImplementationClass = 0;
  std::int32_t DBSQLDialect = 0;

  void Clear() { *this = {}; }
  void Assign(const TIBDatabaseOptions& Source) { *this = Source; }
  void AssignTo(TIBDatabaseOptions& Dest) const { Dest.Assign(*this); }
  // The facts as a /* ... */ comment; empty without a server or ODS version.
  std::string Def() const;
};

class TMSSQLDatabaseOptions : public TPersistentOptions {
 public:
  TMSSQLDatabaseOptions() = default;

  std::string Collation;
  bool AnsiNullDefault = false;
  bool AnsiNullsEnabled = false;
  bool QuotedIdentifiersEnabled = false;
  bool RecursiveTriggersEnabled = false;
  std::int32_t Version = 0;
  // Compatibility level such as 90; 0 = not given. Clear leaves it.
  std::int32_t CompatibilityLevel = 0;

  void Clear();
  void Assign(const TMSSQLDatabaseOptions& Source) { *this = Source; }
  void AssignTo(TMSSQLDatabaseOptions& Dest) const { Dest.Assign(*this); }
};

class TASADatabaseOptions : public TPersistentOptions {
 public:
  TASADatabaseOptions() = default;

  bool QuotedIdentifier = true;
  bool AnsiNull = true;
  std::string DefaultCollation;
  std::int32_t Statistics = 0;
  std::string Date_Order;

  void Clear() { *this = {}; }
  void Assign(const TASADatabaseOptions& Source) { *this = Source; }
  void AssignTo(TASADatabaseOptions& Dest) const { Dest.Assign(*this); }
};

class TASEDatabaseOptions : public TPersistentOptions {
 public:
  TASEDatabaseOptions() = default;

  std::string ServerVersion;
  std::int32_t DbSize = 0;
  std::int32_t LogSize = 0;
  std::string DbOptions;
  std::string Db_Size;
  std::string DbOwner;
  std::string DbCreated;
  std::string Collation;
  bool AnsiNullDefault = false;
  bool AnsiNullsEnabled = false;
  bool QuotedIdentifiersEnabled = false;
  bool RecursiveTriggersEnabled = false;
  std::int32_t Version = 0;
  // These two describe the model's own database: neither Clear nor Assign touches them.
  bool AbortTranOnLogFull = false;
  TASEDBOptions ASEDBOptions;

  void Clear();
  void Assign(const TASEDatabaseOptions& Source);
  void AssignTo(TASEDatabaseOptions& Dest) const { Dest.Assign(*this); }
  // The option's name as sp_dboption spells it.
  static std::string DBOptionStr(TASEDBOption aOption);
};

// ---- server options --------------------------------------------------------
// Each owns its compare options (and database facts): the setters copy into
// the owned object, which is never replaced.

class TIBServerOptions : public TPersistentOptions {
 public:
  TIBServerOptions() = default;
  virtual ~TIBServerOptions() = default;

  TIBSQLServerVersionType SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
  TIBSQLDialectType SQLDialect = 3;

  const std::string& DBCharSet() const { return fDBCharSet; }
  // Character-set names are stored upper-cased.
  void SetDBCharSet(std::string_view aValue);

  TIBCompareOptions& IBCompareOptions() { return fIBCompareOptions; }
  const TIBCompareOptions& IBCompareOptions() const { return fIBCompareOptions; }
  void SetIBCompareOptions(const TIBCompareOptions& aValue) { fIBCompareOptions.Assign(aValue); }
  TIBDatabaseOptions& IBDatabaseOptions() { return fIBDatabaseOptions; }
  const TIBDatabaseOptions& IBDatabaseOptions() const { return fIBDatabaseOptions; }
  void SetIBDatabaseOptions(const TIBDatabaseOptions& aValue) { fIBDatabaseOptions.Assign(aValue); }

  // Keeps the server version.
  void Clear();
  void Assign(const TIBServerOptions& Source);
  void AssignTo(TIBServerOptions& Dest) const { Dest.Assign(*this); }

  // On-disk structure 10 or later, judged by the server version when the
  // database facts give an older (or no) ODS.
  bool ODS_GE10() const;
  // Identity columns: Firebird 3.0 and 4.0; GENERATED ALWAYS and the
  // ALTER COLUMN forms that change an identity: Firebird 4.0.
  bool IdentityColumns() const {
    return SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30 ||
           SQLServerVersion == TIBSQLServerVersionType::st_Firebird_40;
  }
  bool IdentityAlways() const { return SQLServerVersion == TIBSQLServerVersionType::st_Firebird_40; }
  // The SET NAMES of a script file in aFileEncoding for this database: it
  // names the encoding of the file's own bytes, which isql converts into
  // each column's set (a NONE column takes them as they are; attached in
  // NONE, the server would write '?' for every character beyond ASCII into
  // its catalog). None where the database's set is unknown.
  std::string DBCharSetDef(TqorEncode aFileEncoding = TqorEncode::encDefault) const;
  std::string SQLDialectDef() const;
  // CONNECT statement for the given options, naming the user and role but
  // never the password; empty without a database name.
  std::string ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const;
  std::string DBInfoDef() const { return fIBDatabaseOptions.Def(); }

 private:
  std::string fDBCharSet;
  TIBCompareOptions fIBCompareOptions;
  TIBDatabaseOptions fIBDatabaseOptions;
};

// The character set isql is told for a script file in that encoding.
std::string IBFileCharSet(TqorEncode aFileEncoding);

// The same options as owned by the script executor, the table-data comparer
// and the connection facade.
class TIBSQLExecOptions : public TIBServerOptions {};
class TIBTableDataComparerOptions : public TIBServerOptions {};
class TIBEngineOptions : public TIBServerOptions {};

class TMSSQLServerOptions : public TPersistentOptions {
 public:
  TMSSQLServerOptions() { Clear(); }

  std::string DBCharSet;
  std::string Collation;
  TMSSQLServerVersionType SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;

  TMSSQLCompareOptions& MSSQLCompareOptions() { return fCompareOptions; }
  const TMSSQLCompareOptions& MSSQLCompareOptions() const { return fCompareOptions; }
  void SetMSSQLCompareOptions(const TMSSQLCompareOptions& aValue) { fCompareOptions.Assign(aValue); }
  TMSSQLDatabaseOptions& MSSQLDatabaseOptions() { return fDatabaseOptions; }
  const TMSSQLDatabaseOptions& MSSQLDatabaseOptions() const { return fDatabaseOptions; }
  void SetMSSQLDatabaseOptions(const TMSSQLDatabaseOptions& aValue) { fDatabaseOptions.Assign(aValue); }

  void Clear();
  void Assign(const TMSSQLServerOptions& Source) { *this = Source; }
  void AssignTo(TMSSQLServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TMSSQLCompareOptions fCompareOptions;
  TMSSQLDatabaseOptions fDatabaseOptions;
};

class TMySQLServerOptions : public TPersistentOptions {
 public:
  TMySQLServerOptions() = default;

  // The sql_mode our sessions and the scripts we write run under. Literals
  // are written with backslash escapes and names in back-quotes, so a server
  // whose own mode holds NO_BACKSLASH_ESCAPES would end a literal at an
  // escaped quote and run the rest as SQL, and one with ANSI_QUOTES (or a
  // combination mode such as ANSI or ORACLE, or the NO_..._OPTIONS modes)
  // would give SHOW CREATE texts of another form. A fixed mode rather than
  // the server's minus those flags, because the combinations hide them.
  // Strict, so that an ALTER that would cut or null existing values fails
  // instead of changing them; no engine substitution, so that a table is
  // never made quietly in another engine than the script names. Every
  // flag exists in MySQL 5.x, 8.x and MariaDB alike.
  static constexpr const char* kSessionSqlMode = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'";

  TMySQLServerVersionType SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  // MySQL 8 or later rather than MariaDB or an older MySQL: it names an
  // unnamed check <table>_chk_<n>, where MariaDB names it otherwise. Found
  // from a live server's version and from a dump's header.
  bool MySQL8 = false;
  // MariaDB rather than MySQL: it has CREATE OR REPLACE for routines and
  // triggers, and its own members of the combination sql_modes. Found as
  // MySQL8 is.
  bool MariaDB = false;
  std::string CharSet;
  std::string Names;

  TMySQLCompareOptions& MySQLCompareOptions() { return fCompareOptions; }
  const TMySQLCompareOptions& MySQLCompareOptions() const { return fCompareOptions; }
  void SetMySQLCompareOptions(const TMySQLCompareOptions& aValue) { fCompareOptions.Assign(aValue); }

  void Clear() { *this = {}; }
  void Assign(const TMySQLServerOptions& Source) { *this = Source; }
  void AssignTo(TMySQLServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TMySQLCompareOptions fCompareOptions;
};

class TASAServerOptions : public TPersistentOptions {
 public:
  TASAServerOptions() = default;

  TASAServerVersionType SQLServerVersion = TASAServerVersionType::st_ASA9;

  TASACompareOptions& ASACompareOptions() { return fCompareOptions; }
  const TASACompareOptions& ASACompareOptions() const { return fCompareOptions; }
  void SetASACompareOptions(const TASACompareOptions& aValue) { fCompareOptions.Assign(aValue); }
  TASADatabaseOptions& ASADatabaseOptions() { return fDatabaseOptions; }
  const TASADatabaseOptions& ASADatabaseOptions() const { return fDatabaseOptions; }
  void SetASADatabaseOptions(const TASADatabaseOptions& aValue) { fDatabaseOptions.Assign(aValue); }

  void Clear() { *this = {}; }
  void Assign(const TASAServerOptions& Source) { *this = Source; }
  void AssignTo(TASAServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TASACompareOptions fCompareOptions;
  TASADatabaseOptions fDatabaseOptions;
};

class TASEServerOptions : public TPersistentOptions {
 public:
  TASEServerOptions() { Clear(); }

  TASEServerVersionType SQLServerVersion = TASEServerVersionType::st_ASE12;

  TASECompareOptions& ASECompareOptions() { return fCompareOptions; }
  const TASECompareOptions& ASECompareOptions() const { return fCompareOptions; }
  void SetASECompareOptions(const TASECompareOptions& aValue) { fCompareOptions.Assign(aValue); }
  TASEDatabaseOptions& ASEDatabaseOptions() { return fDatabaseOptions; }
  const TASEDatabaseOptions& ASEDatabaseOptions() const { return fDatabaseOptions; }
  void SetASEDatabaseOptions(const TASEDatabaseOptions& aValue) { fDatabaseOptions.Assign(aValue); }

  void Clear();
  void Assign(const TASEServerOptions& Source);
  void AssignTo(TASEServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TASECompareOptions fCompareOptions;
  TASEDatabaseOptions fDatabaseOptions;
};

class TOracleServerOptions : public TPersistentOptions {
 public:
  TOracleServerOptions() = default;

  TOracleServerVersionType SQLServerVersion = TOracleServerVersionType::st_Oracle_10x;

  TOracleCompareOptions& OracleCompareOptions() { return fCompareOptions; }
  const TOracleCompareOptions& OracleCompareOptions() const { return fCompareOptions; }
  void SetOracleCompareOptions(const TOracleCompareOptions& aValue) { fCompareOptions.Assign(aValue); }

  void Clear() { *this = {}; }
  void Assign(const TOracleServerOptions& Source) { *this = Source; }
  void AssignTo(TOracleServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TOracleCompareOptions fCompareOptions;
};

class TPGSQLServerOptions : public TPersistentOptions {
 public:
  TPGSQLServerOptions() = default;

  TPGSQLServerVersionType SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;

  TPgSQLCompareOptions& PGSQLCompareOptions() { return fCompareOptions; }
  const TPgSQLCompareOptions& PGSQLCompareOptions() const { return fCompareOptions; }
  void SetPGSQLCompareOptions(const TPgSQLCompareOptions& aValue) { fCompareOptions.Assign(aValue); }

  void Clear() { *this = {}; }
  void Assign(const TPGSQLServerOptions& Source) { *this = Source; }
  void AssignTo(TPGSQLServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TPgSQLCompareOptions fCompareOptions;
};

class TDB2ServerOptions : public TPersistentOptions {
 public:
  TDB2ServerOptions() = default;

  TDB2ServerVersionType SQLServerVersion = TDB2ServerVersionType::st_DB2_8x;

  TDB2CompareOptions& DB2CompareOptions() { return fCompareOptions; }
  const TDB2CompareOptions& DB2CompareOptions() const { return fCompareOptions; }
  void SetDB2CompareOptions(const TDB2CompareOptions& aValue) { fCompareOptions.Assign(aValue); }

  void Clear() { *this = {}; }
  void Assign(const TDB2ServerOptions& Source) { *this = Source; }
  void AssignTo(TDB2ServerOptions& Dest) const { Dest.Assign(*this); }

 private:
  TDB2CompareOptions fCompareOptions;
};

// ---- the server options of one database type -------------------------------

// The server options records of the database types as one holder keeps them
// (a connection facade, a script executor, a structure reader): what a
// dialect's record sets its own record in. A holder gives the records it
// has; a null one is left alone.
struct TServerOptionsRefs {
  TIBServerOptions* IB = nullptr;
  TMSSQLServerOptions* MSSQL = nullptr;
  TMySQLServerOptions* MySQL = nullptr;
  TASAServerOptions* ASA = nullptr;
  TASEServerOptions* ASE = nullptr;
  TOracleServerOptions* Oracle = nullptr;
  TPGSQLServerOptions* PGSQL = nullptr;
  TDB2ServerOptions* DB2 = nullptr;
};

// Sets the server version in the record that Options (a member of
// TServerOptionsRefs) picks out, given as the ordinal of that record's own
// version type, the number a database description stores.
template <auto Options>
void SetServerVersionIn(const TServerOptionsRefs& aRecords, int aVersion) {
  if (auto* options = aRecords.*Options)
    options->SQLServerVersion = static_cast<decltype(options->SQLServerVersion)>(aVersion);
}

// The server version in the record that Options picks out, as the ordinal
// of that record's own version type; -1 where the record is missing.
template <auto Options>
int ServerVersionIn(const TServerOptionsRefs& aRecords) {
  const auto* options = aRecords.*Options;
  return options ? static_cast<int>(options->SQLServerVersion) : -1;
}

// ---- the options of a connection ------------------------------------------

// The connection options and the server options of every database type, as
// a connection facade or a script executor holds them; TIBOptions is the
// holder's own kind of InterBase/Firebird options. The owned objects are
// never replaced: the setters copy the given values into them.
template <class TIBOptions>
class TServerOptionsSet {
 public:
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }
  void SetConnectionOptions(const TConnectionOptions& aValue) { fConnectionOptions.Assign(aValue); }
  TIBOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBOptions& IBServerOptions() const { return fIBServerOptions; }
  void SetIBServerOptions(const TIBServerOptions& aValue) { fIBServerOptions.Assign(aValue); }
  TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
  const TMSSQLServerOptions& MSSQLServerOptions() const { return fMSSQLServerOptions; }
  void SetMSSQLServerOptions(const TMSSQLServerOptions& aValue) { fMSSQLServerOptions.Assign(aValue); }
  TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
  const TMySQLServerOptions& MySQLServerOptions() const { return fMySQLServerOptions; }
  void SetMySQLServerOptions(const TMySQLServerOptions& aValue) { fMySQLServerOptions.Assign(aValue); }
  TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
  const TASAServerOptions& ASAServerOptions() const { return fASAServerOptions; }
  void SetASAServerOptions(const TASAServerOptions& aValue) { fASAServerOptions.Assign(aValue); }
  TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
  const TASEServerOptions& ASEServerOptions() const { return fASEServerOptions; }
  void SetASEServerOptions(const TASEServerOptions& aValue) { fASEServerOptions.Assign(aValue); }
  TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
  const TOracleServerOptions& OracleServerOptions() const { return fOracleServerOptions; }
  void SetOracleServerOptions(const TOracleServerOptions& aValue) { fOracleServerOptions.Assign(aValue); }
  TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
  const TPGSQLServerOptions& PGSQLServerOptions() const { return fPGSQLServerOptions; }
  void SetPGSQLServerOptions(const TPGSQLServerOptions& aValue) { fPGSQLServerOptions.Assign(aValue); }
  TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
  const TDB2ServerOptions& DB2ServerOptions() const { return fDB2ServerOptions; }
  void SetDB2ServerOptions(const TDB2ServerOptions& aValue) { fDB2ServerOptions.Assign(aValue); }

  // The eight server options records, for a dialect's record to reach its own.
  TServerOptionsRefs ServerOptionsRefs() {
    return {&fIBServerOptions,  &fMSSQLServerOptions,  &fMySQLServerOptions, &fASAServerOptions,
            &fASEServerOptions, &fOracleServerOptions, &fPGSQLServerOptions, &fDB2ServerOptions};
  }

  // All nine, in the order IB, MS SQL, MySQL, ASA, ASE, Oracle, PostgreSQL, DB2 after the connection's.
  template <class TOtherIBOptions>
  void AssignOptions(const TServerOptionsSet<TOtherIBOptions>& aSource) {
    fConnectionOptions.Assign(aSource.ConnectionOptions());
    fIBServerOptions.Assign(aSource.IBServerOptions());
    fMSSQLServerOptions.Assign(aSource.MSSQLServerOptions());
    fMySQLServerOptions.Assign(aSource.MySQLServerOptions());
    fASAServerOptions.Assign(aSource.ASAServerOptions());
    fASEServerOptions.Assign(aSource.ASEServerOptions());
    fOracleServerOptions.Assign(aSource.OracleServerOptions());
    fPGSQLServerOptions.Assign(aSource.PGSQLServerOptions());
    fDB2ServerOptions.Assign(aSource.DB2ServerOptions());
  }
  void ClearOptions() {
    fConnectionOptions.Clear();
    fIBServerOptions.Clear();
    fMSSQLServerOptions.Clear();
    fMySQLServerOptions.Clear();
    fASAServerOptions.Clear();
    fASEServerOptions.Clear();
    fOracleServerOptions.Clear();
    fPGSQLServerOptions.Clear();
    fDB2ServerOptions.Clear();
  }

 protected:
  TServerOptionsSet() = default;
  ~TServerOptionsSet() = default;

 private:
  TConnectionOptions fConnectionOptions;
  TIBOptions fIBServerOptions;
  TMSSQLServerOptions fMSSQLServerOptions;
  TMySQLServerOptions fMySQLServerOptions;
  TASAServerOptions fASAServerOptions;
  TASEServerOptions fASEServerOptions;
  TOracleServerOptions fOracleServerOptions;
  TPGSQLServerOptions fPGSQLServerOptions;
  TDB2ServerOptions fDB2ServerOptions;
};

// ---- script and table options ----------------------------------------------

// Steers the head of a whole-database script and of the table-data script.
class TScriptOptions : public TPersistentOptions {
 public:
  TScriptOptions() = default;

  bool GenerateScript = true;
  bool Connect = true;
  bool SQLDialect = true;
  bool DBCharSet = true;
  bool LocalSQL = false;
  std::string FloatFormat;
  std::string DateFormat;
  std::string TimeFormat;
  std::string DateTimeFormat;

  void Assign(const TScriptOptions& Source) { *this = Source; }
  void AssignTo(TScriptOptions& Dest) const { Dest.Assign(*this); }
};

// The table options of one MySQL table.
// A table's options: every table of a dump carries some (the engine, the
// character set), most the same few, so they are shared texts; the others
// cost a pointer while unset.
class TMySQLTableOptions : public TPersistentOptions {
 public:
  TMySQLTableOptions() = default;

  const std::string& DefCharSet() const { return fDefCharSet; }
  void SetDefCharSet(std::string_view aValue) { fDefCharSet = aValue; }
  TSharedText Engine;
  std::int32_t AutoIncrement = 0;
  std::int32_t AvgRowLength = 0;
  std::int32_t CheckSum = 0;
  std::int32_t DelayKeyWrite = 0;
  std::int32_t KeyBlockSize = 0;
  std::int32_t MaxRows = 0;
  std::int32_t MinRows = 0;
  TSharedText DefCollate;
  TRareString Comment;
  TRareString Connection;
  TRareString DataDirectory;
  TRareString IndexDirectory;
  TRareString InsertMethod;
  TSharedText PackKeys;
  TRareString Password;
  TSharedText RowFormat;
  TRareString RaidType;
  TRareString Union;

  void Assign(const TMySQLTableOptions& Source) { *this = Source; }
  void AssignTo(TMySQLTableOptions& Dest) const { Dest.Assign(*this); }
  // The clauses after the closing parenthesis of CREATE TABLE, each on its own line.
  std::string Def() const;
  // What tables share their options by (TSharedPartOf).
  bool SameAs(const TMySQLTableOptions& aOther) const;
  std::size_t Hash() const;

 private:
  TSharedText fDefCharSet;
};

}  // namespace qor
