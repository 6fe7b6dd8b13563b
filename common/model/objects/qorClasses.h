// The update-script statement list (TStatement, TCustomSQLExec), the base of
// every metadata object with its dependency links, and the database model base.
#pragma once

#include <deque>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/runtime/qorArena.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorTextLines.h"
#include "model/base/qorTextSpill.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

class TCustomSQLExec;
class TDbObj;

// One statement of an update script. A large schema's script holds
// hundreds of thousands: a statement takes two 16-byte steps of the object
// arena, and its texts one block (see TPackedTexts). Once its list holds
// much text, the block goes to the list's file (see TTextSpill), and the
// statement keeps only where it lies there.
class TStatement : public TObject {
 public:
  explicit TStatement(TCustomSQLExec* aSQLExec) : fSQLExec(aSQLExec) {}

  // A subclass's objects are given back with their own size (the
  // destructor is virtual).
  static void* operator new(std::size_t aSize) { return TObjArena::Allocate(aSize); }
  static void operator delete(void* aPtr, std::size_t aSize) noexcept { TObjArena::Release(aPtr, aSize); }

  TCustomSQLExec* SQLExec() const { return fSQLExec; }
  // Object name and operation, e.g. "CUSTOMER: create"; see Caption().
  std::string Caption() const;
  std::string ClassName() const override { return "TStatement"; }

  // The statement's lines, read in place, or read back from the list's
  // file; then they own their text, and views of it (a line, front(),
  // Whole()) last as long as the TTextLines does.
  TTextLines Text() const;
  // The texts lie in the list's file.
  bool TextSetAside() const { return fTexts.IsSetAside(); }
  // The text cut into lines at each CR LF, as SplitCrLfLines cuts it.
  void SetText(std::string_view aText);
  // The lines as an editor gives them, each without a line end.
  void SetLines(const std::vector<std::string>& aLines);

  std::string ObjName() const { return TextOf(kObjName); }
  void SetObjName(std::string_view aValue) { SetOne(kObjName, aValue); }
  std::string OwnName() const { return TextOf(kOwnName); }
  void SetOwnName(std::string_view aValue) { SetOne(kOwnName, aValue); }
  std::string Description() const { return TextOf(kDescription); }
  void SetDescription(std::string_view aValue) { SetOne(kDescription, aValue); }
  // Why the statement failed when it was run; empty when it did not.
  std::string ErrMsg() const { return TextOf(kErrMsg); }
  bool Failed() const { return !TextOf(kErrMsg).empty(); }
  void SetErrMsg(std::string_view aValue) { SetOne(kErrMsg, aValue); }
  std::string Term() const { return TextOf(kTerm); }

  // The one-byte members side by side, the flags in one byte between them.
  TStatType Typ = TStatType::stStatement;
  bool Disabled : 1 = false;
  bool Select : 1 = false;

  TDbObject ObjType = TDbObject::dboUnknown;
  TDbOperation Operation = TDbOperation::odbUnknown;
  std::int32_t Line = 0;

 private:
  friend class TCustomSQLExec;
  // The text (lines joined by CR LF) and its line count, the other texts kept.
  void SetTextOfLines(std::string_view aText, std::uint32_t aLineCount);
  // The text, the names and the terminator share one block, with the
  // text's line count.
  enum : std::uint8_t { kText, kObjName, kOwnName, kDescription, kErrMsg, kTerm, kTextCount };
  // Every text and the line count; the block goes to the list's file where
  // the list sets it aside.
  void SetTexts(const std::array<std::string_view, kTextCount>& aTexts, std::uint32_t aLineCount);
  // The block: in memory, or read back from the list's file into aCopy.
  const char* Block(std::string& aCopy) const;
  std::string TextOf(std::size_t aIndex) const;
  void SetOne(std::size_t aIndex, std::string_view aValue);
  TPackedTexts<kTextCount> fTexts;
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
  void SetStatement(int ix, std::unique_ptr<TStatement> aStatement);
  int IndexOf(const TStatement* st) const;

  // ---- the statements that destroy data (a dropped table, column or
  // sequence, a type change that can cut values), each with what it
  // destroys, in the order they were marked
  struct TDataLoss {
    TStatement* Statement;  // in StatSeq
    std::string What;
  };
  // Marks aStatement (null: nothing is marked).
  void MarkDataLoss(TStatement* aStatement, std::string aWhat);
  const std::vector<TDataLoss>& DataLosses() const { return fDataLosses; }
  // ---- the statements that the server refuses where the table holds rows
  // that break them (a column added NOT NULL without a default, SET NOT
  // NULL, a new unique key or check on an existing table): a real update
  // may stop half-way there. Kept as the statements that destroy data are.
  void MarkRowRisk(TStatement* aStatement, std::string aWhat);
  // Marks the first statement from index aFirst on that is no comment and
  // holds aText (any letter case; empty: any statement).
  void MarkRowRiskFrom(int aFirst, std::string aWhat, std::string_view aText = {});
  const std::vector<TDataLoss>& RowRisks() const { return fRowRisks; }
  // ---- the statements that take rights away (a REVOKE, a dropped role,
  // user or login, a narrowed grant option). Kept as the statements that
  // destroy data are.
  void MarkRightsLoss(TStatement* aStatement, std::string aWhat);
  const std::vector<TDataLoss>& RightsLosses() const { return fRightsLosses; }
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
  // The last run stopped because the server was gone or never answered.
  virtual bool ConnectionLost() const { return false; }

  // Where the statements' texts go once they are many (see TTextSpill).
  TTextSpill& TextSpill() { return fTextSpill; }

  // A deque, not a vector: a schema made anew makes hundreds of thousands
  // of statements, and a vector moving to twice its room near the end of
  // a comparison held both copies at the run's peak.
  std::deque<std::unique_ptr<TStatement>> StatSeq;
  std::int32_t Line = 0;
  // PostgreSQL: the schemas a search path names after the current schema
  // (those of the extensions), so that the objects an extension brings are
  // found by their bare names wherever the script is.
  std::vector<std::string> SearchPathTail;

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

 private:
  std::vector<TDataLoss> fDataLosses;
  std::vector<TDataLoss> fRowRisks;
  std::vector<TDataLoss> fRightsLosses;
  TTextSpill fTextSpill;
};

// ---- metadata objects --------------------------------------------------------

class TCustomObjs;
class TCustomDBStructure;
class TDependObj;

// The class of a metadata object, fixed when it is made. Its kind (ObjType)
// cannot stand in for it: parsers change an object's kind after it is made,
// and classes share kinds (a function is a TUdfData or a TPrcData, a default
// a TDefData or a TCtrData). A class derived from another follows it here,
// so that a class and those below it form a range (TObjClassOf).
enum class TObjClass : std::uint8_t {
  ocDbObj, ocFld, ocTbl, ocViw, ocPrc, ocMemberPrc, ocTrg, ocIdx, ocCtr, ocDmn, ocUdf, ocGnr, ocExc,
  ocRol, ocGnt, ocDef, ocRul, ocPkg, ocPbl, ocSch, ocOpr, ocOpc, ocCnv, ocEvt, ocClt, ocExt, ocDataBase
};

// A non-owning pointer to a metadata object. The object clears every such
// pointer to itself when it is freed, so a counterpart, an owner reference or
// a watcher never dangles. Copying registers the copy as well. Registering
// and unregistering take constant time, so an object that thousands of
// pointers lead to is freed in linear time.
class TDbObjRef {
 public:
  TDbObjRef() = default;
  // Converts from and to a plain pointer, so it reads and assigns like one.
  TDbObjRef(TDbObj* p) { Reset(p); }
  TDbObjRef(const TDbObjRef& o) { Reset(o.fPtr); }
  ~TDbObjRef() {
    if (fPtr) Reset(nullptr);
  }
  TDbObjRef& operator=(const TDbObjRef& o) {
    Reset(o.fPtr);
    return *this;
  }
  TDbObjRef& operator=(TDbObj* p) {
    Reset(p);
    return *this;
  }

