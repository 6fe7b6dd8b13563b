// What an ALTER TABLE of a script does to the model: a column dropped,
// renamed or given a new type, a constraint dropped. Every dialect's reader
// calls these, so that a migration-style script is the state it ends in.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <string_view>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// Renames the entry of aList named aOld, in its place.
void RenameEntry(TOwnedNamedList<TFldData>& aList, std::string_view aOld, const std::string& aNew) {
  // A name that is not in the list changes nothing, so callers can pass every list that might
  // mention the column without asking first.
  const int at = aList.IndexOf(aOld);
  if (at < 0) return;
  // The entry goes back at the index it came from, which keeps the column order of a table, key or
  // index. An entry may hold no object; then just the name it is listed under changes.
  auto fld = aList.Extract(at);
  if (fld) fld->SetObjName(aNew);
  aList.Insert(at, aNew, std::move(fld));
}

// The schemas are compared only where both sides state one: a constraint on Orders without a
// schema belongs to dbo.Orders, one on sales.Orders does not.
bool OfTable(const TCtrData& aCtr, const TTblData& aTable) {
  return SameText(aCtr.TblName(), aTable.ObjName()) && (aCtr.Schema().empty() || aTable.Schema().empty() ||
                                                         SameText(aCtr.Schema(), aTable.Schema()));
}

bool OfTable(const TIdxData& aIdx, const TTblData& aTable) {
  return SameText(std::string_view(aIdx.TblName), aTable.ObjName()) &&
         (aIdx.Schema().empty() || aTable.Schema().empty() || SameText(aIdx.Schema(), aTable.Schema()));
}

// A trigger linked to a table object is judged by that link alone, so one linked to another table
// is refused even if the names agree. Names count only while no link is set.
bool OfTable(const TTrgData& aTrg, const TTblData& aTable) {
  if (aTrg.OwnObj() == &aTable) return true;
  return !aTrg.OwnObj() && SameText(aTrg.OwnName(), aTable.ObjName()) &&
         (aTrg.Schema().empty() || aTable.Schema().empty() || SameText(aTrg.Schema(), aTable.Schema()));
}

bool OfTable(const TRulData& aRul, const TTblData& aTable) {
  return SameText(aRul.TblName, aTable.ObjName()) &&
         (aRul.Schema().empty() || aTable.Schema().empty() || SameText(aRul.Schema(), aTable.Schema()));
}

// Takes plain names instead of a table, so that RenameTableInModel can still ask about the old
// names once the table carries its new ones.
bool RefersToName(const TCtrData& aCtr, const std::string& aSchema, const std::string& aName) {
  return aCtr.ctType() == TConstraintType::ctFKey && SameText(aCtr.RefTblName(), aName) &&
         (aCtr.RefSchema().empty() || aSchema.empty() || SameText(aCtr.RefSchema(), aSchema));
}

bool RefersTo(const TCtrData& aCtr, const TTblData& aTable) {
  return RefersToName(aCtr, aTable.Schema(), aTable.ObjName());
}

// A foreign key refers to the table under its new names.
void SetReference(TCtrData& aCtr, const std::string& aSchema, const std::string& aName) {
  // A reference written without a schema stays without one.
  if (!aCtr.RefSchema().empty()) aCtr.SetRefSchema(aSchema);
  aCtr.SetRefTblName(aName);
}

// The objects of aList aPick chooses, picked before any leaves the list.
template <class T, class F>
std::vector<T*> Picked(TKindList<T>& aList, F aPick) {
  // The callers delete or refile what is returned, which would upset a walk over the list itself.
  // The pointers do not own their objects and hold only until the object is deleted.
  std::vector<T*> picked;
  for (const auto& entry : aList)
    if (auto* obj = ObjAs<T>(entry.Obj.get()); obj && aPick(*obj)) picked.push_back(obj);
  return picked;
}

