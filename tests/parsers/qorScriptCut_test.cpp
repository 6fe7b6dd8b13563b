// Scripts that were cut or are not what they seem: an unclosed comment, a
// last statement without its terminator, a cut or unknown SET, and a file
// that mixes UTF-8 with other bytes are errors with their place, never a
// model that is silently smaller or renamed. Every cut of a whole script is
// either refused or falls between two statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "qorCompObj.h"
#include "qorIBExParser.h"
#include "qorMsg.h"

namespace qor {
namespace {

struct TParsed {
  std::vector<std::string> Errors;
  std::vector<std::pair<int, int>> Places;  // line, column of each error
  // Every object of the model, by kind and name, with its text.
  std::map<std::string, std::string> Objects;
};

std::map<std::string, std::string> Snapshot(const TCustomObjs& o) {
  std::map<std::string, std::string> out;
  const std::pair<const char*, const TCustomObjs::TObjList*> lists[] = {
      {"Dmn", &o.Dmn}, {"Udf", &o.Udf}, {"Trg", &o.Trg}, {"Prc", &o.Prc}, {"Tbl", &o.Tbl}, {"Exc", &o.Exc},
      {"Gnr", &o.Gnr}, {"Idx", &o.Idx}, {"Viw", &o.Viw}, {"Rol", &o.Rol}, {"Gnt", &o.Gnt}, {"Ctr", &o.Ctr},
      {"Pkg", &o.Pkg}, {"Clt", &o.Clt}};
  for (const auto& [kind, list] : lists)
    for (int i = 0; i < list->Count(); ++i) {
      const TDbObj* obj = list->Objects(i);
      out[std::string(kind) + " " + list->Names(i)] = obj->Def() + "\n--\n" + obj->Description();
    }
  return out;
}

TParsed ParseBytes(const std::string& aBytes) {
  // A name of this process's own: ctest runs the cases of this file at once.
  static int counter = 0;
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                     ("sorvane-cut-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".sql");
  std::ofstream(file, std::ios::binary) << aBytes;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  TIbExParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.SetScriptFileName(file.string());
  parser.ParseFile(file.string(), &model);
  TParsed out;
  for (const auto& m : parser.MsgManager()->Messages())
    if (m->MsgType == TMsgType::mt_Err) {
      out.Errors.push_back(m->Msg);
      out.Places.emplace_back(m->PosY, m->PosX);
    }
  out.Objects = Snapshot(model);
  std::filesystem::remove(file);
  return out;
}

std::string Joined(const std::vector<std::string>& aErrors) {
  std::string s;
  for (const std::string& e : aErrors) s += e + "\n";
  return s;
}

TEST(ScriptCut, IncompleteEndsAndUnknownSetAreErrors) {
  const struct {
    std::string Text, Error;
    int Line, Column;
  } cases[] = {
      {"CREATE TABLE A (ID INTEGER);\n/* DROP TABLE B; DROP GENERATOR GEN_B;",
       "Unterminated comment: \"/*\" at line 2, position 1 is never closed", 2, 38},
      {"CREATE TABLE A (ID INTEGER);\nCREATE GENERATOR GEN",
       "Unexpected end of script: the last statement is not ended by the terminator \";\"", 2, 20},
      {"CREATE TABLE A (ID INTEGER)", "Missing: <TERM> (<EOF>)", 1, 27},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END", "Unexpected end of script", 2, 31},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ;", "Missing: <TERM>", 3, 10},
      {"CREATE EXCEPTION E 'cut text", "Missing: <TERM> (<EOF>)", 1, 28},
      {"SET;\nCREATE TABLE A (ID INTEGER);", "Missing: the option of the SET statement", 1, 5},
      {"SET TE;\nCREATE TABLE A (ID INTEGER);", "Unknown SET statement: SET TE", 1, 7},
      {"SET SQ;", "Unknown SET statement: SET SQ", 1, 7},
      {"SET", "Missing: the option of the SET statement", 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TParsed p = ParseBytes(c.Text);
    ASSERT_FALSE(p.Errors.empty());
    EXPECT_NE(p.Errors.front().find(c.Error), std::string::npos) << Joined(p.Errors);
    EXPECT_EQ(p.Places.front(), std::make_pair(c.Line, c.Column)) << Joined(p.Errors);
  }
}

TEST(ScriptCut, SetStatementsOfSqlAndIsqlStayAccepted) {
  const TParsed p = ParseBytes(
      "SET SQL DIALECT 3;\nSET NAMES UTF8;\nSET AUTODDL ON;\nSET AUTO OFF;\nSET LIST ON;\nSET BLOB ALL;\n"
      "SET STATS ON;\nSET TRANSACTION READ COMMITTED;\nSET WARNINGS OFF;\nSET BAIL ON;\nSET ECHO OFF;\n"
      "SET TERM ^ ;\nSET TERM ; ^\nCREATE TABLE A (ID INTEGER);\n/* closed */ -- and a last line comment");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl A"), 1u);
}

TEST(ScriptCut, MixedUtf8AndOtherBytesIsAnErrorAtTheFirstBadByte) {
  // "Größe" in UTF-8 on line 1; a stray Windows-1252 byte on line 3.
  const std::string mixed = "CREATE TABLE \"Gr\xC3\xB6\xC3\x9F" "e\" (ID INTEGER);\n\n"
                            "CREATE TABLE B (N VARCHAR(10) DEFAULT 'x\xE9');\n";
  TParsed p = ParseBytes(mixed);
  ASSERT_EQ(p.Errors.size(), 1u);
  EXPECT_EQ(p.Errors.front(), "Invalid character: byte 0xE9 is not UTF-8, while the rest of the file is");
  EXPECT_EQ(p.Places.front(), std::make_pair(3, 41));
  EXPECT_TRUE(p.Objects.empty());

  // Without any UTF-8 sequence the file is Windows-1252, and with only UTF-8 it is UTF-8.
  p = ParseBytes("CREATE TABLE \"Gr\xF6\xDF" "e\" (ID INTEGER);\n");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl Gr\xC3\xB6\xC3\x9F" "e"), 1u);
  p = ParseBytes("CREATE TABLE \"Gr\xC3\xB6\xC3\x9F" "e\" (ID INTEGER);\n");
  EXPECT_EQ(Joined(p.Errors), "");
  EXPECT_EQ(p.Objects.count("Tbl Gr\xC3\xB6\xC3\x9F" "e"), 1u);
}

// Every cut of a script as people write them: refused, or the model of the
// statements before the cut, each object exactly as the whole script has it.
TEST(ScriptCut, EveryCutOfAWholeScriptIsRefusedOrFallsBetweenStatements) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/cut/schema.sql", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 1000u);
  const TParsed full = ParseBytes(whole);
  ASSERT_EQ(Joined(full.Errors), "");
  int accepted = 0;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const TParsed p = ParseBytes(whole.substr(0, cut));
    if (!p.Errors.empty()) continue;
    ++accepted;
    for (const auto& [key, text] : p.Objects) {
      const auto it = full.Objects.find(key);
      ASSERT_NE(it, full.Objects.end()) << "cut at " << cut << " made " << key << "\n" << whole.substr(0, cut);
      ASSERT_EQ(text, it->second) << "cut at " << cut << " changed " << key << "\n" << whole.substr(0, cut);
    }
  }
  // The cuts between statements (and inside the blanks and whole comments
  // there) are many; the rest are refused.
  EXPECT_GT(accepted, 20);
}

}  // namespace
}  // namespace qor
