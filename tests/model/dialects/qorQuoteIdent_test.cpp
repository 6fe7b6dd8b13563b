// Identifier quoting for every database type, and the reserved-word tables
// and InterBase/Firebird version sets behind it.
#include "model/dialects/qorQuoteIdent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <span>
#include <vector>

#include "model/dialects/qorResWords.h"

using namespace qor;
using DB = TDatabaseType;
using V = TIBSQLServerVersionType;

namespace {

constexpr V kAllVersions[] = {V::st_InterBase_4x, V::st_InterBase_5x, V::st_InterBase_6x,  V::st_FireBird_1x,
                              V::st_Yaffil_1x,    V::st_FireBird_15,  V::st_InterBase_7x,  V::st_InterBase_75,
                              V::st_Firebird_20,  V::st_Firebird_21,  V::st_Firebird_25,   V::st_Firebird_30,
                              V::st_Firebird_40,  V::st_InterBase_2020};

struct QuoteCase {
  DB type;
  std::string in, out;
};

void ExpectQuoted(const std::vector<QuoteCase>& cases, V version = V::st_Firebird_25, TIBSQLDialectType dialect = 3) {
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteIdentFor(c.in, c.type, version, dialect), c.out)
        << "type " << static_cast<int>(c.type) << ", name " << c.in;
    // Appended to a text, the same form follows what the text held.
    std::string line = "ON ";
    AppendQuotedIdentFor(line, c.in, c.type, version, dialect);
    EXPECT_EQ(line, "ON " + c.out) << "type " << static_cast<int>(c.type) << ", name " << c.in;
  }
}

// The symbol of a table entry as written, or 0.
int SymbolOf(std::span<const TResWordSymb> table, std::string_view word) {
  for (const auto& e : table)
    if (e.Ident == word) return e.Sy;
  return 0;
}

}  // namespace

TEST(QuoteIdentFor, NamesPerDialect) {
  ExpectQuoted({
      {DB::dbInterBase, "CUSTOMER", "CUSTOMER"},
      {DB::dbInterBase, "Customer", "\"Customer\""},
      {DB::dbInterBase, "1ST_COL", "\"1ST_COL\""},
      {DB::dbInterBase, "MY-COL", "\"MY-COL\""},
      {DB::dbInterBase, "_X", "\"_X\""},
      {DB::dbInterBase, "RDB$DB_KEY", "\"RDB$DB_KEY\""},
      {DB::dbInterBase, "USER", "\"USER\""},
      {DB::dbInterBase, "user", "\"user\""},
      {DB::dbInterBase, "DESCRIBE", "DESCRIBE"},  // a parser token, reserved in no version
      {DB::dbSybaseASA, "select", "\"SELECT\""},
      {DB::dbSybaseASA, "Rollback", "\"ROLLBACK\""},  // keyword list only
      {DB::dbSybaseASA, "my table", "\"my table\""},
      {DB::dbSybaseASA, "Orders", "Orders"},
      {DB::dbSybaseASA, "a-b", "\"a-b\""},
      {DB::dbSybaseASA, "#tmp$@", "#tmp$@"},
      {DB::dbMySQL, "Orders", "`Orders`"},
      {DB::dbMySQL, "ORDERS", "ORDERS"},
      {DB::dbMySQL, "ORDER", "`ORDER`"},
      {DB::dbMySQL, "field", "`field`"},
      {DB::dbMySQL, "FIELD", "`FIELD`"},
      {DB::dbMySQL, "TEXT", "TEXT"},  // in the parser's table but not in the keyword list
      {DB::dbMySQL, "MY COL", "`MY COL`"},
      {DB::dbMySQL, "MY-COL", "`MY-COL`"},
      {DB::dbMySQL, "CAF\xC3\x89", "`CAF\xC3\x89`"},
      {DB::dbMySQL, "123", "`123`"},
      {DB::dbMySQL, "1E5", "`1E5`"},
      {DB::dbMySQL, "T$_1", "T$_1"},
      {DB::dbOracle, "ROWNUM", "\"ROWNUM\""},
      {DB::dbOracle, "rownum", "\"rownum\""},
      {DB::dbOracle, "EMP#NO$_1", "EMP#NO$_1"},
      {DB::dbOracle, "emp", "\"emp\""},
      {DB::dbOracle, "A@B", "\"A@B\""},
      {DB::dbMSSQL, "user", "[user]"},
      {DB::dbMSSQL, "My Col", "[My Col]"},
      {DB::dbMSSQL, "Customer", "Customer"},
      {DB::dbMSSQL, "#temp", "#temp"},
      {DB::dbMSSQL, "@x", "[@x]"},
      {DB::dbMSSQL, "1abc", "[1abc]"},
      {DB::dbMSSQL, "dummy", "[dummy]"},  // keyword list only
      {DB::dbMSSQL, "<Label:>", "<Label:>"},
      {DB::dbMSSQL, "<My Col>", "[<My Col>]"},
      {DB::dbPostgreSQL, "customer", "customer"},
      {DB::dbPostgreSQL, "Customer", "\"Customer\""},
      {DB::dbPostgreSQL, "user", "\"user\""},
      {DB::dbPostgreSQL, "_tmp$1", "_tmp$1"},
      {DB::dbPostgreSQL, "$x", "\"$x\""},
      {DB::dbDB2, "ALIAS", "\"ALIAS\""},
      {DB::dbDB2, "alias", "\"alias\""},
      {DB::dbDB2, "EMP@1#$_", "EMP@1#$_"},
      {DB::dbDB2, "emp", "\"emp\""},
      {DB::dbParadox, "Date", "\"Date\""},
      {DB::dbDBASE, "COMMITED", "\"COMMITED\""},
      {DB::dbParadox, "My Field", "My Field"},  // Local SQL tests no characters
      // A reserved word goes in brackets, which the server reads as a name
      // whatever quoted_identifier says; public is the group GRANT names.
      {DB::dbSybaseASE, "user", "[user]"},
      {DB::dbSybaseASE, "select", "[select]"},
      {DB::dbSybaseASE, "public", "public"},
      {DB::dbSybaseASE, "ledger", "ledger"},
      {DB::dbMSAccess, "SELECT", "SELECT"},
      {DB::dbCustomOLEDB, "My Col", "My Col"},
      {DB::dbPervasiveSQL, "ORDER", "ORDER"},
      {DB::dbAbstract, "ORDER", "ORDER"},
  });
}

