// The alias file: every version's layout and fill rules, the folder tree,
// byte-exact saving, and damaged, truncated and newer files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "CfgFixture.h"
#include "ProcessTempDir.h"
#include "vxCfgStream.h"
#include "vxDbAliasMngr.h"

using namespace qor;
using namespace cfgfixture;

namespace {

// One record's values; the writer leaves out what a version lacks.
struct AliasRec {
  // RecType is 0 for an alias and 1 for a folder; ParentID 0 means the top level.
  std::int32_t ID = 0, ParentID = 0, RecType = 0;
  std::string DatabaseName = "db";
  std::u16string Alias = u"alias";
  std::string ConnectionString, RoleName, UserName = "SYSDBA", Password = "masterkey";
  std::string Bkp = "a.gbk", Rst = "r.gbk";
  std::int32_t Type = 0, ProtocolWord = 0, Port = 0;
  std::string Host, ClientLibrary;
  std::int32_t ServerVersion = 0, AllowSystemTables = 0;
  std::string Incl, Excl, CharSet, Prefix;
  std::string Script;
  std::int32_t FromScript = 0;
};

// Writes the fields in file order, each behind the first version that has it, so the order of
// these lines is the file layout. A version 5 record, for example, has no IDs, connection string
// or client library, and ends with type, protocol, port and host. Text is ANSI up to version 13
// and UTF-16 after it.
void Record(Bytes& b, std::int32_t v, const AliasRec& r) {
  const bool ansi = v <= 13;
  if (v >= 10) b.I32(r.ID).I32(r.ParentID).I32(r.RecType);
  b.S(ansi, r.DatabaseName);
  // The alias name was wide from version 9 on, so versions 9 to 13 mix wide names with ANSI
  // fields. The narrowing below takes one character at a time and suits only names within one
  // byte.
  if (v >= 9) b.W(r.Alias);
  else b.A(std::string(r.Alias.begin(), r.Alias.end()));
  // Each byte is widened by itself, which is right for ASCII connection strings only.
  if (v >= 9) b.W(std::u16string(r.ConnectionString.begin(), r.ConnectionString.end()));
  if (v >= 4) b.S(ansi, r.RoleName);
  b.S(ansi, r.UserName).S(ansi, r.Password);
  if (v >= 2) b.S(ansi, r.Bkp);
  if (v >= 3) b.S(ansi, r.Rst);
  if (v >= 5) b.I32(r.Type).I32(r.ProtocolWord).I32(r.Port).S(ansi, r.Host);
  if (v >= 6) b.S(ansi, r.ClientLibrary);
  if (v >= 7) b.I32(r.ServerVersion);
  if (v >= 8) b.I32(r.AllowSystemTables);
  if (v >= 11) b.S(ansi, r.Incl).S(ansi, r.Excl);
  if (v >= 12) b.S(ansi, r.CharSet);
  if (v >= 13) b.S(ansi, r.Prefix);
  if (v >= 15) b.S(false, r.Script).I32(r.FromScript);
}

// The header is the version and the record count, followed by the records in the order given. The
// count comes from the list, so tests that need a false count build their bytes by hand.
std::string AliasFile(std::int32_t v, const std::vector<AliasRec>& recs) {
  Bytes b;
  b.I32(v).I32(static_cast<std::int32_t>(recs.size()));
  for (const AliasRec& r : recs) Record(b, v, r);
  return b.s;
}

// A folder is stored with the same fields as an alias, so the text defaults of AliasRec have to be
// emptied here.
AliasRec Folder(std::int32_t id, std::int32_t parent, std::u16string name) {
  AliasRec r;
  r.ID = id;
  r.ParentID = parent;
  r.RecType = 1;
  r.Alias = std::move(name);
  r.DatabaseName = r.UserName = r.Password = r.Bkp = r.Rst = "";
  return r;
}

// The ID goes into the path, so ID 4 gives /data/db4.fdb and records can be told apart. Server
// version 11 reads back as Firebird 3.0 for this database type.
AliasRec Alias(std::int32_t id, std::int32_t parent, std::u16string name) {
  AliasRec r;
  r.ID = id;
  r.ParentID = parent;
  r.Alias = std::move(name);
  r.DatabaseName = "/data/db" + std::to_string(id) + ".fdb";
  r.ProtocolWord = 1;  // TCP/IP, server login
  r.Host = "localhost";
  r.Port = 3050;
  r.ClientLibrary = "libfbclient.so.2";
  r.ServerVersion = 11;
  r.CharSet = "UTF8";
  return r;
}

// The aliases of the tree fixture: folders three deep, an alias in each
// level, an alias of another type with Windows authentication, an orphan.
AliasRec Prod() { return Folder(1, 0, u"Prod"); }
AliasRec Europe() { return Folder(2, 1, u"Europe"); }
AliasRec Zurich() { return Folder(3, 2, u"Z\u00fcrich"); }
// Sits at the end of the chain 4 in 3 in 2 in 1 and fills the optional fields, including a line
// break inside a filter and a name outside the ANSI range.
AliasRec Deep() {
  AliasRec r = Alias(4, 3, u"orders \u6570\u636e");
  r.Password = "pass";
  r.Incl = "ORD*\r\nINV*";
  r.Excl = "TMP*";
  r.Prefix = "x_";
  r.RoleName = "RDB$ADMIN";
  r.Script = "\"/sql/orders.sql\" \"/sql/more*.sql\"";
  r.FromScript = 1;
  return r;
}
AliasRec Berlin() {
  AliasRec r = Alias(7, 2, u"berlin");
  r.Type = 4;              // MS SQL Server
  // 257 is 256 + 1: the 1 reads back as TCP/IP and the added 256 as Windows authentication.
  r.ProtocolWord = 257;    // TCP/IP with Windows authentication
  r.ServerVersion = 6;
  r.ConnectionString = "Provider=SQLOLEDB;Data Source=srv";
  r.ClientLibrary = "";
  r.AllowSystemTables = 1;
  return r;
}
AliasRec Alpha() { return Alias(5, 0, u"alpha"); }
// The parent is a parameter because the same record is read with the unknown folder 99 and
// expected back with 0.
AliasRec Lost(std::int32_t parent) { return Alias(6, parent, u"lost"); }

class AliasFileTest : public ::testing::Test {
 protected:
  // Only sets paths and collects errors; no data folder is made here, so a test can start without
  // one.
  void SetUp() override {
    manager.SetCfgFileName(dir + "/data/Vantrel.cfg");
    manager.SetLegacyFolder(dir + "/program");
    manager.OnErrorMessage = [this](const std::string& m) { errors.push_back(m); };
  }
  std::string File() const { return manager.CfgFileName(); }
  // Creating a directory that already exists is no error, so loops can call this again and replace
  // the file each time.
  void Put(const std::string& bytes) {
    std::filesystem::create_directories(dir + "/data");
    WriteFile(File(), bytes);
  }
  // The tree as "name(parent name)" lines in tree order.
  static std::string Shape(const TAliasTree& t) {
    // Prod holding Europe gives "Prod;Europe<Prod;"; a top-level node has no "<" part.
    std::string out;
    for (const TAliasNode* n : t.Nodes()) {
      out += n->Data().Caption;
      if (n->Parent()) out += "<" + n->Parent()->Data().Caption;
      out += ";";
    }
    return out;
  }

