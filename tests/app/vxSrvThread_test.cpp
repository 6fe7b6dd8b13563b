// The service threads against a real Firebird 3 server: the lines of a
// backup, a restore and a validation in their order, a restore at another
// page size that compares equal to its original, the failures (no server,
// no password, a task the server refuses) with their abnormal verdicts,
// three tasks at once handing their lines to one receiving thread, and the
// services API's flag of every stored option bit.
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/firebird_service_fixture.h"
#include "vxCmdLineRun.h"
#include "vxSrvThread.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// ---- option bits ------------------------------------------------------------------------

TEST(SrvOptions, EveryStoredBitMapsToItsServicesFlagAndName) {
  struct Case {
    TFIBServiceAction action;
    int bit;
    std::uint32_t flag;
    const char* name;
  } cases[] = {
      {TFIBServiceAction::Backup, 0, isc_spb_bkp_ignore_checksums, "Ignore checksums"},
      {TFIBServiceAction::Backup, 1, isc_spb_bkp_ignore_limbo, "Ignore limbo"},
      {TFIBServiceAction::Backup, 2, isc_spb_bkp_metadata_only, "Metadata only"},
      {TFIBServiceAction::Backup, 3, isc_spb_bkp_no_garbage_collect, "No garbage collection"},
      {TFIBServiceAction::Backup, 4, isc_spb_bkp_old_descriptions, "Old metadata description"},
      {TFIBServiceAction::Backup, 5, isc_spb_bkp_non_transportable, "Non transportable"},
      {TFIBServiceAction::Backup, 6, isc_spb_bkp_convert, "Convert external tables"},
      {TFIBServiceAction::Backup, 7, 0, nullptr},
      {TFIBServiceAction::Restore, 0, isc_spb_res_deactivate_idx, "Deactivate indexes"},
      {TFIBServiceAction::Restore, 1, isc_spb_res_no_shadow, "No shadow"},
      {TFIBServiceAction::Restore, 2, isc_spb_res_no_validity, "No validity check"},
      {TFIBServiceAction::Restore, 3, isc_spb_res_one_at_a_time, "One relation at a time"},
      {TFIBServiceAction::Restore, 4, isc_spb_res_replace, "Replace old database"},
      {TFIBServiceAction::Restore, 5, isc_spb_res_create, "Create new database"},
      {TFIBServiceAction::Restore, 6, isc_spb_res_use_all_space, "Use all space"},
      {TFIBServiceAction::Restore, 7, 0, nullptr},
      {TFIBServiceAction::Validate, 0, isc_spb_rpr_list_limbo_trans, "Limbo Transactions"},
      {TFIBServiceAction::Validate, 1, isc_spb_rpr_check_db, "Check DB"},
      {TFIBServiceAction::Validate, 2, isc_spb_rpr_ignore_checksum, "Ignore Checksum"},
      {TFIBServiceAction::Validate, 3, isc_spb_rpr_kill_shadows, "Kill Shadows"},
      {TFIBServiceAction::Validate, 4, isc_spb_rpr_mend_db, "Mend DB"},
      {TFIBServiceAction::Validate, 5, isc_spb_rpr_sweep_db, "Sweep DB"},
      {TFIBServiceAction::Validate, 6, isc_spb_rpr_validate_db, "Validate DB"},
      {TFIBServiceAction::Validate, 7, isc_spb_rpr_full, "Validate Full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.action)) + " bit " + std::to_string(c.bit));
    EXPECT_EQ(FIBServiceOptionFlags(c.action, 1u << c.bit), c.flag);
    const char* name = SrvOptionName(c.action, c.bit);
    EXPECT_EQ(name ? std::string(name) : "-", c.name ? std::string(c.name) : "-");
  }
  // The stored defaults: the flags together, the names in bit order.
  EXPECT_EQ(FIBServiceOptionFlags(TFIBServiceAction::Backup, 10),
            std::uint32_t{isc_spb_bkp_ignore_limbo | isc_spb_bkp_no_garbage_collect});
  EXPECT_EQ(SrvOptionNamesLine(TFIBServiceAction::Backup, 10), "   [Ignore limbo, No garbage collection]");
  EXPECT_EQ(SrvOptionNamesLine(TFIBServiceAction::Restore, 48), "   [Replace old database, Create new database]");
  EXPECT_EQ(SrvOptionNamesLine(TFIBServiceAction::Validate, 194), "   [Check DB, Validate DB, Validate Full]");
  EXPECT_EQ(SrvOptionNamesLine(TFIBServiceAction::Validate, 0), "   []");
}

TEST(SrvOptions, TheRestorePageSizeIsSentOnlyWhenChosen) {
  TFIBServiceTask task;
  task.Action = TFIBServiceAction::Restore;
  task.FileName = "b.fbk";
  task.DatabaseName = "d.fdb";
  task.Options = 48;
  const std::string head = {isc_action_svc_restore, isc_spb_bkp_file, 5, 0, 'b', '.', 'f', 'b', 'k',
                            isc_spb_dbname,         5,                0, 'd', '.', 'f', 'd', 'b'};
  const std::string options = {isc_spb_options, 0, 0x30, 0, 0};
  EXPECT_EQ(FIBServiceStartBlock(task), head + options);
  task.PageSize = 8192;
  task.Verbose = true;
  const std::string pageSize = {isc_spb_res_page_size, 0, 0x20, 0, 0}, verbose = {isc_spb_verbose};
  EXPECT_EQ(FIBServiceStartBlock(task), head + pageSize + options + verbose);
}

// ---- runs on the server -------------------------------------------------------------------

// The lines a thread handed on, in order, and whether it ended.
struct TRun {
  std::unique_ptr<TSrvThread> thread;
  std::vector<std::string> lines;
  int terminated = 0;
};

class SrvThread : public testutil::FirebirdServiceTest {
 protected:
  // Runs aThread for the alias aData to its end, its lines handed on on the worker.
  static TRun Run(std::unique_ptr<TSrvThread> aThread, const TDatabaseData& aData) {
    TRun run;
    run.thread = std::move(aThread);
    run.thread->dataDb.Assign(aData);
    run.thread->OnTextNotify = [&run](TSrvThread&, const std::string& aText) { run.lines.push_back(aText); };
    run.thread->OnTerminate = [&run](TSrvThread&) { ++run.terminated; };
    run.thread->Resume();
    EXPECT_TRUE(run.thread->Event.WaitFor(120000));
    run.thread->Join();
    return run;
  }
  static std::unique_ptr<TBkpThread> Backup(std::uint8_t aOptions = 10, bool aVerbose = true) {
    auto t = std::make_unique<TBkpThread>();
    t->Options = aOptions;
    t->Verbose = aVerbose;
    return t;
  }
  static std::string Joined(const std::vector<std::string>& aLines) {
    std::string text;
    for (const std::string& l : aLines) text += l + "\n";
    return text;
  }
  // The thread's own first and last two lines, around what the server says.
  static void ExpectFrame(const TRun& aRun, const std::string& aWhat, const std::string& aDb, bool aSuccess) {
    const auto& l = aRun.lines;
    ASSERT_GE(l.size(), 4u) << Joined(l);
    const std::string stamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d> )";
    EXPECT_TRUE(std::regex_match(l.front(), std::regex(stamp + aWhat + " database: " + aDb + " started\\.")))
        << l.front();
    EXPECT_EQ(l[l.size() - 2], aSuccess ? aWhat + " database: \"" + aDb + "\" finished Successfully."
                                        : "-- " + aWhat + " database: \"" + aDb + "\" finished Abnormally!!!")
        << Joined(l);
    EXPECT_TRUE(std::regex_match(l.back(), std::regex(stamp + aWhat + " database: " + aDb + " finished\\.\r\n")))
        << l.back();
    EXPECT_EQ(aRun.terminated, 1);
    EXPECT_EQ(aRun.thread->ErrFlg, !aSuccess);
  }
  static void ExpectServerFacts(const TRun& aRun) {
    ASSERT_GE(aRun.lines.size(), 3u);
    EXPECT_TRUE(aRun.lines[1].starts_with("   Server version: ") && aRun.lines[1].find("Firebird 3") != std::string::npos)
        << aRun.lines[1];
    EXPECT_TRUE(aRun.lines[2].starts_with("   Server implementation: ") && aRun.lines[2].size() > 27)
        << aRun.lines[2];
  }
};

