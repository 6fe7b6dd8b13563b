// The form MySQL and MariaDB views are compared in: a script's query and the
// server's stored text of it (as MariaDB 10.11 keeps it in
// information_schema.VIEWS) reduce to one form, and queries that mean
// different things stay apart.
#include <gtest/gtest.h>

#include "model/dialects/qorMySQLForms.h"

namespace qor {
namespace {

// Checks SameMySQLQuery, which answers whether two view queries count as one, against a table of
// pairs. A row holds the query as a script writes it, the text the server stores and the expected
// answer; the one test walks the rows and asks in both orders, because the answer must not hang on
// which text comes first. The rows expecting false matter as much as the rest: a comparison that
// reduced too much would still pass every row expecting true.
struct TQueryCase {
  const char* Name;
  const char* Script;
  // Columns are qualified by their table, in many rows by the schema x1 too, and a plain column
  // carries its own name as alias: the script's id is t.id AS id here. None of that may count as a
  // difference.
  const char* Server;
  // False asks that the two be told apart. The last row does so for LIMIT 2 against limit 1 inside
  // EXISTS, although a missing LIMIT there matches the server's limit 1.
  bool Equal;
};

// The server writes negations out, so NOT (c > 1 AND b < 2) has to match c <= 1 or b >= 2, with
// both comparisons turned and AND swapped for OR. Turning only the comparisons is wrong: with b =
// 1 and c = 2, NOT (b > 1 AND c > 1) holds while b <= 1 and c <= 1 does not, and a row expects
// those two apart. A column used as a condition matches column <> 0 and its negation column = 0,
// but a column tested alone by IF or CASE stays bare.
const TQueryCase kQueryCases[] = {
    {"NOT EXISTS as !exists with LIMIT 1",
     "SELECT id FROM a t WHERE NOT EXISTS (SELECT 1 FROM b t2 WHERE t2.id = t.id)",
     "select `t`.`id` AS `id` from `x1`.`a` `t` where !exists(select 1 from `x1`.`b` `t2` where `t2`.`id` = "
     "`t`.`id` limit 1)",
     true},
    {"EXISTS with LIMIT 1", "SELECT id FROM a t WHERE EXISTS (SELECT 1 FROM b WHERE b.id = t.id) AND NOT t.b",
     "select `t`.`id` AS `id` from `x1`.`a` `t` where exists(select 1 from `x1`.`b` where `x1`.`b`.`id` = `t`.`id` "
     "limit 1) and `t`.`b` = 0",
     true},
    {"a LIMIT of its own in EXISTS", "SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM b LIMIT 1)",
     "select `x1`.`a`.`id` AS `id` from `x1`.`a` where !exists(select 1 from `x1`.`b` limit 1)", true},
    {"NOT of a column", "SELECT a FROM t WHERE NOT b", "select `t`.`a` AS `a` from `t` where `t`.`b` = 0", true},
    {"a column alone as a condition", "SELECT id FROM a WHERE (b)",
     "select `x1`.`a`.`id` AS `id` from `x1`.`a` where `x1`.`a`.`b` <> 0", true},
    {"NOT, CASE and IF in the select list",
     "SELECT id, CASE WHEN b THEN 1 WHEN NOT c THEN 2 END AS k, NOT b AS nb, IF(b, 1, 2) AS i FROM a",
     "select `x1`.`a`.`id` AS `id`,case when `x1`.`a`.`b` then 1 when `x1`.`a`.`c` = 0 then 2 end AS `k`,"
     "`x1`.`a`.`b` = 0 AS `nb`,if(`x1`.`a`.`b`,1,2) AS `i` from `x1`.`a`",
     true},
    {"NOT of comparisons and of a group of them",
     "SELECT id FROM a WHERE NOT (b = 1) AND NOT (c > 1 AND b < 2) OR NOT c = 3",
     "select `x1`.`a`.`id` AS `id` from `x1`.`a` where `x1`.`a`.`b` <> 1 and (`x1`.`a`.`c` <= 1 or `x1`.`a`.`b` "
     ">= 2) or `x1`.`a`.`c` <> 3",
     true},
    {"NOT before IS NULL, BETWEEN and IN",
     "SELECT id FROM a WHERE b AND c OR NOT (c > 1) AND NOT (c IS NULL) AND NOT id IN (1,2) AND NOT c BETWEEN 1 "
     "AND 3",
     "select `x1`.`a`.`id` AS `id` from `x1`.`a` where `x1`.`a`.`b` <> 0 and `x1`.`a`.`c` <> 0 or `x1`.`a`.`c` <= 1 "
     "and `x1`.`a`.`c` is not null and `x1`.`a`.`id` not in (1,2) and `x1`.`a`.`c` not between 1 and 3",
     true},
    {"&&, || and a column after BETWEEN", "SELECT id FROM a WHERE b = 1 && c BETWEEN 1 AND d || id = 3 AND NOT b AND c",
     "select `a`.`id` AS `id` from `a` where `a`.`b` = 1 and `a`.`c` between 1 and `a`.`d` or `a`.`id` = 3 and "
     "`a`.`b` = 0 and `a`.`c` <> 0",
     true},
    {"DIV, XOR, <=> and !=", "SELECT c DIV 2 AS h, b XOR 1 AS x, b <=> c AS e, b != c AS ne FROM a",
     "select `a`.`c` DIV 2 AS `h`,`a`.`b` xor 1 AS `x`,`a`.`b` <=> `a`.`c` AS `e`,`a`.`b` <> `a`.`c` AS `ne` from "
     "`a`",
     true},
    {"GROUP BY and HAVING", "SELECT c, COUNT(*) AS n FROM a GROUP BY c HAVING COUNT(*) > 1",
     "select `x1`.`a`.`c` AS `c`,count(0) AS `n` from `x1`.`a` group by `x1`.`a`.`c` having count(0) > 1", true},
    {"AND and OR of columns in the select list, NOT in IF",
     "SELECT b AND c AS x, b OR NOT c AS y, IF(NOT b, 1, 2) AS i, b XOR 1 AS z FROM a",
     "select `x1`.`a`.`b` <> 0 and `x1`.`a`.`c` <> 0 AS `x`,`x1`.`a`.`b` <> 0 or `x1`.`a`.`c` = 0 AS `y`,"
     "if(`x1`.`a`.`b` = 0,1,2) AS `i`,`x1`.`a`.`b` xor 1 AS `z` from `x1`.`a`",
     true},
    {"columns as conditions in ON and HAVING", "SELECT a.id FROM a JOIN b ON a.id = b.id AND a.b WHERE a.c AND (a.b OR a.c)",
     "select `x1`.`a`.`id` AS `id` from (`x1`.`a` join `x1`.`b` on(`x1`.`a`.`id` = `x1`.`b`.`id` and `x1`.`a`.`b` <> "
     "0)) where `x1`.`a`.`c` <> 0 and (`x1`.`a`.`b` <> 0 or `x1`.`a`.`c` <> 0)",
     true},
    {"NOT of OR, of <=>, of LIKE and of IS NULL",
     "SELECT id FROM a WHERE NOT (b OR c) AND NOT (c <=> 1) AND NOT (b LIKE 'x') AND NOT c IS NULL AND NOT (c IN (1, 2))",
     "select `x1`.`a`.`id` AS `id` from `x1`.`a` where `x1`.`a`.`b` = 0 and `x1`.`a`.`c` = 0 and !(`x1`.`a`.`c` <=> 1) "
     "and `x1`.`a`.`b`  not like 'x' and `x1`.`a`.`c` is not null and `x1`.`a`.`c` not in (1,2)",
     true},
    {"the bound of BETWEEN before AND", "SELECT id FROM a WHERE c BETWEEN b AND d AND e",
     "select `a`.`id` AS `id` from `a` where `a`.`c` between `a`.`b` and `a`.`d` and `a`.`e` <> 0", true},
    // Different meanings stay apart.
    {"NOT EXISTS against EXISTS", "SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM b)",
     "select `a`.`id` AS `id` from `a` where exists(select 1 from `b` limit 1)", false},
    {"NOT b against b", "SELECT a FROM t WHERE NOT b", "select `t`.`a` AS `a` from `t` where `t`.`b` <> 0", false},
    {"NOT of a comparison against the comparison", "SELECT a FROM t WHERE NOT (b > 1)",
     "select `t`.`a` AS `a` from `t` where `t`.`b` > 1", false},
    {"AND and OR swapped only on one side", "SELECT a FROM t WHERE NOT (b > 1 AND c > 1)",
     "select `t`.`a` AS `a` from `t` where `t`.`b` <= 1 and `t`.`c` <= 1", false},
    {"another LIMIT in EXISTS", "SELECT id FROM a WHERE EXISTS (SELECT 1 FROM b LIMIT 2)",
     "select `a`.`id` AS `id` from `a` where exists(select 1 from `b` limit 1)", false},
};

TEST(MySQLForms, ScriptQueriesAndTheServersStoredTextsReduceToOneForm) {
  for (const TQueryCase& c : kQueryCases) {
    // Both answers are plain booleans, so without this name a failure would not say which row it
    // came from.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SameMySQLQuery(c.Script, c.Server), c.Equal);
    // The swapped call catches a rule applied to one argument only, such as reading !exists as NOT
    // EXISTS just in the second text.
    EXPECT_EQ(SameMySQLQuery(c.Server, c.Script), c.Equal);
  }
}

}  // namespace
}  // namespace qor
