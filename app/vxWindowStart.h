// Opening the window from the program: the window and Qt live in a module
// of their own, loaded only here, so that batch mode starts without them.
#pragma once

#include <string>

namespace qor {

// Whether a window can open: a display server is named in the environment,
// or Qt is told which platform to use (offscreen, say).
bool WindowDisplayAvailable();

// Where the window module lies: beside the running program.
std::string WindowModulePath();

// Loads the window module and runs the window until it closes; without a
// display or without a loadable module, prints the usage and why, and
// refuses (ceRefused).
int StartWindow(int argc, char** argv);

}  // namespace qor
