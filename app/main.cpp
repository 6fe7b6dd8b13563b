// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "access/qorClientLibrary.h"
#include "model/runtime/qorArena.h"
#include "vxCmdLineRun.h"
#ifdef SORVANE_WITH_WINDOW
#include "vxWindowStart.h"
#endif

namespace {

// Our text is UTF-8 throughout. The ODBC driver manager turns the names we
// pass as UTF-16 into a driver's 8-bit text by the locale's character set,
// as it stood when the connection was made: in the C locale, which a
// program has until it asks for another, "Umsätze" reached psqlODBC's ANSI
// driver as Latin-1 and the server refused it. So the characters follow
// the user's locale where that is UTF-8, else C.UTF-8 (as the window's
// toolkit does); numbers and the rest stay "C".
void UseUTF8Characters() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
}

}  // namespace

int main(int argc, char** argv) {
  UseUTF8Characters();
  qor::DisableCoreDumps();
  // The heap grows 16 MB at a time: see docs/performance.md, "The heap".
  qor::SetHeapGrowthForReading();
  std::vector<std::string> params(argv + 1, argv + argc);
#ifdef SORVANE_WITH_WINDOW
  if (params.empty()) {
    const int code = qor::StartWindow(argc, argv);
    qor::ShutdownClientLibraries();
    return code;
  }
#endif
  // Batch mode runs on a thread of its own, whose heap can be advised as huge
  // pages (see docs/performance.md, "The heap"); where no thread can be made,
  // it runs here.
  int exitCode = 0;
  std::thread batch;
  try {
    batch = std::thread([&params, &exitCode] {
      qor::AdviseThreadHeapHugePages();
      exitCode = qor::CmdLineExecute(params);
    });
  } catch (const std::system_error&) {
    exitCode = qor::CmdLineExecute(params);
  }
  if (batch.joinable()) batch.join();
  // Every connection is closed: the client libraries stop their own threads
  // before the process's exit handlers run.
  qor::ShutdownClientLibraries();
  return exitCode;
}