TEST(QuoteIdentFor, EmptyNameUnchangedForEveryType) {
  for (int t = 0; t <= static_cast<int>(DB::dbCustomOLEDB); ++t)
    EXPECT_EQ(QuoteIdentFor("", static_cast<DB>(t)), "") << t;
}

// A name can never end its delimiters early: the closing delimiter inside
// it is doubled, and only that one.
TEST(QuoteIdentFor, DelimiterInsideNameIsDoubled) {
  ExpectQuoted({
      {DB::dbInterBase, "A\"B", "\"A\"\"B\""},
      {DB::dbInterBase, "X\";DROP TABLE T;--", "\"X\"\";DROP TABLE T;--\""},
      {DB::dbSybaseASA, "a\"b", "\"a\"\"b\""},
      {DB::dbOracle, "\"", "\"\"\"\""},
      {DB::dbDB2, "A\"\"B", "\"A\"\"\"\"B\""},
      {DB::dbPostgreSQL, "my\"col", "\"my\"\"col\""},
      {DB::dbMSSQL, "a]b", "[a]]b]"},
      {DB::dbMSSQL, "[x", "[[x]"},
      {DB::dbMSSQL, "x]", "[x]]]"},
      {DB::dbMSSQL, "a\"b", "[a\"b]"},
      {DB::dbMySQL, "A`B", "`A``B`"},
      {DB::dbMySQL, "`", "````"},
      {DB::dbMySQL, "a\"b", "`a\"b`"},
  });
}

TEST(QuoteIdentFor, InterBaseDialectsOneAndTwoNeverQuote) {
  for (TIBSQLDialectType dialect : {1, 2})
    for (V v : kAllVersions)
      for (const char* name : {"USER", "Customer", "MY-COL", "A\"B", "TRIM"})
        EXPECT_EQ(QuoteIdentFor(name, DB::dbInterBase, v, dialect), name) << int(dialect) << " " << int(v);
}

