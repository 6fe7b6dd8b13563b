// IBM DB2 scripts compared as a user compares them: routines are created
// whole, each after what it calls, changed ones are replaced in place where
// the server can (CREATE OR REPLACE keeps the signature) and dropped and
// created where it cannot, all between --#SET TERMINATOR lines and under
// the schema and path they were read under; an index whose null keys
// differ is dropped and created; and the update script that creates a
// master, read back, is that master.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "access/qorDB2SQLExec.h"
#include "access/qorSorvaneExec.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"

using namespace qor;

namespace {

class DB2ScriptCompare : public ::testing::Test {
 protected:
  std::string Write(const std::string& aName, const std::string& aText) {
    const std::string path = dir + "/" + aName;
    std::ofstream(path, std::ios::binary) << aText;
    return path;
  }

  // The update script (lines joined by "\n") that makes aTarget match
  // aMaster on a target server of aVersion.
  std::string Compare(const std::string& aMaster, const std::string& aTarget,
                      TDB2ServerVersionType aVersion = TDB2ServerVersionType::st_DB2_8x) {
    InstallSorvaneSQLExec();
    TDBStructure master, target;
    TDB2ScriptExtract masterExtract, targetExtract;
    TDB2SQLExec exec;
    TSorvane sorvane;
    masterExtract.SetScriptFileName(Write("m.sql", aMaster));
    targetExtract.SetScriptFileName(Write("t.sql", aTarget));
    master.SetDatabaseType(TDatabaseType::dbDB2);
    target.SetDatabaseType(TDatabaseType::dbDB2);
    target.DB2ServerOptions()->SQLServerVersion = aVersion;
    sorvane.SetDBStructureMaster(&master);
    sorvane.SetDBStructureTarget(&target);
    sorvane.SetExtractorMaster(&masterExtract);
    sorvane.SetExtractorTarget(&targetExtract);
    sorvane.SetSQLExec(&exec);
    sorvane.SetCompareObjects(TCmpObjSetType::All());
    EXPECT_TRUE(sorvane.ExtractAndCompareDatabases());
    std::vector<std::string> lines;
    exec.GetScript(lines, false);
    sorvane.SetSQLExec(nullptr);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    // Line breaks inside a statement's text are CR LF.
    std::string plain;
    for (char c : out)
      if (c != '\r') plain += c;
    return plain;
  }

  testutil::TempDir tmp{"sorvane-db2compare"};
  const std::string dir = tmp.Str();
};

const std::string kTable = "CREATE TABLE S.T (ID INTEGER NOT NULL, V VARCHAR(20));\n";

// A caller sorts before what it calls, which the script defines after it.
const std::string kRoutines =
    "SET CURRENT PATH = SYSIBM, SYSFUN, S;\n"
    "--#SET TERMINATOR @\n"
    "CREATE PROCEDURE S.A_CALLER (IN P_ID INTEGER, OUT P_N INTEGER)\n"
    "  LANGUAGE SQL\n"
    "BEGIN\n"
    "  CALL S.Z_CALLEE(P_ID);\n"
    "  SET P_N = S.M_TWICE(P_ID);\n"
    "END@\n"
    "CREATE PROCEDURE S.Z_CALLEE (IN P_ID INTEGER)\n"
    "LANGUAGE SQL\n"
    "P1: BEGIN\n"
    "  INSERT INTO S.T (ID) VALUES (P_ID);\n"
    "END P1\n"
    "@\n"
    "CREATE FUNCTION S.M_TWICE (X INTEGER) RETURNS INTEGER\n"
    "LANGUAGE SQL DETERMINISTIC\n"
    "RETURN X * 2@\n"
    "CREATE FUNCTION S.HASH (VARCHAR(100)) RETURNS INTEGER\n"
    "EXTERNAL NAME 'hashlib!hash'\n"
    "LANGUAGE C PARAMETER STYLE SQL NOT FENCED NO SQL@\n"
    "--#SET TERMINATOR ;\n";

}  // namespace

