// The settings store over an INI file and the settings object's values,
// defaults and encodings.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProcessTempDir.h"
#include "vxConfig.h"
#include "vxSettingsIni.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir + "/sub/Sorvane.ini";
  }
  std::string Read() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  testutil::TempDir tmp{"sorvane-settings"};
  const std::string dir = tmp.Str();
  std::string file;
};

}  // namespace

TEST_F(SettingsFile, MissingFileGivesDefaultsAndWritingCreatesIt) {
  TIniSettings ini(file);
  EXPECT_EQ(ini.ReadString("DataBase", "UpdateScript", "Result.SQL"), "Result.SQL");
  EXPECT_EQ(ini.ReadInteger("Database", "DatabaseTypeT", 0), 0);
  EXPECT_TRUE(ini.ReadBool("Common", "FullLog", true));
  // Nothing changed: nothing is written.
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_FALSE(fs::exists(file));

  ini.WriteString("DataBase", "UpdateScript", "/tmp/r.sql");
  ini.WriteInteger("Database", "DatabaseTypeM", 5);
  ini.WriteBool("Common", "FullLog", false);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Read(), "[DataBase]\nUpdateScript=/tmp/r.sql\nDatabaseTypeM=5\n[Common]\nFullLog=0\n");
}

TEST_F(SettingsFile, SectionsAndNamesIgnoreCaseAndUnknownLinesStay) {
  fs::create_directories(dir + "/sub");
  std::ofstream(file) << "; kept comment\n[Database]\r\nDatabaseTypeM = 3\r\nnot a value\r\n[Compare]\nRepeatCount=x7\n";
  TIniSettings ini(file);
  EXPECT_EQ(ini.ReadInteger("DATABASE", "databasetypem", 0), 3);
  // A value that is no number gives the default.
  EXPECT_EQ(ini.ReadInteger("Compare", "RepeatCount", 3), 3);
  ini.WriteInteger("DataBase", "DatabaseTypeM", 4);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Read(), "; kept comment\n[Database]\nDatabaseTypeM=4\nnot a value\n[Compare]\nRepeatCount=x7\n");
  // A value stays on its line.
  ini.WriteString("Common", "CurrentProfile", "a\r\nb");
  EXPECT_EQ(ini.ReadString("Common", "CurrentProfile", ""), "a  b");
}

// The window writes "[DataBase]", the README tells of "[Database]": a file
// holding both reads the keys of each, whichever comes first.
TEST_F(SettingsFile, SectionsOfOneNameInTwoCasesAreOneSection) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"window's first", "[DataBase]\nUpdateScript=/r.sql\n[Common]\nx=1\n[Database]\nDatabaseTypeM=5\n"
                                                "DatabaseTypeT=5\n"},
                        Case{"README's first", "[Database]\nDatabaseTypeM=5\nDatabaseTypeT=5\n[DATABASE]\nUpdateScript=/r.sql\n"}}) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir + "/sub");
    std::ofstream(file, std::ios::trunc) << c.text;
    TIniSettings ini(file);
    EXPECT_EQ(ini.ReadInteger("Database", "DatabaseTypeM", 0), 5);
    EXPECT_EQ(ini.ReadInteger("DataBase", "DATABASETYPET", 0), 5);
    EXPECT_EQ(ini.ReadString("database", "UpdateScript", ""), "/r.sql");
  }
}

// Two runs of the program hold the file at once (the window open, a batch
// run stores its inputs): each write keeps what the other wrote meanwhile
// and puts in only the values its own store changed.
TEST_F(SettingsFile, AWriteKeepsWhatAnotherRunWroteMeanwhile) {
  fs::create_directories(dir + "/sub");
  std::ofstream(file) << "[DataBase]\nMasterAlias=Prod\nTargetAlias=Test\nUpdateScript=/tmp/a.sql\n";
  TIniSettings window(file);
  TIniSettings batch(file);
  batch.WriteString("DataBase", "MasterAlias", "Stage");
  batch.WriteString("DataBase", "UpdateScript", "/tmp/batch.sql");
  ASSERT_TRUE(batch.UpdateFile());
  // The window writes again the value it read (no change) and a new one.
  window.WriteString("DataBase", "MasterAlias", "Prod");
  window.WriteString("DataBase", "TargetAlias", "Live");
  window.WriteInteger("Common", "LogDate", 0);
  ASSERT_TRUE(window.UpdateFile());
  EXPECT_EQ(Read(),
            "[DataBase]\nMasterAlias=Stage\nTargetAlias=Live\nUpdateScript=/tmp/batch.sql\n[Common]\nLogDate=0\n");
  // The window's store now reads the file as written.
  EXPECT_EQ(window.ReadString("DataBase", "UpdateScript", ""), "/tmp/batch.sql");
  // Written once, a change is not written again over a later one.
  batch.WriteString("DataBase", "TargetAlias", "Old");
  ASSERT_TRUE(batch.UpdateFile());
  window.WriteInteger("Common", "LogDate", 0);
  ASSERT_TRUE(window.UpdateFile());
  EXPECT_EQ(TIniSettings(file).ReadString("DataBase", "TargetAlias", ""), "Old");
}

