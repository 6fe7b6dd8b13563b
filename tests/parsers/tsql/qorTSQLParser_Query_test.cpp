// The Transact-SQL reader's shared clauses of queries and statements, read
// by both servers' parsers where the two read them differently: WHERE
// CURRENT OF, GROUP BY ALL, the aliases of a select list, OFFSET, joins
// (APPLY, join hints, a missing JOIN, a query in parentheses after JOIN),
// IN with a common table expression, VALUES rows, INSERT's sources, OPTION's
// hints, IS DISTINCT FROM, and a cursor's FOR clause. Each case holds the
// messages of each server, so that a rule read by the wrong dialect shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {
namespace {

using TErrors = std::vector<std::string>;

// The error messages a statement leaves in a procedure's body, read by
// TParser into a model of aType.
template <class TParser>
TErrors ErrorsOf(TDatabaseType aType, const std::string& aStatement) {
  TObjs model;
  model.SetDatabaseType(aType);
  TParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.LoadScriptBytes("create procedure p as\r\n" + aStatement + "\r\ngo\r\n");
  parser.SetObjs(&model);
  parser.ParseText();
  TErrors result;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Err) result.push_back(m->Msg);
  return result;
}

struct TCase {
  const char* Text;
  TErrors ASE, MSSQL;
};

const TCase kCases[] = {
    // WHERE
    {"select a from t where a = 1 and b is null", {}, {}},
    {"update t set a = 1 where current of c1 and b = 1",
     {},
     {"Unknown statement: AND", "Missing: <.> (<Integer value>)"}},
    {"delete from t where current of global c1", {}, {}},
    // GROUP BY
    {"select a from t group by all a",
     {"Missing: <(> (<Ident>: A)", "Unknown/Invalid factor in expression (<Terminator>)",
      "Missing: <)> (<Terminator>)"},
     {}},
    {"select a from t group by a, b with cube having count(*) > 1", {}, {}},
    {"select a from t group by a with twice", {"Must be: CUBE / ROLLUP"}, {"Must be: CUBE / ROLLUP"}},
    // select lists and ORDER BY
    {"select a as 'x', b c, d = e from t order by 1 asc, 2 desc", {}, {}},
    {"select a from t order by a offset 5 rows",
     {"Missing / unknown: DDL-statement: <Integer value>", "Missing / unknown: DDL-statement: ROWS"},
     {}},
    // joins
    {"select * from t inner join u on t.a = u.a left outer join v on 1 = 1 cross join w", {}, {}},
    {"select * from t cross apply f(t.a) x",
     {"Missing: JOIN (<Ident>: APPLY)", "Missing / unknown: DDL-statement: APPLY",
      "Missing / unknown: DDL-statement: F", "Missing: SELECT (<Ident>: T)",
      "Unknown/Invalid factor in expression (<.>)", "Missing / unknown: DDL-statement: X"},
     {}},
    {"select * from t inner hash join u on t.a = u.a",
     {"Missing: JOIN (<Ident>: HASH)", "Missing / unknown: DDL-statement: HASH",
      "Missing / unknown: DDL-statement: JOIN", "Missing / unknown: DDL-statement: U",
      "Missing / unknown: DDL-statement: ON", "Missing / unknown: DDL-statement: T",
      "Missing / unknown: DDL-statement: <.>", "Missing / unknown: DDL-statement: A",
      "Missing / unknown: DDL-statement: <=>", "Missing / unknown: DDL-statement: U",
      "Missing / unknown: DDL-statement: <.>", "Missing / unknown: DDL-statement: A"},
     {}},
    {"select * from t left u on 1 = 1",
     {"Missing: JOIN (<Ident>: U)", "Missing / unknown: DDL-statement: U", "Missing / unknown: DDL-statement: ON",
      "Missing / unknown: DDL-statement: <Integer value>", "Missing / unknown: DDL-statement: <=>",
      "Missing / unknown: DDL-statement: <Integer value>"},
     {"Missing: JOIN", "Unknown statement: ON", "Unknown statement: <Integer value>", "Unknown statement: <=>",
      "Unknown statement: <Integer value>"}},
    {"select * from t join (select a from u) on 1 = 1",
     {"Missing: <Ident> (ON)", "Missing / unknown: DDL-statement: <Integer value>",
      "Missing / unknown: DDL-statement: <=>", "Missing / unknown: DDL-statement: <Integer value>"},
     {}},
    {"select * from t join (u join v on u.a = v.a) on t.a = u.a", {}, {}},
    {"select * from (select a from u) as x (c) join v on 1 = 1", {}, {}},
    {"select * from openxml(@h, '/r', 2) with (id int '@id', n varchar(9)) x", {}, {}},
    // IN, IS
    {"select a from t where a in (with c as (select 1 x) select x from c)",
     {"Unknown/Invalid factor in expression (WITH)", "Missing: <)> (AS)", "Missing / unknown: DDL-statement: <)>"},
     {}},
    {"select a from t where a is not distinct from b + 1", {}, {}},
    {"select a from t where a is 5",
     {"Must be: NULL/DISTINCT FROM.", "Missing / unknown: DDL-statement: <Integer value>"},
     {"Must be: NULL/DISTINCT FROM.", "Unknown statement: <Integer value>"}},
    // INSERT
    {"insert t values (1), (2)",
     {"Missing / unknown: DDL-statement: <,>", "Missing: SELECT (<Integer value>)",
      "Unknown/Invalid factor in expression (<)>)", "Missing: <)> (<Terminator>)"},
     {}},
    {"insert t (a) (select a from u) order by a",
     {"Missing / unknown: DDL-statement: ORDER", "Missing / unknown: DDL-statement: BY",
      "Missing / unknown: DDL-statement: A"},
     {}},
    {"insert t default values", {}, {}},
    {"insert t 5", {"Unknown INSERT-statement"}, {"Unknown INSERT-statement"}},
    // OPTION
    {"select a from t option (hash group, fast 10, maxdop 1)", {}, {}},
    {"select a from t option (maxrecursion 10, recompile)",
     {"Unknown <query_hint>", "Missing: <)> (<,>)", "Missing / unknown: DDL-statement: RECOMPILE",
      "Missing / unknown: DDL-statement: <)>"},
     {}},
    {"select a from t option (slowly please)", {"Unknown <query_hint>"}, {"Unknown <query_hint>"}},
    // cursors and RAISERROR
    {"declare c cursor for select a from t for update of a, b", {}, {}},
    {"declare c cursor for select a from t for browse", {"Must be: READ ONLY / UPDATE"}, {}},
    {"raiserror ('x %d', 16, 1, 5) with nowait, log", {}, {}},
    {"raiserror ('x', 16, 1) with 5", {"Missing: <Ident> (<Integer value>)"}, {"Missing: <Ident> (<Integer value>)"}},
};

TEST(TSQLQueryReading, EachServerReadsTheSharedClausesItsWay) {
  for (const TCase& c : kCases) {
    EXPECT_EQ(ErrorsOf<TASEParser>(TDatabaseType::dbSybaseASE, c.Text), c.ASE) << "ASE: " << c.Text;
    EXPECT_EQ(ErrorsOf<TMSSQLParser>(TDatabaseType::dbMSSQL, c.Text), c.MSSQL) << "MSSQL: " << c.Text;
  }
}

}  // namespace
}  // namespace qor
