// The MySQL live extractor against a real MariaDB server started by the
// tests: a database built from a script reads back equal to that script,
// names the server keeps in their case or with a blank, and the reader set
// of the older server versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/mariadb_harness.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorMySQLDatabaseExtract.h"
#include "access/qorMySQLExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/compare/qorSorvane.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testutil::RunResult;

// Keys, an index, a check, views of two algorithms, and routines whose
// bodies hold ";". View texts, checks and defaults are written as the
// server gives them back: it keeps its own rewrite of them, not the text sent.
const char* const kShop = R"(CREATE TABLE customer (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(40) NOT NULL, email VARCHAR(80),
  PRIMARY KEY (id), UNIQUE KEY uq_email (email)) ENGINE=InnoDB;
CREATE TABLE orders (id INT NOT NULL, customer_id INT NOT NULL, total DECIMAL(10,2) NOT NULL DEFAULT 0.00, placed DATETIME,
  PRIMARY KEY (id), KEY ix_customer (customer_id), CONSTRAINT ck_total CHECK (`total` >= 0),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE) ENGINE=InnoDB;
CREATE INDEX ix_placed ON orders (placed);
CREATE ALGORITHM=UNDEFINED VIEW v_customer AS select `customer`.`id` AS `id`,`customer`.`name` AS `name` from `customer`;
CREATE ALGORITHM=MERGE VIEW v_big AS select `orders`.`id` AS `id`,`orders`.`total` AS `total` from `orders` where `orders`.`total` > 100;
DELIMITER //
CREATE PROCEDURE add_order(IN p_id INT, IN p_customer INT)
BEGIN
  INSERT INTO orders (id, customer_id) VALUES (p_id, p_customer);
  UPDATE customer SET name = name WHERE id = p_customer;
END//
CREATE FUNCTION order_count(p_customer INT) RETURNS INT READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(*) FROM orders WHERE customer_id = p_customer);
END//
CREATE TRIGGER orders_bi BEFORE INSERT ON orders FOR EACH ROW
BEGIN
  IF NEW.total < 0 THEN SET NEW.total = 0; END IF;
END//
DELIMITER ;
)";

// The head of every update script: the mode its literals are written for.
const std::string kHead = "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n";

