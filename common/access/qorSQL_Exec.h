// The general script executor: the update-script statement list together
// with the connection and server options of every database type.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/objects/qorClasses.h"
#include "access/qorDBEngine.h"
#include "model/base/qorDBOptions.h"

namespace qor {

class TCustomObjs;
class TCustomSQLParser;

// Where the script text goes, a line at a time: appended to a list of lines,
// or handed to a writer as it is made, so that a large update script is
// written out without being held whole.
class TScriptLines {
 public:
  explicit TScriptLines(std::vector<std::string>& aList) : fList(&aList), fCount(aList.size()) {}
  explicit TScriptLines(std::function<void(std::string_view)> aWrite) : fWrite(std::move(aWrite)) {}
  void Add(std::string_view aLine) {
    if (fList)
      fList->emplace_back(aLine);
    else
      fWrite(aLine);
    ++fCount;
  }
  // The lines so far, those the list held before included.
  std::size_t Count() const { return fCount; }

 private:
  std::vector<std::string>* fList = nullptr;
  std::function<void(std::string_view)> fWrite;
  std::size_t fCount = 0;
};

// Lets the host give the value of a statement parameter (NULL when it gives none).
using TGetParamValueEvent = std::function<void(TObject* Sender, TParam& Param)>;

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
  void Delete(int index) override;
  // "COMMIT WORK;" (Sybase ASA: "Commit Work" and "go"), sent to no server.
  void Add_Commit() override;

  // ---- script text
  // Appends the statement list as script text to sList (one string a line):
  // each statement with its terminator, bodies of InterBase/Firebird inside
  // "SET TERM" blocks, and COMMIT WORK lines when the compare options ask.
  // With LineReNumber each statement records the line where it begins.
  void GetScript(std::vector<std::string>& sList, bool LineReNumber) override;
  // The same lines, each handed to aOut as it is made.
  void WriteScript(TScriptLines& aOut, bool LineReNumber);

  // Lines a dialect's script begins with, before the statements.
  virtual void WriteScriptHead(TScriptLines& /*aOut*/) {}

  // ---- running the list against a database
  // The connection the executor runs on (not owned: the application keeps
  // it alive as long as the executor, and clears it before freeing it).
  TQORCustomConnection* QORConnection() const { return fQORConnection; }
  void SetQORConnection(TQORCustomConnection* aValue) { fQORConnection = aValue; }
  // The BLOB file of the running script, resolved against the script's folder.
  const std::string& BlobFileName() const { return fBlobFileName; }
  // The statement being (or last) executed; nullptr after the list was emptied.
  TStatement* CurrentStatement() const { return fCurrent; }
  // Lets the host give a data statement's parameter its value (NULL otherwise).
  TGetParamValueEvent OnGetParamValue;

  // Runs every statement that is not disabled, in order; false when a
  // statement failed or the run was stopped. Never throws: failures go to
  // the error event, are counted in Errors and kept in the statement's ErrMsg.
  // A statement that finds the server gone (the connection closed after it
  // failed) ends the run.
  bool ExecuteScript() override;
  bool ConnectionLost() const override { return fConnectionLost; }
  // One statement outside a run; commits nothing itself.
  void ExecuteStatement(TStatement* st) override;
  void ConnectToDatabase() override;
  void DisconnectFromDatabase() override;
  // Stores the text in the current statement's ErrMsg and counts it.
  void DoErrorMessage(const std::string& aText) override;
  // Opens the connection where the statement needs it and dispatches by its type.
  virtual bool ExecStatement(TStatement* st);
  // The connection options and the eight server options into the connection.
  virtual void AssignOptionsToConnection();
  // Whether the run is one transaction, rolled back whole when a statement
  // fails (PostgreSQL, whose DDL is transactional, when the run breaks on
  // an error: a run that goes on needs each statement's own commit).
  virtual bool RunsAsOneTransaction() const { return false; }

