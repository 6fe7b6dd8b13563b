// Connection, server and compare options: defaults, Clear, Assign and the
// texts they generate.
#include "model/base/qorDBOptions.h"

#include <gtest/gtest.h>

using namespace qor;

// Creates the option objects of the supported databases, changes their fields and checks what a
// new object, Clear and Assign leave behind. A server options object owns nested compare and
// database options, and Assign copies values into those objects instead of replacing them. Clear
// does not always restore the state of a new object, and Assign does not always make two objects
// equal, so the exceptions are pinned one by one. The InterBase, Firebird and MySQL parts also
// compare generated SQL or comment text character by character. Every test builds its own objects,
// so the order of the tests does not matter.
TEST(ServerVersion, NamesAndDefaults) {
  struct Case { TDatabaseType type; int version; const char* name; };
  // The version is a zero-based position in the name list of its database type. PostgreSQL 13.x is
  // 6 and 17.x is 10, so 11 is past the end and gives an empty name, as does a negative number or
  // a type without names.
  const Case cases[] = {
      {TDatabaseType::dbInterBase, 0, "InterBase 4.x"},
      {TDatabaseType::dbInterBase, 4, "Yaffil 1.x"},
      {TDatabaseType::dbInterBase, 13, "InterBase 2020"},
      {TDatabaseType::dbInterBase, 14, ""},
      {TDatabaseType::dbInterBase, -1, ""},
      {TDatabaseType::dbMySQL, 2, "My SQL 5.x"},
      // The servers of today, after those an older alias file may name.
      {TDatabaseType::dbMySQL, 3, "My SQL 8.x"},
      {TDatabaseType::dbMySQL, 4, "MariaDB 10.x"},
      {TDatabaseType::dbMySQL, 5, "MariaDB 11.x"},
      {TDatabaseType::dbMySQL, 6, ""},
      {TDatabaseType::dbPostgreSQL, 6, "PostgreSQL 13.x"},
      {TDatabaseType::dbPostgreSQL, 10, "PostgreSQL 17.x"},
      {TDatabaseType::dbPostgreSQL, 11, ""},
      {TDatabaseType::dbMSSQL, 7, "MS SQL 2019"},
      {TDatabaseType::dbPostgreSQL, 5, "PostgreSQL 12.x"},
      {TDatabaseType::dbSybaseASE, 0, "ASE 12"},
      {TDatabaseType::dbSybaseASE, 1, ""},
      {TDatabaseType::dbPervasiveSQL, 0, ""},
      {TDatabaseType::dbAbstract, 0, ""},
  };
  // The type and the number are printed on failure, since an empty name alone would not tell which
  // row broke.
  for (const auto& c : cases)
    EXPECT_EQ(ServerVersionName(c.type, c.version), c.name) << static_cast<int>(c.type) << "/" << c.version;

  struct Default { TDatabaseType type; const char* name; };
  // Checked through the name, which ties DefaultServerVersion to the list above. The default need
  // not be the last entry: MySQL 8.x is 3 although MariaDB 11.x follows at 5, so appending a
  // server must not move it.
  const Default defaults[] = {
      // A new alias is of the newest Firebird, PostgreSQL and MySQL.
      {TDatabaseType::dbInterBase, "FireBird 4.0"}, {TDatabaseType::dbSybaseASA, "ASA 9"},
      {TDatabaseType::dbMySQL, "My SQL 8.x"},       {TDatabaseType::dbOracle, "Oracle 11.x"},
      {TDatabaseType::dbMSSQL, "MS SQL 2017"},      {TDatabaseType::dbPostgreSQL, "PostgreSQL 17.x"},
      {TDatabaseType::dbDB2, "DB2 11.x"},           {TDatabaseType::dbSybaseASE, "ASE 12"},
  };
  for (const auto& d : defaults)
    EXPECT_EQ(ServerVersionName(d.type, DefaultServerVersion(d.type)), d.name) << static_cast<int>(d.type);
  // A type outside the table above still gets a usable number, 0.
  EXPECT_EQ(DefaultServerVersion(TDatabaseType::dbMSAccess), 0);
}

