// Dependency linking: the links the grammar records while it reads (objects by
// name, column references through the SELECT scopes) and the passes over the
// whole model after a parse (indexes, constraints, keys, grants, users).
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/base/qorSQLParser.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

TObjs* TCustomSQLParser::LinkModel(TDbObj* aObj) const {
  if (Objs) return Objs;
  return aObj ? AsObjs(aObj->Objs()) : nullptr;
}

void TCustomSQLParser::AddDependency(TDbObj* aObj, TDbObj* aUsed, const std::string& aField) {
  if (!aObj || !aUsed) return;
  TObjs* model = LinkModel(aObj);
  if (!model) return;
  // The model passes over a link it holds already.
  model->LinkDepend(aObj, aUsed, aField, PosX(), PosY());
  // A view built on a table column also depends on the domains that type
  // the table's columns (all of them, not only the one referred to).
  if (aField.empty() || aObj->ObjType() != TDbObject::dboView || aUsed->ObjType() != TDbObject::dboTable) return;
  auto* tbl = static_cast<TTblData*>(aUsed);
  // Walked once per view and table while neither the domains nor the
  // table's columns change.
  if (fDomainsWalked.View != aObj) {
    fDomainsWalked.Tables.clear();
    fDomainsWalked.View = aObj;
  }
  const std::pair<int, int> counts(model->Dmn.Count(), tbl->Flds.Count());
  auto [walked, first] = fDomainsWalked.Tables.try_emplace(aUsed, counts);
  if (!first && walked->second == counts) return;
  walked->second = counts;
  // Read through a const list: a long column list keeps its name index.
  for (const auto& entry : std::as_const(tbl->Flds)) {
    const TFldData* fld = entry.Obj.get();
    if (!fld || fld->DomainName.empty()) continue;
    if (TDmnData* dmn = model->GetDomain(fld->DomainName)) AddDependency(aObj, dmn, "");
  }
}

void TCustomSQLParser::LinkDepend(TDbObj* aObj, const std::string& aName, TDbObjectSet aKinds) {
  if (!Objs || !aObj) return;
  // The system tables of InterBase/Firebird are no objects of the model; its
  // system names alone are told by their prefix, which other servers allow
  // in a user's names.
  if (fDatabaseType == TDatabaseType::dbInterBase && UpperCase(aName.substr(0, 4)) == "RDB$") return;
  // An object never uses itself, but may use a namesake of another kind.
  if (aKinds.Contains(aObj->ObjType()) && aObj->ObjName() == aName) aKinds.Erase(aObj->ObjType());

  TDbObj* found = nullptr;
  auto look = [&](TDbObject aKind, auto lookup) {
    if (!found && aKinds.Contains(aKind)) found = lookup();
  };
  look(TDbObject::dboTable, [&]() -> TDbObj* { return Objs->GetTable(aName); });
  look(TDbObject::dboView, [&]() -> TDbObj* { return Objs->GetView(aName); });
  look(TDbObject::dboProcedure, [&]() -> TDbObj* { return Objs->GetProcedure(aName); });
  look(TDbObject::dboTrigger, [&]() -> TDbObj* { return Objs->GetTrigger(aName); });
  look(TDbObject::dboGenerator, [&]() -> TDbObj* { return Objs->GetGenerator(aName); });
  look(TDbObject::dboIndex, [&]() -> TDbObj* { return Objs->GetIndex(aName); });
  look(TDbObject::dboException, [&]() -> TDbObj* { return Objs->GetException(aName); });
  look(TDbObject::dboDomain, [&]() -> TDbObj* { return Objs->GetDomain(aName); });
  look(TDbObject::dboFunction, [&]() -> TDbObj* { return Objs->GetFunction(aName); });
  // A rule or a default of the name wins over whatever was found before.
  if (aKinds.Contains(TDbObject::dboRule))
    if (TDbObj* rul = Objs->Rul.FindObject(aName)) found = rul;
  if (aKinds.Contains(TDbObject::dboDefault))
    if (TDbObj* def = Objs->Def.FindObject(aName)) found = def;
  if (found) AddDependency(aObj, found, "");
}

