/*
 * Turns warnings and failed statements into flat entries for display. FillWarnings empties the
 * list first while the Add functions append, so it has to run before them when they share a list.
 * Statement pointers are borrowed, so entries must not be used after their executor's statements
 * are gone.
 */
#include "vxWrn_Tree.h"

#include "model/objects/qorClasses.h"

namespace qor {

std::string WrnOneLine(const std::string& aText) {
  std::string out;
  out.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (aText[i] == '\n') {
      out += ' ';
    } else {
      out += aText[i];
    }
  }
  return out;
}

void FillWarnings(TWarningList& aWarnings, std::vector<TWrnData>& aEntries) {
  aEntries.clear();
  for (int i = 0; i < aWarnings.Count(); ++i)
    aEntries.push_back({TWrnStatus::wsWarning, dynamic_cast<TStatement*>(aWarnings.Objects(i)), aWarnings.Names(i)});
}

std::string ReaderWarningText(const TMsgData& aMsg) {
  std::string s = "Warning: " + WrnOneLine(aMsg.Msg);
  if (!aMsg.FileName.empty()) {
    s += " (" + aMsg.FileName;
    if (aMsg.PosY > 0) s += ", line " + std::to_string(aMsg.PosY);
    s += ")";
  }
  return s;
}

void AddReaderWarnings(const TMsgManager& aMessages, std::vector<TWrnData>& aEntries) {
  for (const auto& m : aMessages.Messages())
    if (m->MsgType == TMsgType::mt_Wrn) aEntries.push_back({TWrnStatus::wsWarning, nullptr, ReaderWarningText(*m)});
}

int AddErrorWarnings(const TCustomSQLExec& aExec, std::vector<TWrnData>& aEntries) {
  int first = -1;
  for (const auto& st : aExec.StatSeq) {
    if (!st->Failed()) continue;
    // Taken before the entry is appended: with three entries already present, the first failure
    // gives 3.
    if (first < 0) first = static_cast<int>(aEntries.size());
    aEntries.push_back({TWrnStatus::wsError, st.get(), WrnOneLine(st->ErrMsg())});
  }
  return first;
}

int WrnImageIndex(TWrnStatus aStatus) {
  switch (aStatus) {
    case TWrnStatus::wsWarning: return 4;
    case TWrnStatus::wsError: return 5;
    default: return -1;
  }
}

}  // namespace qor
