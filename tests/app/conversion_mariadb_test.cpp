// Scripts of every other dialect converted into an empty MariaDB database:
// the update is applied by the mariadb client, and the master compared with
// the live database again finds nothing. Each type keeps its values (or a
// warning names the change), defaults stay expressions, and the values a
// target held before the conversion read back unchanged.
#include <gtest/gtest.h>

#include "ScenarioRunner.h"
#include "mariadb_harness.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kIntoMariaDBData = std::string(SORVANE_TEST_DATA) + "/conversion/";

struct TIntoMariaDB {
  std::string Name;
  int MasterType;  // the type box's index of the master's dialect
  std::string Master;
  std::vector<std::string> Written{};  // texts of the update
  std::vector<std::string> Warned{};   // texts of the run's messages
};

class ConvertIntoMariaDB : public testutil::MariaDBSorvaneTest {
 protected:
  ConvertIntoMariaDB() : MariaDBSorvaneTest("sorvane-conv-my") {}

  // A new empty database, with its alias.
  std::string EmptyDatabase(const std::string& aName, const std::string& aScript = "") {
    const std::string db = Build(aName, aScript);
    WriteAliases({db});
    return db;
  }
  // The program on the master script against the live database; the
  // update script in aUpdate, the messages returned.
  std::string Compare(int aMasterType, const std::string& aDb, const std::string& aOut, std::string* aUpdate) {
    run.WriteSettings("[Database]\nDatabaseTypeM=" + std::to_string(aMasterType) + "\nDatabaseTypeT=2\n");
    const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:" + aDb, "-r:" + aOut});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    if (aUpdate) *aUpdate = run.Read(aOut);
    return r.Err;
  }
  // The case's master made in an empty database, compared again.
  void IntoEmpty(const TIntoMariaDB& c) {
    SCOPED_TRACE(c.Name);
    run.WriteFile("master.sql", c.Master);
    const std::string db = EmptyDatabase("conv");
    std::string update;
    const std::string messages = Compare(c.MasterType, db, "update.sql", &update);
    for (const std::string& text : c.Written) EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
    for (const std::string& text : c.Warned)
      EXPECT_NE(messages.find(text), std::string::npos) << text << "\n" << messages;
    const RunResult r = server->Run(run.dir, db, run.Path("update.sql"));
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    std::string again;
    const std::string second = Compare(c.MasterType, db, "again.sql", &again);
    EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again << update;
  }
  // The case's master made by the program's own executor (-u) in another
  // empty database, compared again.
  void ByProgramIntoEmpty(const TIntoMariaDB& c) {
    SCOPED_TRACE(c.Name + " by the program");
    run.WriteFile("master.sql", c.Master);
    const std::string db = EmptyDatabase("convu");
    run.WriteSettings("[Database]\nDatabaseTypeM=" + std::to_string(c.MasterType) + "\nDatabaseTypeT=2\n");
    const RunResult u = run.Sorvane({"-m:master.sql", "-tdb:" + db, "-u", "-r:executed.sql"});
    EXPECT_NE(u.Err.find("< Script executed successfully! >"), std::string::npos) << u.Err << run.Read("executed.sql");
    std::string again;
    const std::string second = Compare(c.MasterType, db, "again-u.sql", &again);
    EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again;
  }
};

}  // namespace

