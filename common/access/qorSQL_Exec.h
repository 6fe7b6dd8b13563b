// The general script executor: the update-script statement list together
// with the connection and server options of every database type.
#pragma once

#include <string>
#include <vector>

#include "qorClasses.h"
#include "qorDBOptions.h"

namespace qor {

class TCustomObjs;
class TCustomSQLParser;

// Keeps the database type dbAbstract; each dialect executor derived from it
// sets its own type in its constructor.
class TSQLExec : public TCustomSQLExec, public TServerOptionsSet<TIBSQLExecOptions> {
 public:
  TSQLExec() = default;
  std::string ClassName() const override { return "TSQLExec"; }

  // ---- statements the executor writes itself
  // A comment statement named "/*  */" without terminator.
  TStatement* AddComment(const std::string& Comment) override;
  // InterBase/Firebird only: RECONNECT, or a CONNECT statement when the
  // compare options ask for no RECONNECT.
  void AddReConnect() override;
  // Resets every options object, then empties the list.
  void Clear() override;
  // "COMMIT WORK;" (Sybase ASA: "Commit Work" and "go"), sent to no server.
  void Add_Commit() override;

  // ---- script text
  // Appends the statement list as script text to sList (one string a line):
  // each statement with its terminator, bodies of InterBase/Firebird inside
  // "SET TERM" blocks, and COMMIT WORK lines when the compare options ask.
  // With LineReNumber each statement records the line where it begins.
  void GetScript(std::vector<std::string>& sList, bool LineReNumber) override;

 protected:
  // The steps of loading a script that every dialect shares: the list is
  // emptied (options, line counter and update flag stay), the parser reads
  // aScript into aScratch and reports each statement to Add, and the
  // connection options and messages it found are taken over. The dialect
  // creates and prepares the parser before, and logs the end after.
  void LoadScriptThrough(TCustomSQLParser& aParser, TCustomObjs& aScratch, const std::vector<std::string>& aScript);
};

}  // namespace qor
