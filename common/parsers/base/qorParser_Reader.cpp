// The script buffer and the character reader of the parser base: loading a
// file or a text, moving through it with two characters of look-ahead.
#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "model/base/qorCodec.h"
#include "parsers/base/qorParser.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

namespace {

// Positions are 32-bit and the reader peeks two past the current character,
// so a text is cut to what such positions can address.
constexpr std::size_t kMaxBufLength = std::numeric_limits<std::int32_t>::max() - 2;

bool IsAsciiText(std::string_view s) {
  // Eight bytes at a time: most scripts are ASCII from end to end.
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    high |= w;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ull) == 0;
}

std::size_t CountByte(std::string_view s, char c) {
  std::size_t n = 0, i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, a line feed every few dozen bytes: each byte
  // equal to c counts one in its lane, and the lanes are summed before any
  // can pass 255.
  const __m128i needle = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= s.size()) {
    __m128i lanes = zero;
    for (int k = 0; k < 255 && i + 16 <= s.size(); ++k, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, needle));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < s.size(); ++i) n += s[i] == c ? 1 : 0;
  return n;
}

// A regular file's bytes, read into storage that is not zero-filled first.
// False, with nothing read, when the file is no regular file or its size
// changed while it was read: ReadFileBytes copes with those.
bool ReadRegularFile(const std::string& aFileName, std::unique_ptr<char[]>& aBytes, std::size_t& aSize) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFileName, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(aFileName, ec);
  if (ec || size >= std::numeric_limits<std::size_t>::max()) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(aFileName.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  // One byte more than the size, to see a file that grew.
  auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
  const std::size_t got = std::fread(bytes.get(), 1, static_cast<std::size_t>(size) + 1, file.get());
  if (got != size || std::ferror(file.get())) return false;
  aBytes = std::move(bytes);
  aSize = got;
  return true;
}

// The forms of the line breaks that were no CR LF, as they are met: a run
// starts where a break's form differs from the one before it (see
// TCustomParser::fBreakRuns). Form 0 is CR LF, 1 a lone LF, 2 a lone CR.
struct TBreakNotes {
  struct TRun {
    std::int32_t Break;
    std::uint8_t Form;
  };
  std::vector<TRun> Runs;
  // The form of the last break noted; kUnknown notes the first whatever it is
  // (a stretch of a file does not know the form of the break before it).
  static constexpr std::uint8_t kUnknown = 0xFF;
  std::uint8_t Form = 0;

  void Note(std::int64_t aBreak, std::uint8_t aForm) {
    if (aForm == Form) return;
    Form = aForm;
    Runs.push_back({static_cast<std::int32_t>(std::min<std::int64_t>(aBreak, kMaxBufLength)), aForm});
  }
};

// Joins the runs of stretches read one after the other (each with its
// breaks numbered from aFirst, the first break of its stretch), drops the
// runs that change nothing, and gives the result to aRuns.
template <class TOut>
void JoinBreakRuns(const std::vector<std::pair<std::int64_t, const TBreakNotes*>>& aParts, std::vector<TOut>& aRuns) {
  aRuns.clear();
  std::vector<TBreakNotes::TRun> all;
  for (const auto& [first, notes] : aParts)
    for (const TBreakNotes::TRun& run : notes->Runs) {
      const auto at = static_cast<std::int32_t>(std::min<std::int64_t>(first + run.Break, kMaxBufLength));
      // A stretch that begins just after a CR says what the break it ended was.
      while (!all.empty() && all.back().Break >= at) all.pop_back();
      all.push_back({at, run.Form});
    }
  std::uint8_t form = 0;
  for (const TBreakNotes::TRun& run : all) {
    if (run.Form == form) continue;
    form = run.Form;
    aRuns.push_back({run.Break, run.Form});
  }
}

// Copies ASCII text into a room, piece after piece, every line break (CR LF,
// a lone LF or a lone CR) made CR LF; what does not fit is cut off. A piece
// may end between the CR and the LF of one break. The forms the breaks had
// are noted, so that quoted texts can have theirs back.
class TLineBreakCopy {
 public:
  // aAfterCR: the text before the first piece ended in a CR (a stretch of a
  // file, whose breaks' forms are noted from its first on).
  TLineBreakCopy(char* aRoom, std::size_t aSize, bool aAfterCR = false)
      : fStart(aRoom), fAt(aRoom), fEnd(aRoom + aSize), fAfterCR(aAfterCR) {
    if (aAfterCR) {
      fNotes.Form = TBreakNotes::kUnknown;
      fPendingCR = true;
      fPendingBreak = -1;
    }
  }
  // A stretch that is not the first: the form of its first break is noted
  // whatever it is.
  void StartsAStretch() { fNotes.Form = TBreakNotes::kUnknown; }