TDbObj* TCustomSQLParser::FindSelectObj(const std::string& aName) const {
  if (!Objs || aName.empty()) return nullptr;
  if (TDbObj* o = Objs->GetTable(aName)) return o;
  if (TDbObj* o = Objs->GetView(aName)) return o;
  return Objs->GetProcedure(aName);
}

std::string TCustomSQLParser::ResolveSelectTable(const std::string& aName) const {
  for (auto it = ParseCtx.rbegin(); it != ParseCtx.rend(); ++it) {
    const TParseContext& scope = **it;
    const std::size_t n = std::min(scope.SelectTables.size(), scope.SelectAliases.size());
    for (std::size_t i = 0; i < n; ++i)
      if (SameText(scope.SelectAliases[i], aName)) return scope.SelectTables[i];
    for (std::size_t i = 0; i < scope.SelectTables.size(); ++i)
      if (SameText(scope.SelectTables[i], aName)) return scope.SelectTables[i];
  }
  return {};
}

namespace {

bool HasColumn(TDbObj* aObj, const std::string& aField) {
  if (auto* tbl = ObjAs<TTblData>(aObj)) return tbl->Flds.IndexOf(aField) >= 0;
  if (auto* viw = ObjAs<TViwData>(aObj)) return viw->Flds.IndexOf(aField) >= 0;
  if (auto* prc = ObjAs<TPrcData>(aObj)) return prc->Params.IndexOf(aField) >= 0;
  return false;
}

}  // namespace

void TCustomSQLParser::LinkFieldDepend(TDbObj* aObj, const std::string& aTable, const std::string& aField) {
  if (!Objs) return;
  const TParseContext* scope = InnermostContext();
  // A bare name outside any query can only be a sequence.
  if (!scope || (scope->SecondPass && scope->SelectTables.empty())) {
    if (!IsLocalVariable(aField)) LinkDepend(aObj, aField, {TDbObject::dboGenerator});
    return;
  }
  if (!scope->SecondPass || aField.empty()) return;

  if (aField == "*") {
    if (!aTable.empty()) {
      if (TDbObj* o = FindSelectObj(ResolveSelectTable(aTable))) AddDependency(aObj, o, "");
    } else {
      for (const std::string& name : scope->SelectTables)
        if (TDbObj* o = FindSelectObj(name)) AddDependency(aObj, o, "");
    }
    return;
  }
  if (!aTable.empty()) {
    if (TDbObj* o = FindSelectObj(ResolveSelectTable(aTable))) AddDependency(aObj, o, aField);
    return;
  }
  // An unqualified column belongs to the first table of the innermost scope
  // that has it, else to one of an enclosing query.
  for (auto it = ParseCtx.rbegin(); it != ParseCtx.rend(); ++it) {
    for (const std::string& name : (*it)->SelectTables) {
      TDbObj* o = FindSelectObj(name);
      if (o && HasColumn(o, aField)) {
        AddDependency(aObj, o, aField);
        return;
      }
    }
  }
}

// ---- linking passes over the model -----------------------------------------------------

std::string_view TCustomSQLParser::LinkTableName(const TDbObj* aObj, const std::string& aTblName,
                                                 const std::string& aSchema, std::string& aJoined) const {
  const std::string* prefix = nullptr;
  switch (DialectTraits(fDatabaseType).LinkQualifier) {
    case TNameQualifier::Schema: prefix = &aSchema; break;
    case TNameQualifier::Owner: prefix = &aObj->OwnUser(); break;
    case TNameQualifier::None: break;
  }
  if (!prefix || prefix->empty()) return aTblName;
  aJoined = *prefix + "." + aTblName;
  return aJoined;
}

