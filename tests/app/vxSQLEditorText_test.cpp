// The rules of the SQL editor and table-data pages that need no display:
// the paste of a source string, the statement history and its settings
// (secrets masked, the file owner-only),
// the field lists and the default SELECT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/base/qorCodec.h"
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

TEST(SQLHistory, PasswordLiteralsAreMasked) {
  struct Case {
    const char* text;
    const char* kept;
  } const cases[] = {
      {"CREATE USER u PASSWORD 'S3cret'", "CREATE USER u PASSWORD '********'"},
      {"alter role r login encrypted password 'it''s'", "alter role r login encrypted password '********'"},
      {"CREATE LOGIN l WITH PASSWORD = N'p;w', CHECK_POLICY = OFF",
       "CREATE LOGIN l WITH PASSWORD = '********', CHECK_POLICY = OFF"},
      {"SET PASSWORD FOR 'u'@'%' = PASSWORD('x\\'y')", "SET PASSWORD FOR 'u'@'%' = PASSWORD('********')"},
      {"CREATE USER 'u'@'h' IDENTIFIED BY 'pw'", "CREATE USER 'u'@'h' IDENTIFIED BY '********'"},
      {"ALTER USER u IDENTIFIED WITH mysql_native_password BY 'pw' PASSWORD EXPIRE",
       "ALTER USER u IDENTIFIED WITH mysql_native_password BY '********' PASSWORD EXPIRE"},
      {"GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '*A4B6'", "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '********'"},
      {"create user scott identified by tiger", "create user scott identified by '********'"},
      {"CREATE USER s IDENTIFIED BY \"Ti ger\" DEFAULT TABLESPACE users",
       "CREATE USER s IDENTIFIED BY '********' DEFAULT TABLESPACE users"},
      {"ALTER USER s IDENTIFIED BY VALUES 'S:ABC'", "ALTER USER s IDENTIFIED BY VALUES '********'"},
      // an open literal is masked to the end
      {"CREATE USER u PASSWORD 'open\r\nstill", "CREATE USER u PASSWORD '********'"},
      // the words inside literals and names, and other uses of them, are no clause
      {"SELECT 'PASSWORD ''x''' FROM t", "SELECT 'PASSWORD ''x''' FROM t"},
      {"SELECT \"password\", `identified` FROM users WHERE password_hash = 'h'",
       "SELECT \"password\", `identified` FROM users WHERE password_hash = 'h'"},
      {"UPDATE t SET password = NULL", "UPDATE t SET password = NULL"},
      {"select 1", "select 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswordLiterals(c.text), c.kept) << c.text;
}

TEST(SQLHistory, ASettingsFileThatHoldsHistoryIsOwnerOnlyAndHoldsNoSecret) {
  testutil::TempDir tmp("sorvane-history");
  const std::string file = tmp.Str() + "/Sorvane.ini";
  std::ofstream(file) << "[Options]\nLanguage=1\n";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  TSQLHistory h;
  h.Add("CREATE USER victim PASSWORD 'TopSecret1'");
  h.Add("select 1");
  {
    TIniSettings store(file);
    h.Save(store);
    ASSERT_TRUE(store.UpdateFile());
  }
  struct stat sb {};
  ASSERT_EQ(::stat(file.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  EXPECT_EQ(bytes.find("TopSecret1"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Language=1"), std::string::npos) << bytes;
  TSQLHistory read;
  read.Load(TIniSettings(file));
  EXPECT_EQ(read.Items(), (std::vector<std::string>{"select 1", "CREATE USER victim PASSWORD '********'"}));

  // A file written before, with history and open to others, is closed even
  // when this run changes nothing in it.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  TIniSettings same(file);
  read.Save(same);
  ASSERT_TRUE(same.UpdateFile());
  ASSERT_EQ(::stat(file.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);

  // A settings file without history keeps the permissions its user gave it.
  const std::string plain = tmp.Str() + "/plain.ini";
  std::ofstream(plain) << "[Options]\n";
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  TIniSettings options(plain);
  TSQLHistory().Save(options);
  options.WriteString("Options", "Language", "2");
  ASSERT_TRUE(options.UpdateFile());
  ASSERT_EQ(::stat(plain.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0644u);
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
