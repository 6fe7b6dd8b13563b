// The whole-database DDL script of a model: the heads of the dialects, the
// order of kinds with SET TERM blocks and MS SQL Server SET lines, the
// statements after an object, the per-object files, the database object
// and the splitting of database strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"

using namespace qor;
namespace fs = std::filesystem;
using enum TDatabaseType;
using Lines = std::vector<std::string>;

namespace {

// Builds small models in memory and compares the DDL they produce with expected lists, entry by
// entry, so a missing or extra empty entry fails just as a wrong statement does. The fixture owns
// one model that a test fills through the helpers and then turns into a script, whole or without
// its head. A derived fixture adds a scratch folder and a captured log for the runs that also
// write a file per object. The last two tests need no fixture: they check the database object's
// own creation text and the splitting of a database string into server, path and protocol.
class MetadataScript : public ::testing::Test {
 protected:
  // The log handler outlives the test, and ObjectFiles installs one that captures its fixture.
  // Without this reset, a later test's log line would call into a destroyed object.
  ~MetadataScript() override { LogNextLineProc = DefaultLogNextLine; }

  template <class T>
  T* Add(const std::string& aName, const std::string& aDescription = "", const std::string& aSchema = "") {
    auto obj = std::make_unique<T>(&m);
    obj->SetSchema(aSchema);
    obj->SetObjName(aName);
    obj->SetDescription(aDescription);
    // The schema and name are set before filing because the model's lists look objects up by them.
    // AddObj returns null for an object it does not file, such as a duplicate, and Table and
    // Procedure dereference the result unchecked, so give each object of a kind its own name.
    return m.AddObj(std::move(obj));
  }
  TTblData* Table(const std::string& aName, const std::string& aDescription = "") {
    TTblData* t = Add<TTblData>(aName, aDescription);
    auto fld = std::make_unique<TFldData>(&m, t);
    fld->SetObjName("ID");
    fld->OwnName = aName;
    fld->FieldType = TDBFieldType::iftInteger;
    t->Flds.Add("ID", std::move(fld));
    return t;
  }
  TPrcData* Procedure(const std::string& aName, const std::string& aDescription) {
    TPrcData* p = Add<TPrcData>(aName, aDescription);
    // The body holds semicolons of its own, which is what makes the SET TERM blocks necessary in
    // the script.
    p->SetBody("BEGIN\r\n  SUSPEND;\r\nEND");
    auto param = std::make_unique<TFldData>(&m, p);
    param->SetObjName("A");
    param->OwnName = aName;
    param->FieldType = TDBFieldType::iftInteger;
    param->SetDescription("the A");
    p->Params.Add("A", std::move(param));
    return p;
  }
  // Extracts into a local list, so the model's own MetaData stays untouched.
  Lines Script() {
    Lines out;
    m.ExtractMetadata(out);
    return out;
  }
  // The script's entries after the head and its empty entry.
  Lines Body(std::size_t aHead) {
    // Drops aHead + 1 entries: Body(1) skips one head line and the empty entry behind it, while
    // Body(0) skips just the empty entry of a dialect without a head. The script must have at
    // least that many entries, or the start iterator would pass the end.
    Lines all = Script();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(aHead) + 1, all.end());
  }

  TObjs m;
};

TEST_F(MetadataScript, InterBaseHead) {
  m.SetDatabaseType(dbInterBase);
  TIBServerOptions& ib = m.IBServerOptions();
  ib.SQLDialect = 3;
  ib.SetDBCharSet("WIN1251");
  ib.IBDatabaseOptions().PageSize = 8192;
  // The quote in the path has to come out doubled, as shop''s.
  m.ConnectionOptions().DatabaseName = "/db/shop's.fdb";
  m.ConnectionOptions().UserName = "SYSDBA";
  // The expected CREATE DATABASE has a USER clause but no password, so a password written to the
  // script would fail the comparison.
  m.ConnectionOptions().Password = "it's";
  const Lines empties(9, "");
  Lines head = {"SET NAMES UTF8;\r\n", "SET SQL DIALECT 3;\r\n",
                "CREATE DATABASE '/db/shop''s.fdb'\r\n USER 'SYSDBA'\r\nPAGE_SIZE 8192  DEFAULT "
                "CHARACTER SET WIN1251;\r\n"};
  Lines expected = head;
  expected.insert(expected.end(), empties.begin(), empties.end());
  // A model without objects: the head and nine empty entries.
  EXPECT_EQ(Script(), expected);
  EXPECT_TRUE(m.MetaData.empty());
  // The overload without an argument fills MetaData with the same entries.
  m.ExtractMetadata();
  EXPECT_EQ(m.MetaData, expected);

  ib.SQLDialect = 2;
  EXPECT_EQ(Script()[1], "SET SQL DIALECT 2;\r\n");
  // With dialect 1 and Connect off, the head shrinks to SET NAMES and a version comment: two
  // entries, then the same nine empty ones. ODS major version 12 is printed as 12.0.
  ib.SQLDialect = 1;
  m.ScriptOptions().Connect = false;
  ib.IBDatabaseOptions().ODSMajorVersion = 12;
  ib.IBDatabaseOptions().ServerVersion = "LI-V3.0.11";
  EXPECT_EQ(Script(), (Lines{"SET NAMES UTF8;\r\n", "/* Server Version: LI-V3.0.11.  ODS Version: 12.0. */\r\n", "",
                             "", "", "", "", "", "", "", ""}));
}