  testutil::TempDir tmp{"sorvane-cfg"};
  const std::string dir = tmp.Str();
  TDbManager manager;
  TAliasTree tree;
  std::vector<std::string> errors;
};

}  // namespace

TEST_F(AliasFileTest, TreeFixtureLoadsIntoItsFoldersAndIsWrittenBackByteForByte) {
  // Out of order, with an orphan whose folder 99 does not exist.
  Put(AliasFile(15, {Deep(), Berlin(), Zurich(), Lost(99), Europe(), Alpha(), Prod()}));
  // Deep comes first in the file and its folders later, so linking cannot rely on a parent being
  // read before its children.
  ASSERT_TRUE(manager.LoadAliases(tree));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Shape(tree),
            "Prod;Europe<Prod;Z\u00fcrich<Europe;orders \u6570\u636e<Z\u00fcrich;berlin<Europe;alpha;lost;");
  // The orphan ends up last at the top level, and its stored parent is reset from 99 to 0, so the
  // next save no longer names the unknown folder.
  const TAliasNode* lost = tree.TopLevel().back().get();
  EXPECT_EQ(lost->Data().DbData().ParentID, 0);
  EXPECT_EQ(lost->Data().ParentValue, 0);

  // Saved in tree order; the orphan now says it is at the top level.
  ASSERT_TRUE(manager.SaveAliases(tree));
  // The same records with each folder ahead of its content. Only their order and the orphan's
  // parent differ from the input.
  const std::string expected = AliasFile(15, {Prod(), Europe(), Zurich(), Deep(), Berlin(), Alpha(), Lost(0)});
  EXPECT_EQ(ReadCfgFile(File()), expected);

  // That file reads into the same tree and is written back unchanged.
  TAliasTree again;
  // A second load and save must change nothing: once in tree order, the file is stable.
  ASSERT_TRUE(manager.LoadAliases(again));
  EXPECT_EQ(Shape(again), Shape(tree));
  ASSERT_TRUE(manager.SaveAliases(again));
  EXPECT_EQ(ReadCfgFile(File()), expected);

  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // The mask keeps the permission bits alone; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds passwords";
}

