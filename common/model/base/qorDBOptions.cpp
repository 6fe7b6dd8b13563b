// Defaults, copying and generated texts of the connection, server, compare,
// script and MySQL table options, and the server-version names.
#include "model/base/qorDBOptions.h"

#include "model/base/qorUtils.h"
#include "model/dialects/qorDialect.h"

namespace qor {

// The version number is an index into the dialect's VersionNames, so the order of that list gives
// the numbers their meaning. A negative number, or one past the end, gives an empty string instead
// of an error.
std::string ServerVersionName(TDatabaseType aDatabaseType, int aVersion) {
  const auto names = DialectTraits(aDatabaseType).VersionNames;
  if (aVersion < 0 || static_cast<std::size_t>(aVersion) >= names.size()) return {};
  return names[static_cast<std::size_t>(aVersion)];
}

int DefaultServerVersion(TDatabaseType aDatabaseType) {
  return DialectTraits(aDatabaseType).DefaultVersion;
}

// Judges by the leading number alone: "8.0.36" gives 8 and passes, as does any higher major, while
// "5.7.44" gives 5 and fails. "10.6.4-MariaDB" passes the number test too, so the name has to be
// searched as well.
bool IsMySQL8Release(std::string_view aVersion) {
  while (!aVersion.empty() && (aVersion.front() == ' ' || aVersion.front() == '\t')) aVersion.remove_prefix(1);
  int major = 0;
  std::size_t i = 0;
  // The bound on major ends the loop before a long run of digits can overflow int: "80036" stops
  // at 8003, which still counts as 8 or more.
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9' && major < 1000; ++i)
    major = major * 10 + (aVersion[i] - '0');
  // A text that starts with no digit after its blanks, the empty one included, has no major number
  // and is refused here.
  if (i == 0 || major < 8) return false;
  return !IsMariaDBRelease(aVersion);
}

bool IsMariaDBRelease(std::string_view aVersion) {
  // Adding 7 to the position, rather than taking 7 from the size, keeps a text shorter than the
  // word from wrapping the unsigned size; the loop then never runs.
  for (std::size_t at = 0; at + 7 <= aVersion.size(); ++at)
    if (SameText(aVersion.substr(at, 7), "MariaDB")) return true;
  return false;
}

// ---- compare options -------------------------------------------------------

void TIBCompareOptions::Clear() {
  // Three options survive a Clear. They are carried into a fresh object first, because the
  // assignment below overwrites every member.
  TIBCompareOptions cleared;
  cleared.ModifySystemTables = ModifySystemTables;
  cleared.GenerateCOMMIT = GenerateCOMMIT;
  cleared.AllowDataTypeConversion = AllowDataTypeConversion;
  *this = cleared;
}

void TIBCompareOptions::Assign(const TIBCompareOptions& Source) {
  // UseRECONNECT stays the target's own: it is saved before the whole-object copy and put back
  // after it.
  const bool reconnect = UseRECONNECT;
  *this = Source;
  UseRECONNECT = reconnect;
}

void TMSSQLCompareOptions::Clear() {
  // UpdateColumnPosition outlives a Clear, but not an Assign, which takes the source's value.
  const bool position = UpdateColumnPosition;
  *this = {};
  UpdateColumnPosition = position;
}

void TMSSQLCompareOptions::Assign(const TMSSQLCompareOptions& Source) { *this = Source; }

void TASECompareOptions::Assign(const TASECompareOptions& Source) {
  // The target keeps its own CompareDBOptions; everything else comes from the source.
  const bool compareDBOptions = CompareDBOptions;
  *this = Source;
  CompareDBOptions = compareDBOptions;
}

// ---- connection options ----------------------------------------------------

void TConnectionOptions::Clear() {
  *this = {};
  // Set after the reset, which would otherwise overwrite it.
  Protocol = TQORProtocol::ptLocal;
}

// ---- database facts --------------------------------------------------------

std::string TIBDatabaseOptions::Def() const {
  std::string s;
  if (!ServerVersion.empty()) s += "   Server version: " + ServerVersion + " \r\n";
  if (ODSMajorVersion > 0) {
    // Large caches (e.g. 100000 pages of 32 KB) overflow 32 bits.
    const std::int64_t cacheKb = static_cast<std::int64_t>(NumBuffers) * PageSize / 1024;
    // The cache size is in whole kilobytes, the rest of the division dropped: 2048 pages of 8192
    // bytes show as 16384 Kb.
    s += "   SQLDialect: " + IntToStr(DBSQLDialect) + ". ODS: " + IntToStr(ODSMajorVersion) + "." +
         IntToStr(ODSMinorVersion) + ". Forced writes: " + (ForcedWrites != 0 ? "On" : "Off") +
         ". Sweep inteval: " + IntToStr(SweepInterval) + ".\r\n   Page size: " + IntToStr(PageSize) +
         ". Cache pages: " + IntToStr(NumBuffers) + " (" + IntToStr(cacheKb) +
         " Kb). Read-only: " + (ReadOnly != 0 ? "True" : "False") + ". ";
  }
  // With neither a server version nor an ODS version known there is no comment at all. Past this
  // point s begins with three blanks, whichever part came first, so cutting three characters below
  // stays in range.
  if (s.empty()) return s;
  // The server's own texts go into the comment: the one comment routine
  // keeps them from ending it; the comment keeps its lines as they were.
  const std::string comment = BlockComment(s.substr(3));
  // Cuts three characters from each end of what BlockComment gave and sets the marks anew. This
  // relies on its frame being exactly that wide on both sides, so a change to that frame has to be
  // followed here.
  return "/* " + comment.substr(3, comment.size() - 6) + "*/";
}

void TMSSQLDatabaseOptions::Clear() {
  // CompatibilityLevel is the one member that a Clear leaves as it was.
  const std::int32_t level = CompatibilityLevel;
  *this = {};
  CompatibilityLevel = level;
}

void TASEDatabaseOptions::Clear() {
  TASEDatabaseOptions cleared;
  cleared.AbortTranOnLogFull = AbortTranOnLogFull;
  cleared.ASEDBOptions = ASEDBOptions;
  *this = cleared;
}

void TASEDatabaseOptions::Assign(const TASEDatabaseOptions& Source) {
  // The target's own AbortTranOnLogFull and ASEDBOptions go into the copy before it replaces the
  // object, so Assign leaves the same two members alone as Clear does.
  TASEDatabaseOptions copy = Source;
  copy.AbortTranOnLogFull = AbortTranOnLogFull;
  copy.ASEDBOptions = ASEDBOptions;
  *this = copy;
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
  // Reached by a value that has no case above; the caller gets an empty name.
  return {};
}

// ---- server options --------------------------------------------------------

void TIBServerOptions::SetDBCharSet(std::string_view aValue) { fDBCharSet = UpperCase(aValue); }

void TIBServerOptions::Clear() {
  SQLDialect = 3;
  fDBCharSet.clear();
  // The nested Clear is called, rather than a fresh object assigned, so that the options it
  // preserves survive here too. SQLServerVersion is also left unchanged.
  fIBCompareOptions.Clear();
  fIBDatabaseOptions.Clear();
}

// Goes member by member because the nested Assign must run: a plain copy would also overwrite the
// target's UseRECONNECT.
void TIBServerOptions::Assign(const TIBServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  SQLDialect = Source.SQLDialect;
  SetDBCharSet(Source.fDBCharSet);
  fIBCompareOptions.Assign(Source.fIBCompareOptions);
  fIBDatabaseOptions.Assign(Source.fIBDatabaseOptions);
}

// Either sign is enough. When the ODS version is still 0, the server version decides alone, and
// that comparison depends on the enumerators being declared from older to newer.
bool TIBServerOptions::ODS_GE10() const {
  if (fIBDatabaseOptions.ODSMajorVersion >= 10) return true;
  return SQLServerVersion >= TIBSQLServerVersionType::st_InterBase_6x;
}

std::string TIBServerOptions::DBCharSetDef(TqorEncode aFileEncoding) const {
  // The database's character set only decides whether the statement is written; the name in it
  // comes from the file's encoding. With a set of "UTF8" and a file in encANSI the result is "SET
  // NAMES WIN1252", matching the bytes isql will read.
  if (fDBCharSet.empty()) return {};
  return "SET NAMES " + IBFileCharSet(aFileEncoding);
}

std::string IBFileCharSet(TqorEncode aFileEncoding) {
  // Windows-1252 is the one file encoding isql reads in a set of its own;
  // it reads no UTF-16 at all, and UTF-7 is ASCII to it.
  switch (aFileEncoding) {
    case TqorEncode::encANSI: return "WIN1252";
    case TqorEncode::encUTF7: return "ASCII";
    // encDefault belongs here because EncodeText writes it as UTF-8 without a mark.
    default: return "UTF8";
  }
}

std::string TIBServerOptions::SQLDialectDef() const {
  // Any other dialect gives an empty string, so no statement is written for it.
  return SQLDialect == 3 ? "SET SQL DIALECT 3" : std::string();
}

std::string TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
  // Without a database name there is nothing to connect to, and a user or role alone gives no
  // statement.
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
  // The nested Clears keep UpdateColumnPosition and CompatibilityLevel, so those two outlive this
  // reset while the version and both texts do not.
  fCompareOptions.Clear();
  fDatabaseOptions.Clear();
}

