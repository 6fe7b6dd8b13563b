// The Compare command without its window: input checks, the comparer's
// options, the comparison and the saving of the update script.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vxEngineHost.h"

namespace qor {

class TqorDataMod;
class tqorConfig;
class TCustomSQLExec;
class TSQLExec;
class TProfileData;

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
  // The same on the profile page.
  virtual void ShowProfilesCmpMsg(TMsgManager& /*aMessages*/) {}
  virtual void HideProfilesCmpMsg() {}
  virtual void AddToLogSum(const std::string& /*aLine*/) {}
  // The statements that failed in the last execution, for the warnings tree.
  virtual void AddErrorWarnings(TCustomSQLExec& /*aExec*/) {}

  // ---- the alias tree, for Compare & Update
  // The captions of the ticked aliases, in tree order.
  virtual std::vector<std::string> CheckedAliases() const { return {}; }
  // Ticks or unticks an alias of the tree.
  virtual void SetAliasChecked(const std::string& /*aCaption*/, bool /*aChecked*/) {}
  // Makes the alias of that caption the target side; False when the
  // target selector has none of that caption.
  virtual bool FocusTargetAlias(const std::string& /*aCaption*/) { return false; }
  // The caption of the alias chosen as the target; empty when none.
  virtual std::string TargetAliasCaption() const { return {}; }
};

class TCompareCommands {
 public:
  TCompareCommands(TqorDataMod& aDataMod, TSideInputs& aInputs, TCompareWindow& aWindow, tqorConfig& aConfig);

  // Resets the views and the engine before an extraction; the stop flag
  // stays as it is.
  void ClearBeforeExtractMetadata();
  // Checks the inputs (a refusal is shown in a message box) and hands the
  // database types, default compare options and all object kinds to the
  // comparer.
  bool SetSorvaneOptions();
  // One comparison with the current inputs; True when it ran to its end
  // without an error and without Terminate.
  bool CompareDataBases();
  // Compare, then save the update script to the result file. True when
  // both happened. The caller clears the stop flag as it starts the
  // command; the flag is cleared again at its end.
  bool CmdCompareExecute();
  // Saves the update script in the configured encoding; True when written.
  bool CmdUpdScriptSaveExecute();

  // Executes the update script of the last comparison against the target,
  // with the Break on error state; False when a statement failed, when the
  // run stopped, or when TerminateFlag was set already.
  bool UpdateDataBase();
  // Execute script: UpdateDataBase with the stop flag cleared before and after.
  bool CmdExecuteScriptExecute();
  // Compare & Update over every ticked alias as the target (or, when none
  // is ticked, the alias chosen as the target): compare, execute, and while
  // repetition is on and the executed script held statements, again, up to
  // RepeatCmpUpdCount passes. True when every comparison and every
  // execution succeeded; False also when nothing ran.
  bool CmdCompareUpdateExecute();
  // The passes of Compare & Update against the current target; aCompare is
  // the comparison of one pass. True when none failed.
  bool CompareUpdatePasses(const std::function<bool()>& aCompare);
  // Number of passes the last target of Compare & Update ran.
  int PassCount() const { return fPassCount; }
  // The statements that destroy data in the update scripts of the last
  // Compare or Compare & Update (every pass and target of it).
  std::size_t DataLossStatements() const { return fDataLossStatements; }
  // The statements of the same scripts that may fail where the table holds
  // rows that break them.
  std::size_t RowRiskStatements() const { return fRowRiskStatements; }
  // The last comparison was refused for its inputs (an empty master against
  // a target that holds objects), not failed.
  bool Refused() const { return fRefused; }
  // The statements of the same scripts that take rights away.
  std::size_t RightsLossStatements() const { return fRightsLossStatements; }
  // Whether a pass of the last Compare & Update found an update script to
  // execute (the counts above are of such scripts).
  bool UpdateScriptMade() const { return fScriptMade; }
  // Where Compare & Update records the script each pass executes, written
  // before it runs (a later pass's script after the earlier ones); empty:
  // no record. A record that cannot be written stops the pass before it
  // executes anything.
  void SetExecutedScriptRecord(const std::string& aFileName) { fRecordFile = aFileName; }

  // ---- profiles: the comparer takes a profile's sides, options and object
  // kinds; its pairings and exclusions are replayed after extraction.
  // Resets all compare options, hands the profile's types, server versions,
  // compare options and object kinds to the comparer and switches the data
  // module into profile mode; False without a profile.
  bool SetSorvaneProfileOptions(TProfileData* aProfile);
  // Extracts both databases of the profile and replays its pairings and
  // exclusions; False after an extraction error or when a side could not be
  // read at all.
  bool ProfileExtractMetadata(TProfileData* aProfile);
  // ProfileExtractMetadata, then the comparison; True when neither failed.
  bool ProfileCompareDatabases(TProfileData* aProfile);
  // "Compare databases" of the profile page: refuses a missing profile or a
  // folder with the message box.
  bool CmdProfileCompareDatabasesExecute(TProfileData* aProfile);
  // Compare & Update with the profile's target: the passes of Compare &
  // Update, each a profile comparison. True when every pass succeeded.
  bool CmdProfileCompareUpdateExecute(TProfileData* aProfile);

  // Break on error: the state reaches whichever executor runs next, also
  // one that a later comparison chooses for another database type.
  void CmdBreakOnErrorExecute(bool aChecked);
  bool BreakOnError() const { return fBreakOnError; }

 private:
  // Saves these lines of the update script, or the script rendered now
  // when there are none.
  // Saves the lines rendered, or renders the statement list anew (each
  // statement then records its line where aRenumber asks).
  bool SaveUpdateScript(std::optional<std::vector<std::string>> aRendered, bool aRenumber = false);
  // Writes the script text of these lines (each ending with CR LF) to the
  // file in the configured encoding; logs why it could not.
  bool WriteScriptFile(const std::string& aFileName, const std::string& aText);
  // The executor's script written to the file as it is made, in the
  // executor's encoding (UTF-8, with or without its mark).
  bool WriteScriptFileAsMade(const std::string& aFileName, TSQLExec& aExec, bool aRenumber);
  // Adds the script of the comparison just made to the record of
  // executed scripts; False when the record could not be written.
  bool RecordExecutedScript(int aPass);
  // After the last pass of Compare & Update executed its script: one more
  // comparison, whose script is not run. True when it finds nothing;
  // otherwise what is left is named in the log and as the comparison's
  // error.
  bool NothingLeft(const std::function<bool()>& aCompare);

  TqorDataMod& fDataMod;
  TSideInputs& fInputs;
  TCompareWindow& fWindow;
  tqorConfig& fConfig;
  std::atomic<bool> fBreakOnError{false};
  std::atomic<bool> fBatchRunning{false};
  int fPassCount = 0;
  std::size_t fDataLossStatements = 0;
  std::size_t fRowRiskStatements = 0;
  bool fRefused = false;
  std::size_t fRightsLossStatements = 0;
  bool fScriptMade = false;
  std::string fRecordFile;
  std::string fRecorded;  // the record's text so far, in this run of Compare & Update
};

}  // namespace qor
