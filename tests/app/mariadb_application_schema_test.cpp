// A schema shaped as a large PHP application installs it, in two versions,
// on a live MariaDB server: dozens of tables with unnamed foreign keys,
// views with NOT EXISTS, NOT, CASE and GROUP BY, one of them made with the
// definer of a restricted application user, and routines and triggers made
// under SET SQL_MODE='TRADITIONAL', under 'ANSI' and under the server's own
// mode. Each version compares with its own database to nothing; the older
// one, updated from the newer through -u (by another user than the views'
// definer) and through the mariadb client, compares to nothing; and the
// server's dump of each updated target is the master's, line for line,
// definers, modes and session character sets included.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "mariadb_harness.h"
#include "vxCmdLineRun.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;

// app: the application's own user, who may read and make views only; cmp:
// who compares and updates, with an administrator's rights.
const char* const kUsers =
    "CREATE USER IF NOT EXISTS app@'%'; CREATE USER IF NOT EXISTS cmp@'%';"
    "GRANT SELECT, CREATE VIEW, SHOW VIEW ON *.* TO app@'%'; GRANT ALL PRIVILEGES ON *.* TO cmp@'%' WITH GRANT OPTION";

// The modules the application's tables come in: each an item table and a
// link table, their foreign keys unnamed (the server names them).
constexpr int kModules = 12;

// The application's install script of version 2 (aNewer) or 1.
std::string ApplicationSchema(bool aNewer) {
  std::string s = R"(CREATE TABLE app_group (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE app_user (
  id INT NOT NULL AUTO_INCREMENT,
  group_id INT NOT NULL,
  name VARCHAR(60) NOT NULL,
  disabled TINYINT(1) NOT NULL DEFAULT 0,
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
)";
  if (aNewer) s += "  email VARCHAR(120) DEFAULT NULL,\n";
  s += R"(  PRIMARY KEY (id),
  KEY group_id (group_id),
  FOREIGN KEY (group_id) REFERENCES app_group (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE app_ban (
  id INT NOT NULL AUTO_INCREMENT,
  user_id INT NOT NULL,
  reason VARCHAR(200) DEFAULT NULL,
  PRIMARY KEY (id),
  FOREIGN KEY (user_id) REFERENCES app_user (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)";
  for (int i = 1; i <= kModules; ++i) {
    const std::string m = "mod" + std::to_string(i);
    s += "CREATE TABLE " + m + R"(_item (
  id INT NOT NULL AUTO_INCREMENT,
  owner_id INT NOT NULL,
  group_id INT DEFAULT NULL,
  name VARCHAR(100) NOT NULL DEFAULT '',
  state ENUM('open','closed','hidden') NOT NULL DEFAULT 'open',
  amount DECIMAL(10,2) NOT NULL DEFAULT 0.00,
)";
    if (aNewer && i % 3 == 0) s += "  priority INT NOT NULL DEFAULT 0,\n";
    s += R"(  PRIMARY KEY (id),
  KEY owner_id (owner_id),
  KEY group_id (group_id),
  FOREIGN KEY (owner_id) REFERENCES app_user (id),
  FOREIGN KEY (group_id) REFERENCES app_group (id) ON DELETE SET NULL
) ENGINE=InnoDB AUTO_INCREMENT=100 DEFAULT CHARSET=utf8mb4;
CREATE TABLE )" + m + R"(_link (
  item_id INT NOT NULL,
  user_id INT NOT NULL,
  PRIMARY KEY (item_id, user_id),
  KEY user_id (user_id),
  FOREIGN KEY (item_id) REFERENCES )" + m + R"(_item (id) ON DELETE CASCADE,
  FOREIGN KEY (user_id) REFERENCES app_user (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)";
  }
  if (aNewer)
    s += R"(CREATE TABLE app_log (
  id INT NOT NULL AUTO_INCREMENT,
  user_id INT DEFAULT NULL,
  item_id INT DEFAULT NULL,
  action VARCHAR(20) NOT NULL,
  PRIMARY KEY (id),
  KEY item_id (item_id),
  KEY user_id (user_id),
  FOREIGN KEY (user_id) REFERENCES app_user (id) ON DELETE SET NULL,
  FOREIGN KEY (item_id) REFERENCES mod1_item (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)";

  // The views: the application user's own, and the installer's.
  s += "CREATE DEFINER=app@'%' SQL SECURITY DEFINER VIEW v_active_user AS\n  SELECT u.id, u.name";
  s += aNewer ? ", u.email" : "";
  s += R"( FROM app_user u
  WHERE NOT u.disabled AND NOT EXISTS (SELECT 1 FROM app_ban b WHERE b.user_id = u.id);
CREATE VIEW v_item_state AS
  SELECT owner_id, COUNT(*) AS items,
         SUM(CASE WHEN state = 'open' THEN 1 WHEN state = 'hidden' THEN 0 ELSE 0 END) AS open_items)";
  s += aNewer ? ", MAX(amount) AS top_amount\n" : "\n";
  s += R"(  FROM mod1_item GROUP BY owner_id;
