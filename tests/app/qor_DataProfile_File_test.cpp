// The profile file profile.cfg: the current layout byte for byte, every
// older version's rules, and newer, damaged and truncated files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "CfgFixture.h"
#include "ProcessTempDir.h"
#include "qor_DataProfile.h"
#include "vxCfgStream.h"

using namespace qor;
using namespace cfgfixture;

namespace {

// The fields of one database as the file stores them. The values differ from what a reader falls
// back to when a version lacks the field, so a skipped field shows up in the tests. Quote 3, for
// example, reads as iqDoubleQuote, while a file older than version 10 gives iqAutoQuote.
struct DbRec {
  std::string Name = "/db/m.fdb", ConnStr = "cs", Host = "srv", Lib = "lib", User = "SYSDBA", Pwd = "pw", Role = "R";
  std::int32_t Type = 0, Version = 11, Protocol = 1, Port = 3050, Auth = 1, Quote = 3;
  bool AllowSys = true;
  std::string Incl = "I*", Excl = "E*", CharSet = "UTF8", Prefix = "p_", Script = "\"a.sql\"";
  bool FromScript = true;
  std::string Bkp = "b.gbk", Rst = "r.gbk";
};

// Writes one database in the layout of version v. Each condition names the version from which a
// field is stored, and the order of the calls is the order of the bytes. A field added without
// such a condition would shift everything after it in the fixtures of all older versions.
void Db(Bytes& b, std::int32_t v, const DbRec& d) {
  // Up to version 24 these strings are single-byte Windows-1252 text, from 25 on UTF-16.
  const bool ansi = v <= 24;
  b.S(ansi, d.Name);
  // The connection string is wide from the version that introduced it, so in versions 14 to 24 it
  // stands among ANSI strings. Copying char by char widens it correctly for ASCII only.
  if (v >= 14) b.W(std::u16string(d.ConnStr.begin(), d.ConnStr.end()));
  b.I32(d.Type).I32(d.Version).I32(d.Protocol).S(ansi, d.Host).I32(d.Port).S(ansi, d.Lib).S(ansi, d.User);
  b.S(ansi, d.Pwd).S(ansi, d.Role).I32(d.Auth);
  if (v >= 10) b.I32(d.Quote);
  if (v >= 11) b.B8(d.AllowSys);
  if (v >= 21) b.S(ansi, d.Incl).S(ansi, d.Excl);
  if (v >= 22) b.S(ansi, d.CharSet);
  if (v >= 23) b.S(ansi, d.Prefix);
  if (v >= 26) b.S(ansi, d.Script);
  if (v >= 27) b.B8(d.FromScript);
  if (v >= 28) b.S(ansi, d.Bkp).S(ansi, d.Rst);
}

struct PumpRec {
  std::int32_t Type;
  std::string Tbl1, Tbl2, Fld1, Fld2, Select, Insert;
};
// Kind is stored from version 20 on and decides the object type read back: 11 gives dboField and 8
// gives dboView.
struct CompRec {
  std::int32_t Type, Kind;
  std::string Obj1, Obj2, Fld1, Fld2;
};
struct VarRec {
  std::string Name;
  std::int32_t Type;
  std::string Value;
};

// A profile whose every stored value differs from the defaults.
struct ProfileRec {
  // This ID makes the default record a child of FolderRec, whose ID is 1. It is also the record's
  // position as the second one in a file, which is the ID that older versions without stored IDs
  // must give it.
  std::int32_t ID = 2, ParentID = 1;
  bool Folder = false;
  std::u16string Name = u"daily";
  bool CompareMode = true;
  DbRec Master, Target;
  bool EmptyTables = false, DisTrg = true, DisFk = true, DisIdx = true, Recompute = true, UpdGen = false,
       CaseIns = true;
  std::string Scripts[4] = {"mb.sql", "ma.sql", "tb.sql", "ta.sql"};
  std::int32_t Commit = 250;
  bool AllowIns = false;
  std::uint32_t Kinds = 0x15;  // domain, generator, table
  bool ExtractOnly = true;
  // DbCharset, FldCharset, (then the description mode), type conversion, field
  // position, IBE objects, COMMIT, RECONNECT, ASA case, MS SQL case, file group,
  // sysname, column position, MySQL case
  std::int32_t DescrMode = 2;
  // The index is the position in the file, as listed above: index 6, RECONNECT, is false, and
  // index 8, MS SQL case, is true. The description mode is written between index 1 and index 2.
  bool Flags[13] = {true, true, true, false, false, true, false, true, true, true, false, true, false};
  // The stored types 1 and 0 are the same ones a reader derives from the texts, two tables without
  // fields and a select statement. The same expectations therefore hold for versions that store no
  // type.
  std::vector<PumpRec> Pump = {{1, "T1", "T2", "", "", "", ""}, {0, "S", "", "", "", "select 1", "insert"}};
  std::vector<CompRec> Comp = {{0, 1, "A", "B", "", ""}, {4, 8, "V", "", "", ""}, {1, 11, "T", "U", "f", "g"}};
  // Deliberately not in name order, so that the tests can see the list sort them.
  std::vector<VarRec> Vars = {{"zeta", 1, "select max(id) from t"}, {"Alpha", 0, "42"}};
};

// Writes one record in the layout of version v, with the same kind of version conditions as Db.
// The order of the writes is the file format itself, so a change here must match what the program
// reads.
void Profile(Bytes& b, std::int32_t v, const ProfileRec& p) {
  const bool ansi = v <= 24;
  if (v >= 28) b.I32(p.ID).I32(p.ParentID).B8(p.Folder);
  if (v >= 13) b.W(p.Name);
  else b.A(std::string(p.Name.begin(), p.Name.end()));
  // A folder's record ends after its name. The flag that says so is stored only from version 28
  // on, so a folder written for an older version would be cut short with nothing to tell the
  // reader.
  if (p.Folder) return;
  if (v >= 24) b.B8(p.CompareMode);
  Db(b, v, p.Master);
  Db(b, v, p.Target);
  if (v >= 4) b.B8(p.EmptyTables).B8(p.DisTrg).B8(p.DisFk).B8(p.DisIdx);
  if (v >= 15) b.B8(p.Recompute);
  if (v >= 6) b.B8(p.UpdGen);
  if (v >= 7) b.B8(p.CaseIns);
  if (v >= 5)
    for (const std::string& s : p.Scripts) b.S(ansi, s);
  if (v >= 9) b.I32(p.Commit);
  if (v >= 12) b.B8(p.AllowIns);
  if (v >= 17) {
    // The first two flags come before the description mode and the other eleven after it, which is
    // why the loop below starts at 2.
    b.I32(static_cast<std::int32_t>(p.Kinds)).B8(p.ExtractOnly).B8(p.Flags[0]).B8(p.Flags[1]).I32(p.DescrMode);
    for (int i = 2; i < 13; ++i) b.B8(p.Flags[i]);
  }
  if (v >= 2) {
    // Version 2 writes the count and then nothing for the items, as their texts begin with version
    // 3.
    b.I32(static_cast<std::int32_t>(p.Pump.size()));
    for (const PumpRec& i : p.Pump) {
      if (v >= 18) b.I32(i.Type);
      if (v >= 3) b.S(ansi, i.Tbl1).S(ansi, i.Tbl2).S(ansi, i.Fld1).S(ansi, i.Fld2).S(ansi, i.Select);
      if (v >= 16) b.S(ansi, i.Insert);
    }
  }
  if (v >= 19) {
    b.I32(static_cast<std::int32_t>(p.Comp.size()));
    for (const CompRec& i : p.Comp) {
      b.I32(i.Type);
      if (v >= 20) b.I32(i.Kind);
      b.S(ansi, i.Obj1).S(ansi, i.Obj2).S(ansi, i.Fld1).S(ansi, i.Fld2);
    }
  }
  if (v >= 8) {
    b.I32(static_cast<std::int32_t>(p.Vars.size()));
    for (const VarRec& i : p.Vars) b.S(ansi, i.Name).I32(i.Type).S(ansi, i.Value);
  }
}

ProfileRec FolderRec() {
  ProfileRec f;
  f.ID = 1;
  f.ParentID = 0;
  f.Folder = true;
  f.Name = u"Archive";
  return f;
}

// A top-level profile without pump, compare or variable items, which covers counts of zero. Its
// name holds a character outside Windows-1252 to show that wide names survive. The database types
// and the target's Auth differ from the default record's.
ProfileRec Nightly() {
  ProfileRec p;
  p.ID = 3;
  p.ParentID = 0;
  p.Name = u"Nightly \u00e9t\u00e9 \u6570";
  p.Master.Type = 4;
  p.Target.Type = 5;
  p.Target.Auth = 0;
  p.Pump.clear();
  p.Comp.clear();
  p.Vars.clear();
  return p;
}

// The file starts with the version and the number of records, each a 32-bit integer, and the
// records follow in the order given. With the low byte first, version 28 begins with the byte
// 0x1C.
std::string ProfileFile(std::int32_t v, const std::vector<ProfileRec>& recs) {
  Bytes b;
  b.I32(v).I32(static_cast<std::int32_t>(recs.size()));
  for (const ProfileRec& r : recs) Profile(b, v, r);
  return b.s;
}

class ProfileFileTest : public ::testing::Test {
 protected:
  // Neither folder is created here, so a test starts with no file at all until it calls Put. Error
  // messages are collected instead of shown, which lets the tests count them.
  void SetUp() override {
    manager.SetFileName(dir + "/data/profile.cfg");
    manager.SetLegacyFolder(dir + "/program");
    manager.OnErrorMessage = [this](const std::string& m) { errors.push_back(m); };
  }
  const std::string& File() const { return manager.FileName(); }
  // Writes the bytes to the manager's own file, or to another path if a name is given, and creates
  // the folder first.
  void Put(const std::string& bytes, const std::string& name = "") {
    const std::string file = name.empty() ? File() : name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteFile(file, bytes);
  }