  TDbObj* get() const { return fPtr; }
  operator TDbObj*() const { return fPtr; }
  TDbObj* operator->() const { return fPtr; }
  void Reset(TDbObj* p);

 protected:
  struct TLinkTag {};
  explicit TDbObjRef(TLinkTag) : fIsLink(true) {}
  struct TOwnerTag {};
  explicit TDbObjRef(TOwnerTag) : fWatchesOwner(true) {}

 private:
  friend class TDbObj;
  TDbObj* fPtr = nullptr;
  // Where this pointer stands in its object's list of pointers to it.
  std::uint32_t fSlot = 0;
  // The watcher of a dependency link without a twin (see TDependObj).
  bool fIsLink : 1 = false;
  // A counterpart pointer of a pair that point to each other: neither is
  // registered, each object clears the other's when it goes (SetRefObj).
  bool fPaired : 1 = false;
  // The watch of an owner pointer (see TOwnerWatch).
  bool fWatchesOwner : 1 = false;
  // The bytes after these are free: an object's small members live there
  // (TDbObj holds its counterpart pointer [[no_unique_address]]).
};

// The object that owns another: a column's table, view, routine or domain.
// The owner frees what it owns, so it outlives it and the pointer registers
// nowhere; it reads and assigns like a plain pointer. Where it leads to an
// object that does not free the owned one, a TOwnerWatch keeps it cleared.
class TOwnerPtr {
 public:
  TOwnerPtr() = default;
  TOwnerPtr(TDbObj* p) : fPtr(p) {}
  TOwnerPtr& operator=(TDbObj* p) {
    fPtr = p;
    return *this;
  }
  TDbObj* get() const { return fPtr; }
  operator TDbObj*() const { return fPtr; }
  TDbObj* operator->() const { return fPtr; }

 private:
  TDbObj* fPtr = nullptr;
};

// A registered pointer to the object an owner pointer leads to, when that
// object is not the one that frees the owned object (a parameter typed after
// a column of a table stands under that table): when the object goes, the
// owner pointer is cleared too, if it still leads there.
class TOwnerWatch : public TDbObjRef {
 public:
  explicit TOwnerWatch(TOwnerPtr& aOwner) : TDbObjRef(TOwnerTag{}), fOwner(aOwner) {}
  TOwnerWatch(const TOwnerWatch&) = delete;
  TOwnerWatch& operator=(const TOwnerWatch&) = delete;
  using TDbObjRef::operator=;

 private:
  friend class TDbObj;
  TOwnerPtr& fOwner;
};

// The object at the other end of a dependency link. It reads like a plain
// pointer; TDependObj keeps it cleared when that object goes.
class TLinkRef {
 public:
  TDbObj* get() const { return fPtr; }
  operator TDbObj*() const { return fPtr; }
  TDbObj* operator->() const { return fPtr; }

 private:
  friend class TDependObj;
  friend class TDbObj;
  TDbObj* fPtr = nullptr;
};

// The dependency links of one object (UseIn or UseOf), in the order the
// links were made; the list owns its links. A link names the object at its
// other end through that object, so the list keeps no names of its own. It
// is searched by the object a link leads to (Holds).
class TDependList {
 public:
  struct Entry {
    std::unique_ptr<TDependObj> Obj;
  };

  TDependList() = default;
  ~TDependList();
  TDependList(const TDependList&) = delete;
  TDependList& operator=(const TDependList&) = delete;

  int Count() const { return static_cast<int>(CountOf()); }
  bool Empty() const { return CountOf() == 0; }
  TDependObj* Objects(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) OutOfRange();
    return fItems[aIndex].Obj.get();
  }
  TDependObj* operator[](int aIndex) const { return Objects(aIndex); }
  // The name of the object link aIndex leads to (empty once it is gone).
  const std::string& Names(int aIndex) const;
  // The first link to an object of that name, or -1.
  int IndexOf(std::string_view aName) const;
  int IndexOfObject(const TDependObj* aLink) const;
  Entry* begin() { return fItems; }
  Entry* end() { return fItems + CountOf(); }
  const Entry* begin() const { return fItems; }
  const Entry* end() const { return fItems + CountOf(); }

  // Files a link at the end. Returns its index.
  int Add(std::unique_ptr<TDependObj> aLink);
  // Room for aMore links more, made at once: a list that knows how many
  // links it is about to get grows once.
  void Reserve(int aMore);
  void Insert(int aIndex, std::unique_ptr<TDependObj> aLink);
  // Removes and frees aLink when this list holds it; True when it did.
  bool Remove(const TDependObj* aLink);
  // The object whose list this is, found through the links it holds (a
  // model holds these lists by the hundred thousand, two to an object with
  // links: they keep no pointer to it); null while it holds none.
  TDbObj* Holder() const;
  // Holds a link to aObj whose ObjField is aField. A long list answers
  // through a hash of its links' objects, filed as the links come (a link's
  // object is set before it is asked for, and never changes after).
  bool Holds(const TDbObj* aObj, const std::string& aField) const;
  // The operations that move or remove links also drop that hash.
  void Delete(int aIndex);
  std::unique_ptr<TDependObj> Extract(int aIndex);
  void Move(int aFrom, int aTo);
  void Clear();

 private:
  // Lists up to this size are searched by a pass over them.
  static constexpr int kScanLinks = 16;
  bool LinkTo(int aPosition, const TDbObj* aObj, const std::string& aField) const;
  [[noreturn]] static void OutOfRange();
  // The count and room of the array, in front of its first link.
  struct TSize {
    std::uint32_t Count = 0;
    std::uint32_t Capacity = 0;
  };
  TSize& Size() const {
    return *std::launder(reinterpret_cast<TSize*>(reinterpret_cast<char*>(fItems) - sizeof(TSize)));
  }
  std::uint32_t CountOf() const { return fItems ? Size().Count : 0; }
  std::uint32_t CapacityOf() const { return fItems ? Size().Capacity : 0; }
  // Room for one more link at the end: a full list doubles. The arena hands
  // out room in steps of two words: an odd room fills them with the count.
  void Reserve() {
    if (const std::uint32_t room = CapacityOf(); CountOf() == room) Grow(2 * room + 1);
  }
  // Moves the links to an array of that room.
  void Grow(std::uint32_t aCapacity);
  // Whether an array of that room has the hash of its links in front.
  static bool HasTargets(std::uint32_t aCapacity) { return aCapacity > static_cast<std::uint32_t>(kScanLinks); }
  static std::size_t ArrayBytes(std::uint32_t aCapacity) {
    return (HasTargets(aCapacity) ? sizeof(TListIndex) : 0) + sizeof(TSize) + aCapacity * sizeof(Entry);
  }
  // The hash of the links' objects, or null while the array is short.
  TListIndex* Targets() const {
    if (!HasTargets(CapacityOf())) return nullptr;
    return std::launder(
        reinterpret_cast<TListIndex*>(reinterpret_cast<char*>(fItems) - sizeof(TSize) - sizeof(TListIndex)));
  }
  void DropTargets() {
    if (TListIndex* targets = Targets()) targets->Drop();
  }
  // Gives the array back (its links have gone).
  void FreeArray();

  // The links in an array from the model's arena (a model holds these lists
  // by the hundred thousand: no heap header per array, and an array given
  // back serves the next of its size), its count and capacity in front of
  // the first link, so that the list is one word and an empty one takes no
  // array: most objects with links have links one way only. Only an array
  // with room for more links than a pass searches carries the hash of them,
  // in front of its count.
  Entry* fItems = nullptr;
  static_assert(sizeof(TListIndex) % alignof(Entry) == 0 && alignof(TListIndex) <= alignof(Entry));
  static_assert(sizeof(TSize) % alignof(Entry) == 0 && alignof(TSize) <= alignof(Entry));
};