// Quoting remembers recent names: a name asked for again, in another
// context between, or after many other names, still gets its own context's
// answer, and the strict mode still refuses what it refuses.
TEST(QuoteIdentFor, RepeatedNamesAnswerForTheirOwnContext) {
  struct Case {
    DB type;
    V version;
    TIBSQLDialectType dialect;
    const char* out;
  };
  const Case cases[] = {
      {DB::dbInterBase, V::st_Firebird_25, 3, "KEY"},  // a keyword of some versions only
      {DB::dbInterBase, V::st_FireBird_15, 3, "\"KEY\""},
      {DB::dbInterBase, V::st_Firebird_30, 3, "KEY"},
      {DB::dbInterBase, V::st_FireBird_15, 1, "KEY"},
      {DB::dbMySQL, V::st_Firebird_25, 3, "`KEY`"},
      {DB::dbPostgreSQL, V::st_Firebird_25, 3, "\"KEY\""},
      {DB::dbMSSQL, V::st_Firebird_25, 3, "[KEY]"},
      {DB::dbAbstract, V::st_Firebird_25, 3, "KEY"},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases)
      EXPECT_EQ(QuoteIdentFor("KEY", c.type, c.version, c.dialect), c.out) << int(c.type) << " " << int(c.version);
    // Enough other names to push the name out of any remembered set.
    for (int i = 0; i < 20000; ++i)
      EXPECT_EQ(QuoteIdentFor("t" + std::to_string(i), DB::dbInterBase), "\"t" + std::to_string(i) + "\"");
  }
  const std::string bad = "A\"B";
  EXPECT_EQ(QuoteIdentFor(bad, DB::dbOracle), "\"A\"\"B\"");
  {
    const TStrictNames strict;
    EXPECT_THROW(QuoteIdentFor(bad, DB::dbOracle), std::invalid_argument);
    EXPECT_EQ(QuoteIdentFor("ORDERS", DB::dbOracle), "ORDERS");
  }
  EXPECT_EQ(QuoteIdentFor(bad, DB::dbOracle), "\"A\"\"B\"");
}

TEST(IBNeedQuote, VersionDependentWords) {
  struct Case {
    const char* word;
    std::set<V> quotedIn;  // versions that delimit the word; all others leave it bare
  };
  const std::set<V> all(std::begin(kAllVersions), std::end(kAllVersions));
  auto allBut = [&all](std::set<V> except) {
    std::set<V> s = all;
    for (V v : except) s.erase(v);
    return s;
  };
  const Case cases[] = {
      {"USER", all},
      {"CUSTOMER", {}},
      {"DESCRIBE", {}},
      // Firebird 2 and later follow their own split: non-reserved keywords
      // are plain names there.
      {"KEY", allBut({V::st_Firebird_20, V::st_Firebird_21, V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40})},
      {"ACTIVE", allBut({V::st_Firebird_20, V::st_Firebird_21, V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40})},
      {"TYPE", allBut({V::st_InterBase_4x, V::st_InterBase_5x, V::st_Yaffil_1x, V::st_Firebird_20, V::st_Firebird_21,
                       V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40})},
      // Reserved from Firebird 1.5 on; InterBase never reserves it.
      {"BIGINT", {V::st_FireBird_15, V::st_Firebird_20, V::st_Firebird_21, V::st_Firebird_25, V::st_Firebird_30,
                  V::st_Firebird_40}},
      // Keyword lists only.
      {"TRIM", {V::st_Firebird_20, V::st_Firebird_21, V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40}},
      {"DESCRIPTOR", {V::st_FireBird_1x}},
      {"SUBSCRIBE", {V::st_InterBase_2020}},
      {"WITHOUT", {V::st_Firebird_40}},
      // Reserved up to Firebird 2.5, then a Firebird 3/4 keyword; Yaffil has neither.
      {"BOOLEAN", {V::st_InterBase_7x, V::st_InterBase_75, V::st_InterBase_2020, V::st_Firebird_30,
                   V::st_Firebird_40}},
      // A table word that Firebird never reserves, and no Firebird keyword.
      {"YEARDAY", allBut({V::st_InterBase_4x, V::st_InterBase_5x, V::st_Firebird_20, V::st_Firebird_21,
                          V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40})},
      {"ADMIN", allBut({V::st_InterBase_4x})},
      {"RESTRICT", allBut({V::st_InterBase_4x, V::st_Yaffil_1x, V::st_Firebird_20, V::st_Firebird_21,
                           V::st_Firebird_25, V::st_Firebird_30, V::st_Firebird_40})},
      {"BINARY", {V::st_Yaffil_1x, V::st_Firebird_40}},
  };
  for (const auto& c : cases)
    for (V v : kAllVersions) {
      const bool expected = c.quotedIn.count(v) > 0;
      EXPECT_EQ(IBNeedQuote(c.word, v), expected) << c.word << " in version " << int(v);
      EXPECT_EQ(QuoteIdentFor(c.word, DB::dbInterBase, v, 3), expected ? DelimitIdent(c.word, '"', '"') : c.word);
    }
}

