// The reserved words and identifier quoting of every dialect: a
// case-insensitive index over a static table, the delimiting helpers, and
// each dialect's word table with its quoting routine (qorResWords_<dialect>.cpp).
// The model quotes names through them and the script parsers register the
// tables, so they sit below both.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/qorDBOptions.h"

namespace qor {

// The symbol of a word that is no reserved word: the parsers' identifier
// symbol (their shared symbols are numbered in qorParser.h).
inline constexpr std::uint8_t syIdent = 1;

// One record of a static word table: the word in upper case and its symbol.
// Synonyms share a symbol; a dialect's words take the numbers from 30 up.
struct TResWordSymb {
  std::string_view Ident;
  std::uint8_t Sy;
};

// Words found by the hash of their ASCII upper case. Keys are filed in upper
// case (a key that is not could never be found and is left out); a
// looked-up word is upper-cased on the fly, so lookups ignore letter case
// and allocate nothing for words of up to 64 bytes.
class TUpperWordHash {
 public:
  // Empties the hash and makes room for aCount keys.
  void Reset(std::size_t aCount);
  // Files the key with a value; a key already filed keeps its first value.
  // The hash grows as keys come; Reset only saves the growing.
  void Add(std::string_view aKey, int aValue);
  // The value of the word's upper case, or -1.
  int Find(std::string_view aWord) const;

 private:
  // Keys up to this length are hashed as read; longer ones (no table has
  // such words) take a slower path.
  static constexpr std::size_t kShortKey = 64;
  struct TSlot {
    std::uint64_t Hash = 0;
    std::uint32_t Offset = 0;  // of the key in fKeys
    std::uint32_t Length = 0;
    int Value = -1;
  };
  void File(std::uint64_t aHash, std::string_view aKey, int aValue);
  int Probe(std::uint64_t aHash, std::string_view aKey) const;
  std::vector<TSlot> fSlots;
  std::string fKeys;
  std::size_t fCount = 0, fMaxLength = 0;
  // Which lengths (below 64) occur with which first and which last byte
  // (by their low five bits, the same for both cases of a letter): most
  // names of a script are no key, and most of them are told so here.
  std::bitset<64 * 64> fFirsts, fLasts;
};

// A word table sorted and hashed once. The looked-up word is upper-cased
// (ASCII) on the fly, so lookups ignore letter case and never allocate. When
// a word occurs twice in the source table, the first entry wins.
class TResWordIndex {
 public:
  explicit TResWordIndex(std::span<const TResWordSymb> table);
  // A keyword list: the words carry no symbol of their own.
  explicit TResWordIndex(std::span<const std::string_view> words);

  const TResWordSymb* Find(std::string_view word) const;
  bool Contains(std::string_view word) const { return Find(word) != nullptr; }
  // The word's symbol, or syIdent when it is no reserved word.
  std::uint8_t Symbol(std::string_view word) const;
  // Number of distinct words.
  std::size_t Size() const { return entries_.size(); }

 private:
  void SortAndDedupe();
  std::vector<TResWordSymb> entries_;
  TUpperWordHash hash_;
};

// A set of single characters for the identifier tests. Only ASCII members
// are listed, so every byte of a multi-byte UTF-8 character falls outside
// every set: a name holding such a character is delimited.
class TIdentCharSet {
 public:
  // The members one by one; "A-Z" stands for a range.
  constexpr explicit TIdentCharSet(std::string_view spec) {
    for (std::size_t i = 0; i < spec.size(); ++i) {
      if (i + 2 < spec.size() && spec[i + 1] == '-') {
        for (int c = static_cast<unsigned char>(spec[i]); c <= static_cast<unsigned char>(spec[i + 2]); ++c) Add(c);
        i += 2;
      } else {
        Add(static_cast<unsigned char>(spec[i]));
      }
    }
  }
  // One load a character: the identifier tests run over every name a
  // script writes.
  constexpr bool Contains(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  constexpr void Add(int c) { member_[c] = true; }
  bool member_[256]{};
};

// True when the name is not empty, its first character is in first and
// every following one in rest.
bool IdentCharsIn(std::string_view ident, const TIdentCharSet& first, const TIdentCharSet& rest);

// The identifier between the two delimiters, each closing delimiter inside
// it doubled so that the name cannot end the delimited form early.
std::string DelimitIdent(std::string_view ident, char open, char close);

// True when the name can stand undelimited in a script of any dialect
// without changing what the script says: every character is an ASCII
// letter or digit, "_", "$", "#", "@", "." or a character beyond ASCII.
// Such a name may still be refused by the server (a reserved word, a
// leading digit), but it cannot end a statement, open a comment or a
// string, or add a word.
bool BareNameSafe(std::string_view aIdent);

// While one lives on a thread, a quoting routine on that thread raises
// std::invalid_argument for a name that its dialect cannot write safely.
// Without one (captions, object texts shown to the user) the routine writes
// a form that is still inert but that the server refuses. The comparer holds
// one while it writes an update script, so that such a name stops the
// comparison with a clear error instead of reaching a script.
class TStrictNames {
 public:
  TStrictNames();
  ~TStrictNames();
  TStrictNames(const TStrictNames&) = delete;
  TStrictNames& operator=(const TStrictNames&) = delete;
  static bool Active();

