// The extractor base every script and live-database extractor derives from,
// with its object filter, and the holder of one side's model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorTypes.h"

namespace qor {

enum class TOperation : std::uint8_t { opInsert, opRemove };

// A component that tells the components watching it when it is freed, so
// that they forget their references to it (the "free notification" of the
// engine's components). Registration is mutual: whichever side is freed
// first unregisters itself from the other.
class TNotifyComponent : public TComponent {
 public:
  TNotifyComponent() = default;
  ~TNotifyComponent() override;
  TNotifyComponent(const TNotifyComponent&) = delete;
  TNotifyComponent& operator=(const TNotifyComponent&) = delete;

  std::string ClassName() const override { return "TNotifyComponent"; }

  // AComponent's Notification(this, opRemove) runs when this component is freed.
  void FreeNotification(TNotifyComponent* AComponent);
  void RemoveFreeNotification(TNotifyComponent* AComponent);

 protected:
  // Called on a watching component when a watched one is freed (the freed
  // component is then partly destroyed: compare its address only).
  virtual void Notification(TNotifyComponent* /*AComponent*/, TOperation /*Operation*/) {}

 private:
  std::vector<TNotifyComponent*> fFreeNotifies;
};

class TCustomDBStructure;

// Last word on an object by its name and kind.
using TAcceptObjEvent =
    std::function<void(TObject* Sender, const std::string& aObjName, TDbObject aObjType, bool& Accept)>;

// The base of every extractor: events, messages, the object kinds to read,
// and the filter that decides which extracted objects enter the model.
class TCustomExtract : public TNotifyComponent {
 public:
  TCustomExtract();
  ~TCustomExtract() override;

  std::string ClassName() const override { return "TCustomExtract"; }

  // ---- properties
  TCmpObjSetType ExtractObjects = TCmpObjSetType::All();
  TDatabaseType DatabaseType() const { return fDatabaseType; }
  bool ShowFullLog() const { return fShowFullLog; }
  void SetShowFullLog(bool aValue) { fShowFullLog = aValue; }
  TCustomDBStructure* DBStructure() const { return fStructure; }
  // Attaches the extractor to a structure (null detaches it).
  virtual void SetDBStructure(TCustomDBStructure* Value);
  virtual TMsgManager* MsgManager() const { return fMsgMngr.get(); }

  const std::vector<std::string>& IncludeObjsNames() const { return fInclObjsNames; }
  const std::vector<std::string>& ExcludeObjsNames() const { return fExclObjsNames; }
  // The masks, one a line; the whole text is trimmed, the inner lines are not.
  void SetIncludeObjsNames(const std::vector<std::string>& aValue);
  void SetExcludeObjsNames(const std::vector<std::string>& aValue);

  const TProgressUpdateEvent& OnProgressUpdate() const { return fOnProgressUpdate; }
  virtual void SetOnProgressUpdate(TProgressUpdateEvent aValue) { fOnProgressUpdate = std::move(aValue); }
  const TErrorMessageEvent& OnErrorMessage() const { return fOnErrorMessage; }
  virtual void SetOnErrorMessage(TErrorMessageEvent aValue) { fOnErrorMessage = std::move(aValue); }
  const TLogNextLineEvent& OnLogNextLine() const { return fOnLogNextLine; }
  virtual void SetOnLogNextLine(TLogNextLineEvent aValue) { fOnLogNextLine = std::move(aValue); }
  TProgressUpdateExEvent OnProgressUpdateEx;
  TLogNextLineEvent OnDebugMessage;
  TAcceptObjEvent OnAcceptObj;
  TAccept_ObjEvent OnAccept_Obj;

  // ---- operations
  virtual TCmpObjSetType GetExtractObjects() const { return ExtractObjects; }
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue);
  virtual void DoDebugMessage(const std::string& aText);
  virtual void DoLogNextLine(const std::string& aText);
  // Logs the server version the user chose for the attached model, if any.
  virtual void LogDefinedSQLVersion();
  // Reports through OnErrorMessage (ShowMsg without a handler) and always
  // records an error message.
  virtual void DoErrorMessage(const std::string& ErrMsg);
  // Reads the source into the attached structure's model; the base only
  // clears the messages.
  virtual bool ExtractDatabase();

