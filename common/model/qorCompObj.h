// The concrete database model and the process-wide log procedure and stop
// flag that engine and application share.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "qorClasses.h"
#include "qorDBOptions.h"

namespace qor {

// The process-wide log procedure; the default discards its text. The
// application installs its writer at start-up.
using TLogNextLineProc = std::function<void(const std::string& aText)>;
extern TLogNextLineProc LogNextLineProc;
void DefaultLogNextLine(const std::string& aText);

// Set by the Terminate commands, cleared when a command starts; polled by
// the long loops of parsers, extractors and executors.
extern std::atomic<bool> TerminateFlag;

// ---- the concrete database model --------------------------------------------

class TDmnData;
class TTblData;
class TViwData;
class TPrcData;
class TTrgData;
class TGnrData;
class TExcData;
class TIdxData;
class TUdfData;
class TPkgData;
class TCtrData;
class TSchData;
class TOprData;
class TEvtData;
class TFldData;
class TRolData;

// The model the structure holders create: the base model with the script
// options and typed lookups. A lookup takes the key form (schema-qualified
// where the dialect keys so, without the object-name prefix) and returns
// null when nothing is filed under it.
class TObjs : public TCustomObjs {
 public:
  TObjs() = default;
  std::string ClassName() const override { return "TObjs"; }

  TScriptOptions& ScriptOptions() { return fScriptOptions; }
  const TScriptOptions& ScriptOptions() const { return fScriptOptions; }

  // Keeps the definitions of views, procedures and triggers as the model
  // stands once it is complete.
  void SetSourceDefinition() override;

  TDmnData* GetDomain(const std::string& aDomain) const;
  TTblData* GetTable(const std::string& aName) const;
  TViwData* GetView(const std::string& aName) const;
  TPrcData* GetProcedure(const std::string& aName) const;
  TTrgData* GetTrigger(const std::string& aName) const;
  TGnrData* GetGenerator(const std::string& aName) const;
  TExcData* GetException(const std::string& aName) const;
  TIdxData* GetIndex(const std::string& aName) const;
  TUdfData* GetFunction(const std::string& aName) const;
  TPkgData* GetPackage(const std::string& aName) const;
  TCtrData* GetConstraint(const std::string& aName) const;
  TSchData* GetSchema(const std::string& aName) const;
  TOprData* GetOperator(const std::string& aName) const;
  TEvtData* GetEvent(const std::string& aName) const;
  TFldData* GetTableField(const std::string& aTable, const std::string& aField) const;
  TFldData* GetViewField(const std::string& aView, const std::string& aField) const;
  // A parameter, else a return value of the procedure.
  TFldData* GetProcParam(const std::string& aProc, const std::string& aParam) const;
  // Roles, logins and users are found by their name, case-sensitively.
  TRolData* GetRole(const std::string& aName) const;
  TRolData* GetLogin(const std::string& aName) const;
  TRolData* GetUser(const std::string& aName) const;

  // The MS SQL Server settings in force while the whole-database script is written.
  bool MsQuotedIdent = false;
  bool MsAnsiNulls = false;
  std::string MetadataSaveDir;

 private:
  TScriptOptions fScriptOptions;
};

}  // namespace qor
