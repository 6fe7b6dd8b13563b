// Shared helpers: named list order and lookups, case helpers, lines, codec.
#include "model/base/qorUtils.h"

#include <gtest/gtest.h>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
#include "model/convert/qorSorvane_Convert.h"
#include "model/objects/qorCompObj.h"

using namespace qor;

namespace {
struct Obj {
  explicit Obj(int* d) : deaths(d) {}
  ~Obj() { ++*deaths; }
  int* deaths;
};
}  // namespace

TEST(TNamedList, SortedCaseInsensitiveIsStableAndBisects) {
  TNamedList<int> l;
  l.SetSorted(true);
  l.SetCaseSensitive(false);
  int a = 1, b = 2, c = 3, d = 4;
  l.Add("orders", &a);
  l.Add("Customer", &b);
  l.Add("ORDERS", &c);  // equal ignoring case: goes after the first
  l.Add("_x", &d);
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Names(0), "Customer");
  EXPECT_EQ(l.Names(1), "orders");
  EXPECT_EQ(l.Names(2), "ORDERS");
  EXPECT_EQ(l.Names(3), "_x");  // '_' sorts after upper-case letters
  int ix = -1;
  EXPECT_TRUE(l.Find("Orders", ix));
  EXPECT_EQ(ix, 1);
  EXPECT_FALSE(l.Find("D", ix));
  EXPECT_EQ(ix, 1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("Orders"), -1);
  EXPECT_EQ(l.IndexOf("ORDERS"), 1);  // byte order: Customer, ORDERS, _x, orders
}

TEST(TNamedList, DuplicatesRule) {
  TNamedList<int> l;
  l.SetSorted(true);
  l.SetDuplicates(TDuplicates::dupIgnore);
  int a = 1;
  EXPECT_EQ(l.Add("A", &a), 0);
  EXPECT_EQ(l.Add("A", &a), -1);
  EXPECT_EQ(l.Count(), 1);
}

// A large list filled in no order keeps what a one-by-one sorted insert
// gives: name order, equal names in the order they came, lookups and the
// duplicates rule answered while later additions wait to be merged.
TEST(TNamedList, LargeListFilledInAnyOrderStaysSortedAndStable) {
  TNamedList<int> l;
  l.SetSorted(true);
  l.SetCaseSensitive(false);
  std::vector<int> values(3000);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    values[i] = i;
    // Every name twice (once lower-cased), in a scrambled order.
    const int k = (i * 7919) % 1500;
    std::string name = "T" + std::to_string(k);
    names.push_back(i < 1500 ? name : "t" + std::to_string(k));
    l.Add(names.back(), &values[i]);
    ASSERT_EQ(*l.FindObject(names.back()), i < 1500 ? i : i - 1500) << i;
    EXPECT_TRUE(l.Contains("t" + std::to_string(k)));
    EXPECT_EQ(l.FindObject("X" + std::to_string(k)), nullptr);
  }
  ASSERT_EQ(l.Count(), 3000);
  for (int i = 1; i < l.Count(); ++i) {
    ASSERT_LE(CompareText(l.Names(i - 1), l.Names(i)), 0);
    if (SameText(l.Names(i - 1), l.Names(i))) {
      EXPECT_LT(*l[i - 1], *l[i]);
    }
  }
  EXPECT_EQ(l.IndexOf("t0"), 0);

  TNamedList<int> unique;
  unique.SetSorted(true);
  unique.SetDuplicates(TDuplicates::dupIgnore);
  for (int i = 0; i < 3000; ++i) unique.Add(names[i], &values[i]);
  EXPECT_EQ(unique.Count(), 3000);  // case-sensitive: T1 and t1 differ
  for (int i = 0; i < 1500; ++i) EXPECT_EQ(unique.Add(names[i], &values[i]), -1);
  EXPECT_EQ(unique.Count(), 3000);
}