// The quick test decides as the reserved symbols and keyword lists do, for
// every table word and a sample of keywords, in every letter case.
TEST(IBNeedQuote, AgreesWithReservedSymbolsAndKeywords) {
  std::vector<std::string> words;
  for (const TResWordSymb& e : IBResWordTable()) words.emplace_back(e.Ident);
  for (const char* w : {"TRIM", "OVER", "SCROLL", "WITHOUT", "SUBSCRIBE", "NAME", "BASE_NAME", "LOGFILE", "ROW_COUNT",
                        "RDB$RECORD_VERSION", "CUSTOMER", "ID", "A", "A1", "A$", "EMPLOYEE_00000", "1A", "_A", ""})
    words.emplace_back(w);
  const std::size_t count = words.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string lower = words[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    words.push_back(lower);
  }
  auto plain = [](const std::string& w) {
    if (w.empty() || w[0] < 'A' || w[0] > 'Z') return false;
    for (char c : w)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    return true;
  };
  for (V v : kAllVersions)
    for (const std::string& w : words) {
      const bool expected =
          !w.empty() && (!plain(w) || IBResWordSymbol(w, v) != syIdent || IBKeywords(v).Contains(w));
      EXPECT_EQ(IBNeedQuote(w, v), expected) << w << " in version " << int(v);
    }
}

TEST(IBResWordSymbol, VersionFilterAndSynonyms) {
  EXPECT_EQ(IBResWordSymbol("key"), IBResWordSymbol("KEY"));
  EXPECT_NE(IBResWordSymbol("KEY", V::st_FireBird_15), 1);
  EXPECT_EQ(IBResWordSymbol("KEY", V::st_Firebird_25), 1);
  EXPECT_EQ(IBResWordSymbol("KEY", V::st_Firebird_30), 1);
  EXPECT_NE(IBResWordSymbol("DESCRIBE"), 1);
  EXPECT_EQ(IBResWordSymbol("DESCRIBE", V::st_InterBase_2020), 1);
  EXPECT_EQ(IBResWordSymbol("INT"), IBResWordSymbol("INTEGER"));
  EXPECT_EQ(IBResWordSymbol("DEC"), IBResWordSymbol("DECIMAL"));
  // The character-set introducer is a parser token that no name reaches.
  EXPECT_EQ(IBResWordSymbol("_<charset>"), 1);
  EXPECT_EQ(SymbolOf(IBResWordTable(), "_<charset>"), IBCharsetIntroducerSymbol);
  for (V v : kAllVersions) EXPECT_TRUE(IBReservedSymbols(v).test(IBCharsetIntroducerSymbol)) << int(v);
  EXPECT_EQ(IBResWordSymbol("TRIM"), 1);  // keyword, not a table word
  EXPECT_EQ(IBResWordSymbol(""), 1);
}

// Every table word but the two parser-only tokens is reserved somewhere, so
// a misspelt word in the version groups cannot pass unnoticed.
TEST(IBResWordSymbol, EveryTableWordBelongsToSomeVersion) {
  for (const TResWordSymb& e : IBResWordTable()) {
    if (e.Ident == "DESCRIBE" || e.Ident == "DESCRIPTOR") continue;
    bool reserved = false;
    for (V v : kAllVersions) reserved = reserved || IBReservedSymbols(v).test(e.Sy);
    EXPECT_TRUE(reserved) << e.Ident;
  }
}

TEST(IBKeywords, ListSizesPerVersion) {
  const std::pair<V, std::size_t> sizes[] = {
      {V::st_InterBase_4x, 35}, {V::st_InterBase_5x, 36}, {V::st_InterBase_6x, 44},   {V::st_FireBird_1x, 52},
      {V::st_Yaffil_1x, 0},     {V::st_FireBird_15, 54},  {V::st_InterBase_7x, 49},   {V::st_InterBase_75, 49},
      {V::st_Firebird_20, 60},  {V::st_Firebird_21, 60},  {V::st_Firebird_25, 61},    {V::st_Firebird_30, 91},
      {V::st_Firebird_40, 96},  {V::st_InterBase_2020, 53},
  };
  for (auto [v, n] : sizes) EXPECT_EQ(IBKeywords(v).Size(), n) << int(v);
}

