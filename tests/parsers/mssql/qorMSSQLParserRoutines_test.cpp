// MS SQL Server script parser, code objects and bodies: views, procedures
// and functions with their headers, triggers, rules and defaults, the
// system procedures older scripts build types and bindings with, extended
// properties, grants, SET options that change the scanner, the statements
// of bodies with the dependencies they record, the body pass of the
// executors' two-pass run and the re-reading of stored object texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {
namespace {

using T = TDBFieldType;

// Gives each test a fresh model and parser, with the parser's callbacks collecting into reports
// and debug. Read and Script are the two ways in. Neither clears the messages or reports, so a
// test that parses twice clears them itself before it checks the second run.
class MSSQLRoutinesTest : public testing::Test {
 protected:
  void SetUp() override {
    model.SetDatabaseType(TDatabaseType::dbMSSQL);
    // Messages are not printed while a test runs; the checks take them from the message manager
    // through Errors.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnDebugMessage = [this](TObject*, const std::string& aText) { debug.push_back(aText); };
    // Keeps a copy of what the parser announces for a statement. The statement type and the object
    // reference at the end of the parameter list are ignored, so the tests check text, names,
    // object type and operation.
    parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType, const std::string& aObjName,
                                   TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                   TObject*&) {
      reports.push_back({aText, aObjName, aObjType, aOperation, aOwnName});
    };
    parser.SetScriptFileName("script.sql");
  }

  // As the script extractor reads a file: bodies statement by statement.
  void Read(const std::string& aText) {
    // The script is loaded and the model attached before parsing. Linking comes last, when the
    // objects of the whole script are in the model to be found by name.
    parser.LoadScriptBytes(aText);
    parser.SetObjs(&model);
    parser.ParseText();
    parser.Link_Depend();
  }
  // As an executor splits an update script: two passes.
  void Script(const std::string& aText) { parser.ParseScript(SplitLines(aText), &model); }

  // Collects the errors in the order they were raised. Warnings are left out, so a test that
  // expects no errors can still pass with warnings, as the role test does.
  std::vector<std::string> Errors() const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
    return result;
  }
  // Gives an empty text when there is no error, which lets a table of cases use "" for a body that
  // must parse cleanly.
  std::string FirstError() const { return Errors().empty() ? std::string() : Errors().front(); }
  // The names come out in list order, so comparing the result also checks the order of parameters
  // or columns.
  static std::vector<std::string> Names(const TOwnedNamedList<TFldData>& aList) {
    std::vector<std::string> result;
    for (const auto& e : aList) result.push_back(e.Name);
    return result;
  }
  // The names of what aObj uses, in link order.
  static std::vector<std::string> Uses(TDbObj* aObj) {
    // The names carry no schema: a link to dbo.orders is listed as ORDERS. Repeated or missing
    // links show up as well, since the whole list is compared.
    std::vector<std::string> result;
    for (int i = 0; i < aObj->UseOf().Count(); ++i) result.push_back(aObj->UseOf()[i]->Obj->ObjName());
    return result;
  }

  // One call of OnAddStatement. OwnName is the owner of the object, such as the table of a column
  // that a binding alters.
  struct TReport {
    std::string Text, ObjName;
    TDbObject ObjType;
    TDbOperation Operation;
    std::string OwnName;
  };
  // Declared before the parser and so destroyed after it, because the parser is handed this
  // model's address.
  TObjs model;
  TMSSQLParser parser;
  std::vector<TReport> reports;
  std::vector<std::string> debug;
};

// ---- routine headers ---------------------------------------------------------------------------

TEST_F(MSSQLRoutinesTest, ProcedureHeadersAndParameters) {
  Read(
      "CREATE PROCEDURE dbo.P @A INT = 0, @B VARCHAR(10) OUTPUT, @C decimal(9, 2) = -1.5 OUT\r\n"
      "WITH RECOMPILE, EXECUTE AS OWNER\r\n"
      "AS\r\nBEGIN\r\n  SET NOCOUNT ON;\r\n  SELECT @B = 'x'\r\nEND\r\nGO\r\n"
      "CREATE PROC P2;2 AS RETURN 0\r\nGO\r\n");
  // Printing the first error beside the failed check shows which construct of the script was
  // refused, which the bare count would not.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Names are stored in upper case and looked up with their schema. P2 below is written without a
  // schema and is found under DBO as well.
  TPrcData* p = model.GetProcedure("DBO.P");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Func);
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"@A", "@B", "@C"}));
  EXPECT_EQ(p->Params[0]->FieldType, T::iftInteger);
  EXPECT_EQ(p->Params[0]->DefValue(), "0");
  // OUTPUT and OUT mean the same. For @C the word follows the default value, so reading the
  // default -1.5 must stop before it.
  EXPECT_EQ(p->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p->Params[1]->CharLength, 10);
  EXPECT_EQ(p->Params[2]->DefValue(), "-1.5");
  EXPECT_EQ(p->Params[2]->InOut, TParamInOutType::ioOut);
  // The options between WITH and AS are kept as one text, without the WITH, and do not become part
  // of the body.
  EXPECT_EQ(p->ProcOption, "RECOMPILE, EXECUTE AS OWNER");
  // A procedure's body starts with its AS, unlike that of a view, which starts after it.
  EXPECT_EQ(p->Body().substr(0, 2), "AS");
  // The SELECT here merely assigns a variable, yet the flag is set, so it must not be read as
  // proof that the procedure returns rows.
  EXPECT_TRUE(p->SelectProc);
  // The number after the semicolon stays in the name used for the lookup and is also kept on its
  // own in Number.
  TPrcData* p2 = model.GetProcedure("DBO.P2;2");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Number, 2);
  EXPECT_EQ(p2->Body(), "AS RETURN 0");
}

TEST_F(MSSQLRoutinesTest, FunctionsOfTheThreeKinds) {
  // The three kinds differ in what follows RETURNS: a type, the bare word TABLE, or a table
  // variable with its columns.
  Read(
      "CREATE FUNCTION dbo.Scalar (@x int) RETURNS INT WITH SCHEMABINDING AS BEGIN RETURN @x * 2 END\r\nGO\r\n"
      "CREATE FUNCTION dbo.Inline (@id int) RETURNS TABLE AS RETURN (SELECT 1 AS a)\r\nGO\r\n"
      "CREATE FUNCTION dbo.Multi () RETURNS @T TABLE (A INT NOT NULL, B varchar(5)) AS\r\n"
      "BEGIN\r\n  INSERT INTO @T (A, B) VALUES (1, 'x'), (2, 'y')\r\n  RETURN\r\nEND\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TPrcData* scalar = model.GetProcedure("DBO.SCALAR");
  ASSERT_NE(scalar, nullptr);
  EXPECT_TRUE(scalar->Func);
  EXPECT_EQ(scalar->ProcOption, "SCHEMABINDING");
  ASSERT_EQ(scalar->Returns.Count(), 1);
  EXPECT_EQ(scalar->Returns[0]->FieldType, T::iftInteger);
  TPrcData* inl = model.GetProcedure("DBO.INLINE");
  ASSERT_NE(inl, nullptr);
  // An inline function has no declared result columns, so the flag alone says that it returns a
  // table and Returns stays empty.
  EXPECT_TRUE(inl->ReturnsTable);
  EXPECT_TRUE(inl->Returns.Empty());
  TPrcData* multi = model.GetProcedure("DBO.MULTI");
  ASSERT_NE(multi, nullptr);
  // The declared result table is one entry of Returns, named after the variable. Its columns hang
  // on a table object of that entry, reached through Rare().
  ASSERT_EQ(multi->Returns.Count(), 1);
  EXPECT_EQ(multi->Returns[0]->ObjName(), "@T");
  EXPECT_EQ(multi->Returns[0]->FieldType, T::iftTable);
  ASSERT_NE(multi->Returns[0]->Rare().tblData, nullptr);
  EXPECT_EQ(Names(multi->Returns[0]->Rare().tblData->Flds), (std::vector<std::string>{"A", "B"}));
  // The result table is no table of the model.
  EXPECT_EQ(model.Tbl.Count(), 0);
}

TEST_F(MSSQLRoutinesTest, AlterAndCreateOrAlter) {
  // The first ALTER names a procedure that the model lacks. It is taken as a creation, without an
  // error, which is why the first report below says odbCreate.
  Script(
      "ALTER PROCEDURE dbo.Missing @a int AS RETURN\r\nGO\r\n"
      "CREATE PROCEDURE dbo.P @a int, @b int AS RETURN\r\nGO\r\n"
      "ALTER PROCEDURE dbo.P @c int AS RETURN 1\r\nGO\r\n"
      "CREATE OR ALTER PROCEDURE dbo.P @d int AS RETURN 2\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(reports[2].Operation, TDbOperation::odbAlter);
  // CREATE OR ALTER is reported by what it meets: dbo.P exists by then, so this is an alteration.
  EXPECT_EQ(reports[3].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[2].ObjType, TDbObject::dboProcedure);
  // Missing and P are the two. Altering P twice has replaced its contents and not added further
  // objects.
  EXPECT_EQ(model.Prc.Count(), 2);
  TPrcData* p = model.GetProcedure("DBO.P");
  ASSERT_NE(p, nullptr);
  // The parameters of the earlier definitions are gone. Were the old list kept while a new header
  // is read, @A, @B and @C would still stand before @D.
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"@D"}));
  EXPECT_EQ(p->Body(), "AS RETURN 2");
}

