// The Oracle script executor: loading through the Oracle parser, CONNECT
// statements and the line ends of bodies.
#include "access/qorOracleSQLExec.h"

#include "parsers/oracle/qorOracleParser.h"

namespace qor {

void TOracleSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TOracleParser parser;
  LoadScriptThrough(parser, aScript);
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
    options.UserName = CurrentStatement()->ObjName;
    options.Password = CurrentStatement()->OwnName;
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
