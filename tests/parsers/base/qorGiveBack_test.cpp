// The text a parser has passed is given back as it reads on: a script read
// so, statement after statement given back, gives what reading it whole
// gives, object by object and message by message (with its file, line and
// column), read in order or ahead on further threads. In a build with
// assertions the text given back is out of reach: a reader that looks back
// into it faults here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "parsers/asa/qorASAParser.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/db2/qorDB2Parser.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "parsers/oracle/qorOracleParser.h"
#include "parsers/pg/qorPGSQLParser.h"
#include "schema_gen.h"

namespace qor {
namespace {

// While the object lives, every text is held whole in the heap, or mapped
// and given back as soon as a statement has passed a byte of it (a build
// may give back text by default).
class TGiveBack {
 public:
  explicit TGiveBack(bool aEverything) : fSaved(TScriptBuffer::GiveBackSettings()) {
    using TSettings = TScriptBuffer::TGiveBackSettings;
    constexpr std::size_t kNever = SIZE_MAX;
    TScriptBuffer::GiveBackSettings() = aEverything ? TSettings{.Step = 1, .Margin = 0, .MapFrom = 0}
                                                    : TSettings{.Step = kNever, .Margin = 0, .MapFrom = kNever};
  }
  ~TGiveBack() { TScriptBuffer::GiveBackSettings() = fSaved; }
  TGiveBack(const TGiveBack&) = delete;
  TGiveBack& operator=(const TGiveBack&) = delete;

 private:
  TScriptBuffer::TGiveBackSettings fSaved;
};

// What a read leaves: the model's objects as their definitions, the
// messages with their places and the statements reported with their texts;
// how much text the read gave back.
struct TReadResult {
  std::vector<std::string> Objects, Messages, Statements;
  std::size_t GivenBack = 0;
};

std::string WriteScript(const std::string& aText, const std::string& aName) {
  const auto dir = testutil::ProcessTempDir("GiveBack") /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  const std::string file = (dir / aName).generic_string();
  std::ofstream(file, std::ios::binary) << aText;
  return file;
}

TReadResult ReadWith(TCustomSQLParser& aParser, TDatabaseType aType, const std::string& aFile) {
  TReadResult r;
  TObjs model;
  model.SetDatabaseType(aType);
  aParser.OnErrorMessage = [](TObject*, const std::string&) {};
  aParser.OnAddStatement = [&r](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject, TDbOperation, const std::string&, TObject*&) {
    r.Statements.push_back(std::to_string(static_cast<int>(aTyp)) + " " + aObjName + ": " + aText);
  };
  aParser.SetScriptFileName(aFile);
  aParser.ParseFile(aFile, &model);
  r.GivenBack = aParser.TextGivenBack();
  for (const auto& m : aParser.MsgManager()->Messages())
    r.Messages.push_back(std::to_string(static_cast<int>(m->MsgType)) + " " + m->FileName + " " +
                         std::to_string(m->PosY) + ":" + std::to_string(m->PosX) + " " + m->Msg);
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&model.Sch, &model.Dmn, &model.Gnr, &model.Tbl, &model.Ctr,
                                                            &model.Idx, &model.Viw, &model.Prc, &model.Trg, &model.Gnt})
    for (auto& entry : *list) r.Objects.push_back(entry.Name + ": " + entry.Obj->CreateDef());
  return r;
}

// A parser of each dialect but InterBase's (which reads ahead on threads),
// new for each read.
template <class TParser>
TReadResult ReadWithNew(TDatabaseType aType, const std::string& aFile) {
  TParser parser;
  return ReadWith(parser, aType, aFile);
}

struct TDialectReader {
  std::string_view Dialect;
  TDatabaseType Type;
  TReadResult (*Read)(TDatabaseType, const std::string&);
};
constexpr TDialectReader kReaders[] = {
    {"pg", TDatabaseType::dbPostgreSQL, &ReadWithNew<TPGSQLParser>},
    {"mysql", TDatabaseType::dbMySQL, &ReadWithNew<TMySQLParser>},
    {"mssql", TDatabaseType::dbMSSQL, &ReadWithNew<TMSSQLParser>},
    {"ase", TDatabaseType::dbSybaseASE, &ReadWithNew<TASEParser>},
    {"oracle", TDatabaseType::dbOracle, &ReadWithNew<TOracleParser>},
    {"db2", TDatabaseType::dbDB2, &ReadWithNew<TDB2Parser>},
    {"asa", TDatabaseType::dbSybaseASA, &ReadWithNew<TASAParser>}};

