// Line breaks inside quoted names and literals keep their bytes, however the
// script ends its lines: the reader makes the breaks between tokens CR LF,
// and a name, a description, a default and the statement's text give back
// what stood between the quotes. Read from a file (in order, or a large one
// in stretches on several threads) and from lines, in every dialect's
// quoting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "parsers/oracle/qorOracleParser.h"
#include "parsers/pg/qorPGSQLParser.h"
#include "model/runtime/qorSplitRun.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

using enum TDatabaseType;

// What a model holds of its tables: each table's name, description and its
// first column's default, one line a table ("|" between them, "#" after
// them), in the order of their names.
std::string Tables(const TObjs& aModel) {
  std::vector<std::string> lines;
  for (int i = 0; i < aModel.Tbl.Count(); ++i) {
    const TTblData* t = aModel.Tbl[i];
    lines.push_back(t->ObjName() + "|" + t->Description() + "|" + (t->Flds.Count() > 0 ? t->Flds[0]->DefValue() : ""));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "#";
  return out;
}

struct TRead {
  std::string Tables;
  std::vector<std::string> Statements, Errors;
};

std::unique_ptr<TCustomSQLParser> MakeParser(TDatabaseType aType) {
  switch (aType) {
    case dbPostgreSQL: return std::make_unique<TPGSQLParser>(nullptr);
    case dbMySQL: return std::make_unique<TMySQLParser>(nullptr);
    case dbMSSQL: return std::make_unique<TMSSQLParser>(nullptr);
    case dbOracle: return std::make_unique<TOracleParser>(nullptr);
    default: return std::make_unique<TIbExParser>();
  }
}

// The script read by the dialect's parser from a file, or from its lines
// (cut at CR LF only, as the executor cuts a script it loads).
TRead Read(TDatabaseType aType, const std::string& aScript, bool aFromFile) {
  TObjs model;
  model.SetDatabaseType(aType);
  std::unique_ptr<TCustomSQLParser> parser = MakeParser(aType);
  TRead read;
  parser->OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                               TDbOperation, const std::string&, TObject*&) { read.Statements.push_back(aText); };
  parser->OnErrorMessage = [&](TObject*, const std::string& aMsg) { read.Errors.push_back(aMsg); };
  if (aFromFile) {
    const auto dir = testutil::ProcessTempDir("quoted-line-ends");
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "script.sql").generic_string();
    std::ofstream(file, std::ios::binary) << aScript;
    parser->SetScriptFileName(file);
    parser->ParseFile(file, &model);
  } else {
    parser->ParseScript(SplitCrLfLines(aScript), &model);
  }
  read.Tables = Tables(model);
  return read;
}

// The script with its line ends between statements made aEnd.
std::string WithLineEnds(std::string aScript, const std::string& aEnd) { return ReplaceAll(std::move(aScript), "<EOL>", aEnd); }

