// Connection aliases: the alias file Vantrel.cfg, the tree of aliases and
// alias folders it holds, and the lookups of the alias selectors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qor_DataProfile.h"

namespace qor {

// The data of one node of an alias tree: an alias or a folder.
class TDBInfo_Data {
 public:
  std::string Caption;            // the alias or folder name
  std::int32_t KeyValue = 0;      // DbData().ID
  std::int32_t ParentValue = 0;   // DbData().ParentID

  TDatabaseData& DbData() { return fDbData; }
  const TDatabaseData& DbData() const { return fDbData; }

  // Copies the keys, the caption and the description (keeping Linked).
  void Assign(const TDBInfo_Data& aSource);
  template <class TConnection>
  void AssignToConnection(TConnection& aConnection) const {
    fDbData.AssignToConnection(aConnection);
  }
  // The database as the InterBase/Firebird client and the log lines name it.
  std::string Database_Name() const;
  // Database_Name, and for Oracle the user before it (never the password).
  std::string Db_Caption() const;

 private:
  TDatabaseData fDbData;
};

// A node of an alias tree; the tree owns it and its data.
class TAliasNode {
 public:
  TDBInfo_Data& Data() { return *fData; }
  const TDBInfo_Data& Data() const { return *fData; }
  TAliasNode* Parent() const { return fParent; }
  const std::vector<std::unique_ptr<TAliasNode>>& Children() const { return fChildren; }

 private:
  friend class TAliasTree;
  std::unique_ptr<TDBInfo_Data> fData;
  TAliasNode* fParent = nullptr;
  std::vector<std::unique_ptr<TAliasNode>> fChildren;
};

// A tree of aliases and folders, free of any display: the window's alias
// tree and every alias selector show one.
class TAliasTree {
 public:
  TAliasTree();

  const std::vector<std::unique_ptr<TAliasNode>>& TopLevel() const { return fRoot.fChildren; }
  // Appends a node under aParent (nullptr: at the top level).
  TAliasNode* Add(std::unique_ptr<TDBInfo_Data> aData, TAliasNode* aParent = nullptr);
  void Delete(TAliasNode* aNode);
  void Clear();
  bool Empty() const { return fRoot.fChildren.empty(); }
  // Every node, folders included.
  std::size_t Count() const;
  // Every node in tree order: depth first, each folder before its contents.
  std::vector<TAliasNode*> Nodes() const;

  // Folders first, then by name (letters first compared as equal in either
  // case, lower case first when that is all that differs).
  void Sort(bool aAllLevels = true);

  // The node an alias selector shows as chosen; nullptr when none.
  TAliasNode* Focused = nullptr;

  // Puts each node under aParents[i] (nullptr: the top level), in one pass:
  // nodes that stay keep their order, moved nodes go to the end of their new
  // parent's children in tree order. aNodes is Nodes() of this tree.
  void Relink(const std::vector<TAliasNode*>& aNodes, const std::vector<TAliasNode*>& aParents);

 private:
  static void SortList(std::vector<std::unique_ptr<TAliasNode>>& aList, bool aAllLevels);
  TAliasNode fRoot;
};

// Moves every node whose description is not Linked under the node whose ID
// is its ParentID, and marks it Linked. A ParentID that names no node, or
// that would hang a node below itself, puts the node at the top level with
// ParentID 0.
void LinkAliasTree(TAliasTree& aTree);

// Focuses the first alias (not a folder) named exactly aAliasName, letter
// case counting; False, and the focus as it was, when there is none.
bool FindAlias(TAliasTree& aTree, const std::string& aAliasName);

// Moves aliases between the alias file and a tree.
class TDbManager {
 public:
  static constexpr std::int32_t Version = 15;

  TDbManager();

  // <data folder>/Vantrel.cfg unless set.
  const std::string& CfgFileName() const { return fFileName; }
  void SetCfgFileName(std::string aValue) { fFileName = std::move(aValue); }
  // Where an older installation kept Vantrel.cfg; moved into the data folder.
  void SetLegacyFolder(std::string aValue) { fLegacyFolder = std::move(aValue); }

  std::function<void(const std::string&)> OnErrorMessage;

  // Replaces the tree's content by the file's aliases, linked into their
  // folders and sorted. A missing file is an empty tree; a newer or damaged
  // file is reported and leaves the tree empty (False).
  bool LoadAliases(TAliasTree& aTree);
  // Writes every node of the tree. A newer file is never replaced, and a
  // damaged one is kept beside it; False (reported) when nothing was written.
  bool SaveAliases(const TAliasTree& aTree);

  // The file's bytes for a tree, and the records of a file in file order
  // (raising ECfgFileError on a damaged file).
  static std::string Encode(const TAliasTree& aTree);
  static std::vector<std::unique_ptr<TDBInfo_Data>> Decode(std::string_view aBytes);

 private:
  std::string fFileName;
  std::string fLegacyFolder;
};

// Fills a selector's tree from the alias file and focuses its first node.
bool LoadAliasCombo(TAliasTree& aTree);

}  // namespace qor