namespace {

using TLinkOrders = std::vector<TCustomObjs::TLinkOrder>;

// The tables of a model by the names the table list files them under, found
// as the list finds them (the first of equal names, compared by the list's
// rule). Indexes and keys name their tables many times over; the linking
// pass adds links only, so the list and its names stay as they are.
class TTableFinder {
 public:
  explicit TTableFinder(const TCustomObjs::TObjList& aList) : fCaseSensitive(aList.CaseSensitive()) {
    fTables.reserve(static_cast<std::size_t>(aList.Count()));
    fIndex.Reset(aList.Count());
    for (const auto& entry : aList) {
      const std::string_view name = entry.Name;
      fIndex.File(TListIndex::HashText(name, fCaseSensitive), static_cast<int>(fTables.size()),
                  [&](int aAt) { return Same(fTables[aAt].Name, name); });
      fTables.push_back({name, ObjAs<TTblData>(entry.Obj.get())});
    }
  }

  std::size_t Count() const { return fTables.size(); }
  TTblData* Table(std::size_t aAt) const { return fTables[aAt].Table; }

  // aLast holds the place of the table found last (-1 at first): the
  // indexes of a table follow each other in their list. Several threads
  // may find at once, each with a place of its own.
  TTblData* Find(std::string_view aName, int& aLast) const {
    if (aLast >= 0 && Same(fTables[aLast].Name, aName)) return fTables[aLast].Table;
    int found = -1;
    fIndex.Probe(TListIndex::HashText(aName, fCaseSensitive), [&](int aAt) {
      if (!Same(fTables[aAt].Name, aName)) return false;
      found = aAt;
      return true;
    });
    if (found < 0) return nullptr;
    aLast = found;
    return fTables[found].Table;
  }

 private:
  bool Same(std::string_view aLeft, std::string_view aRight) const {
    return fCaseSensitive ? aLeft == aRight : CompareText(aLeft, aRight) == 0;
  }