  // ---- a side read on a thread of its own
  // True when ExtractDatabase may run on a thread of its own: it reaches no
  // connection another side uses and calls no handler that must answer at
  // once (OnAcceptObj, OnAccept_Obj; a script extractor's OnLoadScript).
  // The base: false.
  virtual bool CanExtractAside() const { return false; }
  // True when aOther, as it is set up, reads the same as this extractor:
  // same class, name, database type and object-name masks (a script
  // extractor: and files). ExtractObjects and ShowFullLog, which the
  // comparer sets, are not compared.
  virtual bool ReadsAs(const TCustomExtract& aOther) const;
  // What reports the reading besides the extractor (a script extractor's
  // parser), or null.
  virtual TObject* Reporter() const { return nullptr; }
  // Makes the messages aOther recorded in its last extraction this
  // extractor's own, as if it had extracted itself.
  virtual void TakeMessagesOf(const TCustomExtract& aOther);

  // Hands an extracted object to the attached model when it passes the name
  // filter; a rejected object is freed. Returns the filed object or null.
  TDbObj* AddObj(std::unique_ptr<TDbObj> aObj);
  template <class T>
  T* AddObj(std::unique_ptr<T> aObj) {
    return static_cast<T*>(AddObj(std::unique_ptr<TDbObj>(std::move(aObj))));
  }

  // ---- the filter
  // Exclude and include masks, the structure's object-name prefix, then OnAcceptObj.
  bool AcceptObjName(const std::string& aObjName, TDbObject aObjType);
  // The object-level filter: indexes and constraints follow their table,
  // grants pass; OnAccept_Obj has the last word when assigned.
  bool AcceptDbObj(TDbObj* aObj);
  bool IsIncludedName(const std::string& aName) const;
  bool IsExcludedName(const std::string& aName) const;
  // One name against one mask: "%" and "*" stand for any run of characters.
  static bool MatchNameMask(const std::string& aName, const std::string& aMask);

 protected:
  void Notification(TNotifyComponent* AComponent, TOperation Operation) override;

  TProgressUpdateEvent fOnProgressUpdate;
  TLogNextLineEvent fOnLogNextLine;
  TErrorMessageEvent fOnErrorMessage;
  std::int32_t fProgressMaxValue = 0;
  std::int32_t fProgressValue = 0;
  bool fShowFullLog = true;
  TCustomDBStructure* fStructure = nullptr;
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  std::unique_ptr<TMsgManager> fMsgMngr;
  std::vector<std::string> fInclObjsNames;
  std::vector<std::string> fExclObjsNames;

 private:
  // The handler this extractor installs as its model's OnAccept_Obj.
  void ModelAcceptObj(TObject* Sender, TDbObj* aObj, bool& Accept);
  void DetachFrom(TCustomDBStructure* aStructure);
};

// Holds one side's model for the comparer and the extractors.
class TCustomDBStructure : public TNotifyComponent {
 public:
  TCustomDBStructure() = default;
  ~TCustomDBStructure() override;

  std::string ClassName() const override { return "TCustomDBStructure"; }

  const std::string& db_prefix() const { return fdb_prefix; }
  void Setdb_prefix(const std::string& aValue) { fdb_prefix = aValue; }
  // The model's database type (dbAbstract without a model); writing it also
  // sets the case rule of the model's lists.
  TDatabaseType DatabaseType() const;
  void SetDatabaseType(TDatabaseType aValue);
  TCustomObjs* Objs() const { return fObjs; }
  TCustomExtract* Extractor() const { return fExtractor; }

  // The model's option objects (null without a model); writing copies the
  // given values into the model's object.
  TIBServerOptions* IBServerOptions() const;
  void SetIBServerOptions(const TIBServerOptions& aValue);
  TASAServerOptions* ASAServerOptions() const;
  void SetASAServerOptions(const TASAServerOptions& aValue);
  TASEServerOptions* ASEServerOptions() const;
  void SetASEServerOptions(const TASEServerOptions& aValue);
  TMySQLServerOptions* MySQLServerOptions() const;
  void SetMySQLServerOptions(const TMySQLServerOptions& aValue);
  TMSSQLServerOptions* MSSQLServerOptions() const;
  void SetMSSQLServerOptions(const TMSSQLServerOptions& aValue);
  TOracleServerOptions* OracleServerOptions() const;
  void SetOracleServerOptions(const TOracleServerOptions& aValue);
  TPGSQLServerOptions* PGSQLServerOptions() const;
  void SetPGSQLServerOptions(const TPGSQLServerOptions& aValue);
  TDB2ServerOptions* DB2ServerOptions() const;
  void SetDB2ServerOptions(const TDB2ServerOptions& aValue);

  // Clears the model (when there is one) and the object-name prefix.
  virtual void Clear();

 protected:
  friend class TCustomExtract;
  void Notification(TNotifyComponent* AComponent, TOperation Operation) override;

  TCustomObjs* fObjs = nullptr;
  TCustomExtract* fExtractor = nullptr;
  std::string fdb_prefix;
};

}  // namespace qor
