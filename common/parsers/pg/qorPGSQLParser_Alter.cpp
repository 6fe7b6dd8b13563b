// What a PostgreSQL ALTER does beyond the one table it names: RENAME and
// SET SCHEMA of tables, constraints, indexes, sequences and views, and the
// columns a partitioned table's partitions take from it. The server renames
// an object in place: what refers to it (keys, indexes, triggers, sequences
// a column owns) follows, so the model renames it too, or a script that
// renames a table would read as a table under its old name, and the update
// would drop the table of the new name with its rows.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/dialects/qorResWords.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

bool TPGSQLParser::AtRenameOrSetSchema() {
  if (!IsWord("RENAME") && !IsWord("SET")) return false;
  TParseContext here(this);
  const bool rename = IsWord("RENAME");
  NextSym();
  const bool at = rename ? (Sy == syTo || Sy == syConstraint) : IsWord("SCHEMA");
  here.GotoContext();
  return at;
}

void TPGSQLParser::RenamePGTable(TTblData& aTable, const std::string& aSchema, const std::string& aName) {
  const std::string oldSchema = aTable.Schema(), oldName = aTable.ObjName();
  const std::string schema = aSchema.empty() ? oldSchema : aSchema;
  if (!RenameTableInModel(*Objs, aTable, schema, aName)) {
    ErrMsg("Relation \"" + aName + "\" already exists in schema \"" + schema + "\"");
    return;
  }
  // A constraint keeps the name the server gave it after the old table's
  // name: under the new one that name is its own, unless it is the one the
  // server would give it now.
  for (TDbObj* obj : PGSelected(Objs->Ctr, [&](const TCtrData& c) {
         return c.ObjName().empty() && !c.SysName().empty() && c.Schema() == schema && c.TblName() == aName;
       })) {
    const int at = Objs->Ctr.IndexOfObject(obj);
    if (at < 0) continue;
    auto owned = Objs->Ctr.Extract(at);
    owned->SetObjName(owned->SysName());
    owned->SetSysName("");
    owned->CheckSysName();
    Objs->AddObj(std::unique_ptr<TDbObj>(owned.release()));
  }
  // The sequences the table's columns own go with it into the new schema,
  // and name it as their owner.
  const std::string oldOwner = PGQuoteIdent(oldSchema) + "." + PGQuoteIdent(oldName) + ".";
  const std::string newOwner = PGQuoteIdent(schema) + "." + PGQuoteIdent(aName) + ".";
  std::vector<TGnrData*> owned;
  for (int i = 0; i < Objs->Gnr.Count(); ++i)
    if (TGnrData* gnr = Objs->Gnr[i]; gnr && gnr->OwnedBy.starts_with(oldOwner)) owned.push_back(gnr);
  for (TGnrData* gnr : owned) {
    gnr->OwnedBy = newOwner + gnr->OwnedBy.substr(oldOwner.size());
    if (schema != oldSchema) RefileInModel(Objs->Gnr, *gnr, schema, gnr->ObjName());
  }
  // Inheritance and partitions are noted by the tables' keys.
  const std::string oldKey = QualifiedName(oldSchema, oldName), newKey = QualifiedName(schema, aName);
  if (auto node = fPGChildren.extract(oldKey)) {
    node.key() = newKey;
    fPGChildren.insert(std::move(node));
  }
  for (auto& [parent, children] : fPGChildren)
    for (std::string& child : children)
      if (child == oldKey) child = newKey;
}

void TPGSQLParser::ReadTableRename(TTblData* aTable) {
  // RENAME TO name | RENAME CONSTRAINT name TO name | SET SCHEMA name.
  const bool rename = IsWord("RENAME");
  NextSym();
  if (rename && Sy == syConstraint) {
    NextCheck(syIdent);
    const std::string constraint = Ident;
    NextCheck(syTo);
    NextCheck(syIdent);
    if (aTable && Objs) RenameTableConstraint(*Objs, *aTable, constraint, Ident);
    NextSym();
    return;
  }
  NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  if (!aTable || !Objs) return;
  if (rename)
    RenamePGTable(*aTable, "", name);
  else
    RenamePGTable(*aTable, name, aTable->ObjName());
}