  testutil::TempDir tmp{"sorvane-cfg"};
  const std::string dir = tmp.Str();
  TProfileManager manager;
  TProfileList list;
  std::vector<std::string> errors;
};

}  // namespace

TEST_F(ProfileFileTest, CurrentFileRoundTripsByteForByte) {
  // Archive, daily, Nightly is already the order in which the list keeps profiles, by name without
  // regard to case. Saving therefore gives back the fixture's order of records.
  const std::string fixture = ProfileFile(28, {FolderRec(), ProfileRec(), Nightly()});
  Put(fixture);
  ASSERT_TRUE(manager.LoadData(list));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Names(2), "Nightly \u00e9t\u00e9 \u6570");
  EXPECT_TRUE(list[0]->IsFolder);

  const TProfileData& p = *list[1];
  EXPECT_EQ(p.ID, 2);
  EXPECT_EQ(p.ParentID, 1);
  EXPECT_TRUE(p.CompareMode);
  EXPECT_EQ(p.MasterDB.DatabaseName, "/db/m.fdb");
  EXPECT_EQ(p.MasterDB.ConnectionString, "cs");
  EXPECT_EQ(p.MasterDB.IdentQuote, TIdentQuoteType::iqDoubleQuote);
  EXPECT_TRUE(p.MasterDB.AllowSystemTables);
  EXPECT_EQ(p.MasterDB.ScriptFileName, "\"a.sql\"");
  EXPECT_TRUE(p.MasterDB.ExtractFromScript);
  EXPECT_EQ(p.MasterDB.BkpFileName + p.MasterDB.RstFileName, "b.gbkr.gbk");
  EXPECT_FALSE(p.optEmptyTables);
  // The fixture leaves disabling foreign keys and indexes both on, so this does not show the one
  // following from the other; DisablingIndexesDisablesForeignKeysOnRead covers that.
  EXPECT_TRUE(p.optDisableIndexes() && p.optDisableFk() && p.optDisableTriggers && p.optRecomputeIndexes);
  EXPECT_FALSE(p.optUpdateGeneratorValues);
  EXPECT_EQ(p.fnTargetScriptAfter, "ta.sql");
  EXPECT_EQ(p.CommitAfterEach, 250);
  EXPECT_FALSE(p.AllowInsertIntoSelectFrom);
  EXPECT_EQ(p.CompareObjects.ToInt(), 0x15u);
  EXPECT_TRUE(p.ExtractOnlyComparedObjects);
  EXPECT_EQ(p.IBCompareOptions().UpdateDescriptionMode, TUpdateDescriptionType::udComment);
  EXPECT_FALSE(p.IBCompareOptions().UseRECONNECT);
  EXPECT_TRUE(p.MSSQLCompareOptions().CaseSensitiveIdentifiers);
  EXPECT_FALSE(p.MySQLCompareOptions().CaseSensitiveIdentifiers);
  ASSERT_EQ(p.PumpCfg.size(), 2u);
  EXPECT_EQ(p.PumpCfg[1]->InsertSql, "insert");
  ASSERT_EQ(p.CompCfg.size(), 3u);
  EXPECT_EQ(p.CompCfg[2]->ObjType, TDbObject::dboField);
  EXPECT_EQ(p.CompCfg[2]->Fld2, "g");
  ASSERT_EQ(p.VarList.Count(), 2);
  EXPECT_EQ(p.VarList.Names(0), "Alpha") << "variables are kept by name";

  // Written back in the list's order, which is the fixture's, but for the
  // variables, which the list keeps sorted by name.
  ProfileRec sortedVars;
  // Only the variables have to be swapped by hand to get the expected bytes; everything else must
  // come back unchanged.
  std::swap(sortedVars.Vars[0], sortedVars.Vars[1]);
  const std::string expected = ProfileFile(28, {FolderRec(), sortedVars, Nightly()});
  ASSERT_TRUE(manager.SaveData(list));
  EXPECT_EQ(ReadCfgFile(File()), expected);
  // A second load and save must change nothing more, so the written form is stable.
  ASSERT_TRUE(manager.LoadData(list));
  ASSERT_TRUE(manager.SaveData(list));
  EXPECT_EQ(ReadCfgFile(File()), expected);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds passwords";
}

