// The lookup of the dialects' traits records, each defined in a file of its
// own: a record listed out of the enumeration's order would answer for
// another type; and the server options record each dialect sets.
#include "model/dialects/qorDialect.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace qor;

TEST(DialectTraitsLookup, EveryTypeFindsItsOwnRecord) {
  for (std::size_t i = 1; i < EnumTraits<TDatabaseType>::Count; ++i) {
    const auto type = static_cast<TDatabaseType>(i);
    EXPECT_EQ(DialectTraits(type).Type, type) << i;
  }
  // A value outside the enumeration gets the neutral record.
  const auto outside = static_cast<TDatabaseType>(EnumTraits<TDatabaseType>::Count);
  EXPECT_EQ(DialectTraits(outside).Type, TDatabaseType::dbAbstract);
  EXPECT_EQ(DialectTraits(outside).Terminator, ";");
  EXPECT_EQ(DialectFactories(outside).NewParser, nullptr);
}

namespace {

// Every server options record at version 0 and without a character set, so
// that the one a dialect sets stands out.
struct TZeroedServerOptions : TServerOptionsSet<TIBServerOptions> {
  TZeroedServerOptions() {
    IBServerOptions().SQLServerVersion = {};
    MSSQLServerOptions().SQLServerVersion = {};
    MySQLServerOptions().SQLServerVersion = {};
    ASAServerOptions().SQLServerVersion = {};
    ASEServerOptions().SQLServerVersion = {};
    OracleServerOptions().SQLServerVersion = {};
    PGSQLServerOptions().SQLServerVersion = {};
    DB2ServerOptions().SQLServerVersion = {};
  }
  // Each record's version (and character set where it keeps one), as one line.
  std::string Line() const {
    auto n = [](auto v) { return std::to_string(static_cast<int>(v)); };
    return "IB " + IBServerOptions().DBCharSet() + "/" + n(IBServerOptions().SQLServerVersion) + " MSSQL " +
           n(MSSQLServerOptions().SQLServerVersion) + " MySQL " + MySQLServerOptions().CharSet + "/" +
           n(MySQLServerOptions().SQLServerVersion) + " ASA " + n(ASAServerOptions().SQLServerVersion) + " ASE " +
           n(ASEServerOptions().SQLServerVersion) + " Oracle " + n(OracleServerOptions().SQLServerVersion) +
           " PG " + n(PGSQLServerOptions().SQLServerVersion) + " DB2 " + n(DB2ServerOptions().SQLServerVersion);
  }
};

}  // namespace

// A description's server version (and character set) reaches the server
// options record of its own type through the dialect's record, and no other
// record: a dialect that set another's would run its scripts as another
// server's version.
TEST(DialectServerOptions, EachDialectSetsItsOwnRecord) {
  const std::string none = TZeroedServerOptions().Line();
  ASSERT_EQ(none, "IB /0 MSSQL 0 MySQL /0 ASA 0 ASE 0 Oracle 0 PG 0 DB2 0");
  struct Case {
    TDatabaseType Type;
    const char* Line;
  } kCases[] = {
      {TDatabaseType::dbAbstract, none.c_str()},
      {TDatabaseType::dbInterBase, "IB UTF8/1 MSSQL 0 MySQL /0 ASA 0 ASE 0 Oracle 0 PG 0 DB2 0"},
      {TDatabaseType::dbSybaseASA, "IB /0 MSSQL 0 MySQL /0 ASA 1 ASE 0 Oracle 0 PG 0 DB2 0"},
      {TDatabaseType::dbMySQL, "IB /0 MSSQL 0 MySQL utf8/1 ASA 0 ASE 0 Oracle 0 PG 0 DB2 0"},
      {TDatabaseType::dbOracle, "IB /0 MSSQL 0 MySQL /0 ASA 0 ASE 0 Oracle 1 PG 0 DB2 0"},
      {TDatabaseType::dbMSSQL, "IB /0 MSSQL 1 MySQL /0 ASA 0 ASE 0 Oracle 0 PG 0 DB2 0"},
      {TDatabaseType::dbPostgreSQL, "IB /0 MSSQL 0 MySQL /0 ASA 0 ASE 0 Oracle 0 PG 1 DB2 0"},
      {TDatabaseType::dbDB2, "IB /0 MSSQL 0 MySQL /0 ASA 0 ASE 0 Oracle 0 PG 0 DB2 1"},
      {TDatabaseType::dbSybaseASE, "IB /0 MSSQL 0 MySQL /0 ASA 0 ASE 1 Oracle 0 PG 0 DB2 0"},
      {TDatabaseType::dbPervasiveSQL, none.c_str()},
      {TDatabaseType::dbMSAccess, none.c_str()},
      {TDatabaseType::dbParadox, none.c_str()},
      {TDatabaseType::dbDBASE, none.c_str()},
      {TDatabaseType::dbCustomOLEDB, none.c_str()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    TZeroedServerOptions options;
    const TDialectTraits& dialect = DialectTraits(c.Type);
    if (dialect.SetServerCharSet) dialect.SetServerCharSet(options.ServerOptionsRefs(), "utf8");
    if (dialect.SetServerVersion) dialect.SetServerVersion(options.ServerOptionsRefs(), 1);
    EXPECT_EQ(options.Line(), c.Line);
  }
}