CREATE VIEW v_group_size AS
  SELECT g.id, g.name, (SELECT COUNT(*) FROM app_user u WHERE u.group_id = g.id AND NOT u.disabled) AS members
  FROM app_group g;
)";

  // Routines and triggers under the server's own mode, then under the
  // modes the application sets for them, as its installer writes them.
  s += R"(DELIMITER ;;
CREATE TRIGGER app_user_bi BEFORE INSERT ON app_user FOR EACH ROW
BEGIN
  IF NEW.name = '' THEN SET NEW.name = 'user'; END IF;
END;;
)";
  if (aNewer)
    s += R"(CREATE TRIGGER app_group_bi BEFORE INSERT ON app_group FOR EACH ROW
  SET NEW.name = TRIM(NEW.name);;
)";
  s += R"(DELIMITER ;
SET SQL_MODE='TRADITIONAL';
DELIMITER ;;
CREATE PROCEDURE p_close_item(IN p_id INT)
BEGIN
  UPDATE mod1_item SET state = 'closed' WHERE id = p_id;
)";
  if (aNewer) s += "  UPDATE mod2_item SET state = 'closed' WHERE id = p_id;\n";
  s += R"(END;;
CREATE TRIGGER mod1_item_bi BEFORE INSERT ON mod1_item FOR EACH ROW
BEGIN
  IF NEW.amount < 0 THEN SET NEW.amount = 0; END IF;
END;;
DELIMITER ;
SET SQL_MODE='ANSI';
DELIMITER ;;
CREATE FUNCTION f_label_length(p_name VARCHAR(60)) RETURNS INT DETERMINISTIC
  RETURN CHAR_LENGTH('[' || p_name || ']');;
CREATE TRIGGER mod2_item_bu BEFORE UPDATE ON "mod2_item" FOR EACH ROW
  SET NEW."name" = TRIM(NEW."name");;
)";
  if (aNewer)
    s += R"(CREATE TRIGGER mod3_item_bi BEFORE INSERT ON "mod3_item" FOR EACH ROW
  SET NEW."priority" = CASE WHEN NEW."state" = 'hidden' THEN 0 ELSE NEW."priority" END;;
)";
  s += "DELIMITER ;\nSET SQL_MODE=DEFAULT;\n";
  return s;
}

class MariaDBApplicationSchema : public testutil::MariaDBScenarioTest {
 protected:
  MariaDBApplicationSchema() : MariaDBScenarioTest("sorvane-myapp") {}

  // The server's dump of aDb's schema, its comments (which name the
  // database and the time) and its tables' counters left out; the texts
  // of its routines and triggers, kept as the statement that made them
  // spelt them, are compared too.
  std::string Dump(const std::string& aDb) {
    const RunResult d = server->Dump(run.dir, aDb, run.dir + "/dump.sql");
    EXPECT_EQ(d.ExitCode, 0) << d.Err;
    static const std::regex counter(" AUTO_INCREMENT=[0-9]+");
    std::string kept;
    std::istringstream lines(ReadFile(run.dir + "/dump.sql"));
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("-- ")) kept += std::regex_replace(line, counter, "") + "\n";
    return kept;
  }
  // What the server keeps with each view, routine and trigger of aDb
  // besides its text: its definer, mode and session character sets; the
  // modes alone where aModesOnly.
  std::string StoredContexts(const std::string& aDb, bool aModesOnly = false) {
    const std::string routines = aModesOnly ? ", SQL_MODE"
                                            : ", DEFINER, SQL_MODE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, "
                                              "DATABASE_COLLATION";
    std::string s = Query(aDb, "SELECT ROUTINE_NAME" + routines +
                                   " FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1") +
                    Query(aDb, "SELECT TRIGGER_NAME" + routines +
                                   " FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 1");
    if (!aModesOnly)
      s += Query(aDb, "SELECT TABLE_NAME, DEFINER, SECURITY_TYPE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION "
                      "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1");
    return s;
  }
};

