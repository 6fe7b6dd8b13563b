// The comparer: extracts master and target through their extractors, pairs
// their objects and runs the compare passes that write the update script.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCustomExtract.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorMsgMngr.h"
#include "model/runtime/qorScratch.h"
#include "model/base/qorTypes.h"

namespace qor {

class TObjs;
class TSorvane;
class TAsideExtraction;
class TTblData;

// Values filed by the object they belong to, in one piece of memory (open
// addressing, probed in order): the maps a comparison fills with an entry
// per table make no node per entry. A key is filed once; null is no key.
template <class K, class V>
class TPointerMap {
 public:
  // Room for aCount entries before the table grows.
  void Reserve(std::size_t aCount) {
    if (aCount * 2 >= fSlots.size()) Rehash(aCount);
  }
  // The value filed under aKey, or null.
  const V* Find(const K* aKey) const {
    if (fSlots.empty()) return nullptr;
    const TSlot& slot = fSlots[SlotOf(aKey)];
    return slot.Key ? &slot.Value : nullptr;
  }
  // Files aValue under aKey, replacing the value filed there (aReplace) or
  // keeping it; True when aKey was not filed yet.
  bool Set(const K* aKey, V aValue, bool aReplace = true) {
    Reserve(fCount + 1);
    TSlot& slot = fSlots[SlotOf(aKey)];
    const bool added = slot.Key == nullptr;
    if (added || aReplace) slot = {aKey, std::move(aValue)};
    fCount += added;
    return added;
  }
  // Clears the map and gives its slots back.
  void Clear() {
    TScratchVector<TSlot>().swap(fSlots);
    fCount = 0;
  }

 private:
  struct TSlot {
    const K* Key = nullptr;
    V Value{};
  };
  // The slot of aKey, or the empty slot where it would be filed.
  std::size_t SlotOf(const K* aKey) const {
    const std::size_t mask = fSlots.size() - 1;
    std::size_t i = TListIndex::HashPointer(aKey) & mask;
    while (fSlots[i].Key && fSlots[i].Key != aKey) i = (i + 1) & mask;
    return i;
  }
  // At most half the slots are taken.
  void Rehash(std::size_t aCount) {
    std::size_t size = 16;
    while (size <= aCount * 2) size *= 2;
    TScratchVector<TSlot> old(size);
    old.swap(fSlots);
    for (TSlot& slot : old)
      if (slot.Key) fSlots[SlotOf(slot.Key)] = std::move(slot);
  }
  TScratchVector<TSlot> fSlots;
  std::size_t fCount = 0;
};

// Told the name of every compare pass just before it runs.
using TComparePassEvent = std::function<void(TObject* Sender, const std::string& aPassName)>;

// The warnings the compare passes write: one line each, with the statement
// (or object) the user should review as the line's object.
using TWarningList = TNamedList<TObject>;

// The statement list the comparer makes for itself when none is assigned is
// the general executor of the access library, which the model library cannot
// name. The access library (or the application) installs these hooks.
struct TSQLExecHooks {
  // Makes the comparer's own statement list.
  std::function<std::unique_ptr<TCustomSQLExec>(TSorvane& aOwner)> Create;
  // Copies the target model's connection and server options into a
  // statement list of the general executor's family; other lists are left alone.
  std::function<void(TCustomSQLExec& aSQLExec, const TCustomObjs& aTarget)> AssignTargetOptions;
};

// Properties and plumbing of the comparer.
class TCustomSorvane : public TNotifyComponent {
 public:
  TCustomSorvane();
  ~TCustomSorvane() override;

  std::string ClassName() const override { return "TCustomSorvane"; }

  virtual bool ExtractDatabases() { return false; }
  // True when the whole pass sequence ran.
  virtual bool CompareDatabases() { return false; }
  // True when both steps succeeded.
  virtual bool ExtractAndCompareDatabases();