// FindOrAdd answers as FindObject and then Add would, for short and long,
// sorted and unsorted lists under either case rule: the first entry of a
// name is found and the offered object stays with the caller, a new name is
// filed in Add's place and the object taken.
TEST(TNamedList, FindOrAddFindsTheFirstEntryOrAddsAsAddDoes) {
  for (const bool sorted : {true, false})
    for (const bool caseSensitive : {true, false})
      for (const int count : {40, 2000}) {
        TOwnedNamedList<int> l, expected;
        for (auto* list : {&l, &expected}) {
          list->SetSorted(sorted);
          list->SetCaseSensitive(caseSensitive);
        }
        for (int i = 0; i < count; ++i) {
          const int k = (i * 7919) % (count / 2);
          const std::string name = (i % 3 ? "Obj_" : "OBJ_") + std::to_string(k);
          auto obj = std::make_unique<int>(i);
          int* const first = expected.FindObject(name);
          if (!first) expected.Add(name, std::make_unique<int>(i));
          std::string key = name;
          int* const found = l.FindOrAdd(std::move(key), obj);
          ASSERT_EQ(found, first ? l.FindObject(name) : nullptr) << name;
          if (first) {
            EXPECT_EQ(*found, *first) << name;
            ASSERT_NE(obj, nullptr);  // left with the caller
          } else {
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(*l.FindObject(name), i);
          }
          EXPECT_EQ(l.FindObject("X" + name), nullptr);
        }
        ASSERT_EQ(l.Count(), expected.Count());
        for (int i = 0; i < l.Count(); ++i) {
          ASSERT_EQ(l.Names(i), expected.Names(i)) << sorted << caseSensitive << count;
          EXPECT_EQ(*l[i], *expected[i]);
        }
      }
}

// While a long sorted list is filled out of order, its lookups find the
// first entry of a name, the main part's where both it and the waiting
// additions hold the name, also once the additions outnumber a quarter of
// the main part (the name index then takes in the main part too).
TEST(TNamedList, LookupsWhileASortedListFillsFindTheFirstEntry) {
  for (const bool caseSensitive : {true, false}) {
    TNamedList<int> l;
    l.SetSorted(true);
    l.SetCaseSensitive(caseSensitive);
    std::vector<int> values(2000);
    for (int i = 0; i < 2000; ++i) values[i] = i;
    auto name = [](int k) { return "M" + std::to_string(1000 + k); };
    // The main part, in order: every name twice.
    for (int k = 0; k < 200; ++k) {
      l.Add(name(k), &values[2 * k]);
      l.Add(name(k), &values[2 * k + 1]);
    }
    // Waiting additions: names of the main part again, and new ones out of order.
    int next = 400;
    for (int k = 0; k < 200; k += 2) l.Add(name(k), &values[next++]);
    for (int j = 0; j < 300; ++j) {
      int* obj = &values[next];
      std::string key = "S" + std::to_string((j * 7919) % 300);
      if (!l.FindOrAdd(std::move(key), obj)) ++next;
      // Every step: what a merged copy of the list finds first.
      if (j % 50 != 49) continue;
      const TNamedList<int> merged = l;
      auto first = [&merged](const std::string& n) -> int* {
        for (int i = 0; i < merged.Count(); ++i)
          if (merged.Compare(merged.Names(i), n) == 0) return merged[i];
        return nullptr;
      };
      for (int k = 0; k < 200; k += 7)
        for (const std::string& n : {name(k), "m" + name(k).substr(1)}) {
          ASSERT_EQ(l.FindObject(n), first(n)) << caseSensitive << " " << n;
          EXPECT_EQ(l.Contains(n), first(n) != nullptr) << n;
          if (!first(n)) continue;
          int* offered = &values[1999];
          std::string key = n;
          EXPECT_EQ(l.FindOrAdd(std::move(key), offered), first(n)) << n;
          EXPECT_EQ(offered, &values[1999]);  // left with the caller
        }
    }
    EXPECT_EQ(*l.FindObject(name(4)), 8);
    int step7 = 0;
    while ((step7 * 7919) % 300 != 7) ++step7;
    EXPECT_EQ(*l.FindObject("S7"), 500 + step7);
    EXPECT_EQ(l.Count(), 400 + 100 + 300);
  }
}

// A copy of a sorted list whose latest additions still wait to be merged
// finds them as the original does (the copy starts without the name index
// that finds them).
TEST(TNamedList, CopyOfAListWithWaitingAdditionsFindsThem) {
  TNamedList<int> l;
  l.SetSorted(true);
  std::vector<int> values(300);
  for (int i = 0; i < 300; ++i) {
    values[i] = i;
    l.Add("N" + std::to_string((i * 7919) % 300), &values[i]);
  }
  const TNamedList<int> copy = l;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "N" + std::to_string((i * 7919) % 300);
    ASSERT_EQ(copy.FindObject(name), &values[i]) << name;
    EXPECT_TRUE(copy.Contains(name)) << name;
  }
  EXPECT_EQ(copy.FindObject("N300"), nullptr);
  for (int i = 1; i < copy.Count(); ++i) EXPECT_LT(copy.Names(i - 1), copy.Names(i));
}

