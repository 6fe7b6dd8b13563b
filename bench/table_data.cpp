// The table-data comparer on a pair of large PostgreSQL tables and a pair of
// large MariaDB tables: rows per second of the whole run (both tables read,
// the differences written to a script file), against the time pg_dump or
// mariadb-dump takes to read the same two tables, and the peak memory of
// the process after a small and after a large pair, which stays the same
// when memory is bounded by the cursors' batch and not by the tables.
//
// table_data [pg|my] [rows...]   (default both, 100000 1000000)
// table_data changed pg|my|fb [rows]   (default 100000): every row of the
//   target differs from the master's, and "Update immediately" writes them
//   all (one transaction, each statement checked to change one row): the
//   run's time and the process's peak memory. Firebird runs embedded.
// Throw-away servers are made in temporary folders (PostgreSQL 15 and
// MariaDB), unless SORVANE_BENCH_PG_PORT names the port of a running
// PostgreSQL server that the user postgres reaches without a password, or
// SORVANE_BENCH_MY_PORT that of a MariaDB server that root reaches so.
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "access/qorDBEngine.h"
#include "access/tabledata/qorTableDataComparer.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin";
std::string gDir;
int gPort = 0;
bool gOwnCluster = false;
std::string gMyDir;
int gMyPort = 0;
bool gOwnMaria = false;

int Run(const std::string& aCommand) {
  const int rc = std::system(aCommand.c_str());
  if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, aCommand.c_str());
  return rc;
}

std::string AsPostgres(const std::string& aCommand) {
  return ::geteuid() == 0 ? "runuser -u postgres -- " + aCommand : aCommand;
}

std::string Psql(const std::string& aDb, const std::string& aSQL) {
  return "psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(gPort) + " -U postgres -d " + aDb +
         " -c \"" + aSQL + "\" >/dev/null";
}

bool StartCluster() {
  std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-pg-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  gDir = tmpl;
  if (::geteuid() == 0 && Run("chown postgres " + gDir) != 0) return false;
  gPort = 15000 + static_cast<int>(::getpid() % 5000);
  if (Run(AsPostgres(kBin + "/initdb -D " + gDir + "/data -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync " +
                     ">/dev/null")) != 0)
    return false;
  gOwnCluster = true;
  return Run(AsPostgres(kBin + "/pg_ctl -D " + gDir + "/data -l " + gDir + "/server.log -w -o \"-p " +
                        std::to_string(gPort) + " -k " + gDir +
                        " -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=256MB\" start >/dev/null")) == 0;
}

void StopCluster() {
  if (!gOwnCluster) return;
  Run(AsPostgres(kBin + "/pg_ctl -D " + gDir + "/data -m immediate -w stop >/dev/null"));
  std::error_code ec;
  fs::remove_all(gDir, ec);
}

long PeakKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point aStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
}

// A master table of aRows rows and a target that differs in about 2% of them.
bool MakePair(long aRows) {
  const std::string n = std::to_string(aRows);
  for (const char* db : {"src", "dst"}) {
    Run(Psql("postgres", std::string("DROP DATABASE IF EXISTS ") + db) + " 2>/dev/null");
    if (Run(Psql("postgres", std::string("CREATE DATABASE ") + db)) != 0) return false;
  }
  const std::string create =
      "CREATE TABLE t (id integer PRIMARY KEY, code varchar(20), name varchar(60), price numeric(12,2),"
      " born date, ratio double precision);"
      "INSERT INTO t SELECT i, 'C' || i, 'Name of row ' || i, i * 0.25, date '2000-01-01' + i % 9000, i / 7.0"
      " FROM generate_series(1, " + n + ") i;";
  if (Run(Psql("src", create)) != 0 || Run(Psql("src", "VACUUM ANALYZE t")) != 0) return false;
  return Run(Psql("dst", create + " UPDATE t SET name = 'changed' WHERE id % 100 = 0;"
                                  " DELETE FROM t WHERE id % 1000 = 1;"
                                  " INSERT INTO t SELECT i, 'X', 'extra', 0, NULL, 0 FROM generate_series(" +
                                  n + " + 1, " + n + " + " + std::to_string(aRows / 200 + 1) +
                                  ") i;")) == 0 &&
         Run(Psql("dst", "VACUUM ANALYZE t")) == 0;
}