  struct TEntry {
    std::string_view Name;
    TTblData* Table;  // null for an entry of another class
  };
  std::vector<TEntry> fTables;
  TListIndex fIndex;
  bool fCaseSensitive;
};

// A key a foreign key may refer to, with the hash of its table's name.
struct TKey {
  TCtrData* Ctr;
  std::size_t TableHash;
};

// The parts of an index or constraint that finding its links reads.
template <class Obj>
void FetchObject(const Obj& aObj) {
  __builtin_prefetch(&aObj);
  __builtin_prefetch(&aObj.Flds);
}
void FetchParts(const TIdxData& aIdx) {
  __builtin_prefetch(&aIdx.TblName.str());
  if (!aIdx.Flds.Empty()) __builtin_prefetch(&*aIdx.Flds.begin());
}
void FetchParts(const TCtrData& aCtr) {
  __builtin_prefetch(&aCtr.TblName());
  if (!aCtr.Flds.Empty()) __builtin_prefetch(&*aCtr.Flds.begin());
}

// Calls aFind(object, orders) for the objects [aFrom, aTo) of a kind list and
// then aLink(orders), a part of them at a time: the objects a part reads are
// still in the cache when their links are made, and little is held at once
// (linking runs while the model is at its largest). The orders are kept in
// aOrders, whatever room the caller made in it.
constexpr std::size_t kEntriesAtOnce = 2048;
template <class List, class Find, class Link>
void FindAndLinkByParts(const List& aList, std::size_t aFrom, std::size_t aTo, Find aFind, Link aLink,
                        TLinkOrders aOrders = {}) {
  // Finding reads an object, then the table name and the column list it
  // points to: each is fetched a few objects before it is read, once the
  // object that leads to it has arrived.
  constexpr std::size_t kObjectsAhead = 16, kPartsAhead = 8;
  std::vector<decltype(aList[0])> objects;
  objects.reserve(std::min(aTo - aFrom, kEntriesAtOnce));
  TLinkOrders orders = std::move(aOrders);
  for (std::size_t part = aFrom; part < aTo; part += kEntriesAtOnce) {
    objects.clear();
    for (std::size_t i = part, end = std::min(aTo, part + kEntriesAtOnce); i < end; ++i)
      objects.push_back(aList[static_cast<int>(i)]);
    const std::size_t size = objects.size();
    for (std::size_t i = 0; i < size; ++i) {
      if (i + kObjectsAhead < size && objects[i + kObjectsAhead]) FetchObject(*objects[i + kObjectsAhead]);
      if (i + kPartsAhead < size && objects[i + kPartsAhead]) FetchParts(*objects[i + kPartsAhead]);
      if (objects[i]) aFind(*objects[i], orders);
    }
    aLink(orders);
    orders.clear();
  }
}

// Kind lists with at least this many objects per thread are linked on
// several threads, where the process has enough processors for them.
constexpr std::size_t kObjectsWorthAThread = 4096;
constexpr std::size_t kMostThreads = 4;
constexpr int kFewestProcessors = 4;

std::size_t LinkThreadsFor(std::size_t aObjects) {
  if (UsableProcessors() < kFewestProcessors) return 1;
  return std::min(ThreadsFor(aObjects, kObjectsWorthAThread), kMostThreads);
}

// FindAndLinkByParts for the whole list on aThreads threads, each taking a
// run of the list: aFindOf(run) gives the run's finder. Each thread makes
// the halves of the links in its users' lists as its parts are found (the
// users of a run are its own), then, once all have, the halves in the used
// objects' lists, each thread those of a share of the used objects, the
// runs' links taken in the list's order: every list of links gets them in
// the order one thread would make them.
template <class List, class FindOf>
void FindAndLinkOnThreads(TCustomObjs& aObjs, const List& aList, std::size_t aThreads, FindOf aFindOf,
                          std::int32_t aPosX, std::int32_t aPosY) {
  const std::size_t count = static_cast<std::size_t>(aList.Count());
  ReadyForLookups(aList);
  // What the threads keep is made here, at the size most lists need: the
  // heap a thread of its own takes from keeps what it freed for that
  // thread, which has ended by the time the model grows further.
  constexpr std::size_t kLinksPerObject = 4;
  std::vector<TCustomObjs::TUsedHalves> runs(aThreads);
  std::vector<TLinkOrders> orders(aThreads);
  for (std::size_t r = 0; r < aThreads; ++r) {
    runs[r].Links.reserve(kLinksPerObject * (count / aThreads + 1));
    orders[r].reserve(kLinksPerObject * kEntriesAtOnce);
  }
  RunSplit(aThreads, aThreads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t r = aFrom; r < aTo; ++r)
      FindAndLinkByParts(
          aList, count * r / aThreads, count * (r + 1) / aThreads, aFindOf(r),
          [&](const TLinkOrders& aOrders) { aObjs.LinkUsersInOrder(aOrders, runs[r], aPosX, aPosY); },
          std::move(orders[r]));
  });
  RunSplit(aThreads, aThreads, [&](std::size_t aFrom, std::size_t aTo) {
    for (std::size_t share = aFrom; share < aTo; ++share)
      for (TCustomObjs::TUsedHalves& run : runs) TCustomObjs::FileUsedHalves(run, share, aThreads);
  });
  for (const TCustomObjs::TUsedHalves& run : runs) aObjs.TookLinks(run);
}

// An index or key uses its table and the columns of it that it names; its
// list of links is made with room for aRoom more (at least all of these).
void OrderTableColumns(TLinkOrders& aOrders, TDbObj* aObj, TTblData* aTbl, const TOwnedNamedList<TFldData>& aFlds,
                       int aRoom) {
  aOrders.push_back({aObj, aTbl, aRoom});
  for (const auto& entry : aFlds)
    if (TFldData* col = aTbl->Flds.FindObject(entry.Name)) aOrders.push_back({aObj, col, 0});
}

// The column names of a key as the key's own quoting writes them.
std::string ColumnSeq(const TDbObj* aOwner, const TOwnedNamedList<TFldData>& aFlds) {
  std::string s;
  for (const auto& entry : aFlds) {
    if (!s.empty()) s += ", ";
    s += aOwner->QuoteIdent(entry.Name);
  }
  return s;
}

