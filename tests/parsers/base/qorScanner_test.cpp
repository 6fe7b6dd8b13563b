// The parser base's character reader (loading, encodings, line breaks,
// positions) and its scanner (symbols, words, numbers, strings, errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
#include "parsers/base/qorParser.h"

using namespace qor;

namespace {

// Keeps the errors with the position they were recorded at.
class TTestParser : public TCustomParser {
 public:
  struct Err {
    std::string Msg;
    int X, Y;
  };
  std::vector<Err> Errors;
  void ErrMsg(const std::string& msg) override { Errors.push_back({msg, PosX(), PosY()}); }
};

// A dialect with a few reserved words of its own.
class TWordParser : public TTestParser {
 public:
  TWordParser() { RegisterResWords(); }
  void InitResWords() override {
    TTestParser::InitResWords();
    static constexpr TResWordSymb kWords[] = {
        {"SELECT", 30}, {"FROM", 31}, {"CHAR", 32}, {"CHARACTER", 32}, {"select", 40}};
    for (const auto& w : kWords) fResWordList.AddResWord(w.Ident, w.Sy);
  }
};

// One symbol as "<display word> value", the value being what the grammar reads.
std::string Describe(TCustomParser& p) {
  std::string s = p.SymbolName(p.Sy);
  switch (p.Sy) {
    case syEOF: return s;
    case syIdent: return s + " " + p.Ident;
    case syStringValue: case syIntegerValue: case syFloatValue: return s + " " + p.StrVal;
    default: return p.Sy >= syFirstResWord ? s + " " + p.Ident : s;
  }
}

// Every symbol up to the end of the text, the last being <EOF>.
std::vector<std::string> Scan(TCustomParser& p) {
  std::vector<std::string> out;
  do {
    p.NextSym();
    out.push_back(Describe(p));
  } while (!p.AtEnd() || p.Sy != syEOF);
  return out;
}

std::vector<std::string> Scan(std::string_view text, TDatabaseType db = TDatabaseType::dbAbstract) {
  TTestParser p;
  p.SetDatabaseType(db);
  p.SetBuffer(text);
  return Scan(p);
}

std::string WriteScannerFile(const std::string& name, const std::string& bytes) {
  auto path = testutil::ProcessTempDir("qorScanner_test") / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

}  // namespace

// ---- reader ----------------------------------------------------------------------

TEST(Reader, Utf16FileWithLineFeed) {
  // "A", LF, "B" in UTF-16LE. The loader makes the lone LF a CR LF, so the
  // text is A CR LF B (4 characters, where the file holds 3); the line count
  // and the position of the LF (column 0 of line 2) are those of the file.
  std::string file = WriteScannerFile("u16.sql", std::string("\xFF\xFE" "A\0\n\0B\0", 8));
  TTestParser p;
  std::vector<std::pair<int, int>> progress;
  p.OnProgressUpdate = [&](TObject*, int v, int max) { progress.emplace_back(v, max); };
  ASSERT_TRUE(p.LoadScriptFile(file));
  std::filesystem::remove(file);
  EXPECT_EQ(p.BufLength(), 4);
  EXPECT_EQ(p.ch, U'A');
  EXPECT_EQ(p.fLinesCount, 1);
  EXPECT_EQ(p.PosY(), 1);
  EXPECT_EQ(p.PosX(), 1);
  EXPECT_EQ(p.NextCh(), U'\r');
  EXPECT_EQ(p.PosX(), 2);
  EXPECT_EQ(p.NextCh(), U'\n');
  EXPECT_EQ(p.PosY(), 2);
  EXPECT_EQ(p.PosX(), 0);
  EXPECT_EQ(p.NextCh(), U'B');
  EXPECT_EQ(p.PosX(), 1);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 1}}));
  // Past the end: #0 again and again, without moving.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.NextCh(), 0u);
    EXPECT_EQ(p.ix, 5);
    EXPECT_EQ(p.PeekCh(), 0u);
    EXPECT_EQ(p.PeekCh2(), 0u);
  }
  EXPECT_TRUE(p.AtEnd());
}

