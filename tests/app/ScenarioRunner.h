// The scenarios of the end-to-end tests in one form, read by one runner: a
// scenario is a master and a target, the update script expected between
// them (its exact text, or what it must and must not hold), and a second
// comparison that finds nothing once the update is in. The runner compares
// scripts with the program alone, or, on a real engine, builds the master's
// and the target's databases, compares the master script with both, applies
// the update with the engine's own client (in one transaction where the
// engine has them), reads the rows the target keeps and compares again,
// script and live master alike. The fixtures of PostgreSQL, MariaDB and
// MySQL scripts at the end give each its runner.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRunner.h"
#include "SorvaneRun.h"
#include "vxCmdLineRun.h"

namespace testutil {

// A scenario; a table of them leaves out the trailing fields it does not
// need (each has its default, so that no compiler warns of them).
struct TScenario {
  std::string Name{};
  std::string Master{};  // a script
  std::string Target{};  // a script
  // The update script exactly, after the head every update of its runner
  // starts with; "" when nothing differs. Unset: the update is not empty,
  // and holds what Written says.
  std::optional<std::string> Update{};
  std::vector<std::string> Written{};     // texts the update holds
  std::vector<std::string> NotWritten{};  // texts it must not hold
  // Scripts alone: the target followed by the update compares equal with
  // the master (on a real engine the update is applied and compared again
  // always).
  bool Again = false;
  // On a real engine: a query on the target whose rows read Want after the update.
  std::string Rows{};
  std::string Want{};
};

// What a comparison that found nothing says among its messages.
inline const char* const kNoDifferenceSaid = "Comparing: No differences encountered...";

// How a dialect's comparison says it found nothing.
enum class TNothingFound {
  EmptyScript,     // the update script is empty
  NoDifferenceSaid // the run says so, and the script creates, alters and drops nothing
};

// What the runner asks of a real engine's fixture.
struct TScenarioEngine {
  // Makes database aDb from aScript with the engine's client; False (the
  // failure reported) when it could not.
  std::function<bool(const std::string& aDb, const std::string& aScript)> Build;
  // The alias aAlias of database aDb, as the alias dialog stores it.
  std::function<qor::TDatabaseData(const std::string& aAlias, const std::string& aDb)> Alias;
  // Runs a script file of the run's folder on aDb, stopped by its first
  // error: in one transaction where the engine has them (PostgreSQL); the
  // MariaDB client stops there, its statements before it made.
  std::function<RunResult(const std::string& aDb, const std::string& aFile)> Apply;
  // The rows of a query on aDb, as the engine's client prints them.
  std::function<std::string(const std::string& aDb, const std::string& aQuery)> Query;
};

class ScenarioRunner {
 public:
  // aHead: what every update script of the dialect starts with.
  ScenarioRunner(const SorvaneRun& aRun, TNothingFound aNothing, std::string aHead = {},
                 TScenarioEngine aEngine = {})
      : run(aRun), nothing(aNothing), head(std::move(aHead)), engine(std::move(aEngine)) {}

  // The update script of the program on aSides, which must compare without
  // error; the run's messages in aMessages.
  std::string Compare(const std::vector<std::string>& aSides, const std::string& aOut,
                      std::string* aMessages = nullptr) const {
    std::vector<std::string> args = aSides;
    args.push_back("-r:" + aOut);
    const RunResult r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    if (aMessages) *aMessages = r.Err;
    return run.Read(aOut);
  }
  // The update script from the master script to the target script.
  std::string Update(const std::string& aMaster, const std::string& aTarget, std::string* aMessages = nullptr) const {
    run.WriteFile("master.sql", aMaster);
    run.WriteFile("target.sql", aTarget);
    return Compare({"-m:master.sql", "-t:target.sql"}, "update.sql", aMessages);
  }

  // The scenario on scripts alone.
  void Scripts(const TScenario& c) const {
    SCOPED_TRACE(c.Name);
    std::string messages;
    const std::string update = Update(c.Master, c.Target, &messages);
    ExpectUpdate(c, update, messages);
    if (c.Again) {
      Update(c.Master, c.Target + "\n" + update, &messages);
      ExpectNothing(run.Read("update.sql"), messages, update);
    }
  }

  // The scenario on the real engine, in databases m<n> and t<n>: the master
  // script equals the database built from it from either side; its update of
  // the target's database applies in one transaction, keeps the rows and
  // leaves nothing to do, from the script and from the live master.
  void Live(const TScenario& c, int n) const {
    SCOPED_TRACE(c.Name);
    const std::string m = "m" + std::to_string(n), t = "t" + std::to_string(n);
    if (!engine.Build(m, c.Master) || !engine.Build(t, c.Target)) return;
    run.WriteFile(m + ".sql", c.Master);
    run.WriteAliases({engine.Alias("M", m), engine.Alias("T", t)});
    ExpectNothingBetween({"-m:" + m + ".sql", "-tdb:M"}, "same.sql");
    ExpectNothingBetween({"-mdb:M", "-t:" + m + ".sql"}, "same-live.sql");
    std::string update;
    if (!UpdateTarget(c, "-m:" + m + ".sql", "T", t, &update)) return;
    std::string messages;
    ExpectNothing(Compare({"-mdb:M", "-tdb:T"}, "again-live.sql", &messages), messages, update);
  }

