// The scanner of the parser base: the word list, the base symbols and the
// readers of identifiers, numbers, strings and parenthesised text.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "model/dialects/qorDialect.h"
#include "parsers/base/qorParser.h"
#include "model/runtime/qorStackRoom.h"

namespace qor {

const std::array<TResWordSymb, 30> BaseSymbols = {{
    {"<EOF>", syEOF},
    {"<Ident>", syIdent},
    {"<Float value>", syFloatValue},
    {"<String value>", syStringValue},
    {"<Integer value>", syIntegerValue},
    {"<(>", syLParen},
    {"<)>", syRParen},
    {"<,>", syComma},
    {"<->", syMinus},
    {"<+>", syPlus},
    {"<*>", syStar},
    {"</>", sySlash},
    {"<Terminator>", syTerminator},
    {"<;>", sySemicolon},
    {"<=>", syEqual},
    {"<.>", syPeriod},
    {"<:>", syColon},
    {"<||>", syConcat},
    {"\"<\"", syLess},
    {"\">\"", syGreater},
    {"\"<=\"", syLessEqual},
    {"\">=\"", syGreaterEqual},
    {"[<>]", syNotEqual},
    {"<==>", syDoubleEqual},
    {"<[>", syLBracket},
    {"<]>", syRBracket},
    {"<@>", syAt},
    {"\\", syBackslash},
    {"%", syPercent},
    {"<&>", syAmpersand},
}};

// ---- word list ---------------------------------------------------------------

void TResWordList::Clear() {
  fWords.clear();
  fDisplayValid = false;
  fLookupValid = false;
}

bool TResWordList::Find(std::string_view aWord, int& index) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareText(fWords[static_cast<std::size_t>(mid)].Word, aWord);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  index = lo;
  return false;
}

int TResWordList::AddResWord(std::string_view aResWord, std::uint8_t sy) {
  int index;
  if (Find(aResWord, index)) return index;
  fWords.insert(fWords.begin() + index, Entry{std::string(aResWord), sy});
  fDisplayValid = false;
  fLookupValid = false;
  return index;
}

void TResWordList::BuildLookup() const {
  // Words are found by their ASCII upper case, as CompareText compares them.
  auto bucketOf = [](std::string_view w) {
    return w.empty() ? Bucket(0, 0, 0)
                     : Bucket(w.size(), static_cast<unsigned char>(w.front()), static_cast<unsigned char>(w.back()));
  };
  fBucketStart.assign(kBuckets + 1, 0);
  for (const Entry& e : fWords) ++fBucketStart[bucketOf(e.Word) + 1];
  for (std::size_t b = 1; b <= kBuckets; ++b) fBucketStart[b] += fBucketStart[b - 1];
  fKeys.resize(fWords.size());
  fKeyText.clear();
  std::vector<std::uint32_t> next(fBucketStart.begin(), fBucketStart.end() - 1);
  for (const Entry& e : fWords) {
    const std::size_t offset = fKeyText.size(), length = e.Word.size();
    for (char c : e.Word) fKeyText += static_cast<char>(kUpperAscii[static_cast<unsigned char>(c)]);
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, fKeyText.data() + offset, std::min<std::size_t>(length, 8));
    if (length > 8) std::memcpy(&tail, fKeyText.data() + offset + length - 8, 8);
    fKeys[next[bucketOf(e.Word)]++] =
        TKey{head, tail, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), e.Sy};
  }
  fLookupValid = true;
}

void TResWordList::BuildDisplay() const {
  fDisplay.fill("<?\?\?>");
  // In list order, so that the last word of a shared symbol wins.
  for (const Entry& e : fWords) fDisplay[e.Sy] = e.Word;
  fDisplayValid = true;
}

// ---- words and symbols ---------------------------------------------------------

void TCustomParser::InitResWords() {
  for (const TResWordSymb& w : BaseSymbols) fResWordList.AddResWord(w.Ident, w.Sy);
}

