// Scripts that were cut or are not what they seem: an unclosed comment, a
// last statement without its terminator, a cut or unknown SET, and a file
// that mixes UTF-8 with other bytes are errors with their place, never a
// model that is silently smaller or renamed. Every cut of a whole script is
// either refused or falls between two statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "parsers/db2/qorDB2Parser.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "model/base/qorMsg.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "parsers/oracle/qorOracleParser.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {
namespace {

struct TCutParsed {
  std::vector<std::string> Errors;
  std::vector<std::pair<int, int>> Places;  // line, column of each error
  // Every object of the model, by kind and name, with its text.
  std::map<std::string, std::string> Objects;
};

std::map<std::string, std::string> Snapshot(const TCustomObjs& o) {
  std::map<std::string, std::string> out;
  const std::pair<const char*, const TCustomObjs::TObjList*> lists[] = {
      {"Dmn", &o.Dmn}, {"Udf", &o.Udf}, {"Trg", &o.Trg}, {"Prc", &o.Prc}, {"Tbl", &o.Tbl}, {"Exc", &o.Exc},
      {"Gnr", &o.Gnr}, {"Idx", &o.Idx}, {"Viw", &o.Viw}, {"Rol", &o.Rol}, {"Gnt", &o.Gnt}, {"Ctr", &o.Ctr},
      {"Pkg", &o.Pkg}, {"Clt", &o.Clt}};
  for (const auto& [kind, list] : lists)
    for (int i = 0; i < list->Count(); ++i) {
      const TDbObj* obj = list->Objects(i);
      out[std::string(kind) + " " + list->Names(i)] = obj->Def() + "\n--\n" + obj->Description();
    }
  return out;
}

TCutParsed ParseBytes(const std::string& aBytes) {
  static int counter = 0;
  const std::filesystem::path file = testutil::ProcessTempDir("sorvane-cut") / (std::to_string(++counter) + ".sql");
  std::ofstream(file, std::ios::binary) << aBytes;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  TIbExParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.SetScriptFileName(file.string());
  parser.ParseFile(file.string(), &model);
  TCutParsed out;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Err) {
      out.Errors.push_back(m->Msg);
      out.Places.emplace_back(m->PosY, m->PosX);
    }
  out.Objects = Snapshot(model);
  std::filesystem::remove(file);
  return out;
}

// The script read by the parser of a dialect, from a file as the script
// extractor reads it.
TCutParsed ParseAs(TDatabaseType aType, const std::string& aBytes) {
  static int counter = 0;
  const std::filesystem::path file =
      testutil::ProcessTempDir("sorvane-cut") / ("dialect-" + std::to_string(++counter) + ".sql");
  std::ofstream(file, std::ios::binary) << aBytes;
  TObjs model;
  model.SetDatabaseType(aType);
  std::unique_ptr<TCustomSQLParser> parser;
  switch (aType) {
    case TDatabaseType::dbMSSQL: parser = std::make_unique<TMSSQLParser>(); break;
    case TDatabaseType::dbOracle: parser = std::make_unique<TOracleParser>(); break;
    case TDatabaseType::dbDB2: parser = std::make_unique<TDB2Parser>(); break;
    case TDatabaseType::dbSybaseASA: parser = std::make_unique<TASAParser>(); break;
    case TDatabaseType::dbPostgreSQL: parser = std::make_unique<TPGSQLParser>(); break;
    case TDatabaseType::dbMySQL: parser = std::make_unique<TMySQLParser>(); break;
    default: parser = std::make_unique<TIbExParser>(); break;
  }
  parser->OnErrorMessage = [](TObject*, const std::string&) {};
  parser->SetScriptFileName(file.string());
  parser->ParseFile(file.string(), &model);
  TCutParsed out;
  for (const auto& m : parser->MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Err) {
      out.Errors.push_back(m->Msg);
      out.Places.emplace_back(m->PosY, m->PosX);
    }
  out.Objects = Snapshot(model);
  return out;
}

std::string Joined(const std::vector<std::string>& aErrors) {
  std::string s;
  for (const std::string& e : aErrors) s += e + "\n";
  return s;
}

