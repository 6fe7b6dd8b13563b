// The general script executor: the comment and reconnect statements it adds
// to the list, its owned options and Clear; the InterBase/Firebird
// executor's reading of CONNECT statements.
#include "access/qorSQL_Exec.h"

#include <gtest/gtest.h>

#include "extract/RecordedConnection.h"
#include "access/qorIBSQLExec.h"

using namespace qor;

namespace {

// Stands in for a dialect executor, which sets its type in its constructor.
class TTypedSQLExec : public TSQLExec {
 public:
  // A plain TSQLExec reports dbAbstract, so without this assignment the tests could not reach the
  // behaviour that depends on the type, such as that of AddReConnect.
  explicit TTypedSQLExec(TDatabaseType aType) { fDatabaseType = aType; }
};

}  // namespace

TEST(TSQLExec, KeepsTheAbstractDatabaseType) {
  TSQLExec exec;
  EXPECT_EQ(exec.DatabaseType(), TDatabaseType::dbAbstract);
  EXPECT_EQ(exec.ClassName(), "TSQLExec");
}

// Runs the same checks for three types, because a comment must get no terminator whatever the
// dialect uses to end its statements.
TEST(TSQLExec, AddCommentAddsAnUnterminatedCommentStatement) {
  for (TDatabaseType type : {TDatabaseType::dbAbstract, TDatabaseType::dbInterBase, TDatabaseType::dbMSSQL}) {
    TTypedSQLExec exec(type);
    TStatement* st = exec.AddComment("/* Create Domains... */");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(exec.StatementsCount(), 1);
    // The returned pointer is the statement held in the list, not a copy, so a caller can go on
    // changing it after the call.
    EXPECT_EQ(exec.GetStatement(0), st);
    EXPECT_EQ(st->Typ, TStatType::stComment);
    // The object name is a fixed pair of comment marks and does not carry the comment's text.
    EXPECT_EQ(st->ObjName(), "/*  */");
    EXPECT_EQ(st->ObjType, TDbObject::dboUnknown);
    EXPECT_EQ(st->Operation, TDbOperation::odbComment);
    EXPECT_EQ(st->OwnName(), "");
    EXPECT_EQ(st->Term(), "");
    EXPECT_EQ(st->Text(), std::vector<std::string>{"/* Create Domains... */"});
    // Comments change nothing in a database, so a list that holds only comments does not count as
    // an update script.
    EXPECT_FALSE(exec.IsUpdateScript());

    // The closing comment of a pass is an empty line: it is still added.
    st = exec.AddComment("\r\n");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(exec.StatementsCount(), 2);
    EXPECT_EQ(st->Term(), "");
  }
}

TEST(TSQLExec, AddCommentReturnsNothingWhenVetoed) {
  TSQLExec exec;
  // Accept is passed by reference, and setting it to false keeps the statement out of the list.
  // AddComment then returns null, so code that installs such a handler must check the result
  // before using it.
  exec.OnStatementAdd = [](TStatement*, bool& Accept) { Accept = false; };
  EXPECT_EQ(exec.AddComment("/* x */"), nullptr);
  EXPECT_EQ(exec.StatementsCount(), 0);
}

