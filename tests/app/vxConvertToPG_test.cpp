// The Compare command of a Firebird master script against a PostgreSQL
// target: the master is read by the Firebird script extractor, converted and
// compared, and the PostgreSQL update script is saved to the result file.
// The target is an older PostgreSQL script of the same database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProcessTempDir.h"
#include "model/base/qorMsg.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

// One object plays every window role the engine asks for: the fixture hands it to the data module
// and to the commands as their side inputs, views and window. The getters return copies of plain
// fields, so a test sets up a comparison by assigning Master and Target before it runs a command.
class Window : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  TSideInput Master, Target;
  std::string Result;
  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  std::string ResultFileName() const override { return Result; }
};

class ConvertToPG : public ::testing::Test {
 protected:
  // The order follows the references: the data module is built on the config, and the commands on
  // both. The log and message hooks are not owned by the fixture yet capture this, so TearDown has
  // to clear them.
  void SetUp() override {
    LogNextLineProc = [this](const std::string& l) { log.push_back(l); };
    SetShowMsgSink([this](const std::string& m) { boxes.push_back(m); });
    config = std::make_unique<tqorConfig>(&settings);
    dataMod = std::make_unique<TqorDataMod>(&window, &window, nullptr, config.get());
    commands = std::make_unique<TCompareCommands>(*dataMod, window, window, *config);
    window.Result = dir + "/result.sql";
  }
  // The commands go first because they were built from a reference to the data module. Clearing
  // both hooks keeps later code from calling lambdas whose fixture is gone.
  void TearDown() override {
    commands.reset();
    dataMod.reset();
    LogNextLineProc = nullptr;
    SetShowMsgSink(nullptr);
  }
  // The temporary stream is destroyed at the end of its statement, so the text is flushed and
  // closed before the path is returned. Binary mode keeps line ends exactly as the test wrote
  // them.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
  // A file that cannot be opened reads as an empty string, so a result that was never written
  // shows up as a failed text comparison.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  // tmp must stay declared before dir, which is initialised from it; members are destroyed in
  // reverse, so the directory outlives the objects below.
  testutil::TempDir tmp{"sorvane-topg"};
  const std::string dir = tmp.Str();
  std::vector<std::string> log, boxes;
  TIniSettings settings{"/nonexistent/sorvane-test.ini"};
  std::unique_ptr<tqorConfig> config;
  Window window;
  std::unique_ptr<TqorDataMod> dataMod;
  std::unique_ptr<TCompareCommands> commands;
};

}  // namespace

TEST_F(ConvertToPG, FirebirdScriptAgainstPostgreSQLWritesAPostgreSQLUpdateScript) {
  // CUSTOMERS also exists in the target while ORDERS does not, so one run covers both altering a
  // table and creating one with its keys and index.
  const std::string master =
      "SET SQL DIALECT 3;\r\n"
      "CREATE DOMAIN D_NAME AS VARCHAR(60);\r\n"
      "CREATE TABLE CUSTOMERS (\r\n"
      "  ID INTEGER NOT NULL,\r\n"
      "  NAME D_NAME,\r\n"
      "  CREATED TIMESTAMP DEFAULT 'NOW',\r\n"
      "  NOTES BLOB SUB_TYPE 1,\r\n"
      "  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));\r\n"
      "CREATE TABLE ORDERS (\r\n"
      "  ID INTEGER NOT NULL,\r\n"
      "  CUSTOMER_ID INTEGER,\r\n"
      "  ORDERED DATE DEFAULT 'TODAY',\r\n"
      "  AMOUNT NUMERIC(12,2) DEFAULT 0,\r\n"
      "  SCAN BLOB SUB_TYPE 0,\r\n"
      "  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),\r\n"
      "  CONSTRAINT FK_ORDERS_CUSTOMERS FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) ON DELETE CASCADE);\r\n"
      "CREATE DESC INDEX IX_ORDERS_ORDERED ON ORDERS (ORDERED);\r\n";
  // The third value is the database type index: 0 for the Firebird master, while the target's is
  // derived from the PostgreSQL enumerator.
  window.Master = {TSideSource::ssScript, Write("master.sql", master), 0, ""};
  // The target lacks created and notes and has name as varchar(40) where the master's domain is 60
  // wide, hence two ADD statements and one TYPE change in the result. Its primary key already
  // matches, so none is created for customers.
  window.Target = {TSideSource::ssScript, Write("target.sql",
                                                                      "CREATE TABLE public.customers (id integer NOT NULL, name varchar(40));\n"
                                                                      "ALTER TABLE ONLY public.customers\n"
                                                                      "    ADD CONSTRAINT pk_customers PRIMARY KEY (id);\n"), DatabaseTypeToTypeIndex(TDatabaseType::dbPostgreSQL),
                   ""};

  // The last log line becomes the failure message; the check for an empty log is needed because
  // back() on an empty vector is undefined.
  ASSERT_TRUE(commands->CmdCompareExecute()) << (log.empty() ? "" : log.back());
  EXPECT_TRUE(Logged("Convert master-database to PostgreSQL-database..."));
  // The addresses are compared, so the active executor must be the data module's own PostgreSQL
  // one, the dialect of the target and not of the master.
  EXPECT_EQ(dataMod->Sorvane.SQLExec(), &dataMod->PGSQLExec);
  // The master in PostgreSQL's terms: names lower-cased in schema public,
  // 'NOW' and 'TODAY' as current_timestamp and current_date, text BLOBs as
  // text and the others as bytea, the descending index ordered on its
  // column, CASCADE kept; the target's customers table gets what it lacks.
  EXPECT_EQ(Read(window.Result),
            "SET standard_conforming_strings = on;\r\n"
            "\r\n"
            "/* Create Domains... */\r\n"
            "SET SEARCH_PATH=public;\r\n"
            "\r\n"
            "CREATE DOMAIN public.d_name varchar(60);\r\n"
            "\r\n"
            "\r\n"
            "/* Create Table... */\r\n"
            "CREATE TABLE public.orders(id integer not null,\r\n"
            "customer_id integer,\r\n"
            "ordered date default current_date,\r\n"
            "amount numeric(12,2) default 0,\r\n"
            "scan bytea);\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "ALTER TABLE public.customers ADD created timestamp default current_timestamp;\r\n"
            "\r\n"
            "ALTER TABLE public.customers ADD notes text;\r\n"
            "\r\n"
            "ALTER TABLE public.customers ALTER COLUMN name TYPE d_name;\r\n"
            "\r\n"
            "/* Create index... */\r\n"
            "CREATE INDEX ix_orders_ordered ON public.orders(ordered DESC);\r\n"
            "\r\n"
            "\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE public.orders ADD CONSTRAINT pk_orders PRIMARY KEY (id);\r\n"
            "\r\n"
            "/* Create Foreign Key... */\r\n"
            "ALTER TABLE public.orders ADD CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) "
            "REFERENCES public.customers (id) ON DELETE CASCADE;\r\n"
            "\r\n");
  EXPECT_EQ(dataMod->OutcomeLine(), "Comparing: Need Update Target-DB...");
}
