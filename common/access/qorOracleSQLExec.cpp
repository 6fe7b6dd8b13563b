// The Oracle script executor: loading through the Oracle parser, CONNECT
// statements and the line ends of bodies.
#include "access/qorOracleSQLExec.h"

#include "model/base/qorUtils.h"
#include "parsers/oracle/qorOracleParser.h"

namespace qor {

namespace {

// The kind of PL/SQL unit a loaded statement's text begins: CREATE [OR
// REPLACE] [[NON]EDITIONABLE] PROCEDURE, FUNCTION, PACKAGE [BODY] or TYPE
// BODY (stProcedure), TRIGGER (stTrigger), an anonymous DECLARE or BEGIN
// block (stProcedure); stStatement for any other text. SQL*Plus sends each
// of them at its "/" line, and the server keeps a unit's text as sent.
TStatType OraclePlSqlUnit(const TStatement& st) {
  std::vector<std::string> words;
  for (const std::string_view line : st.Text()) {
    std::size_t at = 0;
    while (words.size() < 5 && at < line.size()) {
      while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
      const std::size_t from = at;
      while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ' && line[at] != '(') ++at;
      if (at > from) words.push_back(UpperCase(line.substr(from, at - from)));
      if (at < line.size() && line[at] == '(') break;
    }
    if (words.size() >= 5) break;
  }
  if (words.empty()) return TStatType::stStatement;
  if (words[0] == "DECLARE" || words[0] == "BEGIN") return TStatType::stProcedure;
  std::size_t i = 1;
  if (words[0] != "CREATE") return TStatType::stStatement;
  if (i + 1 < words.size() && words[i] == "OR" && words[i + 1] == "REPLACE") i += 2;
  if (i < words.size() && (words[i] == "EDITIONABLE" || words[i] == "NONEDITIONABLE")) ++i;
  if (i >= words.size()) return TStatType::stStatement;
  const std::string& kind = words[i];
  if (kind == "TRIGGER") return TStatType::stTrigger;
  if (kind == "PROCEDURE" || kind == "FUNCTION" || kind == "PACKAGE") return TStatType::stProcedure;
  if (kind == "TYPE" && i + 1 < words.size() && words[i + 1] == "BODY") return TStatType::stProcedure;
  return TStatType::stStatement;
}

}  // namespace

void TOracleSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TOracleParser parser;
  LoadScriptThrough(parser, aScript);
  // A loaded PL/SQL unit is a body as those of the update script are: the
  // script writes it with its "/" line, not ";", and it goes to the server with LF line
  // ends (the parser reports a function without its kind, a block without
  // any, so its text decides).
  for (const auto& entry : StatSeq) {
    TStatement& st = *entry;
    if (st.Typ != TStatType::stStatement) continue;
    const TStatType unit = OraclePlSqlUnit(st);
    if (unit == TStatType::stStatement) continue;
    st.Typ = unit;
  }
  LogScriptLoadedCount();
}

bool TOracleSQLExec::ExecConnect() {
  if (!QORConnection()) {
    DoErrorMessage(NoConnectionText());
    return false;
  }
  try {
    CloseConnection();
    TConnectionOptions& options = QORConnection()->ConnectionOptions();
    options.UserName = CurrentStatement()->ObjName();
    options.Password = CurrentStatement()->OwnName();
    // A refused login fails the statement instead of passing for a connect.
    return OpenConnection();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

namespace {

// A statement whose text the server keeps as the source of a stored unit:
// a body statement of the update script, or a statement of a loaded script,
// which the parser reports by the kind of object it creates.
bool HoldsBody(const TStatement& st) {
  switch (st.Typ) {
    case TStatType::stProcedure:
    case TStatType::stTrigger:
    case TStatType::stPackage: return true;
    case TStatType::stStatement: break;
    default: return false;
  }
  if (st.Operation != TDbOperation::odbCreate) return false;
  switch (st.ObjType) {
    case TDbObject::dboProcedure:
    case TDbObject::dboFunction:
    case TDbObject::dboTrigger:
    case TDbObject::dboPackage:
    case TDbObject::dboPackageBody: return true;
    default: return false;
  }
}

}  // namespace

std::string TOracleSQLExec::DDLText(const TStatement& st) const {
  if (!HoldsBody(st)) return TSQLExec::DDLText(st);
  const std::string whole = TSQLExec::DDLText(st);
  std::string text;
  text.reserve(whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] != '\r') {
      text += whole[i];
    } else if (i + 1 >= whole.size() || whole[i + 1] != '\n') {
      // A lone CR (old Macintosh line ends) is a line end too.
      text += '\n';
    }
  }
  return text;
}

}  // namespace qor
