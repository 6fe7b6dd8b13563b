// The table-data comparer on a pair of large PostgreSQL tables: rows per
// second of the whole run (both tables read, the differences written to a
// script file), against the time pg_dump takes to read the same two tables,
// and the peak memory of the process after a small and after a large pair,
// which stays the same when memory is bounded by the cursors' batch and not
// by the tables.
//
// table_data [rows...]   (default 100000 1000000)
// A throw-away PostgreSQL 15 cluster is made in a temporary folder, unless
// SORVANE_BENCH_PG_PORT names the port of a running server that the user
// postgres reaches without a password.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  if (const char* port = std::getenv("SORVANE_BENCH_PG_PORT")) {
    gPort = std::atoi(port);
  } else if (!StartCluster()) {
    std::fprintf(stderr, "no PostgreSQL 15 cluster could be made\n");
    return 1;
  }
  const std::string out = (fs::temp_directory_path() / ("sorvane-bench-td-" + std::to_string(::getpid()))).string();
  fs::create_directories(out);
  std::printf("%10s %10s %10s %12s %10s %12s %10s\n", "rows", "stmts", "run s", "rows/s", "dump s", "dump rows/s",
              "peak KiB");
  int rc = 0;
  for (long rows : sizes) {
    if (!MakePair(rows)) {
      rc = 1;
      break;
    }
    auto start = std::chrono::steady_clock::now();
    for (const char* db : {"src", "dst"})
      Run("pg_dump -h 127.0.0.1 -p " + std::to_string(gPort) + " -U postgres --data-only -t t " + db + " >/dev/null");
    const double dump = Seconds(start);

    TQORConnection master, target;
    Configure(master, "src");
    Configure(target, "dst");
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
    if (!ok) rc = 1;
    const double read = static_cast<double>(cmp.RecEqual + cmp.RecUpdated) * 2 + cmp.RecInserted + cmp.RecDeleted;
    std::printf("%10ld %10d %10.2f %12.0f %10.2f %12.0f %10ld\n", rows, cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted,
                run, read / run, dump, read / dump, PeakKiB());
    std::printf("           %s\n", summary.c_str());
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  StopCluster();
  return rc;
}