// Takes aObj out of aList, lets aChange rename it and files it again under
// its new key. Where another object holds that key, aChange is undone by
// aUndo and the object is filed under its old key; false then.
template <class T, class C, class U>
bool Refile(TCustomObjs& aObjs, TKindList<T>& aList, T& aObj, C aChange, U aUndo) {
  // Looked up by identity, not by key. An object that is not in the list is left unchanged.
  const int at = aList.IndexOfObject(&aObj);
  if (at < 0) return false;
  auto owned = aList.Extract(at);
  // The object is out of the list while its names change, so no entry stands under an outdated
  // key. The search below also cannot find the object itself: a rename that yields the same key
  // counts as free.
  aChange(aObj);
  std::string key = aObj.ObjKeyDef();
  bool moved = true;
  // With tables A and B, renaming A to B finds B here; the undo gives A its name back, the key is
  // built anew from it, and the result is false.
  if (aList.FindObject(key)) {
    aUndo(aObj);
    key = aObj.ObjKeyDef();
    moved = false;
  }
  std::unique_ptr<TDbObj> obj(owned.release());
  // A constraint is filed through the model, which notes a primary key
  // under its table's new name.
  if constexpr (std::is_same_v<T, TCtrData>) {
    if (aObjs.AddObj(std::move(obj))) return moved;
    return false;
  } else {
    aList.Add(std::move(key), std::move(obj));
    return moved;
  }
}

}  // namespace

// Returns false, with nothing changed, if the table has no such column.
bool DropTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn) {
  const int index = aTable.Flds.IndexOf(aColumn);
  if (index < 0) return false;
  // The dependencies go first, while the column object still exists; Delete takes it out of the
  // list that owns it.
  aObjs.RemoveDepend(aTable.Flds.Objects(index));
  aTable.Flds.Delete(index);
  // Position equals the index in Flds. Dropping b from a, b, c, d leaves index 1, so c gets 1 and
  // d gets 2; the columns before the gap keep theirs.
  for (int i = index; i < aTable.Flds.Count(); ++i) aTable.Flds.Objects(i)->Position = i;
  return true;
}

bool RenameTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn, const std::string& aNewName) {
  if (aTable.Flds.IndexOf(aColumn) < 0) return false;
  // The view may look into the very name that the rename replaces; the copy keeps the old name for
  // the walks below.
  const std::string old(aColumn);
  RenameEntry(aTable.Flds, old, aNewName);
  // The server renames the column in the keys, checks' column lists and
  // indexes of its table; a renamed column is rare in a script, so the
  // lists are walked.
  for (const auto& entry : aObjs.Ctr) {
    auto* ctr = ObjAs<TCtrData>(entry.Obj.get());
    if (!ctr) continue;
    if (OfTable(*ctr, aTable)) RenameEntry(ctr->Flds, old, aNewName);
    // Not an alternative to the test above: a foreign key from a table to itself can name the
    // column in both lists, as when Emp.MgrId refers to Emp.Id.
    if (ctr->ctType() == TConstraintType::ctFKey && SameText(ctr->RefTblName(), aTable.ObjName()))
      RenameEntry(ctr->RefFlds, old, aNewName);
  }
  for (const auto& entry : aObjs.Idx) {
    auto* idx = ObjAs<TIdxData>(entry.Obj.get());
    if (idx && SameText(std::string_view(idx->TblName), aTable.ObjName())) RenameEntry(idx->Flds, old, aNewName);
  }
  return true;
}

// Without aNullability the column keeps its own Nullable, for a type change that says nothing
// about NULL.
void ReplaceColumnType(TFldData& aColumn, const TFldData& aFrom, bool aNullability) {
  aColumn.AssignDataType(aFrom);
  if (aNullability) aColumn.Nullable = aFrom.Nullable;
}

bool DropTableConstraint(TCustomObjs& aObjs, const TTblData& aTable, std::string_view aName) {
  const std::string name(aName);
  TCtrData* ctr = nullptr;
  // A constraint may be filed under several forms of its name. For PK_O on dbo.Orders the tries
  // are PK_O with the schema, PK_O alone, then Orders.PK_O with the schema.
  for (const std::string& key : {QualifiedName(aTable.Schema(), name), name,
                                 QualifiedName(aTable.Schema(), aTable.ObjName() + "." + name)}) {
    auto* found = ObjAs<TCtrData>(aObjs.Ctr.FindObject(key));
    // A hit that belongs to another table does not end the search; the next form is tried.
    if (found && OfTable(*found, aTable)) {
      ctr = found;
      break;
    }
  }
  if (!ctr) return false;
  const int at = aObjs.Ctr.IndexOfObject(ctr);
  if (at < 0) return false;
  aObjs.RemoveDepend(ctr);
  aObjs.Ctr.Delete(at);
  return true;
}