// An unsorted list long enough to be searched through its name index
// answers as a pass over it would, after every kind of change: appends of
// names seen before (the first entry wins), inserts, deletes, moves,
// renames through iteration, a change of the case rule.
TEST(TNamedList, LongUnsortedListFindsWhatAPassWouldFind) {
  TNamedList<int> l;
  l.SetCaseSensitive(false);
  std::vector<int> values(400);
  for (int i = 0; i < 400; ++i) values[i] = i;
  auto pass = [&l](const std::string& name) {
    for (int i = 0; i < l.Count(); ++i)
      if (l.Compare(l.Names(i), name) == 0) return i;
    return -1;
  };
  auto check = [&](const char* step) {
    for (int k = 0; k < 260; ++k)
      for (const std::string& name : {"n" + std::to_string(k), "N" + std::to_string(k)})
        ASSERT_EQ(l.IndexOf(name), pass(name)) << step << " " << name;
  };
  for (int i = 0; i < 300; ++i) l.Add((i % 2 ? "N" : "n") + std::to_string(i % 250), &values[i]);
  check("appended");
  EXPECT_EQ(l.IndexOf("N3"), 3);
  EXPECT_EQ(*l.FindObject("n249"), 249);
  l.Insert(0, "n7", &values[300]);
  check("inserted");
  EXPECT_EQ(*l.FindObject("n7"), 300);
  l.Delete(0);
  l.Delete(5);
  check("deleted");
  l.Move(3, 200);
  check("moved");
  for (auto& entry : l)
    if (entry.Name == "n10") entry.Name = "N255";
  check("renamed");
  EXPECT_EQ(*l.FindObject("n255"), 10);
  for (int i = 300; i < 400; ++i) l.Add("n" + std::to_string(i - 150), &values[i]);
  check("appended again");
  l.SetCaseSensitive(true);
  check("case-sensitive");
  EXPECT_EQ(l.IndexOf("n11"), -1);
  EXPECT_EQ(*l.FindObject("N11"), 11);
  TNamedList<int> copy = l;
  EXPECT_EQ(copy.IndexOf("N11"), l.IndexOf("N11"));
  l.Clear();
  EXPECT_EQ(l.IndexOf("N11"), -1);
}

TEST(TOwnedNamedList, FreesOwnedObjects) {
  int deaths = 0;
  {
    TOwnedNamedList<Obj> l;
    l.Add("a", std::make_unique<Obj>(&deaths));
    l.Add("b", std::make_unique<Obj>(&deaths));
    auto kept = l.Extract(0);
    l.Delete(0);
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);
}

// A rare text reads like the string it holds; emptied, it holds nothing.
TEST(TRareString, ReadsAndWritesLikeAString) {
  TRareString s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.str(), "");
  s = "UTF8";
  s += "_X";
  EXPECT_EQ(s, "UTF8_X");
  EXPECT_EQ("CHARACTER SET " + s, "CHARACTER SET UTF8_X");
  TRareString copy = s;
  s = std::string();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(copy.size(), 6u);
  EXPECT_EQ(copy.find('_'), 4u);
  std::string out = "a";
  out += copy;
  EXPECT_EQ(out, "aUTF8_X");
}

// A shared text reads like the string it holds; copies, and texts assigned
// as the one the thread assigned last, share one string; a copy keeps its
// text when the original takes another or goes; a choice between it and a
// std::string gives a std::string.
TEST(TSharedText, CopiesAndRepeatedAssignmentsShareOneString) {
  TSharedText a, b, c;
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.str(), "");
  a = std::string("EMPLOYEE");
  b = "EMPLOYEE";
  EXPECT_EQ(&a.str(), &b.str());
  c = a;
  EXPECT_EQ(&c.str(), &a.str());
  a = "ACCOUNT";
  EXPECT_EQ(a, "ACCOUNT");
  EXPECT_EQ(b, "EMPLOYEE");
  EXPECT_EQ("ALTER TABLE " + c + " DROP", "ALTER TABLE EMPLOYEE DROP");
  {
    TSharedText gone = b;
    b = std::string_view();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(gone, c);
  }
  EXPECT_EQ(c.size(), 8u);
  TSharedText moved = std::move(c);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(moved, "EMPLOYEE");
  const TSharedText* none = nullptr;
  const std::string chosen = none ? *none : std::string("other");
  EXPECT_EQ(chosen, "other");
  EXPECT_NE(moved, a);
}

