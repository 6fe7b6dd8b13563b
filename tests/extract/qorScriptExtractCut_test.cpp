// A script of any dialect cut short at any byte is never read as a smaller
// whole (where the server's client runs a last batch without its
// terminator, one cut inside a literal): the extraction fails, or the cut
// fell between two statements and
// the model is that of the statements before it, each object exactly as the
// whole script has it; a dump that carries its own end mark is refused
// wherever it was cut before it. Read through each dialect's script
// extractor, as the comparer reads a master or a target.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "extract/qorDialectScriptExtract.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "model/base/qorUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Every object of the model, by kind and name, with its text.
std::string Snapshot(TCustomObjs& o) {
  const std::pair<const char*, const TCustomObjs::TObjList*> lists[] = {
      {"Sch", &o.Sch}, {"Dmn", &o.Dmn}, {"Tbl", &o.Tbl}, {"Prc", &o.Prc}, {"Trg", &o.Trg}, {"Gnr", &o.Gnr},
      {"Exc", &o.Exc}, {"Udf", &o.Udf}, {"Viw", &o.Viw}, {"Idx", &o.Idx}, {"Rol", &o.Rol}, {"Gnt", &o.Gnt},
      {"Ctr", &o.Ctr}, {"Pkg", &o.Pkg}, {"Def", &o.Def}, {"Rul", &o.Rul}, {"Pbl", &o.Pbl}, {"Opr", &o.Opr},
      {"Opc", &o.Opc}, {"Cnv", &o.Cnv}, {"Evt", &o.Evt}, {"Clt", &o.Clt}};
  std::map<std::string, std::string> objects;
  for (const auto& [kind, list] : lists)
    for (int i = 0; i < list->Count(); ++i) {
      const TDbObj* obj = list->Objects(i);
      objects[std::string(kind) + " " + list->Names(i)] = obj->Def() + "\n--\n" + obj->Description();
    }
  std::string out;
  for (const auto& [key, text] : objects) out += "== " + key + "\n" + text + "\n";
  return out;
}

struct TRead {
  bool Refused = false;
  std::string Model;
};

// One dialect's script extractor reading one file, again and again.
class TSide {
 public:
  explicit TSide(std::unique_ptr<TCustomScriptExtract> aExtract) : fExtract(std::move(aExtract)) {
    fExtract->Name = "ScriptExtract";
    fExtract->SetOnErrorMessage([](TObject*, const std::string&) {});
    fExtract->SetDBStructure(&fStructure);
    static int counter = 0;
    fFile = (testutil::ProcessTempDir("sorvane-cuts") / (std::to_string(++counter) + ".sql")).string();
    fExtract->SetScriptFileNames({fFile});
  }
  ~TSide() { fs::remove(fFile); }

  TRead Read(const std::string& aText) {
    std::ofstream(fFile, std::ios::binary | std::ios::trunc) << aText;
    TRead out;
    out.Refused = !fExtract->ExtractDatabase();
    if (!out.Refused) out.Model = Snapshot(*fStructure.Objs());
    return out;
  }
  // Where each statement stands in aText (CR LF line ends): its first
  // character and the one after its last, as the parser reports them when
  // it splits a script for an executor.
  std::vector<std::pair<std::size_t, std::size_t>> Statements(const std::string& aText) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t from = 0;
    TCustomSQLParser& parser = *fExtract->Parser();
    parser.OnAddStatement = [&](TObject*, const std::string& aStat, TStatType, const std::string&, TDbObject,
                                TDbOperation, const std::string&, TObject*& aMade) {
      aMade = nullptr;
      const std::size_t at = aStat.empty() ? std::string::npos : aText.find(aStat, from);
      if (at == std::string::npos) return;
      out.emplace_back(at, at + aStat.size());
      from = at + aStat.size();
    };
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < aText.size(); at = end + 2) {
      end = aText.find("\r\n", at);
      if (end == std::string::npos) end = aText.size();
      lines.push_back(aText.substr(at, end - at));
    }
    TObjs scratch;
    scratch.SetDatabaseType(fExtract->DatabaseType());
    parser.ParseScript(lines, &scratch);
    parser.OnAddStatement = nullptr;
    return out;
  }
  std::string Errors() const {
    std::string s;
    for (const auto& m : fExtract->MsgManager()->Messages())
      if (m->MsgType == TMsgType::mt_Err)
        s += m->Msg + " (line " + std::to_string(m->PosY) + ", position " + std::to_string(m->PosX) + ")\n";
    return s;
  }

 private:
  TDBStructure fStructure;
  std::unique_ptr<TCustomScriptExtract> fExtract;
  std::string fFile;
};