TEST_F(MSSQLRoutinesTest, TableValuedParameterAndUserTableType) {
  Read(
      "CREATE TYPE dbo.IdList AS TABLE (Id int NOT NULL PRIMARY KEY)\r\nGO\r\n"
      "CREATE PROCEDURE dbo.Load @ids dbo.IdList READONLY AS SELECT Id FROM @ids\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TPrcData* p = model.GetProcedure("DBO.LOAD");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Params.Count(), 1);
  // The table type is kept as the parameter's domain name, in upper case and without its schema.
  EXPECT_EQ(p->Params[0]->DomainName, "IDLIST");
}

// ---- views and triggers -----------------------------------------------------------------------------

TEST_F(MSSQLRoutinesTest, ViewsAndTheirOptions) {
  Read(
      "CREATE TABLE dbo.T (a int, b int)\r\nGO\r\n"
      "CREATE VIEW dbo.V (x, y) WITH SCHEMABINDING, VIEW_METADATA AS\r\n"
      "  SELECT a, b FROM dbo.T   \r\n  WHERE a > 0\r\nGO\r\n"
      "CREATE VIEW V2 WITH NOLOCK AS SELECT 1 AS one\r\nGO\r\n");
  // An unknown option is an error but does not lose the view: the checks below find V2 with its
  // whole body.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Unknown view option: <Ident> NOLOCK"}));
  ASSERT_NE(model.GetView("DBO.V2"), nullptr);
  EXPECT_EQ(model.GetView("DBO.V2")->Body(), "SELECT 1 AS one");
  TViwData* v = model.GetView("DBO.V");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->WithSchemaBinding);
  EXPECT_TRUE(v->WithViewMetadata);
  EXPECT_FALSE(v->WithEncryption);
  // The column list in the header names the view's columns, so they are X and Y and not the A and
  // B that the query selects.
  EXPECT_EQ(Names(v->Flds), (std::vector<std::string>{"X", "Y"}));
  // The blanks at the end of the first line and the indentation before SELECT are dropped, while
  // the line break and the indentation of the WHERE line stay.
  EXPECT_EQ(v->Body(), "SELECT a, b FROM dbo.T\r\n  WHERE a > 0");
  EXPECT_EQ(Uses(v), (std::vector<std::string>{"T"}));
  // Without ParseBody the body is the text after AS up to the GO line.
  TMSSQLParser raw;
  // Here the body is taken as text and not parsed. The result must be trimmed in the same way as a
  // parsed body, or the two would compare as different.
  raw.ParseBody = false;
  // A separate model keeps this view out of the one the fixture's parser has filled.
  TObjs other;
  other.SetDatabaseType(TDatabaseType::dbMSSQL);
  raw.LoadScriptBytes("CREATE VIEW W AS\r\n  SELECT 1   \r\n  FROM x\r\nGO\r\n");
  raw.SetObjs(&other);
  raw.ParseText();
  ASSERT_NE(other.GetView("DBO.W"), nullptr);
  EXPECT_EQ(other.GetView("DBO.W")->Body(), "SELECT 1\r\n  FROM x");
}

