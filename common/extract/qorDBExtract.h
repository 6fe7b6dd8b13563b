// The run every live-database extractor shares: its preconditions, the
// model's preparation, the reconnect, the kind steps with their progress,
// the user's stop, the failure path and the closing of the connection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/objects/qorCustomExtract.h"
#include "access/qorDBEngine.h"

namespace qor {

class TCustomDBExtract : public TCustomExtract {
 public:
  TCustomDBExtract();
  ~TCustomDBExtract() override;

  std::string ClassName() const override { return "TCustomDBExtract"; }

  // The connection the run uses; not owned. A connection freed while held
  // is forgotten (free notification).
  TQORCustomConnection* QORConnection() const { return fConnection; }
  void SetQORConnection(TQORCustomConnection* aValue);

  // Reads the database behind QORConnection into the attached model. False
  // when a precondition failed, an error ended the run, or the user stopped
  // it: a stopped run leaves a partial model, and an error in MsgManager
  // keeps the comparer from writing an update script against it.
  bool ExtractDatabase() override;
  // True when the last run was stopped through TerminateFlag.
  bool Terminated() const { return fTerminated; }

  // ---- a side read on a thread of its own
  // True with a connection of its own and no object filter handler: the
  // caller gives the extractor read aside a connection that no other side
  // uses, whose log and error events go to the extractor's handlers.
  bool CanExtractAside() const override { return fConnection && !OnAcceptObj && !OnAccept_Obj; }
  // Also the same connection kind, database type, connect timeout and
  // connection options (the same database as the same user).
  bool ReadsAs(const TCustomExtract& aOther) const override;
  // The connection, whose events the reading sends besides the extractor's.
  TObject* Reporter() const override { return fConnection; }

  // The text the user's stop leaves in MsgManager.
  static constexpr std::string_view TerminatedText = "Extraction terminated by the user: the structure read is incomplete.";

 protected:
  void Notification(TNotifyComponent* AComponent, TOperation Operation) override;
  // Opens the connection; raises with the facade's error when it stays
  // closed (aWho names the extractor where the facade said nothing).
  void Connect(const std::string& aWho);

  // ---- what each server gives the run
  // Copies the model's server options into the connection before connecting
  // (the InterBase/Firebird options unless a server says otherwise).
  virtual void CopyServerOptionsToConnection();
  // After connecting, before the steps: the server's own preparation.
  virtual void PrepareServer() {}
  // The kind steps and the body pass.
  virtual void ExtractAll() = 0;
  // Whether "Starting" and "Finished" are reported through OnProgressUpdateEx.
  virtual bool ReportsStartAndFinish() const { return false; }

  // ---- helpers of the steps and readers
  // One kind step: its caption reported (when the server reports steps),
  // the readers run when the gate is in ExtractObjects (always without a
  // gate), progress advanced by one. False when the user asked to stop.
  bool RunStep(const std::string& aCaption, std::optional<TCmpObjType> aGate, const std::function<void()>& aReaders);
  // Lets the window work, then reads TerminateFlag; a stop is remembered.
  bool StopRequested();
  // The run's main query (raises EDatabaseError between runs).
  TQORQuery& Query() const;
  // A further query over the connection, for the sub-queries of a reader.
  std::unique_ptr<TQORQuery> NewQuery() const;
  // The main query's text replaced by aLines.
  void SetQueryLines(const std::vector<std::string>& aLines) const;
  // Closes the main query and clears its text, so the next reader starts empty.
  void CloseQuery() const;
  // With ShowFullLog, "---" and the object's name.
  void LogObject(const std::string& aName);
  TCustomObjs* Model() const;

 private:
  TQORCustomConnection* fConnection = nullptr;
  std::unique_ptr<TQORQuery> fQ;
  bool fTerminated = false;
};

// A definition's text as a server keeps it (a view, a check, a routine's
// source) with its line breaks made CR LF, as a script's are read, except
// inside its string literals and quoted names ('...' and "...", a doubled
// quote staying inside): their bytes are values and are kept. Comments are
// passed over as code.
std::string NormalizeLineBreaksOutsideQuotes(std::string_view aText);

}  // namespace qor
