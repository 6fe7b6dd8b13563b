// The form PostgreSQL texts are compared in: a script's text and the
// server's print of it reduce to one form, and texts that mean different
// things stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dialects/qorPGForms.h"

namespace qor {
namespace {

// Checks the three functions that bring PostgreSQL texts to a form in which they can be compared
// as strings. PGComparedForm takes a text alone, PGViewComparedForm takes a query with the names
// of the view's columns, and PGPartitionBoundForm takes a partition's bound. Each test walks a
// table of its own, reduces the script's text and the server's separately and holds the result of
// comparing them to the answer the row expects. No test asserts what a form looks like, so a form
// may change as long as equal pairs stay equal and the others stay apart.
struct TFormCase {
  const char* Name;
  const char* Script;
  // The server's print adds casts, parentheses and schema names that the script leaves out: price
  // > 10 comes back as (price > (10)::numeric). It can also swap operators, so that LIKE is ~~ and
  // IN (1, 2) is = ANY (ARRAY[1, 2]).
  const char* Server;
  // Many rows expecting false repeat a true one with a single detail changed, such as 11 for 10,
  // and fail if a rule drops something that carries meaning.
  bool Equal;
};

// Parentheses may go only where precedence gives the same grouping back. a - b - c matches ((a -
// b) - c), but a - (b - c) must not: with 5, 3 and 1 the first is 1 and the second 3. BETWEEN
// opens into two comparisons that have to stay together, since x = 1 OR c BETWEEN 1 AND 5 holds
// for x = 1 and c = 9, while ((x = 1 OR c >= 1) AND c <= 5) does not. Time stamps with different
// zones meet in UTC: 00:10+05:30 on 2000-01-01 is 18:40 on the day before.
const TFormCase kFormCases[] = {
    // Checks as pg_get_expr prints them.
    {"numeric literal cast and outer parentheses", "CHECK (price > 10)", "CHECK ((price > (10)::numeric))", true},
    {"and of comparisons", "name <> '' AND price < 1000",
     "(((name)::text <> ''::text) AND (price < (1000)::numeric))", true},
    {"or inside and keeps its parentheses", "(a > 0 OR b > 0) AND c > 0", "(((a > 0) OR (b > 0)) AND (c > 0))",
     true},
    {"or inside and differs from and inside or", "a > 0 OR b > 0 AND c > 0", "(((a > 0) OR (b > 0)) AND (c > 0))",
     false},
    {"arithmetic by precedence", "a + b * c > 2", "((a + (b * c)) > 2)", true},
    {"arithmetic grouping that matters", "(a + b) * c > 2", "((a + (b * c)) > 2)", false},
    {"left-associative minus", "a - b - c = 0", "(((a - b) - c) = 0)", true},
    {"right grouping of minus matters", "a - (b - c) = 0", "(((a - b) - c) = 0)", false},
    {"not of a comparison", "NOT a = 1", "(NOT (a = 1))", true},
    {"like as the server's operator", "name LIKE 'a%'", "((name)::text ~~ 'a%'::text)", true},
    {"not like", "name NOT LIKE 'a%'", "((name)::text !~~ 'a%'::text)", true},
    {"an operator pg_dump names with its schema", "(VALUE OPERATOR(public.~~) 'a%'::public.citext)",
     "(VALUE ~~ 'a%'::citext)", true},
    {"another operator so named", "(a OPERATOR(public.~~) 'a%')", "(a ~~* 'a%')", false},
    {"different constant", "CHECK (price > 10)", "CHECK ((price > (11)::numeric))", false},
    {"different operator", "price >= 10", "(price > (10)::numeric)", false},
    {"a comment and keyword case", "CHECK (qty > 0) -- never empty", "check ((QTY > 0))", true},
    {"function call keeps its parentheses", "lower(name) = name", "(lower((name)::text) = (name)::text)", true},
    {"in list", "a IN (1, 2)", "(a IN (1, 2))", true},
    // Lists, ranges and typed literals as the server rewrites them.
    {"in list as any of an array", "CHECK (a IN (1,2))", "CHECK ((a = ANY (ARRAY[1, 2])))", true},
    {"in list of other values", "a IN (1, 3)", "(a = ANY (ARRAY[1, 2]))", false},
    {"not in as all of an array", "b NOT IN (3, 4)", "(b <> ALL (ARRAY[3, 4]))", true},
    {"not in is not in", "b NOT IN (3, 4)", "(b = ANY (ARRAY[3, 4]))", false},
    {"a list of one", "h NOT IN ('z')", "((h)::text <> 'z'::text)", true},
    {"a list of varchar values", "h IN ('a', 'b')",
     "((h)::text = ANY ((ARRAY['a'::character varying, 'b'::character varying])::text[]))", true},
    {"a subquery's in stays", "a IN (SELECT b FROM t)", "(a IN ( SELECT t.b FROM t))", true},
    {"between", "c BETWEEN 1 AND 5", "(((c >= 1) AND (c <= 5)))", true},
    {"between other bounds", "c BETWEEN 1 AND 5", "(((c >= 1) AND (c <= 6)))", false},
    {"not between with a negative bound or a list",
     "e NOT BETWEEN -1 AND 1 OR e IN (0)", "((((e < '-1'::integer) OR (e > 1)) OR (e = 0)))", true},
    {"between expressions beside and and is",
     "k + 1 BETWEEN a AND b * 2 AND k IN (7, 8) IS NOT FALSE",
     "(((((k + 1) >= a) AND ((k + 1) <= (b * 2))) AND ((k = ANY (ARRAY[7, 8])) IS NOT FALSE)))", true},
    {"between of a call", "lower(g) BETWEEN 'a' AND 'm'",
     "((lower(g) >= 'a'::text) AND (lower(g) <= 'm'::text))", true},
    {"between inside or keeps its grouping", "x = 1 OR c BETWEEN 1 AND 5",
     "(((x = 1) OR (c >= 1)) AND (c <= 5))", false},
    {"some is any", "d = SOME ('{1,2}')", "(d = ANY ('{1,2}'::integer[]))", true},
    {"typed date literal", "date '2022-01-01'", "'2022-01-01'::date", true},
    {"typed interval literal", "d > interval '2 days'", "(d > '2 days'::interval)", true},
    {"typed time stamp literal with a zone", "timestamp with time zone '2022-01-01 10:00+02'",
     "'2022-01-01 08:00:00+00'::timestamp with time zone", true},
    {"typed literal of another value", "date '2022-01-01'", "'2022-01-02'::date", false},
    // Defaults.
    {"varchar default", "'x'", "'x'::character varying", true},
    {"different varchar default", "'x'", "'y'::character varying", false},
    {"negative number", "-1", "'-1'::integer", true},
    {"function of the search path", "next_code()", "public.next_code()", true},
    {"sequence default", "nextval('s_seq')", "nextval('s_seq'::regclass)", true},
    {"sequence of the search path's first schema", "nextval('s'::regclass)", "nextval('public.s'::regclass)", true},
    {"sequence of another schema", "nextval('s'::regclass)", "nextval('other.s'::regclass)", false},
    {"a text naming the schema stays", "'public.s'", "'s'::text", false},
    {"time stamp in another zone", "'2006-11-10 00:00:00+01'", "'2006-11-09 23:00:00+00'::timestamp with time zone",
     true},
    {"time stamp a day apart", "'2006-11-10 00:00:00+01'", "'2006-11-10 23:00:00+00'::timestamp with time zone",
     false},
    {"time stamp with half-hour zone over midnight", "'2000-01-01 00:10+05:30'",
     "'1999-12-31 18:40:00+00'::timestamp with time zone", true},
    {"date", "'2006-11-10'", "'2006-11-10'::date", true},
    {"time without seconds", "'12:30'", "'12:30:00'::time without time zone", true},
    {"fraction of a second", "'2006-11-10 00:00:00.500'", "'2006-11-10 00:00:00.5'::timestamp without time zone",
     true},
    {"quoted name keeps its case", "\"Name\" > 0", "(name > 0)", false},
    // Index expressions.
    {"index expression", "(amount * 2)", "((amount * (2)::numeric))", true},
    {"text cast of an index expression", "lower(total::text)", "lower((total)::text)", true},
    // Views as pg_get_viewdef prints them.
    {"view of one table",
     "SELECT id, name FROM product WHERE price < 20",
     " SELECT product.id,\n    product.name\n   FROM product\n  WHERE (product.price < (20)::numeric);", true},
    {"view joining two tables",
     "SELECT p.id, p.name, s.amount FROM product AS p INNER JOIN sale s ON s.product_id = p.id WHERE s.amount > 5",
     " SELECT p.id,\n    p.name,\n    s.amount\n   FROM (public.product p\n     JOIN public.sale s ON ((s.product_id = "
     "p.id)))\n  WHERE (s.amount > (5)::numeric);",
     true},
    {"left outer join", "SELECT a.x FROM a LEFT OUTER JOIN b ON b.y = a.x",
     " SELECT a.x\n   FROM (a\n     LEFT JOIN b ON ((b.y = a.x)));", true},
    {"view selecting another column", "SELECT id, name FROM product",
     " SELECT product.id,\n    product.code\n   FROM product;", false},
    {"aliases the server gives", "SELECT count(*), max(price), id AS ident, 2 FROM product GROUP BY id",
     " SELECT count(*) AS count,\n    max(product.price) AS max,\n    product.id AS ident,\n    2 AS \"?column?\"\n"
     "   FROM product\n  GROUP BY product.id;",
     true},
    {"a different alias", "SELECT id AS ident FROM product", " SELECT product.id AS key\n   FROM product;", false},
    {"order by an aggregate descending", "SELECT a, sum(b) FROM t GROUP BY a ORDER BY sum(b) DESC",
     " SELECT t.a,\n    sum(t.b) AS sum\n   FROM t\n  GROUP BY t.a\n  ORDER BY (sum(t.b)) DESC;", true},
    {"order by a sum descending, nulls first", "SELECT a FROM t ORDER BY a + 1 DESC NULLS FIRST, a",
     " SELECT t.a\n   FROM t\n  ORDER BY (t.a + 1) DESC NULLS FIRST, t.a;", true},
    {"order by another expression", "SELECT a FROM t ORDER BY a + 2 DESC",
     " SELECT t.a\n   FROM t\n  ORDER BY (t.a + 1) DESC;", false},
    {"order by expressions of a join",
     "SELECT c.id, c.name, sum(o.amount) AS total\n    FROM customer c JOIN orders o ON o.customer_id = c.id\n"
     "    GROUP BY c.id, c.name\n    ORDER BY sum(o.amount) DESC, c.id + 1 DESC",
     "SELECT c.id,\n    c.name,\n    sum(o.amount) AS total\n   FROM (customer c\n     JOIN orders o ON ((o.customer_id = "
     "c.id)))\n  GROUP BY c.id, c.name\n  ORDER BY (sum(o.amount)) DESC, (c.id + 1) DESC",
     true},
    {"limit of an expression", "SELECT a FROM t ORDER BY a LIMIT 2 + 1",
     " SELECT t.a\n   FROM t\n  ORDER BY t.a\n LIMIT (2 + 1);", true},
    // Rules and triggers.
    {"rule action", "DO INSTEAD INSERT INTO product (id, name) VALUES (NEW.id, NEW.name, 15)",
     "DO INSTEAD  INSERT INTO public.product (id, name)\n  VALUES (new.id, new.name, 15);", true},
    {"new and old differ", "UPDATE t SET a = NEW.a", "UPDATE t SET a = old.a", false},
    // Triggers.
    {"execute procedure", "CREATE TRIGGER t BEFORE UPDATE ON product FOR EACH ROW EXECUTE PROCEDURE touch()",
     "CREATE TRIGGER t BEFORE UPDATE ON public.product FOR EACH ROW EXECUTE FUNCTION public.touch()", true},
    {"another trigger function", "EXECUTE PROCEDURE touch()", "EXECUTE FUNCTION public.stamp()", false},
    // A rule's condition in the parentheses the server gives it.
    {"rule condition", "ON INSERT TO r WHERE NEW.id < 0 DO INSTEAD NOTHING",
     "ON INSERT TO public.r WHERE (new.id < 0) DO INSTEAD NOTHING", true},
    {"another rule condition", "ON INSERT TO r WHERE NEW.id < 0 DO INSTEAD NOTHING",
     "ON INSERT TO public.r WHERE (new.id > 0) DO INSTEAD NOTHING", false},
};

// The rows let the schema public count as absent in names such as public.next_code() and in the
// sequence name given to nextval, but other.s keeps its schema and the plain text 'public.s' stays
// whole. Letter case is ignored in unquoted names only: QTY matches qty, while the quoted "Name"
// does not match name.
TEST(PGComparedForm, ScriptAndServerFormsReduceAlike) {
  for (const TFormCase& c : kFormCases) {
    SCOPED_TRACE(c.Name);
    // Neither call sees the other text, so the rules have to lead both spellings to one result
    // without being told which side they work on.
    const std::string script = PGComparedForm(c.Script);
    const std::string server = PGComparedForm(c.Server);
    // Comparing the equality with the row's flag lets one check serve both kinds of row. A failing
    // row that expected false prints two identical forms, a sign that a rule reduced too far; one
    // that expected true shows where the forms part.
    EXPECT_EQ(script == server, c.Equal) << "script: " << script << "\nserver: " << server;
  }
}

// A view's query read beside its columns: the server lists what * stands
// for and names each item by the view's column.
TEST(PGViewComparedForm, StarsAndColumnListsReadAsTheServerWritesThem) {
  // A star names no columns itself, so SELECT * FROM t can match t.a, t.b only by way of the
  // columns a and b. With t.*, 1 AS one and the columns a, b, one, the star covers the first two,
  // which the other item leaves over. The view's column names also win over the query's aliases:
  // SELECT a, b AS bb with the columns x and y reads as a AS x, b AS y. In SELECT a + b the final
  // b belongs to the sum and must not be taken for an alias.
  const struct {
    const char* Name;
    const char* Script;
    // In the order of the query's output. There can be more names than items in the text, since
    // one star may stand for several columns.
    std::vector<std::string> ScriptColumns;
    const char* Server;
    std::vector<std::string> ServerColumns;
    // Apart from the star row, the rows expecting false have the same list on both sides, so the
    // difference has to come out of the query itself, as with a against t.b under the column x.
    bool Equal;
  } cases[] = {
      {"star", "SELECT * FROM t", {"a", "b"}, " SELECT t.a,\n    t.b\n   FROM t;", {"a", "b"}, true},
      {"star of another column", "SELECT * FROM t", {"a", "b"}, " SELECT t.a,\n    t.c\n   FROM t;", {"a", "c"},
       false},
      {"qualified star beside an item", "SELECT t.*, 1 AS one FROM t WHERE a > 0", {"a", "b", "one"},
       " SELECT t.a,\n    t.b,\n    1 AS one\n   FROM t\n  WHERE (t.a > 0);", {"a", "b", "one"}, true},
      {"column list", "SELECT 2", {"x"}, " SELECT 2 AS x;", {"x"}, true},
      {"column list over aliases", "SELECT a, b AS bb FROM t", {"x", "y"},
       " SELECT t.a AS x,\n    t.b AS y\n   FROM t;", {"x", "y"}, true},
      {"a name ending an expression is no alias", "SELECT a + b FROM t", {"b"}, " SELECT t.a AS b\n   FROM t;",
       {"b"}, false},
      {"another item under the same column", "SELECT a FROM t", {"x"}, " SELECT t.b AS x\n   FROM t;", {"x"},
       false},
      // Tables named old and new, which the server names anew in a view.
      {"tables named old and new", "SELECT old.new, new.old FROM public.old JOIN public.new ON old.new = new.old",
       {"new", "old"},
       " SELECT old_1.new,\n    new_1.old\n   FROM (old old_1\n     JOIN new new_1 ON ((old_1.new = new_1.old)));",
       {"new", "old"}, true},
      {"tables named old and new joined otherwise", "SELECT old.new FROM public.old JOIN public.new ON old.new = 1",
       {"new"}, " SELECT old_1.new\n   FROM (old old_1\n     JOIN new new_1 ON ((old_1.new = new_1.old)));", {"new"},
       false},
      // A set operation in parentheses, which the server prints without.
      {"set operation in parentheses",
       "SELECT * FROM ((SELECT a.id FROM a JOIN x USING (id)) UNION ALL (SELECT b.id FROM b JOIN x USING (id))) t",
       {"id"},
       " SELECT t.id\n   FROM ( SELECT a.id\n           FROM (a\n             JOIN x USING (id))\n        UNION ALL\n"
       "         SELECT b.id\n           FROM (b\n             JOIN x USING (id))) t;",
       {"id"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The script's query needs its own list: read with the server's a, c, its star would stand for
    // t.a, t.c, and the row about another column would match when it must not.
    const std::string script = PGViewComparedForm(c.Script, c.ScriptColumns);
    const std::string server = PGViewComparedForm(c.Server, c.ServerColumns);
    EXPECT_EQ(script == server, c.Equal) << "script: " << script << "\nserver: " << server;
  }
}

// A partition's bound as the server prints it for a time stamp key.
TEST(PGPartitionBoundForm, DatesAreMidnightsAndUtcStampsHaveNoZone) {
  // A date alone matches its midnight with or without the offset +00, so '2024-01-01' equals both
  // '2024-01-01 00:00:00' and '2024-01-01 00:00:00+00'. Quotes around a number do not count
  // either: 1 matches '1'. The time still counts to the second, as the row ending in 00:00:01
  // expects.
  const struct {
    const char* Script;
    const char* Server;
    bool Equal;
  } cases[] = {
      {"FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')",
       "FOR VALUES FROM ('2024-01-01 00:00:00') TO ('2025-01-01 00:00:00')", true},
      {"FOR VALUES FROM ('2024-01-01') TO ('2025-01-01 00:00+00')",
       "FOR VALUES FROM ('2024-01-01 00:00:00+00') TO ('2025-01-01 00:00:00+00')", true},
      {"FOR VALUES FROM ('2024-01-01', 1) TO (MAXVALUE, MAXVALUE)",
       "FOR VALUES FROM ('2024-01-01', '1') TO (MAXVALUE, MAXVALUE)", true},
      {"FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')",
       "FOR VALUES FROM ('2024-01-01 00:00:00') TO ('2025-01-01 00:00:01')", false},
      {"FOR VALUES IN ('a', 'b')", "FOR VALUES IN ('a', 'c')", false},
  };
  for (const auto& c : cases) {
    // The rows have no name, and the first and the fourth share one script text, so this trace
    // alone does not tell them apart; the server's form in the failure message does.
    SCOPED_TRACE(c.Script);
    // The forms are worked out again for the message, which gtest builds only when the check
    // fails.
    EXPECT_EQ(PGPartitionBoundForm(c.Script) == PGPartitionBoundForm(c.Server), c.Equal)
        << PGPartitionBoundForm(c.Script) << "\n" << PGPartitionBoundForm(c.Server);
  }
}

}  // namespace
}  // namespace qor
