// Batch mode: parsing the command line, filling the inputs of the Compare
// command and running it with the log on standard error.
#include "vxCmdLineRun.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <tuple>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <thread>

#include "extract/qorCustomScriptExtract.h"
#include "model/objects/qorCompObj.h"
#include "qorLogFile.h"
#include "model/base/qorMsg.h"
#include "model/base/qorMsgMngr.h"
#include "model/base/qorUtils.h"
#include "model/runtime/qorSanitizer.h"
#include "vxCompareCmd.h"
#include "vxConfig.h"
#include "vxDbAliasMngr.h"
#include "vxQorDataMod.h"
#include "vxSettingsIni.h"

namespace qor {

namespace {

// What batch mode writes to standard error, gathered and written in blocks:
// when a block is full, at the latest a tenth of a second after a line came
// (the writer thread), and when the run ends (see docs/performance.md,
// "Logging"). Every text of batch mode for standard error goes through here,
// so they keep their order.
class TStderrWriter {
 public:
  TStderrWriter()
      : fThread([this](std::stop_token aStop) {
          std::unique_lock lock(fMutex);
          while (!aStop.stop_requested()) {
            fWake.wait(lock, aStop, [this] { return !fPending.empty(); });
            fTimed = true;
            fWake.wait_for(lock, aStop, kDelay, [] { return false; });
            fTimed = false;
            WriteLocked();
          }
        }) {}
  ~TStderrWriter() {
    fThread.request_stop();
    fThread.join();
    Flush();
  }
  TStderrWriter(const TStderrWriter&) = delete;
  TStderrWriter& operator=(const TStderrWriter&) = delete;

  void Add(const std::string& aLine) {
    std::lock_guard lock(fMutex);
    const bool wasEmpty = fPending.empty();
    fPending += aLine;
    fPending += '\n';
    if (fPending.size() >= kBlock) WriteLocked();
    else if (wasEmpty && !fTimed) fWake.notify_one();
  }
  // Writes what is gathered now.
  void Flush() {
    std::lock_guard lock(fMutex);
    WriteLocked();
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::chrono::milliseconds kDelay{100};
  void WriteLocked() {
    if (fPending.empty()) return;
    std::cerr.write(fPending.data(), static_cast<std::streamsize>(fPending.size()));
    std::cerr.flush();
    fPending.clear();
  }

  std::mutex fMutex;
  std::condition_variable_any fWake;
  std::string fPending;
  bool fTimed = false;  // the writer waits its tenth of a second
  std::jthread fThread;  // last: it starts once the members it uses exist
};

// How the executor's line for each statement it runs begins.
constexpr std::string_view kExecLinePrefix = "< Exec SQL >";

bool IsSwitchPrefix(char c) { return c == '-' || c == '/'; }

// Why a script cannot be read as an input, or empty when it can.
std::string InputProblem(const std::string& aName, const char* aWhich) {
  struct stat sb {};
  if (::stat(aName.c_str(), &sb) != 0) return std::string("File not found (") + aWhich + " script):\n" + aName;
  // A directory, a FIFO or a device would hang the reader or read as
  // nothing; neither is a script.
  if (!S_ISREG(sb.st_mode)) return std::string("The ") + aWhich + " script is not a regular file:\n" + aName;
  return {};
}

// True when both names lead to one file (through links of either kind).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The result file of a run without -r and without a stored one: in the
// current folder (the program's own may be a system folder, shared by all).
std::string DefaultResultFile() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  return ec ? std::string("Result.SQL") : (folder / "Result.SQL").string();
}

// The type box's item of a type index, as the settings file stores it.
std::string ScriptTypeName(int aIndex) {
  static const char* const names[] = {"InterBase / FB", "Sybase ASA", "My SQL",    "Oracle",      "MS SQL",       "PostgreSQL",
                                      "IBM DB2",        "Sybase ASE", "Pervasive SQL", "MS Access", "Custom OLE DB"};
  return aIndex >= 0 && aIndex < static_cast<int>(std::size(names)) ? names[aIndex] : "an unknown type";
}

// The dialects a script may be read in, by their number in the settings.
constexpr int kLastScriptType = 7;
constexpr const char* kScriptTypeValues =
    "0 InterBase/Firebird, 1 Sybase ASA, 2 MySQL/MariaDB, 3 Oracle, 4 MS SQL Server, 5 PostgreSQL, 6 IBM DB2, "
    "7 Sybase ASE";

// The inputs of the "Databases" page and the result file, as the stored
// settings leave them and the command line then fills them; the aliases of
// the alias file stand for the alias tree. The views do nothing, as batch
// mode shows none.
class TBatchForm : public TSideInputs, public TEngineViews, public TCompareWindow {
 public:
  explicit TBatchForm(TSettingsStore& aSettings) : fSettings(aSettings) {
    fFullLog = aSettings.ReadBool("Common", "FullLog", true);
    fResultFile = aSettings.ReadString("DataBase", "UpdateScript", DefaultResultFile());
    Master.TypeIndex = aSettings.ReadInteger("Database", "DatabaseTypeM", 0);
    Target.TypeIndex = aSettings.ReadInteger("Database", "DatabaseTypeT", 0);
  }