  void Copy(std::string_view aPiece) {
    const char* in = aPiece.data();
    const char* const end = in + aPiece.size();
    if (fPendingCR && in != end) {
      fNotes.Note(fPendingBreak, *in == '\n' ? 0 : 2);
      fPendingCR = false;
    }
    if (fAfterCR && in != end && *in == '\n') ++in;
    fAfterCR = false;
    // Most scripts hold no CR at all: it is looked for again only once the
    // copy has passed the one found.
    const char* cr = Find(in, end, '\r');
    while (in != end && fAt != fEnd) {
      if (cr < in) cr = Find(in, end, '\r');
      const char* lineEnd = Find(in, cr, '\n');
      const auto n = std::min(static_cast<std::size_t>(lineEnd - in), static_cast<std::size_t>(fEnd - fAt));
      std::memcpy(fAt, in, n);
      fAt += n;
      in += n;
      if (in != lineEnd || lineEnd == end) break;
      *fAt++ = '\r';
      if (fAt == fEnd) break;
      *fAt++ = '\n';
      const auto feed = static_cast<std::int64_t>(fFeeds++);
      if (*in++ == '\r') {
        if (in == end) {
          fAfterCR = true;
          fPendingCR = true;
          fPendingBreak = feed;
        } else if (*in == '\n') {
          ++in;
          fNotes.Note(feed, 0);
        } else {
          fNotes.Note(feed, 2);
        }
      } else {
        fNotes.Note(feed, 1);
      }
    }
  }
  // Once the last piece is copied: a CR that ended it was a break of its own.
  void Finish() {
    if (fPendingCR) fNotes.Note(fPendingBreak, 2);
    fPendingCR = false;
  }
  std::size_t Size() const { return static_cast<std::size_t>(fAt - fStart); }
  bool Full() const { return fAt == fEnd; }
  // The line feeds written.
  std::size_t Feeds() const { return fFeeds; }
  const TBreakNotes& Notes() const { return fNotes; }

 private:
  static const char* Find(const char* aFrom, const char* aEnd, char aByte) {
    const void* at = std::memchr(aFrom, aByte, static_cast<std::size_t>(aEnd - aFrom));
    return at ? static_cast<const char*>(at) : aEnd;
  }
  char* fStart;
  char* fAt;
  char* fEnd;
  std::size_t fFeeds = 0;
  bool fAfterCR = false;  // the last piece ended in a CR
  // A CR that ended a piece, whose form the next piece tells.
  bool fPendingCR = false;
  std::int64_t fPendingBreak = 0;
  TBreakNotes fNotes;
};

// A UTF-8 text with every line break made CR LF, the forms they had noted.
std::string NormalizeNoting(std::string_view aText, TBreakNotes& aNotes) {
  std::string r;
  r.reserve(aText.size() + aText.size() / 32);
  std::int64_t feed = 0;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\r') {
      r += "\r\n";
      const bool pair = i + 1 < aText.size() && aText[i + 1] == '\n';
      aNotes.Note(feed++, pair ? 0 : 2);
      if (pair) ++i;
    } else if (c == '\n') {
      r += "\r\n";
      aNotes.Note(feed++, 1);
    } else {
      r += c;
    }
  }
  return r;
}

// The room of an ASCII text of aSize bytes once its line breaks are CR LF:
// twice the bytes at most, and no more than positions address.
std::size_t CopyRoom(std::uintmax_t aSize) {
  const std::uintmax_t size = std::min<std::uintmax_t>(aSize, kMaxBufLength);
  return static_cast<std::size_t>(std::min<std::uintmax_t>(size * 2, kMaxBufLength));
}

// What a piece of ASCII text becomes once its line breaks are CR LF (see
// TLineBreakCopy), given the byte before it: every CR a break, every LF one
// unless a CR comes just before it.
struct TBreaks {
  std::size_t Size = 0, Feeds = 0;