TReadResult Read(bool aGiveBack, const std::string& aDialect, const std::string& aFile,
                 const TIbAheadSettings& aAhead = {}) {
  const TGiveBack giveBack(aGiveBack);
  for (const TDialectReader& reader : kReaders)
    if (reader.Dialect == aDialect) return reader.Read(reader.Type, aFile);
  TIbExParser parser;
  parser.AheadSettings = aAhead;
  return ReadWith(parser, TDatabaseType::dbInterBase, aFile);
}

// aAhead reads ahead on threads: how much text is given back then depends
// on how far the threads have come (nothing below where they read).
void ExpectSameRead(const std::string& aDialect, const std::string& aText, const TIbAheadSettings* aAhead = nullptr) {
  const std::string file = WriteScript(aText, aDialect + ".sql");
  const TIbAheadSettings ahead = aAhead ? *aAhead : TIbAheadSettings{.Threads = 0};
  const TReadResult whole = Read(false, aDialect, file, ahead);
  const TReadResult passed = Read(true, aDialect, file, ahead);
  if (!aAhead) {
    EXPECT_GT(passed.GivenBack, aText.size() / 2);
  }
  EXPECT_EQ(passed.Objects, whole.Objects);
  EXPECT_EQ(passed.Messages, whole.Messages);
  EXPECT_EQ(passed.Statements, whole.Statements);
  EXPECT_FALSE(whole.Objects.empty());
}

// aText ends with aTail, whose first line has an error: read given back
// statement after statement it reads as read whole, the error in its place.
// Returns what the read whole gave.
TReadResult ExpectSameLateError(const std::string& aDialect, const std::string& aText, std::string_view aTail,
                                const std::string& aFileName) {
  const std::string file = WriteScript(aText, aFileName);
  const TReadResult whole = Read(false, aDialect, file);
  EXPECT_FALSE(whole.Messages.empty());
  if (whole.Messages.empty()) return whole;
  const std::size_t tailLine = std::count(aText.begin(), aText.end() - aTail.size(), '\n') + 1;
  EXPECT_NE(whole.Messages.front().find(file + " " + std::to_string(tailLine) + ":"), std::string::npos)
      << whole.Messages.front();
  const TReadResult passed = Read(true, aDialect, file);
  EXPECT_GT(passed.GivenBack, aText.size() / 2);
  EXPECT_EQ(passed.Messages, whole.Messages);
  EXPECT_EQ(passed.Objects, whole.Objects);
  EXPECT_EQ(passed.Statements, whole.Statements);
  return whole;
}

TEST(GiveBackTest, GeneratedSchemasReadAlikeGivenBackStatementAfterStatement) {
  // As each dialect's own tool writes a schema: keys and indexes after the
  // tables, routines, views, comments and grants.
  for (const char* dialect : {"pg", "mysql", "ib", "mssql", "oracle", "db2", "asa"}) {
    SCOPED_TRACE(dialect);
    ExpectSameRead(dialect, bench::GenerateDialectPair(dialect, 40, 3).Master);
  }
}

TEST(GiveBackTest, StatementsReadAheadOnThreadsReadAlikeGivenBack) {
  // Every statement read ahead and taken over, or some passed by the loop
  // before a thread came to them: the threads read only text not given back.
  const std::string script = bench::GenerateFirebirdPair(60, 7).Master;
  for (const TIbAheadSettings settings :
       {TIbAheadSettings{.Threads = 3, .Batch = 1, .MinTextSize = 0, .WaitForAll = true},
        TIbAheadSettings{.Threads = 2, .Batch = 2, .MinTextSize = 0}}) {
    SCOPED_TRACE("threads " + std::to_string(settings.Threads) + ", batch " + std::to_string(settings.Batch));
    ExpectSameRead("ib", script, &settings);
  }
}