// The name PostgreSQL gives an object it names itself: name1_name2_label,
// the longer of the two names cut first until the whole fits the server's
// limit (name2 may be empty).
std::string PgObjectName(std::string_view aName1, std::string_view aName2, std::string_view aLabel);
// The names a PostgreSQL expression text refers to, in order, each once:
// unquoted ones in lower case, quoted ones as written; no literal, no
// function called and no type of a cast.
std::vector<std::string> PgExprNames(std::string_view aText);

// The rule objects an object keeps for other parts of the system (owned).
using TRuleList = std::vector<std::unique_ptr<TObject>>;

// The base of every metadata object of a model: name, schema, body, kind,
// counterpart, dependency links, and the virtual operations through which
// the comparer asks for keys, captions and DDL texts and through which an
// object creates and drops itself in dependency order.
//
// An object renders in the dialect DatabaseType() reports: its model's own,
// or the linked model's while the model's GenTargetDef is set.
class TDbObj : public TObject {
 public:
  // The object is not filed; its creator hands it to TCustomObjs::AddObj.
  explicit TDbObj(TCustomObjs* aObjs);
  ~TDbObj() override;
  TDbObj(const TDbObj&) = delete;
  TDbObj& operator=(const TDbObj&) = delete;
  // Every kind of object lives in the model's arena.
  static void* operator new(std::size_t aSize) { return TObjArena::Allocate(aSize); }
  static void operator delete(void* aPtr, std::size_t aSize) noexcept { TObjArena::Release(aPtr, aSize); }

  std::string ClassName() const override { return "TDbObj"; }

  // ---- names (an MS SQL Server model without case-sensitive identifiers
  // stores names and schemas upper-cased)
  const std::string& ObjName() const { return fObjName; }
  void SetObjName(const std::string& aValue);
  const std::string& Schema() const { return fSchema; }
  void SetSchema(const std::string& aValue);
  // ObjName without the structure's object-name prefix (case-sensitive).
  std::string ShortObjName() const;
  // The name the counterpart bears in the linked model (its prefix applied).
  std::string RefObjName() const;
  // The name as written into SQL, quoted and qualified for the dialect.
  std::string ObjFullName() const;
  std::string db_prefix() const;

  // ---- plain properties
  // A body: most objects of a large model are columns without one.
  const std::string& Body() const { return fRareTexts.Get().Body.str(); }
  void SetBody(const std::string& aValue) { SetRareText(&TRareTexts::Body, aValue); }
  const std::string& Description() const { return fRareTexts.Get().Description; }
  void SetDescription(const std::string& aValue) { SetRareText(&TRareTexts::Description, aValue); }
  const std::string& SourceDefinition() const { return fRareTexts.Get().SourceDefinition; }
  void SetSourceDefinition(const std::string& aValue) { SetRareText(&TRareTexts::SourceDefinition, aValue); }
  const std::string& CurrentDefinition() const { return fRareTexts.Get().CurrentDefinition; }
  void SetCurrentDefinition(const std::string& aValue) { SetRareText(&TRareTexts::CurrentDefinition, aValue); }
  // Sets both definitions to aDef, in one copy that the two share until
  // either is set again.
  void KeepDefinition(const std::string& aDef) {
    if (aDef.empty() && !fRareTexts.Made()) return;
    TRareTexts& texts = fRareTexts.Edit();
    texts.SourceDefinition = aDef;
    texts.CurrentDefinition = texts.SourceDefinition;
  }
  // The schema path a DB2 view was created under.
  const std::string& SchemaPath() const { return fRareTexts.Get().SchemaPath; }
  void SetSchemaPath(const std::string& aValue) { SetRareText(&TRareTexts::SchemaPath, aValue); }
  // The counterpart in the other model; null when unpaired or freed.
  TDbObj* RefObj() const { return fRefObj.get(); }
  // True when a pointer other than a counterpart pointing back leads here.
  bool HasRefsToMe() const { return OneRef() || (RefList() && !RefList()->empty()); }
  // Two objects that are each other's counterparts clear each other's
  // pointer when either goes, without registering it.
  void SetRefObj(TDbObj* aValue);
  // Makes two objects each other's counterparts: a.SetRefObj(&b) and then
  // b.SetRefObj(&a), without registering the first pointer only to take it
  // out again where neither had a counterpart.
  static void SetRefPair(TDbObj& a, TDbObj& b);
  TDbObject ObjType() const { return fObjType; }
  void SetObjType(TDbObject aValue) { fObjType = aValue; }
  TObjClass ObjClass() const { return fObjClass; }
  virtual int ImageIndex() const { return fRareTexts.Get().ImageIndex; }
  void SetImageIndex(int aValue) {
    if (aValue != -1 || fRareTexts.Made()) fRareTexts.Edit().ImageIndex = aValue;
  }
  // Exists in the target database or has been created by the update script.
  bool ObjCreated() const { return GetObjCreated(); }
  virtual bool GetObjCreated() const { return fObjCreated; }
  // Writes the counterpart's flag too, so both sides of a pair agree.
  virtual void SetObjCreated(bool Value);
  std::string Caption() const { return GetCaption(); }
  virtual std::string GetCaption() const;
  // The key under which the model files the object and pairs it.
  virtual std::string ObjKeyDef() const;

  TCustomObjs* Objs() const { return fObjs; }
  // Moves an object made for one model to another that takes it over (a
  // statement parsed ahead on a thread of its own against a model of that
  // thread); only the object itself changes, not its parts.
  void MoveToObjs(TCustomObjs* aObjs) { fObjs = aObjs; }
  // Links to the objects that use this object. Most objects (columns above
  // all) have no links: the lists are made when first asked for through a
  // non-const object; a const object without them answers an empty list.
  TDependList& UseIn() { return Depends().UseIn; }
  const TDependList& UseIn() const { return fDepends ? fDepends->UseIn : NoLinks(); }
  // Links to the objects this object uses.
  TDependList& UseOf() { return Depends().UseOf; }
  const TDependList& UseOf() const { return fDepends ? fDepends->UseOf : NoLinks(); }
  // Whether the object has had its link lists made.
  bool HasLinks() const { return fDepends != nullptr; }
  // Made on first use: few objects carry rules.
  TRuleList& CompRules() { return Rules().Comp; }
  TRuleList& PumpRules() { return Rules().Pump; }

  // ---- the model this object renders for
  TDatabaseType DatabaseType() const;
  // Server options of the rendering model (the target's while the master
  // renders for it); defaults for an object without a model.
  const TIBServerOptions& IBserverOptions() const;
  TCmpObjSetType CompareObjects() const;
  TCustomSQLExec* SQLExec() const;
  TUpdateDescriptionType UpdateDescriptionMode() const;

  // ---- rendering (never writes to the statement list)
  virtual std::string Def() const { return {}; }
  virtual std::string CompareDef() const;
  virtual std::string CreateDef() const;
  virtual std::string DropDef() const;
  virtual std::string AlterDef() const;
  virtual std::string SourceDef() const;
  // aComment as a comment of the dialect; a "*/" inside cannot end it early.
  virtual std::string GenComment(const std::string& aComment) const;
  // The name as the dialect's DDL writes it.
  std::string QuoteIdent(const std::string& Ident) const;
  // The same appended to aOut, for texts built of many names.
  virtual void AppendQuotedIdent(std::string& aOut, std::string_view Ident) const;
  // A name that some DDL writes as stored, without quoting: unchanged while
  // it cannot change what the statement says, otherwise QuoteIdent.
  std::string StoredIdent(const std::string& Ident) const;
  virtual std::string DescriptionDef() const;
  // The description statements of the dialects (reached through DescriptionDef).
  std::string IBDescriptionDef() const;
  std::string ASADescriptionDef() const;
  // The name COMMENT ON gives the object in Sybase ASA and in IBM DB2:
  // owner or schema first, then the table of a column, trigger or index.
  std::string ASACommentTarget() const;
  std::string DB2CommentTarget() const;
  std::string DB2DescriptionDef() const;
  std::string MySQLDescriptionDef() const;
  std::string OracleDescriptionDef() const;
  std::string MSSQLDescriptionDef() const;
  std::string PgDescriptionDef() const;