  void Count(std::string_view aPiece, char aBefore) {
    const std::size_t lf = CountByte(aPiece, '\n');
    std::size_t cr = 0, pairs = !aPiece.empty() && aBefore == '\r' && aPiece.front() == '\n' ? 1 : 0;
    // Most scripts hold no CR at all.
    for (const char *at = aPiece.data(), *end = at + aPiece.size();
         (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at) {
      ++cr;
      if (at + 1 != end && at[1] == '\n') ++pairs;
    }
    Size += aPiece.size() + cr + lf - 2 * pairs;
    Feeds += cr + lf - pairs;
  }
};

// Reads aBytes bytes at aOffset, a piece at a time, calling aPiece(piece,
// byte before it) for each; the byte before the first is the file's byte at
// aOffset - 1 (none at its start). False when the file ends sooner or
// aPiece returns false.
template <class F>
bool ReadPieces(int aFd, std::size_t aOffset, std::size_t aBytes, char* aRoom, std::size_t aRoomSize, F&& aPiece) {
  auto readAt = [aFd](char* aTo, std::size_t aCount, std::size_t aAt) -> ssize_t {
    for (;;) {
      const ssize_t got = ::pread(aFd, aTo, aCount, static_cast<off_t>(aAt));
      if (got >= 0 || errno != EINTR) return got;
    }
  };
  char before = '\0';
  if (aOffset > 0 && readAt(&before, 1, aOffset - 1) != 1) return false;
  for (std::size_t done = 0; done < aBytes;) {
    const ssize_t got = readAt(aRoom, std::min(aRoomSize, aBytes - done), aOffset + done);
    if (got <= 0) return false;
    const std::string_view piece(aRoom, static_cast<std::size_t>(got));
    if (!aPiece(piece, before)) return false;
    before = piece.back();
    done += piece.size();
  }
  return true;
}

// A large ASCII file read into aOut, its line breaks made CR LF, by aParts
// threads at once, each a stretch of the file: each counts what its stretch
// becomes, and then, knowing where its text starts, reads the stretch again
// into place. The second reading is checked against the first as it goes,
// so that a stretch changed meanwhile never writes into the next one's
// place, and a change to its size or line breaks is noticed. False (aOut
// undefined) when the file is not ASCII throughout, or a stretch reads
// otherwise the second time, or the file grew; aOut must have room for
// twice the file.
template <class TRunOut>
bool ReadAsciiInParts(int aFd, std::size_t aSize, char* aOut, std::size_t aParts, TBreaks& aText,
                      std::vector<TRunOut>& aRuns) {
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  struct TPart {
    std::size_t From = 0, To = 0;
    TBreaks Text;
    std::size_t At = 0;  // where its text starts in aOut
    std::size_t FirstBreak = 0;  // the number of its first line break
    TBreakNotes Notes;
    bool Ok = true;
  };
  std::vector<TPart> parts(aParts);
  // Once a stretch fails, the others stop at their next piece.
  std::atomic<bool> failed{false};
  for (std::size_t k = 0; k < aParts; ++k) {
    parts[k].From = aSize * k / aParts;
    parts[k].To = aSize * (k + 1) / aParts;
  }
  auto count = [&](TPart& aPart) {
    const auto room = std::make_unique_for_overwrite<char[]>(kPiece);
    aPart.Ok = ReadPieces(aFd, aPart.From, aPart.To - aPart.From, room.get(), kPiece,
                          [&](std::string_view aPiece, char aBefore) {
                            if (failed.load(std::memory_order_relaxed) || !IsAsciiText(aPiece)) return false;
                            aPart.Text.Count(aPiece, aBefore);
                            return true;
                          });
  };
  auto copy = [&](TPart& aPart) {
    const auto room = std::make_unique_for_overwrite<char[]>(kPiece);
    std::optional<TLineBreakCopy> out;
    TBreaks again;
    aPart.Ok = ReadPieces(aFd, aPart.From, aPart.To - aPart.From, room.get(), kPiece,
                          [&](std::string_view aPiece, char aBefore) {
                            if (!out) {
                              out.emplace(aOut + aPart.At, aPart.Text.Size, aBefore == '\r');
                              if (aPart.From > 0) out->StartsAStretch();
                            }
                            if (failed.load(std::memory_order_relaxed) || !IsAsciiText(aPiece)) return false;
                            // A piece that would write past the stretch's
                            // text is never copied.
                            again.Count(aPiece, aBefore);
                            if (again.Size > aPart.Text.Size) return false;
                            out->Copy(aPiece);
                            return true;
                          });
    aPart.Ok = aPart.Ok && again.Size == aPart.Text.Size && again.Feeds == aPart.Text.Feeds;
    if (out) {
      out->Finish();
      aPart.Notes = out->Notes();
    }
  };
  // The first stretch is this thread's; where no thread can be made, this
  // thread reads the stretch itself. A stretch that cannot be read for want
  // of memory has the file read in order instead.
  auto inParts = [&](auto&& aStep) {
    auto step = [&](TPart& aPart) {
      try {
        aStep(aPart);
      } catch (const std::bad_alloc&) {
        aPart.Ok = false;
      }
      if (!aPart.Ok) failed.store(true, std::memory_order_relaxed);
    };
    // Room for all of them first: a vector growing while threads run could
    // throw and leave them unjoined.
    std::vector<std::thread> threads;
    threads.reserve(aParts - 1);
    for (std::size_t k = 1; k < aParts; ++k) {
      try {
        threads.emplace_back([&step, &part = parts[k]] { step(part); });
      } catch (const std::system_error&) {
        step(parts[k]);
      }
    }
    step(parts[0]);
    for (std::thread& thread : threads) thread.join();
    return std::all_of(parts.begin(), parts.end(), [](const TPart& p) { return p.Ok; });
  };
  if (!inParts(count)) return false;
  for (std::size_t k = 1; k < aParts; ++k) {
    parts[k].At = parts[k - 1].At + parts[k - 1].Text.Size;
    parts[k].FirstBreak = parts[k - 1].FirstBreak + parts[k - 1].Text.Feeds;
  }
  if (!inParts(copy)) return false;
  // A file that grew meanwhile is read again as it is now.
  char more = 0;
  if (::pread(aFd, &more, 1, static_cast<off_t>(aSize)) != 0) return false;
  aText = {};
  std::vector<std::pair<std::int64_t, const TBreakNotes*>> notes;
  for (const TPart& part : parts) {
    aText.Size += part.Text.Size;
    aText.Feeds += part.Text.Feeds;
    notes.emplace_back(static_cast<std::int64_t>(part.FirstBreak), &part.Notes);
  }
  JoinBreakRuns(notes, aRuns);
  return true;
}

// Closes a file descriptor when it goes.
struct TFileHandle {
  explicit TFileHandle(int aFd) : Fd(aFd) {}
  ~TFileHandle() {
    if (Fd >= 0) ::close(Fd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Fd;
};

}  // namespace

void TCustomParser::ResetReader() {
  KeepWholeText();
  fNestingCut = false;
  ix = 1;
  Line = 1;
  ChPos = 1;
  ch = 0;
  StatementOpen = false;
  fLongNameReported = 0;
  TerminatorSeen = false;
  NextCh();
}

void TCustomParser::SkipLine() {
  while (ch != 0 && PeekCh2() != '\n') NextCh();
  NextCh();
  NextCh();
}

std::string TCustomParser::CopyText(std::int32_t aPos, std::int32_t aCount) const {
  std::string out;
  AssignText(out, aPos, aCount);
  return out;
}

void TCustomParser::AssignText(std::string& aOut, std::int32_t aPos, std::int32_t aCount) const {
  aOut.clear();
  if (aCount <= 0) return;
  const std::int64_t first = std::max<std::int64_t>(aPos, 1);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{aPos} + aCount - 1, fBufLength);
  if (last < first) return;
  const auto from = static_cast<std::size_t>(first - 1), count = static_cast<std::size_t>(last - first + 1);
  if (fAscii) {
    aOut.assign(fNarrowBuffer.data() + from, count);
  } else {
    aOut.reserve(count);
    for (std::size_t i = from; i < from + count; ++i) {
      const char32_t c = CharAt(static_cast<std::int32_t>(i));
      if (c < 0x80)
        aOut += static_cast<char>(c);
      else
        AppendUtf8(aOut, c);
    }
  }
  if (!fQuotedSpans.empty())
    RestoreQuotedBreaks(aOut, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last));
}