// A type of each reader into MariaDB: the widest exact number for one of no
// precision, moments without their zone named, unsigned and bit types kept
// whole, blobs and texts in a MySQL type that holds them, counters as
// AUTO_INCREMENT, defaults as expressions, reserved words quoted.
TEST_F(ConvertIntoMariaDB, EachSourceTypeIsMadeAndComparesEqual) {
  const TIntoMariaDB cases[] = {
      {"PostgreSQL", 5,
       "CREATE SEQUENCE public.s START 1;\n"
       "CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');\n"
       "CREATE TABLE public.t (\n"
       "  id serial PRIMARY KEY, big bigserial, amount numeric, price numeric(12,2) DEFAULT 0,\n"
       "  at timestamptz DEFAULT now(), tt timetz, \"select\" integer, key varchar(10),\n"
       "  flag boolean DEFAULT false, b8 bit(8), arr integer[], m money, data bytea, iv interval,\n"
       "  u uuid, j jsonb, ip inet, md public.mood DEFAULT 'ok', vc varchar, who text DEFAULT CURRENT_USER,\n"
       "  n integer DEFAULT nextval('public.s'::regclass), f real, d double precision,\n"
       "  note character varying(20) DEFAULT 'x'::character varying,\n"
       "  CONSTRAINT t_price CHECK (price >= (0)::numeric AND note <> ''::character varying),\n"
       "  CONSTRAINT t_arr CHECK (arr <> '{}'::integer[]));\n"
       "CREATE INDEX ix_lower ON public.t (lower(key));\n"
       "CREATE VIEW public.v AS SELECT id FROM public.t;\n",
       {"`amount` DECIMAL(65,30)", "`at` DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)", "`select` INTEGER",
        "`key` VARCHAR(10)", "`flag` TINYINT(1) DEFAULT 0", "`b8` BIT(8)", "`m` DECIMAL(19,2)", "`u` CHAR(36)",
        "`md` ENUM('sad', 'ok', 'happy') DEFAULT 'ok'", "`who` LONGTEXT DEFAULT current_user()",
        "`id` INTEGER NOT NULL AUTO_INCREMENT", "`f` FLOAT", "`note` VARCHAR(20) DEFAULT 'x'",
        "CHECK(price >= 0 AND note <> '')"},
       {"Column t.amount: NUMERIC without precision becomes DECIMAL(65,30)",
        "Column t.at: TIMESTAMP WITH TIME ZONE becomes DATETIME", "Column t.tt: TIME WITH TIME ZONE becomes TIME",
        "Column t.arr: the array of INTEGER becomes LONGTEXT", "View public.v is left out",
        "Sequence public.s is left out", "Index public.ix_lower of t is left out",
        "Column t.n: its counter is not carried", "Check public.t_arr of t is left out of the conversion to MySQL"}},
      {"Oracle", 3,
       "CREATE TABLE ITEMS (ID NUMBER(10) NOT NULL, AMOUNT NUMBER, PRICE NUMBER(12,2) DEFAULT 0,\n"
       "  NAME VARCHAR2(100) NOT NULL, NNAME NVARCHAR2(50), NOTE CLOB, NNOTE NCLOB, DATA BLOB, RAWV RAW(16),\n"
       "  BD BINARY_DOUBLE, BF BINARY_FLOAT, MADE DATE DEFAULT SYSDATE, STAMP TIMESTAMP(6) DEFAULT SYSTIMESTAMP,\n"
       "  ZONED TIMESTAMP WITH TIME ZONE, F FLOAT, CONSTRAINT PK_ITEMS PRIMARY KEY (ID));\n",
       {"AMOUNT DECIMAL(65,30)", "NOTE LONGTEXT", "DATA LONGBLOB", "RAWV VARBINARY(16)", "BD DOUBLE",
        "MADE DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP", "ZONED DATETIME(6)", "STAMP DATETIME(6)", "F DOUBLE"},
       {"Column items.ZONED: TIMESTAMP WITH TIME ZONE becomes DATETIME"}},
      {"DB2", 6,
       "CREATE TABLE ITEMS (ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY,\n"
       "  CODE CHAR(8) FOR BIT DATA, HASH VARCHAR(32) FOR BIT DATA, DOC BLOB(2M), SMALLDOC BLOB(10K),\n"
       "  TXT CLOB(1M), G GRAPHIC(10), VG VARGRAPHIC(40), DF DECFLOAT(34), AMOUNT DECIMAL(31,8),\n"
       "  MADE TIMESTAMP NOT NULL DEFAULT CURRENT TIMESTAMP, WHO VARCHAR(128) DEFAULT USER,\n"
       "  WHO2 VARCHAR(128) WITH DEFAULT CURRENT USER, PRIMARY KEY (ID));\n",
       {"ID INTEGER NOT NULL AUTO_INCREMENT", "WHO VARCHAR(128) DEFAULT current_user()",
        "WHO2 VARCHAR(128) DEFAULT current_user()", "CODE BINARY(8)", "HASH VARBINARY(32)", "DOC MEDIUMBLOB",
        "SMALLDOC BLOB", "TXT MEDIUMTEXT", "DF DECIMAL(65,30)", "MADE TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)"},
       {"Column items.DF: DECFLOAT without precision becomes DECIMAL(65,30)"}},
      {"MS SQL Server", 4,
       "CREATE TABLE dbo.Items (Id int IDENTITY(1,1) NOT NULL, Name nvarchar(100) NOT NULL,\n"
       "  Active bit NOT NULL DEFAULT ((1)), Price money, Small smallmoney,\n"
       "  Made datetime NOT NULL DEFAULT (getdate()), Seen datetimeoffset(7), Total AS (Price * 2),\n"
       "  Note nvarchar(max), CONSTRAINT PK_Items PRIMARY KEY (Id))\nGO\n"
       "CREATE INDEX IX_Items_Active ON dbo.Items (Name) WHERE Active = 1\nGO\n"
       "CREATE UNIQUE INDEX UX_Items_Name ON dbo.Items (Name) WHERE Active = 1\nGO\n"
       "CREATE INDEX IX_Items_Cover ON dbo.Items (Name) INCLUDE (price, ACTIVE)\nGO\n",
       {"ID INT", "KEY IX_ITEMS_COVER (NAME)", "PRICE DECIMAL(19,4)", "SMALL DECIMAL(10,4)", "MADE DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3)",
        "SEEN DATETIME(6)"},
       {"is left out of the conversion to MySQL: it is computed as (Price * 2)",
        "Column items.SEEN: 7 fractional digits of a second become 6",
        "Column items.SEEN: DATETIMEOFFSET becomes DATETIME",
        "UX_ITEMS_NAME of ITEMS is left out of the conversion to MySQL: its condition WHERE Active = 1",
        "IX_ITEMS_ACTIVE of ITEMS: its condition WHERE Active = 1 is not carried; it covers every row",
        "IX_ITEMS_COVER of ITEMS: its INCLUDE columns are not carried"}},
      {"Firebird", 0,
       "SET SQL DIALECT 3;\nCREATE GENERATOR GEN_ITEMS;\n"
       "CREATE TABLE ITEMS (ID INTEGER NOT NULL, WHO VARCHAR(31) DEFAULT CURRENT_USER,\n"
       "  MADE TIMESTAMP DEFAULT CURRENT_TIMESTAMP, PRICE NUMERIC(18,4), QTY INTEGER,\n"
       "  TOTAL COMPUTED BY (PRICE * QTY), NOTE BLOB SUB_TYPE 1, CONSTRAINT PK_ITEMS PRIMARY KEY (ID));\n"
       "CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER REFERENCES ITEMS (ID));\n",
       {"WHO VARCHAR(31) DEFAULT current_user()", "KEY ITEM_ID (ITEM_ID)"},
       {"Sequence GEN_ITEMS is left out of the conversion to MySQL"}},
  };
  for (const TIntoMariaDB& c : cases) IntoEmpty(c);
}