TEST_F(MetadataScript, InterBaseRoutinesInSetTermBlocksWithTheirDescriptions) {
  m.SetDatabaseType(dbInterBase);
  m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  TTblData* t = Table("T", "People");
  t->Flds[0]->SetDescription("Number");
  TPrcData* p = Procedure("P1", "Lists");
  // Object texts come from Def(), so this checks order, terminators and descriptions, not the DDL
  // of a table or procedure. Entries outside the SET TERM block end with a semicolon, those inside
  // with ^ on a line of its own.
  const Lines expected = {
      "",  // schemas
      "",  // external functions
      "",  // collations
      t->Def() + ";", "", "COMMENT ON TABLE T IS\r\n'People';", "", "COMMENT ON COLUMN T.ID IS\r\n'Number';", "",
      "",  // after domains ... exceptions
      "",  // generators
      "SET TERM ^ ;\r\n", p->Def() + "\r\n^", "", "COMMENT ON PROCEDURE P1 IS\r\n'Lists'\r\n^", "",
      "COMMENT ON PARAMETER P1.A IS\r\n'the A'\r\n^", "", "SET TERM ; ^\r\n",
      "",  // after views, procedures, triggers
      "",  // events, roles
      "",  // grants
  };
  EXPECT_EQ(Body(1), expected);
  // The ^ terminator is in force for the block only; afterwards the model has its semicolon back.
  EXPECT_EQ(m.TermString(), ";");

  // A version without COMMENT ON describes; the model's mode is kept.
  m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  const Lines described = Body(1);
  // Positions follow the list above: three empty entries, the table at 3, its description at 5,
  // SET TERM at 11, the procedure at 12 and its description at 14.
  EXPECT_EQ(described[5], "DESCRIBE TABLE T\r\n'People';");
  EXPECT_EQ(described[14], "DESCRIBE PROCEDURE P1\r\n'Lists'\r\n^");
  EXPECT_EQ(m.IBServerOptions().IBCompareOptions().UpdateDescriptionMode, TUpdateDescriptionType::udSysTables);
}

TEST_F(MetadataScript, MSSQLSetLinesChangeOnlyWhatDiffers) {
  m.SetDatabaseType(dbMSSQL);
  m.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  m.ConnectionOptions().DatabaseName = "shop";
  TTblData* a = Table("A");
  // A differs from the initial OFF state in QUOTED_IDENTIFIER only. B then needs just ANSI_NULLS
  // switched, since QUOTED_IDENTIFIER is already ON.
  a->MsQuotedIdent = true;
  TTblData* b = Table("B");
  b->MsQuotedIdent = b->MsAnsiNulls = true;
  const Lines script = Script();
  const Lines expected = {"USE shop\r\ngo\r\n",
                          "SET QUOTED_IDENTIFIER OFF\r\ngo\r\n",
                          "SET ANSI_NULLS OFF\r\ngo\r\n",
                          "",
                          "",
                          "",
                          "",
                          "SET QUOTED_IDENTIFIER ON\r\ngo\r\n",
                          a->Def() + "\r\ngo",
                          "",
                          "SET ANSI_NULLS ON\r\ngo\r\n",
                          b->Def() + "\r\ngo",
                          "",
                          "",
                          "",
                          "",
                          "",
                          ""};
  EXPECT_EQ(script, expected);
  // The script ends with both settings ON, yet the model's flags read false again, so a second
  // extraction starts from the same state.
  EXPECT_FALSE(m.MsQuotedIdent);
  EXPECT_FALSE(m.MsAnsiNulls);
  EXPECT_EQ(m.TermString(), "\r\ngo");
}