TEST(Reader, CtrlZReadsAsBlank) {
  TTestParser p;
  p.SetBuffer("a\x1A" "b");
  EXPECT_EQ(p.NextCh(), U' ');
  EXPECT_EQ(p.NextCh(), U'b');
  EXPECT_EQ(Scan("a\x1A" "b\x1A"), (std::vector<std::string>{"<Ident> A", "<Ident> B", "<EOF>"}));
}

TEST(Reader, EmptyAndMissingFiles) {
  TTestParser p;
  p.LoadScriptBytes("");
  EXPECT_EQ(p.BufLength(), 0);
  EXPECT_EQ(p.ch, 0u);
  EXPECT_EQ(p.Line, 1);
  EXPECT_EQ(p.fLinesCount, 0);
  p.NextSym();
  EXPECT_EQ(p.Sy, syEOF);
  EXPECT_EQ(p.SyBegPos, 1);

  p.SetBuffer("x");
  EXPECT_FALSE(p.LoadScriptFile("/nonexistent/dir/script.sql"));
  EXPECT_EQ(p.BufLength(), 0);
  EXPECT_TRUE(p.AtEnd());
}

TEST(Reader, LineBreakFormsGiveTheSameSymbolsAndLines) {
  auto scanWithLines = [](const std::string& bytes) {
    TTestParser p;
    p.LoadScriptBytes(bytes);
    std::vector<std::string> out{"lines " + std::to_string(p.fLinesCount)};
    do {
      p.NextSym();
      out.push_back(Describe(p) + " @" + std::to_string(p.SyBegPos) + " line " + std::to_string(p.Line));
    } while (!p.AtEnd());
    out.push_back(p.CopyText(1, p.BufLength()));
    return out;
  };
  auto crlf = scanWithLines("create table t (\r\n  a integer,\r\n\r\n  b 'x'\r\n)");
  EXPECT_EQ(scanWithLines("create table t (\n  a integer,\n\n  b 'x'\n)"), crlf);
  EXPECT_EQ(scanWithLines("create table t (\r  a integer,\r\r  b 'x'\r)"), crlf);
  EXPECT_EQ(crlf.front(), "lines 4");
  EXPECT_EQ(crlf[crlf.size() - 2], "<)> @44 line 5");
}