TEST_F(MSSQLRoutinesTest, Triggers) {
  Read(
      "CREATE TABLE dbo.T (a int)\r\nGO\r\n"
      "CREATE TRIGGER TR ON dbo.T AFTER INSERT, UPDATE AS\r\nBEGIN\r\n  SET NOCOUNT ON\r\nEND\r\nGO\r\n"
      "CREATE TRIGGER TR2 ON dbo.T INSTEAD OF DELETE NOT FOR REPLICATION AS RETURN\r\nGO\r\n"
      "CREATE TRIGGER TR3 ON dbo.T FOR INSERT WITH APPEND AS RETURN\r\nGO\r\n"
      "CREATE TRIGGER DDL ON DATABASE FOR CREATE_TABLE, DROP_TABLE AS PRINT 'no'\r\nGO\r\n"
      "CREATE TRIGGER SRV ON ALL SERVER FOR LOGON AS RETURN\r\nGO\r\n"
      "CREATE TRIGGER TR4 ON dbo.Missing FOR INSERT AS RETURN\r\nGO\r\n");
  // The missing table of TR4 is no error either, since a script may hold a trigger without the
  // table it belongs to.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TTrgData* tr = model.GetTrigger("DBO.TR");
  ASSERT_NE(tr, nullptr);
  // For a table trigger the owner is the table without its schema. For the others the same field
  // holds DATABASE or ALL SERVER, so it must not be taken for a table name unchecked.
  EXPECT_EQ(tr->OwnName(), "T");
  EXPECT_EQ(tr->Schema(), "DBO");
  // AFTER and FOR mean the same to the server but are kept apart here, so that the text can be
  // told from TR3, which gives baFor.
  EXPECT_EQ(tr->BefAft, TBefAftType::baAfter);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_FALSE(tr->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  EXPECT_EQ(tr->Body(), "BEGIN\r\n  SET NOCOUNT ON\r\nEND");
  // The link to T comes from the ON clause, since this body names no table at all.
  EXPECT_EQ(Uses(tr), (std::vector<std::string>{"T"}));
  TTrgData* tr2 = model.GetTrigger("DBO.TR2");
  ASSERT_NE(tr2, nullptr);
  EXPECT_EQ(tr2->BefAft, TBefAftType::baInsteadOf);
  EXPECT_TRUE(tr2->NotForReplication);
  TTrgData* tr3 = model.GetTrigger("DBO.TR3");
  ASSERT_NE(tr3, nullptr);
  EXPECT_EQ(tr3->BefAft, TBefAftType::baFor);
  EXPECT_TRUE(tr3->WithAppend);
  TTrgData* ddl = model.GetTrigger("DBO.DDL");
  ASSERT_NE(ddl, nullptr);
  EXPECT_EQ(ddl->OwnName(), "DATABASE");
  // Events of a DDL trigger are kept as a text list, not in InsUpdDel, which has members for the
  // row operations.
  EXPECT_EQ(ddl->EventType, "CREATE_TABLE, DROP_TABLE");
  TTrgData* srv = model.GetTrigger("DBO.SRV");
  ASSERT_NE(srv, nullptr);
  EXPECT_EQ(srv->OwnName(), "ALL SERVER");
  // A trigger on a table the model does not hold links to nothing.
  TTrgData* tr4 = model.GetTrigger("DBO.TR4");
  ASSERT_NE(tr4, nullptr);
  EXPECT_TRUE(Uses(tr4).empty());

  // The messages are cleared but the model is kept, so dbo.T is still there for the two new
  // triggers.
  parser.MsgManager()->Clear();
  Read("CREATE TRIGGER TR5 ON dbo.T WITH ENCRYPTION FOR INSERT AS RETURN\r\nGO\r\n"
       "CREATE TRIGGER TR6 ON dbo.T BEFORE INSERT AS RETURN\r\nGO\r\n");
  // The single error belongs to TR6 and its BEFORE. TR5 shows that WITH ENCRYPTION ahead of FOR is
  // accepted.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Must be: FOR / AFTER / INSTEAD OF"}));
}

// ---- bodies and their links ------------------------------------------------------------------------

TEST_F(MSSQLRoutinesTest, BodyStatementsRecordWhatTheyUse) {
  // The tables, the view and the function come first and the procedures after them. Each procedure
  // then covers one group of rules, and its list of uses is checked in full, so an unwanted link
  // fails as surely as a missing one.
  Read(
      "CREATE TABLE dbo.orders (id int, cust int)\r\nGO\r\n"
      "CREATE TABLE dbo.u (a int)\r\nGO\r\n"
      "CREATE TABLE dbo.log (a int)\r\nGO\r\n"
      "CREATE TABLE dbo.s (id int, a int)\r\nGO\r\n"
      "CREATE TABLE dbo.t (id int, a int)\r\nGO\r\n"
      "CREATE VIEW dbo.v_cust AS SELECT 1 AS id\r\nGO\r\n"
      "CREATE FUNCTION dbo.f (@x int) RETURNS int AS BEGIN RETURN @x END\r\nGO\r\n"
      "CREATE PROCEDURE dbo.P AS\r\n"
      "SELECT o.id FROM dbo.orders o JOIN dbo.v_cust c ON o.id = c.id\r\n"
      "SELECT * FROM #work\r\n"
      "INSERT INTO dbo.log (a) VALUES (dbo.f(1))\r\n"
      "UPDATE dbo.u SET a = 1\r\n"
      "GO\r\n"
      "CREATE PROCEDURE dbo.Q AS\r\n"
      "IF EXISTS (SELECT 1 FROM dbo.t) RETURN 1 ELSE BEGIN UPDATE dbo.u SET a = 1 END\r\n"
      "GO\r\n"
      "CREATE PROCEDURE dbo.M AS\r\n"
      "MERGE INTO dbo.t AS x USING dbo.s ON x.id = s.id\r\n"
      "WHEN MATCHED THEN UPDATE SET a = s.a\r\n"
      "WHEN NOT MATCHED BY TARGET THEN INSERT (a) VALUES (s.a);\r\n"
      "DELETE FROM dbo.u WHERE a = 0\r\n"
      "GO\r\n"
      "CREATE PROCEDURE dbo.C AS\r\n"
      "DECLARE @n int = 0, @t TABLE (a int), c CURSOR LOCAL FAST_FORWARD FOR SELECT a FROM dbo.log\r\n"
      "BEGIN TRY\r\n  EXEC dbo.Q\r\n  EXEC sp_executesql N'SELECT 1'\r\nEND TRY\r\n"
      "BEGIN CATCH\r\n  RAISERROR ('msg', 16, 1) WITH NOWAIT\r\nEND CATCH\r\n"
      "WHILE @n < 3 BEGIN SET @n = @n + 1 END\r\n"
      "GO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TPrcData* p = model.GetProcedure("DBO.P");
  ASSERT_NE(p, nullptr);
  // Set by the SELECT statements at the top level of the body.
  EXPECT_TRUE(p->SelectProc);
  // The target of INSERT and UPDATE is no dependency; a function call is.
  EXPECT_EQ(Uses(p), (std::vector<std::string>{"ORDERS", "V_CUST", "F"}));
  // T is found inside the EXISTS condition. The UPDATE in the ELSE branch names U as its target,
  // which adds no link.
  EXPECT_EQ(Uses(model.GetProcedure("DBO.Q")), (std::vector<std::string>{"T"}));
  // The source S of the MERGE is linked and its target T is not. U comes from the DELETE, whose
  // FROM clause counts as a use, unlike the target of an UPDATE.
  EXPECT_EQ(Uses(model.GetProcedure("DBO.M")), (std::vector<std::string>{"S", "U"}));
  // Local variables, table variables and cursors create nothing; a called
  // procedure is no dependency.
  EXPECT_EQ(Uses(model.GetProcedure("DBO.C")), (std::vector<std::string>{"LOG"}));
  // These are the five tables created at script level. The table variable @t and the temporary
  // table #work have not been added to them.
  EXPECT_EQ(model.Tbl.Count(), 5);
}

TEST_F(MSSQLRoutinesTest, DDLInsideABodyIsNoPartOfTheSchema) {
  // The body creates, indexes and alters tables, but that happens when the procedure runs. The
  // script itself defines dbo.T and the procedure, so the model must hold nothing more.
  Read(
      "CREATE TABLE dbo.T (a int)\r\nGO\r\n"
      "CREATE PROCEDURE dbo.Setup AS\r\n"
      "CREATE TABLE #work (a int)\r\nCREATE INDEX ix_work ON #work (a)\r\n"
      "CREATE TABLE dbo.Staging (a int)\r\nALTER TABLE dbo.T ADD b int\r\n"
      "SELECT a FROM dbo.T\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  EXPECT_EQ(model.Tbl.Count(), 1);
  EXPECT_EQ(model.Idx.Count(), 0);
  // The column b added inside the body must not reach the table, which keeps its one column.
  EXPECT_EQ(model.GetTable("DBO.T")->Flds.Count(), 1);
  // T is named by the ALTER TABLE and by the SELECT and is listed once. The temporary table and
  // Staging are not in the model and leave no link.
  EXPECT_EQ(Uses(model.GetProcedure("DBO.SETUP")), (std::vector<std::string>{"T"}));
}

TEST_F(MSSQLRoutinesTest, StatementsOfBodies) {
  // Error is the whole text of the first error expected, and an empty text stands for a body that
  // parses without one. Later errors are not compared, as one mistake can lead to more.
  struct TCase {
    const char* Body;
    const char* Error;
  };
  // The bodies name tables, procedures and variables that do not exist in the model. That must
  // give no error, so what is checked here is the syntax alone.
  const TCase cases[] = {
      {"BEGIN TRAN\r\nBEGIN DISTRIBUTED TRANSACTION t1\r\nBEGIN TRANSACTION t1 WITH MARK 'm'\r\nCOMMIT", ""},
      {"BEGIN TRY SELECT 1 END CATCH", "Must be: TRY"},
      {"RAISERROR 50001 'msg'", ""},
      {"WAITFOR DELAY '00:00:05'", ""},
      {"WAITFOR 5", "Must be: DELAY/TIME / (...)"},
      {"DBCC CHECKIDENT ('dbo.t', RESEED, 0) WITH NO_INFOMSGS", ""},
      {"EXEC ('SELECT 1')\r\nEXECUTE AS CALLER\r\nREVERT", ""},
      {"EXEC @rc = dbo.usp_load 1, @out OUTPUT, @named = DEFAULT", ""},
      {"SELECT a FROM t WITH (NOLOCK, INDEX(ix_a)) LEFT OUTER JOIN u (NOLOCK) ON t.a = u.a", ""},
      {"SELECT a FROM t CROSS APPLY dbo.f(t.a) AS x OUTER APPLY dbo.g(1) y", ""},
      {"SELECT a FROM t FOR XML PATH('row'), TYPE", ""},
      {"SELECT a FROM t FOR XML RAW", ""},
      {"SELECT a FROM t OPTION (MAXRECURSION 100, FAST 10)", ""},
      {"UPDATE STATISTICS dbo.t WITH FULLSCAN, NORECOMPUTE", ""},
      {"WITH c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5) SELECT n FROM c", ""},
      {"SELECT TOP (10) PERCENT a, b = c FROM t GROUP BY a WITH ROLLUP HAVING COUNT(*) > 1 ORDER BY a", ""},
      {"SELECT a FROM t ORDER BY a OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", ""},
      {"DECLARE c CURSOR FOR SELECT a FROM t FOR UPDATE OF a\r\nOPEN c\r\nFETCH NEXT FROM c INTO @a\r\n"
       "CLOSE c\r\nDEALLOCATE c",
       ""},
      {"INSERT INTO t EXEC dbo.p\r\nINSERT t DEFAULT VALUES\r\nINSERT INTO t SELECT * FROM u", ""},
      {"UPDATE t SET a = b.a FROM t JOIN b ON t.id = b.id WHERE b.x IS NULL", ""},
      {"DELETE t OUTPUT deleted.a INTO @log FROM t INNER JOIN u ON t.a = u.a", ""},
      {"THROW 50000, 'failed', 1;\r\nTHROW", ""},
      {"IF @a = 1 RETURN ELSE IF @a = 2 RETURN 2", ""},
      {"SELECT a FROM (SELECT a FROM t) AS d (a) PIVOT (SUM(a) FOR b IN ([1], [2])) AS p", ""},
      {"SET @x = (SELECT MAX(a) FROM t)\r\nSELECT @y = COUNT(*) FROM t", ""},
      {"PRINT 'a' + CAST(@n AS varchar(10))\r\nSET ROWCOUNT 0\r\nTRUNCATE TABLE dbo.t", ""},
      {"ENABLE TRIGGER ALL ON dbo.t\r\nDISABLE TRIGGER tr ON DATABASE", ""},
      {"SELECT j.a FROM OPENJSON(@j) WITH (a int '$.a', b nvarchar(10) '$.b') AS j", ""},
      {"SELECT STRING_AGG(a, ',') WITHIN GROUP (ORDER BY a) FROM t", ""},
      {"SELECT 1 )", "Unknown statement: <)>"},
  };
  for (const TCase& c : cases) {
    // Without this an error of one case would stay first in the list and be compared with the next
    // case.
    parser.MsgManager()->Clear();
    Read(std::string("CREATE PROCEDURE dbo.X AS\r\n") + c.Body + "\r\nGO\r\n");
    EXPECT_EQ(FirstError(), c.Error) << c.Body;
    // All the cases use the name dbo.X, so the procedure is removed and the next case creates it
    // anew.
    model.Prc.Clear();
  }
}

TEST_F(MSSQLRoutinesTest, ScriptLevelGuardsAreReadAsStatements) {
  // Migration tools guard every object: the statement inside the guard is
  // read, so a table created inside IF NOT EXISTS ... BEGIN ... END counts.
  Read(
      "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND type in (N'U'))\r\n"
      "BEGIN\r\nCREATE TABLE [dbo].[T] ([a] int NOT NULL)\r\nEND\r\nGO\r\n"
      "IF EXISTS (SELECT * FROM sys.views WHERE name = 'V') DROP VIEW dbo.V\r\nGO\r\n"
      "IF OBJECT_ID('dbo.P', 'P') IS NOT NULL\r\n  DROP PROCEDURE dbo.P;\r\nGO\r\n");
  // The drops name a view and a procedure that the model does not hold, which must pass without an
  // error, as such scripts are written to run on any state.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // The guard's condition is not evaluated: the table is created because its statement is read.
  // This differs from DDL in a routine body, which leaves the model alone.
  EXPECT_NE(model.GetTable("DBO.T"), nullptr);
}

TEST_F(MSSQLRoutinesTest, PublishingToolPatterns) {
  // sqlcmd lines, views and procedure stubs created through sp_executesql
  // (with doubled quotes), and the stub then altered, as SSMS and
  // publishing tools write them.
  Read(
      ":setvar DatabaseName \"Shop\"\r\n:on error exit\r\nGO\r\n"
      "CREATE TABLE [dbo].[Items] ([ID] int NOT NULL, [State] char(1) NULL)\r\nGO\r\n"
      "IF NOT EXISTS (SELECT * FROM sys.views WHERE object_id = OBJECT_ID(N'[dbo].[vActive]'))\r\n"
      "EXEC dbo.sp_executesql @statement = N'CREATE VIEW [dbo].[vActive]\r\nAS\r\n"
      "SELECT [ID] FROM [dbo].[Items] WHERE [State] = ''A''\r\n'\r\nGO\r\n"
      "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[usp_Work]'))\r\n"
      "BEGIN\r\nEXEC dbo.sp_executesql @statement = N'CREATE PROCEDURE [dbo].[usp_Work] AS'\r\nEND\r\nGO\r\n"
      "ALTER PROCEDURE [dbo].[usp_Work] @Days int = 30 AS\r\n"
      "SELECT i.[ID] INTO #tmp FROM [dbo].[Items] i WITH (NOLOCK)\r\n"
      "IF @@ERROR <> 0 GOTO ErrorHandler\r\n"
      ";WITH cte AS (SELECT [ID], ROW_NUMBER() OVER (PARTITION BY [State] ORDER BY [ID]) AS rn FROM #tmp)\r\n"
      "DELETE FROM cte WHERE rn > 1\r\n"
      "SELECT a.* FROM [dbo].[Items] a, #tmp b WHERE a.[ID] *= b.[ID]\r\n"
      "RETURN 0\r\nErrorHandler:\r\n  RAISERROR('failed', 16, 1) WITH LOG\r\n  RETURN -1\r\nGO\r\n");
  // This also covers the :setvar lines, the GOTO with its label, the semicolon before WITH and the
  // old *= join, all of which must be read without an error.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TViwData* v = model.GetView("DBO.VACTIVE");
  ASSERT_NE(v, nullptr);
  // In the script the value is written ''A'', as it stands inside another string. The view's body
  // holds it with single quotes, and the line break before the closing quote is trimmed.
  EXPECT_EQ(v->Body(), "SELECT [ID] FROM [dbo].[Items] WHERE [State] = 'A'");
  EXPECT_EQ(Uses(v), (std::vector<std::string>{"ITEMS"}));
  // The stub made through sp_executesql and the ALTER after it are the same procedure, so there is
  // one object.
  ASSERT_EQ(model.Prc.Count(), 1);
  TPrcData* p = model.GetProcedure("DBO.USP_WORK");
  ASSERT_NE(p, nullptr);
  // The stub has no parameters, so @DAYS shows that the ALTER refilled the object.
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"@DAYS"}));
  // Items is read by two statements and listed once. Neither #tmp nor the common table expression
  // cte counts as an object used.
  EXPECT_EQ(Uses(p), (std::vector<std::string>{"ITEMS"}));
}