TEST_F(AliasFileTest, CurrentRecordReadsEveryField) {
  Put(AliasFile(15, {Deep(), Berlin(), Zurich(), Europe(), Prod()}));
  ASSERT_TRUE(manager.LoadAliases(tree));
  std::map<std::string, const TDatabaseData*> by;
  // The pointers lead into the tree and hold only while it is not reloaded. The captions must be
  // unique here, as a repeated one would replace the earlier entry.
  for (const TAliasNode* n : tree.Nodes()) by[n->Data().Caption] = &n->Data().DbData();
  const TDatabaseData& d = *by.at("orders \u6570\u636e");
  EXPECT_EQ(d.ID, 4);
  EXPECT_EQ(d.DatabaseName, "/data/db4.fdb");
  EXPECT_EQ(d.RoleName, "RDB$ADMIN");
  EXPECT_EQ(d.UserName, "SYSDBA");
  EXPECT_EQ(d.Password, "pass");
  EXPECT_EQ(d.Protocol(), TQORProtocol::ptTCP);
  EXPECT_FALSE(d.WinAuth());
  EXPECT_EQ(d.Port, 3050);
  EXPECT_EQ(d.HostName, "localhost");
  EXPECT_EQ(d.ClientLibrary, "libfbclient.so.2");
  EXPECT_EQ(d.IBVersion(), TIBSQLServerVersionType::st_Firebird_30);
  EXPECT_EQ(d.InclObjsNames, "ORD*\r\nINV*");
  EXPECT_EQ(d.ExclObjsNames, "TMP*");
  EXPECT_EQ(d.DbCharSet, "UTF8");
  EXPECT_EQ(d.db_prefix, "x_");
  // AliasRec has no field for the quote type, so this is what an alias has without a stored value.
  EXPECT_EQ(d.IdentQuote, TIdentQuoteType::iqAutoQuote);
  EXPECT_EQ(d.ScriptFileName, "\"/sql/orders.sql\" \"/sql/more*.sql\"");
  EXPECT_TRUE(d.ExtractFromScript);

  const TDatabaseData& ms = *by.at("berlin");
  EXPECT_EQ(ms.DatabaseType(), TDatabaseType::dbMSSQL);
  EXPECT_TRUE(ms.WinAuth());
  EXPECT_EQ(ms.Protocol(), TQORProtocol::ptTCP);
  // The version number is read in the light of the database type: 6 means SQL Server 2017 here,
  // while 11 meant Firebird 3.0 above.
  EXPECT_EQ(ms.MSSQLVersion(), TMSSQLServerVersionType::st_MSSQL2017);
  EXPECT_EQ(ms.ConnectionString, "Provider=SQLOLEDB;Data Source=srv");
  EXPECT_TRUE(ms.AllowSystemTables);
  EXPECT_TRUE(by.at("Prod")->IsFolder());
}

