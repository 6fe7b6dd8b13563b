// Scripts of every other dialect converted into an empty PostgreSQL
// database: the update is applied by psql in one transaction, and the master
// compared with the live database again finds nothing. Each type keeps its
// values (or a warning names the change), moments keep their zone, counters
// become serials, and a change of values already in the target is counted.
#include <gtest/gtest.h>

#include "ScenarioRunner.h"
#include "postgres_harness.h"
#include "model/base/qorUtils.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

const std::string kIntoPostgresData = std::string(SORVANE_TEST_DATA) + "/conversion/";

struct TIntoPostgres {
  std::string Name;
  int MasterType;  // the type box's index of the master's dialect
  std::string Master;
  std::vector<std::string> Written{};  // texts of the update
  std::vector<std::string> Warned{};   // texts of the run's messages
};

class ConvertIntoPostgres : public testutil::PostgresSorvaneTest {
 protected:
  ConvertIntoPostgres() : PostgresSorvaneTest("sorvane-conv-pg") {}

  // A new database made from aScript, with the alias T.
  void Database(const std::string& aDb, const std::string& aScript = "SELECT 1;\n") {
    Build(aDb, aScript);
    run.WriteAliases({Alias("T", aDb)});
  }
  // The program on the master script against the live database T; the
  // update script in aUpdate, the messages returned.
  std::string CompareWith(int aMasterType, const std::string& aOut, std::string* aUpdate) {
    run.WriteSettings("[Database]\nDatabaseTypeM=" + std::to_string(aMasterType) + "\nDatabaseTypeT=5\n");
    const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:" + aOut});
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    if (aUpdate) *aUpdate = run.Read(aOut);
    return r.Err;
  }
  void IntoEmpty(const TIntoPostgres& c, int n) {
    SCOPED_TRACE(c.Name);
    run.WriteFile("master.sql", c.Master);
    const std::string db = "conv" + std::to_string(n);
    Database(db);
    std::string update;
    const std::string messages = CompareWith(c.MasterType, "update.sql", &update);
    for (const std::string& text : c.Written) EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
    for (const std::string& text : c.Warned)
      EXPECT_NE(messages.find(text), std::string::npos) << text << "\n" << messages;
    const RunResult r = PsqlOnce(db, "update.sql");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    std::string again;
    CompareWith(c.MasterType, "again.sql", &again);
    EXPECT_EQ(again, "") << update;
  }
  // The case's master made by the program's own executor (-u) in another
  // empty database, compared again.
  void ByProgramIntoEmpty(const TIntoPostgres& c, int n) {
    SCOPED_TRACE(c.Name + " by the program");
    run.WriteFile("master.sql", c.Master);
    Database("conv" + std::to_string(n) + "u");
    run.WriteSettings("[Database]\nDatabaseTypeM=" + std::to_string(c.MasterType) + "\nDatabaseTypeT=5\n");
    const RunResult u = run.Sorvane({"-m:master.sql", "-tdb:T", "-u", "-r:executed.sql"});
    EXPECT_NE(u.Err.find("< Script executed successfully! >"), std::string::npos) << u.Err << run.Read("executed.sql");
    std::string again;
    CompareWith(c.MasterType, "again-u.sql", &again);
    EXPECT_EQ(again, "") << run.Read("executed.sql");
  }
};

}  // namespace

