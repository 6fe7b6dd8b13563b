// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <malloc.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "model/runtime/qorArena.h"
#include "vxCmdLineRun.h"
#ifdef SORVANE_WITH_WINDOW
#include "vxWindowStart.h"
#endif

int main(int argc, char** argv) {
  // The heap grows by 16 MB at a time instead of by what one allocation
  // lacks: the large buffers a comparison makes and frees (sorting, links,
  // pairing) then mostly come from memory the heap already has rather than
  // from fresh pages faulted in one by one, at little cost in peak memory.
  ::mallopt(M_TOP_PAD, 16 << 20);
  std::vector<std::string> params(argv + 1, argv + argc);
#ifdef SORVANE_WITH_WINDOW
  if (params.empty()) return qor::StartWindow(argc, argv);
#endif
  // Batch mode runs on a thread of its own. Unlike the first thread's heap, a
  // thread's own heap can be advised to be backed by huge pages, and the side
  // read on this thread builds a model as large as the other side's: its
  // fresh pages, faulted in one small page at a time, cost a large comparison
  // much of its time. Where no thread can be made, it runs here.
  int exitCode = 0;
  std::thread batch;
  try {
    batch = std::thread([&params, &exitCode] {
      qor::AdviseThreadHeapHugePages();
      exitCode = qor::CmdLineExecute(params);
    });
  } catch (const std::system_error&) {
    return qor::CmdLineExecute(params);
  }
  batch.join();
  return exitCode;
}