// Removes the table with its constraints, indexes, triggers and rules, and the foreign keys of
// other tables that refer to it. A null table, or one not in the model, changes nothing.
void DropTableFromModel(TCustomObjs& aObjs, TTblData* aTable) {
  if (!aTable) return;
  const int at = aObjs.Tbl.IndexOfObject(aTable);
  if (at < 0) return;
  // The index is looked up anew for each object, since every deletion shifts the entries behind
  // it.
  auto remove = [&aObjs](auto& aList, auto* aObj) {
    const int index = aList.IndexOfObject(aObj);
    if (index < 0) return;
    aObjs.RemoveDepend(aObj);
    aList.Delete(index);
  };
  for (TCtrData* ctr :
       Picked(aObjs.Ctr, [&](const TCtrData& c) { return OfTable(c, *aTable) || RefersTo(c, *aTable); }))
    remove(aObjs.Ctr, ctr);
  for (TIdxData* idx : Picked(aObjs.Idx, [&](const TIdxData& i) { return OfTable(i, *aTable); }))
    remove(aObjs.Idx, idx);
  for (TTrgData* trg : Picked(aObjs.Trg, [&](const TTrgData& t) { return OfTable(t, *aTable); }))
    remove(aObjs.Trg, trg);
  for (TRulData* rul : Picked(aObjs.Rul, [&](const TRulData& r) { return OfTable(r, *aTable); }))
    remove(aObjs.Rul, rul);
  // The table goes last: the tests above read its name and schema, and its object is gone after
  // this.
  remove(aObjs.Tbl, aTable);
}

// True if an object was found and removed. A table takes its dependent objects along through
// DropTableFromModel; for the other kinds just the object and its dependencies go.
bool DropNamedFromModel(TObjs& aObjs, TDbObject aKind, const std::string& aKey) {
  auto remove = [&aObjs](auto& aList, TDbObj* aObj) {
    const int index = aObj ? aList.IndexOfObject(aObj) : -1;
    if (index < 0) return false;
    aObjs.RemoveDepend(aObj);
    aList.Delete(index);
    return true;
  };
  switch (aKind) {
    case TDbObject::dboTable:
      if (TTblData* tbl = aObjs.GetTable(aKey)) {
        DropTableFromModel(aObjs, tbl);
        return true;
      }
      return false;
    case TDbObject::dboView: return remove(aObjs.Viw, aObjs.GetView(aKey));
    case TDbObject::dboIndex: return remove(aObjs.Idx, aObjs.GetIndex(aKey));
    case TDbObject::dboProcedure:
    // Procedures and functions share one list, so either kind finds both.
    case TDbObject::dboFunction: return remove(aObjs.Prc, aObjs.GetProcedure(aKey));
    case TDbObject::dboTrigger: return remove(aObjs.Trg, aObjs.GetTrigger(aKey));
    case TDbObject::dboGenerator: return remove(aObjs.Gnr, aObjs.GetGenerator(aKey));
    default: return false;
  }
}