// Whether two column lists name the same columns in the same order.
bool SameColumnNames(const TOwnedNamedList<TFldData>& aLeft, const TOwnedNamedList<TFldData>& aRight) {
  if (aLeft.Count() != aRight.Count()) return false;
  auto right = aRight.begin();
  for (const auto& entry : aLeft)
    if (entry.Name != (right++)->Name) return false;
  return true;
}

std::size_t TableNameHash(std::string_view aName) { return TListIndex::HashText(aName, true); }

// The keys of a model by the names of their tables (equal byte for byte),
// each table's keys in the order of the constraint list.
class TKeysByTable {
 public:
  explicit TKeysByTable(std::vector<TKey> aKeys) : fKeys(std::move(aKeys)), fNext(fKeys.size(), -1) {
    if (fKeys.empty()) return;
    fFirst.Reset(static_cast<int>(fKeys.size()));
    // For the first key of a table: its last key.
    std::vector<int> last(fKeys.size(), -1);
    for (int at = 0; at < static_cast<int>(fKeys.size()); ++at) {
      const TKey& key = fKeys[at];
      bool filed = false;
      const std::size_t slot = fFirst.ProbeSlot(key.TableHash, [&](int aFirst) {
        if (!SameTable(fKeys[aFirst], key.TableHash, key.Ctr->TblName())) return false;
        fNext[std::exchange(last[aFirst], at)] = at;
        filed = true;
        return true;
      });
      if (!filed) {
        fFirst.FileAt(slot, at);
        last[at] = at;
      }
    }
  }

  bool Empty() const { return fKeys.empty(); }
  // The first key of the table, or -1; Next(key) the one after it.
  int First(std::string_view aTblName) const {
    const std::size_t hash = TableNameHash(aTblName);
    int found = -1;
    fFirst.Probe(hash, [&](int aAt) {
      if (!SameTable(fKeys[aAt], hash, aTblName)) return false;
      found = aAt;
      return true;
    });
    return found;
  }
  int Next(int aKey) const { return fNext[aKey]; }
  TCtrData* Key(int aKey) const { return fKeys[aKey].Ctr; }

 private:
  static bool SameTable(const TKey& aKey, std::size_t aHash, std::string_view aTblName) {
    return aKey.TableHash == aHash && aKey.Ctr->TblName() == aTblName;
  }
  std::vector<TKey> fKeys;
  std::vector<int> fNext;
  TListIndex fFirst;
};

// The primary and unique keys of a constraint list in its order. Each
// constraint is read for its type and the keys for their tables' names, far
// apart in a large model: both are fetched a few constraints ahead.
template <class List>
std::vector<TKey> KeysIn(const List& aCtrs) {
  constexpr int kObjectsAhead = 16, kNamesAhead = 8;
  const int count = aCtrs.Count();
  std::vector<TKey> keys;
  for (int i = 0; i < count; ++i) {
    if (i + kObjectsAhead < count)
      if (const TCtrData* ahead = aCtrs[i + kObjectsAhead]) __builtin_prefetch(ahead);
    if (i + kNamesAhead < count)
      if (const TCtrData* ahead = aCtrs[i + kNamesAhead]) __builtin_prefetch(ahead->TblName().data());
    TCtrData* ctr = aCtrs[i];
    if (!ctr) continue;
    const TConstraintType type = ctr->ctType();
    if (type == TConstraintType::ctPKey || type == TConstraintType::ctUnique)
      keys.push_back({ctr, TableNameHash(ctr->TblName())});
  }
  return keys;
}

// A foreign key uses every key of the referenced table that has its columns
// (in the order of the constraint list): the column lists compare as the
// constraints write them. Two constraints of one model write a name alike,
// so lists of equal names are equal without being written.
void OrderForeignKey(TLinkOrders& aOrders, TCtrData* aFk, const TKeysByTable& aKeys) {
  const int first = aKeys.First(aFk->RefTblName());
  if (first < 0) return;
  std::optional<std::string> fkColumns;
  for (int i = first; i >= 0; i = aKeys.Next(i)) {
    TCtrData* key = aKeys.Key(i);
    bool same = key->Objs() == aFk->Objs() && SameColumnNames(key->Flds, aFk->RefFlds);
    if (!same) {
      if (!fkColumns) fkColumns = ColumnSeq(aFk, aFk->RefFlds);
      same = ColumnSeq(key, key->Flds) == *fkColumns;
    }
    if (same) aOrders.push_back({aFk, key, 0});
  }
}