struct TDialectCase {
  const char* Name;
  const char* File;
  std::function<std::unique_ptr<TCustomScriptExtract>()> Make;
  // The script as a test reads it, when it is not the file as it stands.
  std::function<std::string(std::string)> Edit;
  // A dump that carries its own end: every cut before it is refused.
  bool Marked = false;
  // The text whose line opens such a dump.
  const char* Opening = " dump";
  // The server's own client runs a last batch without its terminator (MS
  // SQL Server's sqlcmd): a cut after a whole statement is read as the client would run it, while one inside a
  // literal, or inside the one word a last batch holds (C, CREAT: no
  // procedure called without EXEC), is still refused.
  bool LastBatchRuns = false;
};

std::string CrLf(const std::string& aText) {
  std::string out;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == '\n' && (i == 0 || aText[i - 1] != '\r')) out += '\r';
    out += aText[i];
  }
  return out;
}

// A pg_dump file without the marks that tell a whole dump, so that its cuts
// are judged by their statements.
std::string WithoutDumpMarks(std::string aText) {
  for (const char* mark : {"\\restrict ", "\\unrestrict "}) {
    const std::size_t at = aText.find(mark);
    if (at != std::string::npos) aText.erase(at, aText.find('\n', at) + 1 - at);
  }
  aText = ReplaceAll(aText, "-- PostgreSQL database dump complete", "-- The end");
  return ReplaceAll(aText, "-- PostgreSQL database dump", "-- A schema");
}

// The mysqldump file as mysqldump opens it.
std::string AsMySQLDump(std::string aText) {
  return "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n" + aText;
}

const TDialectCase kDialects[] = {
    {"Firebird", "cut/schema.sql", [] { return std::make_unique<TIBScriptExtract>(); }, nullptr},
    {"Oracle", "oracle/hr_style.sql", [] { return std::make_unique<TOracleScriptExtract>(); }, nullptr},
    {"OracleTarget", "oracle/hr_target.sql", [] { return std::make_unique<TOracleScriptExtract>(); }, nullptr},
    {"MSSQL", "mssql/migration.sql", [] { return std::make_unique<TMSSQLScriptExtract>(); }, nullptr, false, " dump",
     true},
    // Sybase ASE's isql runs no last batch without its go: every cut inside
    // a statement is refused.
    {"ASE", "ase/ddlgen.sql", [] { return std::make_unique<TASEScriptExtract>(); }, nullptr},
    {"PgDump", "pg/pg_dump_schema.sql", [] { return std::make_unique<TPGScriptExtract>(); }, nullptr, true},
    {"PgStatements", "pg/pg_dump_schema.sql", [] { return std::make_unique<TPGScriptExtract>(); },
     WithoutDumpMarks},
    {"MySQL", "mysql/shop-v2.sql", [] { return std::make_unique<TMySQLScriptExtract>(); }, nullptr},
    {"MySQLDump", "mysql/shop-v2.sql", [] { return std::make_unique<TMySQLScriptExtract>(); }, AsMySQLDump, true},
    {"ASA", "asa/reload.sql", [] { return std::make_unique<TASAScriptExtract>(); }, nullptr},
    // db2look opens with CONNECT TO and closes with TERMINATE.
    {"DB2", "db2/db2look.sql", [] { return std::make_unique<TDB2ScriptExtract>(); }, nullptr, true, "CONNECT TO"},
};

// The cut leaves a last batch of one word's letters, cut inside it: the
// batch begins after the last line that holds GO alone.
bool InFirstWordOfBatch(const std::string& aText, std::size_t aCut) {
  std::size_t start = 0;
  for (std::size_t at = aText.find("\nGO\r\n"); at != std::string::npos && at + 5 <= aCut;
       at = aText.find("\nGO\r\n", at + 1))
    start = at + 5;
  const std::size_t word = aText.find_first_not_of(" \t\r\n", start);
  if (word == std::string::npos || word >= aCut) return false;
  for (std::size_t k = word; k < aCut; ++k)
    if (!std::isalpha(static_cast<unsigned char>(aText[k]))) return false;
  return aCut < aText.size() && std::isalpha(static_cast<unsigned char>(aText[aCut]));
}