TEST(ScriptCut, IncompleteEndsAndUnknownSetAreErrors) {
  const struct {
    std::string Text, Error;
    int Line, Column;
  } cases[] = {
      {"CREATE TABLE A (ID INTEGER);\n/* DROP TABLE B; DROP GENERATOR GEN_B;",
       "Unterminated comment: \"/*\" at line 2, position 1 is never closed", 2, 38},
      {"CREATE TABLE A (ID INTEGER);\nCREATE GENERATOR GEN",
       "Unexpected end of script: the last statement is not ended by the terminator \";\"", 2, 20},
      {"CREATE TABLE A (ID INTEGER)", "Missing: <TERM> (<EOF>)", 1, 27},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END", "Unexpected end of script", 2, 31},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ;", "Missing: <TERM>", 3, 10},
      {"CREATE EXCEPTION E 'cut text", "Missing: <TERM> (<EOF>)", 1, 28},
      {"SET;\nCREATE TABLE A (ID INTEGER);", "Missing: the option of the SET statement", 1, 5},
      {"SET TE;\nCREATE TABLE A (ID INTEGER);", "Unknown SET statement: SET TE", 1, 7},
      {"SET SQ;", "Unknown SET statement: SET SQ", 1, 7},
      {"SET", "Missing: the option of the SET statement", 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TCutParsed p = ParseBytes(c.Text);
    ASSERT_FALSE(p.Errors.empty());
    EXPECT_NE(p.Errors.front().find(c.Error), std::string::npos) << Joined(p.Errors);
    EXPECT_EQ(p.Places.front(), std::make_pair(c.Line, c.Column)) << Joined(p.Errors);
  }
}

TEST(ScriptCut, SetStatementsOfSqlAndIsqlStayAccepted) {
  const TCutParsed p = ParseBytes(
      "SET SQL DIALECT 3;\nSET NAMES UTF8;\nSET AUTODDL ON;\nSET AUTO OFF;\nSET LIST ON;\nSET BLOB ALL;\n"
      "SET STATS ON;\nSET TRANSACTION READ COMMITTED;\nSET WARNINGS OFF;\nSET BAIL ON;\nSET ECHO OFF;\n"
      "SET TERM ^ ;\nSET TERM ; ^\nCREATE TABLE A (ID INTEGER);\n/* closed */ -- and a last line comment");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl A"), 1u);
}

TEST(ScriptCut, MixedUtf8AndOtherBytesIsAnErrorAtTheFirstBadByte) {
  // "Größe" in UTF-8 on line 1; a stray Windows-1252 byte on line 3.
  const std::string mixed = "CREATE TABLE \"Gr\xC3\xB6\xC3\x9F" "e\" (ID INTEGER);\n\n"
                            "CREATE TABLE B (N VARCHAR(10) DEFAULT 'x\xE9');\n";
  TCutParsed p = ParseBytes(mixed);
  ASSERT_EQ(p.Errors.size(), 1u);
  EXPECT_EQ(p.Errors.front(), "Invalid character: byte 0xE9 is not UTF-8, while the rest of the file is");
  EXPECT_EQ(p.Places.front(), std::make_pair(3, 41));
  EXPECT_TRUE(p.Objects.empty());

  // Without any UTF-8 sequence the file is Windows-1252, and with only UTF-8 it is UTF-8.
  p = ParseBytes("CREATE TABLE \"Gr\xF6\xDF" "e\" (ID INTEGER);\n");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl Gr\xC3\xB6\xC3\x9F" "e"), 1u);
  p = ParseBytes("CREATE TABLE \"Gr\xC3\xB6\xC3\x9F" "e\" (ID INTEGER);\n");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl Gr\xC3\xB6\xC3\x9F" "e"), 1u);
}