// ---- the two passes of an executor and stored object texts ----------------------------------------

TEST_F(MSSQLRoutinesTest, TwoPassLinkingOfAViewCreatedBeforeItsTable) {
  // The order is the point: when the view is read first, dbo.T is not yet in the model, and a link
  // made in a single pass would find nothing.
  Script(
      "CREATE VIEW dbo.V AS SELECT a FROM dbo.T\r\nGO\r\n"
      "CREATE PROCEDURE dbo.P AS EXEC dbo.Q\r\nGO\r\n"
      "CREATE TABLE dbo.T (a int)\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // There is one report for a batch. The second look at the bodies must not announce the view
  // again.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboView);
  // The reported text is the statement without the GO line, as GO is a separator for tools and not
  // something the server executes.
  EXPECT_EQ(reports[0].Text, "CREATE VIEW dbo.V AS SELECT a FROM dbo.T");
  // The link exists although the table comes last in the script, so it was made after the table
  // had been read.
  EXPECT_EQ(Uses(model.GetView("DBO.V")), (std::vector<std::string>{"T"}));
  // The script run leaves the switch off. A caller who wants bodies parsed statement by statement
  // with the same parser afterwards has to mind this.
  EXPECT_FALSE(parser.ParseBody);
  // The body of a procedure stays text in this run.
  EXPECT_EQ(model.GetProcedure("DBO.P")->Body(), "AS EXEC dbo.Q");
}

TEST_F(MSSQLRoutinesTest, AWrittenUpdateScriptSplitsIntoItsStatements) {
  // What the executor reads back: the creation script of the end-to-end
  // test, one statement per GO batch, with no message.
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/mssql/migration_create.expected", std::ios::binary);
  // The file is opened in binary mode so that its line ends stay \r\n on every platform, which the
  // searches below rely on.
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  // A file that cannot be opened gives an empty text. Without this check zero statements would be
  // compared with zero reports and the test would pass.
  ASSERT_FALSE(script.empty());
  // The expected number is counted from the text itself, so the test holds when the expected
  // script grows. The count starts with one statement for each GO line.
  std::size_t statements = 0;
  for (std::size_t p = script.find("\r\nGO\r\n"); p != std::string::npos; p = script.find("\r\nGO\r\n", p + 1))
    ++statements;
  // A description ends with its semicolon and shares its batch with the
  // statement after it.
  for (std::size_t p = script.find("sp_addextendedproperty"); p != std::string::npos;
       p = script.find("sp_addextendedproperty", p + 1)) {
    // Finds the first text after the line of the call. If it is not GO, another statement follows
    // in the same batch: a description followed by a CREATE and one GO counts 1 + 1 = 2.
    const std::size_t next = script.find_first_not_of("\r\n", script.find("\r\n", p));
    // At the end of the text there is nothing to follow, and compare must not be called with npos
    // as its position.
    if (next != std::string::npos && script.compare(next, 4, "GO\r\n") != 0) ++statements;
  }
  Script(script);
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // Too few reports would mean that statements were joined, too many that one was cut apart.
  EXPECT_EQ(reports.size(), statements);
  EXPECT_NE(model.GetProcedure("DBO.USP_ADDORDER"), nullptr);
}

TEST_F(MSSQLRoutinesTest, StoredTextsOfALiveDatabase) {
  // ParseObjText works on one object at a time and looks names up in this model, so the model is
  // attached first, without a script being loaded.
  parser.SetObjs(&model);
  parser.SetScriptFileName("");
  // A default constraint in two pairs of parentheses keeps one.
  TCtrData def(&model);
  // The constraint type is set before parsing because the text alone, a bare expression, does not
  // say what it is.
  def.SetctType(TConstraintType::ctDefault);
  def.SetBody("((getdate()))");
  parser.ParseObjText(&def);
  // One pair goes, and the inner pair and the parentheses of the call stay. The next case shows
  // that an expression in a single pair is not stripped further.
  EXPECT_EQ(def.Body(), "(getdate())");
  TCtrData single(&model);
  single.SetctType(TConstraintType::ctDefault);
  single.SetBody("(0)");
  parser.ParseObjText(&single);
  EXPECT_EQ(single.Body(), "(0)");
  // An index whose columns were stored as one line.
  TIdxData idx(&model);
  // The whole column list is put in as the name of a single entry, the form that ParseObjText is
  // expected to take apart.
  idx.Flds.Add("a ASC, [b c] DESC", std::make_unique<TFldData>(&model, nullptr));
  parser.ParseObjText(&idx);
  ASSERT_EQ(Names(idx.Flds), (std::vector<std::string>{"A", "B C"}));
  // The sort word leaves the name and becomes a number: 1 for ASC and 2 for DESC.
  EXPECT_EQ(idx.Flds[0]->IndexSortType, 1);
  EXPECT_EQ(idx.Flds[1]->IndexSortType, 2);
  // A list of two entries is left as it is.
  TIdxData two(&model);
  two.Flds.Add("x y", std::make_unique<TFldData>(&model, nullptr));
  two.Flds.Add("z", std::make_unique<TFldData>(&model, nullptr));
  parser.ParseObjText(&two);
  // The names are not even turned to upper case, which shows that the list was not read at all.
  EXPECT_EQ(Names(two.Flds), (std::vector<std::string>{"x y", "z"}));

  // A procedure text refills the object, which keeps its name.
  auto tbl = std::make_unique<TTblData>(&model);
  tbl->SetObjName("ORDERS");
  tbl->SetSchema("DBO");
  // The procedure's body names dbo.Orders, so the table must be in the model before the text is
  // parsed or there would be nothing to link to.
  model.AddObj(std::move(tbl));
  auto prc = std::make_unique<TPrcData>(&model);
  prc->SetObjName("GETORDERS");
  prc->SetSchema("DBO");
  prc->SetText("CREATE PROCEDURE [dbo].[GetOrders] @id int AS SELECT * FROM dbo.Orders WHERE id = @id");
  // The model takes over the object, and prc is empty after the move. The returned pointer is the
  // one to use from here on.
  TPrcData* p = model.AddObj(std::move(prc));
  parser.ParseObjText(p);
  EXPECT_TRUE(Errors().empty()) << FirstError();
  EXPECT_EQ(Names(p->Params), (std::vector<std::string>{"@ID"}));
  EXPECT_EQ(Uses(p), (std::vector<std::string>{"ORDERS"}));
  // The text is a CREATE statement, yet it fills the object it belongs to and adds no second
  // procedure.
  EXPECT_EQ(model.Prc.Count(), 1);
  // An object without a text is left untouched.
  TViwData empty(&model);
  empty.SetObjName("E");
  parser.ParseObjText(&empty);
  EXPECT_EQ(empty.ObjName(), "E");
  // An error in a stored text names the object.
  auto bad = std::make_unique<TViwData>(&model);
  bad->SetObjName("BADVIEW");
  bad->SetText("CREATE VIEW BadView AS SELECT FROM");
  TViwData* v = model.AddObj(std::move(bad));
  parser.ParseObjText(v);
  ASSERT_FALSE(Errors().empty());
  // rfind with position 0 can match at the very start alone, so this checks that the message
  // begins with the object's kind and name.
  EXPECT_EQ(Errors()[0].rfind("View BADVIEW: ", 0), 0u) << Errors()[0];
}

// ---- rules, defaults and system procedures -----------------------------------------------------------

TEST_F(MSSQLRoutinesTest, RulesDefaultsAndBindings) {
  Read(
      "CREATE TABLE dbo.T (C varchar(10), D int)\r\nGO\r\n"
      "CREATE RULE dbo.R1 AS @value LIKE '[0-9]%'\r\nGO\r\n"
      "CREATE DEFAULT D1 AS 0\r\nGO\r\n"
      "EXEC sp_addtype N'Phone', 'varchar (20)', 'NOT NULL'\r\nGO\r\n"
      "sp_addtype Zip, 'char(5)'\r\nGO\r\n"
      "EXEC sp_bindrule 'R1', 'T.C'\r\nGO\r\n"
      "EXEC sp_bindrule N'[dbo].[R1]', N'Phone'\r\nGO\r\n"
      "EXEC sp_bindefault 'D1', 'T.D'\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TRulData* rule = dynamic_cast<TRulData*>(model.Rul.FindObject("R1"));
  // The list hands out objects of a base type, so the cast also checks the kind. The name is given
  // without a schema here.
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->RuleExpr, "@value LIKE '[0-9]%'");
  TDefData* def = dynamic_cast<TDefData*>(model.Def.FindObject("D1"));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->DefExpr, "0");
  TDmnData* phone = model.GetDomain("PHONE");
  ASSERT_NE(phone, nullptr);
  // The type text is brought into one form: 'varchar (20)' loses its blank and is turned to upper
  // case.
  EXPECT_EQ(phone->SysDataType, "VARCHAR(20)");
  EXPECT_FALSE(phone->fData->Nullable);
  EXPECT_EQ(phone->fData->CharLength, 20);
  // The rule is bound to the type by bracketed names with a schema, and the plain rule name is
  // what is stored.
  EXPECT_EQ(phone->fData->Rare().RuleName, "R1");
  // This call is written without EXEC and with an unquoted type name, which is allowed for the
  // first statement of a batch.
  ASSERT_NE(model.GetDomain("ZIP"), nullptr);
  TFldData* c = model.GetTableField("DBO.T", "C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Rare().RuleName, "R1");
  // The binding is kept twice: as a name on the column and as a link to the rule object, which
  // makes the rule a dependency.
  EXPECT_EQ(Uses(c), (std::vector<std::string>{"R1"}));
  TFldData* d = model.GetTableField("DBO.T", "D");
  EXPECT_EQ(Uses(d), (std::vector<std::string>{"D1"}));

  // The script pass reports the bindings.
  reports.clear();
  parser.MsgManager()->Clear();
  Script("CREATE TABLE T (C int)\r\nGO\r\nCREATE RULE R2 AS @v > 0\r\nGO\r\nEXEC sp_bindrule 'R2', 'T.C'\r\nGO\r\n"
         "EXEC sp_bindrule 'R9', 'T.C'\r\nGO\r\nEXEC sp_bindrule 'R2', 'NoType'\r\nGO\r\n");
  // The table, the rule and three bindings make five. The two bindings that fail below are
  // therefore still reported as statements.
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[1].ObjType, TDbObject::dboRule);
  // A binding changes the column, not the rule, so it is reported as an alteration of field C
  // owned by T.
  EXPECT_EQ(reports[2].ObjType, TDbObject::dboField);
  EXPECT_EQ(reports[2].Operation, TDbOperation::odbAlter);
  EXPECT_EQ(reports[2].ObjName, "C");
  EXPECT_EQ(reports[2].OwnName, "T");
  // The messages quote the names in upper case as they were looked up, so NoType appears as
  // NOTYPE.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Rule not found: R9.",
                                                "User data type: NOTYPE not found for rule: R2."}));
}

