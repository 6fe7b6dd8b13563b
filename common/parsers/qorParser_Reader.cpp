// The script buffer and the character reader of the parser base: loading a
// file or a text, moving through it with two characters of look-ahead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "qorCodec.h"
#include "qorParser.h"
#include "qorSplitRun.h"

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
  std::size_t n = 0;
  for (const char *at = s.data(), *end = s.data() + s.size();
       (at = static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at)))) != nullptr; ++at)
    ++n;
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

// Copies ASCII text into a room, piece after piece, every line break (CR LF,
// a lone LF or a lone CR) made CR LF; what does not fit is cut off. A piece
// may end between the CR and the LF of one break.
class TLineBreakCopy {
 public:
  TLineBreakCopy(char* aRoom, std::size_t aSize) : fStart(aRoom), fAt(aRoom), fEnd(aRoom + aSize) {}

  void Copy(std::string_view aPiece) {
    const char* in = aPiece.data();
    const char* const end = in + aPiece.size();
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
      ++fFeeds;
      if (*in++ == '\r') {
        if (in == end)
          fAfterCR = true;
        else if (*in == '\n')
          ++in;
      }
    }
  }
  std::size_t Size() const { return static_cast<std::size_t>(fAt - fStart); }
  bool Full() const { return fAt == fEnd; }
  // The line feeds written.
  std::size_t Feeds() const { return fFeeds; }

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
};

// The room of an ASCII text of aSize bytes once its line breaks are CR LF:
// twice the bytes at most, and no more than positions address.
std::size_t CopyRoom(std::uintmax_t aSize) {
  const std::uintmax_t size = std::min<std::uintmax_t>(aSize, kMaxBufLength);
  return static_cast<std::size_t>(std::min<std::uintmax_t>(size * 2, kMaxBufLength));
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
  ix = 1;
  Line = 1;
  ChPos = 1;
  ch = 0;
  StatementOpen = false;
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
    return;
  }
  aOut.reserve(count);
  for (std::size_t i = from; i < from + count; ++i) {
    const char32_t c = CharAt(static_cast<std::int32_t>(i));
    if (c < 0x80)
      aOut += static_cast<char>(c);
    else
      AppendUtf8(aOut, c);
  }
}

void TCustomParser::DecodeIntoBuffer(std::string_view aText) {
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
  TLineBreakCopy copy(fNarrowBuffer.Allocate(room), room);
  // The text is at least as long as the file. A large one is faulted in on
  // further threads while it is read, where the processors are there for it
  // beside the two sides of a comparison read at once.
  constexpr std::uintmax_t kFaultAheadFrom = std::uintmax_t{4} << 20;
  const int helpers = size >= kFaultAheadFrom ? std::min(2, UsableProcessors() / 2 - 1) : 0;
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
  if (IsAsciiText(aBytes)) {
    CopyAsciiIntoBuffer(aBytes);
    return;
  }
  DecodeIntoBuffer(NormalizeLineBreaks(DecodeText(aBytes, nullptr, &fInvalidByte)));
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
  SetBuffer(NormalizeLineBreaks(text));
  fLinesCount = static_cast<std::int32_t>(std::min<std::size_t>(aScript.size(), kMaxBufLength));
}

void TCustomParser::ClearBuffer() {
  fNarrowBuffer.Free();
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = true;
  fBufLength = 0;
  fInvalidByte = {};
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
  return true;
}

}  // namespace qor
