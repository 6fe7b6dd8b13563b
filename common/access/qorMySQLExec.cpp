// The MySQL script executor: loading a script through the MySQL parser, and
// the sql_mode set around a routine's or trigger's CREATE.
#include "access/qorMySQLExec.h"

#include "model/kinds/qorComp_Tbl.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

void TMySQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TMySQLParser parser;
  struct TLoading {
    bool& Flag;
    ~TLoading() { Flag = false; }
  } loading{fLoading};
  fLoading = true;
  LoadScriptThrough(parser, aScript);
  DoLogNextLine("Script loaded.");
}

TStatement* TMySQLExec::Add(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                            TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                            const std::string& aTerm) {
  // Routines and triggers (their sql_mode and character set) and views
  // (their character set).
  if (!fLoading && (aTyp == TStatType::stProcedure || aTyp == TStatType::stTrigger ||
                    (aTyp == TStatType::stStatement && aObjType == TDbObject::dboView))) {
    if (const std::optional<TMySQLModeApart> apart = MySQLModeApart(aText)) {
      // Statements, not the script's own settings (stSet), which the
      // executor leaves to its session: these it must run.
      for (const std::string& on : apart->On) TSQLExec::Add(on, TStatType::stStatement);
      TStatement* created = TSQLExec::Add(apart->Create, aTyp, aObjName, aObjType, aOperation, aOwnName, aTerm);
      for (const std::string& off : apart->Off) TSQLExec::Add(off, TStatType::stStatement);
      return created;
    }
  }
  return TSQLExec::Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, aTerm);
}

}  // namespace qor