std::string TCustomParser::CopyTextAsWritten(std::int32_t aPos, std::int32_t aCount) const {
  // No run: every break was CR LF, as the buffer holds it.
  if (fBreakRuns.empty()) return CopyText(aPos, aCount);
  std::string out;
  if (aCount <= 0) return out;
  const std::int64_t first = std::max<std::int64_t>(aPos, 1);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{aPos} + aCount - 1, fBufLength);
  if (last < first) return out;
  // The number of the first break at or after first, counted from the line
  // of ch (Line counts the line feeds up to ch, ch's own included).
  const std::int64_t here = std::min<std::int64_t>(ix - 1, fBufLength);
  std::int64_t brk = Line - 1;
  for (std::int64_t pos = first; pos <= here; ++pos) brk -= CharAt(static_cast<std::int32_t>(pos - 1)) == '\n';
  for (std::int64_t pos = here + 1; pos < first; ++pos) brk += CharAt(static_cast<std::int32_t>(pos - 1)) == '\n';
  static constexpr std::string_view kForms[] = {"\r\n", "\n", "\r"};
  out.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int64_t pos = first; pos <= last; ++pos) {
    const char32_t c = CharAt(static_cast<std::int32_t>(pos - 1));
    if (c == '\r' && pos < last && CharAt(static_cast<std::int32_t>(pos)) == '\n') {
      out += kForms[BreakForm(static_cast<std::int32_t>(brk++))];
      ++pos;
    } else {
      if (c == '\n') ++brk;
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::uint8_t TCustomParser::BreakForm(std::int32_t aBreak) const {
  const auto after = std::upper_bound(fBreakRuns.begin(), fBreakRuns.end(), aBreak,
                                      [](std::int32_t b, const TBreakRun& r) { return b < r.Break; });
  return after == fBreakRuns.begin() ? 0 : std::prev(after)->Form;
}

void TCustomParser::TakeQuotedBreak(std::string& aOut) {
  static constexpr std::string_view kForms[] = {"\r\n", "\n", "\r"};
  aOut += kForms[BreakForm(Line - 1)];
  NextCh();
}

void TCustomParser::NoteQuotedText(std::int32_t aFrom, std::int32_t aLine) {
  if (fBreakRuns.empty() || aLine == Line) return;
  const TQuotedSpan span{aFrom, ix - 1, aLine};
  // The parsers read a text again at times: each is noted once, in order.
  const auto at = std::lower_bound(fQuotedSpans.begin(), fQuotedSpans.end(), aFrom,
                                   [](const TQuotedSpan& s, std::int32_t from) { return s.From < from; });
  if (at != fQuotedSpans.end() && at->From == aFrom) return;
  fQuotedSpans.insert(at, span);
}

void TCustomParser::RestoreQuotedBreaks(std::string& aOut, std::int32_t aFirst, std::int32_t aLast) const {
  // The first quoted text that ends in the range or after it.
  auto span = std::lower_bound(fQuotedSpans.begin(), fQuotedSpans.end(), aFirst,
                               [](const TQuotedSpan& s, std::int32_t first) { return s.To < first; });
  if (span == fQuotedSpans.end() || span->From > aLast) return;
  static constexpr std::string_view kForms[] = {"\r\n", "\n", "\r"};
  std::string out;
  out.reserve(aOut.size());
  for (std::int32_t pos = aFirst; pos <= aLast; ++pos) {
    while (span != fQuotedSpans.end() && span->To < pos) ++span;
    const char32_t c = CharAt(pos - 1);
    if (c == '\r' && pos < aLast && CharAt(pos) == '\n' && span != fQuotedSpans.end() && span->From < pos) {
      std::int32_t line = span->Line;
      for (std::int32_t i = span->From; i < pos; ++i) line += CharAt(i - 1) == '\n' ? 1 : 0;
      out += kForms[BreakForm(line - 1)];
      ++pos;
    } else {
      AppendUtf8(out, c);
    }
  }
  aOut = std::move(out);
}

void TCustomParser::DecodeIntoBuffer(std::string_view aText) {
  fBreakRuns.clear();
  fQuotedSpans.clear();
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = IsAsciiText(aText);
  if (fAscii) {
    fNarrowBuffer.Assign(aText.substr(0, std::min(aText.size(), kMaxBufLength)));
  } else {
    // Counted first, so that the buffer is made once at its size and in the
    // narrow form whenever the text allows it.
    std::size_t count = 0;
    char32_t widest = 0;
    for (std::size_t pos = 0; pos < aText.size() && count < kMaxBufLength; ++count)
      widest = std::max(widest, NextCodePoint(aText, pos));
    fWide = widest > 0xFF;
    if (fWide) {
      fNarrowBuffer.Free();
      fWideBuffer.reserve(count);
      for (std::size_t pos = 0, n = 0; n < count; ++n) fWideBuffer += NextCodePoint(aText, pos);
    } else {
      char* out = fNarrowBuffer.Allocate(count);
      fNarrowBuffer.Prepare(count + 1);
      for (std::size_t pos = 0, n = 0; n < count; ++n) out[n] = static_cast<char>(NextCodePoint(aText, pos));
      fNarrowBuffer.SetSize(count);
    }
  }
  fBufLength = static_cast<std::int32_t>(fWide ? fWideBuffer.size() : fNarrowBuffer.size());
}

void TCustomParser::StartAsciiBuffer() {
  fBreakRuns.clear();
  fQuotedSpans.clear();
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = true;
  fInvalidByte = {};
}

void TCustomParser::EndAsciiBuffer(std::size_t aSize, std::size_t aFeeds) {
  fNarrowBuffer.SetSize(aSize);
  fBufLength = static_cast<std::int32_t>(aSize);
  fLinesCount = static_cast<std::int32_t>(aFeeds);
  ResetReader();
}

void TCustomParser::CopyAsciiIntoBuffer(std::string_view aText) {
  StartAsciiBuffer();
  const std::size_t room = CopyRoom(aText.size());
  TLineBreakCopy copy(fNarrowBuffer.Allocate(room), room);
  // Line breaks mostly add a byte to lines of some tens of bytes.
  fNarrowBuffer.Prepare(aText.size() + aText.size() / 8 + 1);
  copy.Copy(aText);
  copy.Finish();
  JoinBreakRuns({{0, &copy.Notes()}}, fBreakRuns);
  EndAsciiBuffer(copy.Size(), copy.Feeds());
}

void TCustomParser::SetBuffer(std::string_view aText) {
  DecodeIntoBuffer(aText);
  ResetReader();
}

bool TCustomParser::LoadAsciiFile(const std::string& aFileName) {
  // A pipe is never opened here: opening it would let its writer go on.
  struct stat status {};
  if (::stat(aFileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const TFileHandle file(::open(aFileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Fd < 0 || ::fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return false;
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  StartAsciiBuffer();
  const std::size_t room = CopyRoom(size);
  char* const out = fNarrowBuffer.Allocate(room);
  // A large text is read on further threads as well, where the processors
  // allow: in stretches at once, or faulted in ahead of this thread's copy
  // (see docs/performance.md, "Reading a script file").
  constexpr std::uintmax_t kHelpFrom = std::uintmax_t{4} << 20;
  const int helpers = size >= kHelpFrom ? std::min(2, UsableProcessors() / 2 - 1) : 0;
  if (helpers > 0 && room == 2 * size) {
    TBreaks text;
    if (!ReadAsciiInParts(file.Fd, static_cast<std::size_t>(size), out, static_cast<std::size_t>(helpers) + 1, text,
                          fBreakRuns))
      return false;
    EndAsciiBuffer(text.Size, text.Feeds);
    return true;
  }
  TLineBreakCopy copy(out, room);
  const auto faultAhead = fNarrowBuffer.FaultAhead(static_cast<std::size_t>(size), helpers);
  // Pieces small enough to stay in the cache between the read and the copy.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  std::uintmax_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.Fd, piece.get(), kPiece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    total += static_cast<std::uintmax_t>(got);
    const std::string_view bytes(piece.get(), static_cast<std::size_t>(got));
    // The rest of a text cut to what positions address is still read: a
    // text that is not ASCII throughout is decoded instead.
    if (total > size || !IsAsciiText(bytes)) return false;
    if (copy.Full()) continue;
    fNarrowBuffer.Prepare(copy.Size() + bytes.size() + bytes.size() / 8 + 1);
    copy.Copy(bytes);
  }
  if (total != size) return false;
  copy.Finish();
  JoinBreakRuns({{0, &copy.Notes()}}, fBreakRuns);
  EndAsciiBuffer(copy.Size(), copy.Feeds());
  return true;
}

bool TCustomParser::LoadScriptFile(const std::string& aFileName) {
  if (LoadAsciiFile(aFileName)) return true;
  std::unique_ptr<char[]> raw;
  std::size_t size = 0;
  if (ReadRegularFile(aFileName, raw, size)) {
    LoadScriptBytes(std::string_view(raw.get(), size));
    return true;
  }
  std::string bytes;
  if (!ReadFileBytes(aFileName, bytes)) {
    ClearBuffer();
    fLinesCount = 0;
    ResetReader();
    return false;
  }
  LoadScriptBytes(bytes);
  return true;
}

void TCustomParser::LoadScriptBytes(std::string_view aBytes) {
  // Several dialects recognise comments, batch separators and bodies by
  // CR LF, so files with LF-only or CR-only line ends are made CR LF here.
  // ASCII needs no decoding (no byte-order mark or other encoding starts
  // with ASCII alone): it is copied straight into the buffer.
  // Zero bytes are ASCII too, but no script holds one: UTF-16 without a
  // byte-order mark does, which the decoder recognises.
  if (IsAsciiText(aBytes) && aBytes.find('\0') == std::string_view::npos) {
    CopyAsciiIntoBuffer(aBytes);
    return;
  }
  TBytePlace invalid;
  const std::string text = DecodeText(aBytes, nullptr, &invalid);
  LoadUtf8Text(text);
  fInvalidByte = invalid;
}

void TCustomParser::LoadUtf8Text(std::string_view aText) {
  if (IsAsciiText(aText)) {
    CopyAsciiIntoBuffer(aText);
    return;
  }
  TBreakNotes notes;
  DecodeIntoBuffer(NormalizeNoting(aText, notes));
  JoinBreakRuns({{0, &notes}}, fBreakRuns);
  if (fWide)
    fLinesCount = static_cast<std::int32_t>(std::count(fWideBuffer.begin(), fWideBuffer.end(), U'\n'));
  else
    fLinesCount = static_cast<std::int32_t>(CountByte(fNarrowBuffer, '\n'));
  ResetReader();
}

bool TCustomParser::GotoInvalidByte(unsigned char& aByte) {
  if (fInvalidByte.Line == 0) return false;
  aByte = fInvalidByte.Byte;
  while (!AtEnd() && (Line < fInvalidByte.Line || (Line == fInvalidByte.Line && PosX() < fInvalidByte.Column)))
    NextCh();
  return true;
}

void TCustomParser::LoadScriptText(const std::vector<std::string>& aScript) {
  std::string text;
  for (const std::string& line : aScript) {
    text += line;
    text += "\r\n";
  }
  LoadUtf8Text(text);
  fLinesCount = static_cast<std::int32_t>(std::min<std::size_t>(aScript.size(), kMaxBufLength));
}

void TCustomParser::ClearBuffer() {
  KeepWholeText();
  fNarrowBuffer.Free();
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = true;
  fBufLength = 0;
  fInvalidByte = {};
  fBreakRuns.clear();
  fQuotedSpans.clear();
  ch = 0;
}

bool TCustomParser::ShareText(const TCustomParser& aOther) {
  if (aOther.fWide) return false;
  ClearBuffer();
  fNarrowBuffer.Borrow(aOther.fNarrowBuffer);
  fAscii = aOther.fAscii;
  fBufLength = aOther.fBufLength;
  fLinesCount = aOther.fLinesCount;
  fScriptFileName = aOther.fScriptFileName;
  fBreakRuns = aOther.fBreakRuns;
  return true;
}

// ---- giving back the text passed ------------------------------------------------

void TCustomParser::GiveBackPassedText() {
  fGivenBack = 0;
  if (!fWide && fNarrowBuffer.CanGiveBack()) fGiveBackAt = 0;
}

void TCustomParser::GiveBackText() {
  const TScriptBuffer::TGiveBackSettings settings = TScriptBuffer::GiveBackSettings();
  const std::size_t step = std::max<std::size_t>(settings.Step, 1);
  const auto at = static_cast<std::size_t>(StBegPos);
  fGiveBackAt = step < INT32_MAX - at ? static_cast<std::int32_t>(at + step) : INT32_MAX;
  const std::int32_t needed = std::min(TextNeededFrom(StBegPos), StBegPos);
  if (needed <= 1) return;
  // A message's column counts back to the line feed before its line, which
  // may lie before the statement: that line is kept, with the line feed.
  const char* const text = fNarrowBuffer.data();
  std::size_t end = static_cast<std::size_t>(needed) - 1;
  if (end <= fGivenBack) return;
  const void* feed = ::memrchr(text + fGivenBack, '\n', end - fGivenBack);
  if (!feed) return;
  end = static_cast<std::size_t>(static_cast<const char*>(feed) - text);
  end = end > settings.Margin ? end - settings.Margin : 0;
  if (end > fGivenBack) fGivenBack = fNarrowBuffer.GiveBack(fGivenBack, end);
}

}  // namespace qor
