// Small building blocks every engine unit shares: the enumeration bit set,
// string helpers (case-insensitive comparison, upper-casing, trimming, lines),
// locale-independent numbers, and the named list used for all sorted lists.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/base/qorCompactVector.h"

namespace qor {

// Number of values of an enumeration; specialised beside each enumeration
// whose sets need "all values".
template <class E>
struct EnumTraits;

// A set of enumeration values, bit n standing for the value with ordinal n.
template <class E, std::size_t N = 64>
class EnumSet {
  static_assert(std::is_enum_v<E>);

 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> values) {
    for (E v : values) Insert(v);
  }

  static EnumSet All() {
    EnumSet s;
    for (std::size_t i = 0; i < EnumTraits<E>::Count; ++i) s.bits_.set(i);
    return s;
  }
  static EnumSet FromInt(std::uint64_t value) {
    EnumSet s;
    for (std::size_t i = 0; i < N && i < 64; ++i)
      if (value & (std::uint64_t{1} << i)) s.bits_.set(i);
    return s;
  }
  std::uint64_t ToInt() const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < N && i < 64; ++i)
      if (bits_.test(i)) v |= std::uint64_t{1} << i;
    return v;
  }

  bool Contains(E v) const { return bits_.test(Index(v)); }
  EnumSet& Insert(E v) {
    bits_.set(Index(v));
    return *this;
  }
  EnumSet& Erase(E v) {
    bits_.reset(Index(v));
    return *this;
  }
  bool Empty() const { return bits_.none(); }
  std::size_t Size() const { return bits_.count(); }
  void Clear() { bits_.reset(); }

  friend EnumSet operator+(EnumSet a, const EnumSet& b) {
    a.bits_ |= b.bits_;
    return a;
  }
  friend EnumSet operator-(EnumSet a, const EnumSet& b) {
    a.bits_ &= ~b.bits_;
    return a;
  }
  friend EnumSet operator*(EnumSet a, const EnumSet& b) {
    a.bits_ &= b.bits_;
    return a;
  }
  EnumSet& operator+=(const EnumSet& b) { return *this = *this + b; }
  EnumSet& operator-=(const EnumSet& b) { return *this = *this - b; }
  friend bool operator==(const EnumSet& a, const EnumSet& b) { return a.bits_ == b.bits_; }

 private:
  static std::size_t Index(E v) { return static_cast<std::size_t>(v); }
  std::bitset<N> bits_;
};

// ---- strings ---------------------------------------------------------------
// Upper-casing has two forms: ASCII only (identifiers, keywords, list order)
// and Unicode-aware (where text is compared "as the user reads it").
char UpperChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// The one case-insensitive comparison: ASCII upper-case, then byte order.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
// Position of sub in s ignoring ASCII case, or npos.
std::size_t PosText(std::string_view sub, std::string_view s);

// Trimming removes blanks and control characters (everything up to ' ').
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Where the pairs of parentheses opened by the text's first aLead "(" close,
// found in one pass: [d] is the place of the ")" that closes the pair opened
// d deep, npos for a pair left open. Only blanks may stand between those
// "(". Quoted text is passed over: a parenthesis inside a string literal or
// a quoted name does not count.
std::vector<std::size_t> LeadingPairEnds(std::string_view aText, std::size_t aLead);

// Quoted text in a dialect's SQL: the characters that open and close it
// (Quotes), and those of them within which a backslash takes the next
// character as it is (Escaping).
struct TSqlQuotes {
  std::string_view Quotes;
  std::string_view Escaping;
};

// The place of the ")" that closes the "(" at aOpen, quoted text passed
// over; npos when it does not close.
std::size_t ClosingParen(std::string_view aText, std::size_t aOpen, TSqlQuotes aQuotes);

// How many pairs of parentheses each enclose the whole of aText ("((a) + b)"
// one, "((a))" two), quoted text passed over; linear in the text's length.
std::size_t EnclosingParens(std::string_view aText, TSqlQuotes aQuotes);

// The pieces of aText between its aSep outside parentheses and quoted text,
// each trimmed; one empty piece for an empty text.
std::vector<std::string> SplitOutsideParens(std::string_view aText, char aSep, TSqlQuotes aQuotes);

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// Splits at CR LF, lone CR and lone LF. An empty text has no lines; a final
// line break does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Splits at CR LF only: a lone CR or LF stays in its line, so that joining
// the lines with CR LF gives the text back byte for byte. Statement texts
// are cut so: their own line ends are CR LF, and a lone CR or LF in them
// belongs to a quoted name or a literal.
std::vector<std::string> SplitCrLfLines(std::string_view text);
// Joins with CR LF between lines (no line break after the last one).
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep = "\r\n");
// Replaces every line break form by CR LF.
std::string NormalizeLineBreaks(std::string_view text);

// Every text from the input (a name, a definition, a description, a message)
// that goes into a generated comment passes through one of these two, so
// that no such text can end the comment and put a statement of its own into
// the update script.
// "/* text */", where "*/" and "/*" (which nests in PostgreSQL and MS SQL
// Server) get a blank between their two characters.
std::string BlockComment(std::string_view text);
// mark + text, where every line break of the text is followed by the mark
// again, so that each further line is a comment of its own.
std::string LineComment(std::string_view text, std::string_view mark = "-- ");

