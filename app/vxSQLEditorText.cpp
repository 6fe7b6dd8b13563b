#include "vxSQLEditorText.h"

#include <algorithm>

#include "vxSettingsIni.h"

namespace qor {

namespace {
bool IsBlankOrControl(char aChar) { return static_cast<unsigned char>(aChar) <= ' '; }
}  // namespace

std::string TrimSQLText(std::string_view aText) {
  std::size_t b = 0, e = aText.size();
  while (b < e && IsBlankOrControl(aText[b])) ++b;
  while (e > b && IsBlankOrControl(aText[e - 1])) --e;
  return std::string(aText.substr(b, e - b));
}

std::string FirstLine(std::string_view aText) {
  const std::size_t end = aText.find_first_of("\r\n");
  return std::string(aText.substr(0, end));
}

std::string PasteFromSourceString(std::string_view aClipboard) {
  std::string text;
  text.reserve(aClipboard.size());
  for (std::size_t i = 0; i < aClipboard.size();) {
    if (aClipboard.substr(i, 6) == "#$D#$A") {
      text += "\r\n";
      i += 6;
    } else {
      text += aClipboard[i++];
    }
  }
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
    if (!first) out += "\r\n";
    out += line;
    first = false;
    if (last) break;
    // CR LF is one break; a lone CR or LF is one too.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

bool TSQLHistory::Add(const std::string& aText) {
  if (aText.empty()) return false;
  auto it = std::find_if(fItems.begin(), fItems.end(), [&](const std::string& s) { return TrimSQLText(s) == aText; });
  if (it == fItems.end()) {
    fItems.insert(fItems.begin(), aText);
  } else if (it != fItems.begin()) {
    std::rotate(fItems.begin(), it, it + 1);
  }
  if (static_cast<int>(fItems.size()) > kMax) fItems.pop_back();
  return true;
}

void TSQLHistory::Load(const TSettingsStore& aStore) {
  fItems.clear();
  for (int i = 0; i < kMax; ++i) {
    std::string text = UnescapeSettingText(aStore.ReadString(kSection, "History" + std::to_string(i), ""));
    if (!text.empty()) fItems.push_back(std::move(text));
  }
}

void TSQLHistory::Save(TSettingsStore& aStore) const {
  for (int i = 0; i < kMax; ++i) {
    const std::string name = "History" + std::to_string(i);
    const std::size_t at = static_cast<std::size_t>(i);
    if (at < fItems.size())
      aStore.WriteString(kSection, name, EscapeSettingText(fItems[at]));
    else if (!aStore.ReadString(kSection, name, "").empty())
      aStore.WriteString(kSection, name, "");
  }
}

std::string EscapeSettingText(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeSettingText(std::string_view aValue) {
  std::string out;
  out.reserve(aValue.size());
  for (std::size_t i = 0; i < aValue.size(); ++i) {
    if (aValue[i] != '\\' || i + 1 == aValue.size()) {
      out += aValue[i];
      continue;
    }
    const char c = aValue[++i];
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

}  // namespace qor
