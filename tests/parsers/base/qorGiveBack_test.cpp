// The text a parser has passed is given back as it reads on: a script read
// so, statement after statement given back, gives what reading it whole
// gives, object by object and message by message (with its file, line and
// column), read in order or ahead on further threads. In a build with
// assertions the text given back is out of reach: a reader that looks back
// into it faults here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mysql/qorMySQLParser.h"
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

// What a read leaves: the model's objects as their definitions, and the
// messages with their places; how much text the read gave back.
struct TReadResult {
  std::vector<std::string> Objects, Messages;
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

TReadResult Read(bool aGiveBack, const std::string& aDialect, const std::string& aFile,
                 const TIbAheadSettings& aAhead = {}) {
  const TGiveBack giveBack(aGiveBack);
  if (aDialect == "pg") {
    TPGSQLParser parser;
    return ReadWith(parser, TDatabaseType::dbPostgreSQL, aFile);
  }
  if (aDialect == "mysql") {
    TMySQLParser parser;
    return ReadWith(parser, TDatabaseType::dbMySQL, aFile);
  }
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
  EXPECT_FALSE(whole.Objects.empty());
}

TEST(GiveBackTest, GeneratedSchemasReadAlikeGivenBackStatementAfterStatement) {
  // As each dialect's own tool writes a schema: keys and indexes after the
  // tables, routines, views, comments and grants.
  for (const char* dialect : {"pg", "mysql", "ib"}) {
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
  struct TCase {
    const char* Dialect;
    const char* Type;
    const char* TableEnd;
  };
  const std::vector<TCase> cases = {{"pg", "INTEGER", ""}, {"mysql", "INT", " ENGINE=InnoDB"}, {"ib", "INTEGER", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dialect);
    const std::string type = c.Type;
    std::string text;
    for (int k = 0; k < 300; ++k)
      text += "CREATE TABLE T" + std::to_string(k) + " (ID " + type + " NOT NULL, NAME VARCHAR(40) DEFAULT 'x')" +
              c.TableEnd + ";\n";
    text += "\nCREATE TABLE PAD (ID " + type;
    for (int k = 0; k < 400; ++k) text += ", C" + std::to_string(k) + " " + type;
    text += ")" + std::string(c.TableEnd) + "; CREATE TABLE LATE (ID " + type + ",, X " + type + ");\n";
    const std::string file = WriteScript(text, std::string(c.Dialect) + "-late.sql");
    const TReadResult whole = Read(false, c.Dialect, file);
    ASSERT_FALSE(whole.Messages.empty());
    // The error is on the script's last line, after the table's name.
    EXPECT_NE(whole.Messages.front().find(file + " 302:"), std::string::npos) << whole.Messages.front();
    const TReadResult passed = Read(true, c.Dialect, file);
    EXPECT_GT(passed.GivenBack, text.size() / 2);
    EXPECT_EQ(passed.Messages, whole.Messages);
    EXPECT_EQ(passed.Objects, whole.Objects);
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