// UTF-8 code-point helpers: counts and cuts that the system specifies count
// characters, not bytes.
std::size_t Utf8Length(std::string_view s);
std::string Utf8Substr(std::string_view s, std::size_t firstChar, std::size_t count = std::string::npos);
bool IsValidUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one code point at pos and advances pos; invalid bytes decode as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& pos);

// ---- numbers (independent of the locale) ----------------------------------
std::string IntToStr(long long v);
bool TryParseInt(std::string_view s, long long& value);
bool TryParseDouble(std::string_view s, double& value);
std::string FloatToStr(double v);

// ---- rare and shared text -------------------------------------------------

// What a text held in another form than a std::string reads like: a const
// std::string. D gives str(), and may give faster empty() and size().
template <class D>
class TTextReads {
 public:
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  bool empty() const { return Str().empty(); }
  std::size_t size() const { return Str().size(); }
  std::size_t length() const { return Self().size(); }
  const char* c_str() const { return Str().c_str(); }
  const char* data() const { return Str().data(); }
  char operator[](std::size_t i) const { return Str()[i]; }
  char front() const { return Str().front(); }
  char back() const { return Str().back(); }
  auto begin() const { return Str().begin(); }
  auto end() const { return Str().end(); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return Str().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return Str().find(c, pos); }
  std::size_t rfind(char c, std::size_t pos = std::string::npos) const { return Str().rfind(c, pos); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return Str().substr(pos, n); }
  int compare(std::string_view s) const { return std::string_view(Str()).compare(s); }

  friend bool operator==(const D& a, const D& b) {
    return a.size() == b.size() && (a.empty() || a.str() == b.str());
  }
  friend bool operator==(const D& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const D& a, const char* b) { return a.str() == b; }
  friend bool operator==(const D& a, std::string_view b) { return std::string_view(a.str()) == b; }
  friend std::string operator+(const D& a, std::string_view b) { return std::string(a.str()).append(b); }
  friend std::string operator+(const D& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const D& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const D& a, char b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const D& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const D& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const char* a, const D& b) { return a + b.str(); }
  friend std::string operator+(char a, const D& b) { return a + b.str(); }
  friend std::string& operator+=(std::string& a, const D& b) { return a += b.str(); }

 protected:
  // A static member, not a local static: reading it needs no guard. (Not
  // declared constinit: clang with libstdc++ 12 does not take an empty
  // std::string as a constant initializer.)
  static const std::string& Empty() { return kEmpty; }
  static inline const std::string kEmpty{};

 private:
  const D& Self() const { return static_cast<const D&>(*this); }
  const std::string& Str() const { return Self().str(); }
};

// A text field that costs one pointer while it is empty: for the many
// dialect-specific texts that most objects of a large model never set. It
// reads as a const std::string and takes assignments like one.
class TRareString : public TTextReads<TRareString> {
 public:
  TRareString() = default;
  TRareString(std::string_view s) { assign(s); }
  TRareString(const std::string& s) { assign(s); }
  TRareString(const char* s) { assign(s); }
  TRareString(const TRareString& o) : TTextReads() { assign(o.str()); }
  TRareString(TRareString&&) noexcept = default;
  TRareString& operator=(const TRareString& o) {
    if (this != &o) assign(o.str());
    return *this;
  }
  TRareString& operator=(TRareString&&) noexcept = default;
  TRareString& operator=(std::string s) {
    if (s.empty())
      p_.reset();
    else if (p_)
      *p_ = std::move(s);
    else
      p_ = std::make_unique<std::string>(std::move(s));
    return *this;
  }
  TRareString& operator=(const char* s) { return *this = std::string(s); }
  TRareString& operator+=(std::string_view s) {
    if (!s.empty()) Mutable().append(s);
    return *this;
  }
  TRareString& operator+=(char c) {
    Mutable().push_back(c);
    return *this;
  }

  const std::string& str() const { return p_ ? *p_ : Empty(); }
  bool empty() const { return !p_ || p_->empty(); }
  std::size_t size() const { return p_ ? p_->size() : 0; }
  void clear() { p_.reset(); }
  void assign(std::string_view s) { *this = std::string(s); }

 private:
  std::string& Mutable() {
    if (!p_) p_ = std::make_unique<std::string>();
    return *p_;
  }
  std::unique_ptr<std::string> p_;
};