// Each older version: what it holds reads back, what it lacks keeps the
// documented value, and the file is rewritten at once as version 28.
TEST_F(ProfileFileTest, OlderVersionsFollowTheirRulesAndAreRewritten) {
  // Version 28 is left to the round trip above. The record always holds the same values, and only
  // those that version v can store are written.
  for (std::int32_t v = 1; v <= 27; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    ProfileRec rec;
    // Nightly stands first in the file but second in the sorted list. An ID taken from the file
    // position is thus told apart from one taken from the list index.
    Put(ProfileFile(v, {Nightly(), rec}));
    errors.clear();
    ASSERT_TRUE(manager.LoadData(list));
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The version of the file as it was read, although by now the file has already been rewritten
    // as version 28.
    EXPECT_EQ(manager.ReadVer(), v);
    ASSERT_EQ(list.Count(), 2);
    const TProfileData& p = *list[0];  // "daily" sorts first
    ASSERT_EQ(p.ProfileName, "daily");
    EXPECT_EQ(p.ID, 2) << "the position in the file";
    EXPECT_EQ(list[1]->ID, 1);
    EXPECT_EQ(p.ParentID, 0);
    EXPECT_FALSE(p.IsFolder);
    EXPECT_EQ(p.CompareMode, v >= 24);
    EXPECT_EQ(p.MasterDB.ConnectionString, v >= 14 ? "cs" : "");
    EXPECT_EQ(p.MasterDB.UserName, "SYSDBA");
    EXPECT_EQ(p.MasterDB.InternalAuthType, 1);
    EXPECT_EQ(p.MasterDB.IdentQuote, v >= 10 ? TIdentQuoteType::iqDoubleQuote : TIdentQuoteType::iqAutoQuote);
    EXPECT_EQ(p.MasterDB.AllowSystemTables, v >= 11);
    EXPECT_EQ(p.MasterDB.ExclObjsNames, v >= 21 ? "E*" : "");
    EXPECT_EQ(p.MasterDB.DbCharSet, v >= 22 ? "UTF8" : "");
    EXPECT_EQ(p.MasterDB.db_prefix, v >= 23 ? "p_" : "");
    EXPECT_EQ(p.MasterDB.ScriptFileName, v >= 26 ? "\"a.sql\"" : "");
    EXPECT_EQ(p.MasterDB.ExtractFromScript, v >= 27);
    EXPECT_EQ(p.MasterDB.BkpFileName, "");
    // The fallback is the opposite of the stored value: a version 3 file lacks the option and
    // gives true, a version 4 file holds false and gives false. The other options tested as "v <
    // n" work the same way.
    EXPECT_EQ(p.optEmptyTables, v < 4);
    EXPECT_EQ(p.optDisableIndexes(), v >= 4);
    EXPECT_EQ(p.optRecomputeIndexes, v >= 15);
    EXPECT_EQ(p.optUpdateGeneratorValues, v < 6);
    EXPECT_EQ(p.optCaseInsensitiveTblFldRef, v >= 7);
    EXPECT_EQ(p.fnMasterScriptBefore, v >= 5 ? "mb.sql" : "");
    EXPECT_EQ(p.CommitAfterEach, v >= 9 ? 250 : 1000);
    EXPECT_EQ(p.AllowInsertIntoSelectFrom, v < 12);
    // Without a stored set every kind is compared: 0x7FFFFF has its 23 lowest bits set.
    EXPECT_EQ(p.CompareObjects.ToInt(), v >= 17 ? 0x15u : 0x7FFFFFu);
    EXPECT_EQ(p.ExtractOnlyComparedObjects, v >= 17);
    EXPECT_EQ(p.IBCompareOptions().UseRECONNECT, v < 17);
    EXPECT_EQ(p.MSSQLCompareOptions().IgnoreSysName, v < 17);
    // Pump items: none before 2, all alike before 3, typed from 18 on, and
    // before that the type follows from the texts (both rules agree here).
    ASSERT_EQ(p.PumpCfg.size(), v >= 3 ? 2u : v >= 2 ? 1u : 0u);
    // In version 2 both items come back without any text, so they are equal and only one is kept,
    // hence the size of 1 above.
    if (v >= 3) {
      EXPECT_EQ(p.PumpCfg[0]->ItemType, TPumpCfgType::cfpLinkTable);
      EXPECT_EQ(p.PumpCfg[1]->ItemType, TPumpCfgType::cfpCustomSQL);
      EXPECT_EQ(p.PumpCfg[1]->InsertSql, v >= 16 ? "insert" : "");
    }
    ASSERT_EQ(p.CompCfg.size(), v >= 19 ? 3u : 0u);
    // Version 19 has no kind, and the second item's type 4 alone does not tell the object, so it
    // becomes dboUnknown.
    if (v >= 19) {
      EXPECT_EQ(p.CompCfg[1]->ObjType, v >= 20 ? TDbObject::dboView : TDbObject::dboUnknown);
    }
    EXPECT_EQ(p.VarList.Count(), v >= 8 ? 2 : 0);

    // Nothing has called SaveData: loading an older file has replaced it by itself.
    const std::string rewritten = ReadCfgFile(File());
    EXPECT_EQ(rewritten.substr(0, 4), std::string("\x1C\0\0\0", 4));
    TProfileList again;
    ASSERT_TRUE(manager.LoadData(again));
    EXPECT_EQ(TProfileManager::Encode(again), rewritten) << "loading the rewritten file reads the same values";
  }
}