TEST_F(MetadataScript, WhatFollowsAnObject) {
  // DB2: a table's description follows it as COMMENT ON.
  m.SetDatabaseType(dbDB2);
  TTblData* t = Table("T", "People");
  EXPECT_EQ(Body(0), (Lines{"", "", "", t->Def() + ";", "", "COMMENT ON TABLE T IS 'People';", "", "", "", "", "", ""}));
  // Clear removes the DB2 table but keeps the database type, so the type is set separately.
  m.Clear();

  // PostgreSQL: the schema public is not created and gets no owner, but
  // keeps its description; other schemas and tables get their owner.
  m.SetDatabaseType(dbPostgreSQL);
  m.ConnectionOptions().DatabaseName = "shop";
  TSchData* pub = Add<TSchData>("public", "Standard");
  // An owner is given on purpose: the missing ALTER SCHEMA for public then shows a rule for that
  // schema, not an unset owner.
  pub->SetOwnUser("postgres");
  TSchData* sales = Add<TSchData>("sales");
  sales->SetOwnUser("boss");
  TTblData* orders = Table("orders");
  orders->SetOwnUser("boss");
  EXPECT_EQ(Script(), (Lines{"/* Database: shop */", "", "COMMENT ON SCHEMA public IS 'Standard';", "",
                             sales->Def() + ";", "", "ALTER SCHEMA sales OWNER TO boss;", "", "", "", "",
                             orders->Def() + ";", "", "ALTER TABLE orders OWNER TO boss;", "", "", "", "", "", ""}));
}

class ObjectFiles : public MetadataScript {
 protected:
  void SetUp() override {
    // Only "out" is created, which leaves "missing" free for the failing case.
    fs::create_directories(dir + "/out");
    LogNextLineProc = [this](const std::string& aText) { log.push_back(aText); };
  }

  static std::string Read(const fs::path& aPath) {
    std::string bytes;
    // A failed read is reported with its path, and the test goes on with whatever bytes it has.
    EXPECT_TRUE(ReadFileBytes(aPath.string(), bytes)) << aPath;
    return bytes;
  }
  std::vector<std::string> Files(const std::string& aDir) const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(aDir)) out.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no fixed order, so the paths are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Must stay declared before dir, which is initialised from it; members are initialised in
  // declaration order.
  testutil::TempDir tmp{"sorvane-meta"};
  const std::string dir = tmp.Str();
  std::vector<std::string> log;
};

TEST_F(ObjectFiles, OneFilePerTextInsideTheFolder) {
  m.SetDatabaseType(dbInterBase);
  TPrcData* p = Procedure("P1", "");
  // Each slash becomes an underscore, giving table_.._evil_x_body.sql. The name ".." needs no
  // replacement, as the prefix and suffix turn it into an ordinary file name.
  Table("../evil/x");
  Table("..");
  const Lines withoutFiles = Script();
  m.MetadataSaveDir = dir + "/out";
  EXPECT_EQ(Script(), withoutFiles);
  // The streamed log.front() is evaluated only when the check fails, that is, when the log has an
  // entry.
  EXPECT_TRUE(log.empty()) << log.front();

  // The texts as UTF-16 code units, little-endian, without a byte-order mark.
  EXPECT_EQ(Read(dir + "/out/procedure_P1_header.sql"), EncodeText(p->EmptyDef(), TqorEncode::encUnicode).substr(2));
  EXPECT_EQ(Read(dir + "/out/procedure_P1_body.sql"), EncodeText(p->Def(), TqorEncode::encUnicode).substr(2));
  // Names with path separators or dots stay inside the folder.
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"out", "out/procedure_P1_body.sql", "out/procedure_P1_header.sql",
                                                  "out/table_.._body.sql", "out/table_.._evil_x_body.sql"}));
}