 private:
  bool fWas;
};

// ---- InterBase/Firebird --------------------------------------------------

// Symbols of the table that the parser refers to by number.
inline constexpr std::uint8_t IBCharsetIntroducerSymbol = 44;  // "_<charset>"

// The reserved-word table in its fixed order (the parser registers it).
std::span<const TResWordSymb> IBResWordTable();
// The symbols that are reserved in a server version (bit n = symbol n).
const std::bitset<256>& IBReservedSymbols(TIBSQLServerVersionType aServerVersion);
// The words that a server version does not treat as reserved but that must
// still be delimited; empty for Yaffil.
const TResWordIndex& IBKeywords(TIBSQLServerVersionType aServerVersion);
// The word's symbol in the table whatever the version, or 1.
std::uint8_t IBResWordSymbol(std::string_view aWord);
// The word's symbol when it is reserved in the server version, otherwise 1.
std::uint8_t IBResWordSymbol(std::string_view aWord, TIBSQLServerVersionType aServerVersion);
// True when the name must be delimited in that server version (dialect 3).
bool IBNeedQuote(std::string_view aIdent, TIBSQLServerVersionType aServerVersion);
// The name as dialect-3 DDL writes it: double-quoted when IBNeedQuote says
// so; names in dialects 1 and 2 are never delimited.
std::string IBQuoteIdent(std::string_view aIdent, TIBSQLServerVersionType aServerVersion,
                         TIBSQLDialectType aSQLDialect);

// ---- Sybase ASA -------------------------------------------------------------

std::span<const TResWordSymb> ASAResWordTable();
// The word's symbol, or 1 when it is no reserved word.
std::uint8_t ASAResWordSymbol(std::string_view aWord);
// A reserved word or keyword comes out upper-cased in double quotes; a name
// with a character outside the identifier set keeps its case in double
// quotes; any other name is unchanged.
std::string ASAQuoteIdent(std::string_view aIdent);

// ---- IBM DB2 ----------------------------------------------------------------

std::span<const TResWordSymb> DB2ResWordTable();
std::uint8_t DB2ResWordSymbol(std::string_view aWord);
// The name in double quotes when it is a reserved word or holds a character
// outside the identifier set (lower-case letters included); otherwise
// unchanged.
std::string DB2QuoteIdent(std::string_view aIdent);

// ---- lines that end a batch --------------------------------------------------
//
// The client tools that run the scripts of some dialects read them line by
// line and end a batch at a line of its own, whatever quotes it stands in:
// a literal or a quoted name of the master holding such a line would split
// a statement and run what follows. A statement holding one is written as
// the dialect's dynamic SQL instead, its text a literal that holds no such
// line and keeps its value (TDialectTraits::SeparatorLine and
// DynamicStatement). aBody: the statement is a routine's body, which the
// tool reads in a mode of its own.

// The blanks a tool passes over around a line's word.
std::string_view TrimLineBlanks(std::string_view aLine);
// The text's lines as literals (quotes doubled, with aBackslash backslashes
// too) joined by "||" and aChr(13) / aChr(10) for its line breaks, on one line.
std::string LiteralLinesJoined(std::string_view aText, std::string_view aChr, bool aBackslash);
// sqlcmd (MS SQL Server, Sybase ASE): a line holding only GO, in any case,
// blanks around it and a count after it allowed, or a command of the tool
// (":" or "!!" first).
bool TSQLSeparatorLine(std::string_view aLine, bool aBody);
// EXEC (N'...') for MS SQL Server, EXEC ('...') for Sybase ASE: the text's
// quotes doubled, a backslash before a line break kept by the backslash and
// line break that the server drops from a literal, and each line that would
// end the batch cut after its first character in the same way.
std::string MSSQLDynamicStatement(std::string_view aStatement);
std::string ASEDynamicStatement(std::string_view aStatement);
// dbisql (Sybase ASA): a line holding only go, in any case.
bool ASASeparatorLine(std::string_view aLine, bool aBody);
// EXECUTE IMMEDIATE of the text's lines as literals (quotes doubled,
// backslashes escaped) joined by the character codes of its line breaks,
// all on one line.
std::string ASADynamicStatement(std::string_view aStatement);
// SQL*Plus (Oracle): a line holding only "/" or "."; outside a routine's
// body also an empty line and one that ends in ";".
bool OracleSeparatorLine(std::string_view aLine, bool aBody);
// BEGIN EXECUTE IMMEDIATE ...; END; on one line, the text's lines literals
// joined by CHR codes of its line breaks: a PL/SQL block, which a "/" line
// runs.
std::string OracleDynamicStatement(std::string_view aStatement);

// ---- MS SQL Server ----------------------------------------------------------

// The entries from "<Label:>" on name the parser's label, END CONVERSATION
// and operator symbols.
std::span<const TResWordSymb> MSSQLResWordTable();
std::uint8_t MSSQLResWordSymbol(std::string_view aWord);
// True when the name must be bracketed: a character outside the identifier
// set, a reserved word or a keyword. Placeholders starting with "<" never.
bool MSSQLNeedQuote(std::string_view aIdent);
// "[" name "]" when MSSQLNeedQuote says so; otherwise unchanged.
std::string MSSQLQuoteIdent(std::string_view aIdent);

// ---- MySQL ------------------------------------------------------------------

inline constexpr std::uint8_t MySQLCharsetIntroducerSymbol = 45;  // "_<charset>"

std::span<const TResWordSymb> MySQLResWordTable();
std::uint8_t MySQLResWordSymbol(std::string_view aWord);
// The name in back-ticks when it holds a lower-case letter or any character
// other than letters, digits, "_" and "$", starts with a digit, or is a
// keyword; otherwise unchanged.
std::string MySQLQuoteIdent(std::string_view aIdent);

// ---- Oracle -----------------------------------------------------------------

std::span<const TResWordSymb> OracleResWordTable();
std::uint8_t OracleResWordSymbol(std::string_view aWord);
// The name in double quotes when it is a reserved word or holds a character
// outside the identifier set (lower-case letters included); otherwise
// unchanged. An Oracle name cannot hold a double quote or a NUL character,
// quoted or not, and SQL*Plus ends a statement at a line ending in ";" or
// at a blank line even inside quotes: a name holding one of these or a line
// break cannot be written safely (TStrictNames).
std::string OracleQuoteIdent(std::string_view aIdent);

// ---- Sybase ASE -------------------------------------------------------------

// Sybase ASE names are written undelimited, as its DDL has always written
// them, unless BareNameSafe fails: then the name goes in double quotes with
// every double quote inside doubled. The server reads that as a name under
// "set quoted_identifier on" and as a string, which no statement accepts in
// a name's place, otherwise: either way nothing of the name runs as code.
std::string ASEQuoteIdent(std::string_view aIdent);
// The words its parser reads as keywords, then the display names of the
// symbols its scanner makes of characters (from "<Label:>" on).
std::span<const TResWordSymb> ASEResWordTable();

// ---- PostgreSQL -------------------------------------------------------------

// The last five entries name operator symbols that the scanner produces itself.
std::span<const TResWordSymb> PGResWordTable();
std::uint8_t PGResWordSymbol(std::string_view aWord);
// True when the name must be delimited: it holds a character outside the
// lower-case identifier set, or is a reserved word.
bool PGNeedQuote(std::string_view aIdent);
// The name in double quotes when PGNeedQuote says so; otherwise unchanged.
std::string PGQuoteIdent(std::string_view aIdent);

// ---- Local SQL (Paradox and dBASE) --------------------------------------------

std::span<const TResWordSymb> LocalSQLResWordTable();
std::uint8_t ReservedWordToken(std::string_view aWord);
// The name in double quotes when it is a reserved word; otherwise unchanged
// (Local SQL names are not tested for their characters).
std::string QuoteLocalSQLIdent(std::string_view aIdent);

}  // namespace qor