TEST(GiveBackTest, ErrorsLateInTheTextKeepTheirFileLineAndColumn) {
  // Many statements before the error, whose statement starts on the line
  // of a long one before it: its column counts from that line's start.
  // A batch of the T-SQL dialects (and a statement of ASA's reload
  // scripts) ends at its GO line.
  struct TCase {
    const char* Dialect;
    const char* Type;
    const char* TableEnd;
    const char* End;
  };
  const std::vector<TCase> cases = {
      {"pg", "INTEGER", "", ";\n"},  {"mysql", "INT", " ENGINE=InnoDB", ";\n"},
      {"ib", "INTEGER", "", ";\n"},  {"mssql", "INT", "", "\nGO\n"},
      {"ase", "INT", "", "\ngo\n"},  {"oracle", "NUMBER", "", ";\n"},
      {"db2", "INTEGER", "", ";\n"}, {"asa", "INTEGER", "", "\ngo\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dialect);
    const std::string type = c.Type;
    std::string text;
    for (int k = 0; k < 300; ++k)
      text += "CREATE TABLE T" + std::to_string(k) + " (ID " + type + " NOT NULL, NAME VARCHAR(40) DEFAULT 'x')" +
              c.TableEnd + c.End;
    text += "\nCREATE TABLE PAD (ID " + type;
    for (int k = 0; k < 400; ++k) text += ", C" + std::to_string(k) + " " + type;
    text += ")" + std::string(c.TableEnd) + "; CREATE TABLE LATE (ID " + type + ",, X " + type + ")" + c.End;
    // The error is on the line of the last statement, after the table's name.
    ExpectSameLateError(c.Dialect, text, c.End, std::string(c.Dialect) + "-late.sql");
  }
}

TEST(GiveBackTest, LongNamesOnAStatementsFirstLineKeepTheirColumn) {
  // A name longer than the dialect keeps is reported at its column, counted
  // back to the line feed before its line: lines of 128 bytes (CR LF
  // included) put that line feed at the end of a page every 32 lines.
  for (const char* dialect : {"pg", "mysql", "ib"}) {
    SCOPED_TRACE(dialect);
    const std::string head = "CREATE TABLE ", tail = " (ID INTEGER);\r\n";
    std::string text;
    for (int k = 0; k < 200; ++k) {
      std::string name = "T" + std::to_string(10000 + k);
      name += std::string(128 - head.size() - tail.size() - name.size(), 'X');
      text += head + name + tail;
    }
    const std::string file = WriteScript(text, std::string(dialect) + "-names.sql");
    const TReadResult whole = Read(false, dialect, file);
    ASSERT_FALSE(whole.Messages.empty());
    const TReadResult passed = Read(true, dialect, file);
    EXPECT_GT(passed.GivenBack, text.size() / 2);
    EXPECT_EQ(passed.Messages, whole.Messages);
    EXPECT_EQ(passed.Objects, whole.Objects);
  }
}

// A block written again and again, its names numbered: each "{k}" stands
// for the number of the copy.
std::string Repeated(std::string_view aBlock, int aTimes) {
  constexpr std::string_view kMark = "{k}";
  std::string text;
  for (int k = 0; k < aTimes; ++k) {
    std::size_t at = 0;
    for (std::size_t mark = aBlock.find(kMark); mark != std::string_view::npos; mark = aBlock.find(kMark, at)) {
      text.append(aBlock.substr(at, mark - at)).append(std::to_string(k));
      at = mark + kMark.size();
    }
    text.append(aBlock.substr(at));
  }
  return text;
}

TEST(GiveBackTest, ScriptShapesThatLookBackReadAlikeGivenBack) {
  // What a dialect's readers look back at: the line before a GO, a "/"
  // or a name's parts, the comments and client commands before a
  // statement, a body read up to its terminator, a terminator a comment
  // sets; an error at the end keeps its place. In a block, {k} is a number.
  struct TCase {
    const char* Dialect;
    const char* Head;
    const char* Block;
    const char* Tail;
  };
  const std::vector<TCase> cases = {
      {"mssql", "SET QUOTED_IDENTIFIER ON\nGO\n",
       "-- table {k}\n/* before the batch */\nCREATE TABLE dbo.T{k} (ID int NOT NULL, NAME varchar(40) NULL)\nGO\n"
       ":setvar V{k} 1\nCREATE PROCEDURE dbo.P{k} @a int = 5 AS\nBEGIN\n  SELECT ID FROM dbo.T{k} WHERE ID = @a\nEND\nGO\n"
       "CREATE VIEW dbo.V{k} AS SELECT ID, NAME FROM dbo.T{k}\nGO\nPRINT '{k}'\nGO 2\n"
       "ALTER TABLE dbo.T{k} ADD CONSTRAINT PK_T{k} PRIMARY KEY (ID); CREATE INDEX IX_T{k} ON dbo.T{k} (NAME)\ngo\n"
       "DBCC CHECKIDENT ('dbo.T{k}')\nGO\n",
       "CREATE TABLE dbo.LATE (ID int,, X int)\nGO\n"},
      {"ase", "",
       "-- table {k}\nCREATE TABLE dbo.T{k} (ID int NOT NULL, NAME varchar(40) NULL)\ngo\n"
       "CREATE PROCEDURE dbo.P{k} @a int = 5 AS SELECT ID FROM dbo.T{k} WHERE ID = @a\ngo\n"
       "/* before the batch */\nCREATE VIEW dbo.V{k} AS SELECT ID, NAME FROM dbo.T{k}\ngo\n"
       "CREATE INDEX IX_T{k} ON dbo.T{k} (NAME)\ngo\n",
       "CREATE TABLE dbo.LATE (ID int,, X int)\ngo\n"},
      {"oracle", "SET DEFINE OFF\n",
       "-- table {k}\nREM a remark\nPROMPT creating T{k}\nCREATE TABLE app . T{k} (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40));\n"
       "CREATE OR REPLACE PROCEDURE app.P{k} (p_id IN NUMBER) IS\nBEGIN\n"
       "  UPDATE app.T{k} SET NAME = 'x' WHERE ID = p_id;\nEND P{k};\n/\n"
       "CREATE VIEW app.V{k} AS SELECT ID, NAME FROM app.T{k}\n/\nBEGIN\n  NULL;\nEND;\n/\n"
       "CREATE INDEX app.IX_T{k} ON app.T{k} (NAME);\n",
       "CREATE TABLE app.LATE (ID NUMBER,, X NUMBER);\n"},
      {"db2", "CONNECT TO SAMPLE;\n",
       "-- table {k}\nCREATE TABLE APP.T{k} (ID INTEGER NOT NULL, NAME VARCHAR(40));\n--#SET TERMINATOR @\n"
       "CREATE PROCEDURE APP.P{k} (IN V INT)\nLANGUAGE SQL\nBEGIN\n  UPDATE APP.T{k} SET ID = V;\nEND\n@\n"
       "--#SET TERMINATOR ;\nCREATE VIEW APP.V{k} AS SELECT ID, NAME FROM APP.T{k}\nGO\n"
       "CREATE INDEX APP.IX_T{k} ON APP.T{k} (NAME);\nCOMMIT WORK;\n",
       "CREATE TABLE APP.LATE (ID INTEGER,, X INTEGER);\nTERMINATE;\n"},
      {"asa", "SET OPTION PUBLIC.Quoted_identifier = 'On'\ngo\n",
       "-- table {k}\nCREATE TABLE DBA.T{k} (ID INTEGER NOT NULL, NAME VARCHAR(40) NULL, PRIMARY KEY (ID))\ngo\n"
       "CREATE PROCEDURE DBA.P{k} (IN a INT)\nBEGIN\n  SELECT ID FROM DBA.T{k} WHERE ID = a;\nEND\ngo\n"
       "CREATE VIEW DBA.V{k} AS SELECT ID, NAME FROM DBA.T{k}\ngo\nCREATE INDEX IX_T{k} ON DBA.T{k} (NAME)\ngo\n"
       "COMMIT WORK\ngo\n",
       "CREATE TABLE DBA.LATE (ID INTEGER,, X INTEGER)\ngo\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dialect);
    const std::string text = c.Head + Repeated(c.Block, 40) + c.Tail;
    // The error is on the line of LATE, the first of the tail.
    const TReadResult whole = ExpectSameLateError(c.Dialect, text, c.Tail, std::string(c.Dialect) + "-shapes.sql");
    EXPECT_GT(whole.Objects.size(), 40u * 3);
  }
}

TEST(GiveBackTest, DumpsClosedOrCutShortAreToldApartGivenBack) {
  // A dump is closed by its last lines; statements after a closed dump
  // need the whole text read, which is then kept; one that is not closed
  // was cut short.
  std::string tables;
  for (int k = 0; k < 200; ++k) tables += "CREATE TABLE public.t" + std::to_string(k) + " (id integer);\n";
  const std::string head = "--\n-- PostgreSQL database dump\n--\n\n";
  const std::string tail = "\n--\n-- PostgreSQL database dump complete\n--\n\n";
  struct TCase {
    const char* Name;
    std::string Text;
    bool CutShort, KeptWhole;
  };
  const std::vector<TCase> cases = {
      {"closed", head + tables + tail, false, false},
      {"closed, then statements", head + tables + tail + "CREATE TABLE public.after (id integer);\n" + tables, false,
       true},
      {"cut short", head + tables, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = WriteScript(c.Text, "dump.sql");
    const TReadResult whole = Read(false, "pg", file);
    bool cut = false;
    for (const std::string& m : whole.Messages) cut = cut || m.find("the dump is cut short") != std::string::npos;
    EXPECT_EQ(cut, c.CutShort);
    const TReadResult passed = Read(true, "pg", file);
    EXPECT_EQ(passed.GivenBack == 0, c.KeptWhole);
    EXPECT_EQ(passed.Messages, whole.Messages);
    EXPECT_EQ(passed.Objects, whole.Objects);
  }
}

}  // namespace
}  // namespace qor
