// Shared vocabulary: terminators, literals, option records, sets.
#include "model/base/qorTypes.h"

#include <gtest/gtest.h>

using namespace qor;

// The comparison is exact, so the case of the batch word counts as well as the line break before
// it: "go" for both Sybase types, "GO" for dbMSSQL.
TEST(StatementTerminator, PerDatabaseType) {
  struct Case { TDatabaseType type; const char* term; };
  const Case cases[] = {
      {TDatabaseType::dbSybaseASA, "\r\ngo\r\n"},   {TDatabaseType::dbSybaseASE, "\r\ngo\r\n"},
      {TDatabaseType::dbMSSQL, "\r\nGO\r\n"},       {TDatabaseType::dbAbstract, ";\r\n"},
      {TDatabaseType::dbInterBase, ";\r\n"},        {TDatabaseType::dbPervasiveSQL, ";\r\n"},
      {TDatabaseType::dbMSAccess, ";\r\n"},         {TDatabaseType::dbPostgreSQL, ";\r\n"},
      {TDatabaseType::dbCustomOLEDB, ";\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatementTerminator(c.type), c.term) << static_cast<int>(c.type);
}

TEST(SQLQuotedStr, PerDialect) {
  struct Case { TDatabaseType type; std::string in, out; };
  // The MySQL text with a NUL is a counted string of six characters plus one '\0', because a NUL
  // inside a plain literal would end the std::string there.
  const Case cases[] = {
      {TDatabaseType::dbMySQL, "O'Brien", "'O\\'Brien'"},
      {TDatabaseType::dbPostgreSQL, "O'Brien", "'O''Brien'"},
      {TDatabaseType::dbInterBase, "O'Brien", "'O''Brien'"},
      {TDatabaseType::dbMSSQL, "O'Brien", "'O''Brien'"},
      {TDatabaseType::dbMySQL, "a\r\nb", "'a\\r\\nb'"},
      // Ctrl-Z is \Z to the server; \z would read back as a plain z.
      {TDatabaseType::dbMySQL, std::string("x\\\"\t\b\x1A", 6) + std::string(1, '\0'), "'x\\\\\\\"\\t\\b\\Z\\0'"},
      {TDatabaseType::dbPostgreSQL, "a\r\nb", "'a\r\nb'"},
      // With standard_conforming_strings a backslash stays as written.
      {TDatabaseType::dbPostgreSQL, "C:\\dir", "'C:\\dir'"},
      {TDatabaseType::dbOracle, "line\r\nbreak", "'line\r\nbreak'"},
  };
  for (const auto& c : cases) EXPECT_EQ(SQLQuotedStr(c.in, c.type), c.out) << c.in;
  // Empty input must still give a pair of quotes, checked for each type value from 0 to 13.
  for (int t = 0; t < 14; ++t) EXPECT_EQ(SQLQuotedStr("", static_cast<TDatabaseType>(t)), "''");
}

TEST(QualifiedName, EmptySchemaGivesBareName) {
  EXPECT_EQ(QualifiedName("", "T"), "T");
  EXPECT_EQ(QualifiedName("dbo", "T"), "dbo.T");
}

TEST(TryStrToInteger, Forms) {
  std::int32_t v = 0;
  EXPECT_TRUE(TryStrToInteger("  42", v));
  EXPECT_EQ(v, 42);
  // The digits 2147483648 fit 32 bits only with the minus sign; without it, as tried below, they
  // are one past INT32_MAX and must be refused.
  EXPECT_TRUE(TryStrToInteger("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  // Both prefixes mean hexadecimal: $1F is 1 * 16 + 15 = 31, and 0x10 is 16.
  EXPECT_TRUE(TryStrToInteger("$1F", v));
  EXPECT_EQ(v, 31);
  EXPECT_TRUE(TryStrToInteger("0x10", v));
  EXPECT_EQ(v, 16);
  EXPECT_FALSE(TryStrToInteger("2147483648", v));
  EXPECT_FALSE(TryStrToInteger("12a", v));
  EXPECT_FALSE(TryStrToInteger("", v));
}

TEST(TTableSpace, Def) {
  TTableSpace ts;
  EXPECT_EQ(ts.Def(), "");
  ts.Storage = "(initial 64K)";
  EXPECT_EQ(ts.Def(), "storage\r\n(initial 64K)");
  // Storage keeps its value from above, so the order of the clauses comes from Def, not from the
  // order of assignment. The three blanks only stand between clauses: storage alone had none.
  ts.PctFree = 10;
  ts.Cache = "CACHE";
  EXPECT_EQ(ts.Def(), "pctfree 10\r\n   storage\r\n(initial 64K)   CACHE");
}

TEST(TTableSpace, AssignDiffsFillsBothWaysButNotCache) {
  TTableSpace a, b;
  a.PctFree = 5;
  a.Cache = "CACHE";
  b.PctUsed = 40;
  b.Storage = "(x)";
  // The argument is changed too: a takes PctUsed and Storage from b, while b takes PctFree from a.
  a.AssignDiffs(b);
  EXPECT_EQ(a.PctUsed, 40);
  EXPECT_EQ(a.Storage, "(x)");
  EXPECT_EQ(b.PctFree, 5);
  EXPECT_EQ(b.Cache, "");
}

TEST(TTypeDirective, Def) {
  TTypeDirective d;
  EXPECT_EQ(d.Def(), "");
  // Each word brings its own trailing blank, so the result ends in one.
  d.NotFinal = d.Instantiable = true;
  EXPECT_EQ(d.Def(), "NOT FINAL INSTANTIABLE ");
}

TEST(TIndexOptions, ClearKeepsDropExistingAndUsing) {
  TIndexOptions o;
  o.PadIndex = o.Online = o.DropExisting = true;
  o.FillFactor = 80;
  o.MaxDop = 2;
  o.Using = "x";
  // Whoever reuses a cleared record must reset DropExisting and Using separately.
  o.Clear();
  EXPECT_FALSE(o.PadIndex);
  EXPECT_FALSE(o.Online);
  EXPECT_EQ(o.FillFactor, 0);
  EXPECT_EQ(o.MaxDop, 0);
  EXPECT_TRUE(o.DropExisting);
  EXPECT_EQ(o.Using, "x");
}

TEST(TCmpObjSetType, AllBitsIsTheStoredInteger) {
  // 8388607 is 2^23 - 1, so bits 0 to 22 are set.
  EXPECT_EQ(TCmpObjSetType::All().ToInt(), 8388607u);
  auto s = TCmpObjSetType::FromInt(8388607u);
  EXPECT_TRUE(s.Contains(TCmpObjType::coDescription));
  s.Erase(TCmpObjType::coDescription);
  // coDescription is bit 22, the highest: 8388607 - 4194304 leaves 4194303. A member placed before
  // it would shift its bit and change what stored integers mean.
  EXPECT_EQ(s.ToInt(), 8388607u - (1u << 22));
}
