// The Compare command without its window: input checks, the comparer's
// options, the comparison and the saving of the update script.
#pragma once

#include <string>

#include "vxEngineHost.h"

namespace qor {

class TqorDataMod;
class tqorConfig;

// What the Compare command needs of the main window beyond the side inputs.
class TCompareWindow {
 public:
  virtual ~TCompareWindow() = default;
  // The result-file edit ("Save To:").
  virtual std::string ResultFileName() const = 0;
  virtual void SaveMainSettings() {}
  // Clears the object tree, the update tree, the warnings and the script view.
  virtual void ClearViews() {}
  // Shows (or removes) the comparer's messages after a failed comparison.
  virtual void ShowCmpMsg(TMsgManager& /*aMessages*/) {}
  virtual void HideCmpMsg() {}
  virtual void AddToLogSum(const std::string& /*aLine*/) {}
};

class TCompareCommands {
 public:
  TCompareCommands(TqorDataMod& aDataMod, TSideInputs& aInputs, TCompareWindow& aWindow, tqorConfig& aConfig);

  // Resets the views and the engine before an extraction.
  void ClearBeforeExtractMetadata();
  // Checks the inputs (a refusal is shown in a message box) and hands the
  // database types, default compare options and all object kinds to the
  // comparer.
  bool SetSorvaneOptions();
  // One comparison with the current inputs; True when it ran to its end
  // without an error and without Terminate.
  bool CompareDataBases();
  // Compare, then save the update script to the result file. True when
  // both happened.
  bool CmdCompareExecute();
  // Saves the update script in the configured encoding; True when written.
  bool CmdUpdScriptSaveExecute();

 private:
  TqorDataMod& fDataMod;
  TSideInputs& fInputs;
  TCompareWindow& fWindow;
  tqorConfig& fConfig;
};

}  // namespace qor