// The step between the cuts taken inside a statement: every byte, unless the
// test build asks for fewer (SORVANE_CUT_STEP). It does under the sanitizers,
// where reading every cut took seven minutes of a two-core CI run: there the
// cuts are taken at each line's ends and every few bytes between, enough to
// show what reading a cut touches, and the release run reads every cut.
std::size_t CutStep() {
  const char* step = std::getenv("SORVANE_CUT_STEP");
  const long n = step ? std::strtol(step, nullptr, 10) : 1;
  return n > 1 ? static_cast<std::size_t>(n) : 1;
}

class ScriptCut : public ::testing::TestWithParam<TDialectCase> {};

TEST_P(ScriptCut, EveryCutIsRefusedOrFallsBetweenStatements) {
  const TDialectCase& c = GetParam();
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/" + c.File, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The parser reads CR LF line ends, so that its positions are those of the bytes.
  whole = CrLf(c.Edit ? c.Edit(whole) : whole);
  ASSERT_GT(whole.size(), 1000u);
  TSide side(c.Make());
  ASSERT_FALSE(side.Read(whole).Refused) << side.Errors();
  const auto statements = side.Statements(whole);
  ASSERT_GT(statements.size(), 5u);

  // The models of the cuts between statements: before the first, after the
  // last, and anywhere between the end of one and the start of the next.
  // Each gap's first and last byte are read, and between them the cuts the
  // step takes inside statements.
  std::set<std::string> between;
  std::vector<bool> inside(whole.size() + 1, false);
  for (const auto& [from, to] : statements)
    for (std::size_t k = from + 1; k < to; ++k) inside[k] = true;
  const std::size_t step = CutStep();
  const auto taken = [&](std::size_t cut, std::size_t every) {
    return cut % every == 0 || whole[cut] == '\r' || whole[cut - 1] == '\n';
  };
  for (std::size_t cut = 0; cut <= whole.size() && !c.Marked; ++cut) {
    if (inside[cut]) continue;
    const bool edge = cut == 0 || cut == whole.size() || inside[cut - 1] || inside[cut + 1];
    if (!edge && !taken(cut, step)) continue;
    const TRead r = side.Read(whole.substr(0, cut));
    if (!r.Refused) between.insert(r.Model);
  }

  // A dump is one from the end of its first line that says so to its last
  // line but blank ones (a cut before holds no statement).
  const std::size_t opened = c.Marked ? whole.find('\n', whole.find(c.Opening)) : 0;
  const std::size_t end = whole.find_last_not_of("\r\n") + 1;
  int refused = 0, misread = 0;
  std::string shown;
  // Whether a cut falls inside a quoted literal (the scripts' comments hold
  // no quote).
  std::vector<bool> inLiteral(whole.size() + 1, false);
  for (std::size_t k = 0, open = 0; k < whole.size(); ++k) {
    inLiteral[k] = open != 0;
    if (whole[k] == '\'') open ^= 1;
  }
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const bool marked = c.Marked && cut >= opened && cut < end;
    if ((!inside[cut] && !marked) || (c.Marked && cut < opened)) continue;
    if (c.LastBatchRuns && !inLiteral[cut] && !InFirstWordOfBatch(whole, cut)) continue;
    // What a dump's end mark decides does not change within a line: its
    // cuts are taken at each line's ends and every few bytes between.
    if (!taken(cut, marked ? 7 : step)) continue;
    const TRead r = side.Read(whole.substr(0, cut));
    if (r.Refused) {
      ++refused;
    } else if ((marked || !between.count(r.Model)) && ++misread <= 5) {
      shown += "the cut at byte " + std::to_string(cut) + " reads as a smaller whole:\n" +
               whole.substr(cut > 160 ? cut - 160 : 0, cut > 160 ? 160 : cut) + "<CUT>\n";
    }
  }
  EXPECT_EQ(misread, 0) << shown;
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Dialects, ScriptCut, ::testing::ValuesIn(kDialects),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
}  // namespace qor
