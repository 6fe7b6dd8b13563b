// The update-script statement list (TStatement, TCustomSQLExec) and the base
// of every metadata object of a model.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "qorMsgMngr.h"
#include "qorTypes.h"

namespace qor {

class TCustomSQLExec;
class TDbObj;

// One statement of an update script.
class TStatement : public TObject {
 public:
  explicit TStatement(TCustomSQLExec* aSQLExec) : fSQLExec(aSQLExec) {}

  TCustomSQLExec* SQLExec() const { return fSQLExec; }
  // Object name and operation, e.g. "CUSTOMER: create"; see Caption().
  std::string Caption() const;
  std::string ClassName() const override { return "TStatement"; }

  std::vector<std::string> Text;
  TStatType Typ = TStatType::stStatement;
  std::int32_t Line = 0;
  std::int32_t Len = 0;
  bool Disabled = false;
  TDbObject ObjType = TDbObject::dboUnknown;
  TDbOperation Operation = TDbOperation::odbUnknown;
  std::string ObjName;
  std::string OwnName;
  std::string Shema;
  std::string Description;
  bool Select = false;
  std::string ErrMsg;
  std::string Term;

 private:
  TCustomSQLExec* fSQLExec;
};

using TStatementExecuteEvent = std::function<void(TObject* Sender, int index)>;
// The handler may supply the statement object (a tree-aware subclass); the
// list takes ownership of what it supplies.
using TStatementCreateEvent = std::function<void(TObject* Sender, std::unique_ptr<TStatement>& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;

// The ordered, owning list of update-script statements; the executors derive
// from it and give its empty operations their bodies.
class TCustomSQLExec : public TComponent {
 public:
  TCustomSQLExec();
  ~TCustomSQLExec() override;
  TCustomSQLExec(const TCustomSQLExec&) = delete;
  TCustomSQLExec& operator=(const TCustomSQLExec&) = delete;

  std::string ClassName() const override { return "TCustomSQLExec"; }

  // ---- properties
  TMsgManager* MsgManager() const { return fMsgMngr.get(); }
  bool BreakOnError() const { return fBreakOnError; }
  void SetBreakOnError(bool v) { fBreakOnError = v; }
  TDatabaseType DatabaseType() const { return fDatabaseType; }
  virtual bool ShowFullLog() const { return fShowFullLog; }
  void SetShowFullLog(bool v) { fShowFullLog = v; }
  bool IsUpdateScript() const { return fIsUpdate; }
  int StatementsCount() const { return static_cast<int>(StatSeq.size()); }
  bool AutoDDL() const { return fAutoDDL; }
  void SetAutoDDL(bool v) { fAutoDDL = v; }
  std::int32_t Errors() const { return fErrors; }
  void SetErrors(std::int32_t v) { fErrors = v; }
  TqorEncode Encode() const { return fEncode; }
  void SetEncode(TqorEncode v) { fEncode = v; }
  const std::string& CurrentSchema() const { return fCurrentSchema; }
  virtual void SetCurrentSchema(const std::string& v) { fCurrentSchema = v; }
  const std::string& ScriptFileName() const { return fScriptFileName; }

  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  TStatementExecuteEvent OnBeforeStatementExecute;
  TStatementExecuteEvent OnAfterStatementExecute;
  TStatementCreateEvent OnStatementCreate;
  TStatementAddEvent OnStatementAdd;
  TLoadScriptEvent OnLoadScript;

  // ---- statements
  TStatement* GetStatement(int ix) const { return StatSeq.at(ix).get(); }
  void SetStatement(int ix, std::unique_ptr<TStatement> aStatement) { StatSeq.at(ix) = std::move(aStatement); }
  int IndexOf(const TStatement* st) const;
  void SelectAll(bool aSelect);

  // ---- virtual operations
  virtual void DoLogNextLine(const std::string& aText);
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoErrorMessage(const std::string& aText);
  virtual void DoStatementAdd(TStatement* st, bool& Accept);
  virtual void DoBeforeStatementExecute(int index);
  virtual void DoAfterStatementExecute(int index);
  virtual std::unique_ptr<TStatement> DoStatementCreate();
  virtual void ConnectToDatabase() {}
  virtual void DisconnectFromDatabase() {}
  virtual void ExecuteIxStatement(int) {}
  virtual void ExecuteStatement(TStatement*) {}
  virtual void LoadFromFile(const std::string& aFileName);
  virtual void LoadFromStream(std::istream* aStream);
  virtual void LoadScript(const std::vector<std::string>&) {}
  // Appends a statement; returns it, or null when the text is empty (and not
  // a comment) or the add event vetoed it.
  virtual TStatement* Add(const std::string& aText, TStatType aTyp, const std::string& aObjName = "",
                          TDbObject aObjType = TDbObject::dboUnknown,
                          TDbOperation aOperation = TDbOperation::odbUnknown, const std::string& aOwnName = "",
                          const std::string& aTerm = "");
  virtual TStatement* AddComment(const std::string&) { return nullptr; }
  virtual void AddReConnect() {}
  virtual void ParseConnect(const std::string&) {}
  virtual void Clear();
  virtual void Delete(int index);
  virtual void Add_Commit() {}
  virtual void AddDescription(TDbObj* dbObj);
  virtual void GetScript(std::vector<std::string>&, bool /*LineReNumber*/) {}
  virtual bool ExecuteScript() {
    fErrors = 0;
    return true;
  }

  std::vector<std::unique_ptr<TStatement>> StatSeq;
  std::int32_t Line = 0;

 protected:
  std::string fCurrentSchema;
  std::string fScriptFileName;
  bool fIsUpdate = false;
  bool fBreakOnError = false;
  bool fAutoDDL = true;
  std::int32_t fErrors = 0;
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  bool fShowFullLog = false;
  std::unique_ptr<TMsgManager> fMsgMngr;
  TqorEncode fEncode = TqorEncode::encDefault;
};

}  // namespace qor
