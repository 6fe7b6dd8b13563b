// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <malloc.h>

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

int main(int argc, char** argv) {
  qor::DisableCoreDumps();
  // The heap grows 16 MB at a time: see docs/performance.md, "The heap".
  ::mallopt(M_TOP_PAD, 16 << 20);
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