// Each older version: what it holds reads back, what it lacks gets the
// documented value, and the next save writes version 15.
TEST_F(AliasFileTest, OlderVersionsFillWhatTheyLackAndSaveAsCurrent) {
  // The tree and the file are reused: each round overwrites the version 15 file that the round
  // before saved, and loading replaces the old nodes.
  for (std::int32_t v = 1; v <= 14; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    AliasRec first = Alias(40, 0, u"first");
    // The host prefix and the upper-case extension matter for versions without a backup name:
    // "srv:" is dropped and FDB replaced, which gives C:\db\Main.gbk.
    first.DatabaseName = "srv:C:\\db\\Main.FDB";
    first.ProtocolWord = 2;  // named pipe, server login
    first.RoleName = "R";
    first.ConnectionString = "cs";
    first.Incl = "A*";
    first.Excl = "B*";
    first.Prefix = "p_";
    // The parent is itself an alias and not a folder; from version 10 on the link is still
    // expected to hold.
    AliasRec second = Alias(41, 40, u"second");  // a folder link only from version 10
    second.Type = 2;                             // MySQL
    Put(AliasFile(v, {first, second}));
    errors.clear();
    ASSERT_TRUE(manager.LoadAliases(tree));
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(tree.Count(), 2u);
    const TAliasNode* a = nullptr;
    const TAliasNode* b = nullptr;
    // The conditional yields a variable, not a value, so the node is assigned to a or to b
    // depending on its caption.
    for (const TAliasNode* n : tree.Nodes()) (n->Data().Caption == "first" ? a : b) = n;
    ASSERT_TRUE(a && b);
    const TDatabaseData& d = a->Data().DbData();
    const TDatabaseData& m = b->Data().DbData();
    EXPECT_EQ(d.DatabaseName, "srv:C:\\db\\Main.FDB");
    // Files before version 10 hold no IDs, so records are numbered from 1 in file order and all
    // lie at the top level.
    EXPECT_EQ(d.ID, v >= 10 ? 40 : 1);
    EXPECT_EQ(m.ID, v >= 10 ? 41 : 2);
    EXPECT_EQ(m.ParentID, v >= 10 ? 40 : 0);
    EXPECT_EQ(b->Parent() == a, v >= 10);
    EXPECT_EQ(d.ConnectionString, v >= 9 ? "cs" : "");
    EXPECT_EQ(d.RoleName, v >= 4 ? "R" : "");
    EXPECT_EQ(d.BkpFileName, v >= 2 ? "a.gbk" : "C:\\db\\Main.gbk");
    // The restore name falls back in two steps: version 2 takes over the stored backup name, and
    // version 1, having neither, uses the name derived from the database.
    EXPECT_EQ(d.RstFileName, v >= 3 ? "r.gbk" : v >= 2 ? "a.gbk" : "C:\\db\\Main.gbk");
    EXPECT_EQ(m.DatabaseType(), v >= 5 ? TDatabaseType::dbMySQL : TDatabaseType::dbInterBase);
    EXPECT_EQ(d.Protocol(), v >= 5 ? TQORProtocol::ptNamedPipe : TQORProtocol::ptLocal);
    // Without a protocol word, before version 5, an alias counts as local with Windows
    // authentication.
    EXPECT_EQ(d.WinAuth(), v < 5);
    EXPECT_EQ(d.Port, v >= 5 ? 3050 : 0);
    EXPECT_EQ(d.ClientLibrary, v >= 6 ? "libfbclient.so.2" : "gds32.dll");
    // Before version 5 the type is unknown too, so the MySQL alias is taken for InterBase and gets
    // its library. Version 5 knows the type but has no library field, hence the empty name.
    EXPECT_EQ(m.ClientLibrary, v >= 6 ? "libfbclient.so.2" : v >= 5 ? "" : "gds32.dll");
    EXPECT_EQ(d.InternalServerVersion, v >= 7 ? 11 : 10);
    // The filled-in version depends on the type as well: 10 for InterBase, but 2 for MySQL in
    // versions 5 and 6, where the type is known and the version is not.
    EXPECT_EQ(m.InternalServerVersion, v >= 7 ? 11 : v >= 5 ? 2 : 10);
    EXPECT_EQ(d.InclObjsNames, v >= 11 ? "A*" : "");
    EXPECT_EQ(d.DbCharSet, v >= 12 ? "UTF8" : "");
    EXPECT_EQ(d.db_prefix, v >= 13 ? "p_" : "");
    // Before version 15 an alias kept no script files: it reads its database.
    EXPECT_TRUE(d.ScriptFileName.empty());
    EXPECT_FALSE(d.ExtractFromScript);

    ASSERT_TRUE(manager.SaveAliases(tree));
    const std::string saved = ReadCfgFile(File());
    // Version 15 as a little-endian 32-bit number. The length is passed because the literal
    // contains zero bytes, at which a plain conversion would stop.
    EXPECT_EQ(saved.substr(0, 4), std::string("\x0F\0\0\0", 4));
    TAliasTree again;
    ASSERT_TRUE(manager.LoadAliases(again));
    EXPECT_EQ(manager.Encode(again), saved);
  }
}

