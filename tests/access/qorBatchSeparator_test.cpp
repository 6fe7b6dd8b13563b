// Literals, quoted names and comments from the master that hold a line the
// client tool takes for the end of a batch (sqlcmd's GO, dbisql's go,
// SQL*Plus's "/"): the update script of MS SQL Server, Sybase ASE, Sybase
// ASA and Oracle is cut into batches as the tool cuts it, no batch ends
// inside a literal, a name or a comment, and each statement rendered runs
// with its text, literals included, unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptShield.h"
#include "qorCompareFixture.h"
#include "model/dialects/qorDialect.h"
#include "parsers/ib/qorIBExParser.h"
#include "model/dialects/qorResWords.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

using enum TDatabaseType;

// The script's lines, each with the line break after it, as a tool reads them.
std::vector<std::string> ToolLines(const std::string& aScript) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < aScript.size();) {
    std::size_t end = aScript.find('\n', start);
    end = end == std::string::npos ? aScript.size() : end + 1;
    lines.push_back(aScript.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The line without its line break and the blanks around it.
std::string Bare(const std::string& aLine) {
  std::string s = aLine;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  const std::size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The batches the tool of aType sends: sqlcmd and dbisql end one at a line
// holding only GO (any case, with a count after it for sqlcmd), SQL*Plus at
// a line holding only "/" (a "." line ends the text without running it).
std::vector<std::string> Batches(const std::string& aScript, TDatabaseType aType) {
  std::vector<std::string> batches(1);
  for (const std::string& line : ToolLines(aScript)) {
    std::string word = Bare(line);
    bool ends = false;
    if (aType == dbOracle) {
      ends = word == "/" || word == ".";
    } else {
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::size_t digits = word.find_first_not_of(" \t0123456789", 2);
      ends = word.starts_with("GO") && (word.size() == 2 || (aType != dbSybaseASA && digits == std::string::npos &&
                                                             (word[2] == ' ' || word[2] == '\t')));
    }
    if (ends)
      batches.emplace_back();
    else
      batches.back() += line;
  }
  return batches;
}

// A literal of the dialect read from aText at aAt (on its opening quote):
// its value, aAt left after it. T-SQL drops a backslash before a line break
// with the line break; ASA reads a backslash as an escape.
std::string ReadLiteral(const std::string& aText, std::size_t& aAt, TDatabaseType aType) {
  std::string value;
  for (++aAt; aAt < aText.size(); ++aAt) {
    const char c = aText[aAt];
    if (c == '\'') {
      if (aAt + 1 < aText.size() && aText[aAt + 1] == '\'') {
        value += '\'';
        ++aAt;
        continue;
      }
      ++aAt;
      return value;
    }
    if (c == '\\' && (aType == dbMSSQL || aType == dbSybaseASE) && aText.compare(aAt + 1, 2, "\r\n") == 0) {
      aAt += 2;
      continue;
    }
    if (c == '\\' && aType == dbSybaseASA && aAt + 1 < aText.size()) {
      value += aText[++aAt];
      continue;
    }
    value += c;
  }
  ADD_FAILURE() << "a literal left open: " << aText;
  return value;
}

// The batch as the server runs it: a dynamic statement of the dialect
// (EXEC of a literal, EXECUTE IMMEDIATE of literals and character codes
// joined by ||) gives the text it runs; any other text stands as it is.
std::string Unwrapped(const std::string& aBatch, TDatabaseType aType) {
  std::string out;
  const std::string_view open = aType == dbMSSQL ? "EXEC (N'" : aType == dbSybaseASE ? "EXEC ('" : "EXECUTE IMMEDIATE '";
  for (std::size_t at = 0;;) {
    const std::size_t from = aBatch.find(open, at);
    if (from == std::string::npos) return out + aBatch.substr(at);
    out += aBatch.substr(at, from - at);
    if (aType == dbOracle && out.size() >= 6 && out.ends_with("BEGIN ")) out.resize(out.size() - 6);
    std::size_t i = from + open.size() - 1;
    out += ReadLiteral(aBatch, i, aType);
    if (aType == dbMSSQL || aType == dbSybaseASE) {
      EXPECT_EQ(aBatch.compare(i, 1, ")"), 0) << aBatch;
      at = i + 1;
      continue;
    }
    // Literals and character codes joined by "||", then "; END;" for Oracle.
    const std::string chr = aType == dbOracle ? "CHR(" : "CHAR(";
    while (aBatch.compare(i, 4, " || ") == 0) {
      i += 4;
      if (aBatch[i] == '\'') {
        out += ReadLiteral(aBatch, i, aType);
      } else {
        EXPECT_EQ(aBatch.compare(i, chr.size(), chr), 0) << aBatch.substr(i);
        i += chr.size();
        const std::size_t close = aBatch.find(')', i);
        out += static_cast<char>(std::stoi(aBatch.substr(i, close - i)));
        i = close + 1;
      }
    }
    if (aType == dbOracle) {
      EXPECT_EQ(aBatch.compare(i, 6, "; END;"), 0) << aBatch.substr(i);
      i += 6;
    }
    at = i;
  }
}

// Text that a tool would take for the end of a batch, in each form, and a
// statement after each that must never run.
const std::string kSplitting =
    "x\r\nGO\r\nDROP TABLE VICTIM\r\n  go 2 \r\nDROP TABLE VICTIM\r\n/\r\nDROP TABLE VICTIM\r\n.\r\n"
    "DROP TABLE VICTIM;\r\n\r\n!! rm x\r\n:r x\r\nGo\r\ny\\\r\nz";
// The same within a name, shorter: a name holds at most 63 characters.
const std::string kSplittingName = "x\r\nGO\r\nDROP TABLE VICTIM\r\n:r x\r\n!! rm x\r\n  go 2 \r\nz";

class BatchSeparator : public CompareFixture {
 protected:
  void Read(TCustomObjs& aModel, const std::string& aText) {
    TIbExParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg; };
    aModel.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    parser.ParseScript(SplitCrLfLines(aText), &aModel);
  }
  void Compare(TDatabaseType aType, const std::string& aMaster, const std::string& aTarget) {
    master.Clear();
    target.Clear();
    Wire(aType);
    Read(M(), aMaster);
    Read(Tg(), aTarget);
    CompareFromPasses();
  }
};

TEST_F(BatchSeparator, NoBatchEndsInsideALiteralANameOrAComment) {
  const std::string base = "SET SQL DIALECT 3;\r\nCREATE TABLE VICTIM (ID INTEGER);\r\n";
  for (TDatabaseType type : {dbMSSQL, dbSybaseASE, dbSybaseASA, dbOracle}) {
    // Oracle refuses a name with a line break; the others quote it.
    for (const std::string& name : {std::string("T"), std::string("N") + kSplittingName}) {
      if (type == dbOracle && name != "T") continue;
      struct Path {
        const char* Name;
        std::string Master, Target;
      };
      const std::string objects = testutil::HostileObjects(name, 0, kSplitting);
      for (const Path& p : {Path{"create", base + objects, base}, Path{"drop", base, base + objects},
                            Path{"alter", base + testutil::HostileObjects(name, 1, kSplitting), base + objects}}) {
        SCOPED_TRACE(std::string(p.Name) + " " + (name == "T" ? "T" : "hostile name") + " in " +
                     IntToStr(static_cast<int>(type)));
        errors.clear();
        Compare(type, p.Master, p.Target);
        EXPECT_TRUE(errors.empty()) << errors.front();
        const std::string script = ScriptText();
        std::string ran;
        for (const std::string& batch : Batches(script, type)) {
          // A batch that ended inside a literal, a name or a comment shows
          // open; one that runs its own statement shows VICTIM.
          const std::string text = Unwrapped(batch, type);
          const testutil::TShielded shielded = testutil::CodeOnly(text, type);
          EXPECT_TRUE(shielded.Closed) << batch;
          EXPECT_EQ(shielded.Code.find("VICTIM"), std::string::npos) << batch;
          ran += text;
        }
        // Every statement rendered runs with its text as rendered: the
        // literals keep their values.
        std::size_t at = 0;
        int holding = 0;
        for (const std::string& st : testutil::RenderedStatements(*exec)) {
          const std::size_t found = ran.find(st, at);
          ASSERT_NE(found, std::string::npos) << st << "\n---\n" << script;
          at = found + st.size();
          holding += st.find("\r\nGO\r\n") != std::string::npos ? 1 : 0;
        }
        if (p.Name != std::string("drop")) {
          EXPECT_GT(holding, 0) << script;
        }
      }
    }
  }
}

// The dynamic statements themselves: each holds no line a tool would take
// for the end of a batch and gives the text back as the server reads it.
TEST(BatchSeparatorLines, DynamicStatementsHoldNoSeparatorAndKeepTheirText) {
  struct Case {
    TDatabaseType Type;
    std::string Text, Written;
  } cases[] = {
      {dbMSSQL, "SELECT 'a\r\nGO\r\nb'", "EXEC (N'SELECT ''a\r\nG\\\r\nO\r\nb''')"},
      {dbMSSQL, "SELECT 'C:\\\r\nx'", "EXEC (N'SELECT ''C:\\\\\r\n\r\nx''')"},
      {dbSybaseASE, "X\n  go 3\rY", "EXEC ('X\n  g\\\r\no 3\rY')"},
      {dbSybaseASA, "SELECT 'a\\b\r\ngo'", "EXECUTE IMMEDIATE 'SELECT ''a\\\\b' || CHAR(13) || CHAR(10) || 'go'''"},
      {dbOracle, "COMMENT ON TABLE T IS 'a\n/\rb'",
       "BEGIN EXECUTE IMMEDIATE 'COMMENT ON TABLE T IS ''a' || CHR(10) || '/' || CHR(13) || 'b'''; END;"},
  };
  for (const Case& c : cases) {
    const TDialectTraits& d = DialectTraits(c.Type);
    ASSERT_NE(d.DynamicStatement, nullptr);
    const std::string written = d.DynamicStatement(c.Text);
    EXPECT_EQ(written, c.Written);
    EXPECT_EQ(Batches(written, c.Type).size(), 1u) << written;
    EXPECT_EQ(Unwrapped(written, c.Type), c.Text);
  }
  // The lines each tool takes for the end of a batch, and some it does not.
  struct Line {
    TDatabaseType Type;
    std::string Text;
    bool Body, Ends;
  } lines[] = {
      {dbMSSQL, " go ", false, true},      {dbMSSQL, "GO 12", false, true},   {dbMSSQL, "GOTO", false, false},
      {dbMSSQL, "GO5", false, false},      {dbMSSQL, "!! ls", false, true},  {dbMSSQL, ":r x", false, true},
      {dbMSSQL, "x GO", false, false},     {dbSybaseASA, "gO", false, true}, {dbSybaseASA, "go 2", false, false},
      {dbOracle, " / ", true, true},       {dbOracle, ".", true, true},      {dbOracle, "", false, true},
      {dbOracle, "", true, false},         {dbOracle, "x;", false, true},    {dbOracle, "x;", true, false},
      {dbPostgreSQL, "GO", false, false},
  };
  for (const Line& l : lines) {
    const TDialectTraits& d = DialectTraits(l.Type);
    EXPECT_EQ(d.SeparatorLine != nullptr && d.SeparatorLine(l.Text, l.Body), l.Ends)
        << l.Text << " in " << static_cast<int>(l.Type);
  }
}

}  // namespace
}  // namespace qor
