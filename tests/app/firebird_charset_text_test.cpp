// Text beyond ASCII in Firebird databases of single-byte, UTF8 and NONE
// default character sets, with the connection's set left empty (UTF8) or
// naming the database's own: every kind that holds text reads as its UTF-8
// script, equals the same text in a database of another set, and what the
// program writes, run by itself (-u) or by isql, reaches the database as the
// master holds it, as isql -ch UTF8 reads it back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SorvaneRun.h"

using testutil::RunResult;

namespace {

const std::string kTextsAlike = "Comparing: No differences encountered...";

// The schema, in UTF-8: every kind that holds text holds some beyond ASCII
// (all of it within ISO8859_1 and WIN1252).
std::string Schema(const std::string& aWord) {
  return "CREATE DOMAIN D_NOME AS VARCHAR(40) DEFAULT '" + aWord + "' CHECK (VALUE <> 'Straße');\n"
         "CREATE TABLE CIDADE (ID INTEGER NOT NULL, NOME D_NOME, \"Año\" VARCHAR(20) DEFAULT 'mañana',\n"
         "  RUA VARCHAR(30) DEFAULT 'Rua da Conceição',\n"
         "  CONSTRAINT PK_CIDADE PRIMARY KEY (ID), CONSTRAINT CK_RUA CHECK (RUA <> 'Gärten'));\n"
         "CREATE VIEW V_CIDADE (ID, NOME) AS SELECT ID, NOME FROM CIDADE WHERE NOME <> 'coração';\n"
         "SET TERM ^ ;\n"
         "CREATE PROCEDURE SAUDACAO RETURNS (R VARCHAR(40)) AS BEGIN R = 'Olá, " + aWord + "'; SUSPEND; END ^\n"
         "CREATE TRIGGER CIDADE_BI FOR CIDADE ACTIVE BEFORE INSERT POSITION 0 AS\n"
         "BEGIN IF (NEW.RUA IS NULL) THEN NEW.RUA = 'Praça naïve'; END ^\n"
         "SET TERM ; ^\n"
         "COMMENT ON TABLE CIDADE IS 'Cidades de situação " + aWord + "';\n"
         "COMMENT ON COLUMN CIDADE.\"Año\" IS 'año façade';\n"
         "COMMENT ON DOMAIN D_NOME IS 'Übergröße';\n";
}

const std::string kRows = "INSERT INTO CIDADE (ID, NOME, \"Año\", RUA) VALUES (1, 'São Paulo', 'Año', 'Größe');\n";

// What isql -ch UTF8 reads of the texts the update changes and of the rows.
const std::string kReadBack =
    "SET HEADING OFF;\n"
    "SELECT '[' || CAST(RDB$DEFAULT_SOURCE AS VARCHAR(200)) || ']' FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_NOME';\n"
    "SELECT '[' || CAST(RDB$DESCRIPTION AS VARCHAR(200)) || ']' FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CIDADE';\n"
    "SELECT '[' || R || ']' FROM SAUDACAO;\n"
    "INSERT INTO CIDADE (ID) VALUES (2);\n"
    "SELECT '[' || ID || '|' || NOME || '|' || \"Año\" || '|' || RUA || ']' FROM CIDADE ORDER BY ID;\n"
    "ROLLBACK;\n";

std::string Expected(const std::string& aWord) {
  return "[DEFAULT '" + aWord + "']\n[Cidades de situação " + aWord + "]\n[Olá, " + aWord +
         "]\n[1|São Paulo|Año|Größe]\n[2|" + aWord + "|mañana|Rua da Conceição]\n";
}

class FirebirdCharsetText : public testutil::FirebirdSorvaneTest {
 protected:
  FirebirdCharsetText() : FirebirdSorvaneTest("sorvane-fbtext") {}

