#include "model/base/qorTextLines.h"

namespace qor {

std::string_view TTextLines::back() const {
  if (fCount == 0) return {};
  if (fCount == 1) return fWhole;
  const std::size_t at = fWhole.rfind("\r\n");
  return fWhole.substr(at + 2);
}

std::string_view TTextLines::operator[](std::size_t aIndex) const {
  const_iterator it = begin();
  for (std::size_t i = 0; i < aIndex && i < fCount; ++i) ++it;
  return *it;
}

std::string TTextLines::Joined(std::string_view aSep) const {
  if (aSep == "\r\n") return std::string(fWhole);
  std::string out;
  out.reserve(fWhole.size());
  bool first = true;
  for (const std::string_view line : *this) {
    if (!first) out += aSep;
    out += line;
    first = false;
  }
  return out;
}

std::vector<std::string> TTextLines::ToVector() const {
  std::vector<std::string> lines;
  lines.reserve(fCount);
  for (const std::string_view line : *this) lines.emplace_back(line);
  return lines;
}

bool operator==(const TTextLines& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (const std::string_view line : a)
    if (line != b[i++]) return false;
  return true;
}

std::uint32_t CrLfLineCount(std::string_view aText) {
  std::uint32_t count = 0;
  for (std::size_t at = 0; at < aText.size();) {
    const std::size_t end = aText.find("\r\n", at);
    ++count;
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  return count;
}

std::string_view WithoutClosingCrLf(std::string_view aText) {
  if (aText.size() >= 2 && aText.substr(aText.size() - 2) == "\r\n") aText.remove_suffix(2);
  return aText;
}

}  // namespace qor