  // ---- dependency order (these add statements to SQLExec())
  // Creates what the object uses, then the object.
  virtual void CreateDependDef();
  // Drops or empties what uses the object, then the object.
  virtual void DropDependDef();
  virtual void DoBeforeDrop();
  virtual void DoAfterDrop();
  virtual void DoBeforeCreate();
  virtual void DoAfterCreate();
  // Some active link of UseOf leads to another object that is not created.
  bool UseOfActive() const;
  // Records in its model that the update script makes the object (a
  // PostgreSQL relation, routine, type or domain: those that get an owner).
  void NoteMade();
  // The empty form of routines and triggers, through which dependency cycles
  // are broken (the base has none: an empty body, an empty text, nothing to
  // empty). Routines and triggers give them their dialect's text.
  virtual std::string EmptyBody() const { return {}; }
  virtual std::string EmptyDef() const { return {}; }
  // Replaces a created object's body by its empty body; with GenSQL the
  // altering statement is added to the update script.
  virtual void AssignEmptyBody(bool /*GenSQL*/) {}
  // True while the object's own create (drop) in dependency order runs.
  bool CreatingInOrder() const { return fInCreate; }
  bool DroppingInOrder() const { return fInDrop; }

  // ---- server-generated constraint names
  bool MSSQLCheckSysName();
  bool ASECheckSysName();
  bool DB2CheckSysName() const;
  bool PgCheckSysName() const;
  void CheckSysName();

  // Removes and frees aLink from UseIn or UseOf; True when this object held it.
  bool RemoveLink(const TDependObj* aLink);

  // The name a server gave a constraint or index and the object's text as a
  // script declared it (a few dialects keep it whole): few objects of a
  // model have them, so they live in the rare part.
  const std::string& SysName() const { return fRareTexts.Get().SysName; }
  void SetSysName(const std::string& aValue) { SetRareText(&TRareTexts::SysName, aValue); }
  const std::string& Text() const { return fRareTexts.Get().Text; }
  void SetText(const std::string& aValue) { SetRareText(&TRareTexts::Text, aValue); }
  // Whether the object has had its rare part made (what it costs the model).
  bool HasRareTexts() const { return fRareTexts.Made(); }
  // The owner is held beside the schema (see fSchema).
  const std::string& OwnUser() const { return fSchema.Second(); }
  void SetOwnUser(const std::string& aValue) { fSchema.SetSecond(aValue); }

  // The line and the flags of the steps in dependency order fill one word;
  // the other small members of the base follow the counterpart pointer, in
  // the bytes it leaves free (see fRefObj).
  std::int32_t Line = 0;

 protected:
  bool fInCreate = false;
  bool fInDrop = false;
  bool fInBeforeCreate = false;
  bool fInBeforeDrop = false;

  // Each class passes its own TObjClass.
  TDbObj(TCustomObjs* aObjs, TObjClass aClass);
  // Marks the object for the span of one step of its create or drop in
  // dependency order; a cycle of links that leads back to an object already
  // in that step ends there (Entered() is False). Overrides of the drivers
  // and hooks guard themselves the same way as the base:
  //   TDependGuard guard(fInCreate); if (!guard.Entered()) return;
  class TDependGuard {
   public:
    explicit TDependGuard(bool& aFlag) : fFlag(aFlag), fEntered(!aFlag) { fFlag = true; }
    ~TDependGuard() {
      if (fEntered) fFlag = false;
    }
    TDependGuard(const TDependGuard&) = delete;
    TDependGuard& operator=(const TDependGuard&) = delete;
    bool Entered() const { return fEntered; }

   private:
    bool& fFlag;
    bool fEntered;
  };

  [[no_unique_address]] TDbObjRef fRefObj;
  TDbObject fObjType = TDbObject::dboUnknown;
  TObjClass fObjClass = TObjClass::ocDbObj;
  bool fObjCreated : 1 = true;
  bool fFreeing : 1 = false;  // set by MarkFreeing

 public:
  // The MS SQL Server options the object was made under, and whether the
  // user left it out of the compare: bits of the same byte.
  bool MsQuotedIdent : 1 = false;
  bool MsAnsiNulls : 1 = false;
  bool CompExclude : 1 = false;

 protected:
  struct TRules {
    TRuleList Comp;
    TRuleList Pump;
  };
  TRules& Rules() {
    std::unique_ptr<TRules>& rules = fRareTexts.Edit().Rules;
    if (!rules) rules = std::make_unique<TRules>();
    return *rules;
  }
  // What few objects carry (a model holds hundreds of thousands of objects,
  // columns above all, and most have no body, no description, no
  // definition texts, no rules and no image of their own): a part made on
  // first write, read as empty until then.
  struct TRareTexts {
    // Shared: the defaults of a script's columns, each a constraint of its
    // own in some dialects, are a handful of texts repeated all over it.
    TSharedText Body;
    TRareString SysName;
    TRareString Text;
    TRareString Description;
    // The definition as read and as the update script leaves it: mostly
    // one text, which the two share.
    TSharedText SourceDefinition;
    TSharedText CurrentDefinition;
    TRareString SchemaPath;
    std::unique_ptr<TRules> Rules;
    int ImageIndex = -1;
  };
  template <class TText>
  void SetRareText(TText TRareTexts::*aText, const std::string& aValue) {
    if (!aValue.empty() || fRareTexts.Made()) fRareTexts.Edit().*aText = aValue;
  }
  TRarePartOf<TRareTexts> fRareTexts;
  TCustomObjs* fObjs;
  // The two link lists, made on first use (see UseIn): a word each.
  struct TDepends {
    static void* operator new(std::size_t aSize) { return TObjArena::Allocate(aSize); }
    static void operator delete(void* aPtr, std::size_t aSize) noexcept { TObjArena::Release(aPtr, aSize); }
    TDependList UseIn;
    TDependList UseOf;
  };
  static_assert(sizeof(TDepends) == 16);
  TDepends& Depends() {
    if (!fDepends) fDepends = std::make_unique<TDepends>();
    return *fDepends;
  }
  static const TDependList& NoLinks();
  std::unique_ptr<TDepends> fDepends;
  std::string fObjName;
  // The schema, with the owner as the pair's second text: most databases'
  // objects have neither, and where a dialect writes an owner, the objects
  // of a schema share one pair.
  TSharedTextPair fSchema;

 private:
  friend class TDbObjRef;
  void RegisterRef(TDbObjRef* aRef) {
    if (fRefsToMe == 0) {
      fRefsToMe = reinterpret_cast<std::uintptr_t>(aRef);
      aRef->fSlot = kOneRef;
      return;
    }
    TRefList* list = RefList();
    if (!list) list = MakeRefList();
    aRef->fSlot = static_cast<std::uint32_t>(list->size());
    list->push_back(aRef);
  }
  void UnregisterRef(TDbObjRef* aRef);
  // Clears every pointer to this object and removes the links that lead here,
  // except from objects that are freed with it (see MarkFreeing).
  void ReleaseRefsToMe();
  // The model frees this object together with all others: links that lead
  // here from it need not be taken out one by one (a domain that a hundred
  // thousand columns use would otherwise be searched once per column). The
  // model marks every object it knows to go before it clears the pointers to
  // any (TCustomObjs::FreeObjects).
  void MarkFreeing() { fFreeing = true; }
  friend class TCustomObjs;
  std::string ModelCase(const std::string& aValue) const;

