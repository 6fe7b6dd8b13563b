// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <malloc.h>

#include <string>
#include <vector>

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
  return qor::CmdLineExecute(params);
}
