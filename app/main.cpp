// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display; without them
// it opens the window.
#include <iostream>
#include <string>
#include <vector>

#include "vxCmdLineRun.h"
#ifdef SORVANE_WITH_WINDOW
#include "vxWindowRun.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
#ifdef SORVANE_WITH_WINDOW
  if (params.empty()) {
    if (qor::WindowDisplayAvailable()) return qor::RunWindow(argc, argv);
    for (const std::string& line : qor::UsageLines()) std::cout << line << '\n';
    std::cout.flush();
    std::cerr << "No display for the window: set DISPLAY, or give the scripts on the command line.\n";
    return qor::ceRefused;
  }
#endif
  return qor::CmdLineExecute(params);
}
