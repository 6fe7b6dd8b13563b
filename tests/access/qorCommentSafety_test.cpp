// Names and texts from the input that reach the update script: whatever
// they hold, the script says exactly the statements that were rendered.
// Every object kind is dropped, created and altered under hostile names;
// the InterBase/Firebird script is read back by its own parser, and the
// scripts of the other dialects are scanned for any hostile text that stands
// outside a comment, a quoted name or a string.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "ScriptShield.h"
#include "qorCompareFixture.h"
#include "parsers/ib/qorIBExParser.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/dialects/qorResWords.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

using enum TDatabaseType;

// Each holds VICTIM, so that any of its text outside a comment, a quoted
// name or a string shows.
const std::vector<std::string> kHostile = {
    "E*/DROP TABLE VICTIM;/*",
    "/*VICTIM",
    "VICTIM*/",
    "--VICTIM",
    "L\r\nDROP TABLE VICTIM;\r\n",
    "L\nVICTIM",
    "Q\"VICTIM",
    "Q'VICTIM",
    "S;DROP TABLE VICTIM;",
    "SET TERM ^ ;VICTIM",
    "^VICTIM^",
    "B`]VICTIM[",
    // A backslash escapes nothing in a MySQL back-quoted name.
    "N`,\\`,VICTIM",
    "<L>\r\n\"VICTIM",
};

const std::string kBase = "SET SQL DIALECT 3;\nCREATE TABLE VICTIM (ID INTEGER);\n";

// The drop, create and alteration of every kind under the name h.
struct TPath {
  const char* Path;
  std::string Master, Target;
};
std::vector<TPath> Paths(const std::string& h) {
  const std::string objects = testutil::HostileObjects(h, 0);
  return {{"drop", kBase, kBase + objects},
          {"create", kBase + objects, kBase},
          {"alter", kBase + testutil::HostileObjects(h, 1), kBase + objects}};
}

class CommentSafety : public CompareFixture {
 protected:
  void Read(TCustomObjs& aModel, const std::string& aText) {
    TIbExParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg; };
    aModel.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    parser.ParseScript(SplitLines(aText), &aModel);
  }
  // Both models read from their scripts, ready to be compared for aType.
  void CompareOnly(TDatabaseType aType, const std::string& aMaster, const std::string& aTarget) {
    master.Clear();
    target.Clear();
    Wire(aType);
    Read(M(), aMaster);
    Read(Tg(), aTarget);
    cmp.IBCompareOptions().GenerateCOMMIT = true;
  }
  void Compare(TDatabaseType aType, const std::string& aMaster, const std::string& aTarget) {
    CompareOnly(aType, aMaster, aTarget);
    CompareFromPasses();
  }
  // The statements the script holds, as InterBase/Firebird's parser reads them.
  std::vector<std::string> ReadBack(const std::string& aScript) {
    TIbExParser parser;
    TObjs model;
    model.SetDatabaseType(dbInterBase);
    model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    std::vector<std::string> texts;
    parser.OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                                TDbOperation, const std::string&, TObject*&) { texts.push_back(Trim(aText)); };
    parser.OnErrorMessage = [&](TObject*, const std::string& aMsg) { ADD_FAILURE() << aMsg << aScript; };
    parser.ParseScript(SplitLines(aScript), &model);
    return texts;
  }
  std::vector<std::string> Rendered() const { return testutil::RenderedStatements(*exec); }
};

TEST(CommentText, NothingEndsAGeneratedComment) {
  struct Case {
    std::string Text, Block, Line;
  } cases[] = {
      {"plain", "/* plain */", "-- plain"},
      {"E*/DROP TABLE V;/*", "/* E* /DROP TABLE V;/ * */", "-- E*/DROP TABLE V;/*"},
      {"*/*/", "/* * / * / */", "-- */*/"},
      {"a/**/b", "/* a/ ** /b */", "-- a/**/b"},
      {"x*", "/* x* */", "-- x*"},
      {"a\r\nDROP TABLE V;\nb\rc", "/* a\r\nDROP TABLE V;\nb\rc */", "-- a\r\n-- DROP TABLE V;\n-- b\r-- c"},
      {"", "/*  */", "-- "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockComment(c.Text), c.Block) << c.Text;
    EXPECT_EQ(LineComment(c.Text), c.Line) << c.Text;
  }
  EXPECT_EQ(LineComment("a\nb", "% "), "% a\n% b");
}

