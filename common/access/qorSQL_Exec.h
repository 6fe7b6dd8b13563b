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
class TSQLExec : public TCustomSQLExec {
 public:
  TSQLExec() = default;
  std::string ClassName() const override { return "TSQLExec"; }

  // ---- options: the owned objects are never replaced; the setters copy
  // the given values into them.
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }

  TIBSQLExecOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBSQLExecOptions& IBServerOptions() const { return fIBServerOptions; }
  void SetIBServerOptions(const TIBServerOptions& aValue) { fIBServerOptions.Assign(aValue); }

  TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
  const TMSSQLServerOptions& MSSQLServerOptions() const { return fMSSQLServerOptions; }
  void SetMSSQLServerOptions(const TMSSQLServerOptions& aValue) { fMSSQLServerOptions.Assign(aValue); }

  TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
  const TMySQLServerOptions& MySQLServerOptions() const { return fMySQLServerOptions; }
  void SetMySQLServerOptions(const TMySQLServerOptions& aValue) { fMySQLServerOptions.Assign(aValue); }

  TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
  const TASAServerOptions& ASAServerOptions() const { return fASAServerOptions; }
  void SetASAServerOptions(const TASAServerOptions& aValue) { fASAServerOptions.Assign(aValue); }

  TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
  const TASEServerOptions& ASEServerOptions() const { return fASEServerOptions; }
  void SetASEServerOptions(const TASEServerOptions& aValue) { fASEServerOptions.Assign(aValue); }

  TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
  const TOracleServerOptions& OracleServerOptions() const { return fOracleServerOptions; }
  void SetOracleServerOptions(const TOracleServerOptions& aValue) { fOracleServerOptions.Assign(aValue); }

  TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
  const TPGSQLServerOptions& PGSQLServerOptions() const { return fPGSQLServerOptions; }
  void SetPGSQLServerOptions(const TPGSQLServerOptions& aValue) { fPGSQLServerOptions.Assign(aValue); }

  TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
  const TDB2ServerOptions& DB2ServerOptions() const { return fDB2ServerOptions; }
  void SetDB2ServerOptions(const TDB2ServerOptions& aValue) { fDB2ServerOptions.Assign(aValue); }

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

 private:
  TConnectionOptions fConnectionOptions;
  TIBSQLExecOptions fIBServerOptions;
  TMSSQLServerOptions fMSSQLServerOptions;
  TMySQLServerOptions fMySQLServerOptions;
  TASAServerOptions fASAServerOptions;
  TASEServerOptions fASEServerOptions;
  TOracleServerOptions fOracleServerOptions;
  TPGSQLServerOptions fPGSQLServerOptions;
  TDB2ServerOptions fDB2ServerOptions;
};

}  // namespace qor