TEST_F(DB2ScriptCompare, NewRoutinesAreCreatedWholeEachAfterWhatItCalls) {
  EXPECT_EQ(Compare(kTable + kRoutines, kTable),
            "/* Create Procedure... */\n"
            "SET CURRENT SCHEMA = S;\n"
            "\n"
            "SET CURRENT PATH = SYSIBM, SYSFUN, S;\n"
            "\n"
            "--#SET TERMINATOR @\n"
            "\n"
            "CREATE PROCEDURE S.Z_CALLEE(IN P_ID INTEGER)\n"
            "LANGUAGE SQL\n"
            "P1: BEGIN\n"
            "  INSERT INTO S.T (ID) VALUES (P_ID);\n"
            "END P1\n"
            "@\n"
            "\n"
            "CREATE FUNCTION S.M_TWICE(X INTEGER)\n"
            "RETURNS INTEGER\n"
            "LANGUAGE SQL DETERMINISTIC\n"
            "RETURN X * 2\n"
            "@\n"
            "\n"
            "CREATE PROCEDURE S.A_CALLER(IN P_ID INTEGER, OUT P_N INTEGER)\n"
            "LANGUAGE SQL\n"
            "BEGIN\n"
            "  CALL S.Z_CALLEE(P_ID);\n"
            "  SET P_N = S.M_TWICE(P_ID);\n"
            "END\n"
            "@\n"
            "\n"
            "CREATE FUNCTION S.HASH(VARCHAR(100))\n"
            "RETURNS INTEGER\n"
            "EXTERNAL NAME 'hashlib!hash'\n"
            "LANGUAGE C PARAMETER STYLE SQL NOT FENCED NO SQL\n"
            "@\n"
            "\n"
            "\n"
            "--#SET TERMINATOR ;\n"
            "\n");
}

// What the update script creates, read back, is the master: compared, the
// two give nothing to do.
TEST_F(DB2ScriptCompare, TheScriptThatCreatesTheMasterReadsBackAsTheMaster) {
  const std::string master = kTable + kRoutines;
  const std::string created = Compare(master, "");
  ASSERT_NE(created.find("CREATE PROCEDURE S.A_CALLER"), std::string::npos) << created;
  EXPECT_EQ(Compare(master, created), "");
  EXPECT_EQ(Compare(master, master), "");
}