TEST_F(SettingsFile, ConfigDefaultsSaveAndEncodings) {
  TIniSettings ini(file);
  tqorConfig config(&ini);
  EXPECT_TRUE(config.ShowDbTree);
  EXPECT_TRUE(config.ShowMetadata);
  EXPECT_TRUE(config.RepeatCompareUpdate);
  EXPECT_EQ(config.RepeatCmpUpdCount, 3);
  EXPECT_EQ(config.EncodeIdx, 0);

  config.ShowMetadata = false;
  config.RepeatCmpUpdCount = 0;
  config.EncodeIdx = 4;
  config.SaveOptions();
  TIniSettings reread(file);
  tqorConfig loaded(&reread);
  EXPECT_FALSE(loaded.ShowMetadata);
  EXPECT_EQ(loaded.RepeatCmpUpdCount, 0);
  EXPECT_EQ(loaded.Encode(), TqorEncode::encUTF8);
  EXPECT_EQ(reread.ReadInteger("Common", "Encode", -1), 4);

  for (int bad : {-1, 6, 99}) {
    loaded.EncodeIdx = bad;
    EXPECT_EQ(loaded.Encode(), TqorEncode::encDefault) << bad;
  }
}

// The seconds a connect waits for a server: 30 unless set, a value below
// one second reads as the default.
TEST_F(SettingsFile, ConnectTimeout) {
  const struct {
    const char* ini;
    std::int32_t seconds;
  } cases[] = {{"", 30}, {"[Common]\nConnectTimeout=5\n", 5}, {"[Common]\nConnectTimeout=0\n", 30},
               {"[Common]\nConnectTimeout=-4\n", 30}, {"[Common]\nConnectTimeout=x\n", 30}};
  fs::create_directories(dir + "/sub");
  for (const auto& c : cases) {
    std::ofstream(file) << c.ini;
    TIniSettings ini(file);
    EXPECT_EQ(tqorConfig(&ini).ConnectTimeout, c.seconds) << c.ini;
  }
  TIniSettings ini(file);
  tqorConfig config(&ini);
  config.ConnectTimeout = 7;
  config.SaveOptions();
  TIniSettings reread(file);
  EXPECT_EQ(tqorConfig(&reread).ConnectTimeout, 7);
}

TEST(SettingsFileName, FollowsTheUsersConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
  EXPECT_EQ(SettingsFileName(), "/tmp/cfg-home/Sorvane/Sorvane.ini");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ::setenv("HOME", "/home/user", 1);
  EXPECT_EQ(SettingsFileName(), "/home/user/.config/Sorvane/Sorvane.ini");
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

// The file is UTF-8, as the program writes it: one in another encoding (or
// no text at all) is refused, naming file, line and column, gives the
// defaults and is never written over, so that the user's bytes stay.
TEST_F(SettingsFile, AFileThatIsNoUtf8IsRefusedAndNeverWrittenOver) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* place;  // in the error
  };
  const Case cases[] = {
      {"Windows-1252", "[Common]\nCurrentProfile=x\nLastDir=/home/Jos\xE9/sql\n", ", line 3, column 18: byte 0xE9"},
      {"UTF-8 then Latin-1", "[Common]\nA=Gr\xC3\xBC\xC3\x9F" "e\nB=Gr\xFC\xDF" "e\n", ", line 3, column 5: byte 0xFC"},
      {"UTF-16 with its mark", std::string("\xFF\xFE[\0C\0]\0\n\0", 10), ", line 1, column 1: byte 0xFF"},
      {"a NUL", std::string("[Common]\r\nA=1\0\r\n", 15), ", line 2, column 4: byte 0x00"},
      {"random bytes", "\x8F\x01\xC3(\xFE\xFF\x80", ", line 1, column 1: byte 0x8F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir + "/sub");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    TIniSettings ini(file);
    EXPECT_EQ(ini.LoadError().rfind(file + c.place, 0), 0u) << ini.LoadError();
    EXPECT_NE(ini.LoadError().find("is no UTF-8 text"), std::string::npos) << ini.LoadError();
    EXPECT_EQ(ini.ReadString("Common", "CurrentProfile", "default"), "default");
    ini.WriteString("Common", "CurrentProfile", "new");
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    EXPECT_EQ(error, ini.LoadError());
    EXPECT_EQ(Read(), c.bytes);
  }
}