TEST_F(ObjectFiles, AFailedWriteIsLoggedAndTheScriptStaysWhole) {
  m.SetDatabaseType(dbInterBase);
  Procedure("P1", "Lists");
  Table("T");
  const Lines withoutFiles = Script();
  m.MetadataSaveDir = dir + "/missing";
  // A file that cannot be written costs a log line, not a script entry.
  EXPECT_EQ(Script(), withoutFiles);
  // The table's file and the procedure's two, each named.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Cannot write " + dir + "/missing/table_T_body.sql: No such file or directory",
                     "Cannot write " + dir + "/missing/procedure_P1_header.sql: No such file or directory",
                     "Cannot write " + dir + "/missing/procedure_P1_body.sql: No such file or directory"}));
  // The save folder is not created on demand.
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST(DataBaseObj, CreationStatementsOfInterBase) {
  TObjs m;
  m.SetDatabaseType(dbInterBase);
  TDataBaseObj db(&m);
  EXPECT_EQ(db.ObjType(), TDbObject::dboDatabase);
  // Until a database name is set, the caption falls back to a fixed word.
  EXPECT_EQ(db.Caption(), "Database");
  db.IBServerOptions().SQLDialect = 1;
  EXPECT_EQ(db.Def(), "");

  db.IBServerOptions().SQLDialect = 3;
  // Given in lower case, the character set appears as UTF8 in both places of the text.
  db.IBServerOptions().SetDBCharSet("utf8");
  db.ConnectionOptions().DatabaseName = "srv:/db/o'k.fdb";
  db.ConnectionOptions().UserName = "SYS'DBA";
  db.IBServerOptions().IBDatabaseOptions().PageSize = 16384;
  db.IBServerOptions().IBDatabaseOptions().ServerVersion = "LI-V3.0.11";
  db.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
  db.IBServerOptions().IBDatabaseOptions().ForcedWrites = 1;
  EXPECT_EQ(db.Caption(), "srv:/db/o'k.fdb");
  // Quotes in names are doubled; the password is never shown.
  db.ConnectionOptions().Password = "hidden";
  // One single text here, where the script has separate entries for the same statements.
  EXPECT_EQ(db.Def(),
            "SET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCREATE DATABASE 'srv:/db/o''k.fdb'\r\nUSER 'SYS''DBA'"
            "\r\nPAGE_SIZE 16384  DEFAULT CHARACTER SET UTF8;\r\n/* Server: LI-V3.0.11.  ODS: 12.0. Forced Writes: "
            "Enabled.  */");
  db.IBServerOptions().IBDatabaseOptions().ForcedWrites = 0;
  EXPECT_EQ(db.Def().substr(db.Def().find("/*")), "/* Server: LI-V3.0.11.  ODS: 12.0. Forced Writes: Disabled. */");

  // Only the model's type changes; the options filled in above remain, and still no text is
  // produced.
  m.SetDatabaseType(dbMySQL);
  EXPECT_EQ(db.Def(), "");
}

TEST(SplitDatabaseName, ServerPathAndProtocol) {
  using enum TQORProtocol;
  // A single letter before the colon is a drive, so C:\db\a.fdb is local, while srv:C:\db\a.fdb
  // splits at its first colon. Surrounding blanks and line ends are dropped, and a port stays with
  // the server, as in srv/3051. A pipe name without a path, \\srv, leaves the server empty and
  // puts srv into the path.
  struct Case {
    std::string text, server, path;
    TQORProtocol protocol;
  } cases[] = {
      {"srv:C:\\db\\a.fdb", "srv", "C:\\db\\a.fdb", ptTCP},
      // A Unix server: one colon after a host name.
      {"srv:/db/a.fdb", "srv", "/db/a.fdb", ptTCP},
      {"  db.example.org:/var/db/a.fdb\r\n", "db.example.org", "/var/db/a.fdb", ptTCP},
      {"srv/3051:/db/a.fdb", "srv/3051", "/db/a.fdb", ptTCP},
      {"C:\\db\\a.fdb", "", "C:\\db\\a.fdb", ptLocal},
      {"/db/a.fdb", "", "/db/a.fdb", ptLocal},
      {"./db:1.fdb", "", "./db:1.fdb", ptLocal},
      {"\\\\srv\\C:\\db\\a.fdb", "srv", "C:\\db\\a.fdb", ptNamedPipe},
      {"\\\\srv", "", "srv", ptNamedPipe},
      {"srv@vol:\\db\\a.fdb", "srv", "vol:\\db\\a.fdb", ptSPX},
      {"", "", "", ptLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The outputs start with values that are wrong for a local path, so a call that left server or
    // protocol unset would be noticed.
    std::string server = "x", path;
    TQORProtocol protocol = ptTCP;
    SplitDatabaseName(c.text, server, path, protocol);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(protocol, c.protocol);
  }
}

}  // namespace
