// The engine data module: the comparer, the two structures, the extractors
// and executors of every dialect, and the handlers that configure each side
// and hand the results to the window's views.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "access/qorASASQLExec.h"
#include "extract/qorASADatabaseExtract.h"
#include "extract/qorDialectScriptExtract.h"
#include "access/qorASESQLExec.h"
#include "access/qorDB2SQLExec.h"
#include "extract/qorASEDatabaseExtract.h"
#include "extract/qorDB2DatabaseExtract.h"
#include "access/qorDBEngine.h"
#include "model/objects/qorDBStructure.h"
#include "extract/qorIBDatabaseExtract.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMSSQLExec.h"
#include "extract/qorMSSQLDatabaseExtract.h"
#include "extract/qorMySQLDatabaseExtract.h"
#include "access/qorMySQLExec.h"
#include "extract/qorMSAccessDatabaseExtract.h"
#include "extract/qorOLEDBDatabaseExtract.h"
#include "extract/qorOracleDatabaseExtract.h"
#include "access/qorOracleSQLExec.h"
#include "access/qorPGSQLExec.h"
#include "extract/qorPGDatabaseExtract.h"
#include "model/compare/qorSorvane.h"
#include "vxEngineHost.h"

namespace qor {

class tqorConfig;

class TqorDataMod {
 public:
  // The module reads the window through the three interfaces (each may be
  // null: no inputs, no views, no login) and the options from aConfig
  // (qorConfig when null).
  explicit TqorDataMod(TSideInputs* aInputs = nullptr, TEngineViews* aViews = nullptr,
                       TLoginAsker* aLogin = nullptr, tqorConfig* aConfig = nullptr);
  ~TqorDataMod();
  TqorDataMod(const TqorDataMod&) = delete;
  TqorDataMod& operator=(const TqorDataMod&) = delete;

  // ---- components. Declared so that the comparer goes first and the
  // executors last: each only points at those declared before it.
  // The one connection every live extractor and executor uses in turn; it
  // asks the login asker for a missing user name or password.
  TQORConnection QORConnection;
  TIBSQLExec IBSQLExec;
  TASASQLExec ASASQLExec;
  TMySQLExec MySQLExec;
  TOracleSQLExec OracleSQLExec;
  TMSSQLExec MSSQLExec;
  TPGSQLExec PGSQLExec;
  TDB2SQLExec DB2SQLExec;
  TASESQLExec ASESQLExec;
  TDBStructure DBStructure1;  // master
  TDBStructure DBStructure2;  // target
  TIBScriptExtract IBScriptExtract;
  TMySQLScriptExtract MySQLScriptExtract;
  TASAScriptExtract ASAScriptExtract;
  TASEScriptExtract ASEScriptExtract;
  TDB2ScriptExtract DB2ScriptExtract;
  TOracleScriptExtract OracleScriptExtract;
  TMSSQLScriptExtract MSSQLScriptExtract;
  TPGScriptExtract PGScriptExtract;
  // Live databases, read through QORConnection.
  TIBDBExtract IBDBExtract;
  TMySQLDBExtract MySQLDBExtract;
  TOracleDBExtract OracleDBExtract;
  TPGDBExtract PGDBExtract;
  TMSSQLDBExtract MSSQLDBExtract;
  // Custom OLE DB sources (ODBC) and MS Access files, read from their catalog.
  TOLEDBExtract OLEDBExtract;
  TMSAccessDBExtract MSAccessDBExtract;
  // Servers read from their system catalogs.
  TASADBExtract ASADBExtract;
  TDB2DBExtract DB2DBExtract;
  TASEDBExtract ASEDBExtract;
  TSorvane Sorvane;

  // ---- selectors by database type; null where the type has none yet
  TCustomScriptExtract* GetScriptExtract(TDatabaseType aType);
  TCustomExtract* GetDBExtract(TDatabaseType aType);
  TSQLExec* GetSQLExec(TDatabaseType aType);