  // The registered pointers to this object, in one word. Most objects have
  // none (links and counterparts register nowhere), and an object paired
  // one way first has one for a moment: a single one is held in place (its
  // slot kOneRef); a second makes a list, which takes the first along and
  // every one after (the word then holds the list's address plus one).
  static constexpr std::uint32_t kOneRef = ~std::uint32_t{0};
  using TRefList = std::vector<TDbObjRef*>;
  TDbObjRef* OneRef() const { return fRefsToMe & 1 ? nullptr : reinterpret_cast<TDbObjRef*>(fRefsToMe); }
  TRefList* RefList() const { return fRefsToMe & 1 ? reinterpret_cast<TRefList*>(fRefsToMe - 1) : nullptr; }
  // Makes the list, with the one pointer held in place so far.
  TRefList* MakeRefList();
  // Takes the registered pointers out, in the order a list holds them; the
  // word is empty after.
  TRefList TakeRefsToMe();
  std::uintptr_t fRefsToMe = 0;
};

// One dependency link. Links come in pairs: A's UseOf entry pointing to B and
// B's UseIn entry pointing to A; each is owned by the list that holds it.
// The two of a pair are made together, in one piece of storage that goes
// when both have gone, and know each other (twins): when an object goes, it
// finds every link that leads to it as the twin of one of its own links, so
// paired links register nowhere. A link that has lost its twin is watched
// through a registered pointer instead, which removes it from its list when
// its object goes.
// A link is small: a model holds several per object. The two of a pair share
// the place in the script they were made at (the first holds its column, the
// second its line); what few links carry lives in a part made on first use,
// kept outside the link (see TRareParts) so that a plain pair is four words.
class TDependObj {
 public:
  ~TDependObj();
  TDependObj(const TDependObj&) = delete;
  TDependObj& operator=(const TDependObj&) = delete;
  // Frees the storage of a pair once both of it have gone.
  static void operator delete(TDependObj* aLink, std::destroying_delete_t) noexcept;
  std::string ClassName() const { return "TDependObj"; }

  // The name and kind of the object at the other end.
  const std::string& ObjName() const;
  TDbObject ObjType() const { return fObjType; }
  void SetObjType(TDbObject aValue) { fObjType = aValue; }
  std::string Caption() const { return GetCaption(); }
  std::string GetCaption() const;

  // The list that holds the link: the UseOf list of the object its twin
  // leads to for the first of a pair, the UseIn list for the second. A link
  // stays in the list it was filed in (Extract and Insert move it within).
  TDependList* Holder() const;

  // The object at the other end; SetObj points a link elsewhere (it then
  // leaves its twin).
  TLinkRef Obj;
  void SetObj(TDbObj* aObj);
  // A column name the link refers to; empty for a whole object.
  const std::string& ObjField() const { return fHasRare ? FindRare()->ObjField.str() : EmptyText(); }
  void SetObjField(const std::string& aValue) { Rare().ObjField = aValue; }
  // The table or view owning the linked column.
  TDbObj* tblObj() const { return fHasRare ? FindRare()->tblObj.get() : nullptr; }
  TDbObj* viwObj() const { return fHasRare ? FindRare()->viwObj.get() : nullptr; }
  void SetTblObj(TDbObj* aValue) { Rare().tblObj = aValue; }
  void SetViwObj(TDbObj* aValue) { Rare().viwObj = aValue; }
  bool Computed() const { return fHasRare && FindRare()->Computed; }
  void SetComputed(bool aValue) { Rare().Computed = aValue; }
  // The column and line of the script the link was made at.
  std::int32_t PosX() const { return Pos(1); }
  std::int32_t PosY() const { return Pos(2); }
  // The rare parts of links alive (for tests).
  static std::size_t LiveRareParts();

 private:
  friend class TDependList;
  friend class TDbObj;
  friend class TCustomObjs;
  // Links are made in pairs only (MakePair).
  TDependObj() = default;
  // Watches the object of a link without a twin.
  class TWatch : public TDbObjRef {
   public:
    explicit TWatch(TDependObj* aLink) : TDbObjRef(TLinkTag{}), fLink(aLink) {}
    using TDbObjRef::operator=;
    TDependObj* Link() const { return fLink; }

   private:
    TDependObj* fLink;
  };
  struct TRare {
    explicit TRare(TDependObj* aLink) : Watch(aLink) {}
    TRareString ObjField;
    TDbObjRef tblObj;
    TDbObjRef viwObj;
    TWatch Watch;
    // The place and the holding object of a link that has left its twin.
    std::int32_t PosX = 0;
    std::int32_t PosY = 0;
    TDbObj* HolderObj = nullptr;
    bool Computed = false;
  };
  // The rare parts of all links, by the link, safe for links made and
  // freed on several threads at once; a link's part goes with the link.
  class TRareParts;
  // The rare part of a link that has one (fHasRare).
  TRare* FindRare() const;
  // The rare part, made on first use.
  TRare& Rare();
  static const std::string& EmptyText();
  // A pair of twins made at aPosX, aPosY: the first (for aUser's UseOf)
  // leads to aUsed, the second (for aUsed's UseIn) to aUser.
  static std::pair<std::unique_ptr<TDependObj>, std::unique_ptr<TDependObj>> MakePair(TDbObj* aUser, TDbObj* aUsed,
                                                                                    std::int32_t aPosX,
                                                                                    std::int32_t aPosY);
  // The other of the pair this link was made in.
  TDependObj* Other() const {
    auto* self = reinterpret_cast<char*>(const_cast<TDependObj*>(this));
    return reinterpret_cast<TDependObj*>(fHalf == 1 ? self + sizeof(TDependObj) : self - sizeof(TDependObj));
  }
  TDependObj* Twin() const { return fLinked ? Other() : nullptr; }
  // The part of the place that half aHalf of the pair holds; a link that has
  // left its twin holds its place in its rare part.
  std::int32_t Pos(std::uint8_t aHalf) const {
    if (fLinked) return (fHalf == aHalf ? this : Other())->fPos;
    if (!fHasRare) return 0;
    const TRare* rare = FindRare();
    return aHalf == 1 ? rare->PosX : rare->PosY;
  }
  // The object whose list holds the link (see Holder).
  TDbObj* HolderObj() const {
    if (fLinked) return Other()->Obj.fPtr;
    return fHasRare ? FindRare()->HolderObj : nullptr;
  }
  // Keeps the place and the holding object in the rare part before the twin
  // is left.
  void KeepPair();
  // The twin has gone: the object is watched from now on.
  void LoseTwin();
  // This link's holder goes: the twins part, and neither leads anywhere any
  // more (the other is removed from its list, or goes with its own holder).
  void Part();

  // The column (first of a pair) or line (second) the pair was made at.
  std::int32_t fPos = 0;

 public:
  bool Active = true;  // still to be followed

 private:
  TDbObject fObjType = TDbObject::dboUnknown;
  // 1 or 2: the first or second of a pair.
  std::uint8_t fHalf = 0;
  // Still the twin of the other of its pair (see Part and LoseTwin).
  bool fLinked : 1 = false;
  // The other of the pair has not been freed yet.
  bool fOtherAlive : 1 = false;
  // Has a rare part (see TRareParts).
  bool fHasRare : 1 = false;
};
// A pair of links takes two grains of the arena.
static_assert(sizeof(TDependObj) == 16);

class TFldData;
// A column list keys its columns by their names, lent by the columns.
template <>
struct TLendsEntryName<TFldData> : std::true_type {};
class TTblData;
class TViwData;
class TPrcData;
class TMemberPrcData;
class TTrgData;
class TIdxData;
class TCtrData;
class TDmnData;
class TUdfData;
class TGnrData;
class TExcData;
class TRolData;
class TGntData;
class TDefData;
class TRulData;
class TPkgData;
class TPblData;
class TSchData;
class TOprData;
class TOpcData;
class TCnvData;
class TEvtData;
class TCltData;
class TExtData;
class TDataBaseObj;

