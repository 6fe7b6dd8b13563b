// The MySQL script executor: loading a script through the MySQL parser, and
// the sql_mode set around a routine's or trigger's CREATE.
#include "access/qorMySQLExec.h"

#include <algorithm>
#include <string_view>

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
    std::optional<TMySQLModeApart> apart = MySQLModeApart(aText);
    // A routine or trigger whose master did not say its mode (a script
    // without SET sql_mode) was made under the mode of the session that
    // ran that script, the server's own: the mode the head of the update
    // sets for its tables' literals is not the routine's.
    // (An emptied body, made again whole later, reads nothing under it.)
    const bool routine = (aTyp == TStatType::stProcedure || aTyp == TStatType::stTrigger) &&
                         aOperation != TDbOperation::odbEmptyCreate && aOperation != TDbOperation::odbEmpty;
    const std::string_view create = apart ? std::string_view(apart->Create) : std::string_view(aText);
    const bool modeSaid = apart && std::any_of(apart->On.begin(), apart->On.end(), [](const std::string& aOn) {
                            return aOn.starts_with("SET @OLD_SQL_MODE");
                          });
    if (routine && !modeSaid && create.starts_with("CREATE")) {
      if (!apart) apart = TMySQLModeApart{{}, aText, {}};
      apart->On.emplace_back(kMySQLServerModeOn);
      apart->Off.insert(apart->Off.begin(), kMySQLModeOff);
    }
    if (apart) {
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
