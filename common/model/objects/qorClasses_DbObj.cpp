// The metadata object base: names and keys, the model it renders for, the
// base DDL texts, server-generated constraint names and pointer bookkeeping.
#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// Objects quote through the dialect routines unless a test replaces them.
TQuoteIdentForFunc gQuoteIdentFor = &QuoteIdentFor;

const TIBServerOptions& DefaultIBServerOptions() {
  static const TIBServerOptions options;
  return options;
}

}  // namespace

void SetQuoteIdentForHook(TQuoteIdentForFunc aFunc) { gQuoteIdentFor = aFunc ? aFunc : &QuoteIdentFor; }
TQuoteIdentForFunc QuoteIdentForHook() { return gQuoteIdentFor; }

// ---- TDbObjRef -----------------------------------------------------------------

void TDbObjRef::Reset(TDbObj* p) {
  if (p == fPtr) return;
  if (fPtr) fPtr->UnregisterRef(this);
  fPtr = p;
  if (fPtr) fPtr->RegisterRef(this);
}

// ---- TDependList ---------------------------------------------------------------

TDependList::~TDependList() {
  Clear();
  FreeArray();
}

void TDependList::OutOfRange() { throw std::out_of_range("TDependList: index out of range"); }

void TDependList::FreeArray() {
  if (!fItems) return;
  const std::uint32_t capacity = Size().Capacity;
  void* array = &Size();
  if (TListIndex* targets = Targets()) {
    targets->~TListIndex();
    array = targets;
  }
  TObjArena::Release(array, ArrayBytes(capacity));
  fItems = nullptr;
}

void TDependList::Reserve(int aMore) {
  if (aMore <= 0) return;
  // The arena hands out room in steps of two words (see Reserve()).
  const std::uint32_t need = (CountOf() + static_cast<std::uint32_t>(aMore)) | 1;
  if (need > CapacityOf()) Grow(need);
}

void TDependList::Grow(std::uint32_t aCapacity) {
  auto* array = static_cast<char*>(TObjArena::Allocate(ArrayBytes(aCapacity)));
  if (HasTargets(aCapacity)) {
    // The positions of the links stay, and so does their hash.
    TListIndex* targets = Targets();
    ::new (array) TListIndex(targets ? std::move(*targets) : TListIndex());
    array += sizeof(TListIndex);
  }
  const std::uint32_t count = CountOf();
  ::new (array) TSize{count, aCapacity};
  auto* items = reinterpret_cast<Entry*>(array + sizeof(TSize));
  for (std::uint32_t i = 0; i < count; ++i) {
    ::new (items + i) Entry{std::move(fItems[i].Obj)};
    fItems[i].~Entry();
  }
  FreeArray();
  fItems = items;
}

TDbObj* TDependList::Holder() const {
  for (const Entry& entry : *this)
    if (TDbObj* holder = entry.Obj ? entry.Obj->HolderObj() : nullptr) return holder;
  return nullptr;
}

const std::string& TDependList::Names(int aIndex) const { return Objects(aIndex)->ObjName(); }

int TDependList::IndexOf(std::string_view aName) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[i].Obj->ObjName() == aName) return i;
  return -1;
}

int TDependList::IndexOfObject(const TDependObj* aLink) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[i].Obj.get() == aLink) return i;
  return -1;
}

int TDependList::Add(std::unique_ptr<TDependObj> aLink) {
  assert(!aLink || !aLink->HolderObj() || aLink->Holder() == this);
  Reserve();
  TSize& size = Size();
  ::new (fItems + size.Count) Entry{std::move(aLink)};
  return static_cast<int>(size.Count++);
}

void TDependList::Insert(int aIndex, std::unique_ptr<TDependObj> aLink) {
  if (aIndex < 0 || aIndex > Count()) OutOfRange();
  assert(!aLink || !aLink->HolderObj() || aLink->Holder() == this);
  DropTargets();
  Reserve();
  const std::uint32_t count = ++Size().Count;
  ::new (fItems + count - 1) Entry{};
  std::move_backward(fItems + aIndex, fItems + count - 1, fItems + count);
  fItems[aIndex].Obj = std::move(aLink);
}

bool TDependList::Remove(const TDependObj* aLink) {
  int i = IndexOfObject(aLink);
  if (i < 0) return false;
  // Taken out of the list before it is freed, so its destructor sees a list
  // that no longer holds it.
  std::unique_ptr<TDependObj> link = Extract(i);
  return true;
}

void TDependList::Delete(int aIndex) { Extract(aIndex); }