// A body, an option or a parameter's type changed, a routine the master
// lacks: on DB2 8.x every changed routine is dropped and created (no OR
// REPLACE); from 10.x one whose parameters stay is replaced in place. A
// routine is dropped by its parameters' types, which tell it from the
// others of its name.
TEST_F(DB2ScriptCompare, ChangedRoutinesAreReplacedAsTheServerAllows) {
  const std::string target =
      kTable +
      "--#SET TERMINATOR @\n"
      "CREATE PROCEDURE S.Z_CALLEE (IN P_ID INTEGER)\nLANGUAGE SQL\nP1: BEGIN\n"
      "  INSERT INTO S.T (ID) VALUES (P_ID + 1);\nEND P1\n@\n"
      "CREATE FUNCTION S.M_TWICE (X BIGINT) RETURNS INTEGER\nLANGUAGE SQL DETERMINISTIC\nRETURN X * 2@\n"
      "CREATE FUNCTION S.HASH (VARCHAR(100)) RETURNS INTEGER\nEXTERNAL NAME 'hashlib!hash2'\n"
      "LANGUAGE C PARAMETER STYLE SQL NOT FENCED NO SQL@\n"
      "CREATE PROCEDURE S.A_CALLER (IN P_ID INTEGER, OUT P_N INTEGER)\n  LANGUAGE SQL\nBEGIN\n"
      "  CALL S.Z_CALLEE(P_ID);\n  SET P_N = S.M_TWICE(P_ID);\nEND@\n"
      "CREATE PROCEDURE S.OLD_P () LANGUAGE SQL BEGIN CALL S.Z_CALLEE(1); END@\n";
  const std::string hash =
      "CREATE FUNCTION S.HASH(VARCHAR(100))\nRETURNS INTEGER\nEXTERNAL NAME 'hashlib!hash'\n"
      "LANGUAGE C PARAMETER STYLE SQL NOT FENCED NO SQL\n@\n";
  const std::string callee =
      "CREATE PROCEDURE S.Z_CALLEE(IN P_ID INTEGER)\nLANGUAGE SQL\nP1: BEGIN\n"
      "  INSERT INTO S.T (ID) VALUES (P_ID);\nEND P1\n@\n";
  // The schema and the path the master's routines were read under.
  const std::string kSet = "SET CURRENT SCHEMA = S;\n\nSET CURRENT PATH = SYSIBM, SYSFUN, S;\n\n";
  // The routine whose parameter changed is another routine: the old one is
  // dropped and the new one created.
  const std::string head =
      "/* Drop Procedure... */\nDROP FUNCTION S.M_TWICE(BIGINT);\n\nDROP PROCEDURE S.OLD_P();\n\n\n"
      "/* Create Procedure... */\n" +
      kSet +
      "--#SET TERMINATOR @\n\nCREATE FUNCTION S.M_TWICE(X INTEGER)\nRETURNS INTEGER\nLANGUAGE SQL DETERMINISTIC\n"
      "RETURN X * 2\n@\n\n\n";
  EXPECT_EQ(Compare(kTable + kRoutines, target),
            head + "--#SET TERMINATOR ;\n\nDROP FUNCTION S.HASH(VARCHAR(100));\n\n--#SET TERMINATOR @\n\n" + hash +
                "\n--#SET TERMINATOR ;\n\nDROP PROCEDURE S.Z_CALLEE(INTEGER);\n\n--#SET TERMINATOR @\n\n" + callee +
                "\n--#SET TERMINATOR ;\n\n");
  EXPECT_EQ(Compare(kTable + kRoutines, target, TDB2ServerVersionType::st_DB2_11x),
            head + "/* Alter Procedure... */\n/* Alter (HASH) */\nCREATE OR REPLACE " + hash.substr(7) +
                "\n/* Alter (Z_CALLEE) */\nCREATE OR REPLACE " + callee.substr(7) + "\n--#SET TERMINATOR ;\n\n");
}

// A script for "db2 -td@ -f", as db2look -td @ writes it: every statement
// ends with "@" and no line sets the terminator. Against an empty target
// it creates everything it holds; the update, read back, is the master.
TEST_F(DB2ScriptCompare, AMinusTdAtScriptIsReadWithItsTerminator) {
  const std::string master =
      "-- This CLP file was created using DB2LOOK\n"
      "CONNECT TO SHOP@\n"
      "SET CURRENT SCHEMA = \"S       \"@\n"
      "SET CURRENT PATH = \"SYSIBM\",\"SYSFUN\",\"S\"@\n"
      "CREATE TABLE \"S       \".\"T\"  (\n"
      "\t\t  \"ID\" INTEGER NOT NULL , \n"
      "\t\t  \"V\" VARCHAR(20) )   \n"
      "\t\t IN \"USERSPACE1\"@\n"
      "CREATE PROCEDURE S.ADD_T (IN P_ID INTEGER)\n"
      "  LANGUAGE SQL\n"
      "BEGIN\n"
      "  INSERT INTO S.T (ID, V) VALUES (P_ID, 'a@b');\n"
      "END@\n"
      "COMMIT WORK@\n"
      "CONNECT RESET@\n"
      "TERMINATE@\n";
  const std::string created = Compare(master, "");
  EXPECT_EQ(created,
            "/* Create Table... */\n"
            "CREATE TABLE S.T(ID INTEGER NOT NULL,\n"
            "V VARCHAR(20));\n"
            "\n"
            "\n"
            "\n"
            "/* Create Procedure... */\n"
            "SET CURRENT SCHEMA = S;\n"
            "\n"
            "SET CURRENT PATH = \"SYSIBM\",\"SYSFUN\",\"S\";\n"
            "\n"
            "--#SET TERMINATOR @\n"
            "\n"
            "CREATE PROCEDURE S.ADD_T(IN P_ID INTEGER)\n"
            "LANGUAGE SQL\n"
            "BEGIN\n"
            "  INSERT INTO S.T (ID, V) VALUES (P_ID, 'a@b');\n"
            "END\n"
            "@\n"
            "\n"
            "\n"
            "--#SET TERMINATOR ;\n"
            "\n");
  EXPECT_EQ(Compare(master, created), "");
  EXPECT_EQ(Compare(master, master), "");
}