TEST_F(MariaDBApplicationSchema, TheOlderVersionUpdatedDumpsAsTheNewer) {
  RunResult r = server->Sql(run.dir, kUsers);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string older = ApplicationSchema(false), newer = ApplicationSchema(true);
  std::ofstream(run.dir + "/older.sql", std::ios::binary) << older;
  std::ofstream(run.dir + "/newer.sql", std::ios::binary) << newer;
  const std::string master = Build("appnew", newer);
  const std::string updated = Build("appold", older), applied = Build("appcli", older);
  std::vector<qor::TDatabaseData> aliases;
  for (const std::string& db : {master, updated, applied})
    aliases.push_back(testutil::ServerAlias(db, qor::TDatabaseType::dbMySQL,
                                            static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x), db,
                                            "cmp", server->Port()));
  run.WriteAliases(aliases);
  ASSERT_EQ(Query(master, "SELECT DEFINER FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                  "TABLE_NAME = 'v_active_user'"),
            "app@%\n");

  // Each version and its own database, each way.
  for (const auto& [script, db] : {std::pair{"newer.sql", master}, std::pair{"older.sql", updated}}) {
    SCOPED_TRACE(script);
    scenarios.ExpectNothingBetween({std::string("-m:") + script, "-tdb:" + db});
    scenarios.ExpectNothingBetween({"-mdb:" + db, std::string("-t:") + script});
  }

  // The older updated from the newer's database: through -u, and through
  // the mariadb client reading the written script.
  scenarios.CompareAndUpdate({"-mdb:" + master, "-tdb:" + updated});
  r = run.Sorvane({"-mdb:" + master, "-tdb:" + applied, "-r:update.sql"});
  ASSERT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
  const std::string script = ReadFile(run.dir + "/update.sql");
  r = server->Run(run.dir, applied, run.dir + "/update.sql");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err << script;

  const std::string masterDump = Dump(master), masterContexts = StoredContexts(master);
  EXPECT_NE(masterDump.find("DEFINER=`app`@`%` SQL SECURITY DEFINER */\n/*!50001 VIEW `v_active_user`"),
            std::string::npos)
      << masterDump;
  EXPECT_NE(masterContexts.find("f_label_length\troot@localhost\tREAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,"
                                "IGNORE_SPACE,ANSI\tutf8mb3\tutf8mb3_general_ci\t"),
            std::string::npos)
      << masterContexts;
  for (const std::string& db : {updated, applied}) {
    SCOPED_TRACE(db);
    scenarios.ExpectNothingBetween({"-mdb:" + master, "-tdb:" + db});
    scenarios.ExpectNothingBetween({"-m:newer.sql", "-tdb:" + db});
    EXPECT_EQ(Dump(db), masterDump) << script;
    EXPECT_EQ(StoredContexts(db), masterContexts) << script;
  }

  // Updated from the newer script, which says the modes of some routines
  // and triggers only: those it does not say are made under the server's
  // own mode, as the client made the master's, not under the mode the
  // update sets for its tables.
  const std::string fromScript = Build("appscr", older);
  aliases.push_back(testutil::ServerAlias(fromScript, qor::TDatabaseType::dbMySQL,
                                          static_cast<std::int32_t>(qor::TMySQLServerVersionType::st_MySQL_5x),
                                          fromScript, "cmp", server->Port()));
  run.WriteAliases(aliases);
  scenarios.CompareAndUpdate({"-m:newer.sql", "-tdb:" + fromScript});
  EXPECT_EQ(StoredContexts(fromScript, true), StoredContexts(master, true));
  EXPECT_NE(StoredContexts(fromScript, true).find("app_group_bi\tSTRICT_TRANS_TABLES,"
                                                   "ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
                                                   "NO_ENGINE_SUBSTITUTION\n"),
            std::string::npos);
}

}  // namespace

namespace {

// A view made in a character set in which the script's UTF-8 text reads
// otherwise is not made in it by the update, which says so; one made in a
// set whose ASCII text reads alike is made in it.
TEST_F(MariaDBApplicationSchema, ASetThatWouldReadTheTextOtherwiseIsNamed) {
  const std::string master = Build("setmaster",
                                   "SET NAMES latin1;\n"
                                   "CREATE VIEW v_label AS SELECT 'caf\xc3\xa9' AS label;\n"
                                   "CREATE VIEW v_plain AS SELECT 'cafe' AS label;\n");
  const std::string target = Build("settarget", "SELECT 1;\n");
  WriteAliases({master, target});
  std::string messages;
  const std::string update = scenarios.Compare({"-mdb:" + master, "-tdb:" + target}, "update.sql", &messages);
  EXPECT_NE(messages.find("Warning: View v_label was made in character set latin1, which reads the script's UTF-8 "
                          "text otherwise: the update makes it in the session's"),
            std::string::npos)
      << messages;
  EXPECT_EQ(messages.find("View v_plain was made"), std::string::npos) << messages;
  EXPECT_NE(update.find("character_set_client = latin1, collation_connection = latin1_swedish_ci;\r\n\r\n"
                        "CREATE DEFINER=`root`@`localhost` VIEW `v_plain`"),
            std::string::npos)
      << update;
}

}  // namespace
