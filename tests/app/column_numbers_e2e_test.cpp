// The numbers of column types at the edges of what the dialects allow
// (lengths of 32765, 65535 and 2^31 - 1, blob subtypes and segment sizes at
// the ends of 16 bits, precisions of 1000 and more) through the sorvane
// program: read from the scripts, compared, and written into the update
// script exactly as declared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::RunResult;

// Each test gets its own temporary directory holding the settings, both scripts and the result,
// and the XDG variables point the program there, so the settings of whoever runs the tests play no
// part. Compare may be called many times in one test, as its files are written anew on each call.
class ColumnNumbers : public ::testing::Test {
 protected:
  // The directory has to exist before Compare runs: an ofstream creates a file but no missing
  // directories, and its failure would pass unnoticed here.
  void SetUp() override {
    fs::create_directories(dir + "/config/Sorvane");
  }

  // Both sides are scripts of the dialect with that type index (the
  // settings' numbering: 0 InterBase/Firebird, 2 MySQL, 3 Oracle,
  // 5 PostgreSQL, 6 IBM DB2); returns the update script.
  std::string Compare(int aTypeIndex, const std::string& aMaster, const std::string& aTarget) {
    // Each stream is a temporary that ends with its statement, so the file is flushed and closed
    // before the program reads it.
    std::ofstream(Path("config/Sorvane/Sorvane.ini"))
        << "[Database]\nDatabaseTypeM=" << aTypeIndex << "\nDatabaseTypeT=" << aTypeIndex << "\n";
    std::ofstream(Path("master.sql")) << aMaster;
    std::ofstream(Path("target.sql")) << aTarget;
    // The result of the case before would otherwise be read as this one's whenever a run writes
    // nothing.
    fs::remove(Path("out.sql"));
    const RunResult r =
        testutil::RunProgram(testutil::SorvaneBin(), {"master.sql", "target.sql", "out.sql"}, dir,
                             {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}});
    // These checks are EXPECT because ASSERT returns without a value, which a function returning a
    // string does not allow.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    // A run that leaves no script yields an empty text: a failure against the filled Expected
    // texts, but a pass where the test looks for the absence of statements.
    return fs::exists(Path("out.sql")) ? ReadFile(Path("out.sql")) : std::string{};
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // Must stay above dir: members are initialized in the order of declaration, and dir takes its
  // text from tmp.
  testutil::TempDir tmp{"sorvane-numbers"};
  const std::string dir = tmp.Str();
};

// Expected is the whole update script, not a fragment. It has CR LF line ends, although the
// scripts going in have a plain LF.
struct ColumnCase {
  const char* Id;
  int TypeIndex;
  const char* Master;
  const char* Target;
  const char* Expected;
};

