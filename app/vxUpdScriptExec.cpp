// The update page's executors without a display (vxUpdScriptExec.h).
#include "vxUpdScriptExec.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "model/dialects/qorDialect.h"
#include "vxQorDataMod.h"

namespace qor {

namespace {

// The connection kind of the alias's type; False when this build has none.
bool UpdScriptConnectionKind(TqorDataMod& aDataMod, TDatabaseType aType) {
  try {
    aDataMod.QORConnection.SetConnectionType(DefaultConnectionType(aType));
  } catch (const std::exception&) {
    return false;
  }
  aDataMod.QORConnection.SetDatabaseType(aType);
  return true;
}

}  // namespace

TSQLExec* UseAliasExecutor(TqorDataMod& aDataMod, const TDatabaseData& aAlias) {
  const TDatabaseType type = aAlias.DatabaseType();
  UpdScriptConnectionKind(aDataMod, type);
  TSQLExec* exec = aDataMod.GetSQLExec(type);
  // The server version decides how the script is read and run; the
  // dialect's record sets it in its own options record.
  if (const TDialectTraits& dialect = DialectTraits(type); exec && dialect.SetServerVersion)
    dialect.SetServerVersion(exec->ServerOptionsRefs(), aAlias.ServerVersion());
  aDataMod.Sorvane.SetSQLExec(exec);
  if (!exec) return nullptr;
  return AimExecutorAt(aDataMod, aAlias);
}

TSQLExec* AimExecutorAt(TqorDataMod& aDataMod, const TDatabaseData& aAlias) {
  auto* exec = dynamic_cast<TSQLExec*>(aDataMod.Sorvane.SQLExec());
  if (!exec) return nullptr;
  // The executor keeps its own type; the alias may be of another, and then
  // the server refuses what it cannot run.
  UpdScriptConnectionKind(aDataMod, aAlias.DatabaseType());
  aAlias.AssignToConnection(aDataMod.QORConnection);
  exec->SetQORConnection(&aDataMod.QORConnection);
  exec->ConnectionOptions().Assign(aDataMod.QORConnection.ConnectionOptions());
  return exec;
}

bool ExecuteOneStatement(TSQLExec& aExec, TStatement& aStatement) {
  aStatement.SetErrMsg({});
  aExec.ConnectToDatabase();
  aExec.ExecuteStatement(&aStatement);
  aExec.DisconnectFromDatabase();
  return !aStatement.Failed();
}

}  // namespace qor

namespace qor {

namespace {

// The words of a statement in upper case, without comments, strings and
// quoted names (each of which stands as one word that matches nothing).
std::vector<std::string> UpdStatementWords(std::string_view aText) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = aText.size();
  while (i < n) {
    const char c = aText[i];
    if (c == '-' && i + 1 < n && aText[i + 1] == '-') {
      while (i < n && aText[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
      const std::size_t end = aText.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      std::size_t end = aText.find(close, i + 1);
      i = end == std::string_view::npos ? n : end + 1;
      words.emplace_back("\x01");
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      std::string word;
      while (i < n && (std::isalnum(static_cast<unsigned char>(aText[i])) || aText[i] == '_' || aText[i] == '$'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(aText[i++])));
      words.push_back(std::move(word));
    } else {
      if (c == ',' || c == ';' || c == '(' || c == ')') words.emplace_back(1, c);
      ++i;
    }
  }
  return words;
}

}  // namespace

bool DestroysData(std::string_view aText) {
  const std::vector<std::string> w = UpdStatementWords(aText);
  if (w.empty()) return false;
  if (w[0] == "DELETE" || w[0] == "TRUNCATE") return true;
  if (w[0] == "DROP") return w.size() > 1 && w[1] == "TABLE";
  if (w[0] != "ALTER" || w.size() < 2 || w[1] != "TABLE") return false;
  // Each DROP of the ALTER TABLE: what follows it says what goes.
  static const char* const kKept[] = {"CONSTRAINT", "PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "INDEX", "KEY",
                                      "DEFAULT",    "NOT",     "IDENTITY", "EXPRESSION", "PARTITION"};
  for (std::size_t k = 2; k + 1 < w.size(); ++k) {
    if (w[k] != "DROP") continue;
    const std::string& next = w[k + 1];
    if (next == "IF" || next == "COLUMN") return true;
    if (std::none_of(std::begin(kKept), std::end(kKept), [&](const char* kept) { return next == kept; })) return true;
  }
  return false;
}

bool TakesRightsAway(std::string_view aText) {
  const std::vector<std::string> w = UpdStatementWords(aText);
  if (w.empty()) return false;
  if (w[0] == "REVOKE" || w[0] == "DENY") return true;
  if (w[0] == "DROP") return w.size() > 1 && (w[1] == "ROLE" || w[1] == "USER" || w[1] == "LOGIN" || w[1] == "GROUP");
  // MS SQL Server's and Sybase ASE's procedures that drop a principal.
  const std::size_t call = w[0] == "EXEC" || w[0] == "EXECUTE" ? 1 : 0;
  if (w.size() <= call) return false;
  static const char* const kDrops[] = {"SP_DROPLOGIN", "SP_DROPUSER", "SP_DROPROLE", "SP_REVOKEDBACCESS",
                                       "SP_DROPGROUP", "SP_DROPALIAS"};
  return std::any_of(std::begin(kDrops), std::end(kDrops), [&](const char* aDrop) { return w[call] == aDrop; });
}

namespace {

// The statements of the list that run (not disabled) and of which aWhich
// holds.
int CountStatements(const TCustomSQLExec& aExec, bool (*aWhich)(std::string_view)) {
  int count = 0;
  for (int i = 0; i < aExec.StatementsCount(); ++i) {
    const TStatement* st = aExec.GetStatement(i);
    if (st->Disabled) continue;
    std::string text;
    for (const std::string_view line : st->Text()) (text += line) += '\n';
    if (aWhich(text)) ++count;
  }
  return count;
}

}  // namespace

int DestructiveStatementCount(const TCustomSQLExec& aExec) { return CountStatements(aExec, DestroysData); }

int RightsTakingStatementCount(const TCustomSQLExec& aExec) { return CountStatements(aExec, TakesRightsAway); }

}  // namespace qor