void TCustomParser::RegisterResWords() {
  // A class's words come from its static tables alone (InitResWords reads
  // no parser's state): they are gathered, sorted and indexed once per class
  // and copied into each parser of it, so that a parser made for one script,
  // one call or one stored text costs no sorting. In a constructor, *this is
  // the class being constructed.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, TResWordList> lists;
  const std::type_index type(typeid(*this));
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = lists.find(type); it != lists.end()) {
      fResWordList = it->second;
      return;
    }
  }
  fResWordList.Clear();
  InitResWords();
  // The lookups are built before the list is kept, so that each copy carries them.
  std::uint8_t sy = syIdent;
  fResWordList.FindSymbol({}, sy);
  fResWordList.GetWordBySymbol(syEOF);
  std::lock_guard<std::mutex> lock(mutex);
  lists.emplace(type, fResWordList);
}

std::uint8_t TCustomParser::FindResWord() {
  std::uint8_t sy = syIdent;
  return fResWordList.FindSymbol(Ident, sy) ? sy : syIdent;
}

const std::bitset<256>& TCustomParser::NameCharsOf(TDatabaseType aType) {
  static const auto kSets = [] {
    std::array<std::bitset<256>, EnumTraits<TDatabaseType>::Count> sets;
    for (std::size_t t = 0; t < sets.size(); ++t) {
      std::bitset<256>& set = sets[t];
      for (char c = 'A'; c <= 'Z'; ++c) set.set(static_cast<unsigned char>(c));
      for (char c = 'a'; c <= 'z'; ++c) set.set(static_cast<unsigned char>(c));
      for (char c = '0'; c <= '9'; ++c) set.set(static_cast<unsigned char>(c));
      set.set('_');
      for (char c : DialectTraits(static_cast<TDatabaseType>(t)).NameChars) set.set(static_cast<unsigned char>(c));
    }
    return sets;
  }();
  return kSets[static_cast<std::size_t>(aType)];
}

void TCustomParser::SetDatabaseType(TDatabaseType Value) {
  fDatabaseType = Value;
  IdentCharSet = NameCharsOf(Value);
  const TDialectTraits& d = DialectTraits(Value);
  fObjectNameBytes = d.NameLimit.Length ? d.NameLimit.Length : SIZE_MAX;
  fLongNameBytes = d.LongNames == TLongNameRule::RefusedForObjects ? SIZE_MAX : fObjectNameBytes;
}

// ---- the next symbol ---------------------------------------------------------

void TCustomParser::NextSym() {
  if (!StartSymbol()) return;
  // A comment reader that claims progress without moving must not hold the scan.
  for (std::int32_t before = ix; SkipComment() && ix != before; before = ix) {
  }
  if (EndOfText()) return;
  std::int32_t start = ix;
  SkipBlanks();
  ScanSymbol();
  AfterScan();
  CheckLongName();
  FinishSymbol(start);
  if (DebugLogOptions.Contains(TDebugLogOption::dlSymbol)) {
    // Appended piece by piece: a literal put before a temporary string
    // makes GCC 12 at -O3 warn of an overlapping copy that cannot happen.
    std::string line = "(";
    line += IntToStr(Line);
    line += ",";
    line += IntToStr(ChPos);
    line += ") ";
    line += SymbolName(Sy);
    line += ": ";
    line += IntToStr(Sy);
    if (Sy == syIdent) {
      line += " =";
      line += Ident;
    } else if (Sy == syIntegerValue) {
      line += " =";
      line += IntToStr(IntVal);
    } else if (Sy == syStringValue) {
      std::string quote;
      AppendUtf8(quote, StrQuoteCh);
      line += " =";
      line += quote;
      line += StrVal;
      line += quote;
    }
    DoLogNextLine(line);
  }
  SyResWord = TSymbolWord(SymbolName(Sy));
}

bool TCustomParser::StackNearlyUsed() { return qor::StackNearlyUsed(kStackReserve); }

bool TCustomParser::NestedTooDeeply() {
  if (fNestingCut) return false;
  ErrMsg("Nested too deeply");
  fNestingCut = true;
  // The line and column stay those of the place, for later messages too.
  ix = fBufLength + 1;
  ch = 0;
  Sy = syEOF;
  SyBegPos = ix;
  return false;
}

void TCustomParser::ReportDeadlock() {
  DoErrorMessage("Parser " + ClassName() + " deadlock.");
  NextCh();
}

bool TCustomParser::SkipComment() {
  bool skipped = false;
  while (IsBlank(ch)) {
    NextCh();
    skipped = true;
  }
  return skipped;
}

void TCustomParser::SkipBlanks() {
  Ident.clear();
  while (IsBlank(ch)) NextCh();
}