void TASEServerOptions::Clear() {
  SQLServerVersion = TASEServerVersionType::st_ASE12;
  fCompareOptions.Clear();
  fDatabaseOptions.Clear();
}

// Through the nested Assigns the target keeps its own CompareDBOptions, AbortTranOnLogFull and
// ASEDBOptions.
void TASEServerOptions::Assign(const TASEServerOptions& Source) {
  SQLServerVersion = Source.SQLServerVersion;
  fCompareOptions.Assign(Source.fCompareOptions);
  fDatabaseOptions.Assign(Source.fDatabaseOptions);
}

// ---- script and table options ----------------------------------------------

std::string TMySQLTableOptions::Def() const {
  // Each clause brings its own leading line break, so the result can be appended straight to a
  // statement and is empty when no option is set.
  std::string s;
  // AutoIncrement, RaidType and Union are kept in the model but never written:
  // a table's counter must not make two equal tables differ.
  if (!Engine.empty()) s += "\r\nENGINE=" + Engine;
  if (AvgRowLength != 0) s += "\r\nAVG_ROW_LENGTH=" + IntToStr(AvgRowLength);
  if (!fDefCharSet.empty()) s += "\r\nDEFAULT CHARSET=" + fDefCharSet;
  // Zero counts as not set for the numeric options: CHECKSUM=0 is never written.
  if (CheckSum > 0) s += "\r\nCHECKSUM=" + IntToStr(CheckSum);
  if (!DefCollate.empty()) s += "\r\nDEFAULT COLLATE=" + DefCollate;
  // Free text is quoted by MySQL's rules; names and keywords such as Engine or RowFormat go out as
  // they stand.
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

// Stricter than comparing the Def texts: AutoIncrement, RaidType and Union count here although Def
// leaves them out. A new member has to be added here as well, or differing options would pass as
// the same.
bool TMySQLTableOptions::SameAs(const TMySQLTableOptions& aOther) const {
  return Engine == aOther.Engine && AutoIncrement == aOther.AutoIncrement && AvgRowLength == aOther.AvgRowLength &&
         CheckSum == aOther.CheckSum && DelayKeyWrite == aOther.DelayKeyWrite && KeyBlockSize == aOther.KeyBlockSize &&
         MaxRows == aOther.MaxRows && MinRows == aOther.MinRows && DefCollate == aOther.DefCollate &&
         Comment == aOther.Comment && Connection == aOther.Connection && DataDirectory == aOther.DataDirectory &&
         IndexDirectory == aOther.IndexDirectory && InsertMethod == aOther.InsertMethod &&
         PackKeys == aOther.PackKeys && Password == aOther.Password && RowFormat == aOther.RowFormat &&
         RaidType == aOther.RaidType && Union == aOther.Union && fDefCharSet == aOther.fDefCharSet;
}

std::size_t TMySQLTableOptions::Hash() const {
  // Uses only members that SameAs compares; those left out can cost collisions but never give
  // equal options different hashes. The factors of 31 make the position count, so the same text in
  // Engine and in fDefCharSet weighs differently.
  return (TListIndex::HashText(Engine.str(), true) * 31 + TListIndex::HashText(fDefCharSet.str(), true)) * 31 +
         TListIndex::HashText(DefCollate.str(), true) + static_cast<std::size_t>(AutoIncrement);
}

}  // namespace qor
