// The script text of an executor's statement list: terminators per dialect,
// InterBase/Firebird SET TERM blocks and COMMIT WORK lines, line numbers,
// and the statements the executors add themselves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "GoldenFile.h"
#include "access/qorASASQLExec.h"
#include "access/qorDB2SQLExec.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMSSQLExec.h"
#include "access/qorMySQLExec.h"
#include "access/qorOracleSQLExec.h"
#include "access/qorPGSQLExec.h"
#include "access/qorSQL_Exec.h"

using namespace qor;

namespace {

using Lines = std::vector<std::string>;

// GetScript appends to the list it is given, so a fresh one is used for each call. With renumber
// false, the line numbers recorded in the statements are left alone.
Lines Render(TSQLExec& exec, bool renumber = false) {
  Lines out;
  exec.GetScript(out, renumber);
  return out;
}

// The return type is the base class for every executor, which gives all instantiations the same
// function type and lets them stand together in the tables of the tests below.
template <class TExec>
std::unique_ptr<TSQLExec> NewExec() {
  return std::make_unique<TExec>();
}

// Adds a body of two lines, the kind of statement that needs a terminator other than ";" in an
// InterBase/Firebird script.
void AddProcedure(TSQLExec& exec, const std::string& name) {
  exec.Add("CREATE PROCEDURE " + name + "\r\nAS BEGIN END", TStatType::stProcedure, name, TDbObject::dboProcedure,
           TDbOperation::odbCreate);
}

}  // namespace