// The TObjClass range of a class: its own, and those of the classes derived
// from it. Declared here for every class of metadata objects, so that a
// check by class needs no class definition.
template <class T>
struct TObjClassOf;
template <TObjClass First, TObjClass Last = First>
struct TObjClassRange {
  static constexpr bool Holds(TObjClass aClass) { return aClass >= First && aClass <= Last; }
};
template <> struct TObjClassOf<TDbObj> : TObjClassRange<TObjClass::ocDbObj, TObjClass::ocDataBase> {};
template <> struct TObjClassOf<TFldData> : TObjClassRange<TObjClass::ocFld> {};
template <> struct TObjClassOf<TTblData> : TObjClassRange<TObjClass::ocTbl> {};
template <> struct TObjClassOf<TViwData> : TObjClassRange<TObjClass::ocViw> {};
template <> struct TObjClassOf<TPrcData> : TObjClassRange<TObjClass::ocPrc, TObjClass::ocMemberPrc> {};
template <> struct TObjClassOf<TMemberPrcData> : TObjClassRange<TObjClass::ocMemberPrc> {};
template <> struct TObjClassOf<TTrgData> : TObjClassRange<TObjClass::ocTrg> {};
template <> struct TObjClassOf<TIdxData> : TObjClassRange<TObjClass::ocIdx> {};
template <> struct TObjClassOf<TCtrData> : TObjClassRange<TObjClass::ocCtr> {};
template <> struct TObjClassOf<TDmnData> : TObjClassRange<TObjClass::ocDmn> {};
template <> struct TObjClassOf<TUdfData> : TObjClassRange<TObjClass::ocUdf> {};
template <> struct TObjClassOf<TGnrData> : TObjClassRange<TObjClass::ocGnr> {};
template <> struct TObjClassOf<TExcData> : TObjClassRange<TObjClass::ocExc> {};
template <> struct TObjClassOf<TRolData> : TObjClassRange<TObjClass::ocRol> {};
template <> struct TObjClassOf<TGntData> : TObjClassRange<TObjClass::ocGnt> {};
template <> struct TObjClassOf<TDefData> : TObjClassRange<TObjClass::ocDef> {};
template <> struct TObjClassOf<TRulData> : TObjClassRange<TObjClass::ocRul> {};
template <> struct TObjClassOf<TPkgData> : TObjClassRange<TObjClass::ocPkg> {};
template <> struct TObjClassOf<TPblData> : TObjClassRange<TObjClass::ocPbl> {};
template <> struct TObjClassOf<TSchData> : TObjClassRange<TObjClass::ocSch> {};
template <> struct TObjClassOf<TOprData> : TObjClassRange<TObjClass::ocOpr> {};
template <> struct TObjClassOf<TOpcData> : TObjClassRange<TObjClass::ocOpc> {};
template <> struct TObjClassOf<TCnvData> : TObjClassRange<TObjClass::ocCnv> {};
template <> struct TObjClassOf<TEvtData> : TObjClassRange<TObjClass::ocEvt> {};
template <> struct TObjClassOf<TCltData> : TObjClassRange<TObjClass::ocClt> {};
template <> struct TObjClassOf<TExtData> : TObjClassRange<TObjClass::ocExt> {};
template <> struct TObjClassOf<TDataBaseObj> : TObjClassRange<TObjClass::ocDataBase> {};

// Whether an object of class aClass is a T.
template <class T>
constexpr bool IsObjClass(TObjClass aClass) {
  return TObjClassOf<std::remove_const_t<T>>::Holds(aClass);
}

// The object as a T, or null when it is null or of another class: the
// downcast of a metadata object, by its class tag.
template <class T>
T* ObjAs(TDbObj* aObj) {
  return aObj && IsObjClass<T>(aObj->ObjClass()) ? static_cast<T*>(aObj) : nullptr;
}
template <class T>
const T* ObjAs(const TDbObj* aObj) {
  return aObj && IsObjClass<T>(aObj->ObjClass()) ? static_cast<const T*>(aObj) : nullptr;
}
// Whether the object is a T (false for null).
template <class T>
bool ObjIs(const TDbObj* aObj) {
  return ObjAs<const T>(aObj) != nullptr;
}

// ---- the per-kind lists ------------------------------------------------------

// The object of an entry of a kind list, as the list's class: it reads like
// the list's own pointer (get, ->, *, a plain pointer).
template <class T>
class TKindPtr {
 public:
  explicit TKindPtr(T* aObj) : fObj(aObj) {}
  T* get() const { return fObj; }
  T* operator->() const { return fObj; }
  T& operator*() const { return *fObj; }
  operator T*() const { return fObj; }

 private:
  T* fObj;
};

// An entry of a kind list as its iteration shows it: the name (writable
// through a non-const list) and the object as the list's class.
template <class T, class NameRef>
struct TKindEntry {
  NameRef Name;
  TKindPtr<T> Obj;
};

// Walks the entries of a kind list (It is its base list's iterator) and
// shows each as a TKindEntry, kept in the iterator while it stands there.
template <class T, class It>
class TKindIterator {
  using NameRef = decltype((std::declval<It>()->Name));

 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = TKindEntry<T, NameRef>;
  using difference_type = std::ptrdiff_t;
  using reference = const value_type&;
  using pointer = const value_type*;

  TKindIterator() = default;
  explicit TKindIterator(It aIt) : fIt(aIt) {}
  TKindIterator(const TKindIterator& o) : fIt(o.fIt) {}
  TKindIterator& operator=(const TKindIterator& o) {
    fIt = o.fIt;
    fEntry.reset();
    return *this;
  }
  reference operator*() const {
    fEntry.emplace(value_type{fIt->Name, TKindPtr<T>(static_cast<T*>(Raw(fIt->Obj)))});
    return *fEntry;
  }
  pointer operator->() const { return &**this; }
  TKindIterator& operator++() {
    ++fIt;
    return *this;
  }
  TKindIterator operator++(int) {
    TKindIterator old(*this);
    ++fIt;
    return old;
  }
  friend bool operator==(const TKindIterator& a, const TKindIterator& b) { return a.fIt == b.fIt; }

 private:
  static TDbObj* Raw(const std::unique_ptr<TDbObj>& aObj) { return aObj.get(); }
  static TDbObj* Raw(TDbObj* aObj) { return aObj; }
  It fIt{};
  mutable std::optional<value_type> fEntry;
};

// The list of one kind of a model (Base: the owning or the non-owning list
// of TDbObj): its elements, its lookups and its iteration give T, and it
// takes only a T. The model's generic code (filing, freeing, the object
// tree, the passes that serve every kind) works through Base; AddObj files
// an object only into the list whose class it has, so each element is a T.
template <class T, class Base>
class TKindListOf : public Base {
  static constexpr bool kOwning = std::is_same_v<typename Base::Ptr, std::unique_ptr<TDbObj>>;

 public:
  using TPtr = std::conditional_t<kOwning, std::unique_ptr<T>, T*>;

  T* Objects(int i) const { return static_cast<T*>(Base::Objects(i)); }
  T* operator[](int i) const { return Objects(i); }
  T* FindObject(std::string_view aName) const { return static_cast<T*>(Base::FindObject(aName)); }
  // An object of another class is refused (-1) as a duplicate is, and an
  // owned one is freed.
  int Add(std::string aName, typename Base::Ptr aObj) {
    if (aObj && !IsObjClass<T>(Raw(aObj)->ObjClass())) return -1;
    return Base::Add(std::move(aName), std::move(aObj));
  }
  TPtr Extract(int aIndex) {
    if constexpr (kOwning)
      return TPtr(static_cast<T*>(Base::Extract(aIndex).release()));
    else
      return static_cast<T*>(Base::Extract(aIndex));
  }

  // Base::Insert is for unsorted lists only, which no kind list is.
  void Insert(int, std::string, typename Base::Ptr) = delete;

  auto begin() { return TKindIterator<T, decltype(Base::begin())>(Base::begin()); }
  auto end() { return TKindIterator<T, decltype(Base::end())>(Base::end()); }
  auto begin() const { return TKindIterator<T, decltype(Base::begin())>(Base::begin()); }
  auto end() const { return TKindIterator<T, decltype(Base::end())>(Base::end()); }

