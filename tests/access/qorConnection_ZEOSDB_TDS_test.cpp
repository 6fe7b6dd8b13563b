// The multi-database kind's MS SQL Server and Sybase ASE protocols through
// FreeTDS. No such server runs here: a connect to a loopback port where
// nothing listens must fail with the library's reason and name the place
// it tried, and leave the facade closed, its queries refusing to run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/qorConnection_ZEOSDB.h"

using namespace qor;

namespace {

// A loopback port that was free a moment ago and has no listener now.
int ClosedLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    return 0;
  }
  ::close(s);
  return ntohs(a.sin_port);
}

TEST(ZEOSTDSKind, AConnectWithNoServerFailsNamingHostAndPort) {
  struct Case {
    TDatabaseType Type;
    std::string Protocol;
    std::string Prefix;
  };
  const std::vector<Case> cases{
      {TDatabaseType::dbMSSQL, "mssql", "Cannot connect to MS SQL Server at 127.0.0.1:"},
      {TDatabaseType::dbSybaseASE, "sybase", "Cannot connect to Sybase ASE at 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    const int port = ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    TQORConnection conn;
    conn.SetDatabaseType(c.Type);
    conn.SetConnectionType(TconnectionType::cnZEOS);
    std::vector<std::string> errors;
    conn.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    conn.ConnectTimeout = 5;
    TConnectionOptions& o = conn.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.Port = port;
    o.DatabaseName = "shop";
    o.UserName = "sa";
    o.Password = "s3cret";
    conn.SetConnected(true);
    EXPECT_FALSE(conn.Connected());
    ASSERT_EQ(errors.size(), 1u);
    const std::string where = c.Prefix + std::to_string(port);
    EXPECT_EQ(errors[0].substr(0, where.size()), where) << errors[0];
    // The library's reason follows the place.
    EXPECT_NE(errors[0].find("Connection refused"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("s3cret"), std::string::npos);
    EXPECT_EQ(dynamic_cast<TQORZEOSDatabase&>(*conn.QORDatabase()).Protocol(), c.Protocol);
    EXPECT_EQ(conn.TestConnectInfo(true), "");
    std::unique_ptr<TQORQuery> q = conn.CreateQuery();
    q->SetSQL("select 1");
    EXPECT_THROW(q->Open(), EDatabaseError);
  }
}

}  // namespace
