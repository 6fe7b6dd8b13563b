// The warnings of the update page without a display: the comparer's
// warnings and the statements that failed in an execution, one entry each,
// with the statement it concerns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/compare/qorSorvane.h"

namespace qor {

class TCustomSQLExec;
class TStatement;

enum class TWrnStatus : std::uint8_t { wsInformation, wsWarning, wsError };

struct TWrnData {
  TWrnStatus Status = TWrnStatus::wsInformation;
  TStatement* Statement = nullptr;  // not owned; null when none
  std::string Msg;
};

// The text on one line: every CR LF pair, then every remaining LF, becomes
// one blank; a lone CR stays.
std::string WrnOneLine(const std::string& aText);
// The comparer's warnings in place of the entries.
void FillWarnings(TWarningList& aWarnings, std::vector<TWrnData>& aEntries);
// A warning of a script reader or live extractor as the user reads it:
// "Warning: " + the message, with the file and line it was found at.
std::string ReaderWarningText(const TMsgData& aMsg);
// Appends one entry per warning of the readers of both sides.
void AddReaderWarnings(const TMsgManager& aMessages, std::vector<TWrnData>& aEntries);
// Appends one entry per statement with an error; the index of the first
// appended entry, or -1 when none was.
int AddErrorWarnings(const TCustomSQLExec& aExec, std::vector<TWrnData>& aEntries);
// The image of an entry: 4 warning, 5 error, -1 none.
int WrnImageIndex(TWrnStatus aStatus);

}  // namespace qor
