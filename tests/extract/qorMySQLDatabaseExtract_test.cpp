// The MySQL live extractor on recorded answers: the statements it sends for
// names that need quoting, and a failing reader query ending the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordedConnection.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "model/base/qorMsg.h"
#include "extract/qorMySQLDatabaseExtract.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

using testutil::RecordedServer;
using testutil::TRecordedRows;
using testutil::TSentQuery;
using testutil::V;

TEST(MySQLBackQuoted, DoublesTheBackQuotes) {
  EXPECT_EQ(MySQLBackQuoted("orders"), "`orders`");
  EXPECT_EQ(MySQLBackQuoted("order lines"), "`order lines`");
  EXPECT_EQ(MySQLBackQuoted("a`b``"), "`a``b`````");
}

// The database a view was read from leaves its text where it qualifies a
// column or a table (as SHOW CREATE gives it to a definer without rights);
// an alias of the same name, literals and other databases stay.
TEST(WithoutOwnDatabase, TakesTheDatabaseOutOfNamesOnly) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"select `vqm`.`victim`.`id` AS `id` from `vqm`.`victim`", "select `victim`.`id` AS `id` from `victim`"},
      {"select `a`.`x` AS `x` from (`vqm`.`a` join `vqm`.`b` on(`vqm`.`a`.`x` = `vqm`.`b`.`x`))",
       "select `a`.`x` AS `x` from (`a` join `b` on(`a`.`x` = `b`.`x`))"},
      {"select `vqm`.`x` AS `x` from `t` `vqm`", "select `vqm`.`x` AS `x` from `t` `vqm`"},
      {"select '`vqm`.`t`.`c`' AS `s`, \"`vqm`.`t`\" AS `d` from `other`.`t`",
       "select '`vqm`.`t`.`c`' AS `s`, \"`vqm`.`t`\" AS `d` from `other`.`t`"},
      {"select 'it\\'s `vqm`.`t`.`c`' AS `s` from `vqm`.`t`", "select 'it\\'s `vqm`.`t`.`c`' AS `s` from `t`"},
      {"select `x``vqm`.`t`.`c` AS `c` from `t`", "select `x``vqm`.`t`.`c` AS `c` from `t`"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutOwnDatabase(c.Text, "vqm"), c.Expected) << c.Text;
  EXPECT_EQ(WithoutOwnDatabase("select `vqm`.`t`.`c` from `vqm`.`t`", ""), "select `vqm`.`t`.`c` from `vqm`.`t`");
}

// A SHOW CREATE that the server refuses is an error of the run, not a table
// silently missing from the model (which would make the update script drop it).
TEST(MySQLRecordedExtract, AFailingReaderQueryEndsTheRunWithItsError) {
  testutil::RegisterRecordedKind();
  RecordedServer() = {};
  RecordedServer().Answer = [](const TSentQuery& q) {
    if (q.SQL.find("SHOW FULL TABLES") != std::string::npos)
      return TRecordedRows{{"Tables_in_shop", "Table_type"}, {{V("orders"), V("BASE TABLE")}, {V("seq"), V("SEQUENCE")}}};
    if (q.SQL.find("SHOW CREATE TABLE") != std::string::npos)
      throw EDatabaseError("Table 'shop.orders' doesn't exist in engine");
    return TRecordedRows{};
  };
  TQORConnection conn;
  conn.SetDatabaseType(TDatabaseType::dbMySQL);
  conn.SetConnectionType(TconnectionType::cnIBX);
  conn.ConnectionOptions().DatabaseName = "shop";
  TDBStructure structure;
  TMySQLDBExtract ex;
  ex.SetQORConnection(&conn);
  ex.SetDBStructure(&structure);
  std::vector<std::string> shown;
  ex.SetOnErrorMessage([&](TObject*, const std::string& t) { shown.push_back(t); });

  EXPECT_FALSE(ex.ExtractDatabase());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Table 'shop.orders' doesn't exist in engine");
  EXPECT_TRUE(ex.MsgManager()->IsErr());
  EXPECT_FALSE(conn.Connected());
  // The server version, the catalog; the sequence is not asked for, the
  // table is, back-quoted.
  std::vector<std::string> sent;
  for (const TSentQuery& q : RecordedServer().Sent) sent.push_back(Trim(q.SQL));
  EXPECT_EQ(sent, (std::vector<std::string>{"Select version()", "SHOW FULL TABLES", "SHOW CREATE TABLE `orders`"}));
  EXPECT_EQ(structure.Objs()->Tbl.Count(), 0);
}

}  // namespace
}  // namespace qor