// Drop, create and alteration of every kind under each hostile name: the
// script read back holds exactly the statements rendered, and VICTIM is
// never dropped.
TEST_F(CommentSafety, InterBaseScriptReadsBackAsRendered) {
  for (const std::string& h : kHostile) {
    for (const TPath& p : Paths(h)) {
      SCOPED_TRACE(std::string(p.Path) + " " + h);
      Compare(dbInterBase, p.Master, p.Target);
      const std::string script = ScriptText();
      const std::vector<std::string> read = ReadBack(script);
      EXPECT_TRUE(testutil::ReadAsRendered(read, Rendered())) << script;
      EXPECT_GE(read.size(), 10u) << script;
      const testutil::TShielded shielded = testutil::CodeOnly(script, dbInterBase);
      EXPECT_TRUE(shielded.Closed) << script;
      EXPECT_EQ(shielded.Code.find("VICTIM"), std::string::npos) << script;
    }
  }
}

// The same objects rendered for every other dialect: no hostile text stands
// where the server would run it. A name that the dialect cannot write
// safely (Oracle: a double quote or a line break) stops the comparison with
// an error that names it.
TEST_F(CommentSafety, EveryDialectKeepsHostileTextShielded) {
  for (TDatabaseType type : {dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE}) {
    for (const std::string& h : kHostile) {
      const bool refused = type == dbOracle && h.find_first_of("\"\r\n") != std::string::npos;
      for (const TPath& p : Paths(h)) {
        SCOPED_TRACE(std::string(p.Path) + " " + h + " in " + IntToStr(static_cast<int>(type)));
        errors.clear();
        if (refused) {
          CompareOnly(type, p.Master, p.Target);
          EXPECT_FALSE(cmp.CompareDatabases());
          ASSERT_EQ(errors.size(), 1u);
          EXPECT_NE(errors[0].find("VICTIM"), std::string::npos) << errors[0];
          EXPECT_NE(errors[0].find("cannot be written for Oracle"), std::string::npos) << errors[0];
          continue;
        }
        Compare(type, p.Master, p.Target);
        const std::string script = ScriptText();
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(testutil::CommentsEndWhereMade(*exec)) << script;
        const testutil::TShielded shielded = testutil::CodeOnly(script, type);
        EXPECT_TRUE(shielded.Closed) << script;
        const std::size_t at = shielded.Code.find("VICTIM");
        EXPECT_EQ(at, std::string::npos) << script.substr(at < 60 ? 0 : at - 60, 120);
      }
    }
  }
}

// Names that stand bare stay bare where a dialect writes names as stored or
// never delimited them, and the parser's placeholders stay bare in MS SQL
// Server; any other name is delimited in the dialect's own form.
TEST(NameQuoting, OnlyNamesThatCannotStandBareAreDelimited) {
  struct Case {
    TDatabaseType Type;
    std::string Name, Written;
  } cases[] = {
      {dbSybaseASE, "ORDERS", "ORDERS"},
      {dbSybaseASE, "dbo.#tmp_1$@", "dbo.#tmp_1$@"},
      {dbSybaseASE, "select", "[select]"},
      {dbSybaseASE, "Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e"},
      {dbSybaseASE, "order details", "[order details]"},
      {dbSybaseASE, "A\"B;--", "[A\"B;--]"},
      {dbSybaseASE, "L\r\nDROP TABLE V", "[L\r\nDROP TABLE V]"},
      {dbMSSQL, "<Label:>", "<Label:>"},
      {dbMSSQL, "<*=>", "<*=>"},
      {dbMSSQL, "<x>\r\nDROP TABLE V", "[<x>\r\nDROP TABLE V]"},
      {dbMSSQL, "<\"]", "[<\"]]]"},
      {dbOracle, "ORDERS", "ORDERS"},
      {dbOracle, "a'b", "\"a'b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteIdentFor(c.Name, c.Type), c.Written) << c.Name;
}

// Oracle cannot hold a double quote or a line break in a name: while a
// script is written that is an error; elsewhere (a caption) the name comes
// out inert.
TEST(NameQuoting, OracleRefusesWhatItCannotHoldOnlyWhileWritingAScript) {
  EXPECT_EQ(QuoteIdentFor("Q\"V", dbOracle), "\"Q\"\"V\"");
  const TStrictNames strict;
  EXPECT_THROW(QuoteIdentFor("Q\"V", dbOracle), std::invalid_argument);
  EXPECT_THROW(QuoteIdentFor("L\nV", dbOracle), std::invalid_argument);
  EXPECT_EQ(QuoteIdentFor("Q'V", dbOracle), "\"Q'V\"");
}

}  // namespace
}  // namespace qor