std::unique_ptr<TDependObj> TDependList::Extract(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) OutOfRange();
  DropTargets();
  std::unique_ptr<TDependObj> link = std::move(fItems[aIndex].Obj);
  TSize& size = Size();
  std::move(fItems + aIndex + 1, fItems + size.Count, fItems + aIndex);
  fItems[--size.Count].~Entry();
  return link;
}

void TDependList::Move(int aFrom, int aTo) {
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count()) OutOfRange();
  DropTargets();
  Entry e = std::move(fItems[aFrom]);
  if (aFrom < aTo)
    std::move(fItems + aFrom + 1, fItems + aTo + 1, fItems + aFrom);
  else
    std::move_backward(fItems + aTo, fItems + aFrom, fItems + aFrom + 1);
  fItems[aTo] = std::move(e);
}

void TDependList::Clear() {
  if (!fItems) return;
  DropTargets();
  // The links go first to last; the list counts them until all have gone.
  TSize& size = Size();
  for (std::uint32_t i = 0; i < size.Count; ++i) fItems[i].~Entry();
  size.Count = 0;
}

bool TDependList::LinkTo(int aPosition, const TDbObj* aObj, const std::string& aField) const {
  const TDependObj* link = fItems[aPosition].Obj.get();
  return link && link->Obj.get() == aObj && link->ObjField() == aField;
}

bool TDependList::Holds(const TDbObj* aObj, const std::string& aField) const {
  const int count = Count();
  if (count <= kScanLinks) {
    for (int i = 0; i < count; ++i)
      if (LinkTo(i, aObj, aField)) return true;
    return false;
  }
  // A list this long has room for more links than a pass searches.
  TListIndex& targets = *Targets();
  // Links added since the last question are filed now; the hash is made
  // anew when it is full.
  if (!targets.Built() || targets.Filed() > count) targets.Reset(count);
  for (int i = targets.Filed(); i < count; ++i) {
    if (!targets.HasRoom()) {
      targets.Reset(count);
      i = -1;
      continue;
    }
    const TDependObj* link = fItems[i].Obj.get();
    if (!link || !link->Obj.get()) {
      targets.Skip();
      continue;
    }
    // Every link is filed, also one to an object filed before: the probe
    // visits them all.
    targets.File(TListIndex::HashPointer(link->Obj.get()), i, [](int) { return false; });
  }
  return targets.Probe(TListIndex::HashPointer(aObj), [&](int i) { return LinkTo(i, aObj, aField); });
}

// ---- TDbObj: life ----------------------------------------------------------------

TDbObj::TDbObj(TCustomObjs* aObjs) : fObjs(aObjs) {}

TDbObj::TDbObj(TCustomObjs* aObjs, TObjClass aClass) : fObjClass(aClass), fObjs(aObjs) {}

TDbObj::~TDbObj() {
  ReleaseRefsToMe();
  if (fRareTexts.Made()) fRareTexts.Edit().Rules.reset();
  if (fDepends) {
    fDepends->UseIn.Clear();
    fDepends->UseOf.Clear();
  }
}

const TDependList& TDbObj::NoLinks() {
  static const TDependList kNone;
  return kNone;
}

void TDbObj::UnregisterRef(TDbObjRef* aRef) {
  const std::uint32_t slot = aRef->fSlot;
  if (slot == kOneRef) {
    if (OneRef() == aRef) fRefsToMe = 0;
    return;
  }
  TRefList* list = RefList();
  if (!list) return;
  TRefList& refs = *list;
  if (slot >= refs.size() || refs[slot] != aRef) return;
  TDbObjRef* last = refs.back();
  refs[slot] = last;
  last->fSlot = slot;
  refs.pop_back();
}

TDbObj::TRefList* TDbObj::MakeRefList() {
  auto list = std::make_unique<TRefList>();
  if (TDbObjRef* one = OneRef()) {
    one->fSlot = 0;
    list->push_back(one);
  }
  // The word owns the list from here (TakeRefsToMe gives it back).
  TRefList* made = list.release();
  fRefsToMe = reinterpret_cast<std::uintptr_t>(made) + 1;
  return made;
}

TDbObj::TRefList TDbObj::TakeRefsToMe() {
  TRefList refs;
  if (TRefList* list = RefList())
    refs.swap(*std::unique_ptr<TRefList>(list));
  else if (TDbObjRef* one = OneRef())
    refs.push_back(one);
  fRefsToMe = 0;
  return refs;
}

