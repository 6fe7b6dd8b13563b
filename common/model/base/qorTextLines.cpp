/*
 * Walks the lines of a CR LF text without copying them, and packs several short texts into one
 * heap block. TTextLines goes by its stored count to know where the lines end, so count and text
 * must agree. Make writes a header of varints and then the bodies; Size, Texts and Text find their
 * way by reading that header again from the front, so they need the same number of texts that Make
 * was given. A null block stands for empty texts and a count of zero.
 */
#include "model/base/qorTextLines.h"

#include <cstring>

namespace qor {

std::string_view TTextLines::back() const& {
  if (fCount == 0) return {};
  if (fCount == 1) return fWhole;
  // With two lines or more there is a separator to find: in "a\r\nb" it is at 1, and the last line
  // starts at 3.
  const std::size_t at = fWhole.rfind("\r\n");
  return fWhole.substr(at + 2);
}

std::string_view TTextLines::operator[](std::size_t aIndex) const& {
  const_iterator it = begin();
  // An index past the end stops at the end iterator, whose line is empty.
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

// A closing CR LF starts no further line: "a\r\nb\r\n" moves at to 3, then to 6, its size, and
// counts 2. An empty text counts 0.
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

namespace {

// Seven bits a byte, lowest first; the high bit says another byte follows.
std::size_t VarintSize(std::size_t aValue) {
  std::size_t size = 1;
  for (; aValue >= 0x80; aValue >>= 7) ++size;
  return size;
}

char* PutVarint(char* aAt, std::size_t aValue) {
  // 300 goes out as 0xAC (its low seven bits, 0x2C, with the high bit set) and then 0x02.
  for (; aValue >= 0x80; aValue >>= 7) *aAt++ = static_cast<char>((aValue & 0x7f) | 0x80);
  *aAt++ = static_cast<char>(aValue);
  return aAt;
}

std::size_t TakeVarint(const char*& aAt) {
  std::size_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*aAt++);
    value |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) return value;
  }
}

// One text's entry in a block's header.
struct TPackedEntry {
  std::size_t Length = 0;
  std::size_t Place = 0;  // where it stands in the first text
  bool InFirst = false;
};

TPackedEntry TakeEntry(const char*& aAt) {
  TPackedEntry entry;
  const std::size_t head = TakeVarint(aAt);
  entry.Length = head >> 1;
  entry.InFirst = (head & 1) != 0;
  if (entry.InFirst) entry.Place = TakeVarint(aAt);
  return entry;
}

// Where the kept texts begin, and the bytes they take.
struct TPackedBody {
  const char* Start;
  std::size_t Size;
};

// The header does not store its own length, so it is read through to find where the texts begin.
TPackedBody BodyOf(const char* aBlock, std::size_t aN) {
  const char* at = aBlock;
  TakeVarint(at);
  std::size_t size = 0;
  for (std::size_t i = 0; i < aN; ++i)
    if (const TPackedEntry entry = TakeEntry(at); !entry.InFirst) size += entry.Length;
  return {at, size};
}

}  // namespace

// Sizes everything first, then writes header and bodies into one allocation. "create table abc"
// and "abc" with count 1 take 20 bytes: 1 for the count, 1 for the head 32, 1 for the head 7 (3
// doubled, plus one), 1 for the place 13, and 16 for the first text.
std::unique_ptr<char[]> TPackedBlock::Make(const std::string_view* aTexts, std::size_t aN, std::uint32_t aCount) {
  // A later text that stands in the first is kept as its place there, when
  // the place takes fewer bytes than the text.
  constexpr std::size_t kNowhere = std::string_view::npos;
  std::array<std::size_t, kMaxTexts> places;
  std::size_t size = VarintSize(aCount);
  bool empty = aCount == 0;
  for (std::size_t i = 0; i < aN; ++i) {
    const std::string_view text = aTexts[i];
    std::size_t place = i == 0 || text.empty() ? kNowhere : aTexts[0].find(text);
    if (place != kNowhere && VarintSize(place) >= text.size()) place = kNowhere;
    places[i] = place;
    // Adding one to the even doubled length never lengthens its varint, so this size holds with or
    // without the flag.
    size += VarintSize(text.size() * 2 + 1) + (place == kNowhere ? text.size() : VarintSize(place));
    empty = empty && text.empty();
  }
  if (empty) return nullptr;
  auto block = std::make_unique_for_overwrite<char[]>(size);
  char* at = PutVarint(block.get(), aCount);
  for (std::size_t i = 0; i < aN; ++i) {
    const bool inFirst = places[i] != kNowhere;
    at = PutVarint(at, aTexts[i].size() * 2 + (inFirst ? 1 : 0));
    if (inFirst) at = PutVarint(at, places[i]);
  }
  for (std::size_t i = 0; i < aN; ++i)
    if (places[i] == kNowhere && !aTexts[i].empty()) {
      std::memcpy(at, aTexts[i].data(), aTexts[i].size());
      at += aTexts[i].size();
    }
  return block;
}

std::size_t TPackedBlock::Size(const char* aBlock, std::size_t aN) {
  if (!aBlock) return 0;
  const TPackedBody body = BodyOf(aBlock, aN);
  return static_cast<std::size_t>(body.Start - aBlock) + body.Size;
}

std::uint32_t TPackedBlock::Count(const char* aBlock) {
  if (!aBlock) return 0;
  return static_cast<std::uint32_t>(TakeVarint(aBlock));
}

void TPackedBlock::Texts(const char* aBlock, std::size_t aN, std::string_view* aOut) {
  if (!aBlock) {
    for (std::size_t i = 0; i < aN; ++i) aOut[i] = {};
    return;
  }
  const char* kept = BodyOf(aBlock, aN).Start;
  const char* at = aBlock;
  TakeVarint(at);
  // The first text is kept in full, at the body's start.
  const char* first = kept;
  for (std::size_t i = 0; i < aN; ++i) {
    const TPackedEntry entry = TakeEntry(at);
    if (entry.InFirst) {
      aOut[i] = {first + entry.Place, entry.Length};
    } else {
      aOut[i] = {kept, entry.Length};
      // Texts kept in full lie in index order, so only they move this on.
      kept += entry.Length;
    }
  }
}

// One pass gives both the entry and its offset; the header is read to its end even after aIndex,
// as the bodies start behind it.
std::string_view TPackedBlock::Text(const char* aBlock, std::size_t aN, std::size_t aIndex) {
  if (!aBlock) return {};
  const char* at = aBlock;
  TakeVarint(at);
  std::size_t before = 0;  // the bytes of the kept texts before aIndex
  TPackedEntry wanted;
  for (std::size_t i = 0; i < aN; ++i) {
    const TPackedEntry entry = TakeEntry(at);
    if (i == aIndex) wanted = entry;
    if (i < aIndex && !entry.InFirst) before += entry.Length;
  }
  // The header ends where the kept texts begin, the first of them first.
  return {at + (wanted.InFirst ? wanted.Place : before), wanted.Length};
}

}  // namespace qor
