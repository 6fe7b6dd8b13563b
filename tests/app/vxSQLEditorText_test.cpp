// The rules of the SQL editor and table-data pages that need no display:
// the paste of a source string, the statement history and its settings,
// the field lists and the default SELECT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "vxSQLEditorText.h"
#include "vxSettingsIni.h"
#include "vxTableDataPage.h"

using namespace qor;

namespace {

TEST(PasteFromSourceString, QuotedPiecesBecomeLines) {
  struct Case {
    const char* clip;
    const char* text;
  } const cases[] = {
      // two quoted pieces joined by the six characters of a line break
      {"'select a'#$D#$A'from t'", "select a\r\nfrom t"},
      // source lines of a string sum: the apostrophe before the plus stays
      {"'select a' +\n'from t'", "'select a' +\r\nfrom t"},
      {"'select 1'", "select 1"},
      // a lone apostrophe is one character: not a quoted piece
      {"'", "'"},
      {"''", ""},
      {"plain text", "plain text"},
      {"'a'\r\n'b'\r\n", "a\r\nb\r\n"},
      {"x#$D#$Ay", "x\r\ny"},
  };
  for (const Case& c : cases) EXPECT_EQ(PasteFromSourceString(c.clip), c.text) << c.clip;
}

TEST(SQLHistory, TrimmedDuplicatesMoveUpCaseCountsAndTheCapHolds) {
  TSQLHistory h;
  EXPECT_FALSE(h.Add(""));
  EXPECT_TRUE(h.Add("select 1"));
  EXPECT_TRUE(h.Add("select 2"));
  EXPECT_TRUE(h.Add("select 1"));
  EXPECT_EQ(h.Items(), (std::vector<std::string>{"select 1", "select 2"}));
  h.Add("SELECT 1");
  EXPECT_EQ(h.Items().size(), 3u);
  // An item stored with blanks around it is the same statement.
  TSQLHistory padded;
  padded.Add("select 9");
  testutil::TempDir tmp("sorvane-history");
  TIniSettings store(tmp.Str() + "/x.ini");
  store.WriteString(TSQLHistory::kSection, "History0", "  select 9  ");
  padded.Load(store);
  padded.Add("select 9");
  EXPECT_EQ(padded.Items(), (std::vector<std::string>{"  select 9  "}));

  for (int i = 0; i < 105; ++i) h.Add("select " + std::to_string(i) + " from t");
  ASSERT_EQ(h.Items().size(), 100u);
  EXPECT_EQ(h.Items().front(), "select 104 from t");
  EXPECT_EQ(h.Items().back(), "select 5 from t");
}

TEST(SQLHistory, PersistsWholeStatementsInTheSettingsFile) {
  testutil::TempDir tmp("sorvane-history");
  const std::string file = tmp.Str() + "/Sorvane.ini";
  TSQLHistory h;
  for (int i = 0; i < 102; ++i) h.Add("select " + std::to_string(i));
  h.Add("select a,\r\n  b \\ c\nfrom t");
  h.Add("select 50");
  {
    TIniSettings store(file);
    // An older, longer history leaves no stale entries behind.
    for (int i = 0; i < 100; ++i) store.WriteString(TSQLHistory::kSection, "History" + std::to_string(i), "old");
    h.Save(store);
    ASSERT_TRUE(store.UpdateFile());
  }
  TIniSettings again(file);
  TSQLHistory read;
  read.Load(again);
  EXPECT_EQ(read.Items(), h.Items());
  ASSERT_EQ(read.Items().size(), 100u);
  EXPECT_EQ(read.Items()[0], "select 50");
  EXPECT_EQ(read.Items()[1], "select a,\r\n  b \\ c\nfrom t");

  // Fewer items later: the names past them are emptied and read as none.
  TSQLHistory small;
  small.Add("select z");
  small.Save(again);
  ASSERT_TRUE(again.UpdateFile());
  TSQLHistory third;
  third.Load(TIniSettings(file));
  EXPECT_EQ(third.Items(), std::vector<std::string>{"select z"});
}

TEST(TableDataPage, FieldListsAndDefaultSelect) {
  EXPECT_EQ(ParseFieldList(" id , Name,[Order], , x "), (std::vector<std::string>{"ID", "NAME", "[Order]", "X"}));
  EXPECT_EQ(ParseFieldList("\"Mixed\",_under"), (std::vector<std::string>{"\"Mixed\"", "_under"}));
  EXPECT_TRUE(ParseFieldList(" , ,").empty());
  EXPECT_EQ(DefaultSelectSQL("\"T\"", "  ", ""), "select * from \"T\"\r\norder by 1");
  EXPECT_EQ(DefaultSelectSQL("items", " id, name ", "a, b"), "select id, name from items\r\norder by a, b");
  EXPECT_TRUE(TableListSQL(TDatabaseType::dbMSAccess).empty());
  EXPECT_EQ(TableListSQL(TDatabaseType::dbMySQL), std::vector<std::string>{"SHOW TABLES"});
}

}  // namespace