  // ---- properties
  TCmpObjSetType CompareObjects() const { return fCompareObjects; }
  // The owner's choice replaces any set that a conversion would restore.
  void SetCompareObjects(TCmpObjSetType aValue) {
    fCompareObjects = aValue;
    fCompareObjectsBeforeConversion.reset();
  }
  TCustomDBStructure* DBStructureMaster() const { return fDBMaster; }
  void SetDBStructureMaster(TCustomDBStructure* Value);
  TCustomDBStructure* DBStructureTarget() const { return fDBTarget; }
  void SetDBStructureTarget(TCustomDBStructure* Value);
  TCustomExtract* ExtractorMaster() const { return fExtractorMaster; }
  void SetExtractorMaster(TCustomExtract* Value);
  TCustomExtract* ExtractorTarget() const { return fExtractorTarget; }
  void SetExtractorTarget(TCustomExtract* Value);
  // The assigned statement list, else the comparer's own, else null.
  TCustomSQLExec* SQLExec() const;
  // The list is not owned; its owner must unassign it before freeing it.
  void SetSQLExec(TCustomSQLExec* Value);
  bool ShowFullLog() const { return fShowFullLog; }
  void SetShowFullLog(bool Value);
  TqorEncode Encode() const { return fEncode; }
  void SetEncode(TqorEncode aValue) { fEncode = aValue; }

  TIBCompareOptions& IBCompareOptions() { return fIBCompareOptions; }
  void SetIBCompareOptions(const TIBCompareOptions& aValue) { fIBCompareOptions.Assign(aValue); }
  TMSSQLCompareOptions& MSSQLCompareOptions() { return fMSSQLCompareOptions; }
  void SetMSSQLCompareOptions(const TMSSQLCompareOptions& aValue) { fMSSQLCompareOptions.Assign(aValue); }
  TMySQLCompareOptions& MySQLCompareOptions() { return fMySQLCompareOptions; }
  void SetMySQLCompareOptions(const TMySQLCompareOptions& aValue) { fMySQLCompareOptions.Assign(aValue); }
  TASACompareOptions& ASACompareOptions() { return fASACompareOptions; }
  void SetASACompareOptions(const TASACompareOptions& aValue) { fASACompareOptions.Assign(aValue); }
  TASECompareOptions& ASECompareOptions() { return fASECompareOptions; }
  void SetASECompareOptions(const TASECompareOptions& aValue) { fASECompareOptions.Assign(aValue); }
  TOracleCompareOptions& OracleCompareOptions() { return fOracleCompareOptions; }
  void SetOracleCompareOptions(const TOracleCompareOptions& aValue) { fOracleCompareOptions.Assign(aValue); }
  TPgSQLCompareOptions& PGSQLCompareOptions() { return fPGSQLCompareOptions; }
  void SetPGSQLCompareOptions(const TPgSQLCompareOptions& aValue) { fPGSQLCompareOptions.Assign(aValue); }
  TDB2CompareOptions& DB2CompareOptions() { return fDB2CompareOptions; }
  void SetDB2CompareOptions(const TDB2CompareOptions& aValue) { fDB2CompareOptions.Assign(aValue); }

  // The master's and the target's model; null without the structure.
  qor::TObjs* MObjs() const;
  qor::TObjs* TObjs() const;
  TWarningList& WrnScript() { return fWrnScript; }
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  bool AllowExtractMaster = true;
  bool AllowExtractTarget = true;
  bool AllowCompare = true;

  TProgressUpdateEvent OnProgressUpdate;
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;

  // A name quoted for the target's dialect, server version and SQL dialect.
  std::string QuoteIdent(const std::string& Ident) const;
  virtual void DoLogNextLine(const std::string& LogLine);
  virtual void DoProgressUpdate(int Value, int MaxValue);
  // Reports through OnErrorMessage, or ShowMsg without a handler; records nothing.
  virtual void DoErrorMessage(const std::string& aText);

 protected:
  void Notification(TNotifyComponent* AComponent, TOperation Operation) override;
  // Gives both models their roles and links each to the other.
  void LinkStructures();