class MySQLLiveExtract : public testutil::MariaDBTcpSuite {
 protected:
  void SetUp() override {
    MariaDBTcpSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string tmpl = (fs::temp_directory_path() / "sorvane-myextract-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    TerminateFlag = false;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // A new database built by the mariadb client from aScript.
  std::string Build(const std::string& aName, const std::string& aScript) {
    return BuildDatabase(dir, aName, aScript);
  }
  void Wire(TMySQLDBExtract& aEx, TDBStructure& aStructure, const std::string& aDatabase) {
    Wire(aEx, aStructure, aDatabase, conn);
  }
  void Wire(TMySQLDBExtract& aEx, TDBStructure& aStructure, const std::string& aDatabase, TQORConnection& aConn) {
    aConn.SetDatabaseType(TDatabaseType::dbMySQL);
    aConn.SetConnectionType(TconnectionType::cnZEOS);
    TConnectionOptions& o = aConn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = server->Port();
    o.DatabaseName = aDatabase;
    o.UserName = "root";
    aConn.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
    aStructure.SetDatabaseType(TDatabaseType::dbMySQL);
    aEx.SetQORConnection(&aConn);
    aEx.SetDBStructure(&aStructure);
    aEx.SetOnErrorMessage([this](TObject*, const std::string& t) { shown.push_back(t); });
    aEx.SetOnLogNextLine([this](TObject*, const std::string& t) { log.push_back(t); });
  }
  // A master script compared with a live database, its parts wired as
  // the program wires them.
  struct TScriptAgainstLive {
    TSorvane sorvane;
    TMySQLExec exec;
    TDBStructure master, target;
    TMySQLScriptExtract scriptEx;
    TMySQLDBExtract liveEx;
  };
  void Wire(TScriptAgainstLive& aRun, const std::string& aScript, const std::string& aDatabase,
            TQORConnection& aConn) {
    aRun.sorvane.SetSQLExec(&aRun.exec);
    aRun.sorvane.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
    aRun.scriptEx.SetOnErrorMessage(aRun.sorvane.OnErrorMessage);
    aRun.scriptEx.SetScriptFileName(aScript);
    Wire(aRun.liveEx, aRun.target, aDatabase, aConn);
    aRun.master.SetDatabaseType(TDatabaseType::dbMySQL);
    aRun.sorvane.SetDBStructureMaster(&aRun.master);
    aRun.sorvane.SetDBStructureTarget(&aRun.target);
    aRun.sorvane.SetExtractorMaster(&aRun.scriptEx);
    aRun.sorvane.SetExtractorTarget(&aRun.liveEx);
  }
  bool Logged(const std::string& aLine) const { return std::find(log.begin(), log.end(), aLine) != log.end(); }

  std::string dir;
  TQORConnection conn;
  std::vector<std::string> shown, log;
};

TEST_F(MySQLLiveExtract, TheLiveModelEqualsTheScriptItWasBuiltFrom) {
  const std::string db = Build("shop", kShop);
  std::ofstream(dir + "/shop.sql", std::ios::binary) << kShop;

  TScriptAgainstLive run;
  Wire(run, dir + "/shop.sql", db, conn);
  ASSERT_TRUE(run.sorvane.ExtractAndCompareDatabases()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);

  // What was read: the views by the catalog's word, whatever the algorithm.
  TCustomObjs& m = *run.target.Objs();
  EXPECT_EQ(m.Tbl.Count(), 2);
  ASSERT_EQ(m.Viw.Count(), 2);
  auto* big = dynamic_cast<TViwData*>(m.Viw.FindObject("v_big"));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Algorithm, "MERGE");
  auto* add = dynamic_cast<TPrcData*>(m.Prc.FindObject("add_order"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->Params.Count(), 2);
  EXPECT_NE(add->Body().find("UPDATE customer"), std::string::npos) << add->Body();
  auto* count = dynamic_cast<TPrcData*>(m.Prc.FindObject("order_count"));
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->Func);
  auto* trg = dynamic_cast<TTrgData*>(m.Trg.FindObject("orders_bi"));
  ASSERT_NE(trg, nullptr);
  EXPECT_EQ(trg->OwnName(), "orders");
  EXPECT_EQ(trg->Typ, 1);
  EXPECT_TRUE(Logged("View: v_big") && Logged("Table: orders") && Logged("Parse trigger: orders_bi"));

  std::vector<std::string> lines;
  run.exec.GetScript(lines, false);
  // Only the head: the session's mode and the USE of the target database.
  EXPECT_EQ(Trim(JoinLines(lines)), kHead + "USE " + db + ";");
  EXPECT_FALSE(conn.Connected());
  run.sorvane.SetSQLExec(nullptr);
}

// Live against live: the update script written from two databases makes
// the target equal to the master when the mariadb client runs it.
TEST_F(MySQLLiveExtract, TheUpdateScriptMakesOneLiveDatabaseMatchTheOther) {
  const std::string a = Build("master", kShop);
  const std::string b = Build("target", "CREATE TABLE customer (id INT NOT NULL, name VARCHAR(20), old_col INT,\n"
                                        "  PRIMARY KEY (id)) ENGINE=InnoDB;\n"
                                        "CREATE TABLE obsolete (x INT);\n"
                                        "CREATE VIEW v_customer AS SELECT id FROM customer;\n"
                                        "CREATE PROCEDURE add_order(IN p_id INT) SELECT p_id;\n");
  auto compare = [&](std::vector<std::string>& aLines) {
    TSorvane sorvane;
    TMySQLExec exec;
    sorvane.SetSQLExec(&exec);
    sorvane.OnErrorMessage = [this](TObject*, const std::string& t) { shown.push_back(t); };
    TDBStructure master, target;
    TQORConnection masterConn;
    TMySQLDBExtract masterEx, targetEx;
    Wire(masterEx, master, a, masterConn);
    Wire(targetEx, target, b);
    sorvane.SetDBStructureMaster(&master);
    sorvane.SetDBStructureTarget(&target);
    sorvane.SetExtractorMaster(&masterEx);
    sorvane.SetExtractorTarget(&targetEx);
    const bool ok = sorvane.ExtractAndCompareDatabases();
    exec.GetScript(aLines, false);
    sorvane.SetSQLExec(nullptr);
    return ok;
  };
  std::vector<std::string> update;
  ASSERT_TRUE(compare(update)) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  std::ofstream(dir + "/update.sql", std::ios::binary) << JoinLines(update);
  const RunResult r = server->Run(dir, b, dir + "/update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << JoinLines(update);

  std::vector<std::string> again;
  ASSERT_TRUE(compare(again)) << JoinLines(shown);
  EXPECT_EQ(Trim(JoinLines(again)), kHead + "USE " + b + ";") << "first script:\n" << JoinLines(update);
}

// The server keeps table names in their case (Linux default): a lower-case
// name, one differing only in case, and one with a blank and a back-quote
// are each asked for in the server's own spelling.
TEST_F(MySQLLiveExtract, NamesAreAskedForAsTheServerSpellsThem) {
  const std::string db = Build("names", "CREATE TABLE orders (a INT);\nCREATE TABLE Orders (b INT, c INT);\n"
                                        "CREATE TABLE `order lines` (`my``col` INT);\n"
                                        "CREATE TABLE `odd``name` (d INT);\n"
                                        "CREATE TABLE `a\nb` (e INT, `f\ng` INT);\n");
  TDBStructure structure;
  TMySQLDBExtract ex;
  Wire(ex, structure, db);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  const TCustomObjs& m = *structure.Objs();
  ASSERT_EQ(m.Tbl.Count(), 5);
  for (const auto& [name, columns] : std::vector<std::pair<std::string, int>>{
           {"orders", 1}, {"Orders", 2}, {"order lines", 1}, {"odd`name", 1}, {"a\nb", 2}}) {
    SCOPED_TRACE(name);
    auto* t = dynamic_cast<TTblData*>(m.Tbl.FindObject(name));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Flds.Count(), columns);
  }

  // Compared without regard to case, the model's names are upper-cased; the
  // server is still asked in its own spelling.
  const std::string lower = Build("lower", "CREATE TABLE orders (a INT);\nCREATE TABLE `order lines` (b INT);\n");
  TDBStructure upper;
  TMySQLDBExtract upperEx;
  upper.Objs()->MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = false;
  Wire(upperEx, upper, lower);
  ASSERT_TRUE(upperEx.ExtractDatabase()) << JoinLines(shown);
  EXPECT_TRUE(shown.empty()) << JoinLines(shown);
  EXPECT_NE(upper.Objs()->Tbl.FindObject("ORDERS"), nullptr);
  EXPECT_NE(upper.Objs()->Tbl.FindObject("ORDER LINES"), nullptr);
}

// The server's own sql_mode changes how it writes names and literals and
// what it takes from us: our session reads the same texts whatever it is.
TEST_F(MySQLLiveExtract, TheServersSqlModeChangesNothingRead) {
  const std::string script = std::string(kShop) +
                             "CREATE TABLE notes (id INT NOT NULL PRIMARY KEY, txt VARCHAR(20) DEFAULT 'a\\\\b\\'c'\n"
                             "  COMMENT 'x\\', DROP COLUMN txt -- ') COMMENT='C:\\\\dir\\\\';\n";
  const std::string db = Build("modes", script);
  std::ofstream(dir + "/modes.sql", std::ios::binary) << script;
  for (const char* mode : {"'ANSI_QUOTES'", "'NO_BACKSLASH_ESCAPES'", "'ANSI'", "'ORACLE'"}) {
    SCOPED_TRACE(mode);
    RunResult r = server->Sql(dir, std::string("SET GLOBAL sql_mode = ") + mode);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    shown.clear();
    TQORConnection liveConn;
    TScriptAgainstLive run;
    Wire(run, dir + "/modes.sql", db, liveConn);
    const bool ok = run.sorvane.ExtractAndCompareDatabases();
    std::vector<std::string> lines;
    run.exec.GetScript(lines, false);
    run.sorvane.SetSQLExec(nullptr);
    r = server->Sql(dir, "SET GLOBAL sql_mode = DEFAULT");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ASSERT_TRUE(ok) << JoinLines(shown);
    EXPECT_TRUE(shown.empty()) << JoinLines(shown);
    auto* notes = dynamic_cast<TTblData*>(run.target.Objs()->Tbl.FindObject("notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Description(), "C:\\dir\\");
    ASSERT_NE(notes->Flds.FindObject("txt"), nullptr);
    EXPECT_EQ(notes->Flds.FindObject("txt")->Description(), "x', DROP COLUMN txt -- ");
    EXPECT_EQ(run.target.Objs()->Tbl.Count(), 3);
    EXPECT_EQ(run.target.Objs()->Prc.Count(), 2);
    EXPECT_EQ(run.target.Objs()->Trg.Count(), 1);
    // Nothing to do but the head.
    EXPECT_EQ(Trim(JoinLines(lines)), kHead + "USE " + db + ";") << JoinLines(lines);
  }
}

// The MySQL 4 reader set: tables and views, nothing of routines or triggers.
TEST_F(MySQLLiveExtract, TheOlderServerVersionReadsTablesAndViewsOnly) {
  const std::string db = Build("old", kShop);
  TDBStructure structure;
  TMySQLDBExtract ex;
  structure.Objs()->MySQLServerOptions().SQLServerVersion = TMySQLServerVersionType::st_MySQL_4x;
  Wire(ex, structure, db);
  ASSERT_TRUE(ex.ExtractDatabase()) << JoinLines(shown);
  const TCustomObjs& m = *structure.Objs();
  EXPECT_EQ(m.Tbl.Count(), 2);
  EXPECT_EQ(m.Viw.Count(), 2);
  EXPECT_EQ(m.Prc.Count(), 0);
  EXPECT_EQ(m.Trg.Count(), 0);
  EXPECT_TRUE(Logged("Extracting tables..."));
  EXPECT_FALSE(Logged("Extracting procedures...") || Logged("Extracting triggers..."));
}

}  // namespace
}  // namespace qor