  TSideInput Master, Target;
  TAliasTree Aliases;

  std::string SettingsFile() const {
    const auto* ini = dynamic_cast<const TIniSettings*>(&fSettings);
    return ini ? ini->FileName() : SettingsFileName();
  }

  // The first error of a comparison that failed, with its file and place;
  // empty when there was none.
  std::string FirstError;
  void ShowCmpMsg(TMsgManager& aMessages) override {
    if (!FirstError.empty()) return;
    for (const auto& m : aMessages.Messages()) {
      if (m->MsgType != TMsgType::mt_Err) continue;
      // Said again at the end of the log, not counted as a second error.
      FirstError = "The run ended on: ";
      if (!m->FileName.empty())
        FirstError += m->Place() + ": ";
      FirstError += m->Msg;
      return;
    }
  }

  // The first error is a statement's that the server refused (not of the
  // scripts' reading).
  bool ExecutionFailed = false;
  // The first statement of an executed script that failed, with the
  // server's error, ends the run as a comparison's error does.
  void AddErrorWarnings(TCustomSQLExec& aExec) override {
    if (!FirstError.empty()) return;
    for (int i = 0; i < aExec.StatementsCount(); ++i)
      if (const TStatement* st = aExec.GetStatement(i); st->Failed()) {
        FirstError = "The run ended on: " + st->Caption() + ": " + st->ErrMsg();
        ExecutionFailed = true;
        return;
      }
  }

  TSideInput MasterSide() const override { return Master; }
  TSideInput TargetSide() const override { return Target; }
  bool FullLog() const override { return fFullLog; }
  bool ShowsMetadata() const override { return false; }
  bool ShowsUpdateScript() const override { return false; }
  std::string ResultFileName() const override { return fResultFile; }
  void SetResultFileName(const std::string& aName) { fResultFile = aName; }

  // Puts the alias of that name into a side; False when there is none. The
  // side's script type stays as stored: the alias gives the model its type.
  bool ChooseAlias(TSideInput& aSide, const std::string& aAlias) {
    aSide.Source = TSideSource::ssDatabase;
    aSide.Alias = aAlias;
    if (!FindAlias(Aliases, aAlias)) return false;
    aSide.AliasData = Aliases.Focused->Data().DbData();
    return true;
  }

  // Compare & Update runs against the target alias of the command line,
  // ticked for the run.
  std::vector<std::string> CheckedAliases() const override {
    return fChecked.empty() ? std::vector<std::string>{} : std::vector<std::string>{fChecked};
  }
  void SetAliasChecked(const std::string& aCaption, bool aChecked) override {
    if (aChecked) fChecked = aCaption;
    else if (fChecked == aCaption) fChecked.clear();
  }
  bool FocusTargetAlias(const std::string& aCaption) override { return ChooseAlias(Target, aCaption); }
  std::string TargetAliasCaption() const override {
    return Target.Source == TSideSource::ssDatabase ? Target.Alias : std::string();
  }

