// MySQL migration-style scripts against the MariaDB server of the test
// program: a script that renames tables and indexes, replaces a table with
// CREATE OR REPLACE, drops and makes one again, and alters columns with IF
// [NOT] EXISTS or a list equals the database the mariadb client builds from
// it, both ways round, and a database built from a plain script of its end
// state needs no update.
#include <gtest/gtest.h>

#include <string>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"

namespace {

class MariaDBScriptMigrations : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBScriptMigrations() : MariaDBScenarioTest("sorvane-mymigrscripts") {}
};

TEST_F(MariaDBScriptMigrations, ScriptEqualsTheDatabaseTheClientBuildsFromIt) {
  const testutil::TScenario c{
      .Name = "renames, a replaced table, a table made again and columns IF [NOT] EXISTS",
      .Master = "CREATE TABLE a (id int NOT NULL, PRIMARY KEY (id));\n"
                "CREATE TABLE b (id int NOT NULL, a_id int, KEY k (a_id),\n"
                "  CONSTRAINT fk FOREIGN KEY (a_id) REFERENCES a (id));\n"
                "RENAME TABLE a TO a2, b TO b2;\n"
                "ALTER TABLE a2 RENAME TO a3;\n"
                "CREATE TABLE t (id int, x int);\n"
                "CREATE OR REPLACE TABLE t (id int, y int, z int);\n"
                "CREATE TABLE u (id int);\n"
                "DROP TABLE u;\n"
                "CREATE TABLE u (id int, w int);\n"
                "CREATE TABLE `text` (id int NOT NULL, gone int, PRIMARY KEY (id));\n"
                "ALTER TABLE text ADD COLUMN IF NOT EXISTS id int;\n"
                "ALTER TABLE text ADD COLUMN IF NOT EXISTS c varchar(10);\n"
                "ALTER TABLE text MODIFY COLUMN IF EXISTS c varchar(20);\n"
                "ALTER TABLE text DROP COLUMN IF EXISTS gone;\n"
                "ALTER TABLE text ADD COLUMN (d int, e int);\n"
                "CREATE TABLE k (id int NOT NULL, a int, b int, PRIMARY KEY (id), KEY ka (a), UNIQUE KEY ub (b),\n"
                "  CONSTRAINT uc UNIQUE (a, b));\n"
                "ALTER TABLE k RENAME INDEX ka TO ka2;\n"
                "ALTER TABLE k RENAME KEY ub TO ub2, RENAME INDEX uc TO uc2;\n",
      .Target = "CREATE TABLE a3 (id int NOT NULL, PRIMARY KEY (id));\n"
                "CREATE TABLE b2 (id int NOT NULL, a_id int, KEY k (a_id),\n"
                "  CONSTRAINT fk FOREIGN KEY (a_id) REFERENCES a3 (id));\n"
                "CREATE TABLE t (id int, y int, z int);\n"
                "CREATE TABLE u (id int, w int);\n"
                "CREATE TABLE `text` (id int NOT NULL, c varchar(20), d int, e int, PRIMARY KEY (id));\n"
                "CREATE TABLE k (id int NOT NULL, a int, b int, PRIMARY KEY (id), KEY ka2 (a), UNIQUE KEY ub2 (b),\n"
                "  UNIQUE KEY uc2 (a, b));\n",
      .Update = ""};
  scenarios.Live(c, 1);
}

// A key part's prefix as long as its column is stored without it.
TEST_F(MariaDBScriptMigrations, APrefixAsLongAsItsColumnIsNoDifference) {
  scenarios.Live({.Name = "prefix of a whole column",
                  .Master = "CREATE TABLE p (id int NOT NULL, k varchar(255), c char(10), b varbinary(20),\n"
                            "  PRIMARY KEY (id), KEY ik (k(255)), KEY ic (c(10), b(20)), KEY ip (k(20)));\n",
                  .Target = "CREATE TABLE p (id int NOT NULL, k varchar(255), c char(10), b varbinary(20),\n"
                            "  PRIMARY KEY (id), KEY ik (k), KEY ic (c, b), KEY ip (k(20)));\n",
                  .Update = ""},
                 2);
}

// The server keeps a BINARY(n) column's string default padded with zero
// bytes to n ('' is n of them), a hexadecimal default (0x41, as MySQL 8
// writes it, or x'41') as its bytes, a table's CHAR in character set binary as
// BINARY, and CHAR or BINARY without a length as one long: a script that
// writes them plainly is no difference, and Compare & Update leaves none.
TEST_F(MariaDBScriptMigrations, PaddedBinaryDefaultsAreNoDifference) {
  const testutil::TScenario c{
      .Name = "binary defaults",
      .Master = "CREATE TABLE b (id int, a binary(4) DEFAULT '', s binary(3) DEFAULT 'a', e binary DEFAULT '',\n"
                "  c char(4) CHARACTER SET binary DEFAULT '', v varbinary(4) DEFAULT '', f binary(3) DEFAULT 'abc',\n"
                "  q binary(2) DEFAULT '''', g char DEFAULT 'x', h binary(2) DEFAULT 0x41, x varbinary(4) DEFAULT 0x4142,\n"
                "  y varbinary(2) DEFAULT x'0a0B', n int);\n"
                "CREATE TABLE u (c char(5) DEFAULT '', v varchar(3) DEFAULT '') CHARACTER SET binary;\n",
      .Target = "CREATE TABLE b (id int, a binary(4) DEFAULT '', s binary(3) DEFAULT 'a', e binary DEFAULT '',\n"
                "  c char(4) CHARACTER SET binary DEFAULT '', v varbinary(4) DEFAULT '', f binary(3) DEFAULT 'abc',\n"
                "  q binary(2) DEFAULT '''', g char DEFAULT 'x', h binary(2) DEFAULT 0x41, x varbinary(4) DEFAULT 0x4142,\n"
                "  y varbinary(2) DEFAULT x'0a0B');\n"
                "CREATE TABLE u (c char(5) DEFAULT '', v varchar(3) DEFAULT '') CHARACTER SET binary;\n",
      .Written = {"ALTER TABLE `b` ADD `n` INTEGER AFTER `y`;"},
      .NotWritten = {"MODIFY"}};
  scenarios.Live(c, 3);
  // Compare & Update in one run on a database built from the target script.
  ASSERT_TRUE(MakeDatabase(run.dir, "u3", c.Target));
  run.WriteAliases({testutil::MariaDBAlias("U", "u3", server->Port())});
  scenarios.CompareAndUpdate({"-m:m3.sql", "-tdb:U"});
}

}  // namespace
