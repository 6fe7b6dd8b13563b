// The SQL editor page's rules without a display: the statement history kept
// in the settings, the text of a statement as it runs, and the paste of a
// string copied out of program source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TSettingsStore;

// The text without leading and trailing blanks and control characters.
std::string TrimSQLText(std::string_view aText);
// The first line of a text (without its line break).
std::string FirstLine(std::string_view aText);

// The clipboard text of a string literal copied from program source: every
// "#$D#$A" becomes a line break, and every line of at least two characters
// that begins and ends with an apostrophe loses those two; the lines are
// joined with CR LF.
std::string PasteFromSourceString(std::string_view aClipboard);

// The executed statements, newest first, at most kMax; each kept whole.
class TSQLHistory {
 public:
  static constexpr int kMax = 100;
  static constexpr const char* kSection = "SQLEditor\\History";

  const std::vector<std::string>& Items() const { return fItems; }
  // Puts a statement (already trimmed) at the top: an equal one (trimmed,
  // letter case counting) moves up rather than being added twice; the
  // oldest beyond kMax goes. An empty text is not added: False.
  bool Add(const std::string& aText);

  // "History0" (the top) on; empty texts are skipped. A settings value holds
  // one line, so line breaks and backslashes are written escaped.
  void Load(const TSettingsStore& aStore);
  // Writes every item, its password literals masked, and empties the names
  // of the items no longer held; a store that holds history is kept
  // private to its owner.
  void Save(TSettingsStore& aStore) const;

 private:
  std::vector<std::string> fItems;
};

// The text with the secret of each password clause masked as '********':
// the literal after PASSWORD (CREATE USER ... PASSWORD 'x', WITH PASSWORD =
// N'x', PASSWORD('x')) and the literal or word after IDENTIFIED [WITH
// plugin] BY or AS, IDENTIFIED BY VALUES and IDENTIFIED BY PASSWORD. The
// rest of the text stays as it is.
std::string MaskPasswordLiterals(std::string_view aText);

// A text of several lines as one settings value, and back.
std::string EscapeSettingText(std::string_view aText);
std::string UnescapeSettingText(std::string_view aValue);

}  // namespace qor