  // The update of the live target of alias aTarget, database aDb, from
  // aMaster (a master side of the command line, "-m:<script>" or
  // "-mdb:<alias>"): written as the scenario says (its Master and Target
  // are not read here), applied by the engine's client, the rows kept, and a
  // second comparison from aMaster finds nothing. False when the update did
  // not apply; the update in aUpdate.
  bool UpdateTarget(const TScenario& c, const std::string& aMaster, const std::string& aTarget,
                    const std::string& aDb, std::string* aUpdate = nullptr) const {
    std::string messages;
    const std::string update = Compare({aMaster, "-tdb:" + aTarget}, "update.sql", &messages);
    if (aUpdate) *aUpdate = update;
    ExpectUpdate(c, update, messages);
    const RunResult r = engine.Apply(aDb, "update.sql");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err << update;
    if (r.ExitCode != 0) return false;
    if (!c.Rows.empty()) {
      EXPECT_EQ(engine.Query(aDb, c.Rows), c.Want) << update;
    }
    ExpectNothing(Compare({aMaster, "-tdb:" + aTarget}, "again.sql", &messages), messages, update);
    return true;
  }

  // Compare & Update in one run (-u) on aSides: the program compares,
  // updates the target through its own executor and compares again, which
  // finds nothing.
  void CompareAndUpdate(const std::vector<std::string>& aSides) const {
    std::vector<std::string> args = aSides;
    args.push_back("-u");
    const RunResult r = run.Sorvane(args);
    EXPECT_EQ(r.ExitCode, qor::ceCompared) << r.Err;
    EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;
    EXPECT_EQ(Occurrences(r.Err, "< Comparing databases... >"), 2) << r.Err;
    EXPECT_NE(r.Err.find(kNoDifferenceSaid), std::string::npos) << r.Err;
  }

  // A comparison of aSides that finds nothing, its script written to aOut.
  void ExpectNothingBetween(const std::vector<std::string>& aSides, const std::string& aOut = "none.sql") const {
    std::string messages;
    const std::string update = Compare(aSides, aOut, &messages);
    ExpectNothing(update, messages);
  }

  // A comparison found nothing, as the dialect says so; aContext is shown
  // with a failure.
  void ExpectNothing(const std::string& aUpdate, const std::string& aMessages,
                     const std::string& aContext = {}) const {
    if (nothing == TNothingFound::EmptyScript) {
      EXPECT_EQ(aUpdate, "") << aContext;
      return;
    }
    EXPECT_NE(aMessages.find(kNoDifferenceSaid), std::string::npos) << aMessages << aUpdate << aContext;
    for (const char* word : {"CREATE", "ALTER", "DROP"})
      EXPECT_EQ(aUpdate.find(word), std::string::npos) << aUpdate << aContext;
    // Such a dialect still writes its head: the script is the head alone.
    if (!head.empty()) {
      EXPECT_EQ(aUpdate, head) << aMessages << aContext;
    }
  }

 private:
  void ExpectUpdate(const TScenario& c, const std::string& aUpdate, const std::string& aMessages) const {
    if (c.Update && c.Update->empty()) {
      ExpectNothing(aUpdate, aMessages);
    } else if (c.Update) {
      EXPECT_EQ(aUpdate, head + *c.Update) << aUpdate;
    } else {
      EXPECT_NE(aUpdate, "");
    }
    for (const std::string& text : c.Written)
      EXPECT_NE(aUpdate.find(text), std::string::npos) << text << "\n" << aUpdate;
    for (const std::string& text : c.NotWritten)
      EXPECT_EQ(aUpdate.find(text), std::string::npos) << text << "\n" << aUpdate;
  }

