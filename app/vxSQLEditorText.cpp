/*
 * Holds the executed statements in memory and carries them to and from a settings store, with the
 * text routines this needs. On the way out a statement has its secrets masked, then its line
 * breaks escaped; on the way in only the escaping is undone, so a masked secret comes back as the
 * mask. The text routines keep no state of their own; the history's list is the only data that
 * lasts between calls.
 */
#include "vxSQLEditorText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "vxSettingsIni.h"

namespace qor {

namespace {
bool IsBlankOrControl(char aChar) { return static_cast<unsigned char>(aChar) <= ' '; }

// Bytes from 0x80 up count as word characters, so a UTF-8 letter beyond ASCII never splits a word
// in two.
bool IsWordChar(char aChar) {
  const auto c = static_cast<unsigned char>(aChar);
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// The end of the quoted text that opens at aAt (a ' or "): a doubled quote
// and a backslash escape both continue it, so that a secret is masked to its
// end whichever way its server reads backslashes; an open quote runs to the
// end of the text.
std::size_t QuotedEnd(std::string_view aText, std::size_t aAt) {
  const char q = aText[aAt];
  for (std::size_t i = aAt + 1; i < aText.size(); ++i) {
    if (aText[i] == '\\') {
      ++i;
    } else if (aText[i] == q) {
      if (i + 1 < aText.size() && aText[i + 1] == q) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return aText.size();
}

// The word starting at aAt, upper-cased; empty where none starts there.
std::string WordAt(std::string_view aText, std::size_t aAt) {
  // aAt may equal the text's size, which gives an empty word, but not exceed it, as substr would
  // throw.
  std::size_t e = aAt;
  while (e < aText.size() && IsWordChar(aText[e])) ++e;
  std::string word(aText.substr(aAt, e - aAt));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

std::size_t SkipBlanks(std::string_view aText, std::size_t aAt) {
  while (aAt < aText.size() && IsBlankOrControl(aText[aAt])) ++aAt;
  return aAt;
}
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

// Works in two passes: markers become line breaks first, so that each piece between them is then
// unquoted as a line of its own. 'SELECT 1'#$D#$A'FROM t' gives SELECT 1 and FROM t on two lines.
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
  // With <= a text that ends in a break still yields its last, empty line, which keeps that break
  // in the result.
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
  // Stored items are trimmed for the comparison because Load keeps them as they were read.
  auto it = std::find_if(fItems.begin(), fItems.end(), [&](const std::string& s) { return TrimSQLText(s) == aText; });
  if (it == fItems.end()) {
    fItems.insert(fItems.begin(), aText);
  } else if (it != fItems.begin()) {
    // Moves the one item to the front and keeps the order of the rest: A, B, C with C found
    // becomes C, A, B.
    std::rotate(fItems.begin(), it, it + 1);
  }
  // One removal is enough: Load reads at most kMax items and each call adds at most one.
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
  if (!fItems.empty()) aStore.KeepPrivate();
  for (int i = 0; i < kMax; ++i) {
    const std::string name = "History" + std::to_string(i);
    const std::size_t at = static_cast<std::size_t>(i);
    // Masking comes before escaping: in escaped text a line break between BY and its secret would
    // be a backslash and a letter, no longer a blank to skip. A name past the list is emptied only
    // if it holds something, so unused names are not created.
    if (at < fItems.size())
      aStore.WriteString(kSection, name, EscapeSettingText(MaskPasswordLiterals(fItems[at])));
    else if (!aStore.ReadString(kSection, name, "").empty())
      aStore.WriteString(kSection, name, "");
  }
}

std::string MaskPasswordLiterals(std::string_view aText) {
  static constexpr std::string_view kMask = "'********'";
  std::string out;
  out.reserve(aText.size());
  // Everything before this position is already in the result. In SET PASSWORD = 'ab' the literal
  // spans 15 to 19: the first 15 characters and the mask are appended, and this becomes 19.
  std::size_t copied = 0;
  // Masks the secret at aAt (past blanks, "=" and "("): a literal (with an
  // E or N prefix) always, a quoted name or a bare word where aWord allows.
  // Returns where the scan goes on.
  auto maskAt = [&](std::size_t aAt, bool aWord) {
    std::size_t at = SkipBlanks(aText, aAt);
    while (at < aText.size() && (aText[at] == '=' || aText[at] == '(')) at = SkipBlanks(aText, at + 1);
    // Only the search for the quote moves past the prefix; the replacement starts at the prefix,
    // so N'x' becomes the mask without its N.
    std::size_t open = at;
    if (open + 1 < aText.size() && std::strchr("EeNn", aText[open]) && aText[open + 1] == '\'') ++open;
    std::size_t end = 0;
    if (open < aText.size() && aText[open] == '\'')
      end = QuotedEnd(aText, open);
    else if (aWord && at < aText.size() && aText[at] == '"')
      end = QuotedEnd(aText, at);
    else if (aWord && at < aText.size() && IsWordChar(aText[at]))
      end = at + WordAt(aText, at).size();
    // Zero can stand for "nothing to mask", since a secret found ends at 1 or later.
    if (end == 0) return at;
    out.append(aText.substr(copied, at - copied));
    out += kMask;
    copied = end;
    return end;
  };
  for (std::size_t i = 0; i < aText.size();) {
    const char c = aText[i];
    // Quoted text is stepped over whole, so the word PASSWORD inside a literal or a quoted name
    // starts no clause.
    if (c == '\'' || c == '"') {
      i = QuotedEnd(aText, i);
      continue;
    }
    if (c == '`') {
      const std::size_t close = aText.find('`', i + 1);
      i = close == std::string_view::npos ? aText.size() : close + 1;
      continue;
    }
    if (!IsWordChar(c) || (i > 0 && IsWordChar(aText[i - 1]))) {
      ++i;
      continue;
    }
    const std::string word = WordAt(aText, i);
    std::size_t next = i + word.size();
    if (word == "PASSWORD") {
      // A bare word is left alone here, so that SELECT password FROM t keeps its FROM.
      i = maskAt(next, false);
    } else if (word == "IDENTIFIED") {
      std::size_t at = SkipBlanks(aText, next);
      std::string by = WordAt(aText, at);
      if (by == "WITH") {  // IDENTIFIED WITH plugin BY|AS ...
        at = SkipBlanks(aText, at + by.size());
        at = SkipBlanks(aText, at + WordAt(aText, at).size());
        by = WordAt(aText, at);
      }
      if (by != "BY" && by != "AS") {
        // Scanning resumes right after IDENTIFIED, so the words looked at ahead are still examined
        // in their own right.
        i = next;
        continue;
      }
      at = SkipBlanks(aText, at + by.size());
      const std::string then = WordAt(aText, at);
      // Without this step the bare-word rule would mask VALUES itself and leave the literal after
      // it readable.
      if (then == "VALUES" || then == "PASSWORD") at += then.size();
      i = maskAt(at, true);
    } else {
      i = next;
    }
  }
  out.append(aText.substr(copied));
  return out;
}

std::string EscapeSettingText(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    switch (c) {
      // Doubling the backslash keeps a typed \n apart from a real line break: C:\new is stored as
      // C:\\new and read back unchanged.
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
    // A lone backslash at the very end has nothing to escape and is kept.
    if (aValue[i] != '\\' || i + 1 == aValue.size()) {
      out += aValue[i];
      continue;
    }
    const char c = aValue[++i];
    // Any character other than r and n stands for itself, which also turns a doubled backslash
    // back into one.
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

}  // namespace qor