 private:
  static TDbObj* Raw(const std::unique_ptr<TDbObj>& aObj) { return aObj.get(); }
  static TDbObj* Raw(TDbObj* aObj) { return aObj; }
};

template <class T>
using TKindList = TKindListOf<T, TOwnedNamedList<TDbObj>>;
template <class T>
using TKindRefList = TKindListOf<T, TNamedList<TDbObj>>;

// Last word on an object entering a model.
using TAccept_ObjEvent = std::function<void(TObject* Sender, TDbObj* aObj, bool& Accept)>;

// Identifier quoting of the dialects. The routines live with the dialect
// parsers; the engine reaches them through this hook, which the parsers'
// quoting unit installs. Without it names are written as they are.
using TQuoteIdentForFunc = std::string (*)(std::string_view Ident, TDatabaseType aDatabaseType,
                                           TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect);
// Tests may replace the quoting routine; null restores the dialect routines.
void SetQuoteIdentForHook(TQuoteIdentForFunc aFunc);
TQuoteIdentForFunc QuoteIdentForHook();

// ---- the database model ------------------------------------------------------

class TObjs;

// One database's structure: the objects filed in a sorted list per kind, the
// option objects of every database type, the database type and the role of
// the model in a comparison.
class TCustomObjs : public TObject {
 public:
  using TObjList = TOwnedNamedList<TDbObj>;
  using TRefList = TNamedList<TDbObj>;
  // Kind lists of different classes walked as one.
  using TObjLists = std::initializer_list<TObjList*>;

  TCustomObjs();
  ~TCustomObjs() override;
  TCustomObjs(const TCustomObjs&) = delete;
  TCustomObjs& operator=(const TCustomObjs&) = delete;

  std::string ClassName() const override { return "TCustomObjs"; }

