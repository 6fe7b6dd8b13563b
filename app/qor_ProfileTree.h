// The profiles and profile folders of profile.cfg as the window shows them:
// a tree of entries (folders first, then profiles, each by name), the
// numbering that makes every ID unique, the file rewritten after every
// change, and the commands' effects once their dialogs have answered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qor_DataProfile.h"

namespace qor {

// One entry of the tree; it owns its profile and the entries under it.
class TProfileNode {
 public:
  std::unique_ptr<TProfileData> Data;
  TProfileNode* Parent = nullptr;
  std::vector<std::unique_ptr<TProfileNode>> Children;
  std::int32_t KeyValue = 0;     // the entry's ID
  std::int32_t ParentValue = 0;  // the ID of the folder it sits in; 0 at the top level
  const std::string& Caption() const { return Data->ProfileName; }
  bool IsFolder() const { return Data->IsFolder; }
  int Row() const;
};

class TProfileTree {
 public:
  static constexpr const char* kDefDisplayEmpty = " < Profile is not specified > ";

  TProfileTree();
  ~TProfileTree();
  TProfileTree(const TProfileTree&) = delete;
  TProfileTree& operator=(const TProfileTree&) = delete;

  // Only folders are loaded, and the file is never written from them (they
  // are not all the entries).
  bool FoldersOnly = false;
  // Shown when no entry is focused.
  std::string DefDisplayEmpty = kDefDisplayEmpty;
  std::string DisplayText;
  // Empty: profile.cfg in the data folder.
  std::string FileName;
  std::function<void(const std::string&)> OnErrorMessage;
  // The tree's shape or an entry's caption changed; views rebuild.
  std::function<void()> OnReset;
  // The focused entry changed.
  std::function<void()> OnFocusChange;

  // Fills the tree from the file. IDs of 0 and duplicate IDs get new ones
  // and the file is rewritten then (never in folders-only mode).
  void LoadProfiles();
  // Writes every entry to the file; False (reported) when nothing was written.
  bool SaveProfiles();
  bool Modified() const { return fModified; }
  void SetModified(bool aValue) { fModified = aValue; }

  const std::vector<std::unique_ptr<TProfileNode>>& Roots() const { return fRoots; }
  // Every entry, parents before their children.
  std::vector<TProfileNode*> Nodes() const;
  bool Empty() const { return fRoots.empty(); }
  std::int32_t MaxID() const;
  TProfileNode* FindID(std::int32_t aID) const;
  // The first entry of that caption in tree order (exact comparison).
  TProfileNode* FindCaption(const std::string& aCaption) const;

  TProfileNode* Focused() const { return fFocused; }
  void SetFocused(TProfileNode* aNode);
  // The focused entry's profile (nullptr when none); saves first when modified.
  TProfileData* data();

  // ---- the commands after their dialogs: each sorts, focuses and saves.
  // A new profile or folder at the next ID, in the folder its ParentID names.
  TProfileNode* AddEntry(std::unique_ptr<TProfileData> aEntry);
  // A new top-level folder; the name is trimmed.
  TProfileNode* AddFolder(const std::string& aName);
  // The entry's profile was edited in place: its caption and folder follow.
  void EntryEdited(TProfileNode* aNode);
  void RenameFolder(TProfileNode* aNode, const std::string& aName);
  // Deletes the entry with everything under it and focuses its neighbour.
  void DeleteEntry(TProfileNode* aNode);

  // Folders before profiles, each by name with letter case counting.
  static bool Less(const TProfileNode& aLeft, const TProfileNode& aRight);

 private:
  // Puts every entry under the folder its ParentValue names; one that names
  // none, itself or a cycle stays at the top level. Then sorts every level.
  void Relink();
  void Changed(TProfileNode* aFocus);
  std::string File() const;

  std::vector<std::unique_ptr<TProfileNode>> fRoots;
  TProfileNode* fFocused = nullptr;
  bool fModified = false;
  // The file could not be read: it is written again only after a change.
  bool fKeepFile = false;
};

}  // namespace qor