// SSMS names a bound column with its schema and table, bracketed or not:
// the column of that schema's table is bound, not one of dbo.
TEST_F(MSSQLRoutinesTest, BindingsOfThreePartColumnNames) {
  Read(
      "CREATE SCHEMA sales\r\nGO\r\n"
      "CREATE TABLE sales.t (qty int, price money)\r\nGO\r\n"
      "CREATE TABLE dbo.t (qty int)\r\nGO\r\n"
      "CREATE RULE [sales].[r_pos] AS @v > 0\r\nGO\r\n"
      "CREATE DEFAULT sales.d_zero AS 0\r\nGO\r\n"
      "EXEC sp_bindrule N'r_pos', N'sales.t.qty'\r\nGO\r\n"
      "EXEC dbo.sp_bindefault @defname=N'[sales].[d_zero]', @objname=N'[sales].[t].[price]'\r\nGO\r\n");
  // The names come bare, quoted with dots, and bracketed part by part, given by position or by
  // parameter name. All these forms must find their objects.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  EXPECT_EQ(model.GetTableField("SALES.T", "QTY")->Rare().RuleName, "R_POS");
  EXPECT_EQ(model.GetTableField("SALES.T", "PRICE")->Rare().BoundDefault, "D_ZERO");
  // Both schemas have a table t with a column qty. A lookup that dropped the first part of the
  // name could bind this one instead.
  EXPECT_EQ(model.GetTableField("DBO.T", "QTY")->Rare().RuleName, "");
  // A second script on the same model: the column and its binding from the first one are still
  // there to be undone.
  Read("EXEC sp_unbindrule 'sales.t.qty'\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  EXPECT_EQ(model.GetTableField("SALES.T", "QTY")->Rare().RuleName, "");
}

// A static member of a CLR type, then maybe methods of its value, stands
// where any value does.
TEST_F(MSSQLRoutinesTest, StaticMembersOfClrTypes) {
  Read(
      "CREATE TABLE dbo.places (id int, spot geography DEFAULT (geography::Point(47.65, -122.35, 4326)),\r\n"
      "  node hierarchyid DEFAULT hierarchyid::GetRoot(),\r\n"
      "  wkt AS (CAST(geography::STGeomFromText('POINT(1 2)', 4326).STAsText() AS nvarchar(100))))\r\nGO\r\n"
      "CREATE PROCEDURE dbo.add_place @id int AS\r\n"
      "BEGIN\r\n"
      "  DECLARE @g geography = geography::Point(1, 2, 4326);\r\n"
      "  INSERT INTO dbo.places (id, spot, node) VALUES (@id, @g, hierarchyid::GetRoot().GetDescendant(NULL, NULL));\r\n"
      "  SELECT @g.Lat, @g.STDistance(geography::Point(0, 0, 4326)) FROM dbo.places;\r\n"
      "END\r\nGO\r\n");
  // The double colon, the chained method call and the methods on a variable appear in a default, a
  // computed column, a DECLARE, an INSERT and a SELECT, so the expression reader has to accept
  // them in all these places.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  ASSERT_NE(model.GetTableField("DBO.PLACES", "SPOT"), nullptr);
  EXPECT_NE(model.GetProcedure("DBO.ADD_PLACE"), nullptr);
}

// Roles made by statement or system procedure are kept; a membership of a
// user the script does not make is passed over with a warning.
TEST_F(MSSQLRoutinesTest, RolesAndMemberships) {
  Read(
      "CREATE ROLE [reporting] AUTHORIZATION [dbo]\r\nGO\r\n"
      "EXEC sp_addrole N'auditors'\r\nGO\r\n"
      "EXEC sp_addrole @rolename = 'clerks', @ownername = 'dbo'\r\nGO\r\n"
      "EXEC sp_addrolemember N'reporting', N'auditors'\r\nGO\r\n"
      "ALTER ROLE [db_datareader] ADD MEMBER [reporting]\r\nGO\r\n"
      "GRANT SELECT ON dbo.t TO reporting\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // One role comes from CREATE ROLE and two from sp_addrole, by position and by parameter name.
  // The result must be the same kind of object.
  for (const char* name : {"REPORTING", "AUDITORS", "CLERKS"}) {
    ASSERT_NE(model.GetRole(name), nullptr) << name;
    EXPECT_EQ(model.GetRole(name)->UserType, TUserType::usrRol);
  }
  int warnings = 0;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Wrn) ++warnings;
  // The script changes memberships twice, by sp_addrolemember and by ALTER ROLE, and two warnings
  // are expected. A grant on a table that is not in the model is not counted among them.
  EXPECT_EQ(warnings, 2);
}

TEST_F(MSSQLRoutinesTest, PubsStyleScript) {
  // The system-procedure calls and bodies of an old sample-database script:
  // types by sp_addtype with a bare name, database options, INSERT without
  // INTO, old-style joins, a trigger with IF ... BEGIN RAISERROR ... END.
  Read(
      "USE master\r\nGO\r\n"
      "if exists (select * from sysdatabases where name='pubs')\r\n  drop database pubs\r\nGO\r\n"
      "CHECKPOINT\r\nGO\r\n"
      "exec sp_dboption 'pubs','trunc. log on chkpt.','true'\r\nGO\r\n"
      "sp_dboption pubs, 'select into/bulkcopy', true\r\nGO\r\n"
      "execute sp_addtype id ,'varchar(11)' ,'NOT NULL'\r\nGO\r\n"
      "execute sp_addtype tid, 'varchar(6)', 'NOT NULL', 'dbo'\r\nGO\r\n"
      "EXEC sp_addmessage 50001, 16, N'Job id %d expects %s.', @lang = 'us_english'\r\nGO\r\n"
      "CREATE TABLE authors (au_id id CHECK (au_id like '[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]')\r\n"
      "  CONSTRAINT UPKCL_auidind PRIMARY KEY CLUSTERED, au_lname varchar(40) NOT NULL)\r\nGO\r\n"
      "CREATE TABLE titleauthor (au_id id REFERENCES authors(au_id), title_id tid, royaltyper int)\r\nGO\r\n"
      "set nocount on\r\nset dateformat mdy\r\n"
      "insert authors values('409-56-7008', 'Bennet')\r\nGO\r\n"
      "CREATE VIEW titleview AS\r\nselect au_lname, royaltyper from authors, titleauthor\r\n"
      "where authors.au_id = titleauthor.au_id\r\nGO\r\n"
      "CREATE PROCEDURE byroyalty @percentage int\r\nAS\r\n"
      "select au_id from titleauthor\r\nwhere titleauthor.royaltyper = @percentage\r\nGO\r\n"
      "CREATE TRIGGER authors_ins ON authors FOR insert, UPDATE AS\r\n"
      "declare @n int\r\nselect @n = count(*) from inserted i\r\n"
      "IF (@n = 0) and (@n <> 10)\r\nbegin\r\n"
      "  raiserror ('Nothing inserted: %d.', 16, 1, @n)\r\n  ROLLBACK TRANSACTION\r\nend\r\nGO\r\n"
      "GRANT EXECUTE ON byroyalty TO public\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  TDmnData* id = model.GetDomain("ID");
  ASSERT_NE(id, nullptr);
  // The type name was written without quotes, so it has to be read as an argument like the quoted
  // ones.
  EXPECT_EQ(id->SysDataType, "VARCHAR(11)");
  EXPECT_FALSE(id->fData->Nullable);
  ASSERT_NE(model.GetDomain("TID"), nullptr);
  // The column keeps the name of the added type, which also makes the type one of the column's
  // uses.
  EXPECT_EQ(model.GetTableField("DBO.AUTHORS", "AU_ID")->DomainName, "ID");
  EXPECT_EQ(Uses(model.GetTableField("DBO.AUTHORS", "AU_ID")), (std::vector<std::string>{"ID"}));
  // Old-style joins list the tables with commas in FROM, and both must be linked, in the order
  // written.
  EXPECT_EQ(Uses(model.GetView("DBO.TITLEVIEW")), (std::vector<std::string>{"AUTHORS", "TITLEAUTHOR"}));
  EXPECT_EQ(Uses(model.GetProcedure("DBO.BYROYALTY")), (std::vector<std::string>{"TITLEAUTHOR"}));
  // The body reads from inserted, the rows handed to the trigger. That is no object of the model
  // and must not be linked, so the table of the ON clause is the sole use.
  EXPECT_EQ(Uses(model.GetTrigger("DBO.AUTHORS_INS")), (std::vector<std::string>{"AUTHORS"}));
  ASSERT_EQ(model.Gnt.Count(), 1);

  parser.MsgManager()->Clear();
  Read("exec sp_dboption pubs, 'select into', 5\r\nGO\r\n");
  // The option value may be a word or a string, as in the two calls above. A number is refused.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Must be: TRUE / FALSE / <StrVal>"}));
}

TEST_F(MSSQLRoutinesTest, SplitDottedNames) {
  std::string before, last;
  // Every part before the last is kept: the schema names the table's.
  TMSSQLParser::SplitDottedName(" [dbo].[Orders].[Customer Id] ", before, last);
  // The blanks around the name and the brackets are removed, the case is kept, and the parts
  // before the last are joined again with a dot.
  EXPECT_EQ(before, "dbo.Orders");
  EXPECT_EQ(last, "Customer Id");
  TMSSQLParser::SplitDottedName("[a].x", before, last);
  EXPECT_EQ(before, "a");
  EXPECT_EQ(last, "x");
}

TEST_F(MSSQLRoutinesTest, ExtendedPropertiesOnEveryLevel) {
  Read(
      "CREATE SCHEMA sales\r\nGO\r\n"
      "CREATE TABLE dbo.Orders (ID int CONSTRAINT PK_Orders PRIMARY KEY, A int)\r\nGO\r\n"
      "CREATE INDEX IX_A ON dbo.Orders (A)\r\nGO\r\n"
      "CREATE VIEW dbo.V AS SELECT ID FROM dbo.Orders\r\nGO\r\n"
      "CREATE PROCEDURE dbo.P @p int AS RETURN\r\nGO\r\n"
      "CREATE TRIGGER dbo.TR ON dbo.Orders FOR INSERT AS RETURN\r\nGO\r\n"
      "CREATE TYPE dbo.Phone FROM varchar(20)\r\nGO\r\n"
      "EXEC sp_addextendedproperty N'MS_Description', N'Orders', N'SCHEMA', N'dbo', N'TABLE', N'Orders'\r\nGO\r\n"
      "EXEC sp_addextendedproperty N'MS_Description', N'Key', N'SCHEMA', N'dbo', N'TABLE', N'Orders', "
      "N'COLUMN', N'ID'\r\nGO\r\n"
      "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'PK', @level0type=N'SCHEMA', "
      "@level0name=N'dbo', @level1type=N'TABLE', @level1name=N'Orders', @level2type=N'CONSTRAINT', "
      "@level2name=N'PK_Orders'\r\nGO\r\n"
      "EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Index', @level0type = N'SCHEMA', "
      "@level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Orders', @level2type = N'INDEX', "
      "@level2name = N'IX_A'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'View', 'SCHEMA', 'dbo', 'VIEW', 'V'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Proc', 'SCHEMA', 'dbo', 'PROCEDURE', 'P'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Param', 'SCHEMA', 'dbo', 'PROCEDURE', 'P', "
      "'PARAMETER', '@p'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Trg', 'SCHEMA', 'dbo', 'TABLE', 'Orders', 'TRIGGER', "
      "'TR'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Type', 'SCHEMA', 'dbo', 'TYPE', 'Phone'\r\nGO\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Schema', 'SCHEMA', 'sales'\r\nGO\r\n"
      "EXEC sp_addextendedproperty N'MS_Description', N'The database'\r\nGO\r\n"
      "EXEC sp_addextendedproperty N'Caption', N'No', N'SCHEMA', N'dbo', N'TABLE', N'Orders'\r\nGO\r\n"
      "EXEC sp_addextendedproperty N'MS_Description', N'x', N'SCHEMA', N'dbo', N'table', N'Orders'\r\nGO\r\n");
  // The two calls at the end, with another property name and with a level type in lower case, must
  // not raise an error either.
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // The text of the last call, 'x', has not replaced this one, so a level type in lower case is
  // not taken as a table.
  EXPECT_EQ(model.GetTable("DBO.ORDERS")->Description(), "Orders");
  EXPECT_EQ(model.GetTableField("DBO.ORDERS", "ID")->Description(), "Key");
  EXPECT_EQ(model.GetConstraint("DBO.PK_ORDERS")->Description(), "PK");
  // An index is looked up with its table in the name, while a constraint needs the schema alone,
  // as index names may repeat from table to table.
  EXPECT_EQ(model.GetIndex("DBO.ORDERS.IX_A")->Description(), "Index");
  EXPECT_EQ(model.GetView("DBO.V")->Description(), "View");
  EXPECT_EQ(model.GetProcedure("DBO.P")->Description(), "Proc");
  EXPECT_EQ(model.GetProcParam("DBO.P", "@P")->Description(), "Param");
  EXPECT_EQ(model.GetTrigger("DBO.TR")->Description(), "Trg");
  // Accepts the type under its name with or without the schema, as the point here is the
  // description and not the key.
  EXPECT_EQ(model.GetDomain("DBO.PHONE") ? model.GetDomain("DBO.PHONE")->Description()
                                         : model.GetDomain("PHONE")->Description(),
            "Type");
  // A call without any level describes the database itself.
  EXPECT_EQ(model.DBDescription, "The database");
  // The single message comes from the lower-case 'table'. The Caption property is passed over
  // without one.
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_EQ(debug[0], "? Unknown MS_Description: [SCHEMA] [table] []");
}

TEST_F(MSSQLRoutinesTest, ExecuteSqlReadsTheFirstStatementOfItsText) {
  Read("EXEC sp_executesql N'CREATE TABLE T2 (A INT) CREATE TABLE T3 (B INT)'\r\nGO\r\n"
       "EXEC sp_executesql @stmt = N'CREATE TABLE T4 (A INT)', @params = N'@a int', @a = 1\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  EXPECT_NE(model.GetTable("DBO.T2"), nullptr);
  // The text holds two CREATE TABLE statements, and reading stops after the first, so T3 must be
  // absent.
  EXPECT_EQ(model.GetTable("DBO.T3"), nullptr);
  // The parameter list and the value after the statement text are passed over and do not disturb
  // the call.
  EXPECT_NE(model.GetTable("DBO.T4"), nullptr);
}

// ---- grants and SET ------------------------------------------------------------------------------------

TEST_F(MSSQLRoutinesTest, Grants) {
  Read(
      "CREATE TABLE T (A int, B int)\r\nGO\r\n"
      "GRANT SELECT, UPDATE (A, B) ON T TO U\r\nGO\r\n"
      "GRANT ALL PRIVILEGES ON T TO PUBLIC\r\nGO\r\n"
      "GRANT CONNECT TO U2\r\nGO\r\n"
      "GRANT EXECUTE ON OBJECT::dbo.P TO U3 WITH GRANT OPTION\r\nGO\r\n"
      "DENY DELETE ON dbo.T TO U\r\nGO\r\n"
      "REVOKE SELECT ON T FROM U\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  std::vector<TGntData*> grants;
  for (const auto& e : model.Gnt) grants.push_back(dynamic_cast<TGntData*>(e.Obj.get()));
  // The four are those for U, PUBLIC, U2 and U3. DENY adds nothing, and the REVOKE in this mode
  // leaves the grant to U as it was, which is why it is still found below.
  ASSERT_EQ(grants.size(), 4u);
  TGntData* su = nullptr;
  TGntData* all = nullptr;
  TGntData* connect = nullptr;
  TGntData* execute = nullptr;
  // The grants are picked out by privilege, so the checks do not depend on their order in the
  // model.
  for (TGntData* g : grants) {
    if (g->Privilege.Contains(TGrantPrivilege::gntExecute)) execute = g;
    if (g->Privilege.Contains(TGrantPrivilege::gntSelect)) su = g;
    if (g->Privilege.Contains(TGrantPrivilege::gntAll)) all = g;
    if (g->Privilege.Contains(TGrantPrivilege::gntConnect)) connect = g;
  }
  ASSERT_NE(su, nullptr);
  EXPECT_TRUE(su->Privilege.Contains(TGrantPrivilege::gntUpdate));
  // The column list was written after UPDATE but is kept once for the grant, beside both
  // privileges.
  EXPECT_EQ(su->Flds, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(su->GntObjType, TDbObject::dboTable);
  EXPECT_EQ(su->User, "U");
  ASSERT_NE(all, nullptr);
  // ALL is stored as a privilege of its own and not spread out. Otherwise the loop above could
  // take this grant for the one with SELECT.
  EXPECT_EQ(all->Privilege.Size(), 1u);
  ASSERT_NE(connect, nullptr);
  // CONNECT has no ON clause, so the user's name stands in as the object name.
  EXPECT_EQ(connect->GntObjName, "U2");
  // WITH GRANT OPTION is kept, so that it compares with a database's grant.
  ASSERT_NE(execute, nullptr);
  EXPECT_EQ(execute->Option, 1);
  EXPECT_EQ(su->Option, 0);

  reports.clear();
  parser.MsgManager()->Clear();
  Script("REVOKE SELECT ON T FROM U\r\nGO\r\nGRANT SELECT ON T TO U\r\nGO\r\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].ObjType, TDbObject::dboGrant);
  // A script run reports a REVOKE as dropping the grant, so that the executor sees it as a change
  // opposite to GRANT.
  EXPECT_EQ(reports[0].Operation, TDbOperation::odbDrop);
  EXPECT_EQ(reports[1].Operation, TDbOperation::odbCreate);
}

TEST_F(MSSQLRoutinesTest, QuotedIdentifierOffReadsDoubleQuotesAsStrings) {
  Read(
      "SET QUOTED_IDENTIFIER OFF\r\nGO\r\n"
      "CREATE PROCEDURE dbo.P AS SELECT \"text in quotes\" AS a\r\nGO\r\n"
      "SET ANSI_NULLS, QUOTED_IDENTIFIER ON\r\nGO\r\n"
      "CREATE TABLE \"Quoted Name\" (a int)\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // One SET with two names switches both, and the last setting of the script is what remains in
  // the parser.
  EXPECT_TRUE(parser.QuotedIdent());
  EXPECT_TRUE(parser.AnsiNulls);
  // With the setting on again, the double quotes delimit a name. The blank inside it is kept and
  // the letters are turned to upper case.
  EXPECT_NE(model.GetTable("DBO.QUOTED NAME"), nullptr);
  // The setter has the same effect as the SET statement. The scanner is then tried directly on one
  // symbol, without parsing a script.
  parser.SetQuotedIdent(false);
  parser.SetObjs(&model);
  parser.SetBuffer("\"a b\"");
  parser.NextSym();
  EXPECT_EQ(parser.Sy, syStringValue);
  // The value comes without its quotes, and Sy tells that it is a string and not a name.
  EXPECT_EQ(parser.StrVal, "a b");
}

// ---- GO lines -------------------------------------------------------------------------------------------

TEST_F(MSSQLRoutinesTest, GoEndsABatchOnlyAsAWordOfItsOwn) {
  // A column named GOODS at the start of a line does not end the view.
  Script(
      "CREATE TABLE dbo.T (ID int, GOODS int)\r\nGO\r\n"
      "CREATE VIEW dbo.V AS SELECT ID,\r\nGOODS FROM dbo.T\r\nGO 2\r\n"
      "CREATE PROCEDURE dbo.P AS SELECT ID\r\n,GOODS\r\nFROM dbo.T\r\nGO\r\n");
  EXPECT_TRUE(Errors().empty()) << FirstError();
  // The line GO 2 ends its batch like a plain GO and does not make the view count twice.
  ASSERT_EQ(reports.size(), 3u);
  // The body runs on over the line that starts with GOODS and stops before the GO line. A check of
  // the first two letters alone would cut it after "ID,".
  EXPECT_EQ(model.GetView("DBO.V")->Body(), "SELECT ID,\r\nGOODS FROM dbo.T");
  EXPECT_EQ(model.GetProcedure("DBO.P")->Body(), "AS SELECT ID\r\n,GOODS\r\nFROM dbo.T");
}

}  // namespace
}  // namespace qor