TEST_F(AliasFileTest, Version13TextIsWindows1252AndIsSavedAsUtf16) {
  Bytes b;
  b.I32(13).I32(1).I32(1).I32(0).I32(0);
  // The escapes are single Windows-1252 bytes. 0x80 is the telling one: it is the euro sign there
  // but a control character in Latin-1, so reading the text as Latin-1 would fail.
  b.A("/db/caf\xe9.fdb").W(u"caf\u00e9").W(u"").A("").A("\x80uro").A("pw").A("").A("");
  b.I32(0).I32(1).I32(0).A("h\xf6st").A("").I32(10).I32(0).A("").A("").A("").A("");
  Put(b.s);
  ASSERT_TRUE(manager.LoadAliases(tree));
  const TDatabaseData& d = tree.TopLevel().front()->Data().DbData();
  EXPECT_EQ(d.DatabaseName, "/db/caf\u00e9.fdb");
  EXPECT_EQ(d.UserName, "\u20acuro");
  EXPECT_EQ(d.HostName, "h\u00f6st");
  ASSERT_TRUE(manager.SaveAliases(tree));
  const std::string saved = ReadCfgFile(File());
  // U+20AC is stored low byte first as AC 20, and each following letter takes two bytes, which
  // makes eight in all.
  EXPECT_NE(saved.find(std::string("\xAC\x20u\0r\0o\0", 8)), std::string::npos) << "the euro sign in UTF-16";
}

