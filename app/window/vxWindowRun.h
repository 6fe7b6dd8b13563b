// Starting the program's window.
#pragma once

namespace qor {

// Whether a window can open: a display server is named in the environment,
// or Qt is told which platform to use (offscreen, say).
bool WindowDisplayAvailable();

// Runs the main window until it closes; the process's exit code.
int RunWindow(int argc, char** argv);

}  // namespace qor