namespace {

// AnsiUpperCase in place, without a copy for the usual ASCII name.
void UpperCaseName(std::string& s) {
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      s = AnsiUpperCase(s);
      return;
    }
    if (static_cast<unsigned>(u - 'a') < 26u) c = static_cast<char>(u - ('a' - 'A'));
  }
}

std::string InvalidCharMessage(char32_t c) {
  std::string s = "Invalid char in source text: \"";
  AppendUtf8(s, c);
  return s + "\".";
}

}  // namespace

void TCustomParser::ScanSymbol() {
  SyBegPos = ix - 1;
  StrQuoteCh = 0;
  // Only a dialect's own scanning can land here with nothing left; the text's
  // end is no invalid character.
  if (AtEnd()) {
    AfterScan();
    return;
  }
  switch (ch) {
    case '"':
    case '\'':
    case '`':
      Sy = syStringValue;
      StrQuoteCh = ch;
      StrVal = ReadString();
      break;
    case '.':
      if (IsDigit(PeekCh())) {
        IntVal = ReadNumber();
      } else {
        Sy = syPeriod;
        NextCh();
      }
      break;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      Sy = syIntegerValue;
      IntVal = ReadNumber();
      break;
    case '(': Sy = syLParen; NextCh(); break;
    case ')': Sy = syRParen; NextCh(); break;
    case ',': Sy = syComma; NextCh(); break;
    case '-': Sy = syMinus; NextCh(); break;
    case '+': Sy = syPlus; NextCh(); break;
    case '*': Sy = syStar; NextCh(); break;
    case '/': Sy = sySlash; NextCh(); break;
    case ':': Sy = syColon; NextCh(); break;
    case ';': Sy = sySemicolon; NextCh(); break;
    case '@': Sy = syAt; NextCh(); break;
    case '[': Sy = syLBracket; NextCh(); break;
    case '\\': Sy = syBackslash; NextCh(); break;
    case ']': Sy = syRBracket; NextCh(); break;
    case '%': Sy = syPercent; NextCh(); break;
    case '&': Sy = syAmpersand; NextCh(); break;
    case '=':
    case '<':
    case '>':
    case '!': {
      char32_t first = ch;
      // T-SQL accepts blanks between the two characters of an operator.
      if (DialectTraits(fDatabaseType).TransactSQL)
        while (IsBlank(PeekCh())) NextCh();
      char32_t second = PeekCh();
      std::uint8_t two = syEOF;
      switch (first) {
        case '=':
          Sy = syEqual;
          if (second == '=') two = syDoubleEqual;
          break;
        case '<':
          Sy = syLess;
          if (second == '=') two = syLessEqual;
          else if (second == '>') two = syNotEqual;
          break;
        case '>':
          Sy = syGreater;
          if (second == '=') two = syGreaterEqual;
          break;
        default:
          if (second == '=') two = syNotEqual;
          // A "!" on its own is no operator of the base syntax; reporting it
          // keeps the statement loops from ending there without a word.
          else ErrMsg(InvalidCharMessage('!'));
          break;
      }
      if (two != syEOF) {
        Sy = two;
        NextCh();
      }
      NextCh();
      break;
    }
    default:
      if (IsAsciiLetter(ch)) {
        ScanName();
      } else {
        ErrMsg(InvalidCharMessage(ch));
        NextCh();
      }
      break;
  }
  AfterScan();
}

void TCustomParser::ScanName() {
  Sy = syIdent;
  ReadIdent();
  Sy = FindResWord();
  // Reserved words keep their spelling; names reach the grammar in upper case.
  if (Sy == syIdent) UpperCaseName(Ident);
}

// ---- readers -------------------------------------------------------------------

void TCustomParser::ReadIdent() {
  std::int32_t start = ix;
  if (!fWide && ch != 0 && IsIdentChar(ch)) {
    // Up to a control character (a line feed or Ctrl-Z needs NextCh), the
    // characters of the name are passed in a plain loop over the bytes.
    const auto* text = reinterpret_cast<const unsigned char*>(fNarrowBuffer.data());
    std::int32_t next = ix - 1;  // 0-based index of the character after ch
    // The text ends in a NUL byte (a std::string's), which ends the name.
    while (text[next] > 26 && IdentCharSet[text[next]]) ++next;
    ChPos += next - (ix - 1);
    ix = next + 1;
    ch = text[next - 1];
    NextCh();
    if (fAscii && !(ch != 0 && IsIdentChar(ch))) {
      // The usual name: its bytes are its text.
      const std::int32_t end = AtEnd() ? ix : ix - 1;
      Ident.assign(fNarrowBuffer.data() + (start - 2), static_cast<std::size_t>(end - (start - 1)));
      return;
    }
  }
  while (ch != 0 && IsIdentChar(ch)) NextCh();
  // Reading the last character leaves ix where it was, past the text.
  std::int32_t end = AtEnd() ? ix : ix - 1;
  AssignText(Ident, start - 1, end - (start - 1));
}