// Follows one executor through the three outcomes of AddReConnect: RECONNECT while UseRECONNECT is
// set, a CONNECT built from the connection options when it is not, and no statement when the
// database name is missing. The statements accumulate, so the expected count goes from 1 to 2 and
// then stays there.
TEST(TSQLExec, AddReConnectForInterBase) {
  TTypedSQLExec exec(TDatabaseType::dbInterBase);
  exec.ConnectionOptions().DatabaseName = "O'Hara.fdb";
  exec.ConnectionOptions().UserName = "SYSDBA";

  // RECONNECT is the default, whatever the connection options hold.
  ASSERT_TRUE(exec.IBServerOptions().IBCompareOptions().UseRECONNECT);
  exec.AddReConnect();
  ASSERT_EQ(exec.StatementsCount(), 1);
  const TStatement* st = exec.GetStatement(0);
  EXPECT_EQ(st->Text(), std::vector<std::string>{"RECONNECT"});
  EXPECT_EQ(st->Typ, TStatType::stReconnect);
  EXPECT_EQ(st->ObjName(), "");
  EXPECT_EQ(st->ObjType, TDbObject::dboUnknown);
  EXPECT_EQ(st->Operation, TDbOperation::odbUnknown);
  EXPECT_EQ(st->Term(), ";\r\n");

  // The option is read when AddReConnect is called, so switching it affects the next statement and
  // leaves the RECONNECT already in the list as it was.
  exec.IBServerOptions().IBCompareOptions().UseRECONNECT = false;
  exec.AddReConnect();
  ASSERT_EQ(exec.StatementsCount(), 2);
  st = exec.GetStatement(1);
  // A quote inside a value is doubled, so O'Hara.fdb is written as 'O''Hara.fdb'. Only the
  // database and user were given, and no PASSWORD or ROLE clause appears.
  EXPECT_EQ(st->Text(), std::vector<std::string>{"CONNECT 'O''Hara.fdb' USER 'SYSDBA'"});
  EXPECT_EQ(st->Typ, TStatType::stConnect);
  EXPECT_EQ(st->ObjName(), "");
  EXPECT_EQ(st->Operation, TDbOperation::odbUnknown);
  EXPECT_EQ(st->Term(), ";\r\n");
  // Neither RECONNECT nor CONNECT makes the list an update script.
  EXPECT_FALSE(exec.IsUpdateScript());

  // Without a database name there is nothing to connect to.
  exec.ConnectionOptions().DatabaseName.clear();
  // UseRECONNECT is still false here, so it is the CONNECT form that is left out; the count stays
  // at 2.
  exec.AddReConnect();
  EXPECT_EQ(exec.StatementsCount(), 2);
}

TEST(TSQLExec, AddReConnectAddsNothingForOtherTypes) {
  for (TDatabaseType type : {TDatabaseType::dbAbstract, TDatabaseType::dbMSSQL, TDatabaseType::dbPostgreSQL}) {
    TTypedSQLExec exec(type);
    // A database name is given so that its absence cannot be the reason nothing is added; the type
    // alone must decide, with UseRECONNECT on and then off.
    exec.ConnectionOptions().DatabaseName = "db";
    exec.AddReConnect();
    exec.IBServerOptions().IBCompareOptions().UseRECONNECT = false;
    exec.AddReConnect();
    EXPECT_EQ(exec.StatementsCount(), 0) << static_cast<int>(type);
  }
}

