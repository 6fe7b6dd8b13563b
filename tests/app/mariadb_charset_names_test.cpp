// MySQL character set names as a MariaDB 10.6+ server gives them back: a
// dump's utf8 session of its routines is the server's utf8mb3, a routine's
// result in the database's own set names none, and a table of set binary has
// byte columns. Each script equals the database the mariadb client builds
// from it, both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SorvaneRun.h"
#include "mariadb_harness.h"

namespace {

using testutil::RunResult;

class MariaDBCharsetNames : public testutil::MariaDBSorvaneTest {
 protected:
  MariaDBCharsetNames() : MariaDBSorvaneTest("sorvane-mycharsets", testutil::kMySQLScripts) {}

  // The database built from aPrefix and aScript equals aScript both ways,
  // and an update from the script to it finds nothing to do.
  void ExpectScriptEqualsItsDatabase(const std::string& aName, const std::string& aPrefix,
                                     const std::string& aScript) {
    const std::string db = Build(aName, aPrefix + aScript);
    WriteAliases({db});
    run.WriteFile(aName + ".sql", aScript);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-m:" + aName + ".sql", "-tdb:" + db, "-r:diff.sql"},
          std::vector<std::string>{"-mdb:" + db, "-t:" + aName + ".sql", "-r:diff.sql"}}) {
      SCOPED_TRACE(qor::JoinLines(args, " "));
      const RunResult r = run.Sorvane(args);
      EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos)
          << r.Err << run.Read("diff.sql");
    }
  }
};

// As mysqldump writes routines made under SET NAMES utf8.
const std::string kDumpRoutines =
    "/*!40101 SET NAMES utf8 */;\n"
    "CREATE TABLE `cidade` (`id` int(11) NOT NULL, `nome` varchar(40) DEFAULT NULL, PRIMARY KEY (`id`))"
    " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
    "/*!50003 SET @saved_cs_client      = @@character_set_client */ ;\n"
    "/*!50003 SET @saved_cs_results     = @@character_set_results */ ;\n"
    "/*!50003 SET @saved_col_connection = @@collation_connection */ ;\n"
    "/*!50003 SET character_set_client  = utf8 */ ;\n"
    "/*!50003 SET character_set_results = utf8 */ ;\n"
    "/*!50003 SET collation_connection  = utf8_unicode_ci */ ;\n"
    "DELIMITER ;;\n"
    "CREATE DEFINER=`root`@`localhost` FUNCTION `saudacao`(`p` varchar(20)) RETURNS varchar(40) CHARSET utf8mb4\n"
    "    DETERMINISTIC\n"
    "BEGIN RETURN CONCAT('Olá, ', p); END ;;\n"
    "CREATE DEFINER=`root`@`localhost` PROCEDURE `renomear`(IN `p_id` int)\n"
    "BEGIN UPDATE cidade SET nome = 'São Paulo' WHERE id = p_id; END ;;\n"
    "CREATE DEFINER=`root`@`localhost` TRIGGER `cidade_bi` BEFORE INSERT ON `cidade` FOR EACH ROW\n"
    "SET NEW.nome = COALESCE(NEW.nome, 'Conceição') ;;\n"
    "DELIMITER ;\n"
    "/*!50003 SET character_set_client  = @saved_cs_client */ ;\n"
    "/*!50003 SET character_set_results = @saved_cs_results */ ;\n"
    "/*!50003 SET collation_connection  = @saved_col_connection */ ;\n";

TEST_F(MariaDBCharsetNames, ADumpsUtf8SessionIsTheServersUtf8mb3) {
  ExpectScriptEqualsItsDatabase("dump", "", kDumpRoutines);
  // utf8mb4 is another set: a routine made under it differs.
  const std::string db = Build("other", kDumpRoutines);
  WriteAliases({db});
  std::string mb4 = kDumpRoutines;
  for (std::size_t at; (at = mb4.find("= utf8 ")) != std::string::npos;) mb4.replace(at, 7, "= utf8mb4 ");
  for (std::size_t at; (at = mb4.find("utf8_unicode_ci")) != std::string::npos;) mb4.replace(at, 15, "utf8mb4_unicode_ci");
  run.WriteFile("mb4.sql", mb4);
  const RunResult r = run.Sorvane({"-m:mb4.sql", "-tdb:" + db, "-r:mb4-update.sql"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(run.Read("mb4-update.sql").find("saudacao"), std::string::npos) << run.Read("mb4-update.sql");
}

// The server writes a routine's text parameter and result out in the
// database's set and collation: the same as the script's none.
TEST_F(MariaDBCharsetNames, ARoutinesResultInTheDatabasesSetNamesNone) {
  ExpectScriptEqualsItsDatabase("latin", "ALTER DATABASE CHARACTER SET latin1 COLLATE latin1_swedish_ci;\n",
                                "DELIMITER ;;\n"
                                "CREATE FUNCTION f_nome(p VARCHAR(20)) RETURNS VARCHAR(20) DETERMINISTIC\n"
                                "RETURN CONCAT(p, '!');;\n"
                                "CREATE PROCEDURE p_nome(IN p VARCHAR(20), OUT q TEXT) BEGIN SET q = p; END;;\n"
                                "DELIMITER ;\n");
}

// A table of set binary, as a popular wiki installs its tables: the server
// makes its text columns byte columns.
TEST_F(MariaDBCharsetNames, ABinaryTablesTextColumnsAreBytes) {
  ExpectScriptEqualsItsDatabase(
      "wiki", "",
      "CREATE TABLE page (page_id INT UNSIGNED AUTO_INCREMENT NOT NULL, page_namespace INT NOT NULL,\n"
      "  page_title VARBINARY(255) NOT NULL, page_lang VARCHAR(35) DEFAULT NULL, page_note TINYTEXT,\n"
      "  page_text TEXT, page_code CHAR(4), page_long MEDIUMTEXT,\n"
      "  PRIMARY KEY(page_id)) ENGINE=InnoDB DEFAULT CHARSET=binary;\n");
}

}  // namespace
