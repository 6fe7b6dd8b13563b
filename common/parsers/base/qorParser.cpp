// The parser base's construction and the services through which the reader
// and the scanner report progress, log lines and errors.
#include "parsers/base/qorParser.h"

namespace qor {

TCustomParser::TCustomParser() {
  IdentCharSet = NameCharsOf(fDatabaseType);
  RegisterResWords();
}

void TCustomParser::DoProgressUpdate() {
  if (UpdateProgress && OnProgressUpdate) OnProgressUpdate(this, Line, fLinesCount);
}

void TCustomParser::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TCustomParser::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage) OnErrorMessage(this, aText);
}

// Announces the error with its script position. Recording it in the parser's
// message list, and announcing only the first error of a run, belong to the
// message manager that the parser driver owns.
void TCustomParser::ErrMsg(const std::string& msg) { DoErrorMessage(msg + GetScriptInfo()); }

std::string TCustomParser::GetScriptInfo() {
  return "\r\nScript: " + fScriptFileName + " Line:" + IntToStr(Line) + " Pos:" + IntToStr(ChPos) + "\r\n";
}

}  // namespace qor