TEST(TSQLExec, OptionSettersCopyIntoTheOwnedObjects) {
  TSQLExec exec;
  // Keeps the address of the executor's own options object, to show below that the setter copies
  // values into it and does not replace it. References obtained earlier therefore stay valid.
  const TIBSQLExecOptions* ownedIB = &exec.IBServerOptions();
  // Set away from its default of true before the copy, so that a setter which reset it would be
  // noticed.
  exec.IBServerOptions().IBCompareOptions().UseRECONNECT = false;

  TIBServerOptions modelIB;  // a target model's options
  modelIB.SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  modelIB.SetDBCharSet("utf8");
  modelIB.IBCompareOptions().GenerateCOMMIT = true;
  exec.SetIBServerOptions(modelIB);
  EXPECT_EQ(&exec.IBServerOptions(), ownedIB);
  EXPECT_EQ(exec.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_30);
  // The character set name is held in upper case: utf8 goes in and UTF8 comes out.
  EXPECT_EQ(exec.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_TRUE(exec.IBServerOptions().IBCompareOptions().GenerateCOMMIT);
  EXPECT_FALSE(exec.IBServerOptions().IBCompareOptions().UseRECONNECT);  // the executor's own choice

  TMSSQLServerOptions modelMS;
  modelMS.SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2016;
  exec.SetMSSQLServerOptions(modelMS);
  EXPECT_EQ(exec.MSSQLServerOptions().SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2016);

  TMySQLServerOptions modelMy;
  modelMy.SQLServerVersion = TMySQLServerVersionType::st_MySQL_3x;
  exec.SetMySQLServerOptions(modelMy);
  EXPECT_EQ(exec.MySQLServerOptions().SQLServerVersion, TMySQLServerVersionType::st_MySQL_3x);

  TPGSQLServerOptions modelPG;
  modelPG.SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_11x;
  exec.SetPGSQLServerOptions(modelPG);
  EXPECT_EQ(exec.PGSQLServerOptions().SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_11x);
}

// Moves options of each dialect away from their defaults, so that a value left over after Clear
// can be told from a reset one. Two things are expected to survive: the error count and the
// InterBase/Firebird server version.
TEST(TSQLExec, ClearResetsOptionsAndStatements) {
  TTypedSQLExec exec(TDatabaseType::dbInterBase);
  exec.ConnectionOptions().DatabaseName = "db.fdb";
  exec.ConnectionOptions().Protocol = TQORProtocol::ptTCP;
  exec.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_40;
  exec.IBServerOptions().SQLDialect = 1;
  exec.IBServerOptions().SetDBCharSet("win1251");
  exec.IBServerOptions().IBCompareOptions().UseRECONNECT = false;
  exec.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2019;
  exec.MySQLServerOptions().Names = "utf8";
  exec.ASAServerOptions().SQLServerVersion = TASAServerVersionType::st_ASA5;
  exec.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = true;
  exec.OracleServerOptions().SQLServerVersion = TOracleServerVersionType::st_Oracle_7x;
  exec.PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_12x;
  exec.DB2ServerOptions().SQLServerVersion = TDB2ServerVersionType::st_DB2_11x;
  exec.Add("CREATE TABLE T (A INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable, TDbOperation::odbCreate);
  exec.SetErrors(2);
  // Makes sure the added CREATE TABLE has turned the flag on; otherwise the later check that Clear
  // turns it off would prove nothing.
  ASSERT_TRUE(exec.IsUpdateScript());

  exec.Clear();
  EXPECT_EQ(exec.StatementsCount(), 0);
  EXPECT_EQ(exec.Line, 0);
  EXPECT_FALSE(exec.IsUpdateScript());
  // The error count is not part of what Clear resets, so the 2 set above is still there.
  EXPECT_EQ(exec.Errors(), 2);
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "");
  EXPECT_EQ(exec.ConnectionOptions().Protocol, TQORProtocol::ptLocal);
  // The server version stays at Firebird 4.0 while the dialect in the same options object goes
  // from 1 back to 3. Code that clears an executor keeps the version it had chosen.
  EXPECT_EQ(exec.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_40);
  EXPECT_EQ(exec.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(exec.IBServerOptions().DBCharSet(), "");
  EXPECT_TRUE(exec.IBServerOptions().IBCompareOptions().UseRECONNECT);
  EXPECT_EQ(exec.MSSQLServerOptions().SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2000);
  EXPECT_EQ(exec.MySQLServerOptions().Names, "");
  EXPECT_EQ(exec.ASAServerOptions().SQLServerVersion, TASAServerVersionType::st_ASA9);
  EXPECT_FALSE(exec.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers);
  EXPECT_EQ(exec.OracleServerOptions().SQLServerVersion, TOracleServerVersionType::st_Oracle_10x);
  EXPECT_EQ(exec.PGSQLServerOptions().SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_8x);
  EXPECT_EQ(exec.DB2ServerOptions().SQLServerVersion, TDB2ServerVersionType::st_DB2_8x);

  // After Clear the reset options decide again: RECONNECT is back.
  exec.AddReConnect();
  ASSERT_EQ(exec.StatementsCount(), 1);
  EXPECT_EQ(exec.GetStatement(0)->Typ, TStatType::stReconnect);
}

// CONNECT is read by keyword: a missing clause stays empty (the password
// never becomes the user name), doubled quotes are one quote, bare words and
// double quotes are values too. The other connection options stay.
TEST(TIBSQLExec, ParseConnectReadsTheClausesByKeyword) {
  struct Case {
    const char* id;
    std::string text, database, user, password, role;
  } cases[] = {
      {"full", "CONNECT '/db/a.fdb' USER 'SYSDBA' PASSWORD 'masterkey' ROLE 'ADMIN'", "/db/a.fdb", "SYSDBA",
       "masterkey", "ADMIN"},
      {"without USER", "CONNECT '/db/a.fdb' PASSWORD 'pw'", "/db/a.fdb", "", "pw", ""},
      {"database only", "connect 'srv:/db/a.fdb';", "srv:/db/a.fdb", "", "", ""},
      {"doubled quotes", "CONNECT '/db/it''s.fdb' USER 'o''brien' PASSWORD 'p''w'", "/db/it's.fdb", "o'brien",
       "p'w", ""},
      {"no quotes", "CONNECT /db/a.fdb USER sysdba PASSWORD masterkey", "/db/a.fdb", "sysdba", "masterkey", ""},
      {"clauses in another order, over lines", "CONNECT \"/db/a.fdb\"\r\n  ROLE r1 USER 'U'", "/db/a.fdb", "U",
       "", "r1"},
      {"empty text", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TIBSQLExec exec;
    // The user name and password start out stale to show that ParseConnect empties what the
    // statement does not mention: in the "without USER" case the user must come out empty, not
    // "stale". HostName is no clause of CONNECT and must be left alone.
    exec.ConnectionOptions().HostName = "kept";
    exec.ConnectionOptions().UserName = "stale";
    exec.ConnectionOptions().Password = "stale";
    exec.ParseConnect(c.text);
    const TConnectionOptions& o = exec.ConnectionOptions();
    EXPECT_EQ(o.DatabaseName, c.database) << c.id;
    EXPECT_EQ(o.UserName, c.user) << c.id;
    EXPECT_EQ(o.Password, c.password) << c.id;
    EXPECT_EQ(o.RoleName, c.role) << c.id;
    EXPECT_EQ(o.HostName, "kept") << c.id;
  }
}

// Servers before Firebird 3 take descriptions as updates of their system
// tables: the statement and its parameters per object kind.
TEST(TIBSQLExec, DescriptionsUpdateTheSystemTablesOfOlderServers) {
  testutil::RegisterRecordedKind();
  struct Case {
    TDbObject kind;
    std::string objName, ownName, sql;
    std::vector<std::string> params;
  } cases[] = {
      {TDbObject::dboTable, "T", "", "update rdb$relations\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = :TBLNAME",
       {"it's", "T"}},
      {TDbObject::dboView, "V", "", "update rdb$relations\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = :TBLNAME",
       {"it's", "V"}},
      {TDbObject::dboProcedure, "P", "",
       "update rdb$procedures\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$procedure_name = :OBJNAME", {"it's", "P"}},
      {TDbObject::dboGenerator, "G", "",
       "update Rdb$Generators\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$Generator_name = :OBJNAME", {"it's", "G"}},
      {TDbObject::dboField, "C", "T",
       "update rdb$relation_fields\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = :TBLNAME\r\nand Rdb$field_name = :FLDNAME",
       {"it's", "T", "C"}},
      {TDbObject::dboParam, "A", "P",
       "update rdb$procedure_parameters\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$procedure_name = :OBJNAME\r\n"
       "and Rdb$parameter_name = :FLDNAME",
       {"it's", "P", "A"}},
      {TDbObject::dboDatabase, "", "", "update rdb$database\r\nset rdb$description = :DESCRIPTION", {"it's"}},
  };
  for (const Case& c : cases) {
    // The recorded server is shared between cases, so it is emptied for each one; otherwise the
    // check for exactly one sent statement would fail from the second case on.
    testutil::RecordedServer() = {};
    TQORConnection conn;
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(TconnectionType::cnIBX);
    TIBSQLExec exec;
    // A version before Firebird 3 is what selects the update of the system tables.
    exec.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
    // The connection is declared before the executor and so is destroyed after it, which keeps the
    // address given here valid for the executor's whole life.
    exec.SetQORConnection(&conn);
    std::vector<std::string> errors;
    exec.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    // For a field or parameter, the object name is the column or parameter and the own name is its
    // table or procedure: column C of table T is added as "C" with own name "T", and sent with the
    // parameters in the order it's, T, C.
    exec.Add("COMMENT ON ...", TStatType::stDescription, c.objName, c.kind, TDbOperation::odbDescription, c.ownName)
        ->SetDescription("it's");
    EXPECT_TRUE(exec.ExecuteScript()) << static_cast<int>(c.kind) << " " << (errors.empty() ? "" : errors[0]);
    // A fatal check, because the lines below index the first sent statement.
    ASSERT_EQ(testutil::RecordedServer().Sent.size(), 1u) << static_cast<int>(c.kind);
    EXPECT_EQ(testutil::RecordedServer().Sent[0].SQL, c.sql);
    // The description travels as a parameter, so the quote in it's is not doubled as it would be
    // inside an SQL literal.
    EXPECT_EQ(testutil::RecordedServer().Sent[0].Params, c.params) << c.sql;
  }
}