TEST_F(ProfileFileTest, Version24TextIsWindows1252AndVersion12NamesToo) {
  Bytes b;
  // Written out field by field, so that each text can hold bytes above 0x7F. In version 24 the
  // profile name and the connection string are already wide, while the rest is ANSI.
  b.I32(24).I32(1).W(u"caf\u00e9").B8(true);
  for (int side = 0; side < 2; ++side) {
    // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it
    // tells the two encodings apart. The quotes 0x93 and 0x94 in the variable below do the same.
    b.A("/db/\x80.fdb").W(u"").I32(0).I32(0).I32(0).A("h\xf6st").I32(0).A("").A("us\xe9r").A("").A("").I32(1).I32(0);
    b.B8(false).A("").A("").A("").A("");
  }
  b.B8(true).B8(false).B8(false).B8(false).B8(false).B8(true).B8(false).A("").A("").A("").A("");
  b.I32(1000).B8(true).I32(0x7FFFFF).B8(false);
  b.B8(false).B8(false).I32(0);
  for (int i = 0; i < 11; ++i) b.B8(false);
  b.I32(0).I32(0).I32(1).A("n\xe4me").I32(0).A("\x93q\x94");
  Put(b.s);
  ASSERT_TRUE(manager.LoadData(list));
  const TProfileData& p = *list[0];
  EXPECT_EQ(p.ProfileName, "caf\u00e9");
  EXPECT_EQ(p.MasterDB.DatabaseName, "/db/\u20ac.fdb");
  EXPECT_EQ(p.TargetDB.HostName, "h\u00f6st");
  EXPECT_EQ(p.MasterDB.UserName, "us\u00e9r");
  EXPECT_EQ(p.VarList.Names(0), "n\u00e4me");
  EXPECT_EQ(p.VarList[0]->VarValue, "\u201cq\u201d");
  const std::string rewritten = ReadCfgFile(File());
  // The euro sign U+20AC is stored as AC 20, low byte first. The explicit length of 10 is needed
  // because the literal contains zero bytes.
  EXPECT_NE(rewritten.find(std::string("\xAC\x20.\0f\0d\0b\0", 10)), std::string::npos) << "UTF-16 after the rewrite";

  // Version 12: ANSI profile names, numbered in the order read.
  ProfileRec a, z;
  a.Name = u"zz";
  z.Name = u"aa";
  Put(ProfileFile(12, {a, z}));
  ASSERT_TRUE(manager.LoadData(list));
  EXPECT_EQ(list.Names(0), "aa");
  EXPECT_EQ(list[0]->ID, 2);
  EXPECT_EQ(list[1]->ID, 1);
}