// The dialects whose last statement may go without its terminator read a
// complete one, but one cut inside is an error; in Oracle, DB2 and Sybase
// ASA a script that ends its statements with the terminator ends its last
// one so too, while sqlcmd runs a last batch without GO.
TEST(ScriptCut, AStatementLeftOpenAtTheEndIsAnError) {
  using enum TDatabaseType;
  const struct {
    TDatabaseType Type;
    std::string Text;
    std::string Error;  // empty: the script is read
  } cases[] = {
      // MS SQL Server: batches without GO.
      {dbMSSQL, "CREATE TABLE dbo.t (id int, name varchar(10)) ON [PRIMARY]", ""},
      {dbMSSQL, "CREATE TABLE dbo.t (id int, name varchar(10)", "Missing"},
      {dbMSSQL, "CREATE TABLE", "Missing"},
      {dbMSSQL, "CREATE INDEX ix ON dbo.t (id)", ""},
      {dbMSSQL, "CREATE INDEX ix ON dbo.t", "Missing"},
      {dbMSSQL, "CREATE VIEW v AS SELECT 1 AS a", ""},
      {dbMSSQL, "CREATE VIEW v AS", "Missing"},
      {dbMSSQL, "CREATE RULE r AS @x > 0", ""},
      {dbMSSQL, "CREATE RULE r AS", "(<EOF>)"},
      {dbMSSQL, "CREATE TABLE t (id int)\nGO\nCREATE TRIGGER tr ON t FOR INSERT AS SELECT 1", ""},
      {dbMSSQL, "CREATE PROCEDURE p AS BEGIN SELECT 1 END", ""},
      {dbMSSQL, "CREATE PROCEDURE p AS BEGIN SELECT 1", "Must be: END"},
      {dbMSSQL, "CREATE TABLE a (id int)\nGO\nCREATE TABLE b (id int)", ""},
      {dbMSSQL, "CREATE TABLE a (id int)\nGO\nCREATE TABLE b (id int", "Missing"},
      {dbMSSQL, "CREATE TABLE a (id int)\nGO\nEXEC sp_addextendedproperty N'MS_Description', N'cut",
       "Unterminated string: the quote ' at line 3"},
      {dbMSSQL, "CREATE TABLE a (id int)\nGO\nCREATE TABLE b (id int)\nGO\n-- the end\n", ""},
      // Oracle: the last statement without ";" or "/".
      {dbOracle, "CREATE TABLE t (id NUMBER(10), name VARCHAR2(10))", ""},
      {dbOracle, "CREATE TABLE t (id NUMBER(10), name VARCHAR2(10)", "Missing"},
      {dbOracle, "CREATE TABLE regio", "Missing"},
      {dbOracle, "CREATE INDEX i ON t (id)", ""},
      {dbOracle, "CREATE INDEX i ON t", "Missing"},
      {dbOracle, "CREATE VIEW v AS SELECT 1 a FROM dual", ""},
      {dbOracle, "CREATE VIEW v AS", "Missing"},
      {dbOracle, "CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW BEGIN NULL; END;", ""},
      {dbOracle, "CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW BEGIN NULL;", "Missing"},
      {dbOracle, "CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;", ""},
      {dbOracle, "CREATE OR REPLACE PROCEDURE p AS", "Missing"},
      {dbOracle, "CREATE TABLE a (id NUMBER);\nCREATE TABLE b (id NUMBER)", "as the statements before it are"},
      {dbOracle, "CREATE TABLE a (id NUMBER);\nCREATE TABLE b (id NUMBER)\n/\nEXIT\n", ""},
      {dbOracle, "CREATE TABLE a (id NUMBER);\nPROMPT done\nSPOOL OFF", ""},
      // DB2: the last statement without ";".
      {dbDB2, "CREATE TABLE S.T (ID INTEGER NOT NULL, NAME VARCHAR(10))", ""},
      {dbDB2, "CREATE TABLE S.T (ID INTEGER NOT NULL, NAME VARCHAR(10)", "Missing"},
      {dbDB2, "CREATE INDEX S.I ON S.T", "Missing"},
      {dbDB2, "CREATE TABLE S.A (ID INTEGER);\nALTER TABLE S.A ADD CONSTRAINT PK PRIMARY KEY", "as the statements"},
      {dbDB2, "CREATE TRIGGER S.TR AFTER INSERT ON S.T FOR EACH ROW MODE DB2SQL BEGIN ATOMIC UPDATE S.T SET ID = 1;",
       "Missing"},
      // Sybase ASA: batches without GO, or statements ended by ";".
      {dbSybaseASA, "CREATE TABLE DBA.t (id integer, name varchar(10))", ""},
      {dbSybaseASA, "CREATE TABLE DBA.t (id integer, name varchar(10)", "Missing"},
      {dbSybaseASA, "CREATE TABLE DBA.a (id integer);\nCREATE TABLE DBA.b (id integer);", ""},
      {dbSybaseASA, "CREATE TABLE DBA.a (id integer)\ngo\nCREATE TABLE DBA.b (id integer)",
       "as the statements before it are"},
      {dbSybaseASA, "CREATE TABLE DBA.a (id integer)\ngo\nCREATE TABLE DBA.b (id", "Missing"},
      {dbSybaseASA, "CREATE TABLE DBA.a (id integer)\ngo\nCOMMENT ON TABLE DBA.a IS 'cut",
       "Unterminated string: the quote ' at line 3"},
      {dbSybaseASA, "CREATE TABLE DBA.a (id integer);\nCREATE TABLE DBA.b (id integer)", "as the statements before it are"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TCutParsed p = ParseAs(c.Type, c.Text);
    if (c.Error.empty()) {
      EXPECT_EQ(Joined(p.Errors), "");
    } else {
      EXPECT_NE(Joined(p.Errors).find(c.Error), std::string::npos) << "Errors: " << Joined(p.Errors);
    }
  }
}

// A table's constraint written after a column without the comma between
// them is no constraint of the column: the servers refuse the column list
// (MS SQL Server reads it as the table's constraint on the columns listed),
// and read as the column's own it keyed that column as well.
TEST(ScriptCut, AColumnConstraintTakesNoColumnList) {
  using enum TDatabaseType;
  const std::string error = "The constraint of column PRICE takes no column list";
  const struct {
    TDatabaseType Type;
    std::string Text;
    std::string Error;  // empty: read, with the key on ID alone
  } cases[] = {
      {dbInterBase, "CREATE TABLE PRODUCTS (\n  ID INTEGER NOT NULL,\n  PRICE NUMERIC(15,2) NOT NULL\n"
                    "  CONSTRAINT PK_PRODUCTS PRIMARY KEY (ID)\n);\n", error},
      {dbInterBase, "CREATE TABLE PRODUCTS (ID INTEGER NOT NULL, PRICE INTEGER UNIQUE (ID));\n", error},
      {dbInterBase, "CREATE TABLE PRODUCTS (ID INTEGER NOT NULL, PRICE INTEGER\n"
                    "  CONSTRAINT FK_P FOREIGN KEY (ID) REFERENCES PRODUCTS (ID));\n", error},
      {dbInterBase, "CREATE TABLE PRODUCTS (ID INTEGER NOT NULL CONSTRAINT PK_PRODUCTS PRIMARY KEY,\n"
                    "  PRICE INTEGER REFERENCES PRODUCTS (ID));\n", ""},
      {dbPostgreSQL, "CREATE TABLE products (\n  id integer NOT NULL,\n  price numeric(15,2) NOT NULL\n"
                     "  CONSTRAINT pk_products PRIMARY KEY (id)\n);\n", error},
      {dbPostgreSQL, "CREATE TABLE products (id integer NOT NULL, price integer UNIQUE (id));\n", error},
      {dbPostgreSQL, "CREATE TABLE products (id integer NOT NULL, price integer\n"
                     "  CONSTRAINT fk_p FOREIGN KEY (id) REFERENCES products (id));\n", error},
      {dbPostgreSQL, "CREATE TABLE products (id integer CONSTRAINT pk_products PRIMARY KEY,\n"
                     "  price integer REFERENCES products (id));\n", ""},
      {dbMySQL, "CREATE TABLE products (\n  id int NOT NULL,\n  price decimal(15,2) NOT NULL\n  PRIMARY KEY (id)\n);\n",
       error},
      {dbMySQL, "CREATE TABLE products (id int NOT NULL PRIMARY KEY, price int);\n", ""},
      {dbOracle, "CREATE TABLE products (\n  id NUMBER NOT NULL,\n  price NUMBER(15,2) NOT NULL\n"
                 "  CONSTRAINT pk_products PRIMARY KEY (id)\n);\n", error},
      {dbOracle, "CREATE TABLE products (id NUMBER NOT NULL, price NUMBER\n"
                 "  CONSTRAINT fk_p FOREIGN KEY (id) REFERENCES products (id));\n", error},
      {dbOracle, "CREATE TABLE products (id NUMBER CONSTRAINT pk_products PRIMARY KEY,\n"
                 "  price NUMBER REFERENCES products (id));\n", ""},
      {dbMSSQL, "CREATE TABLE products (\n  id int NOT NULL,\n  price decimal(15,2) NOT NULL\n"
                "  CONSTRAINT pk_products PRIMARY KEY (id)\n)\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TCutParsed p = ParseAs(c.Type, c.Text);
    if (!c.Error.empty()) {
      EXPECT_NE(UpperCase(Joined(p.Errors)).find(UpperCase(c.Error)), std::string::npos) << "Errors: "
                                                                                          << Joined(p.Errors);
      continue;
    }
    EXPECT_EQ(Joined(p.Errors), "");
    // The primary key is on the id column alone.
    int keys = 0;
    for (const auto& [key, text] : p.Objects)
      if (key.starts_with("Ctr ") && text.find("PRIMARY KEY") != std::string::npos) {
        ++keys;
        EXPECT_EQ(UpperCase(text).find("PRICE"), std::string::npos) << text;
      }
    EXPECT_EQ(keys, 1);
  }
}

// Every cut of a script as people write them: refused, or the model of the
// statements before the cut, each object exactly as the whole script has it.
TEST(ScriptCut, EveryCutOfAWholeScriptIsRefusedOrFallsBetweenStatements) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/cut/schema.sql", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 1000u);
  const TCutParsed full = ParseBytes(whole);
  ASSERT_EQ(Joined(full.Errors), "");
  int accepted = 0;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const TCutParsed p = ParseBytes(whole.substr(0, cut));
    if (!p.Errors.empty()) continue;
    ++accepted;
    for (const auto& [key, text] : p.Objects) {
      const auto it = full.Objects.find(key);
      ASSERT_NE(it, full.Objects.end()) << "cut at " << cut << " made " << key << "\n" << whole.substr(0, cut);
      ASSERT_EQ(text, it->second) << "cut at " << cut << " changed " << key << "\n" << whole.substr(0, cut);
    }
  }
  // The cuts between statements (and inside the blanks and whole comments
  // there) are many; the rest are refused.
  EXPECT_GT(accepted, 20);
}

}  // namespace
}  // namespace qor