// The PostgreSQL schemas of applications convert into MariaDB as shipped,
// made by the mariadb client and by the program's own executor.
TEST_F(ConvertIntoMariaDB, AnApplicationsPostgreSQLSchemaConvertsAsShipped) {
  const TIntoMariaDB cases[] = {
      {"project board", 5, ReadFile(kIntoMariaDBData + "board-pg.sql"),
       {"`key` VARCHAR(20)", "`select` INTEGER", "`role` ENUM('app-user', 'app-manager', 'app-admin')",
        "`id` BIGINT NOT NULL AUTO_INCREMENT"},
       {"View public.open_tasks is left out"}},
      // A unique key is the unique index MySQL keeps, an unnamed one named
      // after its first column.
      {"webmail", 5, ReadFile(kIntoMariaDBData + "roundcube-pg.sql"),
       {"`user_id` INTEGER NOT NULL AUTO_INCREMENT", "UNIQUE KEY `users_username_key` (`username`, `mail_host`)",
        "UNIQUE KEY `user_id` (`user_id`, `language`)", "`reply-to` VARCHAR(128)",
        "`created` DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)", "`preferences` LONGTEXT NOT NULL DEFAULT ''"},
       {"Sequence public.users_seq is left out", "Column users.created: TIMESTAMP WITH TIME ZONE becomes DATETIME",
        "Column session.changed: the default current_timestamp is left out"}},
  };
  for (const TIntoMariaDB& c : cases) {
    IntoEmpty(c);
    ByProgramIntoEmpty(c);
  }
}