void TDbObj::ReleaseRefsToMe() {
  // A counterpart that points back forgets this object.
  if (fRefObj.fPaired) {
    TDbObjRef& back = fRefObj.fPtr->fRefObj;
    back.fPtr = nullptr;
    back.fPaired = false;
    fRefObj.fPtr = nullptr;
    fRefObj.fPaired = false;
  }
  std::vector<std::pair<TDependList*, TDependObj*>> deadLinks;
  // A link is removed from the list that holds it when its object goes,
  // unless that list's object goes along (see MarkFreeing). The paired links
  // that lead here are the twins of this object's own links; the twin of a
  // link is held by the object the link leads to.
  auto dies = [&deadLinks](TDependObj* aLink, TDbObj* aHolder) {
    if (aHolder && !aHolder->fFreeing) deadLinks.emplace_back(aLink->Holder(), aLink);
  };
  if (fDepends)
    for (TDependList* list : {&fDepends->UseOf, &fDepends->UseIn})
      for (auto& entry : *list) {
        TDependObj* link = entry.Obj.get();
        TDependObj* twin = link ? link->Twin() : nullptr;
        if (!twin) continue;
        // Asked before the twins part: then neither leads anywhere.
        dies(twin, link->Obj.fPtr);
        link->Part();
      }
  if (fRefsToMe != 0) {
    for (TDbObjRef* ref : TakeRefsToMe()) {
      ref->fPtr = nullptr;
      if (ref->fWatchesOwner) {
        TOwnerPtr& owner = static_cast<TOwnerWatch*>(ref)->fOwner;
        if (owner.get() == this) owner = nullptr;
        continue;
      }
      if (!ref->fIsLink) continue;
      TDependObj* link = static_cast<TDependObj::TWatch*>(ref)->Link();
      link->Obj.fPtr = nullptr;
      dies(link, link->HolderObj());
    }
  }
  // Nothing a removal frees leads to another link of the list.
  for (auto [holder, link] : deadLinks) holder->Remove(link);
}

void TDbObj::SetRefObj(TDbObj* aValue) {
  if (fRefObj.fPtr == aValue) return;
  if (fRefObj.fPaired) {
    // The old counterpart still points here: it is registered from now on.
    TDbObj* old = fRefObj.fPtr;
    fRefObj.fPtr = nullptr;
    fRefObj.fPaired = false;
    old->fRefObj.fPaired = false;
    RegisterRef(&old->fRefObj);
  }
  if (aValue && aValue->fRefObj.fPtr == this) {
    UnregisterRef(&aValue->fRefObj);
    aValue->fRefObj.fPaired = true;
    fRefObj.Reset(nullptr);
    fRefObj.fPtr = aValue;
    fRefObj.fPaired = true;
    return;
  }
  fRefObj.Reset(aValue);
}

void TDbObj::SetRefPair(TDbObj& a, TDbObj& b) {
  if (&a != &b && !a.fRefObj.fPtr && !b.fRefObj.fPtr) {
    a.fRefObj.fPtr = &b;
    a.fRefObj.fPaired = true;
    b.fRefObj.fPtr = &a;
    b.fRefObj.fPaired = true;
    return;
  }
  a.SetRefObj(&b);
  b.SetRefObj(&a);
}

bool TDbObj::RemoveLink(const TDependObj* aLink) {
  return fDepends && (fDepends->UseOf.Remove(aLink) || fDepends->UseIn.Remove(aLink));
}

void TDbObj::SetObjCreated(bool Value) {
  fObjCreated = Value;
  if (TDbObj* ref = fRefObj.get()) ref->fObjCreated = Value;
}

// ---- TDbObj: the model it renders for ---------------------------------------------

TDatabaseType TDbObj::DatabaseType() const {
  if (!fObjs) return TDatabaseType::dbAbstract;
  if (fObjs->GenTargetDef() && fObjs->LinkedObjs()) return fObjs->LinkedObjs()->DatabaseType();
  return fObjs->DatabaseType();
}

const TIBServerOptions& TDbObj::IBserverOptions() const {
  if (!fObjs) return DefaultIBServerOptions();
  if (fObjs->GenTargetDef() && fObjs->LinkedObjs()) return fObjs->LinkedObjs()->IBServerOptions();
  return fObjs->IBServerOptions();
}

TCmpObjSetType TDbObj::CompareObjects() const {
  return fObjs ? fObjs->CompareObjects() : TCmpObjSetType::All();
}

TCustomSQLExec* TDbObj::SQLExec() const { return fObjs ? fObjs->SQLExec() : nullptr; }

TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const {
  // The mode is an option of InterBase/Firebird's compare options alone.
  if (DatabaseType() == TDatabaseType::dbInterBase) return IBserverOptions().IBCompareOptions().UpdateDescriptionMode;
  return TUpdateDescriptionType::udDescribe;
}

std::string TDbObj::db_prefix() const { return fObjs ? fObjs->db_prefix() : std::string(); }

// ---- TDbObj: names and keys ---------------------------------------------------------

