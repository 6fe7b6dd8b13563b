// The texts of views, procedures and triggers in every dialect: CREATE,
// ALTER, DROP, the empty forms, keys, and the InterBase/Firebird trigger types.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {
namespace {

using enum TDatabaseType;
using T = TDBFieldType;

// Keeps one model and one slot each for a procedure, a trigger and a view. Calling a helper again
// destroys the object its previous call returned, so an older reference from the same helper is
// dead. The helpers also switch the database type of the shared model.
class Routines : public ::testing::Test {
 protected:
  // Sets the dialect first, so the object is built and filled under it. The reference holds until
  // the next call of Proc.
  TPrcData& Proc(TDatabaseType aType, const std::string& aName, const std::string& aBody) {
    model.SetDatabaseType(aType);
    prc = std::make_unique<TPrcData>(&model);
    prc->SetObjName(aName);
    prc->SetBody(aBody);
    return *prc;
  }
  // With the direction left unknown no IN or OUT is written. A function's result is added with
  // aReturn true and an empty name.
  static TFldData* AddParam(TPrcData& aPrc, bool aReturn, const std::string& aName, T aType,
                            TParamInOutType aDir = TParamInOutType::ioUnknown) {
    auto f = std::make_unique<TFldData>(aPrc.Objs(), &aPrc);
    f->SetObjName(aName);
    f->SetObjType(TDbObject::dboParam);
    f->OwnName = aPrc.ObjName();
    f->FieldType = aType;
    f->InOut = aDir;
    // Taken before the move, after which f is empty. The field belongs to the procedure, so the
    // pointer is good only as long as that procedure lives.
    TFldData* fld = f.get();
    (aReturn ? aPrc.Returns : aPrc.Params).Add(aName, std::move(f));
    return fld;
  }
  // The name is fixed as TR. An owner of "DATABASE" in place of a table name makes it a database
  // trigger.
  TTrgData& Trigger(TDatabaseType aType, const std::string& aOwner, const std::string& aBody) {
    model.SetDatabaseType(aType);
    trg = std::make_unique<TTrgData>(&model);
    trg->SetObjName("TR");
    trg->SetOwnName(aOwner);
    trg->SetBody(aBody);
    return *trg;
  }
  TViwData& View(TDatabaseType aType, const std::string& aBody) {
    model.SetDatabaseType(aType);
    viw = std::make_unique<TViwData>(&model);
    viw->SetObjName("V");
    viw->SetBody(aBody);
    return *viw;
  }

