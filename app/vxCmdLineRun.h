// Batch mode: the command-line parameters turned into the master, target and
// result inputs, and the Compare command run on them without any window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vxEngineHost.h"

namespace qor {

// The values collected from the command line; empty when not given.
struct TCmdLineValues {
  std::string MasterScript, TargetScript, ResultScript, MasterAlias, TargetAlias;
  bool Update = false;
  bool ShowUsage = false;       // "-?", "-h" or "--help" was given
  std::string UnknownSwitch;    // the first "-" parameter that is no switch
};

// A value in double quotes loses them (a doubled quote inside is one quote,
// text after the closing quote is dropped); without its closing quote, or
// without a leading quote, the value is returned as written.
std::string UnquoteParam(const std::string& Value);

// A master or target script argument read as the script extractor reads its
// file list: one name, a wildcard mask ("*" and "?" in the last path
// element), or several names (masks too) each in double quotation marks,
// separated by blanks. aFiles gets the files in order, each a regular file;
// otherwise aProblem says why the argument is refused (aWhich is "master"
// or "target"), since a list read in part would compare a part of the
// database as the whole.
bool ReadScriptFileList(const std::string& aText, const char* aWhich, std::vector<std::string>& aFiles,
                        std::string& aProblem);

// The usage message, one line per entry.
const std::vector<std::string>& UsageLines();

// Reads every parameter. A switch starts with "-" or "/": "-m:", "-t:" and
// "-r:" (letters in any case) give the scripts (master and target as
// written, a script-file list; the result unquoted), "-mdb:" and "-tdb:" the
// aliases, "-u" asks for Compare & Update, "-?", "-h" and "--help" for the
// usage; other values fill master, target and result in that order. A
// parameter beginning with "/" that is no such switch is a path; one
// beginning with "-" that is no switch is kept as UnknownSwitch.
TCmdLineValues ParseCmdLineParams(const std::vector<std::string>& aParams);

// Batch mode has nobody to ask for a login: a missing user name is refused,
// and so is a missing password for a database on a server. A local database
// file opens with the user name alone (the embedded engine checks no
// password).
class TBatchLoginAsker : public TLoginAsker {
 public:
  void AskDatabaseLogin(const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                        std::string& aRoleName) override;
  bool AsksOnAnyThread() const override { return true; }
};

// True when an InterBase/Firebird database name names a server ("host:path",
// "host/port:path", "host@path", "\\host\path", "inet://..."): a path that
// starts with "/" or holds neither ":" nor "@" is a local file or alias.
bool IsServerDatabaseName(const std::string& aDatabase);
// The line batch mode ends with: how many statements of the update script
// destroy data.
std::string DataLossLine(std::size_t aCount);
// The line before it where the update script holds statements that may
// fail where the table holds rows: how many.
std::string RowRiskLine(std::size_t aCount);
// The line before it where the update script holds statements that take
// rights away: how many.
std::string RightsLossLine(std::size_t aCount);

// The outcome of a command line, as the process's exit code.
enum TCmdLineExit : int {
  ceCompared = 0,  // done: the result was written, or the target updated (also when
                   // nothing differed), or only the usage was asked for
  ceFailed = 1,    // extraction, comparison, saving or execution failed (a statement failed)
  ceRefused = 2,   // the inputs were refused; nothing was compared
};

// The process holds passwords of aliases and connections in its memory: it
// leaves no core file when it crashes (RLIMIT_CORE 0), and is not dumpable,
// so that no other process of the user attaches to it or reads its memory.
// Called first thing in main.
void DisableCoreDumps();

// Runs the command line: usage to standard output, the comparison with its
// log and messages to standard error (and the log to the compare log file
// when the settings name one). With "-u" the target alias is compared and
// updated (Compare & Update). Afterwards the inputs of the command line are
// stored in the settings, as the window stores its inputs. aParams excludes
// the program name.
int CmdLineExecute(const std::vector<std::string>& aParams);

}  // namespace qor
