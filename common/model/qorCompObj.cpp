// The concrete database model and the process-wide log procedure and stop flag.
#include "qorCompObj.h"

namespace qor {

void DefaultLogNextLine(const std::string&) {}

TLogNextLineProc LogNextLineProc = DefaultLogNextLine;
std::atomic<bool> TerminateFlag{false};

}  // namespace qor
