// The program's entry point: with command-line parameters it compares the
// given scripts in batch mode, without any window or display.
#include <string>
#include <vector>

#include "vxCmdLineRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  return qor::CmdLineExecute(params);
}
