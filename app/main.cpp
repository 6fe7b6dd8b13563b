// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <string>
#include <vector>

#include "vxCmdLineRun.h"
#ifdef SORVANE_WITH_WINDOW
#include "vxWindowStart.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
#ifdef SORVANE_WITH_WINDOW
  if (params.empty()) return qor::StartWindow(argc, argv);
#endif
  return qor::CmdLineExecute(params);
}