// DROP PROCEDURE and DROP FUNCTION in a script take the routine out of what
// the script leaves: a master that drops routines it made has them no
// more, and the target plus the update that drops them reads as the master.
TEST_F(DB2ScriptCompare, ARoutineTheScriptDropsIsGone) {
  const std::string master = kTable + kRoutines +
                             "DROP PROCEDURE S.A_CALLER;\n"
                             "DROP FUNCTION S.HASH (VARCHAR());\n"
                             "DROP SPECIFIC FUNCTION S.NO_SUCH;\n";
  const std::string target = kTable + kRoutines;
  const std::string update = Compare(master, target);
  EXPECT_EQ(update,
            "/* Drop Procedure... */\n"
            "DROP PROCEDURE S.A_CALLER(INTEGER, INTEGER);\n"
            "\n"
            "DROP FUNCTION S.HASH(VARCHAR(100));\n"
            "\n"
            "\n");
  EXPECT_EQ(Compare(master, target + update), "");
  EXPECT_EQ(Compare(master, master), "");
}

// An index that excludes null keys is another index than one that keeps
// them: DB2 cannot alter it, so the update drops it and creates it as the
// master has it, and the target plus the update reads as the master. Alike
// (db2look's INCLUDE NULL KEYS is the default written out), they give
// nothing to do.
TEST_F(DB2ScriptCompare, AnIndexThatExcludesNullKeysIsMadeAnewWhereThatDiffers) {
  const std::string excluding =
      kTable + "CREATE UNIQUE INDEX S.IX_V ON S.T (V ASC) COMPRESS NO EXCLUDE NULL KEYS ALLOW REVERSE SCANS;\n";
  const std::string including =
      kTable + "CREATE UNIQUE INDEX \"S\".\"IX_V\" ON \"S\".\"T\"\n\t\t(\"V\" ASC)\n\t\tCOMPRESS NO \n"
               "\t\tINCLUDE NULL KEYS ALLOW REVERSE SCANS;\n";
  const std::string update = Compare(excluding, including);
  EXPECT_EQ(update,
            "/* Alter index (Drop, Create)... */\n"
            "DROP INDEX S.IX_V;\n"
            "\n"
            "CREATE UNIQUE INDEX S.IX_V ON S.T(V)\n"
            "  ALLOW REVERSE SCANS\n"
            "  EXCLUDE NULL KEYS;\n"
            "\n\n");
  EXPECT_EQ(Compare(including, excluding),
            "/* Alter index (Drop, Create)... */\n"
            "DROP INDEX S.IX_V;\n"
            "\n"
            "CREATE UNIQUE INDEX S.IX_V ON S.T(V)\n"
            "  ALLOW REVERSE SCANS;\n"
            "\n\n");
  EXPECT_EQ(Compare(excluding, including + update), "");
  EXPECT_EQ(Compare(excluding, excluding), "");
  EXPECT_EQ(Compare(including, kTable + "CREATE UNIQUE INDEX S.IX_V ON S.T (V) ALLOW REVERSE SCANS;\n"), "");
}
