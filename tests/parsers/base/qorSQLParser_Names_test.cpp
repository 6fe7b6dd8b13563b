// Names longer than the server keeps: every dialect's reader does with them
// what its server does. PostgreSQL cuts a name to 63 bytes on a character
// boundary (the object lives under the cut name), with a warning; MySQL,
// Firebird and Oracle refuse the statement. Both say where the name begins.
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
#include "parsers/asa/qorASAParser.h"
#include "parsers/db2/qorDB2Parser.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "parsers/oracle/qorOracleParser.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {
namespace {

// One parser message cut down to what the cases compare. The fields are filled by position in
// Parse, Line from PosY and Column from PosX, so their order must match that braced list.
struct TMessage {
  TMsgType Type;
  std::string Text;
  int Line, Column;
};

// Plain copies of what a parse left behind. Parser and model are locals of Parse and gone when it
// returns, so nothing in here may point into them.
struct TParsed {
  std::vector<TMessage> Messages;
  std::vector<std::string> Logged;
  std::vector<std::string> Tables, Indexes, Constraints;
};

// The names in list order, which the test of the cut names compares as a whole for tables and
// indexes.
std::vector<std::string> Names(const TCustomObjs::TObjList& aList) {
  std::vector<std::string> out;
  for (int i = 0; i < aList.Count(); ++i) out.push_back(aList.Objects(i)->ObjName());
  return out;
}

// Make is a function and not a parser, so that every Parse starts with a fresh message manager and
// no message of one case is counted in the next.
struct TDialect {
  const char* Name;
  TDatabaseType Type;
  std::function<std::unique_ptr<TCustomSQLParser>()> Make;
};

const TDialect kPG{"PostgreSQL", TDatabaseType::dbPostgreSQL, [] { return std::make_unique<TPGSQLParser>(); }};
const TDialect kMySQL{"MySQL", TDatabaseType::dbMySQL, [] { return std::make_unique<TMySQLParser>(); }};
const TDialect kFirebird{"Firebird", TDatabaseType::dbInterBase, [] { return std::make_unique<TIbExParser>(); }};
const TDialect kOracle{"Oracle", TDatabaseType::dbOracle, [] { return std::make_unique<TOracleParser>(); }};

// Writes the script to a file of its own, reads it with a new parser into a new model and returns
// copies of the results. The server version is set for every dialect; the InterBase 7.5 case
// passes its own and so gets the limit of 31 bytes instead of 63 characters.
TParsed Parse(const TDialect& aDialect, const std::string& aText,
              TIBSQLServerVersionType aIBVersion = TIBSQLServerVersionType::st_Firebird_30) {
  // The number gives each call its own file name, so the check of FileName below can match this
  // call's script alone.
  static int counter = 0;
  const std::filesystem::path file = testutil::ProcessTempDir("sorvane-names") / (std::to_string(++counter) + ".sql");
  // Binary mode keeps the line ends as the case wrote them, on which the expected lines and
  // columns rest. The stream is a temporary: it is closed, and the text written out, at the end of
  // this statement, before ParseFile opens the file.
  std::ofstream(file, std::ios::binary) << aText;
  TObjs model;
  model.SetDatabaseType(aDialect.Type);
  model.IBServerOptions().SQLServerVersion = aIBVersion;
  model.IBServerOptions().SQLDialect = 3;
  std::unique_ptr<TCustomSQLParser> parser = aDialect.Make();
  TParsed out;
  // An error without a handler goes to the message box. The empty handler keeps it away from
  // there; the messages are taken from the manager after the parse.
  parser->OnErrorMessage = [](TObject*, const std::string&) {};
  parser->OnLogNextLine = [&out](TObject*, const std::string& aLine) { out.Logged.push_back(aLine); };
  parser->SetScriptFileName(file.string());
  parser->ParseFile(file.string(), &model);
  for (const auto& m : parser->MsgManager()->Messages()) {
    // Information is left out, so that the cases can count warnings and errors exactly.
    if (m->MsgType == TMsgType::mt_Inf) continue;
    EXPECT_EQ(m->FileName, file.string());
    out.Messages.push_back({m->MsgType, m->Msg, m->PosY, m->PosX});
  }
  std::filesystem::remove(file);
  out.Tables = Names(model.Tbl);
  out.Indexes = Names(model.Idx);
  out.Constraints = Names(model.Ctr);
  return out;
}

// Repeats whole parts, so a character of two bytes is not split: 31 times "\xC3\xA4" gives 62
// bytes. A count of zero gives an empty text.
std::string Repeat(const std::string& aPart, int aCount) {
  std::string s;
  for (int i = 0; i < aCount; ++i) s += aPart;
  return s;
}

// 70 bytes: what an ORM makes of a long class name.
const std::string k70 = Repeat("abcdefghij", 7);
// 40 two-byte characters: 80 bytes, of which 63 end inside the 32nd.
const std::string kUmlauts = Repeat("\xC3\xA4", 40);

// The members after Script have defaults, so a row for a name that is kept can end with its table,
// and no message is then expected.
struct TNameCase {
  const char* Title;
  const TDialect* Dialect;
  std::string Script;
  // The table the model holds (empty: none), the message expected (empty:
  // none), and where the name begins.
  std::string Table = {};
  TMsgType Type = TMsgType::mt_Wrn;
  std::string Message = {};
  int Line = 0, Column = 0;
  TIBSQLServerVersionType IBVersion = TIBSQLServerVersionType::st_Firebird_30;
};

// Each limit is tried from both sides where the rows have a pair, such as 64 and 65 characters for
// MySQL. Lines and columns count from one: behind "CREATE TABLE " a name begins in column 14, and
// a quoted one begins at its opening quote.
TEST(LongNames, EachDialectDoesWhatItsServerDoes) {
  // Six full runs of ten letters and then "abc", 63 of the 70 bytes.
  const std::string pg63 = k70.substr(0, 63);
  const std::string my65 = Repeat("m", 65), my64 = Repeat("m", 64);
  // The column of a dotted name differs by dialect. PostgreSQL's warning points at the part that
  // is too long, column 21 behind "public.", while Oracle's error points at the start of the whole
  // name, column 14, where "HR" stands. The two-byte name is cut to 31 characters, 62 bytes, since
  // the 63rd byte would be half of the next one.
  const TNameCase cases[] = {
      {"PostgreSQL cuts an unquoted name to 63 bytes", &kPG, "\nCREATE TABLE " + k70 + " (id integer);\n", pg63,
       TMsgType::mt_Wrn, "Identifier \"" + k70 + "\" will be truncated to \"" + pg63 + "\"", 2, 14},
      {"PostgreSQL cuts a quoted name on a character boundary", &kPG,
       "CREATE TABLE public.\"" + kUmlauts + "\" (id integer);\n", Repeat("\xC3\xA4", 31), TMsgType::mt_Wrn,
       "Identifier \"" + kUmlauts + "\" will be truncated to \"" + Repeat("\xC3\xA4", 31) + "\"", 1, 21},
      {"PostgreSQL keeps a name of 63 bytes", &kPG, "CREATE TABLE " + pg63 + " (id integer);\n", pg63},
      {"MySQL refuses a name of 65 characters", &kMySQL, "CREATE TABLE t (id int);\nCREATE TABLE `" + my65 +
       "` (id int);\n", "t", TMsgType::mt_Err, "Identifier name '" + my65 + "' is too long (at most 64 characters)",
       2, 14},
      {"MySQL refuses a column name of 65 characters", &kMySQL, "CREATE TABLE t (id int,\n  " + my65 + " int);\n",
       "t", TMsgType::mt_Err, "Identifier name '" + my65 + "' is too long (at most 64 characters)", 2, 3},
      {"MySQL refuses an index name of 65 characters", &kMySQL, "CREATE TABLE t (id int, KEY " + my65 + " (id));\n",
       "t", TMsgType::mt_Err, "Identifier name '" + my65 + "' is too long (at most 64 characters)", 1, 29},
      {"MySQL refuses a constraint name of 65 characters", &kMySQL,
       "CREATE TABLE t (id int);\nALTER TABLE t ADD CONSTRAINT " + my65 + " UNIQUE (id);\n", "t", TMsgType::mt_Err,
       "Identifier name '" + my65 + "' is too long (at most 64 characters)", 2, 30},
      {"MySQL counts characters, not bytes", &kMySQL, "CREATE TABLE `" + Repeat("\xC3\xA4", 64) + "` (id int);\n",
       Repeat("\xC3\xA4", 64)},
      {"MySQL keeps a name of 64 characters", &kMySQL, "CREATE TABLE " + my64 + " (id int);\n", my64},
      {"MySQL lets an alias be longer", &kMySQL,
       "CREATE TABLE t (id int);\nCREATE VIEW v AS SELECT id AS " + my65 + " FROM (SELECT id FROM t) AS " + my65 +
           ";\n",
       "t"},
      {"Firebird reads the names of every version: 63 characters", &kFirebird,
       "CREATE TABLE " + Repeat("F", 63) + " (ID INTEGER);\n", Repeat("F", 63)},
      {"Firebird refuses a name beyond 63 characters", &kFirebird,
       "CREATE TABLE T (ID INTEGER);\nCREATE TABLE T2 (ID INTEGER, " + Repeat("F", 64) + " INTEGER);\n", "T",
       TMsgType::mt_Err, "Name longer than database column size: \"" + Repeat("F", 64) + "\" (at most 63 characters)", 2,
       30},
      {"InterBase 7.5 refuses a name of 32 bytes", &kFirebird, "CREATE TABLE " + Repeat("I", 32) + " (ID INTEGER);\n",
       "", TMsgType::mt_Err, "Name longer than database column size: \"" + Repeat("I", 32) + "\" (at most 31 bytes)", 1,
       14, TIBSQLServerVersionType::st_InterBase_75},
      {"Oracle keeps 128 bytes", &kOracle, "CREATE TABLE " + Repeat("O", 128) + " (ID NUMBER);\n", Repeat("O", 128)},
      {"Oracle refuses a part of a dotted name beyond 128 bytes", &kOracle,
       "CREATE TABLE HR.\"" + Repeat("o", 129) + "\" (ID NUMBER);\n", "", TMsgType::mt_Err,
       "ORA-00972: identifier is too long: \"" + Repeat("o", 129) + "\" (at most 128 bytes)", 1, 14},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(std::string(c.Dialect->Name) + ": " + c.Title);
    const TParsed got = Parse(*c.Dialect, c.Script, c.IBVersion);
    // The table is looked up among all that were read, since a refused statement leaves the tables
    // of the statements before it in the model.
    if (!c.Table.empty()) {
      EXPECT_NE(std::find(got.Tables.begin(), got.Tables.end(), c.Table), got.Tables.end());
    }
    if (c.Message.empty()) {
      // The text behind the check is evaluated on failure alone, when the list has a first
      // message, so front() is not called on an empty list.
      EXPECT_TRUE(got.Messages.empty()) << got.Messages.front().Text;
      continue;
    }
    // Here a failure can also mean no message at all, hence the test before front(). The check
    // lets the loop go on, and the next line leaves just this case, so the remaining dialects are
    // still tried.
    EXPECT_EQ(got.Messages.size(), 1u) << (got.Messages.empty() ? "" : got.Messages.front().Text);
    if (got.Messages.size() != 1) continue;
    const TMessage& m = got.Messages.front();
    EXPECT_EQ(m.Type, c.Type);
    EXPECT_EQ(m.Text, c.Message);
    EXPECT_EQ(m.Line, c.Line);
    EXPECT_EQ(m.Column, c.Column);
    // A cut name reaches the log too, with its place in the script.
    if (c.Type == TMsgType::mt_Wrn) {
      bool logged = false;
      // The log counts the position one higher than the message does: a name in column 14 is
      // logged with "Pos:15". The text and the place are searched in the same line, so two
      // different lines cannot satisfy the check together.
      for (const std::string& l : got.Logged)
        logged |= l.starts_with("Warning: " + c.Message) &&
                  l.find("Line:" + std::to_string(c.Line) + " Pos:" + std::to_string(c.Column + 1)) != std::string::npos;
      EXPECT_TRUE(logged);
    }
  }
}

// With 79 bytes for the table and the index and 82 for the key, the cut takes off the endings too:
// the index keeps "ix_" and 60 bytes of the long part and loses "_email". Each later reference
// must be cut the same way to find its object.
TEST(LongNames, PostgreSQLFilesIndexesAndConstraintsUnderTheirCutNames) {
  // The names an ORM makes of a long table and column: the index and the
  // foreign key live on the server under their first 63 bytes, and are
  // found under them by the names that refer to them.
  const std::string table = "customer_" + k70, index = "ix_" + k70 + "_email", fk = "fk_" + k70 + "_customer";
  const TParsed got = Parse(kPG, "CREATE TABLE " + table + " (id integer PRIMARY KEY, email text);\n"
                                 "CREATE TABLE orders (id integer, customer_id integer);\n"
                                 "CREATE INDEX " + index + " ON " + table + " (email);\n"
                                 "ALTER TABLE ONLY orders ADD CONSTRAINT " + fk + " FOREIGN KEY (customer_id) "
                                 "REFERENCES " + table + " (id);\n"
                                 "COMMENT ON INDEX " + index + " IS 'by mail';\n");
  // The whole lists are compared, so a second table made from a reference that was not found would
  // show here.
  EXPECT_EQ(got.Tables, (std::vector<std::string>{table.substr(0, 63), "orders"}));
  EXPECT_EQ(got.Indexes, (std::vector<std::string>{index.substr(0, 63)}));
  bool fkFound = false;
  // The constraints are searched and not compared as a list, because the script also declares a
  // primary key.
  for (const std::string& c : got.Constraints) fkFound |= c == fk.substr(0, 63);
  EXPECT_TRUE(fkFound);
  int warnings = 0;
  for (const TMessage& m : got.Messages) {
    // A reference that fails to find its object under the cut name would show as an error among
    // the messages, and its text is printed.
    EXPECT_EQ(m.Type, TMsgType::mt_Wrn) << m.Text;
    ++warnings;
  }
  // Each name where it is written: the table thrice, the index twice, the key once.
  EXPECT_EQ(warnings, 6);
}

// What continues a name besides ASCII letters, digits and "_" is the
// dialect's own: "#" for temporary tables and "@" for variables where the
// servers have them, "$" everywhere; no other byte.
TEST(NameCharacters, EachDialectContinuesANameWithItsOwn) {
  // Own holds the characters a dialect adds to letters, digits and "_". The parsers are made
  // through their common base, as the test needs no more than IsIdentChar and the database type.
  const struct {
    std::function<std::unique_ptr<TCustomParser>()> Make;
    std::string_view Own;
  } cases[] = {
      {[] { return std::make_unique<TIbExParser>(); }, "$"},
      {[] { return std::make_unique<TPGSQLParser>(); }, "$"},
      {[] { return std::make_unique<TMySQLParser>(); }, "$"},
      {[] { return std::make_unique<TDB2Parser>(); }, "$"},
      {[] { return std::make_unique<TOracleParser>(); }, "$#"},
      {[] { return std::make_unique<TMSSQLParser>(); }, "$#@"},
      {[] { return std::make_unique<TASAParser>(); }, "$#@"},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TCustomParser> p = c.Make();
    SCOPED_TRACE(static_cast<int>(p->DatabaseType()));
    // The range runs past 255 on purpose, to cover characters that do not fit in one byte.
    for (char32_t ch = 0; ch < 300; ++ch) {
      const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
      // The test for ASCII must come before the cast. Cut to one byte, 291 would become "#" and
      // 292 would become "$", and the expectation would wrongly allow them.
      EXPECT_EQ(p->IsIdentChar(ch), plain || (ch < 128 && c.Own.find(static_cast<char>(ch)) != std::string_view::npos))
          << static_cast<int>(ch);
    }
  }
}

}  // namespace
}  // namespace qor