namespace {

// Keeping names upper-cased makes keys compare alike on a server that
// compares them without case.
bool FoldsModelCase(TDatabaseType aType, const TCustomObjs* aObjs) {
  return DialectTraits(aType).FoldsNameCase && aObjs &&
         !aObjs->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

}  // namespace

std::string TDbObj::ModelCase(const std::string& aValue) const {
  return FoldsModelCase(DatabaseType(), fObjs) ? AnsiUpperCase(aValue) : aValue;
}

void TDbObj::SetObjName(const std::string& aValue) {
  // A name kept as it is is assigned in place, not copied first.
  if (FoldsModelCase(DatabaseType(), fObjs))
    fObjName = AnsiUpperCase(aValue);
  else
    fObjName = aValue;
}
void TDbObj::SetSchema(const std::string& aValue) { fSchema = ModelCase(aValue); }

std::string TDbObj::ShortObjName() const {
  if (fObjs) {
    const std::string& prefix = fObjs->db_prefix();
    if (!prefix.empty() && fObjName.size() >= prefix.size() && fObjName.compare(0, prefix.size(), prefix) == 0)
      return fObjName.substr(prefix.size());
  }
  return fObjName;
}

std::string TDbObj::RefObjName() const {
  std::string prefix;
  if (fObjs && fObjs->LinkedObjs()) prefix = fObjs->LinkedObjs()->db_prefix();
  // A master object paired by hand with a target object of another name (a
  // renamed table) is changed under the name that object bears.
  if (const TDbObj* other = RefObj(); other && fObjs && fObjs->CompareRole() == TCompareRoleType::crMasterRole &&
                                      other->Objs() == fObjs->LinkedObjs() &&
                                      !SameText(other->ShortObjName(), ShortObjName()))
    return prefix + other->ShortObjName();
  return prefix + ShortObjName();
}


std::string TDbObj::ObjKeyDef() const {
  const TDialectTraits& d = DialectTraits(DatabaseType());
  switch (d.ObjKey) {
    case TObjKeyForm::SchemaAndTable: {
      std::string key = fObjName;
      // An index name is unique within its table only.
      auto* idx = ObjAs<const TIdxData>(this);
      if (idx && !idx->TblName.empty()) key = idx->TblName + "." + key;
      if (d.TriggerNamesPerTable)
        if (auto* trg = ObjAs<const TTrgData>(this); trg && !trg->OwnName().empty()) key = trg->OwnName() + "." + key;
      if (d.ConstraintNamesPerTable)
        if (auto* ctr = ObjAs<const TCtrData>(this); ctr && !ctr->TblName().empty()) key = ctr->TblName() + "." + key;
      if (!fSchema.empty()) key = fSchema + "." + key;
      return key;
    }
    case TObjKeyForm::Schema: return QualifiedName(fSchema, fObjName);
    case TObjKeyForm::Name: break;
  }
  return ShortObjName();
}

std::string TDbObj::GetCaption() const {
  std::string s = ShortObjName();
  if (s.empty()) return SysName().empty() ? Def() : SysName();
  const TDialectTraits& d = DialectTraits(DatabaseType());
  if (!d.CaptionQualified) return s;
  if (d.Qualifier == TNameQualifier::Owner) return OwnUser().empty() ? s : OwnUser() + "." + s;
  return ObjAs<const TFldData>(this) ? fObjName : ObjFullName();
}

std::string TDbObj::ObjFullName() const {
  const TDialectTraits& d = DialectTraits(DatabaseType());
  switch (d.Qualifier) {
    case TNameQualifier::Owner:
      if (ObjAs<const TTblData>(this) || ObjAs<const TPrcData>(this) || ObjAs<const TViwData>(this))
        return (OwnUser().empty() ? std::string(d.DefaultSchema) : QuoteIdent(OwnUser())) + "." + QuoteIdent(fObjName);
      break;
    case TNameQualifier::Schema:
      if (!fSchema.empty() && !ObjAs<const TFldData>(this)) return QuoteIdent(fSchema) + "." + QuoteIdent(fObjName);
      break;
    case TNameQualifier::None: break;
  }
  return QuoteIdent(fObjName);
}

// ---- TDbObj: rendering --------------------------------------------------------------

std::string TDbObj::CompareDef() const {
  std::string def = Def();
  // A server that gives view texts back with its own line breaks and
  // spacing (PostgreSQL) compares them with runs of blanks as one.
  if (ObjAs<const TViwData>(this) && ViwRenderOf(DatabaseType()).WhiteSpaceApart) {
    def = ReplaceAll(std::move(def), "\r\n", " ");
    def = ReplaceAll(std::move(def), "\n", " ");
    def = ReplaceAll(std::move(def), "\r", " ");
    std::string out;
    out.reserve(def.size());
    for (char c : def)
      if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    def = std::move(out);
  }
  return def;
}

std::string TDbObj::CreateDef() const {
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(fSchema);
  return CompExclude ? std::string() : Def();
}

std::string TDbObj::AlterDef() const { return "/* Alter <...> */"; }

std::string TDbObj::SourceDef() const { return SourceDefinition().empty() ? Def() : SourceDefinition(); }

std::string TDbObj::DropDef() const {
  std::string s = BlockComment("Drop: " + fObjName + " (" + ClassName() + ")") + "\r\n";
  switch (fObjType) {
    case TDbObject::dboFunction: return s + "DROP EXTERNAL FUNCTION " + QuoteIdent(fObjName);
    case TDbObject::dboException: return s + "DROP EXCEPTION " + QuoteIdent(fObjName);
    case TDbObject::dboIndex: return s + "DROP INDEX " + QuoteIdent(fObjName);
    case TDbObject::dboDomain: return s + "DROP DOMAIN " + QuoteIdent(fObjName);
    case TDbObject::dboField: {
      auto* fld = ObjAs<const TFldData>(this);
      return s + "ALTER TABLE " + QuoteIdent(fld ? fld->OwnName : std::string()) + " DROP " + QuoteIdent(fObjName);
    }
    case TDbObject::dboCollation: return s + "DROP COLLATION " + QuoteIdent(fObjName);
    case TDbObject::dboRule: return s + "DROP RULE " + QuoteIdent(fObjName);
    case TDbObject::dboDefault: return s + "DROP DEFAULT " + QuoteIdent(fObjName);
    default: return s;
  }
}

std::string TDbObj::GenComment(const std::string& aComment) const {
  const std::string_view prefix = DialectTraits(DatabaseType()).LineCommentPrefix;
  return prefix.empty() ? BlockComment(aComment) : LineComment(aComment, prefix);
}

std::string TDbObj::QuoteIdent(const std::string& Ident) const {
  std::string s;
  AppendQuotedIdent(s, Ident);
  return s;
}

void TDbObj::AppendQuotedIdent(std::string& aOut, std::string_view Ident) const {
  if (!fObjs) {
    aOut += Ident;
    return;
  }
  const TDatabaseType type = DatabaseType();
  // A custom OLE DB source quotes as its connection says, not as a dialect.
  if (type == TDatabaseType::dbCustomOLEDB) {
    switch (fObjs->IdentQuote()) {
      case TIdentQuoteType::iqSingleQuote: aOut += DelimitIdent(Ident, '\'', '\''); break;
      case TIdentQuoteType::iqDoubleQuote: aOut += DelimitIdent(Ident, '"', '"'); break;
      case TIdentQuoteType::iqBrackQuote: aOut += DelimitIdent(Ident, '[', ']'); break;
      default: aOut += Ident; break;
    }
    return;
  }
  const TIBServerOptions& ib = IBserverOptions();
  // The dialect routines append in place; a test's replacement returns its text.
  if (gQuoteIdentFor == &QuoteIdentFor)
    AppendQuotedIdentFor(aOut, Ident, type, ib.SQLServerVersion, ib.SQLDialect);
  else if (gQuoteIdentFor)
    aOut += gQuoteIdentFor(Ident, type, ib.SQLServerVersion, ib.SQLDialect);
  else
    aOut += Ident;
}

std::string TDbObj::StoredIdent(const std::string& Ident) const {
  return BareNameSafe(Ident) ? Ident : QuoteIdent(Ident);
}

std::string TDbObj::DescriptionDef() const {
  if (CompExclude || !CompareObjects().Contains(TCmpObjType::coDescription)) return {};
  // Each dialect writes a description in a statement of its own shape, from
  // the object's own fields: the statements stand side by side in
  // qorClasses_Descr.cpp, and this switch only picks one.
  switch (DatabaseType()) {
    case TDatabaseType::dbInterBase: return IBDescriptionDef();
    case TDatabaseType::dbSybaseASA: return ASADescriptionDef();
    case TDatabaseType::dbMySQL: return MySQLDescriptionDef();
    case TDatabaseType::dbOracle: return OracleDescriptionDef();
    case TDatabaseType::dbMSSQL: return MSSQLDescriptionDef();
    case TDatabaseType::dbPostgreSQL: return PgDescriptionDef();
    case TDatabaseType::dbDB2: return DB2DescriptionDef();
    default: return {};
  }
}


// ---- TDbObj: server-generated constraint names -------------------------------------

namespace {

// MS SQL Server and Sybase ASE name an unnamed constraint by its type's
// prefix, the table, and "__" with eight upper-case hexadecimal digits.
bool IsTransactSysName(const TDbObj* aObj) {
  auto* ctr = ObjAs<const TCtrData>(aObj);
  if (!ctr) return false;
  const char* prefix;
  switch (ctr->ctType()) {
    case TConstraintType::ctPKey: prefix = "PK__"; break;
    case TConstraintType::ctUnique: prefix = "UQ__"; break;
    case TConstraintType::ctFKey: prefix = "FK__"; break;
    case TConstraintType::ctDefault: prefix = "DF__"; break;
    default: return false;
  }
  const std::string& name = aObj->ObjName();
  if (name.rfind(prefix, 0) != 0 || name.size() < 10) return false;
  std::string_view suffix = std::string_view(name).substr(name.size() - 10);
  if (suffix.substr(0, 2) != "__") return false;
  return suffix.substr(2).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

}  // namespace

bool TDbObj::MSSQLCheckSysName() {
  if (!IsTransactSysName(this)) return false;
  SetSysName(fObjName);
  fObjName.clear();
  return true;
}

bool TDbObj::ASECheckSysName() { return MSSQLCheckSysName(); }

bool TDbObj::DB2CheckSysName() const {
  return ObjAs<const TCtrData>(this) && Utf8Length(fObjName) == 18 && fObjName.rfind("SQL", 0) == 0;
}

// Each name cut on a character boundary.
std::string PgObjectName(std::string_view aName1, std::string_view aName2, std::string_view aLabel) {
  const std::size_t limit = DialectTraits(TDatabaseType::dbPostgreSQL).NameLimit.Length;
  const std::size_t overhead = (aName2.empty() ? 0 : 1) + aLabel.size() + 1;
  std::size_t n1 = aName1.size(), n2 = aName2.size();
  while (n1 + n2 + overhead > limit && n1 + n2 > 0) {
    if (n1 > n2)
      --n1;
    else
      --n2;
  }
  auto clip = [](std::string_view s, std::size_t n) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
  };
  std::string name(clip(aName1, n1));
  if (!aName2.empty()) name.append("_").append(clip(aName2, n2));
  return name.append("_").append(aLabel);
}

std::vector<std::string> PgExprNames(std::string_view aText) {
  std::vector<std::string> names;
  auto isNameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
  };
  bool afterCast = false;
  std::size_t i = 0;
  while (i < aText.size()) {
    const char c = aText[i];
    std::string name;
    if (c == '\'') {
      // A literal, its doubled quotes inside it.
      for (++i; i < aText.size(); ++i)
        if (aText[i] == '\'' && (i + 1 >= aText.size() || aText[++i] != '\'')) break;
      afterCast = false;
      continue;
    }
    if (c == '"') {
      const std::size_t close = aText.find('"', i + 1);
      name = std::string(aText.substr(i + 1, (close == std::string_view::npos ? aText.size() : close) - i - 1));
      i = close == std::string_view::npos ? aText.size() : close + 1;
    } else if (isNameChar(c) && !std::isdigit(static_cast<unsigned char>(c))) {
      const std::size_t from = i;
      while (i < aText.size() && isNameChar(aText[i])) ++i;
      name = LowerCase(std::string(aText.substr(from, i - from)));
    } else {
      if (c == ':' && i + 1 < aText.size() && aText[i + 1] == ':') {
        afterCast = true;
        i += 2;
        continue;
      }
      if (isNameChar(c)) {
        while (i < aText.size() && isNameChar(aText[i])) ++i;
      } else {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') afterCast = false;
        ++i;
      }
      continue;
    }
    std::size_t next = i;
    while (next < aText.size() && (aText[next] == ' ' || aText[next] == '\t' || aText[next] == '\r' || aText[next] == '\n')) ++next;
    const bool call = next < aText.size() && aText[next] == '(';
    if (!afterCast && !call && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    afterCast = false;
  }
  return names;
}

namespace {

// aLabel, or aLabel with the number PostgreSQL adds after a clash, ends aName.
bool PgLabelOf(const std::string& aName, std::string_view aLabel, std::string& aFound) {
  const std::size_t cut = aName.rfind('_');
  if (cut == std::string::npos) return false;
  const std::string_view label = std::string_view(aName).substr(cut + 1);
  if (!label.starts_with(aLabel)) return false;
  if (label.substr(aLabel.size()).find_first_not_of("0123456789") != std::string_view::npos) return false;
  aFound = label;
  return true;
}

// The column names joined by "_", as the server joins them into a name
// (it stops once the name is longer than the limit).
std::string PgColumnsPart(const TOwnedNamedList<TFldData>& aFlds, const std::vector<std::string>& aIncluded = {}) {
  const std::size_t limit = DialectTraits(TDatabaseType::dbPostgreSQL).NameLimit.Length;
  std::string columns;
  for (const auto& fld : aFlds) {
    if (!columns.empty()) columns += "_";
    columns += fld.Name;
    if (columns.size() > limit) return columns;
  }
  for (const std::string& name : aIncluded) {
    if (!columns.empty()) columns += "_";
    columns += name;
    if (columns.size() > limit) break;
  }
  return columns;
}

}  // namespace

bool TDbObj::PgCheckSysName() const {
  if (auto* dmn = ObjAs<const TDmnData>(this)) {
    const TFldData* data = dmn->fData.get();
    return data && !data->CheckDef().empty() && data->Rare().CtrName == fObjName + "_check";
  }
  auto* ctr = ObjAs<const TCtrData>(this);
  if (!ctr) return false;
  // The table's part is cut as the server cuts it for a long table name;
  // the label may carry the number the server adds after a clash.
  const std::string& table = ctr->TblName();
  std::string label;
  switch (ctr->ctType()) {
    case TConstraintType::ctPKey: return PgLabelOf(fObjName, "pkey", label) && fObjName == PgObjectName(table, {}, label);
    case TConstraintType::ctFKey:
      return PgLabelOf(fObjName, "fkey", label) && fObjName == PgObjectName(table, PgColumnsPart(ctr->Flds), label);
    case TConstraintType::ctUnique:
      return PgLabelOf(fObjName, "key", label) && fObjName == PgObjectName(table, PgColumnsPart(ctr->Flds), label);
    case TConstraintType::ctCheck: {
      // An exclusion constraint is named as a key: tab_cols_excl.
      if (ctr->Exclusion)
        return PgLabelOf(fObjName, "excl", label) &&
               fObjName == PgObjectName(table, PgColumnsPart(ctr->Flds, PgExclusionIncluded(Body())), label);
      // tab_check, or tab_col_check when the check reads one column.
      if (!PgLabelOf(fObjName, "check", label)) return false;
      if (fObjName == PgObjectName(table, {}, label)) return true;
      const std::vector<std::string> names = PgExprNames(Body());
      return std::any_of(names.begin(), names.end(),
                         [&](const std::string& aName) { return fObjName == PgObjectName(table, aName, label); });
    }
    default: return fObjName == table + "_";
  }
}

void TDbObj::CheckSysName() {
  bool sysName = false;
  // Each server names the constraints it creates in a pattern of its own;
  // MS SQL Server's and Sybase ASE's names are told apart as they are read.
  switch (DatabaseType()) {
    case TDatabaseType::dbPostgreSQL: sysName = PgCheckSysName(); break;
    case TDatabaseType::dbDB2: sysName = DB2CheckSysName(); break;
    default: return;
  }
  if (!sysName) return;
  if (ObjAs<TCtrData>(this)) {
    SetSysName(fObjName);
    fObjName.clear();
  } else if (auto* dmn = ObjAs<TDmnData>(this)) {
    if (dmn->fData) dmn->fData->EditRare().CtrName.clear();
  }
}

// ---- TDependObj ---------------------------------------------------------------------

// Few links have a rare part, while every link would pay a word to point to
// one: the parts are filed by their links' addresses instead. The parsers
// make and free links on several threads at once, so the table is split
// into shards with a lock each. A part is made and freed outside its
// shard's lock: freeing one unregisters its pointers from their objects.
class TDependObj::TRareParts {
 public:
  // Never destroyed: the links of a model freed by a static's destructor
  // still give their parts back.
  static TRareParts& Instance() {
    alignas(TRareParts) static unsigned char storage[sizeof(TRareParts)];
    static TRareParts* const parts = ::new (storage) TRareParts;
    return *parts;
  }