TEST_F(SrvThread, BackupWritesTheFileAndReportsItsLinesInOrder) {
  const std::string db = Build("bkp");
  const TRun run = Run(Backup(), Alias("B", db));
  ExpectFrame(run, "Backup", db, true);
  ExpectServerFacts(run);
  const auto& l = run.lines;
  EXPECT_EQ(l[3], "   ForcedWites: On. ODS: 12.0. Sweep Interval: 20000. SQL Dialect: 3.");
  EXPECT_EQ(l[4], "   [Ignore limbo, No garbage collection]");
  // The server's verbose lines, in its order, between the options and the verdict.
  const std::string text = Joined(l);
  const auto customer = text.find("gbak:    writing data for table CUSTOMER"),
             closing = text.find("gbak:closing file, committing, and finishing");
  EXPECT_NE(customer, std::string::npos) << text;
  EXPECT_NE(closing, std::string::npos) << text;
  EXPECT_LT(customer, closing);
  EXPECT_GT(l.size(), 30u);
  ASSERT_TRUE(fs::exists(db + ".fbk"));
  EXPECT_GT(fs::file_size(db + ".fbk"), 1000u);
}

TEST_F(SrvThread, RestoreAtPageSize8192GivesThatPageSizeAndComparesEqual) {
  const std::string db = Build("orig");
  ASSERT_FALSE(Run(Backup(10, false), Alias("O", db)).thread->ErrFlg);
  // A new file restored from the original's backup.
  TDatabaseData target = Alias("R", Path("restored"));
  target.RstFileName = db + ".fbk";
  auto restore = std::make_unique<TRstThread>();
  restore->Options = 48;
  restore->Verbose = true;
  restore->PageSize = 8192;
  const TRun restored = Run(std::move(restore), target);
  ExpectFrame(restored, "Restore", target.DatabaseName, true);
  ExpectServerFacts(restored);
  // The new file cannot be opened before the restore: that is told, and the restore still runs.
  EXPECT_NE(restored.lines[3].find("I/O error"), std::string::npos) << restored.lines[3];
  EXPECT_EQ(restored.lines[4], "   [Replace old database, Create new database]");
  EXPECT_NE(Joined(restored.lines).find("gbak:restoring data for table CUSTOMER"), std::string::npos)
      << Joined(restored.lines);

  EXPECT_EQ(Query(target.DatabaseName, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "8192\n");
  EXPECT_EQ(Query(db, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "4096\n");
  EXPECT_EQ(Query(target.DatabaseName, "SELECT ID || ':' || NAME FROM CUSTOMER ORDER BY ID"), "1:Ann\n2:Bob\n");
  // The restored database compares equal to its original.
  run.WriteAliases({Alias("O", db), Alias("R", target.DatabaseName)});
  const testutil::RunResult r = run.Sorvane({"-mdb:O", "-tdb:R", "-r:result.sql"});
  EXPECT_EQ(r.ExitCode, ceCompared) << r.Err;
  EXPECT_NE(r.Err.find("Comparing: No differences encountered..."), std::string::npos)
      << r.Err << testutil::ReadFile(run.Path("result.sql"));
}

// The server refuses a validation without options: its message, then the
// abnormal verdict.
TEST_F(SrvThread, ValidationReportsItsLinesAndTheServersRefusalOfNoOptions) {
  const std::string db = Build("vld");
  for (const std::uint8_t options : {std::uint8_t{194}, std::uint8_t{0}}) {
    SCOPED_TRACE(options);
    auto validate = std::make_unique<TVldThread>();
    validate->Options = options;
    const TRun run = Run(std::move(validate), Alias("V", db));
    ExpectFrame(run, "Validate", db, options != 0);
    ExpectServerFacts(run);
    EXPECT_EQ(run.lines[3], "   ForcedWites: On. ODS: 12.0. Sweep Interval: 20000. SQL Dialect: 3.");
    EXPECT_EQ(run.lines[4], options ? "   [Check DB, Validate DB, Validate Full]" : "   []");
    EXPECT_EQ(run.lines.size(), options ? 7u : 8u) << Joined(run.lines);
    if (!options) {
      EXPECT_EQ(run.lines[5], "please retry, specifying an option");
    }
  }
}

TEST_F(SrvThread, FailuresEndAbnormallyWithTheirMessage) {
  const std::string db = Build("fail");
  TDatabaseData unreachable = Alias("U", db);
  unreachable.Port = testutil::FreeLoopbackPort();
  TDatabaseData noPassword = Alias("N", db);
  noPassword.Password.clear();
  TDatabaseData badFile = Alias("F", db);
  badFile.BkpFileName = "/nonexistent-folder/x.fbk";
  struct Case {
    const char* id;
    TDatabaseData data;
    std::vector<std::string> middle;  // the lines between start and verdict, as parts they hold
  } cases[] = {
      {"no server", unreachable, {"Unable to complete network request to host \"localhost\""}},
      {"no password", noPassword, {"   No user name or password in the alias: a service runs without a login prompt."}},
      {"a file the server cannot write",
       badFile,
       {"   Server version: ", "   Server implementation: ", "   ForcedWites: On.",
        // Firebird 3's service now and then formats the file name from
        // memory it has already given back, so only the server's own
        // words are certain; the name is there in all other runs.
        "   [Ignore limbo, No garbage collection]", "cannot open backup file "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const TRun run = Run(Backup(), c.data);
    ExpectFrame(run, "Backup", db, false);
    ASSERT_GE(run.lines.size(), c.middle.size() + 3) << Joined(run.lines);
    for (std::size_t i = 0; i + 1 < c.middle.size(); ++i)
      EXPECT_TRUE(run.lines[1 + i].starts_with(c.middle[i])) << run.lines[1 + i];
    // The last expected part is in the last line before the verdict.
    EXPECT_NE(run.lines[run.lines.size() - 3].find(c.middle.back()), std::string::npos) << Joined(run.lines);
    if (c.middle.size() == 1) {
      EXPECT_EQ(run.lines.size(), 4u) << Joined(run.lines);
    }
  }
}

// Three tasks at once, their lines handed to one receiving thread (here
// the test's), each worker waiting until its line has been received.
// A database each: a validation needs its database to itself.
TEST_F(SrvThread, ThreeTasksAtOnceHandTheirLinesToOneThreadInOrder) {
  const std::vector<std::string> dbs = {Build("three-0"), Build("three-1"), Build("three-2")};
  std::mutex m;
  std::condition_variable cv;
  std::deque<const std::function<void()>*> calls;
  int finished = 0;
  auto synchronize = [&](const std::function<void()>& aCall) {
    std::unique_lock lock(m);
    calls.push_back(&aCall);
    cv.notify_all();
    cv.wait(lock, [&] { return std::find(calls.begin(), calls.end(), &aCall) == calls.end(); });
  };
  std::vector<std::unique_ptr<TSrvThread>> threads;
  threads.push_back(Backup());
  auto validate = std::make_unique<TVldThread>();
  validate->Options = 194;
  threads.push_back(std::move(validate));
  threads.push_back(Backup(10, false));
  std::map<const TSrvThread*, std::vector<std::string>> lines;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    TSrvThread& t = *threads[i];
    t.dataDb.Assign(Alias("T" + std::to_string(i), dbs[i]));
    t.Synchronize = synchronize;
    t.OnTextNotify = [&](TSrvThread& aSender, const std::string& aText) { lines[&aSender].push_back(aText); };
    t.OnTerminate = [&](TSrvThread&) { ++finished; };
  }
  for (auto& t : threads) t->Resume();
  // The receiving thread: one call at a time, until every task has ended.
  while (finished < 3) {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(120), [&] { return !calls.empty(); }));
    const std::function<void()>* call = calls.front();
    lock.unlock();
    (*call)();
    lock.lock();
    calls.pop_front();
    cv.notify_all();
  }
  for (auto& t : threads) t->Join();
  for (std::size_t i = 0; i < threads.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& l = lines[threads[i].get()];
    ASSERT_GE(l.size(), 6u);
    EXPECT_FALSE(threads[i]->ErrFlg) << Joined(l);
    EXPECT_TRUE(threads[i]->Event.IsSet());
    EXPECT_NE(l.front().find(" started."), std::string::npos);
    EXPECT_NE(l[l.size() - 2].find("finished Successfully."), std::string::npos) << Joined(l);
  }
  for (int i : {0, 2}) EXPECT_TRUE(fs::exists(dbs[i] + ".fbk"));
}

}  // namespace
}  // namespace qor