TEST(QuotedLineEnds, NamesAndLiteralsKeepTheirBytesInEveryDialect) {
  struct Case {
    TDatabaseType Type;
    std::string Script, Tables;
  } cases[] = {
      {dbInterBase,
       "SET SQL DIALECT 3;<EOL>CREATE TABLE \"a\r\nb\" (S VARCHAR(9) DEFAULT 'p\nq');<EOL>CREATE TABLE \"a\nb\" (S INTEGER);<EOL>"
       "CREATE TABLE \"x\ry\" (S INTEGER,<EOL>  T INTEGER);<EOL>COMMENT ON TABLE \"a\nb\" IS 'd\ne\r\nf\rg';<EOL>",
       "a\nb|d\ne\r\nf\rg|#a\r\nb||'p\nq'#x\ry||#"},
      // A name that is no ASCII: the text is decoded before its breaks are made CR LF.
      {dbInterBase, "SET SQL DIALECT 3;<EOL>CREATE TABLE \"\xC3\xA9\nb\" (S VARCHAR(9) DEFAULT '\xC3\xA9\rq');<EOL>",
       "\xC3\xA9\nb||'\xC3\xA9\rq'#"},
      {dbPostgreSQL,
       "CREATE TABLE public.\"a\nb\" (s text DEFAULT 'p\r\nq'<EOL>);<EOL>"
       "COMMENT ON TABLE public.\"a\nb\" IS 'x\ny';<EOL>",
       "a\nb|x\ny|'p\r\nq'#"},
      {dbMySQL, "CREATE TABLE `a\nb` (s varchar(9) DEFAULT 'p\nq'<EOL>) COMMENT='x\ry';<EOL>", "a\nb|x\ry|'p\nq'#"},
      {dbMSSQL, "CREATE TABLE [A\nB] (s int,<EOL>t int)<EOL>GO<EOL>CREATE TABLE [C\rD] (s int)<EOL>GO<EOL>",
       "A\nB||#C\rD||#"},
      {dbOracle, "CREATE TABLE \"a\nb\" (s VARCHAR2(9),<EOL>t NUMBER)<EOL>/<EOL>", "a\nb||#"},
  };
  for (const Case& c : cases) {
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
      for (bool fromFile : {true, false}) {
        const std::string script = WithLineEnds(c.Script, eol);
        SCOPED_TRACE(script + (fromFile ? " from a file" : " from lines"));
        const TRead read = Read(c.Type, script, fromFile);
        EXPECT_TRUE(read.Errors.empty()) << read.Errors.front();
        EXPECT_EQ(read.Tables, c.Tables);
        // The statements' texts keep the quoted bytes too: an executor that
        // loads the script (as lines) sends what stands between the quotes.
        if (fromFile) continue;
        const std::string first = c.Tables.substr(0, c.Tables.find('|'));
        bool found = false;
        for (const std::string& st : read.Statements) found = found || st.find(first) != std::string::npos;
        EXPECT_TRUE(found) << first;
      }
    }
  }
}

// A large script is read in stretches on several threads, where the
// processors are there for it; the stretches are cut inside quoted names,
// also between the CR and the LF of one break.
TEST(QuotedLineEnds, AStretchCutInsideAQuotedNameKeepsItsBytes) {
  if (UsableProcessors() < 4) GTEST_SKIP() << "the stretches are read on further threads only with four processors";
  // Tables whose names hold each form of break, one line each, then a
  // comment that makes the file kSize bytes long; three stretches.
  constexpr std::size_t kSize = 6'000'000;
  std::string script;
  std::vector<std::string> names;
  const char* const forms[] = {"\r\n", "\n", "\r"};
  for (int i = 0; script.size() < kSize - 100'000; ++i) {
    const std::string name = "T" + std::to_string(i) + forms[i % 3] + "x";
    script += "CREATE TABLE \"" + name + "\" (A INTEGER);\n";
    names.push_back(name + "||");
  }
  // The first stretch ends between the CR and the LF of a name's break.
  const std::size_t cut = kSize / 3;
  const std::size_t cr = script.rfind("\r\n", cut - 2);
  ASSERT_NE(cr, std::string::npos);
  // Blanks before the table that holds it move the CR onto the cut's last byte.
  const std::size_t line = script.rfind('\n', script.rfind("CREATE", cr)) + 1;
  script.insert(line, cut - 1 - cr, ' ');
  ASSERT_EQ(script.substr(cut - 1, 2), "\r\n");
  script += "/*" + std::string(kSize - script.size() - 4, '-') + "*/";
  ASSERT_EQ(script.size(), kSize);
  const TRead read = Read(dbInterBase, script, true);
  EXPECT_TRUE(read.Errors.empty()) << read.Errors.front();
  std::sort(names.begin(), names.end());
  std::string want;
  for (const std::string& n : names) want += n + "#";
  const auto differ = std::mismatch(want.begin(), want.end(), read.Tables.begin(), read.Tables.end());
  EXPECT_TRUE(read.Tables == want) << "the tables read differ at "
                                   << want.substr(static_cast<std::size_t>(differ.first - want.begin()), 40);
}

}  // namespace
}  // namespace qor