// A type of each reader into PostgreSQL: MySQL's unsigned types one wider,
// its texts and blobs text and bytea, its ENUM an enum type, its counters
// serials, its float a real; Oracle's moments with their zone and its DATE
// to the second; the defaults as PostgreSQL's expressions.
TEST_F(ConvertIntoPostgres, EachSourceTypeIsMadeAndComparesEqual) {
  const TIntoPostgres cases[] = {
      {"MySQL", 2,
       "CREATE TABLE `users` (`id` int(10) unsigned NOT NULL AUTO_INCREMENT, `tiny` tinyint(3) unsigned DEFAULT '0',\n"
       "  `mi` mediumint(9) DEFAULT NULL, `yr` year(4) DEFAULT NULL, `notes` mediumtext, `t2` tinytext,\n"
       "  `pic` longblob, `mb` mediumblob, `tb` tinyblob, `kind` enum('a','b','c') NOT NULL DEFAULT 'a',\n"
       "  `tags` set('x','y') DEFAULT NULL, `f` float DEFAULT NULL, `d` double DEFAULT NULL, `b8` bit(8) DEFAULT NULL,\n"
       "  `active` tinyint(1) NOT NULL DEFAULT '1', `price` decimal(20,4) DEFAULT NULL,\n"
       "  `updated` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
       "  `name` varchar(100) NOT NULL, `full_name` varchar(201) GENERATED ALWAYS AS (concat(`name`,' x')) VIRTUAL,\n"
       "  PRIMARY KEY (`id`), UNIQUE KEY `uq_name` (`name`), FULLTEXT KEY `ft_notes` (`notes`)) ENGINE=InnoDB;\n",
       {"id bigserial not null", "tiny smallint default 0", "notes text", "pic bytea",
        "kind public.users_kind not null default 'a'", "f real", "b8 bit(8)", "price numeric(20,4)",
        "updated timestamp not null default current_timestamp"},
       {"Index ft_notes of users is left out", "Column users.tags: SET becomes text",
        "Column users.updated: ON UPDATE CURRENT_TIMESTAMP is not carried",
        "Column users.full_name: its computation"}},
      {"Oracle", 3,
       "CREATE TABLE ITEMS (ID NUMBER(10) NOT NULL, AMOUNT NUMBER, NAME VARCHAR2(100) NOT NULL, NOTE CLOB,\n"
       "  NNOTE NCLOB, DATA BLOB, RAWV RAW(16), BD BINARY_DOUBLE, BF BINARY_FLOAT, MADE DATE DEFAULT SYSDATE,\n"
       "  STAMP TIMESTAMP(6) DEFAULT SYSTIMESTAMP, ZONED TIMESTAMP WITH TIME ZONE,\n"
       "  CONSTRAINT PK_ITEMS PRIMARY KEY (ID));\n",
       {"amount numeric,", "note text", "rawv bytea", "bd double precision", "bf real",
        "made timestamp(0) default current_timestamp", "zoned timestamp with time zone"}},
      {"DB2", 6,
       "CREATE TABLE ITEMS (ID INTEGER NOT NULL, CODE CHAR(8) FOR BIT DATA, DOC BLOB(2M), TXT CLOB(1M),\n"
       "  G GRAPHIC(10), VG VARGRAPHIC(40), DF DECFLOAT(34), MADE TIMESTAMP NOT NULL DEFAULT CURRENT TIMESTAMP,\n"
       "  WHO VARCHAR(128) DEFAULT USER, PRIMARY KEY (ID));\n",
       {"who varchar(128) default CURRENT_USER", "code bytea", "doc bytea", "txt text", "g char(10)", "vg varchar(40)", "df numeric",
        "made timestamp not null default current_timestamp"}},
      {"MS SQL Server", 4,
       "CREATE TABLE dbo.Items (Id int IDENTITY(1,1) NOT NULL, Name nvarchar(100) NOT NULL,\n"
       "  Active bit NOT NULL DEFAULT ((1)), Price money, Seen datetimeoffset(7), Total AS (Price * 2),\n"
       "  CONSTRAINT PK_Items PRIMARY KEY (Id))\nGO\n"
       "CREATE UNIQUE INDEX UX_Items_Name ON dbo.Items (Name) WHERE Active = 1 AND [Price] > 0\nGO\n"
       "CREATE INDEX IX_Items_Active ON dbo.Items (Name) WHERE Active = 1\nGO\n"
       "CREATE UNIQUE INDEX UX_Items_Seen ON dbo.Items (Seen) WHERE YEAR(Seen) > 2000\nGO\n"
       "CREATE INDEX IX_Items_Cover ON dbo.Items (Name) INCLUDE (price, ACTIVE)\nGO\n",
       {"id serial not null", "active boolean not null default true", "price numeric(19,4)",
        "seen timestamp with time zone", "WHERE active = true AND price > 0", "WHERE active = true",
        "INCLUDE (price, active)"},
       {"is left out of the conversion to PostgreSQL: it is computed as (Price * 2)",
        "UX_ITEMS_SEEN of ITEMS is left out of the conversion to PostgreSQL"}},
  };
  int n = 0;
  for (const TIntoPostgres& c : cases) IntoEmpty(c, ++n);
}