// A model is whole once it is linked: the column lists of its tables give
// back the room they grew into while they were filled (a list doubles as it
// grows), room that other small objects take next. Key column lists are
// short enough to fit. The kind lists keep theirs: copying tens of
// thousands of entries to give back room that was never written took time
// on the critical path and lowered no peak.
void ShrinkLists(TObjs& aObjs) {
  for (const auto& entry : std::as_const(aObjs.Tbl))
    if (TTblData* tbl = entry.Obj.get()) tbl->Flds.ShrinkToFit();
}

}  // namespace

void TCustomSQLParser::Link_Depend() {
  fDomainsWalked = {};
  if (!Objs) return;
  Objs->SortGrants();

  // The links of indexes, of constraints and of foreign keys to their keys
  // are found first and made after, in the order of the lists: finding
  // reads names, and making them writes to objects all over the model,
  // whose next objects are fetched meanwhile (see LinkDependInOrder). A
  // long list is linked on several threads (see FindAndLinkOnThreads).
  auto link = [this](const TLinkOrders& aOrders) { Objs->LinkDependInOrder(aOrders, PosX(), PosY()); };
  // Where the lists are linked on several threads, the lists of indexes and
  // of constraints merge what was filed last while the tables are indexed
  // by name, side by side.
  // A foreign key's links to the keys of the table it refers to are made
  // with its other links, in the one pass over the constraints: the keys
  // are found before it (with many processors, beside the above).
  std::optional<TTableFinder> finder;
  std::optional<TKeysByTable> keysFound;
  if (LinkThreadsFor(static_cast<std::size_t>(std::max(Objs->Idx.Count(), Objs->Ctr.Count()))) > 1) {
    constexpr std::size_t kIndexes = 0, kConstraints = 1, kTables = 2;
    RunSplit(3, 3, [&](std::size_t aFrom, std::size_t aTo) {
      for (std::size_t part = aFrom; part < aTo; ++part) {
        if (part == kIndexes) ReadyForLookups(Objs->Idx);
        if (part == kConstraints) {
          ReadyForLookups(Objs->Ctr);
          keysFound.emplace(KeysIn(Objs->Ctr));
        }
        if (part == kTables) finder.emplace(Objs->Tbl);
      }
    });
  } else {
    finder.emplace(Objs->Tbl);
  }
  const TTableFinder& tables = *finder;
  // What the finding of a run of a list keeps.
  struct TFindState {
    int Last = -1;       // the place of the table found last
    std::string Joined;  // a table name with its schema
  };
  std::vector<TFindState> states(1);
  bool tablesReady = false;
  auto linkList = [&](const auto& aList, auto aFindWith) {
    const std::size_t threads = LinkThreadsFor(static_cast<std::size_t>(aList.Count()));
    if (threads <= 1) {
      FindAndLinkByParts(aList, 0, static_cast<std::size_t>(aList.Count()), aFindWith(states[0]), link);
      return;
    }
    if (states.size() < threads) states.resize(threads);
    if (!tablesReady) {
      // Finding looks up the columns of the tables.
      tablesReady = true;
      RunSplit(tables.Count(), threads, [&](std::size_t aFrom, std::size_t aTo) {
        for (std::size_t i = aFrom; i < aTo; ++i)
          if (const TTblData* tbl = tables.Table(i)) ReadyForLookups(tbl->Flds);
      });
    }
    FindAndLinkOnThreads(
        *Objs, aList, threads, [&](std::size_t aRun) { return aFindWith(states[aRun]); }, PosX(), PosY());
  };
  auto tableOf = [&](TFindState& aState, const TDbObj* aObj, const std::string& aTblName,
                     const std::string& aSchema) {
    return tables.Find(LinkTableName(aObj, aTblName, aSchema, aState.Joined), aState.Last);
  };
  // The model files only indexes in Idx and only constraints in Ctr.
  linkList(Objs->Idx, [&](TFindState& aState) {
    return [&, state = &aState](TIdxData& aIdx, TLinkOrders& aOrders) {
      if (TTblData* tbl = tableOf(*state, &aIdx, aIdx.TblName, aIdx.Schema()))
        OrderTableColumns(aOrders, &aIdx, tbl, aIdx.Flds, 1 + aIdx.Flds.Count());
    };
  });
  // Found here otherwise: the keys are held no longer than they are needed
  // (linking runs while the model is at its largest).
  if (!keysFound) keysFound.emplace(KeysIn(Objs->Ctr));
  const TKeysByTable& keysByTable = *keysFound;
  linkList(Objs->Ctr, [&](TFindState& aState) {
    return [&, state = &aState](TCtrData& aCtr, TLinkOrders& aOrders) {
      const TConstraintType type = aCtr.ctType();
      TTblData* tbl = tableOf(*state, &aCtr, aCtr.TblName(), aCtr.Schema());
      TTblData* ref = nullptr;
      if (type == TConstraintType::ctFKey || type == TConstraintType::ctReferences) {
        const std::string& refSchema = !aCtr.RefSchema().empty() ? aCtr.RefSchema() : aCtr.Schema();
        ref = tableOf(*state, &aCtr, aCtr.RefTblName(), refSchema);
      }
      // A reference takes both tables with their columns and, mostly, the
      // key it refers to: its list is made at that size at once.
      const int tblRoom = 1 + aCtr.Flds.Count(), refRoom = 1 + aCtr.RefFlds.Count();
      if (tbl) OrderTableColumns(aOrders, &aCtr, tbl, aCtr.Flds, ref ? tblRoom + refRoom + 1 : tblRoom);
      if (ref) OrderTableColumns(aOrders, &aCtr, ref, aCtr.RefFlds, refRoom);
      // Last, the keys it refers to. Of the lists these links go to, only
      // the foreign key's own gets links above (the others are the keys'
      // lists of users): every list gets them in the order a pass of their
      // own after this one would give.
      if (type == TConstraintType::ctFKey && !keysByTable.Empty()) OrderForeignKey(aOrders, &aCtr, keysByTable);
    };
  });
  keysFound.reset();

  for (const auto& entry : Objs->Gnt) {
    auto* gnt = entry.Obj.get();
    if (!gnt) continue;
    TDbObj* used = nullptr;
    switch (gnt->GntObjType) {
      case TDbObject::dboTable: used = Objs->GetTable(gnt->GntObjName); break;
      case TDbObject::dboView: used = Objs->GetView(gnt->GntObjName); break;
      case TDbObject::dboProcedure: used = Objs->GetProcedure(gnt->GntObjName); break;
      case TDbObject::dboTrigger: used = Objs->GetTrigger(gnt->GntObjName); break;
      case TDbObject::dboRole: used = Objs->GetRole(gnt->GntObjName); break;
      case TDbObject::dboUser: used = Objs->GetUser(gnt->GntObjName); break;
      default: break;
    }
    AddDependency(gnt, used, "");
    TDbObj* grantee = nullptr;
    switch (gnt->GntUserType) {
      case TDbObject::dboProcedure: grantee = Objs->GetProcedure(gnt->User); break;
      case TDbObject::dboTrigger: grantee = Objs->GetTrigger(gnt->User); break;
      case TDbObject::dboView: grantee = Objs->GetView(gnt->User); break;
      case TDbObject::dboRole: grantee = Objs->GetRole(gnt->User); break;
      case TDbObject::dboUser: grantee = Objs->GetUser(gnt->User); break;
      default: break;
    }
    AddDependency(gnt, grantee, "");
  }

  for (const auto& entry : Objs->Rol) {
    auto* usr = entry.Obj.get();
    if (usr && usr->UserType == TUserType::usrUsr) AddDependency(usr, Objs->GetLogin(usr->LoginName), "");
  }
  ShrinkLists(*Objs);
}

}  // namespace qor