  std::int32_t fProgressMaxValue = 0;
  std::int32_t fProgressValue = 0;
  std::unique_ptr<TCustomSQLExec> fInternalSQLExec;
  TCustomSQLExec* fSQLExec = nullptr;
  TCmpObjSetType fCompareObjects = TCmpObjSetType::All();
  // The set as the owner chose it, while a conversion of the master model
  // has taken kinds out of it; given back when the comparison ends.
  std::optional<TCmpObjSetType> fCompareObjectsBeforeConversion;
  TCustomDBStructure* fDBMaster = nullptr;
  TCustomDBStructure* fDBTarget = nullptr;
  bool fShowFullLog = true;
  TWarningList fWrnScript;
  TConnectionOptions fConnectionOptions;
  TIBCompareOptions fIBCompareOptions;
  TMSSQLCompareOptions fMSSQLCompareOptions;
  TMySQLCompareOptions fMySQLCompareOptions;
  TASACompareOptions fASACompareOptions;
  TASECompareOptions fASECompareOptions;
  TOracleCompareOptions fOracleCompareOptions;
  TPgSQLCompareOptions fPGSQLCompareOptions;
  TDB2CompareOptions fDB2CompareOptions;
  TCustomExtract* fExtractorMaster = nullptr;
  TCustomExtract* fExtractorTarget = nullptr;
  TqorEncode fEncode = TqorEncode::encDefault;

 private:
  void SetStructure(TCustomDBStructure*& aField, TCustomDBStructure* Value, TCompareRoleType aRole);
};

// The comparer with its messages, its extract and compare events and the
// whole pipeline.
class TSorvane : public TCustomSorvane {
 public:
  TSorvane();
  ~TSorvane() override;

  std::string ClassName() const override { return "TSorvane"; }

  // Target first, then master; True when no error was recorded.
  bool ExtractDatabases() override;
  // Writes the update script into SQLExec. False when it did not run to the
  // end: not allowed, a structure missing, or a pass failed (reported).
  bool CompareDatabases() override;
  bool ExtractAndCompareDatabases() override;
  // Connection, character-set, dialect and schema statements for the target.
  virtual void AddScriptHeader();

  TMsgManager* MsgManager() const { return fMsgMngr.get(); }

  TNotifyEvent OnBeforeExtractMaster;
  TNotifyEvent OnBeforeExtractTarget;
  TNotifyEvent OnAfterExtractMaster;
  TNotifyEvent OnAfterExtractTarget;
  TNotifyEvent OnBeforeCompare;
  TNotifyEvent OnAfterCompare;
  TNotifyEvent OnBeforeExtract;
  // The comparison that ExtractAndCompareDatabases runs next keeps the
  // pairing, the source definitions and the created marks made before this
  // event: a handler that changes the models (pairs, renames or excludes
  // objects) calls PairAgainBeforeCompare.
  TNotifyEvent OnAfterExtract;
  TComparePassEvent OnComparePass;
  // Lets the master be read on a thread of its own while the target is
  // read. Called on the calling thread once the target's extractor is
  // prepared, and only while the master's model holds no objects: a handler
  // returns an extractor of its own (neither the target's nor the one it
  // will set up for the master), set up to read the master as the one that
  // OnBeforeExtractMaster will set up, or null. The comparer's options must
  // then stay as they are until the master is read. The reading stands when
  // the target was read without error and the master's extractor, once set
  // up, reads the same (TCustomExtract::ReadsAs); otherwise it is dropped,
  // the master's model left as it was, and the master read after the target
  // as usual. Either way events, reports and messages come in that order.
  std::function<TCustomExtract*(TObject* Sender)> OnPrepareMasterAside;

  // ---- the steps of a comparison (also used by the passes)
  // Pairs master and target objects by kind and key, both ways.
  void MatchObjects();
  // A master object is created when it has a counterpart; target objects are.
  void InitObjCreated();
  // The next comparison pairs, renders and marks the objects again, though
  // it follows their extraction at once.
  void PairAgainBeforeCompare() { fPairingStands = false; }
  // A master table whose columns CompareTables found to be its counterpart's
  // one by one, in order and under the same names (each column filed under
  // its own name, the names distinct, both lists of one case rule): the
  // column passes of the same comparison take column i of the one for
  // column i of the other without a look-up.
  void MarkColumnsAligned(const TTblData& aMaster, const TTblData& aTarget) { fAlignedTables.Set(&aMaster, &aTarget); }
  // Room for aTables tables marked aligned.
  void ReserveAlignedColumns(std::size_t aTables) { fAlignedTables.Reserve(aTables); }
  bool ColumnsAligned(const TTblData& aMaster, const TTblData& aTarget) const {
    const TTblData* const* target = fAlignedTables.Find(&aMaster);
    return target && *target == &aTarget;
  }
  void ForgetAlignedColumns() { fAlignedTables.Clear(); }
  // Fills in the target-type details that would make equal objects differ.
  void AlignTargetSpecifics();
  // Converts the master model to the target's dialect when the types differ.
  virtual void ConvertMasterModel();
  // An InterBase/Firebird master of SQL dialect 1 for a target of dialect 3:
  // the double-quoted literals of its texts become single-quoted.
  void ConvertDialect1Literals();
  // One sp_dboption statement for a Sybase ASE database option.
  void AddASEDBOptions(TASEDBOption aOption, bool aOn);