// A handful of texts assigned in turn, over and over, as a model's column
// defaults and character sets are, share one string each.
TEST(TSharedText, TextsRepeatedInTurnShareOneString) {
  const std::vector<std::string> texts = {"0", "'N'", "CURRENT_TIMESTAMP", "''", "UTF8"};
  const std::size_t n = texts.size();
  std::vector<TSharedText> columns(n * 3);
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = texts[i % n];
  for (std::size_t i = n; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i], texts[i % n]);
    EXPECT_EQ(&columns[i].str(), &columns[i % n].str()) << texts[i % n];
  }
}

// A schema and an owner: either may be given first, the other stays; the
// objects given the same two share one pair, also with other pairs
// assigned in between; a pair of two empty texts holds nothing.
TEST(TSharedTextPair, EachTextKeepsTheOtherAndEqualPairsShareOne) {
  TSharedTextPair table, key, index;
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Second(), "");
  table.SetSecond("DBA");
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Second(), "DBA");
  table = "DBA";
  key = std::string("DBA");
  key.SetSecond("DBA");
  index.SetSecond("app");
  index = "DBA";
  EXPECT_EQ(table, "DBA");
  EXPECT_EQ(table.Second(), "DBA");
  EXPECT_EQ(&table.str(), &key.str());
  EXPECT_EQ(&table.Second(), &key.Second());
  EXPECT_TRUE(table.SamePair(key));
  EXPECT_FALSE(table.SamePair(index));
  EXPECT_EQ(index.Second(), "app");
  // A text of the pair assigned back to it.
  index = index.Second();
  EXPECT_EQ(index, "app");
  EXPECT_EQ(index.Second(), "app");
  key = "";
  EXPECT_TRUE(key.empty());
  EXPECT_EQ(key.Second(), "DBA");
  EXPECT_EQ(table, "DBA");
  EXPECT_EQ("DROP TABLE " + table + ".t", "DROP TABLE DBA.t");
  key.SetSecond("");
  TSharedTextPair none;
  EXPECT_TRUE(key.SamePair(none));
  EXPECT_EQ(key.size(), 0u);
}

// A rare part reads as its defaults until the first edit makes it.
TEST(TRarePartOf, ReadsDefaultsUntilTheFirstEdit) {
  struct Part {
    int Count = -1;
    std::string Name = "none";
  };
  TRarePartOf<Part> part;
  EXPECT_EQ(part.Get().Count, -1);
  EXPECT_EQ(part.Get().Name, "none");
  EXPECT_FALSE(part.Made());
  part.Edit().Count = 3;
  EXPECT_TRUE(part.Made());
  EXPECT_EQ(part.Get().Count, 3);
  EXPECT_EQ(part.Get().Name, "none");
  // Another object's part starts from the defaults again.
  EXPECT_EQ(TRarePartOf<Part>().Get().Count, -1);
}

// Case-insensitive order: ASCII upper-case, then bytes, then length; alike
// wherever in a long name (before, at or after any eight-byte step) the
// first difference stands.
// Names that compare equal hash alike under the list's case rule, whatever
// their length and wherever their small letters stand; bytes beyond ASCII
// keep their case.
TEST(TListIndex, HashTextFollowsTheCaseRule) {
  const std::string base = "Table_Name_with_Mixed_Case_0123456789_\xC3\xA9z";
  for (std::size_t n = 0; n <= base.size(); ++n) {
    const std::string text = base.substr(0, n), upper = UpperCase(text);
    EXPECT_EQ(TListIndex::HashText(text, false), TListIndex::HashText(upper, false)) << text;
    if (upper != text) {
      EXPECT_NE(TListIndex::HashText(text, true), TListIndex::HashText(upper, true)) << text;
    }
  }
  EXPECT_NE(TListIndex::HashText("\xC3\xA9", false), TListIndex::HashText("\xC3\x89", false));
  EXPECT_NE(TListIndex::HashText("AB", true), TListIndex::HashText(std::string("AB\0", 3), true));
}