  TRare* Find(const TDependObj* aLink) {
    TShard& shard = ShardOf(aLink);
    std::lock_guard lock(shard.Lock);
    const auto found = shard.Parts.find(aLink);
    return found == shard.Parts.end() ? nullptr : found->second.get();
  }

  TRare& Make(TDependObj* aLink) {
    auto part = std::make_unique<TRare>(aLink);
    TRare& made = *part;
    TShard& shard = ShardOf(aLink);
    std::lock_guard lock(shard.Lock);
    shard.Parts.emplace(aLink, std::move(part));
    return made;
  }

  void Drop(const TDependObj* aLink) {
    std::unique_ptr<TRare> part;
    TShard& shard = ShardOf(aLink);
    {
      std::lock_guard lock(shard.Lock);
      if (auto node = shard.Parts.extract(aLink)) part = std::move(node.mapped());
    }
  }

  std::size_t Count() {
    std::size_t count = 0;
    for (TShard& shard : fShards) {
      std::lock_guard lock(shard.Lock);
      count += shard.Parts.size();
    }
    return count;
  }

 private:
  static constexpr std::size_t kShards = 16;
  struct TShard {
    std::mutex Lock;
    std::unordered_map<const TDependObj*, std::unique_ptr<TRare>> Parts;
  };
  TShard& ShardOf(const TDependObj* aLink) {
    // A link's address is a multiple of its size.
    return fShards[(reinterpret_cast<std::uintptr_t>(aLink) / sizeof(TDependObj)) % kShards];
  }
  std::array<TShard, kShards> fShards;
};

TDependObj::TRare* TDependObj::FindRare() const {
  assert(fHasRare);
  return TRareParts::Instance().Find(this);
}

TDependObj::TRare& TDependObj::Rare() {
  if (fHasRare) return *FindRare();
  TRare& made = TRareParts::Instance().Make(this);
  fHasRare = true;
  return made;
}

std::size_t TDependObj::LiveRareParts() { return TRareParts::Instance().Count(); }

TDependObj::~TDependObj() {
  if (TDependObj* twin = Twin()) twin->LoseTwin();
  if (fHasRare) TRareParts::Instance().Drop(this);
}

void TDependObj::operator delete(TDependObj* aLink, std::destroying_delete_t) noexcept {
  TDependObj* other = aLink->Other();
  void* block = aLink->fHalf == 1 ? static_cast<void*>(aLink) : static_cast<void*>(other);
  const bool otherAlive = aLink->fOtherAlive;
  aLink->~TDependObj();
  if (otherAlive)
    other->fOtherAlive = false;
  else
    TObjArena::Release(block, 2 * sizeof(TDependObj));
}

const std::string& TDependObj::EmptyText() {
  static const std::string kNone;
  return kNone;
}

std::pair<std::unique_ptr<TDependObj>, std::unique_ptr<TDependObj>> TDependObj::MakePair(TDbObj* aUser,
                                                                                          TDbObj* aUsed,
                                                                                          std::int32_t aPosX,
                                                                                          std::int32_t aPosY) {
  auto* block = static_cast<char*>(TObjArena::Allocate(2 * sizeof(TDependObj)));
  std::unique_ptr<TDependObj> useOf(::new (block) TDependObj());
  std::unique_ptr<TDependObj> useIn(::new (block + sizeof(TDependObj)) TDependObj());
  for (TDependObj* link : {useOf.get(), useIn.get()}) {
    link->fLinked = true;
    link->fOtherAlive = true;
  }
  useOf->fHalf = 1;
  useIn->fHalf = 2;
  useOf->fPos = aPosX;
  useIn->fPos = aPosY;
  useOf->Obj.fPtr = aUsed;
  useIn->Obj.fPtr = aUser;
  useOf->fObjType = aUsed->ObjType();
  useIn->fObjType = aUser->ObjType();
  return {std::move(useOf), std::move(useIn)};
}

TDependList* TDependObj::Holder() const {
  TDbObj* holder = HolderObj();
  if (!holder) return nullptr;
  return fHalf == 1 ? &holder->UseOf() : &holder->UseIn();
}

void TDependObj::KeepPair() {
  const std::int32_t posX = PosX();
  const std::int32_t posY = PosY();
  TDbObj* holder = HolderObj();
  TRare& rare = Rare();
  rare.PosX = posX;
  rare.PosY = posY;
  rare.HolderObj = holder;
}

void TDependObj::LoseTwin() {
  KeepPair();
  fLinked = false;
  if (Obj.fPtr) Rare().Watch = Obj.fPtr;
}

void TDependObj::Part() {
  TDependObj* twin = Other();
  twin->Obj.fPtr = nullptr;
  twin->fLinked = false;
  fLinked = false;
  Obj.fPtr = nullptr;
}

void TDependObj::SetObj(TDbObj* aObj) {
  if (TDependObj* twin = Twin()) {
    KeepPair();
    fLinked = false;
    twin->LoseTwin();
  }
  Obj.fPtr = aObj;
  if (aObj || fHasRare) Rare().Watch = aObj;
}

const std::string& TDependObj::ObjName() const {
  const TDbObj* obj = Obj.get();
  return obj ? obj->ObjName() : EmptyText();
}

std::string TDependObj::GetCaption() const {
  if (!ObjField().empty()) return ObjName() + " (field: " + ObjField() + ")";
  if (Computed()) return "(+/-) " + ObjName();
  if (TDbObj* obj = Obj.get()) return obj->Caption();
  return {};
}

}  // namespace qor