std::int32_t TCustomParser::ReadNumber() {
  StrVal.clear();
  bool allowPoint = true, allowE = true, allowSign = false;
  // A number that begins with its point has used it up.
  if (ch == '.') allowPoint = false;
  auto allowed = [&](char32_t c) {
    if (c == 'e') c = 'E';
    return IsDigit(c) || (c == '.' && allowPoint) || (c == 'E' && allowE) ||
           ((c == '+' || c == '-') && allowSign);
  };
  // "1..2" is a range: the number ends before the two points.
  while (allowed(PeekCh()) && !(PeekCh() == '.' && PeekCh2() == '.')) {
    AppendUtf8(StrVal, ch);
    char32_t next = PeekCh();
    if (next == '.') {
      allowPoint = false;
    } else if (next == 'E' || next == 'e') {
      allowSign = true;
      allowPoint = false;
      allowE = false;
    } else if (next == '+' || next == '-') {
      allowSign = false;
    }
    NextCh();
  }
  if (ch != 0) AppendUtf8(StrVal, ch);

  std::int32_t result = 0;
  if (StrVal.find('.') != std::string::npos) {
    // The longest prefix that reads as a number, with "." whatever the locale.
    FloatVal = 0;
    std::from_chars(StrVal.data(), StrVal.data() + StrVal.size(), FloatVal);
    Sy = syFloatValue;
  } else {
    // The leading digits; a value beyond the 32-bit range stays at its
    // largest value (StrVal keeps the whole text).
    std::int64_t v = 0;
    for (char c : StrVal) {
      if (!IsDigit(static_cast<unsigned char>(c))) break;
      v = std::min<std::int64_t>(v * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
    }
    result = static_cast<std::int32_t>(v);
    Sy = syIntegerValue;
  }
  NextCh();
  return result;
}

std::string TCustomParser::ReadString() {
  const char32_t q = ch;
  const std::int32_t from = ix - 1, line = Line;
  const bool breaksChanged = QuotedBreaksChanged();
  std::string result;
  NextCh();
  for (;;) {
    if (ch == '\r' && breaksChanged && PeekCh() == '\n') {
      TakeQuotedBreak(result);
      NextCh();
    } else if (ch == q && PeekCh() == q && ix <= BufLength()) {
      AppendUtf8(result, q);
      NextCh();
      NextCh();
    } else if (ch == '\\' && fBackslashEscapes && DialectTraits(fDatabaseType).BackslashEscapes) {
      char32_t c = PeekCh();
      switch (c) {
        case 'r': c = '\r'; break;
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'b': c = 8; break;
        case 'z': c = 26; break;
        case '0': c = 0; break;
        default: break;
      }
      // A backslash that ends the text escapes nothing.
      if (ix <= BufLength()) AppendUtf8(result, c);
      NextCh();
      NextCh();
    } else if (ch == q || ch == 0) {
      break;
    } else {
      AppendUtf8(result, ch);
      NextCh();
    }
  }
  if (breaksChanged) NoteQuotedText(from, line);
  NextCh();
  return result;
}

std::string TCustomParser::ReadParenthesized() {
  while ((ch == 0 || IsBlank(ch)) && !AtEnd()) NextCh();
  std::string result;
  if (AtEnd()) return result;
  int depth = 0;
  for (;;) {
    if (ch == '(')
      ++depth;
    else if (ch == ')')
      --depth;
    AppendUtf8(result, ch);
    if (depth == 0) break;
    NextCh();
    if (ch == 0) break;
  }
  NextCh();
  if (DebugLogOptions.Contains(TDebugLogOption::dlExpr)) DoLogNextLine("Expression: " + result);
  return result;
}

}  // namespace qor