TEST_F(ProfileFileTest, OldItemTypesAreDerivedAndDuplicatesDropped) {
  ProfileRec p;
  // Version 17 stores no item type, so the zeros here never reach the file and the type must
  // follow from which texts are filled. A second table or field without its first one means
  // unlink. Both tables and both fields filled mean a field link.
  p.Pump = {{0, "T1", "T2", "", "F2", "", ""},  // unlink field
            {0, "T1", "", "", "", "", ""},      // only a table: custom SQL
            {0, "", "T2", "", "", "", ""},      // unlink table
            {0, "T1", "T2", "F1", "F2", "", ""},
            {0, "T1", "T2", "F1", "F2", "", ""}};  // a duplicate
  // Version 19 stores the type but no kind. Type 3 reads as a field, 4 as unknown and 0 as a
  // table. The last item differs from the third only in a field name, which does not count for a
  // table link, so it is dropped as a duplicate.
  p.Comp = {{3, 0, "T", "U", "a", "b"}, {4, 0, "X", "", "", ""}, {0, 0, "T", "U", "", ""}, {0, 0, "T", "U", "x", ""}};
  Put(ProfileFile(17, {p}));
  ASSERT_TRUE(manager.LoadData(list));
  const TProfileData& r = *list[0];
  ASSERT_EQ(r.PumpCfg.size(), 4u);
  EXPECT_EQ(r.PumpCfg[0]->ItemType, TPumpCfgType::cfpUnlinkField);
  EXPECT_EQ(r.PumpCfg[1]->ItemType, TPumpCfgType::cfpCustomSQL);
  EXPECT_EQ(r.PumpCfg[2]->ItemType, TPumpCfgType::cfpUnlinkTable);
  EXPECT_EQ(r.PumpCfg[3]->ItemType, TPumpCfgType::cfpLinkField);

  Put(ProfileFile(19, {p}));
  ASSERT_TRUE(manager.LoadData(list));
  const TProfileData& c = *list[0];
  ASSERT_EQ(c.CompCfg.size(), 3u) << "two table links of the same tables are one";
  EXPECT_EQ(c.CompCfg[0]->ObjType, TDbObject::dboField);
  EXPECT_EQ(c.CompCfg[1]->ObjType, TDbObject::dboUnknown);
  EXPECT_EQ(c.CompCfg[2]->ObjType, TDbObject::dboTable);
}

