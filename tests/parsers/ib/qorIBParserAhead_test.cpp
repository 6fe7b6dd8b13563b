// CREATE TABLE, CREATE INDEX and ALTER TABLE statements read ahead on
// further threads: a script read with them read ahead gives what reading it
// in order gives, object by object, link by link, log line by log line,
// message by message, report by report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"
#include "schema_gen.h"

namespace qor {
namespace {

// Everything a read leaves: the model's objects rendered with the objects
// they use and are used by (and where the script made those links), the log
// lines, the messages with their places and the progress reports, in their
// order.
struct TReadResult {
  std::vector<std::string> Objects, Log, Messages, Progress;
  std::size_t Found = 0, Adopted = 0;
};

std::string Links(const TDependList& aLinks, const char* aWord) {
  std::string text;
  for (const auto& link : aLinks)
    if (link.Obj && link.Obj->Obj)
      text += std::string(" ") + aWord + " " + link.Obj->Obj.get()->ObjName() + "@" +
              std::to_string(link.Obj->PosY()) + ":" + std::to_string(link.Obj->PosX());
  return text;
}

TReadResult Read(const std::string& aText, const TIbAheadSettings& aSettings) {
  const auto dir = testutil::ProcessTempDir("IbParserAhead") /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "script.sql").generic_string();
  std::ofstream(file, std::ios::binary) << aText;

  TReadResult r;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  TIbExParser parser;
  parser.AheadSettings = aSettings;
  parser.OnLogNextLine = [&r](TObject*, const std::string& aText) { r.Log.push_back(aText); };
  parser.OnProgressUpdate = [&r](TObject*, int aLine, int aMax) {
    r.Progress.push_back(std::to_string(aLine) + "/" + std::to_string(aMax));
  };
  parser.OnErrorMessage = [&r](TObject*, const std::string& aText) { r.Log.push_back("announced: " + aText); };
  parser.SetScriptFileName(file);
  parser.ParseFile(file, &model);
  r.Found = parser.AheadFound;
  r.Adopted = parser.AheadAdopted;
  for (const auto& m : parser.MsgManager()->Messages())
    r.Messages.push_back(std::to_string(static_cast<int>(m->MsgType)) + " " + std::to_string(m->PosY) + ":" +
                         std::to_string(m->PosX) + " " + m->Msg);
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&model.Dmn, &model.Tbl, &model.Ctr, &model.Idx, &model.Viw, &model.Prc})
    for (auto& entry : *list) {
      TDbObj* obj = entry.Obj.get();
      std::string text = entry.Name + ": " + obj->CreateDef() + Links(std::as_const(*obj).UseOf(), "uses") +
                         Links(std::as_const(*obj).UseIn(), "used by");
      if (auto* tbl = ObjAs<TTblData>(obj))
        for (const auto& fld : tbl->Flds) {
          text += " | " + fld.Name + " " + std::to_string(fld.Obj->Position) + (fld.Obj->Nullable ? "" : " not null");
          text += Links(std::as_const(*fld.Obj).UseOf(), "uses");
          if (fld.Obj->Objs() != &model) text += " of another model";
        }
      if (obj->Objs() != &model) text += " of another model";
      r.Objects.push_back(text);
    }
  return r;
}

void ExpectSameRead(const std::string& aText, std::size_t aMinAdopted) {
  const TReadResult inOrder = Read(aText, {.Threads = 0});
  EXPECT_EQ(inOrder.Found, 0u);
  // Batches of one and two statements on several threads, the tables' sizes
  // no matter.
  for (const TIbAheadSettings settings : {TIbAheadSettings{.Threads = 3, .Batch = 1, .MinTextSize = 0, .WaitForAll = true},
                                          TIbAheadSettings{.Threads = 2, .Batch = 2, .MinTextSize = 0, .WaitForAll = true},
                                          TIbAheadSettings{.Threads = 2, .Batch = 1, .MinTextSize = 0}}) {
    SCOPED_TRACE("threads " + std::to_string(settings.Threads) + ", batch " + std::to_string(settings.Batch));
    const TReadResult ahead = Read(aText, settings);
    EXPECT_EQ(ahead.Objects, inOrder.Objects);
    EXPECT_EQ(ahead.Log, inOrder.Log);
    EXPECT_EQ(ahead.Messages, inOrder.Messages);
    EXPECT_EQ(ahead.Progress, inOrder.Progress);
    if (settings.WaitForAll) {
      EXPECT_GE(ahead.Adopted, aMinAdopted);
    }
    EXPECT_LE(ahead.Adopted, ahead.Found);
  }
}