// A file is read in pieces; whatever its size and line breaks, the buffer
// holds its text with every break made CR LF, as the text of its bytes does.
TEST(Reader, FilesReadAsTheirBytes) {
  auto repeat = [](const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no break", "select 1"},
      {"LF", "a\nb\n\nc"},
      {"CR LF", "a\r\nb\r\n\r\nc\r\n"},
      {"CR", "a\rb\r\rc\r"},
      {"mixed", "\r\na\n\rb\r\r\n\nc"},
      // Each CR at the last byte of a power-of-two stretch: a read of such
      // a size ends on it, and its LF (or the next line) starts the next.
      {"CR LF across reads", repeat("\nab\r", 300000)},
      {"CR across reads", repeat("abc\r", 300000)},
      {"long LF", repeat("CREATE TABLE T (A INTEGER);\n", 50000)},
      {"ANSI at the end", repeat("abc\n", 100000) + "'\xE9'"},
      {"UTF-8 at the end", repeat("abc\r\n", 100000) + "'\xC3\xA9'\n"},
      // Large enough to be faulted in on further threads while it is read,
      // read whole or given up at its last byte.
      {"large", repeat("CREATE TABLE T (A INTEGER);\n", 200000)},
      {"large, ANSI at the end", repeat("CREATE TABLE T (A INTEGER);\r\n", 200000) + "'\xE9'"},
      // Large enough to be read in stretches on several threads at once:
      // stretches of a third and of a half of this one start between the
      // CR and the LF of a break, or just after a lone CR; a byte that is
      // not ASCII in any stretch has the whole file decoded.
      {"large, CR LF across stretches", repeat("\nab\r", 1200000)},
      {"large, CR across stretches", repeat("abc\r", 1200000)},
      {"large, mixed", repeat("\r\na\n\rb\r\r\n\nc;", 400000)},
      {"large, ANSI in the middle", repeat("abc\n", 600000) + "'\xE9'" + repeat("abc\n", 600000)},
  };
  for (const auto& [name, bytes] : cases) {
    const std::string file = WriteScannerFile("pieces.sql", bytes);
    TTestParser fromFile, fromBytes;
    fromFile.SetBuffer("stale text");
    ASSERT_TRUE(fromFile.LoadScriptFile(file)) << name;
    std::filesystem::remove(file);
    fromBytes.LoadScriptBytes(bytes);
    // Long texts compare by where they first differ (a failure prints that).
    auto firstDifference = [](const std::string& a, const std::string& b) {
      const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
      return at.first == a.end() && at.second == b.end() ? std::string::npos
                                                        : static_cast<std::size_t>(at.first - a.begin());
    };
    const std::string text = fromFile.CopyText(1, fromFile.BufLength());
    EXPECT_EQ(firstDifference(text, NormalizeLineBreaks(DecodeText(bytes, nullptr, nullptr))), std::string::npos)
        << name;
    EXPECT_EQ(firstDifference(fromBytes.CopyText(1, fromBytes.BufLength()), text), std::string::npos) << name;
    EXPECT_EQ(fromFile.BufLength(), fromBytes.BufLength()) << name;
    EXPECT_EQ(fromFile.fLinesCount, std::count(text.begin(), text.end(), '\n')) << name;
    EXPECT_EQ(fromBytes.fLinesCount, fromFile.fLinesCount) << name;
    EXPECT_EQ(fromFile.ch, fromBytes.ch) << name;
    unsigned char fileByte = 0, bytesByte = 0;
    EXPECT_EQ(fromFile.GotoInvalidByte(fileByte), fromBytes.GotoInvalidByte(bytesByte)) << name;
    EXPECT_EQ(fileByte, bytesByte) << name;
  }
}

TEST(Reader, EncodingsAreDetected) {
  // The mark is not part of the text: the string starts at index 1 and the
  // name after it at index 5, counted in characters.
  const std::string text = "'\xC3\xA9' x";
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8 with mark", EncodeText(text, TqorEncode::encUTF8)},
      {"UTF-8", text},
      {"Windows-1252", "'\xE9' x"},
      {"UTF-16LE", EncodeText(text, TqorEncode::encUnicode)},
      {"UTF-16BE", EncodeText(text, TqorEncode::encBigEndianUnicode)},
      // Without a mark, by the zero bytes of its ASCII characters.
      {"UTF-16LE without mark", EncodeText(text, TqorEncode::encUnicode).substr(2)},
      {"UTF-16BE without mark", EncodeText(text, TqorEncode::encBigEndianUnicode).substr(2)},
  };
  for (const auto& [name, bytes] : cases) {
    TTestParser p;
    p.LoadScriptBytes(bytes);
    p.NextSym();
    EXPECT_EQ(p.Sy, syStringValue) << name;
    EXPECT_EQ(p.SyBegPos, 1) << name;
    EXPECT_EQ(p.StrVal, "\xC3\xA9") << name;
    p.NextSym();
    EXPECT_EQ(Describe(p), "<Ident> X") << name;
    EXPECT_EQ(p.SyBegPos, 5) << name;
    EXPECT_TRUE(p.Errors.empty()) << name;
  }
}

// Zero bytes that are no UTF-16 are no text the program reads: the reader
// stands on the first, marked as such.
TEST(Reader, ZeroBytesOfNoUtf16AreRefused) {
  TTestParser p;
  p.LoadScriptBytes(std::string("ab\ncd\0\0\0e f", 11));
  unsigned char byte = 1;
  ASSERT_TRUE(p.GotoInvalidByte(byte));
  EXPECT_TRUE(p.InvalidByteIsUnknownEncoding());
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(p.Line, 2);
  // Plain ASCII is no such text.
  TTestParser ascii;
  ascii.LoadScriptBytes("ab cd");
  EXPECT_FALSE(ascii.GotoInvalidByte(byte));
}

