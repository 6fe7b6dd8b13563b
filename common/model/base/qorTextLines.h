// The lines of a text read in place, and several texts packed into one
// block: the update script of a large schema holds hundreds of
// thousands of statements, and a string per line and per name took more
// memory than the script's text itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A text of Count() lines joined by CR LF, read line by line without copies.
// Zero lines and one empty line are told apart by the count. Most are a view
// of a text kept elsewhere; one read back from a file owns its text, which
// lives as long as a copy of it does: the lines it gives, front() and
// Whole() too, are views of that text and must not outlive the object.
class TTextLines {
 public:
  TTextLines() = default;
  TTextLines(std::string_view aWhole, std::uint32_t aCount) : fWhole(aWhole), fCount(aCount) {}
  // aText is a part of the text that aOwner holds.
  static TTextLines Owning(std::shared_ptr<const std::string> aOwner, std::string_view aText, std::uint32_t aCount) {
    TTextLines lines;
    lines.fOwner = std::move(aOwner);
    lines.fWhole = aText;
    lines.fCount = aCount;
    return lines;
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(std::string_view aRest, std::uint32_t aLeft) : fRest(aRest), fLeft(aLeft) { Take(); }
    std::string_view operator*() const { return fLine; }
    const std::string_view* operator->() const { return &fLine; }
    const_iterator& operator++() {
      --fLeft;
      Take();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.fLeft == b.fLeft; }

   private:
    // The line the iterator stands on is cut from the rest of the text.
    void Take() {
      if (fLeft == 0) {
        fLine = {};
        return;
      }
      const std::size_t end = fLeft == 1 ? std::string_view::npos : fRest.find("\r\n");
      fLine = fRest.substr(0, end);
      fRest = end == std::string_view::npos ? std::string_view{} : fRest.substr(end + 2);
    }
    std::string_view fRest;
    std::string_view fLine;
    std::uint32_t fLeft = 0;
  };
  using iterator = const_iterator;

  // What gives a view of the text is not taken from a temporary: where
  // that owns its text, the view would outlive it. Keep the object (a
  // range-for over a temporary keeps it), or take ToVector() or Joined().
  const_iterator begin() const& { return {fWhole, fCount}; }
  const_iterator begin() const&& = delete;
  const_iterator end() const { return {{}, 0}; }
  std::size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }
  std::string_view front() const& { return *begin(); }
  std::string_view front() const&& = delete;
  std::string_view back() const&;
  std::string_view back() const&& = delete;
  // Line aIndex, found by a pass over the lines before it.
  std::string_view operator[](std::size_t aIndex) const&;
  std::string_view operator[](std::size_t aIndex) const&& = delete;
  // The lines joined by CR LF, as stored.
  std::string_view Whole() const& { return fWhole; }
  std::string_view Whole() const&& = delete;
  std::string Joined(std::string_view aSep) const;
  std::vector<std::string> ToVector() const;

  friend bool operator==(const TTextLines& a, const std::vector<std::string>& b);

 private:
  std::shared_ptr<const std::string> fOwner;
  std::string_view fWhole;
  std::uint32_t fCount = 0;
};

inline std::string JoinLines(const TTextLines& aLines, std::string_view aSep = "\r\n") { return aLines.Joined(aSep); }

// The number of lines of aText as SplitCrLfLines cuts it, and the text the
// lines join back to (without a CR LF at its end).
std::uint32_t CrLfLineCount(std::string_view aText);
std::string_view WithoutClosingCrLf(std::string_view aText);

// The block of a TPackedTexts: a header of varints (the count, then per text
// its length, doubled, plus one when the text is kept as a place in the
// first text, and that place), then the texts kept in full, one after the
// other. Most texts of an update script's statement are under 128 bytes and
// most of its names stand in its text: a header takes a few bytes where a
// fixed length per text took 24, and such a name its place in place of its
// bytes.
class TPackedBlock {
 public:
  static constexpr std::size_t kMaxTexts = 8;
  // A block of aTexts and aCount; null when every text is empty and the
  // count zero. The texts may lie in another block, which stays untouched.
  static std::unique_ptr<char[]> Make(const std::string_view* aTexts, std::size_t aN, std::uint32_t aCount);
  static std::string_view Text(const char* aBlock, std::size_t aN, std::size_t aIndex);
  static void Texts(const char* aBlock, std::size_t aN, std::string_view* aOut);
  static std::uint32_t Count(const char* aBlock);
  // The bytes the block takes (header and texts kept in full).
  static std::size_t Size(const char* aBlock, std::size_t aN);
};

// N texts and a count (of lines, say) in one block of the heap, see
// TPackedBlock; an empty pack holds no block. Setting one text builds the
// block again. A pack whose block was put elsewhere (a file) holds, in one
// word with the block's pointer, the number under which it lies there.
template <std::size_t N>
class TPackedTexts {
  static_assert(N >= 1 && N <= TPackedBlock::kMaxTexts);

 public:
  TPackedTexts() = default;
  ~TPackedTexts() { FreeBlock(); }
  TPackedTexts(const TPackedTexts&) = delete;
  TPackedTexts& operator=(const TPackedTexts&) = delete;

  // These read the block in memory: a pack set aside reads as empty.
  std::string_view Get(std::size_t aIndex) const { return TPackedBlock::Text(Block(), N, aIndex); }
  std::array<std::string_view, N> GetAll() const {
    std::array<std::string_view, N> texts;
    TPackedBlock::Texts(Block(), N, texts.data());
    return texts;
  }
  std::uint32_t Count() const { return TPackedBlock::Count(Block()); }
  void Set(std::size_t aIndex, std::string_view aText) {
    std::array<std::string_view, N> texts = GetAll();
    texts[aIndex] = aText;
    SetAll(texts, Count());
  }
  void SetAll(const std::array<std::string_view, N>& aTexts, std::uint32_t aCount = 0) {
    // Made before the old block goes: a text may lie in it.
    std::unique_ptr<char[]> block = TPackedBlock::Make(aTexts.data(), N, aCount);
    FreeBlock();
    fWord = reinterpret_cast<std::uintptr_t>(block.release());
  }
  // The block in memory (null when the pack is empty or set aside).
  const char* Block() const { return IsSetAside() ? nullptr : reinterpret_cast<const char*>(fWord); }
  // The bytes the block takes.
  std::size_t BlockSize() const { return TPackedBlock::Size(Block(), N); }
  // The block's bytes, as TPackedBlock reads them from any copy.
  std::string_view Bytes() const { return {Block(), BlockSize()}; }

  // The block was put elsewhere under aPlace (below 2^63): it is freed, and
  // the pack holds the place in its stead.
  void SetAside(std::uint64_t aPlace) {
    FreeBlock();
    fWord = static_cast<std::uintptr_t>(aPlace << 1 | 1);
  }
  bool IsSetAside() const { return (fWord & 1) != 0; }
  std::uint64_t Place() const { return fWord >> 1; }

 private:
  static_assert(sizeof(std::uintptr_t) == sizeof(std::uint64_t));
  void FreeBlock() noexcept {
    // A block's address is even (operator new aligns it), a place odd.
    if (!IsSetAside()) std::unique_ptr<char[]>(reinterpret_cast<char*>(fWord)).reset();
    fWord = 0;
  }
  std::uintptr_t fWord = 0;
};

}  // namespace qor