  // The warnings of the master model's conversion, which WrnScript lists
  // first: what the conversion changed or left out, no difference found.
  const std::vector<std::string>& ConversionWarnings() const { return fConversionWarnings; }
  // The hooks that make and prepare the comparer's own statement list.
  static void SetSQLExecHooks(TSQLExecHooks aHooks);
  static const TSQLExecHooks& SQLExecHooks();

 protected:
  virtual void ConvertMasterToIB();
  virtual void ConvertMasterToASA();
  virtual void ConvertMasterToMySQL();
  virtual void ConvertMasterToMSSQL();
  virtual void ConvertMasterToPG();
  // Writes the conversion's log line and takes the kinds it does not carry
  // over out of CompareObjects until the comparison ends.
  void BeginConversion(const std::string& aLogLine, TCmpObjSetType aNotCarried);
  // A warning for each object of the kinds aKinds of the master model
  // (views, routines, triggers, sequences, exceptions) that the user chose
  // to compare and that the conversion to aTarget leaves out.
  void WarnNotCarried(const qor::TObjs& aMaster, const std::string& aTarget, TCmpObjSetType aKinds);
  // Gives CompareObjects back as it was before the conversion, if one took kinds out.
  void RestoreCompareObjects();
  // Takes the kinds the conversion did not carry over out of CompareObjects
  // again, for another comparison of the converted master model.
  void ExcludeNotCarriedKinds();
  // A warning about the converted master model: logged, and listed in
  // WrnScript now and again by every comparison of this model.
  void AddConversionWarning(const std::string& aText);

  std::unique_ptr<TMsgManager> fMsgMngr;
  std::vector<std::string> fConversionWarnings;
  // The kinds the conversion of the master model did not carry over.
  TCmpObjSetType fNotCarriedKinds;
  // The master, read from an OLE DB source, gave no column defaults: its
  // columns take their counterparts' (AlignTargetSpecifics).
  bool fKeepTargetDefaults = false;

 private:
  // Checks and prepares one side before its extraction; False when its
  // extractor or structure is missing (both reported).
  bool PrepareSide(TCustomExtract* aExtractor, TCustomDBStructure* aStructure, const char* aExtractorProp,
                   const char* aStructureProp);
  // What an extractor reads: the compared kinds only, or every kind.
  TCmpObjSetType ObjectsToExtract() const;
  // The master read on a thread of its own, when OnPrepareMasterAside offers
  // an extractor for it; null otherwise.
  std::unique_ptr<TAsideExtraction> StartMasterAside();
  // True when the master's extractor, as set up now, reads what aAside read.
  bool MasterAsideStands(const TAsideExtraction& aAside) const;
  void DoBeforeExtract();
  // Pairs the objects of the two models, renders their source definitions
  // and marks which need creating.
  void PairAndRender();
  void DoAfterExtract();
  void DoBeforeCompare();
  // Makes sure a statement list exists and is ready for a new script.
  void PrepareSQLExec();
  // Runs the fixed sequence of passes; False when one of them failed.
  bool RunPasses();
  void Fire(const TNotifyEvent& aEvent) {
    if (aEvent) aEvent(this);
  }

  // Set while ExtractAndCompareDatabases runs: the comparison follows the extraction.
  bool fComparesNext = false;
  // The pairing made after the extraction stands for the comparison that follows.
  bool fPairingStands = false;
  TPointerMap<TTblData, const TTblData*> fAlignedTables;
};

// Changes the default character set of an InterBase/Firebird target to the master's.
void CompareDBCharSet(TSorvane& aSorvane);

}  // namespace qor
