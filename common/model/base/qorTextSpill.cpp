#include "model/base/qorTextSpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qor {

namespace {

// The texts are written in pieces of this size, and read back in windows of
// it: a few hundred system calls for a script of tens of megabytes.
constexpr std::size_t kPiece = std::size_t{256} << 10;

// A text no longer than the word that would name it stays.
constexpr std::size_t kWorthSettingAside = sizeof(std::uint64_t);

// Each text lies in the file after its length, in these many bytes (a text
// longer than they can say stays in memory).
using TLength = std::uint32_t;
constexpr std::size_t kLengthBytes = sizeof(TLength);

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// A file without a name in aDir, gone with its last descriptor: where the
// file system cannot make one unnamed, one made under a unique name and
// unlinked at once. -1 when neither can be made.
int OpenUnnamed(const std::string& aDir) {
#ifdef O_TMPFILE
  const int fd = ::open(aDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = aDir + "/sorvane-texts-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

bool WriteAll(int aFd, const char* aData, std::size_t aLength, std::uint64_t aOffset) {
  while (aLength > 0) {
    const ssize_t n = ::pwrite(aFd, aData, aLength, static_cast<off_t>(aOffset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    aData += n;
    aLength -= static_cast<std::size_t>(n);
    aOffset += static_cast<std::uint64_t>(n);
  }
  return true;
}

[[noreturn]] void ReadFailed(int aError) {
  throw std::runtime_error(std::string("Cannot read the texts set aside in a temporary file: ") +
                           (aError ? std::strerror(aError) : "the file ends early"));
}

void ReadAll(int aFd, char* aOut, std::size_t aLength, std::uint64_t aOffset) {
  while (aLength > 0) {
    const ssize_t n = ::pread(aFd, aOut, aLength, static_cast<off_t>(aOffset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ReadFailed(errno);
    if (n == 0) ReadFailed(0);
    aOut += n;
    aLength -= static_cast<std::size_t>(n);
    aOffset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

TTextSpill::~TTextSpill() {
  if (fFd >= 0) ::close(fFd);
}

bool TTextSpill::Usable() const {
  const std::lock_guard lock(fLock);
  return !fFailed;
}

bool TTextSpill::Open() {
  fFd = OpenUnnamed(TempFolder());
  return fFd >= 0;
}

std::optional<std::uint64_t> TTextSpill::Keep(std::string_view aText) {
  const std::lock_guard lock(fLock);
  const std::size_t size = aText.size();
  if (fFailed || fHeld < fThreshold || size <= kWorthSettingAside || size > std::numeric_limits<TLength>::max()) {
    fHeld += size;
    return std::nullopt;
  }
  if (fFd < 0 && !Open()) {
    // Nothing is said: the texts are safe in memory, as they were before
    // there was a file.
    fFailed = true;
    fHeld += size;
    return std::nullopt;
  }
  const std::size_t stored = kLengthBytes + size;
  if (fPending.size() + stored > kPiece) Flush();
  const std::uint64_t at = fEnd;
  char length[kLengthBytes];
  const auto value = static_cast<TLength>(size);
  std::memcpy(length, &value, kLengthBytes);
  if (!fFailed && stored >= kPiece) {
    // Written past the pending ones, which are none now.
    if (WriteAll(fFd, length, kLengthBytes, fEnd) && WriteAll(fFd, aText.data(), size, fEnd + kLengthBytes)) {
      fEnd += stored;
      fWritten = fEnd;
      return at;
    }
    fFailed = true;
  }
  if (fFailed) {
    fHeld += size;
    return std::nullopt;
  }
  fPending.append(length, kLengthBytes);
  fPending.append(aText);
  fEnd += stored;
  return at;
}

void TTextSpill::Flush() {
  if (fPending.empty() || fFailed) return;
  if (!WriteAll(fFd, fPending.data(), fPending.size(), fWritten)) {
    fFailed = true;
    return;
  }
  fWritten += fPending.size();
  fPending.clear();
}

std::string TTextSpill::Read(std::uint64_t aAt) const {
  const std::lock_guard lock(fLock);
  TLength length = 0;
  char bytes[kLengthBytes];
  CopyOut(aAt, bytes, kLengthBytes);
  std::memcpy(&length, bytes, kLengthBytes);
  std::string text(length, '\0');
  CopyOut(aAt + kLengthBytes, text.data(), text.size());
  return text;
}

void TTextSpill::CopyOut(std::uint64_t aOffset, char* aOut, std::size_t aLength) const {
  if (aLength == 0) return;
  if (aOffset >= fWritten) {
    // Still pending (for good, where the file failed): a text and its
    // length are pending or written together.
    if (aOffset + aLength > fEnd) ReadFailed(0);
    fPending.copy(aOut, aLength, aOffset - fWritten);
    return;
  }
  ReadAt(aOffset, aOut, aLength);
}

void TTextSpill::ReadAt(std::uint64_t aOffset, char* aOut, std::size_t aLength) const {
  if (aOffset + aLength > fWritten) ReadFailed(0);
  if (aOffset < fWindowAt || aOffset + aLength > fWindowAt + fWindowSize) {
    if (aLength > kPiece) {
      ReadAll(fFd, aOut, aLength, aOffset);
      return;
    }
    if (!fWindow) fWindow = std::make_unique_for_overwrite<char[]>(kPiece);
    // A text before the window is read by a walk backwards (the latest
    // statement about an object is looked for from the end): the window
    // then reaches half its size back, so that the texts before it come
    // from it too, and still takes in the text and what follows it (a
    // text's length is read before the text).
    std::uint64_t at = aOffset;
    if (aOffset < fWindowAt) {
      at = aOffset > kPiece / 2 ? aOffset - kPiece / 2 : 0;
      if (aOffset + aLength > kPiece) at = std::max<std::uint64_t>(at, aOffset + aLength - kPiece);
    }
    // The window is marked empty until it is read whole.
    fWindowSize = 0;
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, fWritten - at));
    ReadAll(fFd, fWindow.get(), size, at);
    fWindowAt = at;
    fWindowSize = size;
  }
  std::memcpy(aOut, fWindow.get() + (aOffset - fWindowAt), aLength);
}

void TTextSpill::Clear() {
  const std::lock_guard lock(fLock);
  if (fFd >= 0 && ::ftruncate(fFd, 0) != 0) {
    // The old bytes stay; they are written over or never read.
  }
  fHeld = 0;
  fEnd = fWritten = 0;
  fPending.clear();
  fWindowAt = 0;
  fWindowSize = 0;
}

}  // namespace qor