void Configure(TQORConnection& aConn, const std::string& aDb) {
  aConn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  aConn.SetConnectionType(TconnectionType::cnZEOS);
  TConnectionOptions& o = aConn.ConnectionOptions();
  o.HostName = "127.0.0.1";
  o.Port = gPort;
  o.DatabaseName = aDb;
  o.UserName = "postgres";
}

// ---- MariaDB ----------------------------------------------------------------------

std::string MyProgram(const std::string& aName) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/"})
    if (::access((std::string(dir) + aName).c_str(), X_OK) == 0) return std::string(dir) + aName;
  return aName;
}

std::string MySql(const std::string& aSQL) {
  return "mariadb --no-defaults -h 127.0.0.1 -P " + std::to_string(gMyPort) + " -uroot -e \"" + aSQL + "\"";
}

bool StartMaria() {
  std::string tmpl = (fs::temp_directory_path() / "sorvane-bench-my-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  gMyDir = tmpl;
  fs::create_directories(gMyDir + "/tmp");
  // The server refuses to run as root: as root it runs as the package's user.
  std::string asUser;
  if (::geteuid() == 0) {
    if (!::getpwnam("mysql") || Run("chown -R mysql:mysql " + gMyDir) != 0) return false;
    asUser = "setpriv --reuid=mysql --regid=mysql --init-groups ";
  }
  const std::string common = " --no-defaults --datadir=" + gMyDir + "/data --tmpdir=" + gMyDir + "/tmp";
  if (Run(asUser + MyProgram("mariadb-install-db") + common +
          " --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >/dev/null 2>&1") != 0)
    return false;
  gMyPort = 20000 + static_cast<int>(::getpid() % 5000);
  gOwnMaria = true;
  if (Run(asUser + MyProgram("mariadbd") + common + " --socket=" + gMyDir + "/s.sock --pid-file=" + gMyDir +
          "/server.pid --log-error=" + gMyDir + "/error.log --skip-name-resolve --bind-address=127.0.0.1 --port=" +
          std::to_string(gMyPort) + " --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=0 >/dev/null 2>&1 &") != 0)
    return false;
  for (int i = 0; i < 300; ++i) {
    if (std::system(("mariadb-admin --no-defaults -h 127.0.0.1 -P " + std::to_string(gMyPort) +
                     " -uroot ping >/dev/null 2>&1")
                        .c_str()) == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void StopMaria() {
  if (!gOwnMaria) return;
  long pid = 0;
  std::ifstream(gMyDir + "/server.pid") >> pid;
  if (pid > 0) {
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (int i = 0; i < 300 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::error_code ec;
  fs::remove_all(gMyDir, ec);
}

// The same pair as MakePair, on MariaDB.
bool MakeMariaPair(long aRows) {
  const std::string n = std::to_string(aRows);
  const std::string create =
      "CREATE TABLE t (id int PRIMARY KEY, code varchar(20), name varchar(60), price decimal(12,2), born date,"
      " ratio double) ENGINE=InnoDB;"
      " INSERT INTO t SELECT seq, CONCAT('C', seq), CONCAT('Name of row ', seq), seq * 0.25,"
      " DATE_ADD('2000-01-01', INTERVAL seq % 9000 DAY), seq / 7.0 FROM seq_1_to_" + n + ";";
  for (const char* db : {"src", "dst"})
    if (Run(MySql(std::string("DROP DATABASE IF EXISTS ") + db + "; CREATE DATABASE " + db + "; USE " + db + "; " +
                  create)) != 0)
      return false;
  return Run(MySql("USE dst; UPDATE t SET name = 'changed' WHERE id % 100 = 0; DELETE FROM t WHERE id % 1000 = 1;"
                   " INSERT INTO t SELECT seq, 'X', 'extra', 0, NULL, 0 FROM seq_" + std::to_string(aRows + 1) +
                   "_to_" + std::to_string(aRows + aRows / 200 + 1) + ";")) == 0;
}

// ---- every row changed, written at once ----------------------------------------------

bool MakeChangedPair(const std::string& aKind, long aRows, const std::string& aOut) {
  const std::string n = std::to_string(aRows);
  if (aKind == "pg") {
    for (const char* db : {"src", "dst"}) {
      Run(Psql("postgres", std::string("DROP DATABASE IF EXISTS ") + db) + " 2>/dev/null");
      if (Run(Psql("postgres", std::string("CREATE DATABASE ") + db)) != 0) return false;
    }
    const std::string create =
        "CREATE TABLE t (id integer PRIMARY KEY, name varchar(60), price numeric(12,2), ratio double precision);";
    return Run(Psql("src", create + "INSERT INTO t SELECT i, 'Name of row ' || i, i * 0.25, i / 7.0"
                                    " FROM generate_series(1, " + n + ") i;")) == 0 &&
           Run(Psql("dst", create + "INSERT INTO t SELECT i, 'old', 0, 0 FROM generate_series(1, " + n + ") i;")) == 0;
  }
  if (aKind == "my") {
    const std::string create =
        "CREATE TABLE t (id int PRIMARY KEY, name varchar(60), price decimal(12,2), ratio double) ENGINE=InnoDB;";
    return Run(MySql("DROP DATABASE IF EXISTS src; CREATE DATABASE src; USE src; " + create +
                     " INSERT INTO t SELECT seq, CONCAT('Name of row ', seq), seq * 0.25, seq / 7.0 FROM seq_1_to_" +
                     n + ";")) == 0 &&
           Run(MySql("DROP DATABASE IF EXISTS dst; CREATE DATABASE dst; USE dst; " + create +
                     " INSERT INTO t SELECT seq, 'old', 0, 0 FROM seq_1_to_" + n + ";")) == 0;
  }
  // Firebird, embedded: two database files made by isql.
  for (const char* db : {"src", "dst"}) {
    const std::string file = aOut + "/" + db + ".fdb";
    const bool master = db == std::string("src");
    std::ofstream(aOut + "/make.sql")
        << "CREATE DATABASE '" << file << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
        << "CREATE TABLE t (id integer NOT NULL PRIMARY KEY, name varchar(60), price numeric(12,2),"
           " ratio double precision);\nCOMMIT;\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE i integer = 1; BEGIN\n"
        << "  WHILE (i <= " << n << ") DO BEGIN\n"
        << (master ? "    INSERT INTO t VALUES (:i, 'Name of row ' || :i, :i * 0.25, :i / 7.0);\n"
                   : "    INSERT INTO t VALUES (:i, 'old', 0, 0);\n")
        << "    i = i + 1;\n  END\nEND^\nSET TERM ;^\nCOMMIT;\n";
    if (Run("isql-fb -q -b -i " + aOut + "/make.sql >/dev/null") != 0) return false;
  }
  return true;
}

int MeasureChanged(const std::string& aKind, long aRows) {
  const std::string out = (fs::temp_directory_path() / ("sorvane-bench-ch-" + std::to_string(::getpid()))).string();
  fs::create_directories(out);
  int rc = 1;
  if (aKind == "pg" ? StartCluster() : aKind == "my" ? StartMaria() : true) {
    if (MakeChangedPair(aKind, aRows, out)) {
      TQORConnection master, target;
      for (auto [c, db] : {std::pair{&master, "src"}, std::pair{&target, "dst"}}) {
        if (aKind == "fb") {
          c->SetDatabaseType(TDatabaseType::dbInterBase);
          c->SetConnectionType(TconnectionType::cnFIB);
          c->ConnectionOptions().DatabaseName = out + "/" + db + ".fdb";
          c->ConnectionOptions().UserName = "SYSDBA";
          c->ConnectionOptions().Password = "masterkey";
        } else {
          Configure(*c, db);
          if (aKind == "my") {
            c->SetDatabaseType(TDatabaseType::dbMySQL);
            c->ConnectionOptions().Port = gMyPort;
            c->ConnectionOptions().UserName = "root";
          }
        }
      }
      TTableDataComparer cmp;
      cmp.SetQORConnectionMaster(&master);
      cmp.SetQORConnectionTarget(&target);
      cmp.SetTableNameMaster("t");
      cmp.SetTableNameTarget("t");
      // Firebird folds the unquoted name to upper case
      cmp.CustomKeyFields = {aKind == "fb" ? "ID" : "id"};
      cmp.SetUpdateImmediately(true);
      std::string summary;
      cmp.OnLogNextLine = [&](TObject*, const std::string& l) {
        if (l.rfind("Equal: ", 0) == 0) summary = l;
      };
      cmp.OnErrorMessage = [&](TObject*, const std::string& e) { std::fprintf(stderr, "%s\n", e.c_str()); };
      const long before = PeakKiB();
      const auto start = std::chrono::steady_clock::now();
      const bool ok = cmp.CompareData() && cmp.Errors == 0;
      const double run = Seconds(start);
      std::printf("%4s %10ld rows changed, written at once in %.2f s (%.0f rows/s); peak memory %ld KiB "
                  "(%ld KiB before the run)\n     %s\n",
                  aKind.c_str(), aRows, run, static_cast<double>(cmp.RecUpdated) / run, PeakKiB(), before,
                  summary.c_str());
      rc = ok && cmp.RecUpdated == aRows ? 0 : 1;
    }
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  StopMaria();
  StopCluster();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "changed")
    return MeasureChanged(argv[2], argc >= 4 ? std::atol(argv[3]) : 100000);
  std::vector<long> sizes;
  bool pg = true, my = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "pg" || a == "my") {
      pg = a == "pg";
      my = a == "my";
    } else {
      sizes.push_back(std::atol(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  if (pg) {
    if (const char* port = std::getenv("SORVANE_BENCH_PG_PORT")) {
      gPort = std::atoi(port);
    } else if (!StartCluster()) {
      std::fprintf(stderr, "no PostgreSQL 15 cluster could be made\n");
      return 1;
    }
  }
  if (my) {
    if (const char* port = std::getenv("SORVANE_BENCH_MY_PORT")) {
      gMyPort = std::atoi(port);
    } else if (!StartMaria()) {
      std::fprintf(stderr, "no MariaDB server could be made\n");
      StopMaria();
      StopCluster();
      return 1;
    }
  }
  const std::string out = (fs::temp_directory_path() / ("sorvane-bench-td-" + std::to_string(::getpid()))).string();
  fs::create_directories(out);
  std::printf("%6s %10s %10s %10s %12s %10s %12s %10s\n", "pair", "rows", "stmts", "run s", "rows/s", "dump s",
              "dump rows/s", "peak KiB");
  int rc = 0;
  const auto measure = [&](bool aMaria, long aRows) {
    if (!(aMaria ? MakeMariaPair(aRows) : MakePair(aRows))) return false;
    auto start = std::chrono::steady_clock::now();
    for (const char* db : {"src", "dst"}) {
      if (aMaria)
        Run("mariadb-dump --no-defaults -h 127.0.0.1 -P " + std::to_string(gMyPort) + " -uroot --no-create-info " +
            db + " t >/dev/null");
      else
        Run("pg_dump -h 127.0.0.1 -p " + std::to_string(gPort) + " -U postgres --data-only -t t " + db +
            " >/dev/null");
    }
    const double dump = Seconds(start);

    TQORConnection master, target;
    Configure(master, "src");
    Configure(target, "dst");
    if (aMaria) {
      for (TQORConnection* c : {&master, &target}) {
        c->SetDatabaseType(TDatabaseType::dbMySQL);
        c->ConnectionOptions().Port = gMyPort;
        c->ConnectionOptions().UserName = "root";
      }
    }
    TTableDataComparer cmp;
    cmp.SetQORConnectionMaster(&master);
    cmp.SetQORConnectionTarget(&target);
    cmp.SetTableNameMaster("t");
    cmp.SetTableNameTarget("t");
    cmp.CustomKeyFields = {"id"};
    cmp.SetScriptFileName(out + "/data.sql");
    std::string summary;
    cmp.OnLogNextLine = [&](TObject*, const std::string& l) {
      if (l.rfind("Equal: ", 0) == 0) summary = l;
    };
    cmp.OnErrorMessage = [&](TObject*, const std::string& e) { std::fprintf(stderr, "%s\n", e.c_str()); };
    start = std::chrono::steady_clock::now();
    const bool ok = cmp.CompareData() && cmp.Errors == 0;
    const double run = Seconds(start);
    const double read = static_cast<double>(cmp.RecEqual + cmp.RecUpdated) * 2 + cmp.RecInserted + cmp.RecDeleted;
    std::printf("%6s %10ld %10d %10.2f %12.0f %10.2f %12.0f %10ld\n", aMaria ? "my" : "pg", aRows,
                cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted, run, read / run, dump, read / dump, PeakKiB());
    std::printf("                  %s\n", summary.c_str());
    std::fflush(stdout);
    return ok;
  };
  // Each pair's sizes in rising order: the peak memory of the process after
  // the larger run shows whether memory grew with the row count.
  for (bool maria : {false, true}) {
    if (maria ? !my : !pg) continue;
    for (long rows : sizes)
      if (!measure(maria, rows)) {
        rc = 1;
        break;
      }
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  StopMaria();
  StopCluster();
  return rc;
}