// pg_dump's --quote-all-identifiers form, as pg_dump 15 wrote it of a live
// database: "text", "date" and "bytea" are the built-in types, "now"() the
// current moment, "nextval"('"public"."s"'::"regclass") a counter.
TEST_F(ConvertIntoMariaDB, APostgreSQLDumpOfQuotedNamesConverts) {
  IntoEmpty({"quoted dump", 5, ReadFile(kIntoMariaDBData + "quoted-pg.sql"),
             {"`note` LONGTEXT,", "`day` DATE DEFAULT curdate()", "`data` LONGBLOB", "`price` DECIMAL(19,2)",
              "`made` TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)", "`level` ENUM('low', 'high') DEFAULT 'low'",
              "`id` INTEGER NOT NULL AUTO_INCREMENT", "`select` INTEGER", "`key` VARCHAR(10)", "`who` LONGTEXT"},
             {"Column items.tags: the array of TEXT becomes LONGTEXT", "Sequence public.s is left out",
              "Column items.code: its counter is not carried"}});
}

// Rows a target held before the conversion read back unchanged where the
// converted type holds them; where it does not, the statement is counted
// among those that destroy data.
TEST_F(ConvertIntoMariaDB, ValuesOfTheTargetAreKeptOrTheChangeCounted) {
  const std::string db = EmptyDatabase(
      "held", "CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, amount DECIMAL(20,6), cut DECIMAL(30,10));\n"
              "INSERT INTO t VALUES (1, 1234.567891, 0.5), (2, 0.5, 1234.567891);\n");
  // An exact number of no precision widens the column; a narrower one cuts.
  run.WriteFile("master.sql", "CREATE TABLE public.t (id integer NOT NULL PRIMARY KEY, amount numeric, "
                              "cut numeric(10,0));\n");
  std::string update;
  const std::string messages = Compare(5, db, "update.sql", &update);
  EXPECT_NE(update.find("`amount` DECIMAL(65,30)"), std::string::npos) << update;
  EXPECT_NE(messages.find("The update script holds 1 statement that destroys data"), std::string::npos) << messages;
  const RunResult r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(Query(db, "SELECT id, amount FROM t ORDER BY id"),
            "1\t1234.567891000000000000000000000000\n2\t0.500000000000000000000000000000\n");
  std::string again;
  const std::string second = Compare(5, db, "again.sql", &again);
  EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again;
}

// A column of no precision in the master against a target column that
// already holds its values: the target's own type stays where it holds
// every value of the widest exact type, and a column the conversion would
// narrow is counted among the statements that destroy data.
TEST_F(ConvertIntoMariaDB, ATargetColumnIsNeverNarrowedUncounted) {
  const std::string db = EmptyDatabase(
      "own", "CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, same DECIMAL(65,30), fine DECIMAL(65,35));\n"
             "INSERT INTO t VALUES (1, 1234.5, 0.12345678901234567890123456789012345);\n");
  run.WriteFile("master.sql", "CREATE TABLE public.t (id integer NOT NULL PRIMARY KEY, same numeric, fine numeric);\n");
  std::string update;
  const std::string messages = Compare(5, db, "update.sql", &update);
  EXPECT_EQ(update.find("`same`"), std::string::npos) << update;
  EXPECT_NE(messages.find("The update script holds 1 statement that destroys data"), std::string::npos) << messages;
  const RunResult r = server->Run(run.dir, db, run.Path("update.sql"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(Query(db, "SELECT same FROM t"), "1234.500000000000000000000000000000\n");
  std::string again;
  const std::string second = Compare(5, db, "again.sql", &again);
  EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again;
}