bool TPGSQLParser::ReadObjectRename(TCustomObjs::TObjList* aList, TDbObj* aObj) {
  if (!AtRenameOrSetSchema()) return false;
  const bool rename = IsWord("RENAME");
  NextSym();
  NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  if (!aList || !aObj || !Objs) return true;
  const std::string schema = rename ? aObj->Schema() : name;
  const std::string newName = rename ? name : aObj->ObjName();
  if (!RefileInModel(*aList, *aObj, schema, newName))
    ErrMsg("Relation \"" + newName + "\" already exists in schema \"" + schema + "\"");
  return true;
}

void TPGSQLParser::ParseAlterIndexRename(const std::string& aSchema, const std::string& aName) {
  // The index of a primary key, unique or exclusion constraint is the
  // constraint's: renaming it renames the constraint.
  if (Objs) {
    for (TDbObj* idx : PGSelected(Objs->Idx, [&](const TIdxData& i) { return i.Schema() == aSchema && i.ObjName() == aName; })) {
      ReadObjectRename(&Objs->Idx, idx);
      return;
    }
    for (int i = 0; i < Objs->Ctr.Count(); ++i) {
      TCtrData* ctr = Objs->Ctr[i];
      if (!ctr || ctr->Schema() != aSchema || (ctr->ObjName() != aName && ctr->SysName() != aName)) continue;
      if (ctr->ctType() == TConstraintType::ctCheck || ctr->ctType() == TConstraintType::ctFKey) continue;
      TTblData* table = Objs->GetTable(QualifiedName(ctr->Schema(), ctr->TblName()));
      if (!table || !IsWord("RENAME")) break;
      NextSym();
      NextCheck(syIdent);
      RenameTableConstraint(*Objs, *table, aName, Ident);
      NextSym();
      return;
    }
  }
  ReadObjectRename(nullptr, nullptr);
}

std::vector<TTblData*> TPGSQLParser::PGPartitionsOf(const TTblData& aTable) const {
  // A partition names its parent in Partition2; a child by INHERITS does not
  // hold its parent's columns in the model.
  std::vector<TTblData*> partitions;
  std::vector<const TTblData*> below{&aTable};
  while (!below.empty()) {
    const TTblData* table = below.back();
    below.pop_back();
    for (TTblData* child : PGChildrenOf(*table))
      if (!child->Rare().Partition2.empty() &&
          std::find(partitions.begin(), partitions.end(), child) == partitions.end()) {
        partitions.push_back(child);
        below.push_back(child);
      }
  }
  return partitions;
}

void TPGSQLParser::AddPartitionColumn(const TTblData& aTable, const TFldData& aColumn) {
  for (TTblData* partition : PGPartitionsOf(aTable)) {
    if (partition->Flds.IndexOf(aColumn.ObjName()) >= 0) continue;
    auto fld = std::make_unique<TFldData>(Objs, partition);
    fld->Assign(aColumn);
    // The parent's identity stays the parent's, as CREATE TABLE ...
    // PARTITION OF leaves it.
    if (fld->Identity) {
      fld->Identity = false;
      fld->Generated = '\0';
      fld->EditRare().SeqData.reset();
    }
    fld->OwnObj = partition;
    fld->OwnName = partition->ObjName();
    fld->Position = partition->Flds.Count();
    const std::string name = fld->ObjName();
    partition->Flds.Add(name, std::move(fld));
  }
}

void TPGSQLParser::CarryToPartitions(const TTblData& aTable, const TFldData& aColumn) {
  for (TTblData* partition : PGPartitionsOf(aTable))
    if (TFldData* fld = partition->Flds.FindObject(aColumn.ObjName())) ReplaceColumnType(*fld, aColumn, true);
}

}  // namespace qor
