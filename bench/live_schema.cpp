// The main job on live database pairs: the sorvane program comparing two
// generated databases of one throw-away server (PostgreSQL 15 and MariaDB)
// or two Firebird 3 database files of the embedded engine, against the
// server's own dump of the same two databases run at once (pg_dump -s,
// mariadb-dump -d, isql-fb -x), and the statements the program sends (not
// counted for Firebird).
//
//   live_schema SORVANE [-before:SORVANE] [-runs:R] [-dir:D] [-keep] [pg] [my] [fb] [N ...]
//
// N defaults to 1000 10000, every engine unless some are named. The program
// and the dumps run R times (default 3) on each pair: their times are the
// median run's. With -before, an earlier build runs on the same pairs as
// well, and its update script and log are compared with the program's byte
// for byte (the line says "identical" or where they first differ, and the
// run then fails). A server whose programs are not installed is skipped
// with a line that says so. With -keep the servers and pairs are left for a
// profiler, their place printed.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "schema_gen.h"
#include "vxDbAliasMngr.h"

using namespace qor;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kPGBin = "/usr/lib/postgresql/15/bin";

int Run(const std::string& aCommand) {
  const int rc = std::system(aCommand.c_str());
  if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, aCommand.c_str());
  return rc;
}

std::string ReadFile(const std::string& aName) {
  std::ifstream f(aName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string ProgramPath(const std::string& aName) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/"})
    if (::access((std::string(dir) + aName).c_str(), X_OK) == 0) return std::string(dir) + aName;
  return {};
}

double Median(std::vector<double> aValues) {
  std::sort(aValues.begin(), aValues.end());
  return aValues.empty() ? 0 : aValues[aValues.size() / 2];
}

// The wall time of a shell command, or a negative time when it failed.
double TimeCommand(const std::string& aCommand) {
  const auto start = Clock::now();
  if (Run(aCommand) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- the generated pairs ---------------------------------------------------------------

// N tables of 12 columns of the common types with defaults and NOT NULL, a
// primary key, a foreign key to an earlier table and two indexes each, a
// view and a function every ten tables. The target has one table in ten
// changed: a longer column, one index fewer, or a column more.
enum class TEngine { PG, My, FB };

const char* EngineName(TEngine aEngine) {
  return aEngine == TEngine::PG ? "PostgreSQL" : aEngine == TEngine::My ? "MariaDB" : "Firebird";
}

std::string GenerateSchema(TEngine aEngine, int aTables, bool aTarget) {
  // Firebird's pair is the script benchmark's.
  if (aEngine == TEngine::FB) {
    bench::TSchemaPair pair = bench::GenerateFirebirdPair(aTables, 20);
    return aTarget ? std::move(pair.Target) : std::move(pair.Master);
  }
  const bool pg = aEngine == TEngine::PG;
  const std::string s = pg ? "app." : "";
  std::string out;
  out.reserve(static_cast<std::size_t>(aTables) * 900);
  if (pg) out += "CREATE SCHEMA app;\n";
  for (int i = 1; i <= aTables; ++i) {
    const std::string n = std::to_string(i);
    const int change = aTarget ? i % 10 : -1;
    out += "CREATE TABLE " + s + "t" + n + " (\n  id integer NOT NULL,\n  code varchar(20) NOT NULL DEFAULT 'x',\n";
    out += std::string("  name varchar(") + (change == 3 ? "80" : "60") + "),\n";
    out += "  price numeric(12,2) DEFAULT 0,\n  qty integer DEFAULT 1,\n  born date,\n";
    out += pg ? "  stamp timestamp DEFAULT now(),\n" : "  stamp timestamp NULL DEFAULT CURRENT_TIMESTAMP,\n";
    out += "  note text,\n  ratio double precision,\n";
    out += pg ? "  flag boolean DEFAULT false,\n" : "  flag tinyint(1) DEFAULT 0,\n";
    out += "  parent integer,\n  amount bigint NOT NULL DEFAULT 0,\n";
    if (change == 7) out += "  extra integer,\n";
    out += "  CONSTRAINT t" + n + "_pk PRIMARY KEY (id)";
    if (i > 1)
      out += ",\n  CONSTRAINT t" + n + "_fk FOREIGN KEY (parent) REFERENCES " + s + "t" + std::to_string((i * 7) % (i - 1) + 1) +
             " (id)";
    out += pg ? "\n);\n" : "\n) ENGINE=InnoDB;\n";
    out += "CREATE INDEX t" + n + "_i1 ON " + s + "t" + n + " (code);\n";
    if (change != 5) out += "CREATE INDEX t" + n + "_i2 ON " + s + "t" + n + " (born, name);\n";
    if (i % 10 == 0) {
      out += "CREATE VIEW " + s + "v" + n + " AS SELECT id, code, name FROM " + s + "t" + n + " WHERE qty > 0;\n";
      const std::string add = std::to_string(aTarget && i % 20 == 0 ? i + 1 : i);
      if (pg)
        out += "CREATE FUNCTION app.f" + n + "(a integer) RETURNS integer LANGUAGE sql AS $$ SELECT a + " + add + " $$;\n";
      else
        out += "CREATE FUNCTION f" + n + "(a int) RETURNS int DETERMINISTIC RETURN a + " + add + ";\n";
    }
  }
  return out;
}

// ---- the servers ---------------------------------------------------------------------------

struct TServer {
  TEngine Engine = TEngine::PG;
  std::string Dir;
  int Port = 0;
  bool Up = false;
  pid_t MyPid = 0;

  std::string Client(const std::string& aDb) const {
    if (Engine == TEngine::FB) return "isql-fb -q -user SYSDBA " + aDb;
    if (Engine == TEngine::PG)
      return "psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(Port) + " -U postgres -d " + aDb;
    return "mariadb --no-defaults -h 127.0.0.1 -P " + std::to_string(Port) + " -uroot " + aDb;
  }
  // The server's own dump of the structure of aDb into aFile.
  std::string Dump(const std::string& aDb, const std::string& aFile) const {
    if (Engine == TEngine::FB) return "isql-fb -x -user SYSDBA " + aDb + " >" + aFile;
    if (Engine == TEngine::PG)
      return "pg_dump -h 127.0.0.1 -p " + std::to_string(Port) + " -U postgres -s -f " + aFile + " " + aDb;
    return "mariadb-dump --no-defaults -h 127.0.0.1 -P " + std::to_string(Port) + " -uroot -d " + aDb +
           " >" + aFile;
  }
  std::string Sql(const std::string& aDb, const std::string& aSQL) const {
    return Client(aDb) + " -e \"" + aSQL + "\"";
  }
};

std::string AsPostgres(const std::string& aCommand) {
  return ::geteuid() == 0 ? "runuser -u postgres -- " + aCommand : aCommand;
}

bool StartPG(TServer& aServer) {
  if (!fs::exists(kPGBin + "/initdb") || ProgramPath("psql").empty() || ProgramPath("pg_dump").empty()) {
    std::printf("PostgreSQL: skipped, PostgreSQL 15 is not installed (postgresql-15, postgresql-client-15)\n");
    return false;
  }
  std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-lpg-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  aServer.Dir = tmpl;
  if (::geteuid() == 0 && Run("chown postgres " + aServer.Dir) != 0) return false;
  aServer.Port = 25000 + static_cast<int>(::getpid() % 5000);
  if (Run(AsPostgres(kPGBin + "/initdb -D " + aServer.Dir + "/data -U postgres -A trust -E UTF8 --locale=C.UTF-8 " +
                     "--no-sync >/dev/null")) != 0)
    return false;
  aServer.Up = Run(AsPostgres(kPGBin + "/pg_ctl -D " + aServer.Dir + "/data -l " + aServer.Dir + "/server.log -w -o \"-p " +
                              std::to_string(aServer.Port) + " -k " + aServer.Dir +
                              " -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=256MB" +
                              " -c max_locks_per_transaction=1024\" start >/dev/null")) == 0;
  return aServer.Up;
}

bool StartMy(TServer& aServer) {
  const std::string install = ProgramPath("mariadb-install-db"), server = ProgramPath("mariadbd");
  if (install.empty() || server.empty() || ProgramPath("mariadb-dump").empty()) {
    std::printf("MariaDB: skipped, the MariaDB server is not installed (mariadb-server, mariadb-client)\n");
    return false;
  }
  std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-lmy-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  aServer.Dir = tmpl;
  fs::create_directories(aServer.Dir + "/tmp");
  std::string asUser;
  if (::geteuid() == 0) {
    if (!::getpwnam("mysql") || Run("chown -R mysql:mysql " + aServer.Dir) != 0) return false;
    asUser = "setpriv --reuid=mysql --regid=mysql --init-groups ";
  }
  const std::string common = " --no-defaults --datadir=" + aServer.Dir + "/data --tmpdir=" + aServer.Dir + "/tmp";
  if (Run(asUser + install + common +
          " --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >/dev/null 2>&1") != 0)
    return false;
  aServer.Port = 30000 + static_cast<int>(::getpid() % 5000);
  if (Run(asUser + server + common + " --socket=" + aServer.Dir + "/s.sock --pid-file=" + aServer.Dir +
          "/server.pid --log-error=" + aServer.Dir + "/error.log --skip-name-resolve --bind-address=127.0.0.1 --port=" +
          std::to_string(aServer.Port) +
          " --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=0 --innodb-file-per-table=0" +
          " --table-open-cache=4000 >/dev/null 2>&1 &") != 0)
    return false;
  for (int i = 0; i < 300; ++i) {
    if (std::system(("mariadb-admin --no-defaults -h 127.0.0.1 -P " + std::to_string(aServer.Port) +
                     " -uroot ping >/dev/null 2>&1")
                        .c_str()) == 0)
      return aServer.Up = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Firebird needs no server: the embedded engine opens the files, its locks
// in a folder of this run.
bool StartFB(TServer& aServer) {
  if (ProgramPath("isql-fb").empty()) {
    std::printf("Firebird: skipped, isql-fb is not installed (firebird3.0-utils, firebird3.0-server-core)\n");
    return false;
  }
  std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-lfb-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  aServer.Dir = tmpl;
  fs::create_directories(aServer.Dir + "/lock");
  ::setenv("FIREBIRD_LOCK", (aServer.Dir + "/lock").c_str(), 1);
  return aServer.Up = true;
}

void Stop(TServer& aServer) {
  if (aServer.Up && aServer.Engine == TEngine::PG)
    Run(AsPostgres(kPGBin + "/pg_ctl -D " + aServer.Dir + "/data -m immediate -w stop >/dev/null"));
  if (aServer.Up && aServer.Engine == TEngine::My) {
    long pid = 0;
    std::ifstream(aServer.Dir + "/server.pid") >> pid;
    if (pid > 0) {
      ::kill(static_cast<pid_t>(pid), SIGTERM);
      for (int i = 0; i < 600 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::error_code ec;
  if (!aServer.Dir.empty()) fs::remove_all(aServer.Dir, ec);
}

// The statements the server has been sent so far (MariaDB: its Questions
// counter; PostgreSQL: the statements its log holds, which it writes only
// while log_statement is set for the role).
long StatementsSoFar(const TServer& aServer) {
  if (aServer.Engine == TEngine::FB) return 0;
  if (aServer.Engine == TEngine::My) {
    const std::string file = aServer.Dir + "/questions.txt";
    Run(aServer.Client("") + " -N -e \"SHOW GLOBAL STATUS LIKE 'Questions'\" >" + file);
    const std::string text = ReadFile(file);
    const std::size_t tab = text.find('\t');
    return tab == std::string::npos ? -1 : std::atol(text.c_str() + tab + 1);
  }
  // A statement of the simple protocol is logged as "statement:", one of
  // the extended protocol as "execute <name>:".
  const std::string log = ReadFile(aServer.Dir + "/server.log");
  long n = 0;
  for (const char* mark : {"LOG:  statement: ", "LOG:  execute "})
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++n;
  return n;
}

// ---- the program's runs ---------------------------------------------------------------------

struct TRun {
  bool Ok = false;
  double Wall = 0;
};

// The program on the pair's aliases, its log (standard error) kept in aLog.
TRun RunSorvane(const std::string& aProgram, const std::string& aDir, const std::string& aResult,
                const std::string& aLog) {
  TRun run;
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    if (std::FILE* log = std::freopen(aLog.c_str(), "w", stderr)) (void)log;
    if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    ::setenv("XDG_CONFIG_HOME", (aDir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (aDir + "/data").c_str(), 1);
    if (::chdir(aDir.c_str()) != 0) ::_exit(126);
    ::execl(aProgram.c_str(), aProgram.c_str(), "-mdb:M", "-tdb:T", ("-r:" + aResult).c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return run;
  run.Wall = std::chrono::duration<double>(Clock::now() - start).count();
  // 0: no differences; 1: an update script written.
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  return run;
}

bool WriteAliases(const std::string& aDir, TEngine aEngine, int aPort, const std::string& aMaster,
                  const std::string& aTarget) {
  fs::create_directories(aDir + "/config/Sorvane");
  fs::create_directories(aDir + "/data/Sorvane");
  const bool pg = aEngine == TEngine::PG, fb = aEngine == TEngine::FB;
  std::ofstream(aDir + "/config/Sorvane/Sorvane.ini")
      << (pg ? "[DataBase]\nDatabaseTypeM=5\nDatabaseTypeT=5\n"
             : fb ? "[DataBase]\nDatabaseTypeM=0\nDatabaseTypeT=0\n" : "[DataBase]\nDatabaseTypeM=2\nDatabaseTypeT=2\n");
  TAliasTree tree;
  std::int32_t id = 0;
  for (const auto& [alias, db] : {std::pair{"M", aMaster}, std::pair{"T", aTarget}}) {
    TDatabaseData d;
    d.DatabaseAlias = alias;
    d.SetDatabaseType(pg ? TDatabaseType::dbPostgreSQL : fb ? TDatabaseType::dbInterBase : TDatabaseType::dbMySQL);
    d.InternalServerVersion = pg   ? static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_12x)
                              : fb ? static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30)
                                   : static_cast<std::int32_t>(TMySQLServerVersionType::st_MySQL_5x);
    d.SetProtocol(fb ? TQORProtocol::ptLocal : TQORProtocol::ptTCP);
    d.SetWinAuth(false);
    d.DatabaseName = db;
    d.UserName = pg ? "postgres" : fb ? "SYSDBA" : "root";
    if (!fb) {
      d.HostName = "127.0.0.1";
      d.Port = aPort;
    }
    auto data = std::make_unique<TDBInfo_Data>();
    data->DbData().Assign(d);
    data->DbData().ID = ++id;
    data->Caption = alias;
    data->KeyValue = id;
    tree.Add(std::move(data));
  }
  TDbManager manager;
  manager.SetCfgFileName(aDir + "/data/Sorvane/Vantrel.cfg");
  return manager.SaveAliases(tree);
}

// Where two texts first differ, as a line number; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return "line " + std::to_string(1 + std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
}

struct TOptions {
  std::string Program, Before, Dir;
  int Runs = 3;
  bool Keep = false;
};

// One pair on one server: built, compared, dumped, and its line printed.
bool RunPair(const TOptions& aOpt, TServer& aServer, int aTables) {
  const bool pg = aServer.Engine == TEngine::PG, fb = aServer.Engine == TEngine::FB;
  const std::string n = std::to_string(aTables);
  const std::string dir = aOpt.Dir + "/" + (pg ? "pg" : fb ? "fb" : "my") + n;
  const std::string master = fb ? dir + "/lm" + n + ".fdb" : "lm" + n, target = fb ? dir + "/lt" + n + ".fdb" : "lt" + n;
  fs::create_directories(dir);
  for (const auto& [db, isTarget] : {std::pair{master, false}, std::pair{target, true}}) {
    const std::string file = dir + "/" + (isTarget ? "lt" : "lm") + n + ".sql";
    std::ofstream(file, std::ios::binary)
        << (fb ? "CREATE DATABASE '" + db + "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n" : std::string())
        << GenerateSchema(aServer.Engine, aTables, isTarget);
    if (fb) {
      std::error_code ec;
      fs::remove(db, ec);
      // The script benchmark's pair indexes a few BLOB columns, which the
      // engine refuses: those statements are left out of both databases.
      std::system(("isql-fb -q -i " + file + " >/dev/null 2>&1").c_str());
      if (!fs::exists(db)) return false;
    } else if (pg) {
      Run(aServer.Client("postgres") + " -c \"DROP DATABASE IF EXISTS " + db + "\" 2>/dev/null");
      if (Run(aServer.Client("postgres") + " -c \"CREATE DATABASE " + db + "\"") != 0) return false;
      if (Run(aServer.Client(db) + " -1 -f " + file + " >/dev/null") != 0) return false;
    } else {
      if (Run(aServer.Sql("", "DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db)) != 0) return false;
      if (Run(aServer.Client(db) + " <" + file) != 0) return false;
    }
  }
  if (!WriteAliases(dir, aServer.Engine, aServer.Port, master, target)) return false;

  // The statements of one run.
  if (pg) Run(aServer.Client("postgres") + " -c \"ALTER ROLE postgres SET log_statement = 'all'\"");
  const long before = StatementsSoFar(aServer);
  if (!RunSorvane(aOpt.Program, dir, dir + "/count.sql", dir + "/count.log").Ok) return false;
  const long statements = StatementsSoFar(aServer) - before;
  if (pg) Run(aServer.Client("postgres") + " -c \"ALTER ROLE postgres RESET log_statement\"");

  std::vector<double> walls, dumps, olds;
  for (int k = 0; k < aOpt.Runs; ++k) {
    const TRun run = RunSorvane(aOpt.Program, dir, dir + "/update.sql", dir + "/update.log");
    if (!run.Ok) {
      std::printf("%s %d: the program failed, see %s/update.log\n", EngineName(aServer.Engine), aTables, dir.c_str());
      return false;
    }
    walls.push_back(run.Wall);
    dumps.push_back(TimeCommand("(" + aServer.Dump(master, dir + "/master.dump") + ") & (" +
                                aServer.Dump(target, dir + "/target.dump") + ") & wait"));
    if (!aOpt.Before.empty()) {
      // The same result file, whose name the log gives; then moved aside.
      std::error_code ec;
      fs::rename(dir + "/update.sql", dir + "/after.sql", ec);
      fs::rename(dir + "/update.log", dir + "/after.log", ec);
      const TRun old = RunSorvane(aOpt.Before, dir, dir + "/update.sql", dir + "/update.log");
      fs::rename(dir + "/update.sql", dir + "/before.sql", ec);
      fs::rename(dir + "/update.log", dir + "/before.log", ec);
      fs::rename(dir + "/after.sql", dir + "/update.sql", ec);
      fs::rename(dir + "/after.log", dir + "/update.log", ec);
      if (!old.Ok) return false;
      olds.push_back(old.Wall);
    }
  }
  const double wall = Median(walls), dump = Median(dumps);
  const double input = static_cast<double>(fs::file_size(dir + "/master.dump") + fs::file_size(dir + "/target.dump"));
  std::printf("%-10s %6d tables  dump %7.2f MB  sorvane %7.2f s  %s both at once %6.2f s  ratio %5.2f",
              EngineName(aServer.Engine), aTables, input / 1e6, wall,
              pg ? "pg_dump -s" : fb ? "isql-fb -x" : "mariadb-dump -d", dump, dump > 0 ? wall / dump : 0.0);
  if (!fb) std::printf("  statements %ld", statements);
  if (!aOpt.Before.empty()) {
    const double old = Median(olds);
    const std::string script = FirstDifference(ReadFile(dir + "/before.sql"), ReadFile(dir + "/update.sql"));
    const std::string log = FirstDifference(ReadFile(dir + "/before.log"), ReadFile(dir + "/update.log"));
    std::printf("  before %7.2f s (ratio %5.2f)  script %s  log %s", old, dump > 0 ? old / dump : 0.0,
                script.empty() ? "identical" : ("DIFFERS at " + script).c_str(),
                log.empty() ? "identical" : ("DIFFERS at " + log).c_str());
    std::printf("\n");
    std::fflush(stdout);
    return script.empty() && log.empty();
  }
  std::printf("\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SORVANE [-before:SORVANE] [-runs:R] [-dir:D] [pg] [my] [N ...]\n", argv[0]);
    return 2;
  }
  TOptions opt;
  opt.Program = fs::absolute(argv[1]).string();
  std::vector<int> sizes;
  bool pg = false, my = false, fb = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-before:", 0) == 0)
      opt.Before = fs::absolute(a.substr(8)).string();
    else if (a.rfind("-runs:", 0) == 0)
      opt.Runs = std::max(1, std::atoi(a.c_str() + 6));
    else if (a.rfind("-dir:", 0) == 0)
      opt.Dir = a.substr(5);
    else if (a == "-keep")
      opt.Keep = true;
    else if (a == "pg")
      pg = true;
    else if (a == "my")
      my = true;
    else if (a == "fb")
      fb = true;
    else
      sizes.push_back(std::atoi(a.c_str()));
  }
  if (!pg && !my && !fb) pg = my = fb = true;
  if (sizes.empty()) sizes = {1000, 10000};
  bool ownDir = false;
  if (opt.Dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-live-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    opt.Dir = tmpl;
    ownDir = true;
  }
  int failures = 0;
  for (const TEngine engine : {TEngine::PG, TEngine::My, TEngine::FB}) {
    if (!(engine == TEngine::PG ? pg : engine == TEngine::My ? my : fb)) continue;
    TServer server;
    server.Engine = engine;
    if (engine == TEngine::PG ? StartPG(server) : engine == TEngine::My ? StartMy(server) : StartFB(server)) {
      for (const int n : sizes)
        if (!RunPair(opt, server, n)) ++failures;
    } else if (!server.Dir.empty()) {
      std::printf("%s: the throw-away server did not start\n", EngineName(engine));
      ++failures;
    }
    if (opt.Keep && server.Up)
      std::printf("%s kept: %s, port %d\n", EngineName(engine), server.Dir.c_str(), server.Port);
    else
      Stop(server);
  }
  std::error_code ec;
  if (ownDir && !opt.Keep) fs::remove_all(opt.Dir, ec);
  return failures == 0 ? 0 : 1;
}