TEST(Reader, ScriptTextAndCopyText) {
  TTestParser p;
  p.LoadScriptText({"a", "b\nc", "d\xC3\xA9"});
  EXPECT_EQ(p.fLinesCount, 3);
  EXPECT_EQ(p.CopyText(1, p.BufLength()), "a\r\nb\r\nc\r\nd\xC3\xA9\r\n");

  p.SetBuffer("ab\xC3\xA9" "def");
  const std::tuple<int, int, std::string> cases[] = {
      {3, 2, "\xC3\xA9" "d"}, {5, 10, "ef"}, {0, 2, "a"}, {-5, 3, ""},
      {7, 1, ""},             {2, 0, ""},    {2, -1, ""}, {std::numeric_limits<int>::max(), 5, ""},
  };
  for (const auto& [pos, count, expected] : cases) EXPECT_EQ(p.CopyText(pos, count), expected) << pos << "," << count;
}

// A text is held in one of three forms: ASCII, characters up to U+00FF, and
// wider characters. Each reads the same characters at the same positions
// and copies the same UTF-8 back.
TEST(Reader, EveryFormOfTheBufferReadsAlike) {
  const std::string cases[] = {
      "ab cd\r\nef",
      "a\xC3\xA9 cd\r\nef",           // é
      "a\xD0\x96 cd\r\nef",           // Ж
      "a\xF0\x9F\x98\x80 cd\r\nef",   // beyond the 16-bit range
  };
  for (const std::string& text : cases) {
    TTestParser p;
    p.LoadScriptBytes(text);
    EXPECT_EQ(p.BufLength(), 9) << text;
    EXPECT_EQ(p.fLinesCount, 1) << text;
    EXPECT_EQ(p.CopyText(1, p.BufLength()), text);
    EXPECT_EQ(p.CopyText(2, 1), text.substr(1, text.size() - 8));
    EXPECT_EQ(p.CopyText(4, 2), "cd");
    std::string second;
    AppendUtf8(second, p.Buffer()[1]);
    EXPECT_EQ(second, text.substr(1, text.size() - 8));
    EXPECT_EQ(p.NextCh(), p.Buffer()[1]);
    EXPECT_EQ(p.PeekCh(), U' ');
    EXPECT_EQ(p.PeekCh2(), U'c');
    p.NextCh();
    p.NextSym();
    EXPECT_EQ(Describe(p), "<Ident> CD") << text;
    EXPECT_EQ(p.SyBegPos, 4) << text;
  }
}

TEST(Reader, ATextTakesPartOfItselfAsTheBuffer) {
  class TSelfParser : public TTestParser {
   public:
    void KeepFrom(std::size_t aFrom) { SetBuffer(std::string_view(NarrowBytes() + aFrom, BufLength() - aFrom)); }
  };
  TSelfParser p;
  p.SetBuffer("select abc");
  p.KeepFrom(3);
  EXPECT_EQ(p.CopyText(1, p.BufLength()), "ect abc");
  EXPECT_EQ(p.ch, U'e');
}

TEST(Reader, SkipLineStopsOnTheLineFeed) {
  TTestParser p;
  p.SetBuffer("abc\r\ndef");
  p.SkipLine();
  EXPECT_EQ(p.ch, U'\n');
  EXPECT_EQ(p.PosY(), 2);
  EXPECT_EQ(p.PosX(), 0);
  p.NextSym();
  EXPECT_EQ(Describe(p), "<Ident> DEF");
}

// ---- scanner ---------------------------------------------------------------------