// The server texts of MySQL 8 and later, as VERSION() and a dump's head
// give them; MariaDB names itself in its text.
TEST(ServerVersion, MySQL8ReleasesAreToldFromMariaDBAndOlderOnes) {
  struct Case { const char* text; bool mySQL8; };
  // The leading number alone does not decide: 10.11.6-MariaDB is above 8 and still false, and the
  // word is found in either case, as in 11.4.2-mariadb. A leading blank is skipped, and a text
  // without a number is false.
  const Case cases[] = {
      {"8.0.36", true},           {" 8.4.0-0ubuntu0.24.04.1", true}, {"9.1.0", true},
      {"5.7.44-log", false},      {"10.11.6-MariaDB-0+deb12u1", false}, {"11.4.2-mariadb", false},
      {"", false},                {"MySQL", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMySQL8Release(c.text), c.mySQL8) << c.text;
  TMySQLServerOptions from, to;
  // The flag belongs to the server options themselves, so it has to follow both Assign and Clear.
  from.MySQL8 = true;
  to.Assign(from);
  EXPECT_TRUE(to.MySQL8);
  to.Clear();
  EXPECT_FALSE(to.MySQL8);
}

// These are the defaults of a newly built object and differ from DefaultServerVersion: Firebird
// 2.5 here against 4.0 there, PostgreSQL 8.x against 17.x. Changing one set does not change the
// other.
TEST(ServerOptions, RunTimeDefaults) {
  TIBServerOptions ib;
  EXPECT_EQ(ib.SQLServerVersion, TIBSQLServerVersionType::st_Firebird_25);
  EXPECT_EQ(ib.SQLDialect, 3);
  EXPECT_EQ(ib.DBCharSet(), "");
  EXPECT_TRUE(ib.IBCompareOptions().UseRECONNECT);
  EXPECT_EQ(TMSSQLServerOptions().SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2000);
  EXPECT_EQ(TMySQLServerOptions().SQLServerVersion, TMySQLServerVersionType::st_MySQL_5x);
  EXPECT_EQ(TASAServerOptions().SQLServerVersion, TASAServerVersionType::st_ASA9);
  EXPECT_EQ(TASEServerOptions().SQLServerVersion, TASEServerVersionType::st_ASE12);
  EXPECT_EQ(TOracleServerOptions().SQLServerVersion, TOracleServerVersionType::st_Oracle_10x);
  EXPECT_EQ(TPGSQLServerOptions().SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_8x);
  EXPECT_EQ(TDB2ServerOptions().SQLServerVersion, TDB2ServerVersionType::st_DB2_8x);

  TASAServerOptions asa;
  EXPECT_TRUE(asa.ASADatabaseOptions().QuotedIdentifier);
  EXPECT_TRUE(asa.ASADatabaseOptions().AnsiNull);
  // MySQL starts out case-sensitive, while the SQL Server and ASA compare options start with the
  // same flag off.
  EXPECT_TRUE(TMySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers);
  EXPECT_TRUE(TASEServerOptions().ASECompareOptions().CompareDBOptions);
}

TEST(ServerOptions, ClearResetsAllButTheIBVersion) {
  TIBServerOptions ib;
  // Every field gets a value other than its default, otherwise a field that Clear skips would go
  // unnoticed.
  ib.SQLServerVersion = TIBSQLServerVersionType::st_Firebird_40;
  ib.SQLDialect = 1;
  ib.SetDBCharSet("utf8");
  ib.IBDatabaseOptions().ODSMajorVersion = 12;
  ib.IBCompareOptions().DbCharsetCompare = true;
  ib.Clear();
  // The version stays, so a caller that reuses the object for another server must set it itself.
  EXPECT_EQ(ib.SQLServerVersion, TIBSQLServerVersionType::st_Firebird_40);
  EXPECT_EQ(ib.SQLDialect, 3);
  EXPECT_EQ(ib.DBCharSet(), "");
  // Clear reaches into the nested database and compare options too.
  EXPECT_EQ(ib.IBDatabaseOptions().ODSMajorVersion, 0);
  EXPECT_FALSE(ib.IBCompareOptions().DbCharsetCompare);

  TMSSQLServerOptions ms;
  ms.SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2019;
  ms.Collation = "Latin1_General_CI_AS";
  ms.MSSQLDatabaseOptions().CompatibilityLevel = 90;
  ms.MSSQLDatabaseOptions().Version = 611;
  ms.Clear();
  EXPECT_EQ(ms.SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2000);
  EXPECT_EQ(ms.Collation, "");
  EXPECT_EQ(ms.MSSQLDatabaseOptions().Version, 0);
  // Clear resets Version but leaves CompatibilityLevel at 90, so that value carries over into the
  // next use of the object.
  EXPECT_EQ(ms.MSSQLDatabaseOptions().CompatibilityLevel, 90);

  TPGSQLServerOptions pg;
  pg.SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
  pg.Clear();
  // Unlike the InterBase options, the PostgreSQL ones do fall back to their first version on
  // Clear.
  EXPECT_EQ(pg.SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_8x);
}

TEST(ServerOptions, AssignCopiesIntoOwnedSubObjects) {
  TIBServerOptions src;
  src.SQLServerVersion = TIBSQLServerVersionType::st_InterBase_75;
  src.SQLDialect = 1;
  src.SetDBCharSet("win1251");
  src.IBCompareOptions().GenerateCOMMIT = true;
  src.IBCompareOptions().UseRECONNECT = false;
  src.IBDatabaseOptions().PageSize = 8192;

  TIBSQLExecOptions dst;  // an executor's options take the model's
  // The address is kept to prove that the nested object is still the same one after Assign and
  // after the setter, so a reference taken earlier stays valid.
  const TIBCompareOptions* ownedCmp = &dst.IBCompareOptions();
  dst.Assign(src);
  EXPECT_EQ(&dst.IBCompareOptions(), ownedCmp);
  EXPECT_EQ(dst.SQLServerVersion, TIBSQLServerVersionType::st_InterBase_75);
  EXPECT_EQ(dst.SQLDialect, 1);
  // The source already held the name in capitals, because SetDBCharSet converts it on the way in.
  EXPECT_EQ(dst.DBCharSet(), "WIN1251");
  EXPECT_TRUE(dst.IBCompareOptions().GenerateCOMMIT);
  // The source has false here. Assign leaves this one flag as the destination had it, while
  // GenerateCOMMIT beside it is copied.
  EXPECT_TRUE(dst.IBCompareOptions().UseRECONNECT);
  EXPECT_EQ(dst.IBDatabaseOptions().PageSize, 8192);

  TIBCompareOptions cmp;
  cmp.AllowDataTypeConversion = true;
  dst.SetIBCompareOptions(cmp);
  EXPECT_EQ(&dst.IBCompareOptions(), ownedCmp);
  EXPECT_TRUE(dst.IBCompareOptions().AllowDataTypeConversion);
  // The setter copies the whole set and does not merge: GenerateCOMMIT was true after Assign and
  // takes the false of cmp.
  EXPECT_FALSE(dst.IBCompareOptions().GenerateCOMMIT);

  TMSSQLServerOptions ms1, ms2;
  ms1.SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2012;
  ms1.DBCharSet = "cp1252";
  ms1.MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  ms1.MSSQLCompareOptions().UpdateColumnPosition = true;
  ms1.MSSQLDatabaseOptions().CompatibilityLevel = 110;
  ms2.Assign(ms1);
  EXPECT_EQ(ms2.SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2012);
  EXPECT_EQ(ms2.DBCharSet, "cp1252");  // only InterBase upper-cases its character set
  EXPECT_TRUE(ms2.MSSQLCompareOptions().CaseSensitiveIdentifiers);
  EXPECT_TRUE(ms2.MSSQLCompareOptions().UpdateColumnPosition);
  EXPECT_EQ(ms2.MSSQLDatabaseOptions().CompatibilityLevel, 110);

  TASAServerOptions asa1, asa2;
  asa1.SQLServerVersion = TASAServerVersionType::st_ASA7;
  // Turned off because the default is on; copying a default value would prove nothing.
  asa1.ASADatabaseOptions().QuotedIdentifier = false;
  asa1.ASACompareOptions().CaseSensitiveIdentifiers = true;
  asa2.Assign(asa1);
  EXPECT_EQ(asa2.SQLServerVersion, TASAServerVersionType::st_ASA7);
  EXPECT_FALSE(asa2.ASADatabaseOptions().QuotedIdentifier);
  EXPECT_TRUE(asa2.ASACompareOptions().CaseSensitiveIdentifiers);

  TMySQLServerOptions my1, my2;
  my1.SQLServerVersion = TMySQLServerVersionType::st_MySQL_4x;
  my1.Names = "utf8";
  my1.MySQLCompareOptions().CaseSensitiveIdentifiers = false;
  // AssignTo runs the other way round from Assign: my1 is the source and my2 receives.
  my1.AssignTo(my2);
  EXPECT_EQ(my2.SQLServerVersion, TMySQLServerVersionType::st_MySQL_4x);
  EXPECT_EQ(my2.Names, "utf8");
  EXPECT_FALSE(my2.MySQLCompareOptions().CaseSensitiveIdentifiers);
}

// For ASE, Collation and IgnoreFileGroup are copied, while CompareDBOptions, AbortTranOnLogFull
// and the ASEDBOptions set stay as the destination had them. Code that needs these in the copy has
// to set them separately.
TEST(ServerOptions, ASEAssignKeepsTheDestinationsOwnFlags) {
  TASEServerOptions src, dst;
  src.ASECompareOptions().CompareDBOptions = false;
  src.ASECompareOptions().IgnoreFileGroup = true;
  src.ASEDatabaseOptions().Collation = "binary";
  src.ASEDatabaseOptions().AbortTranOnLogFull = true;
  src.ASEDatabaseOptions().ASEDBOptions = {TASEDBOption::asedboReadOnly};
  // Source and destination hold different single options, so a copy, a merge and an untouched set
  // would each give a different result.
  dst.ASEDatabaseOptions().ASEDBOptions = {TASEDBOption::asedboDdlInTran};
  dst.Assign(src);
  EXPECT_TRUE(dst.ASECompareOptions().CompareDBOptions);
  EXPECT_TRUE(dst.ASECompareOptions().IgnoreFileGroup);
  EXPECT_EQ(dst.ASEDatabaseOptions().Collation, "binary");
  EXPECT_FALSE(dst.ASEDatabaseOptions().AbortTranOnLogFull);
  EXPECT_EQ(dst.ASEDatabaseOptions().ASEDBOptions, TASEDBOptions{TASEDBOption::asedboDdlInTran});

  // Clear does not touch them either.
  dst.ASEDatabaseOptions().AbortTranOnLogFull = true;
  // Set to false first, so that the true expected after Clear shows a real reset.
  dst.ASECompareOptions().CompareDBOptions = false;
  dst.Clear();
  EXPECT_TRUE(dst.ASEDatabaseOptions().AbortTranOnLogFull);
  EXPECT_EQ(dst.ASEDatabaseOptions().ASEDBOptions, TASEDBOptions{TASEDBOption::asedboDdlInTran});
  EXPECT_EQ(dst.ASEDatabaseOptions().Collation, "");
  EXPECT_TRUE(dst.ASECompareOptions().CompareDBOptions);  // the compare options' Clear resets it
}

// The names contain slashes, blanks and an underscore that the enumerators do not show, so they
// cannot be built from the identifiers and must match letter for letter.
TEST(ServerOptions, ASEDBOptionNames) {
  EXPECT_EQ(TASEDatabaseOptions::DBOptionStr(TASEDBOption::asedboAbortTranOnLogFull), "abort tran on log full");
  EXPECT_EQ(TASEDatabaseOptions::DBOptionStr(TASEDBOption::asedboSelectIntoBulkCopyPllSort),
            "select into/bulkcopy/pllsort");
  EXPECT_EQ(TASEDatabaseOptions::DBOptionStr(TASEDBOption::asedboUniqueAutoIdentityIndex),
            "unique auto_identity index");
}

TEST(IBServerOptions, CharSetAndDialectTexts) {
  TIBServerOptions ib;
  // Without a character set no SET NAMES is written at all.
  EXPECT_EQ(ib.DBCharSetDef(), "");
  ib.SetDBCharSet("win1251");
  EXPECT_EQ(ib.DBCharSet(), "WIN1251");
  // SET NAMES names the encoding of the script file's bytes, not the
  // database's set: isql converts into each column's.
  EXPECT_EQ(ib.DBCharSetDef(), "SET NAMES UTF8");
  EXPECT_EQ(ib.DBCharSetDef(TqorEncode::encUTF8), "SET NAMES UTF8");
  // The argument picks the encoding: ANSI gives WIN1252 even though the database is set to
  // WIN1251.
  EXPECT_EQ(ib.DBCharSetDef(TqorEncode::encANSI), "SET NAMES WIN1252");
  // NONE counts as a character set that was given, so the statement is still written, unlike for
  // the empty name.
  ib.SetDBCharSet("none");
  EXPECT_EQ(ib.DBCharSet(), "NONE");
  EXPECT_EQ(ib.DBCharSetDef(), "SET NAMES UTF8");

  EXPECT_EQ(ib.SQLDialectDef(), "SET SQL DIALECT 3");
  ib.SQLDialect = 2;
  // Only dialect 3 produces a statement; 2 and 1 both give an empty text.
  EXPECT_EQ(ib.SQLDialectDef(), "");
  ib.SQLDialect = 1;
  EXPECT_EQ(ib.SQLDialectDef(), "");
}

TEST(IBServerOptions, ConnectDatabaseDef) {
  TIBServerOptions ib;
  TConnectionOptions co;
  co.UserName = "SYSDBA";
  EXPECT_EQ(ib.ConnectDatabaseDef(co), "");  // no database, no statement, user or not
  co.UserName.clear();
  co.DatabaseName = "O'Hara.fdb";
  // The quote inside the name is doubled, as SQL string literals require, or the literal would end
  // after the O. With no user set, the USER part is left out.
  EXPECT_EQ(ib.ConnectDatabaseDef(co), "CONNECT 'O''Hara.fdb'");
  co.UserName = "SYSDBA";
  co.Password = "mas'ter";
  co.RoleName = "RDB$ADMIN";
  // The password is never written.
  EXPECT_EQ(ib.ConnectDatabaseDef(co), "CONNECT 'O''Hara.fdb' USER 'SYSDBA' ROLE 'RDB$ADMIN'");
}

// True when either the ODS major number is at least 10 or the server version is InterBase 6.x or
// later; it is false only when both are low. ODS 9 with Firebird 2.5 passes by its version, ODS 11
// with InterBase 4.x by its ODS.
TEST(IBServerOptions, ODS_GE10) {
  struct Case { int odsMajor; TIBSQLServerVersionType version; bool expected; };
  const Case cases[] = {
      {0, TIBSQLServerVersionType::st_InterBase_5x, false},
      {0, TIBSQLServerVersionType::st_InterBase_6x, true},
      {9, TIBSQLServerVersionType::st_Firebird_25, true},
      {9, TIBSQLServerVersionType::st_InterBase_4x, false},
      {11, TIBSQLServerVersionType::st_InterBase_4x, true},
      {10, TIBSQLServerVersionType::st_InterBase_5x, true},
  };
  for (const auto& c : cases) {
    TIBServerOptions ib;
    ib.IBDatabaseOptions().ODSMajorVersion = c.odsMajor;
    ib.SQLServerVersion = c.version;
    EXPECT_EQ(ib.ODS_GE10(), c.expected) << c.odsMajor << "/" << static_cast<int>(c.version);
  }
}

TEST(IBDatabaseOptions, Def) {
  TIBDatabaseOptions db;
  EXPECT_EQ(db.Def(), "");
  db.ServerImplementation = "Firebird/Linux";
  EXPECT_EQ(db.Def(), "");  // neither a server version nor an ODS

  db.ServerVersion = "LI-V2.5.9";
  // With no ODS only the version line is written, and the comment closes on a line of its own.
  EXPECT_EQ(db.Def(), "/* Server version: LI-V2.5.9 \r\n*/");

  db.ODSMajorVersion = 11;
  db.ODSMinorVersion = 2;
  db.DBSQLDialect = 3;
  db.ForcedWrites = 1;
  db.SweepInterval = 20000;
  db.PageSize = 4096;
  db.NumBuffers = 2048;
  // The cache size is pages times page size in Kb: 2048 * 4096 bytes = 8388608, divided by 1024
  // gives 8192. ReadOnly was not set and is written as False.
  EXPECT_EQ(db.Def(),
            "/* Server version: LI-V2.5.9 \r\n"
            "   SQLDialect: 3. ODS: 11.2. Forced writes: On. Sweep inteval: 20000.\r\n"
            "   Page size: 4096. Cache pages: 2048 (8192 Kb). Read-only: False. */");

  TIBServerOptions ib;
  ib.SetIBDatabaseOptions(db);
  // The server options return the text of their own nested copy, so db can be changed afterwards
  // without affecting ib.
  EXPECT_EQ(ib.DBInfoDef(), db.Def());

  // With the version gone, the comment opening moves to the SQLDialect line, so the text remains a
  // complete SQL comment.
  db.ServerVersion.clear();
  db.ForcedWrites = 0;
  db.ReadOnly = 1;
  EXPECT_EQ(db.Def(),
            "/* SQLDialect: 3. ODS: 11.2. Forced writes: Off. Sweep inteval: 20000.\r\n"
            "   Page size: 4096. Cache pages: 2048 (8192 Kb). Read-only: True. */");
}

TEST(IBDatabaseOptions, LargeCacheDoesNotOverflow) {
  TIBDatabaseOptions db;
  db.ODSMajorVersion = 12;
  db.PageSize = 32768;
  db.NumBuffers = 100000;  // 3.2 GB of cache: the byte count exceeds 32 bits
  // 32768 * 100000 is 3276800000 bytes, more than a signed 32-bit integer can hold (2147483647).
  // Divided by 1024 it must come out as 3200000 Kb, so the product needs a wider type.
  EXPECT_NE(db.Def().find("Cache pages: 100000 (3200000 Kb)"), std::string::npos) << db.Def();
}

TEST(ConnectionOptions, ProtocolDiffersBetweenCreationAndClear) {
  TConnectionOptions co;
  // A new object starts with TCP, but Clear sets the local protocol, so a cleared object is not
  // the same as a new one. Code that clears and then connects to a remote host must set Protocol
  // again.
  EXPECT_EQ(co.Protocol, TQORProtocol::ptTCP);
  co.DatabaseName = "db";
  co.DBUserName = "u2";
  co.Port = 3050;
  co.UseWindowsAuthentication = true;
  co.Clear();
  EXPECT_EQ(co.Protocol, TQORProtocol::ptLocal);
  EXPECT_EQ(co.DatabaseName, "");
  EXPECT_EQ(co.DBUserName, "");
  EXPECT_EQ(co.Port, 0);
  EXPECT_FALSE(co.UseWindowsAuthentication);
}

// Each text is different, so a mix-up such as UserName with DBUserName would show. A field added
// to the class needs its own pair of lines here, as nothing else in this test would notice that
// Assign skips it.
TEST(ConnectionOptions, AssignCopiesEveryField) {
  TConnectionOptions a, b;
  a.DatabaseName = "d";
  a.UserName = "u";
  a.Password = "p";
  a.RoleName = "r";
  a.DBUserName = "du";
  a.DBPassword = "dp";
  a.DBRoleName = "dr";
  a.Port = 1433;
  a.HostName = "h";
  // Neither the protocol of a new object nor the one Clear sets, so only a real copy can produce
  // it.
  a.Protocol = TQORProtocol::ptNamedPipe;
  a.UseWindowsAuthentication = true;
  a.ConnectionString = "cs";
  a.ClientLibrary = "libfbclient.so";
  b.Assign(a);
  EXPECT_EQ(b.DatabaseName, "d");
  EXPECT_EQ(b.UserName, "u");
  EXPECT_EQ(b.Password, "p");
  EXPECT_EQ(b.RoleName, "r");
  EXPECT_EQ(b.DBUserName, "du");
  EXPECT_EQ(b.DBPassword, "dp");
  EXPECT_EQ(b.DBRoleName, "dr");
  EXPECT_EQ(b.Port, 1433);
  EXPECT_EQ(b.HostName, "h");
  EXPECT_EQ(b.Protocol, TQORProtocol::ptNamedPipe);
  EXPECT_TRUE(b.UseWindowsAuthentication);
  EXPECT_EQ(b.ConnectionString, "cs");
  EXPECT_EQ(b.ClientLibrary, "libfbclient.so");
}

TEST(IBCompareOptions, ClearAndAssignExceptions) {
  TIBCompareOptions o;
  EXPECT_FALSE(o.DbCharsetCompare);
  EXPECT_EQ(o.UpdateDescriptionMode, TUpdateDescriptionType::udSysTables);
  EXPECT_TRUE(o.UseRECONNECT);
  EXPECT_TRUE(o.UpdateFieldPosition);
  EXPECT_TRUE(o.ExtractOnlyComparedObjects);
  EXPECT_TRUE(o.IgnoreIBEObjects);

  // The values are the opposite of the defaults, so the same object serves two checks: first as
  // the source of Assign, then as the object to clear.
  o.GenerateCOMMIT = true;
  o.ModifySystemTables = true;
  o.AllowDataTypeConversion = true;
  o.UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  o.UseRECONNECT = false;
  o.IgnoreIBEObjects = false;
  o.FldCharsetCompare = true;

  TIBCompareOptions fresh;
  fresh.Assign(o);
  EXPECT_TRUE(fresh.UseRECONNECT);  // the destination keeps its own
  EXPECT_TRUE(fresh.GenerateCOMMIT);
  EXPECT_TRUE(fresh.ModifySystemTables);
  EXPECT_TRUE(fresh.AllowDataTypeConversion);
  EXPECT_TRUE(fresh.FldCharsetCompare);
  EXPECT_FALSE(fresh.IgnoreIBEObjects);
  EXPECT_EQ(fresh.UpdateDescriptionMode, TUpdateDescriptionType::udComment);

  // Clear leaves GenerateCOMMIT, ModifySystemTables and AllowDataTypeConversion as they are and
  // resets the other options checked below. A reused object therefore keeps these three from its
  // previous use.
  o.Clear();
  EXPECT_TRUE(o.GenerateCOMMIT);
  EXPECT_TRUE(o.ModifySystemTables);
  EXPECT_TRUE(o.AllowDataTypeConversion);
  EXPECT_EQ(o.UpdateDescriptionMode, TUpdateDescriptionType::udSysTables);
  EXPECT_TRUE(o.UseRECONNECT);
  EXPECT_TRUE(o.IgnoreIBEObjects);
  EXPECT_FALSE(o.FldCharsetCompare);
}

TEST(CompareOptions, OtherDatabaseTypes) {
  TMSSQLCompareOptions ms;
  EXPECT_FALSE(ms.IgnoreFileGroup);
  EXPECT_TRUE(ms.IgnoreSysName);
  EXPECT_FALSE(ms.CaseSensitiveIdentifiers);
  EXPECT_FALSE(ms.UpdateColumnPosition);
  // Both fields are moved off their defaults before Clear, so the one that is reset can be told
  // from the one that is kept.
  ms.UpdateColumnPosition = true;
  ms.IgnoreSysName = false;
  ms.Clear();
  EXPECT_TRUE(ms.UpdateColumnPosition);  // Clear leaves it
  EXPECT_TRUE(ms.IgnoreSysName);

  EXPECT_TRUE(TMySQLCompareOptions().CaseSensitiveIdentifiers);
  EXPECT_FALSE(TASACompareOptions().CaseSensitiveIdentifiers);

  TASECompareOptions ase, aseDst;
  EXPECT_TRUE(ase.IgnoreSysName);
  EXPECT_TRUE(ase.CompareDBOptions);
  ase.CompareDBOptions = false;
  ase.CaseSensitiveIdentifiers = true;
  aseDst.Assign(ase);
  // Same exception as in the ASE server options: the destination keeps its true although the
  // source has false, while the case flag is copied.
  EXPECT_TRUE(aseDst.CompareDBOptions);
  EXPECT_TRUE(aseDst.CaseSensitiveIdentifiers);
}

TEST(ScriptOptions, DefaultsAndAssign) {
  TScriptOptions a;
  EXPECT_TRUE(a.GenerateScript);
  EXPECT_TRUE(a.Connect);
  EXPECT_TRUE(a.SQLDialect);
  EXPECT_TRUE(a.DBCharSet);
  EXPECT_FALSE(a.LocalSQL);
  // Flips one flag that starts on and one that starts off, so the copy is proved in both
  // directions.
  a.Connect = false;
  a.LocalSQL = true;
  a.FloatFormat = "0.00";
  a.DateTimeFormat = "yyyy-mm-dd hh:nn";
  TScriptOptions b;
  b.Assign(a);
  EXPECT_FALSE(b.Connect);
  EXPECT_TRUE(b.LocalSQL);
  EXPECT_EQ(b.FloatFormat, "0.00");
  EXPECT_EQ(b.DateTimeFormat, "yyyy-mm-dd hh:nn");
}

TEST(MySQLTableOptions, Def) {
  TMySQLTableOptions t;
  // A table without options gives an empty text, not even a line break.
  EXPECT_EQ(t.Def(), "");
  t.Engine = "InnoDB";
  t.Comment = "Bob's";
  // Each option begins with its own line break, so the text can be appended directly to a
  // statement. The quote is escaped with a backslash here, not doubled as in the CONNECT
  // statement.
  EXPECT_EQ(t.Def(), "\r\nENGINE=InnoDB\r\nCOMMENT='Bob\\'s'");

  TMySQLTableOptions all;
  all.SetDefCharSet("utf8");
  all.Engine = "MyISAM";
  // Copied by Assign but not written by Def, and the same holds for Union.
  all.AutoIncrement = 17;
  all.AvgRowLength = -1;  // any non-zero length is written
  all.CheckSum = -1;      // only positive numbers are
  all.DefCollate = "utf8_bin";
  all.Comment = "c";
  all.Connection = "mysql://h/d/t";
  all.DataDirectory = "C:\\data";  // a Windows path keeps its backslash
  all.DelayKeyWrite = 1;
  all.IndexDirectory = "/i";
  all.InsertMethod = "LAST";
  all.KeyBlockSize = 8;
  all.MaxRows = 100;
  all.MinRows = 2;
  all.PackKeys = "DEFAULT";
  all.Password = "pw";
  all.RowFormat = "DYNAMIC";
  all.RaidType = "STRIPED";
  all.Union = "(t1,t2)";
  // The order is fixed by Def, not by the order of assignment: ENGINE comes first although the
  // character set was given before it. CHECKSUM is missing because -1 is not positive, and the
  // single backslash of the data path comes out doubled inside its quotes.
  EXPECT_EQ(all.Def(),
            "\r\nENGINE=MyISAM\r\nAVG_ROW_LENGTH=-1\r\nDEFAULT CHARSET=utf8\r\nDEFAULT COLLATE=utf8_bin"
            "\r\nCOMMENT='c'\r\nCONNECTION='mysql://h/d/t'\r\nDATA DIRECTORY='C:\\\\data'\r\nDELAY_KEY_WRITE=1"
            "\r\nINDEX DIRECTORY='/i'\r\nINSERT_METHOD=LAST\r\nKEY_BLOCK_SIZE=8\r\nMAX_ROWS=100\r\nMIN_ROWS=2"
            "\r\nPACK_KEYS=DEFAULT\r\nPASSWORD='pw'\r\nROW_FORMAT=DYNAMIC");

  TMySQLTableOptions copy;
  copy.Assign(all);
  EXPECT_EQ(copy.Def(), all.Def());
  // Def leaves this value and Union out, so equal texts cannot show that they were copied, and
  // they are compared directly.
  EXPECT_EQ(copy.AutoIncrement, 17);
  EXPECT_EQ(copy.Union, "(t1,t2)");
}