 protected:
  virtual bool ExecConnect();
  virtual bool ExecReconnect();
  virtual bool ExecCreateDatabase();
  // Logs "<Update Description>" and runs ExecDescription.
  virtual bool ExecUpdateDescription();
  // The description statement's own text, as DDL.
  virtual bool ExecDescription();
  virtual bool ExecSetBlobFile();
  // A data statement inside the run's open transaction: only this statement
  // is undone when it fails, the earlier ones of the transaction stay.
  virtual bool ExecDML();
  // A statement of its own transaction, committed at once (MS SQL Server and
  // Sybase ASE: outside any transaction). On PostgreSQL a savepoint keeps
  // the data statements before it when it fails.
  virtual bool ExecDDL();
  // The text ExecDDL sends for the current statement: its lines joined by CR LF.
  virtual std::string DDLText(const TStatement& st) const;
  // Gives the current query's parameters their values: BLOB markers from
  // the BLOB file, the others NULL or what OnGetParamValue says. Raises when
  // a marker's bytes cannot be read, so that the statement fails instead of
  // writing NULL.
  virtual void SetQueryParams();
  virtual void DoGetParamValue(TParam& Param);

  // The query of the run or of one statement, made on first use.
  TQORQuery& Query();
  std::string NoConnectionText() const;
  // Opens the connection; its failure (which the facade reports through its
  // own error event) becomes this executor's error. False when it stays closed.
  bool OpenConnection();
  // Commits the open transaction, then closes the connection.
  void CloseConnection();
  // Commit and rollback of the open transaction; a rollback reports the
  // data statements it undid as failed.
  void CommitRun();
  void RollbackRun();

  std::unique_ptr<TQORQuery> fQuery;
  TStatement* fCurrent = nullptr;

  // The steps of loading a script that every dialect shares: the list is
  // emptied (options, line counter and update flag stay), the parser reads
  // aScript into aScratch and reports each statement to Add, and the
  // connection options and messages it found are taken over. The dialect
  // creates and prepares the parser before, and logs the end after.
  void LoadScriptThrough(TCustomSQLParser& aParser, TCustomObjs& aScratch, const std::vector<std::string>& aScript);
  // The same on a scratch model of the executor's database type.
  void LoadScriptThrough(TCustomSQLParser& aParser, const std::vector<std::string>& aScript);
  // The end of a load for the dialects that count: "Script loaded: N statements".
  void LogScriptLoadedCount();
  // The run of the executors that open the connection first: the connection
  // is open before the run, so it stays open afterwards; a failure to open
  // is the run's one error, and no statement runs.
  bool ExecuteScriptOnOpenConnection();
  // CREATE DATABASE of the servers that create a database by a statement:
  // the connection is opened when closed, an open transaction is committed,
  // and the statement's text goes to the server like any DDL.
  bool ExecCreateDatabaseAsDDL();

 private:
  // Ends the run's one transaction: committed when every statement ran,
  // else rolled back. aRan: the statements that ran, of which those before
  // a COMMIT of the script's own (PostgreSQL's new enum labels) stay.
  void EndWholeRun(bool aSucceeded, const std::vector<const TStatement*>& aRan);
  // Logs the statements that ran before the one that failed and stopped the
  // run, which a target without transactional DDL keeps.
  void LogRunBeforeFailure(const std::vector<const TStatement*>& aRan);

  TQORCustomConnection* fQORConnection = nullptr;
  bool fWholeRun = false;
  // In a run as one transaction: how many of the statements that ran came
  // before the script's last COMMIT of its own, and so stay committed.
  std::size_t fCommittedInRun = 0;
  // The last run found the server gone; why the connection before the run
  // could not be opened.
  bool fConnectionLost = false;
  std::string fOpenFailure;
  // The errors the last load of a script found: a script that was misread
  // may hold statements its text does not (a literal read as SQL), so it is
  // not run; emptying the list forgets them.
  int fLoadErrors = 0;
  // False, with the error said, when the list came from a load that failed.
  bool LoadedCleanly();
  std::string fBlobFileName;
  std::unique_ptr<std::ifstream> fBlobStream;
  // Why the last SET BLOBFILE of the run has no file open; its markers fail with it.
  std::string fBlobFileError;
  // Data statements run in the open transaction since its last commit.
  std::vector<TStatement*> fUncommitted;
};

}  // namespace qor