  const SorvaneRun& run;
  TNothingFound nothing;
  std::string head;
  TScenarioEngine engine;
};

// What each PostgreSQL update script of the program starts with.
inline const std::string kPostgresUpdateHead = "SET standard_conforming_strings = on;\r\n\r\n";

// The tests of PostgreSQL scenarios, on the PostgreSQL server of the test
// program (see PostgresSorvaneTest): update scripts start with aHead.
class PostgresScenarioTest : public PostgresSorvaneTest {
 protected:
  PostgresScenarioTest(std::string aPrefix, std::string aSettings, std::string aHead = {})
      : PostgresSorvaneTest(std::move(aPrefix), std::move(aSettings)),
        scenarios(run, TNothingFound::EmptyScript, std::move(aHead),
                  {[this](const std::string& aDb, const std::string& aScript) {
                     const RunResult made = CreateDb(aDb);
                     EXPECT_EQ(made.ExitCode, 0) << made.Err;
                     if (made.ExitCode != 0) return false;
                     WriteFile(aDb + ".sql", aScript);
                     const RunResult r = Psql(aDb, aDb + ".sql");
                     EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
                     return r.ExitCode == 0;
                   },
                   [this](const std::string& aAlias, const std::string& aDb) { return Alias(aAlias, aDb); },
                   [this](const std::string& aDb, const std::string& aFile) { return PsqlOnce(aDb, aFile); },
                   [this](const std::string& aDb, const std::string& aQuery) { return Query(aDb, aQuery); }}) {}

  ScenarioRunner scenarios;
};

// The tests of MariaDB scenarios, on the MariaDB server of the test program
// (see MariaDBSorvaneTest), its scripts read as MySQL's unless aSettings
// says otherwise: the mariadb client builds the databases and applies the
// updates, and a comparison that finds nothing says so.
class MariaDBScenarioTest : public MariaDBSorvaneTest {
 protected:
  explicit MariaDBScenarioTest(std::string aPrefix, std::string aSettings = kMySQLScripts)
      : MariaDBSorvaneTest(std::move(aPrefix), std::move(aSettings)),
        scenarios(run, TNothingFound::NoDifferenceSaid, {},
                  {[this](const std::string& aDb, const std::string& aScript) {
                     return MakeDatabase(run.dir, aDb, aScript);
                   },
                   [this](const std::string& aAlias, const std::string& aDb) {
                     return MariaDBAlias(aAlias, aDb, server->Port());
                   },
                   [this](const std::string& aDb, const std::string& aFile) {
                     return server->Run(run.dir, aDb, run.Path(aFile));
                   },
                   [this](const std::string& aDb, const std::string& aQuery) { return Query(aDb, aQuery); }}) {}

  // The script, the server's dump of the database built from it and that
  // live database compare equal each way.
  void ExpectNoDifferenceWithDumpAndLive(const std::string& aScript, const std::string& aDump,
                                         const std::string& aDatabase) {
    const std::pair<std::string, std::vector<std::string>> ways[] = {
        {"script against the dump", {"-m:" + aScript, "-t:" + aDump}},
        {"dump against the script", {"-m:" + aDump, "-t:" + aScript}},
        {"script against the live database", {"-m:" + aScript, "-tdb:" + aDatabase}},
        {"live database against the script", {"-mdb:" + aDatabase, "-t:" + aScript}},
    };
    for (const auto& [way, sides] : ways) {
      SCOPED_TRACE(way);
      scenarios.ExpectNothingBetween(sides);
    }
  }

  ScenarioRunner scenarios;
};

// The tests of MySQL scripts compared by the program, with no server; with
// aHead, what every update script starts with, also where nothing differs.
class MySQLScriptScenarioTest : public ::testing::Test {
 protected:
  explicit MySQLScriptScenarioTest(const std::string& aPrefix, std::string aHead = {})
      : run(aPrefix), scenarios(run, TNothingFound::NoDifferenceSaid, std::move(aHead)) {}
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(SorvaneBin())) << "build the sorvane program first";
    run.WriteSettings(kMySQLScripts);
  }
  // The update script from aTarget to aMaster, and the program's messages.
  std::string Update(const std::string& aMaster, const std::string& aTarget, std::string* aMessages = nullptr) {
    return scenarios.Update(aMaster, aTarget, aMessages);
  }

  SorvaneRun run;
  ScenarioRunner scenarios;
};

// The tests of MySQL scripts that need the MariaDB server of the test
// program for some cases only (see ProgramMariaDB): the others run where
// no server can.
class MariaDBScriptScenarioTest : public MySQLScriptScenarioTest {
 protected:
  using MySQLScriptScenarioTest::MySQLScriptScenarioTest;
  // The program's server, started by the first test that needs one; False
  // (with the reason in skipReason) when it cannot run here.
  static bool NeedServer() {
    server = ProgramMariaDB(skipReason);
    return server != nullptr;
  }
  void SetUp() override {
    // A server started by an earlier test is emptied of what it made.
    server = ProgramMariaDB(skipReason, false);
    if (server) {
      ASSERT_TRUE(server->Empty()) << server->Error();
    }
    MySQLScriptScenarioTest::SetUp();
  }
  // A new empty database of the test's own name.
  std::string NewDatabase(const std::string& aName) {
    const std::string name = aName + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    const RunResult r = server->Sql(run.dir, "CREATE DATABASE " + name);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return name;
  }

  static inline MariaDBServer* server = nullptr;
  static inline std::string skipReason;
  static inline int counter = 0;
};

}  // namespace testutil