  // ---- handlers (assigned to the components by the constructor)
  void SorvaneBeforeExtract(TObject* Sender);
  void SorvaneBeforeExtractTarget(TObject* Sender);
  void SorvaneAfterExtractTarget(TObject* Sender);
  void SorvaneBeforeExtractMaster(TObject* Sender);
  // A master read from a script, or from a live InterBase/Firebird, MySQL
  // or PostgreSQL database, is read on a thread of its own while the target
  // is read: through an extractor (and a connection) of its own, set up
  // here as SorvaneBeforeExtractMaster will set up the module's extractor of
  // its type.
  TCustomExtract* SorvanePrepareMasterAside(TObject* Sender);
  void SorvaneAfterExtract(TObject* Sender);
  void SorvaneBeforeCompare(TObject* Sender);
  void SorvaneAfterCompare(TObject* Sender);
  void SorvaneLogNextLine(TObject* Sender, const std::string& LogLine);
  void SorvaneErrorMessage(TObject* Sender, const std::string& ErrMsg);
  void SorvaneProgressUpdate(TObject* Sender, int Value, int MaxValue);
  void SQLExecProgressUpdate(TObject* Sender, int Value, int MaxValue);

  // The outcome line of the last comparison.
  const std::string& OutcomeLine() const { return fOutcomeLine; }

  // While set, the update script that a comparison renders for the views
  // is kept as well, line by line, until taken: a script saved right after
  // its comparison is then not rendered a second time.
  void SetKeepRenderedScript(bool aKeep);
  // The lines the last comparison rendered since SetKeepRenderedScript(true),
  // handed over once; no value when there are none.
  std::optional<std::vector<std::string>> TakeRenderedScript();

  // Profile mode: while set, each side is read as the profile's database
  // description says, not from the window's inputs. The profile commands
  // set it for one extraction.
  bool fUseProfile = false;
  // Errors reported so far, and whether a side's missing extractor has had
  // its reason said (the comparer's own line would only repeat it, in its
  // internal words).
  int fErrorsReported = 0;
  bool fSideReasonGiven = false;
  TProfileData* fProfileData = nullptr;

  // The connection kind that answers the catalog queries of servers no
  // client library of this platform reaches; unset, a live side of such a
  // server is refused. Tests set a kind of recorded catalog rows.
  std::optional<TconnectionType> RecordedCatalogKind;

 private:
  // Configures one side from the window's inputs before its extraction.
  void SetupSide(bool aTarget);
  // A database side: the connection and the live extractor of the alias's
  // type; nullptr when the type has none.
  TCustomExtract* SetupAliasSide(bool aTarget, const TDatabaseData& aAlias);
  // A side of the profile in fProfileData; nullptr when its type has no
  // extractor of the side's source (reported).
  TCustomExtract* SetupSideFromProfile(bool aTarget);
  // The connection kind of a type; False (reported) when this build has none.
  bool SetConnectionTypeOf(TDatabaseType aType);
  // Points the connection and the comparer's executor at the target.
  void WireExecutor();
  tqorConfig& Config() const;

  TSideInputs* fInputs;
  TEngineViews* fViews;
  TLoginAsker* fLogin;
  tqorConfig* fConfig;
  std::string fOutcomeLine;
  bool fKeepRenderedScript = false;
  std::optional<std::vector<std::string>> fRenderedScript;
  // Gives the heap's free pages back while the comparison goes on.
  std::thread fHeapTrim;
  void JoinHeapTrim();
  // A live master read aside: the alias's side, and the extractor on a
  // connection of its own; nullptr when it is not to be read so.
  TCustomExtract* PrepareLiveMasterAside(const TDatabaseData& aSide);
  // The connection and the extractor SorvanePrepareMasterAside set up last
  // (the extractor goes first).
  std::unique_ptr<TQORConnection> fMasterAsideConnection;
  std::unique_ptr<TCustomExtract> fMasterAside;
  // The components above by the type each serves; null where a type has none.
  static constexpr std::size_t kTypes = EnumTraits<TDatabaseType>::Count;
  std::array<TCustomScriptExtract*, kTypes> fScriptExtractOf{};
  std::array<TCustomDBExtract*, kTypes> fDBExtractOf{};
  std::array<TSQLExec*, kTypes> fSQLExecOf{};
};

}  // namespace qor
