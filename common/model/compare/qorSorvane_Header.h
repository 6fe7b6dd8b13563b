// The head of the update script by target dialect: each target's writer
// and its record in its qorSorvane_Header_<dialect>.cpp, picked once by the
// target's type (TSorvane::AddScriptHeader).
#pragma once

#include "model/base/qorTypes.h"

namespace qor {

class TSorvane;
class TCustomSQLExec;
class TCustomObjs;

struct TScriptHead {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // Adds the statements that put the executing connection into the target
  // database (the comparer's connection options name it), its character set
  // and settings; null where the target's script has no head.
  void (*Write)(TSorvane& aSorvane, TCustomSQLExec& aExec, const TCustomObjs& aMaster,
                const TCustomObjs& aTarget) = nullptr;
};

extern const TScriptHead kIBScriptHead;
extern const TScriptHead kMySQLScriptHead;
extern const TScriptHead kMSSQLScriptHead;
extern const TScriptHead kASEScriptHead;
extern const TScriptHead kOracleScriptHead;

}  // namespace qor