  // Declared before the objects because members are destroyed in reverse order: the objects hold a
  // pointer to the model, so it must go last.
  TObjs model;
  std::unique_ptr<TPrcData> prc;
  std::unique_ptr<TTrgData> trg;
  std::unique_ptr<TViwData> viw;
};

// ---- triggers -----------------------------------------------------------------------

TEST_F(Routines, EveryFirebirdTypeCodeRendersItsText) {
  // Walks the type table of the code itself, so a newly added code is covered without a change
  // here. Its text belongs between ACTIVE and POSITION.
  for (const TTrgType& type : IBTriggerTypes) {
    TTrgData& t = Trigger(dbInterBase, "T", "AS BEGIN END");
    t.Typ = type.Typ;
    EXPECT_EQ(t.Def(), "CREATE TRIGGER TR FOR T\r\nACTIVE " + std::string(type.TypStr) + " POSITION 0 \r\nAS BEGIN END");
  }
  TTrgData& t = Trigger(dbInterBase, "T", "AS BEGIN END");
  // This code is compared with a written-out text, because the loop above takes its expectation
  // from the same table and would not notice a wrong entry there.
  t.Typ = 114;
  t.Active = false;
  t.Position = 5;
  EXPECT_EQ(t.Def(), "CREATE TRIGGER TR FOR T\r\nINACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 5 \r\nAS BEGIN END");
}

TEST_F(Routines, FirebirdDatabaseTriggerHasNoTable) {
  TTrgData& t = Trigger(dbInterBase, "DATABASE", "AS BEGIN END");
  // The event takes the place of the type code, and the FOR clause with a table name is missing.
  t.EventType = "CONNECT";
  EXPECT_EQ(t.Def(), "CREATE TRIGGER TR\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\nAS BEGIN END");
  // The head stays complete and the body alone is replaced, by one that declares a variable and
  // assigns to it.
  EXPECT_EQ(t.EmptyDef(),
            "CREATE TRIGGER TR\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\n AS Declare variable I integer;\r\nBEGIN I = 0; END");
  // ALTER repeats neither the activity nor the event; the name and the new body are enough.
  EXPECT_EQ(t.AlterDef(), "ALTER TRIGGER TR\r\nAS BEGIN END");
  EXPECT_EQ(t.DropDef(), "DROP TRIGGER TR");
}

// A routine's sql_mode compares as each server stores it: a combination
// mode with its members, which differ between MariaDB, MySQL 5.7 and 8.0;
// a mode that is none stays as it is.
TEST(MySQLStoredSqlMode, CombinationModesTakeTheirServersMembers) {
  using S = TMySQLModeServer;
  // The input may be in any letter case and any order: "NO_BACKSLASH_ESCAPES,ANSI" comes back with
  // the members of ANSI first. Compare the rows by server: TRADITIONAL has no NO_AUTO_CREATE_USER
  // under MySQL 8.0, and ANSI gains ONLY_FULL_GROUP_BY there.
  const struct {
    const char* Modes;
    S Server;
    const char* Stored;
  } cases[] = {
      {"TRADITIONAL", S::MariaDB,
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,TRADITIONAL,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
      {"traditional", S::MySQL57,
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,TRADITIONAL,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
      {"TRADITIONAL", S::MySQL80,
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,TRADITIONAL,"
       "NO_ENGINE_SUBSTITUTION"},
      {"ANSI", S::MariaDB, "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI"},
      {"ANSI", S::MySQL80, "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ONLY_FULL_GROUP_BY,ANSI"},
      {"ORACLE", S::MariaDB,
       "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
       "NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT"},
      {"NO_BACKSLASH_ESCAPES,ANSI", S::MariaDB,
       "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI,NO_BACKSLASH_ESCAPES"},
      {"STRICT_TRANS_TABLES", S::MariaDB, "STRICT_TRANS_TABLES"},
      {"", S::MySQL57, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MySQLStoredSqlMode(c.Modes, c.Server), c.Stored) << c.Modes;
  // Already stored: unchanged.
  EXPECT_EQ(MySQLStoredSqlMode(cases[0].Stored, S::MariaDB), cases[0].Stored);
}

// The session character set an object goes with, by the set and its text:
// only where the script's UTF-8 text reads the same under the set.
TEST(MySQLClientCharset, SetOnlyWhereTheScriptsTextReadsTheSame) {
  // An empty result means that the session's character set is left alone. The bytes c3 a9 are one
  // character in UTF-8 but two in latin1, whereas plain "cafe" is the same in both. The names are
  // written without quotes, so a collation that is not a plain word, as in the last row, gives
  // nothing.
  const struct {
    TMySQLClientCharset Charset;
    const char* Text;
    const char* Assignments;
  } cases[] = {
      {{"utf8mb3", "utf8mb3_general_ci"}, "SELECT 'caf\xc3\xa9'",
       "character_set_client = utf8mb3, collation_connection = utf8mb3_general_ci"},
      {{"utf8mb4", "utf8mb4_unicode_ci"}, "SELECT 1", "character_set_client = utf8mb4, collation_connection = utf8mb4_unicode_ci"},
      {{"latin1", "latin1_swedish_ci"}, "SELECT 'cafe'", "character_set_client = latin1, collation_connection = latin1_swedish_ci"},
      // Bytes past ASCII would be other characters under latin1; a set
      // whose multi-byte characters may end in a quote or a backslash is
      // never safe.
      {{"latin1", "latin1_swedish_ci"}, "SELECT 'caf\xc3\xa9'", ""},
      {{"sjis", "sjis_japanese_ci"}, "SELECT 1", ""},
      {{"", ""}, "SELECT 1", ""},
      {{"utf8mb3", "x' OR 1"}, "SELECT 1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Charset.Assignments(c.Text), c.Assignments) << c.Charset.Client;
}

// A CREATE behind SET STATEMENT, taken apart into the SETs around it and
// their restores.
TEST(MySQLModeApart, SetsAroundTheCreateAndTheirRestores) {
  // One statement saves both session values in user variables and sets the new ones, so that the
  // restore has something to go back to.
  const std::string charsetOn = "SET @saved_cs_client = @@character_set_client, @saved_col_connection = "
                                "@@collation_connection, character_set_client = utf8mb3, collation_connection = "
                                "utf8mb3_general_ci";
  // The first row has a comma and the word FOR inside the quoted mode, and neither may end the
  // value. With both settings present, the restores run in the reverse order of the SETs:
  // character set on, mode on, CREATE, mode off, character set off.
  const struct {
    const char* Def;
    std::vector<std::string> On;
    const char* Create;
    std::vector<std::string> Off;
  } cases[] = {
      {"SET STATEMENT sql_mode = 'ANSI, FOR x' FOR CREATE PROCEDURE p() BEGIN END",
       {"SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = 'ANSI, FOR x'"}, "CREATE PROCEDURE p() BEGIN END", {kMySQLModeOff}},
      {"SET STATEMENT character_set_client = utf8mb3, collation_connection = utf8mb3_general_ci FOR CREATE VIEW v AS "
       "SELECT 1",
       {charsetOn}, "CREATE VIEW v AS SELECT 1", {kMySQLCharsetOff}},
      {"SET STATEMENT character_set_client = utf8mb3, collation_connection = utf8mb3_general_ci, sql_mode = "
       "'NO_BACKSLASH_ESCAPES' FOR CREATE TRIGGER t",
       {charsetOn, "SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = 'NO_BACKSLASH_ESCAPES'"}, "CREATE TRIGGER t",
       {kMySQLModeOff, kMySQLCharsetOff}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Def);
    const std::optional<TMySQLModeApart> apart = MySQLModeApart(c.Def);
    // Has to stop the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->On, c.On);
    EXPECT_EQ(apart->Create, c.Create);
    EXPECT_EQ(apart->Off, c.Off);
  }
  // Three texts that are not taken apart: one without SET STATEMENT, one that sets another
  // variable, and one whose quoted value never ends.
  for (const char* other : {"CREATE VIEW v AS SELECT 1", "SET STATEMENT max_statement_time = 1 FOR CREATE VIEW v",
                            "SET STATEMENT sql_mode = 'ANSI"})
    EXPECT_FALSE(MySQLModeApart(other)) << other;
}

TEST_F(Routines, TriggerTextsOfTheDialects) {
  using I = TInsUpdDelType;
  {
    TTrgData& t = Trigger(dbOracle, "T", "BEGIN NULL; END;");
    t.BefAft = TBefAftType::baBefore;
    t.InsUpdDel = {I::iudInsert, I::iudUpdate};
    // Only the column names matter for the text, so the fields themselves may be null.
    t.Flds.Add("A", nullptr);
    t.Flds.Add("B", nullptr);
    t.ForEachRow = true;
    t.RefNew = "N";
    // The column list attaches to UPDATE, the last event written, and ON follows it. REFERENCING
    // names NEW alone because RefOld was not set.
    EXPECT_EQ(t.Def(),
              "CREATE OR REPLACE TRIGGER TR\r\n  BEFORE INSERT OR UPDATE  OF A, B ON T\r\n"
              "  REFERENCING NEW AS N\r\n  FOR EACH ROW\r\nBEGIN NULL; END;");
    t.SetSchema("S");
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER S.TR");
  }
  {
    TTrgData& t = Trigger(dbDB2, "T", "BEGIN ATOMIC END");
    t.BefAft = TBefAftType::baAfter;
    t.InsUpdDel = {I::iudDelete};
    t.ForEachRow = true;
    EXPECT_EQ(t.Def(), "CREATE TRIGGER TR\r\n  AFTER DELETE ON T\r\n  FOR EACH ROW MODE \r\nBEGIN ATOMIC END");
  }
  {
    TTrgData& t = Trigger(dbMySQL, "T", "BEGIN END");
    t.BefAft = TBefAftType::baBefore;
    // A MySQL trigger is made for a single event. Of the two set here, UPDATE is the one that
    // reaches the text. FOR EACH ROW appears although ForEachRow is not set.
    t.InsUpdDel = {I::iudInsert, I::iudUpdate};
    EXPECT_EQ(t.Def(), "CREATE TRIGGER TR BEFORE UPDATE ON T\r\n     FOR EACH ROW\r\nBEGIN END");
    EXPECT_EQ(t.EmptyBody(), " BEGIN END");
    // The three values are the sql_mode, the definer and a character set, left empty here. The
    // mode goes in front of the CREATE as MariaDB's SET STATEMENT ... FOR, the definer inside the
    // CREATE.
    t.MySQLContext = {"NO_ENGINE_SUBSTITUTION", "`app`@`localhost`", {}};
    EXPECT_EQ(t.Def(), "SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR CREATE DEFINER=`app`@`localhost` "
                       "TRIGGER TR BEFORE UPDATE ON T\r\n     FOR EACH ROW\r\nBEGIN END");
    // The session character set it was made in goes with it where the
    // script's UTF-8 text reads the same under it.
    t.MySQLContext.Charset = {"utf8mb3", "utf8mb3_general_ci"};
    // The character set comes before the mode within one SET STATEMENT. MySQLModeApart reads this
    // form, so the two have to change together.
    EXPECT_EQ(t.Def(), "SET STATEMENT character_set_client = utf8mb3, collation_connection = utf8mb3_general_ci, "
                       "sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR CREATE DEFINER=`app`@`localhost` "
                       "TRIGGER TR BEFORE UPDATE ON T\r\n     FOR EACH ROW\r\nBEGIN END");
  }
  {
    TTrgData& t = Trigger(dbPostgreSQL, "t", "EXECUTE PROCEDURE f()");
    t.BefAft = TBefAftType::baAfter;
    t.InsUpdDel = {I::iudInsert, I::iudDelete};
    t.ForEachStatement = true;
    // PostgreSQL folds unquoted names to lower case, so TR needs quotes to keep its capitals while
    // t does not.
    EXPECT_EQ(t.Def(), "CREATE TRIGGER \"TR\"\r\n  AFTER INSERT OR DELETE\r\n  ON t\r\n  FOR EACH STATEMENT\r\n"
                       "EXECUTE PROCEDURE f()");
    // The schema is written only when there is one.
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER \"TR\" ON t");
    t.SetSchema("s");
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER \"TR\" ON s.t");
  }
  {
    // The same trigger is written in both forms of Sybase ASA, first with the full set of clauses.
    TTrgData& t = Trigger(dbSybaseASA, "T", "BEGIN END");
    t.SetOwnUser("DBA");
    t.BefAft = TBefAftType::baBefore;
    t.InsUpdDel = {I::iudUpdate};
    t.Flds.Add("A", nullptr);
    t.Flds.Add("B", nullptr);
    t.Position = 2;
    t.RefOld = "O";
    t.ForEachRow = true;
    EXPECT_EQ(t.Def(), "CREATE TRIGGER \r\nTR BEFORE UPDATE OF A, B ORDER 2 ON\r\nDBA.T\r\nREFERENCING OLD AS O\r\n"
                       "FOR EACH ROW\r\nBEGIN END");
    // The Transact-SQL form leaves out BEFORE, the column list, the order and the REFERENCING
    // clause, though all of these are still set on the object. It keeps the event as FOR UPDATE
    // and adds an AS.
    t.ASADialect = TASASQLDialect::asaTransactSQL;
    EXPECT_EQ(t.Def(), "CREATE TRIGGER \r\nTR ON DBA.T\r\n  FOR UPDATE\r\n  AS\r\nBEGIN END");
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER DBA.T.TR");
  }
}

TEST_F(Routines, TransactSQLTriggers) {
  {
    TTrgData& t = Trigger(dbMSSQL, "T", "BEGIN RETURN END");
    t.BefAft = TBefAftType::baAfter;
    t.InsUpdDel = {TInsUpdDelType::iudInsert, TInsUpdDelType::iudUpdate};
    t.NotForReplication = true;
    // The events are joined by commas here, not by OR as in Oracle and PostgreSQL. The body
    // carries no AS, so the head supplies it.
    EXPECT_EQ(t.Def(), "CREATE TRIGGER TR ON T\r\n AFTER INSERT, UPDATE\r\n NOT FOR REPLICATION\r\n AS\r\nBEGIN RETURN END");
    EXPECT_EQ(t.AlterDef(), "ALTER TRIGGER TR ON T\r\n AFTER INSERT, UPDATE\r\n NOT FOR REPLICATION\r\n AS\r\nBEGIN RETURN END");
    EXPECT_EQ(t.EmptyBody(), " declare @i integer;\r\nbegin set @i = 0; end");
    t.SetSchema("DBO");
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER DBO.TR");
    // Without a body the stored source text is returned as it is; the schema, the events and the
    // option set above are not worked into it.
    t.SetBody("");
    t.SetText("CREATE TRIGGER TR ON T FOR INSERT AS RETURN");
    EXPECT_EQ(t.Def(), t.Text());
  }
  {
    // A database trigger in SQL Server takes its event from EventType, and its DROP must repeat ON
    // DATABASE, because otherwise the server looks for a trigger on a table.
    TTrgData& t = Trigger(dbMSSQL, "DATABASE", "BEGIN RETURN END");
    t.BefAft = TBefAftType::baFor;
    t.EventType = "DROP_TABLE";
    EXPECT_EQ(t.Def(), "CREATE TRIGGER TR ON DATABASE\r\n FOR DROP_TABLE\r\n AS\r\nBEGIN RETURN END");
    EXPECT_EQ(t.DropDef(), "DROP TRIGGER TR ON DATABASE");
  }
  // Sybase ASE gets the InterBase/Firebird dummy body.
  EXPECT_EQ(Trigger(dbSybaseASE, "T", "").EmptyBody(), " AS Declare variable I integer;\r\nBEGIN I = 0; END");
}

// ---- procedures and functions ---------------------------------------------------------

TEST_F(Routines, FirebirdProcedureTexts) {
  TPrcData& p = Proc(dbInterBase, "P", "BEGIN\r\n  SUSPEND;\r\nEND");
  AddParam(p, false, "A", T::iftInteger);
  AddParam(p, true, "X", T::iftInteger);
  // The four texts combine two verbs with two bodies over one head. An ALTER whose head differed
  // from that of the CREATE would change the parameters along with the body.
  EXPECT_EQ(p.EmptyDef(), "CREATE PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\n BEGIN SUSPEND; END");
  EXPECT_EQ(p.Def(), "CREATE PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\nBEGIN\r\n  SUSPEND;\r\nEND");
  EXPECT_EQ(p.AlterDef(), "ALTER PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\nBEGIN\r\n  SUSPEND;\r\nEND");
  EXPECT_EQ(p.AlterEmptyDef(), "ALTER PROCEDURE P(A INTEGER)\r\n RETURNS(X INTEGER)\r\n AS\r\n BEGIN SUSPEND; END");
  EXPECT_EQ(p.DropDef(), "DROP PROCEDURE P");

  // Replaces the procedure behind p, which must not be used from here on.
  TPrcData& q = Proc(dbInterBase, "Q", "BEGIN END");
  EXPECT_EQ(q.EmptyDef(), "CREATE PROCEDURE Q AS\r\n BEGIN EXIT; END");
  q.Func = true;
  // The unnamed result gives RETURNS INTEGER without a name or parentheses, and the placeholder
  // becomes RETURN NULL, as a function must return something.
  AddParam(q, true, "", T::iftInteger);
  EXPECT_EQ(q.EmptyDef(), "CREATE FUNCTION Q RETURNS INTEGER\r\n AS\r\n BEGIN RETURN NULL; END");
  // An excluded routine yields empty texts, both to create and to drop it.
  q.CompExclude = true;
  EXPECT_EQ(q.EmptyDef(), "");
  EXPECT_EQ(q.DropDef(), "");
}

TEST_F(Routines, EmptyBodiesOfTheDialects) {
  // An Oracle routine keeps its header (parameters, RETURN clause, options)
  // in its body, and so in its empty body; what looks like AS or IS inside
  // parentheses, strings or comments does not end it.
  TPrcData& o = Proc(dbOracle, "F", "");
  o.Func = true;
  // With no body there is no header to keep, so the result starts at AS.
  EXPECT_EQ(o.EmptyBody(), "AS\r\nBEGIN RETURN NULL; END;");
  // The string 'is', the comment with "as" and the line comment with "is" are all passed over. The
  // IS after DETERMINISTIC ends the header; it becomes AS, and the declaration of x after it is
  // dropped with the old code.
  o.SetBody("(a IN NUMBER DEFAULT 'is', b t.c%TYPE /* as */) -- is\r\nRETURN NUMBER DETERMINISTIC IS\r\n"
            "  x NUMBER;\r\nBEGIN RETURN a; END;");
  EXPECT_EQ(o.EmptyBody(),
            "(a IN NUMBER DEFAULT 'is', b t.c%TYPE /* as */) -- is\r\nRETURN NUMBER DETERMINISTIC AS\r\n"
            "BEGIN RETURN NULL; END;");
  EXPECT_EQ(o.EmptyDef(), "CREATE OR REPLACE FUNCTION F\r\n" + o.EmptyBody());
  // Emptying twice must change nothing, which requires that the header is found again behind the
  // AS just written.
  o.SetBody(o.EmptyBody());
  EXPECT_EQ(o.Body(), o.EmptyBody()) << "the empty body is its own empty body";
  // Replaces the function behind o. A procedure returns no value, so its placeholder is NULL; and
  // not RETURN NULL;.
  TPrcData& op = Proc(dbOracle, "P", "AS\r\nBEGIN x; END;");
  EXPECT_EQ(op.EmptyDef(), "CREATE OR REPLACE PROCEDURE P\r\nAS\r\nBEGIN NULL; END;");
  EXPECT_EQ(Proc(dbMySQL, "P", "").EmptyBody(), " BEGIN END");
  EXPECT_EQ(Proc(dbSybaseASA, "P", "").EmptyBody(), " begin Return end");
  TPrcData& m = Proc(dbMSSQL, "F", "");
  EXPECT_EQ(m.EmptyBody(), "begin Return 0 end");
  // SQL Server does not convert the integer 0 to uniqueidentifier, so this result type needs Null
  // as its placeholder.
  AddParam(m, true, "", T::iftUniqueIdent);
  EXPECT_EQ(m.EmptyBody(), "begin Return Null end");
  // A function that returns a table must return a query. This takes precedence over the result
  // type set just before.
  m.ReturnsTable = true;
  EXPECT_EQ(m.EmptyBody(), "Return (select 0 as Result)");
}

TEST_F(Routines, PostgreSQLOverloadsKeysAndDollarQuotes) {
  TPrcData& p = Proc(dbPostgreSQL, "f", "BEGIN RETURN 1; END;");
  p.Func = true;
  p.Language = "plpgsql";
  p.RetValue = "integer";
  AddParam(p, false, "a", T::iftInteger, TParamInOutType::ioIn);
  // Has neither a name nor a direction, so the parameter list shows nothing but its type.
  AddParam(p, false, "", T::iftVarchar);
  // The key is made of the types without names or directions, since PostgreSQL tells overloads
  // apart by their argument types: f(integer) and f(integer, varchar) are two functions.
  EXPECT_EQ(p.ObjKeyDef(), "f(integer, varchar)");
  EXPECT_EQ(p.Def(), "CREATE FUNCTION f(IN a integer,\r\nvarchar)\r\nRETURNS integer\r\nAS $$BEGIN RETURN 1; END;$$\r\n"
                     "LANGUAGE 'plpgsql'");
  // No RETURNS in the DROP text; no schema prefix without a schema.
  EXPECT_EQ(p.DropDef(), "DROP FUNCTION f(IN a integer,\r\nvarchar)");
  p.SetSchema("s");
  EXPECT_EQ(p.ObjKeyDef(), "s.f(integer, varchar)");
  EXPECT_EQ(p.DropDef(), "DROP FUNCTION s.f(IN a integer,\r\nvarchar)");

  // A body that holds $$ (or ends in $) gets a tag it does not contain.
  p.SetBody("SELECT '$$'");
  // The alter text is CREATE OR REPLACE with the full head. The body contains $$, which would end
  // a plain dollar quote early, so $body$ is used.
  EXPECT_EQ(p.AlterDef(), "CREATE OR REPLACE FUNCTION s.f(IN a integer,\r\nvarchar)\r\nRETURNS integer\r\n"
                          "AS $body$SELECT '$$'$body$\r\nLANGUAGE 'plpgsql'");
  // Now both $$ and $body$ occur in the body, and a number is added to the tag: $body1$.
  p.SetBody("SELECT '$$' || '$body$'");
  EXPECT_NE(p.Def().find("AS $body1$SELECT '$$' || '$body$'$body1$"), std::string::npos);
  // Followed by a closing $$, the text would read x$$$. The quote would end at the first two
  // dollar signs, losing the last character of the body and leaving one sign over.
  p.SetBody("SELECT 1 AS x$");
  EXPECT_NE(p.Def().find("AS $body$SELECT 1 AS x$$body$"), std::string::npos);

  // Replaces the function behind p. For a routine in C the object file and the link symbol stand
  // where the body would be, each as a quoted string.
  TPrcData& c = Proc(dbPostgreSQL, "g", "");
  c.Language = "C";
  c.ObjFile = "libg";
  c.LinkSymbol = "g_sym";
  c.ProcStrict = true;
  c.Volatile = "IMMUTABLE";
  EXPECT_EQ(c.Def(), "CREATE PROCEDURE g()\r\nAS 'libg', 'g_sym'\r\nLANGUAGE 'C' IMMUTABLE STRICT");
}

TEST_F(Routines, TransactSQLProcedures) {
  // The body brings its own AS, and the text must still contain just one, placed after the WITH
  // clause.
  TPrcData& p = Proc(dbMSSQL, "P", "AS\r\nSELECT 1");
  p.Number = 2;
  p.ProcOption = "RECOMPILE";
  EXPECT_EQ(p.ObjKeyDef(), "P;2");
  EXPECT_EQ(p.Def(), "CREATE PROCEDURE P;2 \r\n WITH RECOMPILE\r\n AS\r\nSELECT 1");
  // When the body is a complete statement, only its first word is exchanged for ALTER. The number
  // and the option set above are not added to it.
  p.SetBody("create PROCEDURE P AS SELECT 1");
  EXPECT_EQ(p.AlterDef(), "ALTER PROCEDURE P AS SELECT 1");
  // The empty body carries no AS of its own.
  p.SetBody(p.EmptyBody());
  EXPECT_EQ(p.Def(), "CREATE PROCEDURE P;2 \r\n WITH RECOMPILE\r\n AS begin Return 0 end");
  p.SetSchema("DBO");
  // The number is left out, since SQL Server drops a group of numbered procedures as a whole.
  EXPECT_EQ(p.DropDef(), "DROP PROCEDURE DBO.P");
}

TEST_F(Routines, MySQLAndSybaseASAProcedures) {
  TPrcData& m = Proc(dbMySQL, "P", "BEGIN END");
  m.SetDescription("it's");
  // The clauses come in a fixed order, whatever the order given here. mpContainsSql leaves no
  // trace in the text; CONTAINS SQL is MySQL's default anyway.
  m.MySqlOptions = {TMySQLProcOptions::mpSqlSecurityDefiner, TMySQLProcOptions::mpContainsSql,
                    TMySQLProcOptions::mpDeterministic};
  // The quote in the comment is escaped with a backslash, where the Sybase ASA texts double it.
  EXPECT_EQ(m.Def(), "CREATE PROCEDURE P()\r\n     COMMENT 'it\\'s'\r\n     DETERMINISTIC\r\n"
                     "     SQL SECURITY DEFINER\r\nBEGIN END");
  EXPECT_EQ(m.DropDef(), "DROP PROCEDURE  IF EXISTS P");
  // Its parameters and result in MySQL's own types; the sql_mode it runs
  // under and its definer, for MariaDB in the statement itself, for MySQL 8
  // the session's.
  m.Func = true;
  // Clears the options and then the description, so that the function text below shows nothing but
  // types, mode and definer.
  m.MySqlOptions.Clear();
  m.SetDescription("");
  AddParam(m, false, "A", T::iftSmallInt, TParamInOutType::ioIn)->Unsigned = true;
  AddParam(m, true, "", T::iftDecimal)->Unsigned = true;
  m.MySQLContext.SqlMode = "STRICT_ALL_TABLES";
  m.MySQLContext.Definer = "`shop`@`%`";
  EXPECT_EQ(m.Def(), "SET STATEMENT sql_mode = 'STRICT_ALL_TABLES' FOR CREATE DEFINER=`shop`@`%` FUNCTION "
                     "P(IN A SMALLINT UNSIGNED)\r\nRETURNS DECIMAL UNSIGNED\r\nBEGIN END");
  // MySQL 8 does not know SET STATEMENT, so the mode disappears from the text although it is still
  // set on m. The definer stays, because it is part of the CREATE itself.
  model.MySQLServerOptions().MySQL8 = true;
  EXPECT_EQ(m.Def(), "CREATE DEFINER=`shop`@`%` FUNCTION P(IN A SMALLINT UNSIGNED)\r\nRETURNS DECIMAL UNSIGNED\r\n"
                     "BEGIN END");
  model.MySQLServerOptions().MySQL8 = false;
  // An empty mode is a value of its own and is written as sql_mode = ''. It differs from a mode
  // never set, as in the first text of this test, which writes no SET at all.
  m.MySQLContext.SqlMode = "";
  m.MySQLContext.Definer.clear();
  // The first 43 characters end within the word FUNCTION, just far enough to show that the DEFINER
  // clause is gone.
  EXPECT_EQ(m.Def().substr(0, 43), "SET STATEMENT sql_mode = '' FOR CREATE FUNC");

  // Replaces the routine behind m and switches the model to Sybase ASA. This form writes the
  // parentheses even when there are no parameters.
  TPrcData& a = Proc(dbSybaseASA, "P", "BEGIN END");
  EXPECT_EQ(a.Def(), "CREATE PROCEDURE DBA.P()\r\nBEGIN END");
  a.Func = true;
  AddParam(a, false, "X", T::iftInteger, TParamInOutType::ioIn);
  AddParam(a, true, "", T::iftInteger);
  EXPECT_EQ(a.Def(), "CREATE FUNCTION DBA.P(In X INTEGER)\r\nRETURNS INTEGER\r\nBEGIN END");
  // A parameter default is written in the form of the header.
  a.Params[0]->SetDefValue("7");
  EXPECT_EQ(a.Def(), "CREATE FUNCTION DBA.P(In X INTEGER DEFAULT 7)\r\nRETURNS INTEGER\r\nBEGIN END");

  // The Transact-SQL form: "@" parameters, "=" defaults, OUTPUT, AS.
  TPrcData& t = Proc(dbSybaseASA, "Q", "SELECT @a");
  t.ASADialect = TASASQLDialect::asaTransactSQL;
  // Without parameters the Transact-SQL form has no parentheses, and AS stands on a line of its
  // own.
  EXPECT_EQ(t.Def(), "CREATE PROCEDURE DBA.Q\r\nAS\r\nSELECT @a");
  AddParam(t, false, "@a", T::iftInteger);
  AddParam(t, false, "@b", T::iftInteger, TParamInOutType::ioOut);
  t.Params[0]->SetDefValue("0");
  EXPECT_EQ(t.Def(), "CREATE PROCEDURE DBA.Q @a INTEGER = 0,\r\n@b INTEGER OUTPUT\r\nAS\r\nSELECT @a");
  EXPECT_EQ(t.AlterDef(), "ALTER PROCEDURE DBA.Q @a INTEGER = 0,\r\n@b INTEGER OUTPUT\r\nAS\r\nSELECT @a");
  // As a function the same routine puts its parameters in parentheses; as a procedure it lists
  // them bare.
  t.Func = true;
  AddParam(t, true, "", T::iftInteger);
  EXPECT_EQ(t.Def(),
            "CREATE FUNCTION DBA.Q(@a INTEGER = 0,\r\n@b INTEGER OUTPUT)\r\nRETURNS INTEGER\r\nAS\r\nSELECT @a");
}

TEST_F(Routines, OracleMemberRoutine) {
  model.SetDatabaseType(dbOracle);
  // Built on the stack, as the fixture has no helper for member routines. The model is a fixture
  // member and outlives it.
  TMemberPrcData m(&model);
  m.SetObjName("AREA");
  m.Func = true;
  // The parameters are one ready-made string here, not a list of fields as in TPrcData, and go
  // into the text unchanged.
  m.Params = "(SELF IN T)";
  m.ProcDirective.Overriding = true;
  auto r = std::make_unique<TFldData>(&model, &m);
  r->FieldType = T::iftNumber;
  m.Returns.Add("", std::move(r));
  // There is no CREATE, because such a declaration stands inside that of its object type.
  EXPECT_EQ(m.Def(), "   OVERRIDING MEMBER FUNCTION AREA(SELF IN T) RETURN NUMBER");
}

// ---- views --------------------------------------------------------------------------------

TEST_F(Routines, ViewTextsOfTheDialects) {
  TViwData& v = View(dbInterBase, "SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(v.Def(), "CREATE VIEW V\r\n AS \r\nSELECT 1 FROM RDB$DATABASE");
  // Adding columns brings in the list in parentheses. Only the names are written, so null fields
  // will do.
  v.Flds.Add("A", nullptr);
  v.Flds.Add("B", nullptr);
  EXPECT_EQ(v.Def(), "CREATE VIEW V(\r\nA,\r\nB)\r\n AS \r\nSELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(v.DropDef(), "DROP VIEW V");
  // Exclusion empties the DROP text, so an excluded view is not dropped.
  v.CompExclude = true;
  EXPECT_EQ(v.DropDef(), "");

  TViwData& m = View(dbMSSQL, "SELECT 1 AS A");
  m.WithSchemaBinding = true;
  m.WithViewMetadata = true;
  EXPECT_EQ(m.Def(), "CREATE VIEW V\r\n  WITH SCHEMABINDING, VIEW_METADATA\r\n AS \r\nSELECT 1 AS A");
  // As with the SQL Server trigger above, an empty body makes Def return the stored source text,
  // without the two WITH options.
  m.SetBody("");
  m.SetText("create view V as select 1 as A");
  EXPECT_EQ(m.Def(), m.Text());

  TViwData& my = View(dbMySQL, "SELECT 1");
  my.Algorithm = "MERGE";
  my.Definer = "`root`@`localhost`";
  my.SqlSecurity = "INVOKER";
  // The three attributes must stand between CREATE and VIEW in this order, as MySQL's grammar
  // fixes it.
  EXPECT_EQ(my.Def(), "CREATE ALGORITHM=MERGE DEFINER=`root`@`localhost` SQL SECURITY INVOKER VIEW V\r\n AS \r\nSELECT 1");

  TViwData& o = View(dbOracle, "SELECT 1 AS ID FROM DUAL");
  o.Force = true;
  // With a type name the view becomes an object view, whose rows need an identifier; ObjIdentFlds
  // supplies the columns for it.
  o.OfType = "T_OBJ";
  o.ObjIdentFlds = {"ID"};
  EXPECT_EQ(o.Def(), "CREATE OR REPLACE VIEW V OF T_OBJ\r\n   WITH OBJECT IDENTIFIER(ID)\r\n   AS \r\nSELECT 1 AS ID FROM DUAL");
}

TEST_F(Routines, PostgreSQLViewTextsCompareWithoutWhiteSpaceRuns) {
  // Line breaks and runs of blanks count as one blank, so both sides read "SELECT a FROM t". The
  // comparer relies on this rule to leave such views alone.
  EXPECT_TRUE(SameViewDefinition("SELECT a\r\n  FROM t", "SELECT  a\nFROM t", dbPostgreSQL));
  // The same two strings are different for Firebird, which keeps the source of a view as it was
  // typed.
  EXPECT_FALSE(SameViewDefinition("SELECT a\r\n  FROM t", "SELECT  a\nFROM t", dbInterBase));
  // A changed column name is still a difference; spacing alone is forgiven.
  EXPECT_FALSE(SameViewDefinition("SELECT a FROM t", "SELECT b FROM t", dbPostgreSQL));
}

}  // namespace
}  // namespace qor