  // The result file of a run that wrote it, stored by its absolute path, so
  // that the next run without -r writes there from any folder. The window's
  // inputs (its aliases, scripts and their types) are the user's choices in
  // the window: a command line changes none of them, and a run that wrote
  // nothing (a failed -r) leaves the stored file as it was.
  void SaveResultFile(bool aWritten) {
    TSettingsStore& s = fSettings;
    struct stat sb {};
    if (!aWritten || ::stat(fResultFile.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fResultFile, ec);
    s.WriteString("DataBase", "UpdateScript", ec ? fResultFile : absolute.lexically_normal().string());
    std::string error;
    if (!s.UpdateFile(&error)) ShowMsg("Settings not saved: " + error);
  }

 private:
  TSettingsStore& fSettings;
  bool fFullLog = true;
  std::string fResultFile;
  std::string fChecked;
};

char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The switch forms themselves: True when p is one of them, its value taken
// (a value of one character or none is no value, and is ignored).
bool ReadKnownSwitch(const std::string& p, TCmdLineValues& v) {
  if (p.size() >= 3 && p.size() <= 4 && p[2] == ':') {
    const char letter = UpperChar(p[1]);
    return letter == 'M' || letter == 'T' || letter == 'R';
  }
  if (p.size() > 4 && p[2] == ':') {
    const std::string value = UnquoteParam(p.substr(3));
    switch (UpperChar(p[1])) {
      case 'M': v.MasterScript = p.substr(3); return true;
      case 'T': v.TargetScript = p.substr(3); return true;
      case 'R': v.ResultScript = value; return true;
      default: return false;
    }
  }
  if (p.size() > 4 && p[4] == ':') {
    const std::string word = UpperCase(p.substr(1, 3));
    if (word == "MDB") v.MasterAlias = UnquoteParam(p.substr(5));
    else if (word == "TDB") v.TargetAlias = UnquoteParam(p.substr(5));
    else return false;
    return true;
  }
  if (p.size() == 2) {
    const char letter = UpperChar(p[1]);
    if (letter == '?' || letter == 'H') v.ShowUsage = true;
    else if (letter == 'U') v.Update = true;
    else return false;
    return true;
  }
  if (p != "--help") return false;
  v.ShowUsage = true;
  return true;
}

// Reads a parameter that begins with "-" or "/" as a switch; False when it
// is a file name instead. Every absolute path begins with "/" here, so a
// "/" parameter is a switch only in one of the switch forms; a "-"
// parameter that is no switch is kept as unknown, since a mistyped switch
// must not run some other command.
bool ReadSwitch(const std::string& p, TCmdLineValues& v) {
  if (ReadKnownSwitch(p, v)) return true;
  if (p[0] != '-') return false;
  if (v.UnknownSwitch.empty()) v.UnknownSwitch = p;
  return true;
}

// Fills the inputs and runs Compare or Compare & Update (or refuses).
}  // namespace

std::string RowRiskLine(std::size_t aCount) {
  if (aCount == 1)
    return "The update script holds 1 statement that may fail where the table holds rows (see the warnings).";
  return "The update script holds " + std::to_string(aCount) +
         " statements that may fail where the table holds rows (see the warnings).";
}

std::string RightsLossLine(std::size_t aCount) {
  if (aCount == 1) return "The update script holds 1 statement that takes rights away (see the warnings).";
  return "The update script holds " + std::to_string(aCount) + " statements that take rights away (see the warnings).";
}

std::string DataLossLine(std::size_t aCount) {
  if (aCount == 1) return "The update script holds 1 statement that destroys data (see the warnings).";
  return "The update script holds " + std::to_string(aCount) + " statements that destroy data" +
         (aCount == 0 ? "." : " (see the warnings).");
}

namespace {

int CmdLineCompare(const TCmdLineValues& v, TBatchForm& aForm, TCompareCommands& aCommands) {
  bool cancelled = false;
  // The aliases the window keeps; a damaged or newer file is reported and
  // finds no alias.
  if (!v.MasterAlias.empty() || !v.TargetAlias.empty()) {
    TDbManager manager;
    manager.OnErrorMessage = [](const std::string& aText) { ShowMsg(aText); };
    manager.LoadAliases(aForm.Aliases);
  }
  std::vector<std::string> masterFiles, targetFiles;
  auto side = [&](TSideInput& aSide, const std::string& aScript, const std::string& aAlias, const char* aWhich,
                  const char* aWho, std::vector<std::string>& aFiles) {
    if (!aScript.empty()) {
      aSide.Source = TSideSource::ssScript;
      if (std::string problem; !ReadScriptFileList(aScript, aWhich, aFiles, problem)) {
        ShowMsg(problem);
        cancelled = true;
      }
      // The extractor reads the list as found here, each file by its name.
      aSide.FileName = aFiles.size() == 1 ? aFiles.front() : QuoteFileNames(aFiles);
    } else if (!aForm.ChooseAlias(aSide, aAlias)) {
      ShowMsg(std::string(aWho) + " database (alias): " + aAlias + " not found.");
      cancelled = true;
    }
  };
  side(aForm.Master, v.MasterScript, v.MasterAlias, "master", "Master", masterFiles);
  side(aForm.Target, v.TargetScript, v.TargetAlias, "target", "Target", targetFiles);
  // A script's dialect is set only in the settings file: a number there
  // that names none is the user's to mend, not an internal fault.
  for (auto [input, key] : {std::pair{&aForm.Master, "DatabaseTypeM"}, std::pair{&aForm.Target, "DatabaseTypeT"}})
    if (input->Source == TSideSource::ssScript && (input->TypeIndex < 0 || input->TypeIndex > kLastScriptType)) {
      ShowMsg(std::string("The setting ") + key + "=" + std::to_string(input->TypeIndex) + " in [Database] of " +
              aForm.SettingsFile() + " names no script dialect: allowed are " + kScriptTypeValues + ".");
      cancelled = true;
    }
  if (!v.ResultScript.empty()) aForm.SetResultFileName(v.ResultScript);
  if (cancelled) return ceRefused;
  // Writing the result over an input (by its name or through a link) would
  // destroy the script it was made from.
  const std::string result = aForm.ResultFileName();
  for (const auto& [files, which] : {std::pair{&masterFiles, "master"}, std::pair{&targetFiles, "target"}})
    for (const std::string& script : *files)
      if (SameFile(result, script)) {
        ShowMsg(std::string("The result file is the ") + which + " script:\n" + result);
        return ceRefused;
      }
  if (v.Update && aForm.Target.Source != TSideSource::ssDatabase) {
    // A script has nothing to update.
    ShowMsg("Compare & Update (-u) updates a target database: give the target as an alias with -tdb:.");
    return ceRefused;
  }
  if (v.Update && aForm.Target.AliasData && aForm.Target.AliasData->ExtractFromScript) {
    ShowMsg("Compare & Update (-u) updates a target database: the alias " + v.TargetAlias + " reads script files.");
    return ceRefused;
  }
  int exitCode = ceFailed;
  TerminateFlag = false;  // the command starts here
  if (v.Update) {
    // The result file of -u is the record of the scripts it executes.
    if (!v.ResultScript.empty()) aCommands.SetExecutedScriptRecord(aForm.ResultFileName());
    aForm.SetAliasChecked(aForm.Target.Alias, true);
    // A script run unread stops at its first failing statement: what follows
    // it may rely on it (the window keeps its own Break on error).
    const bool breakOnError = aCommands.BreakOnError();
    aCommands.CmdBreakOnErrorExecute(true);
    exitCode = aCommands.CmdCompareUpdateExecute() ? ceCompared : aCommands.Refused() ? ceRefused : ceFailed;
    aCommands.CmdBreakOnErrorExecute(breakOnError);
  } else {
    exitCode = aCommands.CmdCompareExecute() ? ceCompared : aCommands.Refused() ? ceRefused : ceFailed;
  }
  aForm.SaveResultFile(exitCode == ceCompared);
  // The last line of a run that wrote or ran an update script.
  // The statements that may fail on rows are named before it, where the
  // script holds any.
  if ((v.Update ? aCommands.UpdateScriptMade() : exitCode == ceCompared) && LogNextLineProc) {
    if (const std::size_t risks = aCommands.RowRiskStatements(); risks > 0) LogNextLineProc(RowRiskLine(risks));
    if (const std::size_t taken = aCommands.RightsLossStatements(); taken > 0) LogNextLineProc(RightsLossLine(taken));
    LogNextLineProc(DataLossLine(aCommands.DataLossStatements()));
  }
  return exitCode;
}

}  // namespace

std::string UnquoteParam(const std::string& Value) {
  if (Value.empty() || Value.front() != '"') return Value;
  std::string out;
  for (std::size_t i = 1; i < Value.size(); ++i) {
    if (Value[i] != '"') {
      out += Value[i];
    } else if (i + 1 < Value.size() && Value[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      return out;
    }
  }
  return Value;
}

bool ReadScriptFileList(const std::string& aText, const char* aWhich, std::vector<std::string>& aFiles,
                        std::string& aProblem) {
  aFiles.clear();
  std::vector<std::string> names;
  if (!aText.empty() && aText.front() == '"') {
    // Quoted names, blanks between them; anything else is no list the
    // extractor reads whole.
    for (std::size_t at = 0; at < aText.size();) {
      if (aText[at] == ' ' || aText[at] == '\t') {
        ++at;
        continue;
      }
      const std::size_t close = aText[at] == '"' ? aText.find('"', at + 1) : std::string::npos;
      if (close == std::string::npos || close == at + 1) {
        aProblem = std::string("The ") + aWhich + " script list is not a list of names in double quotation marks:\n" + aText;
        return false;
      }
      names.push_back(aText.substr(at + 1, close - at - 1));
      at = close + 1;
    }
  } else {
    names.push_back(aText);
  }
  for (const std::string& name : names) {
    const std::size_t before = aFiles.size();
    const std::size_t slash = name.rfind('/');
    if (name.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
      ExpandFileMask(name, aFiles);
    else
      aFiles.push_back(name);
    if (aFiles.size() == before) {
      aProblem = std::string("File not found (") + aWhich + " script):\n" + name;
      return false;
    }
    for (std::size_t i = before; i < aFiles.size(); ++i)
      if (std::string problem = InputProblem(aFiles[i], aWhich); !problem.empty()) {
        aProblem = std::move(problem);
        return false;
      }
  }
  return true;
}

const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines{
      "Compare databases.",
      "",
      "Usage:",
      "SORVANE MasterScript.SQL TargetScript.SQL Result.SQL",
      "SORVANE -m:MasterScript.SQL -t:TargetScript.SQL -r:\"Output script/Result.SQL\"",
      "SORVANE -mdb:\"Master database\" -tdb:\"Target database\" -r:Result.SQL -u",
      "SORVANE -?",
      "",
      "Command line switches:",
      "-? or -h      - Help",
      "-m:FileName   - Master database Script to compare",
      "-t:FileName   - Target database Script to compare",
      "-mdb:Database - Master database to compare (alias name)",
      "-tdb:Database - Target database to compare (alias name)",
      "-u            - Update target database after compare",
      "-r:FileName   - Result SQL-script filename",
      "",
      "The dialect of each side's script files is a setting: DatabaseTypeM (master)",
      "and DatabaseTypeT (target) in section [Database] of the settings file",
      "$XDG_CONFIG_HOME/Sorvane/Sorvane.ini (else ~/.config/Sorvane/Sorvane.ini):",
      "0 InterBase/Firebird (the default), 1 Sybase ASA, 2 MySQL/MariaDB, 3 Oracle,",
      "4 MS SQL Server, 5 PostgreSQL, 6 IBM DB2, 7 Sybase ASE.",
  };
  return lines;
}

TCmdLineValues ParseCmdLineParams(const std::vector<std::string>& aParams) {
  TCmdLineValues v;
  for (const std::string& p : aParams) {
    if (!p.empty() && IsSwitchPrefix(p[0]) && ReadSwitch(p, v)) continue;
    // Master and target are script-file lists (ReadScriptFileList).
    if (v.MasterScript.empty())
      v.MasterScript = p;
    else if (v.TargetScript.empty())
      v.TargetScript = p;
    else if (v.ResultScript.empty())
      v.ResultScript = UnquoteParam(p);
  }
  return v;
}

bool IsServerDatabaseName(const std::string& aDatabase) {
  if (aDatabase.empty() || aDatabase.front() == '/') return false;
  return aDatabase.starts_with("\\\\") || aDatabase.find(':') != std::string::npos ||
         aDatabase.find('@') != std::string::npos;
}

void TBatchLoginAsker::AskDatabaseLogin(const std::string& aDatabase, std::string& aUserName,
                                        std::string& aPassword, std::string&) {
  if (aUserName.empty())
    throw std::runtime_error("No user name for " + QuotedStr(aDatabase) +
                             ": batch mode cannot ask for a login; give it in the alias.");
  if (aPassword.empty() && IsServerDatabaseName(aDatabase))
    throw std::runtime_error("No password for " + QuotedStr(aDatabase) +
                             " on its server: batch mode cannot ask for a login; give it in the alias.");
}

void DisableCoreDumps() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

int CmdLineExecute(const std::vector<std::string>& aParams) {
#if defined(__GLIBC__)
  // The mapping threshold stays fixed: see docs/performance.md, "The heap".
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  TSettingsStore& settings = SettingsIniFile();
  // Batch mode has no log view: the log goes to standard error, and to the
  // compare log file when the settings name one (the window's "Save log to
  // file:"), stamped as the window stamps its lines. The message boxes go
  // to standard error, in blocks (TStderrWriter).
  auto stderrWriter = std::make_shared<TStderrWriter>();
  struct TFlushAtEnd {
    TStderrWriter& Writer;
    ~TFlushAtEnd() { Writer.Flush(); }
  } flushAtEnd{*stderrWriter};
  auto logFile = std::make_shared<TLogFile>();
  logFile->FileName = settings.ReadString("Common", "LogFileNameCmp", "");
  const bool logDate = settings.ReadBool("Common", "LogDate", true);
  const bool logTime = settings.ReadBool("Common", "LogTime", true);
  LogNextLineProc = [stderrWriter, logFile, logDate, logTime](const std::string& aLine) {
    stderrWriter->Add(aLine);
    // A statement about to run is on standard error before it runs: a run
    // killed in it (where each statement commits by itself) shows the last
    // one that ran, as the log file does.
    if (aLine.starts_with(kExecLinePrefix)) stderrWriter->Flush();
    if (logFile->FileName.empty()) return;
    int ms = 0;
    const std::tm now = LocalNow(ms);
    logFile->Add(LogLinePrefix(logDate, logTime, now, ms) + aLine, TLogLevelType::llInformation);
  };
  SetShowMsgSink([stderrWriter](const std::string& aText) {
    stderrWriter->Add(aText);
    stderrWriter->Flush();
  });

  auto usage = [] {
    for (const std::string& line : UsageLines()) std::cout << line << '\n';
    std::cout.flush();
  };

  if (aParams.empty()) {
    usage();
    ShowMsg("The interactive window is not available yet: give the scripts on the command line.");
    return ceRefused;
  }
  const TCmdLineValues v = ParseCmdLineParams(aParams);
  if (!v.UnknownSwitch.empty()) {
    ShowMsg("Unknown switch: " + v.UnknownSwitch + "\nUse -? for the usage.");
    return ceRefused;
  }
  if (v.ShowUsage) usage();
  const bool haveMaster = !v.MasterScript.empty() || !v.MasterAlias.empty();
  const bool haveTarget = !v.TargetScript.empty() || !v.TargetAlias.empty();
  if (!haveMaster || !haveTarget) {
    if (v.ShowUsage) return ceCompared;
    if (!haveMaster) ShowMsg("Master database script not defined...");
    if (!haveTarget) ShowMsg("Target database script not defined...");
    return ceRefused;
  }

  // A settings file that is no UTF-8 gives no settings: the dialects, the
  // result file and the options the user set there would silently be the
  // defaults.
  if (const std::string error = settings.LoadError(); !error.empty()) {
    ShowMsg(error);
    return ceRefused;
  }
  TBatchForm form(settings);
  TBatchLoginAsker login;
  TqorDataMod dataMod(&form, &form, &login, &qorConfig());
  TCompareCommands commands(dataMod, form, form, qorConfig());
  commands.CmdBreakOnErrorExecute(settings.ReadBool("Common", "BreakOnError", false));
  const int exitCode = CmdLineCompare(v, form, commands);
  if (exitCode == ceFailed && !form.FirstError.empty()) {
    // The log around it is long: the error that ended the run is also the
    // last thing printed, with the dialect its script was read in, which a
    // batch user sets only in the settings file.
    std::string dialects;
    for (auto [side, key, which] : {std::tuple{&form.Master, "DatabaseTypeM", "master"},
                                    std::tuple{&form.Target, "DatabaseTypeT", "target"}})
      if (side->Source == TSideSource::ssScript)
        dialects += std::string(dialects.empty() ? "" : "; ") + "the " + which + " script as " +
                    ScriptTypeName(side->TypeIndex) + " (" + key + "=" + std::to_string(side->TypeIndex) + ")";
    if (!dialects.empty() && !form.ExecutionFailed)
      ShowMsg("Read " + dialects + ", set in [Database] of " +
              (dynamic_cast<TIniSettings*>(&settings) ? dynamic_cast<TIniSettings*>(&settings)->FileName()
                                                      : SettingsFileName()) +
              ".");
    ShowMsg(form.FirstError);
  }
  // The program ends with this run: the models are left to the system (see
  // docs/performance.md, "The heap"), but freed under the address sanitizer
  // so that its leak check still sees everything else.
  if constexpr (!kAddressSanitizer) {
    dataMod.DBStructure1.AbandonModel();
    dataMod.DBStructure2.AbandonModel();
  }
  return exitCode;
}

}  // namespace qor