  // A database of that default set, built from the UTF-8 schema by isql -ch UTF8.
  std::string Build(const std::string& aName, const std::string& aCharSet, const std::string& aWord = "ação") {
    const std::string db = run.Path(aName + ".fdb");
    run.WriteFile(aName + ".sql", "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET " + aCharSet +
                                      ";\n" + Schema(aWord) + kRows + "COMMIT;\n");
    const RunResult r = Isql({"-q", "-bail", "-ch", "UTF8", "-i", aName + ".sql"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return db;
  }
  // The texts as isql -ch UTF8 reads them, blank lines left out.
  std::string ReadBack(const std::string& aDb) {
    run.WriteFile("readback.sql", kReadBack);
    const RunResult r = Isql({"-q", "-ch", "UTF8", "-user", "SYSDBA", "-i", "readback.sql", aDb});
    EXPECT_EQ(r.Err, "");
    std::string lines;
    for (const std::string& line : qor::SplitLines(r.Out)) {
      const std::string text = qor::TrimRight(line);
      if (!text.empty()) lines += text + "\n";
    }
    return lines;
  }
  qor::TDatabaseData Alias(const std::string& aName, const std::string& aDb, const std::string& aCharSet) {
    qor::TDatabaseData d = testutil::FirebirdAlias(aName, aDb);
    d.DbCharSet = aCharSet;
    return d;
  }
  void ExpectNoDifference(const std::vector<std::string>& aArgs) {
    SCOPED_TRACE(qor::JoinLines(aArgs, " "));
    const RunResult r = run.Sorvane(aArgs);
    EXPECT_NE(r.Err.find(kTextsAlike), std::string::npos) << r.Err << run.Read("diff.sql");
  }
};

struct TSetCase {
  const char* CharSet;
  // The connection's set: empty as a new alias leaves it, or the database's own.
  const char* Connection;
};

const TSetCase kSets[] = {{"ISO8859_1", ""}, {"ISO8859_1", "ISO8859_1"}, {"WIN1252", ""},
                          {"WIN1252", "WIN1252"}, {"UTF8", ""},       {"NONE", ""}};

}  // namespace

TEST_F(FirebirdCharsetText, EachSetEqualsItsScriptAndTakesTheUpdate) {
  run.WriteFile("schema.sql", Schema("ação"));
  run.WriteFile("changed.sql", Schema("canção"));
  for (const TSetCase& c : kSets) {
    SCOPED_TRACE(std::string(c.CharSet) + " through " + (*c.Connection ? c.Connection : "an empty set"));
    const std::string name = std::string(c.CharSet) + "_" + c.Connection;
    const std::string db = Build(name, c.CharSet);
    ASSERT_EQ(ReadBack(db), Expected("ação"));
    run.WriteAliases({Alias("T", db, c.Connection)});
    ExpectNoDifference({"-m:schema.sql", "-tdb:T", "-r:diff.sql"});
    ExpectNoDifference({"-mdb:T", "-t:schema.sql", "-r:diff.sql"});

    // The program's own executor.
    RunResult r = run.Sorvane({"-m:changed.sql", "-tdb:T", "-u", "-r:update.sql"});
    EXPECT_NE(r.Err.find("< Script executed successfully! >"), std::string::npos) << r.Err << run.Read("update.sql");
    EXPECT_EQ(ReadBack(db), Expected("canção")) << run.Read("update.sql");
    ExpectNoDifference({"-m:changed.sql", "-tdb:T", "-r:diff.sql"});

    // isql, from the script the program writes, in the set it names.
    r = run.Sorvane({"-m:schema.sql", "-tdb:T", "-r:back.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string back = run.Read("back.sql");
    EXPECT_NE(back.find("\nSET NAMES UTF8;"), std::string::npos) << back;
    r = Isql({"-q", "-bail", "-user", "SYSDBA", "-i", "back.sql", db});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << back;
    EXPECT_EQ(ReadBack(db), Expected("ação")) << back;
    ExpectNoDifference({"-m:schema.sql", "-tdb:T", "-r:diff.sql"});
  }
}

// Databases of different sets built from one script hold the same text:
// live against live, through either connection set, nothing of it differs;
// the databases' own default sets differ, and that alone is reported.
TEST_F(FirebirdCharsetText, DatabasesOfDifferentSetsDifferOnlyInTheirSets) {
  const std::string utf8 = Build("utf8", "UTF8");
  const std::string latin = Build("latin", "ISO8859_1");
  const std::string win = Build("win", "WIN1252");
  for (const char* connection : {"", "ISO8859_1"}) {
    SCOPED_TRACE(connection);
    run.WriteAliases({Alias("U", utf8, ""), Alias("L", latin, connection), Alias("W", win, "")});
    for (const auto& [master, target, set] : {std::tuple{"U", "L", "UTF8"}, std::tuple{"L", "U", "ISO8859_1"},
                                              std::tuple{"W", "L", "WIN1252"}}) {
      SCOPED_TRACE(std::string(master) + " to " + target);
      const RunResult r = run.Sorvane({std::string("-mdb:") + master, std::string("-tdb:") + target, "-r:diff.sql"});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      const std::string diff = run.Read("diff.sql");
      const std::string body = diff.substr(diff.find("SET AUTODDL ON;\r\n\r\n") + 19);
      EXPECT_EQ(body, "ALTER DATABASE SET DEFAULT CHARACTER SET " + std::string(set) +
                          ";\r\n\r\n/* Database charset: " + set + " */\r\nSET NAMES UTF8;\r\n\r\nCOMMIT WORK;\r\n\r\n")
          << diff;
    }
  }
}

// A script in UTF-16 without a byte-order mark reads as the same script in
// UTF-8; one with zero bytes of no UTF-16 is refused at the first.
TEST_F(FirebirdCharsetText, Utf16ScriptsWithoutAMark) {
  const std::string schema = Schema("ação");
  std::string le, be;
  for (std::size_t pos = 0; pos < schema.size();) {
    const char32_t c = qor::NextCodePoint(schema, pos);
    ASSERT_LT(c, 0x10000u);
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8);
    be += static_cast<char>(c & 0xFF);
  }
  run.WriteFile("schema.sql", schema);
  for (const auto& [name, bytes] : {std::pair{"le.sql", le}, std::pair{"be.sql", be}}) {
    SCOPED_TRACE(name);
    run.WriteFile(name, bytes);
    RunResult r = run.Sorvane({"schema.sql", name, "same.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(run.Read("same.sql"), testutil::kNoUpdate) << r.Err;
    r = run.Sorvane({name, "schema.sql", "same.sql"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(run.Read("same.sql"), testutil::kNoUpdate) << r.Err;
  }
  run.WriteFile("zeros.sql", std::string("CREATE TABLE T (ID INTEGER);\n\0\0\0\n", 33));
  const RunResult r = run.Sorvane({"schema.sql", "zeros.sql", "zeros-update.sql"});
  EXPECT_NE(r.ExitCode, 0);
  // Refused at the zero byte, with its file and line.
  EXPECT_NE(r.Err.find("zeros.sql Line:2"), std::string::npos) << r.Out << r.Err;
}