TEST(Scanner, SymbolSequence) {
  EXPECT_EQ(Scan("a$b1 x>=1 != 'it''s' .5 1..2"),
            (std::vector<std::string>{"<Ident> A$B1", "<Ident> X", "\">=\"", "<Integer value> 1", "[<>]",
                                      "<String value> it's", "<Float value> .5", "<Integer value> 1", "<.>",
                                      "<Float value> .2", "<EOF>"}));
  EXPECT_EQ(Scan("(),-+*/;=:[]@\\%&< ><=<>==<"),
            (std::vector<std::string>{"<(>", "<)>", "<,>", "<->", "<+>", "<*>", "</>", "<;>", "<=>", "<:>",
                                      "<[>", "<]>", "<@>", "\\", "%", "<&>", "\"<\"", "\">\"", "\"<=\"",
                                      "[<>]", "<==>", "\"<\"", "<EOF>"}));
}

TEST(Scanner, SymbolFieldsAndPositions) {
  TTestParser p;
  p.SetBuffer("ab 'q'");
  p.NextSym();
  EXPECT_EQ(p.SyResWord, "<Ident>");
  EXPECT_EQ(p.SyBegPos, 1);
  EXPECT_EQ(p.StrQuoteCh, 0u);
  p.NextSym();
  EXPECT_EQ(p.SyBegPos, 4);
  EXPECT_EQ(p.StrQuoteCh, U'\'');
  EXPECT_EQ(p.SyResWord, "<String value>");
  p.NextSym();
  EXPECT_EQ(p.Sy, syEOF);
  EXPECT_EQ(p.SyBegPos, 7);  // just past the last character
}

TEST(Scanner, InvalidCharacters) {
  TTestParser p;
  p.SetBuffer("_abc");
  p.NextSym();
  EXPECT_EQ(p.Sy, syEOF);
  ASSERT_EQ(p.Errors.size(), 1u);
  EXPECT_EQ(p.Errors[0].Msg, "Invalid char in source text: \"_\".");
  EXPECT_EQ(p.Errors[0].X, 1);
  EXPECT_EQ(p.Errors[0].Y, 1);
  p.NextSym();
  EXPECT_EQ(Describe(p), "<Ident> ABC");

  // Beyond ASCII a character counts as one column; "!" alone is reported too.
  p.Errors.clear();
  p.SetBuffer("'Gr\xC3\xB6\xC3\x9F" "e' \xC3\xA4 ! x");
  EXPECT_EQ(Scan(p), (std::vector<std::string>{"<String value> Gr\xC3\xB6\xC3\x9F" "e", "<EOF>", "<EOF>",
                                               "<Ident> X", "<EOF>"}));
  ASSERT_EQ(p.Errors.size(), 2u);
  EXPECT_EQ(p.Errors[0].Msg, "Invalid char in source text: \"\xC3\xA4\".");
  EXPECT_EQ(p.Errors[0].X, 9);
  EXPECT_EQ(p.Errors[1].Msg, "Invalid char in source text: \"!\".");

  // Without a dialect of its own the error is announced with the script position.
  TCustomParser base;
  std::vector<std::string> announced;
  base.OnErrorMessage = [&](TObject*, const std::string& text) { announced.push_back(text); };
  base.SetScriptFileName("t.sql");
  base.SetBuffer("\r\n x _");
  do base.NextSym(); while (!base.AtEnd());
  EXPECT_EQ(announced,
            (std::vector<std::string>{"Invalid char in source text: \"_\".\r\nScript: t.sql Line:2 Pos:5\r\n"}));
}

TEST(Scanner, BlanksInsideOperatorsOnlyForTransactSql) {
  const std::string input = "x > = 1 a <\r\n> b c ! = d e = = f g > h";
  const std::vector<std::string> joined{"<Ident> X", "\">=\"", "<Integer value> 1", "<Ident> A", "[<>]",
                                        "<Ident> B", "<Ident> C", "[<>]", "<Ident> D", "<Ident> E", "<==>",
                                        "<Ident> F", "<Ident> G", "\">\"", "<Ident> H", "<EOF>"};
  const std::vector<std::string> apart{"<Ident> X", "\">\"", "<=>", "<Integer value> 1", "<Ident> A", "\"<\"",
                                       "\">\"", "<Ident> B", "<Ident> C", "<EOF>", "<=>", "<Ident> D",
                                       "<Ident> E", "<=>", "<=>", "<Ident> F", "<Ident> G", "\">\"", "<Ident> H",
                                       "<EOF>"};
  for (int t = 0; t < 14; ++t) {
    auto db = static_cast<TDatabaseType>(t);
    bool tsql = db == TDatabaseType::dbMSSQL || db == TDatabaseType::dbSybaseASE;
    EXPECT_EQ(Scan(input, db), tsql ? joined : apart) << t;
  }
}

