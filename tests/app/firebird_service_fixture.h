// What the service tests share: one throw-away Firebird 3 server per test
// program, a database of it with a few tables, rows and routines, and an
// alias that reaches it with the server's login.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ProgramRunner.h"
#include "SorvaneRun.h"
#include "firebird_server_harness.h"
#include "model/base/qorUtils.h"
#include "qor_DataProfile.h"

namespace testutil {

inline const char* const kServiceSchema = R"(CREATE DOMAIN D_NAME AS VARCHAR(60) NOT NULL;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME D_NAME, CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER NOT NULL, TOTAL NUMERIC(12,2),
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID));
CREATE INDEX IX_ORDERS_TOTAL ON ORDERS (TOTAL);
CREATE GENERATOR GEN_ORDERS;
CREATE VIEW V_TOTALS (CUSTOMER_ID, TOTAL) AS SELECT CUSTOMER_ID, SUM(TOTAL) FROM ORDERS GROUP BY CUSTOMER_ID;
INSERT INTO CUSTOMER VALUES (1, 'Ann');
INSERT INTO CUSTOMER VALUES (2, 'Bob');
INSERT INTO ORDERS VALUES (10, 1, 12.50);
INSERT INTO ORDERS VALUES (11, 2, 7.25);
)";

// Base: the test class below it (the window tests' own, say).
template <class Base = ::testing::Test>
class FirebirdServiceTestOn : public Base {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<FirebirdServer>();
    if (!server->Start()) {
      skipReason = server->Error();
      server.reset();
    }
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    Base::SetUp();
    if (!server) SORVANE_ENGINE_MISSING(skipReason);
  }

  // A database of the server built by isql from aScript.
  std::string Build(const std::string& aName, const std::string& aScript = kServiceSchema) {
    // A page size other than the server's default, which a restore then changes.
    const std::string path = Path(aName);
    run.WriteFile(aName + "-create.sql",
                  "CREATE DATABASE '" + server->Remote(path) + "' USER 'SYSDBA' PASSWORD '" + server->Password() +
                      "' PAGE_SIZE 4096;\n",
                  0644);
    RunResult r = RunProgram("isql-fb", {"-q", "-bail", "-i", run.Path(aName + "-create.sql")}, run.dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    run.WriteFile(aName + ".sql", aScript + "\nCOMMIT;\n", 0644);
    r = Isql(path, run.Path(aName + ".sql"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    return path;
  }
  // A file of the server's data folder, unique to this process.
  static std::string Path(const std::string& aName) {
    return server->DatabasePath(aName + "-" + std::to_string(::getpid()) + ".fdb");
  }
  RunResult Isql(const std::string& aPath, const std::string& aScript) {
    return RunProgram("isql-fb", {"-q", "-bail", "-user", "SYSDBA", "-password", server->Password(), "-i", aScript,
                                  server->Remote(aPath)},
                      run.dir);
  }
  // The rows of aSelect, trimmed, one a line.
  std::string Query(const std::string& aPath, const std::string& aSelect) {
    run.WriteFile("query.sql", "SET HEADING OFF;\n" + aSelect + ";\n", 0644);
    const RunResult r = Isql(aPath, run.Path("query.sql"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::string text;
    for (const std::string& line : qor::SplitLines(r.Out))
      if (!qor::Trim(line).empty()) text += qor::Trim(line) + "\n";
    return text;
  }
  static qor::TDatabaseData Alias(const std::string& aAlias, const std::string& aPath) {
    qor::TDatabaseData d =
        ServerAlias(aAlias, qor::TDatabaseType::dbInterBase,
                    static_cast<std::int32_t>(qor::TIBSQLServerVersionType::st_Firebird_30), aPath, "SYSDBA",
                    server->Port(), server->Password(), "localhost");
    d.BkpFileName = aPath + ".fbk";
    d.RstFileName = aPath + ".fbk";
    return d;
  }

  static inline std::unique_ptr<FirebirdServer> server;
  static inline std::string skipReason;
  SorvaneRun run{"sorvane-services", LeakCheck::Off};
};

using FirebirdServiceTest = FirebirdServiceTestOn<>;

}  // namespace testutil
