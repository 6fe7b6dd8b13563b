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

namespace {

// The schema and name a regclass literal's text names ("s", "public.s",
// "\"My\".s"), bare parts folded to lower case as the server folds them;
// false when it is not such a name.
bool PGRegclassName(std::string_view aText, std::string& aSchema, std::string& aName) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < aText.size();) {
    if (aText[i] == '"') {
      for (++i;; ++i) {
        if (i >= aText.size()) return false;
        if (aText[i] == '"' && (i + 1 >= aText.size() || aText[i + 1] != '"')) break;
        if (aText[i] == '"') ++i;
        parts.back() += aText[i];
      }
      ++i;
    } else if (aText[i] == '.') {
      parts.emplace_back();
      ++i;
    } else {
      const char c = aText[i++];
      parts.back() += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (parts.size() > 2 || parts.back().empty() || parts.front().empty()) return false;
  aName = parts.back();
  aSchema = parts.size() == 2 ? parts.front() : std::string();
  return true;
}

}  // namespace

void TPGSQLParser::RetargetSequenceDefaults(const std::string& aOldSchema, const std::string& aOldName,
                                            const std::string& aSchema, const std::string& aName) {
  if (!Objs) return;
  // A bare name in a default was found along the search path: it named the
  // sequence when the sequence's schema is the first one holding that name.
  auto bareFinds = [&](const std::string& aBare) {
    for (const std::string& schema : SearchPath) {
      if (schema == aOldSchema) return aBare == aOldName;
      if (aBare == aOldName && Objs->GetGenerator(QualifiedName(schema, aBare))) return false;
    }
    return false;
  };
  for (const auto& entry : Objs->Tbl) {
    TTblData* tbl = entry.Obj.get();
    if (!tbl) continue;
    for (auto& column : tbl->Flds) {
      TFldData& fld = *column.Obj;
      const std::string& def = fld.DefValue();
      const std::string lower = LowerCase(def);
      std::size_t at = lower.find("nextval(");
      if (at == std::string::npos) continue;
      std::string text = def;
      bool changed = false;
      for (; at != std::string::npos; at = LowerCase(text).find("nextval(", at + 1)) {
        std::size_t open = at + 8;
        while (open < text.size() && text[open] == ' ') ++open;
        if (open >= text.size() || text[open] != '\'') continue;
        const std::size_t close = text.find('\'', open + 1);
        if (close == std::string::npos || text.compare(close, 2, "''") == 0) continue;
        std::string schema, name;
        if (!PGRegclassName(std::string_view(text).substr(open + 1, close - open - 1), schema, name)) continue;
        if (schema.empty() ? !bareFinds(name) : (schema != aOldSchema || name != aOldName)) continue;
        // The server keeps the sequence itself and writes its name anew:
        // qualified unless it stayed where the bare name found it.
        const std::string written = schema.empty() && aSchema == aOldSchema
                                        ? PGQuoteIdent(aName)
                                        : PGQuoteIdent(aSchema) + "." + PGQuoteIdent(aName);
        text.replace(open + 1, close - open - 1, written);
        changed = true;
      }
      if (changed) fld.SetDefValue(text);
    }
  }
}

void TPGSQLParser::SerialAsSequence(TTblData& aTable, const std::string& aColumn) {
  if (!Objs) return;
  using T = TDBFieldType;
  for (auto& column : aTable.Flds) {
    TFldData& fld = *column.Obj;
    if (!aColumn.empty() && fld.ObjName() != aColumn) continue;
    const T type = fld.FieldType == T::iftSerial      ? T::iftInteger
                   : fld.FieldType == T::iftBigSerial ? T::iftBigInt
                   : fld.FieldType == T::iftSmallSerial ? T::iftSmallInt
                                                        : T::iftUnknown;
    if (type == T::iftUnknown) continue;
    const std::string name = aTable.ObjName() + "_" + fld.ObjName() + "_seq";
    // The server shortens a longer name, or numbers one already taken, its
    // own way: such a column stays as it was read.
    if (name.size() > 63 || Objs->GetGenerator(QualifiedName(aTable.Schema(), name))) continue;
    auto gnr = std::make_unique<TGnrData>(Objs, nullptr);
    gnr->SetObjName(name);
    gnr->SetSchema(aTable.Schema());
    gnr->IncrementBy = "1";
    gnr->SetCache("1");
    gnr->FldData()->FieldType = type;
    gnr->OwnedBy =
        PGQuoteIdent(aTable.Schema()) + "." + PGQuoteIdent(aTable.ObjName()) + "." + PGQuoteIdent(fld.ObjName());
    fld.FieldType = type;
    fld.Nullable = false;
    fld.SetDefValue("nextval('" + PGQuoteIdent(aTable.Schema()) + "." + PGQuoteIdent(name) + "'::regclass)");
    Objs->AddObj(std::unique_ptr<TDbObj>(gnr.release()));
  }
}

void TPGSQLParser::RenameColumnOwner(const TTblData& aTable, const std::string& aColumn, const std::string& aNewName) {
  if (!Objs) return;
  const std::string table = PGQuoteIdent(aTable.Schema()) + "." + PGQuoteIdent(aTable.ObjName()) + ".";
  const std::string owner = table + PGQuoteIdent(aColumn);
  for (int i = 0; i < Objs->Gnr.Count(); ++i)
    if (TGnrData* gnr = Objs->Gnr[i]; gnr && gnr->OwnedBy == owner) gnr->OwnedBy = table + PGQuoteIdent(aNewName);
}

void TPGSQLParser::DropOwnedSequences(const TTblData& aTable, const std::string& aColumn) {
  if (!Objs) return;
  const std::string owner =
      PGQuoteIdent(aTable.Schema()) + "." + PGQuoteIdent(aTable.ObjName()) + "." + PGQuoteIdent(aColumn);
  std::vector<TDbObj*> owned;
  for (int i = 0; i < Objs->Gnr.Count(); ++i)
    if (TGnrData* gnr = Objs->Gnr[i]; gnr && gnr->OwnedBy == owner) owned.push_back(gnr);
  for (TDbObj* gnr : owned) RemoveFromModel(Objs->Gnr, gnr);
}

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
  // A serial column's sequence keeps the old table's name.
  if (aName != oldName && !Objs->GetTable(QualifiedName(schema, aName))) SerialAsSequence(aTable, "");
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
    if (schema == oldSchema) continue;
    RetargetSequenceDefaults(oldSchema, gnr->ObjName(), schema, gnr->ObjName());
    RefileInModel(Objs->Gnr, *gnr, schema, gnr->ObjName());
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
  const std::string oldSchema = aObj->Schema(), oldName = aObj->ObjName();
  if (!RefileInModel(*aList, *aObj, schema, newName)) {
    ErrMsg("Relation \"" + newName + "\" already exists in schema \"" + schema + "\"");
    return true;
  }
  // A default's nextval('s'::regclass) holds the sequence, not its name.
  if (aList == &Objs->Gnr) RetargetSequenceDefaults(oldSchema, oldName, schema, newName);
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