TEST_F(ProfileFileTest, DisablingIndexesDisablesForeignKeysOnRead) {
  // The file is of the current version, so the rule holds for every load and not just when older
  // files are converted.
  ProfileRec p;
  p.DisIdx = true;
  p.DisFk = false;
  Put(ProfileFile(28, {p}));
  ASSERT_TRUE(manager.LoadData(list));
  EXPECT_TRUE(list[0]->optDisableIndexes());
  EXPECT_TRUE(list[0]->optDisableFk());
}

TEST_F(ProfileFileTest, NoFileAnywhereIsAnEmptyListAndNothingIsWritten) {
  // A missing file is a success with no profiles, unlike an existing file of zero bytes, which the
  // truncation test expects to be refused.
  ASSERT_TRUE(manager.LoadData(list));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ProfileFileTest, ProgramFolderFileIsRewrittenIntoTheDataFolder) {
  const std::string legacy = dir + "/program/profile.cfg";
  const std::string old = ProfileFile(27, {ProfileRec()});
  Put(old, legacy);
  // The data folder has no file, so the manager falls back to the legacy folder. The old version
  // makes it write the converted file at once, but to its own path.
  ASSERT_TRUE(manager.LoadData(list));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(ReadCfgFile(legacy), old) << "the program folder's file stays";
  EXPECT_EQ(ReadCfgFile(File()).substr(0, 4), std::string("\x1C\0\0\0", 4));
}

