// What an ALTER TABLE of a script does to the model: a column dropped,
// renamed or given a new type, a constraint dropped. Every dialect's reader
// calls these, so that a migration-style script is the state it ends in.
#include <string>
#include <string_view>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// Renames the entry of aList named aOld, in its place.
void RenameEntry(TOwnedNamedList<TFldData>& aList, std::string_view aOld, const std::string& aNew) {
  const int at = aList.IndexOf(aOld);
  if (at < 0) return;
  auto fld = aList.Extract(at);
  if (fld) fld->SetObjName(aNew);
  aList.Insert(at, aNew, std::move(fld));
}

bool OfTable(const TCtrData& aCtr, const TTblData& aTable) {
  return SameText(aCtr.TblName(), aTable.ObjName()) && (aCtr.Schema().empty() || aTable.Schema().empty() ||
                                                         SameText(aCtr.Schema(), aTable.Schema()));
}

}  // namespace

bool DropTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn) {
  const int index = aTable.Flds.IndexOf(aColumn);
  if (index < 0) return false;
  aObjs.RemoveDepend(aTable.Flds.Objects(index));
  aTable.Flds.Delete(index);
  for (int i = index; i < aTable.Flds.Count(); ++i) aTable.Flds.Objects(i)->Position = i;
  return true;
}

bool RenameTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn, const std::string& aNewName) {
  if (aTable.Flds.IndexOf(aColumn) < 0) return false;
  const std::string old(aColumn);
  RenameEntry(aTable.Flds, old, aNewName);
  // The server renames the column in the keys, checks' column lists and
  // indexes of its table; a renamed column is rare in a script, so the
  // lists are walked.
  for (const auto& entry : aObjs.Ctr) {
    auto* ctr = ObjAs<TCtrData>(entry.Obj.get());
    if (!ctr) continue;
    if (OfTable(*ctr, aTable)) RenameEntry(ctr->Flds, old, aNewName);
    if (ctr->ctType() == TConstraintType::ctFKey && SameText(ctr->RefTblName(), aTable.ObjName()))
      RenameEntry(ctr->RefFlds, old, aNewName);
  }
  for (const auto& entry : aObjs.Idx) {
    auto* idx = ObjAs<TIdxData>(entry.Obj.get());
    if (idx && SameText(std::string_view(idx->TblName), aTable.ObjName())) RenameEntry(idx->Flds, old, aNewName);
  }
  return true;
}

void ReplaceColumnType(TFldData& aColumn, const TFldData& aFrom, bool aNullability) {
  aColumn.AssignDataType(aFrom);
  if (aNullability) aColumn.Nullable = aFrom.Nullable;
}

bool DropTableConstraint(TCustomObjs& aObjs, const TTblData& aTable, std::string_view aName) {
  const std::string name(aName);
  TCtrData* ctr = nullptr;
  for (const std::string& key : {QualifiedName(aTable.Schema(), name), name,
                                 QualifiedName(aTable.Schema(), aTable.ObjName() + "." + name)}) {
    auto* found = ObjAs<TCtrData>(aObjs.Ctr.FindObject(key));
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

}  // namespace qor