// Lines the store did not touch keep their bytes: letters beyond ASCII, a
// byte-order mark, lines it does not understand.
TEST_F(SettingsFile, UntouchedLinesKeepTheirBytes) {
  fs::create_directories(dir + "/sub");
  const std::string before =
      "\xEF\xBB\xBF; Einstellungen f\xC3\xBCr Sorvane\n[DataBase]\nUpdateScript=/home/j\xC3\xB6rg/\xE6\x9B\xB4\xE6\x96\xB0.sql\n"
      "[Common]\nCurrentProfile=Produktion \xE2\x80\x93 Stra\xC3\x9F" "e\n";
  std::ofstream(file, std::ios::binary) << before;
  TIniSettings ini(file);
  EXPECT_EQ(ini.LoadError(), "");
  EXPECT_EQ(ini.ReadString("DataBase", "UpdateScript", ""), "/home/j\xC3\xB6rg/\xE6\x9B\xB4\xE6\x96\xB0.sql");
  ini.WriteString("Common", "LogDate", "0");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Read(), before + "LogDate=0\n");
}

// A run killed while it rewrote the file leaves its temporary file (the
// file itself stays whole): the next write removes it, but not the
// temporary file of a write still going on (it holds a lock on it), nor any
// other file.
TEST_F(SettingsFile, TheNextWriteRemovesATemporaryFileAKilledWriteLeft) {
  fs::create_directories(dir + "/sub");
  std::ofstream(file) << "[Common]\nLogDate=1\n";
  const std::string stale = dir + "/sub/.Sorvane.ini.a8Zk3Q", busy = dir + "/sub/.Sorvane.ini.Q9x2mB";
  const std::string others[] = {dir + "/sub/.Sorvane.ini.bak", dir + "/sub/Sorvane.ini.a8Zk3Q",
                                dir + "/sub/.Other.ini.a8Zk3Q", dir + "/sub/.Sorvane.ini.a8Zk3Q7"};
  for (const std::string& f : {stale, busy}) std::ofstream(f) << "[Common]\nLogDa";
  for (const std::string& f : others) std::ofstream(f) << "x";
  const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  TIniSettings ini(file);
  ini.WriteInteger("Common", "LogDate", 0);
  ASSERT_TRUE(ini.UpdateFile());
  ::close(held);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy));
  for (const std::string& f : others) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(Read(), "[Common]\nLogDate=0\n");
  // Nothing else is left of the write itself.
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(dir + "/sub"))
    temporaries += e.path().filename().string().starts_with(".Sorvane.ini.") ? 1 : 0;
  EXPECT_EQ(temporaries, 3);  // the busy one and two of the others
}

// Thousands of sections, their names in any case: each is found again, and
// two spellings of one name stay one section.
TEST_F(SettingsFile, ThousandsOfSectionsAreEachFoundByName) {
  fs::create_directories(dir + "/sub");
  {
    std::ofstream out(file);
    for (int i = 0; i < 20000; ++i) out << "[Grid_" << i << "]\nWidth=" << i << "\n";
    out << "[GRID_7]\nHeight=70\n";
  }
  TIniSettings ini(file);
  for (int i : {0, 7, 9999, 19999}) EXPECT_EQ(ini.ReadInteger("grid_" + std::to_string(i), "Width", -1), i);
  EXPECT_EQ(ini.ReadInteger("Grid_7", "Height", -1), 70);
  EXPECT_EQ(ini.ReadInteger("Grid_20000", "Width", -1), -1);
  ini.WriteInteger("GRID_19999", "Width", 1);
  ini.WriteInteger("Grid_20000", "Width", 2);
  ASSERT_TRUE(ini.UpdateFile());
  const TIniSettings again(file);
  EXPECT_EQ(again.ReadInteger("Grid_19999", "Width", -1), 1);
  EXPECT_EQ(again.ReadInteger("Grid_20000", "Width", -1), 2);
  const std::string text = Read();
  EXPECT_EQ(text.find("[GRID_7]"), std::string::npos);
  EXPECT_NE(text.find("[Grid_7]\nWidth=7\nHeight=70\n"), std::string::npos);
}
