// The concrete database model with its whole-database DDL script, the
// database object, and the log procedure and stop flag engine and app share.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/base/qorDBOptions.h"

namespace qor {

// The process-wide log procedure; the default discards its text. The
// application installs its writer at start-up.
using TLogNextLineProc = std::function<void(const std::string& aText)>;
extern TLogNextLineProc LogNextLineProc;
void DefaultLogNextLine(const std::string& aText);

// The stop of one run. Copies share one flag: whoever started the run keeps
// a copy to stop it from any thread, and the threads doing the run's work
// make it current (TCurrentRunStop), which is what TerminateFlag reads.
// Each run has its own, so that stopping one run never stops, nor clears the
// stop of, another run going at the same time, and a run started after a
// stop starts unstopped.
class TRunStop {
 public:
  TRunStop() : fFlag(std::make_shared<std::atomic<bool>>(false)) {}
  void Request() const { fFlag->store(true); }
  void Clear() const { fFlag->store(false); }
  bool Requested() const { return fFlag->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> fFlag;
};

// The stop of the run the calling thread works for; a thread outside any
// run has one of its own.
TRunStop CurrentRunStop();

// Makes aStop the calling thread's current stop while it lives; a thread a
// run starts for part of its work takes the run's stop with it.
class TCurrentRunStop {
 public:
  explicit TCurrentRunStop(TRunStop aStop);
  ~TCurrentRunStop();
  TCurrentRunStop(const TCurrentRunStop&) = delete;
  TCurrentRunStop& operator=(const TCurrentRunStop&) = delete;

 private:
  TRunStop fPrevious;
};

// The current run's stop as the long loops of parsers, extractors and
// executors poll it: set by the Terminate commands, cleared when a command
// starts or ends, each time for the run of the calling thread only.
class TTerminateFlag {
 public:
  operator bool() const;
  TTerminateFlag& operator=(bool aStop);
};
extern TTerminateFlag TerminateFlag;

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
// options, the typed lookups and the whole-database DDL script. A lookup takes the key form (schema-qualified
// where the dialect keys so, without the object-name prefix) and returns
// null when nothing is filed under it.
class TObjs : public TCustomObjs {
 public:
  TObjs() = default;
  std::string ClassName() const override { return "TObjs"; }
  TObjs* AsObjs() override { return this; }

  TScriptOptions& ScriptOptions() { return fScriptOptions; }
  const TScriptOptions& ScriptOptions() const { return fScriptOptions; }

  // Keeps the definitions of views, procedures and triggers as the model
  // stands once it is complete.
  void SetSourceDefinition() override;
  // The same in parts: the objects whose definitions are kept, in order,
  // and the keeping of one, which writes to that object alone.
  std::vector<TDbObj*> SourceDefinitionObjects() const;
  static void KeepSourceDefinition(TDbObj& aObj);

  // ---- the whole-database DDL script, in the model's own dialect
  // Writes the script into MetaData (and, with MetadataSaveDir, one file
  // per object).
  void ExtractMetadata() override;
  // The same, appended to aScript; MetaData is left empty.
  void ExtractMetadata(std::vector<std::string>& aScript) override;
  // The dialect's head: connection, character set, dialect, database.
  void ExtractScriptHeader(std::vector<std::string>& aScript);
  void ExtractSchemas();
  void ExtractFunctions();
  void ExtractCollations();
  // Sybase ASE and MS SQL Server: the rules and default objects come before
  // the user types and tables they are bound to, their bindings after the
  // tables.
  void ExtractRulesAndDefaults();
  void ExtractBindings();
  void ExtractDomains();
  void ExtractTables();
  void ExtractIndexes();
  void ExtractPackages();
  // Firebird package bodies, after the routines and triggers they may use.
  void ExtractPackageBodies();
  void ExtractConstraints();
  void ExtractExceptions();
  void ExtractGenerators();
  // PostgreSQL: the sequences' OWNED BY, once their tables exist.
  void ExtractSequenceOwners();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractTriggers();
  void ExtractEvents();
  void ExtractRoles();
  void ExtractGrants();
  // What follows an object: its PostgreSQL owner, its description, and
  // those of a table's columns or a routine's parameters.
  void AddOwnerDef(TDbObj* aObj, std::vector<std::string>& aList);
  // PostgreSQL: the ALTER ... OWNER TO text (no terminator) that gives aObj
  // to aOwner, written as given; empty for a kind without one.
  static std::string PGOwnerDef(const TDbObj& aObj, const std::string& aOwner);
  // The MS SQL Server SET lines that bring the script to an object's settings.
  void AddMSSQLSetOptions(bool aQuotedIdent, bool aAnsiNulls);
  // With MetadataSaveDir set, writes the object's text (and a routine's or
  // trigger's empty form) into files of that folder; failures are logged.
  void SaveObjectFile(TDbObj* aObj);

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
  // Folder for the per-object files of the DDL script; empty means none.
  std::string MetadataSaveDir;

 private:
  void AddMSSQLSetOptions(std::vector<std::string>& aList, bool aQuotedIdent, bool aAnsiNulls);
  // One object per entry of aList with its SET lines, blank line and owner
  // and description statements.
  template <class TextOf>
  void ExtractList(TObjList& aList, bool aSetOptions, bool aBlankAfter, TextOf&& aText);
  // The routine and trigger lists, with the dialect's terminator block.
  void ExtractBodies(TObjList& aList);
  // One part of every package (a text per package; empty writes none),
  // between SET TERM lines.
  void WritePackageParts(const std::function<std::string(const TPkgData&)>& aPart);

  TScriptOptions fScriptOptions;
};

// The database itself as a metadata object: the root of the object tree,
// whose text is the database's creation statements.
class TDataBaseObj : public TDbObj {
 public:
  explicit TDataBaseObj(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TDataBaseObj"; }

  TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBServerOptions& IBServerOptions() const { return fIBServerOptions; }
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }

  // The database name, or "Database" without one.
  std::string GetCaption() const override;
  // SET NAMES, SET SQL DIALECT, CREATE DATABASE and the server facts;
  // empty but for InterBase/Firebird.
  std::string Def() const override;

 private:
  TIBServerOptions fIBServerOptions;
  TConnectionOptions fConnectionOptions;
};

// Splits an InterBase/Firebird database string into server, path and
// protocol: srv:path (TCP; a one-letter part before a lone colon is a
// drive letter), \\srv\path (named pipe), srv@path (SPX), else a local path.
void SplitDatabaseName(const std::string& aDatabaseName, std::string& aServerName, std::string& aPath,
                       TQORProtocol& aProtocol);

// The name under which the target knows the table aTable of the model
// aObjs: when aObjs is the master and that table is paired by hand with a
// target table of another name, the target table's; else aTable. Keys,
// indexes and triggers are created on the table under that name.
const std::string& TableNameInTarget(const TCustomObjs* aObjs, const std::string& aTable);

}  // namespace qor