TEST(IbParserAheadTest, GeneratedSchemaReadsAlikeAndIsTakenOver) {
  // Tables with keys, indexes, foreign keys added by ALTER TABLE, views and
  // procedures between SET TERM: every table, index and foreign key is taken
  // over when all are read ahead.
  const std::string script = bench::GenerateFirebirdPair(60, 7).Master;
  std::size_t statements = 0;
  for (const char* head : {"\nCREATE TABLE ", "\nCREATE INDEX ", "\nCREATE DESCENDING INDEX ", "\nALTER TABLE "})
    for (std::size_t at = script.find(head); at != std::string::npos; at = script.find(head, at + 1)) ++statements;
  EXPECT_GT(statements, 200u);
  ExpectSameRead(script, statements);
  // Unless told otherwise, a script of this size is read in order.
  const TReadResult small = Read(script, {.Threads = 2});
  EXPECT_EQ(small.Found, 0u);
}

TEST(IbParserAheadTest, WhatCannotBeTakenOverIsReadInOrderWithTheSameResult) {
  // Each case holds tables that can be taken over around the one that tests.
  const std::string plain = "CREATE TABLE P1 (ID INTEGER NOT NULL, NAME VARCHAR(20) DEFAULT 'a;b',\r\n"
                            "  CONSTRAINT PK_P1 PRIMARY KEY (ID));\r\n"
                            "CREATE TABLE P2 (ID INTEGER NOT NULL PRIMARY KEY, CODE CHAR(2) NOT NULL UNIQUE);\r\n";
  const std::vector<std::string> cases = {
      // Comments and strings that hold CREATE TABLE and the terminator.
      "/* CREATE TABLE C1 (A INTEGER); */\n-- CREATE TABLE C2 (A INTEGER);\n" + plain +
          "CREATE TABLE C3 (A VARCHAR(30) DEFAULT 'CREATE TABLE X (A INTEGER);', B INTEGER);\n"
          "/* between */ CREATE   TABLE C4 /* inside */ (A INTEGER); -- after\nCREATE TABLE C5 (A INTEGER);\n",
      // Domains (their lookups and defaults), and a column of a domain's type.
      "CREATE DOMAIN D_CODE AS VARCHAR(10) DEFAULT 'X';\n" + plain +
          "CREATE TABLE D1 (A D_CODE DEFAULT 'X', B D_CODE, C INTEGER);\n"
          "CREATE TABLE D2 (A INTEGER, B TYPE OF D_CODE);\n",
      // The same table twice, its key twice, a second key in one statement.
      plain + plain + "CREATE TABLE K1 (A INTEGER NOT NULL PRIMARY KEY, B INTEGER NOT NULL, PRIMARY KEY (B));\n",
      // Foreign keys, checks, computed columns and expression defaults read the model.
      plain + "CREATE TABLE F1 (A INTEGER REFERENCES P1 (ID), B INTEGER CHECK (B > 0),\n"
              "  C COMPUTED BY (B * 2), D INTEGER DEFAULT (1 + 1), FOREIGN KEY (B) REFERENCES P2 (ID));\n"
              "CREATE TABLE F2 (A INTEGER);\n",
      // Errors inside tables, and a table no terminator ends.
      plain + "CREATE TABLE E1 (A INTEGER, B VARCHAR(X));\nCREATE TABLE E2 (A INTEGER,);\n" + plain +
          "CREATE TABLE E3 (A INTEGER)",
      // SET TERM with procedures around tables, tables ended by another terminator.
      plain + "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN /* CREATE TABLE Q (A INTEGER); */ END^\n"
              "CREATE TABLE T1 (A INTEGER, B VARCHAR(5) DEFAULT '^')^\nCREATE TABLE T2 (A INTEGER)^\n"
              "SET TERM ; ^\nCREATE TABLE T3 (A INTEGER);\n",
      // The dialect changes how double quotes read.
      plain + "SET SQL DIALECT 1;\nCREATE TABLE Q1 (A VARCHAR(5) DEFAULT \"x\");\n"
              "SET SQL DIALECT 3;\nCREATE TABLE \"Q2\" (\"a b\" INTEGER);\n",
      // Character sets against the database's own.
      plain + "SET NAMES WIN1252;\nCREATE TABLE N1 (A VARCHAR(5) CHARACTER SET WIN1252, B CHAR(1) CHARACTER SET UTF8);\n",
      // Indexes: on a table made later and on none, a name twice, every
      // heading, computed, commented, in error, altered.
      plain + "CREATE INDEX I1 ON P1 (NAME);\nCREATE UNIQUE DESCENDING INDEX I2 ON P2 (CODE, ID);\n"
              "CREATE ASC INDEX I3 ON LATER (A);\nCREATE INDEX I4 ON MISSING (A);\nCREATE INDEX I1 ON P2 (CODE);\n"
              "CREATE INDEX I5 ON P1 COMPUTED BY (UPPER(NAME));\nCREATE /* c */ INDEX I6 ON P1 (ID);\n"
              "CREATE INDEX I7 ON P1 (ID,);\nCREATE INDEX I8 P1 (ID);\nALTER INDEX I1 INACTIVE;\n"
              "CREATE TABLE LATER (A INTEGER);\nCREATE UNIQUE ASCENDING INDEX I9 ON LATER (A);\n"
              "CREATE DESC INDEX \"i 10\" ON \"LATER\" (\"A\");\n",
      // Foreign keys ALTER TABLE adds: named and unnamed, twice, to a table
      // made later, to none, on a table that is none, to columns that are
      // none, with actions and an index; two actions, a comment, errors,
      // and the other constraints ALTER TABLE adds.
      plain + "CREATE TABLE C1 (ID INTEGER NOT NULL, P1_ID INTEGER, P2_ID INTEGER);\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_C1_P1 FOREIGN KEY (P1_ID) REFERENCES P1 (ID);\n"
              "ALTER TABLE C1 ADD FOREIGN KEY (P2_ID) REFERENCES P2 (ID) ON DELETE CASCADE ON UPDATE SET NULL;\n"
              "ALTER TABLE C1 ADD FOREIGN KEY (P2_ID) REFERENCES P2 (ID) ON DELETE CASCADE ON UPDATE SET NULL;\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_C1_P1 FOREIGN KEY (P1_ID) REFERENCES P1 (ID);\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_LATER FOREIGN KEY (ID) REFERENCES LATER (A);\n"
              "ALTER TABLE MISSING ADD CONSTRAINT FK_M FOREIGN KEY (A) REFERENCES P1 (ID);\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_NONE FOREIGN KEY (NONE) REFERENCES NONE (NONE);\n"
              "ALTER TABLE C1\n  ADD CONSTRAINT FK_X FOREIGN KEY (P1_ID, P2_ID)\n  REFERENCES P1 (ID, NAME) "
              "USING DESC INDEX IX_FK_X;\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_Y FOREIGN KEY (P1_ID) REFERENCES P1 (ID), ADD EXTRA INTEGER;\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_Z FOREIGN KEY (P1_ID) REFERENCES P1 (ID) /* , */;\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_E1 FOREIGN KEY (P1_ID) REFERENCES;\n"
              "ALTER TABLE C1 ADD CONSTRAINT FK_E2 FOREIGN KEY (P1_ID) REFERENCES P1 (ID) ON DELETE EXPLODE;\n"
              "ALTER TABLE C1 ADD CONSTRAINT UQ_C1 UNIQUE (P2_ID);\nALTER TABLE C1 ADD CONSTRAINT PK_C1 PRIMARY KEY (ID);\n"
              "ALTER TABLE P1 ADD PRIMARY KEY (NAME);\nALTER TABLE C1 ADD CONSTRAINT CK_C1 CHECK (ID > 0);\n"
              "ALTER TABLE C1 DROP CONSTRAINT FK_Y;\nALTER TABLE C1 ALTER COLUMN P1_ID TYPE BIGINT;\n"
              "CREATE TABLE LATER (A INTEGER NOT NULL PRIMARY KEY);\n"
              "ALTER TABLE LATER ADD CONSTRAINT FK_SELF FOREIGN KEY (A) REFERENCES LATER (A);\n"
              "ALTER TABLE \"C1\" ADD CONSTRAINT \"fk; quoted\" FOREIGN KEY (\"P1_ID\") REFERENCES \"P1\" (\"ID\");\n",
      // A statement not taken over after many events of its own (keys, log
      // lines), then shorter ones of each kind: a reader reads the next
      // statement into the room the last one left.
      plain + "CREATE TABLE R1 (A INTEGER NOT NULL PRIMARY KEY, B INTEGER NOT NULL UNIQUE,\n"
              "  C INTEGER NOT NULL UNIQUE, D VARCHAR(40) DEFAULT 'a rather long default text', E INTEGER CHECK (E > 0));\n"
              "CREATE INDEX R_I ON R1 (A);\nCREATE TABLE R2 (A INTEGER);\n"
              "ALTER TABLE R2 ADD CONSTRAINT FK_R2 FOREIGN KEY (A) REFERENCES R1 (A);\nCREATE TABLE R3 (A INTEGER);\n",
      // SET TERM around indexes and foreign keys, and a statement of each
      // kind inside a procedure's body.
      plain + "SET TERM ^ ;\nCREATE INDEX T_I1 ON P1 (NAME)^\n"
              "ALTER TABLE P2 ADD CONSTRAINT FK_T FOREIGN KEY (ID) REFERENCES P1 (ID)^\n"
              "CREATE PROCEDURE PR AS BEGIN /* ALTER TABLE P1 ADD CONSTRAINT FK_Q FOREIGN KEY (ID) REFERENCES P2 (ID);\n"
              "CREATE INDEX T_Q ON P1 (ID); */ END^\nSET TERM ; ^\nCREATE INDEX T_I2 ON P2 (CODE);\n"
              "ALTER TABLE P1 ADD CONSTRAINT FK_U FOREIGN KEY (ID) REFERENCES P2 (ID);\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ExpectSameRead(text, 1);
  }
}

TEST(IbParserAheadTest, MoreTerminatorsThanTheScanKeepsAreReadInOrderFromThere) {
  // Each table ends with a terminator of its own; once the scan has no room
  // for another, the rest of the script is read in order.
  std::string script;
  for (int i = 0; i < 60; ++i) {
    const std::string term = "!" + std::to_string(i);
    script += "SET TERM " + term + " ;\nCREATE TABLE T" + std::to_string(i) + " (A INTEGER NOT NULL PRIMARY KEY)" + term +
              "\nCREATE INDEX I" + std::to_string(i) + " ON T" + std::to_string(i) + " (A)" + term + "\nSET TERM ; " +
              term + "\n";
  }
  ExpectSameRead(script, 2);
  const TReadResult ahead = Read(script, {.Threads = 2, .Batch = 1, .MinTextSize = 0, .WaitForAll = true});
  EXPECT_GT(ahead.Found, 0u);
  EXPECT_LT(ahead.Found, 120u);
}

}  // namespace
}  // namespace qor
