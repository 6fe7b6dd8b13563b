// The base of every script parser: the script buffer with its character reader
// (positions, lines, look-ahead) and the scanner that turns characters into symbols.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/qorCodec.h"
#include "model/dialects/qorResWords.h"
#include "parsers/base/qorScriptBuffer.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

// An ASCII letter, and a character upper-cased if it is an ASCII letter: the
// readers' tests of keywords, which are ASCII in every dialect.
inline bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char32_t UpperAscii(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char32_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// The value of a hexadecimal digit, -1 for any other character.
inline int HexValue(char32_t c) {
  if (IsDigit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// ---- symbols ---------------------------------------------------------------
// Symbols are bytes. 0 to 29 are shared by every dialect; a dialect's reserved
// words take the numbers from syFirstResWord up.
inline constexpr std::uint8_t syEOF = 0;  // end of text, or a character that yields no symbol
// syIdent = 1 comes with the word tables (qorResWords.h).
inline constexpr std::uint8_t syFloatValue = 2;
inline constexpr std::uint8_t syStringValue = 3;
inline constexpr std::uint8_t syIntegerValue = 4;
inline constexpr std::uint8_t syLParen = 5;
inline constexpr std::uint8_t syRParen = 6;
inline constexpr std::uint8_t syComma = 7;
inline constexpr std::uint8_t syMinus = 8;
inline constexpr std::uint8_t syPlus = 9;
inline constexpr std::uint8_t syStar = 10;
inline constexpr std::uint8_t sySlash = 11;
inline constexpr std::uint8_t syTerminator = 12;
inline constexpr std::uint8_t sySemicolon = 13;
inline constexpr std::uint8_t syEqual = 14;
inline constexpr std::uint8_t syPeriod = 15;
inline constexpr std::uint8_t syColon = 16;
inline constexpr std::uint8_t syConcat = 17;  // "||"
inline constexpr std::uint8_t syLess = 18;
inline constexpr std::uint8_t syGreater = 19;
inline constexpr std::uint8_t syLessEqual = 20;
inline constexpr std::uint8_t syGreaterEqual = 21;
inline constexpr std::uint8_t syNotEqual = 22;  // "<>" and "!="
inline constexpr std::uint8_t syDoubleEqual = 23;
inline constexpr std::uint8_t syLBracket = 24;
inline constexpr std::uint8_t syRBracket = 25;
inline constexpr std::uint8_t syAt = 26;
inline constexpr std::uint8_t syBackslash = 27;
inline constexpr std::uint8_t syPercent = 28;
inline constexpr std::uint8_t syAmpersand = 29;
inline constexpr std::uint8_t syFirstResWord = 30;

// The display words of the base symbols, registered first by every parser;
// they appear in the parsers' "Missing: ..." messages. None of them can be
// an identifier, so no identifier ever finds one of them.
extern const std::array<TResWordSymb, 30> BaseSymbols;

// A parser's sorted word list: word to symbol, compared without case. A word
// that is already present is ignored when added again (the first wins).
class TResWordList {
 public:
  virtual ~TResWordList() = default;
  virtual void Clear();

  // Adds the word with its symbol; returns its index (that of the entry
  // already present for a repeated word).
  int AddResWord(std::string_view aResWord, std::uint8_t sy);
  // Bisection; index receives the entry or the place it would go.
  bool Find(std::string_view aWord, int& index) const;
  // The symbol of the word, through buckets of the list by length and
  // first and last letter (the scanner asks for every name it reads).
  bool FindSymbol(std::string_view aWord, std::uint8_t& aSy) const {
    if (!fLookupValid) BuildLookup();
    const std::size_t n = aWord.size();
    const auto* word = reinterpret_cast<const unsigned char*>(aWord.data());
    const std::size_t b = n == 0 ? Bucket(0, 0, 0) : Bucket(n, word[0], word[n - 1]);
    for (std::uint32_t k = fBucketStart[b], end = fBucketStart[b + 1]; k < end; ++k) {
      const TKey& key = fKeys[k];
      if (key.Length != n) continue;
      const auto* text = reinterpret_cast<const unsigned char*>(fKeyText.data()) + key.Offset;
      std::size_t i = 0;
      while (i < n && kUpperAscii[word[i]] == text[i]) ++i;
      if (i == n) {
        aSy = key.Sy;
        return true;
      }
    }
    return false;
  }

  // FindSymbol for a word without small letters whose first 8 bytes may be
  // read (its own or not): up to 16 bytes are compared a word at a time.
  bool FindUpperSymbol(const char* aWord, std::size_t aLength, std::uint8_t& aSy) const {
    // The masks below keep a word's first bytes where they are the low ones.
    if (std::endian::native != std::endian::little || aLength == 0 || aLength > 16)
      return FindSymbol(std::string_view(aWord, aLength), aSy);
    if (!fLookupValid) BuildLookup();
    const auto* word = reinterpret_cast<const unsigned char*>(aWord);
    const std::size_t b = Bucket(aLength, word[0], word[aLength - 1]);
    // The first eight bytes (masked to the word), and the last eight of a longer word.
    std::uint64_t head, tail = 0;
    std::memcpy(&head, word, 8);
    if (aLength < 8) head &= ~std::uint64_t{0} >> (64 - 8 * aLength);
    if (aLength > 8) std::memcpy(&tail, word + aLength - 8, 8);
    for (std::uint32_t k = fBucketStart[b], end = fBucketStart[b + 1]; k < end; ++k) {
      const TKey& key = fKeys[k];
      if (key.Length == aLength && key.Head == head && key.Tail == tail) {
        aSy = key.Sy;
        return true;
      }
    }
    return false;
  }
  int Count() const { return static_cast<int>(fWords.size()); }
  const std::string& Strings(int ix) const { return fWords.at(ix).Word; }
  std::uint8_t GetSymbol(int ix) const { return fWords.at(ix).Sy; }
  // The last word in list order whose symbol is aSy; "<???>" when none.
  const std::string& GetWordBySymbol(std::uint8_t aSy) const {
    if (!fDisplayValid) BuildDisplay();
    return fDisplay[aSy];
  }

 private:
  struct Entry {
    std::string Word;
    std::uint8_t Sy;
  };
  std::vector<Entry> fWords;
  // Display words by symbol: NextSym asks for one per symbol, so the list
  // walk is done once per change of the list, not once per symbol.
  void BuildDisplay() const;
  mutable std::array<std::string, 256> fDisplay;
  mutable bool fDisplayValid = false;
  // Built on the first lookup after a change of the list: every word by its
  // ASCII upper case in fKeyText, grouped by bucket (the list's words differ
  // without case, so a word matches at most one key).
  struct TKey {
    // The key's first eight bytes (zeros past its end) and, beyond eight
    // bytes, its last eight, as FindUpperSymbol reads a word's.
    std::uint64_t Head;
    std::uint64_t Tail;
    std::uint32_t Offset;
    std::uint32_t Length;
    std::uint8_t Sy;
  };
  static constexpr std::size_t kBuckets = 4096;
  // ASCII upper case of every byte; bytes beyond ASCII stay as they are.
  static constexpr std::array<unsigned char, 256> kUpperAscii = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
  }();
  static std::size_t Bucket(std::size_t aLength, unsigned char aFirst, unsigned char aLast) {
    // The low four bits are the same for both cases of a letter.
    return ((aLength & 15u) << 8) | ((aFirst & 15u) << 4) | (aLast & 15u);
  }
  void BuildLookup() const;
  mutable std::vector<std::uint32_t> fBucketStart;  // kBuckets + 1 entries
  mutable std::vector<TKey> fKeys;
  mutable std::string fKeyText;
  mutable bool fLookupValid = false;
};

// The display word of a symbol as the scanner read it: it refers to the word
// list's entry (a parser registers its words when it is made and keeps them),
// so that reading a symbol copies no text.
class TSymbolWord {
 public:
  TSymbolWord() = default;
  explicit TSymbolWord(const std::string& aWord) : fWord(&aWord) {}
  const std::string& Word() const { return fWord ? *fWord : Empty(); }
  operator const std::string&() const { return Word(); }
  friend bool operator==(const TSymbolWord& a, std::string_view b) { return a.Word() == b; }
  friend std::ostream& operator<<(std::ostream& os, const TSymbolWord& w) { return os << w.Word(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  const std::string* fWord = nullptr;
};

enum class TDebugLogOption : std::uint8_t { dlSymbol, dlComment, dlExpr };
template <>
struct EnumTraits<TDebugLogOption> {
  static constexpr std::size_t Count = 3;
};
using TDebugLogOptions = EnumSet<TDebugLogOption, 8>;

// ---- the parser base ---------------------------------------------------------
// The loaded text, read by 0-based code-point index. While every code point
// of the text is below 256 it is held as one byte a character (the usual
// ASCII script costs what its file does); otherwise as one char32_t each.
class TTextView {
 public:
  TTextView() = default;
  TTextView(const unsigned char* aNarrow, std::size_t aSize) : fNarrow(aNarrow), fSize(aSize) {}
  TTextView(const char32_t* aWide, std::size_t aSize) : fWide(aWide), fSize(aSize) {}
  char32_t operator[](std::size_t i) const { return fWide ? fWide[i] : fNarrow[i]; }
  std::size_t size() const { return fSize; }

 private:
  const unsigned char* fNarrow = nullptr;
  const char32_t* fWide = nullptr;
  std::size_t fSize = 0;
};

// Text representation: a loaded script is decoded once into one unit per
// code point, so every position (ix, SyBegPos, StBegPos, CopyText's
// arguments) is a 1-based code-point index with O(1) access, and columns
// count characters, not bytes. Texts handed out (Ident, StrVal, CopyText)
// are UTF-8.
class TCustomParser : public TObject {
 public:
  TCustomParser();
  ~TCustomParser() override = default;
  TCustomParser(const TCustomParser&) = delete;
  TCustomParser& operator=(const TCustomParser&) = delete;

  std::string ClassName() const override { return "TCustomParser"; }

  // ---- reader state ----------------------------------------------------
  char32_t ch = 0;                 // current character; #0 once the text is exhausted
  std::int32_t fLinesCount = 0;    // line count of the loaded text (progress maximum)
  std::int32_t Line = 1;           // current line, from 1
  std::int32_t ChPos = 1;          // ChPos - 1 is the column of ch
  std::int32_t ix = 1;             // 1-based index of the character after ch

  std::int32_t PosX() const { return ChPos - 1; }
  std::int32_t PosY() const { return Line; }
  const std::string& ScriptFileName() const { return fScriptFileName; }
  void SetScriptFileName(std::string aFileName) { fScriptFileName = std::move(aFileName); }

  // ---- reader operations -------------------------------------------------
  // Advances to the next character and returns it; at the end #0, without
  // moving. A line feed starts a new line (it stands at column 0 of it) and
  // reports progress; Ctrl-Z reads as a blank.
  char32_t NextCh() {
    if (ix > fBufLength || ix < 1) {
      ch = 0;
      return 0;
    }
    char32_t c = CharAt(ix - 1);
    if (c == '\n') {
      ++Line;
      ChPos = 0;
      if (LineReported()) DoProgressUpdate();
    }
    // Ctrl-Z, the old end-of-file mark, counts as a blank wherever it stands.
    if (c == 26) c = ' ';
    ++ix;
    ++ChPos;
    ch = c;
    return c;
  }
  // The character after ch, and the one after that; #0 past the end.
  char32_t PeekCh() const { return ix >= 1 && ix <= fBufLength ? CharAt(ix - 1) : 0; }
  char32_t PeekCh2() const { return ix >= 0 && ix < fBufLength ? CharAt(ix) : 0; }
  // Moves to the end of the line: on a CR LF line, ch ends on the line feed.
  void SkipLine();
  // Up to aCount characters from the 1-based index aPos, as UTF-8; the part
  // of the range that lies outside the text is left out. Does not move.
  std::string CopyText(std::int32_t aPos, std::int32_t aCount) const;
  // The same into aOut, which keeps its storage.
  void AssignText(std::string& aOut, std::int32_t aPos, std::int32_t aCount) const;
  // The same with every line break as the loaded text had it (CopyText gives
  // back only those inside quotes): a routine's body, kept byte for byte.
  std::string CopyTextAsWritten(std::int32_t aPos, std::int32_t aCount) const;
  std::int32_t BufLength() const { return fBufLength; }
  // The loaded text by code point (index 0 holds position 1).
  TTextView Buffer() const {
    if (fWide) return TTextView(fWideBuffer.data(), fWideBuffer.size());
    return TTextView(reinterpret_cast<const unsigned char*>(fNarrowBuffer.data()), fNarrowBuffer.size());
  }
  // True once the text is exhausted (ch is #0 and nothing is left).
  bool AtEnd() const { return ch == 0 && ix > fBufLength; }

  // Replaces the buffer by a UTF-8 text as it stands and starts reading it.
  // Leaves fLinesCount, the symbol and the statement start to the caller.
  void SetBuffer(std::string_view aText);
  // Replaces the buffer by a UTF-8 text read as a script is (every line
  // break made CR LF, the forms noted, so that its quoted texts give theirs
  // back as written) and starts reading it.
  void LoadText(std::string_view aText) { LoadUtf8Text(aText); }
  // Loads a script file: its encoding is detected (byte-order marks, else
  // UTF-8 when valid, else Windows-1252) and every line break made CR LF, as
  // the dialects look for CR LF; the line numbers stay those of the file.
  // False, with an empty buffer, when the file cannot be read.
  bool LoadScriptFile(const std::string& aFileName);
  // The same from the bytes of a file already read.
  void LoadScriptBytes(std::string_view aBytes);
  // After a load: True when the file mixes UTF-8 with bytes that are no
  // UTF-8; the reader then stands on the first such byte, aByte.
  bool GotoInvalidByte(unsigned char& aByte);
  // The invalid byte is a zero byte of a file in no encoding the program reads.
  bool InvalidByteIsUnknownEncoding() const { return fInvalidByte.UnknownEncoding; }
  // Loads a script held as lines: each line ended by CR LF, fLinesCount the
  // number of lines.
  void LoadScriptText(const std::vector<std::string>& aScript);
  // Empties the buffer once a parse is over.
  void ClearBuffer();
  // From here on the text this parser's statements have passed is given
  // back to the system as they pass it (see PassText), where the text has
  // storage of its own to give back; any load ends that.
  void GiveBackPassedText();
  // The bytes from the text's start given back since then.
  std::size_t TextGivenBack() const { return fGivenBack; }
  // Reads the narrow text aOther has loaded, in place (no copy): aOther keeps
  // it loaded and unchanged while this parser reads it. False, with nothing
  // changed, for a text held one code point a unit.
  bool ShareText(const TCustomParser& aOther);

  // ---- scanner state -----------------------------------------------------
  std::uint8_t Sy = syEOF;         // the current symbol
  TSymbolWord SyResWord;           // display word of Sy, set by NextSym
  std::int32_t SyBegPos = 0;       // buffer index of the current symbol's first character
  std::int32_t StBegPos = 0;       // buffer index where the current statement began
  std::string Ident;               // current identifier or reserved word
  std::int32_t IntVal = 0;         // value of an integer literal
  std::string StrVal;              // number as written, or the content of a string literal
  char32_t StrQuoteCh = 0;         // quote of the current string literal, #0 otherwise
  double FloatVal = 0;             // value of a literal with a decimal point
  // True while the symbols read since the last terminator (or since the
  // start) begin a statement that no terminator has ended yet: a script
  // that ends so was cut, and its last statement must not pass for whole.
  bool StatementOpen = false;
  // True once a terminator has ended a statement: a script whose statements
  // end so ends its last one so too, where a dialect lets a lone statement
  // go without one.
  bool TerminatorSeen = false;
  // Characters that may continue an identifier: the dialect's set, which
  // SetDatabaseType gives.
  std::bitset<256> IdentCharSet;
  TDebugLogOptions DebugLogOptions;

  bool IsIdentChar(char32_t c) const { return c < 256 && IdentCharSet.test(c); }
  // The characters that continue a name in the dialect's scripts, built
  // once for each dialect from its traits.
  static const std::bitset<256>& NameCharsOf(TDatabaseType aType);
  static bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  TResWordList& ResWordList() { return fResWordList; }
  const TResWordList& ResWordList() const { return fResWordList; }

  // ---- scanner operations ------------------------------------------------
  // Registers the base symbols. A dialect's override calls the inherited one
  // first, then adds its table.
  virtual void InitResWords();
  // Rebuilds the word list through InitResWords. A C++ constructor does not
  // reach a derived override, so the base registers only the base symbols
  // and each dialect constructor calls this once more to add its words.
  void RegisterResWords();
  // The symbol of the current Ident: its reserved word, else syIdent.
  virtual std::uint8_t FindResWord();
  // The display word of a symbol.
  const std::string& SymbolName(std::uint8_t aSy) const { return fResWordList.GetWordBySymbol(aSy); }
  // The current symbol as a message names it: a word by its own text.
  std::string SymbolText() const { return Sy == syIdent ? Ident : SymbolName(Sy); }
  // Reads the next symbol; always moves on unless the text is exhausted.
  virtual void NextSym();
  // Skips what lies between symbols; True when it skipped anything.
  virtual bool SkipComment();
  // Empties Ident and skips blanks.
  virtual void SkipBlanks();
  // Classifies the text at ch and reads one symbol.
  virtual void ScanSymbol();
  // Called after each symbol; must give the same result when run twice.
  virtual void AfterScan() {}
  virtual void ReadIdent();
  // Reads a number into StrVal and Sy (syIntegerValue or syFloatValue) and
  // returns its integer value (0 for a float).
  virtual std::int32_t ReadNumber();
  // ch is the opening quote; returns the content, doubled quotes made single.
  virtual std::string ReadString();
  // The text from "(" to its matching ")" as written (quotes not recognised).
  virtual std::string ReadParenthesized();

  // ---- driver services the reader and scanner report through ------------
  TDatabaseType DatabaseType() const { return fDatabaseType; }
  // Also takes the dialect's limit of names (see fLongNameBytes).
  virtual void SetDatabaseType(TDatabaseType Value);
  bool UpdateProgress = true;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  // Progress: the current line against fLinesCount.
  virtual void DoProgressUpdate();
  // Whether the line feed that began Line is reported as progress. Each one
  // of a text of up to kProgressSteps lines is; of a longer text, those that
  // begin every (fLinesCount / kProgressSteps)th line and those past the
  // counted lines, so that a bar still moves in as many steps and ends full,
  // while a script of a hundred thousand lines does not send as many reports.
  bool LineReported() {
    if (fLinesCount != fProgressStepOf) SetProgressStep();
    return fProgressStep == 1 || Line % fProgressStep == 0 || Line > fLinesCount;
  }
  static constexpr std::int32_t kProgressSteps = 1000;
  virtual void DoLogNextLine(const std::string& aText);
  // True when a log line reaches anyone: a line whose text costs a definition
  // is only built then.
  virtual bool LogListened() const { return static_cast<bool>(OnLogNextLine); }
  virtual void DoErrorMessage(const std::string& aText);
  // Records a parse error at the current position; parsing goes on.
  virtual void ErrMsg(const std::string& msg);
  // "\r\nScript: <file> Line:<n> Pos:<n>\r\n", appended to announced errors.
  virtual std::string GetScriptInfo();

  // ---- nesting -------------------------------------------------------------
  // Every reader that recurses over the text's structure (expressions,
  // queries, blocks, types) holds a TNesting while it reads. Deeper than
  // kMaxNesting of them, or with the thread's stack nearly used up (a
  // thread of a small stack, or the larger frames of a sanitizer build),
  // the text is an error ("Nested too deeply", at the place) and the rest of
  // it is not read: the reader stands at its end, so that every reader
  // returns at once and no text, however deep, exhausts the stack. A level
  // of a text's nesting costs a reader a few of them.
  static constexpr std::int32_t kMaxNesting = 4000;
  class TNesting {
   public:
    explicit TNesting(TCustomParser& aParser) : fParser(aParser) {
      const std::int32_t depth = ++aParser.fNesting;
      // The stack is looked at every few levels only: kStackReserve leaves
      // room for the levels between two looks.
      if (depth > kMaxNesting || (depth % kStackCheckEvery == 0 && StackNearlyUsed())) [[unlikely]]
        fOk = aParser.NestedTooDeeply();
    }
    ~TNesting() { --fParser.fNesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    // False when the text nests too deeply here: the reader returns.
    bool Ok() const { return fOk; }

   private:
    TCustomParser& fParser;
    bool fOk = true;
  };
  static constexpr std::int32_t kStackCheckEvery = 16;
  static constexpr std::size_t kStackReserve = 1024 * 1024;
  // True when less than kStackReserve (or half a smaller stack) is left.
  static bool StackNearlyUsed();
  // True once the text was given up for its nesting: nothing brings the
  // reader back into it (a saved place is not returned to), until a new
  // text is loaded.
  bool NestingCut() const { return fNestingCut; }

 protected:
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  // MySQL: a backslash escapes the next character of a literal, unless the
  // script's sql_mode holds NO_BACKSLASH_ESCAPES (the server's reading).
  bool fBackslashEscapes = true;
  // A name longer than this many bytes may be beyond what the server keeps
  // (the least limit of the dialect's versions): LongName looks at it. The
  // usual name costs a length test. fObjectNameBytes is the same for the
  // names of objects, which a dialect whose server checks only those tests
  // where it reads them (CheckObjectName).
  std::size_t fLongNameBytes = SIZE_MAX;
  std::size_t fObjectNameBytes = SIZE_MAX;
  // The current symbol is a name longer than fLongNameBytes or, where
  // CheckObjectName asks, fObjectNameBytes.
  virtual void LongName() {}
  void CheckLongName() {
    if (Sy == syIdent && Ident.size() > fLongNameBytes) LongName();
  }
  void CheckObjectName() {
    if (Sy == syIdent && Ident.size() > fObjectNameBytes) LongName();
  }
  // The buffer index of the last long name reported: a name read again
  // after the reader stepped back is not reported twice.
  std::int32_t fLongNameReported = 0;
  TResWordList fResWordList;
  // The text is held one byte a character (see TTextView).
  bool NarrowText() const { return !fWide; }
  // Every character of the text is ASCII: its bytes, ended by a NUL, are
  // the text as UTF-8 (the reader's index i is byte i - 1).
  bool AsciiText() const { return !fWide && fAscii; }
  const char* NarrowBytes() const { return fNarrowBuffer.c_str(); }
  // The base's reading of a name starting at ch: a reserved word keeps its
  // spelling, any other name is upper-cased.
  void ScanName();
  // NextSym's first step: moving past a terminator (also one a grammar made
  // of a ";") ends the statement, and the symbol starts at ch. False at the
  // end of the text, where SyBegPos points just past the last character, so
  // that a statement taken up to it includes the end of the script.
  bool StartSymbol() {
    if (Sy == syTerminator) {
      StatementOpen = false;
      TerminatorSeen = true;
    }
    Sy = syEOF;
    SyBegPos = ix - 1;
    return !EndOfText();
  }
  // At the end of the text SyBegPos is set past it.
  bool EndOfText() {
    if (!AtEnd()) return false;
    SyBegPos = ix;
    return true;
  }
  // NextSym's step after a symbol read from aStart: the statement is open
  // unless the symbol ended it, and a dialect's scanner that consumed
  // nothing would read the same character for ever: that is said, and the
  // character stepped over, so that scanning always advances.
  void FinishSymbol(std::int32_t aStart) {
    if (Sy != syEOF) StatementOpen = Sy != syTerminator;
    if (ix == aStart && !AtEnd()) ReportDeadlock();
  }
  void ReportDeadlock();

  // A statement loop calls this as a statement starts at StBegPos: every few
  // MB, the text before the line it starts on (and before the line feed
  // ending the line above it) is given back, unless
  // GiveBackPassedText was not called for this text. Only a loop none of
  // whose readers looks back before the statement it reads may call it:
  // the given-back text reads as zeros.
  void PassText() {
    if (StBegPos >= fGiveBackAt) GiveBackText();
  }
  // The text from aFrom (1-based) on that a reader still needs, where
  // readers other than the statement loop read it (ahead of it on other
  // threads): the statement loop's own need, aFrom, by default.
  virtual std::int32_t TextNeededFrom(std::int32_t aFrom) { return aFrom; }
  // The rest of the parse keeps the whole text (a reader will look back).
  void KeepWholeText() { fGiveBackAt = INT32_MAX; }

  // Line breaks inside quoted names and literals. The buffer holds every line
  // break as CR LF, since the dialects look for CR LF between tokens; inside
  // quotes the text keeps the bytes the file had. A quoted text's reader
  // calls TakeQuotedBreak on the CR of each CR LF inside the quotes (it
  // appends the break as the file wrote it and stands on the LF then), and
  // NoteQuotedText once its text is read from aFrom (the opening quote, at
  // line aLine) to the closing one at ch, so that CopyText gives its breaks
  // back the same way.
  bool QuotedBreaksChanged() const { return !fBreakRuns.empty(); }
  void TakeQuotedBreak(std::string& aOut);
  void NoteQuotedText(std::int32_t aFrom, std::int32_t aLine);

 private:
  // The error of text nested too deeply, once, and the reader moved to the
  // end of the text; always False.
  bool NestedTooDeeply();
  void GiveBackText();
  // The statement start from which PassText gives back text next, and the
  // bytes from the text's start given back so far (kept once the text is
  // freed, for a look at what a parse gave back).
  std::int32_t fGiveBackAt = INT32_MAX;
  std::size_t fGivenBack = 0;
  std::int32_t fNesting = 0;
  bool fNestingCut = false;
  // The form a line break of the file had, where it was no CR LF: from the
  // line break numbered Break (the first is 0) on, every one had Form (0 CR LF,
  // 1 a lone LF, 2 a lone CR) until the next run. No run at all: every break
  // was CR LF, and the file costs nothing more.
  struct TBreakRun {
    std::int32_t Break;
    std::uint8_t Form;
  };
  std::vector<TBreakRun> fBreakRuns;
  // The quoted texts read whose breaks were no CR LF, by position (From and
  // To, 1-based, are the quotes), in order; Line is the line at From.
  struct TQuotedSpan {
    std::int32_t From, To, Line;
  };
  std::vector<TQuotedSpan> fQuotedSpans;
  std::uint8_t BreakForm(std::int32_t aBreak) const;
  // aOut holds the range [aFirst, aLast]: its breaks inside noted quoted
  // texts are made what the file had.
  void RestoreQuotedBreaks(std::string& aOut, std::int32_t aFirst, std::int32_t aLast) const;
  // Takes a UTF-8 text as the buffer, its line breaks made CR LF and their
  // forms noted, and starts reading it.
  void LoadUtf8Text(std::string_view aText);
  // Starts reading the buffer from its first character.
  void ResetReader();
  // The line step of LineReported, for the fLinesCount it was made for.
  void SetProgressStep() {
    fProgressStepOf = fLinesCount;
    fProgressStep = fLinesCount > kProgressSteps ? fLinesCount / kProgressSteps : 1;
  }
  std::int32_t fProgressStep = 1;
  std::int32_t fProgressStepOf = 0;
  // Takes a UTF-8 text as the buffer (cut to what positions can address).
  void DecodeIntoBuffer(std::string_view aText);
  // Takes an ASCII text as the buffer, every line break made CR LF on the
  // way, and starts reading it (fLinesCount its line feeds).
  void CopyAsciiIntoBuffer(std::string_view aText);
  // The same straight from a regular file, read piece after piece. False
  // when the file is no regular file, empty, not ASCII throughout or
  // changed size while it was read: it is then read whole first, as before.
  bool LoadAsciiFile(const std::string& aFileName);
  // The steps before and after an ASCII text is copied into the buffer.
  void StartAsciiBuffer();
  void EndAsciiBuffer(std::size_t aSize, std::size_t aFeeds);
  char32_t CharAt(std::int32_t i0) const {
    return fWide ? fWideBuffer[static_cast<std::size_t>(i0)]
                 : static_cast<unsigned char>(fNarrowBuffer[static_cast<std::size_t>(i0)]);
  }

  // One of the two holds the text (see TTextView): Latin-1 units in the
  // narrow one, code points in the wide one when fWide.
  TScriptBuffer fNarrowBuffer;
  std::u32string fWideBuffer;
  bool fWide = false;
  // Every code point of the text is ASCII: a range copies as it stands.
  bool fAscii = true;
  std::int32_t fBufLength = 0;
  std::string fScriptFileName;
  TBytePlace fInvalidByte;
};

}  // namespace qor