// A text that its copies share, in one pointer: for a name that many
// objects repeat, such as the owner's name that each column of a table
// keeps. A text assigned as the text the thread assigned last is shared
// with it too (columns are given their owner's name one after the other).
// It reads as a const std::string and takes assignments of text; it is
// made from a text only explicitly, so that a choice between it and a
// std::string gives a std::string.
class TSharedText : public TTextReads<TSharedText> {
 public:
  TSharedText() = default;
  explicit TSharedText(std::string_view s) { assign(s); }
  TSharedText(const TSharedText& o) noexcept : TTextReads(), p_(o.p_) {
    if (p_) p_->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  TSharedText(TSharedText&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~TSharedText() { clear(); }
  TSharedText& operator=(const TSharedText& o) noexcept {
    TSharedText copy(o);
    std::swap(p_, copy.p_);
    return *this;
  }
  TSharedText& operator=(TSharedText&& o) noexcept {
    if (this != &o) {
      clear();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  TSharedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  TSharedText& operator=(const std::string& s) { return *this = std::string_view(s); }
  TSharedText& operator=(const char* s) { return *this = std::string_view(s); }

  const std::string& str() const { return p_ ? p_->Text : Empty(); }
  bool empty() const { return !p_; }
  std::size_t size() const { return p_ ? p_->Text.size() : 0; }
  void clear() noexcept;
  void assign(std::string_view s);

 private:
  friend class TEntryName;
  struct TBlock {
    explicit TBlock(std::string_view aText) : Text(aText) {}
    std::atomic<std::uint32_t> Refs{1};
    const std::string Text;
  };
  TBlock* p_ = nullptr;
};

// The slot, by aHash, of a few counted blocks this thread shared lately,
// for the next equal one to be shared with: a model repeats a handful of
// schemas, owners and option sets all over it. The slots keep a count of
// their blocks until the thread ends.
template <class TBlock, void (*Release)(TBlock*) noexcept>
TBlock*& RecentBlock(std::size_t aHash) {
  constexpr std::size_t kRecent = 16;
  struct TRecent {
    std::array<TBlock*, kRecent> Blocks{};
    ~TRecent() {
      for (TBlock* block : Blocks) Release(block);
    }
  };
  thread_local TRecent tRecent;
  return tRecent.Blocks[aHash & (kRecent - 1)];
}

// Two texts that many objects repeat together, in one pointer shared by the
// objects that hold the same two: an object's schema and its owner, which a
// script of a dialect with owners writes on every table, key and index
// alike. A pair assigned as one of the pairs the thread assigned recently
// is shared with it (an object is often given its owner first, its schema
// next). It reads as a const std::string, the first text, and takes
// assignments of it; Second() is the other text.
class TSharedTextPair : public TTextReads<TSharedTextPair> {
 public:
  TSharedTextPair() = default;
  TSharedTextPair(const TSharedTextPair&) = delete;
  TSharedTextPair& operator=(const TSharedTextPair&) = delete;
  ~TSharedTextPair() { Release(std::exchange(p_, nullptr)); }
  TSharedTextPair& operator=(std::string_view s) {
    Assign(s, Second());
    return *this;
  }
  TSharedTextPair& operator=(const std::string& s) { return *this = std::string_view(s); }
  TSharedTextPair& operator=(const char* s) { return *this = std::string_view(s); }

  const std::string& str() const { return p_ ? p_->First : Empty(); }
  bool empty() const { return !p_ || p_->First.empty(); }
  std::size_t size() const { return p_ ? p_->First.size() : 0; }
  const std::string& Second() const { return p_ ? p_->Second : Empty(); }
  void SetSecond(std::string_view s) { Assign(str(), s); }
  // Empties the first text, as assigning an empty one does: the second stays.
  void clear() { Assign({}, Second()); }
  // Whether both texts are those of aOther.
  bool SamePair(const TSharedTextPair& aOther) const {
    return p_ == aOther.p_ || (str() == aOther.str() && Second() == aOther.Second());
  }

 private:
  struct TBlock {
    TBlock(std::string_view aFirst, std::string_view aSecond) : First(aFirst), Second(aSecond) {}
    std::atomic<std::uint32_t> Refs{1};
    const std::string First;
    const std::string Second;
  };
  static void Release(TBlock* aBlock) noexcept;
  void Assign(std::string_view aFirst, std::string_view aSecond);
  TBlock* p_ = nullptr;
};

// The key of a named list's entry in one word. Where the entry's object has
// the key as its name, the object lends the entry that name (the list owns
// the object, so the name lives as long as the entry); any other key is a
// text of the entry's own, shared as a TSharedText is (the keys of column
// lists without objects repeat the columns' names). The word's top bits
// hold the key's length, so that a scan for a name passes over the entries
// of other lengths without reading their texts. It reads as a const
// std::string and takes assignments of text. An object renamed while it
// lends its name renames the entry; the list is re-keyed (assigning the
// object's new name to the entry) before it is searched again.
class TEntryName : public TTextReads<TEntryName> {
 public:
  TEntryName() = default;
  explicit TEntryName(std::string_view s) { Own(s); }
  // The entry's object's own name, lent to the entry.
  static TEntryName Lent(const std::string& aName) {
    TEntryName n;
    n.Set(reinterpret_cast<std::uintptr_t>(&aName), aName.size());
    return n;
  }
  TEntryName(const TEntryName& o) noexcept : TTextReads(), bits_(o.bits_) {
    if (Owned()) Block()->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  TEntryName(TEntryName&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
  ~TEntryName() { Release(); }
  TEntryName& operator=(const TEntryName& o) noexcept {
    TEntryName copy(o);
    std::swap(bits_, copy.bits_);
    return *this;
  }
  TEntryName& operator=(TEntryName&& o) noexcept {
    if (this != &o) {
      Release();
      bits_ = std::exchange(o.bits_, 0);
    }
    return *this;
  }
  // The same text keeps its storage (a lent name stays lent, and takes the
  // length of a name its object was given meanwhile).
  TEntryName& operator=(std::string_view s) {
    const std::string& text = str();
    if (text == s)
      Set(bits_ & (kPointerBits | 1), text.size());
    else
      Own(s);
    return *this;
  }
  TEntryName& operator=(const std::string& s) { return *this = std::string_view(s); }
  TEntryName& operator=(const char* s) { return *this = std::string_view(s); }

  const std::string& str() const {
    if (bits_ == 0) return Empty();
    if (Owned()) return Block()->Text;
    return *reinterpret_cast<const std::string*>(bits_ & kPointerBits);
  }
  bool empty() const { return bits_ == 0 || size() == 0; }
  std::size_t size() const {
    const std::size_t n = bits_ >> kLengthShift;
    return n < kLongLength ? n : str().size();
  }
  // Whether the key is n bytes long; reads the text only for a long key.
  bool SizeIs(std::size_t n) const {
    const std::size_t held = bits_ >> kLengthShift;
    return held < kLongLength ? held == n : n >= kLongLength && str().size() == n;
  }
  bool IsLent() const { return bits_ != 0 && !Owned(); }
  // Whether a lent name still has the length the entry keeps (a column
  // renamed without the entry being keyed anew has not).
  bool LengthHeld() const { return !IsLent() || (bits_ >> kLengthShift) == std::min(str().size(), kLongLength); }

 private:
  static constexpr unsigned kLengthShift = 48;
  static constexpr std::size_t kLongLength = 0xFFFF;
  static constexpr std::uintptr_t kPointerBits = (std::uintptr_t{1} << kLengthShift) - 2;
  static_assert(sizeof(std::uintptr_t) == 8, "the key's length rides in the top bits of a 64-bit word");

  bool Owned() const { return (bits_ & 1) != 0; }
  TSharedText::TBlock* Block() const { return reinterpret_cast<TSharedText::TBlock*>(bits_ & kPointerBits); }
  // Addresses of user space fit in 48 bits on the 64-bit systems served.
  void Set(std::uintptr_t aPointer, std::size_t aLength) {
    bits_ = aPointer | (static_cast<std::uintptr_t>(std::min(aLength, kLongLength)) << kLengthShift);
  }
  void Own(std::string_view s) {
    TSharedText text(s);
    Release();
    if (text.p_) Set(reinterpret_cast<std::uintptr_t>(std::exchange(text.p_, nullptr)) | 1, s.size());
  }
  void Release() noexcept {
    if (Owned()) {
      TSharedText text;
      text.p_ = Block();
      bits_ = 0;
    } else {
      bits_ = 0;
    }
  }
  std::uintptr_t bits_ = 0;
};

// Set for the classes whose owning lists borrow their objects' names as the
// entries' keys (TEntryName); the class gives ObjName().
template <class T>
struct TLendsEntryName : std::false_type {};

// The members that few objects of a kind carry, kept apart so that the many
// objects without them pay one pointer: the part is made on the first
// Edit, and Get reads the defaults while there is none.
template <class T>
class TRarePartOf {
 public:
  const T& Get() const {
    static const T kDefaults;
    return p_ ? *p_ : kDefaults;
  }
  T& Edit() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  bool Made() const { return p_ != nullptr; }

 private:
  std::unique_ptr<T> p_;
};

// Like TRarePartOf, for a part that many objects hold alike (the options a
// dump writes on every table): objects whose parts are equal share one copy
// once Share() is called, and an object that edits a shared copy gets its
// own first. T gives SameAs(const T&) and Hash() for Share.
template <class T>
class TSharedPartOf {
 public:
  TSharedPartOf() = default;
  TSharedPartOf(const TSharedPartOf&) = delete;
  TSharedPartOf& operator=(const TSharedPartOf&) = delete;
  ~TSharedPartOf() { Release(std::exchange(p_, nullptr)); }

  const T& Get() const {
    static const T kDefaults;
    return p_ ? p_->Value : kDefaults;
  }
  T& Edit() {
    if (!p_) {
      p_ = std::make_unique<TBlock>().release();
    } else if (p_->Refs.load(std::memory_order_acquire) > 1) {
      auto own = std::make_unique<TBlock>(p_->Value);
      Release(std::exchange(p_, own.release()));
    }
    return p_->Value;
  }
  bool Made() const { return p_ != nullptr; }
  // Shares the part with an equal one this thread shared lately.
  void Share() {
    if (!p_) return;
    TBlock*& recent = RecentBlock<TBlock, &Release>(p_->Value.Hash());
    if (recent == p_) return;
    if (recent && recent->Value.SameAs(p_->Value)) {
      recent->Refs.fetch_add(1, std::memory_order_relaxed);
      Release(std::exchange(p_, recent));
      return;
    }
    p_->Refs.fetch_add(1, std::memory_order_relaxed);
    Release(std::exchange(recent, p_));
  }

 private:
  struct TBlock {
    TBlock() = default;
    explicit TBlock(const T& aValue) : Value(aValue) {}
    std::atomic<std::uint32_t> Refs{1};
    T Value;
  };
  static void Release(TBlock* aBlock) noexcept {
    if (aBlock && aBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::unique_ptr<TBlock> gone(aBlock);
  }
  TBlock* p_ = nullptr;
};

// ---- named list ------------------------------------------------------------
enum class TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

// An ordered list of (name, object) pairs. In sorted mode it keeps byte
// order (or case-insensitive order: ASCII upper-case, then bytes), inserts
// after equal names so the order is stable, and finds by bisection. The
// owning variant frees its objects; the non-owning one only refers to them.
//
// A large sorted list takes additions that do not belong at its end into a
// side run, merged into the list before anything reads it by position (and
// when the run grows as long as the list); so filling it costs O(n log n)
// whatever the order of the names. Lookups by name bisect the list and find
// the side run's entries through the name index, which takes in the whole
// list once FindOrAdd has filled the run a quarter as long as the rest (an
// unindexed list keeps its side run short and sorted, and bisects it).
// The hash table by which a long unsorted list finds an entry without a pass
// over its entries: slots hold entry positions plus one (0 = empty). Its
// owner hashes the key and compares the entries a probe visits. It lives
// on the heap only while built (a short list never builds one), and a copy
// of it starts empty.
class TListIndex {
 public:
  TListIndex() = default;
  TListIndex(const TListIndex&) {}
  TListIndex(TListIndex&&) noexcept = default;
  TListIndex& operator=(const TListIndex&) {
    fTable.reset();
    return *this;
  }
  TListIndex& operator=(TListIndex&&) noexcept = default;

  bool Built() const { return fTable != nullptr; }
  void Drop() { fTable.reset(); }
  // An empty table with room for aCount entries, which files the list's
  // entries from position aFrom on.
  void Reset(int aCount, int aFrom = 0);
  // The entries filed so far are the list's first Filed() from From().
  int Filed() const { return fTable ? fTable->Filed : 0; }
  int From() const { return fTable ? fTable->From : 0; }
  // Room for one more entry without a table more than half full.
  bool HasRoom() const { return fTable && static_cast<std::size_t>(fTable->Filed) * 2 + 2 < fTable->Slots.size(); }
  // Calls aVisit(position) for each position filed under the hash's probe
  // sequence until it returns True (then True) or the sequence ends (then
  // False).
  template <class F>
  bool Probe(std::size_t aHash, F aVisit) const {
    std::size_t i = aHash & (fTable->Slots.size() - 1);
    return Walk(i, aVisit);
  }
  // The same, giving the slot where the walk stopped: after a miss the empty
  // slot at which FileAt files the key.
  template <class F>
  std::size_t ProbeSlot(std::size_t aHash, F aVisit) const {
    std::size_t i = aHash & (fTable->Slots.size() - 1);
    Walk(i, aVisit);
    return i;
  }
  void FileAt(std::size_t aSlot, int aPosition) {
    fTable->Slots[aSlot] = aPosition + 1;
    ++fTable->Filed;
  }
  // Files aPosition under aHash unless aSame(position) holds for a position
  // filed there already (a key is filed once, at its first entry).
  template <class F>
  void File(std::size_t aHash, int aPosition, F aSame) {
    std::size_t i = aHash & (fTable->Slots.size() - 1);
    if (!Walk(i, aSame)) fTable->Slots[i] = aPosition + 1;
    ++fTable->Filed;
  }
  // Counts an entry that is not filed (it has no key).
  void Skip() { ++fTable->Filed; }

  static std::size_t HashText(std::string_view aText, bool aCaseSensitive);
  static std::size_t HashPointer(const void* aPtr);

 private:
  struct TTable {
    std::vector<int> Slots;
    int Filed = 0;
    int From = 0;
  };
  // Walks from slot i; leaves i on the empty slot that ends the sequence.
  template <class F>
  bool Walk(std::size_t& i, F aVisit) const {
    const std::size_t mask = fTable->Slots.size() - 1;
    for (;; i = (i + 1) & mask) {
      const int slot = fTable->Slots[i];
      if (slot == 0) return false;
      if (aVisit(slot - 1)) return true;
    }
  }
  std::unique_ptr<TTable> fTable;
};

// What a list that never searches by name keeps in place of the index.
struct TNoListIndex {
  static constexpr bool Built() { return false; }
  void Drop() {}
};

// Indexed: a long unsorted list finds names through a TListIndex.
template <class T, bool Owning, bool Indexed = true>
class TNamedListBase {
 public:
  using Ptr = std::conditional_t<Owning, std::unique_ptr<T>, T*>;
  // Owning lists of a class that lends its names keep entries of two words.
  static constexpr bool kLendsNames = Owning && TLendsEntryName<T>::value;
  using TName = std::conditional_t<kLendsNames, TEntryName, std::string>;
  struct Entry {
    TName Name;
    Ptr Obj{};
  };

  bool Sorted() const { return sorted_; }
  void SetSorted(bool v) {
    if (v && !sorted_) {
      sorted_ = true;
      Sort();
    } else {
      Settle();
      sorted_ = v;
    }
  }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v) {
    index_.Drop();
    caseSensitive_ = v;
    if (sorted_) Sort();
  }
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& Names(int i) const {
    Settle();
    return items_.at(i).Name;
  }
  T* Objects(int i) const {
    Settle();
    if constexpr (Owning)
      return items_.at(i).Obj.get();
    else
      return items_.at(i).Obj;
  }
  T* operator[](int i) const { return Objects(i); }

  int Compare(std::string_view a, std::string_view b) const {
    if (caseSensitive_) {
      const int c = a.compare(b);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareText(a, b);
  }

  // Bisection in sorted mode (index of the first equal name, or where the
  // name would be inserted); a linear search otherwise.
  bool Find(std::string_view name, int& index) const {
    CheckLent();
    Settle();
    if (!sorted_) {
      index = IndexOf(name);
      if (index >= 0) return true;
      index = Count();
      return false;
    }
    return Bisect(0, Count(), name, index);
  }
  int IndexOf(std::string_view name) const {
    CheckLent();
    if (sorted_) {
      int i;
      return Find(name, i) ? i : -1;
    }
    if constexpr (Indexed) {
      if (Count() > kScanList) {
        if (!index_.Built()) BuildIndex();
        return ProbeIndex(name);
      }
    }
    // Names of different lengths differ under either case rule, and under
    // the case-sensitive one names of different first bytes.
    const std::size_t size = name.size();
    for (int i = 0, n = Count(); i < n; ++i) {
      if (!KeySizeIs(items_[i].Name, size)) continue;
      const std::string& entry = items_[i].Name;
      if (caseSensitive_) {
        if (size == 0 || (entry[0] == name[0] && std::memcmp(entry.data(), name.data(), size) == 0)) return i;
      } else if (CompareText(entry, name) == 0) {
        return i;
      }
    }
    return -1;
  }
  int IndexOfObject(const T* obj) const {
    for (int i = 0; i < Count(); ++i)
      if (Objects(i) == obj) return i;
    return -1;
  }
  // The object of the first entry of the name, or null; in sorted mode it
  // reads the side run without merging it.
  T* FindObject(std::string_view name) const {
    CheckLent();
    if (!sorted_ || pending_ == 0) {
      int i = IndexOf(name);
      return i < 0 ? nullptr : Objects(i);
    }
    if constexpr (Indexed) {
      if (IndexCoversAll()) {
        const int found = ProbeIndex(name);
        return found < 0 ? nullptr : ObjectAt(found);
      }
    }
    int i;
    if (Bisect(0, MainEnd(), name, i)) return ObjectAt(i);
    i = FindInSideRun(name);
    return i < 0 ? nullptr : ObjectAt(i);
  }
  bool Contains(std::string_view name) const {
    CheckLent();
    if (!sorted_ || pending_ == 0) return IndexOf(name) >= 0;
    if constexpr (Indexed)
      if (IndexCoversAll()) return ProbeIndex(name) >= 0;
    int i;
    return Bisect(0, MainEnd(), name, i) || FindInSideRun(name) >= 0;
  }
  // The object of the first entry of the name; when the list holds none,
  // the pair is added as Add adds it (name and obj are moved from only then)
  // and the result is null. A long sorted list looks the name up once for
  // both: in the side run's index, and in the main part by bisection until
  // the run is a quarter as long as the main part; from there, while the
  // list is filled, the index takes in the main part too, so that a name
  // costs one probe.
  T* FindOrAdd(std::string&& name, Ptr& obj) {
    CheckLent();
    if constexpr (Indexed) {
      if (sorted_ && pending_ > 0) {
        if (!IndexCoversAll()) {
          int i;
          if (pending_ * 4 >= MainEnd())
            BuildFullIndex();
          else if (Bisect(0, MainEnd(), name, i))
            return ObjectAt(i);
        }
        if (!index_.Built()) BuildSideIndex();
        // The probe of a name the side run lacks ends on the slot it is
        // filed in.
        const std::size_t hash = TListIndex::HashText(name, caseSensitive_);
        std::size_t slot = 0;
        if (const int found = ProbeIndex(name, hash, slot); found >= 0) return ObjectAt(found);
        items_.push_back(MakeEntry(std::move(name), std::move(obj)));
        ++pending_;
        if (index_.HasRoom())
          index_.FileAt(slot, Count() - 1);
        else
          BuildSideIndex();
        if (pending_ > MainEnd()) Settle();
        return nullptr;
      }
    }
    if (T* found = FindObject(name)) return found;
    Add(std::move(name), std::move(obj));
    return nullptr;
  }

  // Adds the pair; returns -1 when a duplicate was refused (dupIgnore and
  // dupError), else its index (for a sorted list the index it had when it
  // was filed, which later additions move). A refused owned object is
  // destroyed here, so callers that must keep it use Contains first.
  int Add(std::string name, Ptr obj) {
    CheckLent();
    if (!sorted_) {
      if (duplicates_ != TDuplicates::dupAccept && IndexOf(name) >= 0) return -1;
      items_.push_back(MakeEntry(std::move(name), std::move(obj)));
      if constexpr (Indexed)
        if (index_.Built()) IndexLast();
      return Count() - 1;
    }
    if (duplicates_ != TDuplicates::dupAccept && Contains(name)) return -1;
    if (pending_ == 0 && (items_.empty() || Compare(items_.back().Name, name) <= 0)) {
      items_.push_back(MakeEntry(std::move(name), std::move(obj)));
      return Count() - 1;
    }
    if constexpr (Indexed) {
      if (Count() > kShortList) {
        // The side run takes additions in their order, found through the
        // name index, until it is as long as the main part: filling the
        // list costs a sort and a merge per doubling.
        items_.push_back(MakeEntry(std::move(name), std::move(obj)));
        ++pending_;
        if (pending_ == 1 || !index_.Built() || !index_.HasRoom())
          BuildSideIndex();
        else
          FileName(Count() - 1);
        if (pending_ > MainEnd()) Settle();
        return Count() - 1;
      }
    }
    // Stable: after the run of equal names, in the main part of a short
    // list, else in the side run.
    const bool side = Count() > kShortList;
    const int from = side ? MainEnd() : 0;
    int index = UpperBound(from, Count(), name);
    items_.insert(items_.begin() + index, MakeEntry(std::move(name), std::move(obj)));
    if (side) {
      ++pending_;
      // The side run stays near the square root of the list: bisecting it is
      // cheap, and merging it costs one pass per that many additions.
      if (pending_ * pending_ > Count()) Settle();
    }
    return index;
  }
  // Inserts at a position; only for unsorted lists.
  void Insert(int index, std::string name, Ptr obj) {
    Settle();
    index_.Drop();
    items_.insert(items_.begin() + index, MakeEntry(std::move(name), std::move(obj)));
  }
  void Delete(int index) {
    Settle();
    index_.Drop();
    items_.erase(items_.begin() + index);
  }
  // Deletes, in one pass, every entry aPred holds true for; the others keep
  // their order. Returns how many went.
  template <class Pred>
  int DeleteIf(Pred aPred) {
    Settle();
    index_.Drop();
    return static_cast<int>(qor::erase_if(items_, [&aPred](const Entry& aEntry) { return aPred(aEntry); }));
  }
  Ptr Extract(int index) {
    Settle();
    index_.Drop();
    Ptr p = std::move(items_.at(index).Obj);
    items_.erase(items_.begin() + index);
    return p;
  }
  void Move(int from, int to) {
    Settle();
    index_.Drop();
    Entry e = std::move(items_.at(from));
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(e));
  }
  void Clear() {
    index_.Drop();
    items_.clear();
    pending_ = 0;
  }
  void Sort() {
    index_.Drop();
    pending_ = 0;
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Entry& a, const Entry& b) { return Compare(a.Name, b.Name) < 0; });
  }
  void Reserve(int n) { items_.reserve(n); }
  // Gives back the room the list grew into but does not use (the positions,
  // and so the name index, stay as they are).
  void ShrinkToFit() {
    Settle();
    items_.shrink_to_fit();
  }

  // Entries reached through these may be renamed: the name index goes.
  auto begin() {
    Settle();
    index_.Drop();
    return items_.begin();
  }
  auto end() {
    Settle();
    index_.Drop();
    return items_.end();
  }
  auto begin() const {
    Settle();
    return items_.begin();
  }
  auto end() const {
    Settle();
    return items_.end();
  }

 private:
  // Lists up to this size insert in place: moving a few entries is cheaper
  // than a merge.
  static constexpr int kShortList = 64;
  // Unsorted lists up to this size are searched by a pass over them; longer
  // ones through the name index.
  static constexpr int kScanList = 32;

  // Files every name of the list, each at its first entry.
  void BuildIndex() const
    requires Indexed
  {
    index_.Reset(Count());
    for (int i = 0; i < Count(); ++i) FileName(i);
  }
  void FileName(int i) const
    requires Indexed
  {
    const std::string_view name = items_[i].Name;
    index_.File(TListIndex::HashText(name, caseSensitive_), i,
                [&](int j) { return Compare(items_[j].Name, name) == 0; });
  }
  // Files the entry just appended, or builds the index anew when it is full.
  void IndexLast()
    requires Indexed
  {
    if (index_.HasRoom())
      FileName(Count() - 1);
    else
      BuildIndex();
  }

  // The entry of a key and an object; the object lends its name when it is
  // the key.
  static Entry MakeEntry(std::string&& name, Ptr&& obj) {
    if constexpr (kLendsNames) {
      if (obj && obj->ObjName() == name) return Entry{TEntryName::Lent(obj->ObjName()), std::move(obj)};
      return Entry{TEntryName(name), std::move(obj)};
    } else {
      return Entry{std::move(name), std::move(obj)};
    }
  }
  static bool KeySizeIs(const std::string& aKey, std::size_t n) { return aKey.size() == n; }
  static bool KeySizeIs(const TEntryName& aKey, std::size_t n) { return aKey.SizeIs(n); }

  // A short list's scan reads the lengths the entries keep: a column that
  // lends its name and was renamed must have been keyed anew (debug builds).
  void CheckLent() const {
#ifndef NDEBUG
    if constexpr (kLendsNames)
      for (int i = 0, n = Count() <= kScanList ? Count() : 0; i < n; ++i)
        if (const Entry& e = items_[i]; !e.Name.LengthHeld()) {
          std::fprintf(stderr, "list entry of the renamed column %s not keyed anew\n", e.Name.c_str());
          std::abort();
        }
#endif
  }

  int MainEnd() const { return Count() - pending_; }
  T* ObjectAt(int i) const {
    if constexpr (Owning)
      return items_[i].Obj.get();
    else
      return items_[i].Obj;
  }
  // The first name of [lo, hi) not less than name; True when it equals it.
  bool Bisect(int lo, int hi, std::string_view name, int& index) const {
    --hi;
    bool found = false;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      int c = Compare(items_[mid].Name, name);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) found = true;
      }
    }
    index = lo;
    return found;
  }
  // The first name of [lo, hi) greater than name.
  int UpperBound(int lo, int hi, std::string_view name) const {
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (Compare(items_[mid].Name, name) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  // The first entry of the name that the index holds, or -1.
  int ProbeIndex(std::string_view name) const
    requires Indexed
  {
    std::size_t slot;
    return ProbeIndex(name, TListIndex::HashText(name, caseSensitive_), slot);
  }
  // The same for the name's hash; a miss leaves aSlot on the empty slot
  // that ends the probe.
  int ProbeIndex(std::string_view name, std::size_t hash, std::size_t& aSlot) const
    requires Indexed
  {
    int found = -1;
    aSlot = index_.ProbeSlot(hash, [&](int i) {
      if (Compare(items_[i].Name, name) != 0) return false;
      found = i;
      return true;
    });
    return found;
  }
  // The side run's index (Indexed lists): its entries filed from the first,
  // so that a name finds its first entry in the run.
  void BuildSideIndex() const
    requires Indexed
  {
    index_.Reset(pending_ * 2, MainEnd());
    for (int i = MainEnd(); i < Count(); ++i) FileName(i);
  }
  // The index of a sorted list with a side run, taking in the main part
  // too: each name filed at its first entry, which is the main part's when
  // both hold it, as bisection finds it there first.
  void BuildFullIndex() const
    requires Indexed
  {
    index_.Reset(Count(), 0);
    for (int i = 0; i < Count(); ++i) FileName(i);
  }
  // The side run's index covers the main part too (positions stay until
  // the run is merged, which drops the index).
  bool IndexCoversAll() const
    requires Indexed
  {
    return index_.Built() && index_.From() == 0;
  }
  // The first entry of the side run of the name, or -1.
  int FindInSideRun(std::string_view name) const {
    if constexpr (Indexed) {
      if (!index_.Built()) BuildSideIndex();  // a copied list comes without one
      return ProbeIndex(name);
    } else {
      int i;
      return Bisect(MainEnd(), Count(), name, i) ? i : -1;
    }
  }
  // Merges the side run into the main part; equal names of the main part
  // stay first, as they were filed first. An indexed list sorts its side
  // run first (stably: equal names in their order). From the last side entry back,
  // each finds its place in the main part by bisection and the main entries
  // after that place move up as a block: a merge compares a few names per
  // side entry rather than every name of the list, most of whose texts lie
  // outside the cache.
  void Settle() const {
    if (pending_ == 0) return;
    auto less = [this](const Entry& a, const Entry& b) { return Compare(a.Name, b.Name) < 0; };
    if constexpr (Indexed) {
      index_.Drop();
      SortSideRun();
      // A long run merges in one pass.
      if (pending_ > MainEnd() / 16) {
        std::inplace_merge(items_.begin(), items_.end() - pending_, items_.end(), less);
        pending_ = 0;
        return;
      }
    }
    std::vector<Entry> side(std::make_move_iterator(items_.end() - pending_), std::make_move_iterator(items_.end()));
    int mainEnd = MainEnd(), write = Count();
    for (auto s = side.rbegin(); s != side.rend(); ++s) {
      const int at = UpperBound(0, mainEnd, s->Name);
      std::move_backward(items_.begin() + at, items_.begin() + mainEnd, items_.begin() + write);
      write -= mainEnd - at;
      items_[--write] = std::move(*s);
      mainEnd = at;
    }
    pending_ = 0;
  }

  // Sorts the side run stably. The bytes that all its names share decide
  // nothing; the sixteen after them, held as two numbers beside each
  // position, decide most comparisons without reading the names. The
  // entries are then moved once each, in their sorted order.
  void SortSideRun() const {
    const int from = MainEnd();
    auto byteAt = [this](const std::string& s, std::size_t i) -> std::uint64_t {
      const auto c = static_cast<unsigned char>(s[i]);
      return caseSensitive_ || c < 'a' || c > 'z' ? c : c - ('a' - 'A');
    };
    const std::string& firstName = items_[from].Name;
    std::size_t shared = firstName.size();
    for (int i = from + 1; i < Count() && shared > 0; ++i) {
      const std::string& name = items_[i].Name;
      const std::size_t limit = std::min(shared, name.size());
      std::size_t k = 0;
      while (k < limit && byteAt(name, k) == byteAt(firstName, k)) ++k;
      shared = k;
    }
    // Bytes past a name's end read as zeros: a key that orders before
    // another belongs to a name that does (equal keys leave it to the names).
    struct TSortKey {
      std::uint64_t High, Low;
      int Pos;
    };
    std::vector<TSortKey> keys(static_cast<std::size_t>(pending_));
    for (int j = 0; j < pending_; ++j) {
      const std::string& name = items_[from + j].Name;
      std::uint64_t part[2] = {0, 0};
      for (std::size_t b = 0, i = shared; b < 16 && i < name.size(); ++b, ++i)
        part[b / 8] |= byteAt(name, i) << (56 - 8 * (b % 8));
      keys[static_cast<std::size_t>(j)] = {part[0], part[1], from + j};
    }
    std::stable_sort(keys.begin(), keys.end(), [this](const TSortKey& a, const TSortKey& b) {
      if (a.High != b.High) return a.High < b.High;
      if (a.Low != b.Low) return a.Low < b.Low;
      return Compare(items_[a.Pos].Name, items_[b.Pos].Name) < 0;
    });
    std::vector<Entry> sorted;
    sorted.reserve(keys.size());
    for (const TSortKey& key : keys) sorted.push_back(std::move(items_[key.Pos]));
    std::move(sorted.begin(), sorted.end(), items_.begin() + from);
  }

  // Reading a list merges its side run, so both are mutable. The count and
  // flags follow the pointers, without padding between them: a model holds
  // lists by the hundred thousand (each table, index and constraint).
  mutable TCompactVector<Entry> items_;
  [[no_unique_address]] mutable std::conditional_t<Indexed, TListIndex, TNoListIndex> index_;
  mutable int pending_ = 0;  // entries of the side run at the end of items_
  bool sorted_ = false;
  bool caseSensitive_ = true;
  TDuplicates duplicates_ = TDuplicates::dupAccept;
};

template <class T>
using TOwnedNamedList = TNamedListBase<T, true>;
template <class T>
using TNamedList = TNamedListBase<T, false>;

// Sorted plain string list (no objects).
struct TStringTag {};
using TStringList = TNamedList<TStringTag>;

}  // namespace qor