TEST_F(ProfileFileTest, NewerVersionIsRefusedAndLeftUntouched) {
  // Only the low byte of the version changes, from 28 to 29. The rest is a valid file, so nothing
  // but the version can be the reason for the refusal.
  const std::string newer = ProfileFile(28, {ProfileRec()}).replace(0, 1, "\x1D");
  Put(newer);
  EXPECT_FALSE(manager.LoadData(list));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unknown version for file: " + File());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ReadCfgFile(File()), newer);
  // The list is given a profile so that the save has something to write. After a newer file was
  // refused, saving must fail, whereas after a damaged one it goes ahead.
  list.Add(std::make_unique<TProfileData>());
  EXPECT_FALSE(manager.SaveData(list)) << "a later save must not replace the newer file";
  EXPECT_EQ(ReadCfgFile(File()), newer);
}

TEST_F(ProfileFileTest, EveryTruncationIsReportedAndNothingIsHalfLoaded) {
  const std::string full = ProfileFile(28, {FolderRec(), ProfileRec(), Nightly()});
  // Every possible cut, from no bytes at all to one byte short, must throw. None may pass as a
  // shorter valid file.
  for (std::size_t len = 0; len < full.size(); ++len) {
    TProfileList read;
    EXPECT_THROW(TProfileManager::Decode(std::string_view(full).substr(0, len), read), ECfgFileError) << len;
  }
  // Through the file, a cut in every part of the records.
  for (std::size_t len = 0; len < full.size(); len += 37) {
    Put(full.substr(0, len));
    errors.clear();
    EXPECT_FALSE(manager.LoadData(list)) << len;
    EXPECT_EQ(errors.size(), 1u) << len;
    EXPECT_EQ(list.Count(), 0) << len;
  }
  // A save keeps the damaged file beside the new one.
  const std::string damaged = full.substr(0, full.size() - 1);
  Put(damaged);
  EXPECT_FALSE(manager.LoadData(list));
  // Saving succeeds although the load failed, so the unreadable bytes have to survive under the
  // other name.
  ASSERT_TRUE(manager.SaveData(list));
  EXPECT_EQ(ReadCfgFile(File() + ".damaged"), damaged);
}

TEST_F(ProfileFileTest, ImpossibleCountsLengthsAndValuesAreReported) {
  ProfileRec badKind;
  badKind.Comp = {{0, 200, "A", "B", "", ""}};
  ProfileRec badQuote;
  badQuote.Master.Quote = 9;
  // The first two announce far more records, or a far longer string, than bytes follow. Further on
  // come a negative version, an unknown kind 200, a quote type of 9, and a complete file with one
  // byte too many, since leftover bytes count as damage too.
  for (const std::string& bytes : {Bytes().I32(28).I32(0x7FFFFFFF).s, Bytes().I32(28).I32(1).I32(1).I32(0).B8(false).I32(0x40000000).s,
                                   Bytes().I32(2).I32(1).A("x").s + std::string(200, '\0'),
                                   Bytes().I32(-3).s, ProfileFile(28, {badKind}), ProfileFile(28, {badQuote}),
                                   ProfileFile(28, {ProfileRec()}) + "z"}) {
    Put(bytes);
    errors.clear();
    EXPECT_FALSE(manager.LoadData(list));
    ASSERT_EQ(errors.size(), 1u);
    // A negative version belongs here as well: it is reported as damage and not as an unknown
    // version, the message kept for newer files.
    EXPECT_NE(errors[0].find("is damaged at byte"), std::string::npos) << errors[0];
  }
}
