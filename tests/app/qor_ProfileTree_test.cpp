// The profile tree without a display: the numbering of IDs 0 and duplicate
// IDs (the file rewritten at once), folders before profiles, the folder
// linking, deleting down to the placeholder text, and a folders-only tree
// that never writes the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ProcessTempDir.h"
#include "qor_DataProfile.h"
#include "qor_ProfileTree.h"

using namespace qor;

namespace {

// One row of a test's profile file as plain values. ParentID names the ID of the folder the entry
// sits in, with 0 for the top level, and an ID of 0 asks the tree for a number.
struct Entry {
  std::int32_t ID;
  std::int32_t ParentID;
  bool IsFolder;
  std::string Name;
};

// Encodes through TProfileManager, so the tests spell out no file bytes. Zero and duplicate IDs go
// into the list as given, which is what the renumbering cases start from.
std::string ProfileBytes(const std::vector<Entry>& aEntries) {
  TProfileList list;
  for (const Entry& e : aEntries) {
    auto p = std::make_unique<TProfileData>();
    p->ID = e.ID;
    p->ParentID = e.ParentID;
    p->IsFolder = e.IsFolder;
    p->ProfileName = e.Name;
    list.Add(std::move(p));
  }
  return TProfileManager::Encode(list);
}

// Binary mode keeps the comparisons byte for byte. A file that can't be opened gives an empty
// string, not a failure.
std::string ReadProfileBytes(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// "caption(id)" of every entry in tree order, children in brackets.
std::string Shape(const std::vector<std::unique_ptr<TProfileNode>>& aLevel) {
  std::string out;
  for (const auto& n : aLevel) {
    if (!out.empty()) out += ' ';
    out += n->Caption() + "(" + std::to_string(n->Data->ID) + ")";
    // A folder without children gets no brackets, so it looks like a profile here: "zeta(2)" alone
    // doesn't tell which it is.
    if (!n->Children.empty()) out += "[" + Shape(n->Children) + "]";
  }
  return out;
}

class ProfileTreeTest : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // tree opens the file.
  void Write(const std::vector<Entry>& aEntries) { std::ofstream(file, std::ios::binary) << ProfileBytes(aEntries); }
  // The error handler is set before LoadProfiles so that messages from loading are collected too.
  // It captures the fixture, so a tree must not outlive the test.
  void Open(TProfileTree& aTree) {
    aTree.FileName = file;
    aTree.OnErrorMessage = [this](const std::string& aText) { errors += aText; };
    aTree.LoadProfiles();
  }
  // Decodes the file afresh instead of asking the tree, so it shows what was really saved. Entries
  // sharing an ID would collapse into one, leaving the map shorter than expected.
  std::map<std::int32_t, std::string> FileIDs() {
    TProfileList list;
    TProfileManager::Decode(ReadProfileBytes(file), list);
    std::map<std::int32_t, std::string> ids;
    for (int i = 0; i < list.Count(); ++i) ids[list[i]->ID] = list[i]->ProfileName;
    return ids;
  }

  testutil::TempDir tmp{"sorvane-profile-tree"};
  // Built from tmp, so it must stay declared after it: members are initialized in declaration
  // order.
  const std::string file = tmp.Str() + "/profile.cfg";
  std::string errors;
};

TEST_F(ProfileTreeTest, IDsZeroAndDuplicatesAreRenumberedAndTheFileRewritten) {
  // Shape is checked against the tree and IDs against the file. New numbers follow the highest ID
  // present: with 7 taken, the zeros become 8 and 9; with 5 the highest, the duplicate becomes 6.
  struct Case {
    const char* Name;
    std::vector<Entry> Entries;
    std::string Shape;
    std::map<std::int32_t, std::string> IDs;
  } cases[] = {
      // Entries are numbered in name order: A first.
      {"two zeros", {{0, 0, false, "B"}, {0, 0, false, "A"}, {7, 0, false, "C"}}, "A(8) B(9) C(7)",
       {{7, "C"}, {8, "A"}, {9, "B"}}},
      // A takes a new ID; what named 5 now sits under B.
      {"duplicates", {{5, 0, true, "A"}, {5, 0, true, "B"}, {2, 5, false, "x"}}, "A(6) B(5)[x(2)]",
       {{2, "x"}, {5, "B"}, {6, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(c.Entries);
    // Must be read before Open, because loading alone rewrites the file.
    const std::string before = ReadProfileBytes(file);
    TProfileTree tree;
    Open(tree);
    EXPECT_EQ(Shape(tree.Roots()), c.Shape);
    EXPECT_FALSE(tree.Modified());
    EXPECT_NE(ReadProfileBytes(file), before) << "the file is rewritten at once";
    EXPECT_EQ(FileIDs(), c.IDs);
    // A second tree reads the rewritten file and must arrive at the same shape, so the numbers
    // given the first time are lasting.
    TProfileTree again;
    Open(again);
    EXPECT_EQ(Shape(again.Roots()), c.Shape);
  }
  EXPECT_EQ(errors, "");
}

TEST_F(ProfileTreeTest, FoldersSortFirstAndUnknownParentsStayAtTheTopUnchangedInTheFile) {
  Write({{1, 0, false, "alpha"},
         {2, 0, true, "zeta"},
         {3, 0, false, "a"},
         {4, 0, false, "B"},
         {5, 99, false, "lost"},
         {6, 6, true, "self"},
         {7, 2, false, "inside"}});
  const std::string before = ReadProfileBytes(file);
  TProfileTree tree;
  Open(tree);
  // Capital B comes before a, so names sort by character code, not alphabetically regardless of
  // case. Parent 99 doesn't exist and entry 6 names itself, so both stay at the top.
  EXPECT_EQ(Shape(tree.Roots()), "self(6) zeta(2)[inside(7)] B(4) a(3) alpha(1) lost(5)");
  EXPECT_EQ(ReadProfileBytes(file), before) << "nothing was renumbered: the file is not written";
  EXPECT_EQ(tree.Focused(), tree.Roots().front().get());
  EXPECT_EQ(tree.DisplayText, "");
  // A change writes the entries' own folders back as they were.
  tree.AddFolder("  ");
  // No save is called here: AddFolder has already written the file.
  TProfileList list;
  TProfileManager::Decode(ReadProfileBytes(file), list);
  // Starts as false so that a lost entry missing from the file fails as well.
  bool lostKept = false;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->ProfileName == "lost") lostKept = list[i]->ParentID == 99;
  EXPECT_TRUE(lostKept);
  EXPECT_EQ(tree.Focused()->Caption(), "") << "blanks only make an empty name";
  // One above the highest ID in the file, 7.
  EXPECT_EQ(tree.Focused()->Data->ID, 8);
}

TEST_F(ProfileTreeTest, DeletingAFolderTakesItsProfilesAndTheLastEntryLeavesThePlaceholder) {
  Write({{1, 0, true, "F"}, {2, 1, false, "p1"}, {3, 1, false, "p2"}, {4, 0, false, "q"}});
  TProfileTree tree;
  Open(tree);
  ASSERT_EQ(Shape(tree.Roots()), "F(1)[p1(2) p2(3)] q(4)");
  // The pointer from FindID is used at once and not kept, since the node goes with its folder.
  tree.DeleteEntry(tree.FindID(1));
  EXPECT_EQ(Shape(tree.Roots()), "q(4)");
  EXPECT_EQ(tree.Focused(), tree.FindID(4)) << "the entry after the deleted folder";
  EXPECT_EQ(FileIDs(), (std::map<std::int32_t, std::string>{{4, "q"}}));
  tree.DeleteEntry(tree.Focused());
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(tree.Focused(), nullptr);
  EXPECT_EQ(tree.DisplayText, " < Profile is not specified > ");
  EXPECT_TRUE(FileIDs().empty());
  EXPECT_EQ(tree.data(), nullptr);
}

TEST_F(ProfileTreeTest, NewAndEditedEntriesSitInTheirFolders) {
  Write({{3, 0, true, "F"}, {1, 0, false, "p"}});
  TProfileTree tree;
  Open(tree);
  // The ID is not set here; the tree gives 4, one above the highest, 3.
  auto copy = std::make_unique<TProfileData>();
  copy->ProfileName = "new";
  copy->ParentID = 3;
  tree.AddEntry(std::move(copy));
  EXPECT_EQ(Shape(tree.Roots()), "F(3)[new(4)] p(1)");
  EXPECT_EQ(tree.Focused()->Caption(), "new");
  TProfileNode* p = tree.FindID(1);
  // Writing to Data changes neither the node's place nor the order; EntryEdited then moves it into
  // F and sorts "moved" before "new".
  p->Data->ParentID = 3;
  p->Data->ProfileName = "moved";
  tree.EntryEdited(p);
  EXPECT_EQ(Shape(tree.Roots()), "F(3)[moved(1) new(4)]");
  tree.RenameFolder(tree.FindID(3), " G ");
  EXPECT_EQ(Shape(tree.Roots()), "G(3)[moved(1) new(4)]");
  TProfileTree again;
  Open(again);
  EXPECT_EQ(Shape(again.Roots()), "G(3)[moved(1) new(4)]");
}

// A folder picker holds only the folders: even when it renumbers, the file
// keeps its bytes and its time.
TEST_F(ProfileTreeTest, FoldersOnlyNeverWritesTheFile) {
  {
    // The folder with ID 0 forces a renumbering, which in an ordinary tree would rewrite the file.
    const std::string bytes = ProfileBytes({{0, 0, true, "F"}, {0, 0, false, "p"}, {2, 0, true, "G"}});
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // Set back an hour so that a write during the test can't leave the same time by chance.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back instead of reusing the value set, as the file system may round it.
    const auto time = std::filesystem::last_write_time(file);
    TProfileTree picker;
    picker.FoldersOnly = true;
    picker.DisplayText = " < Folder > ";
    picker.DefDisplayEmpty = " < Folder > ";
    Open(picker);
    EXPECT_EQ(picker.Focused(), nullptr);
    // Marked as modified so that SaveProfiles can't return false merely because there was nothing
    // to save.
    picker.SetModified(true);
    EXPECT_EQ(picker.data(), nullptr);
    EXPECT_FALSE(picker.SaveProfiles());
    for (const TProfileNode* n : picker.Nodes()) EXPECT_TRUE(n->IsFolder());
    // F and G; the profile p is left out.
    EXPECT_EQ(picker.Nodes().size(), 2u);
    EXPECT_EQ(ReadProfileBytes(file), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), time);
  }
}

}  // namespace
