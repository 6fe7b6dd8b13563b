// The comparer and the update-script writer on models built from fuzzed names
// and texts: every object kind dropped, created or altered under them. In
// every dialect no text of the input stands outside a comment, a quoted name
// or a string, and each comment ends exactly where the comment routine ended
// it; read back by InterBase/Firebird's own parser, its script holds exactly
// the statements that were rendered, no more. (A name that a dialect cannot
// write stops the comparison: the script written up to there is checked.)
// The models are read from Firebird scripts: a model of another dialect holds
// its texts as that dialect writes them, so the literals are carried into its
// form as a master's are; and a Firebird master is also converted for a
// target of each other dialect, as the comparer converts it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptShield.h"
#include "access/qorASASQLExec.h"
#include "access/qorASESQLExec.h"
#include "model/objects/qorCompObj.h"
#include "model/objects/qorDBStructure.h"
#include "parsers/ib/qorIBExParser.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMSSQLExec.h"
#include "model/base/qorMsg.h"
#include "access/qorOracleSQLExec.h"
#include "access/qorPGSQLExec.h"
#include "access/qorSQL_Exec.h"
#include "model/compare/qorSorvane.h"
#include "model/convert/qorSorvane_Convert.h"
#include "model/objects/qorCustomExtract.h"
#include "access/qorSorvaneExec.h"
#include "model/base/qorUtils.h"

namespace {

using namespace qor;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Valid UTF-8 without NUL (what a script can hold), and short.
std::string Clean(std::string_view aBytes) {
  std::string out;
  for (std::size_t pos = 0; pos < aBytes.size() && out.size() < 40;) {
    const char32_t cp = NextCodePoint(aBytes, pos);
    AppendUtf8(out, cp == 0 ? U'?' : cp);
  }
  return out;
}

// Reads an InterBase/Firebird script into a model; False when the script is
// not a valid one (the fuzzed text made it so), which is no finding here.
// The model is then aType's, its texts in aType's form.
bool Read(TDBStructure& aSide, const std::string& aText, TDatabaseType aType) {
  aSide.SetDatabaseType(TDatabaseType::dbInterBase);
  TObjs& model = *aSide.Metadata();
  TIbExParser parser;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  parser.ParseScript(SplitLines(aText), &model);
  if (parser.MsgManager()->IsErr()) return false;
  if (!conv::SameTextRules(TDatabaseType::dbInterBase, aType))
    conv::RequoteModelLiterals(model, TDatabaseType::dbInterBase, aType);
  aSide.SetDatabaseType(aType);
  return true;
}

std::unique_ptr<TSQLExec> ExecFor(TDatabaseType aType) {
  using enum TDatabaseType;
  switch (aType) {
    case dbInterBase: return std::make_unique<TIBSQLExec>();
    case dbMSSQL: return std::make_unique<TMSSQLExec>();
    case dbOracle: return std::make_unique<TOracleSQLExec>();
    case dbPostgreSQL: return std::make_unique<TPGSQLExec>();
    case dbSybaseASE: return std::make_unique<TASESQLExec>();
    case dbSybaseASA: return std::make_unique<TASASQLExec>();
    default: {
      // The general executor speaking the dialect.
      struct TDialectExec : TSQLExec {
        explicit TDialectExec(TDatabaseType t) { fDatabaseType = t; }
      };
      return std::make_unique<TDialectExec>(aType);
    }
  }
}

// With aConverted the master stays a Firebird model, which the comparer
// converts for the target as it does after reading both sides.
void CompareOnce(TDatabaseType aType, const std::string& aMaster, const std::string& aTarget, bool aConverted) {
  TDBStructure master, target;
  if (!Read(master, aMaster, aConverted ? TDatabaseType::dbInterBase : aType) || !Read(target, aTarget, aType)) return;
  std::unique_ptr<TSQLExec> exec = ExecFor(aType);
  // Extractors that read nothing: the models are in place already.
  TCustomExtract masterRead, targetRead;
  TSorvane cmp;
  cmp.OnErrorMessage = [](TObject*, const std::string&) {};
  cmp.SetDBStructureMaster(&master);
  cmp.SetDBStructureTarget(&target);
  cmp.SetSQLExec(exec.get());
  cmp.IBCompareOptions().GenerateCOMMIT = true;
  if (aConverted) {
    cmp.SetExtractorMaster(&masterRead);
    cmp.SetExtractorTarget(&targetRead);
    if (!cmp.ExtractDatabases()) return;
  }
  cmp.CompareDatabases();
  std::vector<std::string> lines;
  exec->GetScript(lines, false);
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  cmp.SetSQLExec(nullptr);

  // Every comment ends where the comment routine ended it, and no input text
  // stands in code.
  Require(testutil::CommentsEndWhereMade(*exec));
  const testutil::TShielded shielded = testutil::CodeOnly(script, aType);
  const std::size_t escaped = shielded.Code.find("VICTIM");
  if (!shielded.Closed || escaped != std::string::npos)
    std::fprintf(stderr, "Escaped at %zu in:\n%s\n", escaped, script.c_str());
  Require(shielded.Closed);
  Require(escaped == std::string::npos);
  if (aType != TDatabaseType::dbInterBase) return;

  std::vector<std::string> read;
  TIbExParser parser;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                              TDbOperation, const std::string&, TObject*& Statement) {
    read.push_back(Trim(aText));
    Statement = nullptr;
  };
  parser.ParseScript(SplitLines(script), &model);
  Require(testutil::ReadAsRendered(read, testutil::RenderedStatements(*exec)));
}

const bool kInstalled = (InstallSorvaneSQLExec(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || !kInstalled) return 0;
  // First byte: dialect and path (the high half: which objects each side
  // holds, and from 8 on the master converted); then the name and the text,
  // split at the first NUL. Each is fenced by VICTIM, which must never stand in code (the
  // "<" makes every name one that needs quoting).
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string name = "<VICTIM" + Clean(rest.substr(0, split)) + "VICTIM>";
  const std::string text =
      split == std::string_view::npos ? name : "VICTIM" + Clean(rest.substr(split + 1)) + "VICTIM";

  static const TDatabaseType kTypes[] = {TDatabaseType::dbInterBase, TDatabaseType::dbSybaseASA,
                                         TDatabaseType::dbMySQL,     TDatabaseType::dbOracle,
                                         TDatabaseType::dbMSSQL,     TDatabaseType::dbPostgreSQL,
                                         TDatabaseType::dbDB2,       TDatabaseType::dbSybaseASE};
  const TDatabaseType type = kTypes[(flags & 0x0F) % 8];
  const std::string base = "SET SQL DIALECT 3;\n";
  const std::string objects = testutil::HostileObjects(name, 0, text);
  const bool converted = (flags >> 4) >= 8;
  switch ((flags >> 4) % 3) {
    case 0: CompareOnce(type, base, base + objects, converted); break;
    case 1: CompareOnce(type, base + objects, base, converted); break;
    default: CompareOnce(type, base + testutil::HostileObjects(name, 1, text), base + objects, converted); break;
  }
  return 0;
}
