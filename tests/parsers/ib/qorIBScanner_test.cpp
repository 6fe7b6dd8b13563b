// The InterBase/Firebird scanner reads the usual symbols in one pass: every
// text must give the same symbols, values and positions as the scanner's
// general route, which the symbol log switches on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parsers/ib/qorIBExParser.h"

namespace qor {
namespace {

// What the grammar can read of one symbol, with the reader's state after it.
struct TSymbolState {
  std::uint8_t Sy;
  // Word is the spelling of the reserved-word entry, such as "<Ident>" for a plain name, so a
  // symbol classed differently shows up in the printed difference.
  std::string Ident, StrVal, Word;
  std::int32_t IntVal, SyBegPos, Line, ChPos, Ix;
  char32_t Ch, Quote;
  bool Open;
  // Compares all the fields, so two routes that agree on a symbol but leave the reader at another
  // line, column or index still fail.
  bool operator==(const TSymbolState&) const = default;
};

// GoogleTest prints a mismatch through this operator. The char32_t fields are cast to a number
// because a narrow stream has no usable output operator for them in C++20.
std::ostream& operator<<(std::ostream& os, const TSymbolState& s) {
  return os << "sy " << int(s.Sy) << " ident '" << s.Ident << "' str '" << s.StrVal << "' word " << s.Word << " int "
            << s.IntVal << " at " << s.SyBegPos << " line " << s.Line << " pos " << s.ChPos << " ix " << s.Ix
            << " ch " << std::uint32_t(s.Ch) << " quote " << std::uint32_t(s.Quote) << " open " << s.Open;
}

// Reads aText to its end with a fresh parser and returns a snapshot after each symbol, the closing
// syEOF included. The route is chosen before the buffer is set, so one route reads the whole text.
std::vector<TSymbolState> ScanAll(const std::string& aText, const std::string& aTerm, bool aGeneralRoute) {
  TIbExParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  if (aGeneralRoute) p.DebugLogOptions.Insert(TDebugLogOption::dlSymbol);
  p.SetTermStr(aTerm);
  p.SetBuffer(aText);
  std::vector<TSymbolState> out;
  // The limit turns a scanner that stops advancing into a failed comparison or count instead of an
  // endless loop.
  for (int guard = 0; guard < 1000; ++guard) {
    p.NextSym();
    out.push_back({p.Sy, p.Ident, p.StrVal, p.SyResWord.Word(), p.IntVal, p.SyBegPos, p.Line, p.ChPos, p.ix, p.ch,
                   p.StrQuoteCh, p.StatementOpen});
    // Both conditions are needed: a syEOF met while text is left, as a control character inside
    // the text might give, must not cut the comparison short.
    if (p.Sy == syEOF && p.AtEnd()) break;
  }
  return out;
}

TEST(IbScannerTest, OnePassReadsWhatTheGeneralRouteReads) {
  struct TCase {
    std::string Text, Term;
  };
  // Texts with a NUL pass their length, as a plain literal would end at the NUL. The literal after
  // \x1a is split because C and D would otherwise be read as further hex digits.
  const TCase cases[] = {
      {"CREATE TABLE employee (id INTEGER NOT NULL, Name varchar(20) DEFAULT 'x', \"Quoted\" CHAR(1));\r\n", ";"},
      {"create Table t (a Integer, b Blob Sub_Type Text);", ";"},
      {"/* comment */ SELECT -- line\r\n a,b FROM t;\r\n/* never closed", ";"},
      {"--\r\n--x\r\n\r\n  \t  name", ";"},
      {"_WIN1252 'x' X'4142' x'41' 0x1F 0X2a a:=b x y X Xy x1 _ _a", ";"},
      {"abc", ";"},
      {"ABC_$9", ";"},
      {"a,b", ";"},
      {"AB\x1a" "CD\tEF\r\nGH\x1a", ";"},
      {std::string("A\0B \0", 5), ";"},
      {std::string("A\0B", 3), ""},
      {"caf\xc3\xa9 CAF\xc3\x89 name", ";"},
      {"x\xe2\x82\xacy zz", ";"},
      {"a^b ^^ SET TERM ; ^", "^"},
      {"a!!b! !!!", "!!"},
      {"ab;cd", ""},
      {"TERMX TERM TERM", "TERM"},
      {"aa aab", "a"},
      {"(x) ,y", "("},
      {"1.5 .5 1e3 12345678901 a<=b c<>d e!=f e||f [1:2] @x %y &z -1 +2 *3 /4 .", ";"},
      {"\"\" \"a b\" 'it''s' `q`", ";"},
      {"0 007 0x1F 0X 1..2 99999999999 12E 5e+3 3,4 (7) 8;9\r\n10", ";"},
      {"1", ";"},
      {"12a 3$ 4_", "2"},
      {"SET SQL DIALECT 3;\r\nname\r\n", ";"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ScanAll(c.Text, c.Term, false), ScanAll(c.Text, c.Term, true));
  }
}

TEST(IbScannerTest, NamesAreUpperCasedAndWordsKeepTheirSpelling) {
  const auto symbols = ScanAll("create Table employee_1 (Id integer);", ";", false);
  // Seven symbols up to the closing parenthesis, then the terminator and the end of the text, make
  // nine.
  ASSERT_EQ(symbols.size(), 9u);
  EXPECT_EQ(symbols[0].Sy, TIbParser::syCreate);
  EXPECT_EQ(symbols[0].Ident, "create");
  EXPECT_EQ(symbols[1].Sy, TIbParser::syTable);
  EXPECT_EQ(symbols[1].Ident, "Table");
  EXPECT_EQ(symbols[2].Sy, syIdent);
  EXPECT_EQ(symbols[2].Ident, "EMPLOYEE_1");
  EXPECT_EQ(symbols[2].Word, "<Ident>");
  EXPECT_EQ(symbols[4].Ident, "ID");
  EXPECT_EQ(symbols[5].Sy, TIbParser::syInteger);
  EXPECT_EQ(symbols[5].Ident, "integer");
  EXPECT_EQ(symbols[7].Sy, syTerminator);
  // Reading the terminator closes the statement, which is visible in the snapshot taken right
  // after it.
  EXPECT_FALSE(symbols[7].Open);
  EXPECT_EQ(symbols[8].Sy, syEOF);
}

// The progress reports of a script of aLines lines "  A,", read to its end.
std::vector<std::pair<int, int>> ProgressOf(int aLines, bool aGeneralRoute) {
  TIbExParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  if (aGeneralRoute) p.DebugLogOptions.Insert(TDebugLogOption::dlSymbol);
  std::vector<std::pair<int, int>> progress;
  // The handler is set before the script is loaded, so no report can be missed. v is the line
  // reached and m the line total.
  p.OnProgressUpdate = [&](TObject*, int v, int m) { progress.emplace_back(v, m); };
  std::string text;
  for (int i = 0; i < aLines; ++i) text += "  A,\n";
  p.LoadScriptBytes(text);
  while (!(p.Sy == syEOF && p.AtEnd())) p.NextSym();
  return progress;
}

TEST(IbScannerTest, ProgressComesInAtMostAThousandStepsAndEndsFull) {
  struct TCase {
    int Lines;
    std::size_t Reports;
    std::pair<int, int> First;
  };
  // Every line feed of a short script; of a long one that of every
  // (lines / 1000)th line, and the last.
  const TCase cases[] = {
      {3, 3, {2, 3}},
      {1000, 1000, {2, 1000}},
      {1001, 1001, {2, 1001}},
      {2000, 1001, {2, 2000}},
      {5000, 1001, {5, 5000}},
      {5003, 1001, {5, 5003}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    for (const bool general : {false, true}) {
      const auto progress = ProgressOf(c.Lines, general);
      ASSERT_EQ(progress.size(), c.Reports);
      EXPECT_EQ(progress.front(), c.First);
      // The text ends with a line feed, so the reader finishes on the empty line after the last
      // one, one above the total.
      EXPECT_EQ(progress.back(), std::make_pair(c.Lines + 1, c.Lines));
      for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1].first, progress[i].first);
    }
  }
}

}  // namespace
}  // namespace qor