  // ---- properties
  TCustomDBStructure* DBStructure() const { return fDBStructure; }
  void SetDBStructure(TCustomDBStructure* aValue) { fDBStructure = aValue; }
  // The other model of the comparison; cleared when either model is freed.
  TCustomObjs* LinkedObjs() const { return fLinkedObjs; }
  void SetLinkedObjs(TCustomObjs* aValue);
  const std::string& TermString() const { return fTermString; }
  void SetTermString(const std::string& aValue) { fTermString = aValue; }
  TCmpObjSetType CompareObjects() const { return fCompareObjects; }
  void SetCompareObjects(TCmpObjSetType aValue) { fCompareObjects = aValue; }
  TDatabaseType DatabaseType() const { return fDatabaseType; }
  // Also sets the case rule of the kind lists.
  void SetDatabaseType(TDatabaseType aValue);
  TCompareRoleType CompareRole() const { return fCompareRole; }
  void SetCompareRole(TCompareRoleType aValue) { fCompareRole = aValue; }
  TCustomSQLExec* SQLExec() const { return fSQLExec; }
  void SetSQLExec(TCustomSQLExec* aValue) { fSQLExec = aValue; }
  TIdentQuoteType IdentQuote() const { return fIdentQuote; }
  void SetIdentQuote(TIdentQuoteType aValue) { fIdentQuote = aValue; }
  bool GenTargetDef() const { return fGenTargetDef; }
  void SetGenTargetDef(bool aValue) { fGenTargetDef = aValue; }

  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }
  TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBServerOptions& IBServerOptions() const { return fIBServerOptions; }
  TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
  const TMSSQLServerOptions& MSSQLServerOptions() const { return fMSSQLServerOptions; }
  TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
  const TMySQLServerOptions& MySQLServerOptions() const { return fMySQLServerOptions; }
  TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
  const TASAServerOptions& ASAServerOptions() const { return fASAServerOptions; }
  TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
  const TASEServerOptions& ASEServerOptions() const { return fASEServerOptions; }
  TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
  const TOracleServerOptions& OracleServerOptions() const { return fOracleServerOptions; }
  TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
  const TPGSQLServerOptions& PGSQLServerOptions() const { return fPGSQLServerOptions; }
  TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
  const TDB2ServerOptions& DB2ServerOptions() const { return fDB2ServerOptions; }
  // The eight server options records, for a dialect's record to reach its own.
  TServerOptionsRefs ServerOptionsRefs() {
    return {&fIBServerOptions,  &fMSSQLServerOptions,  &fMySQLServerOptions, &fASAServerOptions,
            &fASEServerOptions, &fOracleServerOptions, &fPGSQLServerOptions, &fDB2ServerOptions};
  }

  TLogNextLineEvent OnLogNextLine;
  // Last word on every object AddObj receives; the attached extractor sets it.
  TAccept_ObjEvent OnAccept_Obj;

  // ---- filing objects
  // Takes the object over. Returns the filed object, or null when it was
  // refused (filter, tool objects, a class without a list, a duplicate key)
  // and freed; a duplicate and a class without a list are reported.
  TDbObj* AddObj(std::unique_ptr<TDbObj> aObj);
  template <class T>
  T* AddObj(std::unique_ptr<T> aObj) {
    return static_cast<T*>(AddObj(std::unique_ptr<TDbObj>(std::move(aObj))));
  }
  // Files a grant, or merges it into a filed grant of the same object,
  // grantee and option. Returns the filed grant, or null when it was merged
  // (it is then freed). The filed grants are found through an index by
  // those three: a grant given another object, grantee or option after it
  // was filed is found under its new ones once the grant list has grown or
  // shrunk.
  TDbObj* AddGrant(std::unique_ptr<TDbObj> gntData);
  // The filed grant a grant of the same object, grantee and option merges
  // into, or null.
  TDbObj* GrantToMergeInto(const TDbObj* aGrant);
  // Re-keys and re-sorts the grant list after merging changed grant texts.
  void SortGrants();
  // Frees the index AddGrant keeps: it serves reading, and a model read
  // whole needs it no more (it is made anew when asked for).
  void ReleaseGrantIndex();
  // The grants filed of aObject (its name and signature as one) in aSchema to
  // aUser with aOption, revocations left out, found through the index
  // AddGrant keeps rather than by a pass over the list. A grant whose option
  // changed after it was filed may be among them: callers check what they
  // need.
  std::vector<TDbObj*> FiledGrants(const std::string& aSchema, const std::string& aObject, const std::string& aUser,
                                   std::int32_t aOption);
  // Takes the grant at aIndex of the grant list out and frees it, keeping the
  // grant index in step (its reference to the grant is cleared with it)
  // rather than having it made anew at the next lookup.
  void DeleteGrant(int aIndex);
  // Takes out, in one pass, every grant aGone holds true for, the index kept
  // in step as DeleteGrant keeps it.
  void DeleteGrantsIf(const std::function<bool(const TDbObj*)>& aGone);
  // A primary key filed for the table of that name (as the key holds it),
  // or null; found without a pass over the constraints. A key whose table is
  // renamed after filing is found under its old name only.
  TDbObj* PrimaryKeyOf(const std::string& aTblName) const;
  // The views of Viw, in their list order, with a link to a table of that
  // name (whether the link is still active is the caller's to ask). Found
  // through an index made on first use, and made again once the view list
  // has grown or shrunk, a link was made, or the objects were freed.
  const std::vector<TDbObjRef>& ViewsUsingTable(const std::string& aTblName) const;
  // Records that d1Obj uses d2Obj (or its column FldName).
  void LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName = "", std::int32_t aPosX = 0,
                  std::int32_t aPosY = 0);
  // A link a pass over the model asks for: User uses the whole object Used.
  struct TLinkOrder {
    TDbObj* User;
    TDbObj* Used;
    // Room for this many more links made in User's UseOf list first (see
    // TDependList::Reserve).
    int Room = 0;
  };
  // Records the links one after the other, each as LinkDepend records it
  // without a column name. The objects a link writes to are mostly far
  // apart in memory: those of the links ahead are fetched meanwhile.
  void LinkDependInOrder(const std::vector<TLinkOrder>& aOrders, std::int32_t aPosX, std::int32_t aPosY);
  // The same links made in two steps, so that several threads make them at
  // once and every list still gets its links in the orders' order. First
  // LinkUsersInOrder, on the one thread that has all the orders of their
  // users, makes each link's half in the user's list and keeps the other
  // half (none where the user holds the link already); then, once every
  // such step has ended, FileUsedHalves files the kept halves of a share of
  // the used objects in their lists, each share on a thread of its own and
  // each taking the kept halves in the order they were made; last,
  // TookLinks on the thread that owns the model notes that links were made.
  struct TUsedHalves {
    struct THalf {
      TDbObj* Used;
      std::unique_ptr<TDependObj> Link;
    };
    // The halves for the used objects' lists, in the order of their links.
    std::vector<THalf> Links;
    // The models of the users that got links (see AddDependLink).
    std::vector<TCustomObjs*> Owners;
  };
  // Adds the kept halves of aOrders' links to aHalves.
  void LinkUsersInOrder(const std::vector<TLinkOrder>& aOrders, TUsedHalves& aHalves, std::int32_t aPosX,
                        std::int32_t aPosY);
  static void FileUsedHalves(TUsedHalves& aHalves, std::size_t aShare, std::size_t aShares);
  void TookLinks(const TUsedHalves& aHalves);
  // Removes and frees the links to aObj held by the model's objects.
  void RemoveDepend(TDbObj* aObj);
  void DoLogNextLine(const std::string& aText);

  // The model as the concrete model, or null for a bare base model.
  virtual TObjs* AsObjs() { return nullptr; }
  virtual void Clear();
  virtual void SetSourceDefinition() {}
  virtual void ExtractMetadata() {}
  virtual void ExtractMetadata(std::vector<std::string>& /*Script*/) {}

  // ---- roles and derived values
  TCustomObjs* ObjsMaster() const;
  TCustomObjs* ObjsTarget() const;
  int ODSMajorVersionOfTarget() const;
  const std::string& db_prefix() const;
  std::string DefinedSQLVersion() const;

  // ---- the per-kind lists, keyed by ObjKeyDef; each holds one class (and
  // those derived from it): functions and procedures are both TPrcData
  // (external functions TUdfData), every constraint type a TCtrData.
  TKindList<TSchData> Sch;
  TKindList<TDmnData> Dmn;
  TKindList<TUdfData> Udf;
  TKindList<TTrgData> Trg;
  TKindList<TPrcData> Prc;
  TKindList<TTblData> Tbl;
  TKindList<TExcData> Exc;
  TKindList<TGnrData> Gnr;
  TKindList<TIdxData> Idx;
  TKindList<TViwData> Viw;
  TKindList<TRolData> Rol;
  TKindList<TGntData> Gnt;
  TKindList<TCtrData> Ctr;
  // The constraints of Ctr again by type (filled by the object tree; not owned).
  TKindRefList<TCtrData> Prk, Frk, Unq, Chk, Ref, Cdf;
  TKindList<TRulData> Rul;
  TKindList<TDefData> Def;
  TKindList<TPkgData> Pkg;
  TKindList<TPblData> Pbl;
  TKindList<TOprData> Opr;
  TKindList<TOpcData> Opc;
  TKindList<TCnvData> Cnv;
  TKindList<TEvtData> Evt;
  TKindList<TCltData> Clt;
  TKindList<TExtData> Ext;
  std::vector<std::string> MetaData;
  std::string CurrentSchema;
  std::string CurrentSchemaPath;
  // PostgreSQL: the materialized views the model passes over, each as
  // schema.name in the server's letter case.
  std::vector<std::string> PGMatViews;
  std::string DBDescription;
  TExtractFromType ExtractFrom = TExtractFromType::efUnknown;
  // PostgreSQL read live: the role that owns the database. An object it
  // owns names no owner of its own: whoever makes an object owns it.
  std::string DatabaseOwner;
  // The side stated rights: a GRANT or REVOKE was read (live, a right beyond
  // the server's defaults). A side that states none says nothing of the
  // other side's rights.
  bool RightsStated = false;
  // The objects of this model the update script makes, new or made again,
  // in the order they were made (the comparison's passes fill it).
  std::vector<TDbObj*> Made;

 protected:
  // The lists that own their objects, in the order Clear frees them.
  std::vector<TObjList*> OwningLists();
  // Frees the objects of every owning list (each list is emptied first, so
  // the destructors see a consistent model).
  void FreeObjects();
  // Reports through the attached extractor (error) and the log.
  void ReportError(const std::string& aText);
  void ReportWarning(const std::string& aText, TDbObj* aObj);

 private:
  bool AcceptObj(TDbObj* aObj);
  // The list of the object's class, or null for a class without a list.
  TObjList* ListOf(const TDbObj* aObj);
  void AddDependLink(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName, std::int32_t aPosX,
                     std::int32_t aPosY);
  // Calls aMake(position, order, user's list) for the orders whose link the
  // user does not hold yet (see LinkDependInOrder).
  template <bool aBothLists, class Make>
  static void LinkEachInOrder(const std::vector<TLinkOrder>& aOrders, Make aMake);
  void IndexGrants();
  // Adds a grant just filed at the end of the index, when the index covers
  // the list.
  void IndexFiledGrant(TDbObj* aObj);

  // Calls aVisit(grant, whether its object, grantee or option changed since
  // it was filed) for each grant filed under aHash until it returns True.
  template <class F>
  void VisitFiledGrants(std::size_t aHash, F aVisit) const;
  void FileGrantInIndex(TDbObj* aGrant);
  // An empty grant index with room for aGrants grants.
  void SizeGrantIndex(std::size_t aGrants);

  // Filed grants by object, grantee and option, without a copy of those
  // texts: the grants in filing order, and an open-addressed table of their
  // positions (plus one; 0 is an empty slot) under the hash of the three,
  // with the hash each was filed under, by which a grant changed since is
  // told from another grant. It covers the grant list while fGrantsIndexed
  // equals its size; otherwise it is made anew.
  struct TGrantSlot {
    std::uint32_t Position = 0;
    std::uint32_t Hash = 0;
  };
  std::vector<TDbObjRef> fGrantsFiled;
  std::vector<TGrantSlot> fGrantSlots;
  int fGrantsIndexed = -1;

  mutable std::unordered_map<std::string, std::vector<TDbObjRef>> fViewsByTable;
  mutable int fViewsIndexed = -1;

  // Primary keys by table name; an entry whose key was freed, retyped or
  // moved to another table is passed over.
  mutable std::unordered_map<std::string, TDbObjRef> fPrimaryKeys;
  TCustomDBStructure* fDBStructure = nullptr;
  TCustomObjs* fLinkedObjs = nullptr;
  std::vector<TCustomObjs*> fLinkedFrom;
  std::string fTermString = ";";
  TCmpObjSetType fCompareObjects = TCmpObjSetType::All();
  TConnectionOptions fConnectionOptions;
  TIBServerOptions fIBServerOptions;
  TMSSQLServerOptions fMSSQLServerOptions;
  TMySQLServerOptions fMySQLServerOptions;
  TASAServerOptions fASAServerOptions;
  TASEServerOptions fASEServerOptions;
  TOracleServerOptions fOracleServerOptions;
  TPGSQLServerOptions fPGSQLServerOptions;
  TDB2ServerOptions fDB2ServerOptions;
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  TCompareRoleType fCompareRole = TCompareRoleType::crUnknownRole;
  TCustomSQLExec* fSQLExec = nullptr;
  TIdentQuoteType fIdentQuote = TIdentQuoteType::iqAutoQuote;
  bool fGenTargetDef = false;
};

// The model as the concrete model, or null (for null too).
inline TObjs* AsObjs(TCustomObjs* aObjs) { return aObjs ? aObjs->AsObjs() : nullptr; }

}  // namespace qor
