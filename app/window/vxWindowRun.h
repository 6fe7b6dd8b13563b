// Starting the program's window (inside the window module).
#pragma once

namespace qor {

// Runs the main window until it closes; the process's exit code.
int RunWindow(int argc, char** argv);

}  // namespace qor

// The module's entry, looked up by name when the program loads the module.
extern "C" int SorvaneRunWindow(int argc, char** argv);