TEST(Scanner, ReservedWords) {
  TWordParser p;
  p.SetBuffer("Select abc From t char Character");
  EXPECT_EQ(Scan(p), (std::vector<std::string>{"SELECT Select", "<Ident> ABC", "FROM From", "<Ident> T",
                                               "CHARACTER char", "CHARACTER Character", "<EOF>"}));
  p.Ident = "select";
  EXPECT_EQ(p.FindResWord(), 30);  // the second registration of the word was ignored
  EXPECT_EQ(p.SymbolName(32), "CHARACTER");  // a shared symbol shows its last word
  EXPECT_EQ(p.SymbolName(200), "<?\?\?>");
  EXPECT_EQ(p.SymbolName(syGreaterEqual), "\">=\"");
  // Display words of base symbols are never found as identifiers.
  EXPECT_EQ(Scan("EOF Ident"), (std::vector<std::string>{"<Ident> EOF", "<Ident> IDENT", "<EOF>"}));
}

// A class's words are gathered once and copied into each parser of it: a
// second parser of the class reads its words and shows its symbols alike,
// and a parser of the base class made after it knows none of them.
TEST(Scanner, EachParserOfAClassHasItsWordsAndOnlyThose) {
  const std::vector<std::string> words{"SELECT Select", "<Ident> ABC", "CHARACTER char", "<EOF>"};
  for (int round = 0; round < 2; ++round) {
    TWordParser p;
    p.SetBuffer("Select abc char");
    EXPECT_EQ(Scan(p), words) << round;
    EXPECT_EQ(p.SymbolName(32), "CHARACTER") << round;
    TTestParser base;
    base.SetBuffer("Select abc char");
    EXPECT_EQ(Scan(base), (std::vector<std::string>{"<Ident> SELECT", "<Ident> ABC", "<Ident> CHAR", "<EOF>"}))
        << round;
    EXPECT_EQ(base.SymbolName(32), "<?\?\?>") << round;
  }
}

TEST(Scanner, Numbers) {
  struct Case {
    const char* input;
    std::uint8_t sy;
    const char* strVal;
    std::int32_t intVal;
    double floatVal;
  };
  const Case cases[] = {
      {"5.", syFloatValue, "5.", 0, 5.0},
      {".5", syFloatValue, ".5", 0, 0.5},
      {"1.5E-3", syFloatValue, "1.5E-3", 0, 0.0015},
      {"12e3", syIntegerValue, "12e3", 12, 0},
      {"1E+5", syIntegerValue, "1E+5", 1, 0},
      {"42", syIntegerValue, "42", 42, 0},
      {"99999999999", syIntegerValue, "99999999999", std::numeric_limits<std::int32_t>::max(), 0},
  };
  for (const auto& c : cases) {
    TTestParser p;
    p.SetBuffer(c.input);
    p.NextSym();
    EXPECT_EQ(p.Sy, c.sy) << c.input;
    EXPECT_EQ(p.StrVal, c.strVal) << c.input;
    if (c.sy == syIntegerValue) {
      EXPECT_EQ(p.IntVal, c.intVal) << c.input;
    } else {
      EXPECT_DOUBLE_EQ(p.FloatVal, c.floatVal) << c.input;
    }
    p.NextSym();
    EXPECT_TRUE(p.AtEnd()) << c.input;
  }
  // A second point or a second exponent ends the number.
  EXPECT_EQ(Scan(".5.3 1.2.3 1e2e3"),
            (std::vector<std::string>{"<Float value> .5", "<Float value> .3", "<Float value> 1.2",
                                      "<Float value> .3", "<Integer value> 1e2", "<Ident> E3", "<EOF>"}));
}