// An empty Target makes the table be created whole. In the altered cases the edge value mostly
// differs by one, so a rounded number would show: as a 32-bit float, 2147483647 and 2147483646 are
// the same. Columns equal on both sides, like c of the MySQL case, must not appear in Expected.
const ColumnCase kColumnCases[] = {
    {"firebird created whole", 0,
     "SET SQL DIALECT 3;\nCREATE TABLE T (\n  A VARCHAR(32765) CHARACTER SET UTF8,\n"
     "  B BLOB SUB_TYPE -32768 SEGMENT SIZE 65535,\n  C BLOB SUB_TYPE 32767 SEGMENT SIZE 32768,\n"
     "  D NUMERIC(18, 4),\n  E CHAR(32767)\n);\n",
     "",
     "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\n/* Create Table... */\r\n"
     "CREATE TABLE T(A VARCHAR(32765) CHARACTER SET UTF8,\r\nB BLOB SUB_TYPE -32768 SEGMENT SIZE 65535,\r\n"
     "C BLOB SUB_TYPE 32767 SEGMENT SIZE 32768,\r\nD NUMERIC(18,4),\r\nE CHAR(32767));\r\n\r\n\r\n\r\n"},
    // Byte lengths of 131060 and 131056 (four bytes a character), a subtype
    // and a segment size one step inside the edges.
    {"firebird altered", 0,
     "SET SQL DIALECT 3;\nCREATE TABLE T (\n  A VARCHAR(32765) CHARACTER SET UTF8,\n"
     "  B BLOB SUB_TYPE -32768 SEGMENT SIZE 65535,\n  C BLOB SUB_TYPE 32767 SEGMENT SIZE 32768\n);\n",
     "SET SQL DIALECT 3;\nCREATE TABLE T (\n  A VARCHAR(32764) CHARACTER SET UTF8,\n"
     "  B BLOB SUB_TYPE -32767 SEGMENT SIZE 65534,\n  C BLOB SUB_TYPE 32767 SEGMENT SIZE 32768\n);\n",
     "SET SQL DIALECT 3;\r\n\r\nSET AUTODDL ON;\r\n\r\nALTER TABLE T ALTER COLUMN A TYPE VARCHAR(32765);\r\n\r\n"
     "/* WARNING: BLOB-datatype conversion not supported:\r\n"
     "ALTER TABLE T ALTER COLUMN B TYPE BLOB SUB_TYPE -32768 SEGMENT SIZE 65535 */\r\n"},
    {"postgresql created whole", 5,
     "CREATE TABLE t (\n  a varchar(10485760),\n  b numeric(1000, 998),\n  c numeric(40000, 1000)\n);\n", "",
     "SET standard_conforming_strings = on;\r\n\r\n/* Create Table... */\r\nSET SEARCH_PATH=public;\r\n\r\n"
     "CREATE TABLE public.t(a varchar(10485760),\r\n"
     "b numeric(1000,998),\r\nc numeric(40000,1000));\r\n\r\n\r\n\r\n"},
    {"postgresql altered", 5,
     "CREATE TABLE t (\n  a varchar(10485760),\n  b numeric(1000, 998),\n  c numeric(40000, 1000)\n);\n",
     "CREATE TABLE t (\n  a varchar(10485759),\n  b numeric(1000, 997),\n  c numeric(40000, 1000)\n);\n",
     "SET standard_conforming_strings = on;\r\n\r\n"
     "ALTER TABLE public.t ALTER COLUMN a TYPE varchar(10485760);\r\n\r\n"
     "ALTER TABLE public.t ALTER COLUMN b TYPE numeric(1000,998);\r\n\r\n"},
    {"mysql altered", 2, "CREATE TABLE t (\n  a varchar(65535),\n  b decimal(65, 30),\n  c varbinary(65535)\n);\n",
     "CREATE TABLE t (\n  a varchar(65534),\n  b decimal(65, 30),\n  c varbinary(65535)\n);\n",
     "SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\r\n\r\n"
     "ALTER TABLE `t` MODIFY COLUMN `a` VARCHAR(65535);\r\n\r\n"},
    {"oracle altered", 3, "CREATE TABLE T (\n  B NUMBER(5, 127),\n  C VARCHAR2(32767),\n  D RAW(32768)\n);\n",
     "CREATE TABLE T (\n  B NUMBER(5, 127),\n  C VARCHAR2(32766),\n  D RAW(32768)\n);\n",
     "ALTER TABLE T MODIFY(C VARCHAR2(32767));\r\n\r\n"},
    {"db2 altered", 6, "CREATE TABLE T (\n  A CLOB(2147483647),\n  B BLOB(2147483647),\n  C VARCHAR(32672)\n);\n",
     "CREATE TABLE T (\n  A CLOB(2147483646),\n  B BLOB(65536),\n  C VARCHAR(32672)\n);\n",
     "ALTER TABLE T ALTER COLUMN A SET DATA TYPE CLOB(2147483647);\r\n\r\n"
     "ALTER TABLE T ALTER COLUMN B SET DATA TYPE BLOB(2147483647);\r\n\r\n"
     "CALL SYSPROC.ADMIN_CMD('REORG TABLE T');\r\n\r\n"},
};

}  // namespace

TEST_F(ColumnNumbers, EdgeValuesReachTheUpdateScriptAsDeclared) {
  for (const ColumnCase& c : kColumnCases) {
    SCOPED_TRACE(c.Id);
    // Equality of the full text also catches a surplus statement or a changed order.
    EXPECT_EQ(Compare(c.TypeIndex, c.Master, c.Target), c.Expected);
  }
}

TEST_F(ColumnNumbers, EdgeValuesComparedWithThemselvesChangeNothing) {
  for (const ColumnCase& c : kColumnCases) {
    SCOPED_TRACE(c.Id);
    // The Master stands on both sides, so Target and Expected of the case are not used. The script
    // need not be empty: opening lines such as SET SQL DIALECT 3 may remain, so the test looks for
    // the statements instead.
    const std::string script = Compare(c.TypeIndex, c.Master, c.Master);
    EXPECT_EQ(script.find("ALTER"), std::string::npos) << script;
    EXPECT_EQ(script.find("CREATE"), std::string::npos) << script;
  }
}