// The dialect line, a procedure and a table, as an InterBase/Firebird script.
TEST(GetScript, InterBaseExampleLines) {
  TIBSQLExec exec;
  exec.Add("SET SQL DIALECT 3", TStatType::stSqlDialect, "3", TDbObject::dboUnknown, TDbOperation::odbUnknown, "",
           ";\r\n");
  exec.Add("CREATE PROCEDURE P\r\nAS BEGIN END", TStatType::stProcedure, "P", TDbObject::dboProcedure,
           TDbOperation::odbCreate);
  exec.Add("CREATE TABLE T (ID INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable, TDbOperation::odbCreate);
  EXPECT_EQ(Render(exec), (Lines{"SET SQL DIALECT 3;", "", "SET TERM ^ ;", "", "CREATE PROCEDURE P", "AS BEGIN END",
                                 "^", "", "SET TERM ; ^", "", "CREATE TABLE T (ID INTEGER);", ""}));
}

// A block opens before the first body and stays open while bodies or comments follow. P1, the
// comment and P2 therefore share one block, the table closes it because it needs ";" again, and P3
// opens a second one.
TEST(GetScript, InterBaseBodiesSitInsideOneSetTermBlock) {
  TIBSQLExec exec;
  exec.Add("SET SQL DIALECT 3", TStatType::stSqlDialect, "3");
  AddProcedure(exec, "P1");
  exec.AddComment("/* between */");
  AddProcedure(exec, "P2");
  exec.Add("CREATE TABLE T (\r\n  ID INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable,
           TDbOperation::odbCreate);
  // A script that ends inside a block closes it.
  AddProcedure(exec, "P3");
  EXPECT_EQ(Render(exec), (Lines{"SET SQL DIALECT 3;",
                                 "",
                                 "SET TERM ^ ;",
                                 "",
                                 "CREATE PROCEDURE P1",
                                 "AS BEGIN END",
                                 "^",
                                 "",
                                 "/* between */",
                                 "CREATE PROCEDURE P2",
                                 "AS BEGIN END",
                                 "^",
                                 "",
                                 "SET TERM ; ^",
                                 "",
                                 "CREATE TABLE T (",
                                 "  ID INTEGER);",
                                 "",
                                 "SET TERM ^ ;",
                                 "",
                                 "CREATE PROCEDURE P3",
                                 "AS BEGIN END",
                                 "^",
                                 "",
                                 "SET TERM ; ^",
                                 ""}));
}

// With GenerateCOMMIT on, COMMIT WORK follows the table and the procedure but not the SET
// statement. The procedure's commit stands inside the block and so ends with "^"; the one added by
// Add_Commit comes after the block is closed and ends with ";". That last statement does not get a
// commit of its own.
TEST(GetScript, InterBaseCommitWorkLinesFollowTheStatementKinds) {
  TIBSQLExec exec;
  exec.IBServerOptions().IBCompareOptions().GenerateCOMMIT = true;
  exec.Add("SET AUTODDL ON", TStatType::stSet);
  exec.Add("CREATE TABLE T (ID INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable);
  AddProcedure(exec, "P");
  exec.Add_Commit();
  const Lines out = Render(exec);
  const Lines expected{"SET AUTODDL ON;", "",  "CREATE TABLE T (ID INTEGER);", "",  "COMMIT WORK;",
                       "SET TERM ^ ;",    "",  "CREATE PROCEDURE P",           "AS BEGIN END",
                       "^",               "",  "COMMIT WORK ^",                "SET TERM ; ^",
                       "",                "COMMIT WORK;"};
  EXPECT_EQ(out, expected);
}

TEST(GetScript, ViewsAndBodiesPerDialect) {
  struct Case {
    const char* name;
    std::unique_ptr<TSQLExec> exec;
    Lines expected;
  };
  // Filled with push_back because a Case owns its executor through a unique_ptr: it can be moved
  // but not copied, and a braced list of vector elements would have to copy.
  std::vector<Case> cases;
  // The terminator of an InterBase/Firebird view depends on its text: V1 has one line and takes
  // ";" at its end, while V2 has two and gets ";" on a line of its own.
  cases.push_back({"InterBase", std::make_unique<TIBSQLExec>(),
                   Lines{"CREATE VIEW V1 AS SELECT 1 FROM T;", "", "CREATE VIEW V2 AS", "SELECT 1 FROM T", ";", "",
                         "SET TERM ^ ;", "", "CREATE TRIGGER TR", "AS BEGIN END", "^", "", "SET TERM ; ^", ""}});
  // Oracle puts the ";" of a view on its own line even when the view has one line, and ends a
  // trigger with "/" without any block around it.
  cases.push_back({"Oracle", std::make_unique<TOracleSQLExec>(),
                   Lines{"CREATE VIEW V1 AS SELECT 1 FROM T", ";", "", "CREATE VIEW V2 AS", "SELECT 1 FROM T", ";", "",
                         "CREATE TRIGGER TR", "AS BEGIN END", "/", ""}});
  // A view has an empty line before its GO, while the trigger's GO follows the body directly.
  cases.push_back({"MSSQL", std::make_unique<TMSSQLExec>(),
                   Lines{"CREATE VIEW V1 AS SELECT 1 FROM T", "", "GO", "", "CREATE VIEW V2 AS", "SELECT 1 FROM T",
                         "", "GO", "", "CREATE TRIGGER TR", "AS BEGIN END", "GO", ""}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.exec->Add("CREATE VIEW V1 AS SELECT 1 FROM T", TStatType::stStatement, "V1", TDbObject::dboView);
    c.exec->Add("CREATE VIEW V2 AS\r\nSELECT 1 FROM T", TStatType::stStatement, "V2", TDbObject::dboView);
    // The text ends in one line break, and none of the three dialects turns that into an empty
    // line before the terminator.
    c.exec->Add("CREATE TRIGGER TR\r\nAS BEGIN END\r\n", TStatType::stTrigger, "TR", TDbObject::dboTrigger);
    EXPECT_EQ(Render(*c.exec), c.expected);
  }
}

// Where the client tool ends a statement at the first ";", the bodies sit
// between lines that change its terminator; a body's own end follows its
// text as held (a trailing empty line kept) or its trimmed text.
TEST(GetScript, BodyBlocksAndEndsPerDialect) {
  const struct {
    const char* name;
    // Holds a function and not an executor, so the table can be constant and each case builds its
    // executor when its turn comes.
    std::unique_ptr<TSQLExec> (*make)();
    Lines expected;
  } cases[] = {
      {"InterBase", &NewExec<TIBSQLExec>,
       {"CREATE TABLE T (ID INTEGER);", "", "SET TERM ^ ;", "", "CREATE TRIGGER TR", "AS BEGIN END", "", "^", "",
        "SET TERM ; ^", "", "CREATE TABLE U (ID INTEGER);", ""}},
      // A trigger whose own sql_mode nobody gave is made under the server's.
      {"MySQL", &NewExec<TMySQLExec>,
       {"CREATE TABLE T (ID INTEGER);", "", "SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = @@GLOBAL.sql_mode;", "",
        "DELIMITER //", "", "CREATE TRIGGER TR", "AS BEGIN END", "//", "", "DELIMITER ;", "",
        "SET sql_mode = @OLD_SQL_MODE;", "", "CREATE TABLE U (ID INTEGER);", ""}},
      {"DB2", &NewExec<TDB2SQLExec>,
       {"CREATE TABLE T (ID INTEGER);", "", "--#SET TERMINATOR @", "", "CREATE TRIGGER TR", "AS BEGIN END", "@", "",
        "--#SET TERMINATOR ;", "", "CREATE TABLE U (ID INTEGER);", ""}},
      {"Oracle", &NewExec<TOracleSQLExec>,
       {"CREATE TABLE T (ID INTEGER);", "", "CREATE TRIGGER TR", "AS BEGIN END", "", "/", "",
        "CREATE TABLE U (ID INTEGER);", ""}},
      {"PostgreSQL", &NewExec<TPGSQLExec>,
       {"SET standard_conforming_strings = on;", "", "CREATE TABLE T (ID INTEGER);", "", "CREATE TRIGGER TR",
        "AS BEGIN END;", "", "CREATE TABLE U (ID INTEGER);", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TSQLExec> exec = c.make();
    exec->Add("CREATE TABLE T (ID INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable);
    // The body ends in two line breaks, which leaves one empty line at its end. InterBase and
    // Oracle keep that line before "^" and "/"; MySQL, DB2 and PostgreSQL trim it. The tables on
    // both sides show that ";" applies again once a block is closed.
    exec->Add("CREATE TRIGGER TR\r\nAS BEGIN END\r\n\r\n", TStatType::stTrigger, "TR", TDbObject::dboTrigger);
    exec->Add("CREATE TABLE U (ID INTEGER)", TStatType::stStatement, "U", TDbObject::dboTable);
    EXPECT_EQ(Render(*exec), c.expected);
  }
}

// A MySQL routine made under its own sql_mode: the written script sets the
// mode before the CREATE and restores it after, and a body that holds the
// terminator is ended by another. The executor's own reading of that script
// splits it where the mysql client does: the body whole.
TEST(GetScript, MySQLBodiesReadUnderTheirOwnModeWhereverTheyAreRead) {
  TMySQLExec exec;
  // The C++ literal holds one backslash, so the body reads 'a\'. Under NO_BACKSLASH_ESCAPES that
  // is a complete string, and both "//" lie inside the next one. With backslash escapes on, the
  // quote after the backslash would be part of the first string, which would end at the following
  // quote and leave the first "//" outside any string.
  exec.Add("SET STATEMENT sql_mode = 'NO_BACKSLASH_ESCAPES' FOR CREATE PROCEDURE `p`()\r\n"
           "SELECT 'a\\', '// DROP TABLE victim //'",
           TStatType::stProcedure, "p", TDbObject::dboProcedure, TDbOperation::odbCreate);
  exec.Add("CREATE TABLE U (ID INTEGER)", TStatType::stStatement, "U", TDbObject::dboTable);
  const Lines script = Render(exec);
  // The SET STATEMENT prefix is gone from the CREATE: its mode is set by a statement of its own
  // ahead of the body and restored from @OLD_SQL_MODE after it. As the body contains "//", a
  // switch to "$$" is nested inside the usual block, and the two terminators are then undone in
  // reverse order.
  EXPECT_EQ(script, (Lines{"SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = 'NO_BACKSLASH_ESCAPES';", "", "DELIMITER //", "",
                           "DELIMITER $$", "", "CREATE PROCEDURE `p`()", "SELECT 'a\\', '// DROP TABLE victim //'",
                           "$$", "", "DELIMITER //", "", "DELIMITER ;", "", "SET sql_mode = @OLD_SQL_MODE;", "",
                           "CREATE TABLE U (ID INTEGER);", ""}));

  // A second executor reads the script, so nothing can be carried over from the first one except
  // through the text.
  TMySQLExec loaded;
  loaded.LoadScript(script);
  std::vector<std::string> statements;
  for (const auto& st : loaded.StatSeq)
    if (st->Typ != TStatType::stComment) statements.push_back(JoinLines(st->Text()));
  // The DELIMITER lines steer the reading and do not come back as statements. The two SET lines
  // do, so executing the loaded list still creates the procedure under its own mode.
  EXPECT_EQ(statements, (Lines{"SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = 'NO_BACKSLASH_ESCAPES'",
                               "CREATE PROCEDURE `p`()\r\nSELECT 'a\\', '// DROP TABLE victim //'",
                               "SET sql_mode = @OLD_SQL_MODE", "CREATE TABLE U (ID INTEGER)"}));
}

// Shows three ways to end a statement in one dialect: a terminator passed to Add is used as given,
// the insert and the description take GO, and the select gets none and is trimmed of its outer
// spaces.
TEST(GetScript, StatementKindsTakeTheirOwnOrTheTypesTerminator) {
  TMSSQLExec exec;
  exec.Add("SET NAMES X", TStatType::stSetNames, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", ";\r\n");
  exec.Add("INSERT INTO T VALUES (1)", TStatType::stInsert);
  exec.Add("EXEC sp_addextendedproperty 'x'", TStatType::stDescription);
  exec.Add("  SELECT 1  ", TStatType::stSelect);
  // A description ends its batch: a CREATE PROCEDURE may follow it.
  EXPECT_EQ(Render(exec), (Lines{"SET NAMES X;", "", "INSERT INTO T VALUES (1)", "GO", "",
                                 "EXEC sp_addextendedproperty 'x'", "GO", "", "SELECT 1"}));
}

TEST(GetScript, AppendsAndRenumbersDisabledStatementsToo) {
  TIBSQLExec exec;
  Lines out{"-- existing"};
  exec.GetScript(out, true);
  // With no statements, the list must stay as it was, without even a block or an empty line added.
  EXPECT_EQ(out, Lines{"-- existing"});
  // Counting starts from the lines already in the list: one existing line gives 1.
  EXPECT_EQ(exec.Line, 1);

  exec.Add("CREATE TABLE A (X INTEGER)", TStatType::stStatement, "A", TDbObject::dboTable);
  AddProcedure(exec, "P");
  exec.Add("CREATE TABLE B (X INTEGER)", TStatType::stStatement, "B", TDbObject::dboTable);
  exec.Add("CREATE TABLE C (X INTEGER)", TStatType::stStatement, "C", TDbObject::dboTable);
  // Disables table B, which stands between the procedure and table C, so that the block is still
  // open when the disabled statement is passed over.
  exec.GetStatement(2)->Disabled = true;
  out = {"-- existing"};
  exec.GetScript(out, true);
  // Line is a zero-based index into the whole list: the existing line is 0, so table A starts at
  // 1.
  EXPECT_EQ(exec.GetStatement(0)->Line, 1);
  // The procedure's text starts after the SET TERM line and its empty line.
  EXPECT_EQ(exec.GetStatement(1)->Line, 5);
  EXPECT_EQ(out[5], "CREATE PROCEDURE P");
  // The disabled table writes nothing but still records where it stands; the
  // next statement closes the block.
  EXPECT_EQ(exec.GetStatement(2)->Line, 9);
  // The procedure takes indexes 5 to 8 with its "^" and empty line, so B records 9. Closing the
  // block then fills 9 and 10, and C starts at 11.
  EXPECT_EQ(exec.GetStatement(3)->Line, 11);
  EXPECT_EQ(out[11], "CREATE TABLE C (X INTEGER);");

  // Without renumbering the recorded lines stay.
  exec.GetStatement(0)->Line = 77;
  // 77 cannot come from this short script, so finding it again proves that the number was not
  // written anew.
  Render(exec, false);
  EXPECT_EQ(exec.GetStatement(0)->Line, 77);
}

TEST(ExecutorStatements, CommitPerDialectAndPostgreSQLSearchPath) {
  TASASQLExec asa;
  asa.Add_Commit();
  // The commit differs by dialect in spelling and in its end: "go" on a line of its own here, ";"
  // on the same line for InterBase/Firebird.
  EXPECT_EQ(Render(asa), (Lines{"Commit Work", "go"}));
  EXPECT_EQ(asa.GetStatement(0)->ObjName(), "Commit Work");
  // A commit alone does not make the list an update script.
  EXPECT_FALSE(asa.IsUpdateScript());

  TIBSQLExec ib;
  ib.Add_Commit();
  EXPECT_EQ(Render(ib), Lines{"COMMIT WORK;"});
  EXPECT_EQ(ib.GetStatement(0)->Typ, TStatType::st_Commit);
  EXPECT_EQ(ib.GetStatement(0)->Operation, TDbOperation::odbCommit);

  TPGSQLExec pg;
  pg.SetCurrentSchema("sales");
  // Naming the current schema again adds no statement, and neither does an empty name, so four
  // calls give two SET SEARCH_PATH lines. The standard_conforming_strings line opens the script
  // without having been added by the test.
  pg.SetCurrentSchema("sales");
  pg.SetCurrentSchema("");
  pg.SetCurrentSchema("hr");
  EXPECT_EQ(Render(pg), (Lines{"SET standard_conforming_strings = on;", "", "SET SEARCH_PATH=sales;", "",
                                "SET SEARCH_PATH=hr;", ""}));
  EXPECT_EQ(pg.CurrentSchema(), "hr");
}

TEST(LoadScript, InterBaseScriptReadsIntoStatementsAndOptions) {
  TIBSQLExec exec;
  // The script cannot name the server's version, so the value set here must still be in place
  // after the load; this is checked below.
  exec.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  std::vector<std::string> log, errors;
  exec.OnLogNextLine = [&](TObject*, const std::string& l) { log.push_back(l); };
  exec.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  // Shows that a load replaces the list and does not append to it: afterwards statement 0 is the
  // dialect line and not this comment.
  exec.AddComment("/* dropped by the load */");
  const Lines script{"SET SQL DIALECT 3;",
                     "SET NAMES WIN1251;",
                     "CONNECT 'srv:/data/shop.fdb' USER 'SYSDBA' PASSWORD 'masterkey';",
                     "CREATE TABLE T (ID INTEGER);",
                     "SET TERM ^ ;",
                     "CREATE PROCEDURE P AS BEGIN END^",
                     "SET TERM ; ^",
                     "COMMIT WORK;"};
  exec.LoadScript(script);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(exec.MsgManager()->IsErr());
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "Loading script...");
  EXPECT_EQ(log.back(), "Script loaded.");
  // Loading has effects beyond the statement list: the CONNECT line also fills the connection
  // options and the dialect line the server options.
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "srv:/data/shop.fdb");
  EXPECT_EQ(exec.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(exec.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(exec.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_30);

  // A fatal check, since the statements up to index 3 are read next: 0 is the dialect, 1 the SET
  // NAMES, 2 the CONNECT and 3 the table.
  ASSERT_GE(exec.StatementsCount(), 4);
  EXPECT_EQ(exec.GetStatement(0)->Typ, TStatType::stSqlDialect);
  EXPECT_EQ(exec.GetStatement(2)->Typ, TStatType::stConnect);
  const TStatement& table = *exec.GetStatement(3);
  EXPECT_EQ(table.ObjName(), "T");
  EXPECT_EQ(table.ObjType, TDbObject::dboTable);
  EXPECT_EQ(table.Operation, TDbOperation::odbCreate);
  EXPECT_EQ(table.Term(), ";\r\n");
  EXPECT_TRUE(exec.IsUpdateScript());

  // Rendered again, the script reads back into the same statements.
  Lines text = Render(exec);
  TIBSQLExec again;
  again.LoadScript(text);
  // The counts must agree before the loop, which uses the same index in both lists.
  ASSERT_EQ(again.StatementsCount(), exec.StatementsCount());
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    EXPECT_EQ(again.GetStatement(i)->Text().ToVector(), exec.GetStatement(i)->Text().ToVector()) << i;
  }
}

TEST(LoadScript, ASAUpdateScriptSplitsAtItsGoLines) {
  const std::string text = testutil::GoldenText("asa/update.expected");
  TASASQLExec exec;
  std::vector<std::string> errors;
  exec.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  exec.LoadScript(SplitLines(text));
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Every statement of the update script, and nothing else.
  ASSERT_EQ(exec.StatementsCount(), 14);
  // The split is made at the GO lines alone, so the comment that heads a pass stays in the text of
  // the statement after it instead of becoming one of its own.
  EXPECT_EQ(JoinLines(exec.GetStatement(0)->Text()), "/* Drop Index... */\r\nDROP INDEX DBA.orders.ix_orders_placed");
  EXPECT_EQ(exec.GetStatement(0)->Operation, TDbOperation::odbDrop);
  EXPECT_EQ(exec.GetStatement(1)->ObjType, TDbObject::dboTable);
  EXPECT_EQ(exec.GetStatement(2)->Typ, TStatType::stDescription);
  EXPECT_EQ(exec.GetStatement(8)->ObjType, TDbObject::dboView);
  EXPECT_EQ(exec.GetStatement(12)->Operation, TDbOperation::odbAlter);
  // The last line is END, so the body arrived whole and its GO line is not part of the text.
  EXPECT_EQ(exec.GetStatement(12)->Text().ToVector().back(), "END");
  // A Transact-SQL procedure: its body, which opens with no BEGIN, runs to the GO line.
  EXPECT_EQ(exec.GetStatement(13)->Operation, TDbOperation::odbAlter);
  EXPECT_EQ(exec.GetStatement(13)->Text().ToVector().back(),
            "select id, placed from DBA.orders where cust_id = @cust and placed >= isnull(@since, placed)");
}

TEST(LoadScript, DB2ScriptReportsEveryStatement) {
  // A loaded DB2 script used to report no statement, so executing it ran
  // nothing and ended "successfully".
  const std::string text = testutil::GoldenText("db2/update.expected");
  TDB2SQLExec exec;
  std::vector<std::string> errors;
  exec.OnErrorMessage = [&](TObject*, const std::string& e) { errors.push_back(e); };
  exec.LoadScript(SplitLines(text));
  EXPECT_TRUE(errors.empty()) << errors.front();
  // A fatal check, as the lines below read statements up to index 18.
  ASSERT_EQ(exec.StatementsCount(), 20);
  EXPECT_EQ(JoinLines(exec.GetStatement(0)->Text()), "DROP INDEX SHOP.IX_ORDERS_PLACED");
  EXPECT_EQ(exec.GetStatement(1)->ObjType, TDbObject::dboTable);
  EXPECT_EQ(exec.GetStatement(1)->Operation, TDbOperation::odbCreate);
  // The REORG call and the SET CURRENT SCHEMA below count as statements too, so they take up
  // positions in the list and are executed in their place between the DDL.
  EXPECT_EQ(JoinLines(exec.GetStatement(7)->Text()), "CALL SYSPROC.ADMIN_CMD('REORG TABLE SHOP.CUSTOMER')");
  EXPECT_EQ(JoinLines(exec.GetStatement(14)->Text()), "SET CURRENT SCHEMA = SHOP");
  EXPECT_EQ(exec.GetStatement(15)->ObjType, TDbObject::dboView);
  EXPECT_EQ(JoinLines(exec.GetStatement(18)->Text()),
            "ALTER TABLE SHOP.ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_ID) REFERENCES SHOP.CUSTOMER "
            "(ID) ON DELETE CASCADE");
}

// The statements' texts set aside in a temporary file render the script each
// dialect renders from texts in memory, and the script loads back into the
// same statements as when it is loaded in memory.
TEST(GetScript, TextsSetAsideRenderAsInMemory) {
  const std::vector<std::unique_ptr<TSQLExec> (*)()> kinds{
      NewExec<TIBSQLExec>,  NewExec<TPGSQLExec>,     NewExec<TMySQLExec>, NewExec<TMSSQLExec>,
      NewExec<TDB2SQLExec>, NewExec<TOracleSQLExec>, NewExec<TASASQLExec>};
  for (const auto kind : kinds) {
    std::unique_ptr<TSQLExec> inMemory = kind(), aside = kind();
    SCOPED_TRACE(aside->ClassName());
    // A threshold of 0 is set before anything is added, so that the texts go to the temporary file
    // even though this script is small.
    aside->TextSpill().SetThreshold(0);
    for (TSQLExec* exec : {inMemory.get(), aside.get()})
      for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        // Of each ten statements, one is a procedure, one a comment and eight are tables, so the
        // script goes in and out of body blocks many times. The number in the names and in the
        // VARCHAR length makes the texts differ, and a text fetched for the wrong statement would
        // show.
        if (i % 10 == 3) AddProcedure(*exec, "P" + n);
        else if (i % 10 == 6) exec->AddComment("/* pass " + n + " */");
        else
          exec->Add("CREATE TABLE T" + n + " (\r\n  ID INTEGER,\r\n  NAME VARCHAR(" + n + "))", TStatType::stStatement,
                    "T" + n, TDbObject::dboTable, TDbOperation::odbCreate);
      }
    // Without this, the test could pass by comparing two lists that are both in memory.
    ASSERT_TRUE(aside->GetStatement(299)->TextSetAside());
    const Lines script = Render(*inMemory);
    EXPECT_EQ(Render(*aside), script);
    std::unique_ptr<TSQLExec> loaded = kind(), loadedAside = kind();
    loadedAside->TextSpill().SetThreshold(0);
    // Both executors load the script rendered from memory, so a difference between them can only
    // come from where the loaded texts are kept.
    loaded->LoadScript(script);
    loadedAside->LoadScript(script);
    EXPECT_EQ(Render(*loadedAside), Render(*loaded));
  }
}
