// Scripts of every other dialect converted into an empty Firebird 3
// database: the update is applied by isql-fb as written (stopping at the
// first error), or by the program itself (-u), and the master compared with
// the live database again finds nothing. Each type becomes one Firebird 3 takes, keeping its values or a
// warning names the change; defaults stay expressions; counters become
// identity columns that go on from the values a target holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"

using testutil::ReadFile;
using testutil::RunResult;

namespace {

// Ends in a slash, so that a file name can be appended as it is.
const std::string kIntoFirebirdData = std::string(SORVANE_TEST_DATA) + "/conversion/";

// One master script and what its conversion has to show. Written and Warned are looked up as
// substrings, so their order and the text around them are free, and an empty list checks nothing:
// the Sybase ASA case expects no particular warning, yet its update must still apply and compare
// equal.
struct TIntoFirebird {
  std::string Name;
  int MasterType;  // the type box's index of the master's dialect
  std::string Master;
  // A comma at the end of a text pins the end of the type: "pic" BLOB, would not match a BLOB
  // followed by SUB_TYPE 1.
  std::vector<std::string> Written{};  // texts of the update
  std::vector<std::string> Warned{};   // texts of the run's messages
};

// The tests share one run directory, where files are overwritten by name, and one alias, T. The
// order of calls matters: Database creates the file and points T at it, master.sql is written,
// CompareWith produces the update, Apply runs it, and a second CompareWith reads the changed
// database back.
class ConvertIntoFirebird : public testutil::FirebirdSorvaneTest {
 protected:
  ConvertIntoFirebird() : FirebirdSorvaneTest("sorvane-conv-fb") {}