// The MySQL schemas of applications convert into PostgreSQL as shipped, made
// by psql and by the program's own executor.
TEST_F(ConvertIntoPostgres, AnApplicationsMySQLSchemaConvertsAsShipped) {
  const TIntoPostgres cases[] = {
      {"project board", 2, ReadFile(kIntoPostgresData + "board-mysql.sql"),
       {"id bigserial not null", "key varchar(20)", "public.users_role"},
       {"Index tasks_search_idx of tasks is left out"}},
      // Index names, a table's own in MySQL, share the schema in PostgreSQL.
      {"webmail", 2, ReadFile(kIntoPostgresData + "roundcube-mysql.sql"),
       {"user_id bigserial not null", "uid bigint not null default 0", "\"reply-to\" varchar(128)",
        "created timestamp not null default '1000-01-01 00:00:00'",
        "CREATE UNIQUE INDEX username ON public.users(username, mail_host)",
        "CREATE INDEX cache_messages_changed_index ON public.cache_messages(changed)"}},
  };
  int n = 0;
  for (const TIntoPostgres& c : cases) {
    IntoEmpty(c, ++n);
    ByProgramIntoEmpty(c, n);
  }
}

// A target made before from Oracle's TIMESTAMP WITH TIME ZONE as a plain
// timestamp, holding rows: the update gives the column its zone back, which
// changes the values by the session's zone, and says so in its count.
TEST_F(ConvertIntoPostgres, AZoneGivenBackIsCountedAmongTheChangesOfValues) {
  Database("zoned", "CREATE TABLE public.items (id integer NOT NULL PRIMARY KEY, zoned timestamp);\n"
                    "INSERT INTO public.items VALUES (1, '2024-05-01 12:45:00');\n");
  run.WriteFile("master.sql", "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, ZONED TIMESTAMP WITH TIME ZONE);\n");
  std::string update;
  const std::string messages = CompareWith(3, "update.sql", &update);
  EXPECT_NE(update.find("zoned TYPE timestamp with time zone"), std::string::npos) << update;
  EXPECT_NE(messages.find("The update script holds 1 statement that destroys data"), std::string::npos) << messages;
}

// pg_dump's --quote-all-identifiers form ("text", "public"."mood",
// "nextval"('"public"."s"'::"regclass")), as pg_dump 15 wrote it of a live
// database, read as the server reads it: the dump made into a database
// compares equal with it.
TEST_F(ConvertIntoPostgres, AQuotedDumpComparesEqualWithItsDatabase) {
  const std::string dump = ReadFile(kIntoPostgresData + "quoted-pg.sql");
  Database("quoted", dump);
  run.WriteFile("master.sql", dump);
  std::string again;
  CompareWith(5, "again.sql", &again);
  EXPECT_EQ(again, "");
}

// A target that counts with serials (a default nextval on a sequence the
// column owns), holding rows, against MySQL's AUTO_INCREMENT: the update
// keeps the default and the sequence, so that a new row goes on counting.
TEST_F(ConvertIntoPostgres, ATargetsSerialKeepsItsSequenceAndPosition) {
  Database("counted", "CREATE TABLE public.t (id serial PRIMARY KEY, name varchar(20));\n"
                      "CREATE TABLE public.u (id serial PRIMARY KEY, name varchar(20));\n"
                      "INSERT INTO public.t (name) VALUES ('a'), ('b'), ('c');\n"
                      "INSERT INTO public.u (name) VALUES ('a'), ('b');\n");
  // u's counter is wider in the master: the column widens, its sequence stays.
  run.WriteFile("master.sql", "CREATE TABLE `t` (`id` int(11) NOT NULL AUTO_INCREMENT,\n"
                              "  `name` varchar(20) DEFAULT NULL, PRIMARY KEY (`id`)) ENGINE=InnoDB;\n"
                              "CREATE TABLE `u` (`id` bigint(20) NOT NULL AUTO_INCREMENT,\n"
                              "  `name` varchar(20) DEFAULT NULL, PRIMARY KEY (`id`)) ENGINE=InnoDB;\n");
  std::string update;
  CompareWith(2, "update.sql", &update);
  EXPECT_EQ(update.find("DROP"), std::string::npos) << update;
  const RunResult r = PsqlOnce("counted", "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  EXPECT_EQ(Query("counted", "INSERT INTO public.t (name) VALUES ('d') RETURNING id"), "4\n");
  EXPECT_EQ(Query("counted", "INSERT INTO public.u (name) VALUES ('c') RETURNING id"), "3\n");
  std::string again;
  CompareWith(2, "again.sql", &again);
  EXPECT_EQ(again, "") << update;
}