TEST(Scanner, Strings) {
  const std::string text = R"('a\'b' "x""y" `z`)";
  EXPECT_EQ(Scan(text, TDatabaseType::dbMySQL),
            (std::vector<std::string>{"<String value> a'b", "<String value> x\"y", "<String value> z", "<EOF>"}));
  EXPECT_EQ(Scan(text, TDatabaseType::dbPostgreSQL)[0], "<String value> a\\");

  TTestParser my;
  my.SetDatabaseType(TDatabaseType::dbMySQL);
  my.SetBuffer(R"('\r\n\t\b\z\0\N\\' 'end\)");
  my.NextSym();
  EXPECT_EQ(my.StrVal, std::string("\r\n\t\b\x1A", 5) + std::string(1, '\0') + "N\\");
  my.NextSym();  // an escape at the very end of the text escapes nothing
  EXPECT_EQ(my.StrVal, "end");
  EXPECT_TRUE(my.AtEnd());

  // An unclosed string ends with the text, without an error.
  TTestParser p;
  p.SetBuffer("'abc");
  EXPECT_EQ(Scan(p), (std::vector<std::string>{"<String value> abc", "<EOF>"}));
  EXPECT_TRUE(p.Errors.empty());
}

TEST(Scanner, ReadParenthesized) {
  const std::pair<const char*, const char*> cases[] = {
      {"  (a (b) ')' c) rest", "(a (b) ')"},  // quotes are not recognised inside
      {"(a (b", "(a (b"},                      // unclosed: the rest of the text
      {"x(y)", "x"},
      {"   ", ""},
  };
  for (const auto& [input, expected] : cases) {
    TTestParser p;
    p.SetBuffer(input);
    EXPECT_EQ(p.ReadParenthesized(), expected) << input;
  }
  TTestParser p;
  std::vector<std::string> log;
  p.OnLogNextLine = [&](TObject*, const std::string& s) { log.push_back(s); };
  p.DebugLogOptions.Insert(TDebugLogOption::dlExpr);
  p.SetBuffer("(1) x");
  p.ReadParenthesized();
  p.NextSym();
  EXPECT_EQ(Describe(p), "<Ident> X");
  EXPECT_EQ(log, (std::vector<std::string>{"Expression: (1)"}));
}

TEST(Scanner, SymbolLog) {
  TTestParser p;
  std::vector<std::string> log;
  p.OnLogNextLine = [&](TObject*, const std::string& s) { log.push_back(s); };
  p.DebugLogOptions.Insert(TDebugLogOption::dlSymbol);
  p.SetBuffer("x 'a' 7 ,");
  Scan(p);
  EXPECT_EQ(log, (std::vector<std::string>{"(1,3) <Ident>: 1 =X", "(1,7) <String value>: 3 ='a'",
                                           "(1,9) <Integer value>: 4 =7", "(1,10) <,>: 7"}));
}

TEST(Scanner, ScanningAlwaysAdvances) {
  // A dialect scanner that reads nothing at "#" would stall the statement loop.
  class TStallParser : public TTestParser {
   public:
    std::string ClassName() const override { return "TStallParser"; }
    void ScanSymbol() override {
      if (ch != '#') TTestParser::ScanSymbol();
    }
  };
  TStallParser p;
  std::vector<std::string> announced;
  p.OnErrorMessage = [&](TObject*, const std::string& text) { announced.push_back(text); };
  p.SetBuffer("a # b #");
  EXPECT_EQ(Scan(p), (std::vector<std::string>{"<Ident> A", "<EOF>", "<Ident> B", "<EOF>"}));
  EXPECT_EQ(announced, (std::vector<std::string>{"Parser TStallParser deadlock.", "Parser TStallParser deadlock."}));
}