  // A new database of Unicode texts made by isql-fb from aScript, with the alias T.
  std::string Database(const std::string& aName, const std::string& aScript = "") {
    // The path is returned because Apply and Query open the file directly, while the program
    // reaches it through the alias.
    const std::string db = run.Path(aName + ".fdb");
    // CREATE DATABASE also connects isql-fb to the new database, so aScript runs inside it. The
    // closing COMMIT covers inserted rows; table definitions commit themselves under isql's
    // default AUTODDL. With UTF8 as the default, text columns of another character set have to
    // name it, as the expected CHARACTER SET WIN1252 does.
    run.WriteFile(aName + "-build.sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n" +
                                            aScript + "COMMIT;\n");
    // With -b the tool stops at the first error and reports it in the exit code, so a broken build
    // script is noticed here and not in a later comparison.
    const RunResult r = Isql({"-q", "-b", "-i", aName + "-build.sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // T now means this database for the program runs that follow. A test with two databases can
    // still open the earlier one by its path.
    run.WriteAliases({testutil::FirebirdAlias("T", db)});
    return db;
  }
  // The program on the master script against the live database T; the
  // update script in aUpdate, the messages returned.
  std::string CompareWith(int aMasterType, const std::string& aOut, std::string* aUpdate) {
    // Target type 0 is InterBase/Firebird. The settings stay in the run directory after the call,
    // and the -u run in IntoEmpty, which writes none itself, depends on them.
    run.WriteSettings("[Database]\nDatabaseTypeM=" + std::to_string(aMasterType) + "\nDatabaseTypeT=0\n");
    const RunResult r = run.Sorvane({"-m:master.sql", "-tdb:T", "-r:" + aOut});
    // The same exit code is expected whether or not differences are found, so callers tell the two
    // apart by the text of the messages.
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    // Pass null to skip reading the script when the messages are enough.
    if (aUpdate) *aUpdate = run.Read(aOut);
    return r.Err;
  }
  // isql-fb runs the written script on aDb and stops at its first error.
  RunResult Apply(const std::string& aDb, const std::string& aScript) {
    // aScript is the name of a file in the run directory, whereas Query takes the SQL text itself.
    return Isql({"-q", "-b", "-user", "SYSDBA", "-i", aScript, aDb});
  }
  RunResult Query(const std::string& aDb, const std::string& aSql) {
    // SET LIST ON prints each column on a line of its own, the padded name before the value; the
    // tests compare that output literally. aSql has to bring its own semicolons. There is no -b
    // here and the exit code is left to the caller, so a failed statement shows as output that
    // differs from the expected text.
    run.WriteFile("query.sql", "SET LIST ON;\n" + aSql + "\n");
    return Isql({"-q", "-user", "SYSDBA", "-i", "query.sql", aDb});
  }
  // Takes one case through both ways of applying an update, each on its own empty database. n
  // keeps the file names apart: case 2 uses conv2.fdb for isql-fb and conv2u.fdb for the program's
  // executor. The function returns void, which the ASSERT inside it needs.
  void IntoEmpty(const TIntoFirebird& c, int n) {
    SCOPED_TRACE(c.Name);
    // This one file is the master of the four program runs below.
    run.WriteFile("master.sql", c.Master);
    const std::string db = Database("conv" + std::to_string(n));
    std::string update;
    const std::string messages = CompareWith(c.MasterType, "update.sql", &update);
    // A missing text does not end the case, so the same run still shows whether the server accepts
    // the script.
    for (const std::string& text : c.Written) EXPECT_NE(update.find(text), std::string::npos) << text << "\n" << update;
    for (const std::string& text : c.Warned)
      EXPECT_NE(messages.find(text), std::string::npos) << text << "\n" << messages;
    // The script goes to the server unedited, so a type or default Firebird does not take fails
    // here even if the texts looked for above were found.
    const RunResult r = Apply(db, "update.sql");
    // Fatal, because comparing a half-updated database would only bury the server's error under
    // differences. It leaves this function, not the test, and the loop of the caller goes on with
    // the next case.
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    std::string again;
    // The target is now read from the server's own catalog, so this checks that a converted type,
    // once stored and read back, still equals what the master converts to. A mismatch would make
    // the same change come up at each comparison.
    const std::string second = CompareWith(c.MasterType, "again.sql", &again);
    EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again << update;
    // The program's own executor (-u) on another empty database.
    Database("conv" + std::to_string(n) + "u");
    // T already points at the second, still empty database; on the first one nothing would be left
    // to execute. Success is read from the message, as the exit code is not checked.
    const RunResult u = run.Sorvane({"-m:master.sql", "-tdb:T", "-u", "-r:executed.sql"});
    EXPECT_NE(u.Err.find("< Script executed successfully! >"), std::string::npos) << u.Err << run.Read("executed.sql");
    // The message above says that the statements ran; this comparison shows that they left the
    // same structure as isql-fb did. It overwrites again, which is no longer needed from the first
    // round.
    const std::string third = CompareWith(c.MasterType, "again-u.sql", &again);
    EXPECT_NE(third.find(testutil::kNoDifferenceSaid), std::string::npos) << third << again;
  }
};

}  // namespace

// A type of each reader into Firebird 3: texts and blobs as BLOBs of their
// kind, unsigned integers one wider, enums a text with a check over the
// labels, moments without their zone named, exact numbers past 18 digits
// named, counters as identity columns, defaults as Firebird's expressions.
TEST_F(ConvertIntoFirebird, EachSourceTypeIsMadeAndComparesEqual) {
  // The position of a case gives its database number, and the queries after the loop open conv2
  // (PostgreSQL) and conv5 (MS SQL Server), so a case inserted earlier shifts them. Some results
  // come from limits: 10000 characters of four bytes are 40000 bytes, too many for a VARCHAR, so
  // wide becomes a BLOB, while wide1 with one byte each stays. Of two names equal in their first
  // 31 bytes, the second is cut to 29 and gets _1.
  const TIntoFirebird cases[] = {
      {"MySQL", 2,
       "CREATE TABLE `users` (`id` int(10) unsigned NOT NULL AUTO_INCREMENT, `tiny` tinyint(3) unsigned DEFAULT '0',\n"
       "  `mi` mediumint(9) DEFAULT NULL, `mu` mediumint unsigned, `yr` year(4) DEFAULT NULL, `notes` mediumtext,\n"
       "  `t2` tinytext, `lt` longtext, `pic` longblob, `mb` mediumblob, `tb` tinyblob, `bl` blob,\n"
       "  `kind` enum('a','b','c') NOT NULL DEFAULT 'a', `tags` set('x','y') DEFAULT NULL, `f` float DEFAULT NULL,\n"
       "  `d` double DEFAULT NULL, `active` tinyint(1) NOT NULL DEFAULT '1', `price` decimal(20,4) DEFAULT NULL,\n"
       "  `big` bigint unsigned, `small` decimal(10,2) DEFAULT '0.00', `latin` varchar(10) CHARACTER SET latin1,\n"
       "  `updated` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
       "  `made` datetime DEFAULT CURRENT_TIMESTAMP, `day` date, `at` time,\n"
       "  `name` varchar(100) CHARACTER SET utf8mb4 NOT NULL, `code` char(3) CHARACTER SET utf8mb3,\n"
       "  `a_column_name_that_is_longer_than_thirty_one` int, `a_column_name_that_is_longer_than_thirty_two` int,\n"
       "  `b8` bit(8) DEFAULT b'101', `b40` bit(40), `wide` varchar(10000),\n"
       "  `wide1` varchar(10000) CHARACTER SET latin1,\n"
       "  PRIMARY KEY (`id`), UNIQUE KEY `uq_name` (`name`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n",
       {"\"id\" BIGINT GENERATED BY DEFAULT AS IDENTITY", "\"tiny\" SMALLINT DEFAULT 0", "\"mu\" INTEGER,",
        "\"notes\" BLOB SUB_TYPE 1", "\"pic\" BLOB,", "\"kind\" VARCHAR(1) DEFAULT 'a' NOT NULL",
        "CHECK(\"kind\" IN ('a', 'b', 'c'))", "\"tags\" VARCHAR(5)", "\"price\" DECIMAL(18,4)",
        "\"big\" BIGINT,", "\"name\" VARCHAR(100) NOT NULL", "\"latin\" VARCHAR(10) CHARACTER SET WIN1252",
        "\"updated\" TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL", "\"a_column_name_that_is_longer_th\" INTEGER",
        "\"a_column_name_that_is_longer__1\" INTEGER", "\"b8\" SMALLINT DEFAULT 5", "\"b40\" BIGINT",
        "\"wide\" BLOB SUB_TYPE 1", "\"wide1\" VARCHAR(10000) CHARACTER SET WIN1252"},
       {"Column users.price: DECIMAL(20,4) becomes DECIMAL(18,4): the server keeps 18 digits",
        "Column users.big: BIGINT UNSIGNED becomes BIGINT: values above 9223372036854775807 do not fit",
        "Column users.updated: ON UPDATE CURRENT_TIMESTAMP is not carried",
        "Column users.a_column_name_that_is_longer_than_thirty_one is named a_column_name_that_is_longer_th in the "
        "target: its names hold 31 bytes at most",
        "Column users.a_column_name_that_is_longer_than_thirty_two is named a_column_name_that_is_longer__1"}},
      {"PostgreSQL", 5,
       "CREATE SEQUENCE public.s START 1;\n"
       "CREATE SEQUENCE public.a_sequence_name_longer_than_31_bytes START 100 INCREMENT 10;\n"
       "CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');\n"
       "CREATE TABLE public.t (\n"
       "  id serial PRIMARY KEY, big bigserial, amount numeric, price numeric(12,2) DEFAULT 0,\n"
       "  at timestamptz DEFAULT now(), tt timetz, \"select\" integer, key varchar(10),\n"
       "  flag boolean DEFAULT false, yes boolean NOT NULL DEFAULT true, arr integer[], m money, data bytea,\n"
       "  iv interval, u uuid, j jsonb, js json, ip inet, md public.mood DEFAULT 'ok', vc varchar,\n"
       "  who text DEFAULT CURRENT_USER, n integer DEFAULT nextval('public.s'::regclass), f real,\n"
       "  d double precision, ts timestamp DEFAULT CURRENT_TIMESTAMP,\n"
       "  note character varying(20) DEFAULT 'x'::character varying);\n"
       "CREATE TABLE public.u (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, t_id integer\n"
       "  REFERENCES public.t (id));\n"
       "CREATE VIEW public.v AS SELECT id FROM public.t;\n"
       "CREATE TABLE public.x (id integer NOT NULL, name text);\n"
       "CREATE SEQUENCE public.x_id_seq START WITH 500;\n"
       "ALTER SEQUENCE public.x_id_seq OWNED BY public.x.id;\n"
       "ALTER TABLE ONLY public.x ALTER COLUMN id SET DEFAULT nextval('public.x_id_seq'::regclass);\n"
       "CREATE TABLE public.w (id integer NOT NULL, name text);\n"
       "CREATE SEQUENCE public.w_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1;\n"
       "ALTER SEQUENCE public.w_id_seq OWNED BY public.w.id;\n"
       "ALTER TABLE ONLY public.w ALTER COLUMN id SET DEFAULT nextval('public.w_id_seq'::regclass);\n",
       {"CREATE DOMAIN \"mood\" AS VARCHAR(5) CHECK(VALUE IN ('sad', 'ok', 'happy'))",
        "\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY", "\"big\" BIGINT GENERATED BY DEFAULT AS IDENTITY",
        "\"amount\" DOUBLE PRECISION", "\"flag\" BOOLEAN DEFAULT FALSE", "\"yes\" BOOLEAN DEFAULT TRUE NOT NULL",
        "\"select\" INTEGER", "\"key\" VARCHAR(10)", "\"u\" CHAR(36)", "\"j\" BLOB SUB_TYPE 1",
        "\"at\" TIMESTAMP DEFAULT CURRENT_TIMESTAMP", "\"who\" BLOB SUB_TYPE 1 DEFAULT CURRENT_USER",
        "\"data\" BLOB,", "\"m\" NUMERIC(18,2)", "\"md\" \"mood\" DEFAULT 'ok'", "\"vc\" BLOB SUB_TYPE 1",
        "\"n\" INTEGER GENERATED BY DEFAULT AS IDENTITY", "CREATE SEQUENCE \"s\" START WITH 0 INCREMENT BY 1",
        "CREATE SEQUENCE \"a_sequence_name_longer_than_31_\" START WITH 90 INCREMENT BY 10",
        "CREATE TABLE \"w\"(\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY",
        "CREATE TABLE \"x\"(\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 499)"},
       {"Column t.amount: NUMERIC without precision becomes DOUBLE PRECISION",
        "Column t.at: TIMESTAMP WITH TIME ZONE becomes TIMESTAMP: Firebird 3 keeps no time zone",
        "Column t.tt: TIME WITH TIME ZONE becomes TIME", "Column t.arr: the array of INTEGER becomes BLOB SUB_TYPE 1",
        "Column t.iv: an interval becomes VARCHAR(100)", "Column t.ts: 6 fractional digits of a second become 4",
        "View public.v is left out of the conversion to Firebird",
        "Column t.n: counts with an identity of its own in place of the sequence public.s",
        "Sequence public.x_id_seq is left out of the conversion to Firebird: its column"}},
      {"Oracle", 3,
       "CREATE TABLE ITEMS (ID NUMBER(10) NOT NULL, AMOUNT NUMBER, PRICE NUMBER(12,2) DEFAULT 0,\n"
       "  NAME VARCHAR2(100) NOT NULL, NNAME NVARCHAR2(50), NOTE CLOB, NNOTE NCLOB, DATA BLOB, RAWV RAW(16),\n"
       "  BD BINARY_DOUBLE, BF BINARY_FLOAT, MADE DATE DEFAULT SYSDATE, STAMP TIMESTAMP(6) DEFAULT SYSTIMESTAMP,\n"
       "  ZONED TIMESTAMP WITH TIME ZONE, F FLOAT, WHO VARCHAR2(30) DEFAULT USER,\n"
       "  CONSTRAINT PK_ITEMS PRIMARY KEY (ID));\n",
       {"ID NUMERIC(10) NOT NULL", "AMOUNT DOUBLE PRECISION", "NOTE BLOB SUB_TYPE 1", "DATA BLOB,",
        "RAWV VARCHAR(16) CHARACTER SET OCTETS", "BD DOUBLE PRECISION", "MADE TIMESTAMP DEFAULT CURRENT_TIMESTAMP",
        "NAME VARCHAR(100) NOT NULL", "WHO VARCHAR(30) DEFAULT CURRENT_USER", "F DOUBLE PRECISION"},
       {"Column ITEMS.ZONED: TIMESTAMP WITH TIME ZONE becomes TIMESTAMP",
        "Column ITEMS.AMOUNT: NUMBER without precision becomes DOUBLE PRECISION"}},
      {"DB2", 6,
       "CREATE TABLE ITEMS (ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY,\n"
       "  CODE CHAR(8) FOR BIT DATA, HASH VARCHAR(32) FOR BIT DATA, DOC BLOB(2M), TXT CLOB(1M), G GRAPHIC(10),\n"
       "  VG VARGRAPHIC(40), DF DECFLOAT(34), AMOUNT DECIMAL(31,8), SMALLER DECIMAL(9,2),\n"
       "  MADE TIMESTAMP NOT NULL DEFAULT CURRENT TIMESTAMP, PRIMARY KEY (ID));\n",
       {"ID INTEGER GENERATED BY DEFAULT AS IDENTITY", "CODE CHAR(8) CHARACTER SET OCTETS",
        "HASH VARCHAR(32) CHARACTER SET OCTETS", "DOC BLOB,", "TXT BLOB SUB_TYPE 1", "DF DOUBLE PRECISION",
        "MADE TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL", "SMALLER DECIMAL(9,2)"},
       {"Column ITEMS.DF: DECFLOAT(34) becomes DOUBLE PRECISION",
        "Column ITEMS.AMOUNT: DECIMAL(31,8) becomes DECIMAL(18,8)"}},
      {"MS SQL Server", 4,
       "CREATE TABLE dbo.Items (Id int IDENTITY(1,1) NOT NULL, Name nvarchar(100) NOT NULL,\n"
       "  Active bit NOT NULL DEFAULT ((1)), Price money, Small smallmoney, Qty int DEFAULT ('0'),\n"
       "  Made datetime NOT NULL DEFAULT (getdate()), Seen datetimeoffset(7), Total AS (Price * 2),\n"
       "  Note nvarchar(max), Guid uniqueidentifier DEFAULT (newid()), CONSTRAINT PK_Items PRIMARY KEY (Id))\nGO\n"
       "CREATE TABLE dbo.Logs (Id bigint IDENTITY(1000,1) NOT NULL PRIMARY KEY, Said nvarchar(200))\nGO\n",
       {"ID INTEGER GENERATED BY DEFAULT AS IDENTITY", "NOTE BLOB SUB_TYPE 1", "SEEN TIMESTAMP", "PRICE NUMERIC(18,4)",
        "ACTIVE SMALLINT DEFAULT 1 NOT NULL", "MADE TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL", "GUID VARCHAR(38)",
        "ID BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 999)", "QTY INTEGER DEFAULT 0,"},
       {"Column ITEMS.SEEN: DATETIMEOFFSET becomes TIMESTAMP: Firebird 3 keeps no time zone",
        "Column ITEMS.TOTAL is left out of the conversion to Firebird"}},
      {"Sybase ASA", 1,
       "CREATE TABLE DBA.items (id integer NOT NULL DEFAULT AUTOINCREMENT, name varchar(40) NOT NULL,\n"
       "  note long varchar, pic long binary, made timestamp DEFAULT CURRENT TIMESTAMP, PRIMARY KEY (id));\n",
       {"\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY", "\"note\" BLOB SUB_TYPE 1", "\"pic\" BLOB,",
        "\"made\" TIMESTAMP DEFAULT CURRENT_TIMESTAMP"},
       {}},
  };
  // Firebird 3 adds the increment before it gives the first value, so the expected start is the
  // master's less one step: START 100 INCREMENT 10 becomes START WITH 90 INCREMENT BY 10, and 500
  // becomes 499. A counter from 1 in steps of 1 needs no START WITH. The queries below read the
  // values to prove it.
  int n = 0;
  // n is raised before the call, so the first case is conv1.
  for (const TIntoFirebird& c : cases) IntoEmpty(c, ++n);
  // The sequences give first what they gave on the master's server.
  EXPECT_EQ(Query(run.Path("conv2.fdb"), "SELECT NEXT VALUE FOR \"s\" AS S, NEXT VALUE FOR "
                                         "\"a_sequence_name_longer_than_31_\" AS L FROM RDB$DATABASE;")
                .Out,
            "\nS                               1\nL                               100\n\n\n");
  // An identity gives first what its counter gave on the master's server.
  EXPECT_EQ(Query(run.Path("conv2.fdb"), "INSERT INTO \"x\" (\"name\") VALUES ('a') RETURNING \"id\";").Out,
            "\nid                              500\n\n\n");
  // IDENTITY(1000,1) was written as START WITH 999, and the first row gets 1000. The names are
  // unquoted here because names from MS SQL Server arrive in upper case, while those from
  // PostgreSQL keep their lower case and need quotes.
  EXPECT_EQ(Query(run.Path("conv5.fdb"), "INSERT INTO LOGS (SAID) VALUES ('a') RETURNING ID;").Out,
            "\nID                              1000\n\n\n");
}

// The MySQL and the PostgreSQL schemas of applications convert into
// Firebird as shipped.
TEST_F(ConvertIntoFirebird, AnApplicationsSchemasConvertAsShipped) {
  // Whole schemas bring clashes that single types do not. Index names are unique within a Firebird
  // database but only within a table on MySQL, so the second changed_index becomes
  // changed_index_1. The 33 characters of contactgroupmembers_contact_index are cut to 31. The
  // length of an enum's text is that of its longest label: app-manager gives VARCHAR(11).
  const TIntoFirebird cases[] = {
      {"project board, MySQL", 2, ReadFile(kIntoFirebirdData + "board-mysql.sql"),
       {"\"id\" BIGINT GENERATED BY DEFAULT AS IDENTITY", "\"key\" VARCHAR(20)",
        "CHECK(\"role\" IN ('app-user', 'app-manager', 'app-admin'))",
        "\"date_creation\" TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL"},
       {}},
      {"project board, PostgreSQL", 5, ReadFile(kIntoFirebirdData + "board-pg.sql"),
       {"CREATE DOMAIN \"user_role\" AS VARCHAR(11) CHECK(VALUE IN ('app-user', 'app-manager', 'app-admin'))",
        "\"role\" \"user_role\" DEFAULT 'app-user' NOT NULL", "\"is_admin\" BOOLEAN DEFAULT FALSE NOT NULL",
        "\"select\" INTEGER", "\"budget\" DOUBLE PRECISION"},
       {"View public.open_tasks is left out of the conversion to Firebird",
        "Index public.tasks_open_idx of tasks: its condition WHERE",
        "Column projects.budget: NUMERIC without precision"}},
      {"webmail, MySQL", 2, ReadFile(kIntoFirebirdData + "roundcube-mysql.sql"),
       {"\"contact_id\" BIGINT GENERATED BY DEFAULT AS IDENTITY", "\"cache_key\" VARCHAR(128) CHARACTER SET ASCII NOT NULL",
        "\"created\" TIMESTAMP DEFAULT '1000-01-01 00:00:00' NOT NULL"},
       {"Index changed_index is named changed_index_1 in the target: changed_index is already in use",
        "Index contactgroupmembers_contact_index is named contactgroupmembers_contact_ind in the target"}},
      {"webmail, PostgreSQL", 5, ReadFile(kIntoFirebirdData + "roundcube-pg.sql"),
       {"\"user_id\" INTEGER GENERATED BY DEFAULT AS IDENTITY", "\"reply-to\" VARCHAR(128)",
        "ALTER TABLE \"searches\" ADD CONSTRAINT \"searches_user_id_key\" UNIQUE (\"user_id\", \"type\", \"name\")"},
       {"Column users.user_id: counts with an identity of its own in place of the sequence users_seq",
        "Column users.created: TIMESTAMP WITH TIME ZONE becomes TIMESTAMP"}},
  };
  int n = 0;
  // A schema that fails to apply ends its own case, and the remaining ones still run.
  for (const TIntoFirebird& c : cases) IntoEmpty(c, ++n);
}

// An older converted version holding rows, updated from the newer master:
// the rows read back unchanged, and the identity goes on from where the
// application left it (an update never restarts it).
TEST_F(ConvertIntoFirebird, RowsOfAnOlderVersionAreKeptAndTheCounterGoesOn) {
  // The inserts name no id, so the identity itself hands out 1 and 2 and stands at 2 when the
  // update comes. The first row fills each column, with four fractional digits in made, the finest
  // a Firebird TIMESTAMP keeps; the second leaves made null.
  const std::string db =
      Database("held", "CREATE TABLE \"items\" (\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n"
                       "  \"name\" VARCHAR(20), \"price\" DECIMAL(10,2), \"made\" TIMESTAMP);\n"
                       "INSERT INTO \"items\" (\"name\", \"price\", \"made\") VALUES ('one', 1234.56, "
                       "'2024-02-29 17:45:01.1234');\n"
                       "INSERT INTO \"items\" (\"name\", \"price\") VALUES ('two', 0.5);\n");
  // Against the held table, name and price grow while note and active are new. active is the
  // delicate one: it is NOT NULL and joins a table with rows, which therefore need its default.
  run.WriteFile("master.sql", "CREATE TABLE `items` (`id` int NOT NULL AUTO_INCREMENT, `name` varchar(50),\n"
                              "  `price` decimal(12,2), `made` datetime, `note` mediumtext,\n"
                              "  `active` tinyint(1) NOT NULL DEFAULT '1', PRIMARY KEY (`id`)) ENGINE=InnoDB;\n");
  std::string update;
  const std::string messages = CompareWith(2, "update.sql", &update);
  // Going from DECIMAL(10,2) to DECIMAL(12,2) keeps the scale and adds two whole digits, so no
  // stored value can suffer and the count has to stay at 0.
  EXPECT_NE(messages.find("The update script holds 0 statements that destroy data."), std::string::npos) << messages;
  // The update runs on the database that holds the rows, not on an empty copy.
  const RunResult r = Apply(db, "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // The insert leaves out id, so the counter has to supply it. Had the update restarted the
  // identity, the row would get 1 and break the primary key. Insert and select share one script,
  // so the select sees the new row.
  const RunResult rows = Query(db, "INSERT INTO \"items\" (\"name\") VALUES ('new');\n"
                                   "SELECT \"id\", \"name\", \"price\", \"made\", \"active\" FROM \"items\" "
                                   "ORDER BY 1;");
  // The old rows show 1 in active although they were stored before the column existed, and the new
  // row gets the same default. 0.5 prints as 0.50 because the scale is 2, and ORDER BY 1 fixes the
  // order of the rows.
  EXPECT_EQ(rows.Out,
            "\nid                              1\nname                            one\n"
            "price                           1234.56\n"
            "made                            2024-02-29 17:45:01.1234\nactive                          1\n"
            "\nid                              2\nname                            two\n"
            "price                           0.50\n"
            "made                            <null>\nactive                          1\n"
            "\nid                              3\nname                            new\n"
            "price                           <null>\n"
            "made                            <null>\nactive                          1\n\n\n")
      << rows.Err << update;
  // By now the identity has counted to 3 while the master states no start value; the comparison
  // must not take that progress for a difference.
  std::string again;
  const std::string second = CompareWith(2, "again.sql", &again);
  EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again << update;
}

// A column that holds values already cannot become an identity column on
// Firebird 3: the update says so and leaves the column and its rows as they are.
TEST_F(ConvertIntoFirebird, AColumnHoldingValuesIsNotMadeACounterInSilence) {
  // The id is a plain INTEGER with a value set by hand, so there is no counter in the target that
  // could go on from 41.
  const std::string db = Database("plain", "CREATE TABLE \"items\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "
                                           "\"name\" VARCHAR(20));\n"
                                           "INSERT INTO \"items\" VALUES (41, 'forty-one');\n");
  // The columns and the key match the table above; AUTO_INCREMENT is what the target lacks.
  run.WriteFile("master.sql", "CREATE TABLE `items` (`id` int NOT NULL AUTO_INCREMENT, `name` varchar(20),\n"
                              "  PRIMARY KEY (`id`)) ENGINE=InnoDB;\n");
  std::string update;
  const std::string messages = CompareWith(2, "update.sql", &update);
  // The notice is looked for in the update script, not in the messages, so that whoever applies
  // the script later also reads it.
  EXPECT_NE(update.find("the column is an identity column in the master; the server cannot make an existing column "
                        "one"),
            std::string::npos)
      << update;
  // Dropping the column and adding it again as an identity would lose the 41; a count of 0 rules
  // out that such a way was taken and reported as destructive.
  EXPECT_NE(messages.find("The update script holds 0 statements that destroy data."), std::string::npos) << messages;
  // The notice must not be something the server tries to run: with -b an error in the script would
  // end in a failing exit code.
  const RunResult r = Apply(db, "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // The row is unchanged, id included. No second comparison follows, unlike in the other tests,
  // because the missing identity is still a difference.
  EXPECT_EQ(Query(db, "SELECT \"id\", \"name\" FROM \"items\";").Out,
            "\nid                              41\nname                            forty-one\n\n\n");
}

// Where the converted type holds fewer digits than the target's column, the
// statement that changes the values already there is counted among those
// that destroy data; a column that holds them all keeps them.
TEST_F(ConvertIntoFirebird, AChangeOfTheTargetsValuesIsCounted) {
  // The value of amount uses its six decimals and ts has a time of day, so the narrower types of
  // the master change both of them visibly.
  const std::string db =
      Database("held", "CREATE TABLE \"t\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"amount\" DECIMAL(18,6), "
                       "\"v\" VARCHAR(10), \"ts\" TIMESTAMP);\n"
                       "INSERT INTO \"t\" VALUES (1, 1234.567891, 'abc', '2024-01-01 10:00:00');\n");
  // numeric(30,4) exceeds the 18 digits of Firebird 3 and turns into NUMERIC(18,4), two decimals
  // fewer than the target has. ts loses its time as a date. v grows from 10 to 40 characters and
  // serves as the column that must not be counted.
  run.WriteFile("master.sql", "CREATE TABLE public.t (id integer NOT NULL PRIMARY KEY, amount numeric(30,4), "
                              "v varchar(40), ts date);\n");
  std::string update;
  const std::string messages = CompareWith(5, "update.sql", &update);
  // The first text tells of the master's type being narrowed in the conversion, the next two of
  // values in the target. The total follows the latter: amount and ts make 2.
  for (const char* text :
       {"Column t.amount: NUMERIC(30,4) becomes NUMERIC(18,4): the server keeps 18 digits",
        "Column \"t\".\"amount\" changes from DECIMAL(18,6) to NUMERIC(18,4): values may be cut or lost",
        "Column \"t\".\"ts\" changes from TIMESTAMP to DATE: values may be cut or lost",
        "The update script holds 2 statements that destroy data (see the warnings)."})
    EXPECT_NE(messages.find(text), std::string::npos) << text << "\n" << messages;
  // The warnings do not hold the statements back. Both changes are in the script and are carried
  // out here.
  const RunResult r = Apply(db, "update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
  // 1234.567891 comes back as 1234.5679, rounded to four decimals and not cut to 1234.5678. The
  // date has lost its 10:00:00, and abc is as it was.
  EXPECT_EQ(Query(db, "SELECT \"amount\", \"v\", \"ts\" FROM \"t\";").Out,
            "\namount                          1234.5679\nv                               abc\n"
            "ts                              2024-01-01\n\n\n");
  std::string again;
  // The live NUMERIC(18,4) has to equal the master's numeric(30,4), so the comparison must use the
  // converted type; with the declared one, the column would differ forever.
  const std::string second = CompareWith(5, "again.sql", &again);
  EXPECT_NE(second.find(testutil::kNoDifferenceSaid), std::string::npos) << second << again << update;
}