TEST(Strings, CompareTextOrdersAsUpperCasedBytes) {
  auto reference = [](std::string_view a, std::string_view b) {
    const std::string ua = UpperCase(a), ub = UpperCase(b);
    const int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  const std::string base = "IX_EMPLOYEE_ACCOUNT_00017_PARENT";
  std::vector<std::string> names = {"", "a", "A", "b", base};
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (char c : {'a', 'z', '_', '\xC3', '0'}) {
      std::string n = base;
      n[i] = c;
      names.push_back(n);
    }
    names.push_back(base.substr(0, i));
    names.push_back(LowerCase(base.substr(0, i)) + base.substr(i));
  }
  for (const std::string& a : names)
    for (const std::string& b : names) ASSERT_EQ(CompareText(a, b), reference(a, b)) << a << " / " << b;
}

TEST(Strings, CaseAndTrimAndLines) {
  EXPECT_EQ(UpperCase("straße"), "STRAßE");
  EXPECT_EQ(AnsiUpperCase("\xC3\xA4pfel \xD0\xB1"), "\xC3\x84PFEL \xD0\x91");  // äpfel б
  EXPECT_EQ(AnsiLowerCase("\xC3\x84"), "\xC3\xA4");
  EXPECT_TRUE(SameText("Orders", "ORDERS"));
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_EQ(Trim(" \t\r\nx y\r\n"), "x y");
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(SplitLines("").empty());
  // Every kind of break, at either end and in a row; a lone CR before an LF
  // that is not its own makes two breaks.
  const std::pair<std::string, std::vector<std::string>> lineCases[] = {
      {"\r\n", {""}},
      {"\n\r", {"", ""}},
      {"\r\r\n", {"", ""}},
      {"x", {"x"}},
      {"\nx", {"", "x"}},
      {"x\r", {"x"}},
      {"ab\n\ncd\r\refg", {"ab", "", "cd", "", "efg"}},
      {"BEGIN\r\n  x = 1;\r\nEND", {"BEGIN", "  x = 1;", "END"}},
  };
  for (const auto& [text, lines] : lineCases) EXPECT_EQ(SplitLines(text), lines) << text;
  EXPECT_EQ(NormalizeLineBreaks("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(Utf8Length("\xC3\xA4x"), 2u);
  EXPECT_EQ(Utf8Substr("\xC3\xA4xy", 1, 1), "x");
  EXPECT_EQ(IntToStr(-42), "-42");
}

// Only parentheses that enclose all of a default come off, blanks between
// them as well; a parenthesis inside quotes belongs to the text.
TEST(Strings, ParenthesesEnclosingAllOfADefaultComeOff) {
  const std::pair<std::string, std::string> cases[] = {
      {"((0))", "0"},         {" ( ( 1 ) ) ", "1"},      {"(1)+(2)", "(1)+(2)"}, {"((1)+(2))", "(1)+(2)"},
      {"('(a)')", "'(a)'"},   {"( ')' )", "')'"},        {"(\"(\")", "\"(\""},   {"( )", ""},
      {"(()", "(()"},         {"(", "("},                {"", ""},               {"(a))", "(a))"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(conv::WithoutParens(text), expected) << text;
  constexpr std::size_t kOpen = std::string_view::npos;
  EXPECT_EQ(LeadingPairEnds("( (a) ')')", 2), (std::vector<std::size_t>{9, 4}));
  EXPECT_EQ(LeadingPairEnds("((a", 2), (std::vector<std::size_t>{kOpen, kOpen}));
}

// Parentheses and separators inside quoted text do not count; a backslash
// escapes a quote only within the quotes said to take it.
// The pairs that enclose a whole text, counted in one pass also for a nest
// deeper than any script writes.
TEST(Strings, EnclosingParensCountsOnlyPairsAroundTheWhole) {
  constexpr TSqlQuotes kQuotes{"'\"`", "'\""};
  const struct {
    std::string_view Text;
    std::size_t Pairs;
  } cases[] = {{"a > 0", 0},       {"(a > 0)", 1},          {"((a > 0))", 2},     {"((a) + (b))", 1},
               {"(a) + (b)", 0},   {"((')'))", 2},          {"(('\\')'))", 2},  {"(((a)", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(EnclosingParens(c.Text, kQuotes), c.Pairs) << c.Text;
  const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
  EXPECT_EQ(EnclosingParens(deep, kQuotes), 100000u);
}

TEST(Strings, ClosingParenAndSplitOutsideParensPassOverQuotedText) {
  constexpr TSqlQuotes kPlain{"'\"", ""};
  constexpr TSqlQuotes kBackslash{"'\"`", "'\""};
  constexpr std::size_t kNone = std::string_view::npos;
  EXPECT_EQ(ClosingParen("x (a, (b), ')') y", 2, kPlain), 14u);
  EXPECT_EQ(ClosingParen("(a \"(\" b)", 0, kPlain), 8u);
  EXPECT_EQ(ClosingParen("('\\')')", 0, kBackslash), 6u);
  EXPECT_EQ(ClosingParen("('\\')')", 0, kPlain), 4u);
  EXPECT_EQ(ClosingParen("(`\\`)", 0, kBackslash), 4u);
  EXPECT_EQ(ClosingParen("((a)", 0, kPlain), kNone);
  EXPECT_EQ(ClosingParen("(a)", 5, kPlain), kNone);

  using V = std::vector<std::string>;
  EXPECT_EQ(SplitOutsideParens(" a , f(b, c) ,'d,e', \"x,y\"", ',', kPlain), (V{"a", "f(b, c)", "'d,e'", "\"x,y\""}));
  EXPECT_EQ(SplitOutsideParens("'a\\',b', c", ',', kBackslash), (V{"'a\\',b'", "c"}));
  EXPECT_EQ(SplitOutsideParens("'a\\',b', c", ',', kPlain), (V{"'a\\'", "b', c"}));
  EXPECT_EQ(SplitOutsideParens("`a,b`;c", ';', kBackslash), (V{"`a,b`", "c"}));
  EXPECT_EQ(SplitOutsideParens("", ',', kPlain), (V{""}));
  EXPECT_EQ(SplitOutsideParens("a,", ',', kPlain), (V{"a", ""}));
}

TEST(Codec, ByteOrderMarksAndRoundTrip) {
  const std::string text = "SELECT '\xE2\x82\xAC \xC3\xA9 \xF0\x9F\x98\x80' FROM T;\r\n";
  struct Case { TqorEncode enc; std::string bom; };
  const Case cases[] = {
      {TqorEncode::encDefault, ""},
      {TqorEncode::encUnicode, "\xFF\xFE"},
      {TqorEncode::encBigEndianUnicode, "\xFE\xFF"},
      {TqorEncode::encUTF8, "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    std::string bytes = EncodeText(text, c.enc);
    EXPECT_EQ(bytes.substr(0, c.bom.size()), c.bom);
    EXPECT_EQ(DecodeText(bytes), text) << static_cast<int>(c.enc);
  }
  // Windows-1252 holds the euro sign and é, not the emoji.
  std::string ansi = EncodeText("\xE2\x82\xAC \xC3\xA9 \xF0\x9F\x98\x80", TqorEncode::encANSI);
  EXPECT_EQ(ansi, "\x80 \xE9 ?");
  TqorEncode found{};
  EXPECT_EQ(DecodeText(ansi, &found), "\xE2\x82\xAC \xC3\xA9 ?");
  EXPECT_EQ(found, TqorEncode::encANSI);
  EXPECT_EQ(EncodeText("A+B \xC3\xA9", TqorEncode::encUTF7), "A+-B +AOk-");
}

TEST(Codec, WriteFileAtomicReplaces) {
  const std::string path = (testutil::ProcessTempDir("sorvane_utils") / "atomic.txt").string();
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(path, bytes));
  EXPECT_EQ(bytes, "new");
  std::string err;
  EXPECT_FALSE(WriteFileAtomic("/nonexistent-dir/x.txt", "x", &err));
  EXPECT_FALSE(err.empty());
}

TEST(LogNextLineProc, DefaultDiscards) {
  LogNextLineProc("nothing happens");
  std::string seen;
  auto saved = LogNextLineProc;
  LogNextLineProc = [&](const std::string& s) { seen = s; };
  LogNextLineProc("line");
  LogNextLineProc = saved;
  EXPECT_EQ(seen, "line");
}