// The parsers register these tables and name some symbols by number; the
// numbers must stay inside each dialect's range and keep synonyms together.
TEST(ResWordTables, SymbolsAndSynonyms) {
  struct Range {
    const char* name;
    std::span<const TResWordSymb> table;
    int maxSymbol;
  };
  const Range ranges[] = {
      {"IB", IBResWordTable(), 254},       {"ASA", ASAResWordTable(), 149},     {"MySQL", MySQLResWordTable(), 100},
      {"DB2", DB2ResWordTable(), 110},     {"MSSQL", MSSQLResWordTable(), 220}, {"PG", PGResWordTable(), 127},
      {"Oracle", OracleResWordTable(), 141}, {"LocalSQL", LocalSQLResWordTable(), 255},
  };
  for (const auto& r : ranges)
    for (const auto& e : r.table) {
      EXPECT_GE(e.Sy, 30) << r.name << " " << e.Ident;
      EXPECT_LE(e.Sy, r.maxSymbol) << r.name << " " << e.Ident;
    }
  for (const auto& e : IBResWordTable()) {
    EXPECT_NE(e.Sy, 73) << e.Ident;   // DECFLOAT, the scanner's own
    EXPECT_NE(e.Sy, 116) << e.Ident;  // ":=", the scanner's own
  }
  // Oracle and PostgreSQL number their entries one by one in table order.
  int expected = 30;
  for (const auto& e : OracleResWordTable()) EXPECT_EQ(e.Sy, expected++) << e.Ident;
  EXPECT_EQ(PGResWordSymbol(":="), 123);
  EXPECT_EQ(PGResWordSymbol(">>"), 127);
  EXPECT_EQ(SymbolOf(MySQLResWordTable(), "_<charset>"), MySQLCharsetIntroducerSymbol);
  EXPECT_EQ(MySQLResWordSymbol("bool"), MySQLResWordSymbol("TINYINT"));
  EXPECT_EQ(ASAResWordSymbol("UniqueIdentifier"), ASAResWordSymbol("unique"));
  EXPECT_EQ(ASAResWordSymbol("TRAN"), ASAResWordSymbol("TRANSACTION"));
  EXPECT_EQ(DB2ResWordSymbol("char"), DB2ResWordSymbol("CHARACTER"));
  EXPECT_EQ(MSSQLResWordSymbol("Exec"), MSSQLResWordSymbol("EXECUTE"));
  EXPECT_EQ(ReservedWordToken("desc"), ReservedWordToken("DESCENDING"));
  EXPECT_NE(ReservedWordToken("iactive"), 1);
  EXPECT_EQ(ReservedWordToken("ACTIVE"), 1);
  EXPECT_EQ(OracleResWordSymbol("VARCHAR2"), 137);
  EXPECT_EQ(MSSQLResWordSymbol("CUSTOMER"), 1);
  EXPECT_EQ(PGResWordSymbol("customer"), 1);
}


// The word hash behind every table: a lookup ignores ASCII case only, a key
// is found among many after the hash grew, the first value of a repeated
// key stays, and no other word (a prefix, a longer word, a letter beyond
// ASCII) is taken for a key.
TEST(TUpperWordHash, FindsKeysWithoutCaseOnly) {
  TUpperWordHash hash;
  hash.Reset(2);
  for (int i = 0; i < 500; ++i) hash.Add("WORD" + std::to_string(i), i);
  hash.Add("WORD7", 1000);
  const std::string longKey(100, 'L');
  hash.Add(longKey, 2000);
  const std::pair<std::string, int> cases[] = {
      {"WORD0", 0},   {"word499", 499}, {"Word7", 7},    {std::string(100, 'l'), 2000},
      {"WORD", -1},   {"WORD5000", -1}, {"", -1},        {std::string(101, 'L'), -1},
      {"W\xC3\x96RD1", -1},
  };
  for (const auto& [word, value] : cases) EXPECT_EQ(hash.Find(word), value) << word;
  TUpperWordHash empty;
  EXPECT_EQ(empty.Find("WORD0"), -1);
}