TEST_F(AliasFileTest, MissingFileIsAnEmptyTreeAndLegacyFileIsMovedIn) {
  // A missing file is a normal first start and returns true, unlike an empty file, which is
  // reported as damaged.
  ASSERT_TRUE(manager.LoadAliases(tree));
  EXPECT_TRUE(tree.Empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/data")) << "the loader creates the data folder";

  // The data folder still has no alias file at this point, which is what lets the one in the
  // program folder be taken over; afterwards it must exist in the new place only.
  std::filesystem::create_directories(dir + "/program");
  WriteFile(dir + "/program/Vantrel.cfg", AliasFile(14, {Alpha()}));
  ASSERT_TRUE(manager.LoadAliases(tree));
  EXPECT_EQ(tree.Count(), 1u);
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_FALSE(std::filesystem::exists(dir + "/program/Vantrel.cfg"));
}

TEST_F(AliasFileTest, NewerVersionIsReportedAndNeverOverwritten) {
  // Record writes the version 15 layout here too, so nothing but the version number sets this file
  // apart.
  const std::string newer = AliasFile(16, {Alpha()});
  Put(newer);
  EXPECT_FALSE(manager.LoadAliases(tree));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unknown version for file: " + File());
  EXPECT_TRUE(tree.Empty());
  // The added node gives the save something to write, so the refusal cannot come from an empty
  // tree.
  tree.Add(std::make_unique<TDBInfo_Data>());
  EXPECT_FALSE(manager.SaveAliases(tree));
  EXPECT_EQ(ReadCfgFile(File()), newer);
}

// Every cut of the fixture is reported and leaves the tree empty; a save
// afterwards keeps the damaged file beside the new one.
TEST_F(AliasFileTest, EveryTruncationIsReportedAndNothingIsHalfLoaded) {
  const std::string full = AliasFile(15, {Deep(), Berlin(), Zurich(), Lost(99), Europe(), Alpha(), Prod()});
  // Decode is tried on each proper prefix, from no bytes at all to one byte short, and has to
  // throw instead of returning the records read so far.
  for (std::size_t len = 0; len < full.size(); ++len)
    EXPECT_THROW(TDbManager::Decode(std::string_view(full).substr(0, len)), ECfgFileError) << len;
  // Through the file, a cut in every part of the records.
  for (std::size_t len = 0; len < full.size(); len += 37) {
    // The file path turns the exception into a false result, exactly one message and an empty
    // tree, even though the same tree object is used for each cut.
    Put(full.substr(0, len));
    errors.clear();
    EXPECT_FALSE(manager.LoadAliases(tree)) << len;
    EXPECT_EQ(errors.size(), 1u) << len;
    EXPECT_TRUE(tree.Empty()) << len;
  }
  // One missing byte is enough to count as damaged. Saving still succeeds, and the old bytes must
  // survive unchanged under the added suffix.
  const std::string damaged = full.substr(0, full.size() - 1);
  Put(damaged);
  EXPECT_FALSE(manager.LoadAliases(tree));
  ASSERT_TRUE(manager.SaveAliases(tree));
  EXPECT_EQ(ReadCfgFile(File() + ".damaged"), damaged);
}

TEST_F(AliasFileTest, ImpossibleLengthsAndCountsAreReportedWithoutAllocating) {
  // In order: a huge record count, a negative one, a huge text length, a negative one, version 0,
  // and bytes left over after the last record. The 80 filler bytes put data behind the bad
  // lengths. Version 0 counts as damage, not as an unknown version.
  for (const std::string& bytes : {Bytes().I32(14).I32(0x7FFFFFFF).s,
                                   Bytes().I32(14).I32(-1).s,
                                   Bytes().I32(14).I32(1).I32(1).I32(0).I32(0).I32(0x7FFFFFFF).s + std::string(80, 'x'),
                                   Bytes().I32(14).I32(1).I32(1).I32(0).I32(0).I32(-5).s + std::string(80, 'x'),
                                   Bytes().I32(0).I32(0).s,
                                   AliasFile(14, {Alpha()}) + "extra"}) {
    Put(bytes);
    errors.clear();
    EXPECT_FALSE(manager.LoadAliases(tree));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is damaged at byte"), std::string::npos) << errors[0];
  }
}

TEST(AliasTree, LinkingCutsParentCyclesAndKeepsLinkedNodes) {
  TAliasTree t;
  // Adds a folder without placing it: the parent is only a number until LinkAliasTree runs, so b
  // can be named before it exists.
  auto add = [&](std::int32_t id, std::int32_t parent, const char* name) {
    auto d = std::make_unique<TDBInfo_Data>();
    d->DbData().ID = id;
    d->DbData().ParentID = parent;
    d->DbData().RecType = 1;
    d->DbData().DatabaseAlias = d->Caption = name;
    return t.Add(std::move(d));
  };
  add(1, 2, "a");  // a and b name each other
  add(2, 1, "b");
  add(3, 3, "self");
  add(4, 2, "c");
  LinkAliasTree(t);
  std::string shape;
  for (const TAliasNode* n : t.Nodes())
    shape += n->Data().Caption + (n->Parent() ? "<" + n->Parent()->Data().Caption : "") + ";";
  // a comes first and its link to b is the one cut; b then hangs under a, and c under b. A folder
  // naming itself goes to the top level.
  EXPECT_EQ(shape, "a;b<a;c<b;self;");
  EXPECT_EQ(t.Nodes()[0]->Data().DbData().ParentID, 0);
  EXPECT_EQ(t.Nodes().back()->Data().DbData().ParentID, 0);

  // A node edited into another folder moves; the linked ones stay.
  TAliasNode* self = t.Nodes().back();
  // Linked has to be cleared with the change, as nodes already linked are left where they are. The
  // moved node lands behind c, the child b already had.
  self->Data().DbData().ParentID = 2;
  self->Data().DbData().Linked = false;
  LinkAliasTree(t);
  shape.clear();
  for (const TAliasNode* n : t.Nodes())
    shape += n->Data().Caption + (n->Parent() ? "<" + n->Parent()->Data().Caption : "") + ";";
  EXPECT_EQ(shape, "a;b<a;c<b;self<b;");
}

TEST(AliasTree, SortPutsFoldersFirstThenNamesAndFindAliasIsExact) {
  TAliasTree t;
  // The three spellings of alpha test the tie rule. Alpha is added before alpha but is expected
  // after it, so names equal but for case do not simply keep the order they were added in.
  for (auto [name, folder] : std::vector<std::pair<const char*, bool>>{
           {"beta", false}, {"Zeta", true}, {"Alpha", false}, {"alpha", false}, {"ALPHA", true}}) {
    auto d = std::make_unique<TDBInfo_Data>();
    d->DbData().DatabaseAlias = d->Caption = name;
    d->DbData().SetIsFolder(folder);
    t.Add(std::move(d));
  }
  t.Sort();
  std::string order;
  for (const TAliasNode* n : t.Nodes()) order += n->Data().Caption + ";";
  EXPECT_EQ(order, "ALPHA;Zeta;alpha;Alpha;beta;");

  // The case must match, and a failed search leaves Focused as it was, here null.
  EXPECT_FALSE(FindAlias(t, "BETA"));
  EXPECT_EQ(t.Focused, nullptr);
  EXPECT_FALSE(FindAlias(t, "Zeta")) << "folders never match";
  // alpha stands before Alpha in the sorted tree, so a search that ignored case would stop at the
  // wrong node.
  ASSERT_TRUE(FindAlias(t, "Alpha"));
  EXPECT_EQ(t.Focused->Data().Caption, "Alpha");
}

TEST(AliasData, DatabaseNameAndCaption) {
  // For InterBase the protocol chooses how host and path are joined: 1 gives srv:path, with /port
  // added unless the port is 0, 2 gives \\srv\path and 3 gives srv@path. Protocol 0 or an empty
  // host leaves the path alone. MySQL shows only the database, and Oracle falls back to the host
  // when the database name is empty.
  struct Case {
    TDatabaseType type;
    int protocol;
    const char* host;
    int port;
    const char* db;
    const char* user;
    const char* name;
    const char* caption;
  } cases[] = {
      {TDatabaseType::dbInterBase, 1, "srv", 3051, "/db/a.fdb", "", "srv/3051:/db/a.fdb", "srv/3051:/db/a.fdb"},
      {TDatabaseType::dbInterBase, 1, "srv", 0, "/db/a.fdb", "", "srv:/db/a.fdb", "srv:/db/a.fdb"},
      {TDatabaseType::dbInterBase, 3, "srv", 0, "a", "", "srv@a", "srv@a"},
      {TDatabaseType::dbInterBase, 2, "srv", 0, "a", "", "\\\\srv\\a", "\\\\srv\\a"},
      {TDatabaseType::dbInterBase, 1, "", 3050, "/db/a.fdb", "", "/db/a.fdb", "/db/a.fdb"},
      {TDatabaseType::dbInterBase, 0, "srv", 3050, "/db/a.fdb", "", "/db/a.fdb", "/db/a.fdb"},
      {TDatabaseType::dbMySQL, 1, "srv", 3306, "shop", "", "shop", "shop"},
      {TDatabaseType::dbOracle, 1, "orcl", 0, "", "scott", "orcl", "scott/*****@orcl"},
      {TDatabaseType::dbOracle, 1, "orcl", 0, "HR", "system", "HR", "system/*****@HR"},
  };
  for (const Case& c : cases) {
    TDBInfo_Data d;
    d.DbData().SetDatabaseType(c.type);
    d.DbData().InternalProtocol = c.protocol;
    d.DbData().HostName = c.host;
    d.DbData().Port = c.port;
    d.DbData().DatabaseName = c.db;
    d.DbData().UserName = c.user;
    // Set in each case, so a caption that showed the password instead of the five stars would fail
    // the comparison.
    d.DbData().Password = "secret";
    EXPECT_EQ(d.Database_Name(), c.name);
    EXPECT_EQ(d.Db_Caption(), c.caption);
  }
}
