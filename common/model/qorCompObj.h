// The concrete database model and the process-wide log procedure and stop
// flag that engine and application share.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace qor {

// The process-wide log procedure; the default discards its text. The
// application installs its writer at start-up.
using TLogNextLineProc = std::function<void(const std::string& aText)>;
extern TLogNextLineProc LogNextLineProc;
void DefaultLogNextLine(const std::string& aText);

// Set by the Terminate commands, cleared when a command starts; polled by
// the long loops of parsers, extractors and executors.
extern std::atomic<bool> TerminateFlag;

}  // namespace qor