bool RenameTableInModel(TCustomObjs& aObjs, TTblData& aTable, const std::string& aSchema, const std::string& aName) {
  // Copies, because the table's own names change below while the undo steps and the self-reference
  // test still need the old ones. An empty aSchema keeps the present schema.
  const std::string oldSchema = aTable.Schema(), oldName = aTable.ObjName();
  const std::string schema = aSchema.empty() ? oldSchema : aSchema;
  // What belongs to the table is picked while it still has its old names.
  const std::vector<TCtrData*> own = Picked(aObjs.Ctr, [&](const TCtrData& c) { return OfTable(c, aTable); });
  const std::vector<TCtrData*> refs = Picked(aObjs.Ctr, [&](const TCtrData& c) { return RefersTo(c, aTable); });
  const std::vector<TIdxData*> idxs = Picked(aObjs.Idx, [&](const TIdxData& i) { return OfTable(i, aTable); });
  const std::vector<TTrgData*> trgs = Picked(aObjs.Trg, [&](const TTrgData& t) { return OfTable(t, aTable); });
  const std::vector<TRulData*> ruls = Picked(aObjs.Rul, [&](const TRulData& r) { return OfTable(r, aTable); });
  // The table moves first. If its new key is taken, it is back under its old names and nothing
  // that belongs to it has been touched.
  const bool moved = Refile(
      aObjs, aObjs.Tbl, aTable,
      [&](TTblData& t) {
        t.SetSchema(schema);
        t.SetObjName(aName);
      },
      [&](TTblData& t) {
        t.SetSchema(oldSchema);
        t.SetObjName(oldName);
      });
  if (!moved) return false;
  // The schema of an object that belongs to the table is the table's.
  auto moveSchema = [&](TDbObj& aObj, const std::string& aTo) {
    // An object filed without a schema stays so, and a rename within the same schema leaves the
    // schema alone.
    if (!aObj.Schema().empty() && schema != oldSchema) aObj.SetSchema(aTo);
  };
  for (TCtrData* ctr : own) {
    // Settled before the constraint changes, and against the old names, as the table already has
    // its new ones.
    const bool self = RefersToName(*ctr, oldSchema, oldName);
    // Builds the change and the undo from one body: with the new names it renames, with the old
    // ones it restores. The names are copied into the inner function, which outlives this call.
    auto names = [&](const std::string& aSch, const std::string& aTbl) {
      return [&, aSch, aTbl](TCtrData& c) {
        moveSchema(c, aSch);
        c.SetTblName(aTbl);
        if (self) SetReference(c, aSch, aTbl);
      };
    };
    Refile(aObjs, aObjs.Ctr, *ctr, names(schema, aName), names(oldSchema, oldName));
  }
  // A foreign key from the table to itself is in both lists and was handled above, so here it is
  // passed over.
  for (TCtrData* ctr : refs)
    if (std::find(own.begin(), own.end(), ctr) == own.end())
      Refile(aObjs, aObjs.Ctr, *ctr, [&](TCtrData& c) { SetReference(c, schema, aName); },
             [&](TCtrData& c) { SetReference(c, oldSchema, oldName); });
  auto indexNames = [&](const std::string& aSch, const std::string& aTbl) {
    return [&, aSch, aTbl](TIdxData& i) {
      moveSchema(i, aSch);
      i.TblName = aTbl;
    };
  };
  for (TIdxData* idx : idxs) Refile(aObjs, aObjs.Idx, *idx, indexNames(schema, aName), indexNames(oldSchema, oldName));
  auto triggerNames = [&](const std::string& aSch, const std::string& aTbl) {
    return [&, aSch, aTbl](TTrgData& t) {
      moveSchema(t, aSch);
      // The owner's name is set along with the table's, since OfTable goes by it for a trigger
      // without a link.
      t.SetOwnName(aTbl);
    };
  };
  for (TTrgData* trg : trgs)
    Refile(aObjs, aObjs.Trg, *trg, triggerNames(schema, aName), triggerNames(oldSchema, oldName));
  auto ruleNames = [&](const std::string& aSch, const std::string& aTbl) {
    return [&, aSch, aTbl](TRulData& r) {
      moveSchema(r, aSch);
      r.TblName = aTbl;
    };
  };
  for (TRulData* rul : ruls) Refile(aObjs, aObjs.Rul, *rul, ruleNames(schema, aName), ruleNames(oldSchema, oldName));
  return true;
}

bool RenameTableConstraint(TCustomObjs& aObjs, const TTblData& aTable, std::string_view aName,
                           const std::string& aNewName) {
  // The constraint may be given by its own name or by its system name, and the table must match as
  // well. Only the first match is renamed.
  for (TCtrData* ctr : Picked(aObjs.Ctr, [&](const TCtrData& c) {
         return OfTable(c, aTable) && (SameText(c.ObjName(), aName) || SameText(c.SysName(), aName));
       })) {
    const std::string oldName = ctr->ObjName(), oldSysName = ctr->SysName();
    // The name given is the constraint's own, not one the server made.
    Refile(
        aObjs, aObjs.Ctr, *ctr,
        [&](TCtrData& c) {
          c.SetObjName(aNewName);
          c.SetSysName("");
        },
        [&](TCtrData& c) {
          c.SetObjName(oldName);
          c.SetSysName(oldSysName);
        });
    return true;
  }
  return false;
}

// Renames an object within its list, touching no other object. False means that it is not in the
// list or that the new key is taken; in both cases it keeps its old names.
bool RefileInModel(TCustomObjs::TObjList& aList, TDbObj& aObj, const std::string& aSchema, const std::string& aName) {
  TCustomObjs::TObjList* list = &aList;
  const int at = list->IndexOfObject(&aObj);
  if (at < 0) return false;
  const std::string oldSchema = aObj.Schema(), oldName = aObj.ObjName();
  auto owned = list->Extract(at);
  if (!aSchema.empty()) aObj.SetSchema(aSchema);
  aObj.SetObjName(aName);
  std::string key = aObj.ObjKeyDef();
  bool moved = true;
  // The object is out of the list here, so a hit is always another one.
  if (list->FindObject(key)) {
    aObj.SetSchema(oldSchema);
    aObj.SetObjName(oldName);
    key = aObj.ObjKeyDef();
    moved = false;
  }
  // Reached with or without a clash, so the extracted object always returns to the list, under the
  // key that fits its present names.
  list->Add(std::move(key), std::move(owned));
  return moved;
}

}  // namespace qor
